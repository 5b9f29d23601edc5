// Derivatives of the operators that select one of their operands: EP_IF whose
// condition is an arbitrary expression (any nonzero value selects the then-branch, so
// the partials are the taken branch's, not a mix of both branches weighted by the
// condition's value) and the discrete inverse, whose result is the value it selects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

// IF(x0, x1, x2) * x0 over three free columns, kept as instruction lists.
void load_if_times_condition(KXmodel m) {
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1), 0);
  InstModel im;
  im.nVars = 3;
  im.objective.var(0).var(1).var(2).op(EP_IF).var(0).op(EP_MULTIPLY);
  im.varTypes = "CCC";
  im.lower = {-10.0, -10.0, -10.0};
  im.upper = {10.0, 10.0, 10.0};
  im.start = {0.5, 0.5, 0.5};
  ASSERT_EQ(im.load(m), 0);
}

}  // namespace

TEST(InstructSelectionDerivs, BranchPartialsFollowTheTakenBranch) {
  EnvModel e;
  load_if_times_condition(e.model);
  const double L[3] = {-10.0, -10.0, -10.0}, U[3] = {10.0, 10.0, 10.0};
  // (x0, x1, x2): with x0 != 0 the function is x1 x0, with x0 = 0 it is x2 x0.
  const std::vector<std::vector<double>> points = {
      {0.3, 0.7, 0.45}, {0.6, 0.35, 0.9}, {-0.8, 1.5, -2.0}, {2.0, -1.0, 3.0}, {0.0, 1.5, 2.5}};
  for (const auto &p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2]);
    const bool then = p[0] != 0.0;
    const double d1 = then ? p[0] : 0.0, d2 = then ? 0.0 : p[0];
    double v = 0.0;
    ASSERT_EQ(KXexecuteInstruct(e.model, 1, 0, 0, 0, 0, 0, p.data(), L, U, &v, nullptr, nullptr,
                                nullptr),
              0);
    EXPECT_DOUBLE_EQ(v, (then ? p[1] : p[2]) * p[0]);
    // Forward, one column at a time.
    double g1 = -1.0, g2 = -1.0;
    ASSERT_EQ(KXexecuteInstruct(e.model, 2, 0, 0, 1, 0, 0, p.data(), L, U, &v, &g1, nullptr,
                                nullptr),
              0);
    ASSERT_EQ(KXexecuteInstruct(e.model, 2, 0, 0, 2, 0, 0, p.data(), L, U, &v, &g2, nullptr,
                                nullptr),
              0);
    EXPECT_NEAR(g1, d1, 1e-12);
    EXPECT_NEAR(g2, d2, 1e-12);
    // Reverse, the whole gradient.
    std::vector<double> g(3, -1.0);
    ASSERT_EQ(KXexecuteInstruct(e.model, -2, 0, 0, 0, 0, 0, p.data(), L, U, &v, g.data(), nullptr,
                                nullptr),
              0);
    EXPECT_NEAR(g[1], d1, 1e-12);
    EXPECT_NEAR(g[2], d2, 1e-12);
    // Taylor coefficients of order 1.
    std::vector<double> t(3, -1.0);
    ASSERT_EQ(KXexecuteInstruct(e.model, 4, 0, 0, 1, 0, 0, p.data(), L, U, &v, t.data(), nullptr,
                                nullptr),
              0);
    EXPECT_NEAR(t[1], d1, 1e-12);
    EXPECT_NEAR(t[2], d2, 1e-12);
  }
}

TEST(InstructSelectionDerivs, LocalSolveFindsTheTakenBranchMinimum) {
  // min IF(x0, (x1 - 2)^2, (x1 + 1)^2) with x0 fixed at 0.5: the function is (x1 - 2)^2,
  // minimum 0 at x1 = 2.  Mixed branch derivatives stopped the solve at x1 = 0.5, where
  // the halves of both branches' slopes cancel.
  for (const int method : {1, 2, 3}) {
    SCOPED_TRACE(method);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_AUTODERIV, method), 0);
    InstModel im;
    im.nVars = 2;
    im.numbers = {2.0, 1.0};
    im.objective.var(0)
        .var(1).num(0).op(EP_MINUS).op(EP_SQR)
        .var(1).num(1).op(EP_PLUS).op(EP_SQR)
        .op(EP_IF);
    im.varTypes = "CC";
    im.lower = {0.5, -10.0};
    im.upper = {0.5, 10.0};
    im.start = {0.5, 0.0};
    ASSERT_EQ(im.load(e.model), 0);
    std::vector<double> x;
    const double obj = kxinst::solve(e.model, &x);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[1], 2.0, 1e-5);
    EXPECT_NEAR(obj, 0.0, 1e-8);
  }
}

TEST(InstructSelectionDerivs, DiscreteInverseFollowsTheSelectedValue) {
  // min (MULTINV(0.5; 0.2, 0.3, 0.5; 10, y, 30) - 3)^2: the inverse selects its second
  // value, y, so the minimum is 0 at y = 3.  Without the selected value's partial the
  // gradient vanished everywhere and the solve stopped at the start y = 0 (value 9).
  for (const int method : {1, 2}) {
    SCOPED_TRACE(method);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_AUTODERIV, method), 0);
    InstModel im;
    im.nVars = 1;
    im.numbers = {0.5, 0.2, 0.3, 0.5, 10.0, 30.0, 3.0};
    im.objective.num(0).num(1).num(2).num(3).num(4).var(0).num(5).op(EP_MULTINV, 7)
        .num(6).op(EP_MINUS).op(EP_SQR);
    im.varTypes = "C";
    im.lower = {-10.0};
    im.upper = {10.0};
    im.start = {0.0};
    ASSERT_EQ(im.load(e.model), 0);
    const double L[1] = {-10.0}, U[1] = {10.0}, at[1] = {1.0};
    double v = 0.0, g = 0.0;
    ASSERT_EQ(KXexecuteInstruct(e.model, 2, 0, 0, 0, 0, 0, at, L, U, &v, &g, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(v, 4.0);
    EXPECT_DOUBLE_EQ(g, -4.0);
    std::vector<double> x;
    const double obj = kxinst::solve(e.model, &x);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_NEAR(x[0], 3.0, 1e-5);
    EXPECT_NEAR(obj, 0.0, 1e-8);
  }
}
