// Reduced costs of fixed columns of quadratic models after the local nonlinear solve
// (presolve off): a fixed column's reduced cost is its entry of the Lagrangian's
// gradient, d = c + Q0 x - sum_i y_i (a_i + Q_i x), through a cross term of the
// objective and through a quadratic row, minimised and maximised.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

struct Term {
  int row, i, j;
  double q;  // i != j: q x_i x_j; i == j: 1/2 q x_i^2
};

struct QpCase {
  const char *name;
  std::vector<double> c, l, u, b;
  std::string types;
  std::vector<std::vector<double>> a;  // dense rows
  std::vector<Term> terms;             // objective terms are given for minimisation
  std::vector<double> x, y, d;         // minimised; maximising -f flips y and d
  double obj;
};

// Objective (row -1) or row gradient of the quadratic part at x, column j.
double quad_partial(const std::vector<Term> &terms, int row, double sign, const double *x, int j) {
  double g = 0.0;
  for (const Term &t : terms) {
    if (t.row != row) continue;
    const double q = row < 0 ? sign * t.q : t.q;
    if (t.i == j) g += q * x[t.j];
    if (t.i != t.j && t.j == j) g += q * x[t.i];
  }
  return g;
}

// min  x0^2 + x0 x1 - 2 x0 + 2 x1 + 2 x2  s.t.  x0 + x1 + x2 >= 2,  x1 = 1,  0 <= x2 <= 10.
// With x1 = 1 the row is x0 + x2 >= 1 and x2 costs more than x0 near x0 = 1: x = (1, 1, 0),
// y = 2 x0 + x1 - 2 = 1, d1 = 2 + x0 - y = 2 (the cross term gives x0), d2 = 2 - y = 1.
// min  x0^2 + x2^2 + 0.5 x1  s.t.  x0 + x1 + x1 x2 >= 5,  x1 = 2:  the row is
// x0 + 2 x2 >= 3, so x = (0.6, 2, 1.2), y = 2 x0 = 1.2 and d1 = 0.5 - y (1 + x2) = -2.14.
const QpCase kCases[] = {
    {"objective cross term",
     {-2, 2, 2},
     {-kInf, 1, 0},
     {kInf, 1, 10},
     {2},
     "G",
     {{1, 1, 1}},
     {{-1, 0, 0, 2}, {-1, 0, 1, 1}},
     {1, 1, 0},
     {1},
     {0, 2, 1},
     2.0},
    {"quadratic row",
     {0, 0.5, 0},
     {-kInf, 2, -kInf},
     {kInf, 2, kInf},
     {5},
     "G",
     {{1, 1, 0}},
     {{-1, 0, 0, 2}, {-1, 2, 2, 2}, {0, 1, 2, 1}},
     {0.6, 2, 1.2},
     {1.2},
     {0, -2.14, 0},
     2.8},
};

}  // namespace

TEST(NlpQpFixedMarginals, ReducedCostOfAFixedColumnIsItsLagrangianGradient) {
  for (const QpCase &k : kCases) {
    for (double s : {1.0, -1.0}) {
      for (int crash : {1, 0}) {
        SCOPED_TRACE(std::string(k.name) + (s > 0 ? ", minimised" : ", maximised") +
                     (crash ? ", crash start" : ", no crash start"));
        const int n = static_cast<int>(k.c.size()), m = static_cast<int>(k.b.size());
        std::vector<double> c(k.c);
        for (double &v : c) v *= s;
        std::vector<int> beg, rows;
        std::vector<double> val;
        for (int j = 0; j < n; ++j) {
          beg.push_back(static_cast<int>(rows.size()));
          for (int i = 0; i < m; ++i)
            if (k.a[i][j] != 0.0) {
              rows.push_back(i);
              val.push_back(k.a[i][j]);
            }
        }
        beg.push_back(static_cast<int>(rows.size()));
        std::vector<int> qr, q1, q2;
        std::vector<double> qv;
        for (const Term &t : k.terms) {
          qr.push_back(t.row);
          q1.push_back(t.i);
          q2.push_back(t.j);
          qv.push_back(t.row < 0 ? s * t.q : t.q);
        }
        EnvModel em;
        ASSERT_EQ(KXloadLPData(em.model, m, n, s > 0 ? KX_MIN : KX_MAX, 0.0, c.data(),
                               k.b.data(), k.types.c_str(), static_cast<int>(rows.size()),
                               beg.data(), nullptr, val.data(), rows.data(), k.l.data(),
                               k.u.data()),
                  0);
        ASSERT_EQ(KXloadQCData(em.model, static_cast<int>(qr.size()), qr.data(), q1.data(),
                               q2.data(), qv.data()),
                  0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_USE_CRASH, crash), 0);
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
        EXPECT_TRUE(status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_OPTIMAL) << status;
        double obj = 0.0;
        std::vector<double> x(n), y(m), d(n);
        ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
        ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
        ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
        EXPECT_NEAR(obj, s * k.obj, 1e-6);
        for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], k.x[j], 1e-5) << "column " << j;
        for (int i = 0; i < m; ++i) EXPECT_NEAR(y[i], s * k.y[i], 1e-5) << "row " << i;
        for (int j = 0; j < n; ++j) {
          EXPECT_NEAR(d[j], s * k.d[j], 1e-5) << "column " << j;
          // The optimality condition at the reported point and duals.
          double g = c[j] + quad_partial(k.terms, -1, s, x.data(), j);
          for (int i = 0; i < m; ++i)
            g -= y[i] * (k.a[i][j] + quad_partial(k.terms, i, s, x.data(), j));
          EXPECT_NEAR(d[j], g, 1e-5) << "column " << j;
        }
      }
    }
  }
}
