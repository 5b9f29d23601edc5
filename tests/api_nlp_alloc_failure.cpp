// The nonlinear solver when memory runs out: with the k-th allocation of the solve
// failing (every seventh k, through the whole solve), KXoptimize gives 2001 or the
// optimum.  A failure inside the construction of the solver's application object came
// back as an internal error (2015).
// The model: min -x0 - 2x1 - x2 + x0^2 with x0 + x1 + x2 <= 4, x0 + 3x1 <= 6,
// x1 + 2x2 >= 1, 0 <= x <= 3; the optimum is -6 at (0, 2, 2) (both <= rows tight,
// multipliers 1 and 1/3, x0 at its bound with reduced cost 1/3).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

int load_qp(KXmodel m) {
  const double c[] = {-1, -2, -1}, b[] = {4, 6, 1}, l[] = {0, 0, 0}, u[] = {3, 3, 3};
  const int beg[] = {0, 2, 5, 7}, rows[] = {0, 1, 0, 1, 2, 0, 2};
  const double val[] = {1, 1, 1, 3, 1, 1, 2};
  int rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  if (!rc) rc = KXloadLPData(m, 3, 3, KX_MIN, 0, c, b, "LLG", 7, beg, nullptr, val, rows, l, u);
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {2};
  return rc ? rc : KXloadQCData(m, 1, qr, q1, q2, qv);
}

TEST(NlpAllocFailure, AFailedAllocationGives2001OrTheOptimum) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  std::string wrong;
  long failures = 0;
  bool fired = true;
  for (long k = 1; fired; k += 7) {
    EnvModel em;
    ASSERT_EQ(load_qp(em.model), 0);
    int rc = 0;
    {
      kxtest::AllocFailure fail(k);
      rc = KXoptimize(em.model, KX_METHOD_NLP, nullptr);
      fired = kxtest::AllocFailure::fired();
    }
    const std::string at = " k" + std::to_string(k);
    if (rc == KXERR_NOT_ENOUGH_MEMORY) {
      ++failures;
      continue;
    }
    if (rc != 0) {
      wrong += at + ": rc " + std::to_string(rc);
      continue;
    }
    double obj = 0, x[3] = {-1, -1, -1};
    if (KXgetInfo(em.model, KX_DINFO_POBJ, &obj) || KXgetPrimalSolution(em.model, x) ||
        std::fabs(obj + 6) > 1e-6 || std::fabs(x[0]) > 1e-6 || std::fabs(x[1] - 2) > 1e-6 ||
        std::fabs(x[2] - 2) > 1e-6)
      wrong += at + ": objective " + std::to_string(obj);
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(failures, 0);
}

}  // namespace
