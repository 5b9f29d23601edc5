// The convex relaxation of the normal-distribution, perspective-exponential, queueing
// and finance operators: loaded with KX_IPARAM_NLP_CONVEXRELAX 2, the relaxation of opt f
// over boxes encloses the sampled values of f and keeps its graph.  The reference
// values come from KXcomputeFunction, the library's evaluation of each operator.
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

// One case states the same function twice: as objective, which the library relaxes, and as f,
// which supplies the reference values. The two must agree in operand order and constants, or the
// check compares the relaxation with a different function.
struct Special {
  std::string name;
  // Postfix: the operands come first, then the operator. var(j) names a column and num(i) an entry
  // of numbers, so var(0).num(0).num(1) with numbers {0, 2} gives the operands x, 0, 2.
  Code objective;
  std::vector<double> numbers;
  // One lower and one upper bound per column. Where types are given they hold one letter per
  // column, so "CI" makes the second column integer.
  kxvalid::Box box;
  // Takes a point with one value per column, in the order of the box.
  kxvalid::Function f;
};

// The returned function holds e and c by reference, so both must outlive it. Each call builds a
// new model for the sense it is given.
kxvalid::MakeRelaxation special_relaxation(Env &e, const Special &c) {
  return [&e, &c](int sense) {
    KXmodel m = e.model(2);
    InstModel im;
    // The column count comes from box.lo alone, and the loop over the start point indexes box.hi
    // with it, so both vectors need the same length.
    im.nVars = static_cast<int>(c.box.lo.size());
    im.sense = sense;
    im.objective = c.objective;
    im.numbers = c.numbers;
    im.lower = c.box.lo;
    im.upper = c.box.hi;
    im.varTypes = c.box.types;
    // The start is the midpoint of each range, also for an integer column: [3, 6] gives 4.5.
    for (int j = 0; j < im.nVars; ++j) im.start.push_back(0.5 * (c.box.lo[j] + c.box.hi[j]));
    const int rc = im.load(m);
    // EXPECT, because a fatal ASSERT needs a function returning void and this lambda returns the
    // model.
    EXPECT_EQ(rc, 0) << c.name;
    if (rc) KXdeleteModel(&m);
    return m;
  };
}

// The operator on the given operands; NaN where it is not defined.
double op(int code, std::vector<double> in) {
  double out = 0.0;
  // out counts only when the call returns 0, and an infinite result becomes NaN as well. Boxes may
  // therefore reach outside an operator's domain, as the NORMSINV case starting at -0.2 does.
  return KXcomputeFunction(code, in.data(), &out) == 0 && std::isfinite(out) ? out : NAN;
}

// op(x) of one column, op(x, y) of two columns, op(x, c) and op(c, y) with a number.
Special unary(const char *name, int code, double lo, double hi) {
  // The lambda captures code by value because the Special outlives this call.
  return {name, Code().var(0).op(code), {}, {{lo}, {hi}, ""},
          [code](const std::vector<double> &v) { return op(code, {v[0]}); }};
}
Special binary(const char *name, int code, std::vector<double> lo, std::vector<double> hi,
               std::string types = "") {
  // Column 0 is the first operand and column 1 the second, so bounds {0, 3} and {2, 6} mean a
  // first operand in [0, 2] and a second in [3, 6].
  return {name, Code().var(0).var(1).op(code), {}, {lo, hi, types},
          [code](const std::vector<double> &v) { return op(code, {v[0], v[1]}); }};
}
Special second_fixed(const char *name, int code, double c, double lo, double hi) {
  // c is stored twice, in numbers for the model and in the lambda for the reference; the box
  // covers the remaining operand only.
  return {name, Code().var(0).num(0).op(code), {c}, {{lo}, {hi}, ""},
          [code, c](const std::vector<double> &v) { return op(code, {v[0], c}); }};
}
Special first_fixed(const char *name, int code, double c, double lo, double hi,
                    std::string types = "") {
  // The free operand is the operator's second but the model's only column, hence var(0) and v[0].
  // PEL(2, y) evaluates op(code, {2, v[0]}).
  return {name, Code().num(0).var(0).op(code), {c}, {{lo}, {hi}, types},
          [code, c](const std::vector<double> &v) { return op(code, {c, v[0]}); }};
}

}  // namespace

TEST(ConvexRelaxSpecial, RelaxationsEncloseTheirOperatorsOverBoxes) {
  // The boxes are placed around changes of curvature. The normal density has its inflections at -1
  // and 1, so [-0.5, 0.8] is concave, [1.5, 4] convex, and [-3, 0.5] contains just the lower one.
  // XEXPNAX takes a as column 0 and x as column 1, although some names mention x first. In
  // NORMCDF(x, m, sd+1) the added 1 turns the column range [0, 1] into a deviation in [1, 2], and
  // the reference adds it too.
  const std::vector<Special> cases = {
      unary("PSN across 0", EP_PSN, -3, 5),
      unary("PSN concave, saturated", EP_PSN, 2, 20),
      unary("PSN convex", EP_PSN, -6, -0.5),
      unary("PSL saturated", EP_PSL, -10, 10),
      unary("PSL", EP_PSL, -1, 3),
      unary("LNPSNX", EP_LNPSNX, -3, 2),
      unary("LNCPSN", EP_LNCPSN, -0.5, 2),
      unary("NORMDENS concave", EP_NORMDENS, -0.5, 0.8),
      unary("NORMDENS convex", EP_NORMDENS, 1.5, 4),
      unary("NORMDENS one inflection below", EP_NORMDENS, -3, 0.5),
      unary("NORMDENS one inflection above", EP_NORMDENS, -0.5, 3),
      unary("NORMDENS both, chord below", EP_NORMDENS, -2, 2),
      unary("NORMDENS both, chord cuts", EP_NORMDENS, -1.5, 5),
      unary("NORMDENS beyond -8", EP_NORMDENS, -10, 0.5),
      unary("NORMSINV across 0.5", EP_NORMSINV, 0.2, 0.9),
      unary("NORMSINV from below 0", EP_NORMSINV, -0.2, 0.3),
      unary("NORMSINV convex", EP_NORMSINV, 0.6, 0.99),
      {"NORMPDF(x, m, sd)", Code().var(0).var(1).var(2).op(EP_NORMPDF), {}, {{-2, -0.5, 0.5}, {2, 0.5, 2}, ""},
       [](const std::vector<double> &v) { return op(EP_NORMPDF, {v[0], v[1], v[2]}); }},
      {"NORMPDF(x, 0, 2)", Code().var(0).num(0).num(1).op(EP_NORMPDF), {0.0, 2.0}, {{-3}, {4}, ""},
       [](const std::vector<double> &v) { return op(EP_NORMPDF, {v[0], 0.0, 2.0}); }},
      {"NORMCDF(x, 0, 1)", Code().var(0).num(0).num(1).op(EP_NORMCDF), {0.0, 1.0}, {{-1}, {2}, ""},
       [](const std::vector<double> &v) { return op(EP_NORMCDF, {v[0], 0.0, 1.0}); }},
      {"NORMCDF(x, m, sd+1)", Code().var(0).var(1).var(2).num(0).op(EP_PLUS).op(EP_NORMCDF), {1.0},
       {{-2, -1, 0}, {3, 1, 1}, ""},
       [](const std::vector<double> &v) { return op(EP_NORMCDF, {v[0], v[1], v[2] + 1}); }},
      binary("XEXPNAX both, convex", EP_XEXPNAX, {0, 1}, {1, 2}),
      binary("XEXPNAX both, concave", EP_XEXPNAX, {0.5, -3}, {2, -0.5}),
      binary("XEXPNAX x around 0", EP_XEXPNAX, {0, -1}, {1, 2}),
      binary("XEXPNAX x from 0, a below 0", EP_XEXPNAX, {-0.5, 0}, {0, 1}),
      binary("XEXPNAX x from 0, a across 0", EP_XEXPNAX, {-1, 0}, {2, 3}),
      binary("XEXPNAX x up to 0, a above 0", EP_XEXPNAX, {0, -1}, {0.5, 0}),
      second_fixed("XEXPNAX(a, 2)", EP_XEXPNAX, 2, 0, 3),
      first_fixed("XEXPNAX(1, x)", EP_XEXPNAX, 1, -3, -0.5),
      binary("PEB both", EP_PEB, {0, 3}, {2, 6}),
      second_fixed("PEB(x, 4)", EP_PEB, 4, 0, 3),
      binary("PEB both, integer servers", EP_PEB, {0, 3}, {2, 6}, "CI"),
      first_fixed("PEB(2, y) continuous", EP_PEB, 2, 3, 8),
      first_fixed("PEB(2, y) integer", EP_PEB, 2, 3, 8, "I"),
      binary("PEL both", EP_PEL, {0.5, 1}, {3, 5}),
      binary("PEL both, integer servers", EP_PEL, {0.5, 1}, {3, 5}, "CI"),
      first_fixed("PEL(2, y) continuous", EP_PEL, 2, 1, 6),
      first_fixed("PEL(2, y) integer", EP_PEL, 2, 1, 6, "I"),
      second_fixed("PEL(x, 3)", EP_PEL, 3, 0, 4),
      first_fixed("PPS(3, y) integer, both curvatures", EP_PPS, 3, 0, 8, "I"),
      first_fixed("PPS(0.5, y) integer, concave", EP_PPS, 0.5, 0, 6, "I"),
      first_fixed("PPS(8, y) integer, convex", EP_PPS, 8, 0, 5, "I"),
      first_fixed("PPS(3, y) continuous", EP_PPS, 3, 0, 8),
      binary("PPS both", EP_PPS, {1, 0}, {4, 6}, "CI"),
      second_fixed("FPA(x, 10)", EP_FPA, 10, 0.01, 0.2),
      first_fixed("FPA(0.05, y)", EP_FPA, 0.05, 1, 30),
      binary("FPA both", EP_FPA, {0.01, 1}, {0.1, 10}),
      second_fixed("FPL(x, 10)", EP_FPL, 10, 0.01, 0.2),
      first_fixed("FPL(0.05, y)", EP_FPL, 0.05, 1, 20),
      binary("FPL both, not jointly convex", EP_FPL, {0.01, 1}, {0.1, 10}),
      binary("FPL both, jointly convex", EP_FPL, {0.5, 2}, {1, 5}),
      binary("FPL from below 0", EP_FPL, {-0.5, 1}, {0.1, 4}),
  };
  // Declared outside the loop, since each relaxation function refers to it.
  Env e;
  for (const Special &c : cases) {
    SCOPED_TRACE(c.name);
    kxvalid::check(special_relaxation(e, c), c.box, c.f, 80, 400, 25);
  }
}

// Minimum and maximum must both equal the constant, so an enclosure that is valid but loose fails
// here.
TEST(ConvexRelaxSpecial, SameColumnAndConstantShortcuts) {
  Env e;
  struct Shortcut {
    const char *name;
    Code objective;
    std::vector<double> numbers;
    double lo, hi, expected;  // the relaxation's min and max of the objective
  };
  // PEB(x, x) uses column 0 for both operands, and its range includes x = 0, where 1 is still
  // expected. PEB(0, y) expects 0, so its y starts at 1 to stay clear of that point.
  const std::vector<Shortcut> cases = {
      {"PEB(x, x) is 1", Code().var(0).var(0).op(EP_PEB), {}, 0, 5, 1.0},
      {"PEL(x, 0) is 1", Code().var(0).num(0).op(EP_PEL), {0.0}, 0, 5, 1.0},
      {"FPL(x, 0) is 1", Code().var(0).num(0).op(EP_FPL), {0.0}, 0, 1, 1.0},
      {"PEB(0, y) is 0", Code().num(0).var(0).op(EP_PEB), {0.0}, 1, 5, 0.0},
  };
  for (const Shortcut &c : cases) {
    SCOPED_TRACE(c.name);
    for (const int sense : {KX_MIN, KX_MAX}) {
      ModelGuard g{e.model(2)};
      InstModel im;
      im.nVars = 1;
      im.sense = sense;
      im.objective = c.objective;
      im.numbers = c.numbers;
      im.lower = {c.lo};
      im.upper = {c.hi};
      im.start = {0.5 * (c.lo + c.hi)};
      // Fatal, because solving needs a loaded model; a failure here also skips the remaining
      // cases.
      ASSERT_EQ(im.load(g.m), 0);
      EXPECT_NEAR(kxvalid::solve(g.m, sense, false), c.expected, 1e-9);
    }
  }
}

TEST(ConvexRelaxSpecial, NormalPdfWithADeviationReachingZeroIsRefused) {
  Env e;
  // Zero tests the boundary itself, -1 a range that crosses it.
  for (const double sdLower : {0.0, -1.0}) {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 2;
    im.numbers = {0.0};
    im.objective = Code().var(0).num(0).var(1).op(EP_NORMPDF);
    // Only the lower bound of column 1, the deviation, is out of range: its start value 1 and
    // upper bound 2 are valid, so the refusal must come from the range and not from the start
    // point.
    im.lower = {-1, sdLower};
    im.upper = {1, 2};
    im.start = {0, 1};
    EXPECT_EQ(im.load(g.m), KXERR_ERROR_IN_INPUT) << sdLower;
  }
}
