// Enumeration of small integer sets and its free columns on a set-up context: local-mode
// optima against brute force, the set-up refusals, stop-at-first, the time limit, and the
// completion of free columns.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

struct Activities {
  std::vector<int> minC, maxC, tot;
  std::vector<double> minR, maxR;
  explicit Activities(const BbLpData &d)
      : minC(d.minCount), maxC(d.maxCount), tot(d.termCount), minR(d.minResidual), maxR(d.maxResidual) {}
  void expect_same(const BbLpData &d) const {
    EXPECT_EQ(minC, d.minCount);
    EXPECT_EQ(maxC, d.maxCount);
    EXPECT_EQ(tot, d.termCount);
    ASSERT_EQ(minR.size(), d.minResidual.size());
    for (size_t i = 0; i < minR.size(); ++i) {
      EXPECT_NEAR(minR[i], d.minResidual[i], 1e-9);
      EXPECT_NEAR(maxR[i], d.maxResidual[i], 1e-9);
    }
  }
};

struct EnumRun {
  int rc = -1, exhausted = -1, found = -1;
  double obj = 0.0;
  std::vector<double> x;
};

// Sets up the context with its row activities and row-wise matrix.
bool prepare(MipWork &t, const kxtest::DenseLp &lp, const std::string &types) {
  if (t.load(lp, types) != 0 || t.setup() != 0) return false;
  if (t.ctx->lpdata.rowMatrix.empty() && mip_rebuild_row_matrix(t.ctx) != 0) return false;
  miptest::recompute_activities(*t.ctx);
  return !::testing::Test::HasFatalFailure();
}

EnumRun run_local(BnbContext *ctx, int stopAtFirst = 0) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ctx->ipdata.nIntCols;
  std::vector<int> ints(3 * n + m + 2 * nInt + 8);
  std::vector<double> reals(2 * n + 2 * m + 2 * nInt + 8);
  EnumRun r;
  r.x.assign(n, -7.0);
  r.obj = 12345.0;
  r.rc = dec_enumerate_ints(ctx, nullptr, nullptr, &r.exhausted, ints.data(), reals.data(),
                            static_cast<int>(ints.size()), static_cast<int>(reals.size()), stopAtFirst, 1,
                            &r.found, nullptr, &r.obj, r.x.data());
  return r;
}


}  // namespace

// Range-one integer columns (binaries and columns in [L, L + 1]) with 'L', 'G' and 'E'
// rows, both senses: the kept point is the brute-force optimum and the activities are
// those of the entry.
TEST(DecompEnum, LocalModeMatchesBruteForce) {
  std::mt19937 gen(56);
  int feasibleRuns = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 2 + static_cast<int>(gen() % 9), m = 1 + static_cast<int>(gen() % 4);
    kxtest::DenseLp lp;
    lp.sense = trial % 2 ? KX_MAX : KX_MIN;
    for (int j = 0; j < n; ++j) {
      lp.c.push_back(static_cast<double>(static_cast<int>(gen() % 13) - 6));
      const double L = gen() % 4 == 0 ? -1.0 : 0.0;
      lp.l.push_back(L);
      lp.u.push_back(L + 1.0);
    }
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n);
      double sum = 0.0;
      for (int j = 0; j < n; ++j) {
        row[j] = gen() % 3 == 0 ? 0.0 : static_cast<double>(static_cast<int>(gen() % 9) - 3);
        sum += std::fabs(row[j]);
      }
      const int kind = static_cast<int>(gen() % 7);
      lp.types.push_back(kind < 3 ? 'L' : kind < 6 ? 'G' : 'E');
      lp.b.push_back(std::floor(sum * (kind < 3 ? 0.4 : kind < 6 ? -0.1 : 0.0)));
      lp.a.push_back(row);
    }
    MipWork t;
    ASSERT_TRUE(prepare(t, lp, std::string(n, 'I'))) << trial;
    const Activities before(t.ctx->lpdata);
    bool feas = false;
    const double ref = kxtest::brute_force_int(lp, &feas);
    const EnumRun r = run_local(t.ctx);
    ASSERT_EQ(r.rc, 0) << trial;
    before.expect_same(t.ctx->lpdata);
    EXPECT_EQ(r.found, feas ? 1 : 0) << trial;
    if (!feas) {
      EXPECT_EQ(r.exhausted, 0) << trial;
      EXPECT_EQ(r.x[0], -7.0) << trial;  // bestPoint untouched
      continue;
    }
    ++feasibleRuns;
    EXPECT_EQ(r.exhausted, 1) << trial;
    EXPECT_NEAR(r.obj, ref, 1e-9) << trial;
    double obj = 0.0;
    for (int j = 0; j < n; ++j) obj += lp.c[j] * r.x[j];
    EXPECT_NEAR(obj, r.obj, 1e-9) << trial;
  }
  EXPECT_GT(feasibleRuns, 20);
}

// Set-up outcomes: nothing to enumerate, one all-redundant column, stop at the first point.
TEST(DecompEnum, SetUpCases) {
  {  // every column fixed: nothing is enumerated
    MipWork t;
    ASSERT_TRUE(prepare(t, miptest::rows({{1, 1}}, "L", {3}, {1, 1}, {1, 0}, {1, 0}), "II"));
    const EnumRun r = run_local(t.ctx);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.exhausted, 0);
    EXPECT_EQ(r.found, 0);
  }
  {  // one column whose only row stays slack: one leaf, at the lower value (c = 0)
    MipWork t;
    ASSERT_TRUE(prepare(t, miptest::rows({{1}}, "L", {5}, {0}, {0}, {1}), "I"));
    const EnumRun r = run_local(t.ctx);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.exhausted, 1);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.x[0], 0.0);
  }
  {  // stop at the first point: a point, but not exhausted
    MipWork t;
    ASSERT_TRUE(prepare(t, miptest::rows({{1, 1, 1}}, "G", {1}, {3, 2, 1}, {0, 0, 0}, {1, 1, 1}), "III"));
    const Activities before(t.ctx->lpdata);
    const EnumRun r = run_local(t.ctx, 1);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.exhausted, 0);
    EXPECT_EQ(r.found, 1);
    before.expect_same(t.ctx->lpdata);
  }
}

// A time limit met during the search returns 2017 with the activities as on entry: an
// equality no binary point meets keeps the search going through every combination.
TEST(DecompEnum, TimeLimitRestoresTheActivities) {
  const int n = 18;
  std::vector<std::vector<double>> a(1, std::vector<double>(n, 1.0));
  MipWork t;
  ASSERT_TRUE(prepare(t, miptest::rows(a, "E", {8.5}, std::vector<double>(n, 1.0), std::vector<double>(n, 0.0),
                                       std::vector<double>(n, 1.0)),
                      std::string(n, 'I')));
  const Activities before(t.ctx->lpdata);
  t.ctx->has_time_limit = 1;
  t.ctx->time_limit = 1e-12;
  const EnumRun r = run_local(t.ctx);
  EXPECT_EQ(r.rc, KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(r.exhausted, 0);
  EXPECT_EQ(r.found, 0);
  before.expect_same(t.ctx->lpdata);
}

// Free columns: a chain of equalities is determined in chain order, the singleton last,
// and the enumeration completes them at every leaf; two columns sharing an inequality
// and nothing else are refused.
TEST(DecompEnumFree, ChainOfEqualitiesAndRefusal) {
  {
    // Columns b (binary), ya, yb, yc: b + yb = 1, yb + ya = 2, ya + yc <= 4, min b - yc.
    MipWork t;
    ASSERT_TRUE(prepare(t,
                        miptest::rows({{1, 0, 1, 0}, {0, 1, 1, 0}, {0, 1, 0, 1}}, "EEL", {1, 2, 4}, {1, 0, 0, -1},
                                      {0, -10, -10, -10}, {1, 10, 10, 10}),
                        "ICCC"));
    std::vector<int> list(4), rowCount(3);
    int count = -1;
    ASSERT_EQ(dec_enum_collect_free(t.ctx, &count, list.data(), rowCount.data()), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 3);
    const Activities before(t.ctx->lpdata);
    const EnumRun r = run_local(t.ctx);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(r.exhausted, 1);
    EXPECT_NEAR(r.obj, -3.0, 1e-9);
    EXPECT_NEAR(r.x[0], 0.0, 1e-9);
    EXPECT_NEAR(r.x[1], 1.0, 1e-9);
    EXPECT_NEAR(r.x[2], 1.0, 1e-9);
    EXPECT_NEAR(r.x[3], 3.0, 1e-9);
    before.expect_same(t.ctx->lpdata);
  }
  {
    // y1 + y2 <= 3 and y1 - y2 >= -5 with no equality: neither can be determined.
    MipWork t;
    ASSERT_TRUE(prepare(t, miptest::rows({{1, 1, 1}, {0, 1, -1}}, "LG", {3, -5}, {1, -1, -1}, {0, 0, 0}, {1, 4, 4}),
                        "ICC"));
    std::vector<int> list(3), rowCount(2);
    int count = -1;
    EXPECT_EQ(dec_enum_collect_free(t.ctx, &count, list.data(), rowCount.data()), 0);
    EXPECT_EQ(count, 0);
    const EnumRun r = run_local(t.ctx);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.found, 0);
  }
}

// An integer free column whose rows allow [lo, hi]: with lo = -2.3 and hi = -1.5 and a
// cost preferring small values it takes -2; with lo = -1.9 no integer fits.
TEST(DecompEnumFree, IntegerColumnBetweenRowLimits) {
  struct Case {
    double loRhs;  // 10 z >= loRhs
    int ok;
    double value;
  } cases[] = {{-23.0, 1, -2.0}, {-19.0, 0, 0.0}};
  for (const Case &k : cases) {
    MipWork t;
    ASSERT_TRUE(prepare(t, miptest::rows({{10, 0}, {10, 0}, {0, 1}}, "GLL", {k.loRhs, -15, 1}, {1, 1}, {-5, 0},
                                         {5, 1}),
                        "II"));
    std::vector<int> list(2), rowCount(3);
    int count = -1;
    ASSERT_EQ(dec_enum_collect_free(t.ctx, &count, list.data(), rowCount.data()), 1);
    ASSERT_EQ(count, 1);
    const Activities before(t.ctx->lpdata);
    std::vector<double> x(2, 0.0);
    double obj = 0.5;
    int computed = -1;
    const int ok = dec_enum_complete_free(t.ctx, x.data(), &obj, t.ctx->work_model->padB, nullptr, nullptr,
                                          list.data(), count, nullptr, &computed);
    EXPECT_EQ(ok, k.ok) << k.loRhs;
    EXPECT_EQ(computed, 0);
    if (k.ok) {
      EXPECT_EQ(x[0], k.value);
      EXPECT_NEAR(obj, 0.5 + k.value, 1e-12);
    }
    before.expect_same(t.ctx->lpdata);
  }
}
