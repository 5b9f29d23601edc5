// Switched parallel columns on hand-built working copies: three interchangeable
// switched columns merge into one column and a counter, two do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/sob.h"
#include "switched_demand_model.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

// k columns y (cost 1, [0, 5]) with demand sum y >= 7, 11 - k columns z (costs 10, 11,
// ...) with sum z >= 3, each switched by its own binary (cost 2 for y's, 1 for z's)
// through y - 5 x <= 0.  Columns: the y's and z's first, then their binaries.
kxtest::DenseLp switched_model(int k, std::string *types) {
  const int s = 11, n = 2 * s;
  std::vector<double> c(n), l(n, 0.0), u(n, 1.0);
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  std::string rt;
  for (int t = 0; t < s; ++t) {
    c[t] = t < k ? 1.0 : 10.0 + t;
    c[s + t] = t < k ? 2.0 : 1.0;
    u[t] = 5.0;
    std::vector<double> row(n, 0.0);
    row[t] = 1, row[s + t] = -5;
    a.push_back(row), b.push_back(0), rt += 'L';
  }
  std::vector<double> dy(n, 0.0), dz(n, 0.0);
  for (int t = 0; t < s; ++t) (t < k ? dy : dz)[t] = 1;
  a.push_back(dy), b.push_back(7), rt += 'G';
  a.push_back(dz), b.push_back(3), rt += 'G';
  *types = std::string(s, 'C') + std::string(s, 'I');
  return make(c, a, b, rt.c_str(), l, u);
}

}  // namespace

TEST(MipPresolveSobSwitched, ThreeInterchangeableColumnsMerge) {
  for (int k : {2, 3}) {
    SCOPED_TRACE(k);
    std::string types;
    const kxtest::DenseLp lp = switched_model(k, &types);
    Work w(lp, types.c_str());
    int infeasible = 0;
    ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
    const int vars = w.counts.nvars, rows = w.counts.ncons;
    const int r = mprb_sob_switched_cols(&w.ctx, &w.counts);
    if (k == 2) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(w.counts.nvars, vars);
      continue;
    }
    EXPECT_EQ(r, 1);
    // y0 holds the total (bound 15), x0 counts the members switched on (0..3).
    EXPECT_DOUBLE_EQ(w.ctx.ub[0], 15.0);
    EXPECT_DOUBLE_EQ(w.ctx.ub[11], 3.0);
    EXPECT_FALSE(w.ctx.isBinary[11]);
    for (int j : {1, 2, 12, 13}) EXPECT_LT(w.ctx.colCount[j], 0) << j;
    EXPECT_EQ(w.counts.nvars, vars - 4);
    EXPECT_EQ(w.counts.ncons, rows - 2);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 11), -5.0);
    const std::vector<int> I = w.ints();
    ASSERT_GE(I.size(), 8u);
    EXPECT_EQ(I.back(), MIP_UNDO_SPLIT);
    EXPECT_EQ(I[I.size() - 2], 3);
  }
}

namespace {

bool has_edge(const ConflictGraph *g, int u, int v) {
  std::vector<int> nbr(static_cast<size_t>(2 * g->n) + 1);
  int cnt = 0;
  cgraph_neighbours(g, u, &cnt, nbr.data());
  return std::find(nbr.begin(), nbr.begin() + cnt, v) != nbr.begin() + cnt;
}

}  // namespace

// A switched column dearer than another in its rate and its indicator gives way to it:
// z_c on implies z_d on, unless z_d cannot take z_c's whole amount.  The column right
// before another in rate order is not compared with it.
TEST(MipPresolveSobSwitched, DearerSwitchedColumnImpliesCheaper) {
  std::vector<double> ind(11), ub(11, 5.0);
  for (int t = 0; t < 11; ++t) ind[t] = 1.0 + t;
  for (double ub0 : {5.0, 4.0}) {
    SCOPED_TRACE(ub0);
    ub[0] = ub0;
    std::string types;
    const kxtest::DenseLp lp = kxtest::switched_demand_model(ind, ub, false, &types);
    Work w(lp, types.c_str());
    int infeasible = 0;
    ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
    w.ctx.conflicts = cgraph_create(w.ctx.n, 64);
    ASSERT_NE(w.ctx.conflicts, nullptr);
    EXPECT_EQ(mprb_sob_switched_cols(&w.ctx, &w.counts), 1);
    const int N = w.ctx.conflicts->n;
    // x_2 = 1 excludes x_0 = 0 (edge x_2 -- not x_0) only when z_0 can hold 5.
    EXPECT_EQ(has_edge(w.ctx.conflicts, 11 + 2, N + 11 + 0), ub0 == 5.0);
    EXPECT_TRUE(has_edge(w.ctx.conflicts, 11 + 3, N + 11 + 1));
    EXPECT_FALSE(has_edge(w.ctx.conflicts, 11 + 2, N + 11 + 1));
    cgraph_free(&w.ctx.conflicts);
  }
}

// A column without bounds and dearer than the switched ones hands its amount to them:
// a switched column whose indicator costs nothing goes to its upper bound; one whose
// indicator costs stays.
TEST(MipPresolveSobSwitched, PlainColumnHandsItsAmountToCheaperSwitchedColumns) {
  std::vector<double> ind(11, 0.0), ub(11, 5.0);
  ind[1] = 3.0;
  std::string types;
  const kxtest::DenseLp lp = kxtest::switched_demand_model(ind, ub, true, &types);
  Work w(lp, types.c_str());
  int infeasible = 0;
  ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
  EXPECT_EQ(mprb_sob_switched_cols(&w.ctx, &w.counts), 1);
  EXPECT_LT(w.ctx.colCount[0], 0);
  EXPECT_EQ(w.ctx.lb[0], 5.0);
  EXPECT_GE(w.ctx.colCount[1], 0);
}
