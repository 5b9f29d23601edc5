// The short enumeration tried at the root of a model without an incumbent runs under a
// budget of its own (a second at most).  When that budget runs out after the
// enumeration has offered a point, the search goes on under the solve's own limit and
// proves the optimum: the short budget is never the solve's result.  The host's
// incumbent callback holds the first point long enough (1.2 s) for the enumeration's
// budget to pass while the solve's limit (60 s) stays far away.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

int hold_first_point(KXmodel, void *data, double, double *) {
  int *calls = static_cast<int *>(data);
  if ((*calls)++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  return 0;
}

struct Case {
  const char *file;
  double optimum;  // by enumerating every integer point of each block
};

TEST(ApiMipRootEnumBudget, PointOfferedPastTheEnumerationBudgetDoesNotEndTheSolve) {
  const Case cases[] = {{"mip_root_enum_late_point_a.mps", -64.0}, {"mip_root_enum_late_point_b.mps", -125.0}};
  for (const Case &c : cases) {
    EnvModel em;
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0) << c.file;
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 60.0), 0);
    int calls = 0;
    ASSERT_EQ(KXsetMIPCallback(em.model, hold_first_point, &calls), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    EXPECT_GE(calls, 1) << c.file;
    ASSERT_EQ(r.rc, 0) << c.file;
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << c.file;
    EXPECT_NEAR(r.obj, c.optimum, 1e-6) << c.file;
    EXPECT_NEAR(r.bound, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum))) << c.file;
  }
}

}  // namespace
