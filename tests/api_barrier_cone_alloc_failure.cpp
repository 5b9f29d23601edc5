// KXoptimize with the barrier method on conic models when memory runs out: whichever
// allocation of the solve fails (operator new or the C heap, the sparse factor's solves
// among them), the solve reports 2001 or the model's verdict, and nothing of it stays on
// the heap once model and environment are gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

// min x0 with x0 >= ||(x1, x2)|| and x1 + x2 >= 1: 1/sqrt(2) at (1/sqrt(2), 1/2, 1/2).
int load_cone_row(KXmodel m) {
  const double c[] = {1, 0, 0}, b[] = {1}, l[] = {-kInf, -kInf, -kInf}, u[] = {kInf, kInf, kInf};
  const int beg[] = {0, 0, 1, 2}, rows[] = {0, 0};
  const double val[] = {1, 1};
  int rc = KXloadLPData(m, 1, 3, KX_MIN, 0, c, b, "G", 2, beg, nullptr, val, rows, l, u);
  const int coneBeg[] = {0, 3}, members[] = {0, 1, 2};
  if (!rc) rc = KXloadConeData(m, 1, "Q", coneBeg, members);
  return rc;
}

// The same with x0 <= 0.5 < 1/sqrt(2): infeasible.
int load_cone_row_infeasible(KXmodel m) {
  int rc = load_cone_row(m);
  const int j[] = {0};
  const double u[] = {0.5};
  if (!rc) rc = KXmodifyUpperBounds(m, 1, j, u);
  return rc;
}

struct Case {
  const char *name;
  int (*load)(KXmodel);
  int status;
  double optimum;  // with status optimal
};

struct Outcome {
  int rc = -2, status = -1;
  double obj = NAN;
  long bytes = 0;
};

// k > 0: the k-th allocation fails; k == 0: *total counts them.
Outcome run(const Case &c, long k, long *total) {
  Outcome o;
  kxtest::HeapBalance heap;
  {
    EnvModel em;
    if (em.model && KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0) == 0 &&
        c.load(em.model) == 0) {
      if (k > 0) {
        kxtest::AllocFailure fail(k, true);
        o.rc = KXoptimize(em.model, KX_METHOD_BARRIER, &o.status);
      } else {
        kxtest::AllocCount count(true);
        o.rc = KXoptimize(em.model, KX_METHOD_BARRIER, &o.status);
        *total = kxtest::AllocCount::count();
      }
      if (o.rc == 0) (void)KXgetInfo(em.model, KX_DINFO_POBJ, &o.obj);
    }
  }
  o.bytes = heap.bytes();
  return o;
}

bool verdict(const Case &c, const Outcome &o) {
  if (o.rc != 0 || o.status != c.status) return false;
  return c.status != KX_STATUS_OPTIMAL || std::fabs(o.obj - c.optimum) <= 1e-7;
}

class BarrierConeAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(BarrierConeAllocFailure, EveryFailedAllocationGives2001OrTheVerdict) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  long total = 0;
  const Outcome base = run(c, 0, &total);
  ASSERT_TRUE(verdict(c, base)) << "rc " << base.rc << " status " << base.status << " obj " << base.obj;
  ASSERT_GT(total, 0);
  long failures = 0;
  std::string wrong, left;
  for (long k = 1; k <= total; ++k) {
    const Outcome o = run(c, k, &total);
    const std::string at = " k" + std::to_string(k);
    if (o.rc != 0) {
      ++failures;
      if (o.rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(o.rc);
    } else if (!verdict(c, o)) {
      wrong += at + ": status " + std::to_string(o.status) + " objective " + std::to_string(o.obj);
    }
    if (o.bytes != 0) left += at + ": " + std::to_string(o.bytes);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Models, BarrierConeAllocFailure,
    ::testing::Values(Case{"cone_row", load_cone_row, KX_STATUS_OPTIMAL, 0.70710678118654752},
                      Case{"cone_row_infeasible", load_cone_row_infeasible, KX_STATUS_INFEASIBLE, 0.0}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
