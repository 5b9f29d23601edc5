// The linear model that stands for a quadratic solution takes the gradient of the
// quadratic objective at the solution as its costs.  Both models below have their
// optimum where the bare linear cost of a column differs from its partial derivative.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

struct QpCase {
  const char *what;
  int m, n;
  std::vector<double> c, b, l, u, val;
  const char *types;
  std::vector<int> beg, rows;
  std::vector<int> q1;  // diagonal terms 1/2 qv x_j^2 of the objective
  std::vector<double> qv;
  std::vector<double> x;  // known optimum
  std::vector<double> conDec, conInc, objDec, objInc;
};

// A: min 1/2 x0^2 - 2 x0  s.t.  r0: x0 + x1 <= 1,  -3 <= x0 <= 4,  0 <= x1 <= 10.
//    Optimum x = (1, 0), r0 active with dual -1 (the partial of x0 is -1, its bare
//    cost -2).  Lowering the cost of x1 by d makes x1 enter once d > 1 (the derivative
//    of the objective along x1 = 1 - x0 is 1 - d), so x1's cost range is [1, inf].  A
//    cost change d on x0 keeps the row active while -1 + d <= 0: [inf, 1].  The
//    right-hand side of r0 moves x0 within its bounds: down 4, up 3.
// B: min 1/2 x0^2 - 2 x0 + x1  s.t.  r0: x1 >= 1,  x0 free,  0 <= x1 <= 10.
//    x0 sits at its free minimum 2 (partial 0) and meets no row; with its bare cost -2
//    the linear model is unbounded along x0.  The solution holds x0 basic and x1
//    superbasic at 1 against the active row: fixed in the linear model, x1 leaves r0
//    no room (ranges 0) and has cost ranges 0; x0, whose partial is 0, moves with any
//    change of its cost (ranges 0).
// C: min 1/2 (x0^2 + x1^2 + x2^2) - 2 x0  s.t.  r0: x1 + x2 >= 2,  x0 free,
//    0 <= x1, x2 <= 10.  Optimum (2, 1, 1); x0 basic, x1 and x2 superbasic against the
//    active row.  With the bare cost -2 of x0 the linear model is unbounded and the
//    ranges end in 2019; with its partial 0 the linear model is solved at x = 0, and
//    the fixed superbasics leave every range 0.
const QpCase kCases[] = {
    {"A", 1, 2, {-2, 0}, {1}, {-3, 0}, {4, 10}, {1, 1}, "L", {0, 1, 2}, {0, 0}, {0}, {1},
     {1, 0}, {4}, {3}, {kInf, 1}, {1, kInf}},
    {"B", 1, 2, {-2, 1}, {1}, {-kInf, 0}, {kInf, 10}, {1}, "G", {0, 0, 1}, {0}, {0}, {1},
     {2, 1}, {0}, {0}, {0, 0}, {0, 0}},
    {"C", 1, 3, {-2, 0, 0}, {2}, {-kInf, 0, 0}, {kInf, 10, 10}, {1, 1}, "G", {0, 0, 1, 2},
     {0, 0}, {0, 1, 2}, {1, 1, 1}, {2, 1, 1}, {0}, {0}, {0, 0, 0}, {0, 0, 0}},
};

void expect_range(double got, double want, const char *what, const char *kind, int k) {
  if (want >= kInf) EXPECT_GE(got, kInf) << what << " " << kind << " " << k;
  else EXPECT_NEAR(got, want, 1e-6) << what << " " << kind << " " << k;
}

}  // namespace

TEST(RangesQpGradient, CostsOfTheLinearModelAreThePartials) {
  for (const QpCase &c : kCases) {
    EnvModel e;
    KXmodel m = e.model;
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
    ASSERT_EQ(KXloadLPData(m, c.m, c.n, KX_MIN, 0, c.c.data(), c.b.data(), c.types,
                           static_cast<int>(c.val.size()), c.beg.data(), nullptr, c.val.data(),
                           c.rows.data(), c.l.data(), c.u.data()),
              0)
        << c.what;
    std::vector<int> qr(c.q1.size(), -1);
    ASSERT_EQ(KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), c.q1.data(), c.q1.data(),
                           c.qv.data()),
              0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_NLP, &status), 0) << c.what;
    std::vector<double> x(c.n);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    for (int j = 0; j < c.n; ++j) ASSERT_NEAR(x[j], c.x[j], 1e-6) << c.what << " x" << j;
    std::vector<double> cd(c.m, -1), ci(c.m, -1), od(c.n, -1), oi(c.n, -1);
    int lin = -1;
    ASSERT_EQ(KXgetNLPRanges(m, &lin, cd.data(), ci.data(), od.data(), oi.data(), nullptr,
                             nullptr),
              0)
        << c.what;
    EXPECT_EQ(lin, KX_STATUS_BASIC_OPTIMAL) << c.what;
    for (int i = 0; i < c.m; ++i) {
      expect_range(cd[i], c.conDec[i], c.what, "con dec", i);
      expect_range(ci[i], c.conInc[i], c.what, "con inc", i);
    }
    for (int j = 0; j < c.n; ++j) {
      expect_range(od[j], c.objDec[j], c.what, "obj dec", j);
      expect_range(oi[j], c.objInc[j], c.what, "obj inc", j);
    }
    // The costs are the model's own again.
    std::vector<double> cost(c.n);
    ASSERT_EQ(KXgetLPData(m, nullptr, nullptr, cost.data(), nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(cost, c.c) << c.what;
  }
}
