// KXfindIIS and KXfindIUS when memory runs out: whichever allocation of the run fails
// (in the augmentation of the model, its sub-solves or the restore at its end), the
// call gives 2001, or absorbs the failure with a right answer, and the model comes back
// as it was: the same columns, rows, bounds, costs, row types and settings, infeasible
// (or unbounded) again when solved, and the next run finds the set a run finds when
// nothing fails.  Every allocation of the run is failed in turn: a run on these small
// models makes a few hundred.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_iis_support.h"

namespace {

using namespace iis_test;

// E: a maximisation with two equality rows, infeasible: max x0 - x1 + 2 x2 with
// r0: x0 + x1 = 3, r1: x0 + x2 >= 10, r2: x1 - x3 <= 1, r3: x2 + x3 = 2,
// 0 <= x0 <= 4, x1 free, 0 <= x2 <= 5, 1 <= x3 <= 3.
kxtest::DenseLp model_e() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, -1, 2, 0};
  lp.l = {0, -kInf, 0, 1};
  lp.u = {4, kInf, 5, 3};
  lp.b = {3, 10, 1, 2};
  lp.types = "EGLE";
  lp.a = {{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, -1}, {0, 0, 1, 1}};
  return lp;
}

// U: unbounded: min -x0 - x1 with r0: x0 - x1 <= 1, r1: x0 + 2 x2 >= 0,
// r2: x1 - x2 >= -2, x >= 0, x2 <= 4.
kxtest::DenseLp model_u() {
  kxtest::DenseLp lp;
  lp.c = {-1, -1, 0};
  lp.l = {0, 0, 0};
  lp.u = {kInf, kInf, 4};
  lp.b = {1, 0, -2};
  lp.types = "LGG";
  lp.a = {{1, -1, 0}, {1, 0, 2}, {0, 1, -1}};
  return lp;
}

struct Case {
  const char *name;
  bool ius;
  bool modelA;  // model A of the IIS tests, else E (U for the IUS)
  int method, norm, efilter, level;
  const char *types;  // the column types of a model with integers, else null
};

const Case kCases[] = {
    {"deletion_a", false, true, 0, 0, 0, 15, nullptr},
    {"deletion_largest_violation_a", false, true, 0, 2, 0, 15, nullptr},
    {"deletion_row_types_a", false, true, 0, 3, 0, 15, nullptr},
    {"deletion_bound_norm_a", false, true, 0, 4, 0, 1, nullptr},
    {"deletion_e", false, false, 0, 0, 0, 3, nullptr},
    {"elastic_prefilter_e", false, false, 1, 0, 1, 1, nullptr},
    {"binary_search_e", false, false, 3, 0, 0, 1, nullptr},
    {"depth_first_a", false, true, 4, 1, 0, 3, nullptr},
    {"fast_scan_e", false, false, 5, 0, 0, 15, nullptr},
    {"elastic_e", false, false, 6, 0, 0, 1, nullptr},
    {"ius_deletion", true, false, 1, 0, 0, 1, nullptr},
    // U with integer x0 and x1: studied through its relaxation first.
    {"ius_deletion_integers", true, false, 1, 0, 0, 1, "IIC"},
};

// What a test compares before and after a run: the model's data and the settings a
// run overrides.
struct Snapshot {
  kxtest::DenseLp lp;
  std::vector<int> params;
  bool operator==(const Snapshot &o) const {
    return lp.sense == o.lp.sense && lp.objConst == o.lp.objConst && lp.c == o.lp.c &&
           lp.l == o.lp.l && lp.u == o.lp.u && lp.b == o.lp.b && lp.types == o.lp.types &&
           lp.a == o.lp.a && params == o.params;
  }
};

Snapshot snapshot(KXmodel m) {
  Snapshot s;
  s.lp = read_lp(m);
  for (int id : {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_LP_PRELEVEL, KX_IPARAM_OBJSENSE,
                 KX_IPARAM_SOLVER_USECUTOFFVAL, KX_IPARAM_SOLVER_IUSOL, KX_IPARAM_SOLVER_RESTART,
                 KX_IPARAM_MIP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL}) {
    int v = -777;
    EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0);
    s.params.push_back(v);
  }
  return s;
}

// The set a run left: the IIS rows and bounds, or the IUS columns with the number of
// integer solves that gave them (which tells a set of the relaxation from one of the
// model with integers).
std::vector<int> found_set(KXmodel m, bool ius) {
  if (ius) {
    int n = 0, suf = -1, count = -1, mipSolves = -1;
    EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
    std::vector<int> cols(n + 1);
    EXPECT_EQ(KXgetIUS(m, &suf, &count, cols.data()), 0);
    EXPECT_EQ(KXgetInfo(m, KX_IINFO_IUS_MIPCOUNT, &mipSolves), 0);
    cols.resize(count > 0 ? count : 0);
    cols.insert(cols.begin(), {suf, mipSolves});
    return cols;
  }
  const Iis s = get_iis(m);
  std::vector<int> all = {s.sufRows, s.rowsN, s.sufBnds, s.bndsN};
  all.insert(all.end(), s.rows.begin(), s.rows.end());
  for (size_t k = 0; k < s.cols.size(); ++k) {
    all.push_back(s.cols[k]);
    all.push_back(s.types[k]);
  }
  return all;
}

class IisAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(IisAllocFailure, AFailedAllocationLeavesTheModelAsItWas) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NE(m, nullptr);
  const kxtest::DenseLp lp = c.ius ? model_u() : c.modelA ? model_a() : model_e();
  ASSERT_EQ(kxtest::load(m, lp), 0);
  if (c.types) {
    ASSERT_EQ(KXloadVarType(m, c.types), 0);
  }
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, c.method), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_USE_EFILTER, c.efilter), 0);
  const int verdict = c.ius ? KX_STATUS_UNBOUNDED : KX_STATUS_INFEASIBLE;
  const int solveMethod = c.ius ? KX_METHOD_PRIMAL_SIMPLEX : KX_METHOD_DUAL_SIMPLEX;
  auto solve = [&] {
    int status = -1;
    EXPECT_EQ(c.types ? KXsolveMIP(m, &status) : KXoptimize(m, solveMethod, &status), 0);
    return status;
  };
  auto run = [&] { return c.ius ? KXfindIUS(m, c.level) : KXfindIIS(m, c.level); };
  const Snapshot before = snapshot(m);
  ASSERT_EQ(solve(), verdict);

  long total = 0;
  {
    kxtest::AllocCount count;
    ASSERT_EQ(run(), 0);
    total = kxtest::AllocCount::count();
  }
  const std::vector<int> want = found_set(m, c.ius);
  ASSERT_TRUE(snapshot(m) == before);
  ASSERT_GT(total, 0);

  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
    ASSERT_EQ(solve(), verdict);
    int rc;
    {
      kxtest::AllocFailure fail(k);
      rc = run();
      EXPECT_TRUE(kxtest::AllocFailure::fired());
    }
    if (rc != 0) {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
    } else if (found_set(m, c.ius) != want && !c.ius) {
      // A failure the run absorbed (a sub-solve that went another way) may find another
      // set of the model: an IIS, or for the fast scan and the elastic filter, whose
      // sets only contain one, an infeasible set.
      const Iis got = get_iis(m);
      const bool bounds = (c.level & 10) != 0;
      if (c.method == 5 || c.method == 6)
        EXPECT_EQ(solve_subset(em.env, lp, got.rows, got.cols, got.types, bounds),
                  KX_STATUS_INFEASIBLE);
      else
        expect_irreducible(em.env, lp, got, bounds);
    } else {
      EXPECT_EQ(found_set(m, c.ius), want);
    }
    ASSERT_TRUE(snapshot(m) == before) << "result " << rc;
    ASSERT_EQ(solve(), verdict) << "after result " << rc;
    ASSERT_EQ(run(), 0) << "after result " << rc;
    ASSERT_EQ(found_set(m, c.ius), want) << "after result " << rc;
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, IisAllocFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
