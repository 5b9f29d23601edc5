// KXfindIIS when a sub-solve gives no verdict: a scripted external LP engine answers
// the augmented model's solve with an infeasible elastic optimum and every later
// solve with "infeasible or unbounded", which five attempts do not settle.  The run
// keeps what it found, ends with 2019 and reports "IIS (partial) results", under the
// deletion filter and under the elastic filter alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct Script {
  int solves = 0;
  std::vector<int> statuses;  // by solve; the last one repeats
};

Script *script(void *data) { return static_cast<Script *>(data); }

int optimize(KXmodel, void *data, int, int *) {
  ++script(data)->solves;
  return 0;
}

int get_info(KXmodel, void *, int item, void *result) {
  if (item == 1366 || item == 1365) {
    *static_cast<double *>(result) = 1.0;
    return 0;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

// Every column nonbasic at its lower bound with value 1 (the elastic columns carry the
// violation), every row basic.
int get_solution(KXmodel m, void *data, int, int *ms, int *ps, int *ds, int *bs, int *cs,
                 int *rs, double *x, double *s, double *y, double *dj, double *pobj,
                 double *dobj, double *pinf, double *dinf) {
  Script *sc = script(data);
  const size_t k = std::min(static_cast<size_t>(sc->solves), sc->statuses.size()) - 1;
  const int status = sc->statuses[k];
  *ms = *ps = status;
  *ds = *bs = status == KX_STATUS_BASIC_OPTIMAL ? status : KX_STATUS_LOADED;
  int n = 0, rows = 0;
  KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  for (int j = 0; j < n; ++j) {
    cs[j] = KX_BASTYPE_ATLO;
    x[j] = 1.0;
    dj[j] = 1.0;
  }
  for (int i = 0; i < rows; ++i) {
    rs[i] = i;
    s[i] = 0.0;
    y[i] = 1.0;
  }
  *pobj = *dobj = 1.0;
  *pinf = *dinf = 0.0;
  return 0;
}

// The deletion filter (default norm) and the elastic filter (L-one objective norm).
// The elastic filter read the undecided end of its first solve as "the hard rows
// cannot hold together" and answered 0 with an empty set.
struct FilterCase {
  const char *name;
  int method, norm;
};

class IisUndecided : public ::testing::TestWithParam<FilterCase> {};

TEST_P(IisUndecided, SubSolveWithoutVerdictEndsPartial) {
  const FilterCase fc = GetParam();
  Script sc;
  // The caller's solve, the augmented model's solve, then no verdict.
  sc.statuses = {KX_STATUS_INFEASIBLE, KX_STATUS_BASIC_OPTIMAL, KX_STATUS_INFORUNB};
  EnvModel em;
  ASSERT_EQ(install_engine(em.env, &sc, optimize, get_info, get_solution), 0);
  const kxtest::DenseLp lp = model_a();
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  // Every attempt stays on the simplex engine.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_REOPT, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_SFILTER, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, fc.method), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, fc.norm), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 1), 0);
  std::vector<std::string> log;
  g_log = &log;
  ASSERT_EQ(KXsetModelLogfunc(em.model, keep_log, nullptr), 0);
  EXPECT_EQ(KXfindIIS(em.model, 1), KXERR_NUMERICAL_INSTABILITY);
  g_log = nullptr;
  EXPECT_TRUE(logged(log, "IIS (partial) results"));
  int v = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_IIS_ROWS, &v), 0);
  EXPECT_EQ(v, 0);
  // The augmented solve and the five attempts at the first row.
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IIS_LPCOUNT, &v), 0);
  EXPECT_EQ(v, 6);
  const kxtest::DenseLp after = read_lp(em.model);
  EXPECT_EQ(after.c, lp.c);
  EXPECT_EQ(after.u, lp.u);
  EXPECT_EQ(after.types, lp.types);
}

INSTANTIATE_TEST_SUITE_P(Filters, IisUndecided,
                         ::testing::Values(FilterCase{"deletion", 0, 0},
                                           FilterCase{"elastic", 6, 1}),
                         [](const ::testing::TestParamInfo<FilterCase> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
