// The sides of a row's or column's bounds that a ray may lean on, as the completions
// of Farkas rays and of rays of unboundedness read them: a bound of 1e20 or more in
// size counts as none.
#pragma once

#include <cmath>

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

}  // namespace ipm
