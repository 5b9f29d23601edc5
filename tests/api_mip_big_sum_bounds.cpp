// Bounds read from rows whose activity sums are huge beside the bound: the absolute
// value |x0| linearised with a big-M of 5e14 (x0 = x1 - x2, x3 = x1 + x2, x1 <= M b,
// x2 <= M (1 - b)), with x0 fixed, has the optimum min x3 = |x0|.  A bound on x1 read
// from x0 = x1 - x2 with x2 up to 5e14 lands on the grid of those sums and must not
// exclude x1 = x0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

TEST(ApiMipBigSumBounds, AbsoluteValueWithHugeBigMKeepsItsOptimum) {
  const double fixedValues[] = {20924544.786862869, 5726813.8544638818, 20059818.919167627,
                                257719707.22280452};
  for (double x0 : fixedValues) {
    SCOPED_TRACE(x0);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(read_mpi_fixed(em.model, "abs_bigm.mpi", {{0, x0}}));
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, std::fabs(x0), 1e-6 * std::max(1.0, std::fabs(x0)));
  }
}

// The same model where the bound is the objective's (x3 >= the root bound 73383.349 read
// from the objective's sums, which hold x3's upper bound 5e14), or where the bound is
// huge itself (x2 >= 2.1e11 from x0 - x1 + x2 = 0): the rounding error of 5e14 sums is
// tiny beside such a bound but far above the tolerance the rows are judged with.  With a
// big-M of 1e9 the bounds pushed outward by that error leave x2 and x3 ranges a few 1e-6
// wide, which must not be fixed at midpoints that break x3 = x1 + x2.
TEST(ApiMipBigSumBounds, ObjectiveAndLargeBoundsKeepTheOptimum) {
  struct AbsCase {
    const char *file;
    double x0;
  };
  const AbsCase cases[] = {
      {"abs_bigm.mpi", 73383.349063792819},      {"abs_bigm.mpi", 61806.734814993193},
      {"abs_bigm.mpi", -211050840175.67828},     {"abs_bigm.mpi", 27417550856.909451},
      {"abs_bigm.mpi", 1309204568.8662446},      {"abs_bigm.mpi", -117520383557075.61},
      {"abs_bigm.mpi", -1961975555659.6025},     {"abs_bigm.mpi", -15221378471589.477},
      {"abs_bigm_1e9.mpi", -7479127.8811636949}, {"abs_bigm_1e9.mpi", -72160215.010622784},
  };
  for (const AbsCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.x0));
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(read_mpi_fixed(em.model, c.file, {{0, c.x0}}));
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, std::fabs(c.x0), 1e-6 * std::max(1.0, std::fabs(c.x0)));
  }
}

// A maximisation (written as a minimisation of the negated costs) whose continuous x10
// has entries of 1.5e5 and 1.75e6: the rows leave x10 a range only 8e-12 wide, and its
// midpoint lies 2e-12 from the optimum's x10, a row miss of 3.5e-6.  Fixing x10 there
// made the root relaxation infeasible and the model was reported infeasible.  The
// optimum 33.038910932770605 is from enumerating the integers with Clp on each LP.
TEST(ApiMipBigSumBounds, NarrowRangeUnderLargeEntriesIsNotFixedAtItsMidpoint) {
  // Without presolve the column copy of the search holds the entries; with presolve on,
  // the working model's columns do.
  for (int preLevel : {0, 1}) {
    SCOPED_TRACE(preLevel);
    EnvModel em;
    const std::string path = std::string(KAVOR_TEST_DATA) + "/narrow_range_big_entries.mps";
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, preLevel), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -33.038910932770605, 1e-6);
  }
}
