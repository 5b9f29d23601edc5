// LPs whose rows mix terms of 1e16 to 1e19 with terms of a few units, solved by every
// simplex method at both presolve levels against the optima of an exact rational vertex
// enumeration.
//
// In the first group the basic values of the optimal basis, solved with its factor,
// carry the rounding of the large rows into a row whose terms are 1.8e5: the point
// missed that equality row by 1661 while every slack looked exact, and its objective
// was -1035455.29 for an optimum of -1023248.77.
//
// In the second the primal method stopped with a nonbasic column whose reduced cost
// (the dual of a row with a right-hand side of -2e19, -2.9e-14) lies inside the
// optimality tolerance, yet the step the basic columns allow it is 2e19 long: the
// primal reported 571979.24 for an optimum of 0.0219, and, as the recovery pass after
// a rejected dual point, 2.29e12 for an optimum of -2.39e15.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct FarRowCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

// A small equality row whose basic columns the rows of 1e16 and 1e18 also hold.
const std::vector<FarRowCase> &small_row_cases() {
  static const std::vector<FarRowCase> all = {
      {"SmallEqualityRowBesideHugeRows",
       -1023248.76530422,
       {KX_MIN,
        {0.0, 0.0, 2160.2634282832187, -41.039780319015819, 0.22275180529946909, -1281.0081192973939, 0.031363169343146181, -3.0478466955382466e-12},
        {0.0, 0.0, 0.0, -5.0525077282403113e+18, 59.076221014986942, -1e+30, 0.0, -12420456560587828.0},
        {7584697563158756.0, 83265133514941104.0, 1e+30, 98.879883157989468, 87.576050373360886, 1e+30, 6.6214273397174292e+20, 34833436011465944.0},
        {15121614571712342.0, 4914.3442553790883, 33436807292423620.0, 1.3303964302626657e+18, -16214.816398057779, 23473.858877278366},
        "EGGLEE",
        {0, 4, 7, 13, 16, 19, 22, 25, 26},
        {4, 3, 6, 3, 3, 3, 3, 1},
        {0, 2, 3, 5, 1, 3, 5, 0, 1, 2, 3, 4, 5, 0, 1, 5, 0, 2, 3, 0, 2, 4, 2, 4, 5, 4},
        {1.9937004008202575, 4.4084562388824322, 175.40533675658233, -1.5743250741513404e-14, 654.92638510258814, 43.283677782057168, -34.998959908726789, 3.0878197604155011e-16, 0.91109320256441706, 27.027860248258229, -0.20704034781088954, -0.16093510465094557, -0.010215856565701143, 482.30084085896999, -41.116231453875017, -196.47571457122694, -0.057123778928379498, 808.30010083069942, -428.82051780878243, -0.36678947914223192, 1.1839257747559599, -174.14033144857501, 176.1860799359153, 0.012406744180014823, 0.56734683652300721, -2.1329847806153736e-15}}},
  };
  return all;
}

// Reduced costs inside the tolerance that a long step makes worth more than the optimum.
const std::vector<FarRowCase> &long_step_cases() {
  static const std::vector<FarRowCase> all = {
      {"TinyRowDualOverAStepOf2e19",
       0.0219111317995098,
       {KX_MIN,
        {0.0067198250303015213, 0.0, 2.3710055207904672e-12, -7.5956175927986016e-16, 0.0085153818227449579},
        {-80.87302760555562, -2.8932242653630206e+19, 60.349824648012174, -19.30996798551034, -4.7154196144394957e+18},
        {-26.338824841389389, 1.3020157685127967e+27, 9.5865406603016667e+19, 8.9293006228515699e+23, 3.3158032120036021e+25},
        {-1.9948547905412907e+19, -1984974963.0821359, 35468.79325990611, 1.8730508924418803e+18, -24767.586804333307, -2411344305.321167, 3.5028999801104019e+19},
        "GLGLLLL",
        {0, 3, 9, 14, 17, 22},
        {3, 6, 5, 3, 5},
        {1, 2, 5, 1, 2, 3, 4, 5, 6, 0, 1, 2, 4, 6, 0, 1, 6, 0, 1, 2, 3, 4},
        {26433656.995609317, 3.0004321916282493e-15, -0.60722114632422286, -3.4989883840555542, -26.713363251752885, -8.9170518034228952, 34.349738511408113, -20632874.398658548, -2.8040475745224908e-16, -82.691958134286679, -2.4312315560726265, 710.42260235355366, -9.1716182649340825e-14, 5.0216896827598543, -8.1467299801850306, 2187417.442085905, 541486.81548883393, 0.32575072365759405, -0.6792956620628402, -817.6688383452672, -0.016422618590535377, -433.50815779132608}}},
      {"TinyDualAfterARejectedDualPoint",
       -2.39144921585426e+15,
       {KX_MIN,
        {0.0, 24.593042183192889, -2.0658323301642731, 0.010736863727633109, 0.90726234792008398, -0.10637043381676442},
        {-2.5913302920991974e+29, 0.0, -4185474276607335.0, -2.5868033693100649, 0.0, 18.161038494836063},
        {32838275409418996.0, 2.5085823343640566e+20, 3.4055670973110855e+21, 29.976277822979217, 1e+30, 18.161038494836063},
        {-1.7252827642328079e+24, 2.0938322822205895e+20, -1160.2044130830402},
        "GLG",
        {0, 2, 3, 5, 5, 7, 10},
        {2, 1, 2, 0, 2, 3},
        {1, 2, 1, 1, 2, 0, 2, 0, 1, 2},
        {-6665937.4273407795, 0.2991500147699398, -0.013764231323584083, -2.0066348028828487, -8.4860048686631089, 0.013571206946664074, -0.015240918863385886, 0.053414447790064282, 6.5895394804140162e-16, 8.9545018513180068}}},
  };
  return all;
}

// Every simplex method at both presolve levels reaches the optimum, its objective agrees
// with the point's, and the point meets the model's rows and bounds.
void expect_optima(const std::vector<FarRowCase> &table) {
  for (const FarRowCase &fc : table) {
    SCOPED_TRACE(fc.name);
    kxtest::solve_each(fc.lp, {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_AUTO}, {0, 126},
                       [&](KXmodel m, int rc, int status) {
                         ASSERT_EQ(0, rc);
                         ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
                         double obj = 0.0;
                         ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
                         EXPECT_NEAR(obj, fc.optimum, 1e-7 * std::max(1.0, std::fabs(fc.optimum)));
                         std::vector<double> x(fc.lp.c.size());
                         ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
                         EXPECT_LT(kxtest::relative_miss(fc.lp, x), 1e-9);
                         double cx = 0.0;
                         for (size_t j = 0; j < x.size(); ++j) cx += fc.lp.c[j] * x[j];
                         EXPECT_NEAR(cx, obj, 1e-9 * std::max(1.0, std::fabs(fc.optimum)));
                       });
  }
}

TEST(LpFarRows, BasicValuesMeetASmallRowBesideHugeRows) { expect_optima(small_row_cases()); }

TEST(LpFarRows, TinyReducedCostOverALongStepIsNotOptimal) { expect_optima(long_step_cases()); }

}  // namespace
