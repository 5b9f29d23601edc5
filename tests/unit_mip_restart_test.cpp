// The restart test and the enumeration attempt around the tree search: when a restart
// is advised by the gap and the fixed-column counts, and when a short complete
// enumeration settles a small binary problem.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/mip_pending.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// Twenty binaries in two rows, after the root.
struct Twenty {
  MipWork t;
  BnbContext &c;
  Twenty() : c(*t.ctx) {
    std::vector<double> r1(20, 1.0), r2(20, 0.0), cost(20, 1.0), lo(20, 0.0), up(20, 1.0);
    for (int j = 0; j < 20; ++j) r2[j] = j % 3 + 1.0;
    t.run_root(miptest::rows({r1, r2}, "GG", {3.5, 4.5}, cost, lo, up), std::string(20, 'B'));
  }
  // Fixes the first k integer columns at 0 in the integer bounds.
  void fix(int k) {
    BbIpData &ip = c.ipdata;
    for (int q = 0; q < ip.nIntCols; ++q) ip.intUpper[q] = q < k ? ip.intLower[q] : 1;
  }
};

}  // namespace

TEST(MipRestartTest, TheGapAndTheFixedColumnsDecide) {
  struct Case {
    const char *name;
    int status;        // 0 none, 3 incumbent
    double relGap;     // of the incumbent over the best bound
    int nested, submipMode, fixed, wideClass, heuLevel, block;
    int advised;
  };
  const Case cases[] = {
      {"no incumbent: the counts alone", 0, 0.0, 0, 0, 12, 0, 3, 0, 1},
      {"gap 5e-6", 3, 5e-6, 0, 0, 12, 0, 3, 0, 0},
      {"gap 5e-4 in a nested solve", 3, 5e-4, 1, 2, 12, 0, 3, 0, 0},
      {"gap 5e-4", 3, 5e-4, 0, 0, 12, 0, 3, 0, 1},
      {"half the columns fixed", 0, 0.0, 0, 0, 10, 1, 3, 0, 0},
      {"more than half fixed, wide model", 0, 0.0, 0, 0, 11, 1, 3, 0, 1},
      {"five columns open", 0, 0.0, 0, 0, 15, 1, 3, 0, 0},
      {"heuristic level 1", 0, 0.0, 0, 0, 12, 0, 1, 0, 0},
      {"restart blocked", 0, 0.0, 0, 0, 12, 0, 3, 1, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Twenty T;
    BnbContext &c = T.c;
    c.bnb_status = k.status;
    c.use_cutoff = 0;
    c.best_bound = 100.0;
    c.incumbent_obj = 100.0 * (1.0 + k.relGap);
    c.is_submip = k.nested;
    c.submip_mode = k.submipMode;
    c.parent_gap_ref = 0;
    c.parent_bound = c.best_bound;
    c.wide_model_class = k.wideClass;
    c.heu_level = k.heuLevel;
    c.restart_block = k.block;
    c.root_structure_flag = 0;
    T.fix(k.fixed);
    EXPECT_EQ(bnb_stall_check(&c, 0), k.advised);
  }
}

TEST(MipEnumerationAttempt, ASmallBinaryProblemIsSettled) {
  // max sum c x over ten binaries with two knapsack rows.
  kxtest::DenseLp lp = miptest::rows({{3, 4, 5, 6, 7, 8, 9, 2, 3, 4}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, "LL",
                                     {20, 5}, {4, 5, 6, 8, 9, 10, 11, 2, 4, 5}, std::vector<double>(10, 0.0),
                                     std::vector<double>(10, 1.0));
  lp.sense = KX_MAX;
  bool feasible = false;
  const double best = kxtest::brute_force_int(lp, &feasible);
  ASSERT_TRUE(feasible);
  MipWork t;
  t.run_root(lp, std::string(10, 'B'));
  BnbContext &c = *t.ctx;
  ASSERT_EQ(c.bnb_status, 0);
  c.has_time_limit = 0;
  int code = -1;
  ASSERT_EQ(bnb_try_enumeration(&c, &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(c.bnb_status, 4);
  EXPECT_EQ(c.run_state, 0);
  EXPECT_NEAR(c.incumbent_obj, best, 1e-9);
  EXPECT_NEAR(c.best_bound, -best, 1e-9);
  EXPECT_EQ(t.m->pMipSolution->nMipStatus, KX_STATUS_OPTIMAL);
}

TEST(MipEnumerationAttempt, SkippedWithLittleTimeLeftOrAnIncumbent) {
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1}}, "L", {2}, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 1, 1, 1});
  lp.sense = KX_MAX;
  MipWork t;
  t.run_root(lp, "BBBB");
  BnbContext &c = *t.ctx;
  // A limit of 8 s with 3 s gone leaves 5 s: too little.
  const double elapsed = tim_to_seconds(tim_diff(tim_now(), c.start_stamp));
  c.has_time_limit = 1;
  c.time_limit = elapsed + 5.0;
  int code = -1;
  EXPECT_EQ(bnb_try_enumeration(&c, &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(c.bnb_status, 0);
  // A user cutoff, or an incumbent, skips it too.
  c.has_time_limit = 0;
  c.use_cutoff = 1;
  EXPECT_EQ(bnb_try_enumeration(&c, &code), 0);
  c.use_cutoff = 0;
  c.bnb_status = 3;
  EXPECT_EQ(bnb_try_enumeration(&c, &code), 0);
  EXPECT_EQ(c.bnb_status, 3);
}

namespace {

std::vector<int> basis_of(KXmodel m) {
  const int n = m->nVars, r = mdl_lp_row_count(m);
  std::vector<int> b(static_cast<size_t>(n + r));
  EXPECT_EQ(KXgetBasis(m, b.data(), b.data() + n), 0);
  return b;
}

// A context after its root with the tree started.
struct Started {
  MipWork t;
  BnbContext &c;
  Started(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    t.run_root(lp, types);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    EXPECT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, nullptr), 0);
    c.cur_node = c.root_node;
  }
};

}  // namespace

TEST(MipRootResolve, TheRootIsSolvedAndCutAgainAndTheModelPutBack) {
  // max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6: the relaxation is fractional.
  Started S(miptest::two_rows(), "II");
  const std::vector<int> entry = basis_of(S.t.m);
  int out = -1;
  EXPECT_EQ(bnb_root_resolve(&S.c, &out), 0);
  EXPECT_EQ(basis_of(S.t.m), entry);
  EXPECT_EQ(S.c.cur_node, S.c.root_node);
  // Its cut round closes the root at the integral optimum 20 (at x = 4, y = 0), which
  // is offered; the bound lies between that and the relaxation's 21.
  EXPECT_EQ(out, 1);
  EXPECT_EQ(S.c.bnb_status, 3);
  EXPECT_NEAR(S.c.incumbent_obj, 20.0, 1e-9);
  EXPECT_GE(S.c.best_bound, -21.0 - 1e-9);
  EXPECT_LE(S.c.best_bound, -20.0 + 1e-9);
}

TEST(MipRootResolve, AClosedRootSetsTheFlag) {
  {
    // Bounds tightened since the root leave no point.
    Started S(miptest::rows({{1, 1}}, "G", {1.5}, {1, 1}, {0, 0}, {1, 1}), "IC");
    const std::vector<int> entry = basis_of(S.t.m);
    const int cols[] = {0, 1};
    const double ub[] = {0.0, 0.0};
    ASSERT_EQ(KXmodifyUpperBounds(S.t.m, 2, cols, ub), 0);
    int out = 0;
    EXPECT_EQ(bnb_root_resolve(&S.c, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(basis_of(S.t.m), entry);
  }
  {
    // An integral root relaxation is offered as an incumbent.
    Started S(miptest::rows({{1, 1}}, "L", {1}, {-1, -2}, {0, 0}, {1, 1}), "II");
    int out = 0;
    EXPECT_EQ(bnb_root_resolve(&S.c, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(S.c.bnb_status, 3);
    EXPECT_NEAR(S.c.incumbent_obj, -2.0, 1e-9);
  }
  {
    // With trees or a nonlinear model nothing is done.
    Started S(miptest::two_rows(), "II");
    S.c.is_nonlinear = 1;
    int out = 7;
    EXPECT_EQ(bnb_root_resolve(&S.c, &out), 0);
    EXPECT_EQ(out, 7);
    S.c.is_nonlinear = 0;
  }
}
