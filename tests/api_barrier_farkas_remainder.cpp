// Infeasible LPs (verdicts of an exact rational simplex) that the barrier ended without
// an answer: its ray did not verify, and every ray the simplex that took over tried
// (its own, the elastic form's duals) left one column a remainder of the sign its
// bounds cannot carry, the whole of the column's terms.  In lp_farkas_remainder_m109495
// the ray (0, 0, -1, 0, -0.0062, 0) leaves 8.4e-11 on x3 >= 0 through a single entry;
// a multiplier of the right sign on a row of x3 cancels it at a cost to the gain of the
// same size, and the ray so completed proves infeasibility.  In
// lp_farkas_remainder_m111192 the cheapest cancelling move flips the gain's sign; the
// move that drops the row of the free column's entry of -2e-9 costs more at first, and
// the moves after it that take the costs back leave the ray of rows 0 and 2 alone,
// which proves it.  Such a model now ends infeasible.
#include <gtest/gtest.h>

#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(BarrierFarkasRemainder, ARayCompletedOnItsColumnsProvesInfeasibility) {
  expect_barrier_nopre_infeasible({"lp_farkas_remainder_m109495.mps",
                                   "lp_farkas_remainder_m100395.mps",
                                   "lp_farkas_remainder_m103565.mps",
                                   "lp_farkas_remainder_m25291.mps",
                                   "lp_farkas_remainder_m111192.mps"});
}

}  // namespace

// Infeasible LPs whose elastic form the simplex solves, at its default tolerances, to
// duals that lean on a tiny entry of a free column (a reduced cost of 1.2e-9 taken for
// zero) and leave that column unbalanced; solved again with tolerances of 1e-12, or
// without scaling, the elastic form gives a ray that proves infeasibility.
TEST(BarrierFarkasRemainder, TheElasticFormSolvedMoreTightlyGivesTheRay) {
  expect_barrier_nopre_infeasible({"lp_farkas_elastic_m30451.mps",
                                   "lp_farkas_elastic_m16722.mps",
                                   "lp_farkas_elastic_m4306.mps"});
}
