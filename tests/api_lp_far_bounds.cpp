// LPs whose columns have finite bounds far beyond the truncation bound of the dual
// simplex (1e15), such as 1e20, solved by each simplex method with and without
// presolve.  The primal method once held the value of a basic column measured from
// such a bound (a mirrored upper bound of 1e20 among them), which lost a value of a
// few units, so the point it called optimal missed its rows; the dual method once
// took such a bound for an infinite one, calling a model with its optimum on the
// bound infeasible or unbounded, left a column with a cost below its tolerance free
// at zero between two such bounds, and on a second solve from the kept basis it freed a
// column the first solve had left on such a bound, which lost c_j times 1e20 from the
// objective; the primal method once ended with a column on such a bound while its
// reduced cost, within the tolerance, named the other side, and called a model
// unbounded whose optimum lay more than 1e30 away on a bound of 9.9e29; the dual
// method once took a row whose activity such bounds carry beyond the infinity 1e30 for
// one above its infinite bound, and ended on it with an error.  Every answer here is checked on the model as given: the point meets the
// rows and bounds, and the duals prove the objective optimal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using kxtest::DenseLp;
using kxtest::LpSolution;

struct FarCase {
  const char *name;
  DenseLp lp;
  double optimum;
  std::vector<double> x;  // the optimal point (unique in each case)
};

constexpr double kInf = 1e30;

// min x0 with x0 - x1 <= 1, x0 + x1 = 0, x0 >= -L, x1 free: the optimum is x0 = -L
// (the primal's ratio test once stopped at 1e30, and the elimination pass once took a
// bound of 1e28 for none).
FarCase equality_row_far_lower(double L, const char *name) {
  FarCase c{name, {}, -L, {-L, L}};
  c.lp.c = {1.0, 0.0};
  c.lp.l = {-L, -kInf};
  c.lp.u = {kInf, kInf};
  c.lp.b = {1.0, 0.0};
  c.lp.types = "LE";
  c.lp.a = {{1.0, -1.0}, {1.0, 1.0}};
  return c;
}

// min -x1 with 2 x0 + x1 = 0, x0 >= -9.9e29, x1 free: x1 = 1.98e30, beyond 1e30.
FarCase doubleton_beyond_infinity(const char *name) {
  FarCase c{name, {}, -1.98e30, {-9.9e29, 1.98e30}};
  c.lp.c = {0.0, -1.0};
  c.lp.l = {-9.9e29, -kInf};
  c.lp.u = {kInf, kInf};
  c.lp.b = {0.0};
  c.lp.types = "E";
  c.lp.a = {{2.0, 1.0}};
  return c;
}

// min x0 with x0 <= -1, x0 + x1 + x2 >= 0, x1 = x2, |x1| <= 9.9e29: x0 = -1.98e30,
// beyond minus the infinity, with x1 and x2 on bounds 1.98e30 apart.
FarCase column_beyond_minus_infinity(const char *name) {
  FarCase c{name, {}, -1.98e30, {-1.98e30, 9.9e29, 9.9e29}};
  c.lp.c = {1.0, 0.0, 0.0};
  c.lp.l = {-kInf, -9.9e29, -kInf};
  c.lp.u = {kInf, 9.9e29, kInf};
  c.lp.b = {1.0, 0.0, 0.0};
  c.lp.types = "GGE";
  c.lp.a = {{-1.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {0.0, 1.0, -1.0}};
  return c;
}

std::vector<FarCase> far_cases() {
  std::vector<FarCase> cases;
  {
    // x has only the upper bound 1e20, which the simplex mirrors into a lower bound.
    FarCase c{"mirrored 1e20 bound in the basis", {}, 3.5, {2.5, 1.0}};
    c.lp.c = {1.0, 1.0};
    c.lp.l = {-kInf, 0.0};
    c.lp.u = {1e20, 1.0};
    c.lp.b = {3.5, 4.0};
    c.lp.types = "GL";
    c.lp.a = {{1.0, 1.0}, {2.0, -1.0}};
    cases.push_back(c);
  }
  {
    // The optimum puts x1 on its bound 1e20; x1 lies in no row.
    FarCase c{"optimum on a 1e20 bound", {}, 5.0 - 2e20 + 1e4, {5.0, 1e20, 1e4}};
    c.lp.c = {1.0, -2.0, 1.0};
    c.lp.l = {0.0, -1e20, -1e20};
    c.lp.u = {kInf, 1e20, 1e20};
    c.lp.b = {5.0, -4.0};
    c.lp.types = "GG";
    c.lp.a = {{1.0, 0.0, 0.0}, {-1.0, 0.0, 1e-4}};
    cases.push_back(c);
  }
  {
    // x0 has a cost far below the dual method's tolerance once the costs are scaled
    // by the one of 1e9; it starts free at zero and must still go to -1e20.
    FarCase c{"tiny cost of a column between bounds of 1e20", {}, -1e14 + 1e9, {-1e20, 1.0}};
    c.lp.c = {1e-6, 1e9};
    c.lp.l = {-1e20, 0.0};
    c.lp.u = {1e20, kInf};
    c.lp.b = {1.0, 1e6};
    c.lp.types = "GL";
    c.lp.a = {{0.0, 1.0}, {1.0, 1.0}};
    cases.push_back(c);
  }
  // The column with the tiny cost starts on its bound of 1e20, on the wrong side, and
  // a row holds it: its reduced cost, within the primal method's tolerance, is still
  // worth d_j times 2e20, and the optimum lies on the row.  In the second case the
  // column is mirrored.
  for (const double sign : {1.0, -1.0}) {
    FarCase c{sign > 0 ? "tiny cost held by a row, from the upper bound 1e20"
                       : "tiny cost held by a row, from the lower bound -1e20",
              {},
              1e9 - 0.999999,
              {-sign * 999999.0, 1.0}};
    c.lp.c = {sign * 1e-6, 1e9};
    c.lp.l = {-1e20, 0.0};
    c.lp.u = {1e20, kInf};
    c.lp.b = {1.0, 1e6};
    c.lp.types = "GL";
    c.lp.a = {{0.0, 1.0}, {-sign, 1.0}};
    cases.push_back(c);
  }
  // Both columns go to a finite bound just below the infinity 1e30, which carries the
  // activity of the first row beyond 1e30: its infinite side is still met, so the row's
  // logical stays basic and the optimum is the one on the bounds.
  for (const bool above : {true, false}) {
    const double big = above ? 9.9e29 : 6e29, s = above ? 1.0 : -1.0;
    FarCase c{above ? "row activity beyond the infinity from bounds of 9.9e29"
                    : "row activity below minus the infinity from bounds of 6e29",
              {},
              -2.0 * big,
              {big, big}};
    c.lp.c = {-1.0, -1.0};
    c.lp.l = {0.0, 0.0};
    c.lp.u = {big, big};
    c.lp.b = {above ? 0.0 : 5.0, 5.0};
    c.lp.types = above ? "GL" : "LL";
    c.lp.a = {{s, s}, {1.0, -1.0}};
    cases.push_back(c);
  }
  // The optimum lies more than 1e30 away from the start on the far side of a finite
  // bound of 9.9e29, or on a bound more than 1e30 above the lower one: the primal
  // method once cut its ratio test and its ranges at 1e30 and called these models
  // unbounded.
  cases.push_back(equality_row_far_lower(9.9e29, "step of 1.98e30 to the lower bound -9.9e29"));
  cases.push_back(doubleton_beyond_infinity("a free column carried to 1.98e30 by a bound of -9.9e29"));
  // x1 rises from zero to its upper bound 9.9e29, 1.98e30 above its lower one.
  cases.push_back(column_beyond_minus_infinity("a basic column between bounds 1.98e30 apart"));
  return cases;
}

// Largest miss of a row or a bound, relative to the size of its terms.
double relative_miss(const DenseLp &lp, const std::vector<double> &x) {
  double worst = kxtest::row_relative_miss(lp, x);
  for (int j = 0; j < lp.cols(); ++j) {
    const double l = lp.l[j], u = lp.u[j];
    // A bound at the infinity is no bound: a free column may end beyond 1e30.
    if (l > -kInf && x[j] < l) worst = std::fmax(worst, (l - x[j]) / (1.0 + std::fabs(l)));
    if (u < kInf && x[j] > u) worst = std::fmax(worst, (x[j] - u) / (1.0 + std::fabs(u)));
  }
  return worst;
}

// The bound that the duals y prove for a minimisation: b'y plus, per column, the
// least of d_j x_j over the column's bounds (d = c - A'y), however small d_j is
// beside a finite bound of 1e16, say; infinite when y has a wrong sign or a reduced
// cost beyond its rounding points at an infinite bound.
double dual_bound(const DenseLp &lp, const std::vector<double> &y) {
  double bound = 0.0;
  for (int i = 0; i < lp.rows(); ++i) {
    if ((lp.types[i] == 'G' && y[i] < -1e-9) || (lp.types[i] == 'L' && y[i] > 1e-9))
      return INFINITY;
    bound += lp.b[i] * y[i];
  }
  for (int j = 0; j < lp.cols(); ++j) {
    double d = lp.c[j], size = std::fabs(lp.c[j]);
    for (int i = 0; i < lp.rows(); ++i) {
      d -= lp.a[i][j] * y[i];
      size += std::fabs(lp.a[i][j] * y[i]);
    }
    const double at = d > 0.0 ? lp.l[j] : lp.u[j];
    if (std::fabs(at) >= kInf) {
      if (std::fabs(d) <= 1e-9 * (1.0 + size)) continue;
      return INFINITY;
    }
    bound += d * at;
  }
  return bound;
}

// The solution held by the model is the case's optimum: objective, point, rows and
// bounds met, and duals that prove the objective.
void expect_optimum(KXmodel model, const FarCase &c) {
  const LpSolution sol = kxtest::read_solution(model, c.lp);
  const double tol = 1e-9 * (1.0 + std::fabs(c.optimum));
  EXPECT_NEAR(sol.obj, c.optimum, tol);
  for (int j = 0; j < c.lp.cols(); ++j)
    EXPECT_NEAR(sol.x[j], c.x[j], 1e-9 * (1.0 + std::fabs(c.x[j]))) << "column " << j;
  EXPECT_LE(relative_miss(c.lp, sol.x), 1e-12);
  EXPECT_NEAR(dual_bound(c.lp, sol.y), c.optimum, tol);
}

// The primal, dual and automatic methods, each with presolve off and on, end at the
// case's optimum.
void expect_each_method_reaches(const FarCase &c) {
  for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    for (const bool presolve : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method) +
                   (presolve ? ", presolve" : ", no presolve"));
      EnvModel em;
      ASSERT_EQ(kxtest::load(em.model, c.lp), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      expect_optimum(em.model, c);
    }
  }
}

TEST(LpFarBounds, EachMethodReachesTheOptimumOnTheModelAsGiven) {
  for (const FarCase &c : far_cases()) expect_each_method_reaches(c);
}

// The bound of 1e16 lies beyond the truncation bound in the model's units but not
// once the column is scaled for its entry of 1e-3.  With the entry 1e-3 the tiny cost
// names the row, and the optimum leaves the bound; with -1e-3 the optimum lies on the
// bound 1e16.  The dual method once started such a column on its other bound, where
// its reduced cost, below the tolerance, left it.
TEST(LpFarBounds, EachMethodSeesAFarBoundOfAScaledColumn) {
  for (const double entry : {1e-3, -1e-3}) {
    FarCase c = entry > 0.0 ? FarCase{"bound 1e16 of a column with an entry of 1e-3", {},
                                      1e9 - 0.999999, {999999000.0, 1.0}}
                            : FarCase{"bound 1e16 of a column with an entry of -1e-3", {},
                                      1e9 - 1e7, {1e16, 1.0}};
    c.lp.c = {-1e-9, 1e9};
    c.lp.l = {-1e16, 0.0};
    c.lp.u = {1e16, kInf};
    c.lp.b = {1.0, 1e6};
    c.lp.types = "GL";
    c.lp.a = {{0.0, 1.0}, {entry, 1.0}};
    expect_each_method_reaches(c);
  }
}

// Presolve on finite bounds beyond its activity limit 1e28.  The elimination pass once
// took a column with such a bound for a free one and substituted it out, dropping the
// bound; a doubleton row once moved a column's bound of 9.9e29 onto the other column
// as an implied bound beyond 1e30, where it is no bound; postsolve once kept a column
// computed from a row within the infinity 1e30 of a bound it does not have, and counted
// a free column beyond 1e30 as violating that bound; the rounding of rows whose terms
// reach 1e33 once sent a postsolved optimum to a re-solve.  Each of these turned a model
// with a finite optimum into an unbounded (or "infeasible or unbounded") one.
std::vector<FarCase> presolve_cases() {
  std::vector<FarCase> cases;
  // min x0 with x0 + x1 = 0, x0 - x1 <= 1, x0 >= -L, x1 free: the optimum is x0 = -L.
  for (const double L : {1e28, 9.9e29})
    cases.push_back(equality_row_far_lower(L, L < 1e29 ? "column with the lower bound -1e28 in an equality row"
                                                       : "column with the lower bound -9.9e29 in an equality row"));
  cases.push_back(doubleton_beyond_infinity("doubleton row carrying a bound of -9.9e29 beyond the infinity"));
  {
    // x0 goes to its bound -9.9e29 and the equality row carries the free x2 to 3.97e30;
    // the row's terms of 3.6e33 leave an absolute miss of 1e17 in double arithmetic,
    // which postsolve's measure once took for an infeasible point (the optimum is
    // c0 x0 + c1 x1 + c2 x2 with x2 = (b1 - a10 x0) / a12, worked out to 40 digits).
    FarCase c{"equality row whose terms reach 3.6e33", {}, -8.3034214922299079308e30,
              {-9.9e29, 3.1074420393591469, 3.9729061396172145435e30}};
    c.lp.c = {0.00036556939260148002, -8813.9139596121786, -2.0899209009078739};
    c.lp.l = {-9.9e29, 3.1074420393591469, -kInf};
    c.lp.u = {kInf, 3.1074420393591469, kInf};
    c.lp.b = {-1316336.6388566159, -3353819828.2612562};
    c.lp.types = "GE";
    c.lp.a = {{-0.034015361425692059, 14.320374862944369, 0.58934150551071141},
              {3651.9113348970791, 0.0, 910.01198983685219}};
    cases.push_back(c);
  }
  cases.push_back(column_beyond_minus_infinity("column without a lower bound computed beyond minus the infinity"));
  return cases;
}

// Each case without presolve, at the presolve levels of the simple passes alone (2),
// with the elimination pass (18) and with every pass (126), by the dual and the
// automatic method.
TEST(LpFarBounds, PresolveKeepsFarFiniteBoundsAtEachLevel) {
  for (const FarCase &c : presolve_cases()) {
    for (const int level : {0, 2, 18, 126}) {
      for (const int method : {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
        SCOPED_TRACE(std::string(c.name) + ", presolve level " + std::to_string(level) +
                     ", method " + std::to_string(method));
        EnvModel em;
        ASSERT_EQ(kxtest::load(em.model, c.lp), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        expect_optimum(em.model, c);
        // The reported primal infeasibility is that of the point: rounding at most,
        // never the distance of a free column beyond 1e30 from the infinity.
        double pinf = -1.0, size = 1.0;
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_PINFEAS, &pinf), 0);
        for (const double v : c.x) size = std::fmax(size, std::fabs(v));
        EXPECT_LE(pinf, 1e-12 * size);
      }
    }
  }
}

// A column with a small cost and bounds of -1e20 and 1e20 that the first solve puts on
// its lower bound, beside rows whose duals are large: its reduced cost stays below the
// dual method's tolerance, which those duals raise.
std::vector<FarCase> resolve_cases() {
  std::vector<FarCase> cases;
  for (const double cost : {1e-6, 1e-3}) {
    const double big = cost < 1e-4 ? 1e7 : 1e9;
    FarCase c{cost < 1e-4 ? "cost 1e-6 beside a dual of 1e7" : "cost 1e-3 beside a dual of 1e9",
              {},
              -1e20 * cost + big,
              {-1e20, 1.0}};
    c.lp.c = {cost, big};
    c.lp.l = {-1e20, 0.0};
    c.lp.u = {1e20, kInf};
    c.lp.b = {1.0, 1e6};
    c.lp.types = "GL";
    c.lp.a = {{0.0, 1.0}, {1.0, 1.0}};
    cases.push_back(c);
  }
  return cases;
}

TEST(LpFarBounds, ASecondSolveFromTheKeptBasisKeepsTheOptimum) {
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO};
  for (const FarCase &c : resolve_cases()) {
    for (const int first : methods) {
      for (const int second : methods) {
        SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(first) + " then " +
                     std::to_string(second));
        EnvModel em;
        ASSERT_EQ(kxtest::load(em.model, c.lp), 0);
        // Without presolve the model keeps the simplex work, and the second solve
        // starts from its basis.
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        const double tol = 1e-9 * (1.0 + std::fabs(c.optimum));
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, first, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        EXPECT_NEAR(kxtest::read_solution(em.model, c.lp).obj, c.optimum, tol);
        ASSERT_EQ(KXoptimize(em.model, second, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        const LpSolution sol = kxtest::read_solution(em.model, c.lp);
        EXPECT_NEAR(sol.obj, c.optimum, tol);
        for (int j = 0; j < c.lp.cols(); ++j)
          EXPECT_NEAR(sol.x[j], c.x[j], 1e-9 * (1.0 + std::fabs(c.x[j]))) << "column " << j;
        EXPECT_LE(relative_miss(c.lp, sol.x), 1e-12);
        EXPECT_NEAR(dual_bound(c.lp, sol.y), c.optimum, tol);
      }
    }
  }
}

}  // namespace
