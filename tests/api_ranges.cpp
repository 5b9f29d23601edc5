// Sensitivity ranges of linear models against re-solves of perturbed copies: within
// a reported range the optimal value moves linearly with the slope the solution
// gives (dual value, primal value, reduced cost), and just beyond a finite range it
// no longer does; models with quadratic terms or cones give no ranges; a model
// without kept simplex work is re-solved first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

using Solution = kxtest::LpSolution;

// Primal and dual nondegenerate at the optimum, so that every range is exact and the
// optimal value bends at its ends.
bool nondegenerate(const Lp &lp, const Solution &s) {
  const double t = 1e-4;
  for (int j = 0; j < lp.cols(); ++j) {
    if (s.cs[j] >= 0) {
      if ((lp.l[j] > -kInf && s.x[j] - lp.l[j] < t) || (lp.u[j] < kInf && lp.u[j] - s.x[j] < t))
        return false;
    } else if (std::fabs(s.dj[j]) < t) {
      return false;
    }
  }
  for (int i = 0; i < lp.rows(); ++i) {
    if (s.rs[i] >= 0) {
      if (lp.types[i] == 'E' || std::fabs(s.s[i]) < t) return false;
    } else if (std::fabs(s.y[i]) < t) {
      return false;
    }
  }
  return true;
}

enum Kind { Rhs, Cost, Lower, Upper };

// The optimum of lp with one datum moved by t; NaN when that copy has no optimum.
double moved(Session &ses, Lp lp, Kind kind, int k, double t) {
  switch (kind) {
    case Rhs: lp.b[k] += t; break;
    case Cost: lp.c[k] += t; break;
    case Lower: lp.l[k] += t; break;
    case Upper: lp.u[k] += t; break;
  }
  if (lp.l[k] > lp.u[k] && (kind == Lower || kind == Upper)) return std::nan("");
  return optimum(ses, lp);
}

// Checks a range [-dec, inc] of one datum whose optimal value has slope `slope`
// at t = 0: linear inside, bent (or no optimum) just outside a finite end.  `limit`
// is an end that the datum's own bounds impose (no bend to expect there).
void check_range(Session &ses, const Lp &lp, Kind kind, int k, double f0, double slope,
                 double dec, double inc, const std::string &what, double limitUp = -1.0,
                 double limitDown = -1.0) {
  ASSERT_GE(dec, 0.0) << what;
  ASSERT_GE(inc, 0.0) << what;
  const double tol = 1e-7 * (1.0 + std::fabs(f0));
  for (int side : {1, -1}) {
    const double r = side > 0 ? inc : dec;
    const double limit = side > 0 ? limitUp : limitDown;
    const double inside = r >= 1e29 ? 5.0 : 0.9 * r;
    if (inside > 0.0) {
      const double f = moved(ses, lp, kind, k, side * inside);
      EXPECT_NEAR(f, f0 + slope * side * inside, tol) << what << " inside, side " << side;
    }
    if (r < 1e29 && std::fabs(r - limit) > 1e-9) {
      const double out = r + std::max(0.3 * r, 0.3);
      const double f = moved(ses, lp, kind, k, side * out);
      if (!std::isnan(f)) {
        EXPECT_GT(std::fabs(f - (f0 + slope * side * out)), 1e-6) << what << " beyond, side " << side;
      }
    }
  }
}

using Case = RandomLpCase;

class Ranges : public ::testing::TestWithParam<Case> {};

TEST_P(Ranges, AgreeWithPerturbedResolves) {
  const Case cs = GetParam();
  // The first nondegenerate model among a few seeds.
  Lp lp;
  Solution sol;
  Session ses;
  bool found = false;
  for (unsigned seed = cs.seed; seed < cs.seed + 40 && !found; ++seed) {
    lp = random_lp(seed, cs.types, cs.n, cs.sense, 0.0, cs.kindOffset);
    // Fixed columns bound the cost ranges formally (their reduced cost must keep its
    // sign) without any bend of the optimal value; they get room here.
    for (int j = 0; j < lp.cols(); ++j)
      if (lp.l[j] == lp.u[j]) lp.u[j] = lp.l[j] + 4.0;
    KXmodel m = ses.fresh();
    int status = 0;
    if (load(m, lp) == 0 && KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status) == 0 &&
        status == KX_STATUS_BASIC_OPTIMAL) {
      sol = kxtest::read_solution(m, lp);
      found = nondegenerate(lp, sol);
    }
    KXdeleteModel(&m);
  }
  ASSERT_TRUE(found) << "no nondegenerate model";
  ASSERT_EQ(load(ses.model, lp), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(ses.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  sol = kxtest::read_solution(ses.model, lp);
  const int m = lp.rows(), n = lp.cols();

  std::vector<double> dec(m), inc(m);
  ASSERT_EQ(KXgetConstraintRanges(ses.model, dec.data(), inc.data()), 0);
  for (int i = 0; i < m; ++i)
    check_range(ses, lp, Rhs, i, sol.obj, sol.y[i], dec[i], inc[i], "rhs " + std::to_string(i));

  dec.assign(n, 0.0);
  inc.assign(n, 0.0);
  ASSERT_EQ(KXgetObjectiveRanges(ses.model, dec.data(), inc.data()), 0);
  for (int j = 0; j < n; ++j)
    check_range(ses, lp, Cost, j, sol.obj, sol.x[j], dec[j], inc[j], "cost " + std::to_string(j));

  dec.assign(n, 0.0);
  inc.assign(n, 0.0);
  ASSERT_EQ(KXgetBoundRanges(ses.model, dec.data(), inc.data()), 0);
  for (int j = 0; j < n; ++j) {
    const std::string what = "bound " + std::to_string(j);
    const double l = lp.l[j], u = lp.u[j];
    if (sol.cs[j] >= 0) {
      // A basic column: its lower bound may rise by x - l, its upper bound fall by
      // u - x, without a change of the optimum; beyond, the optimum is lost.
      EXPECT_NEAR(inc[j], l > -kInf ? sol.x[j] - l : kInf, 1e-9 * (1 + std::fabs(sol.x[j])));
      EXPECT_NEAR(dec[j], u < kInf ? u - sol.x[j] : kInf, 1e-9 * (1 + std::fabs(sol.x[j])));
      if (l > -kInf) {
        EXPECT_NEAR(moved(ses, lp, Lower, j, 0.9 * inc[j]), sol.obj, 1e-7 * (1 + std::fabs(sol.obj)));
        const double f = moved(ses, lp, Lower, j, inc[j] + 0.3);
        if (!std::isnan(f)) {
          EXPECT_GT(std::fabs(f - sol.obj), 1e-7) << what;
        }
      }
      if (u < kInf) {
        EXPECT_NEAR(moved(ses, lp, Upper, j, -0.9 * dec[j]), sol.obj, 1e-7 * (1 + std::fabs(sol.obj)));
        const double f = moved(ses, lp, Upper, j, -dec[j] - 0.3);
        if (!std::isnan(f)) {
          EXPECT_GT(std::fabs(f - sol.obj), 1e-7) << what;
        }
      }
    } else if (sol.cs[j] == KX_BASTYPE_ATLO && l < u) {
      // The active lower bound: slope d_j; it can rise at most to u.
      check_range(ses, lp, Lower, j, sol.obj, sol.dj[j], dec[j], inc[j], what,
                  u < kInf ? u - l : -1.0);
    } else if (sol.cs[j] == KX_BASTYPE_ATUP && l < u) {
      check_range(ses, lp, Upper, j, sol.obj, sol.dj[j], dec[j], inc[j], what, -1.0,
                  l > -kInf ? u - l : -1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, Ranges,
    ::testing::Values(Case{201, "LGLG", 6, KX_MIN, 0}, Case{301, "GLLE", 7, KX_MAX, 6},
                      Case{401, "LLGGL", 8, KX_MIN, 2}, Case{501, "GGLE", 6, KX_MAX, 8}),
    [](const ::testing::TestParamInfo<Case> &info) {
      return "seed" + std::to_string(info.param.seed);
    });

TEST(RangesRefused, QuadraticAndConicModelsAndMissingSolutions) {
  Session s;
  Lp lp = random_lp(601, "LGL", 5, KX_MIN, 0.0, 0);
  ASSERT_EQ(load(s.model, lp), 0);
  std::vector<double> dec(5), inc(5);
  // Not solved: no basic optimal solution.
  EXPECT_EQ(KXgetObjectiveRanges(s.model, dec.data(), inc.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetConstraintRanges(s.model, nullptr, inc.data()), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetBoundRanges(nullptr, dec.data(), inc.data()), KXERR_ILLEGAL_NULL_POINTER);

  // Quadratic terms: not available, whatever the solution.
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  KXmodel q = s.fresh();
  ASSERT_EQ(load(q, lp), 0);
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {1.0};
  ASSERT_EQ(KXloadQCData(q, 1, qr, q1, q2, qv), 0);
  EXPECT_EQ(KXgetConstraintRanges(q, dec.data(), inc.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetObjectiveRanges(q, dec.data(), inc.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetBoundRanges(q, dec.data(), inc.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  KXdeleteModel(&q);

  KXmodel c = s.fresh();
  ASSERT_EQ(load(c, lp), 0);
  const int beg[] = {0, 2}, members[] = {0, 1};
  ASSERT_EQ(KXloadConeData(c, 1, "Q", beg, members), 0);
  EXPECT_EQ(KXgetBoundRanges(c, dec.data(), inc.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  KXdeleteModel(&c);
}

TEST(RangesResolve, WithoutKeptWorkTheModelIsSolvedAgain) {
  Session s;
  Lp lp = random_lp(701, "LGLG", 6, KX_MIN, 0.0, 0);
  ASSERT_EQ(load(s.model, lp), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  std::vector<double> d1(4), i1(4), d2(4), i2(4), o1(6), p1(6), o2(6), p2(6);
  ASSERT_EQ(KXgetConstraintRanges(s.model, d1.data(), i1.data()), 0);
  ASSERT_EQ(KXgetObjectiveRanges(s.model, o1.data(), p1.data()), 0);
  KXfreeSolverMemory(s.model);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(KXgetConstraintRanges(s.model, d2.data(), i2.data()), 0);
  ASSERT_EQ(KXgetObjectiveRanges(s.model, o2.data(), p2.data()), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d1[i], d2[i], 1e-9 * (1 + d1[i]));
    EXPECT_NEAR(i1[i], i2[i], 1e-9 * (1 + i1[i]));
  }
  for (int j = 0; j < 6; ++j) {
    EXPECT_NEAR(o1[j], o2[j], 1e-9 * (1 + o1[j]));
    EXPECT_NEAR(p1[j], p2[j], 1e-9 * (1 + p1[j]));
  }
  int level = 0, pre = 0;
  ASSERT_EQ(KXgetModelIntParameter(s.model, KX_IPARAM_LP_PRINTLEVEL, &level), 0);
  ASSERT_EQ(KXgetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, &pre), 0);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(pre, 0);
}

}  // namespace
