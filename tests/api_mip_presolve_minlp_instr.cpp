// A mixed-integer nonlinear model loaded as instruction lists, through KXsolveMIP at the
// default presolve level and at 0: the same optimum, at a point that meets the model's
// functions as loaded.  With presolve on, the fixed column leaves, a nonlinear row
// whose only nonlinear column it was becomes a linear row, and the reduced model
// evaluates the instruction lists through the undo stack.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mip_presolve_family.h"

namespace {

using kxinst::Code;

// Columns x0 integer in [0, 5], x1 in [-10, 10], x2 fixed at 2, x3 integer in [0, 3],
// x4 in [0, 5], x5 integer in [0, 4].
//   min (x1 + x2)^2 + (x0 - 2.6)^2 + (x3 - 1.7)^2 + x4 + x5
//   r0: x0 + x1 - 4 <= 0
//   r1: x0^2 + x3^2 + x2 - 12 <= 0
//   r2: x4 - x0 + 1 >= 0
//   r3: x5 - 1 >= 0
//   r4: x2^2 + x4 - 5 <= 0          (x4 <= 1 once x2 is fixed, so x0 <= 2)
// Optimum 2.45 at x0 = 2, x1 = -2, x3 = 2, x4 = 1, x5 = 1.  Were r4 left with its
// loaded right-hand side 0 after x2 went, x4 <= 0 would allow only x0 <= 1 (3.65).
kxinst::InstModel model() {
  kxinst::InstModel im;
  im.nVars = 6;
  im.numbers = {2.6, 1.7, 4.0, 12.0, 1.0, 5.0};
  Code &o = im.objective;
  o.var(1).var(2).op(EP_PLUS).var(1).var(2).op(EP_PLUS).op(EP_MULTIPLY);
  o.var(0).num(0).op(EP_MINUS).var(0).num(0).op(EP_MINUS).op(EP_MULTIPLY).op(EP_PLUS);
  o.var(3).num(1).op(EP_MINUS).var(3).num(1).op(EP_MINUS).op(EP_MULTIPLY).op(EP_PLUS);
  o.var(4).op(EP_PLUS).var(5).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
  im.rows.push_back(Code()
                        .var(0).var(0).op(EP_MULTIPLY)
                        .var(3).var(3).op(EP_MULTIPLY).op(EP_PLUS)
                        .var(2).op(EP_PLUS).num(3).op(EP_MINUS));
  im.rows.push_back(Code().var(4).var(0).op(EP_MINUS).num(4).op(EP_PLUS));
  im.rows.push_back(Code().var(5).num(4).op(EP_MINUS));
  im.rows.push_back(Code().var(2).var(2).op(EP_MULTIPLY).var(4).op(EP_PLUS).num(5).op(EP_MINUS));
  im.rowTypes = "LLGGL";
  im.varTypes = "ICCICI";
  im.lower = {0, -10, 2, 0, 0, 0};
  im.upper = {5, 10, 2, 3, 5, 4};
  return im;
}

// The loaded functions at x, with their row types: every row met and the columns in
// their bounds and integral.
::testing::AssertionResult meets_loaded_model(const std::vector<double> &x, double *obj) {
  const std::vector<double> l = {0, -10, 2, 0, 0, 0}, u = {5, 10, 2, 3, 5, 4};
  const char *types = "ICCICI";
  const double t = 1e-6;
  for (int j = 0; j < 6; ++j) {
    if (x[j] < l[j] - t || x[j] > u[j] + t) return ::testing::AssertionFailure() << "bound of " << j;
    if (types[j] == 'I' && std::fabs(x[j] - std::round(x[j])) > t)
      return ::testing::AssertionFailure() << "column " << j << " not integral: " << x[j];
  }
  const double r[5] = {x[0] + x[1] - 4, x[0] * x[0] + x[3] * x[3] + x[2] - 12, x[4] - x[0] + 1, x[5] - 1,
                       x[2] * x[2] + x[4] - 5};
  const char *rt = "LLGGL";
  for (int i = 0; i < 5; ++i)
    if ((rt[i] == 'L' && r[i] > t) || (rt[i] == 'G' && r[i] < -t))
      return ::testing::AssertionFailure() << "row " << i << ": " << r[i];
  *obj = (x[1] + x[2]) * (x[1] + x[2]) + (x[0] - 2.6) * (x[0] - 2.6) + (x[3] - 1.7) * (x[3] - 1.7) + x[4] + x[5];
  return ::testing::AssertionSuccess();
}

}  // namespace

// Derivatives by differences (deriv 0) and from the instruction lists with their
// second-order terms (deriv 1), both forwarded through the reduced model.
TEST(ApiMipPresolveMinlp, InstructionListsThroughTheReducedModel) {
  for (int deriv : {0, 1})
  for (int level : {-1, 0}) {
    SCOPED_TRACE("level " + std::to_string(level) + ", derivatives " + std::to_string(deriv));
    ::EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_AUTODERIV, deriv), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_AUTOHESS, deriv), 0);
    kxinst::InstModel im = model();
    ASSERT_EQ(im.load(m), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEX, 1), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    mipfam::log_text().clear();
    KXsetModelLogfunc(m, mipfam::keep_log, nullptr);
    KXsetModelIntParameter(m, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
    const mipapi::Result r = mipapi::solve(m);
    if (level != 0) {
      // The fixed column x2 left the reduced model; so did its nonlinear positions in r1,
      // r4 and the objective (9 positions in all before).
      int n[4] = {0, 0, 0, 0};
      ASSERT_TRUE(mipfam::new_size_counts(mipfam::log_text(), n)) << mipfam::log_text();
      EXPECT_LE(n[1], 5);
      EXPECT_LT(n[3], 9);
    }
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 2.45, 1e-5);
    ASSERT_EQ(r.x.size(), 6u);
    double obj = 0.0;
    EXPECT_TRUE(meets_loaded_model(r.x, &obj));
    EXPECT_NEAR(obj, r.obj, 1e-6);
    EXPECT_NEAR(r.x[0], 2.0, 1e-6);
    EXPECT_NEAR(r.x[3], 2.0, 1e-6);
    EXPECT_NEAR(r.x[5], 1.0, 1e-6);
  }
}
