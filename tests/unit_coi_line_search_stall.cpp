// The watch of the nonlinear-solver layer over a collapsed line search: it counts tiny
// steps at feasible points since the last real improvement and ends the solve only at an
// iterate as good as the best, never during the watchdog trials that climb away from it.
#include <gtest/gtest.h>

#include "platform/coi/coi_internal.h"

namespace {

constexpr double kFeas = 1e-6;

// One ordinary iteration, feasible and outside restoration, whose step of the given
// length the line search cut back to 1e-10 of the direction (or, with a step of 1e-2 and
// more, took in full).
bool iterate(CoiLineSearchStall &w, double obj, double step, double scale = 1.0) {
  const double x[2] = {0.5, scale};
  const double alpha = step >= 1e-2 ? 1.0 : 1e-10;
  return w.step(false, obj, 0.0, kFeas, alpha, step / alpha, x, 2);
}

}  // namespace

TEST(CoiLineSearchStall, EndsOnlyAfterTinyStepsAndAtTheBest) {
  CoiLineSearchStall w;
  // Ordinary steps never end the solve, however still the objective.
  for (int k = 0; k < 100; ++k) EXPECT_FALSE(iterate(w, 1.0, 1e-3));
  // Tiny steps with a creeping objective: the solve ends after `limit` of them.
  double obj = 1.0;
  int steps = 0;
  bool ended = false;
  while (!ended && steps < 1000) {
    obj -= 1e-20;
    ended = iterate(w, obj, 1e-16);
    ++steps;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(steps, w.limit);
  EXPECT_TRUE(w.stopped);
}

TEST(CoiLineSearchStall, WatchdogTrialsAndRealProgress) {
  CoiLineSearchStall w;
  for (int k = 0; k < w.limit - 1; ++k) EXPECT_FALSE(iterate(w, 1.0, 1e-16));
  // Trials that climb away with full steps neither reset the count nor end the solve.
  EXPECT_FALSE(iterate(w, 5.0, 1e-2));
  EXPECT_FALSE(iterate(w, 3.0, 1e-16));
  // Back at the best point the count is complete.
  EXPECT_TRUE(iterate(w, 1.0, 1e-16));

  // A full step to a new best starts the count again.
  CoiLineSearchStall v;
  for (int k = 0; k < v.limit - 1; ++k) EXPECT_FALSE(iterate(v, 1.0, 1e-16));
  EXPECT_FALSE(iterate(v, 0.5, 1e-2));
  for (int k = 0; k < v.limit - 1; ++k) EXPECT_FALSE(iterate(v, 0.5, 1e-16));
  EXPECT_TRUE(iterate(v, 0.5, 1e-16));
}

TEST(CoiLineSearchStall, StepsAreMeasuredAgainstThePointAndInfeasibilityResets) {
  CoiLineSearchStall w;
  // A tiny step taken in full (a direction that has itself shrunk, as near a converged
  // point) is no collapsed search.
  for (int k = 0; k < 2 * w.limit; ++k)
    EXPECT_FALSE(w.step(false, 1.0, 0.0, kFeas, 1.0, 1e-16, nullptr, 0));
  // A step of 1e-9 is tiny at a point of magnitude 1e4 but not at one of magnitude 1
  // (nor at a smaller one: the scale is at least 1).
  for (int k = 0; k < 2 * w.limit; ++k) EXPECT_FALSE(iterate(w, 1.0, 1e-9));
  for (int k = 0; k < 2 * w.limit; ++k) EXPECT_FALSE(iterate(w, 1.0, 1e-9, 1e-6));
  for (int k = 0; k < w.limit - 1; ++k) EXPECT_FALSE(iterate(w, 1.0, 1e-9, 1e4));
  // Restoration or an infeasible point starts over.
  EXPECT_FALSE(w.step(true, 1.0, 0.0, kFeas, 1e-10, 1e-6, nullptr, 0));
  EXPECT_FALSE(w.step(false, 1.0, 1.0, kFeas, 1e-10, 1e-6, nullptr, 0));
  for (int k = 0; k < w.limit - 1; ++k) EXPECT_FALSE(iterate(w, 1.0, 1e-16));
  EXPECT_TRUE(iterate(w, 1.0, 1e-16));
}
