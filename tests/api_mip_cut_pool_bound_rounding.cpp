// Bounds that the propagation over the pool's cuts draws for integer columns.  The
// tableau cut 0.75 x2 - 1.5 x3 + 0.75 x5 >= 0 (its right-hand side off by 8e-16) with
// x2, x5 <= 1 and x3 >= -2 gives x3 <= 1, computed as 0.99999999999999944.  Rounded
// down without a tolerance on the positive side, that became x3 <= 0, which removed the
// optimum, and a worse point was reported optimal.
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_boxed_models.h"
#include "api_mip_support.h"

using namespace boxedmip;

namespace {

// max x3 + x5; x1, x2 and x4 have no lower bound and x3 no upper bound in the model, the
// rows x1 >= 0, 2 x2 >= 0, 2 x4 >= -4 and x3 <= 1 box them.  The optimum 2 is at
// (0, 1, 1, 1, 0, 1).
BoxedModel tableau_cut_with_rounding_error() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {0, 0, 0, 1, 0, 1};
  lp.l = {0, -kInf, -kInf, -2, -kInf, 0};
  lp.u = {1, 1, 1, kInf, 1, 1};
  lp.a = {{-6, -9, -6, -1.5, 0, 10.5}, {0, 0, 2, 0, 0, 0},     {0, 0, 0, 0, 2, 0}, {6, 6, 0, 0, -5, 0},
          {0, 0, 7.5, -9, 4.5, 7.5},    {0, 0, 10.5, 1.5, -3, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}};
  lp.b = {-2.5, 0, -4, 10, 4.5, 9.5, 0, 1};
  lp.types = "LGGLGGGL";
  m.vtypes = "IIIIII";
  m.lo = {0, 0, 0, -2, -2, 0};
  m.hi = {1, 1, 1, 1, 1, 1};
  return m;
}

// The model the one above was cut down from: seven columns, ten rows, optimum 11.
BoxedModel tableau_cut_seven_columns() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {7, -5, 7, 2, 1, 7, 1};
  lp.l = {-2, 0, -kInf, -kInf, -2, -kInf, 0};
  lp.u = {0, 1, 1, 1, kInf, 1, 1};
  lp.a = {{0, -6, -9, -6, -1.5, 0, 10.5}, {0, 0, 0, 2, 0, 0, 0},       {0, 0, 0, 0, 0, 2, 0},
          {3, 6, 6, 0, 0, -5, 0},         {0, -1.5, 9, 0, 0, 0, 0},    {-9, 0, -3, 0, 0, -7.5, -6},
          {0, 0, 0, 7.5, -9, 4.5, 7.5},   {1.5, 0, 0, 10.5, 1.5, -3, 0}, {0, 0, 1, 0, 0, 0, 0},
          {0, 0, 0, 0, 1, 0, 0}};
  lp.b = {-2.5, 0, -4, 10, -2.5, 7.5, 4.5, 9.5, 0, 1};
  lp.types = "LGGLGLGGGL";
  m.vtypes = "IIIIIII";
  m.lo = {-2, 0, 0, 0, -2, -2, 0};
  m.hi = {0, 1, 1, 1, 1, 1, 1};
  return m;
}

}  // namespace

TEST(MipCutPoolBoundRounding, BoundJustBelowAnIntegerKeepsThatInteger) {
  const struct {
    const char *what;
    BoxedModel model;
    double optimum;
  } cases[] = {{"six columns", tableau_cut_with_rounding_error(), 2.0},
               {"seven columns", tableau_cut_seven_columns(), 11.0}};
  // The cut classes of the default mask without the tableau-row pass.
  const int rowCuts = 24574 & ~0x1000;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> at;
    ASSERT_DOUBLE_EQ(enumerated_optimum(c.model, &at), c.optimum);
    expect_optimum(c.model, c.optimum, {"heuristics off, row cuts", false, true, rowCuts});
    expect_optimum(c.model, c.optimum, {"heuristics on, row cuts", true, true, rowCuts});
    expect_optimum(c.model, c.optimum, {"heuristics off", false, true});
  }
}
