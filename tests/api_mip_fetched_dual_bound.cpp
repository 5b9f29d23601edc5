// The reduced costs read after a relaxation solve go with a row dual bound (the
// objective less the reduced costs at the bounds); the pair bounds the objective over
// any box and proves branching decisions hopeless higher up the tree.  A cut round that
// re-solves the root past the relaxation call used to leave the bound of the previous
// solve beside the new reduced costs, so that the pair cut off better solutions.  Each
// model below lost its optimum that way.  The optima come from full enumeration with a
// Clp LP per integer assignment; the optimal points are checked here against the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_mip_support.h"

namespace {

using Case = mipapi::KnownOptimumCase;

// max over eleven general integers with shifted ranges and three binaries, fractional
// rows (optimum 55).
Case general14() {
  Case c;
  c.name = "general14";
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MAX;
  lp.c = {-5, 5, 3, 1, -1, 4, 3, 2, -7, -4, -1, 5, -4, -7};
  lp.a = {{0, 0, 0, 1, 10, -7.5, 6, -3, -1, 6, 1, 6, -4, 1},
          {5, 3, 0, 1, 0.33333333333333331, -1, 1.5, 0, -12, 0, 12, 0, 0, 0},
          {-4.5, 0, 0, -2.5, 0, 0.75, -3, 10, 9, 2.3333333333333335, 0, 3, -9.3333333333333339, 0},
          {0, 0.75, -9, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2.5},
          {-0.5, -2, 0, 0.5, 0, 0, 4, 0, 0, -0.60000000000000009, 1, 0, 0, 3},
          {0.25, 5, 0, 2, -4, 3, -0.80000000000000004, 1, 7.5, 0.75, -2.5, 1.3333333333333333, 1.3333333333333333,
           -2.3333333333333335},
          {-1.5, 0, 0, 0.25, 0, 0, 3, 0.33333333333333331, 0, 0, 6, 2.3333333333333335, 9.3333333333333339, 1},
          {0, 0, -7, 2, 0, -1.3333333333333333, 1, 0, 0, 5, 0, 0.40000000000000002, 0.20000000000000001, 10},
          {4.5, 1, 0, -0.75, -0.75, 1.5, 7.5, 1.5, -2.25, 3, -9, -6, 0, 1}};
  lp.b = {-7, 117.33333333333334, -87.166666666666671, 35.833333333333336, -3.0999999999999996, 11.25, 7,
          53.733333333333334, 15.5};
  lp.types = "ELGLLGGLG";
  lp.l = {4, 3, -7, 3, -3, 1, -1, -5, -6, 1, 0, 0, 0, 0};
  lp.u = {10, 5, -4, 7, 0, 5, 2, 2, 2, 3, 3, 1, 1, 1};
  c.types = "IIIIIIIIIIIBBB";
  c.xOpt = {4, 5, -4, 7, -1, 4, 1, 2, -6, 3, 0, 1, 1, 0};
  c.optimum = 55;
  // Root cuts 0x7a00 (the tableau family among them), the objective cuts in the tree,
  // presolve on, heuristics and the pump off.
  c.params = {{KX_IPARAM_MIP_CUTLEVEL_TOP, 0x7a00}, {KX_IPARAM_MIP_CUTLEVEL_TREE, 0x800},
              {KX_IPARAM_MIP_FP_MODE, 0},           {KX_IPARAM_MIP_HEULEVEL, 0},
              {KX_IPARAM_MIP_PREHEU_LEVEL, 0}};
  return c;
}

}  // namespace

TEST(MipFetchedDualBound, ReducedCostProofsKeepTheOptimum) {
  for (const Case &c : {general14()}) mipapi::expect_known_optimum(c);
}
