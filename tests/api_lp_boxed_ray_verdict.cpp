// A three-row LP all of whose eight columns have two finite bounds (up to 7.2e24), with
// entries from 1.3e-16 to 5.2e7.  Such a model has no ray, yet after scaling some of its
// far bounds lay beyond the infinity of the scaled model: the primal simplex called it
// unbounded and the dual simplex infeasible-or-unbounded, and the result check passed
// both verdicts.  The optimum, by exact vertex enumeration over rationals (all columns
// bounded, so the minimum vertex is the optimum), is -4.51917239759e26.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

constexpr double kOptimum = -4.51917239759e26;

kxtest::SparseLp boxed_far_lp() {
  kxtest::SparseLp lp;
  lp.c = {-8.4545664822372384, 601.19355449759007, -0.0018366889971284893, 0,
          0.0046081113454470709, 0.0049244282325647259, -57.762354882392792, -7.3546777476589282};
  lp.l = {-1.0068914994508768e+17, -0.66661031007824079, -61.22358435134197,
          -4.0253736450358536e+21, -1.9184533080804071e+23, 59.43414709318003, 0,
          -5.097166223171182e+23};
  lp.u = {2.9014430168715929e+22, 7.1025225356707213e+17, -13.063171195259338,
          42.230252773229893, 75.189495597301971, 59.43414709318003, 7.2269141468247033e+24,
          4.6538370282009263e+24};
  lp.b = {2.5985767171626295e+26, -142094.09927621501, -80356854.876369178};
  lp.types = "LGL";
  lp.begin = {0, 2, 3, 4, 6, 8, 9, 10, 10};
  lp.count = {2, 1, 1, 2, 2, 1, 1, 0};
  lp.index = {1, 2, 1, 0, 0, 2, 0, 1, 1, 1};
  lp.value = {121.46081567583209, -52322648.136428796, 213133.45262678846, 641057.35331151588,
              3.5070137683658534e-16, -2.3562390553276802, 13.467945261906989,
              -1.262793843374494e-16, 5.6126329743474814, 2.4383804323367002};
  return lp;
}

TEST(LpBoxedRayVerdict, ModelOfBoundedColumnsIsNotUnbounded) {
  const kxtest::SparseLp lp = boxed_far_lp();
  kxtest::solve_each(lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                     [&](KXmodel m, int rc, int status) {
    EXPECT_EQ(0, rc);
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(obj, kOptimum, 1e-9 * std::fabs(kOptimum));
  });
}

}  // namespace
