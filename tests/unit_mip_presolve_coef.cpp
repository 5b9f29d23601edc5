// Coefficient tightening on integer columns and the knapsack row analysis on
// hand-built working copies.
#include <gtest/gtest.h>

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

// One row over binaries (or small integers) through a single worker: its result and
// the row after it (the last value the right-hand side).
TEST(MipPresolveCoef, KnapsackWorkersOnOneRow) {
  run_cases(
      {
          {"divisor 2, capacity 4: 4x1 + 6x2 + 2x3 <= 9", {4, 6, 2}, 9, "L", "III", {1, 1, 3}, 1, {2, 3, 1, 4}},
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
