// Entries of a row in bound form as the single-row separators read them: whether an
// entry is a column, whether its variable takes integer values, and its value measured
// from the lower bound.  Entry indices as in row_sep.h; n < 0 makes every entry a column.
#pragma once

#include <cmath>

#include "mip/bb_context.h"

inline bool rs_is_column(int n, int j) { return n < 0 || j < n; }

// An integer column or integer row slack, or a continuous column known to take integer
// values (column flag 8).
inline bool rs_integer_valued(const BnbContext *ctx, int n, int j) {
  const BbIpData &ip = ctx->ipdata;
  if (ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0) return true;
  const bool column = n < 0 || j < n;
  const auto &flags = ctx->lpdata.colFlags;
  return column && j >= 0 && j < static_cast<int>(flags.size()) && (flags[j] & 8u);
}

// Integer column (or slack) by the integer map alone.
inline bool rs_integer_col(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

// x_j - lb_j for a column, |slack| of the row for a slack (0 without slack values).
inline double rs_distance(int n, int j, const double *x, const double *slack, const double *lb) {
  if (n < 0 || j < n) return x[j] - lb[j];
  return slack ? std::fabs(slack[j - n]) : 0.0;
}
