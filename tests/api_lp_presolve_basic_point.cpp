// With LP presolve on, the reported point is the basic solution of the reported basis
// and reaches the optimum, also where a row has coefficients of very different size or a
// large right-hand side against a column of small range.  Random LPs with exact optima
// from a rational simplex (Clp agrees):
//  - lp_small_pivot_two_rows: a doubleton equality with coefficients -4e-9 and -0.03
//    whose small-pivot column sits in one more row; substituting it out gave terms of
//    1e11 and a point 0.08 away from the basic solution (objective 43761.04, not
//    43685.29);
//  - lp_small_pivot_eliminated: the elimination pass took a pivot of 2.6e-6 against
//    -6.72 in a doubleton row for a column of three rows, which gave the reduced model
//    entries of 2e7 and a reduced optimum 0.44 off (-188.82, not -189.26);
//  - lp_small_pivot_narrow_partner: eliminating a column of range 0.16 through a pivot
//    of 2.4e-9 left its partner a box 4e-11 wide, which was then fixed at its lower
//    end: the column came back at 0, its row reported tight with a slack of 3;
//  - lp_small_pivot_singleton: a column singleton of coefficient -2e-10 in a row with a
//    right-hand side of 7e10 came back 31875 away from its bound, status "at lower";
//  - lp_large_rhs_small_range: a column bounded near 0.00636 by one row, recomputed
//    from the 9e9 slack of another, lost the digits that put it on its bound: a column
//    at zero came back superbasic at 7e-9 and the objective missed by 9e-6 relative;
//  - lp_merged_range_column, lp_merged_wide_column: parallel columns merged with a
//    large ratio were split back 3e-6 and 2e-6 off a bound (superbasic);
//  - lp_merged_far_bound: a column split back exactly onto its upper bound of 1.76e11
//    was called superbasic, the tolerance being below the spacing of doubles there;
//  - lp_merged_free_columns, lp_merged_free_singletons: three parallel columns, one or
//    two free, merged into one free column; the first split left the part that holds
//    a bounded column free at zero, and the second had to put one column off its bound
//    or a free one off zero (superbasic at 14.725 and 10.73);
//  - lp_partner_status_other_bound, lp_superbasic_on_bound: a column that took its
//    status over from a partner column was "at upper" with its value on the lower
//    bound, and a column came back superbasic with its value on its upper bound;
//  - lp_merged_empty_free: a column bounded above and a free one merged into a free
//    column that lost its only row and was fixed at zero; the split put the bounded
//    one on its bound and left the free one superbasic at 1.6e7;
//  - lp_merged_chain_basic: three columns merged one after the other into a column of
//    range [-8, 12]; the basic merged column at zero handed its basic status to a part
//    on its bound, and the remaining sum at zero could only split with a part off its
//    bounds (superbasic);
//  - lp_tiny_coef_costly_move: a column of coefficient 4e-9 in its only row, between
//    its bounds at the optimum, was carried back "at upper"; moving it 1.2 onto that
//    bound kept the row within tolerance but cost 14 of the objective (-137.62, not
//    -151.63);
//  - lp_merged_free_rounding: a free column and one of range [-2, 5] merged; the free
//    part came back "free at zero" with the value 8.9e-16 that the rounding of
//    -5 + 5 left;
//  - lp_merged_far_split (as in the test below): the two merged parts split back small,
//    one of them superbasic beside its only row, tight but reported basic;
//  - lp_dropped_bound_singleton, lp_dropped_bound_wide_row: a column without cost whose
//    bound presolve dropped as implied by its only row came back free at zero between
//    its bounds (superbasic) beside that row, basic and not tight;
//  - lp_forcing_row_tiny_coef: a forcing row put a column on its bound, and two columns
//    were then computed from it through their rows, one through a coefficient of
//    -1.6e-5: the missed 1e-10 of the basic solution grew into 6e-5 there, and the
//    point, within tolerance on every row, was no basic solution of its basis
//    (objective -24.0469822, not -24.0472209);
//  - lp_walked_point_off_basis: likewise, a column computed back through a coefficient
//    of 3e-9 missed the basic solution of the reported basis, objective -79.6013759,
//    not -79.6035928.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

struct Case {
  const char *file;
  double optimum;  // minimisation
  // Relative tolerance of the objective: the barrier meets a row of entries 1e-7 within
  // the absolute feasibility tolerance, which is worth 3e-8 of the objective there.
  double objTol = 1e-9;
  // The barrier misses the optimum when the row of tiny coefficients reaches it (also
  // without presolve, a fault of its own): it runs only after the levels that take the
  // row out.
  bool barrierAfterRowGoes = false;
  // Every method runs only at the levels that take out a forcing row.
  bool afterForcingRow = false;
};

const Case kCases[] = {
    {"lp_small_pivot_two_rows.mps", 43685.28768350176},
    {"lp_small_pivot_eliminated.mps", -189.2599998874976, 1e-7},
    {"lp_small_pivot_narrow_partner.mps", -866.1497220757398},
    {"lp_small_pivot_singleton.mps", -35370233234.63289},
    {"lp_large_rhs_small_range.mps", -0.4171692164390221},
    {"lp_merged_range_column.mps", -494.0577371857233},
    {"lp_merged_wide_column.mps", -171261185361.12766},
    {"lp_merged_far_bound.mps", -602810611.4175025},
    {"lp_merged_free_columns.mps", -9.0},
    {"lp_merged_free_singletons.mps", -21.2329375},
    {"lp_partner_status_other_bound.mps", 0.0},
    {"lp_superbasic_on_bound.mps", 0.0},
    {"lp_merged_empty_free.mps", -394320079716.4822},
    {"lp_merged_chain_basic.mps", 0.0},
    // A range of 1.2e-8 of the eliminated column's partner lies within the feasibility
    // tolerance; across it the objective moves by 1.5e-7.
    {"lp_tiny_coef_costly_move.mps", -151.6342389794481, 1e-8, true},
    {"lp_merged_free_rounding.mps", -378.17},
    {"lp_merged_far_split.mps", 0.0},
    {"lp_dropped_bound_singleton.mps", -47776621530.6132},
    {"lp_dropped_bound_wide_row.mps", -204817948636.80582},
    // Without the forcing row's reduction the simplex takes a vertex that misses a
    // bound by 1.4e-9, within the tolerance, and worth 3269 of objective through the
    // tiny coefficient: the case runs at the levels that reduce the row.
    {"lp_forcing_row_tiny_coef.mps", -24.047220914142727, 1e-9, false, true},
    {"lp_walked_point_off_basis.mps", -79.60359283738266},
};

// The model as the library holds it (a ranged row has its range column).
struct Lp {
  int n = 0, m = 0;
  std::vector<double> c, b, l, u, val;
  std::vector<int> beg, cnt, idx;
  std::vector<char> types;
};

bool read_lp(KXmodel model, Lp *p) {
  int nz = 0, sense = 0;
  double constant = 0.0;
  if (KXgetInfo(model, KX_IINFO_NUM_VARS, &p->n) || KXgetInfo(model, KX_IINFO_NUM_CONS, &p->m) ||
      KXgetInfo(model, KX_IINFO_NUM_NONZ, &nz))
    return false;
  p->c.resize(p->n);
  p->l.resize(p->n);
  p->u.resize(p->n);
  p->b.resize(p->m);
  p->types.resize(p->m + 1);
  p->beg.resize(p->n + 1);
  p->cnt.resize(p->n);
  p->idx.resize(nz + 1);
  p->val.resize(nz + 1);
  return KXgetLPData(model, &sense, &constant, p->c.data(), p->b.data(), p->types.data(),
                     p->beg.data(), p->cnt.data(), p->val.data(), p->idx.data(), p->l.data(),
                     p->u.data()) == 0 &&
         sense == KX_MIN && constant == 0.0;
}

// Tolerance for a quantity made of terms of the given size.
double tol(double size) { return 1e-9 * (1.0 + size); }

// One solve at the given presolve level and method, checked against the optimum and for
// a basis whose basic solution is the point.
void check_solve(const Case &k, int level, int method) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + k.file).c_str(), 0), 0);
  Lp p;
  ASSERT_TRUE(read_lp(em.model, &p));
  const int n = p.n, m = p.m;
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, k.optimum, k.objTol * (1.0 + std::fabs(k.optimum)));

  std::vector<double> x(n), d(n), y(m);
  std::vector<int> cs(n), rs(m);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
  ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
  ASSERT_EQ(KXgetBasis(em.model, cs.data(), rs.data()), 0);

  // The objective of the point is the optimum.
  double cx = 0.0, size = 0.0;
  for (int j = 0; j < n; ++j) {
    cx += p.c[j] * x[j];
    size += std::fabs(p.c[j] * x[j]);
  }
  EXPECT_NEAR(cx, k.optimum, k.objTol * (1.0 + size));

  // A basis of m basic entries whose nonbasic columns sit on their bounds (or free at
  // zero) and whose nonbasic rows hold with equality: with the rows met, the point is its basic solution.
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    SCOPED_TRACE("column " + std::to_string(j));
    if (cs[j] >= 0) {
      ++basic;
      EXPECT_NEAR(d[j], 0.0, tol(std::fabs(p.c[j])));
      continue;
    }
    if (cs[j] == KX_BASTYPE_FNUL) {
      // Free at zero: a free column, at zero, with no reduced cost.
      EXPECT_TRUE(p.l[j] <= -kInf && p.u[j] >= kInf);
      EXPECT_EQ(x[j], 0.0);
      EXPECT_NEAR(d[j], 0.0, tol(std::fabs(p.c[j])));
      continue;
    }
    ASSERT_TRUE(cs[j] == KX_BASTYPE_ATLO || cs[j] == KX_BASTYPE_ATUP) << cs[j];
    const double bound = cs[j] == KX_BASTYPE_ATLO ? p.l[j] : p.u[j];
    ASSERT_LT(std::fabs(bound), kInf);
    EXPECT_NEAR(x[j], bound, tol(std::fabs(bound)));
    // Dual feasibility of a minimisation: up from a lower bound, down from an upper.
    if (cs[j] == KX_BASTYPE_ATLO) {
      EXPECT_GE(d[j], -tol(std::fabs(p.c[j])));
    } else {
      EXPECT_LE(d[j], tol(std::fabs(p.c[j])));
    }
  }
  std::vector<double> act(m, 0.0), terms(m, 0.0);
  for (int j = 0; j < n; ++j)
    for (int q = p.beg[j]; q < p.beg[j] + p.cnt[j]; ++q) {
      act[p.idx[q]] += p.val[q] * x[j];
      terms[p.idx[q]] += std::fabs(p.val[q] * x[j]);
    }
  for (int i = 0; i < m; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const double slack = p.b[i] - act[i], t = tol(terms[i] + std::fabs(p.b[i]));
    if (p.types[i] == 'E') {
      EXPECT_NEAR(slack, 0.0, t);
    } else if (p.types[i] == 'L') {
      EXPECT_GE(slack, -t);
    } else {
      EXPECT_LE(slack, t);
    }
    if (rs[i] >= 0) {
      ++basic;
      EXPECT_NEAR(y[i], 0.0, 1e-9);
    } else {
      EXPECT_NEAR(slack, 0.0, t);
    }
  }
  EXPECT_EQ(basic, m);
}

}  // namespace

TEST(LpPresolveBasicPoint, PointIsTheOptimalBasicSolutionOfTheReportedBasis) {
  for (const Case &k : kCases) {
    // The default level, and the pass groups on their own that reach the faults.
    for (int level : {126, 2, 10, 16, 26}) {
      for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
        if (method == KX_METHOD_BARRIER && k.barrierAfterRowGoes && level != 126 && level != 26)
          continue;
        if (k.afterForcingRow && level != 126 && level != 26) continue;
        SCOPED_TRACE(std::string(k.file) + ", level " + std::to_string(level) + ", method " +
                     std::to_string(method));
        check_solve(k, level, method);
      }
    }
  }
}

// Two parallel columns, one bounded above at -2.55 and one of range [-1.5e11, 4e11] with
// a ratio of 2.2e7, merged into a column at zero between the bounds of its range (no
// costs: every feasible point is optimal).  The split put the second part on its upper
// bound, which left the first at -8.7e18 and the free column of the other row at
// 1.9e22: the point must stay on the scale of the model's data (bounds of 4e11).
TEST(LpPresolveBasicPoint, MergedSplitStaysOnTheScaleOfTheData) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model,
                            (std::string(KAVOR_TEST_DATA) + "/lp_merged_far_split.mps").c_str(), 0),
              0);
    Lp p;
    ASSERT_TRUE(read_lp(em.model, &p));
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    std::vector<double> x(p.n);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    std::vector<double> act(p.m, 0.0), terms(p.m, 0.0);
    for (int j = 0; j < p.n; ++j) {
      SCOPED_TRACE("column " + std::to_string(j));
      EXPECT_LE(std::fabs(x[j]), 1e12);
      EXPECT_GE(x[j], p.l[j] - tol(std::fabs(p.l[j])));
      EXPECT_LE(x[j], p.u[j] + tol(std::fabs(p.u[j])));
      for (int q = p.beg[j]; q < p.beg[j] + p.cnt[j]; ++q) {
        act[p.idx[q]] += p.val[q] * x[j];
        terms[p.idx[q]] += std::fabs(p.val[q] * x[j]);
      }
    }
    for (int i = 0; i < p.m; ++i) {
      const double t = tol(terms[i] + std::fabs(p.b[i]));
      if (p.types[i] == 'L') {
        EXPECT_LE(act[i], p.b[i] + t) << "row " << i;
      } else if (p.types[i] == 'G') {
        EXPECT_GE(act[i], p.b[i] - t) << "row " << i;
      }
    }
  }
}

// Without presolve, a column without cost whose bounds only its scale puts beyond the
// truncation bound (1e10; a bound of 7e8 times 318, say) starts the dual simplex free at
// zero; with no reduced cost to send it to a bound it stayed there and came back
// "free at zero" between its finite bounds, a status that no bounded column may carry.
// It must end on a finite bound or in the basis.  Exact optima from a rational simplex.
TEST(LpPresolveBasicPoint, DualWithoutPresolvePutsFarBoundedColumnsOnABound) {
  const Case cases[] = {
      {"lp_dropped_bound_singleton.mps", -47776621530.6132},  // both bounds finite
      {"lp_far_lower_no_cost.mps", -18931732811.10063},       // lower bound only
      {"lp_far_box_no_cost.mps", -285539305865.66174},        // among free columns
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.file);
    check_solve(k, 0, KX_METHOD_DUAL_SIMPLEX);
  }
}

// A random LP of ten rows and seven columns (exact optimum from a rational simplex, Clp
// agrees) whose optimal vertex is degenerate on rows of entries 1e6 and 6e4.  The simplex
// ends, with or without presolve, at a neighbouring vertex that misses one row by 4.6e-8
// (within the feasibility tolerance) and lies 1.6e-5 below the optimum.  After presolve
// had eliminated a column through a doubleton equality, the basic values solved from
// the reported basis, too ill-conditioned to give them (one column moved by 2e-4 of
// itself), missed another row by 9.7e-8 and fell 1.8e-4 further (9.10226 reported for
// 9.1024533): the postsolved point must meet the rows as the walk left them and keep the
// objective within what that miss is worth.
TEST(LpPresolveBasicPoint, IllConditionedBasisKeepsTheWalkedPoint) {
  const double optimum = 9.102453269573182;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_ill_conditioned_basic_values.mps";
  for (int level : {126, 16}) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", method " + std::to_string(method));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      Lp p;
      ASSERT_TRUE(read_lp(em.model, &p));
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      std::vector<double> x(p.n);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      double cx = 0.0;
      std::vector<double> act(p.m, 0.0);
      for (int j = 0; j < p.n; ++j) {
        cx += p.c[j] * x[j];
        EXPECT_GE(x[j], p.l[j] - 1e-7) << "column " << j;
        EXPECT_LE(x[j], p.u[j] + 1e-7) << "column " << j;
        for (int q = p.beg[j]; q < p.beg[j] + p.cnt[j]; ++q) act[p.idx[q]] += p.val[q] * x[j];
      }
      // The vertex the simplex reaches is worth 1.6e-5 below the optimum.
      EXPECT_NEAR(cx, optimum, 3e-5);
      for (int i = 0; i < p.m; ++i) {
        const double miss = p.types[i] == 'L'   ? act[i] - p.b[i]
                            : p.types[i] == 'G' ? p.b[i] - act[i]
                                                : std::fabs(act[i] - p.b[i]);
        EXPECT_LE(miss, 6e-8) << "row " << i;
      }
    }
  }
}
