// Branching of the box branch and bound: the split rules of every split kind and point
// mode, children that together cover the box, split values outside the range split at
// the middle, and the branching choice by width and by relative width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "global/box_pool.h"
#include "global/branch.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Range {
  double lo, up;
};

// The ranges of variable 0 in the children that gop_branch_box pushes for a box [l, u].
std::vector<Range> split(double l, double u, int type, double p, int mode, double v, double wt = 1e-4) {
  GopBoxPool *pool = gop_boxpool_new(1, 1);
  GopBoxPool *box = gop_boxpool_new(1, 1);
  const double mid = 0.5 * (l + u);
  gop_box_init(box, 1, nullptr, nullptr, &l, &u, &mid, nullptr, nullptr, nullptr);
  EXPECT_EQ(gop_branch_box(pool, box, 0, type, p, mode, wt, 1e-10, 1e-7, nullptr, nullptr, 0, nullptr, nullptr,
                           nullptr, v),
            0);
  std::vector<Range> out;
  for (int k = 0; k <= pool->box_ndx; ++k) out.push_back({pool->lower[k], pool->upper[k]});
  // The box gets its range back.
  EXPECT_EQ(box->lower[0], l);
  EXPECT_EQ(box->upper[0], u);
  gop_boxpool_free(box);
  gop_boxpool_free(pool);
  return out;
}

void expect_ranges(const std::vector<Range> &got, const std::vector<Range> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k].lo, want[k].lo, 1e-12) << k;
    EXPECT_NEAR(got[k].up, want[k].up, 1e-12) << k;
  }
}

// The children lie in [l, u] and leave no gap in it.
void expect_cover(std::vector<Range> got, double l, double u) {
  std::sort(got.begin(), got.end(), [](const Range &a, const Range &b) { return a.lo < b.lo; });
  double reach = l;
  for (const Range &r : got) {
    EXPECT_GE(r.lo, l);
    EXPECT_LE(r.up, u);
    EXPECT_LE(r.lo, reach + 1e-12);
    reach = std::max(reach, r.up);
  }
  EXPECT_DOUBLE_EQ(reach, u);
  // No child is the whole box.
  for (const Range &r : got) EXPECT_FALSE(r.lo == l && r.up == u);
}

}  // namespace

TEST(GopBranchSplit, RulesOfEachKindAndPointMode) {
  struct Case {
    const char *name;
    double l, u;
    int type;
    double p;
    int mode;
    double v;
    std::vector<Range> want;
  };
  const std::vector<Case> cases = {
      {"type 1 inside", 0, 5, 1, 2, 0, 0, {{0, 2}, {2, 5}}},
      {"type 1 near an end", 0, 5, 1, 1e-5, 0, 0, {{0, 2.5}, {2.5, 5}}},
      {"mode 0 midpoint", 0, 5, 0, 0, 0, 1, {{0, 2.5}, {2.5, 5}}},
      {"mode 1 at the value", 0, 5, 0, 0, 1, 1, {{0, 1}, {1, 5}}},
      {"mode 1 value near an end", 0, 5, 0, 0, 1, 5e-5, {{0, 2.5}, {2.5, 5}}},
      {"mode 3 shifted value", 0, 12, 0, 0, 3, 1, {{0, 6}, {6, 12}}},
      {"mode 3 accepted shift", 0, 12, 0, 0, 3, 5, {{0, 5.5}, {5.5, 12}}},
      {"mode 4 positive value", 0, 5, 0, 0, 4, 2, {{2, 5}, {0, 1.8}, {1.8, 2}}},
      {"type 2 at the lower end", 0, 5, 2, 0, 0, 0, {{1e-4, 5}}},
      {"type 2 band cut out", 0, 5, 2, 2, 0, 0, {{0, 2 - 1e-4}, {2 + 1e-4, 5}}},
      {"type 5 at zero", -1, 2, 5, 0, 0, 0, {{-1, 0}, {0, 2}}},
      {"type 3 four children", 0, 5, 3, 2, 0, 0, {{0, 2 - 1e-4}, {2 - 1e-4, 2}, {2, 2 + 1e-4}, {2 + 1e-4, 5}}},
      {"type 4 three children", 0, 5, 4, 2, 0, 0, {{0, 2 - 1e-4}, {2 - 1e-4, 2 + 1e-4}, {2 + 1e-4, 5}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expect_ranges(split(c.l, c.u, c.type, c.p, c.mode, c.v), c.want);
  }
}

TEST(GopBranchSplit, ValuesOutsideTheRangeSplitAtTheMiddle) {
  struct Case {
    const char *name;
    double l, u;
    int type;
    double p;
    int mode;
    double v;
  };
  // Zero outside [1, 4], and 0.9 v of a negative v outside [v, u]: each would leave one
  // child empty and the other the whole box.
  for (const Case &c : {Case{"type 5 at zero outside", 1, 4, 5, 0, 0, 0},
                        Case{"type 3 at zero outside", 1, 4, 3, 0.5, 0, 0},
                        Case{"mode 4 negative value", -3, 5, 0, 0, 4, -1},
                        Case{"unknown point mode", 1, 4, 0, 0, 9, 0},
                        Case{"unknown kind", 1, 4, 7, 0, 0, 0}}) {
    SCOPED_TRACE(c.name);
    const std::vector<Range> got = split(c.l, c.u, c.type, c.p, c.mode, c.v);
    expect_ranges(got, {{c.l, 0.5 * (c.l + c.u)}, {0.5 * (c.l + c.u), c.u}});
  }
}

TEST(GopBranchSplit, ChildrenCoverTheBox) {
  for (int type : {0, 1, 3, 4})
    for (int mode : {0, 1, 2, 3, 4})
      for (double v : {-2.0, 0.0, 0.7, 3.0}) {
        SCOPED_TRACE(testing::Message() << type << " " << mode << " " << v);
        expect_cover(split(-2, 3, type, v, mode, v), -2, 3);
      }
}

TEST(GopBranchChoice, WidthAndRelativeWidth) {
  EnvModel e;
  InstModel im;
  im.nVars = 3;
  im.objective.var(0).var(1).op(EP_MULTIPLY).var(2).op(EP_MULTIPLY);
  im.lower = {0, 0, 1000};
  im.upper = {2, 5, 1010};
  ASSERT_EQ(im.load(e.model), 0);
  GopBoxPool *box = gop_boxpool_new(1, 3);
  GopBoxPool *root = gop_boxpool_new(1, 3);
  struct Case { std::vector<double> lo, up; int mode; int want; };
  for (const Case &c : {Case{{0, 0, 0}, {2, 5, 5}, 0, 1}, Case{{0, 0, 1000}, {3, 0, 1010}, 1, 0},
                        Case{{0, 0, 0}, {0, 0, 0}, 0, 0}}) {
    const std::vector<double> pt(3, 0.0);
    gop_box_init(box, 3, nullptr, nullptr, c.lo.data(), c.up.data(), pt.data(), nullptr, nullptr, nullptr);
    gop_box_init(root, 3, nullptr, nullptr, c.lo.data(), c.up.data(), pt.data(), nullptr, nullptr, nullptr);
    const int mask[3] = {1, 1, 1};
    int var = -5, type = 0;
    double point = 0;
    ASSERT_EQ(gop_select_branch_var(box, c.mode, root, nullptr, mask, e.model, e.model, nullptr, &var, &type,
                                    &point, 0, 0, 0, 1e30),
              0);
    EXPECT_EQ(var, c.want) << "mode " << c.mode;
  }
  gop_boxpool_free(box);
  gop_boxpool_free(root);
}
