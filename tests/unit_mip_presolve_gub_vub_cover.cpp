// GUB cover of a row whose integer columns are switched off by binaries of GUB items,
// on hand-built models: the rows that do not qualify, the literal a link names, a
// class-6 item that can no longer be formed, the abandoned cover, and a seeded family.
// Every case compares the integer points of the loaded box with the working copy.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "presolve/mip/gub_vub_cover.h"
#include "unit_mip_presolve_gub_item_work.h"

using namespace mpretest;

namespace {

// Columns x (0, integer on [0, 3]), w (1, integer on [0, 3]), b (2), z (3), y (4), u1
// (5), u2 (6), binaries.  Row 0 is the treated row; row 1 is x <= 3b (x is positive
// only with b = 1), row 2 w <= 3b or w <= 3y.
kxtest::DenseLp vub_model(const std::vector<double> &row0, double rhs0, const std::vector<double> &wRow,
                          const std::vector<std::vector<double>> &more, const std::vector<double> &moreRhs,
                          const char *moreTypes) {
  std::vector<std::vector<double>> a = {row0, {1, 0, -3, 0, 0, 0, 0}, wRow};
  std::vector<double> b = {rhs0, 0, 0};
  std::string types = "LLL";
  for (size_t i = 0; i < more.size(); ++i) a.push_back(more[i]), b.push_back(moreRhs[i]), types += moreTypes[i];
  return make(std::vector<double>(7, 0.0), a, b, types.c_str(), std::vector<double>(7, 0.0),
              {3, 3, 1, 1, 1, 1, 1});
}

}  // namespace

TEST(UnitMipPresolveGubVubCover, RowsAndTheirCovers) {
  const std::vector<double> wFree = {0, 0, 0, 0, 0, 0, 0}, wOnB = {0, 1, -3, 0, 0, 0, 0};
  struct Case {
    const char *name;
    std::vector<double> row0;
    double rhs0;
    std::vector<double> wRow;
    std::vector<std::vector<double>> more;  // further rows, all <=
    std::vector<double> moreRhs;
    int result;
    double ubX;   // x's upper bound afterwards
    double ubB;   // b's upper bound afterwards
  };
  const std::vector<Case> cases = {
      {"one structural entry", {1, 0, 0, 0, 0, 0, 0}, 2, wFree, {{0, 0, 1, 1, 0, 0, 0}}, {1}, 0, 3, 1},
      {"no linked column", {0, 0, 1, 1, 1, 0, 0}, 1, wFree, {{0, 0, 1, 1, 0, 0, 0}}, {1}, 0, 3, 1},
      {"a linked column beside its own binary", {1, 0, 1, 1, 0, 0, 0}, 1, wFree, {{0, 0, 1, 1, 0, 0, 0}}, {1}, 0, 3, 1},
      {"two columns linked to one binary", {1, 1, 0, 1, 0, 0, 0}, 2, wOnB, {{0, 0, 1, 1, 0, 0, 0}}, {1}, 0, 3, 1},
      {"the opposite literal of b does not pull x in", {1, 0, 0, 1, 0, 0, 0}, 2, wFree, {{0, 0, -1, 1, 0, 0, 0}},
       {0}, 0, 3, 1},
      {"x + w - 3z <= -1 needs z = 1, so b goes to 0", {1, 1, 0, -3, 0, 0, 0}, -1, wFree, {{0, 0, 1, 1, 0, 0, 0}},
       {1}, 1, 3, 0},
      {"x + z + u1 <= 2 with b + z <= 1 and u1 free: x <= 2", {1, 0, 0, 1, 0, 1, 0}, 2, wFree,
       {{0, 0, 1, 1, 0, 0, 0}}, {1}, 1, 2, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = vub_model(k.row0, k.rhs0, k.wRow, k.more, k.moreRhs, "LLLL");
    Work w(lp, "IIIIIII");
    ASSERT_EQ(refreshed(w), 0);
    ItemWork I(w, true);
    EXPECT_EQ(I.vubLink[0], 3);
    EXPECT_EQ(gub_vub_row_cover(&w.ctx, &w.counts, 0, &I.W), k.result);
    EXPECT_EQ(w.ctx.ub[0], k.ubX);
    EXPECT_EQ(w.ctx.ub[2], k.ubB);
    EXPECT_TRUE(I.clean());
    EXPECT_TRUE(I.itemBuf.empty());
    EXPECT_TRUE(same_int_points(lp, w));
    EXPECT_TRUE(copies_agree(w));
  }
}

TEST(UnitMipPresolveGubVubCover, StaleClassSixItemKeepsItsEntriesInTheActivity) {
  // Row 0: x + z + u2 - 4y <= 1, b + z <= 1 (row 3), u1 + u2 - 2y <= 0 (row 4, class 6:
  // items (u1, y) and (u2, y)).  Once u1 is fixed the second item of row 4 cannot be
  // formed; y must still count with -4 in the row's activity, which allows x = 3 (y = 1).
  // Without it the row would seem to leave x no more than 1.
  for (int stale = 0; stale < 2; ++stale) {
    SCOPED_TRACE(stale ? "u1 fixed after the lists were built" : "lists current");
    kxtest::DenseLp lp = vub_model({1, 0, 0, 1, -4, 0, 1}, 1, {0, 0, 0, 0, 0, 0, 0},
                                   {{0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, -2, 1, 1}}, {1, 0}, "LL");
    Work w(lp, "IIIIIII");
    ASSERT_EQ(refreshed(w), 0);
    ASSERT_EQ(w.ctx.lp->rowClass[4], ROWCLASS_BIN_VUB);
    ItemWork I(w, true);
    ASSERT_EQ(I.nItems, 3);
    if (stale) {
      ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 5, 0.0), 1);
      lp.u[5] = 0;
    }
    EXPECT_EQ(gub_vub_row_cover(&w.ctx, &w.counts, 0, &I.W), 0);
    EXPECT_EQ(w.ctx.ub[0], 3.0);
    EXPECT_TRUE(I.clean());
    EXPECT_TRUE(same_int_points(lp, w));
    EXPECT_TRUE(copies_agree(w));
  }
}

TEST(UnitMipPresolveGubVubCover, MoreThanTenFailedPicksAbandonTheRow) {
  // Columns x (integer on [0, 3]), b, w1..w3, z1..zF.  Row 0: x + w1 + w2 + w3 + z1 +
  // ... + zF <= 2; x <= 3b; w1 + w2 + w3 <= 1 forms a group; each zi <= b ties zi to the
  // complement of b's literal, so x cannot join and the pick fails.  With ten failures
  // the cover goes on and cuts x to 2; with eleven the row is left alone.
  for (int F : {10, 11}) {
    SCOPED_TRACE(F);
    const int n = 5 + F;
    std::vector<std::vector<double>> a(3 + static_cast<size_t>(F), std::vector<double>(n, 0.0));
    for (int j = 0; j < n; ++j) a[0][j] = j == 1 ? 0 : 1;
    a[1][0] = 1, a[1][1] = -3;
    a[2][2] = a[2][3] = a[2][4] = 1;
    for (int i = 0; i < F; ++i) a[3 + i][1] = -1, a[3 + i][5 + i] = 1;
    std::vector<double> b(a.size(), 0.0), u(n, 1.0);
    b[0] = 2, b[2] = 1, u[0] = 3;
    const kxtest::DenseLp lp = make(std::vector<double>(n, 0.0), a, b, std::string(a.size(), 'L').c_str(),
                                    std::vector<double>(n, 0.0), u);
    Work w(lp, std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    ItemWork I(w, true);
    ASSERT_EQ(I.vubLink[0], 2);
    EXPECT_EQ(gub_vub_row_cover(&w.ctx, &w.counts, 0, &I.W), F == 10 ? 1 : 0);
    EXPECT_EQ(w.ctx.ub[0], F == 10 ? 2.0 : 3.0);
    EXPECT_TRUE(I.clean());
    EXPECT_TRUE(same_int_points(lp, w));
  }
}

TEST(UnitMipPresolveGubVubCover, SeededFamilyKeepsTheIntegerPoints) {
  // Columns x1, x2 (integer on [0, 2]), b1, b2, b3, z1, z2, z3 (binaries); x1 <= 2 b1 or
  // x1 + 2 b1 <= 2, likewise x2 on b2; random set rows over the binaries; row 0 a random
  // row over x1, x2 and the z's.
  int changed = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const int n = 8;
    std::vector<std::vector<int>> sets;
    std::string types;
    random_set_rows(&rng, 6, 3, &sets, &types);
    kxtest::DenseLp lp = pair_rows(n, {}, "");
    std::vector<double> row0(n, 0.0);
    for (int j : {0, 1, 5, 6, 7})
      if (rng() % 4 != 0) row0[j] = static_cast<int>(rng() % 7) - 3;
    lp = with_rows(lp, {row0}, {static_cast<double>(static_cast<int>(rng() % 6) - 1)}, "L");
    for (int i = 0; i < 2; ++i) {
      std::vector<double> vub(n, 0.0);
      vub[i] = 1;
      const bool onOne = rng() % 2;
      vub[2 + i] = onOne ? -2 : 2;
      lp = with_rows(lp, {vub}, {onOne ? 0.0 : 2.0}, "L");
    }
    for (size_t i = 0; i < sets.size(); ++i) {
      std::vector<double> row(n, 0.0);
      double rhs = 1.0;
      for (int code : sets[i]) {
        const int j = 2 + (code >= 0 ? code : -code - 1);
        row[j] = code >= 0 ? 1.0 : -1.0;
        if (code < 0) rhs -= 1.0;
      }
      lp = with_rows(lp, {row}, {rhs}, std::string(1, types[i]).c_str());
    }
    lp.l.assign(n, 0.0);
    lp.u = {2, 2, 1, 1, 1, 1, 1, 1};
    lp.c.assign(n, 0.0);
    Work w(lp, "IIIIIIII");
    bool feasible = false;
    brute_force_int(lp, &feasible);
    if (refreshed(w) != 0 || !feasible) continue;
    ItemWork I(w, true);
    const int st = gub_vub_row_cover(&w.ctx, &w.counts, 0, &I.W);
    ASSERT_GE(st, 0);
    ASSERT_LE(st, 2);
    changed += st > 0;
    EXPECT_TRUE(I.clean());
    EXPECT_TRUE(same_int_points(lp, w));
    EXPECT_TRUE(copies_agree(w));
  }
  EXPECT_GT(changed, 15);
}
