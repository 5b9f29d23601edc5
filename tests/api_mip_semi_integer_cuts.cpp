// A semi-integer column and the rounding cuts of the root: the column x1 takes 0 or an
// integer in [2.5, 3], so its indicator z links it by x1 >= 2.5 z and x1 <= 3 z.  The
// tableau row x1 - 3 z + s = 0 of the second link must not be rounded into a cut that
// treats x1 as "0 or 2.5 plus an integer" (which gives x1 <= 0 and loses the optimum
// at x1 = 3).  The optimum 0.579276... comes from enumerating x1 in {0, 3}, the binaries
// and the other semicontinuous columns' states with an LP solver per case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

using mipapi::Result;

constexpr double kOptimum = 0.579276392;

kxtest::DenseLp linked_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, 3, 1, 3, -4, 3, 2, 2, 3};
  lp.l = {-2, 0, 0, 0, 0, 0, -2, -3, 0};
  lp.u = {3, 3, 1, 1, 5, 3, 1, 4, 4};
  lp.a = {{0, -2, 0, 0, 2, 0, -2, 0, 3},
          {0, 0, 0, 0, -2, 0, 0, 0, -3},
          {-3, 2, 2, 0, 0, 1, 1, 0, 0},
          {1, -1, 0, 3, 0, -1, -1, 0, -1},
          {0, 2, 1, 0, 0, 2, -2, 0, 1}};
  lp.b = {0.59489683720480535, -10.441191077966844, 17.424903357681579, -6.73082927571655, 9.74622032993096};
  lp.types = "GELEG";
  return lp;
}

// Columns 8, 1 and 5 are semicontinuous with lower levels 2, 2.5 and 1; column 1 is
// integer, so it is semi-integer.
struct Setting {
  const char *name;
  bool presolve, heuristics;
  int cutLevel;  // -1 keeps the default
};

Result solve_linked(const Setting &s) {
  ::EnvModel em;
  const kxtest::DenseLp lp = linked_model();
  Result bad;
  if (mipapi::load_mip(em.model, lp, "CIBBCCCCC") != 0) return bad;
  const int cols[] = {8, 1, 5};
  const double lo[] = {2, 2.5, 1}, up[] = {4, 3, 3};
  if (KXloadSemiContData(em.model, 3, cols, lo, up) != 0) return bad;
  if (!s.presolve && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0) != 0) return bad;
  if (!s.heuristics && (KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0) != 0 ||
                        KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0) != 0))
    return bad;
  if (s.cutLevel >= 0 && (KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, s.cutLevel) != 0 ||
                          KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, s.cutLevel) != 0))
    return bad;
  return mipapi::solve(em.model);
}

// The point meets the rows, the bounds and the semicontinuous and integer structure.
void expect_structure(const std::vector<double> &x) {
  ASSERT_EQ(x.size(), 9u);
  const kxtest::DenseLp lp = linked_model();
  mipapi::expect_rows_met(lp, x, "linked model");
  for (int j = 0; j < 9; ++j) {
    EXPECT_GE(x[j], lp.l[j] - 1e-6) << j;
    EXPECT_LE(x[j], lp.u[j] + 1e-6) << j;
  }
  for (int j : {1, 2, 3}) EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << j;
  const int sc[] = {8, 1, 5};
  const double lo[] = {2, 2.5, 1};
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(std::fabs(x[sc[k]]) <= 1e-6 || x[sc[k]] >= lo[k] - 1e-6) << sc[k] << " = " << x[sc[k]];
}

}  // namespace

TEST(ApiMipSemiIntegerCuts, RoundingCutKeepsTheSemiIntegerOptimum) {
  const Setting settings[] = {
      {"defaults", true, true, -1},
      {"no presolve", false, true, -1},
      {"no presolve, no heuristics", false, false, -1},
      {"no presolve, no heuristics, Gomory and tableau cuts", false, false, 0x100 | 0x1000},
  };
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.name);
    const Result r = solve_linked(s);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, kOptimum, 1e-6);
    expect_structure(r.x);
    double obj = 0.0;
    const kxtest::DenseLp lp = linked_model();
    for (int j = 0; j < 9; ++j) obj += lp.c[j] * r.x[j];
    EXPECT_NEAR(obj, r.obj, 1e-6) << "the point has the reported objective";
    // At the optimum the semi-integer column is at its only nonzero integer value.
    EXPECT_NEAR(r.x[1], 3.0, 1e-6);
  }
}
