// SMPS file sets read into a model: the bug and app0110 sets of the sample data (in
// tests/data/stoch), their trees, equivalents and solutions, a fixed-form core with
// short names, and the faults of the time and stoch readers with the line they report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

using mpstest::TempFile;
using namespace stocsmps;

void expect_same_values(const std::vector<double> &x, const std::vector<double> &y, const char *what, int scen) {
  ASSERT_EQ(x.size(), y.size()) << what;
  for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], y[k], 1e-9) << what << " " << k << " scenario " << scen;
}

TEST(StocSmps, BugSetSolves) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(read_set(m, "bug"), 0);
  EXPECT_EQ(info_int(m, KX_IINFO_STOC_NUM_STAGES), 2);
  EXPECT_EQ(info_int(m, 2220), 2);
  EXPECT_EQ(info_int(m, 2223), 3);
  char name[256] = {0};
  ASSERT_EQ(KXgetScenarioName(m, 1, name), 0);
  EXPECT_STREQ(name, "SCEN02");
  ASSERT_EQ(KXgetStageName(m, 1, name), 0);
  EXPECT_STREQ(name, "STG02");
  int status = -1;
  ASSERT_EQ(KXsolveSP(m, &status), 0);
  EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
}

struct AppSet {
  const char *stem;
};

class StocSmpsApp : public ::testing::TestWithParam<AppSet> {};

TEST_P(StocSmpsApp, TreeSizesAndSolution) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(read_set(m, GetParam().stem), 0);
  EXPECT_EQ(info_int(m, KX_IINFO_STOC_NUM_STAGES), 3);
  EXPECT_EQ(info_int(m, 2220), 9);
  EXPECT_EQ(info_int(m, 2223), 13);
  double total = 0;
  for (int j = 0; j < 9; ++j) {
    double p = 0;
    ASSERT_EQ(KXgetProbabilityByScenario(m, j, &p), 0);
    total += p;
    EXPECT_NEAR(p, 1.0 / 9.0, 1e-12) << j;
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
  // The implicit and the explicit equivalent.
  EXPECT_EQ(info_int(m, 2230), 268);
  EXPECT_EQ(info_int(m, 2232), 129);
  EXPECT_EQ(info_int(m, 2234), 540);
  EXPECT_EQ(info_int(m, 2236), 497);
  EXPECT_EQ(info_int(m, 2239), 272);
  int status = -1;
  ASSERT_EQ(KXsolveSP(m, &status), 0);
  const double evobj = 402.0 / 9.0;
  EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVOBJ), evobj, 1e-6 * evobj);
  EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVPI), evobj - 13.0, 1e-6 * evobj);
  int rc = -1;
  KXmodel e = KXgetDeteqModel(m, 1, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_NE(e, nullptr);
  int nint = 0;
  ASSERT_EQ(KXgetInfo(e, KX_IINFO_NUM_INT, &nint), 0);
  double obj = 0;
  if (nint > 0) {
    ASSERT_EQ(KXsolveMIP(e, &status), 0);
    ASSERT_EQ(KXgetInfo(e, KX_DINFO_MIP_OBJ, &obj), 0);
  } else {
    ASSERT_EQ(KXoptimize(e, 0, &status), 0);
    ASSERT_EQ(KXgetInfo(e, KX_DINFO_POBJ, &obj), 0);
  }
  EXPECT_NEAR(obj, evobj, 1e-6 * evobj);
}

INSTANTIATE_TEST_SUITE_P(Sets, StocSmpsApp, ::testing::Values(AppSet{"app0110"}, AppSet{"app0110R"}),
                         [](const ::testing::TestParamInfo<AppSet> &i) { return std::string(i.param.stem); });

// The two sets describe one program: every scenario model holds the same data (app0110
// adds its values to the core, app0110R replaces them).
TEST(StocSmps, AppSetsGiveTheSameScenarioModels) {
  EnvModel a, r;
  ASSERT_EQ(read_set(a.model, "app0110"), 0);
  ASSERT_EQ(read_set(r.model, "app0110R"), 0);
  int nint = 0;
  for (int j = -1; j < 9; ++j) {
    int e1 = -1, e2 = -1;
    KXmodel s1 = KXgetScenarioModel(a.model, j, &e1);
    KXmodel s2 = KXgetScenarioModel(r.model, j, &e2);
    ASSERT_EQ(e1, 0);
    ASSERT_EQ(e2, 0);
    const ModelData d1 = data_of(s1), d2 = data_of(s2);
    if (j == 0) {
      EXPECT_EQ(KXgetInfo(s1, KX_IINFO_NUM_INT, &nint), 0);
    }
    KXdeleteModel(&s1);
    KXdeleteModel(&s2);
    if (j < 0) continue;  // the cores differ: only the scenarios agree
    ASSERT_EQ(d1.rows, d2.rows);
    ASSERT_EQ(d1.cols, d2.cols);
    EXPECT_EQ(d1.types, d2.types);
    expect_same_values(d1.c, d2.c, "cost", j);
    expect_same_values(d1.b, d2.b, "rhs", j);
    expect_same_values(d1.l, d2.l, "lower", j);
    expect_same_values(d1.u, d2.u, "upper", j);
    expect_same_values(d1.a, d2.a, "matrix", j);
  }
  EXPECT_EQ(nint, 4);
}

// A faulty line ends the read with the reader's code; KXgetFileError gives its number
// (from 1, comments and blank lines counted) and its text.
struct Fault {
  const char *what;
  std::string time, stoch;
  int rc, line;
};

TEST(StocSmps, FaultyLinesAreReported) {
  const std::string bugTime = "TIME          BUG\nPERIODS       LP\n     x01       C0                      STG01\n"
                              "     x04       C1                      STG02\nENDATA\n";
  const std::string head = "NAME          BUG\n* a comment\n\nSCENARIOS     DISCRETE                REPLACE\n";
  const std::string sc1 = "  SC SCEN01    ROOT           0.500    STG02\n     RHS       C1             1.000\n";
  const std::string indep = "NAME BUG\nINDEP DISCRETE\n";
  const std::string longLine = "     RHS       C2             1.000" + std::string(240, ' ') + "x\n";
  const Fault faults[] = {
      {"SC line without its probability", bugTime, head + sc1 + "  SC SCEN02    ROOT\n     RHS  C1  0.0\nENDATA\n",
       KXERR_STOC_FILE_ERROR, 7},
      {"stoch line of 256 characters", bugTime, head + sc1 + longLine + "ENDATA\n", KXERR_STOC_FILE_ERROR, 7},
      {"unknown parent scenario", bugTime, head + sc1 + "  SC SCEN02    NOSUCH   0.5  STG02\nENDATA\n",
       KXERR_STOC_FILE_ROOT_TOKEN, 7},
      {"no header line", bugTime, "SCENARIOS     DISCRETE\nENDATA\n", KXERR_STOC_FILE_EXPECTED_TOKEN_NAME, 1},
      {"end before ENDATA", bugTime, head + sc1, KXERR_STOC_FILE_ERROR, 6},
      {"time line of 300 characters",
       "TIME          BUG\nPERIODS       LP\n     x01       C0                      STG01" + std::string(300, ' ') +
           "\n     x04       C1                      STG02\nENDATA\n",
       head + sc1 + "ENDATA\n", KXERR_TIME_FILE_ERROR, 3},
      {"explicit time file listing a row twice",
       "TIME BUG\nPERIODS EXPLICIT\n    S1\n    S2\nROWS\n C0 S1\n C1 S2\n C1 S2\n C3 S2\nCOLUMNS\n x01 S1\n"
       " x02 S1\n x03 S1\n x04 S2\n x05 S2\n x06 S2\nENDATA\n",
       head + sc1 + "ENDATA\n", KXERR_TIME_FILE_ERROR, 8},
      {"period name given twice", "TIME BUG\nPERIODS LP\n x01 C0 S1\n x04 C1 S1\nENDATA\n", head + sc1 + "ENDATA\n",
       KXERR_TIME_FILE_ERROR, 4},
      // Numbers that are not finite: the outcome or probability would reach the
      // equivalent unchecked and its solve would report an optimum of nan.
      {"outcome nan", bugTime, indep + " RHS C1 nan STG02 0.5\n RHS C1 0.0 STG02 0.5\nENDATA\n",
       KXERR_STOC_FILE_ERROR, 3},
      {"probability inf", bugTime, indep + " RHS C1 1.0 STG02 0.5\n RHS C1 0.0 STG02 inf\nENDATA\n",
       KXERR_STOC_FILE_ERROR, 4},
      {"scenario value beyond the double range", bugTime, head + sc1 + "     RHS       C2             1e400\nENDATA\n",
       KXERR_STOC_FILE_ERROR, 7},
      {"distribution parameter nan", bugTime, "NAME BUG\nINDEP NORMAL\n RHS C1 nan STG02 1.0\nENDATA\n",
       KXERR_STOC_FILE_PARAMETER_VALUE_MISSING, 3},
      {"second distribution parameter -inf", bugTime, "NAME BUG\nINDEP NORMAL\n RHS C1 1.0 STG02 -inf\nENDATA\n",
       KXERR_INVALID_DISTRIBUTION_PARAMETER_NUMBER, 3},
  };
  for (const Fault &f : faults) {
    EnvModel em;
    TempFile t("t.time", f.time), s("s.stoch", f.stoch);
    EXPECT_EQ(KXreadSMPSFile(em.model, stoch_file("bug.cor").c_str(), t.c_str(), s.c_str(), 0), f.rc) << f.what;
    int line = -1;
    char text[256] = {0};
    ASSERT_EQ(KXgetFileError(em.model, &line, text), 0) << f.what;
    EXPECT_EQ(line, f.line) << f.what << ": " << text;
    EXPECT_LT(std::string(text).size(), 256u) << f.what;
  }
}

// The core value of an instruction-list parameter in the time file must be a finite
// number; nan is a faulty time line, not a value for the equivalent.
TEST(StocSmps, ParameterCoreValueMustBeFinite) {
  const std::string mpi =
      "BEGINMODEL NEWS\nVARIABLES\nX 0 0 1e30 C\nY 0 0 1e30 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR X\n"
      "EP_PUSH_NUM 1.5\nEP_PUSH_VAR Y\nEP_MULTIPLY\nEP_MINUS\nCONSTRAINTS\nR0 L\nEP_PUSH_VAR X\nEP_PUSH_NUM 200\n"
      "EP_MINUS\nR1 L\nEP_PUSH_VAR Y\nEP_PUSH_VAR X\nEP_MINUS\nR2 L\nEP_PUSH_VAR Y\nEP_PUSH_SPAR D\nEP_MINUS\n"
      "ENDMODEL\n";
  const std::string stoch = "STOCH NEWS\nINDEP DISCRETE\n    INST D 80 T2 0.5\n    INST D 120 T2 0.5\nENDATA\n";
  for (const char *value : {"nan", "inf", "1e400"}) {
    EnvModel em;
    TempFile c("v.mpi", mpi), s("v.stoch", stoch),
        t("v.time", "TIME NEWS\nPERIODS LP\n    X  R0  T1\n    Y  R1  T2\nSPARS\n    D  T2  " + std::string(value) +
                        "\nENDATA\n");
    testing::internal::CaptureStdout();
    const int rc = KXreadSMPIFile(em.model, c.c_str(), t.c_str(), s.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, KXERR_TIME_FILE_ERROR) << value;
    int line = -1;
    char text[256] = {0};
    ASSERT_EQ(KXgetFileError(em.model, &line, text), 0) << value;
    EXPECT_EQ(line, 6) << value << ": " << text;
  }
}

// The explicit time form and a stoch file with INDEP and BLOCKS sections read to the
// same program as the implicit form with the equivalent scenarios.
TEST(StocSmps, ExplicitTimeFormAndIndependentEvents) {
  const std::string time =
      "TIME BUG\nPERIODS EXPLICIT\n    S1\n    S2\nROWS\n C0 S1\n C1 S2\n C2 S2\n C3 S2\nCOLUMNS\n x01 S1\n"
      " x02 S1\n x03 S1\n x04 S2\n x05 S2\n x06 S2\nENDATA\n";
  const std::string stoch =
      "STOCH BUG\nINDEP DISCRETE\n RHS C1 1.0 S2 0.5\n RHS C1 0.0 S2 0.5\nBLOCKS DISCRETE\n BL B1 S2 1.0\n"
      " RHS C2 1.0\n RHS C3 0.0\nENDATA\n";
  EnvModel em;
  TempFile t("x.time", time), s("x.stoch", stoch);
  ASSERT_EQ(KXreadSMPSFile(em.model, stoch_file("bug.cor").c_str(), t.c_str(), s.c_str(), 0), 0);
  EXPECT_EQ(info_int(em.model, 2220), 2);
  int status = -1;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info_dbl(em.model, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
}

// A fixed-form core whose names are shorter than their 8-character fields ("RHS", "X"):
// the core reader keeps them with their blanks, which no token of the time and stoch
// files could match.  min x + 3y, x <= 10 (stage 0), x + y >= d with y <= 5 (stage 1),
// d = 4 or 6 at 0.5 each: x = 6 covers both, 6.  Read in both forms, and written in the
// fixed form and read back.
std::string fixed_line(const char *f2, const char *f3, const char *v4, const char *f5 = "", const char *v6 = "") {
  char buf[128];
  std::snprintf(buf, sizeof buf, "    %-8s  %-8s  %12s   %-8s  %12s", f2, f3, v4, f5, v6);
  std::string line(buf);
  return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
}

// " UP" bound line: set, column and value in the fixed fields, then an optional period and
// probability.
std::string up_line(const char *value, const char *rest = "") {
  char buf[128];
  std::snprintf(buf, sizeof buf, " UP %-8s  %-8s  %12s%s\n", "BND", "Y", value, rest);
  return buf;
}

TEST(StocSmps, FixedFormCoreWithShortNames) {
  const std::string core = "NAME          TINY\nROWS\n N  COST\n L  LIM\n G  DEM\nCOLUMNS\n" +
                           fixed_line("X", "COST", "1", "LIM", "1") + fixed_line("X", "DEM", "1") +
                           fixed_line("Y", "COST", "3", "DEM", "1") + "RHS\n" +
                           fixed_line("RHS", "LIM", "10", "DEM", "3") + "BOUNDS\n" + up_line("5") + "ENDATA\n";
  const std::string time = "TIME          TINY\nPERIODS\n    X         LIM                      T1\n"
                           "    Y         DEM                      T2\nENDATA\n";
  const std::string stoch = "STOCH         TINY\nINDEP         DISCRETE\n" + fixed_line("RHS", "DEM", "4", "T2", "0.5") +
                            fixed_line("RHS", "DEM", "6", "T2", "0.5") + up_line("5", "   T2        1") + "ENDATA\n";
  TempFile c("f.cor", core), t("f.time", time), s("f.stoch", stoch);
  TempFile wc("w.cor"), wt("w.time"), ws("w.stoch");
  for (int format : {0, 1, 3}) {
    SCOPED_TRACE(format);
    for (bool again : {false, true}) {
      SCOPED_TRACE(again);
      if (again && format == 0) continue;
      EnvModel em;
      if (again) {
        EnvModel first;
        ASSERT_EQ(KXreadSMPSFile(first.model, c.c_str(), t.c_str(), s.c_str(), format), 0);
        ASSERT_EQ(KXwriteSMPSFile(first.model, wc.c_str(), wt.c_str(), ws.c_str(), format), 0);
        ASSERT_EQ(KXreadSMPSFile(em.model, wc.c_str(), wt.c_str(), ws.c_str(), format), 0);
      } else {
        ASSERT_EQ(KXreadSMPSFile(em.model, c.c_str(), t.c_str(), s.c_str(), format), 0);
      }
      EXPECT_EQ(info_int(em.model, 2220), 2);
      int status = -1;
      ASSERT_EQ(KXsolveSP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      EXPECT_NEAR(info_dbl(em.model, KX_DINFO_STOC_EVOBJ), 6.0, 1e-9);
      char name[256] = {0};
      ASSERT_EQ(KXgetVariableNamej(em.model, 1, name), 0);
      EXPECT_STREQ(name, "Y");
    }
  }
}

TEST(StocSmps, PathsAndOpenErrors) {
  // A path that does not fit the record's fields is refused before it is opened.
  const std::string longName = "/tmp/" + std::string(300, 'a') + ".cor";
  const std::string longDir = "/tmp/" + std::string(260, 'd') + "/x.time";
  EnvModel a, b, c, d;
  EXPECT_EQ(KXreadSMPSFile(a.model, longName.c_str(), nullptr, nullptr, 0), KXERR_UNABLE_TO_OPEN_CORE_FILE);
  EXPECT_EQ(KXreadSMPSFile(b.model, stoch_file("bug.cor").c_str(), longDir.c_str(), nullptr, 0),
            KXERR_UNABLE_TO_OPEN_TIME_FILE);
  EXPECT_EQ(KXreadSMPSFile(c.model, stoch_file("bug.cor").c_str(), stoch_file("bug.time").c_str(),
                           "/no/such/dir/bug.stoch", 0),
            KXERR_UNABLE_TO_OPEN_STOC_FILE);
  // A leading "$NAME/" takes the variable's value.
  ASSERT_EQ(setenv("KAVOR_SMPS_TEST_DIR", (std::string(KAVOR_TEST_DATA) + "/stoch").c_str(), 1), 0);
  EXPECT_EQ(KXreadSMPSFile(d.model, "$KAVOR_SMPS_TEST_DIR/bug.cor", "$KAVOR_SMPS_TEST_DIR/bug.time",
                           "$KAVOR_SMPS_TEST_DIR/bug.stoch", 0),
            0);
  EXPECT_EQ(info_int(d.model, 2220), 2);
  // Without a time file only the core is read.
  EnvModel e;
  EXPECT_EQ(KXreadSMPSFile(e.model, stoch_file("bug.cor").c_str(), nullptr, "ignored", 0), 0);
  int rows = 0;
  ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_CONS, &rows), 0);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(KXreadSMPSFile(nullptr, "a", "b", "c", 1), KXERR_ILLEGAL_NULL_POINTER);
}

}  // namespace
