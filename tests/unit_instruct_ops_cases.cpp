// The operators' special cases through KXexecuteInstruct: domain faults and their
// substitute values, the tolerances and slopes of the comparisons, IF with a faulty
// branch, the present value, the vector and lookup tables, the user routine and its
// differences, the random step, the discrete inverses, and the symbolic pass of the
// aggregates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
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
using evaltest::op;
using evaltest::var;
using evaltest::Words;
using Point = std::vector<double>;

class OpsCases : public evaltest::EvalModel {
 protected:
  InstructionList *il() { return model->pInstructList; }
  // Loads the rows over n variables (objective x0 * x1) with a fresh model.
  void fresh(const std::vector<Words> &rows, int n, const std::vector<double> &numbers = {}) {
    ASSERT_NO_FATAL_FAILURE(fresh_model());
    ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, n, numbers, -1e3, 1e3), 0);
  }
  double forward1(int row, const Point &x, int j, int *rc = nullptr) {
    return forward_partial(1, row, x, j, rc);
  }
  // The symbolic pass of a row: its constant, its (variable, coefficient, mark) nodes
  // and the pass's status; the lists go back to the pool.
  int symbolic(int row, double *constant, std::vector<std::tuple<int, double, int>> *out) {
    const int rc = KXexecuteInstruct(model, 0, 1, row, 0, 0, 0, nullptr, nullptr, nullptr, constant,
                                     nullptr, nullptr, nullptr);
    if (rc) return rc;
    int &head = il()->evVarListHead.pData[0];
    out->clear();
    for (int k = head; k >= 0; k = il()->evNodeNext.pData[k])
      out->emplace_back(il()->evNodeVar.pData[k], il()->evNodeCoef.pData[k], il()->evNodeAux.pData[k]);
    ev_free_node_list(head, &il()->nFreeHead, il()->evNodeNext.pData);
    head = -1;
    ev_free_stack_lists(&il()->evLevelLink, 0, &il()->nFreeHead, &il()->evNodeNext, &il()->evNodeAux);
    return 0;
  }
};

TEST_F(OpsCases, DomainFaultsAndSubstituteValues) {
  struct Case {
    Words code;
    Point x;
    double value;
    int status;
  };
  const double big = 1.7976931348623157e308;
  const std::vector<Case> cases{
      {cat({var(0), op(EP_SQRT)}), {-4, 0}, 1e30, 11},
      {cat({var(0), op(EP_SQRT)}), {0, 0}, 0.0, 0},
      {cat({var(0), op(EP_LOG)}), {0, 0}, -1e30, 0},
      {cat({var(0), op(EP_LN)}), {0, 0}, -1e30, 0},
      {cat({var(0), op(EP_LOG)}), {-1, 0}, 1e30, 11},
      {cat({var(0), op(EP_LNX)}), {0, 0}, 0.0, 0},
      {cat({var(0), op(EP_LOGX)}), {-2, 0}, 1e30, 11},
      {cat({var(0), op(EP_EXP)}), {709, 0}, std::exp(709.0), 0},
      {cat({var(0), op(EP_EXP)}), {710, 0}, big, 11},
      {cat({var(0), var(1), op(EP_POWER)}), {0, 0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_POWER)}), {0, -1}, 1e30, 11},
      {cat({var(0), var(1), op(EP_POWER)}), {-8, 1.0 / 3.0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_POWER)}), {-2, 3}, -8.0, 0},
      {cat({var(0), var(1), op(EP_POWER)}), {2, 10}, 1024.0, 0},
      {cat({var(0), var(1), op(EP_POWER)}), {0.5, 2000}, 0.0, 0},
      {cat({var(0), var(1), op(EP_POWER)}), {10, 400}, 1e30, 11},
      {cat({var(0), var(1), op(EP_ATAN2)}), {0, 0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_ATAN2)}), {-1, 0}, 3.141592653589793, 0},
      {cat({var(0), op(EP_ASIN)}), {1.0000001, 0}, 1e30, 11},
      {cat({var(0), op(EP_ASIN)}), {1, 0}, std::asin(1.0), 0},
      {cat({var(0), op(EP_ACOS)}), {2, 0}, 1e30, 11},
      {cat({var(0), op(EP_ACOSH)}), {0.5, 0}, 1e30, 11},
      {cat({var(0), op(EP_ATANH)}), {1.5, 0}, 1e30, 11},
      {cat({var(0), op(EP_ATANH)}), {1, 0}, std::numeric_limits<double>::infinity(), 0},
      {cat({var(0), var(1), op(EP_LOGB)}), {8, 2}, 3.0, 0},
      {cat({var(0), var(1), op(EP_LOGB)}), {5, 1}, 1e30, 11},
      {cat({var(0), var(1), op(EP_XEXPNAX)}), {1, 0}, 0.0, 0},
      {cat({var(0), op(EP_LGM)}), {1e-9, 0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_MOD)}), {5, 0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_WRAP)}), {5, 0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_MOD)}), {-7, 3}, -1.0, 0},
      {cat({var(0), var(1), op(EP_MOD)}), {7, -3}, 1.0, 0},
      {cat({var(0), var(1), op(EP_WRAP)}), {5, 5}, 5.0, 0},
      {cat({var(0), var(1), op(EP_WRAP)}), {6, 5}, 1.0, 0},
      {cat({var(0), op(EP_FLOOR)}), {-1.5, 0}, -1.0, 0},
      {cat({var(0), op(EP_FLOOR)}), {2.9999999999999996, 0}, 3.0, 0},
      {cat({var(0), op(EP_INT)}), {-2, 0}, -3.0, 0},
      {cat({var(0), op(EP_INT)}), {-1.5, 0}, -2.0, 0},
      {cat({var(0), var(1), op(EP_TRUNC)}), {3.14159, 2}, 3.14, 0},
      {cat({var(0), var(1), op(EP_TRUNC)}), {1234, -2}, 1200.0, 0},
      {cat({var(0), var(1), op(EP_ROUND)}), {1.005, 2}, 1.01, 0},
      {cat({var(0), op(EP_SIGN)}), {0, 0}, 0.0, 0},
      // The angle lies in (-pi, pi]: a second operand of negative zero, given or made by
      // a negation, is on the negative first axis as well; the origin is a fault with
      // zeros of either sign.
      {cat({var(0), var(1), op(EP_ATAN2)}), {-1, -0.0}, 3.141592653589793, 0},
      {cat({var(0), var(1), op(EP_NEGATE), op(EP_ATAN2)}), {-2, 0}, 3.141592653589793, 0},
      {cat({var(0), var(1), op(EP_ATAN2)}), {-0.0, -0.0}, 1e30, 11},
      {cat({var(0), var(1), op(EP_ATAN2)}), {-0.0, -1}, -std::asin(1.0), 0},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) rows.push_back(c.code);
  fresh(rows, 2);
  for (size_t r = 0; r < cases.size(); ++r) {
    SCOPED_TRACE(r);
    int rc = -1;
    const double v = value(1, static_cast<int>(r), cases[r].x, &rc);
    EXPECT_EQ(rc, cases[r].status);
    if (std::isinf(cases[r].value))
      EXPECT_EQ(v, cases[r].value);
    else
      EXPECT_NEAR(v, cases[r].value, 1e-15 * (1.0 + std::fabs(cases[r].value)));
  }
  // Slopes at the edges of the domains.
  EXPECT_EQ(forward1(1, {0, 0}, 0), 1e15);   // sqrt at 0
  EXPECT_EQ(forward1(2, {0, 0}, 0), 1e15);   // log at 0
  EXPECT_EQ(forward1(19, {1, 0}, 0), 1e30);  // asin at 1
  EXPECT_EQ(forward1(20, {2, 0}, 0), -1e30); // acos outside: -H
  double g = 0.0;
  int rc = 0;
  g = forward1(17, {0, 1}, 0, &rc);  // atan2 of (0, 1): pi / 2, partials -1 and 0
  EXPECT_EQ(rc, 0);
  EXPECT_DOUBLE_EQ(g, -1.0);
  EXPECT_EQ(forward1(17, {0, 1}, 1), 0.0);
  // x0^2 at 0: value 0, slope 0 (exponent above 1); x0^0.5 at 0: the slope eps^0.5 / eps.
  fresh({cat({var(0), var(1), op(EP_POWER)})}, 2);
  EXPECT_EQ(forward1(0, {0, 2}, 0), 0.0);
  EXPECT_DOUBLE_EQ(forward1(0, {0, 0.5}, 0), std::sqrt(5e-15) / 5e-15);
  // lgm(3 x0) by x0 at 1 is 3 digamma(3); forward and reverse agree.
  fresh({cat({num(0), var(0), op(EP_MULTIPLY), op(EP_LGM)})}, 2, {3.0});
  const double digamma3 = 1.5 - 0.5772156649015329;
  EXPECT_NEAR(forward1(0, {1, 0}, 0), 3 * digamma3, 1e-9);
  EXPECT_NEAR(reverse(1, 0, {1, 0}, 2)[0], 3 * digamma3, 1e-9);
}

TEST_F(OpsCases, ConstantDomainFaultsEndTheSymbolicPass) {
  // A load runs the symbolic pass: a constant sqrt(-1) or exp(710) fails it.
  for (const Words &row : {cat({num(0), op(EP_SQRT), var(0), op(EP_PLUS)}),
                           cat({num(1), op(EP_EXP), var(0), op(EP_PLUS)}),
                           cat({num(2), op(EP_ASIN), var(0), op(EP_PLUS)})}) {
    ASSERT_NO_FATAL_FAILURE(fresh_model());
    EXPECT_NE(load(cat({var(0), var(1), op(EP_MULTIPLY)}), {row}, 2, {-1.0, 710.0, 2.0}), 0);
  }
}

TEST_F(OpsCases, ComparisonTolerancesAndSlopes) {
  const int codes[6] = {EP_GTHAN, EP_GTOREQ, EP_LTOREQ, EP_EQUAL, EP_NOT_EQUAL, EP_LTHAN};
  std::vector<Words> rows;
  for (int code : codes) rows.push_back(cat({var(0), var(1), op(code)}));
  fresh(rows, 2);
  EXPECT_EQ(value(1, 0, {1 + 1e-15, 1}), 0.0);
  EXPECT_EQ(value(1, 0, {1 + 2e-14, 1}), 1.0);
  EXPECT_EQ(value(1, 0, {1e-20, 0}), 0.0);
  EXPECT_EQ(value(1, 1, {1, 1 + 4e-15}), 1.0);
  EXPECT_EQ(value(1, 1, {1, 1 + 6e-15}), 0.0);
  EXPECT_EQ(value(1, 2, {1 + 1e-14, 1}), 1.0);
  EXPECT_EQ(value(1, 3, {1, 1 + 0.8e-14}), 0.0);
  EXPECT_EQ(value(1, 4, {1, 1 + 0.8e-14}), 0.0);
  EXPECT_EQ(value(1, 4, {std::nan(""), 1}), 1.0);
  EXPECT_EQ(value(1, 3, {std::nan(""), 1}), 0.0);
  // The slope of GTHAN at a = b is 20 exp(-0.5); EQUAL's is 0 there.
  EXPECT_NEAR(forward1(0, {0.3, 0.3}, 0), 20 * std::exp(-0.5), 1e-12);
  EXPECT_NEAR(reverse(1, 0, {0.3, 0.3}, 2)[1], -20 * std::exp(-0.5), 1e-12);
  EXPECT_EQ(forward1(3, {0.3, 0.3}, 0), 0.0);
  // A comparison on variables is nonlinear in both and recorded as used.
  double c = 0.0;
  std::vector<std::tuple<int, double, int>> nodes;
  ASSERT_EQ(symbolic(0, &c, &nodes), 0);
  EXPECT_EQ(nodes, (std::vector<std::tuple<int, double, int>>{{1, 1.0, 1}, {0, 1.0, 1}}));
  bool seen = false;
  for (int k = 0; k < model->nOpCodeCount; ++k) seen = seen || model->paiOpCodes[k] == EP_GTHAN;
  EXPECT_TRUE(seen);
}

TEST_F(OpsCases, LogicAndIf) {
  fresh({cat({var(0), var(1), var(2), op(EP_SQRT), op(EP_IF)}),
         cat({var(0), var(1), op(EP_AND)}), cat({var(0), var(1), op(EP_OR)}), cat({var(0), op(EP_NOT)}),
         cat({num(0), var(0), var(1), op(EP_IF)}), cat({op(EP_TRUE), var(0), op(EP_MULTIPLY)}),
         cat({op(EP_FALSE), var(0), var(2), op(EP_IF)})},
        3, {1.0});
  // IF(1, t, e) with a faulty e gives t without the fault; IF(0, ...) reports it.
  int rc = -1;
  EXPECT_EQ(value(1, 0, {1, 5, -4}, &rc), 5.0);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(value(1, 0, {0, 5, -4}, &rc), 1e30);
  EXPECT_EQ(rc, 11);
  EXPECT_EQ(value(1, 0, {-3, 5, 4}), 5.0);
  EXPECT_EQ(value(1, 0, {std::nan(""), 5, 4}), 5.0);
  // The condition's smoothed slope at c = 0.5 with t = 3, e = 1.
  EXPECT_NEAR(forward1(0, {0.5, 3, 1}, 0), 2 * 20 * std::exp(-0.5), 1e-12);
  EXPECT_EQ(value(1, 1, {2, 3}), 1.0);
  EXPECT_EQ(forward1(1, {2, 3}, 0), 3.0);
  EXPECT_EQ(value(1, 1, {-1, 1}), 0.0);
  EXPECT_EQ(value(1, 2, {0, -5}), 0.0);
  EXPECT_EQ(value(1, 2, {std::nan(""), 1}), 1.0);
  EXPECT_EQ(value(1, 1, {std::nan(""), 1}), 0.0);
  EXPECT_EQ(value(1, 3, {-2, 0}), 0.0);
  EXPECT_EQ(value(1, 3, {-0.0, 0}), 1.0);
  EXPECT_EQ(value(1, 3, {std::nan(""), 0}), 0.0);
  EXPECT_EQ(forward1(3, {0, 0}, 0), 0.0);
  // A constant condition keeps the chosen branch linear, and the dropped branch's list
  // goes back to the node pool: after the pass every node of the pool is free.
  double c = 0.0;
  std::vector<std::tuple<int, double, int>> nodes;
  const std::vector<std::pair<int, std::tuple<int, double, int>>> constantIf{{4, {0, 1.0, 0}},
                                                                             {6, {2, 1.0, 0}}};
  for (const auto &rowNode : constantIf) {
    SCOPED_TRACE(rowNode.first);
    ASSERT_EQ(symbolic(rowNode.first, &c, &nodes), 0);
    EXPECT_EQ(nodes, (std::vector<std::tuple<int, double, int>>{rowNode.second}));
    int freeNodes = 0;
    for (int k = il()->nFreeHead; k >= 0; k = il()->evNodeNext.pData[k]) ++freeNodes;
    EXPECT_EQ(freeNodes, il()->evNodeNext.nCap);
  }
  ASSERT_EQ(symbolic(0, &c, &nodes), 0);
  EXPECT_EQ(nodes.size(), 3u);
  for (const auto &n : nodes) EXPECT_EQ(std::get<2>(n), 1);
  // IF's interval: a condition range [-1, 1] gives the hull of the branches.
  const Point lo{-1, 2, 25}, up{1, 3, 36};
  double il0 = 0.0, iu0 = 0.0;
  ASSERT_EQ(KXexecuteInstruct(model, 3, 1, 0, 0, 0, 0, nullptr, lo.data(), up.data(), nullptr, nullptr,
                              &il0, &iu0),
            0);
  EXPECT_LE(il0, 2.0);
  EXPECT_GE(iu0, 3.0);
}

TEST_F(OpsCases, AggregatesAndThePresentValue) {
  fresh({cat({var(0), var(1), op(EP_NPV, 2)}), cat({var(0), var(1), var(2), op(EP_NPV, 3)}),
         cat({num(0), var(0), num(1), op(EP_PLUS), op(EP_NPV, 2)}),
         cat({var(1), op(EP_SQR), num(0), var(0), num(1), op(EP_PLUS), op(EP_NPV, 2), op(EP_PLUS)}),
         cat({var(0), op(EP_NPV, 1), var(1), op(EP_PLUS)}),
         cat({var(0), var(1), var(2), op(EP_MIN, 3)}), cat({var(0), op(EP_MIN, 1)}),
         cat({var(0), var(1), var(2), op(EP_AVG, 3)}), cat({var(0), var(1), var(2), op(EP_VAND, 3)}),
         cat({var(0), op(EP_VAND, 1)}), cat({var(0), var(1), var(2), op(EP_VOR, 3)})},
        3, {0.1, 5.0});
  EXPECT_NEAR(value(1, 0, {0.1, 110, 0}), 100.0, 1e-12);
  EXPECT_NEAR(forward1(0, {0.1, 110, 0}, 0), -110 / 1.21, 1e-12);
  EXPECT_NEAR(value(1, 1, {0.1, 110, 121}), 200.0, 1e-12);
  // A constant rate discounts the linear terms, also after a nonlinear operator.
  double c = 0.0;
  std::vector<std::tuple<int, double, int>> nodes;
  ASSERT_EQ(symbolic(2, &c, &nodes), 0);
  EXPECT_NEAR(c, 5 / 1.1, 1e-14);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_NEAR(std::get<1>(nodes[0]), 1 / 1.1, 1e-14);
  EXPECT_EQ(ev_function_class(il()->pEvalWork, 1, 2), EV_CLASS_LINEAR);
  ASSERT_EQ(symbolic(3, &c, &nodes), 0);
  EXPECT_NEAR(c, 5 / 1.1, 1e-14);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1], std::make_tuple(0, 1 / 1.1, 0));
  // A variable rate without cash flows: the rate alone is marked, no other index.
  ASSERT_EQ(symbolic(4, &c, &nodes), 0);
  EXPECT_EQ(nodes, (std::vector<std::tuple<int, double, int>>{{1, 1.0, 0}, {0, 1.0, 1}}));
  EXPECT_EQ(value(1, 4, {0.3, 2, 0}), 2.0);
  // MIN takes the first of ties; one operand stays linear.
  EXPECT_EQ(value(1, 5, {3, 1, 1}), 1.0);
  EXPECT_EQ(forward1(5, {3, 1, 1}, 1), 1.0);
  EXPECT_EQ(forward1(5, {3, 1, 1}, 2), 0.0);
  EXPECT_EQ(value(1, 5, {std::nan(""), 2, 3}), 2.0);
  ASSERT_EQ(symbolic(6, &c, &nodes), 0);
  EXPECT_EQ(nodes, (std::vector<std::tuple<int, double, int>>{{0, 1.0, 0}}));
  EXPECT_EQ(value(1, 6, {5e99, 0, 0}), 1e99);
  EXPECT_EQ(value(1, 7, {1, 2, 3}), 2.0);
  EXPECT_NEAR(forward1(7, {1, 2, 3}, 2), 1.0 / 3.0, 1e-15);
  ASSERT_EQ(symbolic(7, &c, &nodes), 0);
  for (const auto &n : nodes) EXPECT_NEAR(std::get<1>(n), 1.0 / 3.0, 1e-15);
  EXPECT_EQ(value(1, 8, {1, 1, 0}), 0.0);
  EXPECT_EQ(value(1, 9, {2, 0, 0}), 2.0);
  EXPECT_EQ(value(1, 10, {0, 0, 3}), 1.0);
}

TEST_F(OpsCases, PresentValueAtThePoleOfTheRate) {
  // A rate of -1 divides by 0**j, and rates next to it overflow the discount factor:
  // the value is H with a domain fault in every work, never a NaN or an infinity
  // passed off as a value.
  fresh({cat({var(0), var(1), op(EP_NPV, 2)}), cat({var(0), var(1), var(2), op(EP_NPV, 3)})}, 3);
  const std::vector<std::tuple<int, Point>> poles{
      {0, {-1, 110, 0}}, {1, {-1, 110, 121}}, {1, {-1, 110, -121}}, {1, {-1 + 1e-200, 1, -1}}};
  for (const auto &[row, x] : poles) {
    SCOPED_TRACE(testing::Message() << "row " << row << " rate " << x[0] << " flows " << x[1]
                                    << ", " << x[2]);
    int rc = 0;
    EXPECT_EQ(value(1, row, x, &rc), 1e30);
    EXPECT_EQ(rc, 11);
    for (int j = 0; j < 3; ++j) {
      const double d = forward1(row, x, j, &rc);
      EXPECT_EQ(rc, 11);
      EXPECT_FALSE(std::isnan(d));
    }
    std::vector<double> g(3, -7.0);
    EXPECT_EQ(KXexecuteInstruct(model, -2, 1, row, 0, 0, 0, x.data(), nullptr, nullptr, nullptr,
                                g.data(), nullptr, nullptr),
              11);
  }
  // Off the pole the present value and its slope stay as they were.
  int rc = -1;
  EXPECT_NEAR(value(1, 1, {-0.5, 1, 1}, &rc), 6.0, 1e-14);
  EXPECT_EQ(rc, 0);
  EXPECT_NEAR(forward1(1, {-0.5, 1, 1}, 0), -4.0 - 16.0, 1e-12);
}

TEST_F(OpsCases, VectorsAndLookups) {
  fresh({cat({{EP_VPUSH_VAR, 6, 0, 1, 2, 3, 4, 5}, {EP_SUMPROD, 3, 2}}),
         cat({{EP_VPUSH_VAR, 6, 0, 1, 2, 3, 4, 5}, {EP_VPUSH_NUM, 3, 0, 0, 1}, {EP_SUMPROD, 3, 3}}),
         cat({{EP_VPUSH_VAR, 7, 0, 1, 2, 3, 4, 5, 6}, {EP_SUMIF, 3}}),
         cat({{EP_VPUSH_VAR, 7, 0, 1, 2, 3, 4, 5, 6}, {EP_VLOOKUP, 3, 0}}),
         cat({{EP_VPUSH_VAR, 7, 0, 1, 2, 3, 4, 5, 6}, {EP_VLOOKUP, 3, 1}}),
         cat({var(0), var(1), var(2), op(EP_VMULT, 3)}), cat({var(0), op(EP_VMULT, 1)}),
         cat({num(1), {EP_VPUSH_NUM, 3, 0, 1, 1}, {EP_VPUSH_VAR, 3, 0, 1, 2}, {EP_VLOOKUP, 3, 0}})},
        7, {1.0, 2.0, 10.0, 20.0, 30.0, 5.0, 0.5});
  EXPECT_EQ(value(1, 0, {1, 2, 3, 4, 5, 6, 0}), 32.0);
  EXPECT_EQ(value(1, 1, {1, 2, 3, 4, 5, 6, 0}), 50.0);
  EXPECT_EQ(value(1, 2, {2, 1, 2, 2, 10, 20, 30}), 50.0);
  EXPECT_EQ(value(1, 2, {2 + 1e-15, 1, 2, 2, 10, 20, 30}), 50.0);
  EXPECT_EQ(value(1, 3, {2, 1, 2, 2, 10, 20, 30}), 20.0);
  int rc = -1;
  EXPECT_EQ(value(1, 3, {4, 1, 2, 2, 10, 20, 30}, &rc), 1e30);
  EXPECT_EQ(rc, 11);
  const std::vector<std::pair<double, double>> approx{{0, 1e30}, {1, 10}, {4, 30}, {5, 50}, {9, 50}};
  for (const auto &kv : approx) EXPECT_EQ(value(1, 4, {kv.first, 1, 3, 5, 10, 30, 50}), kv.second) << kv.first;
  EXPECT_EQ(value(1, 5, {2, 3, 4}), 24.0);
  EXPECT_EQ(value(1, 6, {7, 0, 0}), 7.0);
  // Reverse work records one node per operator: the sweep equals the forward method.
  for (int row : {0, 2, 3, 4}) {
    const Point x = row < 2 ? Point{1, 2, 3, 4, 5, 6, 0} : Point{2.03, 1, 2.03, 2.05, 10, 20, 30};
    const Point fw = forward(1, row, x, 7), rv = reverse(1, row, x, 7);
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(rv[j], fw[j], 1e-12 * (1 + std::fabs(fw[j]))) << row << " " << j;
  }
  // A constant key and first column pick one entry in the symbolic pass.
  double c = 0.0;
  std::vector<std::tuple<int, double, int>> nodes;
  ASSERT_EQ(symbolic(7, &c, &nodes), 0);
  EXPECT_EQ(nodes, (std::vector<std::tuple<int, double, int>>{{1, 1.0, 0}}));
  EXPECT_EQ(ev_function_class(il()->pEvalWork, 1, 7), EV_CLASS_LINEAR);
  ASSERT_EQ(symbolic(3, &c, &nodes), 0);
  EXPECT_EQ(nodes.size(), 7u);
}

int product_routine(KXmodel, int n, double *args, void *, double *result) {
  if (n != 2) return 1;
  *result = args[0] * args[1];
  return 0;
}
int failing_routine(KXmodel, int, double *, void *, double *) { return 1; }
// Fails above the point x0 = 1: the backward quotient serves.
int one_sided_routine(KXmodel, int, double *args, void *, double *result) {
  if (args[0] > 1.0) return 1;
  *result = args[0] * args[0];
  return 0;
}
// Fails away from the point: no slope is known.
int point_only_routine(KXmodel, int, double *args, void *, double *result) {
  if (args[0] != 1.0) return 1;
  *result = 3.0;
  return 0;
}
// 3 a0, defined only where a1 = 1: a0 has its slope, a1 none.
int second_fixed_routine(KXmodel, int, double *args, void *, double *result) {
  if (args[1] != 1.0) return 1;
  *result = 3.0 * args[0];
  return 0;
}

TEST_F(OpsCases, UserFunctionAndRandom) {
  const std::vector<Words> rows{cat({var(0), var(1), op(EP_USER, 2)}), cat({var(0), var(0), op(EP_USER, 2)}),
                                cat({var(0), op(EP_RAND)}), cat({{EP_USRCOD, 7}, num(0)})};
  ASSERT_NO_FATAL_FAILURE(fresh_model());
  // Without a routine the load's symbolic pass already refuses the user function.
  EXPECT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, 2, {4.5}), KXERR_USER_FUNCTION_NOT_SUPPLIED);
  ASSERT_EQ(KXsetUsercalc(model, product_routine, nullptr), 0);
  ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, 2, {4.5}), 0);
  EXPECT_EQ(value(1, 0, {2, 3}), 6.0);
  EXPECT_NEAR(forward1(0, {2, 3}, 0), 3.0, 1e-9);
  const Point g = reverse(1, 0, {2, 3}, 2);
  EXPECT_NEAR(g[0], 3.0, 1e-9);
  EXPECT_NEAR(g[1], 2.0, 1e-9);
  EXPECT_EQ(KXexecuteInstruct(model, 4, 1, 0, 1, 0, 0, Point{2, 3}.data(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  ASSERT_EQ(KXsetUsercalc(model, failing_routine, nullptr), 0);
  int rc = -1;
  EXPECT_EQ(value(1, 0, {2, 3}, &rc), 1e30);
  EXPECT_EQ(rc, 11);
  ASSERT_EQ(KXsetUsercalc(model, one_sided_routine, nullptr), 0);
  EXPECT_NEAR(forward1(1, {1, 0}, 0), (1.0 - (1 - 5e-7) * (1 - 5e-7)) / 5e-7, 1e-9);
  ASSERT_EQ(KXsetUsercalc(model, point_only_routine, nullptr), 0);
  EXPECT_EQ(forward1(1, {1, 0}, 0), 0.0);
  // Both perturbed calls of the second argument fail: its partial is 0, not the first's.
  ASSERT_EQ(KXsetUsercalc(model, second_fixed_routine, nullptr), 0);
  const Point gs = reverse(1, 0, {2, 1}, 2);
  EXPECT_NEAR(gs[0], 3.0, 1e-9);
  EXPECT_EQ(gs[1], 0.0);
  EXPECT_EQ(forward1(0, {2, 1}, 1), 0.0);
  // No routine: 2056 in every work, the symbolic pass included.
  ASSERT_EQ(KXsetUsercalc(model, nullptr, nullptr), 0);
  double v = 0.0;
  EXPECT_EQ(KXexecuteInstruct(model, 1, 1, 0, 0, 0, 0, Point{2, 3}.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            KXERR_USER_FUNCTION_NOT_SUPPLIED);
  double c = 0.0;
  EXPECT_EQ(KXexecuteInstruct(model, 0, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr, &c, nullptr, nullptr, nullptr),
            KXERR_USER_FUNCTION_NOT_SUPPLIED);
  // RAND depends on the seed's fraction alone and has no slope.
  EXPECT_EQ(value(1, 2, {3.25, 0}), value(1, 2, {0.25, 0}));
  EXPECT_NEAR(value(1, 2, {0, 0}), 742938285.0 / 2147483648.0, 1e-15);
  EXPECT_EQ(forward1(2, {0.7, 0}, 0), 0.0);
  EXPECT_EQ(value(1, 3, {0, 0}), 4.5);
}

TEST_F(OpsCases, DiscreteInverses) {
  // p; probabilities 0.2, 0.3, 0.5; values 10, 20, 30 (and the same with p last).
  fresh({cat({var(0), {EP_VPUSH_NUM, 6, 0, 1, 2, 3, 4, 5}, op(EP_MULTINV, 7)}),
         cat({{EP_VPUSH_NUM, 6, 0, 1, 2, 3, 4, 5}, var(0), op(EP_MLTNMINV, 7)}),
         cat({var(0), {EP_VPUSH_NUM, 4, 0, 1, 6, 7}, op(EP_MULTINV, 5)})},
        2, {0.2, 0.3, 0.5, 10, 20, 30, 1, 2});
  for (int row : {0, 1}) {
    EXPECT_EQ(value(1, row, {0.5, 0}), 20.0);
    EXPECT_NEAR(forward1(row, {0.5, 0}, 0), 10 / 0.3, 1e-12);
    EXPECT_NEAR(reverse(1, row, {0.5, 0}, 2)[0], 10 / 0.3, 1e-12);
    EXPECT_EQ(value(1, row, {0.1, 0}), 10.0);
    EXPECT_NEAR(forward1(row, {0.1, 0}, 0), 10 / 0.3, 1e-12);
    // p = 0 takes x_0.
    int rc = -1;
    EXPECT_EQ(value(1, row, {0.0, 0}, &rc), 10.0);
    EXPECT_EQ(rc, 0);
    for (double p : {1.5, -0.1, std::nan("")}) {
      EXPECT_EQ(value(1, row, {p, 0}, &rc), 1e30);
      EXPECT_EQ(rc, 11);
    }
  }
  EXPECT_EQ(value(1, 2, {1.0, 0}), 2.0);  // the probabilities sum to less than p
  // A count of 4 or 6 is refused.
  int *code = il()->pRows->paiCode;
  const int at = il()->pRows->paiEnd[0] - 1;
  for (int bad : {4, 6}) {
    code[at] = bad;
    double v = 0.0;
    EXPECT_EQ(KXexecuteInstruct(model, 1, 1, 0, 0, 0, 0, Point{0.5, 0}.data(), nullptr, nullptr, &v, nullptr,
                                nullptr, nullptr),
              KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  }
  code[at] = 7;
}

}  // namespace
