// The branch of the tangent that holds a value.  Branch k is the pole-free stretch
// (k·pi - pi/2, k·pi + pi/2) of the real line.  No double is a pole, but the double
// nearest to a pole lies on one side of it: 1.5707963267948966 is below pi/2 and its
// tangent is +1.6e16.  A comparison with k·pi + pi/2 rounded to a double would give
// such an end the next branch, and a range from it would look pole-free while it
// spans the pole.  The sign of cos(v), (-1)^k on branch k and never 0 at a double,
// settles the side instead.
#pragma once

#include <cmath>

inline double tan_branch(double v) {
  constexpr double kPi = 3.141592653589793;
  double k = std::round(v / kPi);
  const bool even = std::fmod(k, 2.0) == 0.0;
  if ((std::cos(v) > 0.0) != even) k += v > k * kPi ? 1.0 : -1.0;
  return k;
}
