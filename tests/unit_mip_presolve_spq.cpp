// The closing quadratic pass on hand-built working copies: which column singletons of
// bilinear objective terms are taken out through their equality rows, the terms and
// costs that take their place, and the merge of those terms into the reduced model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/queries.h"
#include "presolve/mip/nonlinear_data.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

struct Terms {
  std::vector<int> row, c1, c2;
  std::vector<double> q;
};

// x_j (column 0) in x_j + 2 x_p - x_q = 4 (p = 1, q = 2 on [0, 5]); the objective
// term w x_j x_p, a diagonal 4 x_q^2 / 2 and the given extra terms.
struct SpqModel {
  const char *name;
  double w;
  int sense;
  const char *types;
  double lj, uj;
  std::vector<double> row2;  // a second row over the three columns (empty: none)
  Terms extra;
  bool substituted;
};

Terms terms_of(const SpqModel &k) {
  Terms t{{-1, -1}, {0, 2}, {1, 2}, {k.w, 4.0}};
  for (size_t i = 0; i < k.extra.row.size(); ++i) {
    t.row.push_back(k.extra.row[i]), t.c1.push_back(k.extra.c1[i]);
    t.c2.push_back(k.extra.c2[i]), t.q.push_back(k.extra.q[i]);
  }
  return t;
}

kxtest::DenseLp spq_lp(const SpqModel &k) {
  std::vector<std::vector<double>> a = {{1, 2, -1}};
  std::string rt = "E";
  std::vector<double> b = {4};
  if (!k.row2.empty()) a.push_back(k.row2), rt += "L", b.push_back(20);
  kxtest::DenseLp lp = make({0.5, 1, 1}, a, b, rt.c_str(), {k.lj, 0, 0}, {k.uj, 5, 5});
  lp.sense = k.sense;
  return lp;
}

}  // namespace

TEST(UnitMipPresolveSpq, SingletonsOfBilinearTerms) {
  const double inf = 1e30;
  const std::vector<SpqModel> cases = {
      // -(2 * 1) * 3 * 1 < 0: the square term of x_p would be concave.
      {"convexity test fails", 3.0, KX_MIN, "CCC", -inf, inf, {}, {}, false},
      {"free singleton, convex square term", -3.0, KX_MIN, "CCC", -inf, inf, {}, {}, true},
      {"maximising turns the test round", 3.0, KX_MAX, "CCC", -inf, inf, {}, {}, true},
      // x_j = 4 - 2 x_p + x_q spans [-6, 9].
      {"bounds the row implies", -3.0, KX_MIN, "CCC", -6, 9, {}, {}, true},
      {"a lower bound the row does not imply", -3.0, KX_MIN, "CCC", 0, 9, {}, {}, false},
      {"an integer singleton", -3.0, KX_MIN, "ICC", -6, 9, {}, {}, false},
      {"a second row", -3.0, KX_MIN, "CCC", -inf, inf, {1, 1, 1}, {}, false},
      {"a diagonal term of x_j too", -3.0, KX_MIN, "CCC", -inf, inf, {}, {{-1}, {0}, {0}, {2.0}}, false},
      {"x_j in a quadratic row", -3.0, KX_MIN, "CCC", -inf, inf, {0, 1, 0}, {{1}, {0}, {0}, {1.0}}, false},
  };
  for (const SpqModel &k : cases) {
    SCOPED_TRACE(k.name);
    const Terms t = terms_of(k);
    Work w(spq_lp(k), k.types, [&t](KXmodel m) {
      ASSERT_EQ(KXloadQCData(m, static_cast<int>(t.row.size()), t.row.data(), t.c1.data(), t.c2.data(),
                             t.q.data()),
                0);
    });
    QuadTermList list;
    const double c0 = w.ctx.lp->objConstant;
    const int nvars = w.counts.nvars, ncons = w.counts.ncons;
    ASSERT_EQ(mpre_pass_spq(&w.ctx, w.md.m, &w.counts, &list), k.substituted ? MPRE_REDUCED : MPRE_NONE);
    if (!k.substituted) {
      EXPECT_EQ(list.count, 0);
      EXPECT_GE(w.ctx.colCount[0], 0);
      continue;
    }
    // w_j = w / a_j: x_p's cost grows by b w_j, the terms are (p, p) with -2 a_p w_j and
    // (p, q) with -a_q w_j; x_j's cost 0.5 moves to the others and b 0.5 to the constant.
    const double wj = k.w;
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_EQ(w.counts.nvars, nvars - 1);
    EXPECT_EQ(w.counts.ncons, ncons - 1);
    EXPECT_DOUBLE_EQ(w.ctx.cost[1], 1 + 4 * wj - 0.5 * 2);
    EXPECT_DOUBLE_EQ(w.ctx.cost[2], 1 + 0.5);
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant - c0, 4 * 0.5);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.first[0], 1);
    EXPECT_EQ(list.second[0], 1);
    EXPECT_DOUBLE_EQ(list.value[0], -2 * 2 * wj);
    EXPECT_EQ(list.first[1], 1);
    EXPECT_EQ(list.second[1], 2);
    EXPECT_DOUBLE_EQ(list.value[1], -(-1) * wj);
    EXPECT_EQ(list.substituted[0], 1);
    EXPECT_EQ(list.substituted[1], 0);
    // x_j comes back from its row: 4 - 2 * 1 + 3 = 5 at x_p = 1, x_q = 3.
    const std::vector<double> point = {0, 1, 3};
    std::vector<double> out(3, 0.0);
    int error = 0;
    mpre_postsolve_mip(&w.rec, w.md.m, out.data(), point.data(), &error);
    EXPECT_EQ(error, 0);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
  }
}

TEST(UnitMipPresolveSpq, TermsOfEarlierCallsMerge) {
  // A list with (p, p) 5 and (q, q) 1 from an earlier call: the new (p, p) 12 adds into
  // the first, (p, q) -3 joins p's group, and a pair summing to 0 goes.
  const SpqModel k{"", -3.0, KX_MIN, "CCC", -1e30, 1e30, {}, {}, true};
  const Terms t = terms_of(k);
  Work w(spq_lp(k), "CCC", [&t](KXmodel m) {
    ASSERT_EQ(KXloadQCData(m, 2, t.row.data(), t.c1.data(), t.c2.data(), t.q.data()), 0);
  });
  QuadTermList list;
  list.capacity = list.count = 3;
  list.substituted.assign(2 * w.ctx.n, 0);
  list.first = {1, 2, 1, 0}, list.second = {1, 2, 2, 0}, list.value = {5, 1, 3, 0};
  ASSERT_EQ(mpre_pass_spq(&w.ctx, w.md.m, &w.counts, &list), MPRE_REDUCED);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.first[0], 1);
  EXPECT_EQ(list.second[0], 1);
  EXPECT_DOUBLE_EQ(list.value[0], 17.0);
  EXPECT_EQ(list.first[1], 2);
  EXPECT_EQ(list.second[1], 2);
  EXPECT_DOUBLE_EQ(list.value[1], 1.0);
}

TEST(UnitMipPresolveSpq, ListTermsMergeIntoTheReducedTerms) {
  Work w(make({1, 1, 1, 1}, {{1, 1, 1, 1}}, {10}, "L", {0, 0, 0, 0}, {5, 5, 5, 5}), "CCCC");
  // Column 1 went: the reduced columns of 0, 2, 3 are 0, 1, 2.
  w.ctx.colCount[1] = -1;
  const std::vector<int> redIndex = {0, -1, 1, 2};
  auto reduced = [] {
    MpreReducedQuad q;
    q.row = {-1, -1, 0}, q.col1 = {0, 1, 1}, q.col2 = {0, 0, 1}, q.value = {2, 1, 4};
    return q;
  };
  QuadTermList list;
  list.count = 3;
  list.first = {0, 2, 2}, list.second = {2, 3, 2}, list.value = {3, -1, 0.5};
  MpreReducedQuad out = reduced();
  ASSERT_EQ(mpre_merge_extra_qterms(&w.ctx, list, redIndex, &out), 1);
  // (0, 1) was held as (1, 0): 1 + 3; (1, 2) and (1, 1) are new objective terms, ahead
  // of the row term.
  EXPECT_EQ(out.row, (std::vector<int>{-1, -1, -1, -1, 0}));
  EXPECT_EQ(out.col1, (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_EQ(out.col2, (std::vector<int>{0, 0, 2, 1, 1}));
  EXPECT_EQ(out.value, (std::vector<double>{2, 4, -1, 0.5, 4}));
  // A list term on a removed column merges nothing.
  list.first[1] = 1;
  out = reduced();
  EXPECT_EQ(mpre_merge_extra_qterms(&w.ctx, list, redIndex, &out), 0);
  EXPECT_EQ(out.value, reduced().value);
  // The terms of a column the pass took out are left to the list.
  QcTermList terms;
  terms.row = {-1, -1}, terms.col1 = {0, 1}, terms.col2 = {1, 1}, terms.value = {2, 3};
  w.ctx.lb[1] = w.ctx.ub[1] = 2;
  std::vector<int> marks(8, 0);
  marks[1] = 1;
  const double cost0 = w.ctx.cost[0], c0 = w.ctx.lp->objConstant;
  ASSERT_EQ(mpre_reduce_qterms(&w.ctx, terms, {0}, redIndex, &out, &marks), 0);
  EXPECT_TRUE(out.row.empty());
  EXPECT_EQ(w.ctx.cost[0], cost0);
  EXPECT_EQ(w.ctx.lp->objConstant, c0);
}
