// The logarithms of the standard normal distribution function (LNPSNX) and of its
// complement (LNCPSN) far in the tails, where Phi(x) or 1 - Phi(x) is tiny but ln of it
// is an ordinary number: the value and its derivative by the evaluator (forward and
// reverse), by KXcomputeFunction and the range over a box, against 40-digit references.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// x, ln Phi(x), phi(x) / Phi(x).
struct Tail {
  double x, logcdf, ratio;
};
const Tail kTails[] = {
    {-100.0, -5005.5242086942050886, 100.00999800099926071},
    {-40.0, -804.60844201375378817, 40.024968847207263723},
    {-30.0, -454.32124395634319711, 30.033259667433677037},
    {-10.0, -53.231285150512470578, 10.098093233962511963},
    {-3.0, -6.6077262215103495433, 3.2830986549304365069},
    {0.0, -0.69314718055994530942, 0.79788456080286535588},
    {2.0, -0.023012909328963488465, 0.055247862678989959102},
    {5.0, -2.8665161296376359338e-7, 1.4867199409049057124e-6},
    {8.0, -6.2209605742717860585e-16, 5.0522710835368954309e-15},
};

bool near(double got, double want) {
  return std::isfinite(got) && std::fabs(got - want) <= 1e-10 * std::fabs(want);
}

// Row 0: LNPSNX(x0); row 1: LNCPSN(x0); x0 in [-1e3, 1e3].
int load_log_tails(KXmodel m) {
  kxinst::InstModel im;
  im.nVars = 1;
  im.objective.var(0);
  im.rows.push_back(kxinst::Code().var(0).op(EP_LNPSNX));
  im.rows.push_back(kxinst::Code().var(0).op(EP_LNCPSN));
  im.rowTypes = "LL";
  im.lower = {-1e3};
  im.upper = {1e3};
  if (const int rc = KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1)) return rc;
  return im.load(m);
}

TEST(InstructNormalLogTails, ValuesAndDerivativesStayFinite) {
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  ASSERT_EQ(load_log_tails(em.model), 0);
  for (const Tail &t : kTails) {
    for (int row = 0; row < 2; ++row) {
      // ln(1 - Phi(x)) = ln Phi(-x), and its derivative is -phi(x) / (1 - Phi(x)).
      const double x = row == 0 ? t.x : -t.x;
      const double slope = row == 0 ? t.ratio : -t.ratio;
      SCOPED_TRACE(testing::Message() << "row " << row << " x " << x);
      double v = 0.0, d = 0.0, g = 0.0;
      EXPECT_EQ(KXexecuteInstruct(em.model, 1, 1, row, 0, 0, 0, &x, nullptr, nullptr, &v, nullptr,
                                  nullptr, nullptr),
                0);
      EXPECT_TRUE(near(v, t.logcdf)) << v;
      EXPECT_EQ(KXexecuteInstruct(em.model, 2, 1, row, 0, 0, 0, &x, nullptr, nullptr, nullptr, &d,
                                  nullptr, nullptr),
                0);
      EXPECT_TRUE(near(d, slope)) << d;
      EXPECT_EQ(KXexecuteInstruct(em.model, -2, 1, row, 0, 0, 0, &x, nullptr, nullptr, nullptr,
                                  &g, nullptr, nullptr),
                0);
      EXPECT_TRUE(near(g, slope)) << g;
      std::vector<double> in{x};
      double out = 0.0;
      EXPECT_EQ(KXcomputeFunction(row == 0 ? EP_LNPSNX : EP_LNCPSN, in.data(), &out), 0);
      EXPECT_TRUE(near(out, t.logcdf)) << out;
    }
  }
}

// Far in the tails the range over a box still encloses the values at its ends.
TEST(InstructNormalLogTails, RangeEnclosesTailValues) {
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  ASSERT_EQ(load_log_tails(em.model), 0);
  // ln Phi over [-40, -10] and ln(1 - Phi) over [10, 40]: both [-804.608..., -53.231...].
  const double lo[2][1] = {{-40.0}, {10.0}}, up[2][1] = {{-10.0}, {40.0}};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    double il = 0.0, iu = 0.0;
    ASSERT_EQ(KXexecuteInstruct(em.model, 3, 1, row, 0, 0, 0, nullptr, lo[row], up[row], nullptr,
                                nullptr, &il, &iu),
              0);
    EXPECT_LE(il, -804.60844201375378817);
    EXPECT_GT(il, -804.6085);
    EXPECT_GE(iu, -53.231285150512470578);
    EXPECT_LT(iu, -53.2312);
  }
}

}  // namespace
