// The rounding routine on rows with an integer column x that a literal z links from both
// sides (x >= m z, x <= u z): x is 0 or an integer in [m, u], and the cut may be lifted
// on that.  With a fractional m the least nonzero value of x is ceil(m), not m; every
// cut must hold at every integer point of the linked set.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/mir.h"
#include "unit_mip_support.h"

namespace {

// Columns: x in [0, ux] (integer, linked to z by coefficient m), z binary, s integer in
// [0, us].
struct LinkedRow {
  miptest::MipWork t;
  std::vector<double> lb{0, 0, 0}, ub;
  std::vector<int> vlbLit{2, 0, 0}, vubLit{2, 0, 0};  // literal z (column 1, plus one)
  std::vector<std::uint8_t> marks{0, 0, 0};
  std::vector<double> vlbCoef;
  CutWorkspace work{};
  LinkedRow(double m, double ux, double us) : ub{ux, 1, us}, vlbCoef{m, 0, 0} {
    std::vector<double> c(3, 0.0), l(3, 0.0);
    EXPECT_EQ(0, t.load(miptest::rows({{1, 1, 1}}, "L", {ux + 1 + us}, c, l, ub), "III"));
    EXPECT_EQ(0, t.setup());
    work.lb = lb.data();
    work.ub = ub.data();
    work.vlbLiteral = vlbLit.data();
    work.vubLiteral = vubLit.data();
    work.colMark = marks.data();
    work.vlbCoef = vlbCoef.data();
  }
};

}  // namespace

TEST(UnitMipMirLinked, LiftedCutsHoldOnTheLinkedSet) {
  struct Case {
    double m, ux, us;
    std::vector<double> a;
    double beta;
    int sign;
    std::vector<double> x;
  };
  const Case cases[] = {
      // x - 3 z + s >= 0 at x = 3, z = 1, s = 0 with x in {0} u [2.5, 3]: the row of a
      // semi-integer column and its indicator.
      {2.5, 3, 3, {1, -3, 1}, 0.0, -1, {3, 1, 0}},
      {2.5, 3, 3, {1, -3, 1}, 0.0, -1, {2.9, 1, 0.1}},
      {2.5, 3, 3, {1, 3, 1}, 3.0, -1, {3, 0, 0}},
      {1.6, 4, 2, {2, 3, 1}, 3.5, -1, {1.2, 0.4, 0.3}},
      {2.2, 5, 3, {1, 2, 2}, 2.5, -1, {0.8, 0.3, 0.2}},
      {3.0, 5, 3, {1, -3, 1}, 0.0, -1, {3, 1, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE("m " + std::to_string(k.m) + " beta " + std::to_string(k.beta));
    LinkedRow row(k.m, k.ux, k.us);
    std::vector<double> a = k.a, u{k.ux, 1, k.us}, cut(3, 0.0), scratch(64);
    std::vector<int> idx{0, 1, 2};
    double rhs = 0.0;
    int sense = 0;
    mir_round_row(row.t.ctx, &row.work, 3, a.data(), k.x.data(), nullptr, row.lb.data(), k.beta, k.sign, u.data(),
                  cut.data(), &rhs, idx.data(), &sense, 1e-6, 1e-6, scratch.data(), static_cast<int>(scratch.size()),
                  0, 0);
    EXPECT_EQ(k.a, a);
    if (sense == 0) continue;
    // Every integer point with x = 0 when z = 0 and ceil(m) <= x <= ux when z = 1.
    for (int z = 0; z <= 1; ++z)
      for (int x = 0; x <= static_cast<int>(k.ux); ++x) {
        if ((z == 0 && x != 0) || (z == 1 && x < k.m - 1e-9)) continue;
        for (int s = 0; s <= static_cast<int>(k.us); ++s) {
          const double act = k.a[0] * x + k.a[1] * z + k.a[2] * s;
          if (k.sign > 0 ? act > k.beta + 1e-9 : act < k.beta - 1e-9) continue;
          const double c = cut[0] * x + cut[1] * z + cut[2] * s;
          EXPECT_TRUE(sense > 0 ? c <= rhs + 1e-9 : c >= rhs - 1e-9)
              << "cut " << cut[0] << " " << cut[1] << " " << cut[2] << (sense > 0 ? " <= " : " >= ") << rhs
              << " cuts off x " << x << " z " << z << " s " << s;
        }
      }
  }
}

// Random rows over the linked triple: every cut holds on the linked set.
TEST(UnitMipMirLinked, RandomLinkedRowsGiveValidCuts) {
  int cuts = 0;
  for (int seed = 0; seed < 2000; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed) * 2246822519u + 5u);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double ux = uni(2, 5), us = uni(1, 3);
    const double m = 1.5 + (ux - 1.5) * uni(1, 9) / 10.0;
    std::vector<double> a{static_cast<double>(uni(-4, 4)), static_cast<double>(uni(-4, 4)),
                          static_cast<double>(uni(-3, 3))};
    const int sign = uni(0, 1) ? 1 : -1;
    const double beta = uni(-6, 6) + (uni(0, 1) ? uni(1, 9) / 10.0 : 0.0);
    // An LP point of the row and the links.
    std::vector<double> x(3);
    bool found = false;
    for (int tries = 0; tries < 50 && !found; ++tries) {
      x[1] = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
      x[0] = x[1] * (m + (ux - m) * std::uniform_real_distribution<double>(0.0, 1.0)(rng));
      x[2] = us * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
      const double act = a[0] * x[0] + a[1] * x[1] + a[2] * x[2];
      found = sign > 0 ? act <= beta : act >= beta;
    }
    if (!found) continue;
    LinkedRow row(m, ux, us);
    std::vector<double> base = a, u{ux, 1, us}, cut(3, 0.0), scratch(64);
    std::vector<int> idx{0, 1, 2};
    double rhs = 0.0;
    int sense = 0;
    mir_round_row(row.t.ctx, &row.work, 3, base.data(), x.data(), nullptr, row.lb.data(), beta, sign, u.data(),
                  cut.data(), &rhs, idx.data(), &sense, 1e-6, 1e-6, scratch.data(), static_cast<int>(scratch.size()),
                  0, 0);
    if (sense == 0) continue;
    ++cuts;
    for (int z = 0; z <= 1; ++z)
      for (int xi = 0; xi <= static_cast<int>(ux); ++xi) {
        if ((z == 0 && xi != 0) || (z == 1 && xi < m - 1e-9)) continue;
        for (int s = 0; s <= static_cast<int>(us); ++s) {
          const double act = a[0] * xi + a[1] * z + a[2] * s;
          if (sign > 0 ? act > beta + 1e-9 : act < beta - 1e-9) continue;
          const double c = cut[0] * xi + cut[1] * z + cut[2] * s;
          ASSERT_TRUE(sense > 0 ? c <= rhs + 1e-9 : c >= rhs - 1e-9)
              << "seed " << seed << " m " << m << ": cut " << cut[0] << " " << cut[1] << " " << cut[2]
              << (sense > 0 ? " <= " : " >= ") << rhs << " cuts off x " << xi << " z " << z << " s " << s;
        }
      }
  }
  EXPECT_GT(cuts, 100) << "the family should produce cuts";
}
