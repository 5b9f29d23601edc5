// The numbers of written SMPS and SMPI file sets read back as the values stored: the
// 12-wide format of the stoch file gives ten or eleven significant digits at most (six
// for magnitudes below 1e-4 or from 1e10 on), and "%g" six, so a value that needs more
// is written with the digits it needs.  Values the short forms hold keep their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"
#include "stoc_newsvendor_support.h"

namespace {

using mpstest::TempFile;

TEST(StocSmpsDigits, StochFileValuesReadBackExactly) {
  EnvModel a, b;
  load_newsvendor_core(a.model);
  ASSERT_FALSE(HasFatalFailure());
  // Demand outcomes and their probabilities; the writer lists outcomes last first.
  const std::vector<double> probs = {1.0 / 3.0, 2.0 / 3.0};
  const std::vector<double> demand = {14.850580666666668, 12345678901.5};
  ASSERT_EQ(0, KXaddDiscreteIndep(a.model, 2, KX_COL_RHS, -1, 2, probs.data(), demand.data(), KX_REPLACE));
  const double price[2] = {-1.5000000001234, 0.000123456789};
  ASSERT_EQ(0, KXaddParamDistIndep(a.model, KX_ROW_OBJECTIVE, 1, -1, KX_DIST_NORMAL, 2, price, KX_REPLACE));
  const int ccRows[1] = {2};
  ASSERT_EQ(0, KXaddChanceConstraint(a.model, 'L', 1, ccRows, 0.123456789, 0));
  TempFile core("d.cor"), time("d.time"), stoch("d.stoch");
  ASSERT_EQ(0, KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), 1));
  ASSERT_EQ(0, KXreadSMPSFile(b.model, core.c_str(), time.c_str(), stoch.c_str(), 1)) << stoch.read();

  int type = 0, stage = 0, row = 0, col = 0, n = 0, rule = -1;
  double p[2] = {0, 0}, v[2] = {0, 0};
  ASSERT_EQ(0, KXgetDiscreteIndep(b.model, 0, &type, &stage, &row, &col, nullptr, &n, p, v, &rule));
  ASSERT_EQ(2, n);
  EXPECT_EQ((std::vector<double>{probs[1], probs[0]}), (std::vector<double>{p[0], p[1]})) << stoch.read();
  EXPECT_EQ((std::vector<double>{demand[1], demand[0]}), (std::vector<double>{v[0], v[1]})) << stoch.read();

  int np = 0;
  double params[3] = {0, 0, 0};
  ASSERT_EQ(0, KXgetParamDistIndep(b.model, 0, &type, &stage, &row, &col, nullptr, &np, params, &rule));
  ASSERT_EQ(2, np);
  EXPECT_EQ(price[0], params[0]) << stoch.read();
  EXPECT_EQ(price[1], params[1]) << stoch.read();

  int sense = 0, nCons = 0, cons[1] = {-1}, objFlag = -1;
  double level = 0;
  ASSERT_EQ(0, KXgetChanceConstraint(b.model, 0, &sense, &nCons, cons, &level, &objFlag));
  EXPECT_EQ(0.123456789, level) << stoch.read();

}

// min x - 1.5 y  s.t.  x <= 200,  y - x <= 0,  y <= d with the parameter d of the second
// stage (core value 100.123456789) 80 or 120: EVOBJ -40 at x = 80.
const char kNewsMpi[] =
    "BEGINMODEL NEWS\nVARIABLES\nX 0 0 1e30 C\nY 0 0 1e30 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR X\n"
    "EP_PUSH_NUM 1.5\nEP_PUSH_VAR Y\nEP_MULTIPLY\nEP_MINUS\nCONSTRAINTS\nR0 L\nEP_PUSH_VAR X\nEP_PUSH_NUM 200\n"
    "EP_MINUS\nR1 L\nEP_PUSH_VAR Y\nEP_PUSH_VAR X\nEP_MINUS\nR2 L\nEP_PUSH_VAR Y\nEP_PUSH_SPAR D\nEP_MINUS\n"
    "ENDMODEL\n";
const char kNewsTime[] =
    "TIME NEWS\nPERIODS LP\n    X  R0  T1\n    Y  R1  T2\nSPARS\n    D  T2  100.123456789\nENDATA\n";
const char kNewsStoch[] = "STOCH NEWS\nINDEP DISCRETE\n    INST D 80 T2 0.5\n    INST D 120 T2 0.5\nENDATA\n";

TEST(StocSmpsDigits, ParameterCoreValuesReadBackExactly) {
  TempFile core("n.mpi", kNewsMpi), time("n.time", kNewsTime), stoch("n.stoch", kNewsStoch);
  EnvModel a, b;
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, KXreadSMPIFile(a.model, core.c_str(), time.c_str(), stoch.c_str()));
  TempFile core2("n2.mpi"), time2("n2.time"), stoch2("n2.stoch");
  ASSERT_EQ(0, KXwriteSMPIFile(a.model, core2.c_str(), time2.c_str(), stoch2.c_str()));
  const int rc = KXreadSMPIFile(b.model, core2.c_str(), time2.c_str(), stoch2.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(0, rc) << time2.read();
  // The parameter keeps its stage (the second) and its core value, also when the set is
  // written before any solve.
  const std::string text = time2.read();
  EXPECT_NE(text.find("    D         T2                       100.123456789\n"), std::string::npos) << text;
  int status = -1;
  testing::internal::CaptureStdout();
  const int solved = KXsolveSP(b.model, &status);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(0, solved);
  int stages[1] = {-1};
  double values[1] = {0};
  ASSERT_EQ(0, KXgetStocParData(b.model, stages, values));
  EXPECT_EQ(1, stages[0]);
  EXPECT_EQ(100.123456789, values[0]);
  double evobj = 0;
  ASSERT_EQ(0, KXgetStocInfo(b.model, KX_DINFO_STOC_EVOBJ, 0, &evobj));
  EXPECT_NEAR(-40.0, evobj, 1e-7);
}

}  // namespace
