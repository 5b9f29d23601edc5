// Badly scaled LPs with an optimum on which the simplex ended in numerical failure
// (2019).  Both methods reach a feasible basis with one attractive column that an entry
// below the pivot tolerance blocks (in the first model column 2 has entries 1e6 and
// -1.1e-6, reduced cost 0.14): the primal can neither pivot on that entry nor take the
// column for a ray, the dual finds no leaving row, and the recovery passes hand the
// same basis back and forth until they run out.  The primal with finer pivots, tried
// after them, takes the step.  An exact rational simplex on each model gives the
// optimum named.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

using kxtest::OptimumCase;

const std::vector<OptimumCase> &cases() {
  static const std::vector<OptimumCase> all = {
      {"ColumnBlockedByAnEntryOf1.1e-6", -25708.630636537688,
       {KX_MIN,
        {18.90226472158958, -69.17391953128372, -9.559766630728232, -1.3848116299691893, -18.724706056702036},
        {0.0, -1e+30, 0.0, 0.0, -1e+30},
        {1e+30, 1e+30, 1e+30, 1e+30, 1e+30},
        {22.115239805561263, 57527.78297163993, -13.008583737806298, 10739.600920758423},
        "EGGG",
        {0, 2, 4, 6, 9, 12},
        {2, 2, 2, 3, 3},
        {0, 3, 1, 3, 1, 2, 0, 2, 3, 0, 2, 3},
        {-1000000.0, -0.01289718698493982, 1000000.0, -2.6581006340134015, 1000000.0, -1.1412265112325683e-06, -0.006286972372335564, -0.40683429158909595, -100401.32596457315, 22.986026671276765, -13.517610174779657, 11162.961658944665}}},
      {"SixRowsWithEntriesFrom1e-6To1e6", -11203461864.056524,
       {KX_MIN,
        {-0.1938344055568542, 0.31023515420966924, 164.20484429946208, -80.11420668764873, -0.07157697145836077, -0.0002864244990918821, 0.026073746491711833, -0.9215638104853434, 20.409022606754807},
        {0.0, 0.0, 0.0, -1e+30, 0.0, 0.0, 0.0, 0.0, -1e+30},
        {21.072171053115557, 1e+30, 1e+30, 1e+30, 45.11934603482857, 1545.194063148859, 1e+30, 1e+30, 1e+30},
        {-36670.04478162761, 875043.1585311707, 1952062.562556148, 5255.141919293143, 29.877075514467112, -0.3642275618384927},
        "GGLLGG",
        {0, 4, 8, 14, 19, 22, 25, 30, 32, 35},
        {4, 4, 6, 5, 3, 3, 5, 2, 3},
        {0, 1, 3, 5, 1, 2, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 3, 4, 5, 3, 4, 5, 0, 4, 5, 0, 1, 2, 3, 5, 1, 5, 0, 1, 3},
        {-0.0001404074104764702, -0.7657330935461748, -166302.6104190371, 0.899574221806533, 150381.18868920926, 1000000.0, -63774.41076520179, -45181.90883258282, -2574.024079813405, 0.022797996928416036, 1000000.0, -0.022634871283747304, -1000000.0, 0.000146546264006093, 931169.3876931032, -11656.424310896202, 456.70495747649665, -0.0036493882613983356, 0.0373686161070658, 236.82976330036755, 0.040852498711171296, 1.778395367606139e-05, 6.77725602234909e-05, 1.610393165803165, -3.7066949123787614e-05, -4.766640646457395, 1e-06, 10662.880080712774, 0.010131009934302163, -1e-06, 0.001392038990904681, -11.24483976536236, 1149.1372564921253, -1000000.0, 1.8554721398439604}}},
  };
  return all;
}

TEST(LpFeasibleStall, BlockedColumnAtAFeasibleBasisGetsItsStep) {
  for (const OptimumCase &oc : cases()) {
    SCOPED_TRACE(oc.name);
    kxtest::expect_optimum_each(oc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                                oc.optimum);
  }
}

}  // namespace
