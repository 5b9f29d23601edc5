// Node dual reductions on integer columns whose objective pull only a one-sided row
// resists: pulled up, the column may be raised to the largest integer not above the
// row's stop value.  The stop values here lie just below a negative integer
// (x4 <= x0 + 0.999999 with x0 = -2.0000025 stops at -1.0000035), where a bound of -1
// leaves the row violated at every point, and the search called the models infeasible.
// Small MILPs read from MPI files, their continuous columns fixed after reading; the
// optima come from enumerating the integer columns with an LP (Clp) over the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct FloorCase {
  const char *file;
  std::vector<std::pair<int, double>> fixed;
  double optimum;
};

}  // namespace

TEST(ApiMipDualStopFloor, NegativeStopValueGivesTheFloor) {
  const FloorCase cases[] = {
      {"mip_dual_floor_s8029.mpi", {{0, -2.0000024970697505}, {1, 1.0012109481770832}}, 4.0025582040241519},
      {"mip_dual_floor_s12866.mpi", {{0, -2.0000019328272796}}, -8.0000019328272796},
      {"mip_dual_floor_s16426.mpi", {{1, -2.2639387297562465}, {2, -2.0000011633013735}}, 2.0758717042455084},
  };
  for (const FloorCase &c : cases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(read_mpi_fixed(em.model, c.file, c.fixed));
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, c.optimum, 1e-6 * std::max(1.0, std::fabs(c.optimum)));
  }
}
