// The set-row overlap phase on hand-built working copies: rows it leaves alone, the
// opposite-literal fixing, the mixed-polarity rule of the cover (made, recorded in the
// closing pass, without group rows), the item and the stale forms, and a seeded family;
// every call is checked against the binary points of the model as built, both matrix
// copies and the work arrays.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "unit_mip_presolve_gub_phase_a.h"

using namespace mpretest;

namespace {

void empty_graph(Work &w) {
  cgraph_free(&w.ctx.conflicts);
  w.ctx.conflicts = cgraph_create(w.ctx.n, 64);
}

}  // namespace

TEST(UnitMipPresolveGubPhaseA, CoverCases) {
  // Set rows by literal codes, then dense rows; g is row 0.
  struct CoverCase {
    const char *name;
    int n;
    std::vector<std::vector<int>> setRows;
    const char *setTypes;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    const char *rowTypes;
    bool stale;
    int listKeep;
    bool withRows;
    int result;
    std::vector<std::pair<int, double>> fixed;
    std::vector<int> removed;
    bool gEquality;
    std::vector<int> touched;  // checked in the closing pass
  };
  const std::vector<CoverCase> cases = {
      {"a row of another class is left alone", 3, {{0, 1}}, "L", {{2, 3, 1}}, {4}, "L", false, 0, true, 0, {}, {},
       false, {}},
      {"a row sharing no item forms no group", 4, {{0, 1}, {2, 3}}, "LL", {}, {}, "", false, 0, true, 0, {}, {},
       false, {}},
      {"two opposite columns decide both rows", 4, {{0, 1, 2}, {-1, -2, 3}}, "LL", {}, {}, "", false, 0, true, 1,
       {{2, 0.0}, {3, 0.0}}, {1}, true, {}},
      {"the same with the rows as items", 4, {{0, 1, 2}, {-1, -2, 3}}, "LL", {}, {}, "", true, 0, true, 1,
       {{2, 0.0}, {3, 0.0}}, {1}, true, {}},
      {"one opposite and one shared column: the shared one is fixed", 4, {{0, 1, 2}, {-1, 1, 3}}, "LL", {}, {}, "",
       false, 0, true, 1, {{1, 0.0}}, {}, false, {}},
      {"a class-6 item with both polarities fixes the same-literal column", 4, {{0, 1, -4}}, "L", {{0, 1, 1, 2}},
       {2}, "L", false, 0, true, 1, {{1, 0.0}}, {}, false, {}},
      {"without group rows the rule still fixes", 4, {{0, 1, -4}}, "L", {{0, 1, 1, 2}}, {2}, "L", false, 0, false, 1,
       {{1, 0.0}}, {}, false, {}},
      {"the closing pass records the fixing for the driver", 4, {{0, 1, -4}}, "L", {{0, 1, 1, 2}}, {2}, "L", false,
       1, true, 1, {}, {}, false, {-2}},
  };
  for (const CoverCase &k : cases) {
    SCOPED_TRACE(k.name);
    kxtest::DenseLp lp = with_rows(pair_rows(k.n, k.setRows, k.setTypes), k.rows, k.rhs, k.rowTypes);
    Work w(lp, std::string(static_cast<size_t>(k.n), 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    if (!k.rows.empty() && k.rows[0].size() == 4) {
      ASSERT_EQ(w.ctx.lp->rowClass[1], 6);
    }
    empty_graph(w);
    PhaseA P(w, k.stale, k.listKeep, k.withRows);
    const int nnz = w.counts.nnz;
    EXPECT_EQ(P.run(w, 0), k.result);
    EXPECT_EQ(P.repeat, 0);
    EXPECT_TRUE(phase_sound(lp, w, P));
    for (const auto &f : k.fixed) {
      EXPECT_LT(w.ctx.colCount[f.first], 0) << f.first;
      EXPECT_EQ(w.ctx.lb[f.first], f.second) << f.first;
    }
    int fixedCount = 0;
    for (int j = 0; j < k.n; ++j) fixedCount += w.ctx.colCount[j] < 0;
    EXPECT_EQ(fixedCount, static_cast<int>(k.fixed.size()));
    for (int i = 0; i < w.ctx.m; ++i)
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), std::find(k.removed.begin(), k.removed.end(), i) != k.removed.end())
          << i;
    EXPECT_EQ(w.ctx.lp->rowSense[0] == MPRE_SENSE_E, k.gEquality);
    if (k.listKeep) {
      EXPECT_EQ(P.touchedList(), k.touched);
    } else if (k.withRows) {
      EXPECT_EQ(P.touchedCount, static_cast<int>(k.fixed.size()));
    }
    if (k.result == 0) {
      EXPECT_EQ(w.counts.nnz, nnz);
    }
  }
}

TEST(UnitMipPresolveGubPhaseA, TooLittleScratchChangesNothing) {
  // g needs its three entry kinds and the list of its two items.
  const kxtest::DenseLp lp = pair_rows(4, {{0, 1, 2}, {-1, -2, 3}, {2, 3}}, "LLL");
  for (int cap : {2, 4}) {
    Work w(lp, "IIII");
    ASSERT_EQ(refreshed(w), 0);
    empty_graph(w);
    PhaseA P(w, false, 0, true, cap);
    EXPECT_EQ(P.run(w, 0), 0) << cap;
    EXPECT_TRUE(P.clean());
    for (int j = 0; j < 4; ++j) EXPECT_GE(w.ctx.colCount[j], 0);
  }
}

TEST(UnitMipPresolveGubPhaseA, SeededFamilyKeepsThePoints) {
  // Random set rows over six binaries with a class-6 row now and then and, for odd seeds,
  // conflict edges that the rows imply; the phase runs on every set row in each of its
  // forms.
  int changedCalls = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    const int n = 6;
    std::vector<std::vector<int>> sets;
    std::string types;
    random_set_rows(&rng, n, 3, &sets, &types);
    kxtest::DenseLp lp = pair_rows(n, sets, types.c_str());
    if (seed % 3 == 0) {
      std::vector<double> row(n, 0.0);
      for (int j = 0; j < 3; ++j) row[(seed + j) % n] = 1.0;
      row[(seed + 4) % n] = 2.0;
      lp = with_rows(lp, {row}, {2}, "L");
    }
    const int mode = static_cast<int>(seed % 4);
    for (int g = 0; g < static_cast<int>(sets.size()); ++g) {
      Work w(lp, "IIIIII");
      ASSERT_EQ(refreshed(w), 0);
      empty_graph(w);
      if (seed % 2) add_valid_edges(lp, &w, &rng);
      PhaseA P(w, mode & 1, mode >> 1);
      const int s = P.run(w, g);
      ASSERT_TRUE(s == 0 || s == 1 || s == 4 || s == -1) << seed << " g " << g << " result " << s;
      if (s == -1) continue;
      changedCalls += s != 0;
      ASSERT_TRUE(phase_sound(lp, w, P)) << seed << " g " << g;
    }
  }
  EXPECT_GT(changedCalls, 100);
}

TEST(UnitMipPresolveGubPhaseA, ListedRowFixedOutOfItsSetFormIsNoGroup) {
  // The items are listed while q = x0 + x1 + (1 - x2) <= 1 is a set row; fixing x2 at 0
  // then leaves q as x0 + x1 <= 0 with its class and its item.  Taken as a clique that
  // lies in g = (x0 + x1 = 1), q would be removed and the model, which admits no point,
  // would gain two.  Both orientations of g.
  const kxtest::DenseLp base = pair_rows(3, {{0, 1, -3}}, "L");
  for (bool negated : {false, true}) {
    SCOPED_TRACE(negated ? "g negated" : "g positive");
    const double s = negated ? -1.0 : 1.0;
    kxtest::DenseLp lp = with_rows(base, {{s, s, 0}}, {s}, "E");
    Work w(lp, "III");
    ASSERT_EQ(refreshed(w), 0);
    empty_graph(w);
    PhaseA P(w, false);
    ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 2, 0.0), 1);
    ASSERT_EQ(gub_set_row_orientation(&w.ctx, 0), 0);
    const int r = P.run(w, 1);
    if (r == -1) continue;
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
    EXPECT_TRUE(phase_sound(with_rows(lp, {{0, 0, 1}}, {0}, "L"), w, P));
  }
}
