// LPs that the simplex methods called optimal although they are unbounded.  Each final
// basis left one step of a reduced cost of the wrong sign (in the first model a dual of
// -3e-7 on row 0) that no bound stops; the check of the optimum passed such steps over.  Formed from the factor and carried back to the model's units, the step is a
// direction along which every row and bound holds and the objective falls: a ray, and
// the verdict is that the model is unbounded.  In each model a free column whose only
// entry loosens its row makes the ray plain; an exact rational simplex on the data
// agrees that the model is unbounded.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct RayCase {
  const char *name;
  int column;        // the free column of the ray
  double direction;  // the way it moves: +1 up, -1 down
  kxtest::SparseLp lp;
};

const std::vector<RayCase> &cases() {
  static const std::vector<RayCase> all = {
      // Every method and presolve level said optimal at -1.9e30.
      {"SixRowsWithABoundOf5e26", 4, 1.0,
       {KX_MIN,
        {-269.2329685691467, 108.42896838008184, 1985.8150244228991, -7.638178328938178, -4.982624290369434, 1546.406129581114, -261.88579598777494, 3753.6883482008957},
        {0.0, -1e+30, 0.0, -1e+30, -1e+30, 25.2575768837644, 0.0, -5.093975726056083e+26},
        {7.530442016254109e+18, 1e+30, 1e+30, 1e+30, 1e+30, 121.34469792645328, 1e+30, -33.64882834817256},
        {-3235639353.4636207, -560.5392706720903, -16733199.746621704, 44.84352165171361, -18073.01823261289, -17049.239306751082},
        "GLEGGL",
        {0, 4, 6, 11, 14, 15, 18, 22, 25},
        {4, 2, 5, 3, 1, 3, 4, 3},
        {0, 1, 4, 5, 1, 5, 0, 1, 2, 3, 5, 2, 3, 4, 0, 0, 2, 4, 2, 3, 4, 5, 0, 1, 3},
        {-0.02395153626615512, -59.392968501316794, 0.027380089906387753, 27.38295578096527, -3.0204159992007598, -294.3293508921448, -0.42616353809023966, 2.143518178208154, 68.41242869931972, 0.7985115153922588, -0.07114716766908476, -0.11712953756002545, 0.13121168391408636, -2.027011529573586, 16680570.81259611, -1970861.6029092974, -662650.3286502, -707.0664654069557, -3.922269737847152e-13, -3.275291584581545, -1.0126564615914282, 0.031237488554087978, 2.3061582163951925e-16, -1.9748133446107904e-16, -0.014561000224953938}}},
      // The primal said optimal at -7.1e24 (the dual said infeasible or unbounded).
      {"ThreeRowsWithBoundsOf3e23", 6, -1.0,
       {KX_MIN,
        {-0.8145827647071731, -116.15415360683185, -0.0012217645141724236, 0.0, 0.22915041057276722, -0.0029121370967446114, 0.009398631417787568},
        {0.0, 0.0, 0.0, 0.0, 4.776183068593383, -64.0052492559233, -1e+30},
        {3.154014666656301e+23, 6.075736580549192e+22, 1.1538618751703899e+17, 6.309989934506182e+23, 1.1471564157523818e+17, -18.054827684396077, 1e+30},
        {6.7104897150247e+16, 1987200069.8725863, -7838.762489413067},
        "LGE",
        {0, 2, 3, 5, 6, 8, 10, 11},
        {2, 1, 2, 1, 2, 2, 1},
        {1, 2, 1, 0, 1, 1, 1, 2, 0, 2, 0},
        {19.56083885406347, 0.7209081333620957, 16493528.425159272, 675.8000587787581, -6.957529826446695, 0.6431930226388142, 14.508166085762985, 63.88035135338216, 0.03831919753922233, 455.31831950985253, 468607.66220599535}}},
  };
  return all;
}

TEST(LpUnendedStepRay, AnOptimalBasisWithARayEndsUnbounded) {
  for (const RayCase &rc : cases()) {
    SCOPED_TRACE(rc.name);
    const kxtest::SparseLp &lp = rc.lp;
    const int j = rc.column;
    // The ray on the data: the column is free, its cost falls along the direction and
    // its only entry moves its row the way the row allows.
    ASSERT_LE(lp.l[j], -1e30);
    ASSERT_GE(lp.u[j], 1e30);
    ASSERT_LT(rc.direction * lp.c[j], -1e-3);
    ASSERT_EQ(1, lp.count[j]);
    const char t = lp.types[lp.index[lp.begin[j]]];
    const double move = rc.direction * lp.value[lp.begin[j]];
    ASSERT_TRUE((t == 'G' && move > 0.0) || (t == 'L' && move < 0.0));
    kxtest::solve_each(lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                       [&](KXmodel, int r, int status) {
                         EXPECT_EQ(0, r);
                         EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB)
                             << status;
                       });
  }
}

}  // namespace
