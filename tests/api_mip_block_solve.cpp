// KXsolveMIP with KX_IPARAM_DECOMPOSITION_TYPE 2 (independent blocks solved one by one
// and combined) and 3 (the linked-blocks run, whose results go to the log).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "block_test_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

using blocktest::named_model;

struct LogText {
  std::string text;
  static void fn(KXmodel, const char *line, void *data) { static_cast<LogText *>(data)->text += line; }
};

}  // namespace

TEST(ApiMipBlockSolve, IndependentBlocksAndTheWholeModelAgree) {
  for (int type : {2, 1}) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, named_model(), "IIIIC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, type), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << type;
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << type;
    EXPECT_NEAR(r.obj, 26.0, 1e-6) << type;
    EXPECT_NEAR(r.bound, 26.0, 1e-6) << type;
    const std::vector<double> want = {0, 2, 1, 1, 5};
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(r.x[j], want[j], 1e-6) << type << " column " << j;
  }
}

TEST(ApiMipBlockSolve, OneBlockLeavesTheSearchToTheDriver) {
  EnvModel em;
  kxtest::DenseLp lp = named_model();
  lp.a[0][2] = 1.0;  // x1 + 2x2 + y1 <= 4 ties the blocks
  ASSERT_EQ(load_mip(em.model, lp, "IIIIC"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 2), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 1), 0);
  LogText log;
  ASSERT_EQ(KXsetModelLogfunc(em.model, LogText::fn, &log), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  bool feas = false;
  std::vector<double> l = lp.l, u = lp.u;
  kxtest::DenseLp ints = lp;
  ints.c.pop_back();
  ints.l.pop_back();
  ints.u.pop_back();
  for (auto &row : ints.a) row.pop_back();
  EXPECT_NEAR(r.obj, kxtest::brute_force_int(ints, &feas) + 5.0, 1e-6);
  EXPECT_NE(log.text.find("Could not decompose the original model."), std::string::npos);
}

TEST(ApiMipBlockSolve, LinkedBlocksNeedNamesAndLogTheirResults) {
  {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, named_model(), "IIIIC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 3), 0);
    int status = 0;
    EXPECT_EQ(KXsolveMIP(em.model, &status), KXERR_INFORMATION_NOT_AVAILABLE);
  }
  // Six rows in three row blocks tied by a linking column; named.
  EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 2, 1, 2, 1, 2, 1};
  lp.a = {{1, 1, 0, 0, 0, 0, 1}, {1, 2, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 1},
          {0, 0, 2, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 3, 0}};
  lp.b = {3, 4, 3, 4, 3, 4};
  lp.types = "LLLLLL";
  lp.l.assign(7, 0.0);
  lp.u.assign(7, 3.0);
  ASSERT_EQ(load_mip(em.model, lp, "IIIIIII"), 0);
  std::vector<std::string> rn, cn;
  for (int i = 0; i < 6; ++i) rn.push_back("R" + std::to_string(i));
  for (int j = 0; j < 7; ++j) cn.push_back("C" + std::to_string(j));
  std::vector<char *> rp, cp;
  for (auto &s : rn) rp.push_back(&s[0]);
  for (auto &s : cn) cp.push_back(&s[0]);
  ASSERT_EQ(KXloadNameData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, rp.data(), cp.data(), nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 3), 0);
  LogText log;
  ASSERT_EQ(KXsetModelLogfunc(em.model, LogText::fn, &log), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  bool feas = false;
  EXPECT_NEAR(r.obj, kxtest::brute_force_int(lp, &feas), 1e-6);
  EXPECT_NE(log.text.find("Solving without linking rows"), std::string::npos);
  EXPECT_NE(log.text.find("solving with linking rows"), std::string::npos);
  EXPECT_NE(log.text.find("k=0, obj="), std::string::npos);
}

TEST(ApiMipBlockSolve, P0033WithIndependentBlocksReachesItsOptimum) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  (void)mpstest::data_optima("mip", &dir);
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/p0033.mps").c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 2), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 3089.0, 1e-6);
}

namespace {

// Stops the solve of the second block's model (costs 3 and 2, the first block's are 2
// and 3) at its first incumbent.  The block models are told apart by their data: a
// model freed after its block may be allocated again at the same address.
struct StopSecond {
  static int fn(KXmodel m, void *, double, double *) {
    double c[2] = {0.0, 0.0};
    int n = 0;
    if (KXgetDimensions(m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != 0 || n != 2)
      return 0;
    if (KXgetLPData(m, nullptr, nullptr, c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr) != 0)
      return 0;
    return c[0] == 3.0 ? 1 : 0;
  }
};

}  // namespace

// A stop in the last block: its record (status 5) is combined with the first (status
// 1), the model's status is 5 with the last block's bound, and the stop is returned.
TEST(ApiMipBlockSolve, OptimalAndFeasibleBlocksCombineToFeasible) {
  EnvModel em;
  kxtest::DenseLp lp = named_model();
  lp.c.pop_back();
  lp.l.pop_back();
  lp.u.pop_back();
  lp.objConst = 0.0;
  for (auto &row : lp.a) row.pop_back();
  ASSERT_EQ(load_mip(em.model, lp, "IIII"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 2), 0);
  // The block models, made in this environment, search by plain branch and bound: the
  // root's knapsack reduction would settle block 2 before its relaxation.
  ASSERT_EQ(KXsetEnvIntParameter(em.env, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  // MIP presolve would settle block 2 by probing, or hand it a first point by its
  // rounding, before the search that is stopped.
  ASSERT_EQ(KXsetEnvIntParameter(em.env, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetMIPCallback(em.model, StopSecond::fn, nullptr), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, KXERR_USER_INTERRUPT);
  EXPECT_EQ(r.status, KX_STATUS_FEASIBLE);
  // Block 1 at its optimum 6, block 2 at its first point; the bound takes block 2's
  // bound when it stopped, which lies between that point and its relaxation (6.75).
  const double block2 = 3 * r.x[2] + 2 * r.x[3];
  EXPECT_NEAR(r.obj, 6.0 + block2, 1e-6);
  EXPECT_GE(r.bound, r.obj - 1e-6);
  EXPECT_LE(r.bound, 12.75 + 1e-6);
  EXPECT_NEAR(2 * r.x[0] + 3 * r.x[1], 6.0, 1e-6);
}

// Two set-packing blocks of 20 binaries and 16 rows each: too many binaries for the
// sub-model and too many rows for the knapsack reduction and the dynamic programme,
// so the root settles the blocks the dynamic programme gives up on by enumerating them,
// before any relaxation is solved.
TEST(ApiMipBlockSolve, SetPackingBlocksAreSettledByEnumerationAtTheRoot) {
  const int perBlock = 20, rowsPerBlock = 16, blocks = 2;
  for (unsigned seed : {7u, 8u, 9u, 10u, 11u}) {
    std::mt19937 gen(seed);
    kxtest::DenseLp lp;
    lp.sense = KX_MAX;
    const int n = perBlock * blocks;
    std::string types(static_cast<size_t>(n), 'B');
    double total = 0.0;
    for (int b = 0; b < blocks; ++b) {
      std::vector<unsigned> masks;
      std::vector<double> cost;
      for (int j = 0; j < perBlock; ++j) cost.push_back(1.0 + static_cast<double>(gen() % 20));
      for (int i = 0; i < rowsPerBlock; ++i) {
        unsigned mask = 0;
        const int want = 3 + static_cast<int>(gen() % 3);
        while (__builtin_popcount(mask) < want) mask |= 1u << (gen() % perBlock);
        masks.push_back(mask);
      }
      // Brute force over the block's 2^20 points: every row holds at most one chosen column.
      double best = 0.0;
      for (unsigned x = 0; x < (1u << perBlock); ++x) {
        bool ok = true;
        for (unsigned mask : masks)
          if (__builtin_popcount(x & mask) > 1) {
            ok = false;
            break;
          }
        if (!ok) continue;
        double v = 0.0;
        for (int j = 0; j < perBlock; ++j)
          if (x >> j & 1u) v += cost[j];
        best = std::max(best, v);
      }
      total += best;
      for (int j = 0; j < perBlock; ++j) {
        lp.c.push_back(cost[j]);
        lp.l.push_back(0.0);
        lp.u.push_back(1.0);
      }
      for (unsigned mask : masks) {
        std::vector<double> row(static_cast<size_t>(n), 0.0);
        for (int j = 0; j < perBlock; ++j)
          if (mask >> j & 1u) row[b * perBlock + j] = 1.0;
        lp.a.push_back(row);
        lp.b.push_back(1.0);
        lp.types.push_back('L');
      }
    }
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, types), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << seed;
    EXPECT_NEAR(r.obj, total, 1e-6) << seed;
    EXPECT_NEAR(r.bound, total, 1e-6) << seed;
    int branches = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    EXPECT_EQ(branches, 0) << seed;
    int lps = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_LPCOUNT, &lps), 0);
    // Settled before the root relaxation: no LP was solved.
    EXPECT_EQ(lps, 0) << seed;
  }
}

namespace {

struct BlockVerdictCase {
  const char *name;
  kxtest::DenseLp lp;
  int expected;  // the whole model's MIP status
  double obj;    // its optimum when it has one
};

kxtest::DenseLp dense(int sense, const std::string &types, std::vector<double> b,
                      std::vector<double> c, std::vector<double> l, std::vector<double> u,
                      std::vector<std::vector<double>> a) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.types = types;
  lp.b = std::move(b);
  lp.c = std::move(c);
  lp.l = std::move(l);
  lp.u = std::move(u);
  lp.a = std::move(a);
  return lp;
}

// Integer models whose blocks alone do not settle the verdict: a row without entries
// that zero activity cannot satisfy makes the model infeasible whatever the blocks
// say, a matrix without entries has no block at all, and an unbounded block leaves the
// verdict to the blocks after it.
const BlockVerdictCase kBlockVerdictCases[] = {
    {"EmptyEqualityRowThatCannotHold",
     dense(KX_MAX, "LLE", {4, 3, 1}, {1, 2}, {0, 0}, {5, 5}, {{2, 0}, {0, 1}, {0, 0}}),
     KX_STATUS_INFEASIBLE, NAN},
    {"EmptyLessEqualRowThatCannotHold",
     dense(KX_MAX, "LLL", {4, 3, -1}, {1, 2}, {0, 0}, {5, 5}, {{2, 0}, {0, 1}, {0, 0}}),
     KX_STATUS_INFEASIBLE, NAN},
    {"EmptyRowsThatHold",
     dense(KX_MAX, "LLEG", {4, 3, 0, -2}, {1, 2}, {0, 0}, {5, 5},
           {{2, 0}, {0, 1}, {0, 0}, {0, 0}}),
     KX_STATUS_OPTIMAL, 8.0},
    {"NoEntriesAndAnEqualityThatCannotHold",
     dense(KX_MAX, "EL", {1000, 2}, {3, 5}, {-3, 0}, {0, 4}, {{0, 0}, {0, 0}}),
     KX_STATUS_INFEASIBLE, NAN},
    {"NoEntriesAndAnOptimum",
     dense(KX_MAX, "EL", {0, 2}, {3, -5}, {-3, -1}, {2, 4}, {{0, 0}, {0, 0}}), KX_STATUS_OPTIMAL,
     11.0},
    // An unbounded block (x0 rises without end) settles nothing while a later block
    // (2 x1 = 3 over the integers) is infeasible: the model is infeasible.
    {"UnboundedBlockBeforeAnInfeasibleOne",
     dense(KX_MAX, "GE", {0, 3}, {1, 1}, {0, 0}, {1e30, 5}, {{1, 0}, {0, 2}}), KX_STATUS_INFEASIBLE,
     NAN},
};

class ApiMipBlockVerdict : public ::testing::TestWithParam<BlockVerdictCase> {};

}  // namespace

TEST_P(ApiMipBlockVerdict, MatchesTheSearchOfTheWholeModel) {
  const BlockVerdictCase &cs = GetParam();
  const std::string ints(cs.lp.c.size(), 'I');
  Result byType[2];
  for (int t = 0; t < 2; ++t) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, cs.lp, ints), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, t == 0 ? 0 : 2), 0);
    byType[t] = solve(em.model);
  }
  const Result &whole = byType[0], &blocks = byType[1];
  ASSERT_EQ(whole.rc, 0);
  ASSERT_EQ(whole.status, cs.expected);
  EXPECT_EQ(blocks.rc, 0);
  EXPECT_EQ(blocks.status, cs.expected);
  if (cs.expected == KX_STATUS_OPTIMAL) {
    EXPECT_NEAR(whole.obj, cs.obj, 1e-6);
    EXPECT_NEAR(blocks.obj, cs.obj, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ApiMipBlockVerdict, ::testing::ValuesIn(kBlockVerdictCases),
                         [](const ::testing::TestParamInfo<BlockVerdictCase> &info) {
                           return std::string(info.param.name);
                         });

// min x0 + 5 y + 3 f - 2 w over x0 in {0, 1} (row x0 <= 1), y in {0, 1, 2} and w in
// [0, 2] with 6y + 6w >= 9, 12y + 12w <= 17, -12y - 12w = -16 (no point: y + w = 4/3
// breaks the first row), and a free f in no row, which every block model carries.  The
// first block is unbounded, the second infeasible or unbounded: the model is infeasible,
// so the blocks may not report it unbounded; the whole model's search and the blocks
// both find that no point exists.
TEST(ApiMipBlockSolve, UnboundedBlockAndAnInfeasibleOneAreInfeasible) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 5, 3, -2};
  lp.a = {{1, 0, 0, 0}, {0, 6, 0, 6}, {0, 12, 0, 12}, {0, -12, 0, -12}};
  lp.b = {1, 9, 17, -16};
  lp.types = "LGLE";
  lp.l = {0, 0, -1e30, 0};
  lp.u = {1, 2, 1e30, 2};
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "IICC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, type), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  }
}
