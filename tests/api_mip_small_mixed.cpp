// Small mixed-integer models (binaries, general integers and continuous columns with
// variable bounds) on which KXsolveMIP once missed the optimum or returned a point that
// breaks a row.  Each is solved with the settings that showed the fault; the point must
// meet the model's rows, bounds and integrality and reach the optimum that enumerating
// the integer columns with an LP solver for the rest gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *file;
  const char *what;  // the step that went wrong
  bool heuristics;   // false: heuristic level 0 and no presolve heuristics
  double optimum;
};

const std::vector<Case> &cases() {
  static const std::vector<Case> v = {
      // Propagation leaves the implied-integer column C0000001 with the upper bound
      // -4.4e-16; rounding it to -1 instead of 0 made node probing find no point.
      {"mip_implied_int_negative_bound.mps", "implied-integer upper bound rounded below zero", false,
       -8.59243394},
      // The pump's re-solve moved the general integer C0000005 (bounds [1, 2] at the root)
      // from 1 to 0 as if it were a binary, and offered a point 2.67 outside row R0000000
      // with an objective better than the optimum.
      {"mip_pump_resolve_general_int.mps", "pump re-solve moving a general integer below its bound", false,
       -7.36213262},
      // Probing C0000009 at 0 raised the lower bound of C0000002 inside the probe; the
      // reduced-cost test then charged C0000002's cost once more through its variable
      // bound on C0000012, fixed C0000012 at 0 and so refuted the side of the optimum.
      {"mip_probe_vub_bound_cost.mps", "reduced-cost charge of a column already off zero in the probe", true,
       -19.9435467},
  };
  return v;
}

}  // namespace

TEST(ApiMipSmallMixed, EachModelReachesItsOptimumWithAFeasiblePoint) {
  for (const Case &c : cases()) {
    ::EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path(c.file).c_str(), 1), 0) << c.file;
    mipapi::Original orig;
    orig.read(em.model);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    if (!c.heuristics) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    }
    const mipapi::Result r = mipapi::solve(em.model);
    EXPECT_EQ(r.rc, 0) << c.file << ": " << c.what;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.file << ": " << c.what;
    if (r.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(r.obj, c.optimum, 1e-6) << c.file << ": " << c.what;
    EXPECT_NEAR(orig.objective(r.x), r.obj, 1e-6) << c.file;
    EXPECT_LE(orig.violation(r.x), 1e-6) << c.file << ": " << c.what;
  }
}

// Semicontinuous x2 in {0} or [1, 1], x4 in {0} or [2, 4] and the semi-integer x5 in
// {0, 1}; x0 binary.  MIP presolve fixes the continuous x1 (held by the equalities to
// 1.5992374237821394) with a rounding error of 1.5e-9 and moves it into the equality
// -3 x0 - 2 x1 + x5 = b, which leaves -3 x0 + x5 = -3e-9: the divisor test on that row
// read the error as a right-hand side off the multiples of 1 and called the model
// infeasible.  Optimum at x1 = 1.5992374237821394, x3 = x1 + 0.14284424947422858, the
// rest 0: -4 x1 - 3 x3.
TEST(ApiMipSmallMixed, PresolveDivisorTestAllowsTheRoundingOfFixedColumns) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-5, -4, 0, -3, -1, -5};
  lp.l = {0, 0, 0, 0, 0, 0};
  lp.u = {1, 2, 1, 4, 4, 1};
  const double r = 1.5992374237821394;
  lp.a = {{0, 1, 0, 0, 2, 0},   {0, -1, 2, 0, 2, 0},  {0, -1, -2, 0, -2, 3}, {0, -1, -3, 0, 3, -2},
          {0, 0, 0, 0, -1, 2},  {0, -1, -1, 1, 0, 0}, {-3, -2, 0, 0, 0, 1},  {-3, 0, 3, 0, 3, 1}};
  lp.b = {r, -r, -0.5992374237821394, -r, 2, 0.14284424947422858, -3.1984748475642788, 0};
  lp.types = "LLLGLEEG";
  const std::string types = "BCCCCI";
  const int scCols[3] = {2, 5, 4};
  const double scLow[3] = {1, 1, 2}, scUp[3] = {1, 1, 4};
  const double x1 = r, x3 = r + 0.14284424947422858;
  const double optimum = -4 * x1 - 3 * x3;
  for (int level : {-1, 0}) {
    ::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, lp, types), 0);
    ASSERT_EQ(KXloadSemiContData(em.model, 3, scCols, scLow, scUp), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    const mipapi::Result res = mipapi::solve(em.model);
    EXPECT_EQ(res.rc, 0) << "presolve level " << level;
    EXPECT_EQ(res.status, KX_STATUS_OPTIMAL) << "presolve level " << level;
    if (res.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(res.obj, optimum, 1e-6) << "presolve level " << level;
    mipapi::expect_rows_met(lp, res.x, "presolve level " + std::to_string(level));
    for (int k = 0; k < 3; ++k) {
      const double v = res.x[scCols[k]];
      EXPECT_TRUE(std::fabs(v) <= 1e-9 || (v >= scLow[k] - 1e-9 && v <= scUp[k] + 1e-9))
          << "column " << scCols[k] << " at " << v;
    }
  }
}
