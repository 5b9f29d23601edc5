// Coefficient tightening on integer columns and the knapsack row analysis on
// hand-built working copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/knapsack.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

void setup(Work &w) {
  int infeasible = 0;
  ASSERT_EQ(mpre_setup_analysis(&w.ctx, nullptr, &infeasible), 0);
  ASSERT_EQ(infeasible, 0);
}

std::vector<double> row_of(const Work &w, int r) {
  std::vector<double> v;
  for (int j = 0; j < w.ctx.n; ++j) v.push_back(mpre_coef(&w.ctx, r, j));
  v.push_back(w.ctx.rhs[r]);
  return v;
}

// One row, its column types and upper bounds (lower bounds 0), what a step returns
// and the row after it (the last value the right-hand side).
struct RowCase {
  const char *name;
  std::vector<double> a;
  double b;
  const char *sense;
  const char *types;
  std::vector<double> up;
  int result;
  std::vector<double> expect;
};

// Runs step on the row of each case.
template <class Step>
void run_cases(const std::vector<RowCase> &cases, Step step) {
  for (const RowCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> zero(c.a.size(), 0.0);
    Work w(make(zero, {c.a}, {c.b}, c.sense, zero, c.up), c.types);
    setup(w);
    EXPECT_EQ(step(w, c), c.result);
    const std::vector<double> got = row_of(w, 0);
    ASSERT_EQ(got.size(), c.expect.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expect[k], 1e-12) << k;
  }
}

}  // namespace

// One row over a binary x and further columns; the expected row after the step (the
// last value the right-hand side).
TEST(MipPresolveCoef, TightenIntegerCoefficients) {
  run_cases(
      {
          {"upper sweep: 3x + y <= 3", {3, 1}, 3, "L", "II", {1, 1}, 1, {1, 1, 1}},
          {"upper sweep beside continuous columns", {3, 1, 1}, 3, "L", "ICC", {1, 0.5, 0.5}, 1, {1, 1, 1, 1}},
          // 6x + y <= 8 at x's lower end, then x leaves at its upper end (the row held
          // for every x), then y leaves the same way.
          {"lower sweep: 5x + y <= 8", {5, 1}, 8, "L", "II", {1, 2}, 1, {0, 0, 0}},
          {"'G' at the lower bound: 3x + y >= 1", {3, 1}, 1, "G", "II", {1, 1}, 1, {1, 1, 1}},
          {"change below the threshold", {3, 1, 1}, 3, "L", "ICC", {1, 1.5, 1.5 - 1e-5}, 0, {3, 1, 1, 3}},
          {"equality stays", {3, 1}, 3, "E", "II", {1, 1}, 0, {3, 1, 3}},
          {"no slack at either end", {3, 1}, 3, "L", "II", {1, 3}, 0, {3, 1, 3}},
          {"variable-bound row over a continuous column stays", {3, 1}, 3, "L", "IC", {1, 1}, 0, {3, 1, 3}},
      },
      [](Work &w, const RowCase &) { return mpre_tighten_int_coefs(&w.ctx, &w.counts) > 0 ? 1 : 0; });
  {
    // A coefficient that becomes zero leaves the row: x + y + z >= 1 with y in [1, 2]
    // holds for every x.
    Work w(make({0, 0, 0}, {{1, 1, 1}}, {1}, "G", {0, 1, 0}, {1, 2, 1}), "ICC");
    setup(w);
    const int nnz = w.counts.nnz;
    EXPECT_EQ(mpre_tighten_int_coefs(&w.ctx, &w.counts), 2);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 0.0);
    EXPECT_EQ(w.counts.nnz, nnz - 1);
    EXPECT_EQ(w.ctx.colCount[0], 0);
  }
}

// The normalising worker on packing and covering rows over integer columns.
TEST(MipPresolveCoef, KnapsackNormalize) {
  run_cases(
      {
          {"packing by the smallest weight", {3, 3, 5}, 7, "L", "III", {1, 1, 1}, 1, {1, 1, 2, 2}},
          {"packing in the 'G' form", {-3, -3, -5}, -7, "G", "III", {1, 1, 1}, 1, {-1, -1, -2, -2}},
          {"complemented item", {3, -3, 5}, 4, "L", "III", {1, 1, 1}, 1, {1, -1, 2, 1}},
          {"general integers", {3, 5}, 7, "L", "II", {3, 3}, 1, {1, 2, 2}},
          {"general integers, no smaller form", {3, 4}, 10, "L", "II", {3, 3}, 0, {3, 4, 10}},
          {"already normal", {1, 1, 2}, 2, "L", "III", {1, 1, 1}, 0, {1, 1, 2, 2}},
          {"continuous column", {3, 3, 5}, 7, "L", "IIC", {1, 1, 1}, 0, {3, 3, 5, 7}},
          {"covering: any two of three", {2, 3, 4}, 5, "G", "III", {1, 1, 1}, 1, {1, 1, 1, 2}},
          {"covering by the smallest weight", {1, 1, 1}, 2.5, "G", "III", {1, 1, 1}, 1, {1, 1, 1, 3}},
      },
      [](Work &w, const RowCase &c) { return mpre_knapsack_normalize(&w.ctx, &w.counts, 0, c.b < 0 ? -1.0 : 1.0); });
  {
    // An item heavier than the capacity is fixed, the row not rewritten in that call.
    Work w(make({0, 0, 0}, {{3, 3, 9}}, {7}, "L", {0, 0, 0}, {1, 1, 1}), "III");
    setup(w);
    EXPECT_EQ(mpre_knapsack_normalize(&w.ctx, &w.counts, 0, 1.0), 2);
    EXPECT_LT(w.ctx.colCount[2], 0);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 3.0);
  }
  {
    // A covering row met by every point goes: x + y + z >= 1e-8 over [0, 1].
    Work w(make({0, 0, 0}, {{1, 1, 1}}, {1e-8}, "G", {0, 0, 0}, {1, 1, 1}), "III");
    setup(w);
    ASSERT_FALSE(mpre_row_removed(&w.ctx, 0));
    EXPECT_EQ(w.ctx.rhs[0], 1e-8);
    EXPECT_EQ(mpre_knapsack_normalize(&w.ctx, &w.counts, 0, 1.0), 1);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  }
}

// Conflict edges of a packing row whose every pair overfills it, and the common divisor.
TEST(MipPresolveCoef, KnapsackStrengthen) {
  {
    Work w(make({0, 0, 0}, {{6, 5, 4}}, {8}, "L", {0, 0, 0}, {1, 1, 1}), "III");
    setup(w);
    // Neither x1 nor x2 fits beside another item: both get the capacity.
    EXPECT_EQ(mpre_knapsack_strengthen(&w.ctx, &w.counts, 0, 1.0), 1);
    EXPECT_EQ(row_of(w, 0), (std::vector<double>{8, 8, 4, 8}));
    int cnt = 0;
    std::vector<int> list(2 * w.ctx.conflicts->n);
    for (int j = 0; j < 3; ++j) {
      cgraph_neighbours(w.ctx.conflicts, j, &cnt, list.data());
      EXPECT_EQ(cnt, 2) << j;
    }
  }
  {
    // From the driver the row is normalised first: 6x1 + 5x2 + 4x3 <= 8 becomes
    // 2x1 + 2x2 + x3 <= 2, then (as a covering row of the complements) a set packing
    // row, whose edges come on the third visit.
    Work w(make({0, 0, 0}, {{6, 5, 4}}, {8}, "L", {0, 0, 0}, {1, 1, 1}), "III");
    setup(w);
    EXPECT_EQ(mpre_knapsack_rows(&w.ctx, &w.counts), 1);
    EXPECT_EQ(row_of(w, 0), (std::vector<double>{2, 2, 1, 2}));
    EXPECT_EQ(mpre_knapsack_rows(&w.ctx, &w.counts), 1);
    EXPECT_EQ(row_of(w, 0), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(mpre_knapsack_rows(&w.ctx, &w.counts), 0);
    int cnt = 0;
    std::vector<int> list(2 * w.ctx.conflicts->n);
    cgraph_neighbours(w.ctx.conflicts, 2, &cnt, list.data());
    EXPECT_EQ(cnt, 2);
  }
}

// Along the variable-bound record x >= 2y, x <= 10y (x continuous in [0, 10], y
// binary, z continuous in [0, 1]): the third row after the step.
TEST(MipPresolveCoef, TightenAlongVariableBounds) {
  struct Case {
    const char *name;
    std::vector<double> a;
    double b;
    const char *sense;
    int result;
    std::vector<double> expect;
  };
  const std::vector<Case> cases = {
      // Beside y = 1 the column adds at least 2a: 0.5x covers the row there.
      {"'G' row: 3x + z >= 1", {3, 0, 1}, 1, "G", 1, {0.5, 0, 1, 1}},
      {"'L' row: -3x + z <= -1", {-3, 0, 1}, -1, "L", 1, {-1, 0, 1, -1}},
      // At y = 0 the row always holds by 1: y's coefficient takes it, the row keeps its
      // value at y = 1.
      {"slack at y = 0 into y: x + 3y + z >= -1", {1, 3, 1}, -1, "G", 1, {1, 4, 1, 0}},
      {"'L' slack into y: -x + y + z <= 3", {-1, 1, 1}, 3, "L", 2, {-1, 0, 1, 2}},
      {"equality stays", {3, 0, 1}, 1, "E", 0, {3, 0, 1, 1}},
      {"no slack: 3x + z >= 7", {3, 0, 1}, 7, "G", 0, {3, 0, 1, 7}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0, 0}, {{1, -10, 0}, {1, -2, 0}, c.a}, {0, 0, c.b}, (std::string("LG") + c.sense).c_str(),
                {0, 0, 0}, {10, 1, 1}),
           "CIC");
    setup(w);
    ASSERT_EQ(w.ctx.vubList.count, 1);
    EXPECT_EQ(mpre_tighten_vub_coefs(&w.ctx, &w.counts), c.result);
    const std::vector<double> got = row_of(w, 2);
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expect[k], 1e-12) << k;
    EXPECT_EQ(row_of(w, 0), (std::vector<double>{1, -10, 0, 0}));
    EXPECT_EQ(row_of(w, 1), (std::vector<double>{1, -2, 0, 0}));
  }
  {
    // A record whose columns have fewer than two live entries is skipped.
    Work w(make({0, 0, 0}, {{1, -10, 0}, {1, -2, 0}, {3, 0, 1}}, {0, 0, 1}, "LGG", {0, 0, 0}, {10, 1, 1}), "CIC");
    setup(w);
    ASSERT_EQ(w.ctx.vubList.count, 1);
    w.ctx.colCount[1] = 1;
    EXPECT_EQ(mpre_tighten_vub_coefs(&w.ctx, &w.counts), 0);
    EXPECT_EQ(row_of(w, 2), (std::vector<double>{3, 0, 1, 1}));
  }
}

// One row over binaries (or small integers) through a single worker: its result and
// the row after it (the last value the right-hand side).
TEST(MipPresolveCoef, KnapsackWorkersOnOneRow) {
  run_cases(
      {
          {"divisor 2, capacity 4: 4x1 + 6x2 + 2x3 <= 9", {4, 6, 2}, 9, "L", "III", {1, 1, 3}, 1, {2, 3, 1, 4}},
          // x2 sits beside x1 only, which leaves it room 4.
          {"lifting: 2x1 + 3x2 + 4x3 <= 6", {2, 3, 4}, 6, "L", "III", {1, 1, 1}, 1, {2, 4, 4, 6}},
          // Any two fit and no three: the two smallest raised to the third.
          {"cover raising: 2x1 + 2x2 + 3x3 <= 6", {2, 2, 3}, 6, "L", "III", {1, 1, 1}, 1, {3, 3, 3, 6}},
          // x3 = 1 leaves 2, which neither 3z1 nor 4z2 makes; z1 = 2 leaves 1.  (z1 = z2 = 1
          // is the one point.)
          {"equality bounds: 3z1 + 4z2 + 5z3 = 7", {3, 4, 5}, 7, "E", "III", {2, 1, 1}, 1, {3, 4, 0, 7}},
          // Two units of 2 make 4; x3 weighs 0.1 more than its unit, so it stays out.
          {"units: 2x1 + 2x2 + 2.1x3 = 4", {2, 2, 2.1}, 4, "E", "III", {1, 1, 1}, 1, {2, 2, 0, 4}},
          // x1 joins x2 or x3, x2 and x3 only x1: both raised to 6 (x1 still fits).
          {"raised beside the smallest: 3x1 + 5x2 + 6x3 <= 9", {3, 5, 6}, 9, "L", "III", {1, 1, 1}, 1, {3, 6, 6, 9}},
      },
      [](Work &w, const RowCase &) { return mpre_knapsack_strengthen(&w.ctx, &w.counts, 0, 1.0); });
  run_cases(
      {
          // The small items reach 3 at most, so x3 must be 1.
          {"only the large item: 2x1 + x2 + 7x3 >= 6", {2, 1, 7}, 6, "G", "III", {1, 1, 1}, 1, {0, 0, 7, 6}},
          {"two-level: 3x1 + 4x2 + 5x3 >= 6.5", {3, 4, 5}, 6.5, "G", "III", {1, 1, 1}, 1, {1, 1, 1, 2}},
          {"cardinality: 2x1 + 3x2 + 4x3 + 5x4 >= 12", {2, 3, 4, 5}, 12, "G", "IIII", {1, 1, 1, 1}, 1, {0, 1, 1, 1, 3}},
          {"pair cover: x1 + 4x2 + 4x3 + 4x4 >= 8", {1, 4, 4, 4}, 8, "G", "IIII", {1, 1, 1, 1}, 1, {0, 1, 1, 1, 2}},
          // Any two of x2, x3, x4 cover; x1 only beside x4.
          {"four-level: 2x1 + 5x2 + 5x3 + 7x4 >= 9", {2, 5, 5, 7}, 9, "G", "IIII", {1, 1, 1, 1}, 1, {1, 2, 2, 3, 4}},
          // x1 + x2 alone do not meet it, so no two-level form: the four-level one
          // takes x1 as the smallest.
          {"no two-level form: 3x1 + 3x2 + 4x3 >= 6.5", {3, 3, 4}, 6.5, "G", "III", {1, 1, 1}, 1, {1, 2, 3, 4}},
      },
      [](Work &w, const RowCase &) { return mpre_knapsack_cover_patterns(&w.ctx, &w.counts, 0, 1.0); });
}

namespace {

// Random rows over small integer boxes: every integer point of the box that met the row
// meets it after the worker (columns that the worker fixed at their values) and no
// other point does; every conflict edge joins two literals that no such point sets
// together; an infeasible result only for a row that no point meets.
struct RowDraw {
  uint64_t s;
  int next(int lo, int hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((s >> 33) % static_cast<uint64_t>(hi - lo + 1));
  }
};

bool row_holds(const std::vector<double> &a, double b, char sense, const std::vector<double> &x) {
  double act = 0.0;
  for (size_t j = 0; j < a.size(); ++j) act += a[j] * x[j];
  return sense == 'L' ? act <= b + 1e-9 : sense == 'G' ? act >= b - 1e-9 : std::fabs(act - b) <= 1e-9;
}

void check_worker_on_points(uint64_t seed, int worker) {
  RowDraw g{seed * 7919 + static_cast<uint64_t>(worker)};
  const int n = g.next(2, 5);
  std::vector<double> a(n), l(n), u(n);
  double spread = 0.0;
  for (int j = 0; j < n; ++j) {
    a[j] = g.next(0, 5) == 0 ? 0.0 : g.next(1, 9) * (g.next(0, 3) == 0 ? -1 : 1);
    l[j] = g.next(0, 5) == 0 ? -1 : 0;
    u[j] = l[j] + (g.next(0, 3) == 0 ? 2 : 1);
    spread += std::fabs(a[j]) * (u[j] - l[j]);
  }
  const char senses[] = "LLLGGE";
  const char sense[2] = {senses[g.next(0, 5)], 0};
  double b = std::floor(spread * g.next(1, 8) / 10.0) + (g.next(0, 3) == 0 ? 0.5 : 0.0);
  if (g.next(0, 4) == 0) b = -b;
  SCOPED_TRACE("seed " + std::to_string(seed) + " worker " + std::to_string(worker) + ": " +
               ::testing::PrintToString(a) + " " + sense + " " + std::to_string(b) + " over " +
               ::testing::PrintToString(l) + " .. " + ::testing::PrintToString(u));
  Work w(make(std::vector<double>(n, 0.0), {a}, {b}, sense, l, u), std::string(n, 'I').c_str());
  int infeasible = 0;
  ASSERT_EQ(mpre_setup_analysis(&w.ctx, nullptr, &infeasible), 0);
  if (infeasible || mpre_row_removed(&w.ctx, 0)) return;
  const int sigma = w.ctx.lp->rowSense[0];
  // The workers see the row as loaded (the start-up may turn a two-entry row into an
  // equality, which the integer-row passes settle before the workers run).
  if (sigma != (sense[0] == 'L' ? MPRE_SENSE_L : sense[0] == 'G' ? MPRE_SENSE_G : MPRE_SENSE_E)) return;
  const double s = w.ctx.rhs[0] < 0 ? -1.0 : 1.0;
  int r = 0;
  switch (worker) {
    case 0:
      for (int t = 0; t < 4 && r >= 0 && r != MPRE_NO_MEMORY; ++t) r = mpre_knapsack_rows(&w.ctx, &w.counts);
      break;
    case 1: r = mpre_knapsack_strengthen(&w.ctx, &w.counts, 0, sigma == MPRE_SENSE_E ? s : sigma); break;
    case 2: r = sigma == MPRE_SENSE_E ? 0 : mpre_knapsack_cover_patterns(&w.ctx, &w.counts, 0, -sigma); break;
    default: r = mpre_knapsack_normalize(&w.ctx, &w.counts, 0, s); break;
  }
  ASSERT_NE(r, MPRE_NO_MEMORY);
  // The row after the worker over the live columns; fixed columns sit at their bound.
  const bool gone = mpre_row_removed(&w.ctx, 0);
  std::vector<double> a2(n, 0.0);
  for (int j = 0; j < n; ++j)
    if (w.ctx.colCount[j] >= 0) a2[j] = mpre_coef(&w.ctx, 0, j);
  const char s2 = w.ctx.lp->rowSense[0] == MPRE_SENSE_L ? 'L' : w.ctx.lp->rowSense[0] == MPRE_SENSE_G ? 'G' : 'E';
  const double b2 = w.ctx.rhs[0];
  const ConflictGraph *cg = w.ctx.conflicts;
  std::vector<std::vector<int>> nb(cg ? 2 * cg->n : 0);
  for (size_t v = 0; v < nb.size(); ++v) {
    int cnt = 0;
    nb[v].resize(2 * cg->n + 1);
    cgraph_neighbours(cg, static_cast<int>(v), &cnt, nb[v].data());
    nb[v].resize(cnt);
  }
  std::vector<double> x(l);
  bool any = false;
  for (;;) {
    const bool before = row_holds(a, b, sense[0], x);
    any = any || before;
    bool inBox = true;
    std::vector<double> live(x);
    for (int j = 0; j < n; ++j) {
      if (x[j] < w.ctx.lb[j] || x[j] > w.ctx.ub[j]) inBox = false;
      if (w.ctx.colCount[j] < 0) live[j] = 0.0;
    }
    if (r >= 0) {
      const bool after = inBox && (gone || row_holds(a2, b2, s2, live));
      EXPECT_EQ(before, after) << "point " << ::testing::PrintToString(x);
    }
    if (before && cg)
      for (size_t v = 0; v < nb.size(); ++v) {
        // The graph may hold more columns than the row's box: only the box's are read.
        const int j = static_cast<int>(v) % cg->n;
        if (j >= n) continue;
        const bool lit = v < static_cast<size_t>(cg->n) ? x[j] == 1.0 : x[j] == 0.0;
        if (!lit) continue;
        for (int q : nb[v]) {
          const int k = q % cg->n;
          if (k >= n) continue;
          const bool lit2 = q < cg->n ? x[k] == 1.0 : x[k] == 0.0;
          EXPECT_FALSE(lit2) << "edge " << v << "-" << q << " at " << ::testing::PrintToString(x);
        }
      }
    int j = 0;
    while (j < n && x[j] >= u[j]) x[j] = l[j], ++j;
    if (j == n) break;
    x[j] += 1.0;
  }
  if (r < 0) {
    EXPECT_FALSE(any);
  }
}

}  // namespace

TEST(MipPresolveCoef, KnapsackWorkersKeepTheIntegerPoints) {
  for (uint64_t seed = 1; seed <= 1500; ++seed)
    for (int worker = 0; worker < 4; ++worker) {
      check_worker_on_points(seed, worker);
      if (::testing::Test::HasFailure()) return;
    }
}
