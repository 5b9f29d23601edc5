// Quadratic terms and cones of the reduced MIP model on hand-built working copies: the
// terms on fixed columns turned into constants, costs, right-hand sides and linear
// entries, and the cone pass against the members that presolve fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/queries.h"
#include "presolve/mip/nonlinear_data.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

// Three columns x0, x1, x2 on [0, 5] in two rows; the columns in fixed are removed at
// the given values.
struct Fixed {
  int col;
  double value;
};
void fix(Work &w, const std::vector<Fixed> &fixed) {
  for (const Fixed &f : fixed) {
    w.ctx.lb[f.col] = w.ctx.ub[f.col] = f.value;
    w.ctx.colCount[f.col] = -1;
  }
}

}  // namespace

TEST(UnitMipPresolveQp, TermsOnFixedColumns) {
  struct Case {
    const char *name;
    int row, i, j;
    double q;
    std::vector<Fixed> fixed;
    bool kept;          // the term stays, renumbered
    double constant;    // added to the objective constant
    double cost1;       // added to the cost of x1
    double rhs0;        // change of row 0's right-hand side
    double linear;      // value of a linear entry on x1 in row 0 (0: none)
  };
  const std::vector<Case> cases = {
      {"both columns survive", -1, 0, 1, 3.0, {}, true, 0, 0, 0, 0},
      {"x0 fixed at 2 in x0 x1", -1, 0, 1, 3.0, {{0, 2}}, false, 0, 6.0, 0, 0},
      {"x0 fixed at 2 as the second column", -1, 1, 0, 3.0, {{0, 2}}, false, 0, 6.0, 0, 0},
      {"diagonal fixed at 3 in the objective", -1, 0, 0, 2.0, {{0, 3}}, false, 9.0, 0, 0, 0},
      {"diagonal fixed at 3 in a row", 0, 0, 0, 2.0, {{0, 3}}, false, 0, 0, -9.0, 0},
      {"both fixed in a row", 0, 0, 2, 1.5, {{0, 2}, {2, 4}}, false, 0, 0, -12.0, 0},
      {"one fixed in a row: a linear entry", 0, 0, 1, 1.5, {{0, 2}}, false, 0, 0, 0, 3.0},
      {"fixed part below the zero tolerance", 0, 0, 1, 1e-12, {{0, 0.5}}, false, 0, 0, 0, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({1, 1, 1}, {{1, 1, 1}, {1, 0, 1}}, {10, 8}, "LL", {0, 0, 0}, {5, 5, 5}), "CCC");
    fix(w, k.fixed);
    std::vector<int> rowMap = {0, 1}, redIndex(w.ctx.n, -1);
    int nR = 0;
    for (int j = 0; j < w.ctx.n; ++j)
      if (w.ctx.colCount[j] >= 0) redIndex[j] = nR++;
    QcTermList terms;
    terms.row = {k.row}, terms.col1 = {k.i}, terms.col2 = {k.j}, terms.value = {k.q};
    const double c0 = w.ctx.lp->objConstant, cost1 = w.ctx.cost[1], b0 = w.ctx.rhs[0];
    MpreReducedQuad out;
    ASSERT_EQ(mpre_reduce_qterms(&w.ctx, terms, rowMap, redIndex, &out), 0);
    ASSERT_EQ(out.row.size(), k.kept ? 1u : 0u);
    if (k.kept) {
      EXPECT_EQ(out.row[0], k.row);
      EXPECT_EQ(out.col1[0], redIndex[k.i]);
      EXPECT_EQ(out.col2[0], redIndex[k.j]);
      EXPECT_EQ(out.value[0], k.q);
    }
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant - c0, k.constant);
    EXPECT_DOUBLE_EQ(w.ctx.cost[1] - cost1, k.cost1);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0] - b0, k.rhs0);
    ASSERT_EQ(out.linear.size(), k.linear != 0.0 ? 1u : 0u);
    if (k.linear != 0.0) {
      EXPECT_EQ(out.linear[0].row, 0);
      EXPECT_EQ(out.linear[0].col, 1);
      EXPECT_DOUBLE_EQ(out.linear[0].value, k.linear);
    }
  }
  {
    // A term of a removed row whose columns both survive has no place in the reduced
    // model: the build fails rather than solve another model.
    Work w(make({1, 1, 1}, {{1, 1, 1}, {1, 0, 1}}, {10, 8}, "LL", {0, 0, 0}, {5, 5, 5}), "CCC");
    QcTermList terms;
    terms.row = {1}, terms.col1 = {0}, terms.col2 = {1}, terms.value = {1.0};
    MpreReducedQuad out;
    EXPECT_EQ(mpre_reduce_qterms(&w.ctx, terms, {0, -1}, {0, 1, 2}, &out), KXERR_INTERNAL_ERROR);
  }
}

TEST(UnitMipPresolveCones, ConesAgainstTheirFixedMembers) {
  struct Case {
    const char *name;
    char type;
    std::vector<Fixed> fixed;  // of the members x0 (head), x1, x2, x3
    std::vector<double> lower;  // bounds of the four columns before the fixings
    int result;
    int status;                 // of the cone
    std::vector<int> live;      // the live count of each column after the pass
    double upper1;              // x1's upper bound after the pass
  };
  const std::vector<Case> cases = {
      {"head 3, members 2, 2, 0: met and dropped", 'Q', {{0, 3}, {1, 2}, {2, 2}, {3, 0}}, {0, -5, -5, -5},
       MPRE_REDUCED, -1, {-1, -1, -1, -1}, 2},
      {"head 3, members 2, 3, 0: infeasible", 'Q', {{0, 3}, {1, 2}, {2, 3}, {3, 0}}, {0, -5, -5, -5},
       MPRE_INFEASIBLE, 0, {}, 0},
      {"head fixed at 0: the free members go to 0", 'Q', {{0, 0}}, {0, -5, -5, -5}, MPRE_REDUCED, -1,
       {-1, -1, -1, -1}, 0},
      {"head fixed at 0, a member on [1, 5]: infeasible", 'Q', {{0, 0}}, {0, 1, -5, -5}, MPRE_INFEASIBLE, 0, {}, 0},
      {"head 2 and a member at 0 fixed: the head comes back", 'Q', {{0, 2}, {3, 0}}, {0, -5, -5, -5},
       MPRE_REDUCED, 0, {0, 1, 1, -1}, 5},
      {"rotated, both heads fixed: both come back", 'R', {{0, 2}, {1, 3}}, {0, 0, -5, -5}, MPRE_REDUCED, 0,
       {0, 0, 1, 1}, 3},
      {"rotated, one head at 0: the other head stays free above 0", 'R', {{0, 0}}, {0, -5, -5, -5}, MPRE_REDUCED,
       -1, {-1, 1, -1, -1}, 5},
      {"nothing fixed", 'Q', {}, {0, -5, -5, -5}, MPRE_NONE, 0, {1, 1, 1, 1}, 5},
      // A head fixed below 0 is outside the cone whatever the free members do.
      {"head fixed at -2, members free: infeasible", 'Q', {{0, -2}}, {-5, -5, -5, -5}, MPRE_INFEASIBLE, 0, {}, 0},
      {"rotated, heads -21 and 0: infeasible", 'R', {{0, -21}, {1, 0}}, {-50, 0, -5, -5}, MPRE_INFEASIBLE, 0, {},
       0},
      {"rotated, one head at -1: infeasible", 'R', {{0, -1}}, {-5, 0, -5, -5}, MPRE_INFEASIBLE, 0, {}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({1, 1, 1, 1}, {{1, 1, 1, 1}}, {10}, "L", k.lower, {5, 5, 5, 5}), "CCCC");
    const int beg[] = {0, 4}, cols[] = {0, 1, 2, 3};
    const char type[] = {k.type, 0};
    ASSERT_EQ(KXloadConeData(w.md.m, 1, type, beg, cols), 0);
    fix(w, k.fixed);
    std::vector<int> status;
    ASSERT_EQ(mpre_pass_spc(&w.ctx, w.md.m, &w.counts, &status), k.result);
    if (k.result == MPRE_INFEASIBLE) continue;
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], k.status);
    for (int j = 0; j < 4; ++j) {
      SCOPED_TRACE("column " + std::to_string(j));
      EXPECT_EQ(w.ctx.colCount[j] < 0 ? -1 : w.ctx.colCount[j], k.live[j]);
      if (w.ctx.colCount[j] == 0) {
        // Back at its value with cost 0: the cost is in the objective constant.
        EXPECT_EQ(w.ctx.cost[j], 0.0);
        EXPECT_EQ(w.ctx.lb[j], w.ctx.ub[j]);
      }
    }
    EXPECT_EQ(w.ctx.ub[1], k.upper1);
    if (w.ctx.colCount[1] > 0 && k.type == 'R') {
      EXPECT_EQ(w.ctx.lb[1], 0.0);
    }
  }
}

TEST(UnitMipPresolveQp, CoreReductionsLeaveQuadraticRowsAlone) {
  // x0 + x1 - x1^2 <= 1 holds at x0 = 3, x1 = 2, though its linear part would cap x0 at
  // 1; x0^2 <= 4 has no linear entry but is no empty row.  x0, x1 integer in [0, 3].
  const int row[] = {0, 1}, c1[] = {1, 0}, c2[] = {1, 0};
  const double q[] = {-2, 2};
  Work w(make({-1, 0}, {{1, 1}, {0, 0}}, {1, 4}, "LL", {0, 0}, {3, 3}), "II", [&](KXmodel m) {
    ASSERT_EQ(KXloadQCData(m, 2, row, c1, c2, q), 0);
  });
  ASSERT_GE(mpre_core_reductions(&w.ctx, &w.counts), 0);
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
  EXPECT_EQ(w.ctx.ub[0], 3.0);
  EXPECT_EQ(w.ctx.ub[1], 3.0);
}
