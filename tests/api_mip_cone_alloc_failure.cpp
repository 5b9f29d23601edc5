// KXsolveMIP on conic and quadratic models when memory runs out: whichever allocation
// of the solve fails (operator new or the C heap), the solve reports 2001 or the
// model's verdict (its optimum, infeasible, unbounded), never a wrong one; it does not
// crash, and nothing of the solve stays on the heap once model and environment are
// gone.  The allocations are taken at a stride, with the ones where faults were found
// added: the rounded-point cone test of the root taking an integral point it could not
// test (a point outside the cones reported optimal, -5.1 for 0); a heuristic's point
// that could not be measured taken for none, the sub-search counted as covering its
// region (infeasible reported for a feasible model); fix-and-solve putting back its
// saved bounds when only the lower ones were saved (a crash); the unbounded verdict's
// search for a point letting a failure through the MIP driver, which then left the
// host's LP record behind (5048 bytes); a failed allocation inside the barrier's factor
// solves taken for an inaccurate solve, whose point the root took (7.2 optimal for an
// infeasible model).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

// 2 x6 x0 >= x2^2 and 2 x4 x3 >= x1^2 + x5^2, x0 integer in [-1, 0], x3 = 0: the tails
// are 0 and the optimum 0 (x0..x3 integer).
int load_rounded_heads(KXmodel m) {
  const double c[] = {3.10744, -2.1, -1.7, 2.91588, 0, 3.5, 0};
  const double l[] = {-1, 0, 0, 0, -kInf, -5, -kInf}, u[] = {0, 3, 3, 0, kInf, 5, kInf};
  const int beg[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int rc = KXloadLPData(m, 0, 7, KX_MIN, 0, c, nullptr, nullptr, 0, beg, nullptr, nullptr, nullptr, l, u);
  const int coneBeg[] = {0, 3, 7}, members[] = {6, 0, 2, 4, 3, 1, 5};
  if (!rc) rc = KXloadConeData(m, 2, "RR", coneBeg, members);
  if (!rc) rc = KXloadVarType(m, "IIIICCC");
  return rc;
}

int load_rounded_heads_no_presolve(KXmodel m) {
  int rc = load_rounded_heads(m);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0);
  return rc;
}

// 2 x3 x2 >= x1^2 with x2 in [-1, 0] and x1 in [2, 4]: infeasible, but only just (x3 large,
// x2 tiny meet the cone within its tolerance outside x2's bounds); x1, x2 integer, x0 >= 0 and
// x4 >= 0 one-member cones, x4 = 0.  A failed allocation inside the barrier's factor solves
// was taken for an inaccurate solve, and the root took the barrier's point outside the
// cone (7.2 optimal).
int load_weak_heads(KXmodel m) {
  const double c[] = {3.32194, 3.6, 2.79327, 0, 2.25246};
  const double l[] = {-5, 2, -1, -kInf, 0}, u[] = {5, 4, 0, kInf, 0};
  const int beg[6] = {0, 0, 0, 0, 0, 0};
  int rc = KXloadLPData(m, 0, 5, KX_MIN, 0, c, nullptr, nullptr, 0, beg, nullptr, nullptr, nullptr, l, u);
  const int coneBeg[] = {0, 1, 2, 5}, members[] = {4, 0, 3, 2, 1};
  if (!rc) rc = KXloadConeData(m, 3, "QQR", coneBeg, members);
  if (!rc) rc = KXloadVarType(m, "CIICI");
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0);
  return rc;
}

// min -y with x1 = x0, x0 >= |x1| a cone, x0 integer in [1, 3], y free in no row:
// unbounded.
int load_cone_unbounded(KXmodel m) {
  const double c[] = {0, 0, -1}, b[] = {0}, l[] = {1, -kInf, -kInf}, u[] = {3, kInf, kInf};
  const int beg[] = {0, 1, 2, 2}, rows[] = {0, 0};
  const double val[] = {-1, 1};
  int rc = KXloadLPData(m, 1, 3, KX_MIN, 0, c, b, "E", 2, beg, nullptr, val, rows, l, u);
  const int coneBeg[] = {0, 2}, members[] = {0, 1};
  if (!rc) rc = KXloadConeData(m, 1, "Q", coneBeg, members);
  if (!rc) rc = KXloadVarType(m, "ICC");
  return rc;
}

// min x0^2 - y with x0 - x1 = 1 over integers in [-10, 10], y free in no row: unbounded.
int load_quadratic_unbounded(KXmodel m) {
  const double c[] = {0, 0, -1}, b[] = {1}, l[] = {-10, -10, -kInf}, u[] = {10, 10, kInf};
  const int beg[] = {0, 1, 2, 2}, rows[] = {0, 0};
  const double val[] = {1, -1};
  int rc = KXloadLPData(m, 1, 3, KX_MIN, 0, c, b, "E", 2, beg, nullptr, val, rows, l, u);
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {2};
  if (!rc) rc = KXloadQCData(m, 1, qr, q1, q2, qv);
  if (!rc) rc = KXloadVarType(m, "IIC");
  return rc;
}

struct Case {
  const char *name;
  int (*load)(KXmodel);
  int status;       // the model's MIP status
  double optimum;   // with status optimal
  long stride;      // every stride-th allocation of the solve fails in turn
  std::vector<long> extra;  // and these (where faults were found)
};

using Outcome = kxtest::MipOutcome;

Outcome solve(KXmodel m) { return kxtest::solve_mip_outcome(m); }

bool verdict(const Case &c, const Outcome &o) {
  if (o.rc != 0 || o.status != c.status) return false;
  return c.status != KX_STATUS_OPTIMAL || std::fabs(o.obj - c.optimum) <= 1e-6 * (1 + std::fabs(c.optimum));
}

class MipConeAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(MipConeAllocFailure, AFailedAllocationGives2001OrTheVerdictAndLeavesNothing) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  long total = 0;
  {
    EnvModel em;
    ASSERT_EQ(c.load(em.model), 0);
    Outcome o;
    {
      kxtest::AllocCount count(true);
      o = solve(em.model);
      total = kxtest::AllocCount::count();
    }
    ASSERT_TRUE(verdict(c, o)) << "rc " << o.rc << " status " << o.status << " obj " << o.obj;
  }
  ASSERT_GT(total, 0);
  std::vector<long> ks;
  for (long k = 1; k <= total; k += c.stride) ks.push_back(k);
  for (long k : c.extra)
    if (k <= total) ks.push_back(k);
  long failures = 0;
  std::string wrong, left;
  for (long k : ks) {
    Outcome o;
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        EnvModel em;
        if (c.load(em.model) != 0) {
          wrong += " k" + std::to_string(k) + ": load";
          continue;
        }
        kxtest::AllocFailure fail(k, true);
        o = solve(em.model);
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (o.rc != 0) {
      ++failures;
      if (o.rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(o.rc);
    } else if (!verdict(c, o)) {
      wrong += at + ": status " + std::to_string(o.status) + " objective " + std::to_string(o.obj);
    }
    if (balance != 0) left += at + ": " + std::to_string(balance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Models, MipConeAllocFailure,
    ::testing::Values(Case{"rounded_heads", load_rounded_heads, KX_STATUS_OPTIMAL, 0.0, 211, {6341}},
                      Case{"rounded_heads_no_presolve", load_rounded_heads_no_presolve, KX_STATUS_OPTIMAL, 0.0,
                           211, {6426, 6749}},
                      Case{"cone_unbounded", load_cone_unbounded, KX_STATUS_UNBOUNDED, 0.0, 97, {245, 1988}},
                      Case{"weak_heads", load_weak_heads, KX_STATUS_INFEASIBLE, 0.0, 211, {702, 713}},
                      Case{"quadratic_unbounded", load_quadratic_unbounded, KX_STATUS_UNBOUNDED, 0.0, 23, {265}}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
