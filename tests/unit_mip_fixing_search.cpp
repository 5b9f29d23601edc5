// The fixing neighbourhood search of the root improvement heuristic and the distance
// levels of its exclusion row, on small binary models at the root: the prefix it fixes,
// the incumbent-agreement rule, the exclusion row of a prefix, a whole search that
// reaches the optimum and puts the node back, and the levels a held row moves through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/heur/root_improve.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// max sum c_j x_j, sum a_j x_j <= b, n binaries.
kxtest::DenseLp knapsack(const std::vector<double> &c, const std::vector<double> &a, double b) {
  const size_t n = c.size();
  kxtest::DenseLp lp = miptest::rows({a}, "L", {b}, c, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
  lp.sense = KX_MAX;
  return lp;
}

void binary_root(MipWork &w, size_t n) {
  w.run_root(knapsack(std::vector<double>(n, 1.0), std::vector<double>(n, 1.0), 0.5 * static_cast<double>(n)),
             std::string(n, 'B'));
}

// Candidates at their lower bounds with the given up rates.
std::vector<HeuColumnCode> at_lower_with_rates(BnbContext &c, const std::vector<float> &rates) {
  std::vector<HeuColumnCode> list;
  for (size_t j = 0; j < rates.size(); ++j) {
    c.up_score[j] = rates[j];
    c.down_score[j] = 0.0f;
    list.push_back(HeuColumnCode::atLower(static_cast<int>(j)));
  }
  return list;
}

std::vector<int> columns(const std::vector<HeuColumnCode> &list, size_t k) {
  std::vector<int> cols;
  for (size_t i = 0; i < k; ++i) cols.push_back(list[i].column());
  return cols;
}

}  // namespace

// With the gap at 100 and spread 4 a rate below 25 is small; 8 integer columns accept
// only the first small entry in the ordinary way.
TEST(MipFixingSearch, PrefixTakesTheFirstEntryAndTiesTogether) {
  struct Case {
    std::vector<float> rates;
    double spread;
    int k;
  };
  const std::vector<Case> cases = {
      {{1.0f, 0.1f, 0.1f, 0.1f}, 4.0, 1},                 // the first entry, however small
      {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 4.0, 5},           // zero rates are one tie
      {{1.0f, 1.0f + 4e-6f, 1.0f + 8e-6f, 0.1f}, 4.0, 3},  // a tie chain, then a small entry
      {{30.0f, 30.0f, 1.0f, 1.0f}, 4.0, 2},               // large rates, then a small block left free
      {{1.0f, 0.3f, 0.3f, 0.3f, 0.01f}, 4.0, 4},          // the block that closes the prefix stays whole
      {{1.0f, 0.9f, 0.6f, 0.45f, 0.2f}, 4.0, 3},          // past the last one, twice the rate must beat 1
      {{1.0f, 0.6f, 0.45f, 0.45f, 0.45f}, 4.0, 2},       // the last one accepted, the next fails
      {{1.0f, 0.6f, 0.45f, 0.45f, 0.45f}, 2.0, 5},       // F = 2: the scan past it takes the block
      {{}, 4.0, 0},
  };
  for (size_t t = 0; t < cases.size(); ++t) {
    MipWork w;
    binary_root(w, 8);
    BnbContext &c = *w.ctx;
    const std::vector<HeuColumnCode> list = at_lower_with_rates(c, cases[t].rates);
    const HeuPrefixArgs a{1, 100.0, 0.0, 0.0, 1e-4, 10.0, cases[t].spread};
    double last = -1.0, r = 0.0;
    int p = -1;
    const int k = heu_choose_prefix(&c, static_cast<int>(list.size()), list.data(), a, &last, &p, &r);
    EXPECT_EQ(k, cases[t].k) << t;
    if (k > 0) {
      EXPECT_FLOAT_EQ(last, cases[t].rates[static_cast<size_t>(k - 1)]) << t;
    }
  }
}

// Fixings the incumbent disagrees with leave the prefix only when they are fewer than 2 %
// of it; the agreeing ones keep their order.
TEST(MipFixingSearch, DisagreeingFixingsDroppedBelowTwoPercent) {
  struct Case {
    int k;
    std::vector<int> off;  // prefix positions whose column the point sets to 1
    int kAfter;
  };
  const std::vector<Case> cases = {
      {60, {7}, 59}, {50, {7}, 50}, {100, {3, 90}, 100}, {101, {3, 90}, 99}, {40, {}, 40},
  };
  MipWork w;
  binary_root(w, 110);
  BnbContext &c = *w.ctx;
  for (size_t t = 0; t < cases.size(); ++t) {
    const Case &cs = cases[t];
    std::vector<HeuColumnCode> list;
    for (int j = 0; j < 110; ++j) list.push_back(HeuColumnCode::atLower(j));
    std::vector<double> point(110, 0.0);
    for (const int q : cs.off) point[static_cast<size_t>(q)] = 1.0;
    EXPECT_EQ(heu_count_disagreeing(&c, cs.k, list.data(), point.data()), static_cast<int>(cs.off.size())) << t;
    int k = cs.k;
    const int dropped = heu_drop_disagreeing(&c, &k, list.data(), point.data());
    EXPECT_EQ(dropped, k != cs.k ? 1 : 0) << t;
    EXPECT_EQ(k, cs.kAfter) << t;
    // The kept prefix: the agreeing columns in their order (all of them when kept).
    std::vector<int> expect;
    for (int j = 0; j < cs.k; ++j)
      if (k == cs.k || std::find(cs.off.begin(), cs.off.end(), j) == cs.off.end()) expect.push_back(j);
    EXPECT_EQ(columns(list, static_cast<size_t>(k)), expect) << t;
  }
}

// The exclusion row of a prefix: +1 for a column fixed at its lower bound, -1 at its
// upper bound, and every point that keeps all fixings violates it by exactly 1.
TEST(MipFixingSearch, ExclusionRowOfAPrefix) {
  MipWork w;
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1}}, "L", {20}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10});
  lp.sense = KX_MAX;
  w.run_root(lp, "III");
  BnbContext &c = *w.ctx;
  const std::vector<HeuColumnCode> list = {HeuColumnCode::atLower(2), HeuColumnCode::atUpper(0)};
  const std::vector<int> lo = {1, 0, 2}, up = {5, 10, 7};
  double rhs = 0, coef[2] = {0, 0};
  int nnz = 0, idx[2] = {-1, -1};
  heu_build_exclusion_row(&c, 2, list.data(), lo.data(), up.data(), &rhs, &nnz, coef, idx);
  ASSERT_EQ(nnz, 2);
  EXPECT_EQ(idx[0], 2);
  EXPECT_EQ(idx[1], 0);
  EXPECT_EQ(coef[0], 1.0);
  EXPECT_EQ(coef[1], -1.0);
  EXPECT_EQ(rhs, 1.0 + 2.0 - 5.0);
  // x2 = 2 and x0 = 5 (both fixings kept): activity -3, one below the row.
  EXPECT_EQ(coef[0] * 2 + coef[1] * 5, rhs - 1.0);
}

namespace {

// Six good items of weight 3 and six poor ones of weight 4 in a knapsack of 16: the
// relaxation takes x0..x4 and a third of x5; the optimum 40 takes x0..x4.
const std::vector<double> kValue = {10, 9, 8, 7, 6, 5, 1, 1, 1, 1, 1, 1};
const std::vector<double> kWeight = {3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4};
constexpr double kCapacity = 16;

double best_by_enumeration() {
  double best = -1;
  for (unsigned s = 0; s < (1u << 12); ++s) {
    double v = 0, a = 0;
    for (unsigned j = 0; j < 12; ++j)
      if (s >> j & 1u) v += kValue[j], a += kWeight[j];
    if (a <= kCapacity) best = std::max(best, v);
  }
  return best;
}

void knapsack_root(MipWork &w) {
  // The search's own heuristics stay off, so that only the tested routine finds points.
  ASSERT_EQ(w.load(knapsack(kValue, kWeight, kCapacity), std::string(12, 'B')), 0);
  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0);
  w.run_loaded_root();
}

// The ranked list of the relaxation: the poor items at 0 (up rate 17/3, the reduced
// cost against the dual 5/3), then the good items at 1 by their down rates.
std::vector<HeuColumnCode> ranked_list(BnbContext &c) {
  std::vector<HeuColumnCode> list;
  for (int j = 6; j < 12; ++j) {
    c.up_score[j] = 17.0f / 3.0f;
    c.down_score[j] = 0.0f;
    list.push_back(HeuColumnCode::atLower(j));
  }
  for (int j = 0; j < 5; ++j) {
    c.up_score[j] = 0.0f;
    c.down_score[j] = static_cast<float>(5.0 - kValue[static_cast<size_t>(j)]);
    list.push_back(HeuColumnCode::atUpper(j));
  }
  return list;
}

int heu_level(MipWork &w) {
  int h = -1;
  KXgetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, &h);
  return h;
}

}  // namespace

// The whole search from the relaxation: it reaches the optimum, puts the heuristic level
// back and leaves the working model's bounds equal to the context's.  An empty list does
// nothing at all.
TEST(MipFixingSearch, SearchReachesTheOptimumAndPutsTheNodeBack) {
  MipWork w;
  knapsack_root(w);
  BnbContext &c = *w.ctx;
  ASSERT_NEAR(c.node_lp.x[5], 1.0 / 3.0, 1e-9);
  std::vector<HeuColumnCode> list = ranked_list(c);
  std::vector<double> x(c.node_lp.x, c.node_lp.x + 12), coef(12);
  std::vector<int> idx(12);
  const double bound = std::fabs(mip_best_bound(&c));
  int cuts = 0, row = -1, err = 0, finished = -1, binaryDone = 0, fixingDone = 0;

  int count = 0;
  const int lps = c.lp_count, pool = miptest::pool_size(w.m);
  EXPECT_EQ(heu_fixing_search(&c, &cuts, 100, &count, list.data(), &row, &err, &finished, x.data(), idx.data(),
                              coef.data(), 1, 0, 10.0, 0.0, 1e-4, bound, 0.0, 0, 0, 1, 4, &binaryDone, &fixingDone,
                              0.75),
            0);
  EXPECT_EQ(c.lp_count, lps);
  EXPECT_EQ(miptest::pool_size(w.m), pool);
  EXPECT_EQ(heu_level(w), 0);
  EXPECT_NE(c.bnb_status, 3);

  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 2);
  count = static_cast<int>(list.size());
  const int r = heu_fixing_search(&c, &cuts, 100, &count, list.data(), &row, &err, &finished, x.data(), idx.data(),
                                  coef.data(), 1, 0, 10.0, 0.0, 1e-4, bound, 0.0, 0, 0, 1, 4, &binaryDone,
                                  &fixingDone, 0.75);
  EXPECT_EQ(err, 0);
  EXPECT_GE(r, 0);
  EXPECT_LE(r, 3);
  ASSERT_EQ(c.bnb_status, 3);
  EXPECT_NEAR(c.incumbent_obj, best_by_enumeration(), 1e-9);
  EXPECT_EQ(heu_level(w), 2);
  // The first neighbourhood holds the optimum; its exclusion row leaves the root nothing
  // better, which proves the incumbent optimal.
  EXPECT_EQ(finished, 1);
  if (row < 0) {
    EXPECT_LE(r, 1);  // no row held: at most the fixings found
  }
  for (int i = 0; i < c.ipdata.nIntCols; ++i) {
    const int j = c.ipdata.intCols[i];
    EXPECT_EQ(w.m->padL[j], c.ipdata.intLower[i]) << j;
    EXPECT_EQ(w.m->padU[j], c.ipdata.intUpper[i]) << j;
  }
}

// A held exclusion row of 10 fixings: two levels explored completely move it from
// distance 1 to distance 3, its sense put back; a row of 9, or one only in the pool, is
// left alone.
TEST(MipFixingSearch, DistanceLevelsOfAHeldRow) {
  struct Case {
    int nnz;
    bool active;
    int levels;
  };
  for (const Case cs : {Case{10, true, 2}, Case{9, true, 0}, Case{10, false, 0}}) {
    MipWork w;
    knapsack_root(w);
    BnbContext &c = *w.ctx;
    std::vector<HeuColumnCode> list = ranked_list(c);
    std::vector<int> lo(c.ipdata.intLower, c.ipdata.intLower + 12), up(c.ipdata.intUpper, c.ipdata.intUpper + 12);
    std::vector<int> idx(12);
    std::vector<double> coef(12);
    double rhs = 0;
    int nnz = 0;
    heu_build_exclusion_row(&c, cs.nnz, list.data(), lo.data(), up.data(), &rhs, &nnz, coef.data(), idx.data());
    int cuts = 0, err = 0, finished = 0, fixes = 0, row = -1;
    ASSERT_EQ(heu_add_exclusion_row(&c, 10, &cuts, nnz, idx.data(), coef.data(), rhs, &err, &finished, 0, 0, &fixes,
                                    &row, 0, 0),
              2);
    ASSERT_GE(row, 0);
    if (!cs.active) {
      ASSERT_EQ(pool_deactivate_cuts(w.m, 1, &row), 0);
    }
    int state = -1;
    pool_peek_cut(w.m, row, &state, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(state, cs.active ? 1 : 0);
    const int lps = c.lp_count, h = heu_level(w);
    int sbDonum = -1;
    KXgetModelIntParameter(w.m, KX_IPARAM_MIP_STRONGBRANCHDONUM, &sbDonum);
    int status = -1;
    EXPECT_EQ(heu_exclusion_row_levels(&c, row, 60.0, &status, nullptr), 0) << cs.nnz;
    EXPECT_EQ(status, cs.levels) << cs.nnz;
    miptest::PoolRow after = miptest::read_pool_rows(w.m)[static_cast<size_t>(row)];
    EXPECT_EQ(after.sense, 'G');
    EXPECT_EQ(after.rhs, rhs + cs.levels);
    // The budget may leave the level raised; the other overrides are put back.
    EXPECT_GE(heu_level(w), h);
    int donum = -1;
    KXgetModelIntParameter(w.m, KX_IPARAM_MIP_STRONGBRANCHDONUM, &donum);
    EXPECT_EQ(donum, sbDonum);
    if (cs.levels == 0) {
      EXPECT_EQ(c.lp_count, lps);
    }
    // The row's distance: with x0..x3 at 1, changing two of the fixed poor items
    // violates it after two levels, three satisfy it.
    std::vector<double> pt = {1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(miptest::pool_row_violation(after, pt) > 0, cs.levels == 2) << cs.nnz;
    pt[8] = 1;
    EXPECT_LE(miptest::pool_row_violation(after, pt), 0.0) << cs.nnz;
  }
}

// A knapsack whose optimum (17: x0 = x3 = 1) needs x3, which the relaxation leaves at 0
// with the largest rate after the poor items: the search settles the neighbourhoods of
// its prefixes and cuts them off, and every row it leaves in the pool keeps the optimum.
namespace {

const std::vector<double> kValue7 = {10.5, 5.4, 5, 6.5, 1, 1, 1}, kWeight7 = {6, 3, 3, 5, 5, 5, 5};

// The relaxation of that knapsack at heuristic level 0 and its ranked list, by the rates
// against the dual 5/3 of the capacity row.
std::vector<HeuColumnCode> seven_item_root(MipWork &w) {
  std::vector<HeuColumnCode> list;
  EXPECT_EQ(w.load(knapsack(kValue7, kWeight7, 11), std::string(7, 'B')), 0);
  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0);
  w.run_loaded_root();
  BnbContext &c = *w.ctx;
  EXPECT_NEAR(c.node_lp.x[2], 2.0 / 3.0, 1e-9);
  const auto rate = [](int j) {
    return static_cast<float>(5.0 / 3.0 * kWeight7[static_cast<size_t>(j)] - kValue7[static_cast<size_t>(j)]);
  };
  for (int j : {4, 5, 6, 3}) {
    c.up_score[j] = rate(j);
    list.push_back(HeuColumnCode::atLower(j));
  }
  for (int j : {0, 1}) {
    c.down_score[j] = rate(j);
    list.push_back(HeuColumnCode::atUpper(j));
  }
  return list;
}

}  // namespace

TEST(MipFixingSearch, ExclusionRowsKeepEveryBetterPoint) {
  MipWork w;
  std::vector<HeuColumnCode> list = seven_item_root(w);
  BnbContext &c = *w.ctx;
  std::vector<double> x(c.node_lp.x, c.node_lp.x + 7), coef(7);
  std::vector<int> idx(7);
  int cuts = 0, row = -1, err = 0, finished = -1, binaryDone = 0, fixingDone = 0;
  int count = static_cast<int>(list.size());
  const int r = heu_fixing_search(&c, &cuts, 100, &count, list.data(), &row, &err, &finished, x.data(), idx.data(),
                                  coef.data(), 1, 0, 10.0, 0.0, 1e-4, std::fabs(mip_best_bound(&c)), 0.0, 0, 0, 1, 4,
                                  &binaryDone, &fixingDone, 0.75);
  EXPECT_EQ(err, 0);
  EXPECT_GE(r, 0);
  ASSERT_EQ(c.bnb_status, 3);
  // The first round fixes all six entries (best point 15.9: x0 = x1 = 1); the release
  // stops at x3, whose rate is large against the last one released, and the smaller
  // neighbourhood with x3 still at 0 holds nothing better.
  EXPECT_NEAR(c.incumbent_obj, 15.9, 1e-9);
  EXPECT_EQ(finished, 0);
  for (int q = 0; q < count; ++q) {
    const int i = c.ipdata.colToInt[list[static_cast<size_t>(q)].column()];
    EXPECT_LT(c.ipdata.intLower[i], c.ipdata.intUpper[i]);  // fixed columns left the list
  }
  for (int i = 0; i < c.ipdata.nIntCols; ++i) {
    const int j = c.ipdata.intCols[i];
    EXPECT_EQ(w.m->padL[j], c.ipdata.intLower[i]) << j;
    EXPECT_EQ(w.m->padU[j], c.ipdata.intUpper[i]) << j;
  }
  // The optimum is better than the incumbent: no row and no bound left behind may cut it
  // off.
  const std::vector<double> optimum = {1, 0, 0, 1, 0, 0, 0};
  const std::vector<miptest::PoolRow> rows = miptest::read_pool_rows(w.m);
  for (const miptest::PoolRow &pr : rows) EXPECT_LE(miptest::pool_row_violation(pr, optimum), 1e-9);
  for (int i = 0; i < c.ipdata.nIntCols; ++i) {
    const int j = c.ipdata.intCols[i];
    EXPECT_LE(c.ipdata.intLower[i], optimum[static_cast<size_t>(j)]) << j;
    EXPECT_GE(c.ipdata.intUpper[i], optimum[static_cast<size_t>(j)]) << j;
  }
}

namespace {

// Progress callback: the heuristic levels the model holds when the search and its nested
// searches poll, each noted when it differs from the last one noted.
int note_level(KXmodel m, int, void *data) {
  auto *seen = static_cast<std::vector<int> *>(data);
  int h = -1;
  if (KXgetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, &h) == 0 && (seen->empty() || seen->back() != h))
    seen->push_back(h);
  return 0;
}

}  // namespace

// The budget raises the heuristic level for the nested search of a round while the level
// it finds is at most 3, and the raise stands for the later rounds: on the knapsack above
// (two rounds) the second nested search runs one level above the first.  The level of the
// call is put back when the search ends.
TEST(MipFixingSearch, RaisedLevelStandsForTheLaterRounds) {
  struct Case {
    int level;
    std::vector<int> seen;
  };
  const std::vector<Case> cases = {{0, {1, 2, 0}}, {2, {3, 4, 2}}, {4, {4}}};
  for (const Case &cs : cases) {
    MipWork w;
    std::vector<HeuColumnCode> list = seven_item_root(w);
    BnbContext &c = *w.ctx;
    KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, cs.level);
    std::vector<double> x(c.node_lp.x, c.node_lp.x + 7), coef(7);
    std::vector<int> idx(7), seen;
    int cuts = 0, row = -1, err = 0, finished = -1, binaryDone = 0, fixingDone = 0;
    int count = static_cast<int>(list.size());
    ASSERT_EQ(KXsetCallback(w.m, note_level, &seen), 0);
    const int r = heu_fixing_search(&c, &cuts, 100, &count, list.data(), &row, &err, &finished, x.data(),
                                    idx.data(), coef.data(), 1, 0, 10.0, 0.0, 1e-4, std::fabs(mip_best_bound(&c)),
                                    0.0, 0, 0, 1, 4, &binaryDone, &fixingDone, 0.75);
    ASSERT_EQ(KXsetCallback(w.m, nullptr, nullptr), 0);
    EXPECT_EQ(err, 0) << cs.level;
    EXPECT_GE(r, 0) << cs.level;
    EXPECT_NEAR(c.incumbent_obj, 15.9, 1e-9) << cs.level;  // the same search at every level
    EXPECT_EQ(seen, cs.seen) << cs.level;
    EXPECT_EQ(heu_level(w), cs.level);
  }
}
