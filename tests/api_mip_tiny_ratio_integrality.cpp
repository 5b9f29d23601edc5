// A continuous column whose rows pair it with an integer of a far smaller coefficient
// (x + 3.578e10 y >= b) is not integral at an optimum: each unit of x moves y's least
// value by 1/3.578e10.  Presolve must not take y for an integer; rounding its bound to
// the integer next to its least value shuts out the integer values of x that need y a
// hair above it, and the optimum with them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  std::vector<double> xOpt;  // an optimal point
  double optimum;
};

kxtest::DenseLp make(int sense, std::vector<double> c, std::vector<std::vector<double>> a,
                     std::vector<double> b, const char *types, std::vector<double> l,
                     std::vector<double> u) {
  return kxtest::dense_lp(sense, std::move(c), std::move(a), std::move(b), types, std::move(l),
                         std::move(u));
}

std::vector<Case> cases() {
  std::vector<Case> t;
  // min 4x1 + 2x2 + 2y + x6 - 3x7 over integers x1 in [-1, 2], x2 in [-1, 1], x4 in
  // [0, 2] and continuous x0 in [-2, 1], y in [-1e4, 1e4], x5 free, x6 in [-1, 4], x7 in
  // [-2, 4], with
  //   3x0 + 3x1 - x4 + x5 + 3x6 <= 4,
  //   x1 + 1.789e10 y >= 169954999999990,  x1 + 3.578e10 y >= 339910000000000.
  // y >= 9500 - x1 / 3.578e10 from the last row: x1 = -1 costs y 2.8e-11 more and saves
  // 4, so the optimum is 18981 (y = 9500 would force x1 >= 0 and give 18985).
  t.push_back({"two rows of one huge column",
               make(KX_MIN, {0, 4, 2, 2, 0, 0, 1, -3},
                    {{3, 3, 0, 0, -1, 1, 3, 0},
                     {0, 1, 0, 17890000000, 0, 0, 0, 0},
                     {0, 1, 0, 35780000000, 0, 0, 0, 0}},
                    {4, 169954999999990, 339910000000000}, "LGG", {-2, -1, -1, -1e4, 0, -1e30, -1, -2},
                    {1, 2, 1, 1e4, 2, 1e30, 4, 4}),
               "CIICICCC", {0, -1, -1, 9500 + 2.0 / 35780000000, 0, 0, -1, 4}, 18981});
  // The same model with the huge pair scaled: 1.5e10 and 3e10, right-hand sides 1.5e14 - 10
  // and 3e14 (y >= 1e4 - x1 / 3e10), y in [-2e4, 2e4]: optimum 19981.
  t.push_back({"two rows of one huge column, scaled",
               make(KX_MIN, {0, 4, 2, 2, 0, 0, 1, -3},
                    {{3, 3, 0, 0, -1, 1, 3, 0}, {0, 1, 0, 1.5e10, 0, 0, 0, 0}, {0, 1, 0, 3e10, 0, 0, 0, 0}},
                    {4, 1.5e14 - 10, 3e14}, "LGG", {-2, -1, -1, -2e4, 0, -1e30, -1, -2},
                    {1, 2, 1, 2e4, 2, 1e30, 4, 4}),
               "CIICICCC", {0, -1, -1, 1e4 + 2.0 / 3e10, 0, 0, -1, 4}, 19981});
  // The huge pair alone, without the first row and its columns: optimum 19996.
  t.push_back({"the huge pair alone",
               make(KX_MIN, {4, 2}, {{1, 1.5e10}, {1, 3e10}}, {1.5e14 - 10, 3e14}, "GG", {-1, -2e4}, {2, 2e4}), "IC",
               {-1, 1e4 + 2.0 / 3e10}, 19996});
  return t;
}

}  // namespace

TEST(MipTinyRatioIntegrality, ContinuousColumnBesideASmallIntegerEntryKeepsTheOptimum) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    double value = 0.0;
    for (size_t j = 0; j < c.xOpt.size(); ++j) value += c.lp.c[j] * c.xOpt[j];
    ASSERT_NEAR(value, c.optimum, 1e-6);
    mipapi::expect_rows_met(c.lp, c.xOpt, "stated point");
    for (const int preLevel : {-1, 0}) {
      SCOPED_TRACE(preLevel);
      mpstest::EnvModel em;
      ASSERT_EQ(mipapi::load_mip(em.model, c.lp, c.types), 0);
      if (preLevel == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      const mipapi::Result r = mipapi::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
      ASSERT_EQ(r.x.size(), c.lp.c.size());
      EXPECT_LE(kxtest::row_relative_miss(c.lp, r.x), 1e-12);
      for (size_t j = 0; j < r.x.size(); ++j) {
        EXPECT_GE(r.x[j], c.lp.l[j] - 1e-9) << j;
        EXPECT_LE(r.x[j], c.lp.u[j] + 1e-9) << j;
        if (c.types[j] == 'I') {
          EXPECT_EQ(r.x[j], std::round(r.x[j])) << j;
        }
      }
    }
  }
}
