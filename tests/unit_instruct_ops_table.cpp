// A table over the elementary, rounding, comparison, logical, aggregate, vector, user
// and discrete-inverse operators, each checked at random points inside its domain:
// values against the defining formulas, forward against reverse gradients, both
// against central differences (or the operator's own derivative rule for steps,
// comparisons and selections), order-2 Taylor coefficients against differences of
// order-1 Taylor gradients, and intervals over random boxes against sampled values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/eval/taylor.h"
#include "nlp/special/special.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::num;
using evaltest::op;
using evaltest::var;
using evaltest::Words;
using Point = std::vector<double>;
using Fn = std::function<double(const Point &)>;
using Grad = std::function<Point(const Point &)>;

// Every row is loaded over three variables even if it uses fewer; the partials of the unused ones
// must then come out as 0.
constexpr int kVars = 3;
// Number table: 0: 2.5, 1: 0.5, 2: 3, 3: 2, 4: 0.1, 5: 0.2, 6: 0.3, 7: 1, 8: 10, 9: 20.
const std::vector<double> kNumbers{2.5, 0.5, 3.0, 2.0, 0.1, 0.2, 0.3, 1.0, 10.0, 20.0};

// How the forward gradient is judged, and what Taylor work gives.
enum class Deriv { Differences, Rule };
// Consistent: the order-1 Taylor gradient must equal the forward gradient. Own: that comparison is
// skipped, but order 2 must still match differences of order 1. Refused: orders 1 and 2 must both
// return the syntax error.
enum class Taylor { Consistent, Own, Refused };

// One table entry: postfix code and an independent formula for the same function. A new entry
// needs a box on which the formula holds and the code evaluates without a fault, since the test
// demands status 0 at every sampled point.
struct Row {
  std::string name;
  Words code;
  Fn value;
  Point lo, hi;  // the sampling box
  Deriv deriv = Deriv::Differences;
  // Must be set when deriv is Rule: the test indexes the rule's result for all three variables,
  // and without a rule that result is an empty vector.
  Grad rule = nullptr;
  Taylor taylor = Taylor::Consistent;
};

// Slope of a smoothed comparison at distance d. It is odd, 0 at d = 0 and largest at d = 0.05,
// where it is 0.05 / 0.0025 * exp(-0.5) = 20 * 0.6065 = 12.13. Beyond a few tenths it is
// practically 0.
double bump(double d) { return (d / 0.0025) * std::exp(-d * d * 0.5 / 0.0025); }

double user_product(const Point &x) { return x[0] * x[1] + x[2]; }
// Has the signature KXsetUsercalc expects. A wrong argument count gives 0 rather than an error, so
// it would show up as a value mismatch.
int user_routine(KXmodel, int n, double *args, void *, double *result) {
  *result = n == 3 ? user_product(Point(args, args + 3)) : 0.0;
  return 0;
}

double sgn(double a) { return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0); }
// Uses the evaluator's own generator, so the rand row checks how the operator is wired in and not
// the random sequence itself.
double rand_of(double s) {
  double y = 0.0;
  ev_rand(&s, &y);
  return y;
}

// Builds the table anew for each call. Number operands in the codes are indices into kNumbers, so
// num(2) is 3.0 and not 2; reordering that table changes the rows' functions without changing
// their formulas.
std::vector<Row> rows() {
  const Point unit{-1, -1, -1}, one{1, 1, 1};
  const Point pos{0.5, 0.5, 0.5}, three{3, 3, 3};
  const double ln10 = std::log(10.0);
  std::vector<Row> t;
  auto add = [&](Row r) { t.push_back(std::move(r)); };
  // Roots, logarithms and exponentials.
  add({"sqrt", cat({var(0), op(EP_SQRT), var(1), op(EP_MULTIPLY)}),
       [](const Point &x) { return std::sqrt(x[0]) * x[1]; }, pos, three});
  add({"log", cat({var(0), op(EP_LOG), var(1), op(EP_LN), op(EP_PLUS)}),
       [](const Point &x) { return std::log10(x[0]) + std::log(x[1]); }, pos, three});
  add({"exp", cat({var(0), var(1), op(EP_MULTIPLY), op(EP_EXP)}),
       [](const Point &x) { return std::exp(x[0] * x[1]); }, unit, one});
  add({"xlogx", cat({var(0), op(EP_LOGX), var(1), op(EP_LNX), op(EP_MINUS)}),
       [](const Point &x) { return x[0] * std::log10(x[0]) - x[1] * std::log(x[1]); }, pos, three});
  // The second operand is the base. Adding 3 keeps it between 3.5 and 6, well away from 1, where
  // the logarithm in the denominator would vanish.
  add({"logb", cat({var(0), var(1), num(2), op(EP_PLUS), op(EP_LOGB)}),
       [](const Point &x) { return std::log(x[0]) / std::log(x[1] + 3.0); }, pos, three});
  add({"pi", cat({op(EP_PI), var(0), op(EP_MULTIPLY)}),
       [](const Point &x) { return 3.141592653589793 * x[0]; }, unit, one});
  Row lgm{"lgm", cat({var(0), op(EP_LGM)}), [](const Point &x) { return std::lgamma(x[0]); }, pos,
          Point{6, 6, 6}};
  lgm.taylor = Taylor::Refused;
  add(lgm);
  // The second operand divides in the exponent, so the box starts at 0.5 to keep it away from 0.
  Row xen{"xexpnax", cat({var(0), var(1), op(EP_XEXPNAX)}),
          [](const Point &x) { return x[1] * std::exp(-x[0] / x[1]); }, pos, three};
  xen.taylor = Taylor::Refused;
  add(xen);
  // Circular and hyperbolic functions.
  add({"sincos", cat({var(0), op(EP_SIN), var(1), op(EP_COS), op(EP_MULTIPLY), var(2), op(EP_TAN),
                      op(EP_PLUS)}),
       [](const Point &x) { return std::sin(x[0]) * std::cos(x[1]) + std::tan(x[2]); }, unit, one});
  // The first two variables stop at 0.9 in size because the slopes of asin and acos grow without
  // bound towards 1, which would spoil the central differences.
  add({"arcs", cat({var(0), op(EP_ASIN), var(1), op(EP_ACOS), op(EP_PLUS), var(2), op(EP_ATAN),
                    op(EP_PLUS)}),
       [](const Point &x) { return std::asin(x[0]) + std::acos(x[1]) + std::atan(x[2]); },
       Point{-0.9, -0.9, -3}, Point{0.9, 0.9, 3}});
  add({"hyp", cat({var(0), op(EP_SINH), var(1), op(EP_COSH), op(EP_PLUS), var(2), op(EP_TANH),
                   op(EP_MULTIPLY)}),
       [](const Point &x) { return (std::sinh(x[0]) + std::cosh(x[1])) * std::tanh(x[2]); }, unit, one});
  add({"ahyp", cat({var(0), op(EP_ASINH), var(1), op(EP_ACOSH), op(EP_PLUS), var(2), op(EP_ATANH),
                    op(EP_PLUS)}),
       [](const Point &x) { return std::asinh(x[0]) + std::acosh(x[1]) + std::atanh(x[2]); },
       Point{-2, 1.2, -0.9}, Point{2, 3, 0.9}});
  // The first operand is the horizontal coordinate, the reverse of std::atan2's argument order.
  // Keeping it at 0.5 or more avoids the jump of the angle on the negative axis.
  add({"atan2", cat({var(0), var(1), op(EP_ATAN2)}),
       [](const Point &x) { return std::atan2(x[1], x[0]); }, Point{0.5, -1, 0}, Point{2, 1, 1}});
  // Powers.
  add({"pow", cat({var(0), var(1), op(EP_POWER)}),
       [](const Point &x) { return std::pow(x[0], x[1]); }, Point{0.5, -1, 0}, Point{2, 2, 1}});
  // Covers a constant exponent and a constant base in one row.
  add({"powc", cat({var(0), num(0), op(EP_POWER), num(0), var(1), op(EP_POWER), op(EP_PLUS)}),
       [](const Point &x) { return std::pow(x[0], 2.5) + std::pow(2.5, x[1]); }, pos, three});
  // The base stays negative: an integral constant exponent must work there, where a fractional one
  // has no real value.
  add({"cube", cat({var(0), num(2), op(EP_POWER), var(1), op(EP_MULTIPLY)}),
       [](const Point &x) { return x[0] * x[0] * x[0] * x[1]; }, Point{-2, -2, -2}, Point{-0.5, 2, 2}});
  // Piecewise and rounding operators, with their own slopes.
  add({"abs", cat({var(0), op(EP_ABS), var(1), op(EP_ABS), op(EP_MULTIPLY)}),
       [](const Point &x) { return std::fabs(x[0]) * std::fabs(x[1]); }, Point{0.2, -2, 0},
       Point{2, -0.2, 1}});
  // The true slope of a step is 0 almost everywhere, but the expected gradient is 1 for each
  // operand: these operators pass their operand's derivative straight through.
  Row steps{"steps",
            cat({var(0), op(EP_SIGN), var(1), op(EP_FLOOR), op(EP_PLUS), var(2), op(EP_INT), op(EP_PLUS)}),
            [](const Point &x) {
              // FLOOR cuts towards zero, so -1.5 gives -1, while INT subtracts one more below
              // zero, so -1.5 gives -2 and even -2 gives -3.
              return sgn(x[0]) + std::trunc(x[1]) + (std::trunc(x[2]) - (x[2] < 0 ? 1.0 : 0.0));
            },
            Point{-2, -2.9, -2.9}, Point{2, 2.9, 2.9}, Deriv::Rule, [](const Point &) { return Point{1, 1, 1}; },
            Taylor::Refused};
  add(steps);
  // Each step operator alone, so that every one of them is seen to refuse Taylor work.
  const std::vector<std::pair<int, Fn>> singleSteps{
      {EP_SIGN, [](const Point &x) { return sgn(x[0]); }},
      {EP_FLOOR, [](const Point &x) { return std::trunc(x[0]); }},
      {EP_INT, [](const Point &x) { return std::trunc(x[0]) - (x[0] < 0 ? 1.0 : 0.0); }}};
  for (const auto &cf : singleSteps)
    add({"step" + std::to_string(cf.first), cat({var(0), op(cf.first), var(1), op(EP_PLUS)}),
         [f = cf.second](const Point &x) { return f(x) + x[1]; }, Point{-2.9, -1, -1}, Point{2.9, 1, 1},
         Deriv::Rule, [](const Point &) { return Point{1, 1, 0}; }, Taylor::Refused});
  // TRUNC gets a constant two digits, hence the factor 100 in the formula; ROUND takes its digit
  // count from x2, so it has a slope by that operand too.
  Row trunc{"trunc", cat({var(0), num(3), op(EP_TRUNC), var(1), var(2), op(EP_ROUND), op(EP_PLUS)}),
            [](const Point &x) {
              double r = 0.0;
              ev_round(x[1], x[2], nullptr, &r);
              return std::trunc(x[0] * 100.0) / 100.0 + r;
            },
            Point{0.1, -5, 0.1}, Point{5, 5, 2.9}, Deriv::Rule,
            [ln10](const Point &x) {
              double r = 0.0;
              ev_round(x[1], x[2], nullptr, &r);
              // The inner step has slope 1, so differentiating step(x * 10^d) / 10^d by d leaves
              // ln10 * (x - r). For x1 = 2.74 and x2 = 1, r is 2.7 and the slope is 2.3026 * 0.04
              // = 0.092.
              return Point{1, 1, ln10 * (x[1] - r)};
            },
            Taylor::Own};
  add(trunc);
  // Both operators round to one digit. The difference gives the second operand the slope -1, so
  // mixing up the two operands cannot pass unnoticed.
  Row rounding{"roundupdown", cat({var(0), num(7), op(EP_ROUNDUP), var(1), num(7), op(EP_ROUNDDOWN),
                                   op(EP_MINUS)}),
               [](const Point &x) {
                 double a = 0.0, b = 0.0;
                 ev_roundup(x[0], 1.0, nullptr, &a);
                 ev_rounddown(x[1], 1.0, nullptr, &b);
                 return a - b;
               },
               unit, one, Deriv::Rule, [](const Point &) { return Point{1, -1, 0}; }, Taylor::Own};
  add(rounding);
  // The quotient's integer part is held constant in the derivative. For x0 = 4.5 and x1 = 2 the
  // remainder is 0.5 and the partials are 1 and -2.
  Row mod{"mod", cat({var(0), var(1), op(EP_MOD)}),
          [](const Point &x) { return std::fmod(x[0], x[1]); }, Point{-5, 0.5, 0}, Point{5, 2, 1},
          Deriv::Rule, [](const Point &x) { return Point{1, -std::trunc(x[0] / x[1]), 0}; }, Taylor::Own};
  add(mod);
  // Like MOD, but the quotient is taken after subtracting 1, so an exact multiple gives x1 and not
  // 0: for x0 = 4, x1 = 2 the integer part of 3 / 2 is 1 and the result is 2.
  Row wrap{"wrap", cat({var(0), var(1), op(EP_WRAP)}),
           [](const Point &x) { return x[0] - x[1] * std::trunc((x[0] - 1) / x[1]); },
           Point{-5, 0.5, 0}, Point{5, 2, 1}, Deriv::Rule,
           [](const Point &x) { return Point{1, -std::trunc((x[0] - 1) / x[1]), 0}; }, Taylor::Refused};
  add(wrap);
  // Comparisons: their bump derivatives; Taylor work smooths them its own way.
  const int cmps[6] = {EP_EQUAL, EP_NOT_EQUAL, EP_LTOREQ, EP_GTOREQ, EP_LTHAN, EP_GTHAN};
  // Both variables come from the same narrow box around 0, so the sampled differences stay within
  // 0.4, the range in which the bump slopes can be seen.
  for (int code : cmps) {
    Row r{"cmp" + std::to_string(code), cat({var(0), var(1), op(code)}),
          [code](const Point &x) {
            switch (code) {
              case EP_EQUAL: return x[0] == x[1] ? 1.0 : 0.0;
              case EP_NOT_EQUAL: return x[0] != x[1] ? 1.0 : 0.0;
              case EP_LTOREQ: return x[0] <= x[1] ? 1.0 : 0.0;
              case EP_GTOREQ: return x[0] >= x[1] ? 1.0 : 0.0;
              case EP_LTHAN: return x[0] < x[1] ? 1.0 : 0.0;
              default: return x[0] > x[1] ? 1.0 : 0.0;
            }
          },
          Point{-0.2, -0.2, 0}, Point{0.2, 0.2, 1}, Deriv::Rule,
          [code](const Point &x) {
            // EQUAL and NOT_EQUAL use the signed difference, so their slope is 0 at a tie. The
            // ordered comparisons shift its size by 0.05, which puts their peak at the tie. For a
            // difference of 0.05, EQUAL gives -12.13 and GTHAN gives bump(0.1) = 40 * exp(-2) =
            // 5.41.
            double k = 0.0;
            if (code == EP_EQUAL || code == EP_NOT_EQUAL)
              k = (code == EP_EQUAL ? -1.0 : 1.0) * bump(x[0] - x[1]);
            else
              k = (code == EP_GTHAN || code == EP_GTOREQ ? 1.0 : -1.0) * bump(std::fabs(x[0] - x[1]) + 0.05);
            return Point{k, -k, 0};
          },
          Taylor::Own};
    add(r);
  }
  // Logic and IF.
  Row andor{"andor", cat({var(0), var(1), op(EP_AND), var(2), op(EP_OR), op(EP_NOT), op(EP_TRUE), op(EP_PLUS),
                          op(EP_FALSE), op(EP_PLUS)}),
            [](const Point &x) {
              const bool a = x[0] > 0 && x[1] > 0;
              // NOT turns the logical result into 0 or 1, and adding TRUE and FALSE shifts that to
              // 1 or 2. The expected gradient is all zeros because NOT has slope 0 and cuts off
              // the operands before it.
              return (a || x[2] > 0) ? 1.0 : 2.0;
            },
            unit, one, Deriv::Rule, [](const Point &) { return Point{0, 0, 0}; }, Taylor::Consistent};
  add(andor);
  // The same logic without NOT, so the slopes come through: AND acts as the product x0 * x1 with
  // partials x1 and x0, and OR passes each operand's slope on with factor 1.
  Row andrule{"andprod", cat({var(0), var(1), op(EP_AND), var(2), op(EP_OR)}),
              [](const Point &x) { return (x[0] > 0 && x[1] > 0) || x[2] > 0 ? 1.0 : 0.0; }, unit, one,
              Deriv::Rule, [](const Point &x) { return Point{x[1], x[0], 1.0}; }, Taylor::Consistent};
  add(andrule);
  // The box keeps x0 at least 2 above x1, so the first branch is taken throughout and the
  // comparison's bump slope has died out. That is why plain central differences can judge an IF
  // here.
  add({"ifthen", cat({var(0), var(1), op(EP_GTHAN), var(1), var(2), op(EP_MULTIPLY), var(2), op(EP_SQR),
                      op(EP_IF)}),
       [](const Point &x) { return x[0] > x[1] ? x[1] * x[2] : x[2] * x[2]; }, Point{2, -1, -1},
       Point{3, 0, 1}});
  // The same code with the boxes swapped: x0 lies at least 2 below x1, so the second branch is
  // taken.
  add({"ifelse", cat({var(0), var(1), op(EP_GTHAN), var(1), var(2), op(EP_MULTIPLY), var(2), op(EP_SQR),
                      op(EP_IF)}),
       [](const Point &x) { return x[0] > x[1] ? x[1] * x[2] : x[2] * x[2]; }, Point{-1, 2, -1},
       Point{0, 3, 1}});
  // Aggregates.
  add({"sumavg", cat({var(0), var(1), var(2), num(0), op(EP_SUM, 4), var(0), var(1), op(EP_MULTIPLY), var(2),
                      op(EP_AVG, 2), op(EP_MULTIPLY)}),
       [](const Point &x) { return (x[0] + x[1] + x[2] + 2.5) * ((x[0] * x[1] + x[2]) / 2); }, unit, one});
  // The product x1 * x2 and the square x1 * x1 make the selected operand a computed one, so the
  // slope has to travel on through it.
  add({"minmax", cat({var(0), var(1), var(2), op(EP_MULTIPLY), var(2), op(EP_MIN, 3), var(0), var(1),
                      op(EP_SQR), op(EP_MAX, 2), op(EP_MULTIPLY)}),
       [](const Point &x) {
         return std::min({x[0], x[1] * x[2], x[2]}) * std::max(x[0], x[1] * x[1]);
       },
       unit, one});
  Row npv{"npv", cat({var(0), var(1), var(2), var(1), op(EP_MULTIPLY), num(8), op(EP_NPV, 4)}),
          [](const Point &x) {
            // The rate comes first and the flow at position j is divided by q^j. Rates of 0.05 and
            // more keep q away from 0. At a rate of 0.1 a first flow of 110 would be worth 100.
            const double q = 1 + x[0];
            return x[1] / q + x[2] * x[1] / (q * q) + 10 / (q * q * q);
          },
          Point{0.05, -1, -1}, Point{0.5, 1, 1}};
  npv.taylor = Taylor::Refused;
  add(npv);
  // AND is differentiated as a product of truth values, so only its first-order terms
  // are those of a smooth function: VAND of two operands, VOR of three.
  Row vand{"vandvor", cat({var(0), var(1), op(EP_VAND, 2), var(0), var(1), var(2), op(EP_VOR, 3), op(EP_PLUS)}),
           [](const Point &x) {
             return ((x[0] > 0 && x[1] > 0) ? 1.0 : 0.0) + ((x[0] > 0 || x[1] > 0 || x[2] > 0) ? 1.0 : 0.0);
           },
           unit, one, Deriv::Rule, [](const Point &x) { return Point{x[1] + 1, x[0] + 1, 1}; }};
  add(vand);
  // Vectors and lookups, with computed elements so that the tape order matters.
  add({"sumprod", cat({var(0), var(1), var(2), op(EP_MULTIPLY), var(2), var(0), op(EP_SQR),
                       {EP_SUMPROD, 2, 2}}),
       [](const Point &x) { return x[0] * x[2] + x[1] * x[2] * x[0] * x[0]; }, unit, one});
  // Three vectors of length 3, stored one after the other: the variables, the numbers 2.5, 0.5 and
  // 3, and the computed x2, x0 * x1 and 1. Entries with the same position are multiplied and the
  // products added.
  add({"sumprod3", cat({{EP_VPUSH_VAR, 3, 0, 1, 2}, {EP_VPUSH_NUM, 3, 0, 1, 2}, var(2), var(0), var(1),
                        op(EP_MULTIPLY), num(7), {EP_SUMPROD, 3, 3}}),
       [](const Point &x) { return x[0] * 2.5 * x[2] + x[1] * 0.5 * x[0] * x[1] + x[2] * 3.0; }, unit, one});
  add({"vmult", cat({var(0), var(1), var(2), var(0), op(EP_PLUS), num(0), op(EP_VMULT, 4)}),
       [](const Point &x) { return x[0] * x[1] * (x[2] + x[0]) * 2.5; }, unit, one});
  // The operands are the key, three entries to compare and three to sum. The key x0 is also the
  // third entry, while x1 and the number 2 stay at least 1 away from it, so just the third value
  // x1 * x2 counts.
  add({"sumif", cat({var(0), var(1), num(3), var(0), var(2), num(3), var(1), var(2), op(EP_MULTIPLY),
                     op(EP_SUMIF, 3)}),
       [](const Point &x) { return x[1] * x[2]; }, Point{-1, 1, -1}, Point{0, 2, 1}});
  // Two entries equal the key 2 and their values are added. The first entry x0 + x1 lies between
  // 3.5 and 4.5, too far from the key to contribute a value or a slope.
  add({"sumif2", cat({num(3), var(0), var(1), op(EP_PLUS), num(3), num(3), var(2), var(0), var(1),
                      op(EP_MULTIPLY), var(2), op(EP_SQR), op(EP_SUMIF, 3)}),
       [](const Point &x) { return x[0] * x[1] + x[2] * x[2]; }, Point{4.5, -1, -1}, Point{5, -0.5, 1}});
  // Rounding turns every x0 between 1.6 and 2.4 into the key 2, which hits the second of the keys
  // 1, 2, 3 exactly and picks x1 * x2. At an exact hit the equality's slope is 0, hence the 0 for
  // x0.
  add({"vlookup", cat({var(0), num(-8), op(EP_ROUND), num(7), num(3), num(2), var(1), var(1), var(2),
                       op(EP_MULTIPLY), var(2), {EP_VLOOKUP, 3, 0}}),
       [](const Point &x) { return x[1] * x[2]; }, Point{1.6, -1, -1}, Point{2.4, 1, 1}, Deriv::Rule,
       [](const Point &x) { return Point{0, x[2], x[1]}; }});
  // Taylor work differentiates the selection c (t - e) + e by c itself, which the
  // comparisons' slopes near a row key reach.
  add({"vlookup1", cat({var(0), num(7), num(3), num(2), var(1), var(2), var(1), var(2), op(EP_MULTIPLY),
                        {EP_VLOOKUP, 3, 1}}),
       [](const Point &x) { return x[2]; }, Point{2.4, -1, -1}, Point{2.6, 1, 1}, Deriv::Differences,
       nullptr, Taylor::Own});
  // User function, random numbers and discrete inverses.
  Row user{"user", cat({var(0), var(1), var(2), op(EP_USER, 3), var(0), op(EP_MULTIPLY)}),
           [](const Point &x) { return user_product(x) * x[0]; }, unit, one, Deriv::Rule,
           [](const Point &x) { return Point{2 * x[0] * x[1] + x[2], x[0] * x[0], x[0]}; }, Taylor::Refused};
  add(user);
  // The random step has no slope by its seed, so x1 alone contributes to the gradient.
  Row rnd{"rand", cat({var(0), op(EP_RAND), var(1), op(EP_PLUS)}),
          [](const Point &x) { return rand_of(x[0]) + x[1]; }, unit, one, Deriv::Rule,
          [](const Point &) { return Point{0, 1, 0}; }, Taylor::Refused};
  add(rnd);
  // The probability comes first, then the probabilities 0.2, 0.3, 0.5 and the values x1, x2, 3.
  // Their running sums are 0.2, 0.5 and 1, so the box 0.25 to 0.45 picks x2. The slope by the
  // probability is the step between neighbouring values over the chosen one's probability, (x2 -
  // x1) / 0.3.
  Row mult{"multinv", cat({var(0), num(5), num(6), num(1), var(1), var(2), num(2), op(EP_MULTINV, 7)}),
           [](const Point &x) { return x[0] <= 0.2 ? x[1] : (x[0] <= 0.5 ? x[2] : 3.0); },
           Point{0.25, -1, -1}, Point{0.45, 1, 1}, Deriv::Rule,
           [](const Point &x) { return Point{(x[2] - x[1]) / 0.3, 0, 1}; }, Taylor::Refused};
  add(mult);
  // The same inverse with the probability as the last operand. The box 0.55 to 0.95 picks the
  // constant 3, so x1 and x2 get slope 0 although x2 still enters the slope (3 - x2) / 0.5.
  Row mltn{"mltnminv", cat({num(5), num(6), num(1), var(1), var(2), num(2), var(0), op(EP_MLTNMINV, 7)}),
           [](const Point &x) { return x[0] <= 0.2 ? x[1] : (x[0] <= 0.5 ? x[2] : 3.0); },
           Point{0.55, -1, -1}, Point{0.95, 1, 1}, Deriv::Rule,
           [](const Point &x) { return Point{(3.0 - x[2]) / 0.5, 0, 0}; }, Taylor::Refused};
  add(mltn);
  return t;
}

// The tolerance is absolute near b = 0 and relative for large b. A NaN on either side makes the
// comparison false.
bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol * (1.0 + std::fabs(b)); }

class OpsTable : public evaltest::EvalModel {
 protected:
  // A fresh model holding the row r (the objective x0 * x1 is nonlinear, so that the
  // rows' linear coefficients stay in the LP data for the Taylor gradients).
  void load_row(const Row &r) {
    ASSERT_NO_FATAL_FAILURE(fresh_model());
    // The routine is registered before the load, because a load of the user row runs the symbolic
    // pass, which refuses a user function that has no routine.
    ASSERT_EQ(KXsetUsercalc(model, user_routine, nullptr), 0);
    ASSERT_EQ(load(cat({var(0), var(1), {EP_MULTIPLY}}), {r.code}, kVars, kNumbers, -10.0, 10.0), 0);
  }
  // Runs Taylor work of order k at x. On an error the status is returned and grad, vec and n are
  // left untouched. The gradient is requested for order 1 alone, so grad would receive zeros at
  // any other order.
  int taylor(const Point &x, int k, Point *grad, std::vector<double> *vec, int *n) {
    Point g(kVars, 0.0);
    const int rc = KXexecuteInstruct(model, 4, 1, 0, k, 0, 0, x.data(), nullptr, nullptr, nullptr,
                                     k == 1 ? g.data() : nullptr, nullptr, nullptr);
    if (rc) return rc;
    if (grad) *grad = g;
    const EvalWorkspace *ws = model->pInstructList->pEvalWork;
    *n = ws->nPatternCount;
    // The output lives in the model's workspace, so it is copied out before another evaluation can
    // replace it.
    if (vec) vec->assign(ws->evTaylorOut.padData, ws->evTaylorOut.padData + der_taylor_length(k, *n));
    return 0;
  }
  // Reads the second derivative by variables a and b from an order-2 vector t. The vector is laid
  // out by pattern position, so variables are mapped first; one outside the pattern has derivative
  // 0. The map is the one of the latest evaluation, which must be the one that produced t.
  double d2(const std::vector<double> &t, int n, int a, int b) {
    const int *map = model->pInstructList->pEvalWork->evPatternMap.pData;
    const int p = map[a], q = map[b];
    if (p < 0 || q < 0) return 0.0;
    // One entry serves both (a, b) and (b, a), so the larger position is passed first.
    return t[der_index2(n, std::max(p, q), std::min(p, q))];
  }
};

TEST_F(OpsTable, ValuesDerivativesTaylorAndIntervals) {
  // The fixed seed repeats the same points in each run. All rows draw from the one generator, so
  // inserting a row changes the points of the rows after it.
  std::mt19937 gen(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const Row &r : rows()) {
    SCOPED_TRACE(r.name);
    load_row(r);
    for (int trial = 0; trial < 4; ++trial) {
      Point x(kVars);
      for (int j = 0; j < kVars; ++j) x[j] = r.lo[j] + unit(gen) * (r.hi[j] - r.lo[j]);
      SCOPED_TRACE(testing::Message() << "x = " << x[0] << ", " << x[1] << ", " << x[2]);
      int rc = -1;
      const double v = value(1, 0, x, &rc);
      ASSERT_EQ(rc, 0);
      const double want = r.value(x);
      // The log-gamma row gets a wider absolute margin than the closed formulas of the other rows.
      EXPECT_TRUE(close(v, want, 1e-12) || (r.name == "lgm" && std::fabs(v - want) < 1e-10))
          << v << " " << want;
      const Point fw = forward(1, 0, x, kVars), rv = reverse(1, 0, x, kVars);
      const Point expect = r.rule ? r.rule(x) : Point{};
      for (int j = 0; j < kVars; ++j) {
        EXPECT_TRUE(close(rv[j], fw[j], 1e-12)) << j << ": " << rv[j] << " " << fw[j];
        if (r.deriv == Deriv::Differences) {
          // Small enough for the quadratic error of a central difference to vanish under the 1e-6
          // tolerance, and large enough for rounding, about 1e-16 / 1e-6 = 1e-10, to do the same.
          const double h = 1e-6;
          Point xp = x, xm = x;
          xp[j] += h;
          xm[j] -= h;
          const double cd = (value(1, 0, xp) - value(1, 0, xm)) / (2 * h);
          EXPECT_TRUE(close(fw[j], cd, 1e-6)) << j << ": " << fw[j] << " " << cd;
        } else {
          // The user function's slopes come from perturbed calls of the routine, not from a
          // formula, so they get the looser tolerance.
          EXPECT_TRUE(close(fw[j], expect[j], r.name == "user" ? 1e-6 : 1e-9))
              << j << ": " << fw[j] << " " << expect[j];
        }
      }
      int n = 0;
      if (r.taylor == Taylor::Refused) {
        EXPECT_EQ(taylor(x, 1, nullptr, nullptr, &n), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
        EXPECT_EQ(taylor(x, 2, nullptr, nullptr, &n), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
        // Skips just the rest of this point; the interval check after the trials still runs for
        // rows that refuse Taylor work.
        continue;
      }
      Point tg;
      std::vector<double> t2;
      ASSERT_EQ(taylor(x, 1, &tg, nullptr, &n), 0);
      if (r.taylor == Taylor::Consistent) {
        for (int j = 0; j < kVars; ++j) EXPECT_TRUE(close(tg[j], fw[j], 1e-12)) << j << ": " << tg[j] << " " << fw[j];
      }
      ASSERT_EQ(taylor(x, 2, nullptr, &t2, &n), 0);
      // The function value stands at index 1 of the order-2 output.
      EXPECT_TRUE(close(t2[1], v, 1e-12)) << t2[1] << " " << v;
      const double hh = 1e-5;
      for (int a = 0; a < kVars; ++a) {
        Point xp = x, xm = x, gp, gm;
        xp[a] += hh;
        xm[a] -= hh;
        int np = 0;
        ASSERT_EQ(taylor(xp, 1, &gp, nullptr, &np), 0);
        ASSERT_EQ(taylor(xm, 1, &gm, nullptr, &np), 0);
        // The order-1 runs at xp and xm have replaced the workspace's pattern map, which d2 reads.
        // Evaluating at x again brings t2, n and the map back to the same point.
        ASSERT_EQ(taylor(x, 2, nullptr, &t2, &n), 0);
        for (int b = 0; b < kVars; ++b) {
          // Compares with the change of partial b along variable a. Both orders of a pair are
          // visited, so one stored entry has to agree with two separate difference quotients.
          const double h2 = (gp[b] - gm[b]) / (2 * hh);
          EXPECT_TRUE(close(d2(t2, n, a, b), h2, 1e-5)) << a << b << ": " << d2(t2, n, a, b) << " " << h2;
        }
      }
    }
    // Intervals over random boxes inside the domain enclose sampled values.
    for (int box = 0; box < 2; ++box) {
      Point lo(kVars), up(kVars);
      for (int j = 0; j < kVars; ++j) {
        // Two independent draws per variable are sorted into a lower and an upper bound, so the
        // box stays within the row's sampling box.
        const double a = r.lo[j] + unit(gen) * (r.hi[j] - r.lo[j]), b = r.lo[j] + unit(gen) * (r.hi[j] - r.lo[j]);
        lo[j] = std::min(a, b);
        up[j] = std::max(a, b);
      }
      double il = 0.0, iu = 0.0;
      // Interval work takes the two bound vectors in place of a point and returns the enclosure
      // through the last two arguments.
      ASSERT_EQ(KXexecuteInstruct(model, 3, 1, 0, 0, 0, 0, nullptr, lo.data(), up.data(), nullptr,
                                  nullptr, &il, &iu),
                0);
      // Sampling can expose an interval that is too narrow, but not one that is needlessly wide.
      for (int s = 0; s < 200; ++s) {
        Point x(kVars);
        for (int j = 0; j < kVars; ++j) x[j] = lo[j] + unit(gen) * (up[j] - lo[j]);
        const double v = value(1, 0, x);
        // No tolerance is allowed: the bounds have to enclose the computed value including its
        // rounding error.
        ASSERT_LE(il, v);
        ASSERT_GE(iu, v);
      }
    }
  }
}

}  // namespace
