// The best bound after a search ended by the MIP optimality tolerances.  A node whose
// relaxation comes within the tolerance of the incumbent is closed unsearched; the
// bound then reported must stay on the safe side of the optimum (below it when
// minimising, above it when maximising), with the objective inside the asked gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"

namespace {

// Nine columns (binaries, general integers with negative bounds, one continuous
// column without a lower bound), seven rows.  The optimum, 33 at
// x = (0, 0, 2, 1, 2, 0, 0, -3, 2), comes from enumerating the integer columns with an
// LP per assignment; the root relaxation is 18 and the first points found cost 37, 36.33
// and 35.
struct GapModel {
  int n = 9, m = 7;
  std::vector<double> c{2, -6, -2, 0, 9, 2, 5, -1, 8};
  std::vector<double> lb{0, 0, -1e30, 1, 1, 0, -3, -6, 2};
  std::vector<double> ub{1, 1, 2, 3, 5, 1, 4, -3, 6};
  std::vector<double> A{0,  -1, 1,  0,  6,  -1, -6, -6, 0,  //
                        0,  -1, 1,  0,  6,  -1, -6, -6, 0,  //
                        4,  0,  2,  0,  0,  0,  0,  5,  0,  //
                        0,  -3, 0,  2,  4,  -4, -6, 0,  5,  //
                        2,  0,  -6, -6, -1, -4, 0,  5,  0,  //
                        -6, 0,  1,  4,  -6, 0,  -2, 0,  0,  //
                        -6, 2,  3,  0,  2,  0,  0,  0,  0};
  std::vector<double> b{27, 33, -15, 20, -31, -6, -5};
  std::string rows = "GLGGLLG";
  std::string types = "BBCIIBIII";
  double optimum = 33.0;
};

int load(KXmodel md, const GapModel &g, int sense) {
  std::vector<int> starts(g.n + 1), idx;
  std::vector<double> val, c(g.c);
  for (int j = 0; j < g.n; ++j) {
    starts[j] = static_cast<int>(idx.size());
    for (int i = 0; i < g.m; ++i)
      if (g.A[i * g.n + j] != 0.0) {
        idx.push_back(i);
        val.push_back(g.A[i * g.n + j]);
      }
    c[j] *= sense;  // maximising -c'x is the mirror of minimising c'x
  }
  starts[g.n] = static_cast<int>(idx.size());
  int rc = KXloadLPData(md, g.m, g.n, sense, 0.0, c.data(), g.b.data(), g.rows.c_str(),
                        static_cast<int>(val.size()), starts.data(), nullptr, val.data(), idx.data(),
                        g.lb.data(), g.ub.data());
  if (rc == 0) rc = KXloadVarType(md, g.types.c_str());
  return rc;
}

struct GapCase {
  const char *name;
  int sense;
  double absTol, relTol;
};

const GapCase kCases[] = {
    {"abs 10, min", KX_MIN, 10.0, 1e-6},
    {"abs 10, max", KX_MAX, 10.0, 1e-6},
    {"abs 7, min", KX_MIN, 7.0, 1e-6},
    {"rel 0.2, min", KX_MIN, 0.0, 0.2},
    {"rel 0.2, max", KX_MAX, 0.0, 0.2},
};

TEST(MipGapStopBound, BoundStaysOnTheSafeSideOfTheOptimum) {
  const GapModel g;
  for (const GapCase &k : kCases) {
    SCOPED_TRACE(k.name);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    ASSERT_EQ(load(em.model, g, k.sense), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 30), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ABSOPTTOL, k.absTol), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, k.relTol), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    const double s = k.sense, opt = s * g.optimum;
    // Objective and point: feasible value within the asked gap of the optimum.
    double cx = 0.0;
    for (int j = 0; j < g.n; ++j) cx += s * g.c[j] * r.x[j];
    EXPECT_NEAR(cx, r.obj, 1e-6);
    EXPECT_GE(s * r.obj, s * opt - 1e-6);
    const double room = std::max(k.absTol, k.relTol * std::fabs(opt)) + 1e-6;
    EXPECT_LE(s * (r.obj - opt), room);
    // Bound: never past the optimum, never past the objective, within the gap of it.
    EXPECT_LE(s * r.bound, s * opt + 1e-6) << "bound " << r.bound << " optimum " << opt;
    EXPECT_LE(s * r.bound, s * r.obj + 1e-9);
    EXPECT_LE(s * (r.obj - r.bound),
              std::max(k.absTol, k.relTol * std::max({std::fabs(r.obj), std::fabs(r.bound), 1.0})) + 1e-6);
  }
}

}  // namespace
