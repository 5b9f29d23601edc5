// KXoptimize with KX_METHOD_BARRIER on small feasible, bounded LPs whose costs (6.6e5)
// or right-hand sides (4e9) dwarf their other entries.  The barrier's iterations end in
// what looks like a ray of unboundedness or of infeasibility; measured against the gain
// those terms give it, it misses its rows by little, but against the rows themselves it
// misses them by far.  Such a ray is no verdict: the solve must end at the optimum that
// the simplex methods and COIN-OR Clp find.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  double optimum;
};

std::vector<Case> cases() {
  std::vector<Case> v;
  // A random LP (from a sweep against COIN-OR Clp).  The barrier stopped after one
  // iteration at a "ray" along the free x3 (cost -6.6e5) that misses the equalities by
  // 2.6e-3 against entries of 15 and 43.
  v.push_back(Case{
      "cost_6.6e5",
      {KX_MIN, 0.0,
       {30813.867328603923, -5.673673321981731, -8109.705787574952, -663032.2663447937,
        -32.67007375618848, -0.9092957666222236},
       {0.0, -110.28871565346269, 0.0, -kInf, 0.0, 0.0},
       {kInf, kInf, kInf, kInf, kInf, kInf},
       {1141.5988268956212, 229.29016372160632, 259.008054860832},
       "GEE",
       {{0.0, 218.89800995060895, 0.0, 0.0, 0.2271666047658066, 0.0},
        {-1.7724938472881887e-05, 0.0, 15.317993067986183, 0.0013790334992309864,
         0.2789295494256249, -0.3686736097438268},
        {0.0, 42.96080105648924, 0.0, -0.00024906912134824757, 0.0, 0.3286031245984494}}},
      -161907118413.43814});
  // A Benders subproblem: three rows of -4e9 and one of 3e9, entries of at most 4.  The
  // barrier's start itself met the infeasibility test; its combination of the rows
  // leaves G'z at 1.6 against entries of 1 to 4.
  const std::vector<double> z18(18, 0.0);
  std::vector<double> r1 = z18, r2 = z18, r3 = z18, r0 = z18;
  r0[3] = 3, r0[4] = -1, r0[5] = 1;
  for (auto *r : {&r1, &r2, &r3}) (*r)[1] = -3, (*r)[2] = 2;
  r1[7] = -4, r1[8] = 1, r1[9] = -1;
  r2[11] = -4, r2[12] = 1, r2[13] = -1;
  r3[15] = -4, r3[16] = 1, r3[17] = -1;
  const double t = 1.0 / 3.0;
  v.push_back(Case{
      "rhs_4e9",
      {KX_MIN, 0.0,
       {5, 1, 1, -2, 20, 20, 4 * t, 1, 20 * t, 20 * t, 2, 1.5, 10, 10, 2 * t, 0.5, 10 * t,
        10 * t},
       {0, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {10, kInf, 4, 7, kInf, kInf, 4, 5, kInf, kInf, 4, 5, kInf, kInf, 4, 5, kInf, kInf},
       {2999999994.5766582, -4000000001.0, -4000000001.0, -4000000001.0},
       "ELLL",
       {r0, r1, r2, r3}},
      61333332791.199829});
  return v;
}

// The largest relative miss at x of a row (by its terms) or a bound (by the value).
double row_miss(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  double worst = kxtest::row_relative_miss(lp, x);
  for (int j = 0; j < lp.cols(); ++j)
    worst = std::max({worst, (lp.l[j] - x[j]) / (1.0 + std::fabs(x[j])),
                      (x[j] - lp.u[j]) / (1.0 + std::fabs(x[j]))});
  return worst;
}

TEST(BarrierLargeTerms, NearRayOfABoundedFeasibleModelIsNoVerdict) {
  for (const Case &c : cases()) {
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (presolve ? " presolve" : " no presolve"));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      ASSERT_EQ(kxtest::load(em.model, c.lp), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      const bool optimal = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
      EXPECT_TRUE(optimal) << "status " << status;
      if (!optimal) continue;
      double obj = 0.0;
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      EXPECT_NEAR(obj, c.optimum, 1e-9 * std::fabs(c.optimum));
      std::vector<double> x(c.lp.cols());
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      EXPECT_LE(row_miss(c.lp, x), 1e-9);
    }
  }
}

}  // namespace
