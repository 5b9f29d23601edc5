// KXfindIIS on linear models: the IIS of two hand models with a single IIS each over
// methods, norms, the sensitivity filter and row orders, checked for irreducibility;
// the sufficient members; the IIS information items and the host's view during the
// run; the refusals, limits and the settings and data the run leaves as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct Session {
  EnvModel em;
  KXmodel m() { return em.model; }
};

struct Case {
  const char *name;
  kxtest::DenseLp (*make)();
  std::vector<int> rows;         // sorted
  std::vector<int> cols, types;  // sorted by column
  int sufRows, sufBnds;
};

const Case kCases[] = {
    {"A", model_a, {1, 3}, {0}, {-1}, 2, 1},
    {"B", model_b, {0}, {0, 1}, {1, 1}, 1, 2},
};

// The linear data read back after a run is the data before it.
void expect_same_data(const kxtest::DenseLp &after, const kxtest::DenseLp &before) {
  EXPECT_EQ(after.c, before.c);
  EXPECT_EQ(after.l, before.l);
  EXPECT_EQ(after.u, before.u);
  EXPECT_EQ(after.b, before.b);
  EXPECT_EQ(after.types, before.types);
  EXPECT_EQ(after.a, before.a);
}

void expect_bounds(const Iis &iis, const Case &c) {
  std::vector<std::pair<int, int>> got;
  for (size_t k = 0; k < iis.cols.size(); ++k) got.push_back({iis.cols[k], iis.types[k]});
  std::sort(got.begin(), got.end());
  std::vector<std::pair<int, int>> want;
  for (size_t k = 0; k < c.cols.size(); ++k) want.push_back({c.cols[k], c.types[k]});
  EXPECT_EQ(got, want);
}

// The norms each method accepts; the others are refused with 2029.
bool method_accepts(int method, int norm) {
  switch (method) {
    case 3: return norm != 2 && norm != 3;
    case 4: return norm != 2;
    case 6: return norm == 0 || norm == 1;
    default: return true;
  }
}

TEST(IisFind, SingleIisOverMethodsNormsFiltersAndOrders) {
  const int levels[] = {1, 3, 15, 1 | 16, 3 | 32, 15 | 16, 15 | 32};
  for (const Case &c : kCases)
    for (int method : {0, 1, 3, 4, 5, 6})
      for (int norm = 0; norm <= 4; ++norm)
        for (int sfilter : {0, 1})
          for (int level : levels) {
            SCOPED_TRACE(std::string(c.name) + " method " + std::to_string(method) + " norm " +
                         std::to_string(norm) + " sfilter " + std::to_string(sfilter) +
                         " level " + std::to_string(level));
            Session s;
            const kxtest::DenseLp lp = c.make();
            ASSERT_EQ(load_and_solve(s.m(), lp), KX_STATUS_INFEASIBLE);
            ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_METHOD, method), 0);
            ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
            ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_USE_SFILTER, sfilter), 0);
            const int rc = KXfindIIS(s.m(), level);
            const kxtest::DenseLp after = read_lp(s.m());
            // The caller's model is back: its data, whatever the outcome.
            expect_same_data(after, lp);
            if (!method_accepts(method, norm)) {
              EXPECT_EQ(rc, KXERR_FEATURE_NOT_YET_SUPPORTED);
              continue;
            }
            ASSERT_EQ(rc, 0);
            const Iis iis = get_iis(s.m());
            EXPECT_EQ(iis.sorted_rows(), c.rows);
            const bool bounds = (level & (2 | 8)) != 0;
            if (bounds)
              expect_bounds(iis, c);
            else
              EXPECT_EQ(iis.bndsN, 0);
            EXPECT_EQ(iis.sufRows, (level & 4) ? c.sufRows : 0);
            EXPECT_EQ(iis.sufBnds, (level & 8) ? c.sufBnds : 0);
            expect_irreducible(s.em.env, lp, iis, bounds);
          }
}

// Level 1, sensitivity filter off, after a solve that holds its basis: one solve of
// the augmented model and one per row.
TEST(IisFind, InformationItemsOfARun) {
  Session s;
  ASSERT_EQ(load_and_solve(s.m(), model_a()), KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXgetBasis(s.m(), nullptr, nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_USE_SFILTER, 0), 0);
  ASSERT_EQ(KXfindIIS(s.m(), 1), 0);
  int v = -1;
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_NUM_IIS_ROWS, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_LPCOUNT, &v), 0);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_MIPCOUNT, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_NLPCOUNT, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_TOT_TIME, &v), 0);
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 60);
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_ACT_NODE, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_SIM_ITER, &v), 0);
  EXPECT_GT(v, 0);
}

struct Seen {
  std::vector<int> locations, active;
};

int record_poll(KXmodel m, int loc, void *data) {
  auto *seen = static_cast<Seen *>(data);
  int v = -1;
  (void)KXgetInfo(m, KX_IINFO_IIS_ACT_NODE, &v);
  seen->locations.push_back(loc);
  seen->active.push_back(v);
  return 0;
}

// The host's progress callback sees the forced polls of the run: after the row search
// at level 3 the three column bounds are still under test.
TEST(IisFind, HostCallbackSeesTheMembersUnderTest) {
  Session s;
  ASSERT_EQ(load_and_solve(s.m(), model_a()), KX_STATUS_INFEASIBLE);
  Seen seen;
  ASSERT_EQ(KXsetCallback(s.m(), record_poll, &seen), 0);
  ASSERT_EQ(KXfindIIS(s.m(), 3), 0);
  std::vector<int> atIis;
  for (size_t k = 0; k < seen.locations.size(); ++k)
    if (seen.locations[k] == KX_LOC_IIS) atIis.push_back(seen.active[k]);
  ASSERT_EQ(atIis.size(), 2u);  // after the row search and after the bound search
  EXPECT_EQ(atIis[0], 3);
  EXPECT_EQ(atIis[1], 0);
  ASSERT_FALSE(seen.locations.empty());
  EXPECT_EQ(seen.locations.back(), KX_LOC_SOLVE_END);
  int v = -1;
  EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_IIS_ACT_NODE, &v), 0);
  EXPECT_EQ(v, 0);
}

// Settings that the run overrides, read before and after.
struct Settings {
  std::vector<int> ints;
  double freq = 0.0;
  double iterLimit = 0.0, timeLimit = 0.0, feasTol = 0.0, optTol = 0.0;
  bool operator==(const Settings &o) const {
    return ints == o.ints && freq == o.freq && iterLimit == o.iterLimit &&
           timeLimit == o.timeLimit && feasTol == o.feasTol && optTol == o.optTol;
  }
};

const int kIntSettings[] = {KX_IPARAM_NLP_SOLVE_AS_LP,   KX_IPARAM_OBJSENSE,
                            KX_IPARAM_SOLVER_USECUTOFFVAL, KX_IPARAM_LP_PRINTLEVEL,
                            KX_IPARAM_GOP_PRINTLEVEL,    KX_IPARAM_NLP_PRINTLEVEL,
                            KX_IPARAM_MIP_PRINTLEVEL,    KX_IPARAM_MIP_PREPRINTLEVEL,
                            KX_IPARAM_MIP_FP_MODE,       KX_IPARAM_MIP_HEULEVEL,
                            KX_IPARAM_LP_PRELEVEL,       KX_IPARAM_SOLVER_RESTART,
                            KX_IPARAM_SOLVER_IUSOL,      KX_IPARAM_ALLOW_CNTRLBREAK,
                            KX_IPARAM_GOP_USE_NLPSOLVE,  KX_IPARAM_GOP_LSOLBRANLIM,
                            KX_IPARAM_MIP_PRELEVEL};

Settings read_settings(KXmodel m) {
  Settings s;
  for (int id : kIntSettings) {
    int v = -7;
    EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0) << id;
    s.ints.push_back(v);
  }
  EXPECT_EQ(KXgetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, &s.freq), 0);
  EXPECT_EQ(KXgetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, &s.iterLimit), 0);
  EXPECT_EQ(KXgetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, &s.timeLimit), 0);
  EXPECT_EQ(KXgetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, &s.feasTol), 0);
  EXPECT_EQ(KXgetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, &s.optTol), 0);
  return s;
}

// A model as the refusal table needs it.
enum class Prep { Infeasible, Optimal, Unsolved, EditedFeasible };

struct Refusal {
  const char *name;
  Prep prep;
  int level;
  int method;
  int iterLimit;  // -2: leave
  int timeLimit;  // -2: leave
  int expect;
  bool resultKept;  // the record of an earlier run survives
};

const Refusal kRefusals[] = {
    {"optimal", Prep::Optimal, 1, 0, -2, -2, KXERR_INFORMATION_NOT_AVAILABLE, true},
    {"unsolved", Prep::Unsolved, 1, 0, -2, -2, KXERR_INFORMATION_NOT_AVAILABLE, true},
    {"level 0", Prep::Infeasible, 0, 0, -2, -2, KXERR_PARAMETER_OUT_OF_RANGE, false},
    {"method 2", Prep::Infeasible, 1, 2, -2, -2, KXERR_FEATURE_NOT_YET_SUPPORTED, false},
    {"iteration limit 0", Prep::Infeasible, 1, 0, 0, -2, KXERR_ITERATION_LIMIT_REACHED, false},
    {"time limit 0", Prep::Infeasible, 1, 0, -2, 0, KXERR_TIME_LIMIT_REACHED, false},
    // 2019 with a basis at hand (below), 2015 when the re-solve finds it feasible.
    {"edited feasible", Prep::EditedFeasible, 1, 0, -2, -2, -1, false},
};

TEST(IisFind, RefusalsAndLimitsLeaveModelAndSettings) {
  for (const Refusal &t : kRefusals) {
    for (int printLevel : {0, 1, 2}) {
      SCOPED_TRACE(std::string(t.name) + " print level " + std::to_string(printLevel));
      Session s;
      const kxtest::DenseLp lp = model_a();
      // An earlier run leaves a record to keep or replace.
      ASSERT_EQ(load_and_solve(s.m(), lp), KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXfindIIS(s.m(), 1), 0);
      int status = 0;
      switch (t.prep) {
        case Prep::Optimal: {
          const int row = 3;
          const double b = 10.0;
          ASSERT_EQ(KXmodifyRHS(s.m(), 1, &row, &b), 0);
          ASSERT_EQ(KXoptimize(s.m(), 0, &status), 0);
          ASSERT_TRUE(feasible(status));
          break;
        }
        case Prep::Unsolved: KXfreeSolutionMemory(s.m()); break;
        case Prep::EditedFeasible: {
          const int row = 3;
          const double b = 10.0;
          ASSERT_EQ(KXmodifyRHS(s.m(), 1, &row, &b), 0);
          break;
        }
        default: break;
      }
      ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_PRINT_LEVEL, printLevel), 0);
      ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_METHOD, t.method), 0);
      if (t.iterLimit != -2) {
        ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_ITER_LIMIT, t.iterLimit), 0);
      }
      if (t.timeLimit != -2) {
        ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_TIME_LIMIT, t.timeLimit), 0);
      }
      // Unusual values, so that a restore by any other value shows.
      ASSERT_EQ(KXsetModelDouParameter(s.m(), KX_DPARAM_LP_ITRLMT, 12345.5), 0);
      ASSERT_EQ(KXsetModelDouParameter(s.m(), KX_DPARAM_SOLVER_TIMLMT, 100.25), 0);
      ASSERT_EQ(KXsetModelDouParameter(s.m(), KX_DPARAM_CALLBACKFREQ, 0.3), 0);
      ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_LP_PRINTLEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_ANALYZE_LEVEL, 7), 0);
      const Settings before = read_settings(s.m());
      const kxtest::DenseLp data = read_lp(s.m());

      const int rc = KXfindIIS(s.m(), t.level);
      if (t.expect >= 0) {
        EXPECT_EQ(rc, t.expect);
      } else {
        EXPECT_NE(rc, 0);
      }
      EXPECT_TRUE(read_settings(s.m()) == before);
      int level = -1;
      EXPECT_EQ(KXgetModelIntParameter(s.m(), KX_IPARAM_IIS_ANALYZE_LEVEL, &level), 0);
      EXPECT_EQ(level, t.prep == Prep::Infeasible && t.level == 0 ? 7
                       : t.resultKept                             ? 7
                                                                  : t.level);
      const kxtest::DenseLp after = read_lp(s.m());
      expect_same_data(after, data);
      int n = -1;
      EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_NUM_VARS, &n), 0);
      EXPECT_EQ(n, 3);
      // An earlier result is kept by the refusals before the run starts; a run
      // replaces it and reports its own code.
      const Iis iis = get_iis(s.m());
      if (t.resultKept) {
        EXPECT_EQ(iis.sorted_rows(), std::vector<int>({1, 3}));
      } else if (t.level == 0 || t.method == 2) {
        EXPECT_EQ(iis.rowsN, 0);
        EXPECT_EQ(iis.bndsN, 0);
      }
      int lastError = -1;
      EXPECT_EQ(KXgetInfo(s.m(), KX_IINFO_ERR_OPTIM, &lastError), 0);
      if (!t.resultKept) {
        EXPECT_EQ(lastError, rc);
      }
    }
  }
}

// A nonlinear objective: over linear rows the run solves it as an LP and puts the
// setting back; over nonlinear rows its linear form waits for the instruction-list
// loader, and the run ends before the callback frequency is read, which must then be
// left alone.
TEST(IisFind, NonlinearObjective) {
  for (bool nonlinearRows : {false, true}) {
    SCOPED_TRACE(nonlinearRows);
    Session s;
    ASSERT_EQ(kxtest::load(s.m(), model_a()), 0);
    const int row = 0, col = 0;
    const double one = 1.0;
    if (nonlinearRows) {
      ASSERT_EQ(KXaddNLPAj(s.m(), 0, 1, &row, &one), 0);
    }
    ASSERT_EQ(KXaddNLPobj(s.m(), 1, &col, &one), 0);
    int status = KX_STATUS_INFEASIBLE, err = 0;
    ASSERT_EQ(KXloadModelStatus(s.m(), &status, &err), 0);
    ASSERT_EQ(KXsetModelDouParameter(s.m(), KX_DPARAM_CALLBACKFREQ, 0.3), 0);
    const Settings before = read_settings(s.m());
    const int rc = KXfindIIS(s.m(), 1);
    EXPECT_TRUE(read_settings(s.m()) == before);
    if (nonlinearRows) {
      EXPECT_EQ(rc, KXERR_ILLEGAL_NULL_POINTER);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(get_iis(s.m()).sorted_rows(), std::vector<int>({1, 3}));
    }
  }
}

// A model that an edit made feasible after its infeasible solve: the augmented model
// needs no elastic help, which ends the run with 2019 at every print level; at print
// level 2 with a log callback the message tells so and the working model is written
// to "erraug.mps".
TEST(IisFind, FeasibleAugmentedModelAtEveryPrintLevel) {
  for (int printLevel : {0, 1, 2}) {
    SCOPED_TRACE(printLevel);
    std::remove("erraug.mps");
    Session s;
    ASSERT_EQ(load_and_solve(s.m(), model_a()), KX_STATUS_INFEASIBLE);
    const int row = 3;
    const double b = 10.0;
    ASSERT_EQ(KXmodifyRHS(s.m(), 1, &row, &b), 0);
    std::vector<std::string> log;
    g_log = &log;
    ASSERT_EQ(KXsetModelLogfunc(s.m(), keep_log, nullptr), 0);
    ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_PRINT_LEVEL, printLevel), 0);
    EXPECT_EQ(KXfindIIS(s.m(), 1), KXERR_NUMERICAL_INSTABILITY);
    g_log = nullptr;
    EXPECT_EQ(get_iis(s.m()).rowsN, 0);
    std::FILE *f = std::fopen("erraug.mps", "r");
    EXPECT_EQ(f != nullptr, printLevel >= 2);
    if (f) std::fclose(f);
    std::remove("erraug.mps");
    EXPECT_EQ(logged(log, "Augmented model is not infeasible (status = 2.)"), printLevel >= 2);
    EXPECT_EQ(logged(log, "IIS (partial) results"), printLevel >= 1);
  }
}

// A maximisation keeps its sense and its costs, and a successful run every setting it
// overrides; the IIS is that of the feasible set.
TEST(IisFind, MaximisationKeepsSenseAndCosts) {
  Session s;
  kxtest::DenseLp lp = model_a();
  lp.sense = KX_MAX;
  lp.c = {3, -2, 5};
  ASSERT_EQ(load_and_solve(s.m(), lp), KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXsetModelDouParameter(s.m(), KX_DPARAM_LP_ITRLMT, 777.25), 0);
  const Settings before = read_settings(s.m());
  ASSERT_EQ(KXfindIIS(s.m(), 3), 0);
  EXPECT_TRUE(read_settings(s.m()) == before);
  EXPECT_EQ(get_iis(s.m()).sorted_rows(), std::vector<int>({1, 3}));
  int sense = 0;
  EXPECT_EQ(KXgetModelIntParameter(s.m(), KX_IPARAM_OBJSENSE, &sense), 0);
  EXPECT_EQ(sense, KX_MAX);
  EXPECT_EQ(read_lp(s.m()).c, lp.c);
}

// A model whose last solve left no basis is solved once more with presolve off, which
// the log tells at print level 1.
TEST(IisFind, LogAndReSolveWithoutBasis) {
  for (int printLevel : {0, 1, 3}) {
    SCOPED_TRACE(printLevel);
    Session s;
    std::vector<std::string> log;
    g_log = &log;
    ASSERT_EQ(kxtest::load(s.m(), model_b()), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(s.m(), 0, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXloadBasis(s.m(), nullptr, nullptr), 0);
    ASSERT_NE(KXgetBasis(s.m(), nullptr, nullptr), 0);
    ASSERT_EQ(KXsetModelLogfunc(s.m(), keep_log, nullptr), 0);
    ASSERT_EQ(KXsetModelIntParameter(s.m(), KX_IPARAM_IIS_PRINT_LEVEL, printLevel), 0);
    ASSERT_EQ(KXfindIIS(s.m(), 15), 0);
    g_log = nullptr;
    const Iis iis = get_iis(s.m());
    EXPECT_EQ(iis.sorted_rows(), std::vector<int>({0}));
    // At print level 0 the analysis itself logs nothing; the re-solve without basis
    // runs at LP print level 2 and shows its own log.
    if (printLevel == 0) {
      EXPECT_FALSE(logged(log, "IIS"));
      continue;
    }
    EXPECT_TRUE(logged(log, " IIS final results   "));
    EXPECT_TRUE(logged(log, "Number of sufficient bounds =        2"));
    EXPECT_TRUE(logged(log, "Optimizing original model with presolver off..."));
    if (printLevel >= 3) {
      EXPECT_TRUE(logged(log, "DF-KEEP_R(      0)"));
    }
  }
}

}  // namespace

// An integer model is analysed through the MIP solve: x, y integer in [0, 5],
// r0: x + y >= 3, r1: x + y <= 2, r2: x <= 4.  The IIS is {r0, r1}, and the column
// types are the caller's again after the run.
TEST(IisFind, IntegerModelThroughTheMipSolve) {
  Session s;
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {5, 5};
  lp.b = {3, 2, 4};
  lp.types = "GLL";
  lp.a = {{1, 1}, {1, 1}, {1, 0}};
  ASSERT_EQ(kxtest::load(s.m(), lp), 0);
  ASSERT_EQ(KXloadVarType(s.m(), "II"), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(s.m(), &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXfindIIS(s.m(), 1), 0);
  EXPECT_EQ(get_iis(s.m()).sorted_rows(), std::vector<int>({0, 1}));
  char types[3] = {0, 0, 0};
  ASSERT_EQ(KXgetVarType(s.m(), types), 0);
  EXPECT_EQ(std::string(types, 2), "II");
  const kxtest::DenseLp after = read_lp(s.m());
  EXPECT_EQ(after.b, lp.b);
  EXPECT_EQ(after.l, lp.l);
  EXPECT_EQ(after.u, lp.u);
}
