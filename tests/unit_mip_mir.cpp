// The mixed-integer rounding routine on single rows in bound form: known cuts, the
// finishing rules of the Part's edge cases, and a seeded family of random rows whose
// every cut is checked against all points of the row's mixed-integer set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/sep/mir.h"
#include "unit_mip_support.h"

namespace {

// A context over columns of the given types ('I' integer, 'C' continuous), each in
// [0, u] (one dummy row keeps the model loadable).
struct MirBench {
  miptest::MipWork t;
  int n;
  explicit MirBench(const std::string &types, const std::vector<double> &u) : n(static_cast<int>(types.size())) {
    std::vector<double> row(n, 1.0), c(n, 0.0), l(n, 0.0);
    double sum = 0.0;
    for (double v : u) sum += v;
    EXPECT_EQ(0, t.load(miptest::rows({row}, "L", {sum}, c, l, u), types));
    EXPECT_EQ(0, t.setup());
  }
};

struct Cut {
  int sense = 0;
  double rhs = 0.0;
  std::vector<double> c;
};

Cut round(BnbContext *ctx, std::vector<double> a, double beta, int sign, const std::vector<double> &x,
          const std::vector<double> &u, double minEff = 1e-6) {
  const int n = static_cast<int>(a.size());
  std::vector<int> idx(n);
  for (int i = 0; i < n; ++i) idx[i] = i;
  std::vector<double> lb(n, 0.0), scratch(8 * n + 64);
  Cut cut;
  cut.c.assign(n, 0.0);
  const std::vector<double> a0 = a;
  const std::vector<int> idx0 = idx;
  mir_round_row(ctx, nullptr, n, a.data(), x.data(), nullptr, lb.data(), beta, sign, u.data(), cut.c.data(), &cut.rhs,
                idx.data(), &cut.sense, 1e-6, minEff, scratch.data(), static_cast<int>(scratch.size()), 0, 0);
  EXPECT_EQ(a0, a) << "the base row comes back as it went in";
  EXPECT_EQ(idx0, idx);
  return cut;
}

double activity(const std::vector<double> &c, const std::vector<double> &z) {
  double s = 0.0;
  for (size_t i = 0; i < c.size(); ++i) s += c[i] * z[i];
  return s;
}

bool holds(const Cut &cut, const std::vector<double> &z, double tol) {
  const double act = activity(cut.c, z);
  return cut.sense > 0 ? act <= cut.rhs + tol : act >= cut.rhs - tol;
}

// Every extreme point of the mixed-integer set of the row: integer terms over their
// values, continuous terms at a bound or (one at a time) where the row is tight.
template <typename F>
void for_each_point(const std::string &types, const std::vector<double> &a, double beta, int sign,
                    const std::vector<double> &u, F visit) {
  const int n = static_cast<int>(a.size());
  std::vector<double> z(n, 0.0);
  auto feasible = [&]() {
    const double act = activity(a, z);
    return sign > 0 ? act <= beta + 1e-9 : act >= beta - 1e-9;
  };
  std::vector<int> ints, conts;
  for (int i = 0; i < n; ++i) (types[i] == 'C' ? conts : ints).push_back(i);
  std::function<void(size_t)> cont = [&](size_t k) {
    if (k == conts.size()) {
      if (feasible()) visit(z);
      // One continuous term moved to make the row tight.
      for (int i : conts) {
        if (a[i] == 0.0) continue;
        const double keep = z[i];
        z[i] = 0.0;
        const double v = (beta - activity(a, z)) / a[i];
        if (v > 0.0 && v < u[i]) {
          z[i] = v;
          if (feasible()) visit(z);
        }
        z[i] = keep;
      }
      return;
    }
    for (double v : {0.0, u[conts[k]]}) {
      z[conts[k]] = v;
      cont(k + 1);
    }
  };
  std::function<void(size_t)> integer = [&](size_t k) {
    if (k == ints.size()) {
      cont(0);
      return;
    }
    for (int v = 0; v <= static_cast<int>(u[ints[k]]); ++v) {
      z[ints[k]] = v;
      integer(k + 1);
    }
  };
  integer(0);
}

}  // namespace

TEST(UnitMipMir, RoundsKnownRowsAndFinishesTheCut) {
  {
    // 2 z0 + 2 z1 >= 1 over binaries at (0.25, 0.25): z0 + z1 >= 1, violated by 0.5.
    MirBench b("II", {1, 1});
    const Cut cut = round(b.t.ctx, {2, 2}, 1.0, -1, {0.25, 0.25}, {1, 1});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_NEAR(1.0, cut.rhs, 1e-12);
    EXPECT_NEAR(1.0, cut.c[0], 1e-12);
    EXPECT_NEAR(1.0, cut.c[1], 1e-12);
  }
  {
    // The same row read as <= (sign +1, data negated): the cut comes back negated with
    // sense +1.
    MirBench b("II", {1, 1});
    const Cut cut = round(b.t.ctx, {-2, -2}, -1.0, 1, {0.25, 0.25}, {1, 1});
    ASSERT_EQ(1, cut.sense);
    EXPECT_NEAR(-1.0, cut.rhs, 1e-12);
    EXPECT_NEAR(-1.0, cut.c[0], 1e-12);
    EXPECT_NEAR(-1.0, cut.c[1], 1e-12);
  }
  {
    // 3 z0 + 3 z1 + 3 z2 >= 2 over integers in [0, 2]: divided by 3 into z0 + z1 + z2 >= 1.
    MirBench b("III", {2, 2, 2});
    const Cut cut = round(b.t.ctx, {3, 3, 3}, 2.0, -1, {0.2, 0.2, 0.2}, {2, 2, 2});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_NEAR(1.0, cut.rhs, 1e-12);
    for (double c : cut.c) EXPECT_NEAR(1.0, c, 1e-12);
  }
  {
    // A single term: 2 z0 >= 1 gives z0 >= 1 as soon as it is violated at all.
    MirBench b("I", {3});
    const Cut cut = round(b.t.ctx, {2}, 1.0, -1, {0.5}, {3});
    ASSERT_EQ(-1, cut.sense);
    EXPECT_NEAR(1.0, cut.c[0] / cut.rhs, 1e-12);
  }
  {
    // A point that satisfies the rounded cut: no cut, and the row stays as it was.
    MirBench b("II", {1, 1});
    const Cut cut = round(b.t.ctx, {2, 2}, 1.0, -1, {1.0, 0.0}, {1, 1});
    EXPECT_EQ(0, cut.sense);
  }
  {
    // A right-hand side near zero gives no cut.
    MirBench b("II", {1, 1});
    EXPECT_EQ(0, round(b.t.ctx, {2, 2}, 0.00005, -1, {0.0, 0.0}, {1, 1}).sense);
  }
}

// Random rows over up to four integer and three continuous terms: every cut holds at
// every point of the row's mixed-integer set.  KAVOR_MIR_SEEDS lengthens the family.
TEST(UnitMipMir, RandomRowsGiveValidCuts) {
  const char *env = std::getenv("KAVOR_MIR_SEEDS");
  const int seeds = env ? std::atoi(env) : 3000;
  int cuts = 0;
  for (int seed = 0; seed < seeds; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed) * 2654435761u + 17u);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int ni = uni(1, 4), nc = uni(0, 3);
    std::string types(ni, 'I');
    types += std::string(nc, 'C');
    const int n = ni + nc;
    std::vector<double> a(n), u(n), x(n);
    for (int i = 0; i < n; ++i) {
      const bool cont = types[i] == 'C';
      a[i] = uni(-7, 7) + (uni(0, 3) == 0 ? uni(1, 9) / 10.0 : 0.0);
      if (a[i] == 0.0) a[i] = 1.5;
      u[i] = cont ? uni(1, 3) + uni(0, 1) * 0.5 : uni(1, 3);
    }
    const int sign = uni(0, 1) ? 1 : -1;
    const double beta = uni(-9, 9) + uni(1, 9) / 10.0;
    // A point of the LP relaxation of the row.
    bool found = false;
    for (int tries = 0; tries < 50 && !found; ++tries) {
      for (int i = 0; i < n; ++i) x[i] = u[i] * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
      const double act = activity(a, x);
      found = sign > 0 ? act <= beta : act >= beta;
    }
    if (!found) continue;
    MirBench b(types, u);
    const Cut cut = round(b.t.ctx, a, beta, sign, x, u);
    if (cut.sense == 0) continue;
    ++cuts;
    for_each_point(types, a, beta, sign, u, [&](const std::vector<double> &z) {
      ASSERT_TRUE(holds(cut, z, 1e-6)) << "seed " << seed << " types " << types << " cut rhs " << cut.rhs;
    });
  }
  EXPECT_GT(cuts, seeds / 20) << "the family should produce cuts";
}


// A Gomory row of a big-M model: 2.5e-9 z0 - 2.5e-9 z1 + z2 - 7.5e-9 z3 + 2.5e-9 z4 >= 1/4
// with z2 binary and the other integers reaching 1e9.  The divisor 250 makes the tiny
// positive terms 1e-11 of a unit; rounding them down to 0 within the tolerance gave
// z2 >= 1, which cuts off z0 = 1e8, z2 = 0 (the row holds there with equality).
TEST(UnitMipMir, TinyTermsOfLongRangeAreNotRoundedAway) {
  const std::vector<double> u = {1e9, 1e9, 1, 1e9, 1e9};
  const std::vector<double> a = {2.5e-9, -2.5e-9, 1.0, -7.5e-9, 2.5e-9};
  const std::vector<double> x = {0, 0, 0.25, 0, 0};
  MirBench b("IIIII", u);
  const Cut cut = round(b.t.ctx, a, 0.25, -1, x, u);
  ASSERT_NE(0, cut.sense) << "the row cuts off its point";
  const std::vector<std::vector<double>> points = {
      {1e8, 0, 0, 0, 0}, {0, 0, 0, 0, 1e8}, {5e7, 0, 0, 0, 5e7}, {0, 0, 1, 0, 0}, {0, 1e8, 1, 0, 0}, {2e8, 0, 0, 1e7, 0}};
  for (const auto &z : points) {
    ASSERT_GE(activity(a, z), 0.25 - 1e-12) << "a point of the row";
    EXPECT_TRUE(holds(cut, z, 1e-6)) << "z0 " << z[0] << " z4 " << z[4] << " cut rhs " << cut.rhs << " z2 coefficient "
                                      << cut.c[2] << " z0 coefficient " << cut.c[0];
  }
}
