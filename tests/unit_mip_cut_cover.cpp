// Cut strengthening on integer cuts: the knapsack cover rewrite (the entries that
// cannot close the gap alone are dropped when they cannot close it together either),
// its keep rules, and columns that stand for groups (coefficient reduction to g / s and
// the group held at 0 by the room above the right-hand side).  Every rewritten cut is
// checked against the original by enumeration over the integer points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

namespace {

// Columns: x0 integer in [0, 10], x1..x3 binary; one row x0 + x1 + x2 + x3 >= 1.
struct Fixture {
  miptest::MipWork t;
  CutWorkspace w = {};
  CutImpliedBounds list = {};
  Fixture() {
    EXPECT_EQ(0, t.load(miptest::rows({{1, 1, 1, 1}}, "G", {1}, {1, 1, 1, 1}, {0, 0, 0, 0},
                                      {10, 1, 1, 1}),
                        "IBBB"));
    EXPECT_EQ(0, t.setup());
    EXPECT_EQ(1, cut_workspace_alloc(&w, t.ctx, 0));
    w.boundChangeList = &list;
  }
  ~Fixture() { cut_workspace_free(&w); }
  BnbContext *ctx() { return t.ctx; }
};

// sum a_i x_{idx_i} >= b at the integer point p (x0 in a given set, binaries 0/1).
bool holds(const std::vector<double> &a, const int *idx, double b, const int *p) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * p[idx[i]];
  return s >= b - 1e-9;
}

// The rewritten cut keeps every integer point of the original (x0 from values).
void expect_valid(const std::vector<double> &orig, double origRhs, const std::vector<double> &now,
                  double nowRhs, const int *idx, const std::vector<int> &x0Values) {
  for (int x0 : x0Values)
    for (int bits = 0; bits < 8; ++bits) {
      const int p[4] = {x0, bits & 1, (bits >> 1) & 1, (bits >> 2) & 1};
      if (holds(orig, idx, origRhs, p)) {
        EXPECT_TRUE(holds(now, idx, nowRhs, p)) << "point cut off: x0 " << x0 << " bits " << bits;
      }
    }
}

std::vector<int> range0to10() {
  std::vector<int> v;
  for (int k = 0; k <= 10; ++k) v.push_back(k);
  return v;
}

}  // namespace

TEST(UnitMipCutCover, CoverRewriteKeepsTheEntriesThatCloseTheGap) {
  struct Case {
    std::vector<double> a;
    double rhs;
    std::vector<double> a2;
    double rhs2;
  };
  // idx x1, x2, x3 in >= form; the point has x3 at 0.7.
  const Case cases[] = {
      // 5 x1 + 5 x2 + 3 x3 >= 5: x3 cannot close the gap: x1 + x2 >= 1.
      {{5, 5, 3}, 5, {1, 1, 0}, 1},
      // 5 x1 - 5 x2 + 3 x3 >= 0: x2 = 1 forces x1 = 1: x1 - x2 >= 0.
      {{5, -5, 3}, 0, {1, -1, 0}, 0},
  };
  const int idx[] = {1, 2, 3};
  for (const Case &c : cases) {
    Fixture f;
    const double x[] = {0, 0.4, 0.3, 0.7};
    std::vector<double> a = c.a;
    double rhs = c.rhs;
    EXPECT_EQ(0, cut_strengthen_cut(3, a.data(), x, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST",
                                    f.ctx(), &f.w, 1))
        << "a rewrite does not count as a change";
    for (size_t i = 0; i < a.size(); ++i) EXPECT_DOUBLE_EQ(c.a2[i], a[i]) << i;
    EXPECT_DOUBLE_EQ(c.rhs2, rhs);
    expect_valid(c.a, c.rhs, a, rhs, idx, {0});
  }
  {
    // The same cut in <= form comes back in <= form.
    Fixture f;
    const double x[] = {0, 0.4, 0.3, 0.7};
    double a[] = {-5, -5, -3};
    double rhs = -5;
    cut_strengthen_cut(3, a, x, nullptr, nullptr, &rhs, idx, 1, 1e-6, "TEST", f.ctx(), &f.w, 1);
    EXPECT_DOUBLE_EQ(-1, a[0]);
    EXPECT_DOUBLE_EQ(-1, a[1]);
    EXPECT_EQ(0.0, a[2]);
    EXPECT_DOUBLE_EQ(-1, rhs);
  }
  {
    // Too little distance at the point (x3 at 0.1): no rewrite.
    Fixture f;
    const double x[] = {0, 0.4, 0.3, 0.1};
    double a[] = {5, 5, 3};
    double rhs = 5;
    cut_strengthen_cut(3, a, x, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST", f.ctx(), &f.w, 1);
    EXPECT_DOUBLE_EQ(3, a[2]);
    EXPECT_DOUBLE_EQ(5, rhs);
  }
}

TEST(UnitMipCutCover, KeepRulesLeaveColumnsAtTheirBoundInTheCover) {
  // 5 x1 + 5 x2 + 3 x3 + 0.1 x0 >= 5 with x0 at 0: dropped unless the context keeps it.
  const int idx[] = {1, 2, 3, 0};
  const std::vector<double> orig = {5, 5, 3, 0.1};
  for (int keep = 0; keep < 3; ++keep) {
    Fixture f;
    if (keep == 1) f.ctx()->cover_keep_flag = 1;
    if (keep == 2) {
      ASSERT_EQ(0, mem_calloc_doubles(&f.ctx()->cover_keep_value, 4, MEM_HERE));
      f.ctx()->cover_keep_value[0] = 1.0;
    }
    const double x[] = {0, 0.4, 0.3, 0.7};
    std::vector<double> a = orig;
    double rhs = 5;
    cut_strengthen_cut(4, a.data(), x, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST", f.ctx(), &f.w, 1);
    EXPECT_DOUBLE_EQ(1, a[0]);
    EXPECT_DOUBLE_EQ(1, a[1]);
    EXPECT_EQ(0.0, a[2]);
    EXPECT_DOUBLE_EQ(keep ? 1.0 : 0.0, a[3]) << keep;
    EXPECT_DOUBLE_EQ(1, rhs);
    expect_valid(orig, 5, a, rhs, idx, range0to10());
  }
}

TEST(UnitMipCutCover, CoverRewriteDirectRefusals) {
  Fixture f;
  const int idx[] = {1, 2, 3};
  const double x[] = {0, 0.4, 0.3, 0.7};
  double a[] = {5, 5, 3};
  double rhs = 5;
  // A continuous column, or a slack, in the cut: nothing is touched.
  f.ctx()->lpdata.colFlags[3] &= ~8u;
  f.ctx()->ipdata.colToInt[3] = -1;
  EXPECT_EQ(0, cut_knapsack_cover_rewrite(3, a, x, nullptr, nullptr, &rhs, idx, f.ctx(), &f.w, 5,
                                          5 - 6e-5, 3, 0.7, 0.01));
  const int slack[] = {1, 2, 4};
  EXPECT_EQ(0, cut_knapsack_cover_rewrite(3, a, x, nullptr, nullptr, &rhs, slack, f.ctx(), &f.w, 5,
                                          5 - 6e-5, 3, 0.7, 0.01));
  EXPECT_DOUBLE_EQ(3, a[2]);
  EXPECT_DOUBLE_EQ(5, rhs);
}

TEST(UnitMipCutCover, GroupColumnsInCoefficientReductionAndImpliedBounds) {
  // x0 is 0 or at least 4: from the context's group size, or from y >= 4 x1 and
  // y <= 10 x1 in the workspace.
  const std::vector<int> groupValues = {0, 4, 5, 6, 7, 8, 9, 10};
  for (int source = 0; source < 3; ++source) {
    Fixture f;
    BnbContext *ctx = f.ctx();
    if (source == 1) {
      ASSERT_EQ(0, mem_calloc_ints(&ctx->int_group_size, ctx->ipdata.nIntCols, MEM_HERE));
      ctx->int_group_size[ctx->ipdata.colToInt[0]] = 4;
    }
    if (source == 2) {
      f.w.vlbLiteral[0] = f.w.vubLiteral[0] = 2;
      f.w.vlbCoef[0] = 4.0;
      f.w.colMark[0] = 0;
    }
    const double x[] = {0.5, 0.5, 0.5, 0.5};
    {
      // x0 + x1 + x2 >= 3 (gap 3): a group of 4 closes it alone: 0.75 x0 + x1 + x2 >= 3.
      const int idx[] = {0, 1, 2};
      const std::vector<double> orig = {1, 1, 1};
      std::vector<double> a = orig;
      double rhs = 3;
      const int r = cut_strengthen_cut(3, a.data(), x, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST",
                                       ctx, &f.w, 1);
      if (source) {
        EXPECT_EQ(1, r);
        EXPECT_DOUBLE_EQ(0.75, a[0]);
        EXPECT_DOUBLE_EQ(3, rhs);
        expect_valid(orig, 3, a, rhs, idx, groupValues);
      } else {
        EXPECT_EQ(0, r);
        EXPECT_DOUBLE_EQ(1, a[0]) << "a plain integer keeps its coefficient";
      }
    }
    {
      // -x0 + x1 + x2 >= -1 (room 3 above it): a group of 4 cannot leave 0.
      f.list.count = 0;
      const int idx[] = {0, 1, 2};
      double a[] = {-1, 1, 1};
      double rhs = -1;
      cut_strengthen_cut(3, a, x, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST", ctx, &f.w, 1);
      ASSERT_EQ(1, f.list.count);
      EXPECT_EQ(0, f.list.codes[0]) << "an upper bound of x0";
      EXPECT_DOUBLE_EQ(source ? 0.0 : 3.0, f.list.values[0]);
    }
  }
}
