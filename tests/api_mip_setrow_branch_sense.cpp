// Branching on a set row of a maximising model.  The tree may split a node on the set
// row of its branching binary: one child with the listed members off, one leaf per
// member switched on, each leaf bounded by an objective estimate.  The estimate of the
// branching column's own leaf comes from strong branching, which keeps bounds multiplied
// by the objective sense; taken as an objective of the model's sense, a maximising
// model's leaf got the negative of its bound, was cut off at the first incumbent, and
// the search answered a worse point as optimal.  The model, and its twin with the
// objective negated and minimised, must reach the same optimum; it is checked against
// the enumerated optimum (every set support and semicontinuous state, each LP solved by
// an independent solver) and the rows, bounds, sets and objective at the point returned.
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_set_model_support.h"
#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// max 2x0 + 2x1 - 2x2 + 3x3 - 2x4 + 3x5 - 4x6 - 5x7 - 4x8 with SOS2 {x8, x6, x4, x5, x3},
// SOS1 {x2, x0}, x1 in {0, 2}, x7 in {0, 3} (integer).  The optimum 7 is at x1 = 2, x2 = 2,
// x3 = 1, x5 = 4/3 (row 0 with equality), the rest 0.
SetModel maximising() {
  SetModel s;
  kxtest::DenseLp &lp = s.lp;
  lp.sense = KX_MAX;
  lp.c = {2, 2, -2, 3, -2, 3, -4, -5, -4};
  lp.l = {0, 0, -2, -2, 0, -2, -3, 0, -2};
  lp.u = {2, 2, 2, 1, 1, 5, 5, 3, 1};
  lp.a = {{0, -1, 3, 0, 0, -3, -1, 0, 2},  {-2, 3, 2, -1, 2, 3, 2, 0, 2}, {0, -2, -2, -2, 0, 0, -3, 0, -1},
          {0, 3, 0, 1, 0, 0, 0, 0, 1},     {0, 0, 0, 0, -3, 1, 0, -2, 3}, {0, -2, 3, 0, -3, -1, -3, 1, 0},
          {0, -1, 3, 0, 0, 2, 0, 1, -2},   {0, -2, -1, 3, 1, 3, 0, -1, 3}};
  lp.b = {0, -1.8145110751660873, 3.4730683346246081, -0.73653416731230403, -1, 0, -2, -3.2096025019369119};
  lp.types = "EGLGGGGG";
  s.types = "CCCCCCCIC";
  s.setTypes = {2, 1};
  s.setCard = {0, 0};
  s.sets = {{8, 6, 4, 5, 3}, {2, 0}};
  s.scCols = {1, 7};
  s.scLow = {2, 3};
  s.scUp = {2, 3};
  s.optimum = 7;
  return s;
}

SetModel minimising_twin() {
  SetModel s = maximising();
  s.lp.sense = KX_MIN;
  for (double &c : s.lp.c) c = -c;
  s.optimum = -s.optimum;
  return s;
}

// Presolve off leaves the set rows to the tree; with the heuristics off the search has
// to find the optimum itself.
const std::vector<Setting> kSettings = {{"no presolve", 0, true, true},
                                        {"no presolve, no heuristics", 0, false, true},
                                        {"no presolve, no heuristics, no cuts", 0, false, false},
                                        {"defaults", -1, true, true}};

}  // namespace

TEST(ApiMipSetRowBranchSense, MaximisingModelKeepsTheLeafOfItsBranchingColumn) {
  solve_under(maximising(), kSettings);
}

TEST(ApiMipSetRowBranchSense, MinimisingTwinReachesTheSameOptimum) {
  solve_under(minimising_twin(), kSettings);
}
