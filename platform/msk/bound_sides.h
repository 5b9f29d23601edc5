// The sides of a row's or column's bounds that a ray may lean on, as the completions
// of Farkas rays and of rays of unboundedness read them: a bound of 1e20 or more in
// size counts as none.
#pragma once

#include <cmath>
#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

constexpr double kNoBoundFrom = 1e20;

inline bool bound_has_lower(BoundType t, double lo) {
  return (t == kLower || t == kRanged || t == kFixed) && std::fabs(lo) < kNoBoundFrom;
}

inline bool bound_has_upper(BoundType t, double lo, double up) {
  if (t == kFixed) return std::fabs(lo) < kNoBoundFrom;
  return (t == kUpper || t == kRanged) && std::fabs(up) < kNoBoundFrom;
}

// Which sides of every row and column of the problem have such a bound.
struct BoundSides {
  std::vector<char> rowLo, rowUp, colLo, colUp;
};

inline BoundSides bound_sides_of(const Problem &p) {
  BoundSides s;
  s.rowLo.reserve(p.m);
  s.rowUp.reserve(p.m);
  s.colLo.reserve(p.n);
  s.colUp.reserve(p.n);
  for (int i = 0; i < p.m; ++i) {
    s.rowLo.push_back(bound_has_lower(p.rowType[i], p.blc[i]));
    s.rowUp.push_back(bound_has_upper(p.rowType[i], p.blc[i], p.buc[i]));
  }
  for (int j = 0; j < p.n; ++j) {
    s.colLo.push_back(bound_has_lower(p.colType[j], p.blx[j]));
    s.colUp.push_back(bound_has_upper(p.colType[j], p.blx[j], p.bux[j]));
  }
  return s;
}

}  // namespace ipm
