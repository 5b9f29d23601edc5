// KXoptimize with KX_IPARAM_DECOMPOSITION_TYPE 2: a linear model of independent blocks
// solved block by block before one final solve, an infeasible block that ends the
// run, and the models that take the ordinary roads (one block, quadratic terms).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

void collect_log(KXmodel, const char *line, void *data) {
  *static_cast<std::string *>(data) += line;
}

// max 2 x1 + 3 x2 + 3 y1 + 2 y2 + e + 10 with
//   A1: x1 + 2 x2 <= 4,   A2: 3 x1 + x2 <= 6   (block x)
//   B1: 2 y1 + 2 y2 <= 5, B2: y1 - y2 <= 1     (block y)
// and e in [0, 5] in no row.  Rows and columns are interleaved across the blocks so
// that the block models' maps back to the model matter: rows A1, B1, A2, B2; columns
// x1, y1, e, x2, y2.  Optimum 28.55 at x = (1.6, 1.2), y = (1.75, 0.75), e = 5.
struct TwoBlocks {
  double a1 = 4.0;
  int load(KXmodel m) const {
    const double c[] = {2, 3, 1, 3, 2};
    const double b[] = {a1, 5, 6, 1};
    const int starts[] = {0, 2, 4, 4, 6, 8};
    const int rows[] = {0, 2, 1, 3, 0, 2, 1, 3};
    const double coef[] = {1, 3, 2, 1, 2, 1, 2, -1};
    const double lower[] = {0, 0, 0, 0, 0}, upper[] = {1e30, 1e30, 5, 1e30, 1e30};
    return KXloadLPData(m, 4, 5, KX_MAX, 10.0, c, b, "LLLL", 8, starts, nullptr, coef, rows, lower,
                        upper);
  }
};

struct Solved {
  int rc = -1, status = -1, iterations = -1, type = -1;
  double obj = NAN;
  std::vector<double> x;
  std::string log;
};

Solved solve(const TwoBlocks &lp, int type, int method = KX_METHOD_PRIMAL_SIMPLEX) {
  Solved s;
  EnvModel em;
  EXPECT_EQ(0, lp.load(em.model));
  KXsetModelLogfunc(em.model, collect_log, &s.log);
  EXPECT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 1));
  EXPECT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, type));
  s.rc = KXoptimize(em.model, method, &s.status);
  KXgetObjective(em.model, &s.obj);
  s.x.assign(5, NAN);
  KXgetPrimalSolution(em.model, s.x.data());
  KXgetInfo(em.model, KX_IINFO_SIM_ITER, &s.iterations);
  KXgetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, &s.type);
  return s;
}

// Simplex iterations of one block solved as a model of its own, laid out as the block
// model is: its columns and e in model order (first column, e, second column), its
// rows in the order the columns meet them.
int block_iterations(bool xBlock) {
  EnvModel em;
  const double c[] = {xBlock ? 2.0 : 3.0, 1.0, xBlock ? 3.0 : 2.0};
  const double b[] = {xBlock ? 4.0 : 5.0, xBlock ? 6.0 : 1.0};
  const int starts[] = {0, 2, 2, 4};
  const int rows[] = {0, 1, 0, 1};
  const double xc[] = {1, 3, 2, 1}, yc[] = {2, 1, 2, -1};
  const double lower[] = {0, 0, 0}, upper[] = {1e30, 5, 1e30};
  EXPECT_EQ(0, KXloadLPData(em.model, 2, 3, KX_MAX, 10.0, c, b, "LL", 4, starts, nullptr,
                            xBlock ? xc : yc, rows, lower, upper));
  int status = 0, iterations = 0;
  EXPECT_EQ(0, KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status));
  EXPECT_EQ(0, KXgetInfo(em.model, KX_IINFO_SIM_ITER, &iterations));
  return iterations;
}

TEST(DecomposedSolve, BlocksThenOneFinalSolveReachTheOptimum) {
  const TwoBlocks lp;
  const Solved blocks = solve(lp, 2), whole = solve(lp, 0);
  ASSERT_EQ(0, blocks.rc) << blocks.log;
  EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, blocks.status);
  EXPECT_NEAR(28.55, blocks.obj, 1e-9);
  const std::vector<double> expected = {1.6, 1.75, 5.0, 1.2, 0.75};
  for (int j = 0; j < 5; ++j) {
    EXPECT_NEAR(expected[j], blocks.x[j], 1e-9) << j;
    EXPECT_NEAR(whole.x[j], blocks.x[j], 1e-9) << j;
  }
  EXPECT_NEAR(whole.obj, blocks.obj, 1e-9);
  for (const char *text : {"\n\nSolving subproblem 1\n", "\n\nSolving subproblem 2\n",
                           "\n\nBuilding solution for the original model.\n\n"})
    EXPECT_NE(std::string::npos, blocks.log.find(text)) << text;
  // The block solves' iterations count with those of the final solve.
  EXPECT_GE(blocks.iterations, block_iterations(true) + block_iterations(false));
  EXPECT_GT(blocks.iterations, 0);
  EXPECT_EQ(2, blocks.type);
  EXPECT_EQ(0, whole.type);
}

TEST(DecomposedSolve, AnInfeasibleBlockEndsTheSolve) {
  TwoBlocks lp;
  lp.a1 = -1.0;  // x1 + 2 x2 <= -1 with x >= 0
  const Solved s = solve(lp, 2);
  EXPECT_EQ(0, s.rc) << s.log;
  EXPECT_EQ(KX_STATUS_INFEASIBLE, s.status);
  EXPECT_NE(std::string::npos, s.log.find("\n\nSolving subproblem 1\n"));
  EXPECT_EQ(std::string::npos, s.log.find("Solving subproblem 2"));
  EXPECT_EQ(std::string::npos, s.log.find("Building solution for the original model"));
  EXPECT_EQ(2, s.type);
}

TEST(DecomposedSolve, ModelsWithoutBlocksTakeTheOrdinaryRoads) {
  // One connected block: the fallback line at print level 1, then the ordinary solve.
  {
    EnvModel em;
    std::string log;
    ASSERT_EQ(0, KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/afiro.mps").c_str(), 1));
    KXsetModelLogfunc(em.model, collect_log, &log);
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 1));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 2));
    int status = 0, type = 0;
    double obj = NAN;
    ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_AUTO, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    ASSERT_EQ(0, KXgetObjective(em.model, &obj));
    EXPECT_NEAR(-4.6475314286e+02, obj, 1e-6);
    EXPECT_NE(std::string::npos, log.find("\nFalling back to the original model...\n"));
    EXPECT_EQ(0, KXgetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, &type));
    EXPECT_EQ(2, type);
  }
  // Quadratic terms: the type is ignored and the quadratic path solves the model.
  const auto quadratic = [](int type, std::string *log) {
    EnvModel em;
    EXPECT_EQ(0, TwoBlocks().load(em.model));
    const int r[] = {-1, -1}, c[] = {0, 1};
    const double q[] = {-2.0, -2.0};  // - x1^2 - y1^2 in the maximised objective
    EXPECT_EQ(0, KXloadQCData(em.model, 2, r, c, c, q));
    KXsetModelLogfunc(em.model, collect_log, log);
    EXPECT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 1));
    EXPECT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, type));
    int status = 0, kept = -1;
    double obj = NAN;
    EXPECT_EQ(0, KXoptimize(em.model, KX_METHOD_AUTO, &status));
    EXPECT_EQ(0, KXgetObjective(em.model, &obj));
    EXPECT_EQ(0, KXgetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, &kept));
    EXPECT_EQ(type, kept);
    return obj;
  };
  std::string log2, log0;
  const double obj2 = quadratic(2, &log2), obj0 = quadratic(0, &log0);
  EXPECT_NEAR(obj0, obj2, 1e-7);
  EXPECT_EQ(std::string::npos, log2.find("Solving subproblem"));
  EXPECT_EQ(std::string::npos, log2.find("Falling back"));
}

// A small linear model given column by column, for the verdict tables below.
struct SmallLp {
  int sense;
  std::string types;
  std::vector<double> b, c, lower, upper;
  std::vector<int> starts, rows;
  std::vector<double> coef;
  int load(KXmodel m) const {
    return KXloadLPData(m, static_cast<int>(b.size()), static_cast<int>(c.size()), sense, 0.0,
                        c.data(), b.data(), types.c_str(), static_cast<int>(coef.size()),
                        starts.data(), nullptr, coef.data(), rows.data(), lower.data(),
                        upper.data());
  }
};

struct Verdict {
  int rc = -1, status = -1;
  double obj = NAN;
};

Verdict verdict(const SmallLp &lp, int type, int method) {
  Verdict v;
  EnvModel em;
  EXPECT_EQ(0, lp.load(em.model));
  EXPECT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, type));
  v.rc = KXoptimize(em.model, method, &v.status);
  if (v.status == KX_STATUS_BASIC_OPTIMAL) KXgetObjective(em.model, &v.obj);
  return v;
}

struct VerdictCase {
  const char *name;
  SmallLp lp;
  int expected;  // the status of the primal simplex method
  double obj;    // the optimum when there is one
};

// The first block of each model is unbounded on its own (max x1 + x2 with x1 - x2 <= 1,
// x >= 0).  The whole model is infeasible when a later block is, or when a row without
// entries cannot hold; it is unbounded only when everything else is feasible.  Models
// without any entry have no block at all and are solved as they are.
const VerdictCase kVerdictCases[] = {
    {"UnboundedBlockThenInfeasibleBlock",
     {KX_MAX, "LL", {1, -1}, {1, 1, 1}, {0, 0, 0}, {1e30, 1e30, 1e30}, {0, 1, 2, 3}, {0, 0, 1},
      {1, -1, 1}},
     KX_STATUS_INFEASIBLE, NAN},
    {"UnboundedBlockAndAnEmptyRowThatCannotHold",
     {KX_MAX, "LLE", {1, 4, 2}, {1, 1, 1}, {0, 0, 0}, {1e30, 1e30, 1e30}, {0, 1, 2, 3},
      {0, 0, 1}, {1, -1, 1}},
     KX_STATUS_INFEASIBLE, NAN},
    {"UnboundedBlockWithFeasibleRest",
     {KX_MAX, "LLE", {1, 4, 0}, {1, 1, 1}, {0, 0, 0}, {1e30, 1e30, 1e30}, {0, 1, 2, 3},
      {0, 0, 1}, {1, -1, 1}},
     KX_STATUS_UNBOUNDED, NAN},
    {"NoEntriesAndAnEqualityThatCannotHold",
     {KX_MAX, "EL", {1000, 2}, {-3, -5}, {-3, -1e30}, {0, 1e30}, {0, 0, 0}, {}, {}},
     KX_STATUS_INFEASIBLE, NAN},
    {"NoEntriesAndAnOptimum",
     {KX_MAX, "EL", {0, 2}, {1, 2}, {0, -1}, {3, 4}, {0, 0, 0}, {}, {}},
     KX_STATUS_BASIC_OPTIMAL, 11.0},
};

class DecomposedVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(DecomposedVerdict, MatchesTheWholeModel) {
  const VerdictCase &cs = GetParam();
  const Verdict primal = verdict(cs.lp, 2, KX_METHOD_PRIMAL_SIMPLEX);
  ASSERT_EQ(0, primal.rc);
  EXPECT_EQ(cs.expected, primal.status);
  if (cs.expected == KX_STATUS_BASIC_OPTIMAL) {
    EXPECT_NEAR(cs.obj, primal.obj, 1e-9);
  }
  for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    const Verdict blocks = verdict(cs.lp, 2, method), whole = verdict(cs.lp, 0, method);
    ASSERT_EQ(0, whole.rc) << method;
    EXPECT_EQ(0, blocks.rc) << method;
    // "Infeasible or unbounded" from a block is true of the whole model as well.
    const bool undecided = blocks.status == KX_STATUS_INFORUNB &&
                           (whole.status == KX_STATUS_INFEASIBLE || whole.status == KX_STATUS_UNBOUNDED);
    if (!undecided) {
      EXPECT_EQ(whole.status, blocks.status) << method;
    }
    if (whole.status == KX_STATUS_BASIC_OPTIMAL) {
      EXPECT_NEAR(whole.obj, blocks.obj, 1e-9) << method;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, DecomposedVerdict, ::testing::ValuesIn(kVerdictCases),
                         [](const ::testing::TestParamInfo<VerdictCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
