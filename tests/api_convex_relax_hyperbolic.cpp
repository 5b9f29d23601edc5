// The convex relaxation of the hyperbolic operators, ATAN2, LOGB and TRUNC: loaded
// with KX_IPARAM_NLP_CONVEXRELAX 2, the relaxation of opt f over a box encloses the
// sampled values of f and keeps its graph; and a global solve through the COSH
// relaxation meets the known optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "relax_validity_support.h"

using kxinst::Code;
using kxinst::InstModel;
using kxvalid::Box;
using kxvalid::Env;

namespace {

// A case pairs the instructions with a separately written reference f; both must state the same
// function over the same columns.
struct Operator {
  std::string name;
  Code objective;
  std::vector<double> numbers;
  Box box;
  kxvalid::Function f;
};

Code unary(int op) { return Code().var(0).op(op); }
// Taking a plain function pointer selects the double overload of names such as std::sinh, which a
// templated parameter could not deduce.
kxvalid::Function fn(double (*g)(double)) {
  return [g](const std::vector<double> &v) { return g(v[0]); };
}

}  // namespace

// Boxes on one side of 0 and across it matter for sinh, tanh, asinh and atanh, whose curvature
// changes sign there. One acosh box starts at 0.5, below the domain, and its reference returns NaN
// for x < 1.
TEST(ConvexRelaxHyperbolic, RelaxationsEncloseTheirOperatorsOverBoxes) {
  // Column 1 is the base: x = 4 with base 2 gives 2. The base range [2, 4] keeps the divisor
  // log(v[1]) above 0.
  auto logb = [](const std::vector<double> &v) { return std::log(v[0]) / std::log(v[1]); };
  // The factor 10 matches the digit count 1 in the constants of that case. Truncation goes toward
  // 0: -1.27 becomes -12.7, then -12, then -1.2.
  auto trunc1 = [](const std::vector<double> &v) { return std::trunc(v[0] * 10.0) / 10.0; };
  // The instructions push x before y, whereas std::atan2 takes y first, hence the swapped indices.
  auto atan2f = [](const std::vector<double> &v) { return std::atan2(v[1], v[0]); };
  const std::vector<Operator> cases = {
      {"sinh across 0", unary(EP_SINH), {}, {{-2}, {3}, ""}, fn(std::sinh)},
      {"sinh positive", unary(EP_SINH), {}, {{0.5}, {2}, ""}, fn(std::sinh)},
      {"sinh negative", unary(EP_SINH), {}, {{-3}, {-1}, ""}, fn(std::sinh)},
      {"cosh", unary(EP_COSH), {}, {{-3}, {2}, ""}, fn(std::cosh)},
      {"cosh capped", unary(EP_COSH), {}, {{1}, {100}, ""}, fn(std::cosh)},
      {"tanh across 0", unary(EP_TANH), {}, {{-2}, {3}, ""}, fn(std::tanh)},
      {"tanh positive", unary(EP_TANH), {}, {{0.1}, {4}, ""}, fn(std::tanh)},
      {"asinh across 0", unary(EP_ASINH), {}, {{-4}, {2}, ""}, fn(std::asinh)},
      {"asinh negative", unary(EP_ASINH), {}, {{-5}, {-0.5}, ""}, fn(std::asinh)},
      {"acosh", unary(EP_ACOSH), {}, {{1}, {6}, ""}, fn(std::acosh)},
      {"acosh from below its domain", unary(EP_ACOSH), {}, {{0.5}, {4}, ""},
       [](const std::vector<double> &v) { return v[0] < 1 ? NAN : std::acosh(v[0]); }},
      {"acosh of a sum", Code().var(0).var(1).op(EP_PLUS).op(EP_ACOSH), {}, {{1, 0.5}, {3, 2}, ""},
       [](const std::vector<double> &v) { return std::acosh(v[0] + v[1]); }},
      {"atanh across 0", unary(EP_ATANH), {}, {{-0.9}, {0.8}, ""}, fn(std::atanh)},
      {"atanh positive", unary(EP_ATANH), {}, {{0.1}, {0.9}, ""}, fn(std::atanh)},
      {"atan2", Code().var(0).var(1).op(EP_ATAN2), {}, {{1, -1}, {2, 3}, ""}, atan2f},
      {"logb", Code().var(0).var(1).op(EP_LOGB), {}, {{1, 2}, {5, 4}, ""}, logb},
      {"trunc to one digit", Code().var(0).num(0).op(EP_TRUNC), {1.0}, {{-2}, {3}, ""}, trunc1},
  };
  Env e;
  for (const Operator &c : cases) {
    SCOPED_TRACE(c.name);
    kxvalid::check(kxvalid::objective_relaxation(e, c.objective, c.numbers, c.box), c.box, c.f);
  }
}

// min cosh(x) - 2x on [-3, 3]: -0.6512030 at asinh(2) = 1.4436355.
TEST(ConvexRelaxHyperbolic, GlobalSolveThroughCosh) {
  // Here the nonlinear model itself goes to the global solver, instead of a relaxation solved on
  // its own.
  EnvModel em;
  InstModel im;
  im.nVars = 1;
  im.numbers = {2.0};
  // The slope sinh(x) - 2 is 0 at asinh(2), where cosh is sqrt(5) = 2.2360680; less 2 * 1.4436355
  // this gives -0.6512030.
  im.objective.var(0).op(EP_COSH).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS);
  im.lower = {-3.0};
  im.upper = {3.0};
  im.start = {0.0};
  ASSERT_EQ(im.load(em.model), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0, x = 0;
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, &x), 0);
  EXPECT_NEAR(obj, -0.6512030, 1e-6);
  // Near the minimum the objective is flat: an x off by 1e-4 moves it by only about 1e-8, so the
  // objective check alone would let x drift by almost 1e-3.
  EXPECT_NEAR(x, 1.4436355, 1e-4);
}
