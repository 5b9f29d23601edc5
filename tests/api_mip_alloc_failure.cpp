// KXsolveMIP when memory runs out: whichever allocation of the solve fails (operator new
// or the C heap behind the library's allocation helpers), the solve reports 2001 or
// absorbs the failure and reports the true optimum, never a wrong optimum as optimal;
// it does not crash, and the model solves to its optimum again afterwards (the search
// works on the caller's model when presolve is off, so nothing of it may stay behind).
// The allocations are taken at a stride, with the ones where faults were found added.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// max 5x0 + 4x1 + 3x2 + 7x3 + 2x4, 2x0 + 3x1 + x2 + 4x3 + x4 <= 9.5,
// x0 + x1 + x2 + x3 <= 3.5, x0..x2 integer in [0, 3], x3 semicontinuous in {0} or
// [1.5, 2], x4 in [0, 4], {x1, x2} a special ordered set of type 1.  Optimum 22 at
// x0 = 3, x4 = 3.5 (enumeration over the integers and x3).
int load_mixed(KXmodel m) {
  const double c[] = {5, 4, 3, 7, 2}, b[] = {9.5, 3.5}, l[] = {0, 0, 0, 0, 0}, u[] = {3, 3, 3, 2, 4};
  const int beg[] = {0, 2, 4, 6, 8, 9}, rows[] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  const double val[] = {2, 1, 3, 1, 1, 1, 4, 1, 1};
  int rc = KXloadLPData(m, 2, 5, KX_MAX, 0, c, b, "LL", 9, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXloadVarType(m, "IIICC");
  const int setBeg[] = {0, 2}, members[] = {1, 2};
  if (!rc) rc = KXloadSETSData(m, 1, "\1", nullptr, setBeg, members);
  const int sc[] = {3};
  const double scl[] = {1.5}, scu[] = {2};
  if (!rc) rc = KXloadSemiContData(m, 1, sc, scl, scu);
  return rc;
}

// max x0 + x1 + x2, x0 + x1 + x2 <= 10, x in [0, 4], {x0, x1} a special ordered set of
// type 1, x2 semicontinuous in {0} or [3, 4]: 4 + 4 = 8.
int load_sos1_sc(KXmodel m) {
  const double c[] = {1, 1, 1}, b[] = {10}, l[] = {0, 0, 0}, u[] = {4, 4, 4};
  const int beg[] = {0, 1, 2, 3}, rows[] = {0, 0, 0};
  const double val[] = {1, 1, 1};
  int rc = KXloadLPData(m, 1, 3, KX_MAX, 0, c, b, "L", 3, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXloadVarType(m, "CCC");
  const int setBeg[] = {0, 2}, members[] = {0, 1};
  if (!rc) rc = KXloadSETSData(m, 1, "\1", nullptr, setBeg, members);
  const int sc[] = {2};
  const double scl[] = {3}, scu[] = {4};
  if (!rc) rc = KXloadSemiContData(m, 1, sc, scl, scu);
  return rc;
}

// max 3x0 + x1 + x2 + 3x3, x0 + x1 + x2 + x3 <= 2, x in [0, 1], {x0, .., x3} a special
// ordered set of type 2: neighbours (0, 1) or (2, 3) give 4.
int load_sos2(KXmodel m) {
  const double c[] = {3, 1, 1, 3}, b[] = {2}, l[] = {0, 0, 0, 0}, u[] = {1, 1, 1, 1};
  const int beg[] = {0, 1, 2, 3, 4}, rows[] = {0, 0, 0, 0};
  const double val[] = {1, 1, 1, 1};
  int rc = KXloadLPData(m, 1, 4, KX_MAX, 0, c, b, "L", 4, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXloadVarType(m, "CCCC");
  const int setBeg[] = {0, 4}, members[] = {0, 1, 2, 3};
  if (!rc) rc = KXloadSETSData(m, 1, "\2", nullptr, setBeg, members);
  return rc;
}

// min x0^2 + x1^2 - 3x0 - 5x1 + x2, x0 + x1 + x2 <= 3.5, 2x0 - x2 <= 3, x0, x1 integer
// in [0, 4], x2 in [0, 4]: x2 = 0 and the best integer pair (1, 2) give -8 (enumeration).
int load_miqp(KXmodel m) {
  const double c[] = {-3, -5, 1}, b[] = {3.5, 3}, l[] = {0, 0, 0}, u[] = {4, 4, 4};
  const int beg[] = {0, 2, 3, 5}, rows[] = {0, 1, 0, 0, 1};
  const double val[] = {1, 2, 1, 1, -1};
  int rc = KXloadLPData(m, 2, 3, KX_MIN, 0, c, b, "LL", 5, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXloadVarType(m, "IIC");
  const int qr[] = {-1, -1}, q1[] = {0, 1}, q2[] = {0, 1};
  const double qv[] = {2, 2};
  if (!rc) rc = KXloadQCData(m, 2, qr, q1, q2, qv);
  return rc;
}

// Two independent knapsacks that presolve leaves to the search, which solves each one
// exactly at the root and fixes it: max 5x0 + 4x1 + 3x2 + 6x3 + 5x4 + 2x5,
// 3x0 + 3x1 + 2x2 <= 9.5, 4x3 + 3x4 + x5 <= 10.5, x integer in [0, 3]: 32 (enumeration).
int load_two_knapsacks(KXmodel m) {
  const double c[] = {5, 4, 3, 6, 5, 2}, b[] = {9.5, 10.5}, l[] = {0, 0, 0, 0, 0, 0}, u[] = {3, 3, 3, 3, 3, 3};
  const int beg[] = {0, 1, 2, 3, 4, 5, 6}, rows[] = {0, 0, 0, 1, 1, 1};
  const double val[] = {3, 3, 2, 4, 3, 1};
  int rc = KXloadLPData(m, 2, 6, KX_MAX, 0, c, b, "LL", 6, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXloadVarType(m, "IIIIII");
  return rc;
}

int load_p0033(KXmodel m) { return KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/p0033.mps").c_str(), 1); }

struct Case {
  const char *name;
  int (*load)(KXmodel);
  bool presolve;
  double optimum;     // p0033: MIPLIB catalogue; the others: enumeration
  long stride;        // every stride-th allocation of the solve fails in turn
  std::vector<long> extra;  // and these (where faults were found)
};

using Outcome = kxtest::MipOutcome;

Outcome solve(KXmodel m) { return kxtest::solve_mip_outcome(m); }

bool at_optimum(const Outcome &o, double optimum) {
  return o.rc == 0 && o.status == KX_STATUS_OPTIMAL && std::fabs(o.obj - optimum) <= 1e-6 * (1 + std::fabs(optimum));
}

class MipAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(MipAllocFailure, AFailedAllocationGives2001OrTheOptimumAndLeavesTheModelSolvable) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel ses;
  ASSERT_NE(ses.model, nullptr);
  auto prepare = [&c](KXmodel m) {
    int rc = c.load(m);
    if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0);
    if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
    if (!rc && !c.presolve) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0);
    return rc;
  };
  long total = 0;
  {
    ASSERT_EQ(prepare(ses.model), 0);
    Outcome o;
    {
      kxtest::AllocCount count(true);
      o = solve(ses.model);
      total = kxtest::AllocCount::count();
    }
    ASSERT_TRUE(at_optimum(o, c.optimum)) << "rc " << o.rc << " status " << o.status << " obj " << o.obj;
  }
  ASSERT_GT(total, 0);
  std::vector<long> ks;
  for (long k = 1; k <= total; k += c.stride) ks.push_back(k);
  ks.push_back(total);  // the last one: the model's own data is put back then
  for (long k : c.extra)
    if (k <= total) ks.push_back(k);
  long failures = 0;
  for (long k : ks) {
    // A fresh model for each failure: what one failed solve leaves behind is checked by
    // the undisturbed solve that follows it.
    ASSERT_EQ(KXdeleteModel(&ses.model), 0);
    int erc = 0;
    ses.model = KXcreateModel(ses.env, &erc);
    ASSERT_NE(ses.model, nullptr);
    KXmodel m = ses.model;
    ASSERT_EQ(prepare(m), 0);
    Outcome o;
    bool fired;
    {
      kxtest::AllocFailure fail(k, true);
      o = solve(m);
      fired = kxtest::AllocFailure::fired();
    }
    if (o.rc != 0) {
      ++failures;
      EXPECT_TRUE(fired) << "allocation " << k;
      EXPECT_EQ(o.rc, KXERR_NOT_ENOUGH_MEMORY) << "allocation " << k;
    } else {
      EXPECT_TRUE(at_optimum(o, c.optimum))
          << "allocation " << k << ": status " << o.status << " objective " << o.obj;
    }
    const Outcome again = solve(m);
    EXPECT_TRUE(at_optimum(again, c.optimum)) << "after allocation " << k << " failed: rc " << again.rc
                                              << " status " << again.status << " objective " << again.obj;
  }
  EXPECT_GT(failures, 0);
}

// The extra allocations, where faults were found: p0033 with presolve, a separator's
// column marks left set (a cut off the optimum, 3095 reported optimal); without
// presolve, a coefficient edit's 2001 reported as 2015; the mixed model without
// presolve, the pump's objective left on the model (1251), an auxiliary column of the
// pump left in it (1827, 2100), a cut-pool array freed twice (2848), a matrix restore
// that ran out of memory (7364); the set models, rows of the reformulation left in the
// model (94, and the solve's last allocation), a conflict graph freed twice (2946); the
// quadratic model, presolve's read of the quadratic terms out of memory reported as 2015
// (239, 1709); the two knapsacks, the check of the point the solved components make
// out of memory, taken as a rejected point (a heuristic's 31 reported optimal, 3398 and
// 3478).
INSTANTIATE_TEST_SUITE_P(
    Models, MipAllocFailure,
    ::testing::Values(Case{"p0033", load_p0033, true, 3089, 397, {31229}},
                      Case{"p0033_no_presolve", load_p0033, false, 3089, 997, {3849}},
                      Case{"mixed", load_mixed, true, 22, 23, {}},
                      Case{"mixed_no_presolve", load_mixed, false, 22, 23, {1251, 1827, 2100, 2848, 7364}},
                      Case{"sos1_sc", load_sos1_sc, true, 8, 11, {94}},
                      Case{"sos2", load_sos2, true, 4, 11, {2946}},
                      Case{"miqp", load_miqp, true, -8, 211, {239, 1709}},
                      Case{"two_knapsacks", load_two_knapsacks, true, 32, 23, {3398, 3478}}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
