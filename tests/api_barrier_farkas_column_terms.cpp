// LPs with an optimum that the barrier reported infeasible.  Its row multipliers passed
// the checks of residuals against the gain and of misses weighed by the columns'
// largest entries, while they left a column unbalanced by the whole of the terms they
// put in it: in the first model the free column 2 has entries 6.5e-3 and -5.9e-9, the
// second in the equality row 3 of right-hand side 2.3e9 that the multipliers lean on,
// and that column meets the row at 3.9e17.  Multipliers leave a column unbalanced by
// rounding in the cancellation of their terms only, so those are refused now and the
// simplex finishes.  An exact rational simplex on each model gives the optimum named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

const std::vector<kxtest::OptimumCase> &optimum_cases() {
  static const std::vector<kxtest::OptimumCase> all = {
      {"FreeColumnOfEntry5.9e-9InARowOf2.3e9", 4.4421777513674285e+17,
       {KX_MIN,
        {-5.288652270435861, 2.268986915776203, 0.0, 0.0},
        {-1e+30, 0.0, -1e+30, 0.0},
        {1e+30, 1e+30, 1e+30, 24.004230323054607},
        {-29.474385788361076, -3.0080674488128882, -0.6082257206522403, 2305743427.1476064},
        "LGEE",
        {0, 4, 6, 8, 9},
        {4, 2, 2, 1},
        {0, 1, 2, 3, 1, 2, 2, 3, 3},
        {-0.001972277100772038, -81.63878090981669, -2.314621645621295, -254.3811762622135, 0.0015234508313941996, 0.013137657333498486, 0.006545635315432255, -5.8775503165186475e-09, 1.0}}},
      {"ColumnOfEntry4.5e-10BesideEntriesOf800", 61419078778708.35,
       {KX_MIN,
        {-0.004052510236245275, -5.110381670840213, -0.15074281509017637, -737.8661094400117},
        {-497.0224064542487, -1e+30, -1e+30, -201.74573109461107},
        {-90.39611528766443, 1e+30, 141.51510877533312, -201.38713099513248},
        {0.0, 60.59186928325117, -7188.18265158429},
        "LLL",
        {0, 2, 3, 5, 7},
        {2, 1, 2, 2},
        {1, 2, 0, 1, 2, 1, 2},
        {0.006857324609730871, -836.999941910711, 638.49709501467, 0.02958216795522089, 4.530174690487183e-10, -210.30743237919825, -505.1414733879421}}},
      {"FreeColumnOfEntry3.7e-7InARowOf5.6e8", -501156289543.20026,
       {KX_MIN,
        {2.0938048209098996, 0.0},
        {-239351960860.14072, -1e+30},
        {34647429163.69782, 1e+30},
        {12.267248451331826, -557259911.2389988},
        "LL",
        {0, 0, 2},
        {0, 2},
        {0, 1},
        {616.5376435104673, 3.716836971302958e-07}}},
      {"FreeColumnOfEntry1.1e-8InARowOf36", 3839635.8407901498,
       {KX_MIN,
        {0.0012034950520434483, 0.0},
        {-1e+30, -1e+30},
        {1e+30, 1e+30},
        {5872799315.965864, -0.14750842109941298, -35.62571103509434},
        "GLL",
        {0, 3, 4},
        {3, 1},
        {0, 1, 2, 1},
        {68.88107880482836, 55.84743244569397, -1.1166519100791207e-08, -0.7126782523677949}}},
      {"ColumnOfEntry7.9e-9InAnEqualityRow", 130330632525.4303,
       {KX_MIN,
        {-3.8380610059268294, 634.0483194585458, 0.9003717780296172},
        {0.0, -742993248.9472737, 209.90677387070824},
        {1e+30, 1e+30, 211.00136095284654},
        {-18.333586847209517, -0.07473017683943406},
        "EL",
        {0, 1, 3, 4},
        {1, 2, 1},
        {0, 0, 1, 0},
        {7.932161808964226e-09, -1.1072578332707602e-07, -543.6938049908007, 0.021087681676837427}}},
  };
  return all;
}

TEST(BarrierFarkasColumnTerms, MultipliersMissingAColumnByAllItsTermsAreNoVerdict) {
  for (const kxtest::OptimumCase &oc : optimum_cases()) {
    SCOPED_TRACE(oc.name);
    kxtest::expect_optimum_each(oc.lp, {KX_METHOD_BARRIER}, {0, 126}, oc.optimum);
  }
}

// Multipliers that miss a column in full only through rows the verdict does not need
// still prove a model infeasible once those rows are left out.  In the first model rows
// 1 and 2 with the bounds of column 2 have no common point, while the barrier's
// multipliers keep -5.7e-9 on row 3, where the free column 1's entry of 7.3e-3 has
// nothing to balance it.  In the second, row 1 (-1.9e-3 x4 >= 3.7e10 with x4 >= -2.3e9)
// has no point; the barrier's multipliers do not verify, and those of the simplex that
// finishes keep up to 4e-5 of their largest on rows where the free column 3 has nothing
// to balance them.
TEST(BarrierFarkasColumnTerms, MultipliersOfTheRowsAVerdictNeedsStand) {
  const std::vector<kxtest::SparseLp> infeasible = {
      {KX_MIN,
       {-11.07015752902316, 0.030099584503713243, -10.511770398300408},
       {-1e+30, -1e+30, -570390416.2096581},
       {1e+30, 1e+30, 27495155650.819912},
       {-7.055715893851231, 1.858636489511323, 0.0, 58.82015265333213},
       "LGEE",
       {0, 4, 6, 8},
       {4, 2, 2},
       {0, 1, 2, 3, 0, 3, 2, 3},
       {1.1519771585619346e-08, 0.053692195448689896, -0.5129051283402641, -0.04656804514072154,
        2.465849133868818, 0.007272144683254463, -1.091539067977902e-08, 0.15487401507038245}},
      {KX_MIN,
       {-26.474750477244406, 18.34096202367729, -74.45490972891243, -0.12856806346047292, 0.0, 0.0, 0.0, 0.0},
       {-2140618789.5461547, -103128998.15354903, -1e+30, -1e+30, -2346678736.6713586, 0.0, 0.0, 0.0},
       {1e+30, 1e+30, 1e+30, 1e+30, 3264289321.3263993, 310.96812356091914, 14.419778223090473,
        32.43692229075567},
       {0.010656767430176519, 37087795374.1208, -1.0393151999982622, 64.30638944762795, -2.869620156696817,
        329092939.73045677},
       "LGEEGE",
       {0, 4, 7, 11, 14, 20, 21, 22, 23},
       {4, 3, 4, 3, 6, 1, 1, 1},
       {0, 3, 4, 5, 0, 4, 5, 0, 2, 3, 4, 0, 3, 4, 0, 1, 2, 3, 4, 5, 2, 3, 5},
       {-0.0024409803112988744, 24.827239687122113, -1.1245972807181401, -120.46256387205365,
        0.0014659368898407713, -33.17170248554764, 436.9589339613307, -3.025075586631455, 349.5200549045044,
        0.00132807287990483, -0.18167492377884542, -4.964553854323018, -0.005007005110236556,
        489.73653501648613, 2.263144295381078, -0.001929559844397243, -0.0033967998863144513,
        0.013476316833033122, -6.171863296163462, -220.16851578674235, 1.0, -1.0, -1.0}},
  };
  for (size_t k = 0; k < infeasible.size(); ++k) {
    SCOPED_TRACE("model " + std::to_string(k));
    kxtest::solve_each(infeasible[k], {KX_METHOD_BARRIER}, {0, 126}, [&](KXmodel, int rc, int status) {
      ASSERT_EQ(0, rc);
      EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
    });
  }
}

}  // namespace
