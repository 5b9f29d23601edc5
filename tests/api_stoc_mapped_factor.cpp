// Outcomes of an instruction-list parameter mapped onto LP elements: a parameter that
// enters its row with the sign -1 becomes an element holding -p, so that a value which
// replaces p, is added to it or is subtracted from it changes sign on the way to the
// element, while a factor scaling p scales -p alike.  Negating the factor as well turned
// the demand of the chance row below into its opposite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

constexpr double kCore = 4.0;              // the parameter's core value
constexpr double kDemand[] = {3, 5, 8};    // its outcomes
constexpr double kProb[] = {0.2, 0.5, 0.3};

enum class Kind { kIndep, kBlocks, kScenarios };

// The value that gives the outcome d to the parameter under rule.
double given(int rule, double d) {
  switch (rule) {
    case KX_ADD: return d - kCore;
    case KX_SUB: return kCore - d;
    case KX_MULTIPLY: return d / kCore;
    default: return d;
  }
}

// min x over x in [0, 100] (stage 0) and y in [0, 0] (stage 1) with the stage-1 row
// p - x - y <= 0 (negated: x + y - p >= 0), that is x >= p.
void load_core(KXmodel m, bool negated, int mapToLp) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {0.0, 1.0};
  im.objective.var(0);
  if (negated)
    im.rows = {Code().op(EP_PUSH_SPAR, 0).var(0).op(EP_MINUS).var(1).op(EP_MINUS)};
  else
    im.rows = {Code().var(0).var(1).op(EP_PLUS).op(EP_PUSH_SPAR, 0).op(EP_MINUS)};
  im.rowTypes = negated ? "L" : "G";
  im.lower = {0.0, 0.0};
  im.upper = {100.0, 0.0};
  ASSERT_EQ(im.load(m), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_MAP_MPI2LP, mapToLp), 0);
  const int stages[] = {1};
  const double values[] = {kCore};
  ASSERT_EQ(KXloadStocParData(m, stages, values), 0);
}

void load_outcomes(KXmodel m, Kind kind, int rule) {
  double v[3];
  for (int q = 0; q < 3; ++q) v[q] = given(rule, kDemand[q]);
  const int zero[] = {0, 0, 0};
  if (kind == Kind::kIndep) {
    ASSERT_EQ(KXaddDiscreteIndep(m, 0, 0, 0, 3, kProb, v, rule), 0);
  } else if (kind == Kind::kBlocks) {
    const int starts[] = {0, 1, 2, 3};
    ASSERT_EQ(KXaddDiscreteBlocks(m, 1, 3, kProb, starts, zero, zero, zero, v, rule), 0);
  } else {
    for (int j = 0; j < 3; ++j)
      ASSERT_EQ(KXaddScenario(m, j, j == 0 ? -1 : 0, 1, kProb[j], 1, zero, zero, zero, &v[j], rule), 0) << j;
  }
}

TEST(StocMappedFactor, ChanceRowOfANegatedParameterUnderEveryRule) {
  // x is the smallest demand held with probability alpha: 3 up to 0.2, 5 up to 0.7, then 8.
  const struct {
    double alpha, x;
  } levels[] = {{0.2, 3.0}, {0.6, 5.0}, {1.0, 8.0}};
  for (int mapToLp : {0, 1})
    for (bool negated : {false, true})
      for (Kind kind : {Kind::kIndep, Kind::kBlocks, Kind::kScenarios})
        for (int rule : {KX_REPLACE, KX_ADD, KX_SUB, KX_MULTIPLY})
          for (const auto &lv : levels) {
            SCOPED_TRACE(testing::Message() << "mapped " << mapToLp << ", negated " << negated << ", kind "
                                            << static_cast<int>(kind) << ", rule " << rule << ", level "
                                            << lv.alpha);
            EnvModel em;
            load_core(em.model, negated, mapToLp);
            ASSERT_FALSE(HasFatalFailure());
            load_outcomes(em.model, kind, rule);
            ASSERT_FALSE(HasFatalFailure());
            const int cc[] = {0};
            ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, lv.alpha, 0), 0);
            int status = 0;
            ASSERT_EQ(KXsolveSP(em.model, &status), 0);
            EXPECT_EQ(status, KX_STATUS_OPTIMAL);
            double obj = 0.0, x[2] = {-1.0, -1.0};
            ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
            ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
            EXPECT_NEAR(obj, lv.x, 1e-7);
            EXPECT_NEAR(x[0], lv.x, 1e-7);
          }
}

// A sampled factor: p is 4 times a uniform factor on [1.9, 2.1], sampled 20 times.  With
// every sample held, x is the largest sampled demand, which the unmapped core (whose
// outcomes are the parameter's own values) shows; the mapped core must find the same.
TEST(StocMappedFactor, SampledFactorOfANegatedParameter) {
  double unmapped = 0.0;
  for (int mapToLp : {0, 1}) {
    SCOPED_TRACE(mapToLp);
    EnvModel em;
    load_core(em.model, true, mapToLp);
    ASSERT_FALSE(HasFatalFailure());
    const double factor[] = {1.9, 2.1};
    ASSERT_EQ(KXaddParamDistIndep(em.model, 0, 0, 0, KX_DIST_UNIFORM, 2, factor, KX_MULTIPLY), 0);
    const int sizes[] = {1, 20};
    ASSERT_EQ(KXloadSampleSizes(em.model, sizes), 0);
    const int cc[] = {0};
    ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, 1.0, 0), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    double x[2] = {-1.0, -1.0};
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
    EXPECT_GE(x[0], 7.6 - 1e-9);
    EXPECT_LE(x[0], 8.4 + 1e-9);
    if (mapToLp == 0) {
      int S = 0;
      ASSERT_EQ(KXgetStocInfo(em.model, 2220, -1, &S), 0);  // the number of scenarios
      ASSERT_EQ(S, 20);
      double largest = -1e30;
      for (int j = 0; j < S; ++j) {
        double p = 0.0, prob = 0.0;
        ASSERT_EQ(KXgetStocParOutcomes(em.model, j, &p, &prob), 0);
        largest = std::max(largest, p);
      }
      EXPECT_NEAR(x[0], largest, 1e-7);
      unmapped = x[0];
    } else {
      EXPECT_NEAR(x[0], unmapped, 1e-7);
    }
  }
}

}  // namespace
