// Small tests on the branch-and-bound records that the root structure detectors share:
// binaries (integer bounds 0 and 1), columns fixed at the node bounds, row signs and
// the literal codes of the variable-upper-bound links.
#pragma once

#include "mip/bb_context.h"

namespace rootutil {

inline bool is_binary(const BnbContext *ctx, int j) {
  const int t = ctx->ipdata.colToInt[j];
  return t >= 0 && ctx->ipdata.intLower[t] == 0 && ctx->ipdata.intUpper[t] == 1;
}
inline bool is_integer(const BnbContext *ctx, int j) { return ctx->ipdata.colToInt[j] >= 0; }
inline bool is_fixed(const BnbContext *ctx, int j) { return ctx->col_lb[j] == ctx->col_ub[j]; }
// -1 for a 'G' row, +1 otherwise.
inline double row_sign(const BnbContext *ctx, int i) {
  return ctx->lpdata.rowSense[i] == BB_SENSE_G ? -1.0 : 1.0;
}
inline bool is_inequality(const BnbContext *ctx, int i) {
  const int s = ctx->lpdata.rowSense[i];
  return s == BB_SENSE_L || s == BB_SENSE_G;
}

// Literal codes (value + 1): binary j, its complement, "column k is positive".
inline int lit_direct(int j) { return j + 1; }
inline int lit_complement(int n, int j) { return n + j + 1; }
inline int lit_positive(int n, int k) { return 2 * n + k + 1; }
// The binary behind a literal code (-1 for a "column is positive" literal), and
// whether it is complemented.
inline int lit_binary(int n, int code, bool *complemented) {
  code = code < 0 ? -code : code;
  *complemented = code > n && code <= 2 * n;
  if (code >= 1 && code <= n) return code - 1;
  if (code > n && code <= 2 * n) return code - n - 1;
  return -1;
}

}  // namespace rootutil
