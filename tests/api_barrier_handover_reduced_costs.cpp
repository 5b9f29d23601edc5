// LPs with an optimum on which the barrier's simplex hand-over ended "optimal" far from
// it.  In the model of the second case the scaled dual simplex stopped at -3.7e15 with
// a reduced cost of -5.4e4 at column 0's only bound, on a model whose optimum is
// -3.2e21; the solve once more from the slack basis without scaling ran off along a ray
// the model's bounds stop, and the first end was reported all the same.  An end whose
// reduced costs still lower the objective on the model as given is no answer: the
// barrier now says so (2019) when no other solve gives one, and otherwise returns the
// optimum.  An exact rational simplex on each model gives the optimum named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

const std::vector<kxtest::OptimumCase> &optimum_cases() {
  static const std::vector<kxtest::OptimumCase> all = {
      {"FreeColumnOfEntry1.1e-10", -0.03187184562995788,
       {KX_MIN,
        {0.002973581666329019, 0.0},
        {-1e+30, -1e+30},
        {1e+30, 1e+30},
        {-107.33015906573145, -600.8906023749284},
        "GE",
        {0, 2, 4},
        {2, 2},
        {0, 1, 0, 1},
        {1.1239767388023376e-10, 56.25081290529133, 2.9192706934896377, -0.055063698202708206}}},
      {"ReducedCostOf5.4e4AtAColumnsOnlyBound", -3.1754302155044647e+21,
       {KX_MIN,
        {-0.03368567342190769, -0.06626641189415085, -288.9947036413219, 0.0, 111.4583388248266, -0.0011766426238180934, 0.025160601409034325, 0.0},
        {0.0, -10305056392.892239, 0.0, -574602948.4722071, -1e+30, -20756396541.12114, -1e+30, 0.0},
        {1e+30, 1e+30, 1e+30, 772598887858.6395, 1e+30, 4698825335.603788, 1e+30, 0.3904215108512914},
        {168747377.10727492, 18.878784446902035, -460.6481081034816, -54.82717058208346, -0.09131121890101129, 34.082984088575},
        "EGEEGL",
        {0, 5, 10, 15, 19, 23, 25, 30, 31},
        {5, 5, 5, 4, 4, 2, 5, 1},
        {0, 1, 2, 3, 5, 0, 1, 2, 4, 5, 1, 2, 3, 4, 5, 0, 1, 3, 5, 1, 2, 4, 5, 0, 5, 0, 1, 2, 4, 5, 0},
        {0.003093590655499898, -43.668311362794334, 0.1293258210117438, 0.006411782652440898, -655.7282226806512, -317.5127125115366, 113.59014275168018, 2.3300173367518617, -210.5749997028282, -0.0029149217140868886, -3.6242073296418362, -44.64739494876118, -0.005005523936845242, 0.0027071069519163885, 0.35434996040301453, -6.896264405032514e-08, 0.0017642825605765236, -475.57403619938924, 0.4247940807241618, -7.367697037493167e-10, -1.919770015470088e-08, -0.23639377132822387, -0.5461032180592973, 0.7743184977720671, 868.2358667123062, 3.502785913030399, -0.0013873902240029911, 0.0075025643661121464, 0.038213094755101894, 11.16364291388379, 1.0}}},
      {"OptimumAt5.4e18", -5.433411454185524e+18,
       {KX_MIN,
        {-0.08964064331458267, -302.6100231353303, 0.06062950617052414, 0.0},
        {0.0, -0.920961634453812, 0.0, -3451139204.883554},
        {1e+30, 321.4777151886598, 1e+30, 1131577627.7034132},
        {0.04285282280455999, -3.245075764859276},
        "GE",
        {0, 2, 3, 5, 6},
        {2, 1, 2, 1},
        {0, 1, 1, 0, 1, 1},
        {1.6057341157634837, -4.520622595796007e-10, 68.41068540075484, -0.21036403982343005, -38.173852237643636, -7.939681020801307}}},
      {"OptimumAt1.3e16", -1.2681873746133886e+16,
       {KX_MIN,
        {37.373472846468125, 0.16176052143612682, -0.011734447690666632},
        {-9438825673.55669, -1e+30, -631873307.0638957},
        {27110055069.12486, 1e+30, 1e+30},
        {2054.465318376502, 477860536.6623225},
        "GL",
        {0, 0, 2, 4},
        {0, 2, 2},
        {0, 1, 0, 1},
        {-674.8882750000889, -4.958691459994009e-07, 1.875977116089479e-09, 60.76651036465778}}},
      {"OptimumAt1.8e21", -1.7830999198206877e+21,
       {KX_MIN,
        {99.29336453309423, 17.68616055650819, -0.03164302187671042, 0.01078751850894353, 0.0016397925199398368, -8.490388263971253, 0.030882189229191594, 0.0},
        {-155778184.05955383, -1e+30, -1e+30, 0.0, -60234294324.28278, -767352635.4237751, -20361698864.592346, 0.0},
        {244768089.77507338, 1e+30, 1e+30, 1e+30, 78402613505.74432, 744774829.3664728, 721489626.7042168, 118.03622297999433},
        {3130.909784643098, 267.82731310586456, -1.1605365145043876, -34.47479043722574},
        "EEGE",
        {0, 3, 6, 10, 12, 16, 18, 21, 22},
        {3, 3, 4, 2, 4, 2, 3, 1},
        {1, 2, 3, 0, 1, 2, 0, 1, 2, 3, 0, 2, 0, 1, 2, 3, 0, 3, 0, 1, 3, 3},
        {6.628812069411442, -863.1432805412012, 131.0590656410307, 1.3767915129129011, 0.04682588411167905, -1.8848193339075152, 0.35157928316431497, -0.038443631149468256, 0.9084925486771475, 1.5711684845856373e-08, 158.98072445192557, -2.7176326107031, -1.0770000574071699, 0.13364787954416998, -248.94194706186204, -31.54229418164472, 2.0582749096029924, -2.0123336897404354, 1.3673076666617188, 0.250815430829281, 0.13139659648780463, 1.0}}},
  };
  return all;
}

TEST(BarrierSimplexHandOver, AnEndWhoseReducedCostsLowerTheObjectiveIsNoOptimum) {
  for (const kxtest::OptimumCase &oc : optimum_cases()) {
    SCOPED_TRACE(oc.name);
    const double scale = std::max(1.0, std::fabs(oc.optimum));
    kxtest::solve_each(oc.lp, {KX_METHOD_BARRIER}, {0, 126}, [&](KXmodel m, int rc, int status) {
      if (rc != 0) {
        // No answer is an answer the library can stand by; a wrong optimum is not.
        EXPECT_EQ(KXERR_NUMERICAL_INSTABILITY, rc);
        EXPECT_NE(KX_STATUS_OPTIMAL, status);
        EXPECT_NE(KX_STATUS_BASIC_OPTIMAL, status);
        return;
      }
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      kxtest::expect_case_optimum(m, oc, 1e-9 * scale);
    });
  }
}

// On the first model of the table the crossover from the barrier's optimum ends at a
// vertex whose reduced costs lower the objective, and no solve from the slack basis
// does better: the barrier's own point, which meets the model, is the answer.
TEST(BarrierSimplexHandOver, TheBarriersPointStandsForACrossoverEndThatIsNoOptimum) {
  const kxtest::OptimumCase &oc = optimum_cases().front();
  kxtest::solve_each(oc.lp, {KX_METHOD_BARRIER}, {0}, [&](KXmodel m, int rc, int status) {
    ASSERT_EQ(0, rc);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    kxtest::expect_case_optimum(m, oc, 1e-9);
  });
}

}  // namespace
