// Information items on a loaded model that has not been solved: every item answers,
// with its value or with KXERR_INFORMATION_NOT_AVAILABLE and the default it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// A maximisation model with 3 rows (L, G, E), 4 columns and 6 nonzeros.  Column 0 has
// both bounds, column 1 only an upper bound, column 2 only a lower bound, column 3 is
// fixed; columns 0 and 2 have costs.
int load_small_lp(KXmodel m) {
  const double c[] = {1.0, 0.0, 2.0, 0.0};
  const double b[] = {4.0, 1.0, 3.0};
  const int starts[] = {0, 2, 3, 5, 6};
  const int rows[] = {0, 1, 2, 0, 2, 1};
  const double coef[] = {1.0, 1.0, 1.0, 2.0, 1.0, 1.0};
  const double l[] = {0.0, -1e30, 0.0, 2.0};
  const double u[] = {10.0, 5.0, 1e30, 2.0};
  return KXloadLPData(m, 3, 4, KX_MAX, 0.0, c, b, "LGE", 6, starts, nullptr, coef, rows, l, u);
}

constexpr int kUnchangedInt = 0x5A5A5A5A;
constexpr double kUnchangedDouble = 12345.5;

enum Kind { I, D };
// Expected value: a number, or "unchanged" (nothing written).
struct Case {
  int item;
  Kind kind;
  int code;
  bool written;
  double value;
};

Case val(int item, Kind k, double v) { return {item, k, 0, true, v}; }
Case na(int item, Kind k) { return {item, k, KXERR_INFORMATION_NOT_AVAILABLE, false, 0.0}; }
Case na_default(int item, Kind k, double v) {
  return {item, k, KXERR_INFORMATION_NOT_AVAILABLE, true, v};
}
Case quiet(int item, Kind k) { return {item, k, 0, false, 0.0}; }

// Every item of the unsolved maximisation model above.  Items of records that do not
// exist give 2009; objective defaults follow the sense (primal bound -1e30, dual bound
// +1e30).
std::vector<Case> unsolved_cases() {
  const double pb = -1e30, db = 1e30, huge = 1e30;
  std::vector<Case> t = {
      // Size and structure.
      val(KX_IINFO_NUM_CONS, I, 3), val(KX_IINFO_NUM_VARS, I, 4), val(KX_IINFO_NUM_NONZ, I, 6),
      val(KX_IINFO_NUM_QC_NONZ, I, 0), val(KX_IINFO_NUM_NLP_NONZ, I, 0),
      val(KX_IINFO_NUM_NLPOBJ_NONZ, I, 0), val(KX_IINFO_NUM_CONES, I, 0),
      val(KX_IINFO_NUM_CONE_NONZ, I, 0), val(KX_IINFO_NUM_NLP_CONS, I, 0),
      val(KX_IINFO_NUM_NLP_VARS, I, 0), val(1195, I, 0), val(1199, I, 0), val(1191, I, 2),
      val(1275, I, 0), na(KX_IINFO_NUM_SPARS, I),
      // Data statistics.
      val(KX_IINFO_NUM_BIN, I, 0), val(KX_IINFO_NUM_INT, I, 0), val(KX_IINFO_NUM_CONT, I, 4),
      val(1196, I, 3), val(1197, I, 0), val(1198, I, 0), val(1193, I, 0), val(1194, I, 0),
      val(1232, I, 0), val(1233, I, 0), val(1234, I, 0), val(1235, I, 0), val(1192, I, 0),
      val(1236, I, 0), val(1237, I, 1), val(1238, I, 1), val(1239, I, 1), val(1240, I, 0),
      val(1241, I, 0), val(1242, I, 1), val(1243, I, 1), val(1244, I, 1), val(1245, I, 0),
      val(1246, I, 1),
      // Instruction lists: none analysed.
      na(KX_DINFO_INST_VAL_MIN_COEF, D), na(KX_IINFO_INST_VARNDX_MIN_COEF, I),
      na(KX_IINFO_INST_CONNDX_MIN_COEF, I), na(KX_DINFO_INST_VAL_MAX_COEF, D),
      na(KX_IINFO_INST_VARNDX_MAX_COEF, I), na(KX_IINFO_INST_CONNDX_MAX_COEF, I), na(1247, I),
      na(1248, I), na(KX_IINFO_NLP_CALL_FUN, I), na(KX_IINFO_NLP_CALL_DEV, I),
      na(KX_IINFO_NLP_CALL_HES, I),
      // Reduced model: no record at all, so nothing to report and no error.
      quiet(KX_IINFO_NUM_RDCONS, I), quiet(KX_IINFO_NUM_RDVARS, I),
      quiet(KX_IINFO_NUM_RDNONZ, I), na(KX_IINFO_NUM_RDINT, I),
      // LP/NLP solution: no record.
      na(KX_IINFO_METHOD, I), na_default(KX_DINFO_POBJ, D, pb), na_default(KX_DINFO_DOBJ, D, db),
      na_default(KX_DINFO_PINFEAS, D, huge), na_default(KX_DINFO_DINFEAS, D, huge),
      val(KX_IINFO_MODEL_STATUS, I, KX_STATUS_LOADED), na(KX_IINFO_PRIMAL_STATUS, I),
      na(KX_IINFO_DUAL_STATUS, I), na(KX_IINFO_BASIC_STATUS, I), na(KX_IINFO_BAR_ITER, I),
      na(KX_IINFO_SIM_ITER, I), na(KX_IINFO_NLP_ITER, I), na(1365, D), na(1366, D), na(1367, D),
      na(KX_IINFO_ELAPSED_TIME, I), na_default(KX_DINFO_MSW_POBJ, D, pb),
      na(KX_IINFO_MSW_PASS, I), na(KX_IINFO_MSW_NSOL, I), na(KX_IINFO_IPM_STATUS, I),
      na_default(KX_DINFO_IPM_POBJ, D, pb), na_default(KX_DINFO_IPM_DOBJ, D, db),
      na_default(KX_DINFO_IPM_PINFEAS, D, huge), na_default(KX_DINFO_IPM_DINFEAS, D, huge),
      na(1274, I), na(22001, I), na(22002, I), na(22003, I), na(22005, I), na(22006, D),
      na(22007, D), na(22008, D), na_default(21500, I, 0), na_default(21501, I, 0),
      na_default(21502, I, 0),
      // Live simplex values: no work record.
      na_default(21001, I, 0), na_default(21002, D, 0), na_default(21003, D, 0),
      na_default(21004, D, 0), na_default(21005, D, 0), na_default(21006, D, 0),
      // MIP: no record.
      na(KX_IINFO_MIP_STATUS, I), na_default(KX_DINFO_MIP_OBJ, D, pb),
      na_default(KX_DINFO_MIP_BESTBOUND, D, db), na(KX_IINFO_MIP_SIM_ITER, I),
      na(KX_IINFO_MIP_BAR_ITER, I), na(KX_IINFO_MIP_NLP_ITER, I), na(1362, D), na(1363, D),
      na(1364, D), na(KX_IINFO_MIP_BRANCHCOUNT, I), na(KX_IINFO_MIP_NEWIPSOL, I),
      na(KX_IINFO_MIP_LPCOUNT, I), na(KX_IINFO_MIP_ACTIVENODES, I), na(KX_IINFO_MIP_LTYPE, I),
      val(KX_IINFO_MIP_AOPTTIMETOSTOP, I, -1), na(KX_IINFO_MIP_NUM_TOTAL_CUTS, I),
      na(KX_DINFO_MIP_TOT_TIME, D), na(KX_DINFO_MIP_OPT_TIME, D), na(KX_DINFO_MIP_HEU_TIME, D),
      na(KX_IINFO_MIP_SOLSTATUS_LAST_BRANCH, I), na(KX_DINFO_MIP_SOLOBJVAL_LAST_BRANCH, D),
      na(KX_IINFO_MIP_HEU_LEVEL, I), na_default(KX_DINFO_MIP_PFEAS, D, huge),
      na_default(KX_DINFO_MIP_INTPFEAS, D, huge), na(1355, I), na(1356, I), na(1357, D),
      val(1358, D, 1e30), val(1359, D, 0), val(1360, D, 0), val(1369, D, 0), val(1361, I, 0),
      na(1368, I), na_default(21510, I, 0), na_default(21511, I, 0), na_default(21512, I, 0),
      // Global optimiser: no record.
      na_default(KX_DINFO_GOP_OBJ, D, pb), na_default(KX_DINFO_GOP_BESTBOUND, D, db),
      na(KX_IINFO_GOP_STATUS, I), na(KX_IINFO_GOP_SIM_ITER, I), na(KX_IINFO_GOP_BAR_ITER, I),
      na(KX_IINFO_GOP_NLP_ITER, I), na(KX_IINFO_GOP_LPCOUNT, I), na(KX_IINFO_GOP_NLPCOUNT, I),
      na(KX_IINFO_GOP_MIPCOUNT, I), na(KX_IINFO_GOP_NEWSOL, I), na(KX_IINFO_GOP_BOX, I),
      na(KX_IINFO_GOP_BBITER, I), na(KX_IINFO_GOP_SUBITER, I), na(KX_IINFO_GOP_MIPBRANCH, I),
      na(KX_IINFO_GOP_ACTIVEBOXES, I), na(KX_IINFO_GOP_TOT_TIME, I), na(KX_IINFO_GOP_MAXDEPTH, I),
      na_default(1667, D, huge), na_default(1668, D, huge), na(KX_DINFO_GOP_SIM_ITER, D),
      na(KX_DINFO_GOP_BAR_ITER, D), na(KX_DINFO_GOP_NLP_ITER, D), na(KX_DINFO_GOP_LPCOUNT, D),
      na(KX_DINFO_GOP_NLPCOUNT, D), na(KX_DINFO_GOP_MIPCOUNT, D), na(KX_DINFO_GOP_BBITER, D),
      na(KX_DINFO_GOP_SUBITER, D), na(KX_DINFO_GOP_MIPBRANCH, D), na(KX_DINFO_GOP_FIRST_TIME, D),
      na(KX_DINFO_GOP_BEST_TIME, D), na_default(21520, I, 0), na_default(21521, I, 0),
      na_default(21522, I, 0),
      // Model class and last error.
      val(KX_IINFO_ERR_OPTIM, I, 0), val(2002, I, 10), val(2006, I, 10),
      val(KX_IINFO_OBJSENSE, I, KX_MAX),
      // Items the stochastic query answers, and the callback-only progress items.
      na(KX_DINFO_STOC_EVOBJ, D), na(KX_DINFO_STOC_EVPI, D), na(KX_DINFO_STOC_NUM_SCENARIOS, D),
      na(KX_IINFO_STOC_NUM_STAGES, I), na(KX_DINFO_STOC_NUM_COLS_DETEQI, D),
      na(KX_DINFO_STOC_NUM_ROWS_DETEQI, D), na(KX_DINFO_SUB_OBJ, D), na(KX_IINFO_CUR_ITER, I),
      na(KX_IINFO_CUR_CUT_COUNT, I), na(KX_DINFO_GEN_PERCENT, D), na(KX_IINFO_GEN_VAR_NL, I),
      na(987654, I)};
  // IIS and IUS: no record.
  const int iis[] = {KX_IINFO_NUM_SUF_ROWS, KX_IINFO_NUM_IIS_ROWS, KX_IINFO_NUM_SUF_BNDS,
                     KX_IINFO_NUM_IIS_BNDS, KX_IINFO_NUM_SUF_COLS, KX_IINFO_NUM_IUS_COLS,
                     KX_IINFO_IIS_BAR_ITER, KX_IINFO_IIS_SIM_ITER, 1852, KX_IINFO_IIS_TOT_TIME,
                     KX_IINFO_IIS_ACT_NODE, KX_IINFO_IIS_LPCOUNT, KX_IINFO_IIS_NLPCOUNT,
                     KX_IINFO_IIS_MIPCOUNT, KX_IINFO_IUS_BAR_ITER, KX_IINFO_IUS_SIM_ITER, 1863,
                     KX_IINFO_IUS_TOT_TIME, KX_IINFO_IUS_ACT_NODE, KX_IINFO_IUS_LPCOUNT,
                     KX_IINFO_IUS_NLPCOUNT, KX_IINFO_IUS_MIPCOUNT};
  for (int id : iis) t.push_back(na(id, I));
  for (int id : {1853, 1854, 1855, 1864, 1865, 1866}) t.push_back(na(id, D));
  // Cut counters and row classes: no MIP record.
  for (int id = KX_IINFO_MIP_GUB_COVER_CUTS; id <= KX_IINFO_MIP_CONTRA_CUTS; ++id)
    t.push_back(na(id, I));
  for (int id = KX_IINFO_MIP_GUB_CONS; id <= KX_IINFO_MIP_CONT_CONS; ++id)
    t.push_back(na_default(id, I, 0));
  return t;
}

TEST(InfoItems, EveryItemOfAnUnsolvedModel) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  for (const Case &c : unsolved_cases()) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    if (c.kind == I) {
      int v = kUnchangedInt;
      EXPECT_EQ(KXgetInfo(em.model, c.item, &v), c.code);
      if (c.written)
        EXPECT_EQ(v, static_cast<int>(c.value));
      else
        EXPECT_EQ(v, kUnchangedInt);
    } else {
      double v = kUnchangedDouble;
      EXPECT_EQ(KXgetInfo(em.model, c.item, &v), c.code);
      if (c.written)
        EXPECT_EQ(v, c.value);
      else
        EXPECT_EQ(v, kUnchangedDouble);
    }
  }
}

// The same model after a dual simplex solve to its optimum 4 (x0 + 2 x2 <= 4 binds).
// The solution record and the kept simplex work now answer; the items of the other
// records keep the answers of the unsolved model.  Simplex iterations come from the
// one-call summary; the refactorisation counts are checked on their own.
constexpr int kAnyValue = -1;
std::vector<Case> solved_cases(int iters) {
  const double pb = -1e30, db = 1e30, huge = 1e30;
  const std::vector<Case> solved = {
      // Reduced model: the record of the LP solve holds no presolved sizes.
      val(KX_IINFO_NUM_RDCONS, I, 0), val(KX_IINFO_NUM_RDVARS, I, 0),
      val(KX_IINFO_NUM_RDNONZ, I, 0), val(KX_IINFO_NUM_RDINT, I, 0),
      // LP/NLP solution.
      val(KX_IINFO_METHOD, I, KX_METHOD_DUAL_SIMPLEX), val(KX_DINFO_POBJ, D, 4.0),
      val(KX_DINFO_DOBJ, D, 4.0), val(KX_DINFO_PINFEAS, D, 0.0), val(KX_DINFO_DINFEAS, D, 0.0),
      val(KX_IINFO_MODEL_STATUS, I, KX_STATUS_BASIC_OPTIMAL),
      val(KX_IINFO_PRIMAL_STATUS, I, KX_STATUS_BASIC_OPTIMAL),
      val(KX_IINFO_DUAL_STATUS, I, KX_STATUS_OPTIMAL),
      val(KX_IINFO_BASIC_STATUS, I, KX_STATUS_BASIC_OPTIMAL), val(KX_IINFO_BAR_ITER, I, 0),
      val(KX_IINFO_SIM_ITER, I, iters), val(KX_IINFO_NLP_ITER, I, 0), val(1365, D, 0),
      val(1366, D, iters), val(1367, D, 0), val(KX_IINFO_ELAPSED_TIME, I, 0),
      val(KX_DINFO_MSW_POBJ, D, 0), val(KX_IINFO_MSW_PASS, I, 0), val(KX_IINFO_MSW_NSOL, I, 0),
      // The interior-point items stay unavailable after a simplex solve.
      na(KX_IINFO_IPM_STATUS, I), na_default(KX_DINFO_IPM_POBJ, D, pb),
      na_default(KX_DINFO_IPM_DOBJ, D, db), na_default(KX_DINFO_IPM_PINFEAS, D, huge),
      na_default(KX_DINFO_IPM_DINFEAS, D, huge), na(1274, I),
      val(22001, I, 0), val(22002, I, 0), val(22003, I, 0), val(22005, I, KX_STATUS_UNKNOWN),
      val(22006, D, 0), val(22007, D, 0), val(22008, D, 0), val(21500, I, kAnyValue),
      val(21501, I, kAnyValue), val(21502, I, kAnyValue),
      // Live simplex values of the kept work: the run's counters were handed to the
      // record, the basis is the optimal one.
      val(21001, I, 0), val(21002, D, 0), val(21003, D, 4.0), val(21004, D, 4.0),
      val(21005, D, 0.0), val(21006, D, 0.0)};
  std::vector<Case> t = unsolved_cases();
  for (const Case &c : solved) {
    bool replaced = false;
    for (Case &u : t)
      if (u.item == c.item) {
        u = c;
        replaced = true;
      }
    EXPECT_TRUE(replaced) << c.item;
  }
  return t;
}

TEST(InfoItems, EveryItemOfASolvedModel) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  // Solved directly, so that the reduced-model counts are zero and the simplex work is
  // kept on the model itself.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  int iters = -1;
  ASSERT_EQ(KXgetSolutionInfo(em.model, nullptr, nullptr, &iters, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_GT(iters, 0);
  for (const Case &c : solved_cases(iters)) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    if (c.kind == I) {
      int v = kUnchangedInt;
      EXPECT_EQ(KXgetInfo(em.model, c.item, &v), c.code);
      if (!c.written) {
        EXPECT_EQ(v, kUnchangedInt);
      } else if (c.value != kAnyValue) {
        EXPECT_EQ(v, static_cast<int>(c.value));
      }
    } else {
      double v = kUnchangedDouble;
      EXPECT_EQ(KXgetInfo(em.model, c.item, &v), c.code);
      if (c.written)
        EXPECT_NEAR(v, c.value, 1e-9 * (1.0 + std::fabs(c.value)));
      else
        EXPECT_EQ(v, kUnchangedDouble);
    }
  }
  // Refactorisations: at least the one of the start, none of them beyond the total.
  int ok = -1, stable = -1, total = -1;
  ASSERT_EQ(KXgetInfo(em.model, 21500, &ok), 0);
  ASSERT_EQ(KXgetInfo(em.model, 21501, &stable), 0);
  ASSERT_EQ(KXgetInfo(em.model, 21502, &total), 0);
  EXPECT_GE(total, 1);
  EXPECT_GE(ok, 0);
  EXPECT_LE(ok, total);
  EXPECT_GE(stable, 0);
  EXPECT_LE(stable, total);
}

TEST(InfoItems, DimensionItemsMatchTheDimensionQuery) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  int nv, nc, ncone, nnz, nqc, nconenz, nnlp, nnlpobj, lvar, lcon, lcone;
  ASSERT_EQ(KXgetDimensions(em.model, &nv, &nc, &ncone, &nnz, &nqc, &nconenz, &nnlp, &nnlpobj,
                            &lvar, &lcon, &lcone),
            0);
  const std::pair<int, int> expect[] = {{KX_IINFO_LEN_VARNAMES, lvar},
                                        {KX_IINFO_LEN_CONNAMES, lcon},
                                        {KX_IINFO_LEN_CONENAMES, lcone}};
  for (const auto &e : expect) {
    int v = -7;
    EXPECT_EQ(KXgetInfo(em.model, e.first, &v), 0);
    EXPECT_EQ(v, e.second);
  }
}

TEST(InfoItems, VersionItemsAreTheVersionParameters) {
  EnvModel em;
  for (int id = KX_IINFO_VER_MAJOR; id <= KX_IINFO_VER_REVISION; ++id) {
    int info = -7, param = -8;
    EXPECT_EQ(KXgetInfo(em.model, id, &info), 0);
    EXPECT_EQ(KXgetModelIntParameter(em.model, id, &param), 0);
    EXPECT_EQ(info, param);
  }
}

TEST(InfoItems, StatusAndTextsOfAnUnloadedModel) {
  EnvModel em;
  int status = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MODEL_STATUS, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNLOADED);
  // Texts: the model's file name and source, empty for a model built in memory.
  char text[256];
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(KXgetInfo(em.model, 2000, text), 0);
  EXPECT_STREQ(text, "");
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(KXgetInfo(em.model, 2001, text), 0);
  EXPECT_STREQ(text, "");
  // The parent-model item of a host model.
  KXmodel parent = em.model;
  EXPECT_EQ(KXgetInfo(em.model, -99999, &parent), 0);
  EXPECT_EQ(parent, nullptr);
}

TEST(InfoItems, NullArguments) {
  EnvModel em;
  int v = 0;
  EXPECT_EQ(KXgetInfo(nullptr, KX_IINFO_NUM_CONS, &v), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetSolutionInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetCurrentMIPSolutionInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
}

TEST(InfoItems, SolutionSummariesWithoutRecords) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  int method = -7;
  EXPECT_EQ(KXgetSolutionInfo(em.model, &method, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(method, -7);
  int status = -7;
  EXPECT_EQ(KXgetCurrentMIPSolutionInfo(em.model, &status, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(status, -7);
}

}  // namespace

// The binary count takes set members and semicontinuous columns in, also when the
// counts were read before the sets or columns came: each case gives the same count
// whether or not the statistics were read first.
TEST(InfoItems, BinaryCountFollowsSetsAndSemicontinuousColumnsLoadedLater) {
  struct Case {
    const char *name;
    bool sets;
    int binaries;
  } const cases[] = {{"semicontinuous column", false, 1}, {"set of two members", true, 2}};
  for (const Case &c : cases) {
    for (bool readFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (readFirst ? ", counts read first" : ""));
      EnvModel em;
      ASSERT_EQ(load_small_lp(em.model), 0);
      int before = -1;
      if (readFirst) {
        ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_BIN, &before), 0);
        EXPECT_EQ(before, 0);
      }
      if (c.sets) {
        const char types[] = {1, 0};
        const int starts[] = {0, 2}, members[] = {0, 2};
        ASSERT_EQ(KXloadSETSData(em.model, 1, types, nullptr, starts, members), 0);
      } else {
        const int cols[] = {0};
        const double lo[] = {2.0}, up[] = {10.0};
        ASSERT_EQ(KXloadSemiContData(em.model, 1, cols, lo, up), 0);
      }
      int binaries = -1, continuous = -1;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_BIN, &binaries), 0);
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONT, &continuous), 0);
      EXPECT_EQ(binaries, c.binaries);
      EXPECT_EQ(continuous, 4);
    }
  }
}
