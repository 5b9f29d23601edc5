// Row-class rules of a duplicate-row group that remove, rewrite or join rows: covering
// anchors and rows of one binary with several other columns.  Each case compares the
// points of the rows before and after on a grid of the box (binaries 0 and 1,
// continuous columns in steps of 0.5), so a reduction that loses or adds a point fails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "presolve/mip/dup.h"
#include "unit_mip_presolve_dup_rows.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

// Whether x meets the live rows of the working copy; a column appended by presolve
// (index n0 or above, one per row at most) is taken at any value within its bounds.
bool meets_working_rows(const MipPresolveCtx &c, int n0, const std::vector<double> &x) {
  const double tol = 1e-9;
  for (int j = 0; j < n0; ++j)
    if (x[j] < c.lb[j] - tol || x[j] > c.ub[j] + tol) return false;
  for (int i = 0; i < c.m; ++i) {
    if (mpre_row_removed(&c, i)) continue;
    double act = 0.0, ya = 0.0;
    int y = -1;
    for (const MpreEntry &e : c.lp->rowMatrix[i]) {
      if (e.index >= n0) {
        y = e.index, ya = e.value;
      } else {
        act += e.value * x[e.index];
      }
    }
    // Activity range the row may take: [act + min ya y, act + max ya y].
    const double lo = act + (y < 0 ? 0.0 : std::min(ya * c.lb[y], ya * c.ub[y]));
    const double hi = act + (y < 0 ? 0.0 : std::max(ya * c.lb[y], ya * c.ub[y]));
    const int s = c.lp->rowSense[i];
    const double b = c.rhs[i];
    if (s == MPRE_SENSE_L && lo > b + tol) return false;
    if (s == MPRE_SENSE_G && hi < b - tol) return false;
    if (s == MPRE_SENSE_E && (lo > b + tol || hi < b - tol)) return false;
  }
  return true;
}

bool meets_rows(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    const char s = lp.types[i];
    if ((s == 'L' && act > lp.b[i] + 1e-9) || (s == 'G' && act < lp.b[i] - 1e-9) ||
        (s == 'E' && std::fabs(act - lp.b[i]) > 1e-9))
      return false;
  }
  return true;
}

// Points of the box grid on which the loaded rows and the working rows disagree.
int disagreements(const kxtest::DenseLp &lp, const char *types, const MipPresolveCtx &c) {
  const int n = lp.cols();
  std::vector<double> x(n);
  int bad = 0;
  std::vector<int> steps(n), at(n, 0);
  for (int j = 0; j < n; ++j) steps[j] = static_cast<int>(std::lround((lp.u[j] - lp.l[j]) / (types[j] == 'C' ? 0.5 : 1.0)));
  for (;;) {
    for (int j = 0; j < n; ++j) x[j] = lp.l[j] + at[j] * (types[j] == 'C' ? 0.5 : 1.0);
    bad += meets_rows(lp, x) != meets_working_rows(c, n, x);
    int j = 0;
    while (j < n && ++at[j] > steps[j]) at[j++] = 0;
    if (j == n) break;
  }
  return bad;
}

}  // namespace

// Two rows of one pattern, their classes set by hand (a stale class must not make a
// reduction unsound); the rows before and after hold the same points.
TEST(MipPresolveDup, RowClassRulesKeepThePointsOfTheGroup) {
  struct Case {
    const char *what;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *rows, *types;
    std::vector<double> up;
    int classA, classR;
    int result, rowsLeft, colsAdded, colsFixed;
  };
  const Case cases[] = {
      // Covering anchor x1 + x2 + x3 >= 1 against a class-6 row of the same direction:
      // R >= 0 implies nothing (the anchor stays; R, always met, goes), R >= 1 implies
      // the anchor.
      {"agreeing row implying nothing", {{1, 1, 1}, {1, 1, 2}}, {1, 0}, "GG", "BBB", {1, 1, 1}, 4, 6, 1, 1, 0, 0},
      {"agreeing row implying A", {{1, 1, 1}, {1, 1, 2}}, {1, 1}, "GG", "BBB", {1, 1, 1}, 4, 6, 1, 1, 0, 0},
      // Anchor x1 + x2 + x3 <= 2 (class 22, one complement true); R <= 3 rules out all three.
      {"complemented anchor", {{1, 1, 1}, {1, 1, 2}}, {2, 3}, "LL", "BBB", {1, 1, 1}, 22, 6, 1, 1, 0, 0},
      // R of the other direction: R <= 2 and the anchor are 1 <= R <= 2, a slack on [0, 1].
      {"joined with a slack", {{1, 1, 1}, {1, 1, 2}}, {1, 2}, "GL", "BBB", {1, 1, 1}, 4, 6, 2, 1, 1, 0},
      // R <= 3 with that slack would read 2 <= R and lose x1 = 1 alone: not joined.
      {"slack range too narrow", {{1, 1, 1}, {1, 1, 2}}, {1, 3}, "GL", "BBB", {1, 1, 1}, 4, 6, 0, 2, 0, 0},
      // The removed-anchor case: R has no coefficient above 1.5 to size the slack by;
      // the anchor is not removed first and left without its row.  The records then fix
      // x2 at 1 (x1 = 1 breaks R) and both rows stay.
      {"no coefficient for the slack", {{1, 1}, {1, 0.5}}, {1, 0.5}, "GL", "BB", {1, 1}, 4, 6, 1, 2, 0, 1},
      // Rows of a binary z (last) and two continuous columns on [0, 10]: s = x + y - 5z
      // <= 0 is not implied by r = x + y - 10z <= 0 (max x + y would rise from 5 to 10);
      // s implies r, so r goes.
      {"one binary, s not implied", {{1, 1, -10}, {1, 1, -5}}, {0, 0}, "LL", "CCB", {10, 10, 1}, 7, 7, 1, 1, 0, 0},
      // x, y on [0, 5]: r = x + y - 10z <= 0 implies s = x + 2y - 15z <= 0 at z = 0 and 1.
      {"one binary, s implied", {{1, 1, -10}, {1, 2, -15}}, {0, 0}, "LL", "CCB", {5, 5, 1}, 19, 19, 1, 1, 0, 0},
      // s = x + y - 4z <= 2 becomes x + y - 6z <= 0 (r forces x = y = 0 at z = 0) and r goes.
      {"s tightened, r removed", {{1, 1, -10}, {1, 1, -4}}, {0, 2}, "LL", "CCB", {5, 5, 1}, 7, 8, 1, 1, 0, 0},
      // r = x + y - 10z <= -5 rules out z = 0; that tightening of s would admit it.
      {"s tightening would add z = 0", {{1, 1, -10}, {1, 1, -4}}, {-5, 2}, "LL", "CCB", {5, 5, 1}, 7, 8, 0, 2, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.up.size());
    std::string types(c.types);
    for (char &t : types) t = t == 'B' ? 'I' : t;
    const kxtest::DenseLp lp = make(std::vector<double>(n, 0.0), c.a, c.b, c.rows, std::vector<double>(n, 0.0), c.up);
    Work w(lp, types.c_str());
    w.ctx.lp->rowClass[0] = c.classA;
    w.ctx.lp->rowClass[1] = c.classR;
    MprbRowParts parts = whole_rows(w);
    std::vector<int> L = {0, 1};
    const int nvars = w.counts.nvars, nrows = w.counts.ncons;
    EXPECT_EQ(mprb_dup_rows_by_class(&w.ctx, &w.counts, L, parts), c.result);
    int left = 0;
    for (int i = 0; i < w.ctx.m; ++i) left += !mpre_row_removed(&w.ctx, i);
    EXPECT_EQ(left, c.rowsLeft);
    EXPECT_EQ(w.counts.ncons, nrows - (2 - c.rowsLeft));
    EXPECT_EQ(w.ctx.n, n + c.colsAdded);
    EXPECT_EQ(w.counts.nvars, nvars + c.colsAdded - c.colsFixed);
    EXPECT_EQ(disagreements(lp, types.c_str(), w.ctx), 0);
  }
}

// Random pairs of rows over x, y continuous and a binary z, with classes drawn from
// those the one-binary rules look at: whatever the rules do, the points stay.
TEST(MipPresolveDup, OneBinaryRowsOfARandomFamilyKeepTheirPoints) {
  unsigned s = 12345u;
  auto next = [&](int lo, int hi) {
    s = s * 1103515245u + 12345u;
    return lo + static_cast<int>((s >> 16) % static_cast<unsigned>(hi - lo + 1));
  };
  const int classes[] = {7, 19, 27, 8};
  int changed = 0;
  for (int seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<std::vector<double>> a(2, std::vector<double>(3));
    std::vector<double> b(2);
    std::string rows;
    for (int i = 0; i < 2; ++i) {
      a[i][0] = next(1, 3) * (next(0, 5) == 0 ? -1 : 1);
      a[i][1] = next(1, 3);
      a[i][2] = next(-12, 12);
      if (a[i][2] == 0) a[i][2] = -4;
      b[i] = next(0, 2) == 0 ? next(-3, 6) : 0;
      rows += next(0, 4) == 0 ? 'G' : 'L';
    }
    const std::vector<double> up = {static_cast<double>(next(2, 6)), static_cast<double>(next(2, 6)), 1};
    const kxtest::DenseLp lp = make({0, 0, 0}, a, b, rows.c_str(), {0, 0, 0}, up);
    Work w(lp, "CCI");
    w.ctx.lp->rowClass[0] = classes[next(0, 2)];
    w.ctx.lp->rowClass[1] = classes[next(0, 3)];
    MprbRowParts parts = whole_rows(w);
    std::vector<int> L = {0, 1};
    changed += mprb_dup_rows_by_class(&w.ctx, &w.counts, L, parts) > 0;
    EXPECT_EQ(disagreements(lp, "CCI", w.ctx), 0);
  }
  EXPECT_GT(changed, 20) << changed;  // the family reaches the rules
}
