// Ranges of a nonlinear solution through the linear model built around it: the
// ranges equal those of the same model given as linear data, the model is put back as
// it was, and a model without a solution is refused untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 6,  x, y >= 0; both rows declared
// nonlinear and evaluated by the host.  Optimum 12 at (4, 0).
nlptest::HostNlp small_nlp() {
  nlptest::HostNlp h;
  h.sense = KX_MAX;
  h.c = {3.0, 2.0};
  h.l = {0.0, 0.0};
  h.u = {nlptest::kInf, nlptest::kInf};
  h.b = {4.0, 6.0};
  h.types = "LL";
  h.a = {{1.0, 1.0}, {1.0, 3.0}};
  h.nl = {{1, 1}, {1, 1}};
  h.f = [](int row, const double *x, double *v) {
    if (row == -1) *v = 3 * x[0] + 2 * x[1];
    else *v = row == 0 ? x[0] + x[1] : x[0] + 3 * x[1];
    return true;
  };
  h.grad = [](int row, const double *, double *g) {
    if (row == -1) g[0] = 3, g[1] = 2;
    else g[0] = 1, g[1] = row == 0 ? 1 : 3;
  };
  return h;
}

struct Data {
  std::vector<double> b, l, u, start;
  std::string types;
};

Data data_of(KXmodel m) {
  Data d;
  d.b.resize(2);
  d.l.resize(2);
  d.u.resize(2);
  d.types.assign(3, '\0');
  EXPECT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, d.b.data(), &d.types[0], nullptr, nullptr,
                        nullptr, nullptr, d.l.data(), d.u.data()),
            0);
  d.types.resize(2);
  return d;
}

// The linear part of the small model as an LP of its own: c0 x + c1 y with x + y <= 4,
// x + 3y <= 6, x, y >= 0.
int load_linear_model(KXmodel m, double c0, double c1) {
  kxtest::DenseLp lp;
  lp.c = {c0, c1};
  lp.l = {0.0, 0.0};
  lp.u = {1e30, 1e30};
  lp.b = {4.0, 6.0};
  lp.types = "LL";
  lp.a = {{1.0, 1.0}, {1.0, 3.0}};
  return kxtest::load(m, lp);
}

}  // namespace

TEST(RangesNlp, EqualTheRangesOfTheLinearModel) {
  // The linear model as data gives the reference.
  EnvModel lin;
  ASSERT_EQ(load_linear_model(lin.model, -3.0, -2.0), 0);
  ASSERT_EQ(KXoptimize(lin.model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  std::vector<double> refDec(2), refInc(2);
  ASSERT_EQ(KXgetConstraintRanges(lin.model, refDec.data(), refInc.data()), 0);
  EXPECT_NEAR(refDec[0], 4.0, 1e-9);
  EXPECT_NEAR(refInc[0], 2.0, 1e-9);
  EXPECT_NEAR(refDec[1], 2.0, 1e-9);
  EXPECT_GE(refInc[1], 1e30);

  EnvModel e;
  nlptest::HostNlp h = small_nlp();
  nlptest::load(e.model, h);
  const std::vector<double> start = {1.0, 1.0};
  ASSERT_EQ(KXloadVarStartPoint(e.model, start.data()), 0);
  const Data before = data_of(e.model);
  int status = 0;
  ASSERT_EQ(KXoptimize(e.model, KX_METHOD_NLP, &status), 0);
  std::vector<double> x(2);
  ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
  EXPECT_NEAR(x[0], 4.0, 1e-6);
  EXPECT_NEAR(x[1], 0.0, 1e-6);

  std::vector<double> dec(2, -1), inc(2, -1);
  int rstatus = -1;
  ASSERT_EQ(KXgetNLPRanges(e.model, &rstatus, dec.data(), inc.data(), nullptr, nullptr,
                           nullptr, nullptr),
            0);
  EXPECT_TRUE(rstatus == 1 || rstatus == 2) << rstatus;
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(dec[i], refDec[i], 1e-6) << i;
    if (refInc[i] >= 1e30) {
      EXPECT_GE(inc[i], 1e30) << i;
    } else {
      EXPECT_NEAR(inc[i], refInc[i], 1e-6) << i;
    }
  }
  // The constraint-range operation hands the model over and answers the same.
  std::vector<double> dec2(2, -1), inc2(2, -1);
  ASSERT_EQ(KXgetConstraintRanges(e.model, dec2.data(), inc2.data()), 0);
  EXPECT_EQ(dec2, dec);
  EXPECT_EQ(inc2, inc);

  const Data after = data_of(e.model);
  EXPECT_EQ(after.b, before.b);
  EXPECT_EQ(after.l, before.l);
  EXPECT_EQ(after.u, before.u);
  EXPECT_EQ(after.types, before.types);
  int iusol = -1, asLp = -1;
  ASSERT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_SOLVER_IUSOL, &iusol), 0);
  ASSERT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_NLP_SOLVE_AS_LP, &asLp), 0);
  EXPECT_EQ(iusol, 1);
  EXPECT_EQ(asLp, 0);
  // The solution record is the nonlinear solve's again.
  std::vector<double> x2(2);
  ASSERT_EQ(KXgetPrimalSolution(e.model, x2.data()), 0);
  EXPECT_EQ(x2, x);
}

TEST(RangesNlp, WithoutASolutionNothingChanges) {
  EnvModel e;
  nlptest::HostNlp h = small_nlp();
  nlptest::load(e.model, h);
  const Data before = data_of(e.model);
  std::vector<double> dec(2, -1), inc(2, -1);
  int status = -1;
  EXPECT_EQ(KXgetNLPRanges(e.model, &status, dec.data(), inc.data(), nullptr, nullptr, nullptr,
                           nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dec[0], -1);
  const Data after = data_of(e.model);
  EXPECT_EQ(after.b, before.b);
  EXPECT_EQ(after.types, before.types);
  EXPECT_EQ(KXgetNLPRanges(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
}

TEST(RangesNlp, CostRangesEqualThoseOfTheLinearModel) {
  // The cost ranges come after the active row x + y <= 4 got its type back from the
  // equality it was linearised to; the solve's optimal basis still serves them.
  EnvModel lin;
  ASSERT_EQ(load_linear_model(lin.model, 3.0, 2.0), 0);
  ASSERT_EQ(KXsetModelIntParameter(lin.model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  ASSERT_EQ(KXoptimize(lin.model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  std::vector<double> refDec(2), refInc(2);
  ASSERT_EQ(KXgetObjectiveRanges(lin.model, refDec.data(), refInc.data()), 0);
  // x may cost from 2 upwards, y up to 3.
  EXPECT_NEAR(refDec[0], 1.0, 1e-9);
  EXPECT_GE(refInc[0], 1e30);
  EXPECT_GE(refDec[1], 1e30);
  EXPECT_NEAR(refInc[1], 1.0, 1e-9);

  EnvModel e;
  nlptest::HostNlp h = small_nlp();
  nlptest::load(e.model, h);
  const std::vector<double> start = {1.0, 1.0};
  ASSERT_EQ(KXloadVarStartPoint(e.model, start.data()), 0);
  ASSERT_EQ(KXoptimize(e.model, KX_METHOD_NLP, nullptr), 0);
  std::vector<double> dec(2, -1), inc(2, -1);
  ASSERT_EQ(KXgetNLPRanges(e.model, nullptr, nullptr, nullptr, dec.data(), inc.data(), nullptr,
                           nullptr),
            0);
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(std::min(dec[j], 1e30), std::min(refDec[j], 1e30), 1e-6) << j;
    EXPECT_NEAR(std::min(inc[j], 1e30), std::min(refInc[j], 1e30), 1e-6) << j;
  }
}
