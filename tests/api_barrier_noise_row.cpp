// LPs with optima far out along a column through a tiny entry, which the barrier
// (without presolve) answered "unbounded": its ray moved a column by a noise-level
// share (7.9e-12 of the ray) against a row that column alone meets, and the row was
// left out of the check because its terms lay below 1e-10 of the largest row's.  Such
// a row stops the ray after a long step.  It now counts; a ray whose noise-level part
// is not needed still verifies without it.  Optima from an exact rational simplex.
//
// Of m6743: x2 is free with entries -5.8e-9 and -6.9e-10 beside 22.3 in row 2, and x0
// reaches 2.8e10; the optimum is -77899798101.66602.  m10684's point lies so far out
// that no answer (2019) is right as well, but never a verdict.  m109704 is infeasible:
// its ray of unboundedness, stopped by such a row, is refused, and the verified
// certificate that its rows have no point is the verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

enum class Expect { kOptimum, kOptimumOrNoAnswer, kInfeasible };

TEST(BarrierNoiseRow, ARayStoppedByARowOfNoiseLevelTermsIsNoVerdict) {
  const struct {
    const char *file;
    Expect expect;
    double optimum;
  } cases[] = {
      {"lp_barrier_noise_row_m6743.mps", Expect::kOptimum, -77899798101.66602},
      {"lp_barrier_noise_row_m36157.mps", Expect::kOptimum, -25758146125531.62},
      {"lp_barrier_noise_row_m33070.mps", Expect::kOptimum, -6680333933907.947},
      {"lp_barrier_noise_row_m39741.mps", Expect::kOptimum, -522536610629.0905},
      {"lp_barrier_noise_row_m2017.mps", Expect::kOptimum, -222959565062209.84},
      {"lp_barrier_noise_row_m10684.mps", Expect::kOptimumOrNoAnswer, -4.711740495857195e+19},
      {"lp_barrier_noise_row_m109704.mps", Expect::kInfeasible, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    int status = -1;
    const int rc = barrier_nopre_on_data_file(em.model, c.file, &status);
    if (c.expect == Expect::kInfeasible) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      continue;
    }
    if (rc != 0 && c.expect == Expect::kOptimumOrNoAnswer) {
      EXPECT_EQ(rc, 2019);
      continue;
    }
    ASSERT_EQ(rc, 0);
    expect_lp_optimum(em.model, status, c.optimum);
  }
}

}  // namespace
