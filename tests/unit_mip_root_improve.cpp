// The root improvement search on small hand models at the root: the ranking of the
// integer columns by the root rates, the reduced-cost neighbourhoods (their rows, the
// sub-MIP that settles them and the fixings that follow) and the driver around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/heur/root_improve.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

struct Ranked {
  int code;
  float score;
};

// The root run without the search's own heuristics, so that the point a test offers is
// the incumbent; pool rows join the relaxations as in a MIP solve.
void root_without_heuristics(MipWork &w, const kxtest::DenseLp &lp, const std::string &types) {
  ASSERT_EQ(w.load(lp, types), 0);
  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0);
  w.m->pLpOptions->nCutRowsInLp = 1;
  w.run_loaded_root();
}

using miptest::offer;

// The root scores again, with the incumbent in place (the reduced-cost binary list is
// made against it).
void rescore(MipWork &w) {
  BnbContext &c = *w.ctx;
  bnb_score_candidates(&c, c.iwork, c.fwork, c.iwork_size, c.fwork_size, 0);
}

// min 100 x1 + 110 x2 - 100 y + t + 500 u + 0.5 r, x1 + x2 + 2 t - 2 r = 3; x binary,
// y in [3, 4], t, r in [0, 10], u in [0, 11] integer.  The root sits at y = 4, t = 1.5
// with reduced costs 99.5, 109.5, -100, 500 and 1.5; an odd x1 + x2 is needed, so the
// optimum is x1 = 1, t = 1, y = 4 (-299).  The incumbent x2 = 1, t = 1 (-289) leaves the
// gap 109.5.
kxtest::DenseLp odd_pair_model() {
  return miptest::rows({{1, 1, 0, 2, 0, -2}}, "E", {3}, {100, 110, -100, 1, 500, 0.5}, {0, 0, 3, 0, 0, 0},
                       {1, 1, 4, 10, 11, 10});
}

// min 10 x0 + 11 (x1 + ... + x11) + t + 0.5 r + 0.5 v, x0 + ... + x11 + 2 t - 2 r = 3;
// x binary, t, r in [0, 10] integer, v in [0, 1] in no row.  At the root t = 1.5 and the
// binaries sit at 0 with reduced costs 9.5 (x0) and 10.5; the optimum is x0 = 1, t = 1
// (11), the incumbent x1 = 1, t = 1, v = 1 (12.5).
kxtest::DenseLp twelve_binaries_model() {
  std::vector<double> row(15, 1.0), cost(15, 11.0), lo(15, 0.0), up(15, 1.0);
  row[12] = 2.0;
  row[13] = -2.0;
  row[14] = 0.0;
  cost[0] = 10.0;
  cost[12] = 1.0;
  cost[13] = cost[14] = 0.5;
  up[12] = up[13] = 10.0;
  return miptest::rows({row}, "E", {3}, cost, lo, up);
}
const std::string kTwelveTypes = std::string(12, 'B') + "IIC";

std::vector<double> twelve_incumbent() {
  std::vector<double> x(15, 0.0);
  x[1] = x[12] = x[14] = 1.0;
  return x;
}

}  // namespace

// The ranking of one column (the others are fixed and drop out) by its bounds, its
// relaxation value and its rates.
TEST(MipRootImprove, RankingOfOneColumn) {
  struct Case {
    const char *what;
    int lo, up;        // integer bounds
    double l, u;       // double bounds
    double x, down, uprate;
    int count, skipped, code;  // code of the one entry
    float score;
  };
  const std::vector<Case> cases = {
      {"general integer near its lower bound", 0, 5, 0, 5, 0.3, -3.0, 2.0, 1, 0, 0, 0.7f * 2.0f},
      {"general integer near its upper bound", 0, 5, 0, 5, 4.6, -3.0, 2.0, 1, 0, -1, 0.6f * 3.0f},
      {"general integer in the middle", 0, 5, 0, 5, 2.5, -3.0, 2.0, 0, 1, 0, 0},
      {"binary at its lower bound", 0, 1, 0, 1, 0.0, 0.0, 0.5, 1, 0, 0, 0.5f},
      {"binary at its upper bound", 0, 1, 0, 1, 1.0, -0.25, 0.0, 1, 0, -1, 0.25f},
      {"binary at a bound, weak rate", 0, 1, 0, 1, 0.0, 0.0, 1e-5, 0, 0, 0, 0},
      {"equal double bounds, integer bounds differ", 0, 1, 1, 1, 1.0, -0.75, 0.5, 1, 0, 0, 0.75f},
      {"fractional binary, down side dearer", 0, 1, 0, 1, 0.6, -1.0, 1.0, 1, 0, -1, 0.6f},
      {"fractional binary, up side dearer", 0, 1, 0, 1, 0.4, -1.0, 1.0, 1, 0, 0, 0.6f},
      {"fractional binary, weak rates", 0, 1, 0, 1, 0.4, -5e-5, 5e-5, 0, 1, 0, 0},
      {"general integer, score under the threshold", 0, 5, 0, 5, 0.99995, -3.0, 2.0, 0, 1, 0, 0},
      {"fixed column", 1, 1, 0, 1, 1.0, -3.0, 2.0, 0, 0, 0, 0},
  };
  for (const Case &cs : cases) {
    MipWork w;
    root_without_heuristics(w, miptest::rows({{1, 1, 1}}, "L", {20}, {-1, 1, 1}, {0, 0, 0}, {10, 10, 10}), "III");
    BnbContext &c = *w.ctx;
    rescore(w);
    ASSERT_EQ(c.ipdata.nIntCols, 3);
    for (int t = 0; t < 3; ++t) {
      const int j = c.ipdata.intCols[t];
      c.ipdata.intLower[t] = c.ipdata.intUpper[t] = 0;
      c.col_lb[j] = c.col_ub[j] = 0.0;
    }
    const int t = 0, j = c.ipdata.intCols[t];
    c.ipdata.intLower[t] = cs.lo;
    c.ipdata.intUpper[t] = cs.up;
    c.col_lb[j] = cs.l;
    c.col_ub[j] = cs.u;
    c.down_score[j] = static_cast<float>(cs.down);
    c.up_score[j] = static_cast<float>(cs.uprate);
    std::vector<double> x(3, 0.0);
    x[j] = cs.x;
    std::vector<HeuColumnCode> codes(3, HeuColumnCode{99});
    std::vector<Ranked> work(3);
    int count = -1, skipped = -1;
    heu_rank_fix_candidates(&c, x.data(), codes.data(), &count, work.data(), &skipped);
    EXPECT_EQ(count, cs.count) << cs.what;
    EXPECT_EQ(skipped, cs.skipped) << cs.what;
    if (count == 1 && cs.count == 1) {
      EXPECT_EQ(codes[0].code, cs.code < 0 ? -1 - j : j) << cs.what;
      EXPECT_FLOAT_EQ(work[0].score, cs.score) << cs.what;
    }
  }
}

// Several columns come out best first; without the root snapshot the list is empty.
TEST(MipRootImprove, RankingSortsAndNeedsTheSnapshot) {
  MipWork w;
  root_without_heuristics(w, miptest::rows({{1, 1, 1}}, "L", {20}, {-1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "BBB");
  BnbContext &c = *w.ctx;
  rescore(w);
  const float rates[] = {0.5f, 3.0f, 1.5f};
  for (int t = 0; t < 3; ++t) {
    const int j = c.ipdata.intCols[t];
    c.down_score[j] = 0.0f;
    c.up_score[j] = rates[j];
  }
  const std::vector<double> x(3, 0.0);
  std::vector<HeuColumnCode> codes(3, HeuColumnCode{0});
  std::vector<Ranked> work(3);
  int count = 0, skipped = 0;
  heu_rank_fix_candidates(&c, x.data(), codes.data(), &count, work.data(), &skipped);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(codes[0].code, 1);
  EXPECT_EQ(codes[1].code, 2);
  EXPECT_EQ(codes[2].code, 0);
  c.root_redcost_valid = 0;
  heu_rank_fix_candidates(&c, x.data(), codes.data(), &count, work.data(), &skipped);
  EXPECT_EQ(count, 0);
}

// The reduced-cost fixing neighbourhood over x1, x2 and y: u (range 11), t (no reduced
// cost) and r (too small a reduced cost) stay out; the row x1 + x2 - y = -3 holds the optimum, which the sub-MIP
// finds, and the settled neighbourhood fixes the three columns.
TEST(MipRootImprove, ReducedCostNeighbourhoodSettlesAndFixes) {
  MipWork w;
  root_without_heuristics(w, odd_pair_model(), "BBIIII");
  BnbContext &c = *w.ctx;
  const int pool = miptest::pool_size(w.m);
  const std::vector<HeuColumnCode> list = {HeuColumnCode::atLower(0), HeuColumnCode::atLower(1),
                                           HeuColumnCode::atUpper(2), HeuColumnCode::atLower(3),
                                           HeuColumnCode::atLower(4), HeuColumnCode::atLower(5)};
  std::vector<int> idx(6, -1);
  std::vector<double> coef(6, 0.0);
  int status = 7;
  // No incumbent: nothing.
  EXPECT_EQ(heu_redcost_fix_search(&c, &status, idx.data(), coef.data(), list.data(), 6, 0.75), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(idx[0], -1);
  offer(w, {0, 1, 4, 1, 0, 0});
  rescore(w);
  EXPECT_EQ(heu_redcost_fix_search(&c, &status, idx.data(), coef.data(), list.data(), 6, 0.75), 0);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<double>(coef.begin(), coef.begin() + 3), (std::vector<double>{1, 1, -1}));
  EXPECT_EQ(idx[3], -1);
  EXPECT_NEAR(c.incumbent_obj, -299.0, 1e-9);
  EXPECT_NE(status, 0);
  EXPECT_EQ(miptest::pool_size(w.m), pool);
  const int fixedLo[] = {0, 0, 4}, fixedUp[] = {0, 0, 4};
  for (int j = 0; j < 3; ++j) {
    const int t = c.ipdata.colToInt[j];
    EXPECT_EQ(c.ipdata.intLower[t], fixedLo[j]) << j;
    EXPECT_EQ(c.ipdata.intUpper[t], fixedUp[j]) << j;
    EXPECT_EQ(w.m->padL[j], fixedLo[j]) << j;
    EXPECT_EQ(w.m->padU[j], fixedUp[j]) << j;
  }
}

// The final binary neighbourhood on twelve binaries: the row over all of them holds the
// optimum, which the sub-MIP finds, and fixes them at 0.  A list whose second binary has
// the larger reduced cost gives a row of one binary, which is refused.
TEST(MipRootImprove, FinalBinaryNeighbourhood) {
  for (bool reversed : {true, false}) {
    MipWork w;
    root_without_heuristics(w, twelve_binaries_model(), kTwelveTypes);
    BnbContext &c = *w.ctx;
    offer(w, twelve_incumbent());
    rescore(w);
    ASSERT_EQ(c.rc_pair_count, 12);
    ASSERT_EQ(c.rc_pair_list[11], 0);  // the cheapest binary comes last
    if (reversed) std::reverse(c.rc_pair_list, c.rc_pair_list + 12);
    const int pool = miptest::pool_size(w.m);
    std::vector<int> idx(15, -1);
    std::vector<double> coef(15, 0.0);
    int status = 7;
    EXPECT_EQ(heu_binary_redcost_final(&c, &status, idx.data(), coef.data()), 0);
    EXPECT_EQ(miptest::pool_size(w.m), pool);
    if (reversed) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(idx[0], 0);
      EXPECT_EQ(idx[1], -1);
      EXPECT_NEAR(c.incumbent_obj, 12.5, 1e-9);
      EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[1]], 1);
      continue;
    }
    EXPECT_NEAR(c.incumbent_obj, 11.0, 1e-9);
    EXPECT_NE(status, 0);
    EXPECT_EQ(std::count(coef.begin(), coef.begin() + 12, 1.0), 12);
    for (int j = 0; j < 12; ++j) {
      EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[j]], 0) << j;
      EXPECT_EQ(w.m->padU[j], 0.0) << j;
    }
  }
}

// The binary neighbourhood inside the fixing search: a row no longer than half the
// fixing prefix does nothing; otherwise the fixings reach the caller's saved bounds and
// the caller's cut counter is back where it was.
TEST(MipRootImprove, BinaryNeighbourhoodInTheFixingSearch) {
  for (int k : {24, 1}) {
    MipWork w;
    root_without_heuristics(w, twelve_binaries_model(), kTwelveTypes);
    BnbContext &c = *w.ctx;
    offer(w, twelve_incumbent());
    rescore(w);
    const int nInt = c.ipdata.nIntCols;
    std::vector<int> lo(c.ipdata.intLower, c.ipdata.intLower + nInt), up(c.ipdata.intUpper, c.ipdata.intUpper + nInt);
    std::vector<int> idx(15, -1);
    std::vector<double> coef(15, 0.0);
    const std::vector<double> x(c.node_lp.x, c.node_lp.x + c.lpdata.nCols);
    const int pool = miptest::pool_size(w.m);
    int status = 7, cuts = 3, err = 0, done = 0;
    EXPECT_EQ(heu_binary_redcost_search(&c, &status, &cuts, 10, -1, &err, idx.data(), coef.data(), k, lo.data(),
                                        up.data(), nullptr, x.data(), 100.0, 0, &done),
              0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(cuts, 3);
    EXPECT_EQ(miptest::pool_size(w.m), pool);
    if (k == 24) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(done, 0);
      EXPECT_NEAR(c.incumbent_obj, 12.5, 1e-9);
      continue;
    }
    EXPECT_EQ(done, 1);
    EXPECT_NE(status, 0);
    EXPECT_NEAR(c.incumbent_obj, 11.0, 1e-9);
    for (int j = 0; j < 12; ++j) {
      const int t = c.ipdata.colToInt[j];
      EXPECT_EQ(up[t], 0) << j;
      EXPECT_EQ(c.ipdata.intUpper[t], 0) << j;
    }
  }
}

// The driver: with the root snapshot and a gap its fixing search finds the optimum (and
// the final binary neighbourhood, while that is switched on, fixes the binaries); the
// flags that stop it leave everything as it was.
TEST(MipRootImprove, DriverRunsTheFinalNeighbourhoodOrNothing) {
  enum Stop { kNone, kNonlinear, kStructure, kNoSnapshot, kNoGap };
  for (Stop stop : {kNone, kNonlinear, kStructure, kNoSnapshot, kNoGap}) {
    MipWork w;
    root_without_heuristics(w, twelve_binaries_model(), kTwelveTypes);
    BnbContext &c = *w.ctx;
    offer(w, twelve_incumbent());
    rescore(w);
    if (stop == kNonlinear) c.is_nonlinear = 1;
    if (stop == kStructure) c.root_structure_flag = 1;
    if (stop == kNoSnapshot) c.root_redcost_valid = 0;
    if (stop == kNoGap) {
      c.best_bound = c.incumbent_val - 1e-6;
    }
    c.heu_fixing_search_forced = 1;
    const int pool = miptest::pool_size(w.m);
    int cuts = 5, err = 9, finished = 9;
    heu_root_improve(&c, &cuts, 10, 1, 1, &err, &finished, 0);
    EXPECT_EQ(err, 0) << stop;
    EXPECT_EQ(cuts, 0) << stop;
    EXPECT_EQ(miptest::pool_size(w.m), pool) << stop;
    if (stop == kNone) {
      // The fixing search (and the final neighbourhood while it is on) reaches the optimum.
      EXPECT_NEAR(c.incumbent_obj, 11.0, 1e-9);
      if (kHeuFinalBinaryNeighbourhood) {
        EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[0]], 0);
      }
    } else {
      EXPECT_EQ(finished, 0) << stop;
      EXPECT_NEAR(c.incumbent_obj, 12.5, 1e-9) << stop;
      EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[0]], 1) << stop;
    }
  }
}

// The final binary neighbourhood runs also when the fixing search does not: the driver
// then has taken no ranking arrays and must give the final step row arrays of its own.
// The test needs the final neighbourhood switched on in solves.
TEST(MipRootImprove, FinalNeighbourhoodWithoutTheFixingSearch) {
  if (!kHeuFinalBinaryNeighbourhood) GTEST_SKIP() << "the final binary neighbourhood is held off in solves";
  MipWork w;
  root_without_heuristics(w, twelve_binaries_model(), kTwelveTypes);
  BnbContext &c = *w.ctx;
  offer(w, twelve_incumbent());
  rescore(w);
  c.heu_fixing_search_forced = 0;
  const int pool = miptest::pool_size(w.m);
  int cuts = 5, err = 9, finished = 9;
  heu_root_improve(&c, &cuts, 10, 1, 1, &err, &finished, 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(miptest::pool_size(w.m), pool);
  if (!kHeuFixingSearchInSolves) {
    // The row over the twelve binaries settles: the optimum 11 is found and x0 is fixed
    // at 0 (every binary of the row at the bound its reduced cost points to).
    EXPECT_NEAR(c.incumbent_obj, 11.0, 1e-9);
    EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[0]], 0);
  }
}
