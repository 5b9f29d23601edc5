// The enumeration heuristic's passes with a stand-in enumerator: which columns it fixes
// and releases, the "ENUM" row that cuts the enumerated subspace off, the cut limit, and
// the node bounds put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/enum_heur.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// What the stand-in enumerator saw: the columns fixed at their lower (-1) or upper (+1)
// value, 0 for open ones.
std::vector<int> g_seen;
int g_calls = 0;
int g_found = 1;

int record_fixings(BnbContext *ctx, const double *, int *found) {
  ++g_calls;
  const BbIpData &ip = ctx->ipdata;
  g_seen.assign(static_cast<size_t>(ctx->lpdata.nCols), 0);
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (ip.intLower[k] == ip.intUpper[k]) g_seen[j] = ip.intLower[k] == 0 ? -1 : 1;
  }
  *found = g_found;
  return 0;
}

struct PoolRow {
  char sense = 0;
  int cls = 0;
  double rhs = 0;
  std::map<int, double> coefs;
};

PoolRow newest_row(KXmodel m) {
  int count = 0;
  pool_get_count(m, &count, nullptr);
  PoolRow r;
  if (count == 0) return r;
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  pool_peek_cut(m, count - 1, nullptr, &r.sense, &r.cls, &nnz, &idx, &val, &r.rhs);
  for (int p = 0; p < nnz; ++p) r.coefs[idx[p]] = val[p];
  return r;
}

// Six binaries in one loose row; the node point sets x at 1, 0, 1, 0, 0.5, 0.5.
void six_binaries(MipWork &w) {
  w.run_root(miptest::rows({{1, 1, 1, 1, 1, 1}}, "L", {10}, {1, 2, 3, 4, 5, 6}, std::vector<double>(6, 0),
                           std::vector<double>(6, 1)),
             "BBBBBB");
  const double x[] = {1, 0, 1, 0, 0.5, 0.5};
  std::copy(x, x + 6, w.ctx->node_lp.x);
  std::fill(w.ctx->node_lp.reduced_costs, w.ctx->node_lp.reduced_costs + 6, 0.0);
}

}  // namespace

// The row is the no-good row of the fixings left after the releases: a column fixed at
// its lower value is released only with class 4 or 22, one at its upper value only with
// class 3 or 21.
TEST(MipEnumHeur, EnumRowIsTheNoGoodOfTheKeptFixings) {
  struct Case {
    std::vector<short> classes;
    std::vector<int> seen;          // fixings the enumerator saw
    std::map<int, double> coefs;    // of the row
    double rhs;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0, 0}, {1, -1, 1, -1, 0, 0}, {{0, 1.0}, {1, -1.0}, {2, 1.0}, {3, -1.0}}, 1.0},
      {{0, 4, 0, 22, 0, 0}, {1, 0, 1, 0, 0, 0}, {{0, 1.0}, {2, 1.0}}, 1.0},
      // Releasing x2 (class 3, at its upper value) lowers the right-hand side.
      {{0, 0, 3, 0, 0, 0}, {1, -1, 0, -1, 0, 0}, {{0, 1.0}, {1, -1.0}, {3, -1.0}}, 0.0},
      // Releasing stops with one fixing left: -x1 <= -1.
      {{21, 0, 3, 4, 0, 0}, {0, -1, 0, 0, 0, 0}, {{1, -1.0}}, -1.0},
  };
  for (size_t t = 0; t < cases.size(); ++t) {
    MipWork w;
    six_binaries(w);
    BnbContext &c = *w.ctx;
    for (int j = 0; j < 6; ++j) c.lpdata.colClass[j] = cases[t].classes[j];
    const std::vector<int> lo(c.ipdata.intLower, c.ipdata.intLower + 6), up(c.ipdata.intUpper, c.ipdata.intUpper + 6);
    const int before = miptest::pool_size(w.m);
    int cuts = 0, err = -1, verdict = -1;
    g_calls = 0;
    g_found = 1;
    const int r = heu_enum_passes(&c, 10, &cuts, &err, &verdict, 0, record_fixings);
    EXPECT_EQ(g_calls, 1) << t;
    EXPECT_EQ(g_seen, cases[t].seen) << t;
    EXPECT_EQ(err, 0) << t;
    EXPECT_EQ(std::vector<int>(c.ipdata.intLower, c.ipdata.intLower + 6), lo) << t;
    EXPECT_EQ(std::vector<int>(c.ipdata.intUpper, c.ipdata.intUpper + 6), up) << t;
    EXPECT_EQ(r, 1) << t;
    EXPECT_EQ(cuts, 1) << t;
    ASSERT_EQ(miptest::pool_size(w.m), before + 1) << t;
    const PoolRow row = newest_row(w.m);
    EXPECT_EQ(row.sense, 'L') << t;
    EXPECT_EQ(row.cls, CUT_CLASS_CARD) << t;
    EXPECT_EQ(row.coefs, cases[t].coefs) << t;
    EXPECT_DOUBLE_EQ(row.rhs, cases[t].rhs) << t;
  }
}

// A cut limit of 0 still enumerates but adds no row; an enumeration that reports nothing
// adds none; 15 fractional two-valued columns stop the heuristic before it fixes anything.
TEST(MipEnumHeur, NoRowWithoutRoomPointsOrANearlyIntegralPoint) {
  for (int t = 0; t < 2; ++t) {
    MipWork w;
    six_binaries(w);
    int cuts = 0, err = 0, verdict = 0;
    g_calls = 0;
    g_found = t == 0 ? 1 : 0;
    const int before = miptest::pool_size(w.m);
    EXPECT_EQ(heu_enum_passes(w.ctx, t == 0 ? 0 : 10, &cuts, &err, &verdict, 0, record_fixings), 0) << t;
    EXPECT_EQ(g_calls, 1) << t;
    EXPECT_EQ(cuts, 0) << t;
    EXPECT_EQ(miptest::pool_size(w.m), before) << t;
  }
  MipWork w;
  const int n = 16;
  w.run_root(miptest::rows({std::vector<double>(n, 1.0)}, "L", {100}, std::vector<double>(n, 1.0),
                           std::vector<double>(n, 0), std::vector<double>(n, 1)),
             std::string(n, 'B'));
  std::fill(w.ctx->node_lp.x, w.ctx->node_lp.x + n, 0.5);
  w.ctx->node_lp.x[0] = 1.0;
  int cuts = 0, err = 0, verdict = 0;
  g_calls = 0;
  EXPECT_EQ(heu_enum_passes(w.ctx, 10, &cuts, &err, &verdict, 0, record_fixings), 0);
  EXPECT_EQ(g_calls, 0);
}

// Through the real enumerator: min cost over a knapsack, the node point fractional in
// three columns; the enumeration reaches the optimum of the subspace and cuts it off.
TEST(MipEnumHeur, RealEnumerationOffersTheSubspaceOptimum) {
  MipWork w;
  // max 5x0 + 4x1 + 3x2 + 2x3, 2x0 + 2x1 + 2x2 + x3 <= 4 (binaries): optimum 9 at
  // x0 = x1 = 1; the node point holds x3 at 1 and the others fractional.
  kxtest::DenseLp lp = miptest::rows({{2, 2, 2, 1}}, "L", {4}, {5, 4, 3, 2}, {0, 0, 0, 0}, {1, 1, 1, 1});
  lp.sense = KX_MAX;
  w.run_root(lp, "BBBB");
  BnbContext &c = *w.ctx;
  const double x[] = {0.75, 0.5, 0.25, 1.0};
  std::copy(x, x + 4, c.node_lp.x);
  int cuts = 0, err = 0, verdict = 0;
  (void)heu_enum(&c, 10, &cuts, &err, &verdict, 0);
  EXPECT_EQ(err, 0);
  ASSERT_NE(c.bnb_status, 0);
  // With x3 fixed at 1 the best is 5 + 2 = 7 (x0 = 1, x3 = 1, room 1 left).
  EXPECT_NEAR(c.incumbent_obj, 7.0, 1e-9);
}
