// Small helpers over CHOLMOD shared by the augmented system and the normal equations:
// the opaque handles both keep as void pointers, their start-up and release, and a
// column-major dense view of caller storage.
#pragma once

#include <cstddef>
#include <new>

#include <cholmod.h>

namespace ipm {
namespace chol {

inline cholmod_common *C(void *p) { return static_cast<cholmod_common *>(p); }
inline cholmod_sparse *S(void *p) { return static_cast<cholmod_sparse *>(p); }
inline cholmod_factor *F(void *p) { return static_cast<cholmod_factor *>(p); }

// A started, silent CHOLMOD workspace, or null when out of memory.
inline cholmod_common *start() {
  cholmod_common *c = new (std::nothrow) cholmod_common;
  if (!c) return nullptr;
  cholmod_start(c);
  c->print = 0;
  c->error_handler = nullptr;
  return c;
}

// Frees the factor and the matrix (either may be null) and ends the workspace.
inline void release(void *common, void *factor, void *matrix) {
  if (!common) return;
  cholmod_common *c = C(common);
  if (factor) {
    cholmod_factor *l = F(factor);
    cholmod_free_factor(&l, c);
  }
  if (matrix) {
    cholmod_sparse *a = S(matrix);
    cholmod_free_sparse(&a, c);
  }
  cholmod_finish(c);
  delete c;
}

// A dense nrow x ncol column-major matrix over x, owned by the caller.
inline cholmod_dense dense_view(double *x, size_t nrow, size_t ncol) {
  cholmod_dense B;
  B.nrow = nrow;
  B.ncol = ncol;
  B.nzmax = nrow * ncol;
  B.d = nrow;
  B.xtype = CHOLMOD_REAL;
  B.dtype = CHOLMOD_DOUBLE;
  B.z = nullptr;
  B.x = x;
  return B;
}

// Solves L L' out = in for nrow x ncol right-hand sides (in and out may be the same
// storage). False when CHOLMOD gives no result; its status says why.
inline bool solve_into(void *common, void *factor, double *in, double *out, size_t nrow,
                       size_t ncol) {
  cholmod_common *c = C(common);
  cholmod_dense B = dense_view(in, nrow, ncol);
  cholmod_dense *X = cholmod_solve(CHOLMOD_A, F(factor), &B, c);
  if (!X) return false;
  const double *x = static_cast<const double *>(X->x);
  const size_t n = nrow * ncol;
  for (size_t i = 0; i < n; ++i) out[i] = x[i];
  cholmod_free_dense(&X, c);
  return true;
}

}  // namespace chol
}  // namespace ipm
