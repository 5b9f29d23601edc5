// After KXfindIIS or KXfindIUS a continuous model answers with the verdict of its own
// solve: its status, point, slacks, duals and basis, not those of the analysis' last
// sub-solve, which the edits that put the model back marked as not solved (status 14).
//
// Models, verdicts known by construction:
//   infeasible: min x0 + x1, r0: x0 + x1 >= 5, r1: x0 + x1 <= 2, x >= 0;
//               model A of the IIS tests (r1, r3 and the lower bound of x are an IIS),
//               also as a maximisation;
//   unbounded:  min -x0 - x2, r0: x0 - x1 <= 1, r1: x2 <= 3, x >= 0 (the ray x0 = x1 + 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

kxtest::DenseLp two_rows() {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {kInf, kInf};
  lp.b = {5, 2};
  lp.types = "GL";
  lp.a = {{1, 1}, {1, 1}};
  return lp;
}

kxtest::DenseLp model_a_max() {
  kxtest::DenseLp lp = model_a();
  lp.sense = KX_MAX;
  return lp;
}

// What the model reports of its last solve.
struct Verdict {
  int status = -1, primal = -1;
  std::vector<double> x, s, y, dj;
  std::vector<int> cstat, rstat;
  int basisRc = -1;
};

Verdict read_verdict(KXmodel m, int n, int rows) {
  Verdict v;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_MODEL_STATUS, &v.status), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_PRIMAL_STATUS, &v.primal), 0);
  v.x.resize(n);
  v.dj.resize(n);
  v.s.resize(rows);
  v.y.resize(rows);
  EXPECT_EQ(KXgetPrimalSolution(m, v.x.data()), 0);
  EXPECT_EQ(KXgetSlacks(m, v.s.data()), 0);
  EXPECT_EQ(KXgetDualSolution(m, v.y.data()), 0);
  EXPECT_EQ(KXgetReducedCosts(m, v.dj.data()), 0);
  v.cstat.resize(n);
  v.rstat.resize(rows);
  v.basisRc = KXgetBasis(m, v.cstat.data(), v.rstat.data());
  return v;
}

void expect_same(const Verdict &a, const Verdict &b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.primal, b.primal);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.s, b.s);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.dj, b.dj);
  EXPECT_EQ(a.basisRc, b.basisRc);
  if (a.basisRc == 0 && b.basisRc == 0) {
    EXPECT_EQ(a.cstat, b.cstat);
    EXPECT_EQ(a.rstat, b.rstat);
  }
}

struct Case {
  const char *name;
  kxtest::DenseLp (*lp)();
  int solveMethod;
  bool ius;        // KXfindIUS, else KXfindIIS
  int method;      // KX_IPARAM_IIS_METHOD
  int level;
  int verdict;     // the solve's status, known by construction
};

const Case kCases[] = {
    {"two rows, deletion", two_rows, KX_METHOD_PRIMAL_SIMPLEX, false, 1, 15, KX_STATUS_INFEASIBLE},
    {"two rows, deletion, dual", two_rows, KX_METHOD_DUAL_SIMPLEX, false, 0, 1, KX_STATUS_INFEASIBLE},
    {"two rows, generalized binary", two_rows, KX_METHOD_PRIMAL_SIMPLEX, false, 3, 15, KX_STATUS_INFEASIBLE},
    {"two rows, depth first", two_rows, KX_METHOD_DUAL_SIMPLEX, false, 4, 15, KX_STATUS_INFEASIBLE},
    {"two rows, fast scan", two_rows, KX_METHOD_PRIMAL_SIMPLEX, false, 5, 15, KX_STATUS_INFEASIBLE},
    {"two rows, elastic", two_rows, KX_METHOD_PRIMAL_SIMPLEX, false, 6, 15, KX_STATUS_INFEASIBLE},
    {"model A, deletion", model_a, KX_METHOD_PRIMAL_SIMPLEX, false, 0, 15, KX_STATUS_INFEASIBLE},
    {"model A, elastic", model_a, KX_METHOD_DUAL_SIMPLEX, false, 6, 3, KX_STATUS_INFEASIBLE},
    {"model A max, deletion", model_a_max, KX_METHOD_PRIMAL_SIMPLEX, false, 1, 15, KX_STATUS_INFEASIBLE},
    {"model A max, depth first", model_a_max, KX_METHOD_DUAL_SIMPLEX, false, 4, 3, KX_STATUS_INFEASIBLE},
    {"unbounded, ray", unbounded_lp, KX_METHOD_PRIMAL_SIMPLEX, true, 0, 2, KX_STATUS_UNBOUNDED},
    {"unbounded, ray tested", unbounded_lp, KX_METHOD_PRIMAL_SIMPLEX, true, 0, 8, KX_STATUS_UNBOUNDED},
    {"unbounded, ray tested, method 5", unbounded_lp, KX_METHOD_PRIMAL_SIMPLEX, true, 5, 8 | 2, KX_STATUS_UNBOUNDED},
    {"unbounded, deletion", unbounded_lp, KX_METHOD_PRIMAL_SIMPLEX, true, 1, 2, KX_STATUS_UNBOUNDED},
};

TEST(IisCallerLpResult, TheSolvesVerdictOutlivesTheAnalysis) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXmodel m = em.model;
    const kxtest::DenseLp lp = c.lp();
    ASSERT_EQ(kxtest::load(m, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, c.solveMethod, &status), 0);
    ASSERT_EQ(status, c.verdict);
    const Verdict before = read_verdict(m, lp.cols(), lp.rows());
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, c.method), 0);
    ASSERT_EQ(c.ius ? KXfindIUS(m, c.level) : KXfindIIS(m, c.level), 0);
    // The analysis found what it was asked for.
    if (c.ius) {
      int suf = 0, count = 0;
      std::vector<int> cols(4);
      ASSERT_EQ(KXgetIUS(m, &suf, &count, cols.data()), 0);
      EXPECT_EQ(count, 2);
    } else {
      EXPECT_GT(get_iis(m).rowsN, 0);
    }
    const Verdict after = read_verdict(m, lp.cols(), lp.rows());
    expect_same(before, after);
    // A new analysis of the model is still possible, and a solve reaches the same
    // verdict.
    if (!c.ius) {
      EXPECT_EQ(KXfindIIS(m, c.level), 0);
    }
    status = -1;
    ASSERT_EQ(KXoptimize(m, c.solveMethod, &status), 0);
    EXPECT_EQ(status, c.verdict);
  }
}

}  // namespace
