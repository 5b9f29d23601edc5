// Normal equations of the barrier iterations for conic forms without second-order cones
// and with a diagonal P (LPs, and QPs with a diagonal Q).  The augmented system
//
//   [ D0   G' ] [dx]   [rx]        D0 = P + dp I (diagonal)
//   [ G   -W  ] [dz] = [rz]        W  = H + dd I (diagonal; H = 0 on the zero-cone rows)
//
// is reduced in two steps.  Rows of the orthant with one entry (column bounds) fold into
// the diagonal, D = D0 + sum g^2 / W_i; the other rows R keep
//
//   M dz_R = G_R D^-1 rx' - rz_R,   M = G_R D^-1 G_R' + W_R,
//
// a positive definite matrix factored by Cholesky (LL').  M is assembled here on a
// pattern fixed once, column by column, and factored by our own supernodal numeric
// factorization (supernodal.h) on CHOLMOD's ordering and supernodal analysis; when the
// product terms are too many CHOLMOD forms M from [G_R D^-1/2, W_R^1/2] and factors it
// itself.  The ordering and the symbolic factorization are done once per solve.  Columns of G_R with more entries than
// a share of the rows (dense columns) stay out of the factor and come back through a
// low-rank correction (Sherman-Morrison-Woodbury): M = Ms + U U'.
#pragma once

#include <vector>

#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/supernodal.h"

namespace ipm {

class NormalEq {
 public:
  NormalEq() = default;
  ~NormalEq();
  NormalEq(const NormalEq &) = delete;
  NormalEq &operator=(const NormalEq &) = delete;

  // Whether the conic form suits the normal equations (no cones, P diagonal).
  static bool applies(const ConicForm &cf);
  // Pattern, dense columns and symbolic analysis; returns 0, 2001, or -1.
  int init(const ConicForm &cf);
  // Values for the orthant scaling hdiag and regularisations dp, dd.
  void set_scaling(const std::vector<double> &hdiag, double dp, double dd);
  // Numeric factorization: 0, 1 when the matrix is not numerically positive definite,
  // -1 on failure (memory).
  int factor();
  // Solves the regularised augmented system in place (size n + rows); false when the
  // result is not finite; throws std::bad_alloc when the solve runs out of memory.
  bool solve(std::vector<double> &rhs);
  // y = [P G'; G -H] x (without regularisation).
  void multiply(const std::vector<double> &x, std::vector<double> &y) const;
  int dense_columns() const { return (int)dense_.size(); }
  // Entries of the factor and floating-point operations of one factorization.
  double factor_entries() const;
  double factor_flops() const;
  int factorizations() const { return factorizations_; }
  bool supernodal() const;

 private:
  bool solve_m(std::vector<double> &b);  // M^-1 b in place (size nR)
  bool solve_dense_part(std::vector<double> &b);  // Ms^-1 b to M^-1 b (dense columns)
  // Pattern, ordering and symbolic analysis with the given dense columns split off (any
  // earlier analysis is dropped); 0, 2001, or -1.
  int build(const std::vector<int> &dense);
  int assemble_pattern(void **M);        // pattern of M's lower triangle (or none: too big)
  bool assembled_ = false;               // A_ is M itself (else [G_R D^-1/2, W_R^1/2])
  std::vector<int> termRowStart_, termRowCol_, termRowK_;  // rows of G_R: column, position
  std::vector<double> work_;             // dense column of M while it is assembled
  const ConicForm *cf_ = nullptr;
  int n_ = 0, rows_ = 0, nR_ = 0;
  int factorizations_ = 0;
  double flops_ = 0.0, entries_ = 0.0;  // of one factorization in the kept ordering
  void *common_ = nullptr;  // cholmod_common
  void *A_ = nullptr;       // cholmod_sparse: [G_R(sparse columns) D^-1/2, W_R^1/2]
  void *L_ = nullptr;       // cholmod_factor
  SupernodalCholesky sn_;   // numeric factor of our own on L_'s supernodal analysis
  bool ownFactor_ = false;  // sn_ holds the factor (else CHOLMOD's L_)
  std::vector<int> rIndex_;         // per row: its index in R, or -1 for a folded row
  std::vector<int> rRow_;           // per R index: the row
  std::vector<int> single_;         // folded rows
  std::vector<int> singleCol_;      // their column
  std::vector<double> singleVal_;   // their entry
  std::vector<int> grStart_, grIndex_;  // G restricted to R (CSC, rows numbered in R)
  std::vector<double> grValue_;
  std::vector<double> dinv_;            // 1 / D
  std::vector<int> dense_;          // dense columns
  std::vector<int> sparseCol_;      // per column: its column in A_, or -1 when dense
  std::vector<double> pdiag_;       // diagonal of P
  std::vector<double> d_, w_, hd_;  // D, W (all rows), H of the orthant rows (all rows)
  std::vector<double> U_, X_, S_;   // dense part: U (nR x nd), X = Ms^-1 U, chol(I + U'X)
  std::vector<double> rx_, b_, out_;  // scratch of solve
  void *X_dense_ = nullptr, *Y_dense_ = nullptr, *E_dense_ = nullptr;  // CHOLMOD solve workspace
};

}  // namespace ipm
