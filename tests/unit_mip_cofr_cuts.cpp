// The coefficient-reduction separator on rows whose entries carry more than their
// bounds: binaries that share set rows, linked continuous columns (0 or at least their
// link coefficient) and semi-integer columns.  Hand rows with known cuts, and a seeded
// family whose every cut is checked at every point of the row and the set rows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/cofr.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_row_root.h"

namespace {

using rowroot::Lcg;
using rowroot::Root;

using Cut = rowroot::RowCut;

// One call of the separator on the '>=' row a y >= b (dir -1) or its negation (dir 1).
Cut separate(Root &r, std::vector<double> a, double b, const std::vector<double> &ranges, const std::vector<double> &x,
             int dir = -1, double tol = 0.02) {
  if (dir > 0) {
    for (double &v : a) v = -v;
    b = -b;
  }
  return rowroot::run_row_separator(cofr_separate_row, r, a, b, ranges, x, dir, tol, 0);
}

}  // namespace

// Hand rows:
// - a linked column y (link coefficient 2) in 2y + x1 + x2 >= 3 over binaries: the
//   binaries reach 2 at most, so y is nonzero, hence at least 2: 1.5y >= 3;
// - 4y1 + 4y2 + 4y3 >= 7 with y3 at its top: y1 + y2 >= 1 from the reduced row, and y3
//   lifted back in, y1 + y2 + y3 >= 2 (two of the three are needed);
// - 5y1 + 2y2 + 3y3 + 2w >= 6, y1 and y3 in one set row, y3 at its top: y1 at 1 leaves
//   y3 at 0, so y1's coefficient falls from 3 to 5 - 3 = 2: 2y1 + 2y2 + 2w >= 3;
// - a semi-integer column (0 or at least 2 of 3) in 3s + x1 >= 4: s is nonzero, hence
//   at least 2, and s's coefficient becomes 2: 2s >= 4.
TEST(UnitMipCofrCuts, LinkedLiftedSetRowAndSemiIntegerEntries) {
  {
    Root r("CII", {4, 1, 1}, {{0.37, 1, 1}}, "L", {10});
    rowroot::link_column(r, 0, 2, 2.0);
    const Cut cut = separate(r, {2, 1, 1}, 3, {4, 1, 1}, {1.2, 0.5, 0.5});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_NEAR(1.5, cut.c[0], 1e-6);
    EXPECT_EQ(0.0, cut.c[1]);
    EXPECT_EQ(0.0, cut.c[2]);
    EXPECT_NEAR(3.0, cut.rhs, 1e-12);
    const Cut le = separate(r, {2, 1, 1}, 3, {4, 1, 1}, {1.2, 0.5, 0.5}, 1);
    ASSERT_EQ(1, le.sense);
    EXPECT_NEAR(-1.5, le.c[0], 1e-6);
    EXPECT_NEAR(-3.0, le.rhs, 1e-12);
  }
  {
    Root r("III", {1, 1, 1}, {{1, 1, 1}}, "L", {3});
    const Cut cut = separate(r, {4, 4, 4}, 7, {1, 1, 1}, {0.5, 0.5, 0.995});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_EQ((std::vector<double>{1, 1, 1}), cut.c);
    EXPECT_EQ(2.0, cut.rhs);
  }
  {
    Root r("IIIC", {1, 1, 1, 1}, {{1, 1, 1, 0.37}}, "L", {4});
    std::vector<int> setRow(r.t.ctx->lpdata.nCols, 0);
    setRow[0] = setRow[2] = 1;
    int *saved = r.t.ctx->col_set_row;
    r.t.ctx->col_set_row = setRow.data();
    const Cut cut = separate(r, {5, 2, 3, 2}, 6, {1, 1, 1, 1}, {0.005, 0.5, 0.995, 0.5});
    r.t.ctx->col_set_row = saved;
    ASSERT_EQ(-1, cut.sense);
    EXPECT_EQ((std::vector<double>{2, 2, 0, 2}), cut.c);
    EXPECT_EQ(3.0, cut.rhs);
  }
  {
    Root r("IIC", {3, 1, 1}, {{1, 1, 0.37}}, "L", {10});
    BbIpData &ip = r.t.ctx->ipdata;
    std::vector<int> least(ip.nIntCols, 0);
    least[ip.colToInt[0]] = 2;
    int *saved = ip.semicontLower;
    ip.semicontLower = least.data();
    const Cut cut = separate(r, {3, 1, 1}, 4, {3, 1, 1}, {1.2, 0.5, 0.5});
    ip.semicontLower = saved;
    ASSERT_EQ(-1, cut.sense);
    EXPECT_NEAR(2.0, cut.c[0], 1e-6);
    EXPECT_EQ(0.0, cut.c[1]);
    EXPECT_NEAR(4.0, cut.rhs, 1e-12);
  }
}

// Seeded rows over four binaries (in up to two set rows, either orientation), one
// semi-integer column in [0, 3] and one linked continuous column in [0, 4]: every cut
// holds at every point of the row and the set rows (the linked column at 0, at its link
// coefficient, at its top, or where it makes the row tight).
TEST(UnitMipCofrCuts, CutsHoldOnEveryPointOfRowAndSetRows) {
  Root r("IIIIIC", {1, 1, 1, 1, 3, 4}, {{1, 1, 1, 1, 1, 0.37}}, "L", {10});
  BnbContext *ctx = r.t.ctx;
  BbIpData &ip = ctx->ipdata;
  std::vector<int> least(ip.nIntCols, 0), setRow(ctx->lpdata.nCols, 0);
  struct Restore {
    int **slot, *saved;
    ~Restore() { *slot = saved; }
  } restoreLeast{&ip.semicontLower, ip.semicontLower}, restoreSet{&ctx->col_set_row, ctx->col_set_row};
  ip.semicontLower = least.data();
  ctx->col_set_row = setRow.data();
  const std::vector<double> u = {1, 1, 1, 1, 3, 4};
  Lcg rnd{9091u};
  int cuts = 0, special = 0;
  for (int seed = 0; seed < 6000; ++seed) {
    for (int j = 0; j < 4; ++j) setRow[j] = rnd(0, 2) == 0 ? 0 : (rnd(0, 1) ? 1 : -1) * rnd(1, 2);
    least[ip.colToInt[4]] = rnd(0, 1) ? 2 : 0;
    const double L = rnd(0, 2) == 0 ? 0.0 : 0.5 * rnd(1, 4);
    if (L > 0.0) rowroot::link_column(r, 5, 1, L);
    else r.work.vlbLiteral[5] = r.work.vubLiteral[5] = 0;
    std::vector<double> a(6), x(6);
    double sum = 0.0;
    for (int j = 0; j < 6; ++j) {
      a[j] = rnd(-2, 6) + (j == 5 && rnd(0, 1) ? 0.5 : 0.0);
      sum += std::max(a[j], 0.0) * u[j];
      const int kind = rnd(0, 3);
      const double f = kind == 0 ? rnd(0, 5) / 100.0 : kind == 1 ? rnd(5, 10) / 100.0
                       : kind == 2 ? rnd(10, 90) / 100.0 : 1.0 - rnd(0, 10) / 100.0;
      x[j] = f * u[j];
    }
    const double b = rnd(1, std::max(1, static_cast<int>(sum / 2)));
    const int dir = rnd(0, 3) == 0 ? 1 : -1;
    const Cut cut = separate(r, a, b, u, x, dir);
    if (cut.sense == 0) continue;
    ++cuts;
    if (least[ip.colToInt[4]] > 0 || L > 0.0) ++special;
    for (int p = 0; p < 16 * 4; ++p) {
      double v[6] = {double(p & 1), double(p >> 1 & 1), double(p >> 2 & 1), double(p >> 3 & 1), double(p >> 4), 0};
      if (v[4] > 0.0 && v[4] < least[ip.colToInt[4]]) continue;
      bool sets = true;
      for (int g = 1; g <= 2; ++g) {
        double lits = 0.0;
        for (int j = 0; j < 4; ++j)
          if (std::abs(setRow[j]) == g) lits += setRow[j] > 0 ? v[j] : 1.0 - v[j];
        sets = sets && lits <= 1.0;
      }
      if (!sets) continue;
      double rest = b;
      for (int j = 0; j < 5; ++j) rest -= a[j] * v[j];
      std::vector<double> ys = {0.0, L, 4.0};
      if (a[5] != 0.0) ys.push_back(rest / a[5]);
      for (double y : ys) {
        if (y < -1e-12 || y > 4.0 + 1e-12 || (y > 1e-12 && y < L - 1e-12)) continue;
        if (a[5] * y < rest - 1e-9) continue;
        v[5] = y;
        double lhs = 0.0;
        for (int j = 0; j < 6; ++j) lhs += cut.c[j] * v[j];
        const bool ok = cut.sense < 0 ? lhs >= cut.rhs - 1e-7 : lhs <= cut.rhs + 1e-7;
        ASSERT_TRUE(ok) << "seed " << seed << " point " << p << " y " << y << " L " << L << " least "
                        << least[ip.colToInt[4]];
      }
    }
  }
  EXPECT_GT(cuts, 300);
  EXPECT_GT(special, 100);
}
