// MIP presolve on small models with sets and semicontinuous columns whose optimum sits
// where rows meet: two reductions that lost it.
//  - A singleton row left by a member's big-M row, x0 + 0.00266 b >= 0 with x0 fixed at
//    an implied bound relaxed by 1e-9, asked b >= 1 + 3.8e-7 of the binary b: the column
//    test against the feasibility tolerance answered "infeasible" for a row that misses
//    by 1e-9.
//  - A cover row x5 <= x1 + x2 + x3 kept its class after x5 was fixed at 0; read as the
//    cover x1 + x2 + x3 >= 1 next to the set row x0 + x1 + x3 + x4 (+ x5) = 1, it gave
//    the edges "x0 = 1 or x4 = 1 forces x2 = 1", and probing then fixed the optimum's
//    semicontinuous x6 at 0.
// Checked against the optimum of each model as loaded (every set support and
// semicontinuous state enumerated, each LP solved by an independent solver; the value is
// also worked out from the rows that hold at the optimum) and the rows, bounds, sets and
// objective at the point returned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_set_model_support.h"
#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {



// min 2x0 + 2x1 + 5x2 - 3x3 - 5x4 + 4x5 - 4x6, SOS2 {x4, x5, x3, x6, x2}, SOS1 {x0, x2, x5},
// x2 in {0} or [2, 3], x3 in {0, 1}.  Rows 3 and 4 and the bound rows of the sets leave
// one point: x6 = b3, x0 = b4 + 3 b3 = -0.0026564804 (at its big-M bound), the rest 0.
SetModel pinned_member() {
  SetModel s;
  kxtest::DenseLp &lp = s.lp;
  lp.sense = KX_MIN;
  lp.c = {2, 2, 5, -3, -5, 4, -4};
  lp.l = {-2, 0, 0, 0, 0, 0, -2};
  lp.u = {4, 5, 3, 1, 4, 2, 2};
  lp.a = {{0, 0, -1, 0, -3, 0, 0}, {0, 0, -3, -1, -3, 0, -2}, {0, -1, -1, 0, -1, -2, 2},
          {0, 0, 0, 0, -1, -2, 1}, {1, 0, 0, 0, 0, 0, -3},   {1, 2, -3, 3, -2, -2, 0},
          {-3, 0, -2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, -2}};
  lp.b = {-2, -5.0658561430085722, 3.5658561430085722, 1.7829280715042861, -5.3514406949364943,
          1.9973435195763638, 0.50796944127090859, -1.5658561430085722};
  lp.types = "GGGEELLL";
  s.types = "CCCCCCC";
  s.setTypes = {2, 1};
  s.setCard = {0, 0};
  s.sets = {{4, 5, 3, 6, 2}, {0, 2, 5}};
  s.scCols = {2, 3};
  s.scLow = {2, 1};
  s.scUp = {3, 1};
  s.optimum = 2 * lp.b[4] + 2 * lp.b[3];
  return s;
}

// min 3x0 + 4x1 + x2 - 5x3 - x4 + 3x5 - 3x6 + 3x7, SOS3 {x0, x5, x3, x1, x4} (one member at
// 1), cardinality 3 over {x2, x6, x7}, x2 semi-integer in {0} or [2, 4], x6 in {0, 3},
// x7 in {0} or [3, 6].  The optimum takes x4 = 1 (not x3, whose cost is lower), which
// lets row 4 carry x6 = 3: x2 = 2, x4 = 1, x6 = 3, x7 = b3 / 3, objective b3 - 8.
SetModel cover_row_after_fixing() {
  SetModel s;
  kxtest::DenseLp &lp = s.lp;
  lp.sense = KX_MIN;
  lp.c = {3, 4, 1, -5, -1, 3, -3, 3};
  lp.l = {0, 0, 0, 0, 0, 0, 0, 0};
  lp.u = {1, 4, 4, 2, 2, 4, 3, 6};
  lp.a = {{2, -2, 0, 0, 1, -2, 0, -3},  {3, -3, 3, 0, 2, 0, 0, 0}, {3, 1, -3, 1, 0, 0, 0, -3},
          {-3, 2, 0, 0, 0, 0, 0, 3},    {0, 1, -3, 0, 3, -2, -1, 0}, {-3, 3, 2, 0, -2, 0, 0, -2},
          {0, -2, -3, -3, 0, 3, 0, 0}};
  lp.b = {-16.689276552521058, 10, -22.689276552521058, 14.689276552521058, -6, -10.459517701680705, -4};
  lp.types = "GLGGGGL";
  s.types = "CCICCCCC";
  s.setTypes = {3, 4};
  s.setCard = {0, 3};
  s.sets = {{0, 5, 3, 1, 4}, {2, 6, 7}};
  s.scCols = {2, 6, 7};
  s.scLow = {2, 3, 3};
  s.scUp = {4, 3, 6};
  s.optimum = lp.b[3] - 8;
  return s;
}

}  // namespace

TEST(ApiMipPresolveSetModels, SingletonRowMissingByRoundingKeepsThePinnedOptimum) {
  solve_under(pinned_member(), {{"defaults", -1, true, true},
                                {"no heuristics", -1, false, true},
                                {"no cuts", -1, true, false},
                                {"simple reductions and GUB rows", 130, false, false},
                                {"no presolve", 0, true, true}});
}

TEST(ApiMipPresolveSetModels, CoverRowLeftSatisfiedByAFixingDrawsNoEdges) {
  solve_under(cover_row_after_fixing(), {{"defaults", -1, true, true},
                                         {"no heuristics", -1, false, true},
                                         {"no cuts", -1, true, false},
                                         {"simple reductions, probing and GUB rows", 134, false, false},
                                         {"no presolve", 0, true, true}});
}
