// Stochastic programs written back: SMPS and SMPI file sets that read back to the same
// program, the stored data the stoch file keeps (rules, a third parameter, the
// chance-constraint type), solution reports, scenario model files and the source text
// written under the debug level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"
#include "stoc_newsvendor_support.h"
#include "stoc_smps_support.h"

namespace {

using mpstest::TempFile;
using namespace stocsmps;

std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A scratch directory made the working directory for the test's life.
struct InScratchDir {
  std::string dir, old;
  InScratchDir() {
    char tmpl[] = "/tmp/kavor_smps_XXXXXX";
    dir = mkdtemp(tmpl);
    char buf[4096];
    old = getcwd(buf, sizeof buf);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InScratchDir() {
    EXPECT_EQ(chdir(old.c_str()), 0);
    (void)std::system(("rm -rf '" + dir + "'").c_str());
  }
};

TEST(StocSmpsWrite, App0110ReadsBackToTheSameProgram) {
  EnvModel a, b;
  ASSERT_EQ(read_set(a.model, "app0110"), 0);
  TempFile core("w.cor"), time("w.time"), stoch("w.stoch");
  ASSERT_EQ(KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0);
  ASSERT_EQ(KXreadSMPSFile(b.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << stoch.read();
  for (int j = 0; j < 9; ++j) {
    int e1 = -1, e2 = -1;
    KXmodel s1 = KXgetScenarioModel(a.model, j, &e1), s2 = KXgetScenarioModel(b.model, j, &e2);
    ASSERT_EQ(e1, 0);
    ASSERT_EQ(e2, 0);
    const ModelData d1 = data_of(s1), d2 = data_of(s2);
    KXdeleteModel(&s1);
    KXdeleteModel(&s2);
    EXPECT_EQ(d1.types, d2.types);
    for (const auto &pair : {std::make_pair(&d1.c, &d2.c), std::make_pair(&d1.b, &d2.b),
                             std::make_pair(&d1.l, &d2.l), std::make_pair(&d1.u, &d2.u),
                             std::make_pair(&d1.a, &d2.a)}) {
      ASSERT_EQ(pair.first->size(), pair.second->size());
      for (size_t k = 0; k < pair.first->size(); ++k) EXPECT_NEAR((*pair.first)[k], (*pair.second)[k], 1e-9) << j;
    }
  }
  int status = -1;
  ASSERT_EQ(KXsolveSP(a.model, &status), 0);
  ASSERT_EQ(KXsolveSP(b.model, &status), 0);
  EXPECT_NEAR(info_dbl(b.model, KX_DINFO_STOC_EVOBJ), info_dbl(a.model, KX_DINFO_STOC_EVOBJ), 1e-7);
  // A null name skips its file; all three null write nothing.
  EXPECT_EQ(KXwriteSMPSFile(a.model, nullptr, nullptr, nullptr, 1), 0);
  EXPECT_EQ(KXwriteSMPSFile(a.model, nullptr, (std::string(300, 'n') + ".tim").c_str(), nullptr, 1),
            KXERR_COULD_NOT_OPEN_FILE);
  EnvModel none;
  EXPECT_EQ(KXwriteSMPSFile(none.model, core.c_str(), nullptr, nullptr, 1), KXERR_STOCHASTIC_DATA_NOT_LOADED);
}

// Names longer than the 255 characters a time or stoch file line can carry: the write
// is refused with 2025 instead of copying them into fixed buffers.
TEST(StocSmpsWrite, NamesLongerThanALineHoldsAreRefused) {
  for (bool rows : {false, true}) {
    SCOPED_TRACE(rows ? "row names" : "column names");
    EnvModel a;
    ASSERT_EQ(read_set(a.model, "app0110"), 0);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetInfo(a.model, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(a.model, KX_IINFO_NUM_CONS, &m), 0);
    std::vector<std::string> cn(n), rn(m);
    std::vector<char *> cp(n), rp(m);
    for (int j = 0; j < n; ++j) {
      cn[j] = "C" + std::to_string(j) + (rows ? "" : std::string(300, 'q'));
      cp[j] = &cn[j][0];
    }
    for (int i = 0; i < m; ++i) {
      rn[i] = "R" + std::to_string(i) + (rows ? std::string(300, 'q') : "");
      rp[i] = &rn[i][0];
    }
    ASSERT_EQ(KXloadNameData(a.model, nullptr, nullptr, nullptr, nullptr, nullptr, rp.data(),
                             cp.data(), nullptr),
              0);
    TempFile core("w.cor"), time("w.time"), stoch("w.stoch");
    EXPECT_EQ(KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), 0),
              KXERR_ERROR_IN_INPUT);
    // The stoch file of app0110 names rows and the right-hand side only.
    EXPECT_EQ(KXwriteSMPSFile(a.model, nullptr, nullptr, stoch.c_str(), 0),
              rows ? KXERR_ERROR_IN_INPUT : 0);
  }
}

// The newsvendor of the tests below, loaded through the interface without names: order
// x ([0, 10]) in stage 0, sales y ([0, 10]) in stage 1 with y - x <= 0 and y <= d, the
// demand d in {2, 6} at 1/2 each replacing the core value d0.
const double kHalves[] = {0.5, 0.5};

void load_newsvendor(KXmodel m, int sense, const double *c, double d0) {
  const double rhs[] = {0, d0}, lb[] = {0, 0}, ub[] = {10, 10};
  const int starts[] = {0, 1, 3}, rows[] = {0, 0, 1};
  const double v[] = {-1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, sense, 0.0, c, rhs, "LL", 3, starts, nullptr, v, rows, lb, ub), 0);
  const int rs[] = {1, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double d[] = {2, 6};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, kHalves, d, KX_REPLACE), 0);
}

// A newsvendor loaded through the interface, without names: order x (cost 1, [0, 10])
// in stage 0, sales y in stage 1 with y - x <= 0 and y <= d, d in {2, 6}, and a random
// price, the cost of y in {-2, -4}, all outcomes at 1/2.  The expected price 3 makes
// x = 6 and the objective 6 - 3 E[min(6, d)] = -6.  The stoch file names the objective
// row as the core file does, so the set reads back to the same program.
TEST(StocSmpsWrite, UnnamedProgramWithRandomCostReadsBack) {
  EnvModel a, b;
  const double c[] = {1, -3}, price[] = {-2, -4};
  load_newsvendor(a.model, KX_MIN, c, 4);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(KXaddDiscreteIndep(a.model, KX_ROW_OBJECTIVE, 1, -1, 2, kHalves, price, KX_REPLACE), 0);
  TempFile core("u.cor"), time("u.time"), stoch("u.stoch");
  ASSERT_EQ(KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0);
  ASSERT_EQ(KXreadSMPSFile(b.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << stoch.read();
  EXPECT_EQ(info_int(b.model, 2220), 4);
  for (KXmodel m : {a.model, b.model}) {
    int status = -1;
    ASSERT_EQ(KXsolveSP(m, &status), 0);
    EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVOBJ), -6.0, 1e-9);
    std::vector<double> x(2, -1.0);
    ASSERT_EQ(KXgetScenarioPrimalSolution(m, 0, x.data(), nullptr), 0);
    EXPECT_NEAR(x[0], 6.0, 1e-9);
  }
}

// The newsvendor with a core demand of 0: the core file has no right-hand-side lines,
// so its reader names the set "RHS", and the stoch file's random demands must use it.
TEST(StocSmpsWrite, CoreWithoutRightHandSidesReadsBack) {
  EnvModel a, b;
  const double c[] = {1, -3};
  load_newsvendor(a.model, KX_MIN, c, 0);
  ASSERT_FALSE(HasFatalFailure());
  TempFile core("z.cor"), time("z.time"), stoch("z.stoch");
  ASSERT_EQ(KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0);
  ASSERT_EQ(KXreadSMPSFile(b.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << stoch.read();
  // Price 3 against cost 1 with demand 2 or 6 at 1/2: x = 6, 6 - 3 E[min(6, d)] = -6.
  for (KXmodel m : {a.model, b.model}) {
    int status = -1;
    ASSERT_EQ(KXsolveSP(m, &status), 0);
    EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVOBJ), -6.0, 1e-9);
  }
}

// min x + 2y, x <= 10 (stage 0), x + y >= 6 (stage 1), all bounds at their defaults and
// ub(y) 3 or 8 at 1/2: the core's BOUNDS section would hold no line, so it would name no
// bound set, and the stoch file's random bound names one.  Optimum 6 at x = 6, y = 0.
void load_default_bounds_random_bound(KXmodel m) {
  const double c[] = {1, 2}, rhs[] = {10, 6}, l[] = {0, 0}, u[] = {1e30, 1e30};
  const int beg[] = {0, 2, 3}, idx[] = {0, 1, 1};
  const double val[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0, c, rhs, "LG", 3, beg, nullptr, val, idx, l, u), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double ub[] = {3, 8};
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 1, -1, 2, kHalves, ub, KX_REPLACE), 0);
}

// Both forms of such a set must read back.
TEST(StocSmpsWrite, CoreWithDefaultBoundsAndARandomBoundReadsBack) {
  for (const int form : {0, 1}) {
    SCOPED_TRACE(form);
    EnvModel a, b;
    load_default_bounds_random_bound(a.model);
    ASSERT_FALSE(HasFatalFailure());
    TempFile core("d.cor"), time("d.time"), stoch("d.stoch");
    ASSERT_EQ(KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), form), 0);
    ASSERT_EQ(KXreadSMPSFile(b.model, core.c_str(), time.c_str(), stoch.c_str(), form), 0)
        << core.read() << stoch.read();
    // x = 6, y = 0 in both scenarios.
    for (KXmodel m : {a.model, b.model}) {
      int status = -1;
      ASSERT_EQ(KXsolveSP(m, &status), 0);
      EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVOBJ), 6.0, 1e-9);
    }
    // The read-back scenarios keep the random bound and the core's defaults.
    for (int j = 0; j < 2; ++j) {
      int e = -1;
      KXmodel s = KXgetScenarioModel(b.model, j, &e);
      ASSERT_EQ(e, 0);
      const ModelData d = data_of(s);
      KXdeleteModel(&s);
      ASSERT_EQ(d.u.size(), 2u);
      EXPECT_EQ(d.l, std::vector<double>({0.0, 0.0}));
      EXPECT_GE(d.u[0], 1e30);
      EXPECT_TRUE(d.u[1] == 3.0 || d.u[1] == 8.0) << d.u[1];
    }
  }
}

// The debug copies a solve leaves under debug level bit 8 are such a set too, and read
// back as the program solved.
TEST(StocSmpsWrite, DebugCopiesOfCoreWithDefaultBoundsAndARandomBoundReadBack) {
  InScratchDir scratch;
  {
    EnvModel a;
    load_default_bounds_random_bound(a.model);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(KXsetModelStocIntParameter(a.model, KX_IPARAM_STOC_DEBUG_LEVEL, 8), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSP(a.model, &status), 0);
    EXPECT_NEAR(info_dbl(a.model, KX_DINFO_STOC_EVOBJ), 6.0, 1e-9);
  }
  EnvModel b;
  ASSERT_EQ(KXreadSMPSFile(b.model, "foomaster.core", "foomaster.time", "foomaster.stoc", 0), 0)
      << read_text(scratch.dir + "/foomaster.core");
  int status = -1;
  ASSERT_EQ(KXsolveSP(b.model, &status), 0);
  EXPECT_NEAR(info_dbl(b.model, KX_DINFO_STOC_EVOBJ), 6.0, 1e-9);
}

// The same newsvendor as a maximisation of profit (x costs 1, the price of y is 2 or 4):
// the core file holds the costs with flipped signs (objective write style 2), and the
// random prices must flip with them, or the set read back is another program.
TEST(StocSmpsWrite, MaximisingProgramWithRandomCostReadsBack) {
  const double c[] = {-1, 3}, price[] = {2, 4}, change[] = {-1, 1}, factor[] = {2.0 / 3, 4.0 / 3};
  // The three rules that act on a cost: a value, a change and a factor.
  for (int rule : {KX_REPLACE, KX_ADD, KX_MULTIPLY}) {
    SCOPED_TRACE(rule);
    EnvModel w;
    load_newsvendor(w.model, KX_MAX, c, 4);
    ASSERT_FALSE(HasFatalFailure());
    const double *vals = rule == KX_REPLACE ? price : rule == KX_ADD ? change : factor;
    ASSERT_EQ(KXaddDiscreteIndep(w.model, KX_ROW_OBJECTIVE, 1, -1, 2, kHalves, vals, rule), 0);
    TempFile core("m.cor"), time("m.time"), stoch("m.stoch");
    ASSERT_EQ(KXwriteSMPSFile(w.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0);
    EnvModel r;
    ASSERT_EQ(KXreadSMPSFile(r.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << stoch.read();
    int status = -1;
    ASSERT_EQ(KXsolveSP(w.model, &status), 0);
    ASSERT_EQ(KXsolveSP(r.model, &status), 0);
    // Maximum 6 of the program written; the file set holds min -profit, minimum -6.
    EXPECT_NEAR(info_dbl(w.model, KX_DINFO_STOC_EVOBJ), 6.0, 1e-9);
    EXPECT_NEAR(info_dbl(r.model, KX_DINFO_STOC_EVOBJ), -6.0, 1e-9);
    for (int j = 0; j < 4; ++j) {
      double ow = 0, orr = 0;
      ASSERT_EQ(KXgetScenarioObjective(w.model, j, &ow), 0);
      ASSERT_EQ(KXgetScenarioObjective(r.model, 3 - j, &orr), 0);  // outcomes are written last first
      EXPECT_NEAR(orr, -ow, 1e-9) << j;
    }
  }
}

// min x - 1.5 y  s.t.  x <= 200,  y - x <= 0,  y - d <= 0 with the instruction-list
// parameter d 80 or 120 (probability 1/2 each): EVOBJ -40 at x = 80.
const char kNewsMpi[] =
    "BEGINMODEL NEWS\nVARIABLES\nX 0 0 1e30 C\nY 0 0 1e30 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR X\n"
    "EP_PUSH_NUM 1.5\nEP_PUSH_VAR Y\nEP_MULTIPLY\nEP_MINUS\nCONSTRAINTS\nR0 L\nEP_PUSH_VAR X\nEP_PUSH_NUM 200\n"
    "EP_MINUS\nR1 L\nEP_PUSH_VAR Y\nEP_PUSH_VAR X\nEP_MINUS\nR2 L\nEP_PUSH_VAR Y\nEP_PUSH_SPAR D\nEP_MINUS\n"
    "ENDMODEL\n";
const char kNewsTime[] = "TIME NEWS\nPERIODS LP\n    X  R0  T1\n    Y  R1  T2\nSPARS\n    D  T2  100\nENDATA\n";
const char kNewsStoch[] = "STOCH NEWS\nINDEP DISCRETE\n    INST D 80 T2 0.5\n    INST D 120 T2 0.5\nENDATA\n";

TEST(StocSmpsWrite, InstructionListProgramRoundTrips) {
  TempFile core("n.mpi", kNewsMpi), time("n.time", kNewsTime), stoch("n.stoch", kNewsStoch);
  EnvModel a, b;
  testing::internal::CaptureStdout();
  const int rc = KXreadSMPIFile(a.model, core.c_str(), time.c_str(), stoch.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(a.model, &status), 0);
  EXPECT_NEAR(info_dbl(a.model, KX_DINFO_STOC_EVOBJ), -40.0, 1e-7);
  TempFile core2("n2.mpi"), time2("n2.time"), stoch2("n2.stoch");
  ASSERT_EQ(KXwriteSMPIFile(a.model, core2.c_str(), time2.c_str(), stoch2.c_str()), 0);
  const std::string t = time2.read();
  EXPECT_NE(t.find("SPARS"), std::string::npos) << t;
  testing::internal::CaptureStdout();
  const int rc2 = KXreadSMPIFile(b.model, core2.c_str(), time2.c_str(), stoch2.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc2, 0) << t << stoch2.read();
  ASSERT_EQ(KXsolveSP(b.model, &status), 0);
  EXPECT_NEAR(info_dbl(b.model, KX_DINFO_STOC_EVOBJ), -40.0, 1e-7);
}

// The optimum of a deterministic model, NaN when the solve fails.
double optimum_of(KXmodel m) {
  int status = -1;
  double obj = std::nan("");
  if (KXoptimize(m, 0, &status) != 0 || (status != KX_STATUS_OPTIMAL && status != KX_STATUS_BASIC_OPTIMAL)) return obj;
  (void)KXgetInfo(m, KX_DINFO_POBJ, &obj);
  return obj;
}

// A scenario's MPI file holds the instruction lists of an instruction-list core with
// the scenario's values (d = 80 or 120: optimum -d / 2); the scenario model of a matrix
// core is an LP, which the MPI writer refuses (2009) before it makes a file, while the
// MPS writer writes the same scenario.
TEST(StocSmpsWrite, ScenarioMPIFilesOfBothCoreKinds) {
  {
    TempFile core("n.mpi", kNewsMpi), time("n.time", kNewsTime), stoch("n.stoch", kNewsStoch);
    EnvModel a;
    testing::internal::CaptureStdout();
    const int rc = KXreadSMPIFile(a.model, core.c_str(), time.c_str(), stoch.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0);
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(j);
      TempFile scen("n_scen.mpi");
      int e = -1;
      KXmodel s = KXgetScenarioModel(a.model, j, &e);
      ASSERT_EQ(e, 0);
      KXdeleteModel(&s);
      ASSERT_EQ(KXwriteScenarioMPIFile(a.model, j, scen.c_str()), 0);
      double d = 0.0, prob = 0.0;
      ASSERT_EQ(KXgetStocParOutcomes(a.model, j, &d, &prob), 0);
      EXPECT_TRUE(d == 80.0 || d == 120.0) << d;
      EnvModel back;
      ASSERT_EQ(KXreadMPIFile(back.model, scen.c_str()), 0) << scen.read();
      EXPECT_NEAR(optimum_of(back.model), -d / 2, 1e-7);
    }
  }
  EnvModel m;
  load_default_bounds_random_bound(m.model);
  ASSERT_FALSE(HasFatalFailure());
  int e = -1;
  KXmodel s = KXgetScenarioModel(m.model, 0, &e);
  ASSERT_EQ(e, 0);
  KXdeleteModel(&s);
  TempFile mpi("lp_scen.mpi"), mps("lp_scen.mps");
  EXPECT_EQ(KXwriteScenarioMPIFile(m.model, 0, mpi.c_str()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_NE(access(mpi.c_str(), F_OK), 0);
  ASSERT_EQ(KXwriteScenarioMPSFile(m.model, 0, mps.c_str(), 1), 0);
  EnvModel back;
  ASSERT_EQ(KXreadMPSFile(back.model, mps.c_str(), 1), 0);
  EXPECT_NEAR(optimum_of(back.model), 6.0, 1e-9);
}

// What the stoch file keeps of the stored data, read back before any tree is built.
TEST(StocSmpsWrite, StochFileKeepsRulesParametersAndChanceTypes) {
  const std::string time = "TIME BUG\nPERIODS LP\n x01 C0 S1\n x04 C1 S2\nENDATA\n";
  const std::string stoch =
      "STOCH BUG\nINDEP DISCRETE ADD\n RHS C1 1.0 S2 0.5\n RHS C1 -1.0 S2 0.5\nINDEP TRIANGULAR\n"
      " RHS C2 0.5 S2 2.0 1.0\nCHANCE\n NL CC1 JC1 0.75\n C3\nENDATA\n";
  TempFile t("k.time", time), s("k.stoch", stoch), out("k2.stoch");
  EnvModel a, b;
  ASSERT_EQ(KXreadSMPSFile(a.model, stoch_file("bug.cor").c_str(), t.c_str(), s.c_str(), 0), 0);
  ASSERT_EQ(KXwriteSMPSFile(a.model, nullptr, nullptr, out.c_str(), 1), 0);
  ASSERT_EQ(KXreadSMPSFile(b.model, stoch_file("bug.cor").c_str(), t.c_str(), out.c_str(), 0), 0) << out.read();
  int type = 0, stage = 0, row = 0, col = 0, n = 0, rule = -1, np = 0;
  double probs[2], vals[2], params[3] = {0, 0, 0};
  ASSERT_EQ(KXgetDiscreteIndep(b.model, 0, &type, &stage, &row, &col, nullptr, &n, probs, vals, &rule), 0);
  EXPECT_EQ(rule, KX_ADD);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(KXgetParamDistIndep(b.model, 0, &type, &stage, &row, &col, nullptr, &np, params, &rule), 0);
  EXPECT_EQ(type, KX_DIST_TRIANGULAR);
  ASSERT_EQ(np, 3);
  EXPECT_EQ((std::vector<double>{params[0], params[1], params[2]}), (std::vector<double>{0.5, 2.0, 1.0}));
  int sense = 0, ncons = 0, cons[4], objFlag = -1;
  double level = 0;
  ASSERT_EQ(KXgetChanceConstraint(b.model, 0, &sense, &ncons, cons, &level, &objFlag), 0);
  EXPECT_EQ(sense, 'L');
  EXPECT_EQ(ncons, 1);
  EXPECT_EQ(objFlag, 1);
  EXPECT_DOUBLE_EQ(level, 0.75);
}

// Two independent distributions of one element (the demand, added to in turn): the
// stoch file keeps them apart, so it reads back with both and their probabilities.
TEST(StocSmpsWrite, TwoDistributionsOfOneElementReadBack) {
  EnvModel a, b;
  load_newsvendor_core(a.model);
  ASSERT_FALSE(HasFatalFailure());
  const double p1[2] = {0.5, 0.5}, v1[2] = {-20, 20}, p2[3] = {0.25, 0.25, 0.5}, v2[3] = {-5, 0, 5};
  ASSERT_EQ(KXaddDiscreteIndep(a.model, 2, KX_COL_RHS, -1, 2, p1, v1, KX_ADD), 0);
  ASSERT_EQ(KXaddDiscreteIndep(a.model, 2, KX_COL_RHS, -1, 3, p2, v2, KX_ADD), 0);
  TempFile core("two.cor"), time("two.time"), stoch("two.stoch");
  ASSERT_EQ(KXwriteSMPSFile(a.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0);
  ASSERT_EQ(KXreadSMPSFile(b.model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0) << stoch.read();
  for (int e = 0; e < 2; ++e) {
    int type = 0, stage = 0, row = 0, col = 0, n = 0, rule = -1;
    double p[3], v[3];
    ASSERT_EQ(KXgetDiscreteIndep(b.model, e, &type, &stage, &row, &col, nullptr, &n, p, v, &rule), 0);
    EXPECT_EQ(n, e == 0 ? 2 : 3) << e;
    EXPECT_EQ(rule, KX_ADD) << e;
  }
}

TEST(StocSmpsWrite, ScenarioReportOfBug) {
  EnvModel em;
  ASSERT_EQ(read_set(em.model, "bug"), 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  TempFile rep("bug.rep"), node("bug.node");
  ASSERT_EQ(KXwriteScenarioSolutionFile(em.model, 1, rep.c_str()), 0);
  const std::string text = rep.read();
  EXPECT_NE(text.find("Scenario 1 <SCEN02>, Probability = 0.5"), std::string::npos) << text;
  EXPECT_NE(text.find("Objective Value = 0.5"), std::string::npos) << text;
  EXPECT_NE(text.find("STG02"), std::string::npos) << text;
  EXPECT_EQ(KXwriteScenarioSolutionFile(em.model, 2, rep.c_str()), KXERR_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(KXwriteNodeSolutionFile(em.model, 0, 1, node.c_str()), 0);
  const std::string ntext = node.read();
  EXPECT_NE(ntext.find("Scenario 0 <SCEN01>, Stage 1 <STG02>"), std::string::npos) << ntext;
  EXPECT_NE(ntext.find("x04"), std::string::npos) << ntext;
  EXPECT_EQ(ntext.find("x01"), std::string::npos) << ntext;
}

TEST(StocSmpsWrite, ScenarioFilesAndSourceText) {
  InScratchDir scratch;
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  // Source text of every add goes to addstoc.c; a scenario of a linear core is noted
  // there and added as usual.
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_DEBUG_LEVEL, 4), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const int rows[] = {1, 2, 3};
  const double s0[] = {1, 1, 0}, s1[] = {0, 1, 0};
  EXPECT_EQ(stocbug::add_scenario(m, 0, rows, s0), 0);
  EXPECT_EQ(stocbug::add_scenario(m, 1, rows, s1), 0);
  const std::string src = read_text(scratch.dir + "/addstoc.c");
  EXPECT_NE(src.find("// Turn on DEBUG_SAVE_ROWCOL."), std::string::npos) << src;
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_DEBUG_LEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(m, &status), 0);
  EXPECT_NEAR(info_dbl(m, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
  // Without a name and a core file: scen_0.mps in the working directory.
  ASSERT_EQ(KXwriteScenarioMPSFile(m, 0, nullptr, 1), 0);
  EnvModel back;
  ASSERT_EQ(KXreadMPSFile(back.model, (scratch.dir + "/scen_0.mps").c_str(), 1), 0);
  int rowsBack = 0;
  ASSERT_EQ(KXgetInfo(back.model, KX_IINFO_NUM_CONS, &rowsBack), 0);
  EXPECT_EQ(rowsBack, 4);
  EXPECT_EQ(KXwriteScenarioMPSFile(m, 2, nullptr, 1), KXERR_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(KXwriteScenarioKAVORFile(m, 1, "s1.kmf"), 0);
  EXPECT_FALSE(read_text(scratch.dir + "/s1.kmf").empty());
  // The kept equivalent; a type that was never built has no file.
  ASSERT_EQ(KXwriteDeteqMPSFile(m, "deteq.mps", 1, 0), 0);
  EnvModel eq;
  ASSERT_EQ(KXreadMPSFile(eq.model, (scratch.dir + "/deteq.mps").c_str(), 1), 0);
  ASSERT_EQ(KXoptimize(eq.model, 0, &status), 0);
  double obj = 0;
  ASSERT_EQ(KXgetInfo(eq.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, 0.5, 1e-9);
  EXPECT_EQ(KXwriteDeteqMPSFile(m, "x.mps", 1, 2), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXwriteDeteqMPSFile(m, "x.mps", 1, 5), KXERR_ILLEGAL_NULL_POINTER);
}

// Under debug bit 4 the stoch read leaves source text: one block per add as it comes,
// then every stored event again.
TEST(StocSmpsWrite, SourceTextOfAStochRead) {
  InScratchDir scratch;
  const std::string time = "TIME BUG\nPERIODS LP\n x01 C0 S1\n x04 C1 S2\nENDATA\n";
  const std::string stoch =
      "STOCH BUG\nINDEP DISCRETE\n RHS C1 1.0 S2 0.5\n RHS C1 0.0 S2 0.5\nBLOCKS DISCRETE\n BL B1 S2 1.0\n"
      " RHS C2 1.0\n RHS C3 0.0\nENDATA\n";
  TempFile t("d.time", time), s("d.stoch", stoch);
  EnvModel em;
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DEBUG_LEVEL, 6), 0);
  ASSERT_EQ(KXreadSMPSFile(em.model, stoch_file("bug.cor").c_str(), t.c_str(), s.c_str(), 0), 0);
  const std::string src = read_text(scratch.dir + "/addstoc.c");
  auto count = [&](const std::string &what) {
    int n = 0;
    for (size_t at = src.find(what); at != std::string::npos; at = src.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("KXaddDiscreteBlocks(pModel"), 2) << src;
  EXPECT_EQ(count("KXaddDiscreteIndep(pModel"), 2) << src;
  EXPECT_EQ(count("  int      nRealzBlock= 1;"), 1) << src;
  EXPECT_EQ(count(" // No explicit scenarios exist... "), 1) << src;
  const std::string timeSrc = read_text(scratch.dir + "/addtime.c");
  EXPECT_NE(timeSrc.find("  int      numStages   = 2;"), std::string::npos) << timeSrc;
  int status = -1;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info_dbl(em.model, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
}

// An instruction-list parameter with a normal distribution, sampled: the copy is set up
// from the model's own parameter table; the SMPI writer adds the copy's stoch file.
TEST(StocSmpsWrite, SampledInstructionListProgram) {
  const std::string stoch = "STOCH NEWS\nINDEP NORMAL\n    INST D 100 T2 20\nENDATA\n";
  TempFile core("s.mpi", kNewsMpi), time("s.time", kNewsTime), st("s.stoch", stoch);
  EnvModel em;
  testing::internal::CaptureStdout();
  const int rc = KXreadSMPIFile(em.model, core.c_str(), time.c_str(), st.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  const int sizes[] = {1, 500};
  ASSERT_EQ(KXloadSampleSizes(em.model, sizes), 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  double x[2] = {0, 0}, obj = 0;
  ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, &obj), 0);
  EXPECT_NEAR(x[0], 100.0 + 20.0 * -0.4307272992954576, 0.3);
  InScratchDir scratch;
  ASSERT_EQ(KXwriteSMPIFile(em.model, nullptr, nullptr, "farm.sto"), 0);
  const std::string copy = read_text(scratch.dir + "/farm_1.sto");
  EXPECT_NE(copy.find("BLOCKS        DISCRETE"), std::string::npos) << copy;
  EXPECT_NE(read_text(scratch.dir + "/farm.sto").find("INDEP         NORMAL"), std::string::npos);
  ASSERT_EQ(KXwriteSMPSFile(em.model, nullptr, nullptr, "other.sto", 0), 0);
  EXPECT_TRUE(read_text(scratch.dir + "/other_1.sto").empty());
}

}  // namespace
