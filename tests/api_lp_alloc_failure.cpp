// LP solves when memory runs out: whichever allocation of KXoptimize fails, the call
// gives 2001, or absorbs the failure and gives the model's known verdict (the one a
// clean solve gives, or with presolve on the one of a clean solve without presolve,
// which a presolve that gives up falls back to), and the model then solves again to
// its known verdict.  Asked to tell infeasible from unbounded, no absorbed failure may
// leave "infeasible or unbounded" in place of the verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "kavor.h"

namespace {

struct Lp {
  const char *name;
  std::vector<double> c, l, u, b;
  const char *types;
  std::vector<std::vector<double>> a;  // rows
  int status;                           // the verdict: optimal, infeasible or unbounded
  double optimum;
};

// F: min -x0 - 2 x1, x0 + x1 <= 4, x0 + 3 x1 <= 6, 0 <= x <= 3: optimum -5 at (3, 1).
// A: x0 + x2 <= 12, x1 >= 2, x2 >= 1, x0 + x1 <= 3, x1 + x2 <= 9 with x0 >= 2: rows 2
//    and 4 leave x0 <= 1, infeasible.
// U: min -x0 - x1, x0 - x1 <= 1, x0 + 2 x2 >= 0, x1 - x2 >= -2, x >= 0, x2 <= 4: the
//    ray (1, 1, 0) from 0 keeps every row and lowers the objective, unbounded.
const Lp kLps[] = {
    {"feasible", {-1, -2}, {0, 0}, {3, 3}, {4, 6}, "LL", {{1, 1}, {1, 3}},
     KX_STATUS_BASIC_OPTIMAL, -5.0},
    {"infeasible", {1, 1, 1}, {2, 0, 0}, {10, 10, 10}, {12, 2, 1, 3, 9}, "LGGLL",
     {{1, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}}, KX_STATUS_INFEASIBLE, 0.0},
    {"unbounded", {-1, -1, 0}, {0, 0, 0}, {1e30, 1e30, 4}, {1, 0, -2}, "LGG",
     {{1, -1, 0}, {1, 0, 2}, {0, 1, -1}}, KX_STATUS_UNBOUNDED, 0.0},
};

struct Case {
  const Lp *lp;
  int method;
  int preLevel;
  int tellApart;  // KX_IPARAM_SOLVER_IUSOL
};

struct Session {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  explicit Session(const Case &c) {
    int rc = 0;
    env = KXcreateEnv(&rc);
    if (env) model = KXcreateModel(env, &rc);
    if (!model) return;
    const Lp &lp = *c.lp;
    const int n = static_cast<int>(lp.c.size()), m = static_cast<int>(lp.b.size());
    std::vector<int> beg(1, 0), idx;
    std::vector<double> val;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i)
        if (lp.a[i][j] != 0.0) idx.push_back(i), val.push_back(lp.a[i][j]);
      beg.push_back(static_cast<int>(idx.size()));
    }
    loaded = KXloadLPData(model, m, n, KX_MIN, 0.0, lp.c.data(), lp.b.data(), lp.types,
                          beg[n], beg.data(), nullptr, val.data(), idx.data(), lp.l.data(),
                          lp.u.data()) == 0 &&
             KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 0) == 0 &&
             KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, c.preLevel) == 0 &&
             KXsetModelIntParameter(model, KX_IPARAM_SOLVER_IUSOL, c.tellApart) == 0;
  }
  ~Session() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  bool loaded = false;
};

struct Answer {
  int status = -1;
  double obj = 0.0;
};

int solve(KXmodel m, int method, Answer *a) {
  a->status = -1;
  const int rc = KXoptimize(m, method, &a->status);
  if (a->status == KX_STATUS_OPTIMAL) a->status = KX_STATUS_BASIC_OPTIMAL;
  if (rc == 0 && a->status == KX_STATUS_BASIC_OPTIMAL) (void)KXgetInfo(m, KX_DINFO_POBJ, &a->obj);
  return rc;
}

bool same(const Answer &x, const Answer &y) {
  return x.status == y.status &&
         (x.status != KX_STATUS_BASIC_OPTIMAL || std::fabs(x.obj - y.obj) <= 1e-7 * (1.0 + std::fabs(y.obj)));
}

// The model's verdict, or "infeasible or unbounded" when not asked to tell them apart.
bool known(const Case &c, const Answer &a) {
  if (a.status == KX_STATUS_INFORUNB)
    return c.tellApart == 0 && c.lp->status != KX_STATUS_BASIC_OPTIMAL;
  Answer want;
  want.status = c.lp->status;
  want.obj = c.lp->optimum;
  return same(a, want);
}

std::string name_of(const Case &c) {
  static const char *kMethods[] = {"auto", "primal", "dual"};
  return std::string(c.lp->name) + "_" + kMethods[c.method] + (c.preLevel ? "_presolve" : "") +
         (c.tellApart ? "_tellapart" : "");
}

std::vector<Case> cases() {
  std::vector<Case> v;
  for (const Lp &lp : kLps)
    for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX})
      for (int pre : {0, 126})
        for (int apart : {0, 1}) v.push_back({&lp, method, pre, apart});
  return v;
}

void PrintTo(const Case &c, std::ostream *os) { *os << name_of(c); }

class LpAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(LpAllocFailure, FailedAllocationGives2001OrTheVerdict) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  // The clean answers, with the settings of the case and without presolve.
  Answer clean, cleanNoPre;
  long allocations = 0;
  {
    Session ses(c);
    ASSERT_TRUE(ses.loaded);
    kxtest::AllocCount count;
    ASSERT_EQ(solve(ses.model, c.method, &clean), 0);
    allocations = kxtest::AllocCount::count();
  }
  {
    Case off = c;
    off.preLevel = 0;
    Session ses(off);
    ASSERT_TRUE(ses.loaded);
    ASSERT_EQ(solve(ses.model, c.method, &cleanNoPre), 0);
  }
  ASSERT_TRUE(known(c, clean)) << "status " << clean.status << " obj " << clean.obj;
  ASSERT_TRUE(known(c, cleanNoPre)) << "status " << cleanNoPre.status;
  ASSERT_GT(allocations, 0);

  long failures = 0;
  bool completed = false;
  for (long k = 1; k <= allocations + 1 && !completed; ++k) {
    Session ses(c);
    ASSERT_TRUE(ses.loaded);
    Answer got;
    int rc;
    {
      kxtest::AllocFailure fail(k);
      rc = solve(ses.model, c.method, &got);
      completed = !kxtest::AllocFailure::fired();
    }
    if (rc == 0) {
      EXPECT_TRUE(known(c, got) &&
                  (same(got, clean) || (c.preLevel != 0 && same(got, cleanNoPre))))
          << "allocation " << k << " failed: rc 0, status " << got.status << " obj " << got.obj
          << "; clean status " << clean.status;
    } else {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY) << "allocation " << k;
    }
    // The model solves again as before.
    Answer again;
    ASSERT_EQ(solve(ses.model, c.method, &again), 0) << "after allocation " << k << " failed";
    EXPECT_TRUE(same(again, clean)) << "after allocation " << k << " failed: status "
                                    << again.status << ", clean " << clean.status;
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, LpAllocFailure, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &i) { return name_of(i.param); });

// The unbounded set from the primal ray, with the fixing of each candidate (level 8):
// a candidate solve that runs out of memory ends the analysis with 2001, it does not
// leave the candidates after it unclassified under rc 0.
struct Ius {
  int rc = -1;
  bool fired = false;
  std::vector<int> cols;  // sufficient count, then the columns
};

Ius find_ius(const Case &c, long failAt) {
  Ius r;
  Session ses(c);
  if (!ses.loaded || KXsetModelIntParameter(ses.model, KX_IPARAM_IIS_METHOD, 0) != 0 ||
      KXsetModelIntParameter(ses.model, KX_IPARAM_IIS_PRINT_LEVEL, 0) != 0)
    return r;
  Answer a;
  if (solve(ses.model, c.method, &a) != 0) return r;
  {
    kxtest::AllocFailure fail(failAt);
    r.rc = KXfindIUS(ses.model, 8);
    r.fired = kxtest::AllocFailure::fired();
  }
  if (r.rc != 0) return r;
  int suf = 0, cnt = 0;
  std::vector<int> cols(8, -1);
  if (KXgetIUS(ses.model, &suf, &cnt, cols.data()) != 0) {
    r.rc = -2;
    return r;
  }
  r.cols.push_back(suf);
  r.cols.insert(r.cols.end(), cols.begin(), cols.begin() + cnt);
  return r;
}

TEST(LpAllocFailure, UnboundedSetFixingAnalysisGives2001OrTheSet) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  for (int pre : {0, 126}) {
    const Case c{&kLps[2], KX_METHOD_PRIMAL_SIMPLEX, pre, 0};
    const Ius clean = find_ius(c, 0);
    ASSERT_EQ(clean.rc, 0) << "presolve " << pre;
    ASSERT_GE(clean.cols.size(), 2u);
    long failures = 0;
    bool completed = false;
    for (long k = 1; k < 5000 && !completed; ++k) {
      const Ius got = find_ius(c, k);
      completed = !got.fired;
      if (got.rc == 0) {
        EXPECT_EQ(got.cols, clean.cols) << "presolve " << pre << ", allocation " << k;
      } else {
        ++failures;
        EXPECT_EQ(got.rc, KXERR_NOT_ENOUGH_MEMORY) << "presolve " << pre << ", allocation " << k;
      }
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
