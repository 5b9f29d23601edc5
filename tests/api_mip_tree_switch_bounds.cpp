// Branch and bound on a two-stage program whose first-stage columns the root fixes, so
// that the search falls apart into one tree per scenario block and moves between
// those trees.  Moving to another tree puts the columns of the trees left behind back
// to their start bounds; the row activities that node probing derives bounds from
// must follow those changes from the bounds they describe, or probing at the next
// tree's root proves bounds that cut off the optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Setting {
  const char *name;
  int lpPre, mipPre, cutTop, heuristics;  // -1 keeps the default
};

// The deterministic equivalent of a sampled two-stage program with general integers
// and continuous recourse (tests/data/README.md).  Its optimum 162.4052199143 is what
// the default solve and a stochastic solve of the same program reach; with presolve
// off the search once stopped at 162.5245622418, a point with the same integers whose
// recourse in one block was not optimal.
TEST(MipTreeSwitchBounds, BlockTreesKeepTheOptimum) {
  const double optimum = 162.4052199143;
  const Setting settings[] = {
      {"defaults", -1, -1, -1, -1},
      {"presolve off", 0, 0, -1, -1},
      {"presolve off, root cuts off", 0, 0, 0, -1},
      {"presolve off, heuristics off", 0, 0, -1, 0},
      {"MIP presolve off", -1, 0, -1, -1},
  };
  for (const Setting &s : settings) {
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("mip_de_tree_switch.mps").c_str(), 0), 0);
    mipapi::Original d;
    d.read(em.model);
    const int params[][2] = {{KX_IPARAM_LP_PRELEVEL, s.lpPre},
                             {KX_IPARAM_MIP_PRELEVEL, s.mipPre},
                             {KX_IPARAM_MIP_CUTLEVEL_TOP, s.cutTop},
                             {KX_IPARAM_MIP_HEULEVEL, s.heuristics}};
    for (const auto &p : params) {
      if (p[1] >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, p[0], p[1]), 0) << s.name;
      }
    }
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0) << s.name;
    EXPECT_EQ(status, KX_STATUS_OPTIMAL) << s.name;
    std::vector<double> x(d.n, 0.0);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0) << s.name;
    EXPECT_NEAR(obj, optimum, 1e-6 * optimum) << s.name;
    EXPECT_NEAR(d.objective(x), obj, 1e-7 * optimum) << s.name;
    EXPECT_LE(d.violation(x), 1e-6) << s.name;
  }
}

}  // namespace
