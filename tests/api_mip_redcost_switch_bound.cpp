// Reduced-cost fixing of a switch binary at a node.  The fixing weighs what the switched
// column would lose if the switch were off against the gap to the incumbent; the least
// value of the reduced-cost objective counts an integer column at its integer upper
// bound.  The loss was measured on the column's floating bound instead: x3, semi-integer
// in {0} or [1, 2.5], lost 0.787 x 2.5 = 1.97 against a gap of 1.77, where 0.787 x 2
// = 1.57 is right, so its switch was fixed on at a node whose only better point has x3
// at 0, and a worse point was answered as optimal.  Checked against the optimum of the
// model as loaded (every set support and semicontinuous state enumerated, each LP solved
// by an independent solver) and the rows, bounds, sets and objective at the point.
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_set_model_support.h"
#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// min -x0 + x1 + 4x2 + x3 + 5x4 with SOS2 {x4, x2}, x3 semi-integer in {0} or [1, 2.5],
// x1 in {0} or [1, 4], x0 in {0} or [3, 5], x4 binary.  The optimum 0 is at x0 = 5,
// x4 = 1, the rest 0; the relaxation takes x3 = 2 and stays 1.57 below it.
SetModel switch_model() {
  SetModel s;
  kxtest::DenseLp &lp = s.lp;
  lp.sense = KX_MIN;
  lp.c = {-1, 1, 4, 1, 5};
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {5, 4, 5, 2.5, 1};
  lp.a = {{0, 0, 0, 2, 0},  {0, 0, 1, 1, 3}, {0, -1, -1, 2, 1}, {0, 1, 3, 0, 0},
          {2, 0, 0, -3, 2}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},   {3, 0, 0, 2, 2}};
  lp.b = {0, 2.7978884491746978, -4.7978884491746978, 15.393665347524093, 0, 5.7978884491746978, -1, -2};
  lp.types = "GGGLGLGG";
  s.types = "CCCIB";
  s.setTypes = {2};
  s.setCard = {0};
  s.sets = {{4, 2}};
  s.scCols = {3, 1, 0};
  s.scLow = {1, 1, 3};
  s.scUp = {2.5, 4, 5};
  s.optimum = 0;
  return s;
}

}  // namespace

TEST(ApiMipRedcostSwitchBound, SemiIntegerColumnIsWeighedOnItsIntegerBound) {
  solve_under(switch_model(), {{"no heuristics, no cuts", -1, false, false},
                               {"no presolve, no heuristics, no cuts", 0, false, false},
                               {"defaults", -1, true, true},
                               {"no presolve", 0, true, true}});
}
