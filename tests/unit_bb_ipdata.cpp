// The integer-column record: slots and int32 bounds from the model, integrality tests
// on points, fractional-column lists and branching candidates.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/bb_ipdata.h"
#include "mip/prop/bb_lpdata.h"

namespace {

// Owns an environment and a model with the given columns, and the records built from them. The
// single row is of type 'N' and has no nonzeros, so only bounds, types and costs matter; l, u, c
// and types need one entry per column.
struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  BbLpData lp;
  BbIpData ip{};
  Model(const std::vector<double> &l, const std::vector<double> &u, const char *types,
        const std::vector<double> &c) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const int n = static_cast<int>(l.size());
    // All column starts are 0, so the matrix is empty; the one-element arrays merely provide valid
    // pointers.
    std::vector<int> beg(n + 1, 0), idx(1, 0);
    std::vector<double> val(1, 0.0);
    const double b[] = {0.0};
    EXPECT_EQ(KXloadLPData(m, 1, n, KX_MIN, 0.0, c.data(), b, "N", 0, beg.data(), nullptr,
                           val.data(), idx.data(), l.data(), u.data()),
              0);
    EXPECT_EQ(KXloadVarType(m, types), 0);
  }
  ~Model() {
    // The record is released before the model and the model before its environment, the reverse of
    // their creation.
    prop_ipdata_free(&ip);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

}  // namespace

TEST(BbIpData, SlotsBinariesFirstAndIntegerBounds) {
  // x0 'I' [0,1] -> binary; x1 'I' [0,1.5] -> general, upper 1; x2 'C';
  // x3 'I' [2.3, 8]; x4 'I' [-1e30, -2.3]; x5 'B'.
  Model t({0, 0, 0, 2.3, -1e30, 0}, {1, 1.5, 4, 8, -2.3, 1}, "IICIIB", {0, 1, 0, 0, 2, 0});
  int off = -1;
  ASSERT_EQ(prop_ipdata_build(t.m, &t.lp, 1, 2, 3, 1e-10, 1e-6, &t.ip, 0, &off), 0);
  EXPECT_EQ(t.ip.nIntCols, 5);
  // The binaries x0 and x5 take slots 0 and 1, and the general integers follow, so x1 lands in
  // slot 2. The type letter alone does not decide: x0 is 'I' but has bounds [0, 1].
  EXPECT_EQ(t.ip.nBinFirst, 2);
  EXPECT_EQ(t.ip.intCols[0], 0);
  EXPECT_EQ(t.ip.intCols[1], 5);
  EXPECT_EQ(t.ip.colToInt[2], -1);
  EXPECT_EQ(t.ip.colToInt[1], 2);
  EXPECT_EQ(t.ip.intUpper[2], 1);
  // Bounds round inwards, so no integer outside the original range is admitted: 2.3 becomes 3 and
  // -2.3 becomes -3. A lower bound of -1e30 does not fit an int32 and turns into a sentinel.
  EXPECT_EQ(t.ip.intLower[t.ip.colToInt[3]], 3);
  EXPECT_EQ(t.ip.intUpper[t.ip.colToInt[4]], -3);
  EXPECT_EQ(t.ip.intLower[t.ip.colToInt[4]], BB_INT_MINUS_INF);
  EXPECT_EQ(off, 1);
  // x1 and x4 are the integer columns with nonzero cost; the only continuous column, x2, costs
  // nothing, which sets contCostFree.
  EXPECT_EQ(t.ip.nIntWithCost, 2);
  EXPECT_EQ(t.ip.contCostFree, 1);
  // Rows, extra rows and extra slots are mapped to -1.
  EXPECT_EQ(t.ip.colMapCapacity, 6 + 1 + 2 + 3);
  for (int q = 6; q < t.ip.colMapCapacity; ++q) EXPECT_EQ(t.ip.colToInt[q], -1);
  EXPECT_FLOAT_EQ(t.ip.costScoreA[2], 1.0f);
  EXPECT_EQ(prop_count_integers(t.m), 5);
  // Growing below the capacity changes nothing; above it keeps the map.
  EXPECT_EQ(prop_grow_cut_arrays(&t.ip, 5), 1);
  EXPECT_EQ(t.ip.colMapCapacity, 12);
  EXPECT_EQ(prop_grow_cut_arrays(&t.ip, 20), 1);
  // Growing to 20 reserves 1000 entries beyond the request, and the added ones start as -1 like
  // other unmapped positions.
  EXPECT_EQ(t.ip.colMapCapacity, 1020);
  EXPECT_EQ(t.ip.colToInt[1], 2);
  EXPECT_EQ(t.ip.colToInt[1019], -1);
}

TEST(BbIpData, NearIntegerLowerBoundRaisesTheFlag) {
  Model t({2.0000001, 0}, {5, 3}, "IC", {0, 3});
  int off = 0;
  ASSERT_EQ(prop_ipdata_build(t.m, &t.lp, 0, 0, 0, 1e-10, 1e-6, &t.ip, 0, &off), 0);
  // The bound exceeds 2 by 1e-7, which lies between the tolerances 1e-10 and 1e-6: it is taken as
  // 2 instead of being rounded up to 3, but the flag still reports it.
  EXPECT_EQ(t.ip.intLower[0], 2);
  EXPECT_EQ(off, 1);
  EXPECT_EQ(t.ip.contCostFree, 0);
  // With no integer column the build still succeeds and leaves the slot list null, so callers must
  // go by nIntCols.
  Model c({0}, {3}, "C", {0});
  ASSERT_EQ(prop_ipdata_build(c.m, &c.lp, 0, 0, 0, 1e-10, 1e-6, &c.ip, 0, &off), 0);
  EXPECT_EQ(c.ip.nIntCols, 0);
  EXPECT_EQ(c.ip.intCols, nullptr);
}

TEST(BbIpData, IntegralityTests) {
  Model t({0, 0, 0}, {10, 10, 10}, "III", {0, 0, 0});
  ASSERT_EQ(prop_ipdata_build(t.m, &t.lp, 0, 0, 0, 1e-10, 1e-6, &t.ip, 0, nullptr), 0);
  std::vector<unsigned> flags(3, 0);
  // The test lends its own array, one entry per integer column, which must stay alive during the
  // calls below.
  t.ip.intColFlags = flags.data();
  const double good[] = {4.9999999, 3, 0};
  // The two functions report in opposite senses: 0 here means integral, while 1 from
  // prop_int_feasible_total means feasible. The value 4.9999999 is about 1e-7 from 5, well within
  // 1e-6.
  EXPECT_EQ(prop_is_integral(&t.ip, good, 1e-6, 1e-7), 0);
  EXPECT_EQ(prop_int_feasible_total(&t.ip, good, 1e-6, 1e-7, nullptr), 1);
  flags[0] = BB_COLF_BIG_COEF;  // tight tolerance for a big-coefficient binary
  EXPECT_EQ(prop_is_integral(&t.ip, good, 1e-6, 1e-7), 1);
  flags[0] = 0;
  // Out of bounds counts as half way, even at an integer value.
  const double out[] = {11, 2.5, 1};
  double total = 0;
  EXPECT_EQ(prop_int_feasible_total(&t.ip, out, 1e-6, 1e-7, &total), 0);
  // 11 lies above its bound of 10 and counts 0.5, 2.5 counts 0.5 and 1 counts nothing.
  EXPECT_DOUBLE_EQ(total, 1.0);
  int nv = 0;
  EXPECT_EQ(prop_frac_violations(&t.ip, out, 1e-6, 1e-7, &nv), 0);
  EXPECT_EQ(nv, 2);
  EXPECT_EQ(prop_is_integral(&t.ip, out, 1e-6, 1e-7), 1);
}

TEST(BbIpData, FractionalListsClearFirstThenMarginal) {
  Model t({0, 0, 0, 0, 2}, {10, 10, 10, 10, 2}, "IIIII", {0, 0, 0, 0, 0});
  ASSERT_EQ(prop_ipdata_build(t.m, &t.lp, 0, 0, 0, 1e-10, 1e-6, &t.ip, 0, nullptr), 0);
  // x1 marginal, x0 clear, x2 integral, x3 marginal, x4 fixed but fractional.
  const double x[] = {0.5, 3.00005, 4, 2.00006, 2.5};
  std::vector<int> list(5, -1);
  int marg = -1, fixedFrac = -1, integ = -1;
  // The result counts clear and marginal columns, 1 + 2 = 3. Distances of 5e-5 and 6e-5 fall
  // between 1e-5 and 1e-4 and are marginal; x4 is fixed at 2, so it is only reported through
  // fixedFrac.
  EXPECT_EQ(prop_int_infeas_count(&t.ip, x, list.data(), &marg, &fixedFrac, 1e-4, 1e-5), 3);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 3);  // marginal ones in reverse slot order
  EXPECT_EQ(list[2], 1);
  EXPECT_EQ(marg, 2);
  EXPECT_EQ(fixedFrac, 1);
  // The negative status takes x3 out of the lists, leaving x0 as clear and x1 as marginal.
  const int status[] = {0, 0, 0, -1, 0};
  // Clearing the list keeps entries of the previous call from satisfying the checks below.
  std::fill(list.begin(), list.end(), -1);
  EXPECT_EQ(prop_int_infeas_split(&t.ip, status, x, list.data(), &marg, &integ, &fixedFrac,
                                  1e-4, 1e-5),
            2);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(list[2], 2);  // the integral column after them
  EXPECT_EQ(marg, 1);
  EXPECT_EQ(integ, 1);
  EXPECT_EQ(fixedFrac, 1);
}

TEST(BbIpData, CandidateRoundingAtAndBeyondBounds) {
  Model t({0, 0, 0, 0}, {7, 7, 7, 7}, "IIII", {0, 0, 0, 0});
  ASSERT_EQ(prop_ipdata_build(t.m, &t.lp, 0, 0, 0, 1e-10, 1e-6, &t.ip, 0, nullptr), 0);
  const double x[] = {7, 2.25, 0, 7.5};
  for (int keep : {0, 1}) {
    // These arrays are set up anew in each pass because the call compacts the candidates in place
    // and updates n.
    int cand[] = {0, 1, 2, 3}, down[4] = {}, n = 4;
    double frac[4] = {};
    prop_candidate_rounding(&t.ip, x, &n, cand, down, frac, keep);
    if (!keep) {
      // Columns at the integers 7 and 0 are dropped, and the survivors move to the front with
      // their down values and fractions.
      ASSERT_EQ(n, 2);
      EXPECT_EQ(cand[0], 1);
      EXPECT_EQ(down[0], 2);
      EXPECT_DOUBLE_EQ(frac[0], 0.25);
      EXPECT_EQ(cand[1], 3);
      // Rounding 7.5 down gives 7, the upper bound, which would put the up branch at 8; down is
      // therefore lowered to 6 while the fraction stays 0.5.
      EXPECT_EQ(down[1], 6);
      EXPECT_DOUBLE_EQ(frac[1], 0.5);
    } else {
      ASSERT_EQ(n, 4);
      // When integral candidates are kept, they get a nominal fraction: 7 is at its upper bound,
      // so it branches 6 against 7 with 0.001, and 0 branches 0 against 1 with 0.999.
      EXPECT_EQ(down[0], 6);
      EXPECT_DOUBLE_EQ(frac[0], 0.001);
      EXPECT_EQ(down[2], 0);
      EXPECT_DOUBLE_EQ(frac[2], 0.999);
    }
  }
}
