// A maximisation program written as an SMPS set: the MPS core carries the costs with
// flipped signs, so a random cost must come back as the distribution of its negation.
// A probabilistic objective maximises the probability level itself, which no flip of
// the costs carries: its core keeps the sense.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// max x + c y  s.t.  x <= 4 (stage 0),  x + y >= 6 (stage 1),  0 <= x <= 10, y >= 0,
// with the stage-1 cost c of y random (core value -6).
void load(KXmodel m, int dist, int nparams, const double *params) {
  const double c[] = {1, -6}, b[] = {4, 6}, l[] = {0, 0}, u[] = {10, 1e30};
  const int beg[] = {0, 2, 3}, idx[] = {0, 1, 1};
  const double val[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MAX, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  ASSERT_EQ(KXaddParamDistIndep(m, KX_ROW_OBJECTIVE, 1, -1, dist, nparams, params, KX_REPLACE), 0);
}

struct MirrorCase {
  const char *name;
  int dist;
  int nparams;
  double params[3];
  double mirrored[3];
};

const MirrorCase kMirror[] = {
    {"uniform", KX_DIST_UNIFORM, 2, {-9, -3, 0}, {3, 9, 0}},
    {"normal", KX_DIST_NORMAL, 2, {-6, 0.5, 0}, {6, 0.5, 0}},
    {"triangular", KX_DIST_TRIANGULAR, 3, {-9, -3, -6}, {3, 9, 6}},
};

TEST(StocSmpsWriteMax, RandomCostReadsBackNegatedWithTheCore) {
  for (const MirrorCase &mc : kMirror) {
    SCOPED_TRACE(mc.name);
    ScratchDir scratch;
    const std::string cor = scratch.dir + "/m.cor", tim = scratch.dir + "/m.tim", sto = scratch.dir + "/m.sto";
    {
      EnvModel em;
      load(em.model, mc.dist, mc.nparams, mc.params);
      ASSERT_EQ(KXwriteSMPSFile(em.model, cor.c_str(), tim.c_str(), sto.c_str(), 0), 0);
    }
    EnvModel back;
    ASSERT_EQ(KXreadSMPSFile(back.model, cor.c_str(), tim.c_str(), sto.c_str(), 0), 0);
    int dist = 0, stage = -1, row = 0, col = 0, stv = 0, n = 0, rule = -1;
    double p[3] = {0, 0, 0};
    ASSERT_EQ(KXgetParamDistIndep(back.model, 0, &dist, &stage, &row, &col, &stv, &n, p, &rule), 0);
    EXPECT_EQ(dist, mc.dist);
    EXPECT_EQ(row, KX_ROW_OBJECTIVE);
    EXPECT_EQ(col, 1);
    ASSERT_EQ(n, mc.nparams);
    for (int k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(p[k], mc.mirrored[k]) << "parameter " << k;
    // The core beside it holds the negated costs, so the file set is the
    // minimisation of the negated program.
    int sense = 0;
    double cost[2] = {0, 0};
    ASSERT_EQ(KXgetLPData(back.model, &sense, nullptr, cost, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
              0);
    EXPECT_EQ(sense, KX_MIN);
    EXPECT_DOUBLE_EQ(cost[0], -1);
    EXPECT_DOUBLE_EQ(cost[1], 6);
  }
}

TEST(StocSmpsWriteMax, RandomCostWithoutAMirroredFormIsRefused) {
  // The negation of an exponential cost is no exponential distribution: the set
  // cannot carry it beside a core with flipped costs.
  EnvModel em;
  const double rate[] = {2};
  load(em.model, KX_DIST_EXPONENTIAL, 1, rate);
  ScratchDir scratch;
  const std::string sto = scratch.dir + "/m.sto";
  EXPECT_EQ(KXwriteSMPSFile(em.model, nullptr, nullptr, sto.c_str(), 0), KXERR_FEATURE_NOT_YET_SUPPORTED);
  // Written with the objective sense kept in the core, the cost needs no mirror.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MPS_OBJ_WRITESTYLE, 1), 0);
  const std::string cor = scratch.dir + "/k.cor", tim = scratch.dir + "/k.tim", sto2 = scratch.dir + "/k.sto";
  ASSERT_EQ(KXwriteSMPSFile(em.model, cor.c_str(), tim.c_str(), sto2.c_str(), 0), 0);
  EnvModel back;
  ASSERT_EQ(KXreadSMPSFile(back.model, cor.c_str(), tim.c_str(), sto2.c_str(), 0), 0);
  int dist = 0, n = 0;
  double p[3] = {0, 0, 0};
  ASSERT_EQ(KXgetParamDistIndep(back.model, 0, &dist, nullptr, nullptr, nullptr, nullptr, &n, p, nullptr), 0);
  EXPECT_EQ(dist, KX_DIST_EXPONENTIAL);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(p[0], 2);
}

// max w, the probability with which x + y >= d holds, over x in [0, 5] (stage 0) and
// y in [0, 0] (stage 1), d = 3, 5, 8 with probabilities 0.2, 0.5, 0.3: w = 0.7 at x = 5.
// The level given to the constraint is a floor for w.
void load_probability_objective(KXmodel m, double level) {
  const double c[] = {1, 0}, b[] = {0}, l[] = {0, 0}, u[] = {5, 0};
  const int beg[] = {0, 1, 2}, idx[] = {0, 0};
  const double val[] = {1, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MAX, 0, c, b, "G", 2, beg, nullptr, val, idx, l, u), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.2, 0.5, 0.3}, d[] = {3, 5, 8};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
  const int rows[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 1, rows, level, 1), 0);
}

double solved_level(KXmodel m) {
  KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  int status = 0;
  EXPECT_EQ(KXsolveSP(m, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = 0.0;
  EXPECT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  return obj;
}

TEST(StocSmpsWriteMax, ProbabilisticObjectiveKeepsItsSenseUnderEveryStyle) {
  for (int style = 0; style <= 3; ++style)
    for (double level : {0.1, 0.5}) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", level " << level);
      ScratchDir scratch;
      const std::string cor = scratch.dir + "/w.cor", tim = scratch.dir + "/w.tim", sto = scratch.dir + "/w.sto";
      {
        EnvModel em;
        load_probability_objective(em.model, level);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MPS_OBJ_WRITESTYLE, style), 0);
        ASSERT_EQ(KXwriteSMPSFile(em.model, cor.c_str(), tim.c_str(), sto.c_str(), 1), 0);
        EXPECT_NEAR(solved_level(em.model), 0.7, 1e-7);
      }
      EnvModel back;
      ASSERT_EQ(KXreadSMPSFile(back.model, cor.c_str(), tim.c_str(), sto.c_str(), 1), 0);
      int sense = 0;
      ASSERT_EQ(KXgetLPData(back.model, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
                0);
      EXPECT_EQ(sense, KX_MAX);
      EXPECT_NEAR(solved_level(back.model), 0.7, 1e-7);
    }
}

// The debug copies a solve leaves under debug level bit 8 are an SMPS set of the same
// program: a maximised probabilistic objective keeps its sense there too.
TEST(StocSmpsWriteMax, DebugCopiesOfAProbabilisticObjectiveKeepItsSense) {
  for (int style = 0; style <= 3; ++style) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    const ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    {
      EnvModel em;
      load_probability_objective(em.model, 0.1);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MPS_OBJ_WRITESTYLE, style), 0);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DEBUG_LEVEL, 8), 0);
      EXPECT_NEAR(solved_level(em.model), 0.7, 1e-7);
    }
    EnvModel back;
    ASSERT_EQ(KXreadSMPSFile(back.model, "foomaster.core", "foomaster.time", "foomaster.stoc", 0), 0);
    int sense = 0;
    ASSERT_EQ(KXgetLPData(back.model, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
              0);
    EXPECT_EQ(sense, KX_MAX);
    EXPECT_NEAR(solved_level(back.model), 0.7, 1e-7);
  }
}

}  // namespace
