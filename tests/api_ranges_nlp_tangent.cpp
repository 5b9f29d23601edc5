// Ranges of a nonlinear solution are those of the tangent model at the solution: the
// derivatives there, not the coefficients loaded at the nonlinear positions, make the
// linearised model.  The reference is the tangent model given as linear data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// max 3x - 0.1x^2 + 2y  s.t.  x + y + y^2 <= 4,  x + 3y <= 6,  x, y >= 0.
// Optimum at (4, 0), where the tangent model is
//   max 2.2x + 2y  s.t.  x + y <= 4,  x + 3y <= 6.
// The host loads 0 at the nonlinear positions and as the cost of x.
nlptest::HostNlp host_model() {
  nlptest::HostNlp h;
  h.sense = KX_MAX;
  h.c = {0.0, 2.0};
  h.l = {0.0, 0.0};
  h.u = {nlptest::kInf, nlptest::kInf};
  h.b = {4.0, 6.0};
  h.types = "LL";
  h.a = {{0.0, 0.0}, {1.0, 3.0}};
  h.nl = {{1, 1}, {0, 0}};
  h.objNl = {0};
  h.f = [](int row, const double *x, double *v) {
    if (row == -1) *v = 3 * x[0] - 0.1 * x[0] * x[0] + 2 * x[1];
    else if (row == 0) *v = x[0] + x[1] + x[1] * x[1];
    else *v = x[0] + 3 * x[1];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row == -1) g[0] = 3 - 0.2 * x[0], g[1] = 2;
    else if (row == 0) g[0] = 1, g[1] = 1 + 2 * x[1];
    else g[0] = 1, g[1] = 3;
  };
  return h;
}

// The same model as instruction lists (its loader keeps the linear parts 3x and 2y
// of the objective as costs).
int load_instruct(KXmodel m) {
  kxinst::InstModel im;
  im.sense = KX_MAX;
  im.nVars = 2;
  im.numbers = {3.0, 0.1, 2.0, 4.0, 6.0};
  im.objective.num(0).var(0).op(EP_MULTIPLY).num(1).var(0).op(EP_SQR).op(EP_MULTIPLY)
      .op(EP_MINUS).num(2).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  im.rows.push_back(kxinst::Code().var(0).var(1).op(EP_PLUS).var(1).op(EP_SQR).op(EP_PLUS)
                        .num(3).op(EP_MINUS));
  im.rows.push_back(
      kxinst::Code().var(0).num(0).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(4).op(EP_MINUS));
  im.rowTypes = "LL";
  im.varTypes = "CC";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, 10.0};
  im.start = {1.0, 1.0};
  return im.load(m);
}

struct Ranges {
  std::vector<double> conDec, conInc, objDec, objInc;
};

Ranges tangent_reference() {
  EnvModel lin;
  kxtest::DenseLp lp;
  lp.c = {2.2, 2.0};
  lp.l = {0.0, 0.0};
  lp.u = {1e30, 1e30};
  lp.b = {4.0, 6.0};
  lp.types = "LL";
  lp.a = {{1.0, 1.0}, {1.0, 3.0}};
  Ranges r{std::vector<double>(2), std::vector<double>(2), std::vector<double>(2),
           std::vector<double>(2)};
  EXPECT_EQ(kxtest::load(lin.model, lp), 0);
  EXPECT_EQ(KXsetModelIntParameter(lin.model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  EXPECT_EQ(KXoptimize(lin.model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(KXgetConstraintRanges(lin.model, r.conDec.data(), r.conInc.data()), 0);
  EXPECT_EQ(KXgetObjectiveRanges(lin.model, r.objDec.data(), r.objInc.data()), 0);
  return r;
}

void expect_same(const std::vector<double> &got, const std::vector<double> &want,
                 const char *what) {
  for (size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(std::min(got[k], 1e30), std::min(want[k], 1e30), 1e-6) << what << " " << k;
}

}  // namespace

TEST(RangesNlpTangent, RangesAreThoseOfTheTangentModel) {
  const Ranges ref = tangent_reference();
  // The cost of x may fall by 0.2 (to y's 2), that of y rise by 0.2.
  EXPECT_NEAR(ref.objDec[0], 0.2, 1e-9);
  EXPECT_NEAR(ref.objInc[1], 0.2, 1e-9);
  for (const char *road : {"host callbacks", "instruction lists"}) {
    SCOPED_TRACE(road);
    EnvModel e;
    nlptest::HostNlp h = host_model();
    if (road[0] == 'h') {
      nlptest::load(e.model, h);
      const std::vector<double> start = {1.0, 1.0};
      ASSERT_EQ(KXloadVarStartPoint(e.model, start.data()), 0);
    } else {
      ASSERT_EQ(load_instruct(e.model), 0);
    }
    std::vector<double> c0(2), c1(2);
    ASSERT_EQ(KXgetLPData(e.model, nullptr, nullptr, c0.data(), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    int status = 0;
    ASSERT_EQ(KXoptimize(e.model, KX_METHOD_NLP, &status), 0);
    std::vector<double> x(2);
    ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
    ASSERT_NEAR(x[0], 4.0, 1e-6);
    ASSERT_NEAR(x[1], 0.0, 1e-6);

    Ranges got{std::vector<double>(2, -1), std::vector<double>(2, -1),
               std::vector<double>(2, -1), std::vector<double>(2, -1)};
    int rstatus = -1;
    ASSERT_EQ(KXgetNLPRanges(e.model, &rstatus, got.conDec.data(), got.conInc.data(),
                             got.objDec.data(), got.objInc.data(), nullptr, nullptr),
              0);
    EXPECT_TRUE(rstatus == 1 || rstatus == 2) << rstatus;
    expect_same(got.conDec, ref.conDec, "row decrease");
    expect_same(got.conInc, ref.conInc, "row increase");
    expect_same(got.objDec, ref.objDec, "cost decrease");
    expect_same(got.objInc, ref.objInc, "cost increase");

    // The model keeps its own costs and solution.
    ASSERT_EQ(KXgetLPData(e.model, nullptr, nullptr, c1.data(), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    std::vector<double> x2(2);
    ASSERT_EQ(KXgetPrimalSolution(e.model, x2.data()), 0);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(c1, c0);
  }
}
