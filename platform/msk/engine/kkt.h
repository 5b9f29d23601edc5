// The quasi-definite augmented system of the barrier iterations,
//
//   [ P + dp I    G'          ] [dx]   [rx]
//   [ G          -(H + dd I)  ] [dz] = [rz]
//
// (H the Nesterov-Todd scaling: diagonal on the orthant rows, one dense block per
// second-order cone, 0 on the zero-cone rows), held in CHOLMOD's lower-triangle form.
// AMD ordering and the symbolic factorization happen once; every iteration refactors
// the numbers (LDL', no pivoting: any order is stable enough for a quasi-definite
// matrix) and solves with iterative refinement against the matrix without dp, dd.
// Conic forms without cones and with a diagonal P take the normal equations instead
// (normal.h): same interface, same refinement.
#pragma once

#include <memory>
#include <vector>

#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/normal.h"

namespace ipm {

class Kkt {
 public:
  Kkt();
  ~Kkt();
  Kkt(const Kkt &) = delete;
  Kkt &operator=(const Kkt &) = delete;

  // Pattern and symbolic analysis; returns 0, 2001, or -1 when CHOLMOD fails.
  int init(const ConicForm &cf);
  // Scaling values: hdiag for rows [nzero, nzero+nlin), hsoc per block (dense, row major).
  void set_scaling(const std::vector<double> &hdiag, const std::vector<std::vector<double>> &hsoc);
  // Numeric factorization; raises the regularisation until it succeeds. Returns 0 or -1;
  // throws std::bad_alloc when the factorization runs out of memory.
  int factor();
  // Solves in place (size n + rows); returns the final relative residual (infinite when
  // the factor gives no solution); throws std::bad_alloc when the solve runs out of memory.
  // Refinement stops at the relative residual tol (at least the floor kRefineTol).
  double solve(std::vector<double> &rhs, double tol = 0.0);
  double reg() const { return dp_; }
  // Multiplies the regularisation of both blocks (applied at the next set_scaling).
  void raise_reg(double f) { dp_ *= f; dd_ *= f; }
  void set_reg(double r) { dp_ = dd_ = r; }
  // Seconds spent in numeric factorizations so far; whether the normal equations are used.
  double factor_time() const { return factorTime_; }
  bool normal() const { return ne_ != nullptr; }
  int dense_columns() const { return ne_ ? ne_->dense_columns() : 0; }
  const NormalEq *normal_eq() const { return ne_.get(); }
  // Work of one factorization over the work of one solve (from the symbolic analysis;
  // the same on every run, unlike measured times).
  double factor_solve_ratio() const;
  // Solves asked for, and solves with the factor they took (refinement included).
  int solves() const { return solves_; }
  int factor_solves() const { return factorSolves_; }

 private:
  void multiply(const std::vector<double> &x, std::vector<double> &y) const;
  bool base_solve(std::vector<double> &b);  // regularised system, in place
  std::unique_ptr<NormalEq> ne_;
  std::vector<double> hdiag_;  // orthant scaling kept for refactorizations (normal equations)
  double factorTime_ = 0.0;
  int solves_ = 0, factorSolves_ = 0;
  std::vector<double> sx_, sr_, sk_, st_;  // scratch of solve
  const ConicForm *cf_ = nullptr;
  int N_ = 0;
  void *common_ = nullptr;  // cholmod_common
  void *A_ = nullptr;       // cholmod_sparse
  void *L_ = nullptr;       // cholmod_factor
  std::vector<int> diag_;   // position of every diagonal entry
  std::vector<std::vector<int>> socPos_;  // per block, lower entries (a >= b) row major
  std::vector<double> base_;              // diagonal without scaling and regularisation
  double dp_ = 1e-8, dd_ = 1e-8;
};

}  // namespace ipm
