// Integer columns without bounds (-1e30 ... 1e30): the integer bounds keep such a side
// as infinite, and no step may turn it into a finite bound of the working model.  Each
// model is solved with MIP presolve at its default and off (the root probing then sees
// the free columns), and its verdict, objective and point are checked against the
// answer worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kFree = 1e30;

struct Case {
  const char *what;
  int sense;
  std::vector<double> c, l, u, b;
  std::string rowTypes;
  std::vector<std::vector<double>> a;
  int expect;      // KX_STATUS_OPTIMAL, KX_STATUS_INFEASIBLE or KX_STATUS_UNBOUNDED
  double optimum;  // for KX_STATUS_OPTIMAL
};

kxtest::DenseLp model_of(const Case &k) {
  kxtest::DenseLp lp;
  lp.sense = k.sense;
  lp.c = k.c;
  lp.l = k.l;
  lp.u = k.u;
  lp.b = k.b;
  lp.types = k.rowTypes;
  lp.a = k.a;
  return lp;
}

const Case kCases[] = {
    // -3 x0 - 3 x2 = -2 has no integer solution (3 does not divide 2).  The probe of x2
    // once gave x0 the bounds -2^31 ... 2^31 - 1 in the working model, and the
    // relaxation then stopped at x0 = -2^31 with x2 = 2^31 + 2/3, taken as integral.
    {"no integer point on the row, min", KX_MIN, {0, 0, 0}, {-kFree, 1, -kFree}, {kFree, 1, kFree},
     {0}, "E", {{-3, 2, -3}}, KX_STATUS_INFEASIBLE, 0.0},
    {"no integer point on the row, max", KX_MAX, {0, 0, 0}, {-kFree, 1, -kFree}, {kFree, 1, kFree},
     {0}, "E", {{-3, 2, -3}}, KX_STATUS_INFEASIBLE, 0.0},
    // x2 - x0 = 1/3 on the row, and the cost x0 - x2 is constant there: the relaxation
    // is bounded, the integer model infeasible.
    {"cost constant on a row without integer points, min", KX_MIN, {1, 0, -1}, {-kFree, 1, -kFree},
     {kFree, 1, kFree}, {-2}, "E", {{-3, -3, 3}}, KX_STATUS_INFEASIBLE, 0.0},
    {"cost constant on a row without integer points, max", KX_MAX, {1, 0, -1}, {-kFree, 1, -kFree},
     {kFree, 1, kFree}, {-2}, "E", {{-3, -3, 3}}, KX_STATUS_INFEASIBLE, 0.0},
    // x0 = x2 + 1 and 2 x2 + 1 >= 2.5 give x2 >= 1: the optimum 3 at (2, 1).
    {"finite optimum of free integers", KX_MIN, {1, 1}, {-kFree, -kFree}, {kFree, kFree}, {2.5, 1},
     "GE", {{1, 1}, {1, -1}}, KX_STATUS_OPTIMAL, 3.0},
    {"free integers growing without end", KX_MAX, {1, 1}, {-kFree, -kFree}, {kFree, kFree}, {2.5, 1},
     "GE", {{1, 1}, {1, -1}}, KX_STATUS_UNBOUNDED, 0.0},
    // x0 + x2 >= 2/3 with x1 fixed at 1: the optimum 1.
    {"finite optimum beside a fixed column", KX_MIN, {1, 0, 1}, {-kFree, 1, -kFree},
     {kFree, 1, kFree}, {0}, "L", {{-3, 2, -3}}, KX_STATUS_OPTIMAL, 1.0},
};

}  // namespace

TEST(ApiMipFreeIntegers, VerdictAndPointMatchTheHandAnswer) {
  for (const Case &k : kCases) {
    for (int level : {-1, 0}) {
      const std::string what = std::string(k.what) + (level == 0 ? ", presolve off" : "");
      const kxtest::DenseLp lp = model_of(k);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, std::string(lp.c.size(), 'I')), 0) << what;
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0) << what;
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0) << what;
      if (k.expect == KX_STATUS_UNBOUNDED) {
        EXPECT_TRUE(r.status == KX_STATUS_UNBOUNDED || r.status == KX_STATUS_INFORUNB)
            << what << ": status " << r.status;
        continue;
      }
      ASSERT_EQ(r.status, k.expect) << what << ": point " << r.x[0] << ", " << r.x[1];
      if (k.expect != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, k.optimum, 1e-6) << what;
      double obj = 0.0;
      for (int j = 0; j < lp.cols(); ++j) {
        obj += lp.c[j] * r.x[j];
        EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-9) << what << " column " << j;
        EXPECT_GE(r.x[j], lp.l[j]) << what << " column " << j;
        EXPECT_LE(r.x[j], lp.u[j]) << what << " column " << j;
      }
      EXPECT_NEAR(obj, k.optimum, 1e-6) << what;
      expect_rows_met(lp, r.x, what);
    }
  }
}
