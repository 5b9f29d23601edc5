// LP presolve on an equality row whose columns are all fixed, with terms near 3e9:
// taking them into the right-hand side leaves a residual of a few units of the last
// place of those terms (here 9.5e-7), above the feasibility tolerance of 1e-7 though
// the row holds to 1e-16 of its size.  Presolve once called such a model infeasible,
// as an equality and, through the slack column of the inequality, as a singleton
// equality of that slack; solved with and without presolve it has the same optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_support.h"

namespace {

// min z  s.t.  a1 x + a2 y = b (x, y fixed; b the nearest double to a1 x + a2 y),
// z >= 1.  Optimum 1.
kxtest::DenseLp fixed_row_lp() {
  const double a1 = 5458915.783827469, x = 504.5419583098643;
  const double a2 = 6864336.754504867, y = -809.8510160219619;
  kxtest::DenseLp lp;
  lp.c = {0.0, 0.0, 1.0};
  lp.l = {x, y, 0.0};
  lp.u = {x, y, 1e30};
  lp.b = {-2804838035.131724, 1.0};
  lp.types = "EG";
  lp.a = {{a1, a2, 0.0}, {0.0, 0.0, 1.0}};
  return lp;
}

TEST(PresolveFixedRowRounding, RowOfFixedColumnsWithinRoundingIsFeasible) {
  for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    for (const bool presolve : {false, true}) {
      SCOPED_TRACE("method " + std::to_string(method) + (presolve ? ", presolve" : ""));
      EnvModel em;
      ASSERT_EQ(kxtest::load(em.model, fixed_row_lp()), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0, x[3] = {0.0, 0.0, 0.0};
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
      EXPECT_NEAR(obj, 1.0, 1e-12);
      EXPECT_NEAR(x[2], 1.0, 1e-12);
    }
  }
}

TEST(PresolveFixedRowRounding, SlackOfFixedColumnsWithinRoundingIsFeasible) {
  // The row as an inequality: presolve gives it a slack column, and once x and y are
  // fixed the row is a singleton equality of that slack, which takes the residual of
  // the terms (-9.5e-7 one way) for its value.  Its bound 0 holds to 1e-16 of the size
  // of the row's terms.
  for (const char type : {'L', 'G'}) {
    for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::string("row ") + type + ", method " + std::to_string(method));
      kxtest::DenseLp lp = fixed_row_lp();
      lp.types[0] = type;
      EnvModel em;
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0;
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      EXPECT_NEAR(obj, 1.0, 1e-12);
    }
  }
}

TEST(PresolveFixedRowRounding, FullyPresolvedPointWithinRoundingIsPrimalOptimal) {
  // With z fixed as well presolve solves the whole model; the row's residual is the
  // rounding of its terms, and the point is the optimum by its primal status too.
  for (const char type : {'E', 'L'}) {
    SCOPED_TRACE(std::string("row ") + type);
    kxtest::DenseLp lp = fixed_row_lp();
    lp.types[0] = type;
    lp.l[2] = lp.u[2] = 1.0;
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    int status = -1, primal = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_PRIMAL_STATUS, &primal), 0);
    EXPECT_EQ(primal, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, 1.0, 1e-12);
  }
}

// The same with a quadratic objective 1/2 x^2 on the fixed column x: the model takes
// the quadratic path, where presolve solves it whole as well, and the point is the
// optimum by its primal status too, whichever method was asked for.
TEST(PresolveFixedRowRounding, FullyPresolvedQpPointWithinRoundingIsPrimalOptimal) {
  for (const char type : {'E', 'L'}) {
    for (const int method : {KX_METHOD_AUTO, KX_METHOD_BARRIER, KX_METHOD_NLP}) {
      SCOPED_TRACE(std::string("row ") + type + ", method " + std::to_string(method));
      kxtest::DenseLp lp = fixed_row_lp();
      lp.types[0] = type;
      lp.l[2] = lp.u[2] = 1.0;
      EnvModel em;
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      int qr[] = {-1}, q1[] = {0}, q2[] = {0};
      double qv[] = {1.0};
      ASSERT_EQ(KXloadQCData(em.model, 1, qr, q1, q2, qv), 0);
      int status = -1, primal = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_PRIMAL_STATUS, &primal), 0);
      EXPECT_EQ(primal, KX_STATUS_OPTIMAL);
      double obj = 0.0;
      std::vector<double> x(3, 0.0);
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      EXPECT_NEAR(obj, 1.0 + 0.5 * lp.l[0] * lp.l[0], 1e-12 * (1.0 + obj));
      EXPECT_LE(kxtest::row_relative_miss(lp, x), 1e-15);
    }
  }
}

// An LP whose equality rows fix every column but one when the elimination pass
// substitutes through them: the slack of the last row is then a singleton whose value
// is the residual of terms of 2e5, -1.3e-7.
kxtest::DenseLp eliminated_slack_lp() {
  kxtest::DenseLp lp;
  lp.c = {3000, -1000, 0, 0, 0};
  lp.l = {-6, -4, -12.757851514458096176, -3.989357713215115897, -3.2560826213515117189};
  lp.u = {-1, -1, -5.2456525677372276562, 5.44961912345436694238, -0.8140206553378779297};
  lp.types = "EEELLEL";
  lp.b = {40.1642819528879968516, 0, 0, -101941.09242555306992, 486170.007139235211071,
          -13706546.04171596095, -188712.27202673818101};
  lp.a = {{-4.2316397351831929186, 0, -2.8165120261027807302, 0, 0},
          {-433136.73266320925904, -264225.56440827687038, 172857.829351722990396,
           -504433.5163514171727, 0},
          {0, 0.96802049762440256497, 0, 0, -1.1891841948686221464},
          {-13927.883801540074273, 41783.6514046202210011, 0, -27.855767603080149541, 0},
          {-40367.085637667616538, 0, -26911.390425111745571, -53822.780850223491143, 0},
          {7194.69624902915802522, 0, 0, 7194696.24902915768325, 0},
          {0, 67816.0967789577698568, -135.63219355791554221, 0, 0}};
  return lp;
}

TEST(PresolveFixedRowRounding, EliminatedSlackWithinRoundingIsFeasible) {
  double want = 0.0;
  {
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, eliminated_slack_lp()), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    ASSERT_EQ(KXgetObjective(em.model, &want), 0);
  }
  for (const int level : {16, 126}) {
    SCOPED_TRACE("presolve level " + std::to_string(level));
    EnvModel em;
    const kxtest::DenseLp lp = eliminated_slack_lp();
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    std::vector<double> x(5, 0.0);
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    EXPECT_NEAR(obj, want, 1e-9 * (1.0 + std::fabs(want)));
    EXPECT_LE(kxtest::row_relative_miss(lp, x), 1e-12);
  }
}

TEST(PresolveFixedRowRounding, RowMissedBeyondRoundingIsInfeasible) {
  // The same row with b moved by 1e4, 1e-6 of the size of its terms, against its sense
  // proves the model infeasible, as an equality and as an inequality.
  const std::pair<char, double> cases[] = {{'E', 1e4}, {'L', -1e4}, {'G', 1e4}};
  for (const auto &[type, shift] : cases) {
    SCOPED_TRACE(std::string("row ") + type);
    kxtest::DenseLp lp = fixed_row_lp();
    lp.types[0] = type;
    lp.b[0] += shift;
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

}  // namespace
