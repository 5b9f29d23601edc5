// Entries of a row in bound form as the single-row separators read them: whether an
// entry is a column, whether its variable takes integer values, and its value measured
// from the lower bound.  Entry indices as in row_sep.h; n < 0 makes every entry a column.
#pragma once

#include <cmath>

#include "mip/bb_context.h"
#include "mip/cuts/integral_entry.h"
#include "mip/cuts/workspace.h"

inline bool rs_is_column(int n, int j) { return n < 0 || j < n; }

// An integer column or integer row slack, or a continuous column known to take integer
// values (column flag 8) whose lower bound and range are whole.
inline bool rs_integer_valued(const BnbContext *ctx, int n, int j, const double *lb, double range) {
  const bool column = n < 0 || j < n;
  return cut_entry_integral(ctx, n, j, column && j >= 0 ? lb[j] : 0.0, range);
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

// The link coefficient L of column j when the round ties it to one literal from both
// sides (j <= u * literal and j >= L * literal): the column is then 0 or at least L.
// 0 when it has no such link.
inline double rs_link_coef(const CutWorkspace *w, int j) {
  if (!w->vlbLiteral || !w->vubLiteral || !w->colMark || !w->vlbCoef) return 0.0;
  if (w->vlbLiteral[j] <= 0 || w->vlbLiteral[j] != w->vubLiteral[j] || (w->colMark[j] & 2u)) return 0.0;
  return w->vlbCoef[j] > 0.0 ? w->vlbCoef[j] : 0.0;
}
