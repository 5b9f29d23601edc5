// MIP presolve elimination ('eli') and the rows with one binary ('sob') seen from
// KXsolveMIP: hand models with their optima at the level of the pass, at the default
// level and at 0, and the log line of the pass.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "switched_demand_model.h"

using namespace mipapi;
using namespace mipfam;

// min y + x2, y - x1 - 2 x2 = 0.5, y + x1 >= 4.5, x1 + x2 <= 5 (x integer in [0, 5], y
// free): y leaves through the equality, 2.5 at (2, 0, 2.5).
TEST(ApiMipPresolveEli, FreeColumnThroughEquality) {
  const kxtest::DenseLp lp = make(KX_MIN, {0, 1, 1}, {{-1, -2, 1}, {1, 0, 1}, {1, 1, 0}}, {0.5, 4.5, 5}, "EGL",
                                  {0, 0, -1e30}, {5, 5, 1e30});
  expect_optimum(lp, "IIC", {16, -1, 0}, 16, 2.5, 1e-7, [&](const Result &r, int level) {
    EXPECT_NEAR(r.x[2], r.x[0] + 2 * r.x[1] + 0.5, 1e-9);
    if (level == 16) {
      EXPECT_TRUE(has_line(log_text(), "eli", 2)) << log_text();
    }
  });
}

// A bounded column whose bounds the equality does not imply stays: eliminating it would
// drop them.  min -y, y - x1 = 0 with y <= 2.5, x1 in [0, 5]: -2 at x1 = 2.
TEST(ApiMipPresolveEli, BoundedColumnKeepsItsBounds) {
  const kxtest::DenseLp lp =
      make(KX_MIN, {0, -1}, {{-1, 1}, {1, 1}}, {0, 8}, "EL", {0, 0}, {5, 2.5});
  expect_optimum(lp, "IC", {16, -1, 0}, kNoLog, -2.0, 1e-7);
}

// min y1 + y2 + 3x' - 4x, 10x - y1 - y2 <= 5, 5x' - 2y1 - 2y2 <= -20, y1 - y2 <= 3 (x, x'
// binary, y in [0, 20]): 6 at x = 1, x' = 0, y1 + y2 = 10.
TEST(ApiMipPresolveEli, SingleBinaryRows) {
  const kxtest::DenseLp lp = make(KX_MIN, {-4, 3, 1, 1}, {{10, 0, -1, -1}, {0, 5, -2, -2}, {0, 0, 1, -1}},
                                  {5, -20, 3}, "LLL", {0, 0, 0, 0}, {1, 1, 20, 20});
  expect_optimum(lp, "IICC", {0x2 | 0x20, -1, 0}, kNoLog, 6.0, 1e-7, [&](const Result &r, int) {
    EXPECT_NEAR(r.x[0], 1.0, 1e-9);
    EXPECT_NEAR(r.x[1], 0.0, 1e-9);
  });
}

// The same rows with x' dearer to leave at 0 (its cost -3 pulls it up against its row),
// and x + x' <= 1 so that both binaries stay in two rows (no row pair settles them
// alone) until the 'sob' step: the second row implies the first for every value of
// the binaries, and the first goes.
TEST(ApiMipPresolveEli, SingleBinaryRowsLogTheRemovedRow) {
  const kxtest::DenseLp lp =
      make(KX_MIN, {-4, -3, 1, 1}, {{10, 0, -1, -1}, {0, 5, -2, -2}, {0, 0, 1, -1}, {1, 1, 0, 0}},
           {5, -20, 3, 1}, "LLLL", {0, 0, 0, 0}, {1, 1, 20, 20});
  // y1 + y2 >= max(10x - 5, 10 + 2.5x') with x + x' <= 1: the optimum 6 at x = 1, x' = 0,
  // y1 + y2 = 10.
  double best = 1e30;
  for (int x = 0; x < 2; ++x)
    for (int xp = 0; xp + x < 2; ++xp) best = std::min(best, std::max(10.0 * x - 5, 2.5 * xp + 10) - 4 * x - 3 * xp);
  EXPECT_EQ(best, 6.0);
  expect_optimum(lp, "IICC", {0x2 | 0x20, -1, 0}, 0x2 | 0x20, best, 1e-7, [&](const Result &, int level) {
    if (level != (0x2 | 0x20)) return;
    const std::vector<LogLine> t = log_table(log_text());
    bool removed = false;
    for (size_t i = 1; i < t.size(); ++i) removed |= t[i].tag == "sob" && t[i].rows == t[i - 1].rows - 1;
    EXPECT_TRUE(removed) << log_text();
  });
}

// Three interchangeable switched columns y (cost 1, [0, 5.5], switched by binaries of
// cost 2 through y <= 5.5 x; 5.5 keeps them from being integral) meeting sum y >= 7.5, beside eight switched columns z of costs 13 ..
// 20 meeting sum z >= 3: 51.5 (two y's on, the z of cost 13 on), with the three y's merged
// into one column and a counter, and the point shared out again within the bounds.
TEST(ApiMipPresolveEli, SwitchedParallelColumns) {
  const int s = 11, n = 2 * s;
  std::vector<double> c(n), l(n, 0.0), u(n, 1.0), b;
  std::vector<std::vector<double>> a;
  std::string rt;
  for (int t = 0; t < s; ++t) {
    c[t] = t < 3 ? 1.0 : 10.0 + t;
    c[s + t] = t < 3 ? 2.0 : 1.0;
    u[t] = 5.5;
    std::vector<double> row(n, 0.0);
    row[t] = 1, row[s + t] = -5.5;
    a.push_back(row), b.push_back(0), rt += 'L';
  }
  std::vector<double> dy(n, 0.0), dz(n, 0.0);
  for (int t = 0; t < s; ++t) (t < 3 ? dy : dz)[t] = 1;
  a.push_back(dy), b.push_back(7.5), rt += 'G';
  a.push_back(dz), b.push_back(3), rt += 'G';
  const std::string types = std::string(s, 'C') + std::string(s, 'I');
  const kxtest::DenseLp lp = make(KX_MIN, c, a, b, rt.c_str(), l, u);
  expect_optimum(lp, types, {0x2 | 0x20, -1, 0}, 0x2 | 0x20, 51.5, 1e-7, [&](const Result &, int level) {
    if (level == (0x2 | 0x20)) {
      EXPECT_TRUE(has_line(log_text(), "sob", -1)) << log_text();
    }
  });
}

// Eleven switched z_t (cost 10 + t, [0, 5], z_t <= 5 x_t) meeting sum z >= 3: with
// indicator costs 1 + t the cheapest alone serves (31); with free indicators (but 3 for
// x_1) and a column w of cost 30 without bounds in the demand row, every z is worth its
// whole range against w (90 - 825 + 3 = -732).
TEST(ApiMipPresolveEli, DominatedSwitchedColumns) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain);
    std::vector<double> ind(11), ub(11, 5.0);
    for (int t = 0; t < 11; ++t) ind[t] = plain ? (t == 1 ? 3.0 : 0.0) : 1.0 + t;
    std::string types;
    const kxtest::DenseLp lp = kxtest::switched_demand_model(ind, ub, plain, &types);
    expect_optimum(lp, types, {0x2 | 0x20, -1, 0}, kNoLog, plain ? -732.0 : 31.0, 1e-7);
  }
}

// y1 + y2 >= 2 x1, 5 x2, 9 x3 with x1 + x2 + x3 >= 2: the rest is at least 5, and the
// optimum 7 (x1 = x2 = 1, y1 + y2 = 5) holds with the rest as a new bounded column.
TEST(ApiMipPresolveEli, CoveredRestOfSingleBinaryRows) {
  const kxtest::DenseLp lp =
      make(KX_MIN, {1, 1, 1, 1, 1}, {{2, 0, 0, -1, -1}, {0, 5, 0, -1, -1}, {0, 0, 9, -1, -1}, {1, 1, 1, 0, 0}},
           {0, 0, 0, 2}, "LLLG", {0, 0, 0, 0, 0}, {1, 1, 1, 1e30, 1e30});
  expect_optimum(lp, "IIICC", {0x2 | 0x20, -1, 0}, kNoLog, 7.0, 1e-7);
}
