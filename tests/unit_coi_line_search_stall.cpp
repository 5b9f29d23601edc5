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

// The iterations the solver takes at the kink of |x|: tiny steps whose objective creeps
// up by a unit of its last place each, broken by watchdog trials that climb away and come
// back to a stalled point at or a little above the one before.  Each sequence must end
// the solve at a stalled point, never at a trial point, and within its iteration count.
TEST(CoiLineSearchStall, EndsAtStalledPointsNearAKink) {
  struct Sequence {
    const char *name;
    double best;     // objective of the best point, reached by a full step
    double offset;   // how far the first stalled point lies above it
    double rise;     // how far each later stalled point lies above the one before
    double creep;    // rise of the objective per tiny step on a plateau
    int plateau;     // tiny steps per plateau before the trials
    int within;      // iterations by which the solve must have ended
  };
  const Sequence seqs[] = {
      // the trials come back to the best point, its objective rounded a little higher
      {"BackToTheBest", 1.9638872529625684e-08, 0.0, 0.0, 2.7e-23, 10, 45},
      // all stalled points lie 7e-9 above the best one: within the tolerance of 1e-8
      {"StalledJustAboveTheBest", 9.9895223992872784e-09, 7e-9, 0.0, 1.6e-23, 8, 45},
      // they lie 7e-8 above the best point (an objective of 3.3): beyond the tolerance
      // of the best, within that of the best stalled point
      {"StalledFarAboveTheBest", 3.2968755263748442, 7e-8, 0.0, 5e-15, 10, 45},
      // each stalled point lies 7e-8 above the one before
      {"ClimbingStalledPoints", 3.2968755263748442, 0.0, 7e-8, 5e-15, 10, 420},
  };
  for (const Sequence &s : seqs) {
    SCOPED_TRACE(s.name);
    CoiLineSearchStall w;
    ASSERT_FALSE(iterate(w, s.best + 1.0, 1e-2));  // a real step to the region
    ASSERT_FALSE(iterate(w, s.best, 1e-2));        // the best point
    double level = s.best + s.offset;
    bool ended = false;
    int iterations = 0;
    while (!ended && iterations < 5000) {
      for (int k = 0; k < s.plateau && !ended; ++k, ++iterations) {
        level += s.creep;
        ended = iterate(w, level, 1e-16);
      }
      if (ended) break;
      // watchdog trials: full steps up and away, never an end
      for (double trial : {level + 0.2, level + 0.04, level + 10.0}) {
        ASSERT_FALSE(iterate(w, trial, 1e-2));
        ++iterations;
      }
      level += s.rise;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(w.stopped);
    EXPECT_LE(iterations, s.within);
  }
}
