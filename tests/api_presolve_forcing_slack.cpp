// Forcing rows whose slack is small against the right-hand side but not against the
// row's small terms.  In each model a row of terms near 1e15 comes within 2e4 of its
// limit when a column x with a coefficient of 18 sits at its bound; the forcing-row
// test, relative to the right-hand side, took the row as forcing and fixed x at that
// bound, 1e3 units below where another row needs it, and presolve then reported the
// model infeasible.  Both models have an optimum: the three-column one in closed form
// (x0 = -50, x2 = 0), the eight-row one by exact rational vertex enumeration (its
// column 1 rests 4 units inside its bound of 7.1e15).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct ForcingCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

const std::vector<ForcingCase> &cases() {
  static const std::vector<ForcingCase> all = {
      // min x0 + x2: -18 x0 + x1 >= 1e15, x0 + x2 >= -50, 10 x1 <= 2e16, with
      // x0 >= -1000, x1 <= 1e15, x2 in [0, 1].  Row 0 allows x0 up to 0 only while
      // x1 stays within 900 of its bound.
      {"ThreeColumns", -50.0,
       {KX_MIN,
        {1, 0, 1},
        {-1000, -1e30, 0},
        {1e30, 1e15, 1},
        {1e15, -50, 2e16},
        "GGL",
        {0, 2, 4, 5},
        {2, 2, 1},
        {0, 1, 0, 2, 1},
        {-18, 1, 1, 10, 1}}},
      {"EightRowsWithBoundOf7e15", 3.8601971401592e+16,
       {KX_MIN,
        {-0.0035160969354066404, 5.4303170530002847, 2.9303987115147107e-13},
        {-1e+30, -6.7655211521198348e+27, -113.24380645851582},
        {1e+30, 7108603609114162, -67.745310381502179},
        {25.714002336398242, 6830468625154744, -9779.2460017705653, -3.6966351417926853, -6.4349516965407808e+17, 1482718699467046.2, 76770332721834176, 102.39742231130388},
        "LGGGLLLL",
        {0, 5, 9, 13},
        {5, 4, 4},
        {1, 2, 4, 5, 7, 1, 4, 5, 6, 0, 5, 6, 7},
        {-18.289429974457548, 177.10749605180774, -31.44522597609755, -1.615236252383865, -0.01809870847519322, 0.9608734711830299, -90.523428374742267, 0.011625596643811718, 10.799636179376289, 0.017379009629834744, -270.68012445080552, 2.4770137579677087e-16, -1.1960509836744651}}},
  };
  return all;
}

TEST(PresolveForcingSlack, RowShortOfItsLimitBesideSmallTermsForcesNothing) {
  for (const ForcingCase &fc : cases()) {
    SCOPED_TRACE(fc.name);
    kxtest::expect_optimum_each(fc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                                fc.optimum);
  }
}

}  // namespace
