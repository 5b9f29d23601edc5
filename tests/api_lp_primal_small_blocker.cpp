// LPs with an optimum that the primal simplex reported unbounded.  The entering column
// met no basic column above the pivot tolerance, yet one basic column moves along it
// by an entry below that tolerance which is no rounding: in the first model column 3
// falls by 2.5e-9 per unit of the entering column 0 (1.2e-12 scaled) and reaches its
// lower bound after a step of 7.2e10.  The direction ends there and is no ray; that
// column now leaves the basis.  An exact rational simplex on each model gives the
// optimum named.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"
#include "lp_small_blocker_cases.h"

namespace {

using kxtest::OptimumCase;

const std::vector<OptimumCase> &optimum_cases() {
  static const std::vector<OptimumCase> all = {
      {"BoundedColumnFallingAt2.5e-9PerUnit", -858051665934.0854,
       {KX_MIN,
        {-11.87040373770149, 0.0, 0.0, -2.284629115383075, 0.0, 0.0},
        {0.0, 0.0, -1e+30, 0.0, 0.0, 0.0},
        {1e+30, 1e+30, 1e+30, 263838877657.71927, 923.8017134184394, 678.6248262927462},
        {0.0, 0.09016329496423985, 298.25395501793037, 1883.6807091899652},
        "GELE",
        {0, 2, 5, 6, 8, 9, 10},
        {2, 3, 1, 2, 1, 1},
        {2, 3, 0, 1, 3, 0, 1, 3, 1, 3},
        {-5.37335788629379, -0.008116105668168602, -104.2786057388321, -1.9816728145682002e-09, 0.001258614158680069, -0.0014875252587398442, -5.144385504666815, 1.0191410677127699e-10, 1.0, -1.0}}},
      {"FiveColumnsBesideAnEntryOf9.7e-10", -14541801988.71976,
       {KX_MIN,
        {-11.711926855617207, 0.008958849353298163, -0.006437599152237384, -0.4015449123445611, 0.0},
        {-68125081899.50141, 0.0, -352672265028.7321, -1e+30, 0.0},
        {1e+30, 151123861672.55768, 128132638.4285935, 1e+30, 876610287.5400009},
        {0.2544460509299461, 0.0, 0.0, -3.283750651892636},
        "LLGE",
        {0, 3, 6, 8, 12, 13},
        {3, 3, 2, 4, 1},
        {0, 2, 3, 1, 2, 3, 1, 2, 0, 1, 2, 3, 3},
        {-3.429755795577319e-08, 17.036073399091205, -2.6499909180278544e-09, -0.004484936904877775, -9.69229397393646e-10, -6.817809572787448, -0.1812382689802364, 12.310516239267242, 321.89812282178525, -642.4945680173612, -0.00193849702098282, 0.04774246220455323, -1.0}}},
      {"SixColumnsBesideAnEntryOf3.1e-10", -7358245458263156.0,
       {KX_MIN,
        {-25.017968117542956, 71.97838814799633, -2.973737200158354, -2.5448560936778835, 0.0, 0.0},
        {0.0, -1e+30, -1e+30, 0.0, 0.0, 0.0},
        {1e+30, 1e+30, 83.21224604465982, 1e+30, 314814265.122407, 37893253378.84874},
        {-10.682887574977409, -0.010000568158249568, 0.06431370004178671},
        "ELE",
        {0, 2, 5, 7, 8, 9, 10},
        {2, 3, 2, 1, 1, 1},
        {0, 2, 0, 1, 2, 0, 1, 2, 0, 2},
        {0.039422795845084985, 0.028596256992667414, -0.037556787609732634, 1.8348230479591508e-08, -3.134127372229461e-10, 1.497962280763394e-07, -0.07651813194524368, -3.2644692579948857e-09, 1.0, -1.0}}},
      {"ThreeRowsBesideAnEntryOf2.2e-10", -1.5971009278685292e+24,
       {KX_MIN,
        {-10.163051264574795, 0.0, 0.0, 0.0},
        {-1e+30, -1447037382.628729, -311631009.0284728, 0.0},
        {1e+30, 41366479492.10427, 191883034.97342575, 150.94770619064266},
        {-1067.915585712521, -34332347007.727703, 1.0456755969013944},
        "EGL",
        {0, 3, 6, 7, 8},
        {3, 3, 1, 1},
        {0, 1, 2, 0, 1, 2, 1, 0},
        {2.227742218820092e-10, 0.029721030262409735, -1.7293008221156208, -846.3005428964008, 4.108922038800519e-09, -0.7044040983654191, -9.729108139407907e-08, 1.0}}},
      {"FourRowsBesideAnEntryOf4.2e-10", -5.3186331552630085e+25,
       {KX_MIN,
        {-0.006038954297378422, -0.03784905456560068, 0.9950408478837539, 0.0},
        {-10298193649.267948, -1e+30, -1e+30, 0.0},
        {30223801111.07316, 1e+30, 1e+30, 27.698253718215632},
        {0.2058335768919866, 0.6459954530538785, 2914.7720124241805, 3284.377373848142},
        "EGLG",
        {0, 3, 6, 10, 11},
        {3, 3, 4, 1},
        {0, 1, 3, 1, 2, 3, 0, 1, 2, 3, 0},
        {-6.474581989456303, -0.004209743321361977, -0.8043853583624107, 0.014255628444695122, -0.4807255713870431, -5.438056155112872e-10, 4.1722149900808647e-10, -1.7565269573083978e-08, 0.009483099537426768, 0.0016292899362294639, 1.0}}},
      // The entering column's reduced cost (-3.2e-7 scaled) is too small to take a ray
      // on; column 1 moves along it through the ranged row's entry of 1.6e-10 (6e-10
      // scaled) and reaches its upper bound after a step of 8e18.  Rejected, the column
      // left the run without a candidate, and it ended unbounded.
      {"SmallReducedCostBesideARangedRowEntryOf1.6e-10", -1.1859336150108124e+16,
       {KX_MIN,
        {-0.0037444536050844184, 45.97755728623801, 0.0014509894990112503, 0.0},
        {-172048142337.13681, -1e+30, -1e+30, 0.0},
        {4669118221.5612144, -0.12523656615358408, 1e+30, 238086160.23891148},
        {335.38307309864524, 2.6145504893798743},
        "GE",
        {0, 2, 4, 6, 7},
        {2, 2, 2, 1},
        {0, 1, 0, 1, 0, 1, 1},
        {-0.021839118161755888, -0.0074444981554189996, -1.069801486544366e-10, 0.0024969661760313347, -3.2018112685403244, 1.5670731881678793e-10, -1.0}}},
      // Column 7 (free) runs away beside the boxed column 6; its entry of -9e-8 in row 3,
      // beside the row's -4e8, stops it after a long step.
      {"FreeColumnBesideARowEntryOf4e8", -7.555555555555554e+26,
       {KX_MIN,
        {-5, 0.0005, -4, -200000, 1, 2, 0, 1, 3},
        {-3, 0, 0, 0, 2, -1e+10, 0, -1e+30, 0},
        {-3, 0, 1e+30, 1e+30, 1e+30, 7e+10, 40000, 1e+30, 0.09},
        {6, 9, 3, 9, 0.002},
        "GGLGL",
        {0, 4, 7, 11, 12, 14, 17, 19, 22, 24},
        {4, 3, 4, 1, 2, 3, 2, 3, 2},
        {0, 2, 3, 4, 0, 2, 4, 0, 2, 3, 4, 4, 2, 3, 1, 3, 4, 0, 4, 1, 3, 4, 2, 3},
        {20, -6, 2, -0.007, 4, -4, 0.005, 8, 9, 9, -0.003, 100, -1.56, -7, -1, -4e+08, 0.001,
         -0.000219, -1e-06, 400, -9e-08, -0.009, 0.443571, -0.7}}},
  };
  return all;
}

TEST(LpPrimalSmallBlocker, AnEntryBelowThePivotToleranceEndsTheStep) {
  std::vector<OptimumCase> cases = optimum_cases();
  for (const OptimumCase &oc : kxtest::small_blocker_cases()) cases.push_back(oc);
  for (const OptimumCase &oc : cases) {
    SCOPED_TRACE(oc.name);
    kxtest::expect_optimum_each(oc.lp, {KX_METHOD_PRIMAL_SIMPLEX}, {0, 126}, oc.optimum);
  }
}

// Phase 1 of the primal simplex: the entering column lowers the infeasibility, and no
// entry above the pivot tolerance stops it, yet a basic column meets its bound through
// an entry below it (8.4e-12 per unit in the first model, after a step of 1.7e10, where
// the infeasibility is gone).  Taken for a ray of the penalty-weighted objective the
// column was rejected, and both methods ended with no verdict ("infeasible or
// unbounded") or in error.  An exact rational simplex on each model gives the optimum.
const std::vector<OptimumCase> &phase1_cases() {
  static const std::vector<OptimumCase> all = {
      {"FreeColumnBesideAnEqualityEntryOf1.4e-10", -184901410453.35318,
       {KX_MIN,
        {10.826762159989482, 0.17071864551848925},
        {-1e+30, 0.0},
        {1e+30, 1413662527.8802662},
        {-7857.0037032577375, 4.4670276259448842, 2.397329532280124},
        "LLE",
        {0, 2, 5},
        {2, 3},
        {0, 2, 0, 1, 2},
        {128.27495992764642, -1.4037381651917534e-10, -6.705272416946604e-10, 251.60457894004648, 16.65087240514573}}},
      {"RangedRowsBesideAnEntryOf1.5e-9", -1.1144218449284987e+19,
       {KX_MIN,
        {-1.2078896829324823, 0.63810035185423863, -330.76350230853234, 0.0, 0.0},
        {-1e+30, -456510749.69374943, -1e+30, 0.0, 0.0},
        {1e+30, 1e+30, -9.7879056466559984, 0.15683197107607616, 15.183951197006245},
        {-4.244991585823306, 0.037982188574506449, -1454194202.5073652},
        "GEE",
        {0, 2, 5, 8, 9, 10},
        {2, 3, 3, 1, 1},
        {0, 2, 0, 1, 2, 0, 1, 2, 1, 2},
        {25.794067280176915, -1.535562190538219e-09, -0.099428503079938391, 2.480516155705133, 0.012347982809158095, 2.5907966922214823e-08, -6.1666315104637714, -69.263125349530526, -1.0, -1.0}}},
      // Ended in error 2019 (numerical instability) on both methods.
      {"FourRowsBesideEntriesOf1.1e-7And4.8e-9", -28253646682.77332,
       {KX_MIN,
        {1.8982868176380092, 0.0, 0.0, 0.0, 0.0, 0.0077504147490975034},
        {-179.16288872179453, -292613404219.71069, -274423491.71626556, -1e+30, 0.0, -1e+30},
        {-176.38195018927402, 360808397.07573432, 387532520.37917477, 1e+30, 1e+30, 0.53852389686334989},
        {-2.3186199880683573, 50.032632734589242, 28.592269215818632, 24733360253.560356},
        "LGEG",
        {0, 3, 6, 9, 11, 13, 17},
        {3, 3, 3, 2, 2, 4},
        {0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 2, 1, 3, 0, 1, 2, 3},
        {1.1108228439610281e-07, -127.64445237183355, 154.18483558920809, 0.64352171528086699, -25.657733165012132, 577.84738124791068, 2.1777707721796271, 0.016448031903969571, 0.061689208914861911, 37.555040039470406, -7.3883611786130981e-08, -273.54977644517936, 0.0043583035911713731, -4.8262962258154878e-09, 2.0595054228424416, 0.069469342801611642, -14.499722659384394}}},
  };
  return all;
}

TEST(LpPrimalSmallBlocker, AnEntryBelowThePivotToleranceEndsAPhase1Step) {
  for (const OptimumCase &oc : phase1_cases()) {
    SCOPED_TRACE(oc.name);
    kxtest::expect_optimum_each(oc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                                oc.optimum);
  }
}

}  // namespace
