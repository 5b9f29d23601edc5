// The convex relaxation of the composite operators (products, quotients, powers, MAX
// and MIN, the logical, comparison and conditional operators, the step functions, MOD
// and WRAP): loaded with KX_IPARAM_NLP_CONVEXRELAX 2, the relaxation of opt f over boxes
// of several columns encloses the sampled values of f and keeps its graph; and some
// known bounds.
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

using kxvalid::Env;
using kxvalid::ModelGuard;

namespace {

using kxvalid::Box;

// One row of the case table: objective is what the library loads, f is the same function in plain
// C++ as the reference. The two are written independently, so an edit to one needs the matching
// edit to the other, with f reading its columns in the order that var(j) numbers them.
struct Composite {
  std::string name;
  // Postfix: operands come before their operator, and MAX, MIN, VAND and VOR also take an operand
  // count. For max(x, 2 - x) the sequence x, 2, x, MINUS, MAX 2 first forms 2 - x and then
  // compares it with x.
  Code objective;
  // Constants that num(i) refers to by position: (2x + 1)/(x + 3) holds {2, 1, 3} and reads them
  // as num(0), num(1) and num(2). A reordering changes the function without any error from the
  // table itself.
  std::vector<double> numbers;
  Box box;
  // Gives NaN at a point where the function has no value, as quot does for a zero divisor.
  kxvalid::Function f;
  // Last and defaulted, so a row may leave it out; a value other than 1 is written to the model
  // before loading.
  int optMode = 1;
};

// Returns a builder that makes a fresh model for the sense it is given. The lambda holds e and c
// by reference, so both must outlive each use of it; a Composite passed as a temporary would leave
// it dangling.
kxvalid::MakeRelaxation composite_relaxation(Env &e, const Composite &c) {
  return [&e, &c](int sense) {
    KXmodel m = e.model(2);
    // Set ahead of im.load, so that the mode is already in force when the instructions are read.
    // For mode 1 the parameter is left untouched.
    if (c.optMode != 1) {
      EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_OPT_MODE, c.optMode), 0);
    }
    InstModel im;
    // The lower bounds fix the column count. The upper bounds must be as long, because the loop
    // for the start point reads both by the same index.
    im.nVars = static_cast<int>(c.box.lo.size());
    im.sense = sense;
    im.objective = c.objective;
    im.numbers = c.numbers;
    im.lower = c.box.lo;
    im.upper = c.box.hi;
    im.varTypes = c.box.types;
    // Starts at the middle of the box, whatever the column type: [-1, 2] gives 0.5, and an integer
    // column on [0, 5] gets the fractional 2.5.
    for (int j = 0; j < im.nVars; ++j) im.start.push_back(0.5 * (c.box.lo[j] + c.box.hi[j]));
    const int rc = im.load(m);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a lambda that returns a model.
    EXPECT_EQ(rc, 0) << c.name;
    // After a failed load the model is released here, since the caller would otherwise receive one
    // without a problem in it. After a good load the caller takes over the model and has to
    // release it.
    if (rc) KXdeleteModel(&m);
    return m;
  };
}

// Column 0 is the left operand. The order matters for division, powers, MOD, WRAP and the ordered
// comparisons: xy(EP_DIVIDE) is x/y, not y/x.
Code xy(int op) { return Code().var(0).var(1).op(op); }

double prod(const std::vector<double> &v) { return v[0] * v[1]; }
// The argument is a position in the constants, not the exponent: xn(0) with numbers {3.0} is x^3.
Code xn(int number) { return Code().var(0).num(number).op(EP_POWER); }
// Reference for xn, with the exponent itself as argument, so it must equal the constant in the
// same row. n is copied into the lambda and stays valid after the return. std::pow gives NaN for a
// negative base with a fractional exponent, as x^0.5 meets on [-1, 0).
kxvalid::Function pw(double n) {
  return [n](const std::vector<double> &v) { return std::pow(v[0], n); };
}
// The explicit test turns a zero divisor into NaN; plain floating-point division would give an
// infinity for a nonzero numerator, which reads as a value and not as an undefined point.
double quot(const std::vector<double> &v) { return v[1] == 0 ? NAN : v[0] / v[1]; }

}  // namespace

// Only one-column or few-column closed forms are used, so each operator can be compared with its
// reference point by point. Logical and comparison references return 1 or 0, and any nonzero
// operand counts as true, so x = -2 with y = 1 makes x AND y equal 1.
TEST(ConvexRelaxComposite, RelaxationsEncloseTheirOperatorsOverBoxes) {
  const std::vector<Composite> cases = {
      {"x*y mixed signs", xy(EP_MULTIPLY), {}, {{-1, -2}, {2, 3}, ""}, prod},
      {"x*y positive", xy(EP_MULTIPLY), {}, {{1, 2}, {3, 5}, ""}, prod},
      {"x*y negative by positive", xy(EP_MULTIPLY), {}, {{-4, 0.5}, {-1, 6}, ""}, prod},
      {"binary*y", xy(EP_MULTIPLY), {}, {{0, -2}, {1, 3}, "BC"}, prod},
      {"binary*binary", xy(EP_MULTIPLY), {}, {{0, 0}, {1, 1}, "BB"}, prod},
      {"integer range 5 * y", xy(EP_MULTIPLY), {}, {{0, -2}, {5, 3}, "IC"}, prod},
      {"integer * integer", xy(EP_MULTIPLY), {}, {{-2, 1}, {3, 4}, "II"}, prod},
      {"huge factor, scaled", xy(EP_MULTIPLY), {}, {{0, -1}, {1e12, 2}, ""}, prod},
      {"huge factor, mode 2", xy(EP_MULTIPLY), {}, {{0, -1}, {1e15, 2}, ""}, prod, 2},
      {"huge product, no rows", xy(EP_MULTIPLY), {}, {{0, -1}, {1e25, 2}, ""}, prod},
      {"(x+y)*(x-y)", Code().var(0).var(1).op(EP_PLUS).var(0).var(1).op(EP_MINUS).op(EP_MULTIPLY),
       {}, {{-1, 0}, {2, 3}, ""},
       [](const std::vector<double> &v) { return (v[0] + v[1]) * (v[0] - v[1]); }},
      {"max(x, 2 - x)", Code().var(0).num(0).var(0).op(EP_MINUS).op(EP_MAX, 2), {2.0},
       {{0}, {3}, ""}, [](const std::vector<double> &v) { return std::fmax(v[0], 2 - v[0]); }},
      {"max(x, y)", Code().var(0).var(1).op(EP_MAX, 2), {}, {{0, 2}, {10, 4}, ""},
       [](const std::vector<double> &v) { return std::fmax(v[0], v[1]); }},
      {"max(x, y, z)", Code().var(0).var(1).var(2).op(EP_MAX, 3), {}, {{-1, 0, -3}, {2, 1, 3}, ""},
       [](const std::vector<double> &v) { return std::fmax(std::fmax(v[0], v[1]), v[2]); }},
      {"max(x, 3, pi)", Code().var(0).num(0).op(EP_PI).op(EP_MAX, 3), {3.0}, {{1}, {8}, ""},
       [](const std::vector<double> &v) { return std::fmax(v[0], 3.141592653589793); }},
      {"min(x, y)", Code().var(0).var(1).op(EP_MIN, 2), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return std::fmin(v[0], v[1]); }},
      {"min(x, y, z) integer", Code().var(0).var(1).var(2).op(EP_MIN, 3), {},
       {{-2, 0, -1}, {3, 4, 2}, "IIC"},
       [](const std::vector<double> &v) { return std::fmin(std::fmin(v[0], v[1]), v[2]); }},
      {"min(x*y, x + 1)", Code().var(0).var(1).op(EP_MULTIPLY).var(0).num(0).op(EP_PLUS).op(EP_MIN, 2),
       {1.0}, {{-1, -1}, {2, 2}, ""},
       [](const std::vector<double> &v) { return std::fmin(v[0] * v[1], v[0] + 1); }},
      {"x AND y", xy(EP_AND), {}, {{-2, 0}, {3, 1}, "CB"},
       [](const std::vector<double> &v) { return double(v[0] != 0 && v[1] != 0); }},
      {"x OR y", xy(EP_OR), {}, {{0, -2}, {1, 3}, "IC"},
       [](const std::vector<double> &v) { return double(v[0] != 0 || v[1] != 0); }},
      {"VAND(x, y, z)", Code().var(0).var(1).var(2).op(EP_VAND, 3), {}, {{0, 0, 0}, {1, 1, 1}, "BBB"},
       [](const std::vector<double> &v) { return double(v[0] != 0 && v[1] != 0 && v[2] != 0); }},
      {"VOR(x, y, z)", Code().var(0).var(1).var(2).op(EP_VOR, 3), {}, {{0, 0, -1}, {1, 1, 1}, "BBI"},
       [](const std::vector<double> &v) { return double(v[0] != 0 || v[1] != 0 || v[2] != 0); }},
      {"IF(p, x, y)", Code().var(0).var(1).var(2).op(EP_IF), {}, {{-3, 0, -1}, {5, 2, 1}, ""},
       [](const std::vector<double> &v) { return v[0] != 0 ? v[1] : v[2]; }},
      {"IF(b, x, y)", Code().var(0).var(1).var(2).op(EP_IF), {}, {{0, -4, -1}, {1, 2, 3}, "BCC"},
       [](const std::vector<double> &v) { return v[0] != 0 ? v[1] : v[2]; }},
      {"IF(b, x*y, 2)", Code().var(0).var(1).var(2).op(EP_MULTIPLY).num(0).op(EP_IF), {2.0},
       {{0, -1, 1}, {1, 2, 3}, "BCC"},
       [](const std::vector<double> &v) { return v[0] != 0 ? v[1] * v[2] : 2.0; }},
      {"x = y", xy(EP_EQUAL), {}, {{0, 1}, {3, 4}, "II"},
       [](const std::vector<double> &v) { return double(v[0] == v[1]); }},
      {"x <> y", xy(EP_NOT_EQUAL), {}, {{-1, 0}, {2, 2}, "II"},
       [](const std::vector<double> &v) { return double(v[0] != v[1]); }},
      {"x = y continuous", xy(EP_EQUAL), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return double(v[0] == v[1]); }},
      {"x <= y", xy(EP_LTOREQ), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return double(v[0] <= v[1]); }},
      {"x >= y", xy(EP_GTOREQ), {}, {{-1, 0}, {3, 2}, "IC"},
       [](const std::vector<double> &v) { return double(v[0] >= v[1]); }},
      {"x < y", xy(EP_LTHAN), {}, {{10, 12}, {20, 30}, "CI"},
       [](const std::vector<double> &v) { return double(v[0] < v[1]); }},
      {"x > y", xy(EP_GTHAN), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return double(v[0] > v[1]); }},
      {"x < y integer", xy(EP_LTHAN), {}, {{-2, -1}, {2, 3}, "II"},
       [](const std::vector<double> &v) { return double(v[0] < v[1]); }},
      {"NOT x", Code().var(0).op(EP_NOT), {}, {{-1}, {1}, ""},
       [](const std::vector<double> &v) { return double(v[0] == 0); }},
      {"NOT x integer", Code().var(0).op(EP_NOT), {}, {{-2}, {2}, "I"},
       [](const std::vector<double> &v) { return double(v[0] == 0); }},
      {"IF(x > 1, x, y)", Code().var(0).num(0).op(EP_GTHAN).var(0).var(1).op(EP_IF), {1.0},
       {{0, -2}, {3, 2}, ""}, [](const std::vector<double> &v) { return v[0] > 1 ? v[0] : v[1]; }},
      {"SIGN x", Code().var(0).op(EP_SIGN), {}, {{-3}, {4}, ""},
       [](const std::vector<double> &v) { return double((v[0] > 0) - (v[0] < 0)); }},
      {"SIGN x from 0", Code().var(0).op(EP_SIGN), {}, {{0}, {4}, "I"},
       [](const std::vector<double> &v) { return double((v[0] > 0) - (v[0] < 0)); }},
      {"SIGN x integer", Code().var(0).op(EP_SIGN), {}, {{-2}, {2}, "I"},
       [](const std::vector<double> &v) { return double((v[0] > 0) - (v[0] < 0)); }},
      {"FLOOR x", Code().var(0).op(EP_FLOOR), {}, {{0.5}, {4.5}, ""},
       [](const std::vector<double> &v) { return std::trunc(v[0]); }},
      {"FLOOR x negative", Code().var(0).op(EP_FLOOR), {}, {{-3.5}, {-0.5}, ""},
       [](const std::vector<double> &v) { return std::trunc(v[0]); }},
      {"FLOOR x spanning 0", Code().var(0).op(EP_FLOOR), {}, {{-2.5}, {3.5}, ""},
       [](const std::vector<double> &v) { return std::trunc(v[0]); }},
      {"INT x", Code().var(0).op(EP_INT), {}, {{-2.5}, {3.5}, ""},
       [](const std::vector<double> &v) { return std::floor(v[0]); }},
      {"INT(x*y)", Code().var(0).var(1).op(EP_MULTIPLY).op(EP_INT), {}, {{-1, 0}, {2, 3}, ""},
       [](const std::vector<double> &v) { return std::floor(v[0] * v[1]); }},
      {"x/y positive", xy(EP_DIVIDE), {}, {{1, 1}, {2, 4}, ""}, quot},
      {"x/y negative", xy(EP_DIVIDE), {}, {{-3, -4}, {-1, -1}, ""}, quot},
      {"x/y numerator across 0", xy(EP_DIVIDE), {}, {{-2, 1}, {3, 2}, ""}, quot},
      {"x/y divisor touching 0", xy(EP_DIVIDE), {}, {{1, 0}, {2, 4}, ""}, quot},
      {"x/y divisor around 0", xy(EP_DIVIDE), {}, {{1, -2}, {2, 3}, ""}, quot},
      {"x/y divisor negative, x positive", xy(EP_DIVIDE), {}, {{0.5, -3}, {2, -0.5}, ""}, quot},
      {"3/y", Code().num(0).var(0).op(EP_DIVIDE), {3.0}, {{1}, {4}, ""},
       [](const std::vector<double> &v) { return 3 / v[0]; }},
      {"-2/y", Code().num(0).var(0).op(EP_DIVIDE), {-2.0}, {{-5}, {-0.5}, ""},
       [](const std::vector<double> &v) { return -2 / v[0]; }},
      {"(2x + 1)/(x + 3)",
       Code().num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_PLUS).var(0).num(2).op(EP_PLUS).op(EP_DIVIDE),
       {2.0, 1.0, 3.0}, {{0}, {1}, ""},
       [](const std::vector<double> &v) { return (2 * v[0] + 1) / (v[0] + 3); }},
      {"x MOD 3", Code().var(0).num(0).op(EP_MOD), {3.0}, {{0}, {10}, ""},
       [](const std::vector<double> &v) { return std::fmod(v[0], 3.0); }},
      {"x MOD 3 integer", Code().var(0).num(0).op(EP_MOD), {3.0}, {{-4}, {10}, "I"},
       [](const std::vector<double> &v) { return std::fmod(v[0], 3.0); }},
      {"x MOD y", xy(EP_MOD), {}, {{1, 2}, {10, 4}, ""},
       [](const std::vector<double> &v) { return std::fmod(v[0], v[1]); }},
      {"WRAP(x, 12)", Code().var(0).num(0).op(EP_WRAP), {12.0}, {{1}, {30}, "I"},
       [](const std::vector<double> &v) { return v[0] - 12 * std::trunc((v[0] - 1) / 12); }},
      {"WRAP(x, y)", xy(EP_WRAP), {}, {{1, 2}, {9, 3}, ""},
       [](const std::vector<double> &v) { return v[0] - v[1] * std::trunc((v[0] - 1) / v[1]); }},
      {"x*x", Code().var(0).var(0).op(EP_MULTIPLY), {}, {{-2}, {3}, ""},
       [](const std::vector<double> &v) { return v[0] * v[0]; }},
      {"x/(y*y)", Code().var(0).var(1).var(1).op(EP_MULTIPLY).op(EP_DIVIDE), {}, {{-1, 1}, {2, 3}, ""},
       [](const std::vector<double> &v) { return v[0] / (v[1] * v[1]); }},
      {"x^2", xn(0), {2.0}, {{-3}, {2}, ""}, pw(2.0)},
      {"x^3 across 0", xn(0), {3.0}, {{-2}, {2}, ""}, pw(3.0)},
      {"x^3 negative", xn(0), {3.0}, {{-2}, {-1}, ""}, pw(3.0)},
      {"x^3 positive", xn(0), {3.0}, {{0.5}, {3}, ""}, pw(3.0)},
      {"x^4 integer", xn(0), {4.0}, {{-2}, {3}, "I"}, pw(4.0)},
      {"x^0.5", xn(0), {0.5}, {{0}, {4}, ""}, pw(0.5)},
      {"x^0.5 from below 0", xn(0), {0.5}, {{-1}, {4}, ""}, pw(0.5)},
      {"x^1.5", xn(0), {1.5}, {{0.5}, {3}, ""}, pw(1.5)},
      {"x^-2", xn(0), {-2.0}, {{0.5}, {4}, ""}, pw(-2.0)},
      {"x^-1 negative", xn(0), {-1.0}, {{-3}, {-1}, ""}, pw(-1.0)},
      {"x^-3 positive", xn(0), {-3.0}, {{1}, {2}, ""}, pw(-3.0)},
      {"x^-2 across 0", xn(0), {-2.0}, {{-1}, {2}, ""}, pw(-2.0)},
      {"2^y", Code().num(0).var(0).op(EP_POWER), {2.0}, {{-1}, {3}, ""},
       [](const std::vector<double> &v) { return std::pow(2.0, v[0]); }},
      {"0.5^y", Code().num(0).var(0).op(EP_POWER), {0.5}, {{-2}, {4}, ""},
       [](const std::vector<double> &v) { return std::pow(0.5, v[0]); }},
      {"x^y", xy(EP_POWER), {}, {{0.5, -1}, {2, 2}, ""},
       [](const std::vector<double> &v) { return std::pow(v[0], v[1]); }},
      {"x^y negative base", xy(EP_POWER), {}, {{-2, 1}, {-1, 3}, "CI"},
       [](const std::vector<double> &v) { return std::pow(v[0], v[1]); }},
      {"x^y base across 0", xy(EP_POWER), {}, {{-1, 1}, {2, 2}, "CI"},
       [](const std::vector<double> &v) { return std::pow(v[0], v[1]); }},
      {"x^2*y^3", Code().var(0).num(0).op(EP_POWER).var(1).num(1).op(EP_POWER).op(EP_MULTIPLY),
       {2.0, 3.0}, {{0.5, 1}, {2, 2}, ""},
       [](const std::vector<double> &v) { return v[0] * v[0] * v[1] * v[1] * v[1]; }},
      {"x^2*y^3 base from 0", Code().var(0).num(0).op(EP_POWER).var(1).num(1).op(EP_POWER).op(EP_MULTIPLY),
       {2.0, 3.0}, {{-1, 0}, {2, 2}, ""},
       [](const std::vector<double> &v) { return v[0] * v[0] * v[1] * v[1] * v[1]; }},
      {"x^3 - 3x", Code().var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS),
       {3.0}, {{-2}, {2}, ""}, [](const std::vector<double> &v) { return std::pow(v[0], 3) - 3 * v[0]; }},
  };
  // One environment serves all the cases; it has to stay alive through the loop because the
  // builders refer to it.
  Env e;
  for (const Composite &c : cases) {
    // check reports failures from inside a shared helper, so the name is what ties a failure to
    // its row.
    SCOPED_TRACE(c.name);
    // The builder refers to the c of this iteration and is used up within this statement, so no
    // reference outlives its case.
    kxvalid::check(composite_relaxation(e, c), c.box, c.f);
  }
}

// A relaxation of a minimisation may lie below the true minimum but never above it. Hence the
// first three blocks test one side only, with 1e-9 for rounding: a loose bound passes, a bound
// that is too high fails.
TEST(ConvexRelaxComposite, RelaxationsSolveToValidBounds) {
  Env e;
  // min max(x, 2 - x) on [0, 3] is 1 at x = 1.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {2.0};
    // Reads as x, then 2 - x, then the larger of the two. The branches cross at x = 1, where both
    // are 1; the ends give 2 at x = 0 and 3 at x = 3.
    im.objective.var(0).num(0).var(0).op(EP_MINUS).op(EP_MAX, 2);
    im.lower = {0.0};
    im.upper = {3.0};
    im.start = {2.0};
    ASSERT_EQ(im.load(g.m), 0);
    // A NaN result fails as well, since every ordered comparison with NaN is false.
    EXPECT_LE(kxvalid::solve(g.m, KX_MIN, kxvalid::has_integers(g.m)), 1.0 + 1e-9);
  }
  // min x/y on [1, 2] x [1, 4] is 0.25.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 2;
    im.objective = xy(EP_DIVIDE);
    im.lower = {1.0, 1.0};
    im.upper = {2.0, 4.0};
    im.start = {1.5, 2.0};
    ASSERT_EQ(im.load(g.m), 0);
    // With both columns positive the quotient is least at the smallest numerator and the largest
    // divisor, 1/4.
    EXPECT_LE(kxvalid::solve(g.m, KX_MIN, kxvalid::has_integers(g.m)), 0.25 + 1e-9);
  }
  // min x^3 - 3x on [-2, 2] is -2, at x = 1 and x = -2.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    // One constant does two jobs: num(0) is the exponent in x^3 and also the factor in 3x.
    im.numbers = {3.0};
    im.objective.var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS);
    im.lower = {-2.0};
    im.upper = {2.0};
    im.start = {0.0};
    ASSERT_EQ(im.load(g.m), 0);
    // The minimum is reached twice, inside the box with 1 - 3 = -2 and at its lower end with -8 +
    // 6 = -2, so the bound must hold for both.
    EXPECT_LE(kxvalid::solve(g.m, KX_MIN, kxvalid::has_integers(g.m)), -2.0 + 1e-9);
  }
  // min x s.t. floor(x) >= 2, x in [0, 5]: w integer with x - 1 < w <= x gives 2.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {2.0};
    im.objective.var(0);
    // The limit 2 is subtracted inside the row, so the row type G compares floor(x) - 2 with 0.
    // The start x = 1 gives -1 and does not satisfy it.
    im.rows.push_back(Code().var(0).op(EP_FLOOR).num(0).op(EP_MINUS));
    im.rowTypes = "G";
    im.lower = {0.0};
    im.upper = {5.0};
    im.start = {1.0};
    ASSERT_EQ(im.load(g.m), 0);
    // Two-sided, unlike the blocks above: the row asks for w >= 2, and w <= x then forces x >= 2,
    // which x = w = 2 attains. The solve is told outright to treat w as integer.
    EXPECT_NEAR(kxvalid::solve(g.m, KX_MIN, true), 2.0, 1e-7);
  }
}

// A product of two columns takes its extremes over a box at the corners, here 2, -3, -4 and 6, and
// the convex and concave envelopes of x*y touch the graph at those corners. The relaxation
// therefore has to give the exact optimum and not just a bound.
TEST(ConvexRelaxComposite, ProductRelaxationMeetsTheBilinearOptimaAtTheVertices) {
  Env e;
  for (const int sense : {KX_MIN, KX_MAX}) {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 2;
    // The sense goes into the model here and is passed again to solve below; the two have to
    // agree.
    im.sense = sense;
    im.objective = xy(EP_MULTIPLY);
    im.lower = {-1.0, -2.0};
    im.upper = {2.0, 3.0};
    im.start = {0.5, 0.5};
    ASSERT_EQ(im.load(g.m), 0);
    const double z = kxvalid::solve(g.m, sense, false);
    // -4 comes from the corner (2, -2) and 6 from (2, 3). A relaxation that is valid but looser
    // than the envelope fails here.
    EXPECT_NEAR(z, sense == KX_MIN ? -4.0 : 6.0, 1e-9);
  }
}
