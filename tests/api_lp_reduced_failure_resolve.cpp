// LPs whose presolved model the simplex could not solve (a numerical failure on the
// reduced model) while the model as given solves: the reductions take terms of 1e15
// and more into right-hand sides, and their rounding can leave the reduced model
// harder than the full one.  Such a failure was returned as the model's answer.  The
// optima come from an exact rational vertex enumeration of the data; Clp's dual and
// primal find the first, and stop at 0.639 on the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct ResolveCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

const std::vector<ResolveCase> &cases() {
  static const std::vector<ResolveCase> all = {
      {"SixRowsWithBoundOf3e28", -213772837997391.0,
       {KX_MIN,
        {0.30480503697725769, 7407.1506192793959, 0.0047739387993771809, 3.6769787865859434e-10, -0.0014215023422770681, 0.51817535570327855, 546.42329254181323},
        {29.421117537462976, 0, -94.841251436065775, -54.886712927700621, -37.008708346594744, 0, 0},
        {3.0688567094027709e+27, 1e+30, -94.841251436065775, 2.2497712969338497e+20, 1.165284316047998e+28, 13147225609393056, 2.9778964484008948e+28},
        {386255289.87824059, 5942819212534698, 61097.573088098885, 3.4224750012523361e+23, -15175.381550716667, -14141.726264680285},
        "LLLLLL",
        {0, 3, 7, 11, 17, 19, 23, 25},
        {3, 4, 4, 6, 2, 4, 2},
        {1, 2, 4, 0, 2, 3, 5, 1, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 4, 1, 2, 4, 5, 0, 5},
        {1.9282611968861512, 0.01215501518399394, 2.5605819950555269, 5744895.7419715952, 861.55939046660069, -1.1150852354744196e-15, -74.450486892749083, -0.096378699726760941, -18.194732836064201, 167.56492016464904, 33.316175728992128, 185861.87120545516, 2.8645360819386885, 132.82194820701037, 30042428.254749149, -0.35695325187129273, -0.28278370187861734, -2.1144573985722759, 4.3672899050045294e-13, -36.090974672576685, 519.94588509558696, -494.61604207711736, -5.2120533252535761, -0.74031887679535724, -30.392287777138041}}},
      {"FourRowsWithBoundOf8e24", -10976.753475439,
       {KX_MIN,
        {-0.01829320806088806, 0, -93.698242502784737, -1.2541051000488917e-15, -0.001712637433584468, 4.7633652142177372},
        {-43.291189912744073, 0, 0, 76.453490063280952, -8.0269513161873428e+24, 0},
        {7.7721417773246525e+26, 3.3916857570429112e+19, 1.9581079266864675e+25, 1.3700902603237407e+19, 49.182136701170123, 1e+30},
        {-1641.3637176471568, -5435.1055295169081, 249965403.46736866, 32335.037201136292},
        "GGLL",
        {0, 4, 5, 7, 10, 14, 17},
        {4, 1, 2, 3, 4, 3},
        {0, 1, 2, 3, 1, 2, 3, 0, 1, 3, 0, 1, 2, 3, 1, 2, 3},
        {6.3777579601784732e-14, -940.09872391038652, 0.016151850734727968, -0.78458881471093533, -11760951.088462586, -0.22063273834417871, 20127255.553410426, -1.7994070078958326, -4.791614382240134e-16, 230.95360329746438, -28.356536591433475, -919.15283697360212, -303.69442400670414, -0.78874075890030959, -5.2358006034623683, 1411942.9686874677, 5.0499262692229889}}},
  };
  return all;
}

TEST(LpReducedModelFailure, FullModelIsSolvedWhenTheReducedSimplexFails) {
  for (const ResolveCase &rc : cases()) {
    SCOPED_TRACE(rc.name);
    const double scale = std::max(1.0, std::fabs(rc.optimum));
    kxtest::solve_each(rc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {126},
                       [&](KXmodel m, int r, int status) {
                         ASSERT_EQ(0, r);
                         ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
                         double obj = 0.0;
                         ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
                         EXPECT_NEAR(obj, rc.optimum, 1e-9 * scale);
                         std::vector<double> x(rc.lp.c.size());
                         ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
                         EXPECT_LT(kxtest::relative_miss(rc.lp, x), 1e-9);
                       });
  }
}

}  // namespace
