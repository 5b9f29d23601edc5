// The complemented MIR separator on rows holding a variable that is 0 or at least some
// factor (a linked continuous column, or an integer column standing for a group): the
// shortcut of a row whose only interior variable is such a one, and a seeded family of
// equations whose every cut is checked at every point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_row_root.h"

namespace {

using rowroot::Lcg;
using rowroot::Root;

using Cut = rowroot::RowCut;

Cut cmir(Root &r, const std::vector<double> &a, double b, const std::vector<double> &ranges,
         const std::vector<double> &x) {
  return rowroot::run_row_separator(tab_cmir_cut, r, a, b, ranges, x, 1, 0.01, 1);
}

}  // namespace

// v - w = 1 with v 0 or in [2, 4] at (1, 0): v = 0 leaves w = -1, so v >= 2 and w >= 1.
// 0.5 v - w = 1 with v 0 or in [4, 8] at (2, 0): v >= 4 gives only w >= 1 (the shortcut
// as first stated, with B - 1 = 3 in place of 0.5 * 4 - 1, would claim w >= 3).
TEST(UnitMipCmirLinks, ShortcutOfARowWithOneInteriorLinkedColumn) {
  {
    Root r("CC", {4, 5}, {{0.37, 0.71}}, "L", {10});
    rowroot::link_column(r, 0, 1, 2.0);
    const Cut cut = cmir(r, {1, -1}, 1, {4, 5}, {1, 0});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_EQ(0.0, cut.c[0]);
    EXPECT_NEAR(1.0, cut.c[1], 1e-12);
    EXPECT_NEAR(1.0, cut.rhs, 1e-12);
  }
  {
    Root r("CC", {8, 5}, {{0.37, 0.71}}, "L", {10});
    rowroot::link_column(r, 0, 1, 4.0);
    const Cut cut = cmir(r, {0.5, -1}, 1, {8, 5}, {2, 0});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_NEAR(1.0, cut.c[1], 1e-12);
    EXPECT_NEAR(1.0, cut.rhs, 1e-12);
  }
  {
    // Without the link the same row gives no cut: nothing in it is integral.
    Root r("CC", {4, 5}, {{0.37, 0.71}}, "L", {10});
    EXPECT_EQ(0, cmir(r, {1, -1}, 1, {4, 5}, {1, 0}).sense);
  }
}

// Seeded equations over two integer columns (one of them now and then standing for a
// group of 2, or linked: 0 or at least 2 or 3), a linked column v (0 or in [L, 4]) and a continuous w in
// [0, 5]: every cut holds at every integer point with the continuous pair at each vertex
// of its feasible segments.
TEST(UnitMipCmirLinks, CutsHoldOnEveryPoint) {
  Root r("IICC", {1, 3, 4, 5}, {{1, 1, 0.37, 0.71}}, "L", {10});
  BnbContext *ctx = r.t.ctx;
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> group(ip.nIntCols, 0);
  struct Restore {
    int **slot, *saved;
    ~Restore() { *slot = saved; }
  } restore{&ctx->int_group_size, ctx->int_group_size};
  ctx->int_group_size = group.data();
  const std::vector<double> u = {1, 3, 4, 5};
  Lcg rnd{5150u};
  int cuts = 0, linked = 0;
  for (int seed = 0; seed < 6000; ++seed) {
    group[ip.colToInt[1]] = rnd(0, 2) == 0 ? 2 : 0;
    // Otherwise now and then the integer column is linked: 0 or at least 2 or 3.
    const double L1 = group[ip.colToInt[1]] == 0 && rnd(0, 1) ? rnd(2, 3) : 0.0;
    if (L1 > 0.0) rowroot::link_column(r, 1, 1, L1);
    else r.work.vlbLiteral[1] = r.work.vubLiteral[1] = 0;
    const double L = rnd(0, 3) == 0 ? 0.0 : 0.5 * rnd(1, 6);
    if (L > 0.0) rowroot::link_column(r, 2, 1, L);
    else r.work.vlbLiteral[2] = r.work.vubLiteral[2] = 0;
    std::vector<double> a(4), x(4);
    // Now and then every variable but v at a bound, or no integer column in the row.
    const bool atBounds = rnd(0, 1), noIntegers = rnd(0, 2) == 0;
    for (int j = 0; j < 4; ++j) {
      a[j] = (noIntegers && j < 2) ? 0.0 : rnd(-4, 6) * (rnd(0, 3) == 0 ? 0.5 : 1.0);
      const int kind = atBounds ? rnd(0, 1) : rnd(0, 2);
      x[j] = kind == 0 ? 0.0 : kind == 1 ? u[j] : rnd(1, 9) / 10.0 * u[j];
    }
    if (L > 0.0 && rnd(0, 1)) x[2] = L * rnd(1, 9) / 10.0;
    double b = 0.0;
    for (int j = 0; j < 4; ++j) b += a[j] * x[j];
    const Cut cut = cmir(r, a, b, u, x);
    if (cut.sense == 0) continue;
    ++cuts;
    if (L > 0.0) ++linked;
    const int m = group[ip.colToInt[1]] > 0 ? group[ip.colToInt[1]] : static_cast<int>(L1);
    for (int p = 0; p < 8; ++p) {
      const double v0 = p & 1, v1 = p >> 1;
      if (m > 0 && v1 > 0.0 && v1 < m) continue;
      const double rest = b - a[0] * v0 - a[1] * v1;
      std::vector<std::pair<double, double>> pts;
      for (double v : {0.0, L, 4.0}) {
        if (a[3] != 0.0) pts.push_back({v, (rest - a[2] * v) / a[3]});
        else pts.insert(pts.end(), {{v, 0.0}, {v, 5.0}});
      }
      for (double w : {0.0, 5.0})
        if (a[2] != 0.0) pts.push_back({(rest - a[3] * w) / a[2], w});
      for (const auto &vw : pts) {
        const double v = vw.first, w = vw.second;
        if (v < -1e-9 || v > 4.0 + 1e-9 || w < -1e-9 || w > 5.0 + 1e-9) continue;
        if (v > 1e-9 && v < L - 1e-9) continue;
        if (std::fabs(a[0] * v0 + a[1] * v1 + a[2] * v + a[3] * w - b) > 1e-9) continue;
        const double lhs = cut.c[0] * v0 + cut.c[1] * v1 + cut.c[2] * v + cut.c[3] * w;
        ASSERT_GE(lhs, cut.rhs - 1e-7) << "seed " << seed << " point " << v0 << " " << v1 << " " << v << " " << w
                                       << " L " << L << " group " << m << " row " << a[0] << " " << a[1] << " "
                                       << a[2] << " " << a[3] << " = " << b << " at " << x[0] << " " << x[1] << " "
                                       << x[2] << " " << x[3] << " cut " << cut.c[0] << " " << cut.c[1] << " "
                                       << cut.c[2] << " " << cut.c[3] << " >= " << cut.rhs;
      }
    }
  }
  EXPECT_GT(cuts, 300);
  EXPECT_GT(linked, 100);
}
