// The decompositions when memory runs out: with any one allocation failing (operator new
// or the C heap), the stage-block method (KXsolveSBD) and nested Benders (KXsolveSP)
// end with 2001 or with the program's own verdict, and nothing stays on the heap once
// model and environment are gone.  A sub-problem or node solve that ran out of memory
// was read by the status it left: an infeasible program came back unbounded (2328),
// feasible and unbounded ones ended with numerical problems (2331); the truncated-bound
// test of a MIP master took a fixed-integer LP that could not be solved for a master
// off the bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

// min x - z over x in [0, 5] (row x >= 2), z >= 0 with x + z >= 0 (unbounded once it is
// reached) and y in [0, yub] with x + y (type) rhs: columns x, y, z.
int load_stages(KXmodel m, char type, double rhs, double yub) {
  const double cost[] = {1, 0, -1}, b[] = {2, rhs, 0}, lb[] = {0, 0, 0}, ub[] = {5, yub, kInf};
  const char types[] = {'G', type, 'G', '\0'};
  const int starts[] = {0, 3, 4, 5}, rows[] = {0, 1, 2, 1, 2};
  const double a[] = {1, 1, 1, 1, 1};
  return KXloadLPData(m, 3, 3, KX_MIN, 0.0, cost, b, types, 5, starts, nullptr, a, rows, lb, ub);
}

// x + y <= 1 cannot hold with x >= 2: infeasible.
int load_infeasible_stages(KXmodel m) { return load_stages(m, 'L', 1, 10); }

int sbd_three_stages(KXmodel m, double *obj) {
  const int rs[] = {0, 1, 2}, cs[] = {0, 1, 2};
  int status = -1;
  const int rc = KXsolveSBD(m, 3, rs, cs, &status);
  return rc ? rc : KXgetInfo(m, KX_DINFO_POBJ, obj);
}

// min -x + y with x >= 0 in stage 0 and 10.383 x + y <= 4.0886, y in [0, 1], in stage 1:
// x = 4.0886 / 10.383.
int load_far_cut(KXmodel m) {
  const double cost[] = {-1, 1}, rhs[] = {0, 4.0886}, lb[] = {0, 0}, ub[] = {kInf, 1};
  const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
  const double v[] = {1, 10.383, 1};
  return KXloadLPData(m, 2, 2, KX_MIN, 0.0, cost, rhs, "GL", 3, starts, nullptr, v, rows, lb, ub);
}

int sbd_two_stages(KXmodel m, double *obj) {
  const int rs[] = {0, 1}, cs[] = {0, 1};
  int status = -1;
  const int rc = KXsolveSBD(m, 2, rs, cs, &status);
  return rc ? rc : KXgetInfo(m, KX_DINFO_POBJ, obj);
}

// min -x0 + y with x0 free, x1 free and integer in stage 0 and 10.383 x0 - 3.1 x1 + y <=
// 4.0886, y in [0, 1], in stage 1: unbounded along x1; the MIP master rests on the
// truncated bound.
int load_mip_master(KXmodel m) {
  const double cost[] = {-1, 0, 1}, rhs[] = {4.0886}, lb[] = {-kInf, -kInf, 0}, ub[] = {kInf, kInf, 1};
  const int starts[] = {0, 1, 2, 3}, rows[] = {0, 0, 0};
  const double v[] = {10.383, -3.1, 1};
  int rc = KXloadLPData(m, 1, 3, KX_MIN, 0.0, cost, rhs, "L", 3, starts, nullptr, v, rows, lb, ub);
  if (!rc) rc = KXloadVarType(m, "CIC");
  return rc;
}

int sbd_master_row(KXmodel m, double *obj) {
  const int rs[] = {1}, cs[] = {0, 0, 1};
  int status = -1;
  const int rc = KXsolveSBD(m, 2, rs, cs, &status);
  return rc ? rc : KXgetInfo(m, KX_DINFO_POBJ, obj);
}

// The three-stage program above as a two-stage stochastic program (x in stage 0; y, z
// in stage 1 with the right-hand side of x + y <= r one of 1 and 10): infeasible.
int load_nbd_infeasible(KXmodel m) {
  int rc = load_stages(m, 'L', 1, 10);
  const int rs[] = {0, 1, 1}, cs[] = {0, 1, 1};
  if (!rc) rc = KXloadStageData(m, 2, rs, cs);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double p[] = {0.5, 0.5}, d[] = {1, 10};
  if (!rc) rc = KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE);
  if (!rc) rc = KXsetModelStocIntParameter(m, KX_IPARAM_STOC_METHOD, 1);
  if (!rc) rc = KXsetModelStocIntParameter(m, KX_IPARAM_STOC_CALC_EVPI, 0);
  return rc;
}

int nested_benders(KXmodel m, double *obj) {
  int status = -1;
  const int rc = KXsolveSP(m, &status);
  return rc ? rc : KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, obj);
}

struct Case {
  const char *name;
  int (*load)(KXmodel);
  int (*run)(KXmodel, double *);
  int verdict;      // the run's own result
  double optimum;   // with verdict 0
};

class DecompAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(DecompAllocFailure, AFailedAllocationGives2001OrTheVerdict) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  long total = 0;
  {
    EnvModel em;
    ASSERT_EQ(c.load(em.model), 0);
    double obj = 0;
    int rc;
    {
      kxtest::AllocCount count(true);
      rc = c.run(em.model, &obj);
      total = kxtest::AllocCount::count();
    }
    ASSERT_EQ(rc, c.verdict);
    if (c.verdict == 0) {
      EXPECT_NEAR(obj, c.optimum, 1e-7);
    }
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  std::string wrong, left;
  for (long k = 1; k <= total; ++k) {
    int rc = 0;
    double obj = 0;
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
        rc = c.run(em.model, &obj);
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (rc == KXERR_NOT_ENOUGH_MEMORY) ++failures;
    else if (rc != c.verdict) wrong += at + ": rc " + std::to_string(rc);
    else if (rc == 0 && std::fabs(obj - c.optimum) > 1e-7) wrong += at + ": objective " + std::to_string(obj);
    if (balance != 0) left += at + ": " + std::to_string(balance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DecompAllocFailure,
    ::testing::Values(Case{"sbd_infeasible", load_infeasible_stages, sbd_three_stages, KXERR_NODE_MODEL_INFEASIBLE, 0},
                      Case{"sbd_cut_far_from_origin", load_far_cut, sbd_two_stages, 0, -4.0886 / 10.383},
                      Case{"sbd_mip_master_unbounded", load_mip_master, sbd_master_row, KXERR_NODE_MODEL_UNBOUNDED, 0},
                      Case{"nbd_infeasible", load_nbd_infeasible, nested_benders, KXERR_NODE_MODEL_INFEASIBLE, 0}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
