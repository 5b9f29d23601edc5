// Cardinality cuts on small hand models: a cut is only added when it holds for every
// integer-feasible point and cuts off the relaxation point; a relaxation without such
// a set adds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/card_cuts.h"
#include "unit_mip_support.h"

namespace {

// Vertex cover of a cycle of n nodes: min sum x, x_i + x_{i+1} >= 1, binaries.  For odd
// n the relaxation gives n/2 (every x at 0.5) and the integer optimum is (n + 1) / 2.
kxtest::DenseLp cycle_cover(int n) {
  std::vector<std::vector<double>> a(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int i = 0; i < n; ++i) {
    a[static_cast<size_t>(i)][static_cast<size_t>(i)] = 1.0;
    a[static_cast<size_t>(i)][static_cast<size_t>((i + 1) % n)] = 1.0;
  }
  return miptest::rows(a, std::string(static_cast<size_t>(n), 'G'), std::vector<double>(static_cast<size_t>(n), 1.0),
                       std::vector<double>(static_cast<size_t>(n), 1.0), std::vector<double>(static_cast<size_t>(n), 0.0),
                       std::vector<double>(static_cast<size_t>(n), 1.0));
}

struct PoolCut {
  char sense = 0;
  int cls = 0;
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
  double lhs(const std::vector<double> &x) const {
    double s = 0.0;
    for (size_t p = 0; p < idx.size(); ++p) s += val[p] * x[static_cast<size_t>(idx[p])];
    return s;
  }
  bool holds(const std::vector<double> &x) const {
    const double l = lhs(x);
    return sense == 'G' ? l >= rhs - 1e-9 : sense == 'L' ? l <= rhs + 1e-9 : std::fabs(l - rhs) <= 1e-9;
  }
};

// The root as the MIP driver runs it, with the cut pool joining every relaxation solve.
void root(miptest::MipWork &t, const kxtest::DenseLp &lp, const std::string &types) {
  t.m->pLpOptions->nCutRowsInLp = 1;
  t.run_root(lp, types);
}

PoolCut read_cut(KXmodel m, int k) {
  PoolCut c;
  int state = 0, nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  pool_peek_cut(m, k, &state, &c.sense, &c.cls, &nnz, &idx, &val, &c.rhs);
  for (int p = 0; p < nnz; ++p)
    if (val[p] != 0.0) {
      c.idx.push_back(idx[p]);
      c.val.push_back(val[p]);
    }
  return c;
}

}  // namespace

TEST(MipCardCuts, OddCycleCoverGetsACutThatKeepsEveryCoverAndRaisesTheBound) {
  for (int n : {5, 7}) {
    SCOPED_TRACE(n);
    miptest::MipWork t;
    root(t, cycle_cover(n), std::string(static_cast<size_t>(n), 'B'));
    BnbContext *ctx = t.ctx;
    ASSERT_NEAR(ctx->node_lp.objective, 0.5 * n, 1e-7);
    const std::vector<double> lpPoint(ctx->node_lp.x, ctx->node_lp.x + n);
    int before = 0;
    pool_get_count(t.m, &before, nullptr);
    int counter = -1;
    ASSERT_EQ(sep_card_cuts(ctx, 1, 1, &counter, 0.0), 0);
    EXPECT_EQ(counter, 1);
    int after = 0;
    pool_get_count(t.m, &after, nullptr);
    ASSERT_EQ(after, before + 1);  // the probe rows are gone again
    const PoolCut cut = read_cut(t.m, after - 1);
    EXPECT_EQ(cut.cls, CUT_CLASS_CARD);
    EXPECT_FALSE(cut.holds(lpPoint));
    // Every cover (every integer-feasible point) satisfies the cut.
    for (int mask = 0; mask < (1 << n); ++mask) {
      std::vector<double> x(static_cast<size_t>(n));
      bool cover = true;
      for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = (mask >> i) & 1;
      for (int i = 0; i < n; ++i) cover = cover && x[static_cast<size_t>(i)] + x[static_cast<size_t>((i + 1) % n)] >= 1;
      if (cover) {
        EXPECT_TRUE(cut.holds(x)) << mask;
      }
    }
    // The relaxation with the cut reaches the integer optimum and no further.
    EXPECT_NEAR(ctx->node_lp.objective, 0.5 * (n + 1), 1e-7);
  }
}

TEST(MipCardCuts, IntegralOrUnsplittableRelaxationsAddNothing) {
  // An integral relaxation (x0 + x1 >= 1 with costs 1 and 2: x0 = 1) offers no set whose
  // values sum to a fraction; a single fractional binary offers fewer than two members.
  struct Case {
    kxtest::DenseLp lp;
    std::string types;
  };
  std::vector<Case> cases;
  cases.push_back({miptest::rows({{1, 1}}, "G", {1}, {1, 2}, {0, 0}, {1, 1}), "BB"});
  cases.push_back({miptest::rows({{2, 1}}, "G", {1}, {1, 3}, {0, 0}, {1, 1}), "BC"});
  for (const Case &c : cases) {
    SCOPED_TRACE(&c - cases.data());
    miptest::MipWork t;
    root(t, c.lp, c.types);
    int before = 0, after = 0, counter = -1;
    pool_get_count(t.m, &before, nullptr);
    EXPECT_EQ(sep_card_cuts(t.ctx, 1, 2, &counter, 0.0), -1);
    EXPECT_EQ(counter, 0);
    pool_get_count(t.m, &after, nullptr);
    EXPECT_EQ(after, before);
  }
}

TEST(MipCardCuts, OptimumOfTheCoverIsUnchangedWithTheCut) {
  // The 5-cycle cover solved with its cardinality cut added as a model row: 3 as before.
  miptest::MipWork t;
  root(t, cycle_cover(5), "BBBBB");
  int counter = 0;
  ASSERT_EQ(sep_card_cuts(t.ctx, 1, 1, &counter, 0.0), 0);
  int count = 0;
  pool_get_count(t.m, &count, nullptr);
  const PoolCut cut = read_cut(t.m, count - 1);
  int err = 0;
  KXmodel m = KXcreateModel(t.env, &err);
  ASSERT_EQ(kxtest::load(m, cycle_cover(5)), 0);
  ASSERT_EQ(KXloadVarType(m, "BBBBB"), 0);
  const int beg[] = {0, static_cast<int>(cut.idx.size())};
  const char sense[] = {cut.sense, 0};
  ASSERT_EQ(KXaddConstraints(m, 1, sense, nullptr, beg, cut.val.data(), cut.idx.data(), &cut.rhs), 0);
  ASSERT_EQ(KXsolveMIP(m, nullptr), 0);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, 3.0, 1e-9);
  KXdeleteModel(&m);
}
