// Dual reductions of the global bounds once the search has left the root.  A node may
// fix a column at the end its rows favour (x6, free in cost, raised to its upper bound
// 4 once its set switch is on); a later pass over the global bounds, after an incumbent,
// found that no row needs x6 above 3 and lowered its upper bound.  Each keeps an optimum
// on its own; together they left the node x6 in [4, 3], its subtree was closed as
// infeasible, and a worse point (-34 against -35.548) was answered as optimal.  Checked
// against the optimum of the model as loaded (every set support and semicontinuous state
// enumerated, each LP solved by an independent solver; the value is also worked out from
// the row that holds x7) and the rows, bounds, sets and objective at the point returned.
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_set_model_support.h"
#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// min -3x0 - 5x1 - 5x2 + 3x3 + 4x5 - 4x7 + x8 + 5x9 with SOS1 {x4, x6, x8} and SOS1
// {x2, x3, x1, x0}, x7 in {0} or [2, 3.5], x5 in {0} or [2.5, 4], x6 and x9 integer.  The
// optimum takes x1 = 4, x6 = 3 or 4, x9 = -1 and x7 at row 4's limit (b4 + 1) / 3, with
// objective -25 - 4 (b4 + 1) / 3.
SetModel dual_model() {
  SetModel s;
  kxtest::DenseLp &lp = s.lp;
  lp.sense = KX_MIN;
  lp.c = {-3, -5, -5, 3, 0, 4, 0, -4, 1, 5};
  lp.l = {0, 0, 0, -1, 0, 0, -2, 0, 0, -2};
  lp.u = {4, 4, 5, 3, 5, 4, 4, 3.5, 3, 4};
  lp.a = {{0, -1, 1, 0, 3, 0, 0, 0, 0, 2},   {0, -2, -1, 0, 0, 1, 0, -2, 3, 1},
          {-2, -3, 0, 0, 0, -2, 2, 0, 0, 0}, {0, -3, 0, 1, 0, 2, 0, -2, 0, 0},
          {0, -1, 0, 1, -1, 0, 0, 3, -3, -3}, {-1, 0, 0, 1, 2, 0, 0, 2, -2, 1}};
  lp.b = {2, 2.6287752094931705, -7.5269175305630203, 2.3993637415997719, 6.9110253329806479, 3.21014241814503};
  lp.types = "LLGLLG";
  s.types = "CCCCCCICCI";
  s.setTypes = {1, 1};
  s.setCard = {0, 0};
  s.sets = {{4, 6, 8}, {2, 3, 1, 0}};
  s.scCols = {7, 5};
  s.scLow = {2, 2.5};
  s.scUp = {3.5, 4};
  s.optimum = -25 - 4 * (lp.b[4] + 1) / 3;
  return s;
}

}  // namespace

TEST(ApiMipGlobalDualReductions, NodeFixingsSurviveTheGlobalPassAfterAnIncumbent) {
  solve_under(dual_model(), {{"no heuristics, no cuts", -1, false, false},
                             {"no presolve, no heuristics, no cuts", 0, false, false},
                             {"defaults", -1, true, true},
                             {"no presolve", 0, true, true}});
}
