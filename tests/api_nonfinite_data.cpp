// Model data holding NaN, an infinity or a number beyond the infinity 1e30 in costs,
// right-hand sides, matrix entries or quadratic terms: every solve refuses it with 2047
// instead of reporting a NaN objective as optimal (or not ending), whether the number
// came with the load, with an edit, or from a sampled outcome of a stochastic program.
// Bounds beyond ±1e30 are the infinity and still solve; a NaN bound is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

enum class Where { kCost, kRhs, kCoef, kLower, kUpper, kQuad };
enum class How { kLoad, kEdit };
enum class Solve { kPrimal, kDual, kBarrier, kMip, kGop };

const char *name(Where w) {
  static const char *n[] = {"cost", "rhs", "coef", "lower", "upper", "quad"};
  return n[static_cast<int>(w)];
}

// min x0 + 2 x1 (+ x1^2 with quadratic data) s.t. x0 + x1 >= 2, x0 - x1 <= 1,
// 0 <= x <= 10; optimum 2.5 at (1.5, 0.5) without the quadratic term and integers.
struct Lp {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  int load(Where w, How how, double v, bool quad, bool integer) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    double c[2] = {1, 2}, b[2] = {2, 1}, a[4] = {1, 1, 1, -1}, l[2] = {0, 0}, u[2] = {10, 10};
    int beg[3] = {0, 2, 4}, row[4] = {0, 1, 0, 1};
    double q = 1.0;
    if (how == How::kLoad) {
      if (w == Where::kCost) c[0] = v;
      if (w == Where::kRhs) b[0] = v;
      if (w == Where::kCoef) a[1] = v;
      if (w == Where::kLower) l[0] = v;
      if (w == Where::kUpper) u[1] = v;
      if (w == Where::kQuad) q = v;
    }
    int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "GL", 4, beg, nullptr, a, row, l, u);
    int obj = -1, col = 1;
    if (rc == 0 && quad) rc = KXloadQCData(m, 1, &obj, &col, &col, &q);
    char types[2] = {'I', 'C'};
    if (rc == 0 && integer) rc = KXloadVarType(m, types);
    if (rc || how == How::kLoad) return rc;
    int j0 = 0, j1 = 1;
    switch (w) {
      case Where::kCost: return KXmodifyObjective(m, 1, &j0, &v);
      case Where::kRhs: return KXmodifyRHS(m, 1, &j0, &v);
      case Where::kCoef: return KXmodifyAj(m, 0, 1, &j1, &v);
      case Where::kLower: return KXmodifyLowerBounds(m, 1, &j0, &v);
      case Where::kUpper: return KXmodifyUpperBounds(m, 1, &j1, &v);
      case Where::kQuad: return 0;
    }
    return 0;
  }
  ~Lp() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

int solve(KXmodel m, Solve s, int *status, double *obj, double x[2]) {
  int rc = 0;
  if (s == Solve::kMip || s == Solve::kGop) {
    const bool mip = s == Solve::kMip;
    rc = mip ? KXsolveMIP(m, status) : KXsolveGOP(m, status);
    if (rc == 0) {
      KXgetInfo(m, mip ? KX_DINFO_MIP_OBJ : KX_DINFO_GOP_OBJ, obj);
      if (mip) KXgetMIPPrimalSolution(m, x);
      else KXgetPrimalSolution(m, x);
    }
    return rc;
  }
  const int method = s == Solve::kPrimal  ? KX_METHOD_PRIMAL_SIMPLEX
                     : s == Solve::kDual ? KX_METHOD_DUAL_SIMPLEX
                                         : KX_METHOD_BARRIER;
  rc = KXoptimize(m, method, status);
  if (rc == 0) {
    KXgetInfo(m, KX_DINFO_POBJ, obj);
    KXgetPrimalSolution(m, x);
  }
  return rc;
}

bool solved(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL;
}

TEST(ApiNonfiniteData, SolvesRefuseUnusableNumbersAndKeepInfiniteBounds) {
  const double values[] = {NAN, INFINITY, -INFINITY, 1e300};
  const Where wheres[] = {Where::kCost, Where::kRhs,   Where::kCoef,
                          Where::kLower, Where::kUpper, Where::kQuad};
  const Solve solves[] = {Solve::kPrimal, Solve::kDual, Solve::kBarrier, Solve::kMip, Solve::kGop};
  for (Where w : wheres)
    for (How how : {How::kLoad, How::kEdit}) {
      if (w == Where::kQuad && how == How::kEdit) continue;
      for (double v : values)
        for (Solve s : solves) {
          const bool quad = w == Where::kQuad, integer = s == Solve::kMip;
          if (quad && (s == Solve::kPrimal || s == Solve::kDual)) continue;
          const std::string what = std::string(name(w)) + (how == How::kLoad ? " load " : " edit ") +
                                   std::to_string(v) + " solve " + std::to_string(int(s));
          Lp lp;
          ASSERT_EQ(lp.load(w, how, v, quad, integer), 0) << what;
          int status = -1;
          double obj = 0, x[2] = {0, 0};
          const int rc = solve(lp.m, s, &status, &obj, x);
          const bool bound = w == Where::kLower || w == Where::kUpper;
          if (!bound || std::isnan(v)) {
            EXPECT_EQ(rc, KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE) << what;
            EXPECT_FALSE(solved(status)) << what;
            continue;
          }
          // A bound beyond ±1e30 is the infinity: x0 >= -inf and x1 <= +inf leave the
          // optimum 2.5; x0 >= +inf, x0 >= 1e300 and x1 <= -inf make the model infeasible.
          ASSERT_EQ(rc, 0) << what;
          const bool free_side = (w == Where::kLower && v < 0) || (w == Where::kUpper && v > 0);
          if (free_side) {
            // With x0 integer the optimum is 3 at (1, 1).
            const bool mip = s == Solve::kMip;
            ASSERT_TRUE(solved(status)) << what << " status " << status;
            EXPECT_NEAR(obj, mip ? 3.0 : 2.5, 1e-6) << what;
            EXPECT_NEAR(x[0], mip ? 1.0 : 1.5, 1e-6) << what;
            EXPECT_NEAR(x[1], mip ? 1.0 : 0.5, 1e-6) << what;
          } else {
            EXPECT_FALSE(solved(status)) << what << " status " << status;
          }
        }
    }
}

// A finite model at the edge: costs, right-hand sides and entries of exactly 1e30 in
// size are still numbers a solve takes.
TEST(ApiNonfiniteData, NumbersAtTheInfinityAreStillAccepted) {
  Lp lp;
  ASSERT_EQ(lp.load(Where::kRhs, How::kEdit, -1e30, false, false), 0);
  int status = -1;
  double obj = 0, x[2] = {0, 0};
  ASSERT_EQ(solve(lp.m, Solve::kDual, &status, &obj, x), 0);
  ASSERT_TRUE(solved(status));
  // x0 + x1 >= -1e30 is free: the optimum is 0 at the origin.
  EXPECT_NEAR(obj, 0.0, 1e-9);
}

// A Pareto outcome of scale 1e300 and shape 1e-300 has quantiles beyond the double range
// for a demand row's right-hand side; the sampled program must not be reported solved
// with a NaN value.  The quantile is cut to the largest double with 2353, which ends
// the sample generation with that status.
TEST(ApiNonfiniteData, SampledInfiniteOutcomeIsRefused) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  const std::string dir = std::string(KAVOR_TEST_DATA) + "/stoch/";
  ASSERT_EQ(KXreadSMPSFile(m, (dir + "heavytail.cor").c_str(), (dir + "heavytail.time").c_str(),
                           (dir + "heavytail.stoch").c_str(), 0),
            0);
  const int sizes[2] = {1, 10};
  EXPECT_EQ(KXloadSampleSizes(m, sizes), KXERR_DISTRIBUTION_VALUE_TRUNCATED);
  int status = -1;
  // The failed run kept no sampled copy: the continuous outcome is still unsampled.
  EXPECT_EQ(KXsolveSP(m, &status), KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER);
  EXPECT_FALSE(solved(status)) << status;
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

}  // namespace
