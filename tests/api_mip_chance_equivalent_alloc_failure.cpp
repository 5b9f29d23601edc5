// KXsolveMIP on the chance-constrained equivalent of a small two-stage program when
// memory runs out: whichever allocation fails, the solve gives 2001 or the optimum.
// The probing's edits of the working model that ran out of memory, and a node release
// whose work stack could not grow, were reported as internal errors (2015).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// min -3 x0 + 2 x1 - 2 x2 with x0 in [0, 6], x1 in [0, 4] (stage 0), x2 in [0, 5],
// x3 in [0, 4] (stage 1); -3 x0 >= -19; the stage-1 rows -3 x0 - 3 x1 + x2 = d1 and
// -2 x0 + 3 x2 <= d2, (d1, d2) = (-28, 0), (-27, -1), (-24, -1), (-28, 0) at 3/11,
// 3/11, 2/11, 3/11; the equality held with probability 0.06, the inequality with 0.5:
// optimum -58/3.
int load_chance_program(KXmodel m) {
  const double c[] = {-3, 2, -2, 0}, b[] = {-19, -24, -3}, lb[] = {0, 0, 0, 0}, ub[] = {6, 4, 5, 4};
  const int starts[] = {0, 3, 4, 6, 6}, rows[] = {0, 1, 2, 1, 1, 2};
  const double a[] = {-3, -3, -2, -3, 1, 3};
  int rc = KXloadLPData(m, 3, 4, KX_MIN, 0.0, c, b, "GEL", 6, starts, nullptr, a, rows, lb, ub);
  const int rs[] = {0, 1, 1}, cs[] = {0, 0, 1, 1};
  if (!rc) rc = KXloadStageData(m, 2, rs, cs);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double prob[] = {3.0 / 11, 3.0 / 11, 2.0 / 11, 3.0 / 11};
  const double rhs[] = {-28, 0, -27, -1, -24, -1, -28, 0};
  const int beg[] = {0, 2, 4, 6, 8}, er[] = {1, 2, 1, 2, 1, 2, 1, 2};
  std::vector<int> ec(8, KX_COL_RHS);
  if (!rc) rc = KXaddDiscreteBlocks(m, 1, 4, prob, beg, er, ec.data(), nullptr, rhs, KX_REPLACE);
  const int c0[] = {1}, c1[] = {2};
  if (!rc) rc = KXaddChanceConstraint(m, 'G', 1, c0, 0.06, 0);
  if (!rc) rc = KXaddChanceConstraint(m, 'G', 1, c1, 0.5, 0);
  return rc;
}

}  // namespace

TEST(MipChanceEquivalentAllocFailure, SolveGives2001OrTheOptimum) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  EnvModel em;
  ASSERT_EQ(load_chance_program(em.model), 0);
  int err = -1;
  const KXmodel deteq = KXgetDeteqModel(em.model, 2, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(deteq, nullptr);
  // Each solve works on a fresh copy of the equivalent.
  auto solve = [&](long k, double *obj) {
    int e = -1;
    KXmodel m = KXcopyModel(deteq, &e);
    if (!m) return -1;
    (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0);
    int rc = 0;
    if (k > 0) {
      kxtest::AllocFailure fail(k, true);
      rc = kxtest::solve_mip_outcome(m).rc;
    } else {
      kxtest::AllocCount count(true);
      rc = kxtest::solve_mip_outcome(m).rc;
    }
    *obj = NAN;
    if (rc == 0) (void)KXgetInfo(m, KX_DINFO_MIP_OBJ, obj);
    KXdeleteModel(&m);
    return rc;
  };
  double obj = NAN;
  ASSERT_EQ(solve(0, &obj), 0);
  const long total = kxtest::AllocCount::count();
  EXPECT_NEAR(obj, -58.0 / 3, 1e-6);
  std::string wrong;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    const int rc = solve(k, &obj);
    const std::string at = " k" + std::to_string(k);
    if (rc != 0) ++failures;
    if (rc != 0 && rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
    if (rc == 0 && !(std::fabs(obj + 58.0 / 3) <= 1e-6)) wrong += at + ": objective " + std::to_string(obj);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_GT(failures, 0);
}
