// Nonlinear models given as instruction lists where presolve removes every column:
// the fixed columns, a column that follows from a row, and a linear column of the
// nonlinear objective fixed away from 0.  The objective reported for the restored
// point must be the model's objective there, the known optimum, and the value of the
// solve without presolve, with no duality gap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min 2 x0 - 1.5 x1 + 2 (x0 - 2)^2
//  r0: -ln(x0 + 2.5) + 2 x0 + 0.5 x1 + 2.4054651081081646 <= 0
//  r1: 5.4816890703380645 - exp(-x0 + 0.5) + 0.5 x0 + 2 x1 >= 0
// With x0 = -1 both rows are linear in x1: r0 reads x1 <= 0, r1 reads x1 >= -0.25.
// The instruction lists are those of a randomly generated sweep model (seed 5053).
int load_model(KXmodel m, const double lb[2], const double ub[2]) {
  static const double num[] = {0, 2, -1.5, 0, 2, 2, 0, 2, 0.5, 2.5, -2.4054651081081646, 0,
                               -0.5, -2, 0.5, -1, 5.4816890703380645, 5.4816890703380645};
  static const int code[] = {
      1062, 0, 1062, 1, 1063, 0, 1003, 1001, 1062, 2, 1063, 1, 1003, 1001, 1062, 3, 1062, 5,
      1063, 0, 1062, 4, 1002, 1063, 0, 1062, 4, 1002, 1003, 1003, 1001, 1001, 1063, 0, 1062, 9,
      1001, 1021, 1017, 1062, 6, 1062, 7, 1063, 0, 1003, 1001, 1062, 8, 1063, 1, 1003, 1001,
      1001, 1062, 10, 1002, 1062, 17, 1062, 15, 1063, 0, 1003, 1062, 14, 1001, 1030, 1062, 11,
      1062, 12, 1063, 0, 1003, 1001, 1062, 13, 1063, 1, 1003, 1001, 1001, 1002};
  std::vector<int> c(std::begin(code), std::end(code));
  int cb[2] = {32, 57}, cl[2] = {25, 27}, ob[1] = {0}, ol[1] = {32}, sn[1] = {KX_MIN};
  std::vector<double> l(lb, lb + 2), u(ub, ub + 2);
  return KXloadInstruct(m, 2, 1, 2, 18, sn, const_cast<char *>("LG"), const_cast<char *>("CC"),
                        c.data(), static_cast<int>(c.size()), nullptr,
                        const_cast<double *>(num), nullptr, ob, ol, cb, cl, l.data(), u.data());
}

struct Case {
  const char *what;
  double lb[2], ub[2];
  double x1, obj;  // the optimum: x0 = -1 in every case
};

}  // namespace

TEST(NlpPresolveFixedObj, ObjectiveOfTheRestoredPoint) {
  const Case cases[] = {
      {"x1 follows from a row", {-1, -3}, {-1, 3}, 0.0, 16.0},
      {"x1 fixed at -0.1", {-1, -0.1}, {-1, -0.1}, -0.1, 16.15},
      {"x1 at its upper bound -0.1", {-1, -3}, {-1, -0.1}, -0.1, 16.15},
  };
  for (const Case &t : cases) {
    for (bool presolve : {true, false}) {
      SCOPED_TRACE(std::string(t.what) + (presolve ? ", presolve on" : ", presolve off"));
      EnvModel em;
      ASSERT_EQ(load_model(em.model, t.lb, t.ub), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
      }
      int st = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
      EXPECT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL ||
                  st == KX_STATUS_LOCAL_OPTIMAL)
          << st;
      double x[2] = {9, 9}, obj = 0.0, atX = 0.0, rows[2] = {0, 0};
      ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      EXPECT_NEAR(x[0], -1.0, 1e-9);
      EXPECT_NEAR(x[1], t.x1, 1e-7);
      ASSERT_EQ(KXcalcObjFunc(em.model, x, &atX), 0);
      EXPECT_NEAR(obj, atX, 1e-9);
      EXPECT_NEAR(obj, t.obj, 1e-7);
      // No duality gap is reported at the optimum of a nonlinear model.
      double pobj = 0.0, dobj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &pobj), 0);
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_DOBJ, &dobj), 0);
      EXPECT_NEAR(pobj, t.obj, 1e-7);
      EXPECT_NEAR(dobj, pobj, 1e-7);
      // Both rows met at the point.
      ASSERT_EQ(KXcalcConFunc(em.model, -1, x, rows), 0);
      const double g0 = -std::log(x[0] + 2.5) + 2 * x[0] + 0.5 * x[1] + 2.4054651081081646;
      const double g1 = 5.4816890703380645 - std::exp(-x[0] + 0.5) + 0.5 * x[0] + 2 * x[1];
      EXPECT_LE(g0, 1e-7);
      EXPECT_GE(g1, -1e-7);
    }
  }
}

// min (x0 - 1)^2 + (x1 - 2)^2 + x2  s.t.  x0^2 + x1 - 3 <= 0, with x0 and x2 fixed at
// 0.5: presolve keeps x1 in a reduced model.  The optimum is x1 = 2 (the row is met
// with equality, its dual 0), objective 0.75.
TEST(NlpPresolveFixedObj, DualObjectiveAfterAReducedSolve) {
  const double num[] = {1, 2, 3};
  int code[] = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS, EP_PUSH_VAR, 0, EP_PUSH_NUM, 0,
                EP_MINUS, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PUSH_NUM, 1, EP_MINUS, EP_PUSH_VAR, 1,
                EP_PUSH_NUM, 1, EP_MINUS, EP_MULTIPLY, EP_PLUS, EP_PUSH_VAR, 2, EP_PLUS,
                EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_NUM,
                2, EP_MINUS};
  int ob[1] = {0}, ol[1] = {26}, cb[1] = {26}, cl[1] = {11}, sn[1] = {KX_MIN};
  double lo[3] = {0.5, -5, 0.5}, up[3] = {0.5, 5, 0.5};
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve on" : "presolve off");
    EnvModel em;
    ASSERT_EQ(KXloadInstruct(em.model, 1, 1, 3, 3, sn, const_cast<char *>("L"),
                             const_cast<char *>("CCC"), code, 37, nullptr,
                             const_cast<double *>(num), nullptr, ob, ol, cb, cl, lo, up),
              0);
    if (!presolve) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
    }
    int st = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
    EXPECT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_LOCAL_OPTIMAL) << st;
    double x[3] = {9, 9, 9}, atX = 0.0, pobj = 0.0, dobj = 0.0;
    ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
    EXPECT_NEAR(x[1], 2.0, 1e-5);
    ASSERT_EQ(KXcalcObjFunc(em.model, x, &atX), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &pobj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_DOBJ, &dobj), 0);
    EXPECT_NEAR(pobj, atX, 1e-9);
    EXPECT_NEAR(pobj, 0.75, 1e-6);
    EXPECT_NEAR(dobj, pobj, 1e-7);
  }
}
