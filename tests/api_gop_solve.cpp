// The global solve: its options, the shortcut roads for linear and exactly linearisable
// models (the result agrees with KXoptimize and KXsolveMIP), the reduction that proves
// a model infeasible, operators the global solver cannot bound, the messages on the
// log callback and the developer trace files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::dinfo;
using kxinst::iinfo;
#include "test_paths.h"

using kxinst::Code;
using kxinst::InstModel;


namespace {

// The gap of objective and bound as the global solve measures it (mode 2).
double gop_gap(double obj, double bound) {
  const double d = obj - bound, m = std::max(std::fabs(obj), std::fabs(bound));
  const double r = m >= 1e-10 ? d / m : d;
  return std::fabs(r) <= std::fabs(d) ? r : d;
}

void collect(KXmodel, const char *line, void *data) {
  static_cast<std::string *>(data)->append(line);
}

// max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 6,  x, y >= 0: 12 at (4, 0).
kxtest::DenseLp small_max_lp() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3.0, 2.0};
  lp.l = {0.0, 0.0};
  lp.u = {1e30, 1e30};
  lp.b = {4.0, 6.0};
  lp.types = "LL";
  lp.a = {{1.0, 1.0}, {1.0, 3.0}};
  return lp;
}

// min |x - 3| + max(y, 2)  s.t.  x + y >= 4,  x, y in [0, 10]: 2 at x = 3, y in [1, 2].
InstModel abs_max_model() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {3.0, 2.0, 4.0};
  im.objective.var(0).num(0).op(EP_MINUS).op(EP_ABS).var(1).num(1).op(EP_MAX, 2).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
  im.rowTypes = "G";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, 10.0};
  return im;
}

// min x^2 + y^2 over x = 3, x = 4 and a nonlinear row x*y <= 20.
InstModel contradictory_rows() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {3.0, 4.0, 20.0};
  im.objective.var(0).var(0).op(EP_MULTIPLY).var(1).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  im.rows.push_back(Code().var(0).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).num(1).op(EP_MINUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).num(2).op(EP_MINUS));
  im.rowTypes = "EEL";
  im.lower = {-10.0, -10.0};
  im.upper = {10.0, 10.0};
  return im;
}

// min (x - 1)^2 + sin(y) over x, y in [-2, 2] (a smooth nonconvex model).
InstModel smooth_model() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0};
  im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).var(1).op(EP_SIN).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {-2.0, -2.0};
  im.upper = {2.0, 2.0};
  im.start = {0.5, 0.5};
  return im;
}

}  // namespace

TEST(GopOptions, DefaultsRangesAndSharedFields) {
  EnvModel e;
  ASSERT_NE(e.model, nullptr);
  struct DefaultD { int id; double value; };
  for (const DefaultD &d : {DefaultD{KX_DPARAM_GOP_OPTTOL, 1e-6}, {KX_DPARAM_GOP_FLTTOL, 1e-10},
                            {KX_DPARAM_GOP_BOXTOL, 1e-6}, {KX_DPARAM_GOP_WIDTOL, 1e-4},
                            {KX_DPARAM_GOP_DELTATOL, 1e-7}, {KX_DPARAM_GOP_BNDLIM, 1e10},
                            {KX_DPARAM_GOP_TIMLIM, -1}, {KX_DPARAM_GOP_BRANCH_LIMIT, -1},
                            {KX_DPARAM_GOP_ITRLIM, -1}, {KX_DPARAM_GOP_ITRLIM_NLP, -1}}) {
    double v = 0;
    ASSERT_EQ(KXgetModelDouParameter(e.model, d.id, &v), 0) << d.id;
    EXPECT_EQ(v, d.value) << d.id;
  }
  struct DefaultI { int id; int value; };
  for (const DefaultI &d :
       {DefaultI{KX_IPARAM_GOP_TIMLIM, -1}, {KX_IPARAM_GOP_OPTCHKMD, 2}, {KX_IPARAM_GOP_BRANCHMD, 5},
        {KX_IPARAM_GOP_MAXWIDMD, 0}, {KX_IPARAM_GOP_PRELEVEL, 1022}, {KX_IPARAM_GOP_POSTLEVEL, 6},
        {KX_IPARAM_GOP_BBSRCHMD, 1}, {KX_IPARAM_GOP_DECOMPPTMD, 1}, {KX_IPARAM_GOP_ALGREFORMMD, 18},
        {KX_IPARAM_GOP_RELBRNDMD, 0}, {KX_IPARAM_GOP_PRINTLEVEL, 1}, {KX_IPARAM_GOP_BNDLIM_MODE, 2},
        {KX_IPARAM_GOP_BRANCH_LIMIT, 2147483647}, {KX_IPARAM_GOP_CORELEVEL, 30},
        {KX_IPARAM_GOP_OPT_MODE, 1}, {KX_IPARAM_GOP_HEU_MODE, 0}, {KX_IPARAM_GOP_SUBOUT_MODE, 1},
        {KX_IPARAM_GOP_USE_NLPSOLVE, 1}, {KX_IPARAM_GOP_LSOLBRANLIM, -1}, {KX_IPARAM_GOP_LPSOPT, 2},
        {KX_IPARAM_GOP_QUADMD, 0}, {KX_IPARAM_GOP_LIM_MODE, 1}}) {
    int v = 0;
    ASSERT_EQ(KXgetModelIntParameter(e.model, d.id, &v), 0) << d.id;
    EXPECT_EQ(v, d.value) << d.id;
  }
  // Refused values leave the field as it was.
  EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_OPTCHKMD, 3), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_MAXWIDMD, 2), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_BNDLIM, 1.5e30), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_BNDLIM, 1e30), 0);
  EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_TIMLIM, -2), KXERR_PARAMETER_OUT_OF_RANGE);
  for (int id = KX_DPARAM_GOP_OPTTOL; id <= KX_DPARAM_GOP_DELTATOL; ++id) {
    EXPECT_EQ(KXsetModelDouParameter(e.model, id, 1.5), KXERR_PARAMETER_OUT_OF_RANGE) << id;
    EXPECT_EQ(KXsetModelDouParameter(e.model, id, -1e-9), KXERR_PARAMETER_OUT_OF_RANGE) << id;
  }
  int chk = 0;
  EXPECT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_GOP_OPTCHKMD, &chk), 0);
  EXPECT_EQ(chk, 2);
  // Both time-limit identifiers address one field.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_TIMLIM, 60), 0);
  double t = 0;
  ASSERT_EQ(KXgetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, &t), 0);
  EXPECT_EQ(t, 60.0);
  ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, -5), 0);
  ASSERT_EQ(KXgetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, &t), 0);
  EXPECT_EQ(t, -1.0);
}

TEST(GopSolve, LinearShortcutAgreesWithKXoptimize) {
  for (const bool withStatus : {true, false}) {
    SCOPED_TRACE(withStatus);
    EnvModel ref, e;
    ASSERT_EQ(kxtest::load(ref.model, small_max_lp()), 0);
    ASSERT_EQ(kxtest::load(e.model, small_max_lp()), 0);
    int refStatus = 0;
    ASSERT_EQ(KXoptimize(ref.model, 0, &refStatus), 0);
    double refObj = 0;
    ASSERT_EQ(KXgetInfo(ref.model, KX_DINFO_POBJ, &refObj), 0);
    EXPECT_NEAR(refObj, 12.0, 1e-9);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, withStatus ? &status : nullptr), 0);
    if (withStatus) {
      EXPECT_EQ(status, refStatus);
    }
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), refStatus);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), refObj, 1e-9);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), refObj, 1e-9);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_BBITER), 0);
    std::vector<double> x(2);
    ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
    EXPECT_NEAR(x[0], 4.0, 1e-9);
    EXPECT_NEAR(x[1], 0.0, 1e-9);
  }
}

TEST(GopSolve, IntegerShortcutAgreesWithKXsolveMIP) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/p0033.mps";
  for (const bool withStatus : {true, false}) {
    SCOPED_TRACE(withStatus);
    EnvModel ref, e;
    ASSERT_EQ(KXreadMPSFile(ref.model, path.c_str(), 0), 0);
    ASSERT_EQ(KXreadMPSFile(e.model, path.c_str(), 0), 0);
    int refStatus = 0;
    ASSERT_EQ(KXsolveMIP(ref.model, &refStatus), 0);
    const double refObj = dinfo(ref.model, KX_DINFO_MIP_OBJ);
    const double refBound = dinfo(ref.model, KX_DINFO_MIP_BESTBOUND);
    EXPECT_NEAR(refObj, 3089.0, 1e-6);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, withStatus ? &status : nullptr), 0);
    if (withStatus) {
      EXPECT_EQ(status, refStatus);
    }
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), refStatus);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), refObj, 1e-6);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), refBound, 1e-6);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_BBITER), 0);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_MIP_STATUS), refStatus);
  }
}

TEST(GopSolve, ShortcutReturnsTheSolversLimitCode) {
  // A branch limit that stops the MIP solve is the call's result too; the records keep
  // the solve's status.
  const std::string path = std::string(KAVOR_TEST_DATA) + "/p0282.mps";
  EnvModel e;
  ASSERT_EQ(KXreadMPSFile(e.model, path.c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_BRANCH_LIMIT, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  int status = -1;
  const int rc = KXsolveGOP(e.model, &status);
  if (rc == 0) GTEST_SKIP() << "solved within one branch";
  EXPECT_EQ(rc, 2037);
  EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), iinfo(e.model, KX_IINFO_MIP_STATUS));
  EXPECT_EQ(status, iinfo(e.model, KX_IINFO_GOP_STATUS));
}

TEST(GopSolve, LinearisableModelSolvesExactly) {
  // Loaded as written (KX_IPARAM_NLP_LINEARZ 1) the global solve linearises the model
  // itself; under the default the loader has made it a MILP already.
  for (const int linearz : {0, 1}) {
    SCOPED_TRACE(linearz);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, linearz), 0);
    InstModel im = abs_max_model();
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), 2.0, 1e-7);
    int n = 0;
    ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
    std::vector<double> x(n);
    if (KXgetPrimalSolution(e.model, x.data()) != 0) {
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(e.model, &obj, x.data()), 0);
    }
    EXPECT_NEAR(x[0], 3.0, 1e-6);
    EXPECT_GE(x[1], 1.0 - 1e-6);
    EXPECT_LE(x[1], 2.0 + 1e-6);
  }
}

TEST(GopSolve, LinearisedOperandsKeepTheirWholeRange) {
  // The operand of ABS reaches beyond the big-M parameter (1e5) inside its bounds:
  // max |x| on [1, 1e6] is 1e6 (the linearisable road) and max ln|exp(x)| on [0, 20]
  // is 20 (exp(20) > 1e5; the global search on the model the loader linearised).
  struct Case {
    const char *name;
    int linearz;
    bool log;
    double lower, upper, optimum;
  };
  const Case cases[] = {{"abs, loader linearises", 0, false, 1, 1e6, 1e6},
                        {"abs, global solve linearises", 1, false, 1, 1e6, 1e6},
                        {"ln abs exp, loader linearises", 0, true, 0, 20, 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, c.linearz), 0);
    InstModel im;
    im.sense = KX_MAX;
    im.nVars = 1;
    im.objective.var(0);
    if (c.log) im.objective.op(EP_EXP);
    im.objective.op(EP_ABS);
    if (c.log) im.objective.op(EP_LN);
    im.lower = {c.lower};
    im.upper = {c.upper};
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), c.optimum, 1e-6 * c.optimum);
    EXPECT_GE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), c.optimum * (1 - 1e-6));
  }
}

TEST(GopSolve, ReductionProvesInfeasibility) {
  EnvModel e;
  std::string log;
  ASSERT_EQ(KXsetModelLogfunc(e.model, collect, &log), 0);
  InstModel im = contradictory_rows();
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_INFEASIBLE);
  EXPECT_NE(log.find("\nFound model is infeasible\n"), std::string::npos);
}

TEST(GopSolve, EliminatedColumnsStayInsideTheirBounds) {
  // min sqrt(x) or sqrt(|x|), x in [0.25, 3.75]: 0.5 at x = 0.25.  The second column, y in
  // [-2.25, 1.5], occurs only in one linear inequality row, which the reduction removes
  // with it; the row's solved value for y lies outside y's bounds, so the restored y
  // must sit on the bound that meets the row.
  struct Case {
    const char *name;
    std::vector<double> numbers;
    Code row;
    char type;
    double y;  // the value y takes: the bound nearest the row's solved value
    bool abs;  // objective sqrt(|x|) instead of sqrt(x)
  };
  const std::vector<Case> cases = {
      {"y <= 1.625", {1.625}, Code().var(1).num(0).op(EP_MINUS), 'L', 1.5, false},
      {"y <= 1.625, sqrt(|x|)", {1.625}, Code().var(1).num(0).op(EP_MINUS), 'L', 1.5, true},
      {"-3 - y <= 0", {-3.0}, Code().num(0).var(1).op(EP_MINUS), 'L', -2.25, false},
      {"-3 - y <= 0, sqrt(|x|)", {-3.0}, Code().num(0).var(1).op(EP_MINUS), 'L', -2.25, true},
      {"y + 5 >= 0", {5.0}, Code().var(1).num(0).op(EP_PLUS), 'G', -2.25, false},
      {"x + 2y <= 10", {2.0, 10.0},
       Code().var(0).num(0).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(1).op(EP_MINUS), 'L', 1.5, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EnvModel e;
    InstModel im;
    im.nVars = 2;
    im.numbers = k.numbers;
    if (k.abs) im.objective.var(0).op(EP_ABS).op(EP_SQRT);
    else im.objective.var(0).op(EP_SQRT);
    im.rows.push_back(k.row);
    im.rowTypes = std::string(1, k.type);
    im.lower = {0.25, -2.25};
    im.upper = {3.75, 1.5};
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), 0.5, 1e-6);
    // The absolute value loads with auxiliary columns, one of them binary: the point
    // is then in the MIP record.
    int n = 0;
    ASSERT_EQ(KXgetDimensions(e.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr), 0);
    std::vector<double> x(static_cast<size_t>(std::max(n, 2)));
    double mipObj = 0.0;
    if (KXgetPrimalSolution(e.model, x.data()) != 0) {
      ASSERT_EQ(KXgetMIPSolution(e.model, &mipObj, x.data()), 0);
    }
    EXPECT_NEAR(x[0], 0.25, 1e-6);
    EXPECT_GE(x[1], im.lower[1]);
    EXPECT_LE(x[1], im.upper[1]);
    EXPECT_NEAR(x[1], k.y, 1e-9);
  }
}

TEST(GopSolve, UnsupportedOperatorIsRefused) {
  EnvModel e;
  InstModel im;
  im.nVars = 1;
  im.objective.var(0).op(EP_RAND).var(0).op(EP_MULTIPLY);
  im.lower = {0.1};
  im.upper = {0.9};
  ASSERT_EQ(im.load(e.model), 0);
  // Without the first local solve, whose objective would not settle.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_USE_NLPSOLVE, 0), 0);
  EXPECT_EQ(KXsolveGOP(e.model, nullptr), KXERR_UNSUPPORTED_FUNCTION_FOR_GLOBAL_SOLVER);
}

TEST(GopSolve, NonlinearRunReachesTheGlobalOptimum) {
  // min (x - 1)^2 + sin(y), x + y <= 1 on [-2, 2]^2: -1 at (1, -pi/2).
  EnvModel e;
  InstModel im = smooth_model();
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_EQ(status, iinfo(e.model, KX_IINFO_GOP_STATUS));
  const double obj = dinfo(e.model, KX_DINFO_GOP_OBJ);
  EXPECT_NEAR(obj, -1.0, 1e-6);
  std::vector<double> x(2);
  ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
  EXPECT_NEAR(x[0], 1.0, 1e-4);
  EXPECT_NEAR(x[1], -std::acos(0.0), 1e-4);
  const double bound = dinfo(e.model, KX_DINFO_GOP_BESTBOUND);
  EXPECT_LE(bound, obj);
  EXPECT_LE(gop_gap(obj, bound), 1e-6);
}

TEST(GopSolve, MessagesFollowThePrintLevel) {
  for (const int level : {1, 0}) {
    SCOPED_TRACE(level);
    EnvModel e;
    std::string log;
    ASSERT_EQ(KXsetModelLogfunc(e.model, collect, &log), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, level), 0);
    InstModel im = smooth_model();
    ASSERT_EQ(im.load(e.model), 0);
    (void)KXsolveGOP(e.model, nullptr);
    if (level == 0) {
      EXPECT_EQ(log, "");
      continue;
    }
    EXPECT_NE(log.find("\nStarting global optimization ...\n"), std::string::npos);
    for (const char *line : {"\nGOPstatus=1\n", "gop_iter=", "bestobj  =", "num_lufact_tot=", "best_iter="})
      EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST(GopSolve, TraceFilesOnlyWhenAsked) {
  char dirTemplate[] = "/tmp/kavor_gop_XXXXXX";
  const char *dir = mkdtemp(dirTemplate);
  ASSERT_NE(dir, nullptr);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  auto exists = [](const char *name) {
    FILE *f = std::fopen(name, "r");
    if (f) std::fclose(f);
    return f != nullptr;
  };
  struct Case { int level; bool file; };
  for (const Case &c : {Case{1, false}, {0x4001, true}, {0x14001, false}}) {
    SCOPED_TRACE(c.level);
    std::remove("gopopt.log");
    std::remove("gopopt_1.log");
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, c.level), 0);
    InstModel im = smooth_model();
    ASSERT_EQ(im.load(e.model), 0);
    (void)KXsolveGOP(e.model, nullptr);
    EXPECT_EQ(exists("gopopt.log"), c.file);
    EXPECT_EQ(exists("gopopt_1.log"), c.file);
  }
  // The nested runs of a traced solve (reduced bound, checks) write their own files.
  if (DIR *d = opendir(".")) {
    while (const dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") std::remove(e->d_name);
    closedir(d);
  }
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(rmdir(dir), 0);
}
