// The LP-free rounding at the root: benchmark relaxation points rounded into points
// that satisfy every row, the pre-rounding passes keeping their residuals exact, and the
// entry's treatment of fixed columns, reduced costs and the incumbent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/heur/lpfree_round.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// The model's rows, costs and bounds as the public interface gives them.
struct LpRows {
  int n = 0, m = 0;
  std::vector<double> c, b, l, u, a;
  std::vector<int> beg, len, idx;
  std::string types;
  static LpRows of(KXmodel mdl) {
    LpRows r;
    int nz = 0;
    KXgetDimensions(mdl, &r.n, &r.m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    r.c.resize(r.n);
    r.b.resize(r.m);
    r.l.resize(r.n);
    r.u.resize(r.n);
    r.a.resize(nz + 1);
    r.beg.resize(r.n + 1);
    r.len.resize(r.n);
    r.idx.resize(nz + 1);
    std::vector<char> t(static_cast<size_t>(r.m) + 1);
    int sense = 0;
    double k = 0;
    EXPECT_EQ(KXgetLPData(mdl, &sense, &k, r.c.data(), r.b.data(), t.data(), r.beg.data(), r.len.data(),
                          r.a.data(), r.idx.data(), r.l.data(), r.u.data()),
              0);
    r.types.assign(t.data(), static_cast<size_t>(r.m));
    return r;
  }
  std::vector<double> residuals(const std::vector<double> &x) const {
    std::vector<double> res(b);
    for (int j = 0; j < n; ++j)
      for (int p = beg[j]; p < beg[j] + len[j]; ++p) res[idx[p]] -= a[p] * x[j];
    return res;
  }
  double worst_row(const std::vector<double> &x) const {
    const std::vector<double> res = residuals(x);
    double v = 0;
    for (int i = 0; i < m; ++i) {
      if (types[i] == 'E') v = std::max(v, std::fabs(res[i]));
      if (types[i] == 'L') v = std::max(v, -res[i]);
      if (types[i] == 'G') v = std::max(v, res[i]);
    }
    return v;
  }
};

// rows: x0 + x1 + x2 - x3 <= 2, 2x0 - x4 + x5 >= 0.5, x1 + x3 + x4 = 1; x0..x3 integer
// in [0, 3], x4 and x5 continuous in [0, 10].
kxtest::DenseLp prepass_model() {
  return miptest::rows({{1, 1, 1, -1, 0, 0}, {2, 0, 0, 0, -1, 1}, {0, 1, 0, 1, 1, 0}}, "LGE", {2, 0.5, 1},
                       {-1, 2, 1, -3, 0.5, 1}, {0, 0, 0, 0, 0, 0}, {3, 3, 3, 3, 10, 10});
}

}  // namespace

// With presolve off every integer column of these models can be raised without harming
// its rows: the rounding of the root point satisfies every row, bound and integrality.
TEST(MipLpFreeRound, RootPointsOfBenchmarkModelsRoundToFeasiblePoints) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const char *name : {"egout", "fixnet6", "khb05250", "mod008", "pp08a", "stein27", "vpm1"}) {
    MipWork w;
    ASSERT_EQ(KXreadMPSFile(w.m, (std::string(root) + "/mip/" + name + ".mps").c_str(), 0), 0) << name;
    // Without the row-wise matrix that the set-up dropped: the rounding reads the columns.
    w.run_loaded_root(false);
    BnbContext &c = *w.ctx;
    const LpRows lp = LpRows::of(w.m);
    std::vector<double> d(c.node_lp.reduced_costs, c.node_lp.reduced_costs + lp.n), out(lp.n, 0.0);
    ASSERT_EQ(heu_round_lpfree_point(&c, c.node_lp.x, d.data(), out.data()), 1) << name;
    EXPECT_LE(lp.worst_row(out), 1e-6) << name;
    for (int j = 0; j < lp.n; ++j) {
      EXPECT_GE(out[j], lp.l[j] - 1e-9) << name << " column " << j;
      EXPECT_LE(out[j], lp.u[j] + 1e-9) << name << " column " << j;
      if (c.ipdata.colToInt[j] >= 0) {
        EXPECT_NEAR(out[j], std::round(out[j]), c.int_tol) << name << " column " << j;
      }
    }
  }
}

// Both pre-rounding passes keep R = b - A.x equal to a fresh recomputation, for points
// with the class-12 columns below, on and above their halves.
TEST(MipLpFreeRound, PrePassesKeepTheResidualsExact) {
  const std::vector<std::vector<double>> points = {
      {0.4, 1.7, 0.5, 2.3, 0.2, 3.3}, {1.6, 0.2, 2.5, 0.7, 0.9, 0.1}, {2.5, 2.9, 0.1, 1.4, 5.0, 7.5}};
  for (const std::vector<double> &x : points) {
    MipWork w;
    w.run_root(prepass_model(), "IIIICC");
    BnbContext &c = *w.ctx;
    const LpRows lp = LpRows::of(w.m);
    // Classes: x0, x1 the rounding's own class 12, x2 lowered freely, x3 raised freely,
    // x4 (continuous) lowered freely, x5 raised freely.
    c.lpdata.colClass.assign(c.lpdata.colClass.size(), 0);
    const short classes[] = {12, 12, 3, 4, 21, 22};
    for (int j = 0; j < 6; ++j) c.lpdata.colClass[j] = classes[j];
    std::vector<double> d(6, 0.0);
    LpFreeRound r;
    ASSERT_EQ(heu_round_setup(r, &c, x.data(), d.data()), 0);
    r.L = {0, 1, 2, 3, 4, 5};
    r.R = lp.residuals(r.x);
    const int collected = heu_round_class12_pass(r);
    EXPECT_EQ(collected, 2);
    std::vector<double> fresh = lp.residuals(r.x);
    for (int i = 0; i < lp.m; ++i) EXPECT_NEAR(r.R[i], fresh[i], 1e-12) << "class-12 pass, row " << i;
    EXPECT_EQ(r.x[0], std::round(r.x[0]));
    EXPECT_EQ(r.x[1], std::round(r.x[1]));
    (void)heu_round_shift_pass(r);
    fresh = lp.residuals(r.x);
    for (int i = 0; i < lp.m; ++i) EXPECT_NEAR(r.R[i], fresh[i], 1e-12) << "shift pass, row " << i;
  }
}

// The shift pass needs two lock-free fractional columns before the first fractional one
// of another class, and moves a column with cost to its far neighbour only.
TEST(MipLpFreeRound, ShiftPassCollectsUpToTheFirstOtherClass) {
  struct Case {
    std::vector<double> x;
    std::vector<short> classes;
    int ran;
    std::vector<double> after;
  };
  // Costs (-1, 2, 1, -3): x0 with s.c < 0 goes to its floor - 1 (bounded below by 0),
  // x1 with s.c > 0 to its ceiling.
  const std::vector<Case> cases = {
      {{1.5, 1.25, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0}, 1, {0, 2, 0, 0, 0, 0}},
      {{1.5, 1.25, 0, 0, 0, 0}, {3, 12, 0, 0, 0, 0}, 0, {1.5, 1.25, 0, 0, 0, 0}},
      {{1.5, 0, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0}, 0, {1.5, 0, 0, 0, 0, 0}},
  };
  for (size_t t = 0; t < cases.size(); ++t) {
    const Case &cs = cases[t];
    MipWork w;
    // One loose row, so that every move keeps it.
    w.run_root(miptest::rows({{1, 1, 1, 1, 0, 0}}, "L", {100}, {-1, 2, 1, -3, 0, 0}, {0, 0, 0, 0, 0, 0},
                             {3, 3, 3, 3, 10, 10}),
               "IIIICC");
    BnbContext &c = *w.ctx;
    c.lpdata.colClass.assign(c.lpdata.colClass.size(), 0);
    for (int j = 0; j < 6; ++j) c.lpdata.colClass[j] = cs.classes[j];
    std::vector<double> d(6, 0.0);
    LpFreeRound r;
    ASSERT_EQ(heu_round_setup(r, &c, cs.x.data(), d.data()), 0);
    r.R = LpRows::of(w.m).residuals(r.x);
    EXPECT_EQ(heu_round_shift_pass(r), cs.ran) << t;
    for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(r.x[j], cs.after[j]) << t << " column " << j;
  }
}

// The entry: a fixed column takes its bound, a reduced cost towards an infinite bound is
// cleared, and a rounded point no better than the incumbent is found but not offered.
TEST(MipLpFreeRound, EntryOffersOnlyImprovingPoints) {
  MipWork w;
  // min -x0 - x1 + y, x0 + x1 - y <= 1.5, y free above; x1 fixed at 1.
  w.run_root(miptest::rows({{1, 1, -1}}, "L", {1.5}, {-1, -1, 1}, {0, 1, 0}, {3, 1, 1e30}), "IIC");
  BnbContext &c = *w.ctx;
  const LpRows lp = LpRows::of(w.m);
  std::vector<double> x = {0.5, 1, 0}, d = {0, 0, -2}, out(3, -1.0);
  ASSERT_EQ(heu_round_lpfree_point(&c, x.data(), d.data(), out.data()), 1);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_EQ(out[1], 1.0);
  EXPECT_LE(lp.worst_row(out), 1e-9);
  EXPECT_EQ(out[0], std::round(out[0]));

  // Without an incumbent the rounded point becomes the incumbent; with one (the optimum
  // -1.5 here) the point is found but not offered.
  std::copy(x.begin(), x.end(), c.node_lp.x);
  c.node_lp.reduced_costs[0] = c.node_lp.reduced_costs[1] = c.node_lp.reduced_costs[2] = 0.0;
  ASSERT_EQ(c.bnb_status, 0);
  int first = 0;
  EXPECT_EQ(heu_round_and_repair(&c, c.node_lp.x, &first), 0);
  EXPECT_EQ(first, 1);
  ASSERT_NE(c.bnb_status, 0);
  EXPECT_NEAR(c.incumbent_obj, -out[0] - out[1] + out[2], 1e-9);
  int st = 0;
  const std::vector<double> best = {3, 1, 2.5};
  (void)bnb_new_solution(&c, best.data(), -1.5, -1, 0, 0, 0, -1.0, &st, 7);
  ASSERT_NEAR(c.incumbent_obj, -1.5, 1e-9);
  const double incumbent = c.incumbent_obj;
  int found = 0;
  EXPECT_EQ(heu_round_and_repair(&c, c.node_lp.x, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(c.incumbent_obj, incumbent);
}

// A rounded point better than the incumbent replaces it.
TEST(MipLpFreeRound, EntryImprovesAWorseIncumbent) {
  MipWork w;
  w.run_root(miptest::rows({{1, 1, -1}}, "L", {1.5}, {-1, -1, 1}, {0, 1, 0}, {3, 1, 1e30}), "IIC");
  BnbContext &c = *w.ctx;
  const std::vector<double> x = {0.5, 1, 0}, worse = {0, 1, 1};
  std::copy(x.begin(), x.end(), c.node_lp.x);
  c.node_lp.reduced_costs[0] = c.node_lp.reduced_costs[1] = c.node_lp.reduced_costs[2] = 0.0;
  int st = 0;
  (void)bnb_new_solution(&c, worse.data(), 0.0, -1, 0, 0, 0, -1.0, &st, 7);
  ASSERT_NEAR(c.incumbent_obj, 0.0, 1e-9);
  std::vector<double> d(3, 0.0), out(3, 0.0);
  ASSERT_EQ(heu_round_lpfree_point(&c, x.data(), d.data(), out.data()), 1);
  const double rounded = -out[0] - out[1] + out[2];
  ASSERT_LT(rounded, -0.5);
  int found = 0;
  EXPECT_EQ(heu_round_and_repair(&c, c.node_lp.x, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(c.incumbent_obj, rounded, 1e-9);
}
