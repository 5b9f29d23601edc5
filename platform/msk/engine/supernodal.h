// Supernodal Cholesky factorization L L' = P M P' of a sparse symmetric positive definite
// matrix, on the symbolic analysis of CHOLMOD (ordering, supernodes and their row
// patterns), with dense kernels of our own.  The installed reference BLAS runs CHOLMOD's
// supernodal numeric factorization slower than its simplicial one; these kernels keep
// the block updates in registers and vectorize (several instruction sets, chosen at run
// time), so the dense-block form pays on factors with long columns.
//
// Left-looking: each supernode gathers the updates of the supernodes below it that
// reach its columns (through a linked list per supernode), then factors its diagonal
// block and the rows under it in panels.  The entries of M go to their place in the
// factor through a map made once, so every factorization starts with a plain copy.
#pragma once

#include <vector>

namespace ipm {

class SupernodalCholesky {
 public:
  // Takes the symbolic supernodal factor sym (a cholmod_factor, kept by the caller) and
  // the pattern of M's lower triangle (CSC, n x n, sorted rows). False when sym is not
  // supernodal.
  bool init(const void *sym, int n, const int *Mp, const int *Mi);
  // Numeric factorization from M's values (same pattern as init). 0, or 1 when M is
  // not numerically positive definite.
  int factor(const double *Mx);
  // Solves M x = b in place for nrhs right-hand sides (column-major, leading dimension n).
  void solve(double *b, int nrhs);
  int supernodes() const { return nsuper_; }

 private:
  int n_ = 0, nsuper_ = 0;
  std::vector<int> super_, pi_, s_, superMap_, perm_;  // perm_[k]: row of M at position k
  std::vector<long> px_;
  std::vector<long> amap_;    // per entry of M: its place in lx_
  std::vector<double> lx_;    // supernode blocks, column-major
  std::vector<double> work_;  // update block of one descendant
  std::vector<int> head_, next_, lpos_, map_;
  std::vector<double> y_, t_;  // scratch of solve
};

}  // namespace ipm
