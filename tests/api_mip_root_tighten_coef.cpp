// The root tightening that runs with the global reduced-cost fixing after an incumbent.
// Once the root had children its coefficient strengthening took an entry out of a row,
// which left the basis stored with the open child singular; the child's relaxation
// solve, started from it, stopped on a false cutoff and the child was closed with the
// optimum in it.  The model:
// eight rows, six structural columns (two integer) and one elastic column of cost 1 per
// row side, all other costs 0, so the optimum is 0 exactly when the rows can all be met;
// they can (x0 = 6.4375, x1 = 28, x2 = -0.25, x3 = -1, x4 = 1, x5 = 22.78125).  With
// heuristics off, branch and bound branched once, found 0.2045 in the up child and
// answered it as optimal with bound 0.2045.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "test_paths.h"

namespace {

struct Case {
  const char *name;
  int prelevel;  // -1: the default
  int heulevel;  // -1: the default
};

// The largest violation of a row or a bound at x.
double worst_violation(KXmodel m, const std::vector<double> &x) {
  int n = 0, rows = 0, nnz = 0;
  KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  KXgetInfo(m, KX_IINFO_NUM_NONZ, &nnz);
  std::vector<double> b(rows), a(nnz), l(n), u(n);
  std::vector<char> types(rows);
  std::vector<int> beg(n + 1), len(n), idx(nnz);
  EXPECT_EQ(0, KXgetLPData(m, nullptr, nullptr, nullptr, b.data(), types.data(), beg.data(), len.data(),
                           a.data(), idx.data(), l.data(), u.data()));
  std::vector<double> act(rows, 0.0);
  double worst = 0.0;
  for (int j = 0; j < n; ++j) {
    for (int p = beg[j]; p < beg[j] + len[j]; ++p) act[idx[p]] += a[p] * x[j];
    worst = std::max({worst, l[j] - x[j], x[j] - u[j]});
  }
  for (int i = 0; i < rows; ++i) {
    const double d = act[i] - b[i];
    worst = std::max(worst, types[i] == 'L' ? d : types[i] == 'G' ? -d : std::fabs(d));
  }
  return worst;
}

}  // namespace

TEST(ApiMipRootTightenCoef, ElasticModelKeepsItsZeroOptimum) {
  const Case cases[] = {{"no heuristics", -1, 0},
                        {"simple and slack presolve, no heuristics", 66, 0},
                        {"defaults", -1, -1},
                        {"no presolve, no heuristics", 0, 0}};
  const std::string file = std::string(KAVOR_TEST_DATA) + "/mip_elastic_root_tighten.mps";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(0, KXreadMPSFile(m, file.c_str(), 0));
    if (c.prelevel >= 0) {
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, c.prelevel));
    }
    if (c.heulevel >= 0) {
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, c.heulevel));
    }
    int status = -1;
    ASSERT_EQ(0, KXsolveMIP(m, &status));
    EXPECT_EQ(KX_STATUS_OPTIMAL, status);
    double obj = -1.0, bound = -1.0;
    KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj);
    KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &bound);
    EXPECT_NEAR(0.0, obj, 1e-7);
    EXPECT_LE(bound, 1e-7);
    int n = 0;
    KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
    std::vector<double> x(n);
    ASSERT_EQ(0, KXgetMIPPrimalSolution(m, x.data()));
    EXPECT_LE(worst_violation(m, x), 1e-6);
    EXPECT_NEAR(x[1], std::nearbyint(x[1]), 1e-6);
    EXPECT_NEAR(x[4], std::nearbyint(x[4]), 1e-6);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}
