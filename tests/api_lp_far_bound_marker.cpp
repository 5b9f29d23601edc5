// A badly scaled LP whose columns have bounds up to 6.4e16 and a row with a bound of
// 8.9e28: on the way to its optimum a basic column without an upper bound takes a
// value beyond the infinity 1e30.  The primal method once counted such a value as
// above the missing upper bound (the range of a column without one is held as the
// infinity itself), and both simplex methods called the model infeasible.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

// The optimum, by two independent simplex codes.
constexpr double kOptimum = -2.87650379932e13;

// Column 3 dominates the objective: at its upper bound of 6.4e16 its cost of -532198 alone would
// contribute about -3.4e22, some 1e9 times the size of the optimum.
const std::vector<double> kCost = {0, 0, 532.20422450900276,
      -532198.12786772719, 0, -8599.5872546422215,
      0, 0, 803.03435720109803,
      8.0591405439360884, -0.18902585032422672};
// An entry of -1e30 means no lower bound, as for columns 2 and 5, while the -3e15 of column 0 is a
// real bound. Columns 1, 8 and 10 have the same value here and in kUpper, so they are fixed;
// change both arrays together.
const std::vector<double> kLower = {-3000000000000000, -0.51126724554027358, -1e30,
      0, 0, -1e30,
      0, 0, -0.016862270249376365,
      0, 4.4987987357420787};
// 1e30 means no upper bound; column 5 has none on either side and is free.
const std::vector<double> kUpper = {1e30, -0.51126724554027358, 7845.8946292886212,
      64082004139162584, 1e30, 1e30,
      1e30, 1e30, -0.016862270249376365,
      1e30, 4.4987987357420787};
// The last entry, 8.9e28, is finite and so still a bound. Its row 13 holds only the fixed column
// 8, with activity -0.0903 * -0.01686, about 0.0015, so it never binds.
const std::vector<double> kRhs = {101690.32004071347, -764218.94415454229, -35885.823946043165,
      0.49420090468530531, -1227558.1228682878, 11853.978317735087,
      -0.84885839776219918, -24874048.733247709, -1190347.7907500351,
      12.894495888796502, -359804034.27100909, 85203.923265227393,
      -6894815.1945766741, 8.9359437335763978e+28};
// One letter per row, in the order of kRhs: E for equality, G for at least, L for at most. Row 0
// is the only equality.
const char kTypes[] = "EGLLGGLGGGGGLL";
// Column j owns positions kBegin[j] to kBegin[j + 1] - 1 of kIndex and kValue: column 2 has the
// nine entries 10 to 18. The twelfth element, 71, closes the last column, which matters because no
// count array is passed to the load.
const std::vector<int> kBegin = {0, 5, 10, 19, 24, 27, 36, 41, 50, 56, 63, 71};
// Row numbers from 0 to 13, ascending within each column and parallel to kValue.
const std::vector<int> kIndex = {0, 2, 6, 11, 12, 0, 8, 9, 10, 12, 0, 1, 2, 4, 5, 7,
      8, 9, 10, 1, 3, 6, 10, 11, 0, 7, 12, 0, 1, 4, 5, 6,
      8, 9, 10, 11, 1, 3, 7, 9, 12, 0, 1, 2, 3, 5, 8, 9,
      11, 12, 0, 6, 8, 9, 12, 13, 0, 1, 2, 6, 9, 11, 12, 1,
      2, 4, 5, 6, 8, 10, 11};
// Magnitudes run from 1.9e-6 to 8.2e6, a spread of about 4e12; rounding these figures would give a
// different LP from the one kOptimum belongs to.
const std::vector<double> kValue = {-48.392335873783381, -350.66123045931533, 0.063098196049983901,
      1281.1993886025609, -80319.693285438116, 0.011534039900484926,
      -0.03468335152721494, -0.000433663936012362, -5.5182856404460612,
      18.00532752502469, -324.3183719433971, -13118.853832385297,
      -64.525568886121619, -6912.7380342796605, 524.97795895831143,
      -431326.02899770829, -13772.547697789676, 0.83506020443413354,
      -8159413.4198697573, -0.0094851612443236661, -0.00013849370569103662,
      -1.9003966159991278e-06, 763.73845168488685, 0.0027827049963303021,
      3.2984593765474077, -102709.13106387039, -524099.85678697092,
      -0.010466424138286457, 0.0067770831216870386, -3.1684023049052681,
      -0.0069304135692897818, -0.0015784700852250482, -2.5002467393445658,
      0.00036901391050257087, 12.690185388324275, 7.9546505692271268,
      -0.0025412439381221116, -5.5747257709183729e-06, 2.1055569000416212,
      0.015911015436763491, 42.741087163035679, 0.41009494796645013,
      -1.2248907666815503, -11.776716685101514, 0.0052729770123068837,
      -0.025869992870921458, 3.5149223948758079, -0.0038536116575961891,
      2.5285220412959801, -13813.341376669547, 1241.8951438318327,
      0.12697466234944266, -3350.781928706137, -0.23320752570298781,
      103953.69368410418, -0.09026205791491311, -0.00062027742265397933,
      0.024272470118976808, 0.07752832377058913, 3.4733810723448425e-05,
      -0.0003951083771318394, 0.46388343758740463, 71.888405344167339,
      3025.2260909453275, -5010.6452386388673, -148209.46378702539,
      2.1372909276872023, -3.7936870510546949, 1426.4974435122283,
      -147440.10272063073, 4542.4551082332709};

TEST(LpFarBoundMarker, EachMethodReachesTheOptimumWithAndWithoutPresolve) {
  // Each pair of method and level gets its own environment and model, so no run can start from a
  // basis another one left.
  for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    for (const int level : {0, 126}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", presolve " + std::to_string(level));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      ASSERT_NE(env, nullptr);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_NE(m, nullptr);
      // 14 rows and 11 columns are written out and must match the array lengths; only the entry
      // count is taken from kValue.
      ASSERT_EQ(0, KXloadLPData(m, 14, 11, KX_MIN, 0.0, kCost.data(), kRhs.data(), kTypes,
                                static_cast<int>(kValue.size()), kBegin.data(), nullptr,
                                kValue.data(), kIndex.data(), kLower.data(), kUpper.data()));
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level));
      int status = -1;
      // From here on the checks are EXPECT, so a wrong verdict is reported and the model and
      // environment are still deleted.
      EXPECT_EQ(0, KXoptimize(m, method, &status));
      EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      double obj = 0.0;
      EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
      // The tolerance is relative: 1e-9 of 2.88e13 allows a miss of about 2.9e4. An obj left at
      // zero fails.
      EXPECT_NEAR(obj, kOptimum, 1e-9 * std::fabs(kOptimum));
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
