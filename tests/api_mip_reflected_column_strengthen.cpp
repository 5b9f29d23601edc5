// Strengthening of a cut over a reflected integer column.  The tableau cuts read an
// integer column without a lower bound as y = u - x >= 0, whose range is infinite.  The
// strengthening took such a column's side of the cut's largest activity as finite
// because its upper bound u is, and added 1e30 times its coefficient: the room above the
// right-hand side came out near 1e30, and the bounds drawn from it (here x2 <= 1.7e29)
// were cast to the ints of the integer bounds, which made the upper bound negative and
// the model infeasible.
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_boxed_models.h"
#include "api_mip_support.h"

using namespace boxedmip;

namespace {

// max -6.5 y; x1 <= 1 has no lower bound and x2 >= 0 no upper bound in the model, the
// rows x1 >= -2 and x2 <= 2 box them; 2 y >= 0.  The optimum 0 (y = 0) is met at
// (-2, -2, 1, -2, 0), among others.
BoxedModel reflected_column_in_the_cut() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {0, 0, 0, 0, -6.5};
  lp.l = {-2, -kInf, 0, -3, -kInf};
  lp.u = {0, 1, kInf, -2, 3};
  lp.a = {{0, 0, 0, 0, 2}, {0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {-7.5, -1.5, -9, 3, 3}, {-3, 0, 5, 0, -1}};
  lp.b = {0, 2, -2, 1, 10};
  lp.types = "GLGGG";
  m.vtypes = "IIIIC";
  m.lo = {-2, -2, 0, -3};
  m.hi = {0, 1, 2, -2};
  return m;
}

// The model the one above was cut down from: eight columns, eleven rows.
BoxedModel reflected_column_eight_columns() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {-7.5, 0, -2.5, 8, 6, -3, 9, -6.5};
  lp.l = {-2, -kInf, 0, -kInf, 0, 0, -3, -kInf};
  lp.u = {0, kInf, kInf, 1, 1, kInf, -2, 3};
  lp.a = {{0, 0, 0, 0, 0, 0, 0, 2},         {0, -1, 0, 0, 0, 0, 0, 0},     {0, 0, 1, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 1, 0, 0},         {0, 1, 0, 0, 0, 0, 0, 0},      {0, 6, 3, -4, 0, 1, 0, 0},
          {0, 0, 0, 1, 0, 0, 0, 0},         {0, 0, 1.5, 0, 0, 7.5, 0, -6}, {0, 6, 0, 9, 2, 0, 6, 2},
          {-7.5, -4.5, 0, -1.5, 0, -9, 3, 3}, {-3, 2, -5, 0, -1, 5, 0, -1}};
  lp.b = {0, -1, 1, 2, 0, 7.5, -2, -4, 5, 1, 10};
  lp.types = "GGLLGLGGLGG";
  m.vtypes = "IIIIIIIC";
  m.lo = {-2, 0, 0, -2, 0, 0, -3};
  m.hi = {0, 1, 1, 1, 1, 2, -2};
  return m;
}

}  // namespace

TEST(MipReflectedColumnStrengthen, CutOverAColumnWithoutLowerBoundKeepsTheModelFeasible) {
  const struct {
    const char *what;
    BoxedModel model;
  } cases[] = {{"five columns", reflected_column_in_the_cut()}, {"eight columns", reflected_column_eight_columns()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> at;
    const double best = enumerated_optimum(c.model, &at);
    ASSERT_GT(best, -kInf);
    expect_optimum(c.model, best, {"heuristics off", false, true});
    expect_optimum(c.model, best, {"heuristics on", true, true});
    expect_optimum(c.model, best, {"heuristics and cuts off", false, false});
  }
  std::vector<double> at;
  EXPECT_DOUBLE_EQ(enumerated_optimum(reflected_column_in_the_cut(), &at), 0.0);
  EXPECT_NEAR(enumerated_optimum(reflected_column_eight_columns(), &at), -41.0 / 12.0, 1e-12);
}
