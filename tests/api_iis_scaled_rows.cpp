// KXfindIIS on models whose conflicting rows are written at very different scales.  A
// row with coefficients of size 2e4 carries a dual price 1e8 times smaller than a row
// of size 2e-4 in the same conflict; the sensitivity filter must not take that small
// price for a zero one and drop the row, which would leave a feasible "IIS".  The
// deletion filter and both binary searches use that filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct ScaledCase {
  const char *name;
  double a0, b0;  // r0: a0 x (t0) b0, a large row
  char t0;
  double a1, b1;  // r1: a1 x (t1) b1, a tiny row
  char t1;
};

// x free; r0 and r1 conflict, r2: x <= 100 takes no part.  The only IIS is {r0, r1}.
kxtest::DenseLp scaled_model(const ScaledCase &c) {
  kxtest::DenseLp lp;
  lp.c = {1};
  lp.l = {-kInf};
  lp.u = {kInf};
  lp.a = {{c.a0}, {c.a1}, {1}};
  lp.b = {c.b0, c.b1, 100};
  lp.types = std::string{c.t0, c.t1, 'L'};
  return lp;
}

TEST(IisScaledRows, SmallPriceOfALargeRowKeepsTheRow) {
  const ScaledCase cases[] = {
      {"x = 1 against x = -2.5", 20000, 20000, 'E', 0.0002, -0.0005, 'E'},
      {"x <= -1 against x >= 0.5", 20000, -20000, 'L', 0.0002, 0.0001, 'G'},
      {"x <= -1 against x >= 0", -30000, 30000, 'G', 0.0001, 0.0, 'G'},
  };
  const struct {
    int method, norm, efilter;
  } runs[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {0, 4, 0}, {3, 1, 0}, {4, 1, 0}};
  for (const ScaledCase &c : cases)
    for (const auto &run : runs) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(run.method) + ", norm " +
                   std::to_string(run.norm) + ", elastic pre-filter " +
                   std::to_string(run.efilter));
      EnvModel em;
      const kxtest::DenseLp lp = scaled_model(c);
      // Solved with the default presolve, as a caller would: the run starts without a
      // basis and solves the model once more itself.
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
      ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, run.method), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, run.norm), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_SFILTER, 1), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_EFILTER, run.efilter), 0);
      ASSERT_EQ(KXfindIIS(em.model, 1), 0);
      EXPECT_EQ(get_iis(em.model).sorted_rows(), std::vector<int>({0, 1}));
    }
}

}  // namespace
