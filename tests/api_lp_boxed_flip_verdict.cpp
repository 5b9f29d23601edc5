// A three-row LP whose column 2 lies between -66.5 and -29.9 while entries of 5.6e-16
// and column bounds of 5.2e18 and 4.5e25 leave its scaled rows badly conditioned.  The
// primal simplex flipped column 2 between its two bounds twice in a row and took that
// for a ray: it called the model unbounded, although every column that could carry a
// ray (columns 5 and 6, without upper bounds) raises the objective.  The optimum, by
// exact vertex enumeration over rationals, is 1.92486434299; the dual simplex agrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

constexpr double kOptimum = 1.92486434299;

kxtest::SparseLp boxed_flip_lp() {
  kxtest::SparseLp lp;
  lp.c = {0.0013162230873802999, -9.0211752943000978e-13, -0.024213241142481613,
          -0.0010815675709243938, 0.031762214865408159, 1.0206065909305744e-14,
          0.016305463253887632};
  lp.l = {19.17642409739139, -86.748989137387596, -66.453754118085158, 0, 37.060269707460748, 0, 0};
  lp.u = {64.932031982248219, 5.24838295750797e+18, -29.853445238866634, 4.4598126073172705e+25,
          37.060269707460748, 1e30, 1e30};
  lp.b = {56.035373516813308, -2.7296740866448514, 20.624978116159841};
  lp.types = "LGE";
  lp.begin = {0, 1, 3, 5, 6, 8, 9, 11};
  lp.count = {1, 2, 2, 1, 2, 1, 2};
  lp.index = {0, 0, 1, 0, 2, 2, 0, 1, 0, 1, 2};
  lp.value = {-0.034426989659244248, -5.5934877326454607e-16, -0.012432574450465608,
              -0.15190565845211074, -0.34053448880276066, 33.170266241312497,
              -0.029718394206150911, -0.017005534105795521, 4.7438314939246517e-13,
              -8.050793117209174e-16, -0.2461526033658554};
  return lp;
}

TEST(LpBoxedFlipVerdict, TwoFlipsOfABoxedColumnAreNoRay) {
  const kxtest::SparseLp lp = boxed_flip_lp();
  kxtest::solve_each(lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                     [&](KXmodel m, int rc, int status) {
    EXPECT_EQ(0, rc);
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(obj, kOptimum, 1e-8);
  });
}

}  // namespace
