// The evaluator's machinery seen from inside: the reverse-mode tape, the symbolic pass's
// lists and linearity classes, the node pool and its merges, the quadratic check and
// its cache, and the evaluation callbacks with their installation.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/evaluator.h"
#include "nlp/eval/taylor.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::num;
using evaltest::var;
using evaltest::Words;

class EvalUnit : public evaltest::EvalModel {
 protected:
  InstructionList *il() { return model->pInstructList; }
  // A list of (variable, coefficient, mark) nodes from the pool.
  int list(std::vector<std::tuple<int, double, int>> nodes) {
    // Chains nodes in the order given. A node is a number that indexes the parallel evNode arrays,
    // and -1 is the empty list. The end of the chain relies on ev_take_node leaving -1 as the new
    // node's next link. The merge tests below list variables in descending order.
    int head = -1, tail = -1;
    for (const auto &n : nodes) {
      int k = -1;
      EXPECT_EQ(ev_take_node(il(), std::get<0>(n), std::get<1>(n), std::get<2>(n), &k), 0);
      if (tail < 0)
        head = k;
      else
        il()->evNodeNext.pData[tail] = k;
      tail = k;
    }
    return head;
  }
  std::vector<std::tuple<int, double, int>> nodes(int head) {
    std::vector<std::tuple<int, double, int>> out;
    for (int k = head; k >= 0; k = il()->evNodeNext.pData[k])
      out.emplace_back(il()->evNodeVar.pData[k], il()->evNodeCoef.pData[k], il()->evNodeAux.pData[k]);
    return out;
  }
  // Free nodes are chained through the same next array as the lists, so a node lost by a merge
  // shows up as a lower count.
  int free_count() {
    int n = 0;
    for (int k = il()->nFreeHead; k >= 0; k = il()->evNodeNext.pData[k]) ++n;
    return n;
  }
};

TEST_F(EvalUnit, TapeOfAProductAndItsSweep) {
  // f = (x0 + x1) * x0 at (0.7, 0.3).
  ASSERT_EQ(load(cat({var(0), var(1), {EP_PLUS}, var(0), {EP_MULTIPLY}}), {}, 2), 0);
  const std::vector<double> x{0.7, 0.3};
  EXPECT_DOUBLE_EQ(value(0, 0, x), 0.7);
  const std::vector<double> g = reverse(0, 0, x, 2);
  EXPECT_DOUBLE_EQ(g[0], 1.7);
  EXPECT_DOUBLE_EQ(g[1], 0.7);
  // Two records, one for each operator, each closed by an entry holding its length 2. The sum has
  // partial 1 in x0 and in x1. The product has partial x0 = 0.7 in the sum, where -1 marks an
  // earlier result and not a variable, and x0 + x1 = 1 in x0. Sweeping back gives g0 = 1 + 0.7 * 1
  // = 1.7 and g1 = 0.7 * 1 = 0.7.
  const std::vector<std::pair<double, int>> tape{{1.0, 0}, {1.0, 1}, {0.0, 2},
                                                 {0.7, -1}, {1.0, 0}, {0.0, 2}};
  for (size_t k = 0; k < tape.size(); ++k) {
    EXPECT_DOUBLE_EQ(il()->evDerivStack.pData[k], tape[k].first) << k;
    EXPECT_EQ(il()->evVarListHead.pData[k], tape[k].second) << k;
  }
  EXPECT_EQ(forward(0, 0, x, 2), g);
}

TEST_F(EvalUnit, OnePushedVariableHasTheUnitGradient) {
  ASSERT_EQ(load(var(2), {}, 3), 0);
  EXPECT_EQ(reverse(0, 0, {0.1, 0.2, 0.3}, 3), (std::vector<double>{0.0, 0.0, 1.0}));
  EXPECT_EQ(forward(0, 0, {0.1, 0.2, 0.3}, 3), (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST_F(EvalUnit, TapeAppendsAndRefusals) {
  ASSERT_EQ(load(var(0), {}, 1), 0);
  WorkArray<double> d{};
  ASSERT_EQ(inl_alloc_work(&d, 4), 0);
  // Writing at index k may grow the array: 0 to 3 fit the initial capacity of 4, while index 4
  // does not and takes it to 8, where 5 fits as well.
  for (int k = 0; k <= 5; ++k) ASSERT_EQ(der_set_double(&d, k, k), 0);
  EXPECT_EQ(d.nCap, 8);
  inl_free_work(&d);
  int counter = 4;
  EXPECT_EQ(der_tape_push(model, 3, 0, &counter, 1.0, 1.0), KXERR_INTERNAL_ERROR);
  // A refused push must not move the tape position.
  EXPECT_EQ(counter, 4);
}

TEST_F(EvalUnit, SymbolicPassLeavesTheLinearFormAndTheClass) {
  // x3 + 5.
  const Words f = cat({var(3), num(0), {EP_PLUS}});
  ASSERT_EQ(load(f, {}, 4, {5.0}), 0);
  // The same linear function gets a different class through the parameter alone: EV_CLASS_LINEAR
  // with the check off, EV_CLASS_NOT_QUADRATIC with it on. The constant and the list are the same
  // both times.
  for (const int check : {0, 1}) {
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_QUADCHK, check), 0);
    double c = 0.0;
    ASSERT_EQ(KXexecuteInstruct(model, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, &c, nullptr,
                                nullptr, nullptr),
              0);
    EXPECT_EQ(c, 5.0);
    const int head = il()->evVarListHead.pData[0];
    EXPECT_EQ(nodes(head), (std::vector<std::tuple<int, double, int>>{{3, 1.0, 0}}));
    EXPECT_EQ(ev_function_class(il()->pEvalWork, 0, 0), check ? EV_CLASS_NOT_QUADRATIC : EV_CLASS_LINEAR);
    // The test has to return the list that the pass left behind. Without the reset to -1 the head
    // would go on naming nodes that the pool may hand out again.
    ev_free_node_list(head, &il()->nFreeHead, il()->evNodeNext.pData);
    il()->evVarListHead.pData[0] = -1;
  }
}

TEST_F(EvalUnit, ListMergesAndPoolGrowth) {
  ASSERT_EQ(load(var(0), {}, 1), 0);
  // The merge flag: with 0 the coefficients of a shared unmarked variable are added, with 1 the
  // whole result is marked 1.
  int zero = 0, one = 1, r = -1;
  const int before = free_count();
  // x5 cancels, 2 - 2 = 0, and drops out; x3 and x1 follow in descending order.
  int a = list({{5, 2.0, 0}, {1, 1.0, 0}}), b = list({{5, -2.0, 0}, {3, 4.0, 0}});
  ASSERT_EQ(ev_merge_var_lists(&zero, &a, &b, &r, il()), 0);
  EXPECT_EQ(nodes(r), (std::vector<std::tuple<int, double, int>>{{3, 4.0, 0}, {1, 1.0, 0}}));
  EXPECT_EQ(free_count(), before - 2);  // both x5 nodes went back
  // Freeing r is enough: a merge uses up the nodes of both arguments, so a and b are not freed on
  // their own.
  ev_free_node_list(r, &il()->nFreeHead, il()->evNodeNext.pData);

  // One side carries mark 1, so the coefficients are not added to 4: the result is a marked entry
  // with coefficient 1.
  a = list({{2, 3.0, 0}});
  b = list({{2, 1.0, 1}});
  ASSERT_EQ(ev_merge_var_lists(&zero, &a, &b, &r, il()), 0);
  EXPECT_EQ(nodes(r), (std::vector<std::tuple<int, double, int>>{{2, 1.0, 1}}));
  ev_free_node_list(r, &il()->nFreeHead, il()->evNodeNext.pData);

  a = list({{4, 2.0, 0}, {2, 3.0, 0}});
  b = list({{2, 5.0, 0}, {0, 7.0, 0}});
  // Under flag 1 the shared x2 gets coefficient 1 and not 8, while the unshared x4 and x0 keep 2
  // and 7.
  ASSERT_EQ(ev_merge_var_lists(&one, &a, &b, &r, il()), 0);
  EXPECT_EQ(nodes(r), (std::vector<std::tuple<int, double, int>>{{4, 2.0, 1}, {2, 1.0, 1}, {0, 7.0, 1}}));
  ev_free_node_list(r, &il()->nFreeHead, il()->evNodeNext.pData);

  a = -1;
  b = list({{1, 2.0, 0}});
  // Merging with an empty list hands back the other list itself, with the same head, so r and b
  // now name the same nodes and one call frees them.
  const int bHead = b;
  ASSERT_EQ(ev_merge_var_lists(&zero, &a, &b, &r, il()), 0);
  EXPECT_EQ(r, bHead);
  int bad = -3;
  EXPECT_EQ(ev_merge_var_lists(&zero, &bad, &b, &r, il()), 1);
  ev_free_node_list(r, &il()->nFreeHead, il()->evNodeNext.pData);

  // An empty free list doubles the pool and hands out its first new node.
  const int cap = il()->evNodeNext.nCap;
  // Cuts off the remaining free nodes to force growth at the next request. free_count can no
  // longer be compared with before, so this step comes last.
  il()->nFreeHead = -1;
  int k = -1;
  ASSERT_EQ(ev_take_node(il(), 0, 1.0, 0, &k), 0);
  EXPECT_EQ(il()->evNodeNext.nCap, 2 * cap);
  EXPECT_EQ(k, cap);
}

TEST_F(EvalUnit, QuadraticTermsOfASumAndLevelRoom) {
  ASSERT_EQ(load(var(0), {}, 3), 0);
  // x1 * x2 as the product forms it, plus 3 x1 + 5.
  int q = -1;
  const int x1 = list({{1, 1.0, 0}}), x2 = list({{2, 1.0, 0}});
  ASSERT_EQ(ev_quad_product(x1, x2, 0.0, 0.0, &q, il()), 0);
  int qb = -1;
  const int lin = list({{1, 3.0, 0}});
  ASSERT_EQ(ev_add_quadratic_terms(EV_WORK_SYMBOLIC, 1, 1, &q, &qb, -1, lin, 0.0, 5.0, il()), 0);
  std::vector<std::tuple<int, int, double>> terms;
  // A quadratic form is a list of lists: an outer node holds the first variable and, in evNodeAux,
  // the head of an inner list of second variables with coefficients. Variable -1 means no
  // variable, so 3 x1 is stored as (-1, 1, 3) and the constant as (-1, -1, 5). In a linear list
  // evNodeAux holds the mark instead.
  for (int r = q; r >= 0; r = il()->evNodeNext.pData[r])
    for (int p = il()->evNodeAux.pData[r]; p >= 0; p = il()->evNodeNext.pData[p])
      terms.emplace_back(il()->evNodeVar.pData[r], il()->evNodeVar.pData[p], il()->evNodeCoef.pData[p]);
  EXPECT_EQ(terms, (std::vector<std::tuple<int, int, double>>{{1, 2, 1.0}, {-1, 1, 3.0}, {-1, -1, 5.0}}));

  EvalCall c{};
  c.il = il();
  c.work = EV_WORK_VALUE;
  ASSERT_EQ(inl_alloc_work(&il()->evValueStack, 100), 0);
  // Two entries above top have to fit: 97 + 2 = 99 is the last index of a stack of 100, so nothing
  // grows, while 98 + 2 = 100 is outside and doubles it.
  c.top = 97;
  ASSERT_EQ(ev_reserve_level(c), 0);
  EXPECT_EQ(il()->evValueStack.nCap, 100);
  c.top = 98;
  ASSERT_EQ(ev_reserve_level(c), 0);
  EXPECT_EQ(il()->evValueStack.nCap, 200);
}

TEST_F(EvalUnit, OperatorCodesAreRecordedOnceAndTheSetGrows) {
  ASSERT_EQ(load(var(0), {}, 1), 0);
  // The model's array is released and replaced by one with room for two codes, so the third
  // distinct code has to enlarge it. Capacity and count must be set to match the new array.
  mem_free(&model->paiOpCodes);
  ASSERT_EQ(mem_calloc_ints(&model->paiOpCodes, 2, MEM_HERE), 0);
  model->nOpCodeCap = 2;
  model->nOpCodeCount = 0;
  for (const int code : {1003, 1003, 1030, 1019, 1030}) ev_note_opcode(model, code);
  ASSERT_EQ(model->nOpCodeCount, 3);
  EXPECT_EQ(std::vector<int>(model->paiOpCodes, model->paiOpCodes + 3), (std::vector<int>{1003, 1030, 1019}));
  EXPECT_EQ(model->nOpCodeCap, 4);
}

TEST_F(EvalUnit, QuadraticCheckCachesTheHessian) {
  // x0^2 + 3 x0 x1: class 2, second-order entries 2, 3, 0 at positions 4, 5, 6.
  const Words f = cat({var(0), var(0), {EP_MULTIPLY}, num(0), var(0), {EP_MULTIPLY}, var(1),
                       {EP_MULTIPLY}, {EP_PLUS}});
  ASSERT_EQ(load(f, {}, 2, {3.0}), 0);
  const std::vector<double> x{0.4, -0.2};
  ASSERT_EQ(run_taylor(0, 0, 2, x), 0);
  const EvalWorkspace *ws = il()->pEvalWork;
  EXPECT_EQ(ev_function_class(ws, 0, 0), EV_CLASS_QUADRATIC);
  const double *out = ws->evTaylorOut.padData;
  // With two variables the value has position 1, the partials 2 and 3, and the second derivatives
  // follow as x0x0, x0x1, x1x1. On the quadratic path the value and gradient entries are 0, so
  // they cannot be read from here.
  EXPECT_EQ(std::vector<double>(out, out + 7), (std::vector<double>{0, 0, 0, 0, 2, 3, 0}));
  // A second request takes the cache: the program is not run (it would fail now).
  int &word = il()->pObjectives->paiCode[0];
  const int kept = word;
  word = 999;
  ASSERT_EQ(run_taylor(0, 0, 2, x), 0);
  EXPECT_EQ(std::vector<double>(out, out + 7), (std::vector<double>{0, 0, 0, 0, 2, 3, 0}));
  word = kept;
}

TEST_F(EvalUnit, ANonQuadraticFunctionIsInterpreted) {
  // x0 + x1 / x0 at (2, 3): d2/dx0^2 = 2 x1 / x0^3, d2/dx0dx1 = -1 / x0^2, d2/dx1^2 = 0.
  ASSERT_EQ(load(cat({var(0), var(1), var(0), {EP_DIVIDE}, {EP_PLUS}}), {}, 2), 0);
  const std::vector<double> x{2.0, 3.0};
  ASSERT_EQ(run_taylor(0, 0, 2, x), 0);
  const EvalWorkspace *ws = il()->pEvalWork;
  EXPECT_EQ(ev_function_class(ws, 0, 0), EV_CLASS_NOT_QUADRATIC);
  const double *out = ws->evTaylorOut.padData;
  // Here the value and gradient entries are filled too: 2 + 3/2 = 3.5, then 1 - 3/4 and 1/2,
  // before the second derivatives.
  EXPECT_DOUBLE_EQ(out[1], 3.5);
  EXPECT_DOUBLE_EQ(out[2], 1.0 - 3.0 / 4.0);
  EXPECT_DOUBLE_EQ(out[3], 0.5);
  EXPECT_DOUBLE_EQ(out[4], 6.0 / 8.0);
  EXPECT_DOUBLE_EQ(out[5], -0.25);
  EXPECT_DOUBLE_EQ(out[6], 0.0);
}

TEST_F(EvalUnit, HessianCallbackMultipliesTheDirection) {
  // x0^2 x1 at (1, 2) along (1, 0): (2 x1, 2 x0) = (4, 2).
  ASSERT_EQ(load(cat({var(0), {EP_SQR}, var(1), {EP_MULTIPLY}}), {}, 2), 0);
  std::vector<double> x{1.0, 2.0}, dir{0.0, 0.0}, out{-1.0, -1.0};
  int vars[2] = {0, 1};
  // A zero direction: zeros, no evaluation, the counter still grows.
  const int before = il()->nHesEvals;
  ASSERT_EQ(ev_hessian_callback(model, nullptr, -1, x.data(), dir.data(), nullptr, nullptr, 1, 2,
                                vars, out.data()),
            0);
  EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(il()->nHesEvals, before + 3);
  // -2 is neither the objective, which is -1, nor a row: no function's pattern has been taken up
  // yet.
  EXPECT_EQ(il()->pEvalWork->nPatternOwner, -2);
  dir = {1.0, 0.0};
  ASSERT_EQ(ev_hessian_callback(model, nullptr, -1, x.data(), dir.data(), nullptr, nullptr, 1, 2,
                                vars, out.data()),
            0);
  EXPECT_EQ(out, (std::vector<double>{4.0, 2.0}));
}

int stop_callback(KXmodel, int, void *) { return 1; }

TEST_F(EvalUnit, GradientCallbackMethodsAgree) {
  // Objective x0 x1 + 2 x2; rows exp-free: x0 / x1 + 1e31 x2, x2^2 - x0, x1 + 3 x0 (linear).
  const Words obj = cat({var(0), var(1), {EP_MULTIPLY}, num(0), var(2), {EP_MULTIPLY}, {EP_PLUS}});
  const std::vector<Words> rows{
      cat({var(0), var(1), {EP_DIVIDE}, num(1), var(2), {EP_MULTIPLY}, {EP_PLUS}}),
      cat({var(2), {EP_SQR}, var(0), {EP_MINUS}}), cat({var(1), num(2), var(0), {EP_MULTIPLY}, {EP_PLUS}})};
  ASSERT_EQ(load(obj, rows, 3, {2.0, 1e31, 3.0}), 0);
  std::vector<double> x{0.3, -1.4, 0.8}, lo{-10, -10, -10}, up{10, 10, 10};
  int vars[3] = {0, 1, 2};
  // Sets the derivative method, fills g with -5 so that an entry left unwritten shows, and asks
  // for the gradient at x; row -1 is the objective.
  auto grad = [&](int method, int row, std::vector<double> *g) {
    EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTODERIV, method), 0);
    g->assign(3, -5.0);
    return ev_gradcalc_callback(model, nullptr, row, x.data(), lo.data(), up.data(), 1, 3, vars,
                                g->data());
  };
  for (int row = -1; row < 3; ++row) {
    std::vector<double> g1, g2, g3;
    ASSERT_EQ(grad(1, row, &g1), 0) << row;
    ASSERT_EQ(grad(2, row, &g2), 0) << row;
    ASSERT_EQ(grad(3, row, &g3), 0) << row;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(g2[j], g1[j], 1e-12 * (1 + std::fabs(g1[j]))) << row << " " << j;
      EXPECT_NEAR(g3[j], g1[j], 1e-12 * (1 + std::fabs(g1[j]))) << row << " " << j;
    }
    if (row == 0) {
      // The partial is 1e31, beyond the infinity mark of 1e30, so the callback reports a value cut
      // to just under that mark.
      EXPECT_EQ(g1[2], 9.99999000001e29);
    }
  }
  // A fixed column gives 0 in every method.
  lo[1] = up[1] = 2.0;
  for (int method = 1; method <= 3; ++method) {
    std::vector<double> g;
    ASSERT_EQ(grad(method, -1, &g), 0);
    EXPECT_EQ(g[1], 0.0) << method;
    EXPECT_NE(g[0], 0.0) << method;
  }
  // AUTODERIV 0 removes the routine; the routine itself then refuses.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTODERIV, 0), 0);
  // Setting the parameter also installs or removes the callback pointer in the model, as the
  // checks further down show for both routines.
  EXPECT_EQ(model->pfGradcalc, nullptr);
  std::vector<double> g(3, 0.0);
  EXPECT_EQ(ev_gradcalc_callback(model, nullptr, -1, x.data(), lo.data(), up.data(), 1, 3, vars,
                                 g.data()),
            KXERR_INTERNAL_ERROR);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTODERIV, 4), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTOHESS, 2), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_QUADCHK, -1), KXERR_PARAMETER_OUT_OF_RANGE);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTOHESS, 1), 0);
  EXPECT_EQ(model->pfHessdc, reinterpret_cast<KXmdlAnyFn>(&ev_hessian_callback));
  // A method has to be back in place before the interrupt checks: with AUTODERIV at 0 the gradient
  // routine would return KXERR_INTERNAL_ERROR instead.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTODERIV, 2), 0);
  EXPECT_EQ(model->pfGradcalc, reinterpret_cast<KXmdlAnyFn>(&ev_gradcalc_callback));

  // A progress routine that stops: 2023, nothing counted.
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(model, stop_callback, nullptr), 0);
  const int f = il()->nFunEvals, d = il()->nDevEvals;
  double v = 0.0;
  EXPECT_EQ(ev_funcalc_callback(model, nullptr, -1, x.data(), 0, 0.0, &v, nullptr), KXERR_USER_INTERRUPT);
  EXPECT_EQ(ev_gradcalc_callback(model, nullptr, -1, x.data(), lo.data(), up.data(), 1, 3, vars,
                                 g.data()),
            KXERR_USER_INTERRUPT);
  EXPECT_EQ(il()->nFunEvals, f);
  EXPECT_EQ(il()->nDevEvals, d);
  EXPECT_EQ(model->nLastError, KXERR_USER_INTERRUPT);
}

TEST_F(EvalUnit, FunctionCallback) {
  ASSERT_EQ(load(cat({var(0), var(1), {EP_MULTIPLY}}), {cat({var(0), var(1), {EP_MINUS}})}, 2), 0);
  std::vector<double> x{3.0, 0.5};
  double v = 0.0;
  ASSERT_EQ(ev_funcalc_callback(model, nullptr, -1, x.data(), 0, 0.0, &v, nullptr), 0);
  EXPECT_EQ(v, 1.5);
  ASSERT_EQ(ev_funcalc_callback(model, nullptr, 0, x.data(), 0, 0.0, &v, nullptr), 0);
  EXPECT_EQ(v, 2.5);
  // Index 1 is past the single row: the call succeeds and writes 0, and the 4 proves that v really
  // is written.
  v = 4.0;
  ASSERT_EQ(ev_funcalc_callback(model, nullptr, 1, x.data(), 0, 0.0, &v, nullptr), 0);
  EXPECT_EQ(v, 0.0);
}

TEST_F(EvalUnit, FailuresAndSpecialValues) {
  // Rows: x0 / (x1 x2), (x0 x1) / (x1 x2), x0 + 1e30, x0 - x1.
  const std::vector<Words> rows{cat({var(0), var(1), var(2), {EP_MULTIPLY}, {EP_DIVIDE}}),
                                cat({var(0), var(1), {EP_MULTIPLY}, var(1), var(2), {EP_MULTIPLY},
                                     {EP_DIVIDE}}),
                                cat({var(0), num(-3), {EP_PLUS}}), cat({var(0), var(1), {EP_MINUS}})};
  ASSERT_EQ(load(var(0), rows, 3), 0);
  int rc = -1;
  // Division by zero gives infinity with the numerator's sign and no error: 2 / 0 is 1e30 and -2 /
  // 0 is -1e30.
  EXPECT_EQ(value(1, 0, {2.0, 0.0, 1.0}, &rc), 1e30);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(value(1, 0, {-2.0, 0.0, 1.0}, &rc), -1e30);
  EXPECT_EQ(rc, 0);
  // x0 * x1 and x1 * x2 are both 0 here, and 0 / 0 still gives 1e30 with return code 0.
  EXPECT_EQ(value(1, 1, {2.0, 0.0, 1.0}, &rc), 1e30);
  EXPECT_EQ(rc, 0);
  // 1 + 1e30 rounds to 1e30 itself, so merely reaching the limit is a fault for this sum, whereas
  // the interval of the same row succeeds.
  value(1, 2, {1.0, 1.0, 1.0}, &rc);
  EXPECT_EQ(rc, EV_DOMAIN_FAULT);
  const std::vector<double> lo{0, 0, 0}, up{1, 1, 1}, x{0.5, 0.5, 0.5};
  double il0 = 0.0, iu0 = 0.0;
  EXPECT_EQ(KXexecuteInstruct(model, 3, 1, 2, 0, 0, 0, nullptr, lo.data(), up.data(), nullptr,
                              nullptr, &il0, &iu0),
            0);
  EXPECT_GE(iu0, 1e30);

  // Outputs stay untouched on refusals.
  double v = -7.0, d = -7.0;
  // These calls share v and d, which start at -7 and are compared at the end, so a refusal that
  // wrote to an output would be noticed.
  auto call = [&](int mode, int index, int deriv, int first, int last, const double *px) {
    return KXexecuteInstruct(model, mode, 1, index, deriv, first, last, px, nullptr, nullptr, &v,
                             &d, nullptr, nullptr);
  };
  // The row x0 - x1 takes five words: push, column, push, column, operator. Index -1 evaluates an
  // explicit word range whose end is exclusive: the first call gets no words, and the second lacks
  // the operator and ends with two values on the stack.
  const int begin = il()->pRows->paiBegin[3];
  EXPECT_EQ(call(1, -1, 0, begin, begin, x.data()), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  EXPECT_EQ(call(1, -1, 0, begin, begin + 4, x.data()), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  EXPECT_EQ(call(2, 3, 3, 0, 0, x.data()), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(call(-2, 3, 3, 0, 0, x.data()), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXexecuteInstruct(model, 1, 1, 3, 0, 0, 0, x.data(), nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXexecuteInstruct(model, -2, 1, 3, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(call(1, il()->pRows->nCap, 0, 0, 0, x.data()), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(call(1, -2, 0, 0, 0, x.data()), KXERR_ERROR_IN_INPUT);
  // A number word -9 and an operand word that is no operator.
  int *code = il()->pRows->paiCode;
  // The loaded program is altered in place, and the words are put back between the checks, so that
  // one fault is tested at a time.
  const int kept = code[begin + 1];
  code[begin] = EP_PUSH_NUM;
  code[begin + 1] = -9;
  EXPECT_EQ(call(1, 3, 0, 0, 0, x.data()), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  code[begin] = EP_PUSH_VAR;
  code[begin + 1] = kept;
  code[begin + 4] = 1099;
  EXPECT_EQ(call(1, 3, 0, 0, 0, x.data()), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  code[begin + 4] = EP_MINUS;
  EXPECT_EQ(v, -7.0);
  EXPECT_EQ(d, -7.0);

  // This model is given no program. It does not belong to the fixture, so the test deletes it
  // itself.
  KXmodel bare = KXcreateModel(env, &rc);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(KXexecuteInstruct(bare, 1, 0, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            KXERR_INSTRUCTION_LIST_NOT_LOADED);
  KXdeleteModel(&bare);
}

}  // namespace
