// LPs with an optimum that the barrier reported unbounded.  Its ray passed the check
// of misses weighed by the rows' largest entries, while it missed a row by the whole of
// the row's terms: in the first model the free column 2 runs away against an entry of
// -8.2e-10 in the equality row 0, beside the 20 of the boxed column 0, and that row
// stops it after a long step.  A ray misses a row by cancellation of its terms only, so
// that ray is refused now and the simplex finishes.  An exact rational simplex on each
// model gives the optimum named.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

using kxtest::OptimumCase;

const std::vector<OptimumCase> &optimum_cases() {
  static const std::vector<OptimumCase> all = {
      {"FreeColumnBesideAnEqualityEntryOf8.2e-10", -148840551194761.44,
       {KX_MIN,
        {444.3256349731497, 0.00349186010429605, -864.1477141340976},
        {6.160114696681651, -677616343709.7041, -1e+30},
        {7.000706808022218, 817430404.2672846, 1e+30},
        {0.0, 0.021687480704784406},
        "EG",
        {0, 1, 2, 4},
        {1, 1, 2},
        {0, 1, 0, 1},
        {20.296954200612433, 0.010369388213517303, -8.249746796289335e-10, 0.006748245841810055}}},
      {"FiveColumnsBesideAnEntryOf5e-10", -3.349539553618956e+21,
       {KX_MIN,
        {-0.6790167638552503, 103.89158380378002, -478.84994451494424, -127.57541835670321, 0.0},
        {-1e+30, 0.0, -365227882.4731745, 0.0, 0.0},
        {1e+30, 491404595565.6044, 787206708569.5366, 328701459.867796, 174681854.90359312},
        {25203580216.42395, -105413601.71492475, -18797818268.254116},
        "GEG",
        {0, 3, 6, 9, 11, 12},
        {3, 3, 3, 2, 1},
        {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 1},
        {4.959217032089021e-10, -3.9714631246619095e-08, 0.0011828891763848986, -3.420793933098791, 398.5747892959035, -0.004880948877235815, -7.67842000397927e-09, -130.7611769638798, 0.8376915877039356, 0.001339156348354661, 0.04255011328411894, -1.0}}},
      {"FiveColumnsBesideAnEntryOf9.8e-10", -6.114797533047421e+21,
       {KX_MIN,
        {-209.45221231034174, 0.007011017183986663, 0.0, -0.0024383600756021397, 0.0},
        {-1271951256.3379157, -6.572597820470526, -1e+30, 0.0, 0.0},
        {1e+30, -5.207736369182083, -0.8135871599985316, 1e+30, 28625612426.105236},
        {4400.8840411964575, 31.501154107510793, 0.028131352981015663},
        "LGE",
        {0, 3, 6, 8, 9, 10},
        {3, 3, 2, 1, 1},
        {0, 1, 2, 0, 1, 2, 0, 2, 2, 2},
        {-29.76373784590154, 0.35661047922461664, 9.805226007071727e-10, 15.839251642535741, 98.18946638380632, -615.5244310520808, 9.33673445955284, -0.5505998890198427, 17.292860369500556, -1.0}}},
      {"SixColumnsBesideAnEntryOf1e-10", -169525584986.68216,
       {KX_MIN,
        {-178.98868344561458, -0.06350094249723423, -0.8977324444301238, 35.80160287595281, 0.0, 0.0},
        {-1e+30, -1e+30, 0.0, 0.0, 0.0, 0.0},
        {1e+30, 0.34411562209727115, 1e+30, 1e+30, 1.5491618760419161, 2.713234826907346},
        {0.0, 894.5987070173925, 0.0},
        "EEG",
        {0, 2, 3, 5, 8, 9, 10},
        {2, 1, 2, 3, 1, 1},
        {1, 2, 0, 0, 1, 0, 1, 2, 0, 1},
        {9.445361583254312e-07, 1.0475029732816122e-10, 18.965966860651257, 0.006582088584900635, 0.0020826308064226863, -3.491100688165957, 0.43063637031236274, 0.002806923488418489, 1.0, 1.0}}},
      {"SixColumnsBesideBoundsOf2.7e10", -1.9130941174339136e+21,
       {KX_MIN,
        {0.03857656638564239, 61.53733890481507, -279.58838732488994, 0.04011105910593154, 0.0, 0.0},
        {-1223769487.0124407, -197638303.75031835, 0.0, -1e+30, 0.0, 0.0},
        {284203344.292412, 1004340648.8300173, 1e+30, 1.0044790336185194, 1370.8047710610506, 26950518244.901325},
        {551427357.2839055, 0.0, -14110606327.737255, 2.345943947774101},
        "EEGE",
        {0, 3, 5, 8, 11, 12, 13},
        {3, 2, 3, 3, 1, 1},
        {0, 2, 3, 2, 3, 0, 1, 2, 1, 2, 3, 1, 3},
        {321.76927726216826, -1.6509028359418305, -0.08850478540752343, 539.5848563290285, -0.479560109462199, 5.36723617513342e-08, 1.0435745859686065e-07, 6.901942943726644, 0.6205644050632307, -1.5387507366699738, -0.023752338874478633, -1.0, -1.0}}},
      {"FourColumnsBesideAnEntryOf1.9e-10", -1.9270064679951132e+20,
       {KX_MIN,
        {0.007593458863278927, -0.0020395473259313002, 634.2669925996441, 60.60110637353701},
        {-5772027034.092573, 0.0, -1e+30, -5.428423507486116},
        {161863667.08101946, 1e+30, 0.19649890006077944, -5.303336223995609},
        {-0.24045381485699585, -0.01749196079391323, 354.0483261998297},
        "LGG",
        {0, 2, 4, 6, 8},
        {2, 2, 2, 2},
        {1, 2, 0, 1, 0, 2, 0, 2},
        {1.9019246406960298e-10, 3.218049673356932, 0.008113194781279245, 15.357579241513573, 0.12186312419211365, 1.714556251511557e-09, 241.85657718883644, -9.49001256070944e-07}}},
  };
  return all;
}

TEST(BarrierRayRowTerms, ARayMissingARowByAllItsTermsIsNoVerdict) {
  for (const OptimumCase &oc : optimum_cases()) {
    SCOPED_TRACE(oc.name);
    const double scale = std::max(1.0, std::fabs(oc.optimum));
    kxtest::solve_each(oc.lp, {KX_METHOD_BARRIER}, {0, 126}, [&](KXmodel m, int rc, int status) {
      ASSERT_EQ(0, rc);
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      kxtest::expect_case_optimum(m, oc, 1e-9 * scale);
    });
  }
}

// A ray that misses a row in full through one of its columns still proves the model
// unbounded when it does so without that column: here the empty columns 2 and 3 run
// away alone (cost -757 and -9.9), while the barrier's ray also moves column 1, whose
// entry of -7.1e-8 in the equality row 0 nothing else there can balance.
TEST(BarrierRayRowTerms, ARayOfColumnsOutsideTheMissedRowStands) {
  const kxtest::SparseLp lp = {
      KX_MIN,
      {-691.2997799515063, -200.46750290740528, -757.421134832125, -9.949872421475542},
      {-4498769807.991542, -1e+30, 0.0, -1e+30},
      {1e+30, 31.06596443891259, 1e+30, 1e+30},
      {-4386.374348873596, 0.03691546882082508},
      "EG",
      {0, 2, 4, 4, 4},
      {2, 2, 0, 0},
      {0, 1, 0, 1},
      {0.4713181007512252, 15.992706803469845, -7.110712676406204e-08, -597.5624074942808}};
  kxtest::solve_each(lp, {KX_METHOD_BARRIER}, {0, 126}, [&](KXmodel, int rc, int status) {
    ASSERT_EQ(0, rc);
    EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
  });
}

}  // namespace
