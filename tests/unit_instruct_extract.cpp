// The split of functions into their parts: the quadratic form of the matrix, merged
// quadratic terms, the order of the objective entries, the operator-code list of a load,
// and what the symbolic pass refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/loader/records.h"

namespace {

class InstructExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(env, nullptr);
    ASSERT_NE(model, nullptr);
  }
  void fill(WorkArray<int> *w, std::vector<int> v) {
    ASSERT_EQ(inl_alloc_work(w, static_cast<int>(v.size()) + 1), 0);
    std::copy(v.begin(), v.end(), w->pData);
  }
  void fill(WorkArray<double> *w, std::vector<double> v) {
    ASSERT_EQ(inl_alloc_work(w, static_cast<int>(v.size()) + 1), 0);
    std::copy(v.begin(), v.end(), w->pData);
  }
  // Loads one objective and rows over nVars variables, all in [0, 10].
  int load(const std::vector<int> &obj, const std::vector<std::vector<int>> &rows, int nVars,
           const std::vector<double> &numbers, const char *types) {
    std::vector<int> code = obj, beg, len;
    for (const auto &r : rows) {
      beg.push_back(static_cast<int>(code.size()));
      len.push_back(static_cast<int>(r.size()));
      code.insert(code.end(), r.begin(), r.end());
    }
    const int sense[1] = {KX_MIN}, objBeg[1] = {0}, objLen[1] = {static_cast<int>(obj.size())};
    std::vector<double> lo(nVars, 0.0), up(nVars, 10.0);
    // The functions are examined as written: no linearisation on load.
    if (int rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, 1)) return rc;
    return KXloadInstruct(model, static_cast<int>(rows.size()), 1, nVars,
                          static_cast<int>(numbers.size()), sense, types, nullptr, code.data(),
                          static_cast<int>(code.size()), nullptr,
                          numbers.empty() ? nullptr : numbers.data(), nullptr, objBeg, objLen,
                          beg.empty() ? nullptr : beg.data(), len.empty() ? nullptr : len.data(),
                          lo.data(), up.data());
  }
  EnvModel em;
  KXenv &env = em.env;
  KXmodel &model = em.model;
};

TEST_F(InstructExtract, LinearTermOfAColumnWithoutAnEntryGetsOne) {
  ASSERT_EQ(inl_create_nlp_record(model), 0);
  InstructionList *il = model->pInstructList;
  // Two variables (marker 2), one row; column 0 holds a zero entry of row 0, column 1
  // holds none.  Terms of row 0: 1.5 x0, 0.5 x1 (halved as stored), -4, and 0.5 x0 x1.
  fill(&il->colStarts, {0, 1, 1});
  fill(&il->rowPartVar, {0});
  fill(&il->rowPartCoef, {0.0});
  fill(&il->rowPartMark, {1});
  fill(&il->objCosts, {0.0, 0.0});
  fill(&il->quadRows, {0, 0, 0, 0});
  fill(&il->quadFirst, {2, 2, 2, 1});
  fill(&il->quadSecond, {0, 1, 2, 0});
  fill(&il->quadCoef, {1.5, 0.5, -4.0, 0.5});
  il->nQuadTerms = 4;
  double rhs[1] = {0.0}, objConst = 0.0;
  ASSERT_EQ(inl_apply_quadratic_form(il, 2, 1, rhs, &objConst), 0);
  EXPECT_EQ(std::vector<int>(il->colStarts.pData, il->colStarts.pData + 3),
            (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(il->rowPartCoef.pData[0], 3.0);
  EXPECT_EQ(il->rowPartVar.pData[1], 0);
  EXPECT_EQ(il->rowPartCoef.pData[1], 1.0);
  EXPECT_EQ(il->nRowEntries, 2);
  EXPECT_EQ(rhs[0], 4.0);
  ASSERT_EQ(il->nQuadTerms, 1);
  EXPECT_EQ(il->quadFirst.pData[0], 1);
  EXPECT_EQ(il->quadSecond.pData[0], 0);
  EXPECT_EQ(il->quadCoef.pData[0], 1.0);
}

TEST(InstructExtractTerms, MergedTermsAddUpPerRowAndPair) {
  int rows[] = {0, 0, 1, 0}, first[] = {3, 2, 3, 2}, second[] = {2, 3, 2, 2};
  double coef[] = {1.0, 2.0, 5.0, 7.0};
  int n = 4;
  inl_merge_quadratic_terms(&n, rows, first, second, coef);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<double>(coef, coef + 3), (std::vector<double>{3.0, 5.0, 7.0}));
  EXPECT_EQ(std::vector<int>(rows, rows + 3), (std::vector<int>{0, 1, 0}));
}

TEST(InstructExtractTerms, ObjectiveEntriesAreOrderedByVariable) {
  int objCounts[] = {4};
  int varStarts[] = {1, 1, 2, 0};  // counts per variable
  int var[] = {2, 0, 2, 1}, mark[] = {0, 1, 1, 0}, cursor[4];
  double coef[] = {20.0, 1.0, 21.0, 10.0};
  ASSERT_EQ(inl_sort_var_occurrences(3, 1, objCounts, varStarts, var, mark, coef, cursor), 0);
  EXPECT_EQ(std::vector<int>(varStarts, varStarts + 4), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(std::vector<double>(coef, coef + 4), (std::vector<double>{1.0, 10.0, 20.0, 21.0}));
  EXPECT_EQ(std::vector<int>(mark, mark + 4), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(std::vector<int>(var, var + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(InstructExtract, OperatorCodeListHoldsEveryCodeMet) {
  // One objective applying the unary, binary, ternary and four-operand operators to
  // x0: more distinct codes than the first 100.  The set holds the operators that are
  // nonlinear in their operands; the linear ones (percent, the sign operators and the
  // angle conversions) and the pushes are not recorded.
  std::vector<int> obj{EP_PUSH_VAR, 0}, expected;
  for (int c = 1001; c <= 1165; ++c) {
    const int pops = inl_operator_pops(c);
    if (pops < 1 || c == EP_LSQ || c == EP_IF || c == EP_PLUS || c == EP_MINUS ||
        c == EP_MULTIPLY || c == EP_DIVIDE)
      continue;
    // x^1 stays linear: the power gets the exponent -1.
    for (int k = 1; k < pops; ++k) obj.insert(obj.end(), {EP_PUSH_NUM, c == EP_POWER ? -7 : -6});
    obj.push_back(c);
    if (c != EP_PERCENT && c != EP_POSATE && c != EP_NEGATE && c != EP_RADIANS &&
        c != EP_DEGREES)
      expected.push_back(c);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_GT(expected.size(), 100u);
  ASSERT_EQ(load(obj, {}, 1, {}, nullptr), 0);
  ASSERT_EQ(model->nOpCodeCount, static_cast<int>(expected.size()));
  EXPECT_EQ(std::vector<int>(model->paiOpCodes, model->paiOpCodes + model->nOpCodeCount),
            expected);
}

TEST_F(InstructExtract, WhatTheSymbolicPassRefuses) {
  // x0 / 0 in a row fails its evaluation: 2019, and the row is reported.
  const std::vector<int> obj{EP_PUSH_VAR, 0};
  const std::vector<int> divide{EP_PUSH_VAR, 0, EP_PUSH_NUM, -8, EP_DIVIDE};
  ASSERT_EQ(load(obj, {obj, divide}, 1, {}, "LL"), KXERR_NUMERICAL_INSTABILITY);
  int row = -9;
  EXPECT_EQ(KXgetErrorRowIndex(model, &row), 0);
  EXPECT_EQ(row, 1);
  KXdeleteModel(&model);
  int err = 0;
  model = KXcreateModel(env, &err);
  ASSERT_NE(model, nullptr);
  // A least-squares term is written out by the loader, so a linear row holding one
  // without data rows keeps a known constant (0) and stays linear.
  const std::vector<int> root{EP_PUSH_VAR, 0, EP_PUSH_NUM, -6, EP_LSQ, 0, 0, EP_PLUS};
  ASSERT_EQ(load(obj, {root}, 1, {}, "L"), 0);
  int linearity = -1;
  EXPECT_EQ(KXgetModelIntParameter(model, KX_IPARAM_NLP_LINEARITY, &linearity), 0);
  EXPECT_EQ(linearity, 1);
  double v = 0.0, x = 1.5;
  EXPECT_EQ(KXexecuteInstruct(model, 1, 1, 0, 0, 0, 0, &x, nullptr, nullptr, &v, nullptr, nullptr,
                              nullptr),
            0);
  EXPECT_DOUBLE_EQ(v, 1.5);
}

TEST_F(InstructExtract, SymbolicPassGivesConstantLinearAndQuadraticParts) {
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_QUADCHK, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  // (x0 + 2)(x1 - 3) / 2 - x2 = x0 x1 / 2 - 1.5 x0 + x1 - x2 - 3.
  const std::vector<int> obj{EP_PUSH_VAR, 0};
  const std::vector<int> row{EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_PLUS, EP_PUSH_VAR, 1, EP_PUSH_NUM,
                             1, EP_MINUS, EP_MULTIPLY, EP_PUSH_NUM, 0, EP_DIVIDE, EP_PUSH_VAR, 2,
                             EP_MINUS};
  ASSERT_EQ(load(obj, {row}, 3, {2.0, 3.0}, "L"), 0);
  InstructionList *il = model->pInstructList;
  ASSERT_EQ(inl_alloc_lp_part_work(il, 3), 0);
  double c = 0.0;
  ASSERT_EQ(KXexecuteInstruct(model, EV_MODE_SYMBOLIC, 1, 0, 0, 0, 0, il->pVars->padStart, nullptr,
                              nullptr, &c, nullptr, nullptr, nullptr),
            0);
  // The product of two linear forms is nonlinear: the constant term stays in the
  // quadratic-term list, and the value output holds 0.
  EXPECT_EQ(c, 0.0);
  std::vector<std::pair<int, int>> nodes;  // (variable, mark), decreasing variables
  for (int n = il->evVarListHead.pData[0]; n >= 0; n = il->evNodeNext.pData[n])
    nodes.emplace_back(il->evNodeVar.pData[n], il->evNodeAux.pData[n]);
  EXPECT_EQ(nodes, (std::vector<std::pair<int, int>>{{2, 0}, {1, 1}, {0, 1}}));
  std::vector<std::tuple<int, int, double>> terms;
  for (int r = il->evLevelLink.pData[0]; r >= 0; r = il->evNodeNext.pData[r])
    for (int p = il->evNodeAux.pData[r]; p >= 0; p = il->evNodeNext.pData[p])
      terms.emplace_back(il->evNodeVar.pData[r], il->evNodeVar.pData[p], il->evNodeCoef.pData[p]);
  EXPECT_EQ(terms, (std::vector<std::tuple<int, int, double>>{
                       {0, 1, 0.5}, {-1, 2, -1.0}, {-1, 1, 1.0}, {-1, 0, -1.5}, {-1, -1, -3.0}}));
  ev_free_node_list(il->evVarListHead.pData[0], &il->nFreeHead, il->evNodeNext.pData);
  ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
  inl_free_lp_part_work(model);
  // The loaded quadratic form: 0.5 x0 x1 as one term of row 0 and the linear terms in
  // the matrix, right-hand side 3.
  int nq = 0;
  ASSERT_EQ(KXgetInfo(model, KX_IINFO_NUM_QC_NONZ, &nq), 0);
  EXPECT_EQ(nq, 1);
  double b = 0.0;
  ASSERT_EQ(KXgetLPData(model, nullptr, nullptr, nullptr, &b, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(b, 3.0);
}

}  // namespace
