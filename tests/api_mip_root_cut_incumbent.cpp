// An incumbent found during the root cut rounds, when the rounds then end the root
// relaxation.  The tableau cuts may find an integer equation whose right-hand side is
// fractional: no better point exists, the incumbent is optimal and the rounds mark the
// search so (status 4).  The driver took only status 3 for an incumbent and declared the
// model infeasible.
//
// max 3 x0 + 6 x2 subject to 2 x0 + 3 x1 + 5 x2 + 3 x3 - 3 x5 = 8 and
// 12 x1 + 4 x2 + 2 x3 + 10 x4 + 7 x5 <= 2, all integer, x0 in [-3, -1], x1, x4 and x5 in
// [-3, 0], x2 in [-2, 0], x3 in [0, 2].  The relaxation gives -3, the feasibility pump
// finds -6 at (-2, -1, 0, 2, -3, -3), the optimum (enumerated in the test; (-2, 0, 0, 1,
// -3, -3) reaches it too).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

kxtest::DenseLp equation_and_knapsack() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, 0, 6, 0, 0, 0};
  lp.l = {-3, -3, -2, 0, -3, -3};
  lp.u = {-1, 0, 0, 2, 0, 0};
  lp.a = {{2, 3, 5, 3, 0, -3}, {0, 12, 4, 2, 10, 7}};
  lp.b = {8, 2};
  lp.types = "EL";
  return lp;
}

// The best objective over the integer points of the box.
double enumerated_optimum(const kxtest::DenseLp &lp) {
  double best = -1e30;
  std::vector<double> x(lp.l);
  while (true) {
    bool ok = true;
    for (int i = 0; i < lp.rows() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
      ok = lp.types[i] == 'E' ? act == lp.b[i] : act <= lp.b[i];
    }
    double obj = 0.0;
    for (int j = 0; j < lp.cols(); ++j) obj += lp.c[j] * x[j];
    if (ok) best = std::fmax(best, obj);
    int j = 0;
    while (j < lp.cols() && x[j] == lp.u[j]) x[j] = lp.l[j], ++j;
    if (j == lp.cols()) break;
    x[j] += 1.0;
  }
  return best;
}

}  // namespace

TEST(MipRootCutIncumbent, IncumbentProvedOptimalByTheRoundsIsKept) {
  const kxtest::DenseLp lp = equation_and_knapsack();
  ASSERT_DOUBLE_EQ(enumerated_optimum(lp), -6.0);
  struct Setting {
    const char *what;
    bool heuristics, treeCuts;
  } const settings[] = {
      {"tableau cuts only", true, true},
      {"tableau cuts only, heuristic level 0", false, true},
      {"tableau cuts at the root only, heuristic level 0", false, false},
  };
  for (const Setting &s : settings) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "IIIIII"), 0) << s.what;
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0x1000), 0);
    if (!s.heuristics) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    }
    if (!s.treeCuts) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, 0), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << s.what;
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << s.what;
    EXPECT_NEAR(r.obj, -6.0, 1e-9) << s.what;
    EXPECT_NEAR(r.bound, -6.0, 1e-6) << s.what;
    ASSERT_EQ(r.x.size(), 6u);
    double obj = 0.0;
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-9) << s.what << " column " << j;
      EXPECT_GE(r.x[j], lp.l[j] - 1e-9) << s.what << " column " << j;
      EXPECT_LE(r.x[j], lp.u[j] + 1e-9) << s.what << " column " << j;
      obj += lp.c[j] * r.x[j];
    }
    EXPECT_NEAR(obj, -6.0, 1e-9) << s.what;
    expect_rows_met(lp, r.x, s.what);
    int mipStatus = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &mipStatus), 0);
    EXPECT_EQ(mipStatus, KX_STATUS_OPTIMAL) << s.what;
  }
}
