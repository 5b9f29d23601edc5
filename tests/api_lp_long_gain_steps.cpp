// Simplex optima from which one more step gains far more than the tolerance allows,
// on data without far bounds.  Small LPs with entries from 1e-9 to 1e3, columns that
// are free or bounded at 1e8 to 1e12 and right-hand sides up to 1e9: the final basis
// has a reduced cost of the wrong sign far inside the optimality tolerance (down to
// 3e-16), but the step it allows before a basic column meets a bound is 1e10 to 2e20
// long, so the objective is off by 1e-5 of itself to a factor 8e7.  The optima come
// from an exact rational simplex of the data.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct GainCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

const std::vector<GainCase> &cases() {
  static const std::vector<GainCase> all = {
      // Every method (and Clp) stopped with the dual of 'L' row 1 at -1.3e-13, the wrong
      // sign, and a step of 2.6e19 that column 3 (bounded at -6.8e8) stops through its
      // entry of -8e-9; reported -426692.87.
      {"LRowDualOf1e-13OverAStepOf2.6e19", -3771787.386705499,
       {KX_MIN,
        {266.1809964978533, 0.0, -666.4006696412393, 0.0048704397969814885},
        {-1e+30, 0.0, -0.12202071113214324, -682152476.2805209},
        {40.82247665262816, 1e+30, 672.6963462074128, 1e+30},
        {-805955355.4513847, -7727.214423031871, 1071.5602809143427},
        "ELL",
        {0, 3, 5, 7, 9},
        {3, 2, 2, 2},
        {0, 1, 2, 0, 1, 1, 2, 0, 1},
        {-35.148111767809915, -0.020976248499488478, -266.3722665235905, -6.999317097214855e-09, -1.5613371058515446, -0.0028920565910812747, -0.0724951429222659, -172.83228629018024, -7.973860834902101e-09}}},
      // The dual method stopped with column 1 at its upper bound, a reduced cost of
      // 1.1e-13 and a step of 1.9e20; reported -12917683246.2.
      {"ColumnAtUpperWithReducedCost1e-13", -12937333263.80374,
       {KX_MIN,
        {0.25540899575014575, 0.0, 0.00393391347120201},
        {-50575376997.216774, -1e+30, -5065443204.446437},
        {61841641811.63574, -715.9655769993658, 5712366080.066361},
        {-14.717372280707774, -25196101013.300743, 0.0},
        "GGL",
        {0, 2, 5, 8},
        {2, 3, 3},
        {0, 2, 0, 1, 2, 0, 1, 2},
        {-0.01110389109252701, 87.88325088251618, -0.05655005572345224, -9.562297334314814e-09, 0.29679161286563477, -746.1131337010657, 357.8343995937221, -0.040177916843840554}}},
      // The dual method stopped with the dual of a 'G' row at -3.5e-11 and a step of
      // 9.5e11; reported -31066.547.
      {"GRowDualOf3e-11OverAStepOf9.5e11", -31099.580309746176,
       {KX_MIN,
        {324.590166887658, 0.0, -0.011434987062083193, 0.0},
        {0.0, -818153094386.5057, -3198088804.6130667, 0.0},
        {1e+30, 25868333967.643806, 721448877.2380813, 9498.239293172985},
        {172.73485986519893, 0.0, 0.5319132150883895, 0.012312526424195268},
        "EGGL",
        {0, 3, 5, 8, 9},
        {3, 2, 3, 1},
        {1, 2, 3, 0, 1, 0, 2, 3, 0},
        {-24.962754979175386, -0.06454715770300314, 8.690508807764019, -3.9752100289792403e-10, 36.810356915157, 0.003559696032660486, 0.353834744635249, -1.8775023213801942, -1.0}}},
      // The dual method stopped with a free nonbasic column whose reduced cost is -2.8e-11
      // and a step of 1.3e17; reported -9215556647.5.
      {"FreeColumnWithReducedCost3e-11", -9219027847.837234,
       {KX_MIN,
        {0.0015173533755054385, -18.760813704333067, 0.0, -0.08681762699678965},
        {-0.7823107849749138, -66399706585.1202, -1e+30, -1e+30},
        {39.02699383010744, 491398080.7696881, 1e+30, 1e+30},
        {18.029715434157097, -307537196.9925294, 4683.695734783221},
        "GEG",
        {0, 2, 3, 5, 8},
        {2, 1, 2, 3},
        {0, 2, 1, 1, 2, 0, 1, 2},
        {0.0915560722327438, 56.224867281301385, -0.15652513919050745, -1.8290937405126794e-09, 3.1728629550084353, -10.41534054789259, 5.768025200622822, -0.004379792709749918}}},
      // The dual method stopped with the dual of an 'L' row at 1.1e-9 and a step of
      // 1.3e10; reported -826750.15.
      {"LRowDualOf1e-9OverAStepOf1.3e10", -826764.5360601518,
       {KX_MIN,
        {-959.7953790358441, 0.0, 0.22560525489891595, 0.0, 0.0},
        {-41111427588.11703, -192892620.59603897, -28677762899.11206, -94762487272.90895, 0.0},
        {127504046441.7433, 136356010.14812475, 1e+30, 112356704376.15697, 4.0048528443588065},
        {30.89102960446714, 3.1491461988406186, -4.227550759909945},
        "LEL",
        {0, 3, 5, 7, 9, 10},
        {3, 2, 2, 2, 1},
        {0, 1, 2, 1, 2, 1, 2, 1, 2, 1},
        {1.8452766087907275, -2.9309716727359285e-07, 0.0015000830245446228, -0.9131510140000602, 0.0022275437710938626, 49.01806433398968, 192.3468653702081, 2.6334456964231145e-08, -0.10941184960475885, -1.0}}},
      // The dual method stopped with the dual of a 'G' row at -3.4e-16 and a step of
      // 6.2e12; reported -0.0435815, 5% short.
      {"GRowDualOf3e-16OverAStepOf6e12", -0.04566549524630508,
       {KX_MIN,
        {0.24665193123473528, -0.002398687098847503, 0.0, 0.0, 0.0, 0.0},
        {0.0, -147904225667.12677, -1212505151.6372833, 0.0, 0.0, 0.0},
        {1e+30, 1e+30, 194362191566.7346, 1e+30, 8173.9743316969525, 7087.434919692987},
        {7.551698264015075, 0.0, -0.14139960337160876, 740412318.4357059},
        "EEGE",
        {0, 2, 6, 8, 11, 12, 13},
        {2, 4, 2, 3, 1, 1},
        {2, 3, 0, 1, 2, 3, 1, 2, 1, 2, 3, 0, 3},
        {-0.05052279415107316, 1.8467301680686408, 0.45678644184289735, -737.0293926759292, 0.3678151653361627, -0.009422391302394686, 3.2945966114205344e-09, 31.840399956298647, 0.0027473052613401832, 1.059168308364645, 151.90484301202446, -1.0, -1.0}}},
      // Both methods stopped with the dual of a 'G' row at -7e-12 and a step of 6.6e19;
      // reported -5.58.
      {"GRowDualOf7e-12OverAStepOf6.6e19", -463607632.81401,
       {KX_MIN,
        {602.2589923983493, 0.0, -0.08907858847075595, 0.008146553608438719, 0.0},
        {0.0, -1e+30, 0.20432095125547436, -56908436314.354095, 0.0},
        {828687127.1905754, 1e+30, 62.941092564530805, 18506749802.18123, 9.131699433080113},
        {-0.012152112069833599, -1177.79767073865},
        "GE",
        {0, 1, 3, 4, 6, 7},
        {1, 2, 1, 2, 1},
        {0, 0, 1, 1, 0, 1, 1},
        {410.54800736015534, 0.0014111659024939104, -4.6352545043118676e-10, 0.0039774566900797476, -5.334719819232079, -381.2321968816327, -1.0}}},
      // The dual method stopped with column 3 at its upper bound, a reduced cost of 3.2e-7
      // (below the tolerance once scaled) and a step of 1.8e15; reported -195316215316.
      {"ColumnAtUpperOverAStepOf1.8e15", -195884435712.54004,
       {KX_MIN,
        {0.03734030408127632, 2.2062358703703264, -262.1183432387291, 0.0},
        {-15217347870.531748, 0.0, -40552204961.032234, -1e+30},
        {1e+30, 1e+30, 745145161.9235057, -1.2105942231923146},
        {321671721.6753366, 0.0, 9198.894836327108},
        "LEL",
        {0, 3, 5, 6, 8},
        {3, 2, 1, 2},
        {0, 1, 2, 0, 2, 0, 0, 1},
        {0.007022938187865795, -0.009002365559695465, 11.05677059296126, 0.05465769284465258, 0.6504854420901689, 0.0010136888957565351, 841.770033885836, 7.693850173169508e-08}}},
      // The dual method stopped with the dual of an 'L' row at 1.4e-10 and a step of
      // 2.2e10; reported -9379.474.
      {"LRowDualOf1.4e-10OverAStepOf2.2e10", -9382.668950109928,
       {KX_MIN,
        {-720.2093203392869, 0.0, -0.2533690070647452, 0.0, 0.0, 0.0},
        {0.1285854235609266, -1e+30, 0.0, -1e+30, 0.0, 0.0},
        {13.023261161796416, 1e+30, 67198875407.024734, 1e+30, 0.2856407922905317, 747641620555.2991},
        {-2.544044889334104, 0.0, -0.13979029978369398, 3882.0575902653136},
        "EELL",
        {0, 2, 3, 7, 10, 11, 12},
        {2, 1, 4, 3, 1, 1},
        {2, 3, 0, 0, 1, 2, 3, 0, 1, 2, 0, 1},
        {0.003944788638610794, 2.7211310908910715e-07, 11.610324525632544, -26.131316447473363, 0.07260897120632392, 0.1919992603385892, 307.8654044336885, 0.08010494011378716, 8.607783845579868e-09, 211.33615244945068, -1.0, 1.0}}},
  };
  return all;
}

TEST(LpLongGainSteps, OptimaLeaveNoLongGainingStep) {
  for (const GainCase &gc : cases()) {
    SCOPED_TRACE(gc.name);
    kxtest::expect_optimum_each(gc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                                gc.optimum);
  }
}

// The same LPs as maximisations of the negated costs: the optima change sign.
TEST(LpLongGainSteps, MaximisedOptimaLeaveNoLongGainingStep) {
  for (const GainCase &gc : cases()) {
    SCOPED_TRACE(gc.name);
    kxtest::SparseLp lp = gc.lp;
    lp.sense = KX_MAX;
    for (double &c : lp.c) c = -c;
    kxtest::expect_optimum_each(lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0}, -gc.optimum);
  }
}

// The barrier's crossover stopped at the same bases as the simplex methods on several
// of these (the first at -426692.87, the seventh at -5.58).
TEST(LpLongGainSteps, CrossoverOptimaLeaveNoLongGainingStep) {
  for (const GainCase &gc : cases()) {
    SCOPED_TRACE(gc.name);
    kxtest::expect_optimum_each(gc.lp, {KX_METHOD_BARRIER}, {0, 126}, gc.optimum);
  }
}

}  // namespace
