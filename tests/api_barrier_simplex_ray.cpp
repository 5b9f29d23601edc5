// LPs on which the barrier's ray of unboundedness is refused and the simplex after it
// ends "unbounded" with a ray that does not verify: it misses a row by the whole of its
// terms.  The first four have optima (an exact rational simplex: m8852's is
// -6947535222555.798, far out along a column through an entry of 1e-10), and the answer
// was "unbounded"; it is now the optimum or no answer (2019), never a verdict.  m101035
// is unbounded: its simplex ray leaves a row missed at the level of rounding, which
// another column of that row cancels, and the ray so completed verifies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(BarrierSimplexRay, AnUnverifiedRayOfTheSimplexIsNoVerdict) {
  const struct {
    const char *file;
    bool unbounded;
    double optimum;
  } cases[] = {
      {"lp_barrier_simplex_ray_m8852.mps", false, -6947535222555.798},
      {"lp_barrier_simplex_ray_m16040.mps", false, -1448467307250.167},
      {"lp_barrier_simplex_ray_m104323.mps", false, -1059420719469.8469},
      {"lp_barrier_simplex_ray_m5394.mps", false, -180369232.3967978},
      {"lp_barrier_simplex_ray_m101035.mps", true, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    int status = -1;
    const int rc = barrier_nopre_on_data_file(em.model, c.file, &status);
    if (c.unbounded) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
      continue;
    }
    if (rc != 0) {
      EXPECT_EQ(rc, 2019);
      continue;
    }
    expect_lp_optimum(em.model, status, c.optimum);
  }
}

}  // namespace
