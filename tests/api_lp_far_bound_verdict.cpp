// A badly scaled LP of ten rows whose column 4 rests at a bound of 1e20 (another
// within 1e25).  Terms of the rows reach 2e25, so the basic values recomputed from
// the factor are good only to about 1e9; an infeasibility of 4e6 left in them is
// rounding, not a proof.  Both simplex methods took such a remainder for an
// infeasibility and called the model infeasible at every presolve level, although it
// has the optimum -42562209.1854 (two independent simplex codes agree).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

struct FarModel {
  std::vector<double> c, l, u, b;
  std::string types;
  std::vector<int> begin, count, index;
  std::vector<double> value;
};

FarModel far_model() {
  FarModel m;
  m.c = {-0.0062265805424183513, 10450.851523066493, -16.625266215554944, 31993.624802776016, -2136.266258560483, 12986.05479734499};
  m.l = {203.01833312519526, -1e30, -17943815484588.668, -46.6134759044403, -1e+20, -1.0000000000000001e+25};
  m.u = {203.01833312519526, 1e30, 1e30, -46.6134759044403, 1e+20, 1.0000000000000001e+25};
  m.b = {2375.9954062315919, 8244639.8008782901, -4172133.2081465721, -5195.0309441549252, -27869.107410971468, -4.9213265647926709, -726.20085690197743, -12366.862633002962, -991201.49427322671, -1.7828270627556253};
  m.types = "GGGGGLGGLG";
  m.begin = {0, 8, 13, 18, 22, 28, 34};
  m.count = {8, 5, 5, 4, 6, 6};
  m.index = {0, 1, 2, 3, 4, 5, 7, 8, 4, 5, 6, 7, 8, 1, 2, 5, 7, 8, 1, 2, 5, 8, 0, 1, 2, 3, 4, 7, 0, 1, 2, 3, 4, 7};
  m.value = {-9.3856749730843578, 11996.113162430644, -11800.11264181293, -11.841887820920281, 92.220708552066512, -0.042617272913055691, -10.904633248293067, -7508.6967320118174, -0.028787376771285695, 0.0032506206271429167, 16.491667680347145, 0.018821284990741975, 15.955617542482107, -0.4231344148692297, -0.53550075233774053, -1.7675781297999885e-05, 0.00028447607778696001, 0.010346441137784223, 0.27698387849076417, 10.693215058590871, -0.00061158858052243637, -15.456345685765728, -153.99781039802119, -232726.65129117889, 15841.717509144377, 38.299396165397305, 1190.6195728772052, 244.17448627986104, 936.13050175094884, 1414711.7824658945, -96299.51829901262, -232.81651119847641, -7237.6048417267648, -1484.3015219837414};
  return m;
}

constexpr double kOptimum = -42562209.1854;

TEST(LpFarBoundVerdict, RoundingOfFarBoundTermsIsNoInfeasibility) {
  const FarModel f = far_model();
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO};
  const int levels[] = {0, 2, 32, 126};
  for (int method : methods) {
    for (int level : levels) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(level));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      ASSERT_NE(env, nullptr);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_NE(m, nullptr);
      const int rows = static_cast<int>(f.b.size()), cols = static_cast<int>(f.c.size());
      ASSERT_EQ(0, KXloadLPData(m, rows, cols, KX_MIN, 0.0, f.c.data(), f.b.data(),
                                f.types.data(), static_cast<int>(f.value.size()), f.begin.data(),
                                f.count.data(), f.value.data(), f.index.data(), f.l.data(),
                                f.u.data()));
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level));
      ASSERT_EQ(0, KXsetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, 20000));
      int status = -1;
      const int rc = KXoptimize(m, method, &status);
      // The model is feasible: either its optimum or an error that says the run
      // could not settle the numbers, never an infeasibility verdict.
      EXPECT_NE(KX_STATUS_INFEASIBLE, status) << "rc " << rc;
      if (status == KX_STATUS_BASIC_OPTIMAL) {
        double obj = 0.0;
        EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
        EXPECT_NEAR(obj, kOptimum, 1e-7 * std::fabs(kOptimum));
      } else {
        EXPECT_NE(0, rc) << "status " << status;
      }
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
