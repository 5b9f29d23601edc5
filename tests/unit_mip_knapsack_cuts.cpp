// The knapsack cover separator and the single-row divisor cuts on small hand-made rows:
// the knapsack capacities, the cover kinds checked against every 0-1 point of the row,
// the cover merge with a neighbouring knapsack row, and the divisor rounding cut.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/knap_cover.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_support.h"
#include "unit_mip_row_root.h"

namespace {

// A context over columns of the given types and upper bounds (lower bounds 0), with the
// given rows.
struct Bench {
  miptest::MipWork t;
  CutWorkspace work{};
  std::vector<double> lb, ub;
  Bench(const std::string &types, const std::vector<double> &u, const std::vector<std::vector<double>> &rows,
        const std::string &senses, const std::vector<double> &rhs) {
    const int n = static_cast<int>(types.size());
    std::vector<double> c(n, 0.0), l(n, 0.0);
    EXPECT_EQ(0, t.load(miptest::rows(rows, senses, rhs, c, l, u), types));
    EXPECT_EQ(0, t.setup());
    t.ctx->work_model->pLpOptions->nCutRowsInLp = 1;
    EXPECT_EQ(1, cut_workspace_alloc(&work, t.ctx, 100));
    lb = l;
    ub = u;
    work.lb = lb.data();
    work.ub = ub.data();
  }
  Bench(const std::string &types, const std::vector<double> &u)
      : Bench(types, u, {std::vector<double>(types.size(), 1.0)}, "L", {1e6}) {}
  ~Bench() { cut_workspace_free(&work); }
  Bench(const Bench &) = delete;
  Bench &operator=(const Bench &) = delete;
};

using rowroot::Candidate;

// knap_separate_cover on one row; the cut (if any) is left in cand.
void separate(Bench &b, const std::vector<double> &x, int sense, double rhs, const std::vector<int> &idx,
              const std::vector<double> &coefs, Candidate &cand, double minViol = 1e-4) {
  std::vector<double> w(coefs.size() + 8);
  knap_separate_cover(b.t.ctx, &b.work, x.data(), static_cast<int>(idx.size()), sense, rhs, idx.data(), coefs.data(),
                      w.data(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 1e-6, minViol, &cand.c, -1);
}

}  // namespace

// The capacity a cover must reach: one unit above the capacity for integral weights,
// a relative margin for fractional ones; rows without a fractional binary, with one
// binary only or with an unbounded continuous term give no knapsack.
TEST(UnitMipKnapsackCuts, CapacitiesOfTheKnapsackRow) {
  Bench b("IIIIC", {1, 1, 1, 1, 10});
  const double epsA = std::fmax(1e-5, b.t.ctx->feas_tol);
  struct Case {
    std::vector<int> idx;
    std::vector<double> a;
    double rhs;
    std::vector<double> x;
    int ok;
    double bAdj;
  } cases[] = {
      {{0, 1, 2, 3}, {2, 2, 3, 3}, 4.0, {0.5, 0.5, 0.3, 0.0}, 1, 5.0},
      {{0, 1, 2, 3}, {1.5, 1.5, 1.5, 1.5}, 4.0, {0.5, 0.5, 0.5, 0.5}, 1, 4.0 + 1000.0 * epsA * (4.0 + 1.0)},
      // One item at one: it moves to the right-hand side (rhs' = 2).
      {{0, 1, 2, 3}, {2, 2, 2, 2}, 4.0, {1.0, 0.5, 0.5, 0.5}, 1, 3.0},
      // A continuous term at its lower bound 0 with a positive weight drops out.
      {{0, 1, 2, 4}, {2, 2, 3, 1}, 4.0, {0.5, 0.5, 0.3, 2.0}, 1, 5.0},
      {{0, 1, 2, 3}, {2, 2, 3, 3}, 4.0, {0.0, 1.0, 0.0, 1.0}, 0, 0.0},   // no fractional item
      {{0, 4}, {3, 1}, 2.0, {0.5, 0.0}, 0, 0.0},                         // one binary only
  };
  for (const Case &k : cases) {
    KnapItems K;
    int exact = 0, pivot = -1;
    std::vector<double> x(5, 0.0);
    for (size_t q = 0; q < k.idx.size(); ++q) x[k.idx[q]] = k.x[q];
    const int ok = knap_prepare_items(K, b.t.ctx, &b.work, x.data(), static_cast<int>(k.idx.size()), 1, k.rhs,
                                      k.idx.data(), k.a.data(), 1e-6, 1e-4, &exact, &pivot);
    EXPECT_EQ(k.ok, ok) << k.rhs;
    if (ok && k.ok) {
      EXPECT_NEAR(k.bAdj, K.bAdj, 1e-9);
    }
  }
  {
    // A continuous term with a negative weight and no finite upper bound ends it.
    Bench u("IIIC", {1, 1, 1, 1e30});
    KnapItems K;
    int exact = 0, pivot = -1;
    const std::vector<int> idx = {0, 1, 2, 3};
    const std::vector<double> a = {2, 2, 3, -1}, x = {0.5, 0.5, 0.3, 0.0};
    EXPECT_EQ(0, knap_prepare_items(K, u.t.ctx, &u.work, x.data(), 4, 1, 4.0, idx.data(), a.data(), 1e-6, 1e-4,
                                    &exact, &pivot));
  }
  {
    // An item heavier than the capacity less the lightest item is raised to bFull.
    KnapItems K;
    int exact = 0, pivot = -1;
    const std::vector<int> idx = {0, 1, 2};
    const std::vector<double> a = {5, 2, 2}, x = {0.5, 0.5, 0.5, 0, 0};
    ASSERT_EQ(1, knap_prepare_items(K, b.t.ctx, &b.work, x.data(), 3, 1, 6.0, idx.data(), a.data(), 1e-6, 1e-4,
                                    &exact, &pivot));
    double top = 0.0;
    for (int q = 0; q < K.N; ++q) top = std::fmax(top, K.a[q]);
    EXPECT_EQ(6.0, top);
  }
}

// Seeded knapsack rows over binaries (some complemented, some with a bounded
// continuous term, '<=' and '>=' senses) at fractional points: every cut the separator
// records holds at every 0-1 point of the row, and violated covers are found.
TEST(UnitMipKnapsackCuts, EveryCoverCutHoldsOnTheRow) {
  std::mt19937 rng(59);
  int cuts = 0, tried = 0;
  for (int seed = 0; seed < 400; ++seed) {
    const int nb = 3 + static_cast<int>(rng() % 6);
    const bool withCont = rng() % 4 == 0;
    std::string types(nb, 'I');
    std::vector<double> u(nb, 1.0);
    if (withCont) {
      types += 'C';
      u.push_back(2.0);
    }
    const int n = static_cast<int>(types.size());
    Bench b(types, u);
    std::vector<int> idx(n);
    std::vector<double> a(n), x(n);
    double total = 0.0;
    for (int j = 0; j < n; ++j) {
      idx[j] = j;
      const bool fractional = rng() % 3 == 0;
      double w = 1.0 + static_cast<double>(rng() % 9);
      if (fractional) w += 0.5;
      if (j < nb && rng() % 5 == 0) w = -w;
      a[j] = w;
      if (w > 0.0) total += w;
    }
    double rhs = std::floor(total * (0.3 + 0.4 * (rng() % 100) / 100.0));
    for (int j = 0; j < n; ++j) x[j] = (rng() % 11) / 10.0 * u[j];
    const int sense = rng() % 2 ? 1 : -1;
    if (sense < 0) {
      for (double &v : a) v = -v;
      rhs = -rhs;
    }
    Candidate cand;
    separate(b, x, sense, rhs, idx, a, cand);
    ++tried;
    if (cand.c.sense == 0) continue;
    ASSERT_EQ(1, cand.c.sense);
    ++cuts;
    // Every 0-1 point, with the continuous term at both ends, that meets the row.
    for (int p = 0; p < (1 << nb); ++p) {
      for (int e = 0; e < (withCont ? 2 : 1); ++e) {
        std::vector<double> z(n);
        for (int j = 0; j < nb; ++j) z[j] = (p >> j) & 1;
        if (withCont) z[nb] = e ? u[nb] : 0.0;
        double act = 0.0;
        for (int j = 0; j < n; ++j) act += a[j] * z[j];
        if (sense > 0 ? act > rhs + 1e-9 : act < rhs - 1e-9) continue;
        double lhs = 0.0;
        for (int q = 0; q < cand.c.nnz; ++q) lhs += cand.c.values[q] * z[cand.c.indices[q]];
        ASSERT_LE(lhs, cand.c.rhs + 1e-9) << "seed " << seed << " point " << p << " tag " << cand.c.tag;
      }
    }
  }
  EXPECT_GT(cuts, 20) << tried;
}

// 3x1 + 3x2 + 3x3 <= 5 at (0.9, 0.9, 0.2): the cover {x1, x2} extended by x3 gives
// x1 + x2 + x3 <= 1, violated by 1.
TEST(UnitMipKnapsackCuts, ExtendedCoverOfAKnapsackRow) {
  Bench b("III", {1, 1, 1});
  Candidate cand;
  separate(b, {0.9, 0.9, 0.2}, 1, 5.0, {0, 1, 2}, {3, 3, 3}, cand);
  ASSERT_EQ(1, cand.c.sense);
  EXPECT_STREQ("COV", cand.c.tag);
  EXPECT_EQ(3, cand.c.nnz);
  for (int q = 0; q < cand.c.nnz; ++q) EXPECT_EQ(1.0, cand.c.values[q]);
  EXPECT_NEAR(1.0, cand.c.rhs, 1e-12);
  // Read as '>=' with negated data, the same cut.
  Candidate neg;
  separate(b, {0.9, 0.9, 0.2}, -1, -5.0, {0, 1, 2}, {-3, -3, -3}, neg);
  ASSERT_EQ(1, neg.c.sense);
  EXPECT_NEAR(1.0, neg.c.rhs, 1e-12);
}

// A neighbouring knapsack row that holds the cover and is covered with slack drops
// the cover columns that fit into the excess; the source row itself is never used.
TEST(UnitMipKnapsackCuts, MergeWithANeighbouringRow) {
  // Row 0: 3x0 + 3x1 + 3x2 + 3x3 <= 8 (the source); row 1: 5x0 + 5x1 + 2x2 <= 9.  The
  // row classes come from the root set-up.
  miptest::MipWork t;
  kxtest::DenseLp lp = miptest::rows({{3, 3, 3, 3}, {5, 5, 2, 0}}, "LL", {8, 9}, {1, 1, 1, 1}, {0, 0, 0, 0},
                                     {1, 1, 1, 1});
  lp.sense = KX_MAX;
  t.run_root(lp, "IIII");
  const std::vector<double> lb = {0, 0, 0, 0}, ub = {1, 1, 1, 1};
  ASSERT_GE(t.ctx->lpdata.rowClass.size(), 2u);
  ASSERT_EQ(2, t.ctx->lpdata.rowClass[0]);
  ASSERT_EQ(2, t.ctx->lpdata.rowClass[1]);
  std::vector<int> cols = {0, 1, 2};
  std::vector<double> coefs = {1, 1, 1};
  double rhs = 2.0;
  int count = 3;
  ASSERT_EQ(1, knap_merge_neighbour_rows(t.ctx, lb.data(), ub.data(), 0, &count, cols, coefs, &rhs, nullptr,
                                         100));
  // Row 1: {x0, x1} alone covers it (10 > 9), so x2 leaves: x0 + x1 <= 1.
  ASSERT_EQ(2, count);
  EXPECT_EQ(0, cols[0]);
  EXPECT_EQ(1, cols[1]);
  EXPECT_NEAR(1.0, rhs, 1e-12);
  // From row 1 as the source, row 0 is covered without slack and admits x3, as heavy
  // as the heaviest cover column, as an extension member: x0 + x1 + x2 + x3 <= 2.  The
  // row is marked as used, and a second merge finds nothing more.
  cols = {0, 1, 2};
  coefs = {1, 1, 1};
  rhs = 2.0;
  count = 3;
  std::vector<char> merged;
  ASSERT_EQ(1, knap_merge_neighbour_rows(t.ctx, lb.data(), ub.data(), 1, &count, cols, coefs, &rhs, &merged,
                                         100));
  ASSERT_EQ(4, count);
  EXPECT_EQ(-1 - 3, cols[3]);
  EXPECT_EQ(1.0, coefs[3]);
  EXPECT_NEAR(2.0, rhs, 1e-12);
  ASSERT_GE(merged.size(), 1u);
  EXPECT_EQ(1, merged[0]);
  cols = {0, 1, 2};
  coefs = {1, 1, 1};
  count = 3;
  EXPECT_EQ(0, knap_merge_neighbour_rows(t.ctx, lb.data(), ub.data(), 1, &count, cols, coefs, &rhs, &merged,
                                         100));
}

// The divisor rounding cut: a common divisor of the integer coefficients rounds the
// right-hand side up; the parity case, a '<=' row and the rejections.
TEST(UnitMipKnapsackCuts, DivisorRoundingCut) {
  Bench b("IIIC", {3, 3, 3, 5});
  struct Case {
    std::vector<int> idx;
    std::vector<double> a;
    double rhs;
    int dir;
    std::vector<double> x;
    int sense;
    std::vector<double> cut;
    double cutRhs;
  } cases[] = {
      {{0, 1}, {2, 4}, 3.0, -1, {0.5, 0.5, 0, 0}, -1, {2, 4}, 4.0},
      // Read as '<=' with negated data: the same cut negated, sense '<='.
      {{0, 1}, {-2, -4}, -3.0, 1, {0.5, 0.5, 0, 0}, 1, {-2, -4}, -4.0},
      // With a continuous term: 2x0 + 4x1 + y >= 3 gives 2x0 + 4x1 + 2y >= 4.
      {{0, 1, 3}, {2, 4, 1}, 3.0, -1, {0.5, 0.5, 0, 0}, -1, {2, 4, 2}, 4.0},
      // x0 + x1 + x2 >= 2 at bounds: parity rounding gives 2, 2, 2 >= 2: no cut.
      {{0, 1, 2}, {1, 1, 1}, 2.0, -1, {0, 0, 3, 0}, 0, {}, 0.0},
      // A fractional coefficient and only unit integral ones: no cut.
      {{0, 1}, {1.5, 1}, 1.2, -1, {0.5, 0.5, 0, 0}, 0, {}, 0.0},
      // One integer entry with a coefficient of 1000: no cut.
      {{0}, {1000}, 1500.0, -1, {1.5, 0, 0, 0}, 0, {}, 0.0},
  };
  for (const Case &k : cases) {
    const int len = static_cast<int>(k.idx.size());
    std::vector<double> a = k.a, out(len, 0.0), ranges(len, 0.0), work1(64), work2(64);
    std::vector<int> idx = k.idx;
    for (int q = 0; q < len; ++q) ranges[q] = b.ub[idx[q]];
    double cutRhs = 0.0;
    int sense = 7;
    TabChainRow row{k.dir, a.data(), work1.data(), k.x.data(), nullptr, k.rhs, len, idx.data(), out.data(),
                    ranges.data(), work2.data(), 64, 64, 0.01, 1e-6, 4, nullptr, -1, 0, &b.work, &cutRhs, &sense};
    tab_gcd_cut(b.t.ctx, &row);
    EXPECT_EQ(k.sense, sense) << k.rhs;
    EXPECT_EQ(k.a, a) << "the row comes back as it went in";
    if (sense == 0 || k.sense == 0) continue;
    for (int q = 0; q < len; ++q) EXPECT_NEAR(k.cut[q], out[q], 1e-9) << q;
    EXPECT_NEAR(k.cutRhs, cutRhs, 1e-9);
  }
}

// 9x0 + 2x1 + 8.5x2 + 0.5x3 <= 9 at (0.95, 0.9, 0.7, 0): the cover {x0, x1} has its
// heaviest item replaced by the lighter x2 in a single swap; x0 stays in the cut as an
// extension member with coefficient 1 and the right-hand side stays 1:
// x0 + x1 + x2 <= 1.
TEST(UnitMipKnapsackCuts, SingleSwapImprovesTheCover) {
  Bench b("IIII", {1, 1, 1, 1});
  const std::vector<int> idx = {0, 1, 2, 3};
  const std::vector<double> a = {9, 2, 8.5, 0.5}, x = {0.95, 0.9, 0.7, 0.0};
  KnapItems K;
  int exact = 0, pivot = -1;
  ASSERT_EQ(1, knap_prepare_items(K, b.t.ctx, &b.work, x.data(), 4, 1, 9.0, idx.data(), a.data(), 1e-6, 1e-4, &exact,
                                  &pivot));
  K.saved.assign(K.N, 0.0);
  K.hasSaved = true;
  K.choice.assign(K.N, 0.0);
  double value = 0.0;
  int error = 0;
  ASSERT_EQ(0, knap_find_cover(K, K.bAdj, &value, &error));
  double cap = 0.0;
  int lifted = 0, rho = 0;
  std::vector<int> marks;
  const double v = knap_extend_and_lift(K, value, &cap, &lifted, &rho, marks);
  EXPECT_GT(v, 1.0);
  EXPECT_EQ(-1, rho);
  EXPECT_EQ(0, lifted);
  int marked = -1;
  for (int k = 0; k < K.N; ++k)
    if (marks[k] == 1) marked = K.column(k);
  EXPECT_EQ(0, marked) << "the old heaviest item is kept as an extension member";
  Candidate cand;
  separate(b, x, 1, 9.0, idx, a, cand);
  ASSERT_EQ(1, cand.c.sense);
  ASSERT_EQ(3, cand.c.nnz);
  for (int q = 0; q < 3; ++q) {
    EXPECT_EQ(q, cand.c.indices[q]);
    EXPECT_EQ(1.0, cand.c.values[q]);
  }
  EXPECT_NEAR(1.0, cand.c.rhs, 1e-12);
}

// The divisor rounding cut on rows whose fractional coefficient lies just beside a
// multiple of the divisor 200000 (2600000.32 = 13 d + 0.32): the cut holds at every
// integer point of the row with the continuous column y at either end of the range the
// row leaves it.  Rounding 2600000.32 to 2600000 in the '>=' form made the cut cut off
// x = (1, 1, 0), y = 89155.68, a point on the row's bound.
TEST(UnitMipKnapsackCuts, DivisorRoundingCutHoldsBesideAMultiple) {
  Bench b("IIIC", {3, 1, 1, 1e7});
  struct Case {
    std::vector<double> a;
    double rhs;
    int dir;
  } cases[] = {
      {{2.6e6, 2600000.32, 4e5, 1.0}, 5289156.0, -1},
      // The same row read as '<=' with negated data.
      {{-2.6e6, -2600000.32, -4e5, -1.0}, -5289156.0, 1},
      // A negative coefficient just above a multiple in the '>=' form.
      {{5.4e6, -2599999.68, 4e5, 1.0}, 2889156.0, -1},
  };
  const std::vector<double> x = {0.5, 0.5, 0.3, 1000.0};
  int cuts = 0;
  for (const Case &k : cases) {
    std::vector<double> a = k.a, out(4, 0.0), ranges = b.ub, work1(64), work2(64);
    std::vector<int> idx = {0, 1, 2, 3};
    double cutRhs = 0.0;
    int sense = 0;
    TabChainRow row{k.dir, a.data(), work1.data(), x.data(), nullptr, k.rhs, 4, idx.data(), out.data(),
                    ranges.data(), work2.data(), 64, 64, 0.01, 1e-6, 4, nullptr, -1, 0, &b.work, &cutRhs, &sense};
    tab_gcd_cut(b.t.ctx, &row);
    EXPECT_EQ(k.a, a) << "the row comes back as it went in";
    if (sense == 0) continue;
    ++cuts;
    // Row and cut as '>=' rows.
    const double rs = k.dir < 0 ? 1.0 : -1.0, cs = sense < 0 ? 1.0 : -1.0;
    for (int x0 = 0; x0 <= 3; ++x0)
      for (int x1 = 0; x1 <= 1; ++x1)
        for (int x2 = 0; x2 <= 1; ++x2) {
          const double v[3] = {double(x0), double(x1), double(x2)};
          double act = 0.0, cut = 0.0;
          for (int q = 0; q < 3; ++q) act += rs * k.a[q] * v[q], cut += cs * out[q] * v[q];
          // The row needs rs * a_y * y >= rs * rhs - act.
          const double ay = rs * k.a[3], need = rs * k.rhs - act;
          double ylo = 0.0, yhi = b.ub[3];
          if (ay > 0.0) ylo = std::max(ylo, need / ay);
          if (ay < 0.0) yhi = std::min(yhi, need / ay);
          if (ylo > yhi) continue;
          for (double y : {ylo, yhi}) {
            const double lhs = cut + cs * out[3] * y;
            EXPECT_GE(lhs, cs * cutRhs - 1e-6)
                << "row " << k.rhs << " cuts off (" << x0 << ", " << x1 << ", " << x2 << ", " << y << ")";
          }
        }
  }
  EXPECT_EQ(cuts, 3);
}
