// A search that restarts itself on the model it was given (no presolve, so no reduced
// model) tells its incumbents to the host's MIP callback through the restart's own
// relay; the relay must reach the host's callback, not itself again.  The model has a
// semicontinuous column and a set of type 1, whose reformulation gives the search its
// restart.  Optimum 96.9518937727 from Clp over every integer assignment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

int count_calls(KXmodel, void *data, double, double *) {
  ++*static_cast<int *>(data);
  return 0;
}

}  // namespace

TEST(MipRestartCallback, IncumbentsOfARestartedSearchReachTheHost) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-1, 4.49202187049743, 0, -4, 3, -7.147447043372134, 8, 8, -3};
  lp.l = {0, 0, 1, 0, 2, 0, -3, 0, -3};
  lp.u = {1, 1, 7, 1, 5, 20.675968258851633, 6.9433585011215184, 1e30, -1.2773263788867213};
  lp.a = {{1, 0, 1.8508756204190964, 0, -6, -3, 2, 5, 0},
          {-0.00050000000000000001, 0.00049225633179649517, -0.00050000000000000001, 0.00020000000000000001,
           -0.00020000000000000001, -0.0001, 0.00050000000000000001, 0.00030000000000000003, 0.00016754399598666836},
          {1, 0, 6, -6, 0, 5, 1.0485250378729314, 0, 6},
          {-5, 0, 0, 0, 1.322893121297589, 0, 0, 0, 5.6717328025462361},
          {0, 0, 0, 0, 0, 0, 0, 1, 0},
          {0, 0, 0, 0, 0, 0, 0, 1, 0}};
  lp.b = {0.36454149073860864, 0.0012000000000000001, 12, 3.63018820112711, -10000, 10000};
  lp.types = "EELLGL";
  mpstest::EnvModel em;
  ASSERT_EQ(mipapi::load_mip(em.model, lp, "BBIBICCCC"), 0);
  int sc = 5;
  double scl = 1.5, scu = 20.675968258851633;
  ASSERT_EQ(KXloadSemiContData(em.model, 1, &sc, &scl, &scu), 0);
  const int beg[] = {0, 4}, cols[] = {0, 1, 3, 5};
  const char type[] = {1, 0};
  ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, beg, cols), 0);
  const std::vector<std::pair<int, int>> params = {{KX_IPARAM_MIP_PRELEVEL, 0},   {KX_IPARAM_MIP_HEULEVEL, 3},
                                                   {KX_IPARAM_MIP_HEU_MODE, 2},   {KX_IPARAM_MIP_PREHEU_LEVEL, 0},
                                                   {KX_IPARAM_MIP_CUTLEVEL_TOP, 0}};
  for (const auto &p : params) ASSERT_EQ(KXsetModelIntParameter(em.model, p.first, p.second), 0);
  int calls = 0;
  ASSERT_EQ(KXsetMIPCallback(em.model, count_calls, &calls), 0);
  const mipapi::Result r = mipapi::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 96.951893772692813, 1e-6 * 98.0);
  EXPECT_GE(calls, 1);
}
