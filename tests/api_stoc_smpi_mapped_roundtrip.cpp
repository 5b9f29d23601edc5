// An instruction-list program written as an SMPI set and read back, with and without
// mapping its core onto LP on either side.  The stoch file of a mapped core must name
// the parameters of the instruction-list core file beside it (the LP elements they were
// mapped to gave a set that did not read: 2012), and explicit scenarios over parameters
// must read onto a mapped core (they gave 2012 as well).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

constexpr double kCore = 4.0;  // core value of the demand p
constexpr double kDemand[] = {3, 5, 8};
constexpr double kProb[] = {0.2, 0.5, 0.3};
constexpr double kCost[] = {1, 2, 3};  // outcomes of the random recourse cost q

enum class Kind { kIndep, kBlocks, kScenarios };
enum class Program {
  kChance,      // min x, y = 0, x + y >= p held with probability 0.6: x = 5
  kRecourse,    // min x + 2 y, x + y >= p: x = 5, 5 + 2 (0.3 * 3) = 6.8
  kRandomCost,  // min x + q y, x + y >= p, (p, q) joint: x = 5, 5 + 0.3 * 3 * 3 = 7.7
};

struct Case {
  const char *name;
  Program program;
  Kind kind;
  bool negated;  // the row as p - x - y <= 0
  int rule;
  double optimum;
};

double given(int rule, double d, double core) {
  switch (rule) {
    case KX_ADD: return d - core;
    case KX_SUB: return core - d;
    case KX_MULTIPLY: return d / core;
    default: return d;
  }
}

// x in [0, 100] (stage 0), y (stage 1), the stage-1 row over the demand p (parameter 0);
// with a random cost, the cost of y is parameter 1 (core value 2).
void load_core(KXmodel m, const Case &c, int mapToLp) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {0.0, 1.0, 2.0};
  if (c.program == Program::kChance) im.objective.var(0);
  else if (c.program == Program::kRecourse) im.objective.var(0).num(2).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  else im.objective.var(0).op(EP_PUSH_SPAR, 1).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  if (c.negated)
    im.rows = {Code().op(EP_PUSH_SPAR, 0).var(0).op(EP_MINUS).var(1).op(EP_MINUS)};
  else
    im.rows = {Code().var(0).var(1).op(EP_PLUS).op(EP_PUSH_SPAR, 0).op(EP_MINUS)};
  im.rowTypes = c.negated ? "L" : "G";
  im.lower = {0.0, 0.0};
  im.upper = {100.0, c.program == Program::kChance ? 0.0 : 100.0};
  ASSERT_EQ(im.load(m), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_MAP_MPI2LP, mapToLp), 0);
  const int stages[] = {1, 1};
  const double values[] = {kCore, 2.0};
  ASSERT_EQ(KXloadStocParData(m, stages, values), 0);
}

void load_outcomes(KXmodel m, const Case &c) {
  const bool cost = c.program == Program::kRandomCost;
  const int zero[] = {0, 0, 0, 0, 0, 0};
  if (c.kind == Kind::kIndep) {
    double v[3];
    for (int q = 0; q < 3; ++q) v[q] = given(c.rule, kDemand[q], kCore);
    ASSERT_EQ(KXaddDiscreteIndep(m, 0, 0, 0, 3, kProb, v, c.rule), 0);
    return;
  }
  // Realization r sets p (and q) to its outcome.
  std::vector<int> starts{0}, stvs;
  std::vector<double> v;
  for (int r = 0; r < 3; ++r) {
    stvs.push_back(0);
    v.push_back(given(c.rule, kDemand[r], kCore));
    if (cost) {
      stvs.push_back(1);
      v.push_back(given(c.rule, kCost[r], 2.0));
    }
    starts.push_back(static_cast<int>(stvs.size()));
  }
  if (c.kind == Kind::kBlocks) {
    ASSERT_EQ(KXaddDiscreteBlocks(m, 1, 3, kProb, starts.data(), zero, zero, stvs.data(), v.data(), c.rule), 0);
    return;
  }
  for (int j = 0; j < 3; ++j) {
    const int n = starts[j + 1] - starts[j];
    ASSERT_EQ(KXaddScenario(m, j, j == 0 ? -1 : 0, 1, kProb[j], n, zero, zero, stvs.data() + starts[j],
                            v.data() + starts[j], c.rule),
              0)
        << j;
  }
}

double solve(KXmodel m) {
  int status = 0;
  EXPECT_EQ(KXsolveSP(m, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = 0.0;
  EXPECT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  return obj;
}

const Case kCases[] = {
    {"chance indep", Program::kChance, Kind::kIndep, false, KX_REPLACE, 5.0},
    {"chance indep negated", Program::kChance, Kind::kIndep, true, KX_REPLACE, 5.0},
    {"chance indep negated add", Program::kChance, Kind::kIndep, true, KX_ADD, 5.0},
    {"chance blocks negated sub", Program::kChance, Kind::kBlocks, true, KX_SUB, 5.0},
    {"chance blocks multiply", Program::kChance, Kind::kBlocks, false, KX_MULTIPLY, 5.0},
    {"chance scenarios negated", Program::kChance, Kind::kScenarios, true, KX_REPLACE, 5.0},
    {"recourse indep", Program::kRecourse, Kind::kIndep, false, KX_REPLACE, 6.8},
    {"recourse blocks negated", Program::kRecourse, Kind::kBlocks, true, KX_REPLACE, 6.8},
    {"recourse scenarios", Program::kRecourse, Kind::kScenarios, false, KX_REPLACE, 6.8},
    {"random cost blocks", Program::kRandomCost, Kind::kBlocks, false, KX_REPLACE, 7.7},
    {"random cost blocks negated multiply", Program::kRandomCost, Kind::kBlocks, true, KX_MULTIPLY, 7.7},
    {"random cost scenarios negated", Program::kRandomCost, Kind::kScenarios, true, KX_REPLACE, 7.7},
};

TEST(StocSmpiMappedRoundTrip, ReadsBackAsTheProgramWritten) {
  for (int mapWrite : {0, 1})
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(mapWrite ? "written mapped" : "written as instruction list");
    ScratchDir scratch;
    const std::string mpi = scratch.dir + "/p.mpi", tim = scratch.dir + "/p.tim", sto = scratch.dir + "/p.sto";
    {
      EnvModel em;
      KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
      load_core(em.model, c, mapWrite);
      ASSERT_FALSE(HasFatalFailure());
      load_outcomes(em.model, c);
      ASSERT_FALSE(HasFatalFailure());
      if (c.program == Program::kChance) {
        const int cc[] = {0};
        ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, 0.6, 0), 0);
      }
      ASSERT_EQ(KXwriteSMPIFile(em.model, mpi.c_str(), tim.c_str(), sto.c_str()), 0);
      EXPECT_NEAR(solve(em.model), c.optimum, 1e-7);
    }
    for (int mapRead : {0, 1}) {
      SCOPED_TRACE(mapRead ? "read mapped" : "read as instruction list");
      EnvModel back;
      KXsetModelIntParameter(back.model, KX_IPARAM_LP_PRINTLEVEL, 0);
      ASSERT_EQ(KXsetModelStocIntParameter(back.model, KX_IPARAM_STOC_MAP_MPI2LP, mapRead), 0);
      ASSERT_EQ(KXreadSMPIFile(back.model, mpi.c_str(), tim.c_str(), sto.c_str()), 0);
      EXPECT_NEAR(solve(back.model), c.optimum, 1e-7);
    }
  }
}

// A uniform factor on the demand of the negated row (a parametric event), written from a
// mapped core, reads back as that distribution of the parameter; after a sampled solve
// the sampled copy's stoch file reads back as the sampled program: with every sample
// held, x is the largest sampled demand.
TEST(StocSmpiMappedRoundTrip, ParametricEventAndSampledCopy) {
  const Case c{"sampled", Program::kChance, Kind::kIndep, true, KX_MULTIPLY, 0.0};
  ScratchDir scratch;
  const std::string mpi = scratch.dir + "/p.mpi", tim = scratch.dir + "/p.tim", sto = scratch.dir + "/p.sto";
  EnvModel em;
  KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
  load_core(em.model, c, 1);
  ASSERT_FALSE(HasFatalFailure());
  const double factor[] = {1.9, 2.1};
  ASSERT_EQ(KXaddParamDistIndep(em.model, 0, 0, 0, KX_DIST_UNIFORM, 2, factor, KX_MULTIPLY), 0);
  const int cc[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, 1.0, 0), 0);
  ASSERT_EQ(KXwriteSMPIFile(em.model, mpi.c_str(), tim.c_str(), sto.c_str()), 0);
  for (int mapRead : {0, 1}) {
    SCOPED_TRACE(mapRead ? "read mapped" : "read as instruction list");
    EnvModel back;
    ASSERT_EQ(KXsetModelStocIntParameter(back.model, KX_IPARAM_STOC_MAP_MPI2LP, mapRead), 0);
    ASSERT_EQ(KXreadSMPIFile(back.model, mpi.c_str(), tim.c_str(), sto.c_str()), 0);
    int dist = 0, n = 0, rule = -1;
    double p[3] = {0, 0, 0};
    ASSERT_EQ(KXgetParamDistIndep(back.model, 0, &dist, nullptr, nullptr, nullptr, nullptr, &n, p, &rule), 0);
    EXPECT_EQ(dist, KX_DIST_UNIFORM);
    EXPECT_EQ(rule, KX_MULTIPLY);
    ASSERT_EQ(n, 2);
    EXPECT_DOUBLE_EQ(p[0], 1.9);
    EXPECT_DOUBLE_EQ(p[1], 2.1);
  }

  const int sizes[] = {1, 5};
  ASSERT_EQ(KXloadSampleSizes(em.model, sizes), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  double x[2] = {-1.0, -1.0};
  ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
  EXPECT_GE(x[0], 7.6 - 1e-9);
  EXPECT_LE(x[0], 8.4 + 1e-9);
  const std::string sampledDir = scratch.dir + "/sampled";
  ASSERT_TRUE(std::filesystem::create_directory(sampledDir));
  const std::string sto2 = sampledDir + "/p.sto";
  ASSERT_EQ(KXwriteSMPIFile(em.model, nullptr, nullptr, sto2.c_str()), 0);
  std::string copy;
  for (const auto &entry : std::filesystem::directory_iterator(sampledDir))
    if (entry.path().filename() != "p.sto") copy = entry.path().string();
  ASSERT_FALSE(copy.empty());
  for (int mapRead : {0, 1}) {
    SCOPED_TRACE(mapRead ? "sampled copy read mapped" : "sampled copy read as instruction list");
    EnvModel back;
    KXsetModelIntParameter(back.model, KX_IPARAM_LP_PRINTLEVEL, 0);
    ASSERT_EQ(KXsetModelStocIntParameter(back.model, KX_IPARAM_STOC_MAP_MPI2LP, mapRead), 0);
    ASSERT_EQ(KXreadSMPIFile(back.model, mpi.c_str(), tim.c_str(), copy.c_str()), 0);
    EXPECT_NEAR(solve(back.model), x[0], 1e-7);
  }
}

// A parameter in two rows, p - x - y <= 0 and y - p <= 0, maps onto two right-hand sides,
// and a distribution of it onto one event per element: the stoch file names the
// parameter once.  A sampled tree draws the two elements independently, which no
// distribution of the one parameter holds: that stoch file is refused, not written with
// elements an instruction-list core file cannot name.
TEST(StocSmpiMappedRoundTrip, ParameterInTwoRows) {
  ScratchDir scratch;
  const std::string mpi = scratch.dir + "/p.mpi", tim = scratch.dir + "/p.tim", sto = scratch.dir + "/p.sto";
  EnvModel em;
  KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
  InstModel im;
  im.nVars = 2;
  im.numbers = {0.0, 1.0};
  im.objective.var(0);
  im.rows = {Code().op(EP_PUSH_SPAR, 0).var(0).op(EP_MINUS).var(1).op(EP_MINUS),
             Code().var(1).op(EP_PUSH_SPAR, 0).op(EP_MINUS)};
  im.rowTypes = "LL";
  im.lower = {0.0, 0.0};
  im.upper = {100.0, 0.0};
  ASSERT_EQ(im.load(em.model), 0);
  const int rs[] = {1, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_MAP_MPI2LP, 1), 0);
  const int stages[] = {1};
  const double values[] = {kCore};
  ASSERT_EQ(KXloadStocParData(em.model, stages, values), 0);
  const double factor[] = {1.9, 2.1};
  ASSERT_EQ(KXaddParamDistIndep(em.model, 0, 0, 0, KX_DIST_UNIFORM, 2, factor, KX_MULTIPLY), 0);
  const int both[] = {0, 1};
  ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 2, both, 1.0, 0), 0);
  ASSERT_EQ(KXwriteSMPIFile(em.model, mpi.c_str(), tim.c_str(), sto.c_str()), 0);
  for (int mapRead : {0, 1}) {
    SCOPED_TRACE(mapRead ? "read mapped" : "read as instruction list");
    EnvModel back;
    ASSERT_EQ(KXsetModelStocIntParameter(back.model, KX_IPARAM_STOC_MAP_MPI2LP, mapRead), 0);
    ASSERT_EQ(KXreadSMPIFile(back.model, mpi.c_str(), tim.c_str(), sto.c_str()), 0);
    // One event of the parameter, or one per element it maps onto.
    for (int e = 0; e < 3; ++e) {
      int dist = 0, row = -9, col = -9, n = 0, rule = -1;
      double p[3] = {0, 0, 0};
      const int rc = KXgetParamDistIndep(back.model, e, &dist, nullptr, &row, &col, nullptr, &n, p, &rule);
      if (e > mapRead) {
        EXPECT_NE(rc, 0) << "event " << e;
        continue;
      }
      ASSERT_EQ(rc, 0) << "event " << e;
      EXPECT_EQ(dist, KX_DIST_UNIFORM);
      EXPECT_EQ(rule, KX_MULTIPLY);
      EXPECT_EQ(col, mapRead ? KX_COL_RHS : KX_COL_STOC_PARAM);
      if (mapRead) {
        EXPECT_EQ(row, e);
      }
      ASSERT_EQ(n, 2);
      EXPECT_DOUBLE_EQ(p[0], 1.9);
      EXPECT_DOUBLE_EQ(p[1], 2.1);
    }
  }

  const int sizes[] = {1, 5};
  ASSERT_EQ(KXloadSampleSizes(em.model, sizes), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  const std::string sto2 = scratch.dir + "/s.sto";
  EXPECT_EQ(KXwriteSMPIFile(em.model, nullptr, nullptr, sto2.c_str()), KXERR_FEATURE_NOT_YET_SUPPORTED);
}

}  // namespace
