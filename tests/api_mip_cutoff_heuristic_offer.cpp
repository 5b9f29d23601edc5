// A host objective cutoff (KX_DPARAM_MIP_CUTOFFOBJ) that no point beats: the solve must
// end without a solution, also when the neighbourhood heuristics run nested searches
// under that cutoff.  A nested search offers a point that is feasible but does not beat
// the cutoff; such a point must not stay behind as an incumbent, and a later nested
// search that finds nothing better reports its cutoff beside that point, which is no
// objective of any point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

using mpstest::EnvModel;

namespace {

// Eleven columns, no rows, maximised: 3 x0 - x1 + 2 x3 + 4 x4 + x6 + x7 - 3 x8 - 3 x9
// + 4 x10, x3 continuous in [-1, 2], x4 integer in [-1, 2], x5 fixed at 1.
const std::vector<double> kCost = {3, -1, 0, 2, 4, 0, 1, 1, -3, -3, 4};
const std::vector<double> kLower = {0, 0, 0, -1, -1, 1, 0, 0, 0, 0, 0};
const std::vector<double> kUpper = {1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1};
const char *kTypes = "BBBCIBBIBBB";

// Best objective of every assignment of the eight [0, 1] integer columns (the other
// columns at their best bound), sorted best first.
std::vector<double> enumerated_values() {
  const int members[8] = {0, 1, 2, 6, 7, 8, 9, 10};
  const double rest = 2.0 * 2.0 + 4.0 * 2.0;
  std::vector<double> v;
  for (int mask = 0; mask < 256; ++mask) {
    double z = rest;
    for (int t = 0; t < 8; ++t)
      if (mask & (1 << t)) z += kCost[static_cast<size_t>(members[t])];
    v.push_back(z);
  }
  std::sort(v.begin(), v.end(), std::greater<double>());
  return v;
}

}  // namespace

// Solve, then ask for the next best solution until none is left, under the cutoff 16.5:
// every answer is an enumerated value above 16.5, in order, and once the 42 assignments
// of 17 or more are used up the next call finds nothing (the best remaining one is 16).
TEST(ApiMipCutoffHeuristicOffer, NextBestChainEndsWhereNothingBeatsTheCutoff) {
  const std::vector<double> all = enumerated_values();
  std::vector<double> above;
  for (double z : all)
    if (z > 16.5) above.push_back(z);
  ASSERT_EQ(above.size(), 42u);
  ASSERT_DOUBLE_EQ(all[42], 16.0);

  EnvModel model;
  std::vector<int> beg(12, 0), idx = {0};
  std::vector<double> val = {0}, b = {0};
  ASSERT_EQ(KXloadLPData(model.model, 0, 11, KX_MAX, 0.0, kCost.data(), b.data(), "", 0, beg.data(), nullptr,
                         val.data(), idx.data(), kLower.data(), kUpper.data()),
            0);
  ASSERT_EQ(KXloadVarType(model.model, kTypes), 0);
  ASSERT_EQ(KXsetModelIntParameter(model.model, KX_IPARAM_MIP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelDouParameter(model.model, KX_DPARAM_MIP_CUTOFFOBJ, 16.5), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(model.model, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(model.model, KX_DINFO_MIP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, above[0], 1e-9);
  for (size_t k = 1; k <= above.size(); ++k) {
    SCOPED_TRACE("next-best call " + std::to_string(k));
    status = -1;
    ASSERT_EQ(KXgetNextBestMIPSol(model.model, &status), 0);
    if (k == above.size()) {
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      break;
    }
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    ASSERT_EQ(KXgetInfo(model.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, above[k], 1e-9);
  }
}

// The same model with the 42 assignments of 17 or more cut off by no-good rows, in
// minimising form: enumeration (every integer assignment, the continuous column by an LP)
// gives -16 as its optimum and -15 next.  Under the cutoff -16.5 nothing is left; under
// -15.5 the optimum -16 is the answer; with the heuristics or presolve on and off.
TEST(ApiMipCutoffHeuristicOffer, SolveUnderCutoffMatchesEnumeration) {
  struct Case {
    double cutoff;
    int heuristics;  // -1: default level
    int presolve;    // -1: default level
    int status;
    double obj;
  };
  const Case cases[] = {
      {-16.5, -1, -1, KX_STATUS_INFEASIBLE, 0.0}, {-16.5, 0, -1, KX_STATUS_INFEASIBLE, 0.0},
      {-16.5, -1, 0, KX_STATUS_INFEASIBLE, 0.0},  {-17.5, -1, -1, KX_STATUS_INFEASIBLE, 0.0},
      {-15.5, -1, -1, KX_STATUS_OPTIMAL, -16.0},  {-15.5, 0, 0, KX_STATUS_OPTIMAL, -16.0},
      {-14.5, -1, -1, KX_STATUS_OPTIMAL, -16.0},
  };
  const std::string file = mpstest::data_path("mip_nogood_rows_cutoff.mps");
  for (const Case &c : cases) {
    SCOPED_TRACE("cutoff " + std::to_string(c.cutoff) + " heuristics " + std::to_string(c.heuristics) +
                 " presolve " + std::to_string(c.presolve));
    EnvModel model;
    ASSERT_EQ(KXreadMPSFile(model.model, file.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(model.model, KX_IPARAM_MIP_PRINTLEVEL, 0), 0);
    if (c.heuristics >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(model.model, KX_IPARAM_MIP_HEULEVEL, c.heuristics), 0);
    }
    if (c.presolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(model.model, KX_IPARAM_MIP_PRELEVEL, c.presolve), 0);
    }
    ASSERT_EQ(KXsetModelDouParameter(model.model, KX_DPARAM_MIP_CUTOFFOBJ, c.cutoff), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(model.model, &status), 0);
    EXPECT_EQ(status, c.status);
    if (c.status != KX_STATUS_OPTIMAL) continue;
    std::vector<double> x(11);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(model.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, c.obj, 1e-9);
  }
}
