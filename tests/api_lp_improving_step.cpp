// Simplex optima from which one more step still gains objective.  Beside rows and bounds
// of 1e17 to 1e29 a reduced cost of the wrong sign can sit below the optimality
// tolerance while the step it allows is long enough to move the objective by a visible
// share: the runs reported these LPs "optimal" at points from 1.5e-4 of the objective
// to a factor 2e8 away from their optima (-24.65 for -24.74, -2.5e11 for -5.6e19).  The
// optima come from an exact rational vertex enumeration of the data (the first also in
// closed form).
//
// The second test is a 44-row cut of a global search's relaxation, solved with the
// feasibility tolerance 1e-4: the objective is a column whose lower bound is the
// optimum -0.00852843607971, and the dual method reported 2.59e14 "optimal", reached
// through a dual of -4.9e-14 on a row whose right-hand side is -5.3e27.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"
#include "test_paths.h"

namespace {

struct StepCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

const std::vector<StepCase> &cases() {
  static const std::vector<StepCase> all = {
      // Row 1 fixes x0 and the cost of x1 drives it to its upper bound: the optimum is
      // c0 b1 / a10 + c1 u1.  The dual method stopped with row 2 (3.2e19) tight and its
      // dual at +0.128, the wrong sign, and reported 4.14e18.
      {"ThreeRowsOverTwoColumnsWithARowOf3e19", 98.83674376594496,
       {KX_MIN,
        {0.97223773415931258, -13.056068935186602},
        {-3.4065655685683139e+26, -1.6142872500652164e+26},
        {-74.570035366483324, -18.036236345244546},
        {9991761806986646, -8259.5531743231913, 3.235355427812769e+19},
        "LEL",
        {0, 2, 3},
        {2, 1},
        {1, 2, 2},
        {58.766979599990094, -5.3987554914956016e-15, -101.95837909284543}}},
      {"ThreeRowsWithARowOf2e22", -4737296.48320113,
       {KX_MIN,
        {5.7713397107435208e-14, 0, -6.5842538703925308, 0, -0.0063648026005315448},
        {-1e+30, -29.663427042583269, 76.182481633536156, 0, -63.797773435945913},
        {1e+30, -0.11954058154140768, 76.182481633536156, 1e+30, -17.988412356466405},
        {-5224.1233060553086, 2.1952543628209452e+22, 26.822704241745029},
        "GLL",
        {0, 2, 4, 5, 5, 6},
        {2, 2, 1, 0, 1},
        {0, 1, 0, 1, 1, 0},
        {-26.695354683382149, -267.4711212610477, -0.01682699018608794, -12.449976527516224, -1.5313943310777385e-16, 0.38633668026836571}}},
      {"SevenRowsWithAColumnBoundOf4e17", -20186.0988623621,
       {KX_MIN,
        {1285.062118738352, -0.070619774505574176, 220.19206771235309, -1.9852209553046474e-14},
        {0, 14.562514553961421, -57.881953710172304, -52.363205520285419},
        {61173979348997256, 14.562514553961421, -57.881953710172304, 3.7476550760329715e+17},
        {4473.5956686625277, 25831.132594866423, 101.27555544624525, 11639562488688650, 4.015430192998692, 2.5834795065865197e+25, 2.3933635751748948e+19},
        "GGGLLLL",
        {0, 5, 7, 9, 14},
        {5, 2, 2, 5},
        {0, 1, 2, 3, 6, 3, 5, 4, 6, 0, 1, 2, 3, 5},
        {36.738999430332598, 193.59185918332952, 1.1532591872818576, -0.012791337216886254, 9.9906326020488478, -0.22158230248653085, -8.0555387220469612, -1.4935851574269286e-15, 18.186080412642951, 13.948965112852177, 20.001343233778673, 0.64597210503706015, -2.978503507256169, 134.46510061864345}}},
      {"EightRowsWithRowsOf4e22", -24.738445075526,
       {KX_MIN,
        {0, 0.15321465358468223, 0.37114304610532517, -0.031852621734303137},
        {40.225698973591534, -5.5655795704014658e+24, 0, -8.6021507180148275e+18},
        {40.225698973591534, 1.4314575108979284, 1e+30, 48.411434690107569},
        {1488011544.2941251, -7.5542181502699632, 3167820072538728.5, 49.684925717421088, -23564.777723963311, -8314.5255991268332, 4.3403905648923756e+22, -3.8192423839346882e+22},
        "LGLGGLLG",
        {0, 2, 4, 9, 15},
        {2, 2, 5, 6},
        {0, 5, 4, 6, 0, 1, 4, 5, 6, 0, 2, 3, 5, 6, 7},
        {1.5171402179099156, -47.471704856627134, 134.32182194850822, -1.3932648064049289, 5.6234760565242793e-14, -0.086291261852754791, -0.011408836115166104, 4.5748583659637642e-16, 7.4136407445872572e-13, -21306082.731401052, -0.099980581037406507, -0.73925386724278408, 101.62080307829362, -6.1166044284217422, -0.022650743874553448}}},
      {"EightRowsOverTwoColumns", -5.63244474751985e+19,
       {KX_MIN,
        {-0.11586320556273016, -3.7444735127449227},
        {-1e+30, -1e+30},
        {1e+30, 1e+30},
        {-19283192205356612, -479537494.34224445, 7.1684328205850582e+24, -5.104434663264383e+18, -1.8522301962714821e+18, 2.8773852130748068e+22, 38446.30353349659, 1.3588939108560222e+28},
        "GGLGGLLL",
        {0, 4, 10},
        {4, 6},
        {0, 1, 5, 6, 0, 1, 3, 4, 5, 7},
        {-233.23365999025066, 4819520.6568253869, 0.64949452582650635, -386.26936026449715, -292890.44320483954, -2.2272837389045454e-15, 12.846570679983476, -11.767031632590442, 8.5543571779606147, 0.39076973933971543}}},
      {"SixRowsWithBoundsOf1e29", -14.8939803513234,
       {KX_MIN,
        {0, 6.3450570630114269, -0.010121459513924775, 0.82254199140913531, 1.4797160275753109e-13},
        {-1e+30, 0, 0, -18.052656695336893, -1.118883296786684e+23},
        {1e+30, 40614194866022392, 1e+30, 3.3936624858031333e+19, 95.55193469488097},
        {9.7717069770779532e+28, 5103.2453753231694, -824697572.91624284, 2.4949178018164921e+29, -742.25076402324885, 7.6501424458015967e+27},
        "LLGLGL",
        {0, 4, 7, 10, 15, 17},
        {4, 3, 3, 5, 2},
        {0, 3, 4, 5, 0, 1, 2, 1, 3, 4, 0, 1, 2, 3, 5, 1, 3},
        {523.93295252373605, -14.489242041482022, 0.016177975854283985, 0.1902997812539885, 17.536913954805382, 0.46089670428486523, 0.58361605096542224, 21.052102013238528, 0.59511775669857336, -175.85576451659182, -44.54410847967133, -277.61399373636789, 45682892.376126945, 0.25922528540065881, -0.035394553981020101, -0.019253171443886642, 5.0200359234287884e-16}}},
      // The dual method ended with column 4 at its lower bound -3.9e27, which column
      // scaling had put beyond the infinity value, and its reduced cost -3.5e-10 of the
      // wrong sign.  The step to its upper bound gains the whole objective, but the check
      // took the scaled bound for none and the step for a ray: it reported 1.37e18.
      {"SevenRowsWithAColumnBoundScaledPastInfinity", -481248.066688806,
       {KX_MIN,
        {1.4081454914750386, 0, -0.37597064807694874, -13.544850570643902, 9.5864839258395807e-16, -1919.5683110004413, -0.24409117947184308, -0.87483229568172349},
        {-6.0116094894244901e+25, -5.5504775068706422e+27, -1.2595683711637435e+20, 0, -3.881013144838554e+27, -3.457456514299609e+21, -2.2465460649503614e+22, -3.6182940613515731e+25},
        {7.3359214141850979e+23, -62.167800457030722, -55.621427644540347, 1e+30, 15.15831166207893, 1.2650408543418243e+18, 75.107981807657211, -34.268306725463944},
        {65905.141830852794, -201.49865860941847, 13208738.016217262, -76.586703284531808, -1069370.7965089991, 629278023.42372477, -422.73130810397276},
        "LGLGGLG",
        {0, 4, 10, 16, 20, 23, 27, 33, 35},
        {4, 6, 6, 4, 3, 4, 6, 2},
        {0, 2, 4, 5, 0, 1, 2, 3, 5, 6, 0, 1, 2, 3, 4, 6, 3, 4, 5, 6, 1, 2, 5, 1, 2, 4, 5, 1, 2, 3, 4, 5, 6, 0, 1},
        {5.2366484840859117e-14, 0.015742640641792569, 118337.45512716382, 5.792866903385765e-14, 35.770442750400711, 0.40401165292816299, 0.90134543939254774, 0.012070020778670528, 0.12332186550585177, -0.03014841241286717, 0.017228732212514884, 2.4559692354318807, 0.73990501102446304, -2.5759326029173491e-13, -11.012723225448628, 7.7407233086977136, 402.12585655497821, 6.2452714136816734e-15, -325.95335686500079, -7.6769030333195625, 7.2104863105413582e-15, 871393.26544108719, 84.151295637265775, -0.039210684702186235, 1.0968600498851688e-16, 0.34366840499759904, -0.02120330079406554, -0.72414164806438197, -4.9903544519015556e-16, -1.7435249333578973, 84.737861054692431, 16655020.873184113, 0.14374443274431806, -721.4918998804128, 3.9378274524521271e-14}}},
  };
  return all;
}

TEST(LpImprovingStep, OptimaBesideFarRowsLeaveNoGainingStep) {
  for (const StepCase &sc : cases()) {
    SCOPED_TRACE(sc.name);
    kxtest::expect_optimum_each(sc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                                sc.optimum);
  }
}

TEST(LpImprovingStep, NoFalseOptimumAtALooseFeasibilityTolerance) {
  const double optimum = -0.008528436079710074;
  const std::string file = std::string(KAVOR_TEST_DATA) + "/lp_tangent_rows_loose_tolerance.mps";
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    for (int level : {0, 126}) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(level));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      ASSERT_NE(env, nullptr);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(0, KXreadMPSFile(m, file.c_str(), 0));
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level));
      ASSERT_EQ(0, KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, 1e-4));
      int status = -1;
      const int rc = KXoptimize(m, method, &status);
      // The optimum, or an honest numerical failure; never another point called optimal.
      if (rc == KXERR_NUMERICAL_INSTABILITY) {
        EXPECT_NE(KX_STATUS_BASIC_OPTIMAL, status);
        EXPECT_NE(KX_STATUS_OPTIMAL, status);
      } else {
        ASSERT_EQ(0, rc);
        ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
        ASSERT_NO_FATAL_FAILURE(kxtest::expect_model_optimum(m, optimum, 1e-4));
      }
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
