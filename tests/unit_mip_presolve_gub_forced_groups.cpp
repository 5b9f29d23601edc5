// Forced and empty GUB groups of a covered row, on hand-built models of binaries: the
// forced group's set row made an equality (or removed when it allows no literal), the
// single group that cannot supply a literal emptied, and the collective facts of two
// groups used by the group-wise tightening.  Every change is checked against the 0-1
// points of the model as built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_gub_groups.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

// Columns x1, x2, y, z; row 0 is r with x1, x2 the GUB group of row 1 (x1 + x2 + z <=
// rhs1) and y a binary of its own.
struct Forcing {
  kxtest::DenseLp lp;
  Work w;
  Grouped G;
  Forcing(std::vector<double> r, double rhs0, double rhs1)
      : lp(make({0, 0, 0, 0}, {r, {1, 1, 0, 1}}, {rhs0, rhs1}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1})), w(lp, "IIII") {
    EXPECT_EQ(refreshed(w), 0);
    group_row(w, 0, {1, 1, 2, 0}, {1, 1, 1, 0}, 1, 2, &G);
    G.R.groupRows = {1};
  }
};

}  // namespace

TEST(UnitMipPresolveGubForcedGroups, ForcedAndEmptyGroups) {
  {
    SCOPED_TRACE("-x1 - x2 + y <= -1 forces the group: z goes, x1 + x2 = 1");
    Forcing F({-1, -1, 1, 0}, -1, 1);
    const double smin = F.G.R.slackMin, smax = F.G.R.slackMax;
    EXPECT_EQ(gub_forced_group_fixing(&F.w.ctx, &F.w.counts, &F.G.R), 1);
    EXPECT_LT(F.w.ctx.colCount[3], 0);
    EXPECT_EQ(F.w.ctx.ub[3], 0.0);
    EXPECT_EQ(F.w.ctx.lp->rowSense[1], MPRE_SENSE_E);
    EXPECT_EQ(F.G.R.entryKind, std::vector<int>({2, 2, 1}));
    EXPECT_DOUBLE_EQ(F.G.R.slackMin, smin);
    EXPECT_DOUBLE_EQ(F.G.R.slackMax, smax + 1);
    EXPECT_EQ(F.G.R.touched, std::vector<int>({3}));
    EXPECT_TRUE(same_points(F.lp, F.w));
  }
  {
    SCOPED_TRACE("the same beside a set row that allows none: all go, and the set row");
    Forcing F({-1, -1, 1, 0}, -1, 0);
    EXPECT_EQ(gub_forced_group_fixing(&F.w.ctx, &F.w.counts, &F.G.R), 1);
    for (int j : {0, 1, 3}) {
      EXPECT_LT(F.w.ctx.colCount[j], 0) << j;
      EXPECT_EQ(F.w.ctx.ub[j], 0.0) << j;
    }
    EXPECT_TRUE(mpre_row_removed(&F.w.ctx, 1));
    EXPECT_EQ(F.G.R.groupRows[0], -1);
  }
  {
    SCOPED_TRACE("2x1 + 2x2 + 3y <= 1: nothing forced, the one group cannot supply");
    Forcing F({2, 2, 3, 0}, 1, 1);
    EXPECT_EQ(gub_forced_group_fixing(&F.w.ctx, &F.w.counts, &F.G.R), 1);
    EXPECT_EQ(F.w.ctx.ub[0], 0.0);
    EXPECT_EQ(F.w.ctx.ub[1], 0.0);
    EXPECT_GE(F.w.ctx.colCount[3], 0);
    EXPECT_EQ(F.w.ctx.lp->rowSense[1], MPRE_SENSE_L);
    EXPECT_EQ(F.G.R.groupMinPos[0], -1);
    EXPECT_EQ(F.G.R.groupMaxPos[0], -1);
    EXPECT_TRUE(same_points(F.lp, F.w));
  }
  {
    SCOPED_TRACE("a group that may stay empty or supply is left alone");
    Forcing F({1, 1, 1, 0}, 1, 1);
    EXPECT_EQ(gub_forced_group_fixing(&F.w.ctx, &F.w.counts, &F.G.R), 0);
    EXPECT_TRUE(F.G.R.touched.empty());
  }
}

TEST(UnitMipPresolveGubForcedGroups, GreaterRowForcesItsPositiveGroup) {
  // x1 + x2 - x3 - x4 + y >= 1.5 with groups {x1, x2} and {x3, x4}: without a literal of
  // the first group the row fails, so its set row becomes x1 + x2 = 1.
  const kxtest::DenseLp lp = make({0, 0, 0, 0, 0}, {{1, 1, -1, -1, 1}, {1, 1, 0, 0, 0}, {0, 0, 1, 1, 0}},
                                  {1.5, 1, 1}, "GLL", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
  Work w(lp, "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  Grouped G;
  group_row(w, 0, {1, 1, 2, 2, 3}, {1, 1, 1, 1, 1}, 2, 3, &G);
  G.R.groupRows = {1, 2};
  EXPECT_EQ(gub_forced_group_fixing(&w.ctx, &w.counts, &G.R), 1);
  EXPECT_EQ(w.ctx.lp->rowSense[1], MPRE_SENSE_E);
  EXPECT_EQ(w.ctx.lp->rowSense[2], MPRE_SENSE_L);
  EXPECT_EQ(G.R.entryKind, std::vector<int>({2, 2, 1, 1, 1}));
  EXPECT_EQ(G.R.groupRows, std::vector<int>({1, 2}));
  EXPECT_TRUE(same_points(lp, w));
}

namespace {

bool any_point(const kxtest::DenseLp &lp) {
  const int n = static_cast<int>(lp.c.size());
  for (int bits = 0; bits < (1 << n); ++bits) {
    bool ok = true;
    for (size_t i = 0; i < lp.a.size() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][static_cast<size_t>(j)] * ((bits >> j) & 1);
      ok = holds(act, lp.types[i], lp.b[i]);
    }
    if (ok) return true;
  }
  return false;
}

}  // namespace

TEST(UnitMipPresolveGubForcedGroups, SeededRowsKeepTheirBinaryPoints) {
  // Row 0 of random integer coefficients over six binaries, two set rows giving its GUB
  // groups, and a loose row holding every column (so that nothing is eliminated): the
  // forced-group routine, the group-wise tightening and the coefficient tightening,
  // each repeated while it asks for it, keep the 0-1 points of the model, or find none.
  const int n = 6;
  unsigned state = 12345u;
  auto next = [&state](int k) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(k));
  };
  int changedSeeds = 0;
  for (int seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<int> label(n);
    std::vector<std::vector<double>> a(4, std::vector<double>(n, 0.0));
    for (int j = 0; j < n; ++j) {
      a[0][static_cast<size_t>(j)] = next(7) - 3;
      const int grp = next(3);  // 0, 1: set row 1 or 2; 2: a group of its own
      label[static_cast<size_t>(j)] = grp < 2 ? grp + 1 : 0;
      if (grp < 2) a[static_cast<size_t>(grp + 1)][static_cast<size_t>(j)] = 1;
      a[3][static_cast<size_t>(j)] = 1;
    }
    const char senses[] = "LGE";
    std::string types = std::string(1, senses[next(3)]) + "LLL";
    const kxtest::DenseLp lp = make(std::vector<double>(n, 0.0), a, {static_cast<double>(next(7) - 2), 1, 1, n},
                                    types.c_str(), std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
    Work w(lp, "IIIIII");
    if (refreshed(w) != 0) continue;
    int own = 2;
    for (int j = 0; j < n; ++j)
      if (label[static_cast<size_t>(j)] == 0 && a[0][static_cast<size_t>(j)] != 0) label[static_cast<size_t>(j)] = ++own;
    Grouped G;
    group_row(w, 0, label, std::vector<int>(n, 1), 2, own, &G);
    G.R.groupRows = {1, 2};
    const int routine = seed % 3;
    int st = 0;
    for (int round = 0; round < 6 && st == 0; ++round) {
      if (routine == 0) st = gub_forced_group_fixing(&w.ctx, &w.counts, &G.R);
      else if (routine == 1) st = gub_row_group_tighten(&w.ctx, &w.counts, &G.R, 0);
      else {
        int rewritten = 0, changed = 0;
        gub_covered_coef_tighten(1, 1, &w.ctx, &w.counts, &G.R, &rewritten, &changed);
        break;
      }
      if (routine == 1 && !G.R.repeat) break;
      if (routine == 0 && st == 1) st = 0;
    }
    ASSERT_NE(st, MPRE_NO_MEMORY);
    if (st < 0) {
      EXPECT_FALSE(any_point(lp));
      continue;
    }
    changedSeeds += w.rec.intTop > 0 || G.R.changed;
    EXPECT_TRUE(same_points(lp, w));
  }
  EXPECT_GT(changedSeeds, 40);
}
