// Whether an entry of a cut in bound form moves from its lower bound by whole units, the
// premise of every integer rounding of the cut families.
#pragma once

#include <cmath>

#include "mip/bb_context.h"

// A finite bound that is a whole number, or an infinite one.
inline bool cut_bound_whole(double v) { return !(std::fabs(v) < 1e30) || std::fabs(v - std::round(v)) <= 1e-9; }

// Entry j (a column when n < 0 or j < n, else a row slack) is an integer column or
// integer slack, or a continuous column known to take integer values (column flag 8)
// whose lower bound lb and range are whole: a flag-8 column on [0.5, 7.5] takes the
// values 1 to 7, so its distance from the bound is not integral.
inline bool cut_entry_integral(const BnbContext *ctx, int n, int j, double lb, double range) {
  const BbIpData &ip = ctx->ipdata;
  if (ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0) return true;
  if (j < 0 || (n >= 0 && j >= n)) return false;
  const auto &flags = ctx->lpdata.colFlags;
  if (j >= static_cast<int>(flags.size()) || !(flags[j] & 8u)) return false;
  return cut_bound_whole(lb) && cut_bound_whole(range);
}
