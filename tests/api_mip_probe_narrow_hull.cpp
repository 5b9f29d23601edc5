// Probing on a set model whose rows pin a continuous column to within less than the
// feasibility tolerance of one value: the two sides of a probe on a set binary give
// that column an interval narrower than the tolerance, of which only the upper end
// meets every row.  Fixed at the lower end, a row with coefficient -3 on it missed by
// 1.3e-6 and presolve answered "infeasible" on a model with an optimum.  Checked against
// the optimum of the model as loaded (enumeration of the set supports, each LP solved
// by an independent solver) and the rows, sets and objective at the point returned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// min -x0 - 4x1 + 4x2 + 2x3 - 5x4 - x5 - 5x6 + 3x7 with x0, x6, x7 binary members of the
// SOS3 {x6, x0, x7} (exactly one is 1), SOS2 {x3, x5, x1, x2, x4} and SOS2 {x5, x4, x2},
// x3 semicontinuous (0 or in [1, 4]).  The equality and the second row leave x1 within
// 4.4e-7 of -0.0653770942 and x2, x3, x4 within 1.4e-6 of 0; the optimum 2.7615084 is at
// x1 = -0.0653770942 (the upper end), x5 = 0.5, x7 = 1, the rest 0.
kxtest::DenseLp model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-1, -4, 4, 2, -5, -1, -5, 3};
  lp.l = {0, -2, -3, 0, 0, -2, 0, -1};
  lp.u = {1, 1, 1, 4, 1, 4, 4, 4};
  lp.a = {{0, 2, 3, 2, 0, 0, -3, 0},  {0, -3, -1, 3, 1, 0, 1, 2}, {0, 0, 0, -1, -3, 3, 0, 1},
          {2, 0, 0, 0, 0, 0, 0, -2},  {-2, 1, 0, 0, 0, 0, 3, 0},  {0, 0, -1, 1, 2, 0, 0, 2},
          {0, 0, 0, 0, 1, -1, 1, -1}};
  lp.b = {-0.13075418836388408, 2.1961312825458261, 2.5, -2, 1.934622905818058, 2, -0.5};
  lp.types = "ELLLLLL";
  return lp;
}

constexpr double kOptimum = 2.76150838;

// x's entries of each set that are away from 0, in the order of the set.
std::vector<int> nonzeros(const std::vector<double> &x, const std::vector<int> &set) {
  std::vector<int> pos;
  for (size_t t = 0; t < set.size(); ++t)
    if (std::fabs(x[static_cast<size_t>(set[t])]) > 1e-6) pos.push_back(static_cast<int>(t));
  return pos;
}

}  // namespace

TEST(ApiMipProbeNarrowHull, SetModelKeepsTheOptimumAtTheNarrowEnd) {
  const Setting settings[] = {{"defaults", -1, true, true},
                              {"no heuristics", -1, false, true},
                              {"no cuts", -1, true, false},
                              {"simple reductions and probing", 6, false, false},
                              {"no presolve", 0, false, true}};
  const std::vector<std::vector<int>> sets = {{3, 5, 1, 2, 4}, {5, 4, 2}, {6, 0, 7}};
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.name);
    EnvModel em;
    const kxtest::DenseLp lp = model();
    ASSERT_EQ(load_mip(em.model, lp, "BCCCCCIC"), 0);
    const char types[] = {2, 2, 3};
    const int card[] = {0, 0, 0};
    const int beg[] = {0, 5, 8, 11};
    const int members[] = {3, 5, 1, 2, 4, 5, 4, 2, 6, 0, 7};
    ASSERT_EQ(KXloadSETSData(em.model, 3, types, card, beg, members), 0);
    const int sc[] = {3};
    const double low[] = {1}, up[] = {4};
    ASSERT_EQ(KXloadSemiContData(em.model, 1, sc, low, up), 0);
    ASSERT_EQ(apply(em.model, s), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    if (r.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(r.obj, kOptimum, 1e-6);
    ASSERT_EQ(r.x.size(), 8u);
    double obj = 0.0;
    for (size_t j = 0; j < 8; ++j) obj += lp.c[j] * r.x[j];
    EXPECT_NEAR(obj, r.obj, 1e-6);
    expect_rows_met(lp, r.x, "rows");
    for (size_t j = 0; j < 8; ++j) {
      EXPECT_GE(r.x[j], lp.l[j] - 1e-6) << "x" << j;
      EXPECT_LE(r.x[j], lp.u[j] + 1e-6) << "x" << j;
    }
    // SOS2: at most two nonzeros, adjacent; SOS3: one member at 1, the others at 0.
    for (size_t k = 0; k < 2; ++k) {
      const std::vector<int> nz = nonzeros(r.x, sets[k]);
      EXPECT_LE(nz.size(), 2u) << "set " << k;
      if (nz.size() == 2) {
        EXPECT_EQ(nz[1] - nz[0], 1) << "set " << k;
      }
    }
    double sum = 0.0;
    for (const int j : sets[2]) {
      EXPECT_NEAR(r.x[static_cast<size_t>(j)], std::round(r.x[static_cast<size_t>(j)]), 1e-6) << "x" << j;
      sum += r.x[static_cast<size_t>(j)];
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_TRUE(std::fabs(r.x[3]) <= 1e-6 || (r.x[3] >= 1 - 1e-6 && r.x[3] <= 4 + 1e-6)) << "x3 " << r.x[3];
  }
}
