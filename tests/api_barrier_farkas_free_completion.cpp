// Infeasible LPs (verdicts of an exact rational simplex) on which the barrier's ray did
// not verify and the simplex that took over had a ray that left a free column
// unbalanced: in the first model column 1 has entries -4.3e-8 and 258, the second in an
// equality row the simplex's multipliers leave at 0, and the whole -4.3e-8 share of its
// first entry stays in the combination.  A multiplier of 1.4e-10 on that equality row
// balances the column and moves the ray's bound by 1e-10; the ray so completed verifies
// and the solve ends infeasible instead of without an answer.
#include <gtest/gtest.h>

#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(BarrierFarkasFreeCompletion, ARayCompletedOnItsFreeColumnsProvesInfeasibility) {
  expect_barrier_nopre_infeasible({"lp_farkas_free_m22371.mps", "lp_farkas_free_m42180.mps",
                                   "lp_farkas_free_m106575.mps"});
}

}  // namespace
