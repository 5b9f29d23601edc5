// Free ('N') rows bound nothing in a MIP: a free row whose only open continuous entry is
// one column must not make that column an implied integer (the rounding of its bounds
// then cut off the optimum or left the search infeasible), and presolve must not derive
// column bounds from a free row as if it were an equality.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct FreeRowCase {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  double optimum;  // by enumeration of the integer columns, the free rows dropped
  std::vector<double> point;
};

// max -3x0 - 2x1 + 3x2, 5x0 + 4x1 + 5x2 >= 15, free x1 (rhs -1), -2x0 + 2x1 - 3x2 <= 3,
// x0 - 3x1 + 2x2 = -5, x0 and x2 binary, x1 in [0, 4]: x1 = (5 + x0 + 2x2) / 3, and the
// optimum -16/3 lies at (1, 8/3, 1).  Reading the free row as fixing x1's integrality
// rounded x1's bounds [5/3, 8/3] to [2, 2] and the search reported infeasible.
FreeRowCase single_entry_free_row() {
  FreeRowCase c;
  c.name = "max, free row over x1";
  c.lp.sense = KX_MAX;
  c.lp.c = {-3, -2, 3};
  c.lp.l = {0, 0, 0};
  c.lp.u = {1, 4, 1};
  c.lp.a = {{5, 4, 5}, {0, 1, 0}, {-2, 2, -3}, {1, -3, 2}};
  c.lp.b = {15, -1, 3, -5};
  c.lp.types = "GNLE";
  c.types = "BCB";
  c.optimum = -16.0 / 3.0;
  c.point = {1, 8.0 / 3.0, 1};
  return c;
}

// min x0 - 2x1 - 2x2 + 3x3 - 2x4, 2x0 - 5x3 + 4x4 <= 5, free x2 (rhs 10),
// 3x0 - 5x2 - 3x4 = -4, x0 and x3 binary, x1 in 0..3 and x4 in 0..2 integer, x2 in
// [0, 5]: x2 = (4 + 3x0 - 3x4) / 5, and the optimum -8.4 lies at (0, 3, 0.2, 0, 1).
// With x2 taken as integer the search settled on -7.6.
FreeRowCase free_row_beside_an_equality() {
  FreeRowCase c;
  c.name = "min, free row over x2";
  c.lp.sense = KX_MIN;
  c.lp.c = {1, -2, -2, 3, -2};
  c.lp.l = {0, 0, 0, 0, 0};
  c.lp.u = {1, 3, 5, 1, 2};
  c.lp.a = {{2, 0, 0, -5, 4}, {0, 0, 1, 0, 0}, {3, 0, -5, 0, -3}};
  c.lp.b = {5, 10, -4};
  c.lp.types = "LNE";
  c.types = "IICBI";
  c.optimum = -8.4;
  c.point = {0, 3, 0.2, 0, 1};
  return c;
}

// min 3x0 + 2x2 + 2x3, -3x0 - x1 + x2 + 2x3 >= -1, free 3x0 + x3 (rhs 12), 4x3 = 12,
// x0 in [0, 4], x1 in [0, 3], x2 in [0, 5] continuous, x3 in 0..3 integer: x3 = 3 and the
// optimum 6 lies at x0 = x2 = 0 (x1 anywhere in [0, 3]).  Presolve read the free row as
// 3x0 + x3 = 12, raised x0 to 3 and reported 19.
kxtest::DenseLp free_row_over_a_fixed_integer() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {3, 0, 2, 2};
  lp.l = {0, 0, 0, 0};
  lp.u = {4, 3, 5, 3};
  lp.a = {{-3, -1, 1, 2}, {3, 0, 0, 1}, {0, 0, 0, 4}};
  lp.b = {-1, 12, 12};
  lp.types = "GNE";
  return lp;
}

// Rows other than the free ones hold at x to 1e-6.
void expect_constraints_met(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  for (int i = 0; i < lp.rows(); ++i) {
    const char t = lp.types[i];
    if (t == 'N') continue;
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    EXPECT_TRUE(t == 'L'   ? act <= lp.b[i] + 1e-6
                : t == 'G' ? act >= lp.b[i] - 1e-6
                           : std::fabs(act - lp.b[i]) <= 1e-6)
        << "row " << i << " activity " << act;
  }
}

}  // namespace

TEST(ApiMipFreeRows, AFreeRowDoesNotMakeItsColumnIntegral) {
  for (const FreeRowCase &c : {single_entry_free_row(), free_row_beside_an_equality()}) {
    for (int level : {0, -1}) {
      SCOPED_TRACE(std::string(c.name) + (level == 0 ? ", presolve off" : ", presolve on"));
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, c.lp, c.types), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      if (r.status != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, c.optimum, 1e-7);
      ASSERT_EQ(r.x.size(), c.point.size());
      for (size_t j = 0; j < c.point.size(); ++j) EXPECT_NEAR(r.x[j], c.point[j], 1e-6) << "column " << j;
      expect_constraints_met(c.lp, r.x);
    }
  }
}

TEST(ApiMipFreeRows, PresolveTakesNoBoundFromAFreeRow) {
  const kxtest::DenseLp lp = free_row_over_a_fixed_integer();
  for (int level : {0, -1}) {
    SCOPED_TRACE(level == 0 ? "presolve off" : "presolve on");
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "CCCI"), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    if (r.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(r.obj, 6.0, 1e-7);
    ASSERT_EQ(r.x.size(), 4u);
    EXPECT_NEAR(r.x[0], 0.0, 1e-6);
    EXPECT_NEAR(r.x[2], 0.0, 1e-6);
    EXPECT_NEAR(r.x[3], 3.0, 1e-6);
    expect_constraints_met(lp, r.x);
  }
}
