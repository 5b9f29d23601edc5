// A continuous column held twice, by its own bound x5 <= 1e4 and by the variable-bound
// row x5 <= 1e4 x1 through a binary: the root moved the column's bound out of the way
// and let the row hold it, but the row holds it only to within the binary's tolerance
// times 1e4.  The root relaxation came out integral with x1 = 1 + 1e-9 and
// x5 = 1e4 + 1e-5, and that point was the solution (objective 12532.0000125 where the
// optimum is 12532).  An integral root point beyond such a bound now gets the bound back
// and the root solved again.
//
// The model (maximise; x0 in [-2, -1], x2 in [0, 6] integer, x1, x3 binary, x4 in
// [1, 4.5], x6 >= 0, x5 and x7 free):
//   -6x0 - 3.5x1 - 2x3 + 4x4 + 2.5x5 - 5x7
//   3x2 + 2x3 + 5x4 - 6x6 + 3x7 <= 12,   x7 <= 1e5 x3,   x5 <= 1e4 x1,
//   1e4 x1 - 2e4 x4 + 1e4 x5 - 4e4 x7 = -2e4,
//   -1e4 <= x5 <= 1e4,   x6 <= 1e4,   -1e4 <= x7 <= 1e4 (rows).
// Its optimum 12532 (Clp over every integer assignment) lies at x0 = -2, x1 = x3 = 1,
// x2 = 0, x4 = 4.5, x5 = 1e4, x7 = 2498.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

kxtest::DenseLp the_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-6, -3.5, 0, -2, 4, 2.5, 0, -5};
  lp.l = {-2, 0, 0, 0, 1, -1e30, 0, -1e30};
  lp.u = {-1, 1, 6, 1, 4.5, 1e30, 1e30, 1e30};
  lp.types = "LLLELGLLG";
  lp.b = {12, 0, 0, -2e4, 1e4, -1e4, 1e4, 1e4, -1e4};
  lp.a.assign(9, std::vector<double>(8, 0.0));
  lp.a[0] = {0, 0, 3, 2, 5, 0, -6, 3};
  lp.a[1][3] = -1e5;
  lp.a[1][7] = 1;
  lp.a[2][1] = -1e4;
  lp.a[2][5] = 1;
  lp.a[3] = {0, 1e4, 0, 0, -2e4, 1e4, 0, -4e4};
  lp.a[4][5] = lp.a[5][5] = lp.a[6][6] = lp.a[7][7] = lp.a[8][7] = 1;
  return lp;
}

// Every point the solve reports: its bounds, integrality and objective; the rows are
// checked by expect_rows_met.
struct Seen {
  const kxtest::DenseLp *lp;
  std::vector<std::vector<double>> points;
  std::vector<double> objs;
};

int record(KXmodel, void *data, double obj, double *x) {
  Seen *s = static_cast<Seen *>(data);
  s->points.emplace_back(x, x + s->lp->cols());
  s->objs.push_back(obj);
  return 0;
}

void expect_point_meets_model(const kxtest::DenseLp &lp, const std::vector<double> &x, double obj,
                              const std::string &where) {
  double cx = 0.0;
  for (int j = 0; j < lp.cols(); ++j) {
    EXPECT_GE(x[j], lp.l[j] - 1e-6) << where << " column " << j;
    EXPECT_LE(x[j], lp.u[j] + 1e-6) << where << " column " << j;
    cx += lp.c[j] * x[j];
  }
  for (int j : {0, 1, 2, 3}) EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << where << " column " << j;
  EXPECT_NEAR(obj, cx, 1e-6 * (1.0 + std::fabs(cx))) << where;
  mipapi::expect_rows_met(lp, x, where);
}

TEST(MipVubBoundPoints, EveryReportedPointKeepsTheBoundTheRowHolds) {
  const kxtest::DenseLp lp = the_model();
  struct Case {
    const char *name;
    int prelevel, heulevel;
  };
  const Case cases[] = {{"default presolve", -1, -1}, {"presolve level 2", 2, -1},
                        {"presolve level 2, heuristic level 8", 2, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, lp, "IBIBCCCC"), 0);
    if (c.prelevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, c.prelevel), 0);
    }
    if (c.heulevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, c.heulevel), 0);
    }
    Seen seen{&lp, {}, {}};
    ASSERT_EQ(KXsetMIPCallback(em.model, record, &seen), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 12532.0, 1e-6);
    EXPECT_NEAR(r.bound, 12532.0, 1e-6);
    ASSERT_EQ(r.x.size(), 8u);
    expect_point_meets_model(lp, r.x, r.obj, "reported point");
    EXPECT_FALSE(seen.points.empty());
    for (size_t k = 0; k < seen.points.size(); ++k)
      expect_point_meets_model(lp, seen.points[k], seen.objs[k], "point " + std::to_string(k + 1));
  }
}

}  // namespace
