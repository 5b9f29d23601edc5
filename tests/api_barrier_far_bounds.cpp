// KXoptimize with KX_METHOD_BARRIER and presolve off on convex QPs and QCQPs whose
// columns have finite bounds of enormous magnitude (1e14 to 1.8e19) that play no part
// in the answer: the barrier must reach the optimum (a closed form here) or the
// infeasibility verdict, as it does with those bounds infinite.  A far bound that the
// optimum meets must still be respected.  LPs with such a bound at the optimum end at
// that optimum, or without an answer, never "optimal" at a point beside it nor
// "unbounded".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

using Term = kxtest::QuadTerm;

struct Model {
  std::vector<double> c, l, u;
  std::vector<std::vector<double>> a;  // dense rows
  const char *types;
  std::vector<double> b;
  std::vector<Term> quad;
};

// min 3 x0 + 6 x1 + 3 x2 + (5 x1^2 - 6 x1 x2 + 2 x2^2) / 2,  2 x1 >= 0,
// 0 <= x0 <= 2, x1, x2 in [-2, B]: x2 = (3 x1 - 3) / 2 for a given x1, and the
// derivative 6 + 5 x1 - 3 x2 > 0 at x1 = 0 puts the optimum at (0, 0, -1.5), value -2.25.
Model qp(double big) {
  return {{3, 6, 3}, {0, -2, -2}, {2, big, big}, {{0, 2, 0}}, "G", {0},
          {{-1, 1, 1, 5}, {-1, 1, 2, -3}, {-1, 2, 2, 2}}};
}

// The same with x -> -x on x1, x2 (far lower bounds) and the row 0.5 x0^2 - 2 x1 <= 1
// added: at the optimum above its value is 0, so the optimum stays.
Model mirrored(double big) {
  return {{3, -6, -3}, {0, -big, -big}, {2, 2, 2}, {{0, -2, 0}, {0, -2, 0}}, "GL", {0, 1},
          {{-1, 1, 1, 5}, {-1, 1, 2, -3}, {-1, 2, 2, 2}, {1, 0, 0, 1}}};
}

// min x0^2 / 2 + x1^2 / 2 s.t. x0^2 / 2 + x1 <= -5, x0, x1 in [-2, B]: the row's value is
// at least -2, so the model is infeasible.
Model infeasible(double big) {
  return {{0, 0}, {-2, -2}, {big, big}, {{0, 1}}, "L", {-5},
          {{-1, 0, 0, 1}, {-1, 1, 1, 1}, {0, 0, 0, 1}}};
}

// min -x0 - x1 + x1^2 / 2 s.t. x1^2 / 2 + x1 <= 10, x0 in [0, B], x1 in [-3, 3]: the
// far bound is the optimum's, x0 = B, x1 = 1, value -B - 1/2 (without it the model is
// unbounded).
Model bound_met(double big) {
  return {{-1, -1}, {0, -3}, {big, 3}, {{0, 1}}, "L", {10}, {{-1, 1, 1, 1}, {0, 1, 1, 1}}};
}

// min -3 x0 + 3 x1 - 6 x2 + x'Qx / 2 with Q = [5 -4 -5; -4 9 4; -5 4 5], -x1 <= 0,
// x0 in [-2, B], x1 in [0, 2], x2 in [-1, B]: Q (1, 0, 1) = 0 and the cost falls by 9
// along (1, 0, 1), so x0 = x2 = B; then the derivative 9 x1 + 3 > 0 puts x1 at 0, value
// -9 B.  At B = 2^64 the terms of Q x are of 1e20 and cancel to zero.
Model null_direction(double big) {
  return {{-3, 3, -6}, {-2, 0, -1}, {big, 2, big}, {{0, -1, 0}}, "L", {0},
          {{-1, 0, 0, 5}, {-1, 0, 1, -4}, {-1, 0, 2, -5}, {-1, 1, 1, 9}, {-1, 1, 2, 4},
           {-1, 2, 2, 5}}};
}

// min -x0 - x1 + x1^2 / 2 s.t. 2 x0 - x1^2 / 2 >= -1, x0 in [0, B], x1 in [-3, B]: x0
// has no quadratic term and its cost drives it to its far bound, where the row holds
// with room to spare, so x0 = B, x1 = 1, value -B - 1/2 (without the bound the model is
// unbounded).  mirror flips x0 (bound -B, cost and row coefficient negated).
Model linear_column_on_far_bound(double big, bool mirror) {
  const double s = mirror ? -1.0 : 1.0;
  return {{-s, -1},
          {mirror ? -big : 0.0, -3},
          {mirror ? 0.0 : big, big},
          {{2 * s, 0}},
          "G",
          {-1},
          {{-1, 1, 1, 1}, {0, 1, 1, -1}}};
}

struct Case {
  const char *name;
  Model model;
  int status;
  double obj;
  std::vector<double> x;  // leading columns checked
};

void load(KXmodel m, const Model &k) {
  ASSERT_EQ(kxtest::load(m, kxtest::DenseLp{KX_MIN, 0.0, k.c, k.l, k.u, k.b, k.types, k.a}), 0);
  ASSERT_EQ(kxtest::load_quad_terms(m, k.quad), 0);
}

// The barrier with presolve off must end with the case's status, objective and point.
void solve_and_check(const Case &k) {
  EnvModel em;
  KXmodel m = em.model;
  load(m, k.model);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_PRELEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, k.status);
  if (k.status != KX_STATUS_OPTIMAL) return;
  double obj = 0.0;
  std::vector<double> x(k.model.c.size(), 0.0);
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  EXPECT_NEAR(obj, k.obj, 1e-6 * (1.0 + std::fabs(k.obj)));
  for (size_t j = 0; j < k.x.size(); ++j)
    EXPECT_NEAR(x[j], k.x[j], 1e-5 * (1.0 + std::fabs(k.x[j])));
}

TEST(BarrierFarBounds, ReachesTheAnswerOfTheModelWithoutThem) {
  std::vector<Case> cases;
  for (const double big : {1e14, 1e16, 1.8446744073709552e19}) {
    cases.push_back({"qp", qp(big), KX_STATUS_OPTIMAL, -2.25, {0, 0, -1.5}});
    cases.push_back({"mirrored_qcqp", mirrored(big), KX_STATUS_OPTIMAL, -2.25, {0, 0, 1.5}});
    cases.push_back({"infeasible_qcqp", infeasible(big), KX_STATUS_INFEASIBLE, 0, {}});
  }
  // At this magnitude the objective cannot tell x1 to the tolerance: x0 alone is checked.
  cases.push_back({"far_bound_met", bound_met(1e12), KX_STATUS_OPTIMAL, -1e12 - 0.5, {1e12}});
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << ", bounds " << k.model.l[1] << " / "
                                    << k.model.u[1]);
    solve_and_check(k);
  }
}

// The optimum on far bounds along a null direction of Q: each row's residual against
// its own terms, so x1 stays in [0, 2] although other bounds are of 1e19.
TEST(BarrierFarBounds, MeetsFarBoundsAlongANullDirectionOfQ) {
  const double b64 = 18446744073709551616.0;
  const Case cases[] = {
      {"null_direction", null_direction(1e12), KX_STATUS_OPTIMAL, -9e12, {1e12, 0, 1e12}},
      {"null_direction", null_direction(b64), KX_STATUS_OPTIMAL, -9 * b64, {b64, 0, b64}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << ", bounds " << k.model.u[0]);
    solve_and_check(k);
  }
}

// An optimum on the far bound of a column without quadratic terms, beside a quadratic
// row and another far bound: the relaxed solve has no optimum, and the solve with every
// bound starts so far out that it stalls (error 2019 before).
TEST(BarrierFarBounds, ReachesAnOptimumOnTheFarBoundOfALinearColumn) {
  for (const double big : {1e9, 1e13, 1e16}) {
    for (const bool mirror : {false, true}) {
      SCOPED_TRACE(testing::Message() << "bound " << big << (mirror ? ", mirrored" : ""));
      solve_and_check({"linear_column_on_far_bound", linear_column_on_far_bound(big, mirror),
                       KX_STATUS_OPTIMAL, -big - 0.5, {mirror ? -big : big, 1.0}});
    }
  }
}

// Bounds of 1e6 to 1e10 stall the start just as well (the start's objective dwarfs the
// data by ten orders and more): the same models, whose answers do not depend on them.
TEST(BarrierFarBounds, ReachesTheAnswerWithBoundsOfModerateMagnitude) {
  for (const double big : {1e6, 1e8, 1e9, 1e10}) {
    const Case cases[] = {
        {"qp", qp(big), KX_STATUS_OPTIMAL, -2.25, {0, 0, -1.5}},
        {"mirrored_qcqp", mirrored(big), KX_STATUS_OPTIMAL, -2.25, {0, 0, 1.5}},
        {"infeasible_qcqp", infeasible(big), KX_STATUS_INFEASIBLE, 0, {}},
        // The gap relative to the objective's size leaves x1 loose here too: x0 alone.
        {"far_bound_met", bound_met(big), KX_STATUS_OPTIMAL, -big - 0.5, {big}},
    };
    for (const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << ", bounds " << big);
      solve_and_check(k);
    }
  }
}

// A random QCQP of a sweep against the same models with those bounds infinite, reduced:
// the optimum meets the far bound of x0, and the quadratic row is far from active there.
// min -x0 + 6 x1 + 6 x2 + (6 x1^2 - 8 x1 x2 + 7 x2^2) / 2 s.t.
// x0 + 2 x1 + x2 - (9 x1^2 + 4 x1 x2 + x2^2) / 2 >= -4, x0 in [-1, B], x1 = 2, x2 in
// [0, B]: x0 = B, x2 = 2/7, value -B + 24 - 2/7.
Model far_row_cone(double big) {
  return {{-1, 6, 6}, {-1, 2, 0}, {big, 2, big}, {{1, 2, 1}}, "G", {-4},
          {{-1, 1, 1, 6}, {-1, 1, 2, -4}, {-1, 2, 2, 7}, {0, 1, 1, -9}, {0, 1, 2, -2},
           {0, 2, 2, -1}}};
}

// With presolve on (the fixed column goes): the optimum on the far bound is reached,
// although the quadratic row's cone has entries of 1e13 and of one there.
TEST(BarrierFarBounds, ReachesTheFarBoundWithPresolve) {
  const Case cases[] = {
      {"far_row_cone", far_row_cone(1e13), KX_STATUS_OPTIMAL, -1e13 + 24 - 2.0 / 7, {1e13}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << ", bounds " << k.model.u[0]);
    EnvModel em;
    KXmodel m = em.model;
    load(m, k.model);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, k.status);
    double obj = 0.0;
    std::vector<double> x(k.model.c.size(), 0.0);
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    EXPECT_NEAR(obj, k.obj, 1e-6 * (1.0 + std::fabs(k.obj)));
    EXPECT_NEAR(x[0], k.x[0], 1e-6 * k.x[0]);
    for (size_t j = 0; j < x.size(); ++j) {
      EXPECT_GE(x[j], k.model.l[j] - 1e-6) << "column " << j;
      EXPECT_LE(x[j], k.model.u[j] + 1e-6) << "column " << j;
    }
  }
}

// An LP with a column of cost -2 up to 1e20 beside a row over columns of order one:
// min -2 x0 - 2 x3 s.t. -2 x1 + x2 = -3, x0 = 0, x1 <= 2, x2 in [0, 4], x3 in [0, 1e20],
// optimum x3 = 1e20, value -2e20 (the library's primal simplex reaches it).  With the
// crossover, whose simplex takes 1e20 for an infinite bound and finds no vertex, the
// barrier's point stood, "optimal" with x2 = -15.1: its measures, relative to the 1e20,
// do not see a bound of 0 missed by 15.  Each end is the optimum within the bounds and
// the row, or the failure without an answer.
TEST(BarrierFarBounds, LpPointMeetsItsBoundsBesideAFarOne) {
  const kxtest::DenseLp lp{
      KX_MIN, 0.0, {-2, 0, 0, -2}, {0, -1e30, 0, 0}, {0, 2, 4, 1e20}, {-3}, "E", {{0, -2, 1, 0}}};
  for (const int presolve : {0, 1}) {
    for (const int ipmsol : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "presolve " << (presolve ? "on" : "off")
                                      << ", crossover " << (ipmsol == 0 ? "on" : "off"));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, lp), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
      int status = -1;
      const int rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
      if (rc == KXERR_NUMERICAL_INSTABILITY) continue;
      ASSERT_EQ(rc, 0);
      if (status == KX_STATUS_UNKNOWN || status == KX_STATUS_INFORUNB) continue;
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      std::vector<double> x(4, 0.0);
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      EXPECT_NEAR(obj, -2e20, 1e-6 * 2e20);
      for (int j = 0; j < 4; ++j) {
        EXPECT_GE(x[j], lp.l[j] - 1e-6 * (1.0 + std::fabs(lp.l[j]))) << "column " << j;
        EXPECT_LE(x[j], lp.u[j] + 1e-6 * (1.0 + std::fabs(lp.u[j]))) << "column " << j;
      }
      EXPECT_NEAR(x[2] - 2 * x[1], -3.0, 1e-6 * (4.0 + std::fabs(x[2]) + 2 * std::fabs(x[1])));
    }
  }
}

// max x0 - 2e9 x1 + 2 x2 - x3 + 3 x4 - 2 x6 s.t. 3 x0 + 1e9 x1 + 2 x2 + x3 - x4 = -4,
// x0 in [0, 2], x1 in [0, 1e12], x2 <= 3, x3 in [0, 1e18], x4, x6 in [0, 1e20], x5 = 0:
// each unit of x4 earns 3 and costs 2 through x1, so x4 = 1e20, x3 = 1e18 (a unit of the
// row for 1), x0 = 2, x2 = 3, x1 = 9.9e10, value 1.01e20 + 40 (the library's primal
// simplex reaches it; Clp, taking 1e20 for infinite, does not).  With presolve, the
// barrier's point on the reduced model misses it, the crossover finds no vertex, and the
// full model's simplex must still give the optimum.
TEST(BarrierFarBounds, PresolvedLpWithoutABarrierAnswerIsSolvedInFull) {
  const kxtest::DenseLp lp{KX_MAX,
                           0.0,
                           {1, -2e9, 2, -1, 3, 0, -2},
                           {0, 0, -1e30, 0, 0, 0, 0},
                           {2, 1e12, 3, 1e18, 1e20, 0, 1e20},
                           {-4},
                           "E",
                           {{3, 1e9, 2, 1, -1, 0, 0}}};
  for (const int ipmsol : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "crossover " << (ipmsol == 0 ? "on" : "off"));
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0.0;
    std::vector<double> x(7, 0.0);
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    EXPECT_NEAR(obj, 1.01e20, 1e-6 * 1.01e20);
    EXPECT_NEAR(x[4], 1e20, 1e-6 * 1e20);
    EXPECT_NEAR(x[3], 1e18, 1e-6 * 1e18);
  }
}

struct FarCase {
  const char *name;
  kxtest::DenseLp lp;
  double obj;
};

// The barrier with presolve off, crossover on (ipmsol 0) or off: the optimum within the
// bounds and rows, or the failure without an answer.
void check_far_case(const FarCase &k, int ipmsol) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(kxtest::load(m, k.lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
  int status = -1;
  const int rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
  if (rc == KXERR_NUMERICAL_INSTABILITY) return;
  ASSERT_EQ(rc, 0);
  if (status == KX_STATUS_UNKNOWN) return;
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  const int n = k.lp.cols();
  double obj = 0.0;
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  EXPECT_NEAR(obj, k.obj, 1e-6 * std::fabs(k.obj));
  for (int j = 0; j < n; ++j) {
    EXPECT_GE(x[j], k.lp.l[j] - 1e-6 * (1.0 + std::fabs(k.lp.l[j]))) << "column " << j;
    EXPECT_LE(x[j], k.lp.u[j] + 1e-6 * (1.0 + std::fabs(k.lp.u[j]))) << "column " << j;
  }
  for (int i = 0; i < k.lp.rows(); ++i) {
    double act = 0.0, size = 0.0;
    for (int j = 0; j < n; ++j) {
      act += k.lp.a[i][j] * x[j];
      size += std::fabs(k.lp.a[i][j] * x[j]);
    }
    const double tol = 1e-9 * (1.0 + size + std::fabs(k.lp.b[i]));
    if (k.lp.types[i] != 'G') {
      EXPECT_LE(act, k.lp.b[i] + tol) << "row " << i;
    }
    if (k.lp.types[i] != 'L') {
      EXPECT_GE(act, k.lp.b[i] - tol) << "row " << i;
    }
  }
}

// LPs whose optimum lies on a column bound of 1e20, which the crossover's simplex takes
// for an infinite one.  Along that column it found a ray (first model) and the answer
// was "unbounded"; or it ended "optimal" with the column at its bound by its basis and
// at 8.7e19 by its value, and the answer (the column put at the bound) missed its row by
// 9e22 (second); or it left a column of cost 0 nonbasic free at 0, and the basis put it
// at its bound of -1e20, 1e20 below its row's bound of -5 (third).  Each end must be the
// optimum, met by its point, or the failure without an answer.
//   min -x0 - x1, x1 <= 1, x0 in [-1e20, 1e20], x1 >= 0: value -1e20 - 1.
//   min -0.0177 x1 - 20.5 x2 + 4.64 x3, 204965 x1 + 3975421 x2 = 3.13e8,
//   78619.8 x0 - 1406.4 x2 + 1.0585 x3 >= 3986952, x0 in [0, 1e20], x1 <= 1e20,
//   x2 >= -4.5e18, x3 free: x0 = 1e20, x2 at its bound, the row takes x3 down to -7.4e24,
//   value -3.448029906e25 (the library's primal simplex).
//   min x1, x1 >= 1, x0 + x1 >= -5, x0 in [-1e20, 1e20], x1 in [0, 10]: value 1.
TEST(BarrierFarBounds, LpOptimumOnABoundTheCrossoverTakesForInfinite) {
  const FarCase cases[] = {
      {"ray along the bounded column",
       {KX_MIN, 0.0, {-1, -1}, {-1e20, 0}, {1e20, 1e30}, {1}, "L", {{0, 1}}},
       -1e20 - 1},
      {"column off the bound its basis names",
       {KX_MIN,
        0.0,
        {0, -0.017736707644147625, -20.527232922570409102, 4.63866265066780059101},
        {0, -1e30, -4509872159899758592.0, -1e30},
        {1e20, 1e20, 1e30, 1e30},
        {313280852.886414051056, 3986952.54818418901414},
        "EG",
        {{0, 204965.020130433229497, 3975421.11500737350434, 0},
         {78619.8425958124862518, 0, -1406.4055492293964562, 1.0585296263819046203}}},
       -3.44802990606e25},
      {"free column put at a far bound",
       {KX_MIN, 0.0, {0, 1}, {-1e20, 0}, {1e20, 10}, {1, -5}, "GG", {{0, 1}, {1, 1}}},
       1},
  };
  for (const FarCase &k : cases)
    for (const int ipmsol : {0, 1}) {
      SCOPED_TRACE(testing::Message() << k.name << ", crossover " << (ipmsol == 0 ? "on" : "off"));
      check_far_case(k, ipmsol);
    }
}

}  // namespace
