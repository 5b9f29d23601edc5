// The search-level heuristics run directly on a root: the restart of the search and
// the node sub-MIP on p0033 reach its optimum and leave the model's data (as a fresh
// read shows it), its parameters, rows and pool as they were; the objective-level
// search closes an integral objective level by level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/mip_pending.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

std::string p0033_path() {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  return root && *root ? std::string(root) + "/mip/p0033.mps" : std::string();
}

bool root_of(MipWork &w, const std::string &path) {
  if (KXreadMPSFile(w.m, path.c_str(), 0) != 0) return false;
  EXPECT_EQ(w.setup(), 0);
  const int st = w.solve_root();
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  int err = -1;
  EXPECT_EQ(mip_root_status(w.ctx, st, 1, &err, w.buf), 1);
  EXPECT_EQ(err, 0);
  if (w.ctx->lpdata.rowMatrix.empty()) {
    EXPECT_EQ(mip_rebuild_row_matrix(w.ctx), 0);
  }
  return true;
}

// Every integer and double parameter of the model in the MIP and LP ranges.
std::vector<double> all_params(KXmodel m) {
  std::vector<double> out;
  for (int id = 1; id < 400; ++id) {
    int iv = 0;
    double dv = 0;
    out.push_back(KXgetModelIntParameter(m, id, &iv) == 0 ? iv : -7.5);
    out.push_back(KXgetModelDouParameter(m, id, &dv) == 0 ? dv : -7.5);
  }
  return out;
}

// The parameters that differ, by identifier and kind.
void expect_params(const std::vector<double> &a, const std::vector<double> &b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k)
    EXPECT_EQ(a[k], b[k]) << "parameter " << (k / 2 + 1) << (k % 2 ? " (double)" : " (int)");
}

struct Seen {
  bool called = false;
  int heuLevel = -1, strong = -1, cutTree = -1;
};
int watch(KXmodel m, int, void *data) {
  Seen *s = static_cast<Seen *>(data);
  if (!s->called) {
    KXgetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, &s->heuLevel);
    KXgetModelIntParameter(m, KX_IPARAM_MIP_STRONGBRANCHLEVEL, &s->strong);
    KXgetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, &s->cutTree);
  }
  s->called = true;
  return 0;
}

}  // namespace

TEST(HeuRestart, RestartedRootReachesTheOptimumAndLeavesTheModelAsLoaded) {
  const std::string path = p0033_path();
  if (path.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  mipapi::ModelData fresh;
  {
    MipWork r;
    ASSERT_EQ(KXreadMPSFile(r.m, path.c_str(), 0), 0);
    fresh = mipapi::data_of(r.m);
  }
  MipWork w;
  ASSERT_TRUE(root_of(w, path));
  const std::vector<double> params = all_params(w.m);
  const int pool0 = pool_size(w.m);
  int found = -1;
  EXPECT_EQ(heu_restart_bnb(w.ctx, &found), 0);
  EXPECT_TRUE(found == 0 || found == 1);
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3089.0, 1e-6);
  EXPECT_NEAR(w.ctx->incumbent_obj, 3089.0, 1e-6);
  EXPECT_EQ(w.m->pMipSolution->nMipStatus, KX_STATUS_FEASIBLE);
  // The bound of the finished restart closes the gap.
  EXPECT_NEAR(w.ctx->best_bound, 3089.0, 1e-3);
  mipapi::expect_same(fresh, mipapi::data_of(w.m), "after the restart");
  expect_params(params, all_params(w.m));
  EXPECT_EQ(pool_size(w.m), pool0);
}

TEST(HeuNodeSubmip, RaisedLevelDuringTheSolveAndTheHeldPointKept) {
  const std::string path = p0033_path();
  if (path.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  MipWork w;
  ASSERT_TRUE(root_of(w, path));
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 3), 0);
  ASSERT_EQ(KXsetModelDouParameter(w.m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  const std::vector<double> params = all_params(w.m);
  int rows0 = 0;
  KXgetDimensions(w.m, nullptr, &rows0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
  Seen seen;
  ASSERT_EQ(KXsetCallback(w.m, watch, &seen), 0);
  int status = -1;
  EXPECT_EQ(heu_node_submip(w.ctx, &status, -1), 0);
  KXsetCallback(w.m, nullptr, nullptr);
  EXPECT_EQ(status, 0);
  if (seen.called) {
    EXPECT_EQ(seen.heuLevel, 4);
  }
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3089.0, 1e-6);
  expect_params(params, all_params(w.m));
  int rows1 = 0;
  KXgetDimensions(w.m, nullptr, &rows1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
  EXPECT_EQ(rows0, rows1);
  // Again with level 1: nothing beats the held point, which stays as it is.
  std::vector<double> held(static_cast<size_t>(w.ctx->lpdata.nCols)), after(held.size());
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, held.data()), 0);
  const int sb0 = 0;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_STRONGBRANCHLEVEL, sb0), 0);
  seen = Seen();
  ASSERT_EQ(KXsetCallback(w.m, watch, &seen), 0);
  EXPECT_EQ(heu_node_submip(w.ctx, &status, 1), 0);
  KXsetCallback(w.m, nullptr, nullptr);
  EXPECT_EQ(status, 0);
  if (seen.called) {
    EXPECT_EQ(seen.heuLevel, 1);
    EXPECT_EQ(seen.strong, 0);  // strong branching stays off
    EXPECT_EQ(seen.cutTree, 0);
  }
  double obj2 = 0;
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj2, after.data()), 0);
  EXPECT_EQ(obj2, obj);
  EXPECT_EQ(after, held);
  EXPECT_EQ(w.m->pMipSolution->nMipStatus, KX_STATUS_FEASIBLE);
  int sb = -1;
  KXgetModelIntParameter(w.m, KX_IPARAM_MIP_STRONGBRANCHLEVEL, &sb);
  EXPECT_EQ(sb, sb0);
}

// min t, t - 3a = 0, t >= 1, integers: the root bound is 1, the levels 1 and 2 have no
// point, 3 has.  Without an objective step the search does nothing.
TEST(HeuObjLevel, LevelsRiseUntilAPointIsFound) {
  for (int withStep = 0; withStep < 2; ++withStep) {
    SCOPED_TRACE(withStep);
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    w.m->pLpOptions->nCutRowsInLp = 1;  // the pool joins the relaxations, as in the driver
    w.run_root(rows({{1, -3}, {1, 0}}, "EG", {0, 1}, {1, 0}, {0, 0}, {30, 10}), "II");
    BnbContext *ctx = w.ctx;
    ctx->obj_step = withStep ? 1.0 : 0.0;
    ctx->obj_improve_min = withStep ? 1.0 - 1e-6 : 0.0;
    const std::vector<double> params = all_params(w.m);
    const int pool0 = pool_size(w.m);
    int optimal = -1;
    EXPECT_EQ(heu_objlevel_search(ctx, -1.0, -1, &optimal), 0);
    expect_params(params, all_params(w.m));
    if (!withStep) {
      EXPECT_EQ(optimal, 0);
      EXPECT_EQ(pool_size(w.m), pool0);
      EXPECT_NE(ctx->bnb_status, 3);
      continue;
    }
    EXPECT_EQ(optimal, 1);
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
    EXPECT_NEAR(obj, 3.0, 1e-9);
    EXPECT_EQ(w.m->pMipSolution->nMipStatus, KX_STATUS_OPTIMAL);
    // The "OBJ" row stays in the pool as a bound row at the final level.
    ASSERT_EQ(pool_size(w.m), pool0 + 1);
    char sense = 0;
    double rhs = 0;
    int state = 0;
    pool_peek_cut(w.m, pool0, &state, &sense, nullptr, nullptr, nullptr, nullptr, &rhs);
    EXPECT_EQ(sense, 'G');
    EXPECT_GE(rhs, 3.0 - 1e-9);
  }
}
