// Model reduction, solution restoration and stage deduction on small instruction-list
// models: fixings by singleton rows and their propagation, infeasibility with its IIS
// rows, the cases the reduction does not apply to, bound fixings as constants, the
// column types a singleton elimination admits; the restored values and duals; and the
// stage tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "reform_test_support.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/reform_records.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

using kxreform::Env;
using kxreform::iis_rows;

// Code of function i of a block as a vector.
std::vector<int> words(const CodeBlock *b, int i) {
  return std::vector<int>(b->paiCode + b->paiBegin[i], b->paiCode + b->paiEnd[i]);
}

// x0 = 3, x0 + x1 = 5 and exp(x2) - 10 <= 0, min x2; numbers [3, 5, 10].
InstModel fixing_chain() {
  InstModel im;
  im.nVars = 3;
  im.numbers = {3.0, 5.0, 10.0};
  im.objective.var(2);
  im.rows.resize(3);
  im.rows[0].var(0).num(0).op(EP_MINUS);
  im.rows[1].var(0).var(1).op(EP_PLUS).num(1).op(EP_MINUS);
  im.rows[2].var(2).op(EP_EXP).num(2).op(EP_MINUS);
  im.rowTypes = "EEL";
  im.varTypes = "CCC";
  im.lower = {-10, -10, -2};
  im.upper = {10, 10, 2};
  return im;
}

TEST(ModelReduction, SingletonRowsFixAndPropagate) {
  Env e;
  InstModel im = fixing_chain();
  KXmodel m = e.load(im);
  KXmodel red = nullptr;
  int status = -1;
  ASSERT_EQ(KXmodelReduction(&red, m, &status), 0);
  e.keep(red);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  ASSERT_NE(red, nullptr);
  const ReductionRecord *rec = m->pReductionRecord;
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->fixCols, (std::vector<int>{0, 1}));
  EXPECT_EQ(rec->fixRows, (std::vector<int>{0, 1}));
  EXPECT_TRUE(rec->sgCols.empty());
  const InstructionList *il = red->pInstructList;
  ASSERT_NE(il, nullptr);
  EXPECT_EQ(words(il->pRows, 0), (std::vector<int>{EP_PUSH_NUM, -8}));
  EXPECT_EQ(words(il->pRows, 1), (std::vector<int>{EP_PUSH_NUM, -8}));
  EXPECT_DOUBLE_EQ(il->pVars->padLower[0], 3.0);
  EXPECT_DOUBLE_EQ(il->pVars->padUpper[0], 3.0);
  EXPECT_DOUBLE_EQ(il->pVars->padLower[1], 2.0);
  EXPECT_DOUBLE_EQ(il->pVars->padUpper[1], 2.0);
  // The nonlinear row is kept as it was.
  EXPECT_EQ(words(il->pRows, 2), words(m->pInstructList->pRows, 2));
}

TEST(ModelReduction, InfeasibleFixingsReportTheirRows) {
  Env e;
  struct Case {
    const char *name;
    double second;  // right-hand side of the second singleton row (0: none)
    char type;      // type of column 0
    double first;
    std::vector<int> iis;
  };
  const std::vector<Case> cases = {
      {"x = 3 and x = 4", 4.0, 'C', 3.0, {0, 1}},
      {"x = 2.5 on an integer column", 0.0, 'I', 2.5, {0}},
  };
  for (const Case &c : cases) {
    InstModel im;
    im.nVars = 2;
    im.numbers = {c.first, c.second, 10.0};
    im.objective.var(1);
    im.rows.resize(1);
    im.rows[0].var(0).num(0).op(EP_MINUS);
    im.rowTypes = "E";
    if (c.second != 0.0) {
      im.rows.emplace_back();
      im.rows.back().var(0).num(1).op(EP_MINUS);
      im.rowTypes += "E";
    }
    im.rows.emplace_back();
    im.rows.back().var(1).op(EP_EXP).num(2).op(EP_MINUS);
    im.rowTypes += "L";
    im.varTypes = std::string(1, c.type) + "C";
    im.lower = {-10, -2};
    im.upper = {10, 2};
    KXmodel m = e.load(im);
    KXmodel red = nullptr;
    int status = -1;
    ASSERT_EQ(KXmodelReduction(&red, m, &status), 0) << c.name;
    EXPECT_EQ(red, nullptr) << c.name;
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE) << c.name;
    EXPECT_EQ(iis_rows(m), c.iis) << c.name;
  }
}

TEST(ModelReduction, DoesNotApplyWithoutNonlinearParts) {
  Env e;
  // A linear model loaded as data, the same as instruction lists, and a quadratic model.
  int err = 0;
  KXmodel lp = e.keep(KXcreateModel(e.env, &err));
  kxtest::DenseLp d;
  d.c = {1, 1};
  d.a = {{1, 1}};
  d.b = {1};
  d.types = "G";
  d.l = {0, 0};
  d.u = {10, 10};
  ASSERT_EQ(kxtest::load(lp, d), 0);
  InstModel lin = kxinst::small_lp();
  KXmodel il = e.load(lin);
  InstModel quad;
  quad.nVars = 2;
  quad.numbers = {1.0};
  quad.objective.var(0).var(1).op(EP_MULTIPLY);
  quad.rows.resize(1);
  quad.rows[0].var(0).var(0).op(EP_MULTIPLY).var(1).op(EP_PLUS).num(0).op(EP_MINUS);
  quad.rowTypes = "L";
  quad.varTypes = "CC";
  quad.lower = {0, 0};
  quad.upper = {2, 2};
  KXmodel q = e.load(quad);
  for (KXmodel m : {lp, il, q}) {
    KXmodel red = nullptr;
    int status = -1;
    if (m == q && m->nQCnnz == 0) continue;  // loaded as a nonlinear model
    ASSERT_EQ(KXmodelReduction(&red, m, &status), 0);
    EXPECT_EQ(status, KX_STATUS_UNLOADED);
    EXPECT_EQ(red, nullptr);
  }
  KXmodel red = nullptr;
  int status = 0;
  EXPECT_EQ(KXmodelReduction(&red, nullptr, &status), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXmodelReduction(&red, il, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(ModelReduction, BoundFixingsBecomeConstantsAndIntegerSingletonsStay) {
  Env e;
  for (char type : {'C', 'I'}) {
    // x0 in [2, 2]; x1 occurs only in x0 * exp(x2) + x1 - 3 <= 0 (no cost, free);
    // min x2.
    InstModel im;
    im.nVars = 3;
    im.numbers = {3.0};
    im.objective.var(2);
    im.rows.resize(1);
    im.rows[0].var(0).var(2).op(EP_EXP).op(EP_MULTIPLY).var(1).op(EP_PLUS).num(0).op(EP_MINUS);
    im.rowTypes = "L";
    im.varTypes = std::string("C") + type + "C";
    im.lower = {2, -1e30, -1};
    im.upper = {2, 1e30, 1};
    KXmodel m = e.load(im);
    KXmodel red = nullptr;
    int status = -1;
    ASSERT_EQ(KXmodelReduction(&red, m, &status), 0);
    e.keep(red);
    ASSERT_EQ(status, KX_STATUS_LOADED);
    const ReductionRecord *rec = m->pReductionRecord;
    EXPECT_EQ(rec->fixCols, std::vector<int>{0});
    EXPECT_EQ(rec->fixRows, std::vector<int>{-1});
    if (type == 'C') {
      EXPECT_EQ(rec->sgCols, std::vector<int>{1});
    } else {
      EXPECT_TRUE(rec->sgCols.empty()) << "an integer singleton column is never eliminated";
    }
    // Column 0 is the number 2 in the reduced code and keeps its bounds; with the
    // continuous singleton eliminated, its row is the constant 0.
    const InstructionList *il = red->pInstructList;
    const std::vector<int> w = words(il->pRows, 0);
    if (type == 'C') {
      EXPECT_EQ(w, (std::vector<int>{EP_PUSH_NUM, -8}));
      continue;
    }
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], EP_PUSH_NUM);
    EXPECT_DOUBLE_EQ(il->pNumbers->padValues[w[1]], 2.0);
    EXPECT_DOUBLE_EQ(il->pVars->padLower[0], 2.0);
    EXPECT_DOUBLE_EQ(il->pVars->padUpper[0], 2.0);
    for (size_t k = 0; k + 1 < w.size(); ++k)
      EXPECT_FALSE(w[k] == EP_PUSH_VAR && w[k + 1] == 0) << "column 0 still pushed";
  }
}

// Gives the reduced model an LP/NLP solution with the primal values x and duals y.
void fake_solution(KXmodel red, const std::vector<double> &x, const std::vector<double> &y) {
  ASSERT_EQ(mdl_init_lp_solution(red), 0);
  for (size_t j = 0; j < x.size(); ++j) red->pSolution->padX[j] = x[j];
  for (size_t i = 0; i < y.size(); ++i) red->pSolution->padY[i] = y[i];
  red->pSolution->nModelStatus = KX_STATUS_OPTIMAL;
}

TEST(RestoreSolution, SingletonValuesAndFixingDuals) {
  Env e;
  // x0 eliminated with 3 x0 + x1 - 6 = 0; x2 fixed by 2 x2 - 4 = 0 with cost 5; the
  // nonlinear row exp(x1) - 10 <= 0.  min 5 x2 + x1.
  InstModel im;
  im.nVars = 3;
  im.numbers = {3.0, 6.0, 2.0, 4.0, 5.0, 10.0};
  im.objective.num(4).var(2).op(EP_MULTIPLY).var(1).op(EP_PLUS);
  im.rows.resize(3);
  im.rows[0].num(0).var(0).op(EP_MULTIPLY).var(1).op(EP_PLUS).num(1).op(EP_MINUS);
  im.rows[1].num(2).var(2).op(EP_MULTIPLY).num(3).op(EP_MINUS);
  im.rows[2].var(1).op(EP_EXP).num(5).op(EP_MINUS);
  im.rowTypes = "EEL";
  im.varTypes = "CCC";
  im.lower = {-1e30, -3, -10};
  im.upper = {1e30, 2, 10};
  KXmodel m = e.load(im);
  KXmodel red = nullptr;
  int status = -1;
  ASSERT_EQ(KXmodelReduction(&red, m, &status), 0);
  e.keep(red);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  ASSERT_EQ(m->pReductionRecord->sgCols, std::vector<int>{0});
  ASSERT_EQ(m->pReductionRecord->fixCols, std::vector<int>{2});
  fake_solution(red, {0.0, 1.5, 2.0}, {0.0, 0.0, 0.0});
  ASSERT_EQ(KXrestoreSolution(red, m), 0);
  ASSERT_NE(m->pSolution, nullptr);
  EXPECT_NEAR(m->pSolution->padX[0], (6.0 - 1.5) / 3.0, 1e-14);
  EXPECT_NEAR(m->pSolution->padX[1], 1.5, 0);
  EXPECT_NEAR(m->pSolution->padY[1], 2.5, 1e-14) << "the fixing row's dual zeroes 5 - 2 y";
  EXPECT_EQ(m->pSolution->nModelStatus, KX_STATUS_OPTIMAL);
  EXPECT_EQ(KXrestoreSolution(nullptr, m), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXrestoreSolution(m, m), KXERR_ERROR_IN_INPUT);
}

// The caller may delete the source before the reduced model: the reduced model then
// stands alone, with no link to the deleted source, and is still solved and deleted.
TEST(ModelReduction, ReducedModelOutlivesItsSource) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  InstModel im = fixing_chain();
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  ASSERT_EQ(im.load(m), 0);
  KXmodel red = nullptr;
  int status = -1;
  ASSERT_EQ(KXmodelReduction(&red, m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  EXPECT_EQ(red->pParentModel, m);
  ASSERT_EQ(KXdeleteModel(&m), 0);
  EXPECT_EQ(red->pParentModel, nullptr) << "the reduced model points at the deleted source";
  EXPECT_EQ(red->pTopParent, nullptr);
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(KXoptimize(red, KX_METHOD_NLP, &status), 0) << "solve " << k;
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    double x[3] = {0, 0, 0};
    ASSERT_EQ(KXgetPrimalSolution(red, x), 0);
    EXPECT_NEAR(x[2], -2.0, 1e-6) << "min x2 over exp(x2) <= 10, x2 in [-2, 2]";
  }
  EXPECT_EQ(KXdeleteModel(&red), 0);
  KXdeleteEnv(&env);
}

// Rows over two columns: x0 + x1 - 5 (type t0) and, when given, a second row.
struct StageCase {
  const char *name;
  int stages;
  std::string types;
  bool parameter;  // row 0 holds the stochastic parameter 0 (stage 1)
  std::vector<int> rowIn, colIn, rowOut, colOut;
  int rc;
};

TEST(DeduceStages, Table) {
  const std::vector<StageCase> cases = {
      {"three stages, all unknown", 3, "E", false, {-1}, {-1, -1}, {2}, {2, 2}, 0},
      {"x known at 1", 2, "E", false, {-1}, {1, -1}, {1}, {1, 1}, 0},
      {"an L row with a stage-1 parameter", 3, "L", true, {-1}, {0, -1}, {1}, {0, 1}, 0},
      {"a column stage equal to the count", 2, "E", false, {-1}, {2, -1}, {}, {}, 2334},
      {"no stages", 0, "E", false, {-1}, {-1, -1}, {}, {}, 2362},
  };
  for (const StageCase &c : cases) {
    Env e;
    InstModel im;
    im.nVars = 2;
    im.numbers = {5.0};
    im.objective.var(0);
    im.rows.resize(1);
    im.rows[0].var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS);
    im.rowTypes = c.types;
    im.varTypes = "CC";
    im.lower = {0, 0};
    im.upper = {10, 10};
    KXmodel m = e.load(im);
    std::vector<int> rows = c.rowIn, cols = c.colIn;
    const int par[1] = {1};
    if (c.parameter) {
      // The row's code gets a parameter push: x0 + x1 + p - 5.
      CodeBlock *b = m->pInstructList->pRows;
      ASSERT_GE(b->nCodeCap, b->nCodeUsed + 3);
      const int s = b->paiBegin[0];
      const int at = s + 2;  // after the push of x0
      std::vector<int> w(b->paiCode + s, b->paiCode + b->paiEnd[0]);
      w.insert(w.begin() + 2, {EP_PUSH_SVAR, 0, EP_PLUS});
      ASSERT_EQ(b->nFuncs, 1);
      for (size_t k = 0; k < w.size(); ++k) b->paiCode[s + static_cast<int>(k)] = w[k];
      b->paiEnd[0] = s + static_cast<int>(w.size());
      b->nCodeUsed = b->paiEnd[0];
      (void)at;
      std::vector<int> r2 = rows, c2 = cols;
      EXPECT_EQ(KXdeduceStages(m, c.stages, r2.data(), c2.data(), nullptr), 2010)
          << "a parameter push without the parameters' stages";
      EXPECT_EQ(r2, rows);
    }
    const int rc = KXdeduceStages(m, c.stages, rows.data(), cols.data(), par);
    EXPECT_EQ(rc, c.rc) << c.name;
    if (rc == 0) {
      EXPECT_EQ(rows, c.rowOut) << c.name;
      EXPECT_EQ(cols, c.colOut) << c.name;
    }
  }
}

}  // namespace
