// A table of expressions over every push and the arithmetic operators, checked at random
// interior points: forward, reverse and order-1 Taylor gradients against each other and
// against central differences, order-2 and order-3 Taylor coefficients against
// differences of the gradients and of the Hessians, and intervals over random boxes
// against sampled values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/eval/taylor.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::num;
using evaltest::var;
using evaltest::Words;

constexpr int kVars = 3;

// Functions of x in [-1, 2]^3 (divisors stay away from 0); numbers: 2.5, 0.5, 3.
std::vector<Words> expressions() {
  return {
      cat({var(0), var(1), {EP_PLUS}, var(2), {EP_MINUS}}),
      cat({var(0), var(1), {EP_MULTIPLY}, var(2), {EP_MULTIPLY}}),
      cat({var(0), var(1), num(2), {EP_PLUS}, {EP_DIVIDE}}),
      cat({var(0), {EP_NEGATE}, var(1), {EP_MULTIPLY}, var(2), {EP_SQR}, {EP_PLUS}}),
      cat({var(0), {EP_PERCENT}, var(1), {EP_RADIANS}, var(2), {EP_DEGREES}, {EP_MULTIPLY},
           {EP_PLUS}}),
      cat({var(0), {EP_POSATE}, var(0), var(1), {EP_MINUS}, {EP_SQR}, {EP_MULTIPLY}}),
      cat({{EP_VPUSH_VAR, 3, 0, 1, 2}, {EP_MULTIPLY}, {EP_PLUS}, {EP_VPUSH_NUM, 2, 0, 1},
           {EP_MULTIPLY}, {EP_MULTIPLY}}),
      cat({var(0), var(1), {EP_MULTIPLY}, num(-6), {EP_PLUS}, var(2), var(2), {EP_MULTIPLY},
           num(-6), {EP_PLUS}, {EP_DIVIDE}, num(-7), {EP_MULTIPLY}, num(-8), {EP_PLUS}}),
      cat({var(0), var(0), {EP_MULTIPLY}, var(0), {EP_MULTIPLY}, var(1), {EP_SQR}, {EP_DIVIDE},
           num(1), var(2), {EP_MULTIPLY}, {EP_MINUS}}),
  };
}

class EvalTable : public evaltest::EvalModel {
 protected:
  void SetUp() override {
    evaltest::EvalModel::SetUp();
    // The objective is nonlinear, so that the rows' linear coefficients are kept in the
    // model's LP data for the Taylor gradients.
    ASSERT_EQ(load(cat({var(0), var(1), {EP_MULTIPLY}}), expressions(), kVars, {2.5, 0.5, 3.0}, -1.0,
                   2.0),
              0);
  }
  // Taylor vector of row r at x, order k (a copy of the output vector).
  std::vector<double> taylor(int r, const std::vector<double> &x, int k, int *n) {
    EXPECT_EQ(run_taylor(1, r, k, x), 0);
    const EvalWorkspace *ws = model->pInstructList->pEvalWork;
    *n = ws->nPatternCount;
    const long long L = der_taylor_length(k, *n);
    return std::vector<double>(ws->evTaylorOut.padData, ws->evTaylorOut.padData + L);
  }
  // Second and third derivatives by model variable from a Taylor vector (0 outside the
  // pattern).
  double d2(const std::vector<double> &t, int n, int a, int b) {
    const int *map = model->pInstructList->pEvalWork->evPatternMap.pData;
    const int p = map[a], q = map[b];
    if (p < 0 || q < 0) return 0.0;
    return t[der_index2(n, std::max(p, q), std::min(p, q))];
  }
  double d3(const std::vector<double> &t, int n, int a, int b, int c) {
    const int *map = model->pInstructList->pEvalWork->evPatternMap.pData;
    int p[3] = {map[a], map[b], map[c]};
    if (p[0] < 0 || p[1] < 0 || p[2] < 0) return 0.0;
    std::sort(p, p + 3);
    return t[der_index3(n, p[2], p[1], p[0])];
  }
};

bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol * (1.0 + std::fabs(b)); }

TEST_F(EvalTable, DerivativesAgreeAndMatchDifferences) {
  std::mt19937 gen(40);
  std::uniform_real_distribution<double> in(-0.9, 1.9);
  const int rows = static_cast<int>(expressions().size());
  int nonzeroThird = 0;
  for (int r = 0; r < rows; ++r) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE(testing::Message() << "row " << r << " trial " << trial);
      std::vector<double> x(kVars);
      for (double &v : x) v = in(gen);
      const std::vector<double> fw = forward(1, r, x, kVars), rv = reverse(1, r, x, kVars),
                                tg = taylor_gradient(1, r, x, kVars);
      const double h = 1e-6;
      for (int j = 0; j < kVars; ++j) {
        EXPECT_TRUE(close(rv[j], fw[j], 1e-12)) << j << ": " << rv[j] << " " << fw[j];
        EXPECT_TRUE(close(tg[j], fw[j], 1e-12)) << j << ": " << tg[j] << " " << fw[j];
        std::vector<double> xp = x, xm = x;
        xp[j] += h;
        xm[j] -= h;
        const double cd = (value(1, r, xp) - value(1, r, xm)) / (2 * h);
        EXPECT_TRUE(close(fw[j], cd, 1e-6)) << j << ": " << fw[j] << " " << cd;
      }
      // Second order from differences of the gradients, third from differences of the
      // Hessians.
      int n = 0;
      const std::vector<double> t3 = taylor(r, x, 3, &n);
      const double hh = 1e-5;
      for (int a = 0; a < kVars; ++a) {
        std::vector<double> xp = x, xm = x;
        xp[a] += hh;
        xm[a] -= hh;
        const std::vector<double> gp = reverse(1, r, xp, kVars), gm = reverse(1, r, xm, kVars);
        int np = 0, nm = 0;
        const std::vector<double> tp = taylor(r, xp, 2, &np), tm = taylor(r, xm, 2, &nm);
        for (int b = 0; b < kVars; ++b) {
          const double h2 = (gp[b] - gm[b]) / (2 * hh);
          EXPECT_TRUE(close(d2(t3, n, a, b), h2, 1e-5)) << a << b << ": " << d2(t3, n, a, b) << " " << h2;
          for (int c = 0; c < kVars; ++c) {
            const double h3 = (d2(tp, np, b, c) - d2(tm, nm, b, c)) / (2 * hh);
            EXPECT_TRUE(close(d3(t3, n, a, b, c), h3, 1e-5))
                << a << b << c << ": " << d3(t3, n, a, b, c) << " " << h3;
            nonzeroThird += std::fabs(h3) > 1e-3 ? 1 : 0;
          }
        }
      }
    }
  }
  // The table reaches third-order terms: x0 x1 x2, x0^3 / x1^2, the quotients.
  EXPECT_GT(nonzeroThird, 50);
}

TEST_F(EvalTable, IntervalsEncloseSampledValues) {
  std::mt19937 gen(41);
  std::uniform_real_distribution<double> in(-1.0, 2.0), unit(0.0, 1.0);
  const int rows = static_cast<int>(expressions().size());
  for (int r = 0; r < rows; ++r) {
    for (int box = 0; box < 3; ++box) {
      std::vector<double> lo(kVars), up(kVars);
      for (int j = 0; j < kVars; ++j) {
        const double a = in(gen), b = in(gen);
        lo[j] = std::min(a, b);
        up[j] = std::max(a, b);
      }
      double il = 0.0, iu = 0.0;
      ASSERT_EQ(KXexecuteInstruct(model, 3, 1, r, 0, 0, 0, nullptr, lo.data(), up.data(), nullptr,
                                  nullptr, &il, &iu),
                0);
      for (int s = 0; s < 1000; ++s) {
        std::vector<double> x(kVars);
        for (int j = 0; j < kVars; ++j) x[j] = lo[j] + unit(gen) * (up[j] - lo[j]);
        const double v = value(1, r, x);
        ASSERT_LE(il, v) << "row " << r;
        ASSERT_GE(iu, v) << "row " << r;
      }
    }
  }
}

TEST_F(EvalTable, ModesOneTwoThreeAgree) {
  const std::vector<double> x{0.3, 1.2, -0.4};
  for (int r = 0; r < static_cast<int>(expressions().size()); ++r) {
    double v[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    for (int mode = 1; mode <= 3; ++mode)
      ASSERT_EQ(KXexecuteInstruct(model, mode, 1, r, 1, 0, 0, x.data(), nullptr, nullptr,
                                  &v[mode - 1], &d[mode - 1], nullptr, nullptr),
                0);
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(v[0], v[2]);
    EXPECT_EQ(d[0], d[1]);
    EXPECT_EQ(d[0], d[2]);
  }
}

}  // namespace
