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

// A small MIP written densely: objective, bounds, rows, column types and its optimum,
// found by enumerating the integer columns with an LP per assignment.
struct GapModel {
  int n, m;
  std::vector<double> c, lb, ub, A, b;
  std::string rows, types;
  double optimum;
};

// Binaries, general integers with negative bounds and one continuous column without a
// lower bound; optimum 33 at x = (0, 0, 2, 1, 2, 0, 0, -3, 2).  The root relaxation is
// 18 and the first points found cost 37, 36.33 and 35.
GapModel nine_columns() {
  return {9, 7,
          {2, -6, -2, 0, 9, 2, 5, -1, 8},
          {0, 0, -1e30, 1, 1, 0, -3, -6, 2},
          {1, 1, 2, 3, 5, 1, 4, -3, 6},
          {0, -1, 1, 0, 6, -1, -6, -6, 0, 0, -1, 1, 0, 6, -1, -6, -6, 0, 4, 0, 2, 0, 0, 0, 0, 5, 0,
           0, -3, 0, 2, 4, -4, -6, 0, 5, 2, 0, -6, -6, -1, -4, 0, 5, 0, -6, 0, 1, 4, -6, 0, -2, 0, 0,
           -6, 2, 3, 0, 2, 0, 0, 0, 0},
          {27, 33, -15, 20, -31, -6, -5},
          "GLGGLLG",
          "BBCIIBIII",
          33.0};
}

// Two continuous columns; optimum 18.5 at x = (0, 4, 0, 0.5, 0, -2, 2, 7).  The first
// point found costs 18.846 (246/13), off the lattice of the integer part.
GapModel eight_columns() {
  return {8, 6,
          {5, -7, -8, -3, 3, 7, 3, 8},
          {0, 2, 0, 0, 0, -2, 2, 3},
          {1, 4, 1, 1e30, 1, 4, 1e30, 10},
          {0, -3, 5, 0, 0, 0, 3, 0, 6, 3, 2, -5, 5, 3, 3, 0, 0, -2, 0, 0, 0, 0, -5, 2,
           -6, -6, 2, 4, 0, -3, -5, 0, -6, -6, 2, 4, 0, -3, -5, 0, 4, -6, 0, 2, -2, 2, -1, -6},
          {2, 11, 0, -26, -25, -71},
          "LLLGLL",
          "BIBCBICI",
          18.5};
}

// Four continuous columns, three of them without a lower bound; optimum -80.433 at
// x = (-11.6, 7, 1, 3, 4, -5, 1, 4, -9.8333, 1.2, 2).  The first point found costs
// -56.709 within a relative gap of 0.3 of the root bound.
GapModel eleven_columns() {
  return {11, 10,
          {6, 0, -5, -6, -9, -7, 0, -7, -5, 0, -4},
          {-1e30, 3, 0, 1, 3, -6, 0, -1e30, -1e30, -1e30, 2},
          {-1, 9, 1, 3, 7, -5, 1, 4, -4, 1e30, 8},
          {-6, -6, 3, -4, -1, 1, 5, 0, 0,  -3, 0,  -4, 0, 4, -2, -4, -2, 0, 0, -6, 0, 0,
           0,  0,  -3, 1, 4, 0, -3, -3, 0, 0,  0,  0,  0, -3, 1, 4,  0,  -3, -3, 0, 0, 0,
           0,  4,  0,  5, -3, 0, 0, 0,  1, -6, 0,  0,  4, 0,  5, -3, 0,  0,  0,  1, -6, 0,
           5,  0,  3,  -1, 0, 6, 0, -4, 0, 0,  -5, 5,  0, 3,  -1, 0, 6,  0,  -4, 0, 0, -5,
           0,  -2, 0,  0, 0, -3, 4, 0, -6, 0, 0,  0,  -2, 0, 0,  0, -3, 4,  0,  -6, 0, 0},
          {11, 63, 0, 3, 12, 17, -114, -110, 64, 67},
          "LGGLGLGLGL",
          "CIBIIIICCCI",
          -80.4333333333333};
}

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
  GapModel (*model)();
  int sense;
  double absTol, relTol;
  int preLevel, treeCuts;  // -1: default
  int solves;              // a second solve starts from the first one's point
};

const GapCase kCases[] = {
    {"nine, abs 10, min", nine_columns, KX_MIN, 10.0, 1e-6, 30, -1, 1},
    {"nine, abs 10, max", nine_columns, KX_MAX, 10.0, 1e-6, 30, -1, 1},
    {"nine, abs 7, min", nine_columns, KX_MIN, 7.0, 1e-6, 30, -1, 1},
    {"nine, rel 0.2, min", nine_columns, KX_MIN, 0.0, 0.2, 30, -1, 1},
    {"nine, rel 0.2, max", nine_columns, KX_MAX, 0.0, 0.2, 30, -1, 1},
    {"eight, rel 0.05, min, solved again", eight_columns, KX_MIN, 0.0, 0.05, 14, 1, 2},
    {"eight, rel 0.05, max, solved again", eight_columns, KX_MAX, 0.0, 0.05, 14, 1, 2},
    {"eleven, rel 0.3, min", eleven_columns, KX_MIN, 0.0, 0.3, -1, -1, 1},
    {"eleven, rel 0.3, max", eleven_columns, KX_MAX, 0.0, 0.3, -1, -1, 1},
};

TEST(MipGapStopBound, BoundStaysOnTheSafeSideOfTheOptimum) {
  for (const GapCase &k : kCases) {
    SCOPED_TRACE(k.name);
    const GapModel g = k.model();
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    ASSERT_EQ(load(em.model, g, k.sense), 0);
    if (k.preLevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, k.preLevel), 0);
    }
    if (k.treeCuts >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, k.treeCuts), 0);
    }
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ABSOPTTOL, k.absTol), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, k.relTol), 0);
    mipapi::Result r;
    for (int t = 0; t < k.solves; ++t) r = mipapi::solve(em.model);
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
