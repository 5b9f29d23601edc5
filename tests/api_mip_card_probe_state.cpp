// Cardinality cuts probe the root relaxation with rows that only hold on the subsets
// they try (sum c_j x_j <= r); those probe solves must not stand for the node's own
// relaxation once the cut search gives up.  Each model below, solved with the
// cardinality family among the root cuts, lost its optimum when the search ended on a
// probe solve.  The optima come from an independent branch and bound over Clp LPs; the
// optimal points are checked here against the rows, so the value is attainable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_mip_support.h"

namespace {

constexpr double kInf = 1e30;

using Case = mipapi::KnownOptimumCase;

// min over 28 binaries with five knapsack rows of mixed signs (optimum -208).
Case knapsack28() {
  Case c;
  c.name = "knapsack28";
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MIN;
  lp.c = {-6, -9, -1, -7, -18, -2, -9, -18, -3, -1, -13, -13, -9, -20,
          -20, -19, -10, -18, 0, -9, -15, -5, 3, -20, 2, -20, -11, -1};
  lp.a = {{13, 1, 18, 21, 16, 11, -16, 11, 0, -2, 15, 0, 13, -22, 0, 0, -20, -16, 4, 10, -3, -9, 21, 17, 0, 12, 22, 3},
          {-20, 21, 15, 0, 24, 14, 1, 1, 0, 0, 14, 0, 0, 8, 24, 10, 0, -8, 10, 3, 0, 5, -10, 13, -19, 14, 0, 18},
          {17, 22, -13, 0, 25, 9, 13, 17, 12, 0, 3, 22, -8, -7, 0, 24, 8, 0, -13, 18, 6, 20, 19, 21, 0, 24, 0, -25},
          {-23, -7, 20, 0, 0, 13, 3, 21, 0, 13, -25, 21, 8, 0, 22, 1, -23, 4, 0, 0, 20, 0, -11, 25, 2, 15, 8, 21},
          {8, 4, 24, 17, -22, 0, 5, 13, 9, 12, 16, 24, 9, 15, 10, 20, 17, 0, 0, -7, 10, 3, 18, 0, 0, 0, 20, 12}};
  lp.b = {18, 108, 89, 130, 152};
  lp.types = "LLLLL";
  lp.l.assign(28, 0.0);
  lp.u.assign(28, 1.0);
  c.xOpt = {0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1};
  c.optimum = -208;
  // Root cuts of every family, none in the tree, no pump, presolve off.
  c.params = {{KX_IPARAM_MIP_CUTLEVEL_TOP, 0x7FFF}, {KX_IPARAM_MIP_CUTLEVEL_TREE, 0},
              {KX_IPARAM_MIP_FP_MODE, 0}, {KX_IPARAM_MIP_PRELEVEL, 0}};
  return c;
}

// max of a fixed-charge flow: eleven switches y_j with x_j <= u_j y_j, one switched
// column with a negative lower bound (x_21 >= -y_10), and three balance rows over the
// flows (optimum -102).
Case fixed_charge11() {
  Case c;
  c.name = "fixed_charge11";
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MAX;
  lp.c = {-14, -17, -10, -20, -13, -13, -16, -13, -8, -17, -5, -4, 1, -7, -4, -3, -8, -5, -8, -3, -4, -2};
  const double u[11] = {9, 13, 7, 13, 11, 11, 6, 11, 5, 12, 11};
  for (int j = 0; j < 11; ++j) {
    std::vector<double> row(22, 0.0);
    row[j] = -u[j];
    row[11 + j] = 1;
    lp.a.push_back(row);
    lp.b.push_back(0);
  }
  std::vector<double> low(22, 0.0);
  low[10] = 1;
  low[21] = 1;
  lp.a.push_back(low);
  lp.b.push_back(0);
  lp.a.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 1, -1, 0, 1, -1, -1, 0, 1, -1});
  lp.b.push_back(5);
  lp.a.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, -1, 0, 0, -1, -1, 1, 0, -1});
  lp.b.push_back(4);
  lp.a.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 1, 1, 1, 1, 1, 1, 1, 0, 1});
  lp.b.push_back(17);
  lp.types = "LLLLLLLLLLLGEGG";
  lp.l.assign(22, 0.0);
  lp.l[21] = -1;
  lp.u = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 13, 13, 10, 17, kInf, kInf, 6, 11, 8, 12, kInf};
  c.types = "BBBBBBBBBBBCICCCCIICIC";
  c.xOpt = {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 5, 0, 7, 0, 0, 0, 5, 0, 0};
  c.optimum = -102;
  // Cover, tableau and cardinality cuts with the coefficient family and cut level 0x4000;
  // presolve and heuristics off.
  c.params = {{KX_IPARAM_MIP_CUTLEVEL_TOP, 0x7304}, {KX_IPARAM_MIP_CUTLEVEL_TREE, 0x7304},
              {KX_IPARAM_MIP_PRELEVEL, 0}, {KX_IPARAM_MIP_HEULEVEL, 0}, {KX_IPARAM_MIP_PREHEU_LEVEL, 0}};
  return c;
}

}  // namespace

TEST(MipCardProbeState, RootCardinalityProbesKeepTheOptimum) {
  for (const Case &c : {knapsack28(), fixed_charge11()}) mipapi::expect_known_optimum(c);
}
