// A table over the normal, queueing, Poisson and distribution operators, each checked at
// random interior points: the value against the distribution function it calls (or its
// formula), forward against reverse gradients, both against central differences where
// the partial is a closed form or a forward difference and against the unit difference
// of the value where it is one, refusal of Taylor work, and whole-line intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kavor.h"
#include "nlp/special/special.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::op;
using evaltest::var;
using evaltest::Words;
using Point = std::vector<double>;
using Fn = std::function<double(const Point &)>;

// The widest operators in the table take four operands. Narrower ones leave the trailing columns
// unused; those stay at 0 and their partials must come out as 0.
constexpr int kVars = 4;

// How a partial is judged: by central differences (C), by the unit difference of the
// value in that operand (U), or only by the agreement of the two methods (N: the
// reciprocal CDF steps of integer quantiles, the closed form of the geometric
// distribution function in its unrounded point, and the smooth substitute slopes of the
// Erlang formulas in the server count).
struct Row {
  int code;
  // Operand count: columns 0 to n - 1 are pushed in that order, and lo, hi and kinds need n
  // entries, since the test indexes them up to n - 1.
  int n;
  // The box is also handed unchanged to the interval evaluation. It has to keep a central step, or
  // a step to the next integer, inside the domain and not just the drawn point itself.
  Point lo, hi;  // the sampling box of the operands
  // Letter j judges the partial in x[j]. For "CU" the first partial is held against a central
  // difference and the second against a jump between neighbouring integers. A letter other than C
  // or U leaves the operand to the comparison of forward with reverse.
  std::string kinds;
  // The reference value, with the operands in pushing order. The difference quotients are taken
  // from it too, so the expected derivatives do not come from the evaluator's derivative code.
  Fn value;
};

// The value of a KXcalc function, which must succeed.
double ok(int rc, double v) {
  // A truncated result still counts as a value, so that code is accepted next to 0. EXPECT is
  // needed because the ASSERT macros return without a value and do not compile in a function
  // returning double.
  EXPECT_TRUE(rc == 0 || rc == KXERR_DISTRIBUTION_VALUE_TRUNCATED) << rc;
  return v;
}

// Wraps one call in a lambda; expr has to use the names x and r declared here. The call has its
// own statement because r must be written before ok receives it by value: in ok(expr, r) the order
// of the two arguments would be unspecified.
#define CALL(expr)         \
  [](const Point &x) {     \
    double r = 0.0;        \
    const int rc = (expr); \
    return ok(rc, r);      \
  }
// The same wrapper for quantiles with an integer result: expr writes k, and ok's parameter turns
// it into a double. Such a result is a step function of the probability, whose slope a difference
// quotient cannot confirm, so the probability operands carry the letter N.
#define ICALL(expr)        \
  [](const Point &x) {     \
    int k = 0;             \
    const int rc = (expr); \
    return ok(rc, k);      \
  }

// erfc takes the negated argument, so a far negative x gives its small result directly and not as
// a difference of two numbers near 1. Phi(0) is 0.5 * erfc(0) = 0.5.
double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double phi(double x) { return 0.3989422804014327 * std::exp(-x * x / 2); }

std::vector<Row> rows() {
  std::vector<Row> t{
      // Normal operators of one argument.
      {EP_PSN, 1, {-2}, {2}, "C", [](const Point &x) { return Phi(x[0]); }},
      {EP_PSL, 1, {-2}, {2}, "C", [](const Point &x) { return phi(x[0]) - x[0] * (1 - Phi(x[0])); }},
      {EP_NORMDENS, 1, {-2}, {2}, "C", [](const Point &x) { return phi(x[0]); }},
      {EP_NORMSINV, 1, {0.05}, {0.95}, "C",
       [](const Point &x) {
         double v = 0, z = 0, one = 1;
         ev_normsinv(1, &x[0], &z, &one, &one, &z, &z, &v, nullptr);
         return v;
       }},
      {EP_LNPSNX, 1, {-2}, {2}, "C", [](const Point &x) { return std::log(Phi(x[0])); }},
      {EP_LNCPSN, 1, {-2}, {2}, "C", [](const Point &x) { return std::log(1 - Phi(x[0])); }},
      // Financial, queueing and Poisson operators.
      {EP_FPA, 2, {0.02, 1}, {0.3, 10}, "CC",
       [](const Point &x) { return (1 - std::pow(1 + x[0], -x[1])) / x[0]; }},
      {EP_FPL, 2, {0.02, 1}, {0.3, 10}, "CC", [](const Point &x) { return std::pow(1 + x[0], -x[1]); }},
      {EP_PEL, 2, {1, 1.2}, {4, 5.8}, "CN",
       [](const Point &x) {
         double v = 0, z = 0;
         ev_op_pel(1, &x[0], &x[1], &z, &z, &v, nullptr);
         return v;
       }},
      {EP_PEB, 2, {0.5, 2.2}, {1.5, 4.8}, "CN",
       [](const Point &x) {
         // The box keeps the first operand below the second throughout: at most 1.5 against at
         // least 2.2, and still below it after a central step of 2.5e-5.
         double v = 0, z = 0;
         ev_op_peb(1, &x[0], &x[1], &z, &z, &v, nullptr);
         return v;
       }},
      {EP_PPL, 2, {1, 0.5}, {4, 5}, "CC",
       [](const Point &x) {
         double v = 0, z = 0;
         ev_op_ppl(1, &x[0], &x[1], &z, &z, &v, nullptr);
         return v;
       }},
      {EP_PPS, 2, {1, 0.2}, {4, 4.8}, "CU", CALL(KXcalcCdfPoisson(static_cast<int>(x[1]), x[0], &r))},
      {EP_PSDENS, 2, {1, 0.2}, {4, 4.8}, "CU", CALL(KXcalcPdfPoisson(static_cast<int>(x[1]), x[0], &r))},
      {EP_PPSINV, 2, {1, 0.2}, {4, 0.8}, "CN", ICALL(KXcalcCdfInversePoisson(x[1], x[0], &k))},
      // Two-operand distributions.
      {EP_PTD, 2, {2.5, -1}, {6, 1}, "CC", CALL(KXcalcCdfStudentsT(x[1], x[0], &r))},
      {EP_PTDINV, 2, {2.5, 0.1}, {6, 0.9}, "CC", CALL(KXcalcCdfInverseStudentsT(x[1], x[0], &r))},
      {EP_TDENS, 2, {2.5, -1}, {6, 1}, "CC", CALL(KXcalcPdfStudentsT(x[1], x[0], &r))},
      {EP_PCX, 2, {2.5, 1}, {6, 5}, "CC", CALL(KXcalcCdfChiSquare(x[1], x[0], &r))},
      {EP_PCXINV, 2, {2.5, 0.1}, {6, 0.9}, "CC", CALL(KXcalcCdfInverseChiSquare(x[1], x[0], &r))},
      {EP_CXDENS, 2, {2.5, 1}, {6, 5}, "CC", CALL(KXcalcPdfChiSquare(x[1], x[0], &r))},
      {EP_PGE, 2, {0.2, 1.2}, {0.6, 4.8}, "NU", CALL(KXcalcCdfGeometric(static_cast<int>(x[1]), x[0], &r))},
      {EP_PGEINV, 2, {0.2, 0.65}, {0.6, 0.95}, "CN", ICALL(KXcalcCdfInverseGeometric(x[1], x[0], &k))},
      {EP_GEDENS, 2, {0.2, 1.2}, {0.6, 4.8}, "CU", CALL(KXcalcPdfGeometric(static_cast<int>(x[1]), x[0], &r))},
      {EP_PLG, 2, {0.2, 1.2}, {0.7, 4.8}, "CU", CALL(KXcalcCdfLogarithmic(static_cast<int>(x[1]), x[0], &r))},
      {EP_PLGINV, 2, {0.2, 0.3}, {0.7, 0.9}, "CN", ICALL(KXcalcCdfInverseLogarithmic(x[1], x[0], &k))},
      {EP_LGDENS, 2, {0.2, 1.2}, {0.7, 4.8}, "CU", CALL(KXcalcPdfLogarithmic(static_cast<int>(x[1]), x[0], &r))},
      {EP_EXPN, 2, {0.5, 0.2}, {2, 3}, "CC", CALL(KXcalcCdfExponential(x[1], x[0], &r))},
      {EP_EXPNINV, 2, {0.5, 0.1}, {2, 0.9}, "CC", CALL(KXcalcCdfInverseExponential(x[1], x[0], &r))},
      {EP_EXPDENS, 2, {0.5, 0.2}, {2, 3}, "CC", CALL(KXcalcPdfExponential(x[1], x[0], &r))},
      {EP_EXPOINV, 2, {0.1, 0.5}, {0.9, 2}, "CC", CALL(KXcalcCdfInverseExponential(x[0], 1 / x[1], &r))},
      // Three-operand distributions.
      {EP_PBN, 3, {8, 0.3, 2.2}, {12, 0.7, 6.8}, "UCU",
       CALL(KXcalcCdfBinomial(static_cast<int>(x[2]), static_cast<int>(x[0]), x[1], &r))},
      {EP_BNDENS, 3, {8, 0.3, 2.2}, {12, 0.7, 6.8}, "UCU",
       CALL(KXcalcPdfBinomial(static_cast<int>(x[2]), static_cast<int>(x[0]), x[1], &r))},
      {EP_PBNINV, 3, {8, 0.3, 0.2}, {12, 0.7, 0.8}, "UCN",
       ICALL(KXcalcCdfInverseBinomial(x[2], static_cast<int>(x[0]), x[1], &k))},
      {EP_NGBN, 3, {1.5, 0.3, 1.2}, {3, 0.7, 4.8}, "CCU",
       CALL(KXcalcCdfNegativeBinomial(static_cast<int>(x[2]), x[0], x[1], &r))},
      {EP_NGBNDENS, 3, {1.5, 0.3, 1.2}, {3, 0.7, 4.8}, "CCU",
       CALL(KXcalcPdfNegativeBinomial(static_cast<int>(x[2]), x[0], x[1], &r))},
      {EP_NGBNINV, 3, {1.5, 0.3, 0.2}, {3, 0.7, 0.8}, "CCN",
       ICALL(KXcalcCdfInverseNegativeBinomial(x[2], x[0], x[1], &k))},
      {EP_PFD, 3, {2.2, 3.2, 0.5}, {5.8, 8.8, 2}, "UUC", CALL(KXcalcCdfFDist(x[2], x[0], x[1], &r))},
      {EP_FDENS, 3, {2.2, 3.2, 0.5}, {5.8, 8.8, 2}, "UUC", CALL(KXcalcPdfFDist(x[2], x[0], x[1], &r))},
      {EP_PFDINV, 3, {2.2, 3.2, 0.2}, {5.8, 8.8, 0.8}, "UUC", CALL(KXcalcCdfInverseFDist(x[2], x[0], x[1], &r))},
      {EP_NRM, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcCdfNormal(x[2], x[0], x[1], &r))},
      {EP_NRMDENS, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcPdfNormal(x[2], x[0], x[1], &r))},
      {EP_NRMINV, 3, {-1, 0.5, 0.1}, {1, 2, 0.9}, "CCC", CALL(KXcalcCdfInverseNormal(x[2], x[0], x[1], &r))},
      {EP_NORMINV, 3, {0.1, -1, 0.5}, {0.9, 1, 2}, "CCC", CALL(KXcalcCdfInverseNormal(x[0], x[1], x[2], &r))},
      {EP_NORMPDF, 3, {-1, -1, 0.5}, {1, 1, 2}, "CCC", [](const Point &x) { return phi((x[0] - x[1]) / x[2]); }},
      {EP_NORMCDF, 3, {-1, -1, 0.5}, {1, 1, 2}, "CCC",
       [](const Point &x) { return Phi((x[0] - x[1]) / x[2]) / x[2]; }},
      {EP_UNIFM, 3, {-1, 1, 0}, {0, 2, 0.9}, "CCC", CALL(KXcalcCdfUniform(x[2], x[0], x[1], &r))},
      {EP_UNIFDENS, 3, {-1, 1, 0}, {0, 2, 0.9}, "CCC", CALL(KXcalcPdfUniform(x[2], x[0], x[1], &r))},
      {EP_UNIFMINV, 3, {-1, 1, 0.1}, {0, 2, 0.9}, "CCC", CALL(KXcalcCdfInverseUniform(x[2], x[0], x[1], &r))},
      {EP_UNIFINV, 3, {0.1, -1, 1}, {0.9, 0, 2}, "CCC", CALL(KXcalcCdfInverseUniform(x[0], x[1], x[2], &r))},
      {EP_PBT, 3, {1.5, 1.5, 0.2}, {3, 3, 0.8}, "CCC", CALL(KXcalcCdfBeta(x[2], x[0], x[1], &r))},
      {EP_BTDENS, 3, {1.5, 1.5, 0.2}, {3, 3, 0.8}, "CCC", CALL(KXcalcPdfBeta(x[2], x[0], x[1], &r))},
      {EP_PBTINV, 3, {1.5, 1.5, 0.2}, {3, 3, 0.8}, "CCC", CALL(KXcalcCdfInverseBeta(x[2], x[0], x[1], &r))},
      {EP_PCC, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcCdfCauchy(x[2], x[0], x[1], &r))},
      {EP_CCDENS, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcPdfCauchy(x[2], x[0], x[1], &r))},
      {EP_PCCINV, 3, {-1, 0.5, 0.1}, {1, 2, 0.9}, "CCC", CALL(KXcalcCdfInverseCauchy(x[2], x[0], x[1], &r))},
      {EP_PGA, 3, {0.5, 1.5, 0.5}, {2, 3, 3}, "CCC", CALL(KXcalcCdfGamma(x[2], x[0], x[1], &r))},
      {EP_GADENS, 3, {0.5, 1.5, 0.5}, {2, 3, 3}, "CCC", CALL(KXcalcPdfGamma(x[2], x[0], x[1], &r))},
      {EP_PGAINV, 3, {0.5, 1.5, 0.1}, {2, 3, 0.9}, "CCC", CALL(KXcalcCdfInverseGamma(x[2], x[0], x[1], &r))},
      {EP_PGU, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcCdfGumbel(x[2], x[0], x[1], &r))},
      {EP_GUDENS, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcPdfGumbel(x[2], x[0], x[1], &r))},
      {EP_PGUINV, 3, {-1, 0.5, 0.1}, {1, 2, 0.9}, "CCC", CALL(KXcalcCdfInverseGumbel(x[2], x[0], x[1], &r))},
      {EP_PLA, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcCdfLaplace(x[2], x[0], x[1], &r))},
      {EP_LADENS, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcPdfLaplace(x[2], x[0], x[1], &r))},
      {EP_PLAINV, 3, {-1, 0.5, 0.1}, {1, 2, 0.9}, "CCC", CALL(KXcalcCdfInverseLaplace(x[2], x[0], x[1], &r))},
      {EP_LGT, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcCdfLogistic(x[2], x[0], x[1], &r))},
      {EP_LGTDENS, 3, {-1, 0.5, -1}, {1, 2, 1}, "CCC", CALL(KXcalcPdfLogistic(x[2], x[0], x[1], &r))},
      {EP_LGTINV, 3, {-1, 0.5, 0.1}, {1, 2, 0.9}, "CCC", CALL(KXcalcCdfInverseLogistic(x[2], x[0], x[1], &r))},
      {EP_LGNM, 3, {-0.5, 0.5, 0.5}, {0.5, 1.5, 3}, "CCC", CALL(KXcalcCdfLogNormal(x[2], x[0], x[1], &r))},
      {EP_LGNMDENS, 3, {-0.5, 0.5, 0.5}, {0.5, 1.5, 3}, "CCC", CALL(KXcalcPdfLogNormal(x[2], x[0], x[1], &r))},
      {EP_LGNMINV, 3, {-0.5, 0.5, 0.1}, {0.5, 1.5, 0.9}, "CCC",
       CALL(KXcalcCdfInverseLogNormal(x[2], x[0], x[1], &r))},
      {EP_PPT, 3, {0.5, 1.5, 1.2}, {1, 3, 3}, "CCC", CALL(KXcalcCdfPareto(x[2], x[0], x[1], &r))},
      {EP_PTDENS, 3, {0.5, 1.5, 1.2}, {1, 3, 3}, "CCC", CALL(KXcalcPdfPareto(x[2], x[0], x[1], &r))},
      {EP_PPTINV, 3, {0.5, 1.5, 0.1}, {1, 3, 0.9}, "CCC", CALL(KXcalcCdfInversePareto(x[2], x[0], x[1], &r))},
      {EP_PWB, 3, {0.5, 1.5, 0.3}, {2, 3, 2}, "CCC", CALL(KXcalcCdfWeibull(x[2], x[0], x[1], &r))},
      {EP_WBDENS, 3, {0.5, 1.5, 0.3}, {2, 3, 2}, "CCC", CALL(KXcalcPdfWeibull(x[2], x[0], x[1], &r))},
      {EP_PWBINV, 3, {0.5, 1.5, 0.1}, {2, 3, 0.9}, "CCC", CALL(KXcalcCdfInverseWeibull(x[2], x[0], x[1], &r))},
      {EP_PFS, 3, {1, 1.2, 5.2}, {4, 4.8, 8.8}, "CCC",
       [](const Point &x) {
         // x[2] is at least 5.2 and x[1] at most 4.8, so x[2] stays the larger. Both are passed
         // unrounded, since the letters CCC shift them by far less than 1.
         double v = 0, z = 0;
         ev_op_pfs(1, &x[0], &x[1], &x[2], &z, &z, &z, &v, nullptr);
         return v;
       }},
      // Four-operand distributions.
      {EP_TRIAN, 4, {-1, 0, 1, -0.4}, {-0.5, 0.5, 1.5, 0.9}, "CCCC",
       CALL(KXcalcCdfTriangular(x[3], x[0], x[2], x[1], &r))},
      {EP_TRIADENS, 4, {-1, 0, 1, -0.4}, {-0.5, 0.5, 1.5, 0.9}, "CCCC",
       CALL(KXcalcPdfTriangular(x[3], x[0], x[2], x[1], &r))},
      {EP_TRIANINV, 4, {-1, 0, 1, 0.1}, {-0.5, 0.5, 1.5, 0.9}, "CCCC",
       CALL(KXcalcCdfInverseTriangular(x[3], x[0], x[2], x[1], &r))},
      {EP_TRIAINV, 4, {0.1, -1, 0, 1}, {0.9, -0.5, 0.5, 1.5}, "CCCC",
       CALL(KXcalcCdfInverseTriangular(x[0], x[1], x[3], x[2], &r))},
      {EP_PHG, 4, {10, 4, 3, 1}, {14, 6, 5, 2.9}, "UUUU",
       CALL(KXcalcCdfHyperGeometric(static_cast<int>(x[3]), static_cast<int>(x[0]), static_cast<int>(x[2]),
                                    static_cast<int>(x[1]), &r))},
      {EP_HGDENS, 4, {10, 4, 3, 1}, {14, 6, 5, 2.9}, "UUUU",
       CALL(KXcalcPdfHyperGeometric(static_cast<int>(x[3]), static_cast<int>(x[0]), static_cast<int>(x[2]),
                                    static_cast<int>(x[1]), &r))},
      {EP_PHGINV, 4, {10, 4, 3, 0.2}, {14, 6, 5, 0.8}, "UUUN",
       ICALL(KXcalcCdfInverseHyperGeometric(x[3], static_cast<int>(x[0]), static_cast<int>(x[2]),
                                            static_cast<int>(x[1]), &k))},
  };
  return t;
}

// The bound is absolute for small b and turns relative for large b: with tol 1e-12, b = 0 allows
// 1e-12 and b = 999 allows 1e-9. The scale comes from b, so the reference belongs there. A NaN on
// either side makes the comparison false.
bool close(double a, double b, double tol) {
  return std::fabs(a - b) <= tol * (1.0 + std::fabs(b));
}

class DistTable : public evaltest::EvalModel {
 protected:
  // Builds the postfix program of row 0 in a fresh model: for three operands x0, x1, x2, then the
  // operator. The objective x0 * x1 is not evaluated by the test. The number list is empty because
  // neither program pushes a constant.
  void load_row(const Row &r) {
    ASSERT_NO_FATAL_FAILURE(fresh_model());
    Words code;
    for (int k = 0; k < r.n; ++k) code = cat({code, var(k)});
    code = cat({code, op(r.code)});
    ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), {code}, kVars, {}, -100.0, 100.0), 0);
  }
};

TEST_F(DistTable, ValuesDerivativesAndIntervals) {
  // The fixed seed repeats the generator's sequence, so a failure can be reproduced from the
  // traced operator and point. The rows share this one generator: inserting a row in the middle of
  // the table changes the points drawn for the rows after it.
  std::mt19937 gen(46);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (const Row &r : rows()) {
    SCOPED_TRACE(std::to_string(r.code));
    load_row(r);
    for (int trial = 0; trial < 3; ++trial) {
      Point x(kVars, 0.0);
      for (int j = 0; j < r.n; ++j) x[j] = r.lo[j] + unit(gen) * (r.hi[j] - r.lo[j]);
      SCOPED_TRACE(testing::Message()
                   << "x = " << x[0] << ", " << x[1] << ", " << x[2] << ", " << x[3]);
      // Starts at a failing value, so an rc left unset by the helper would be noticed.
      int rc = -1;
      const double v = value(1, 0, x, &rc);
      ASSERT_EQ(rc, 0);
      const double want = r.value(x);
      EXPECT_TRUE(close(v, want, 1e-12)) << v << " " << want;
      const Point fw = forward(1, 0, x, kVars), rv = reverse(1, 0, x, kVars);
      for (int j = 0; j < kVars; ++j) {
        EXPECT_TRUE(close(rv[j], fw[j], 1e-12)) << j << ": " << rv[j] << " " << fw[j];
        if (j >= r.n) {
          EXPECT_EQ(fw[j], 0.0);
          continue;
        }
        if (r.kinds[j] == 'C') {
          // The step grows with the operand: 2e-5 at x = 1, 5e-5 at x = 4. The truncation error
          // goes with h squared, around 1e-9, and the rounding error with 1e-16 / h, around 1e-11,
          // so for values of moderate size both fit under the 1e-5 bound.
          const double h = 1e-5 * (1.0 + std::fabs(x[j]));
          Point xp = x, xm = x;
          xp[j] += h;
          xm[j] -= h;
          const double cd = (r.value(xp) - r.value(xm)) / (2 * h);
          EXPECT_TRUE(close(fw[j], cd, 1e-5)) << j << ": " << fw[j] << " " << cd;
          ++checked;
        } else if (r.kinds[j] == 'U') {
          Point xp = x, xm = x;
          // For x[j] = 2.7 this takes value(3) - value(2), the jump over the unit cell that holds
          // the draw, with the other operands at their drawn values. The bound is 1e-12 and not
          // 1e-5 because the partial is this very difference, not an approximation of it.
          xp[j] = std::floor(x[j]) + 1.0;
          xm[j] = std::floor(x[j]);
          const double ud = r.value(xp) - r.value(xm);
          EXPECT_TRUE(close(fw[j], ud, 1e-12)) << j << ": " << fw[j] << " " << ud;
          ++checked;
        }
      }
      // No Taylor rule: Taylor work is refused.
      EXPECT_EQ(run_taylor(1, 0, 1, x), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
    }
    // Operators without an interval routine of their own get the whole line; the normal
    // distribution, queueing, Poisson and present-value operators get a range that holds
    // the values over the box.
    const bool own = r.code == EP_PSN || r.code == EP_PSL || r.code == EP_NORMDENS ||
                     r.code == EP_NORMSINV || r.code == EP_LNPSNX || r.code == EP_LNCPSN ||
                     r.code == EP_PEB || r.code == EP_PEL || r.code == EP_PPS || r.code == EP_FPA ||
                     r.code == EP_FPL || r.code == EP_NORMPDF || r.code == EP_NORMCDF;
    Point lo(kVars), up(kVars);
    for (int j = 0; j < kVars; ++j) {
      lo[j] = j < r.n ? r.lo[j] : 0.0;
      up[j] = j < r.n ? r.hi[j] : 0.0;
    }
    double il = 0.0, iu = 0.0;
    ASSERT_EQ(KXexecuteInstruct(model, 3, 1, 0, 0, 0, 0, nullptr, lo.data(), up.data(), nullptr,
                                nullptr, &il, &iu),
              0);
    if (!own) {
      // Compared exactly, because both ends are the fixed infinity mark and not computed values.
      EXPECT_EQ(il, -1e30);
      EXPECT_EQ(iu, 1e30);
      continue;
    }
    for (int s = 0; s <= 20; ++s) {
      // Every operand walks its range, each at its own pace.
      Point x(kVars, 0.0);
      // Operand j is shifted by 7j steps on a grid of 21 points: at s = 0 three operands stand at
      // fractions 0, 0.35 and 0.7 of their ranges. Over the 21 values of s each operand meets
      // every grid point once, both ends included. A fourth operand would move in step with the
      // first, but the operators that reach this loop have at most three.
      for (int j = 0; j < r.n; ++j) x[j] = lo[j] + (up[j] - lo[j]) * ((s + 7 * j) % 21) / 20.0;
      const double v = value(1, 0, x);
      if (!std::isfinite(v) || std::fabs(v) >= 1e30) continue;
      // Containment is the requirement; a range wider than needed passes.
      EXPECT_LE(il, v);
      EXPECT_GE(iu, v);
    }
  }
  // A lower limit and not the exact count, so rows can be added freely. It trips when many rows
  // are lost or many letters are turned to N.
  EXPECT_GT(checked, 400);
}

}  // namespace
