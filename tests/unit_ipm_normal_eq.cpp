// The normal equations of the barrier iterations on random sparse conic forms: the
// supernodal factorization solves the regularised augmented system to a small residual
// (with and without dense columns, over a wide range of scalings), and a matrix that is
// not positive definite is reported as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/msk/engine/normal.h"

namespace {

// A random LP-like conic form: nzero equality rows, then orthant rows; a share of the
// orthant rows are column bounds (one entry).  Columns touch a few rows each, some
// of them rows of one band so that the factor has long supernodes; `dense` columns
// touch every other row.
ipm::ConicForm random_form(int m, int n, int dense, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> val(-2.0, 2.0);
  std::uniform_int_distribution<int> row(0, m - 1), per(2, 6);
  ipm::ConicForm cf;
  cf.n = n;
  cf.nzero = m / 4;
  const int bounds = n / 3;  // columns with a bound row of their own
  cf.rows = m + bounds;
  cf.nlin = cf.rows - cf.nzero;
  cf.G.rows = cf.rows;
  cf.G.cols = n;
  cf.G.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    std::vector<int> rows;
    if (j < dense) {
      for (int i = j % 2; i < m; i += 2) rows.push_back(i);
    } else {
      const int k = per(rng);
      const int band = (j % 7 == 0) ? (j / 7) % (m - 12) : -1;
      for (int t = 0; t < k; ++t) rows.push_back(band >= 0 ? band + t * 2 : row(rng));
    }
    if (j < bounds) rows.push_back(m + j);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int i : rows) {
      cf.G.rowIndex.push_back(i);
      cf.G.value.push_back(i >= m ? 1.0 : val(rng));
    }
    cf.G.colStart.push_back((int)cf.G.rowIndex.size());
  }
  cf.P.rows = cf.P.cols = n;
  cf.P.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    if (j % 5 == 0) {
      cf.P.rowIndex.push_back(j);
      cf.P.value.push_back(0.5 + (j % 3));
    }
    cf.P.colStart.push_back((int)cf.P.rowIndex.size());
  }
  cf.q.assign(n, 0.0);
  cf.h.assign(cf.rows, 0.0);
  return cf;
}

// Backward error of one solve of the regularised system K x = b (hdiag the orthant
// scalings): ||b - K x|| / (||K|| ||x|| + ||b||) in the max-norm, which a stable
// factorization keeps near the rounding unit whatever the conditioning of K.
double backward_error(ipm::NormalEq &ne, const ipm::ConicForm &cf,
                      const std::vector<double> &hdiag, double dp, double dd, unsigned seed) {
  const int n = cf.n, N = n + cf.rows;
  std::vector<double> rowSum(N, 0.0);
  for (int j = 0; j < n; ++j) {
    rowSum[j] = dp;
    for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) rowSum[j] += std::fabs(cf.P.value[k]);
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      rowSum[j] += std::fabs(cf.G.value[k]);
      rowSum[n + cf.G.rowIndex[k]] += std::fabs(cf.G.value[k]);
    }
  }
  for (int i = 0; i < cf.rows; ++i)
    rowSum[n + i] += dd + (i < cf.nzero ? 0.0 : std::fabs(hdiag[i - cf.nzero]));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<double> b(N), x(N), y(N);
  for (double &v : b) v = val(rng);
  x = b;
  EXPECT_TRUE(ne.solve(x));
  ne.multiply(x, y);
  double res = 0.0, bn = 0.0, xn = 0.0, kn = 0.0;
  for (int i = 0; i < N; ++i) {
    const double reg = i < n ? dp * x[i] : -dd * x[i];
    res = std::max(res, std::fabs(b[i] - y[i] - reg));
    bn = std::max(bn, std::fabs(b[i]));
    xn = std::max(xn, std::fabs(x[i]));
    kn = std::max(kn, rowSum[i]);
  }
  return res / (kn * xn + bn);
}

TEST(NormalEquations, SupernodalFactorSolvesTheRegularisedSystem) {
  struct Case {
    int m, n, dense;
    double spread;  // orthant scalings range over 10^-spread .. 10^spread
  } cases[] = {{120, 200, 0, 1.0}, {300, 520, 0, 3.0}, {300, 520, 3, 3.0}, {640, 900, 0, 2.0}};
  unsigned seed = 1;
  for (const Case &k : cases) {
    SCOPED_TRACE("m " + std::to_string(k.m) + " dense " + std::to_string(k.dense));
    const ipm::ConicForm cf = random_form(k.m, k.n, k.dense, seed++);
    ASSERT_TRUE(ipm::NormalEq::applies(cf));
    ipm::NormalEq ne;
    ASSERT_EQ(ne.init(cf), 0);
    EXPECT_TRUE(ne.supernodal());
    EXPECT_EQ(ne.dense_columns(), k.dense);
    std::mt19937 rng(seed++);
    std::uniform_real_distribution<double> ex(-k.spread, k.spread);
    for (int round = 0; round < 3; ++round) {  // refactorizations on one analysis
      std::vector<double> hdiag(cf.nlin);
      for (double &v : hdiag) v = std::pow(10.0, ex(rng));
      const double reg = 1e-8;
      ne.set_scaling(hdiag, reg, reg);
      ASSERT_EQ(ne.factor(), 0);
      EXPECT_LT(backward_error(ne, cf, hdiag, reg, reg, seed++), 1e-9);
    }
  }
}

TEST(NormalEquations, MatrixNotPositiveDefiniteIsReported) {
  // Negative row scalings far beyond G D^-1 G' make every diagonal entry of M negative.
  const ipm::ConicForm cf = random_form(200, 300, 0, 7);
  ipm::NormalEq ne;
  ASSERT_EQ(ne.init(cf), 0);
  std::vector<double> hdiag(cf.nlin, -1e3);
  for (int j = 0; j < cf.n / 3; ++j) hdiag[cf.rows - cf.nzero - cf.n / 3 + j] = 1.0;  // bound rows
  ne.set_scaling(hdiag, 1.0, 1e-8);
  EXPECT_EQ(ne.factor(), 1);
  // The same analysis factors again once the scaling is positive.
  std::fill(hdiag.begin(), hdiag.end(), 1.0);
  ne.set_scaling(hdiag, 1e-8, 1e-8);
  ASSERT_EQ(ne.factor(), 0);
  EXPECT_LT(backward_error(ne, cf, hdiag, 1e-8, 1e-8, 3), 1e-9);
}

}  // namespace
