// The violation that KXgetRoundMIPsolution reports for the rounded point: the rows by
// their type and the cones by the square root of the tail's excess over the head term
// (x0^2 for 'Q', 2 x0 x1 for 'R').  Column bounds are not part of it.  The values below
// are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  std::string cones;              // one type per cone, empty: none
  std::vector<int> coneBeg, members;
  std::vector<double> point, rounded;
  double obj, viol;
};

// min x0 + 2 x1 + 3 y: x0 + x1 <= 3, x0 - y >= 1, x1 + y = 2, x0 + x1 + y free;
// x0, x1 integer in [0, 5], y in [0, 5].
kxtest::DenseLp four_row_types() {
  return kxtest::dense_lp(KX_MIN, {1, 2, 3}, {{1, 1, 0}, {1, 0, -1}, {0, 1, 1}, {1, 1, 1}}, {3, 1, 2, 0}, "LGEN",
                          {0, 0, 0}, {5, 5, 5});
}

// min x + y: x + y <= 20; x integer in [2, 5], y in [0, 5].
kxtest::DenseLp bounded_pair() { return kxtest::dense_lp(KX_MIN, {1, 1}, {{1, 1}}, {20}, "L", {2, 0}, {5, 5}); }

// min x0 with one row 0 x0 <= 1 over three columns in [-10, 10]; the cone does the work.
kxtest::DenseLp cone_columns() {
  return kxtest::dense_lp(KX_MIN, {1, 0, 0}, {{0, 0, 0}}, {1}, "L", {-10, -10, -10}, {10, 10, 10});
}

// The same with six columns, for a cone on the first three and one on the last three.
kxtest::DenseLp two_cone_columns() {
  return kxtest::dense_lp(KX_MIN, {1, 0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0, 0}}, {1}, "L", std::vector<double>(6, -10),
                          std::vector<double>(6, 10));
}

const std::vector<Case> &cases() {
  static const std::vector<Case> all = {
      // (2.6, 1.4, 0.5) -> (3, 1, 0.5): row 0 misses by 4 - 3 = 1, row 2 by 2 - 1.5; the
      // free row holds no bound.
      {"row types", four_row_types(), "IIC", "", {}, {}, {2.6, 1.4, 0.5}, {3, 1, 0.5}, 6.5, 1.0},
      // x = 0.2 rounds to 0 and steps to 1, still below its bound 2; y = 7 is above its
      // bound 5; the row holds (8 <= 20).
      {"columns outside their bounds", bounded_pair(), "IC", "", {}, {}, {0.2, 7.0}, {1, 7}, 8.0, 0.0},
      // Q: head 2.4 -> 2, tail (3, 0): sqrt(9 - 4).
      {"Q cone", cone_columns(), "ICC", "Q", {0, 3}, {0, 1, 2}, {2.4, 3, 0}, {2, 3, 0}, 2.0, std::sqrt(5.0)},
      // Q: head -2.6 -> -3, tail (1, 2): a negative head counts 0 in the head term and
      // is violated by its size: max(3, sqrt(5)).
      {"Q cone, negative head", cone_columns(), "ICC", "Q", {0, 3}, {0, 1, 2}, {-2.6, 1, 2}, {-3, 1, 2}, -3.0, 3.0},
      // Q: head 2.7 -> 3, tail (1, 2): 9 >= 5.
      {"Q cone met", cone_columns(), "ICC", "Q", {0, 3}, {0, 1, 2}, {2.7, 1, 2}, {3, 1, 2}, 3.0, 0.0},
      // R: heads 0.6 -> 1 and 2, tail 3: sqrt(9 - 2 * 1 * 2).
      {"R cone", cone_columns(), "ICC", "R", {0, 3}, {0, 1, 2}, {0.6, 2, 3}, {1, 2, 3}, 1.0, std::sqrt(5.0)},
      // R: head -1.3 -> -1, head 2, tail 1: max(1, sqrt(1 - 0)).
      {"R cone, negative head", cone_columns(), "ICC", "R", {0, 3}, {0, 1, 2}, {-1.3, 2, 1}, {-1, 2, 1}, -1.0, 1.0},
      // Two cones, the worse one counts: Q head 1, tail (2, 2) gives sqrt(8 - 1); R heads
      // 1, 2 and tail 2 give 0.
      {"two cones", two_cone_columns(), "ICCCCC", "QR", {0, 3, 6}, {0, 1, 2, 3, 4, 5}, {1.2, 2, 2, 1, 2, 2},
       {1, 2, 2, 1, 2, 2}, 1.0, std::sqrt(7.0)},
  };
  return all;
}

}  // namespace

TEST(RoundMipMeasures, RowAndConeViolationOfTheRoundedPoint) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, c.lp, c.types), 0);
    if (!c.cones.empty()) {
      ASSERT_EQ(KXloadConeData(em.model, static_cast<int>(c.cones.size()), c.cones.c_str(), c.coneBeg.data(),
                               c.members.data()),
                0);
    }
    std::vector<double> x = c.point;
    double obj = -99, viol = -99;
    int status = -1;
    ASSERT_EQ(KXgetRoundMIPsolution(em.model, x.data(), nullptr, &obj, &viol, &status, 0), 0);
    EXPECT_EQ(status, KX_STATUS_FEASIBLE);
    EXPECT_EQ(x, c.rounded);
    EXPECT_NEAR(obj, c.obj, 1e-12);
    EXPECT_NEAR(viol, c.viol, 1e-12);
  }
}

namespace {

int first_incumbent(KXmodel, void *data, double obj, double *x) {
  auto *seen = static_cast<std::vector<double> *>(data);
  if (seen->empty()) *seen = {obj, x[0], x[1]};
  return 0;
}

}  // namespace

// A start point whose continuous column is a little above its bound (y = 1 + 5e-5, its
// bound 1): the rounded point meets the rows but not the bound, so the check re-solves
// y with x fixed and takes (2, 1), objective -0.8, as its first incumbent.  The optimum
// is (1, 1) at -0.9, which the root would find first.
TEST(RoundMipMeasures, StartPointOutsideABoundIsReSolved) {
  EnvModel em;
  // min 0.1 x - y: y - x <= 0; x integer in [0, 3], y in [0, 1].
  const kxtest::DenseLp lp = kxtest::dense_lp(KX_MIN, {0.1, -1}, {{-1, 1}}, {0}, "L", {0, 0}, {3, 1});
  ASSERT_EQ(load_mip(em.model, lp, "IC"), 0);
  std::vector<double> start = {2.0, 1.0 + 5e-5};
  ASSERT_EQ(KXloadMIPVarStartPoint(em.model, start.data()), 0);
  std::vector<double> seen;
  ASSERT_EQ(KXsetMIPCallback(em.model, first_incumbent, &seen), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, -0.9, 1e-9);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], -0.8, 1e-9);
  EXPECT_NEAR(seen[1], 2.0, 1e-9);
  EXPECT_NEAR(seen[2], 1.0, 1e-9);
}
