// LPs whose optimum leaves one boxed column between bounds of 1e19 to 1e26 while the
// dual simplex stops with it at the wrong one of them: its reduced cost (6.6e-13,
// -1.2e-13, -1.3e-11) lies inside the optimality tolerance, yet over the distance the
// rows let it move it is worth more than the whole optimum.  The dual reported
// 8620408.49 for an optimum of -13434.84, 11748091.29 for -612301.95 and 5128.11 for
// -1.2446e15.  A second group leaves a boxed column free at zero between bounds beyond
// the truncation bound (-2.6e29 and 3.3e16, say): its reduced cost, large as it may be,
// went unmeasured in the result check, and both simplex methods reported a point
// -1.9e19 for an optimum of -4.6e21.  The optima are those of an exact rational vertex
// enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct FarCostCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

// Boxed columns at a far bound whose tiny reduced costs name the other one.
const std::vector<FarCostCase> &tiny_cost_cases() {
  static const std::vector<FarCostCase> all = {
      {"FarUpperColumnWithTinyCost",
       -13434.8443832531,
       {KX_MIN,
        {6.6127916792460371e-13, -0.0012096087770853876, -1.0893187099264048, 144.60934244070418,
         -3.5128976603241737},
        {-1.6238891524070729e+20, 41.703312770406058, -4.8878306896565145e+21, -93.004401290270522,
         -1.1573681492449902e+26},
        {1.3056276011963949e+19, 1.787762518325549e+23, 8.9615197042264469, 8.7671501089978869e+20,
         96.112936920679601},
        {0, -20168571.996449735, 7771.5289462646915, 7.5110154721914859e+23, -391343335.11271733,
         -394995826.12135237, 302.19644303597056},
        "LLLLGGG",
        {0, 2, 8, 11, 13, 17},
        {2, 6, 3, 2, 4},
        {5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 4, 2, 4, 1, 2, 3, 6},
        {318636.91384693427, 27.050079275550377, -192.84589486228492, 0.12720374574919183,
         6.2456369741639313e-16, -9383803.2329343464, -9558562.5901767258, -0.016719937010819065,
         -27.821779259706251, 927.26731177051943, -0.19973864839997282, -3.5984084662194848,
         -66.966080528446923, 3026900.4287882312, 19.878662276908944, -7.4868058976252177e-13,
         0.73137175347965622}}},
      {"FarLowerColumnWithTinyCost",
       -612301.94876251,
       {KX_MIN,
        {-8236.3893369113994, 3.1160789459614198, -1.1570737055377692e-13},
        {65.532235820717517, 0, -1.0682575960065042e+20},
        {4.5311033247217346e+28, 7.4375464489615373e+17, 90.437462842889573},
        {0, 129668655.0800591, 3.1006881462685236e+23, 5.6962937747975488e+17},
        "LLLL",
        {0, 2, 4, 6},
        {2, 2, 2},
        {1, 3, 2, 3, 1, 3},
        {1744239.9623119279, -4.7278525433629519e-15, -0.11478228805228025, -1.4274043736344062,
         2.6666706188551871e-16, 0.061641050265753575}}},
      {"FarColumnWithTinyNegativeCost",
       -1244574521630000.0,
       {KX_MIN,
        {0.090609590158091252, 1.5134678343288102, -1.308757176559042e-11, -77.740719933516303,
         1.151716128062833, 881.40908522314351},
        {0, 84.961475058237824, -55.516478532494595, -108.89937808985187, 0, 0},
        {3.4584713075676889e+26, 84.961475058237824, 9.5095908081967088e+25, -62.938456176785152,
         2.1167897806196299e+27, 1e+30},
        {1.2793391874282212e+25, 3820.0651154846478, -11611725.170581782},
        "LGG",
        {0, 2, 3, 4, 6, 8, 11},
        {2, 1, 1, 2, 2, 3},
        {0, 2, 1, 0, 1, 2, 1, 2, 0, 1, 2},
        {-0.30552409859203461, -2.6655075127836771, -0.11813989584529246, -0.10689138093633897,
         1.642224732469278, -0.1038824322005133, 42.479075622279439, -123909.1508034163,
         0.036048905821955982, 0.097400438766868991, -3.2506197009905913}}},
  };
  return all;
}

// Boxed columns left free between bounds beyond the truncation bound.
const std::vector<FarCostCase> &free_column_cases() {
  static const std::vector<FarCostCase> all = {
      {"FreeBetweenFarBoundsAtStart",
       -4.5940763876635e+21,
       {KX_MIN,
        {-452.27278336785542, 9340.7054914590099, 0.87655570830710328, -3.5597760959467898e-14,
         -1504.5585520237967},
        {0, -31.822168603975229, -5.2193333009097488e+21, 33.167978673918874, -4197746233633415},
        {42098463347541592, -31.822168603975229, 8.3163976421949232e+28, 51.373807367154903,
         26.923685247873877},
        {0.11102532684007146, 9.9000000000000002e+29},
        "LL",
        {0, 2, 3, 4, 5, 5},
        {2, 1, 1, 1, 0},
        {0, 1, 1, 1, 1},
        {-47.097385273566587, 7.0597204960894975e-16, 0.16827528903760738, 40.420794042807771,
         -33.84069656049725}}},
      {"FreeBetweenFarBoundsAfterPivots",
       -155964254754112.0,
       {KX_MIN,
        {-0.0038396759509036495, 1.2942412794881577, -884.19619527462635, 7.7300903789856083e-12,
         1.3679288280309387e-11, -0.29118235765130912, 3.215559635774859e-11},
        {83.338098752560654, 0, -1.5534686807232465e+19, -6.6566651324982525e+28, 0,
         -1.6695759269998562e+21, -2.4338391272430968},
        {83.338098752560654, 1e+30, -35.846480480046424, 16.901316181646834, 1e+30,
         6.6492841154869956e+27, 71.260467666651508},
        {-7.9884567002142147e+19, -2990968053.9653535, 5725534920031004},
        "GGL",
        {0, 2, 3, 4, 6, 8, 10, 12},
        {2, 1, 1, 2, 2, 2, 2},
        {0, 1, 1, 2, 0, 2, 1, 2, 0, 1, 1, 2},
        {0.10471860790903034, -0.49371208812691414, -1.8298196269055353, 4.7950778069897464e-15,
         3.7328164552527479e-16, -0.5687020113275999, -40747523.377029337, 62.622763923406076,
         -149142.99820295439, 0.44947245117376261, 676.06404242463816, 1696686.594720271}}},
  };
  return all;
}

// Largest violation of x against the model's bounds and rows, each relative to the
// size of its terms.
double largest_term_miss(const kxtest::SparseLp &lp, const std::vector<double> &x) {
  double worst = 0.0;
  std::vector<double> act(lp.b.size(), 0.0), size(lp.b.size(), 0.0);
  for (size_t j = 0; j < lp.c.size(); ++j) {
    const double s = 1.0 + std::fabs(x[j]);
    worst = std::max({worst, (lp.l[j] - x[j]) / s, (x[j] - lp.u[j]) / s});
    for (int q = lp.begin[j]; q < lp.begin[j] + lp.count[j]; ++q) {
      const double t = lp.value[q] * x[j];
      act[lp.index[q]] += t;
      size[lp.index[q]] = std::max(size[lp.index[q]], std::fabs(t));
    }
  }
  for (size_t i = 0; i < lp.b.size(); ++i) {
    const double r = act[i] - lp.b[i], s = 1.0 + std::max(size[i], std::fabs(lp.b[i]));
    const double v = lp.types[i] == 'L' ? r : lp.types[i] == 'G' ? -r : std::fabs(r);
    worst = std::max(worst, v / s);
  }
  return worst;
}

// Every simplex method at both presolve levels reaches the optimum with a point that
// meets the model's rows and bounds.
void expect_optima(const std::vector<FarCostCase> &table) {
  for (const FarCostCase &fc : table) {
    SCOPED_TRACE(fc.name);
    kxtest::solve_each(fc.lp, {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_AUTO}, {0, 126},
                       [&](KXmodel m, int rc, int status) {
                         ASSERT_EQ(0, rc);
                         ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
                         double obj = 0.0;
                         ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
                         EXPECT_NEAR(obj, fc.optimum, 1e-7 * std::fabs(fc.optimum));
                         std::vector<double> x(fc.lp.c.size());
                         ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
                         EXPECT_LT(largest_term_miss(fc.lp, x), 1e-9);
                       });
  }
}

TEST(LpFarBoundCost, TinyReducedCostAtFarBoundIsNotOptimal) { expect_optima(tiny_cost_cases()); }

TEST(LpFarBoundCost, FreeColumnBetweenFarBoundsIsMeasured) { expect_optima(free_column_cases()); }

}  // namespace
