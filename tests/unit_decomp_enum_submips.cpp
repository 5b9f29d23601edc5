// Enumerated sub-MIPs over listed binaries on a solved root: the leaves' sub-MIPs find
// the optimum, the settings changed for them come back, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// Two hub binaries h0, h1 (columns 0 and 1) that switch capacity for three integer
// columns each; max the sum of the integer columns minus the hubs' costs.
kxtest::DenseLp hubs() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-3, -4, 2, 3, 1, 2, 1, 3};
  lp.a = {{-4, 0, 1, 1, 1, 0, 0, 0},   // x2 + x3 + x4 <= 4 h0
          {0, -5, 0, 0, 0, 1, 1, 1},   // x5 + x6 + x7 <= 5 h1
          {0, 0, 2, 1, 0, 2, 0, 1}};   // a shared row
  lp.b = {0, 0, 9};
  lp.types = "LLL";
  lp.l.assign(8, 0.0);
  lp.u = {1, 1, 3, 3, 3, 3, 3, 3};
  return lp;
}

struct Work {
  std::vector<int> ints;
  std::vector<double> reals;
  int run(BnbContext *ctx, int count, const int *cols, int *complete, int stopFirst = 0) {
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, ni = ctx->ipdata.nIntCols;
    ints.assign(static_cast<size_t>(3 * ni + 2 * count + 2 * n + m + 8), 0);
    reals.assign(static_cast<size_t>(ni + n + 2 * m + 2 * ni + 8), 0.0);
    return dec_enumerate_submips(ctx, count, cols, nullptr, nullptr, complete, ints.data(), reals.data(),
                                 static_cast<int>(ints.size()), static_cast<int>(reals.size()), stopFirst, 30.0);
  }
};

}  // namespace

TEST(DecompEnumSubmips, LeavesFindTheOptimumAndSettingsComeBack) {
  MipWork t;
  const kxtest::DenseLp lp = hubs();
  t.run_root(lp, "BBIIIIII");
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  ASSERT_EQ(KXsetModelDouParameter(w, KX_DPARAM_MIP_CUTTIMLIM, 12.5), 0);
  ASSERT_EQ(KXsetModelIntParameter(w, KX_IPARAM_MIP_MAXNONIMP_CUTPASS, 7), 0);
  ASSERT_EQ(KXsetModelDouParameter(w, KX_DPARAM_MIP_HEUMINTIMLIM, 9.0), 0);
  ASSERT_EQ(KXsetModelDouParameter(w, KX_DPARAM_MIP_TIMLIM, 100.0), 0);
  // Plain branch and bound in the leaves: their root's exact methods would settle the
  // small sub-MIPs without a relaxation, which the relaxation count below shows.
  ASSERT_EQ(KXsetModelIntParameter(w, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  CutPool *pool = w->pCutPool;
  const std::vector<int> lo(ctx->ipdata.intLower, ctx->ipdata.intLower + ctx->ipdata.nIntCols);
  const std::vector<int> up(ctx->ipdata.intUpper, ctx->ipdata.intUpper + ctx->ipdata.nIntCols);
  const int cols[2] = {0, 1};
  int complete = -1;
  Work wk;
  const int lpBefore = ctx->lp_count;
  const int statusBefore = ctx->bnb_status;
  ASSERT_EQ(wk.run(ctx, 2, cols, &complete), 0);
  // The point comes from the leaves' sub-MIPs, not from the root.
  EXPECT_NE(statusBefore, 3);
  EXPECT_GT(ctx->lp_count, lpBefore);
  EXPECT_EQ(complete, 1);
  bool feas = false;
  const double best = kxtest::brute_force_int(lp, &feas);
  ASSERT_TRUE(feas);
  ASSERT_EQ(ctx->bnb_status, 3);
  EXPECT_NEAR(ctx->incumbent_obj, best, 1e-6);
  // The settings of the sub-MIPs are back, the MIP time limit too, and the pool.
  double d = 0.0;
  int i = 0;
  ASSERT_EQ(KXgetModelDouParameter(w, KX_DPARAM_MIP_CUTTIMLIM, &d), 0);
  EXPECT_EQ(d, 12.5);
  ASSERT_EQ(KXgetModelIntParameter(w, KX_IPARAM_MIP_MAXNONIMP_CUTPASS, &i), 0);
  EXPECT_EQ(i, 7);
  ASSERT_EQ(KXgetModelDouParameter(w, KX_DPARAM_MIP_HEUMINTIMLIM, &d), 0);
  EXPECT_EQ(d, 9.0);
  ASSERT_EQ(KXgetModelDouParameter(w, KX_DPARAM_MIP_TIMLIM, &d), 0);
  EXPECT_EQ(d, 100.0);
  EXPECT_EQ(w->pCutPool, pool);
  // The integer bounds are as on entry.
  EXPECT_EQ(std::vector<int>(ctx->ipdata.intLower, ctx->ipdata.intLower + ctx->ipdata.nIntCols), lo);
  EXPECT_EQ(std::vector<int>(ctx->ipdata.intUpper, ctx->ipdata.intUpper + ctx->ipdata.nIntCols), up);
}

TEST(DecompEnumSubmips, Refusals) {
  MipWork t;
  t.run_root(hubs(), "BBIIIIII");
  BnbContext *ctx = t.ctx;
  Work wk;
  int complete = -1;
  // A listed column of range three, and a fixed one: nothing done.
  const int wide[1] = {2};
  EXPECT_EQ(wk.run(ctx, 1, wide, &complete), 0);
  EXPECT_EQ(complete, 0);
  const int k = ctx->ipdata.colToInt[1];
  const int keep = ctx->ipdata.intUpper[k];
  ctx->ipdata.intUpper[k] = ctx->ipdata.intLower[k];
  const int fixedCol[1] = {1};
  EXPECT_EQ(wk.run(ctx, 1, fixedCol, &complete), 0);
  EXPECT_EQ(complete, 0);
  ctx->ipdata.intUpper[k] = keep;
  // Short work space: nothing done.
  std::vector<int> few(2);
  std::vector<double> fewd(2);
  const int one[1] = {0};
  EXPECT_EQ(dec_enumerate_submips(ctx, 1, one, nullptr, nullptr, &complete, few.data(), fewd.data(), 2, 2, 0, 30.0), 0);
  EXPECT_EQ(complete, 0);
  // One hub, the first leaf only.
  EXPECT_EQ(wk.run(ctx, 1, one, &complete, 1), 0);
  EXPECT_EQ(complete, 0);
  EXPECT_EQ(ctx->bnb_status, 3);
}
