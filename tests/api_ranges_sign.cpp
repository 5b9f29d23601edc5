// Sensitivity ranges are amounts by which a datum may move: never negative.  The
// netlib model etamacro ends its simplex solves with reduced costs of the wrong sign
// within the optimality tolerance (|d| near 1e-9) on columns whose tableau entries in
// a basic column's row are small (near 1e-7); such a column is dual degenerate and
// limits the basic column's cost range to 0, not to the quotient d / alpha < 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

namespace {

struct SignCase {
  int method;
  int prelevel;  // KX_IPARAM_LP_PRELEVEL; -1 keeps the default (presolve on)
};

class RangesSign : public ::testing::TestWithParam<SignCase> {};

TEST_P(RangesSign, EveryRangeOfEtamacroIsNonNegative) {
  const SignCase c = GetParam();
  mpstest::EnvModel em;
  ASSERT_NE(em.model, nullptr);
  if (c.prelevel >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, c.prelevel), 0);
  }
  ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("etamacro.mps").c_str(), 0), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, c.method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  EXPECT_NEAR(obj, -755.71523, 1e-6 * 755.7);

  int n = 0, m = 0;
  ASSERT_EQ(KXgetDimensions(em.model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<double> cdec(m, -1.0), cinc(m, -1.0), odec(n, -1.0), oinc(n, -1.0), bdec(n, -1.0),
      binc(n, -1.0);
  ASSERT_EQ(KXgetObjectiveRanges(em.model, odec.data(), oinc.data()), 0);
  ASSERT_EQ(KXgetConstraintRanges(em.model, cdec.data(), cinc.data()), 0);
  ASSERT_EQ(KXgetBoundRanges(em.model, bdec.data(), binc.data()), 0);
  int bad = 0;
  auto check = [&bad](const char *kind, int k, double dec, double inc) {
    if (!(dec >= 0.0) || !(inc >= 0.0)) {
      ++bad;
      ADD_FAILURE() << kind << " range of " << k << ": decrease " << dec << ", increase " << inc;
    }
  };
  for (int j = 0; j < n && bad < 10; ++j) check("cost", j, odec[j], oinc[j]);
  for (int i = 0; i < m && bad < 10; ++i) check("rhs", i, cdec[i], cinc[i]);
  for (int j = 0; j < n && bad < 10; ++j) check("bound", j, bdec[j], binc[j]);
}

INSTANTIATE_TEST_SUITE_P(
    Solves, RangesSign,
    ::testing::Values(SignCase{KX_METHOD_DUAL_SIMPLEX, 0}, SignCase{KX_METHOD_PRIMAL_SIMPLEX, -1},
                      SignCase{KX_METHOD_DUAL_SIMPLEX, -1}),
    [](const ::testing::TestParamInfo<SignCase> &info) {
      return std::string(info.param.method == KX_METHOD_DUAL_SIMPLEX ? "dual" : "primal") +
             (info.param.prelevel == 0 ? "_nopresolve" : "_presolve");
    });

}  // namespace
