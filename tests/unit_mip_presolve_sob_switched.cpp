// Switched parallel columns on hand-built working copies: three interchangeable
// switched columns merge into one column and a counter, two do not.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sob.h"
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
