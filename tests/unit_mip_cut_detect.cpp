// Implied-integer detection and row groups, and cut candidates with their implied
// bounds.
#include <gtest/gtest.h>

#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/implied_int.h"
#include "mip/cuts/workspace.h"
#include "unit_mip_support.h"

namespace {

// Runs implied-integer detection, row grouping and cut candidate recording on one- and two-row
// models and compares them with outcomes worked out by hand. Detect loads and sets up a
// branch-and-bound context, sizes the work arrays from its row and column counts and runs the
// detection. Its tests then read the returned count, the marks (columns first, then one slack per
// row) and the context's row groups. The candidate tests set up a context directly and own the
// arrays that a candidate writes into.
struct Detect {
  miptest::MipWork t;
  std::vector<int> mark, count;
  std::vector<double> rhs;
  int run(const kxtest::DenseLp &lp, const std::string &types) {
    EXPECT_EQ(0, t.load(lp, types));
    EXPECT_EQ(0, t.setup());
    const int n = t.ctx->lpdata.nCols, m = t.ctx->lpdata.nRows;
    mark.assign(static_cast<size_t>(n + m), 0);
    count.assign(static_cast<size_t>(2 * m + 1), 0);
    rhs.assign(static_cast<size_t>(m + 2 * m + n + 2), 0.0);
    return cut_find_implied_integers(t.ctx, mark.data(), count.data(), rhs.data(), t.ctx->zero_tol);
  }
};

}  // namespace

TEST(UnitMipCutDetect, ImpliedIntegersThroughRows) {
  struct Case {
    double rhs;
    char type;
    double xUpper;
    int expect;
  };
  // x + y (type) rhs with y integer, x continuous in [0, xUpper].
  const Case cases[] = {{3, 'E', 10, 1}, {2.5, 'E', 10, 0}, {2.9999999, 'E', 10, 0},
                        {3, 'L', 10, 1}, {3, 'E', 9.5, 1}, {3, 'L', 9.5, 0}};
  // In an equality x = rhs - y, so a whole rhs makes x whole even with the bound 9.5, while
  // 2.9999999 is not close enough to 3. An inequality also lets x rest on its own bound, so 9.5
  // loses the mark there and 10 keeps it.
  for (const Case &c : cases) {
    Detect d;
    const int found = d.run(miptest::rows({{1, 1}}, std::string(1, c.type), {c.rhs}, {1, 1}, {0, 0},
                                          {c.xUpper, 10}),
                            "CI");
    EXPECT_EQ(c.expect, found) << c.rhs << c.type << c.xUpper;
    EXPECT_EQ(c.expect, d.mark[0]);
  }
  // An inequality whose only open continuous entry is its slack: the slack is integral.
  Detect d;
  // The returned count leaves slacks out: 7 - 2x - 3y is whole, yet the result is 0 and the
  // finding shows only in the mark at n + 0 = 2.
  EXPECT_EQ(0, d.run(miptest::rows({{2, 3}}, "L", {7}, {1, 1}, {0, 0}, {5, 5}), "II"));
  EXPECT_EQ(1, d.mark[2 + 0]);
}

// A continuous column in no row stops at one of its bounds: it counts as integral only
// when they are whole.
TEST(UnitMipCutDetect, ColumnInNoRowNeedsWholeBounds) {
  // The ranges are [0.5, 7.5] and [0, 7]: the width is 7 both times, so a test of the width
  // instead of the bounds themselves would fail here.
  for (const double lower : {0.5, 0.0}) {
    Detect d;
    const int found =
        d.run(miptest::rows({{1, 0}}, "L", {2}, {1, 1}, {0, lower}, {3, lower + 7}), "IC");
    EXPECT_EQ(lower == 0.0 ? 1 : 0, found) << lower;
    EXPECT_EQ(lower == 0.0 ? 1 : 0, d.mark[1]) << lower;
  }
}

TEST(UnitMipCutDetect, RowGroups) {
  Detect d;
  (void)d.run(miptest::rows({{1, 1, 0}, {1, 0, 1}}, "LE", {1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}),
              "BBB");
  const CutRowGroups &g = d.t.ctx->cut_groups;
  ASSERT_NE(nullptr, g.rowGroups);
  const int total = g.grpAllIntRows + g.grpClass15IneqRows + g.grpClass4Rows + g.grpClass6Rows +
                    g.grpClass1Rows + g.grpClass2Rows + g.grpClass15EqRows;
  // A sum above 2 would mean that a row was counted in two groups; a smaller one is allowed.
  EXPECT_LE(total, 2);
  EXPECT_EQ(g.rowGroups + 2, g.rowGroupsTail);
}

TEST(UnitMipCutDetect, CandidateReplacementRules) {
  miptest::MipWork t;
  ASSERT_EQ(0, t.load(miptest::rows({{1, 1, 1}}, "L", {2}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1e30}), "BBC"));
  ASSERT_EQ(0, t.setup());
  const double lb[3] = {0, 0, 0}, ub[3] = {1, 1, 1e30}, x[3] = {0.5, 0.5, 1};
  std::vector<int> idx(4);
  std::vector<double> val(4);
  CutCandidate c = {};
  c.indices = idx.data();
  c.values = val.data();
  const int cols[2] = {0, 1};
  double a[2] = {1, 1};
  auto offer = [&](double viol, const char *tag, const int *cc, int nnz) {
    // The callee takes a writable array, so each offer starts from a new copy of the coefficients.
    double v[2] = {a[0], a[1]};
    return cut_record_candidate(&c, 1, nnz, cc, v, 1.0, tag, viol, 1e-6, 1e-10, 1e-6, lb, ub, x,
                                nullptr, 3, 1, t.ctx);
  };
  EXPECT_EQ(1, offer(0.01, "GMRY", cols, 2));
  EXPECT_EQ(1, offer(0.3, "FLOW", cols, 2)) << "0.3 > 4 * 0.01 whatever the scores";
  EXPECT_EQ(0, offer(0.029, "GMRY", cols, 2)) << "10 * 0.029 < 0.3";
  const int mixed[2] = {0, 2};
  c.violation = 1.0;
  EXPECT_EQ(0, offer(0.09, "GMRY", cols, 2)) << "10 * 0.09 < 1.0";
  // Equal scores: the candidate with more integer entries wins.
  CutCandidate e = {};
  // e borrows the arrays c used, so c's stored row must not be read from here on.
  e.indices = idx.data();
  e.values = val.data();
  double v1[2] = {1, 1}, v2[2] = {1, 1};
  ASSERT_EQ(1, cut_record_candidate(&e, 1, 2, mixed, v1, 1, "X", 0.5, 1e-6, 1e-10, 1e-6, lb, ub, x,
                                    nullptr, 3, 1, t.ctx));
  // An identical row ties on everything, and a tie leaves the stored candidate in place.
  EXPECT_EQ(0, cut_record_candidate(&e, 1, 2, mixed, v2, 1, "X", 0.5, 1e-6, 1e-10, 1e-6, lb, ub, x,
                                    nullptr, 3, 1, t.ctx));
}

TEST(UnitMipCutDetect, OneColumnCandidatesAndBoundOffers) {
  miptest::MipWork t;
  ASSERT_EQ(0, t.load(miptest::rows({{1, 1}}, "L", {20}, {1, 1}, {0, 0}, {10, 10}), "II"));
  ASSERT_EQ(0, t.setup());
  const double lb[2] = {0, 0}, ub[2] = {10, 10}, x[2] = {0, 0};
  // The candidate has no index or value array: a one-column row goes to the implied bounds instead
  // of being stored as a cut.
  CutCandidate c = {};
  const int col = 0;
  double three = 3;
  EXPECT_EQ(0, cut_record_candidate(&c, 1, 1, &col, &three, 10, "GMRY", 0.5, 1e-6, 1e-10, 1e-6, lb,
                                    ub, x, nullptr, 2, 1, t.ctx));
  three = 3;
  // Direction -1 turns the row into 3 x >= 10, and 10/3 is rounded up to 4 because x is integer.
  EXPECT_EQ(0, cut_record_candidate(&c, -1, 1, &col, &three, 10, "GMRY", 0.5, 1e-6, 1e-10, 1e-6, lb,
                                    ub, x, nullptr, 2, 1, t.ctx));
  ASSERT_EQ(2, c.implied.count);
  EXPECT_EQ(0, c.implied.codes[0]);
  EXPECT_DOUBLE_EQ(3.0, c.implied.values[0]) << "3 x <= 10: x <= 3";
  // The sign of the code separates a lower bound from an upper one, even for column 0.
  EXPECT_EQ(-1, c.implied.codes[1]);
  EXPECT_DOUBLE_EQ(4.0, c.implied.values[1]) << "3 x >= 10: x >= 4";

  CutWorkspace w = {};
  w.boundChangeList = &c.implied;
  c.implied.count = 0;
  // The second argument picks the side, 1 for upper and 0 for lower. A tighter offer updates the
  // entry of its bound, 5 to 4 and 2 to 3, so four offers leave two entries.
  cut_record_bound_change(&w, 1, 1, 5.0, t.ctx);
  cut_record_bound_change(&w, 1, 1, 4.0, t.ctx);
  cut_record_bound_change(&w, 0, 1, 2.0, t.ctx);
  cut_record_bound_change(&w, 0, 1, 3.0, t.ctx);
  cut_record_bound_change(&w, 0, 7, 3.0, t.ctx);  // not a structural column
  ASSERT_EQ(2, c.implied.count);
  EXPECT_DOUBLE_EQ(4.0, c.implied.values[0]);
  EXPECT_DOUBLE_EQ(3.0, c.implied.values[1]);
  // Two entries are already stored and these codes are all new, so the last seven stores find the
  // list full.
  for (int k = 0; k < CUT_IMPLIED_MAX + 5; ++k) cut_implied_store(&c.implied, 100 + k, 1.0);
  EXPECT_EQ(CUT_IMPLIED_MAX, c.implied.count) << "the 1001st code is dropped";
}
