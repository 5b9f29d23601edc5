// Phase B of the GUB step on hand-built models of binaries: equality set rows taken out
// of a row or shifted, conflict edges from unit and cover rows, the sum test, the marked
// pass, rows without GUB items, the work-area capacity, the short rows over the row's
// own binaries, and a seeded family.  Every case compares the binary points of the
// loaded model with the working copy, checks both matrix copies and the conflict edges.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/gub_phase_b.h"
#include "unit_mip_presolve_gub_item_work.h"

using namespace mpretest;

namespace {

// No feasible binary point of lp has both literals of an edge of w's graph true.
::testing::AssertionResult edges_valid(const kxtest::DenseLp &lp, const Work &w) {
  const int n = lp.cols();
  const ConflictGraph *g = w.ctx.conflicts;
  if (g == nullptr) return ::testing::AssertionSuccess();
  for (int bits = 0; bits < (1 << n); ++bits) {
    bool ok = true;
    for (int i = 0; i < lp.rows() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * ((bits >> j) & 1);
      ok = holds(act, lp.types[i], lp.b[i]);
    }
    if (!ok) continue;
    for (int u = 0; u < 2 * n; ++u)
      for (int v = u + 1; v < 2 * n; ++v) {
        const bool tu = ((bits >> (u % n)) & 1) == (u < n), tv = ((bits >> (v % n)) & 1) == (v < n);
        if (tu && tv && has_edge(g, u < n ? u : u - n + g->n, v < n ? v : v - n + g->n))
          return ::testing::AssertionFailure() << "edge " << u << "-" << v << " cuts point " << bits;
      }
  }
  return ::testing::AssertionSuccess();
}

Work &refreshed_work(Work &w) {
  EXPECT_EQ(refreshed(w), 0);
  return w;
}

// same_points for a working copy whose reductions may also have substituted columns
// out (removed with their bounds still apart): the binary points of the loaded model
// and of the working copy agree once such columns are left out of both.
::testing::AssertionResult same_projection(const kxtest::DenseLp &lp, const Work &w) {
  const int n = lp.cols();
  const MipPresolveCtx &c = w.ctx;
  int kept = 0;
  for (int j = 0; j < n; ++j)
    if (c.colCount[j] >= 0 || c.lb[j] == c.ub[j]) kept |= 1 << j;
  std::vector<char> loadedShadow(1u << n, 0);
  std::vector<char> loaded(1u << n, 0), working(1u << n, 0);
  for (int bits = 0; bits < (1 << n); ++bits) {
    bool orig = true;
    for (int i = 0; i < lp.rows() && orig; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * ((bits >> j) & 1);
      orig = holds(act, lp.types[i], lp.b[i]);
    }
    loaded[bits] = orig;
    if (orig) loadedShadow[bits & kept] = 1;
    bool work = true;
    for (int j = 0; j < n; ++j)
      if (c.colCount[j] < 0 && c.lb[j] == c.ub[j]) work = work && c.lb[j] == ((bits >> j) & 1);
    for (int i = 0; i < c.m && work; ++i) {
      if (mpre_row_removed(&c, i)) continue;
      double act = 0.0;
      for (const MpreEntry &e : c.lp->rowMatrix[i])
        if (c.colCount[e.index] >= 0) act += e.value * ((bits >> e.index) & 1);
      const int s = c.lp->rowSense[i];
      work = holds(act, s == MPRE_SENSE_E ? 'E' : s == MPRE_SENSE_L ? 'L' : 'G', c.rhs[i]);
    }
    working[bits] = work;
  }
  for (int bits = 0; bits < (1 << n); ++bits) {
    if (loaded[bits] && !working[bits]) return ::testing::AssertionFailure() << "point " << bits << " lost";
    if (working[bits] && !loadedShadow[bits & kept])
      return ::testing::AssertionFailure() << "point " << bits << " gained";
  }
  return ::testing::AssertionSuccess();
}

struct PhaseRun {
  kxtest::DenseLp lp;
  Work w;
  ItemWork I;
  int markedRows = 0;
  PhaseRun(const kxtest::DenseLp &model, const char *types) : lp(model), w(model, types), I(refreshed_work(w), false) {
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(w.ctx.n, 64);
  }
  int reduce(int r, int marked = 0, int uncovered = 1) {
    return gub_general_row_reduce(&w.ctx, &w.counts, r, &I.W, marked, marked ? nullptr : &markedRows, uncovered);
  }
  ::testing::AssertionResult sound() const {
    ::testing::AssertionResult m = I.clean();
    if (!m) return m;
    ::testing::AssertionResult p = same_projection(lp, w);
    if (!p) return p;
    ::testing::AssertionResult c = copies_agree(w);
    if (!c) return c;
    return edges_valid(lp, w);
  }
};

kxtest::DenseLp binaries(const std::vector<std::vector<double>> &a, const std::vector<double> &b, const char *types) {
  const size_t n = a[0].size();
  return make(std::vector<double>(n, -1.0), a, b, types, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
}

}  // namespace

TEST(UnitMipPresolveGubPhaseB, EqualitySetRowsInsideTheRow) {
  // Columns x1, x2, x3 / y, w; row 0 the treated row, row 1 the equality set row.
  struct Case {
    const char *name;
    std::vector<double> row0, row1;
    double rhs0, rhs1;
    std::vector<double> x;  // r's coefficients on x1, x2 afterwards
  };
  const std::vector<Case> cases = {
      {"3x1 + 3x2 + 2y + 3w <= 7 with x1 + x2 = 1: x1 and x2 leave", {3, 3, 0, 2, 3}, {1, 1, 0, 0, 0}, 7, 1, {0, 0}},
      {"3x1 - 3x2 + 2y + 3w <= 4 with x1 + (1 - x2) = 1: both leave", {3, -3, 0, 2, 3}, {1, -1, 0, 0, 0}, 4, 0,
       {0, 0}},
      {"2x1 + 2x2 + 5x3 + 4w <= 6 with x1 + x2 + x3 = 1: shifted by 2", {2, 2, 5, 0, 4}, {1, 1, 1, 0, 0}, 6, 1, {0, 0}},
      {"D = 20000 is too large to shift", {20000, 20000, 50000, 0, 40000}, {1, 1, 1, 0, 0}, 60000, 1, {20000, 20000}},
      {"dev = 0.00005 is too small to shift", {2, 2, 2.00005, 0, 4}, {1, 1, 1, 0, 0}, 6, 1, {2, 2}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    PhaseRun R(binaries({k.row0, k.row1}, {k.rhs0, k.rhs1}, "LE"), "IIIII");
    EXPECT_GE(R.reduce(0), 1);
    ASSERT_FALSE(mpre_row_removed(&R.w.ctx, 0));
    const std::vector<double> row = row_of(R.w, 0, 5);
    EXPECT_EQ(row[0], k.x[0]);
    EXPECT_EQ(row[1], k.x[1]);
    EXPECT_TRUE(R.sound());
  }
}

TEST(UnitMipPresolveGubPhaseB, SetRowLeftWithoutItsLiteralFormIsNoItem) {
  // x1 + x2 = 1 loses x2 (fixed at 1) after the lists were built: x1 = 0 keeps its
  // class but no longer says that one literal is 1.  Taken as an equality set row
  // inside 3x1 + x3 + x4 <= 1 it would leave x3 + x4 <= -2.
  kxtest::DenseLp lp = binaries({{3, 0, 1, 1}, {1, 1, 0, 0}}, {1, 1}, "LE");
  PhaseRun R(lp, "IIII");
  ASSERT_EQ(gub_fix(&R.w.ctx, &R.w.counts, 1, 1.0), 1);
  lp.l[1] = 1;
  EXPECT_GE(R.reduce(0), 0);
  EXPECT_FALSE(mpre_row_removed(&R.w.ctx, 0));
  EXPECT_TRUE(R.sound());
}

TEST(UnitMipPresolveGubPhaseB, ConflictEdgesFromUnitAndCoverRows) {
  // Columns x1, x2, y1, y2 (or y, z).
  struct Case {
    const char *name;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    const char *types;
    int marked;
    int u, v;        // the edge expected, or -1
    int noU, noV;    // an edge that must not appear, or -1
  };
  const int n = 4;
  const std::vector<Case> cases = {
      {"x1 + x2 - y1 - y2 <= 0 with y1 + y2 <= 1: x1 conflicts with x2", {{1, 1, -1, -1}, {0, 0, 1, 1}}, {0, 1}, "LL",
       0, 0, 1, -1, -1},
      {"y1 + y2 - x1 - x2 >= 0 likewise", {{-1, -1, 1, 1}, {0, 0, 1, 1}}, {0, 1}, "GL", 0, 0, 1, -1, -1},
      {"x1 + x2 - y1 - y2 >= 0 (x1, x2 on their own) gives none", {{1, 1, -1, -1}, {0, 0, 1, 1}}, {0, 1}, "GL", 0, -1,
       -1, 0, 1},
      {"cover x1 + x2 + y >= 1 with x1 + x2 + z <= 1: z conflicts with 1 - y", {{1, 1, 1, 0}, {1, 1, 0, 1}}, {1, 1},
       "GL", 0, 3, 2 + n, -1, -1},
      {"the marked pass stops after the cover routine", {{1, 1, 1, 0}, {1, 1, 0, 1}}, {1, 1}, "GL", 1, -1, -1, 3,
       2 + n},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    PhaseRun R(binaries(k.rows, k.rhs, k.types), "IIII");
    EXPECT_EQ(R.reduce(0, k.marked), 0);
    if (k.u >= 0) {
      EXPECT_TRUE(has_edge(R.w.ctx.conflicts, k.u, k.v));
    }
    if (k.noU >= 0) {
      EXPECT_FALSE(has_edge(R.w.ctx.conflicts, k.noU, k.noV));
    }
    EXPECT_TRUE(R.sound());
  }
}

TEST(UnitMipPresolveGubPhaseB, SumTestOnUnitRows) {
  // Columns x1..x4, z1, z2; set rows x1 + x2 + z1 <= 1 and x3 + x4 + z2 <= 1.
  for (const char *t : {"L", "E"}) {
    SCOPED_TRACE(t);
    const std::string types = std::string(t) + "LL";
    PhaseRun R(binaries({{1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1}}, {2, 1, 1}, types.c_str()),
          "IIIIII");
    EXPECT_EQ(R.reduce(0), 1);
    EXPECT_TRUE(mpre_row_removed(&R.w.ctx, 0));
    if (t[0] == 'E') {
      // Each group holds its row's one literal: z1 and z2 go to 0, the set rows are equalities.
      EXPECT_EQ(R.w.ctx.ub[4], 0.0);
      EXPECT_EQ(R.w.ctx.ub[5], 0.0);
      EXPECT_EQ(R.w.ctx.lp->rowSense[1], MPRE_SENSE_E);
      EXPECT_EQ(R.w.ctx.lp->rowSense[2], MPRE_SENSE_E);
      EXPECT_EQ(R.I.touched, (std::vector<int>{4, 5}));
    }
    EXPECT_TRUE(R.sound());
  }
}

TEST(UnitMipPresolveGubPhaseB, RowsWithoutGroupsAndTheWorkArea) {
  {
    SCOPED_TRACE("a class-6 inequality is only marked");
    PhaseRun R(binaries({{1, 1, -2}}, {0}, "L"), "III");
    ASSERT_EQ(R.w.ctx.lp->rowClass[0], ROWCLASS_BIN_VUB);
    EXPECT_EQ(R.reduce(0), 0);
    EXPECT_TRUE(R.sound());
  }
  {
    SCOPED_TRACE("one structural entry is left alone");
    PhaseRun R(binaries({{2, 0}, {1, 1}}, {1, 2}, "LL"), "II");
    EXPECT_EQ(R.reduce(0), 0);
    EXPECT_EQ(R.w.ctx.ub[0], 1.0);
    EXPECT_TRUE(R.sound());
  }
  // 5x + 2y <= 6 lies in no item: it becomes x + y <= 1 when uncovered rows are taken,
  // and only when the real work area holds 2 len doubles and 2 len ints.
  struct Case {
    const char *name;
    int uncovered, capShort, result;
    std::vector<double> row;
    double rhs;
  };
  const std::vector<Case> cases = {
      {"uncovered rows taken", 1, 0, 1, {1, 1}, 1},
      {"uncovered rows not taken", 0, 0, 0, {5, 2}, 6},
      {"real work one double short", 1, 1, 0, {5, 2}, 6},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    PhaseRun R(binaries({{5, 2}}, {6}, "L"), "II");
    if (k.capShort) R.I.W.realWorkCap = 3 * 2 - 1;
    else R.I.W.realWorkCap = 3 * 2;
    EXPECT_EQ(R.reduce(0, 0, k.uncovered), k.result);
    EXPECT_EQ(row_of(R.w, 0, 2), k.row);
    EXPECT_EQ(R.w.ctx.rhs[0], k.rhs);
    EXPECT_TRUE(R.sound());
  }
}

TEST(UnitMipPresolveGubPhaseB, ShortRowsOverOwnBinaries) {
  {
    SCOPED_TRACE("2x1 + 2x2 + x3 <= 2 implies 2x1 + 2x2 <= 3, which goes");
    PhaseRun R(binaries({{2, 2, 1}, {2, 2, 0}}, {2, 3}, "LL"), "III");
    ASSERT_EQ(R.w.ctx.lp->rowClass[1], ROWCLASS_BIN_KNAP);
    EXPECT_EQ(R.reduce(0), 1);
    EXPECT_TRUE(mpre_row_removed(&R.w.ctx, 1));
    EXPECT_FALSE(mpre_row_removed(&R.w.ctx, 0));
    EXPECT_TRUE(R.sound());
  }
  {
    SCOPED_TRACE("with 3x1 + 3x2 <= 3, 2x1 + 2x2 + x3 <= 3 cannot be violated");
    PhaseRun R(binaries({{2, 2, 1}, {3, 3, 0}}, {3, 3}, "LL"), "III");
    ASSERT_EQ(R.w.ctx.lp->rowClass[1], ROWCLASS_BIN_KNAP);
    EXPECT_EQ(R.reduce(0), 1);
    EXPECT_TRUE(mpre_row_removed(&R.w.ctx, 0));
    EXPECT_FALSE(mpre_row_removed(&R.w.ctx, 1));
    EXPECT_TRUE(R.sound());
  }
}

TEST(UnitMipPresolveGubPhaseB, SeededFamilyKeepsTheBinaryPoints) {
  // Seven binaries; random set rows, a class-6 row, and random general, unit and cover
  // rows reduced in turn (each up to ten times while it changes).
  int changed = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const int n = 7;
    std::vector<std::vector<int>> sets;
    std::string types;
    random_set_rows(&rng, n, 3, &sets, &types);
    kxtest::DenseLp lp = pair_rows(n, sets, types.c_str());
    const int first = lp.rows();
    {
      std::vector<double> six(n, 0.0);
      six[rng() % n] = -3;
      for (int p = 0; p < 3; ++p) six[rng() % n] = 1;
      lp = with_rows(lp, {six}, {0}, "L");
    }
    for (int i = 0; i < 3; ++i) {
      std::vector<double> row(n, 0.0);
      const int kind = static_cast<int>(rng() % 3);
      double rhs = 0;
      for (int j = 0; j < n; ++j) {
        if (rng() % 2) continue;
        row[j] = kind == 0 ? static_cast<int>(rng() % 9) - 4 : (rng() % 3 == 0 ? -1 : 1);
      }
      rhs = kind == 2 ? 1 : static_cast<int>(rng() % 6) - 1;
      const char *t = kind == 2 ? "G" : rng() % 5 == 0 ? "E" : rng() % 2 ? "L" : "G";
      lp = with_rows(lp, {row}, {rhs}, t);
    }
    bool feasible = false;
    brute_force_int(lp, &feasible);
    Work probe(lp, "IIIIIII");
    if (!feasible || refreshed(probe) != 0) continue;
    PhaseRun R(lp, "IIIIIII");
    R.I.W.coefSwitch = 1;
    for (int r = first + 1; r < lp.rows(); ++r) {
      const int cls = R.w.ctx.lp->rowClass[static_cast<size_t>(r)];
      if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP || cls == ROWCLASS_BIN_VUB) continue;
      for (int call = 0; call < 10 && !mpre_row_removed(&R.w.ctx, r); ++call) {
        const int st = R.reduce(r);
        ASSERT_GE(st, 0);
        ASSERT_LE(st, 2);
        changed += st > 0;
        ASSERT_TRUE(R.sound());
        if (st == 0) break;
      }
    }
  }
  EXPECT_GT(changed, 30);
}
