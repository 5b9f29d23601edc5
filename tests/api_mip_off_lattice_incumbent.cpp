// The objective limit after an incumbent whose value is off the lattice of objective
// values that the integer part allows.  Such a point (continuous columns not at their
// best for its integer values) is beaten by the best lattice value below it; the limit
// must keep that value, or the search closes the node of the optimum.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"

namespace {

// min -x0 - 4 x1 + 3 x2 - 4 x3 + x4 + x5 - x6 over x0 in [0, 3], x1 in [0, 2], x2 binary,
// x3 in [0, 5] and x4 >= -2 continuous, x5 in [0, 3], x6 in [-1, 0]:
//   3 x2 <= 0, 3 x3 - 3 x4 - 3 x5 <= -3, -3 x1 + 3 x5 + x6 <= 6, 3 x1 + 2 x2 - x3 + 3 x5 = 5.
// With x4 at its least value x3 - x5 + 1 the objective is 13 - 13 x1 - 9 x5 - x6 over
// x1 + x5 <= 3, 3 (x1 + x5) >= 5: optimum -22 at x = (3, 2, 0, 4, 4, 1, 0).  The costs
// take the values 1 and 4, and the first point found, (3, 2, 0, 4, 4.667, 1, 0), costs
// -21.333: off that lattice, with -22 the lattice value just below it.
kxtest::DenseLp seven_columns(int sense) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  const double s = sense == KX_MIN ? 1.0 : -1.0;
  for (const double c : {-1.0, -4.0, 3.0, -4.0, 1.0, 1.0, -1.0}) lp.c.push_back(s * c);
  lp.l = {0, 0, 0, 0, -2, 0, -1};
  lp.u = {3, 2, 1, 5, 1e30, 3, 0};
  lp.a = {{0, 0, 3, 0, 0, 0, 0}, {0, 0, 0, 3, -3, -3, 0}, {0, -3, 0, 0, 0, 3, 1}, {0, 3, 2, -1, 0, 3, 0}};
  lp.b = {0, -3, 6, 5};
  lp.types = "LLLE";
  return lp;
}

}  // namespace

TEST(MipOffLatticeIncumbent, LimitKeepsTheLatticeValueJustBelowTheIncumbent) {
  const std::vector<double> xOpt = {3, 2, 0, 4, 4, 1, 0};
  const std::vector<std::pair<int, int>> noPresolve = {{KX_IPARAM_MIP_PRELEVEL, 0}};
  const std::vector<std::pair<int, int>> noNodePresolve = {{KX_IPARAM_MIP_PRELEVEL, 0},
                                                           {KX_IPARAM_MIP_PRELEVEL_TREE, 0}};
  const mipapi::KnownOptimumCase cases[] = {
      {"min", seven_columns(KX_MIN), "IIBCCII", xOpt, -22.0, {}},
      {"min, no presolve", seven_columns(KX_MIN), "IIBCCII", xOpt, -22.0, noPresolve},
      {"min, no node presolve", seven_columns(KX_MIN), "IIBCCII", xOpt, -22.0, noNodePresolve},
      {"max", seven_columns(KX_MAX), "IIBCCII", xOpt, 22.0, {}},
      {"max, no presolve", seven_columns(KX_MAX), "IIBCCII", xOpt, 22.0, noPresolve},
  };
  for (const auto &c : cases) mipapi::expect_known_optimum(c);
}
