// The aggregating separator on a tableau row (an equation of its own over columns and
// slacks): a hand row whose continuous column another model row eliminates, alone and
// through the mixed-integer Gomory pass, and a seeded family of small mixed models whose
// every cut (the separator's own and the pass's) is checked at every integer point with
// every vertex of its continuous polygon.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/gomory.h"
#include "mip/sep/migc.h"
#include "mip/sep/row_sep.h"
#include "unit_mip_row_root.h"
#include "unit_mip_support.h"

namespace {

using rowroot::Candidate;
using rowroot::Lcg;
using rowroot::Pass;
using rowroot::Root;

// The working model's LP point (the separators read its slacks beside it).
std::vector<double> lp_point(Root &r) {
  std::vector<double> x(static_cast<size_t>(r.t.ctx->lpdata.nCols), 0.0);
  EXPECT_EQ(0, KXgetPrimalSolution(r.t.ctx->work_model, x.data()));
  return x;
}

// A cut over columns: sense (+1 '<=', -1 '>='), dense coefficients, right-hand side.
struct DenseCut {
  int sense = 0;
  double rhs = 0.0;
  std::vector<double> c;
};

// The candidate's cut with its slack terms replaced by their rows, as the pass cleans it.
DenseCut over_columns(Root &r, const CutCandidate &cand, const double *x) {
  BnbContext *ctx = r.t.ctx;
  const int n = ctx->lpdata.nCols;
  std::vector<int> cols(cand.indices, cand.indices + cand.nnz);
  std::vector<double> vals(cand.values, cand.values + cand.nnz);
  cols.resize(static_cast<size_t>(std::max(cand.nnz, n)) + 1);
  vals.resize(cols.size());
  int len = cand.nnz;
  double rhs = cand.rhs;
  flow_substitute_slack_terms(ctx, &r.work, &rhs, &len, cols.data(), vals.data(), nullptr, nullptr, nullptr,
                              cand.sense, x);
  DenseCut d;
  d.sense = cand.sense;
  d.rhs = rhs;
  d.c.assign(static_cast<size_t>(n), 0.0);
  for (int k = 0; k < len; ++k) {
    EXPECT_LT(cols[k], n);
    if (cols[k] < n) d.c[static_cast<size_t>(cols[k])] += vals[k];
  }
  return d;
}

constexpr int kMask = 0x4000 | 0x100 | 4;

}  // namespace

// Rows x1 + w <= 1.25 and x0 - 2w = 0 (x0, x1 integer in [0, 3], w continuous in
// [0, 10], not integral); the root point is (2.5, 0, 1.25).  The tableau row x0 - 2w = 0
// of the basic x0 gives no cut of its own; eliminating w through the tight first row
// leaves x0 + 2x1 + 2s = 2.5, whose rounding gives x0 + 2x1 <= 2 over the model (the
// cut may carry w in place of x0 / 2), which cuts the point off by 0.5.  Through the
// pass the cut reaches the pool.
TEST(UnitMipMigcAggregation, HandRowLosesItsContinuousColumn) {
  Root r("IIC", {3, 3, 10}, {{0, 1, 1}, {1, 0, -2}}, "LE", {1.25, 0});
  BnbContext *ctx = r.t.ctx;
  const int n = ctx->lpdata.nCols;
  const std::vector<double> x = lp_point(r);
  ASSERT_NEAR(2.5, x[0], 1e-9);
  ASSERT_NEAR(0.0, x[1], 1e-9);
  ASSERT_NEAR(1.25, x[2], 1e-9);
  const std::vector<int> idx = {0, 2};
  const std::vector<double> a = {1, -2};
  Candidate cand;
  ASSERT_EQ(1, flow_aggregated_row_cut(ctx, &r.work, 1, 2, idx.data(), a.data(), 0.0, x.data(), 0.1, kMask, 100,
                                       &cand.c));
  ASSERT_NE(0, cand.c.sense);
  DenseCut d = over_columns(r, cand.c, x.data());
  // Over the model x0 = 2w, so w folds into x0; in '<=' form the cut is x0 + 2x1 <= 2.
  const auto folded = [](int sense, double rhs, std::vector<double> c) {
    std::vector<double> f = {sense * (c[0] + c[2] / 2.0), sense * c[1], sense * rhs};
    EXPECT_GT(f[0], 0.0);
    return std::vector<double>{f[1] / f[0], f[2] / f[0]};
  };
  const std::vector<double> f = folded(d.sense, d.rhs, d.c);
  EXPECT_NEAR(2.0, f[0], 1e-9);
  EXPECT_NEAR(2.0, f[1], 1e-9);
  EXPECT_NEAR(0.0, d.c[n - 1], 1e-9);
  EXPECT_GT(cand.c.violation, 0.1);
  for (int k = 0; k < ctx->lpdata.nRows; ++k) EXPECT_EQ(0, r.work.rowUsed[k]) << "row marks released";

  // A cut the candidate holds stays unless a better one comes.
  const double heldRhs = cand.c.rhs;
  const int heldNnz = cand.c.nnz;
  cand.c.violation = 1e3;
  EXPECT_EQ(1, flow_aggregated_row_cut(ctx, &r.work, 1, 2, idx.data(), a.data(), 0.0, x.data(), 0.1, kMask, 100,
                                       &cand.c));
  EXPECT_EQ(1e3, cand.c.violation);
  EXPECT_EQ(heldRhs, cand.c.rhs);
  EXPECT_EQ(heldNnz, cand.c.nnz);
  // A row without continuous columns has nothing to aggregate: no cut, sense 0.
  Candidate none;
  const std::vector<double> b = {1, 2};
  const std::vector<int> both = {0, 1};
  EXPECT_EQ(0, flow_aggregated_row_cut(ctx, &r.work, 1, 2, both.data(), b.data(), 3.0, x.data(), 0.1, kMask, 100,
                                       &none.c));
  EXPECT_EQ(0, none.c.sense);

  // The pass on the same row adds the cut.
  const int before = cut_pool_count(ctx);
  Pass p(r, x, {0}, 0, kMask);
  EXPECT_EQ(1, p.run(idx, a, 0.0));
  ASSERT_EQ(before + 1, cut_pool_count(ctx));
  char sense = 0;
  int nnz = 0;
  const int *pi = nullptr;
  const double *pv = nullptr;
  double rhs = 0.0;
  pool_peek_cut(ctx->work_model, before, nullptr, &sense, nullptr, &nnz, &pi, &pv, &rhs);
  std::vector<double> dense(static_cast<size_t>(n), 0.0);
  for (int k = 0; k < nnz; ++k) dense[static_cast<size_t>(pi[k])] = pv[k];
  const std::vector<double> fp = folded(sense == 'L' ? 1 : -1, rhs, dense);
  EXPECT_NEAR(2.0, fp[0], 1e-9);
  EXPECT_NEAR(2.0, fp[1], 1e-9);
}

// Seeded models over three integer columns in [0, 3] and two continuous ones in [0, 10],
// three rows with small coefficients (the origin feasible).  The tableau rows are
// combinations of the rows tight at the root point, slacks included.  Every cut of the
// separator and every cut the pass adds holds at every point of the model: each integer
// point with each vertex of its continuous polygon.
TEST(UnitMipMigcAggregation, CutsHoldAtEveryPointOfTheModel) {
  Lcg rnd{7717u};
  int sepCuts = 0, passCuts = 0, withSlacks = 0;
  for (int seed = 0; seed < 300; ++seed) {
    std::vector<std::vector<double>> A(3, std::vector<double>(5, 0.0));
    std::string senses;
    std::vector<double> b(3);
    for (int q = 0; q < 3; ++q) {
      for (int c = 0; c < 5; ++c) A[q][c] = rnd(0, 2) == 0 ? 0.0 : rnd(-3, 3) + (c >= 3 && rnd(0, 3) == 0 ? 0.5 : 0.0);
      senses += "LLGE"[rnd(0, 3)];
      b[q] = senses[q] == 'L' ? rnd(0, 8) + 0.5 * rnd(0, 1) : senses[q] == 'G' ? -rnd(0, 4) - 0.5 * rnd(0, 1) : 0.0;
    }
    Root r("IIICC", {3, 3, 3, 10, 10}, A, senses, b);
    BnbContext *ctx = r.t.ctx;
    const int n = ctx->lpdata.nCols;
    const std::vector<double> x = lp_point(r);
    // The tight rows at the root point.
    std::vector<int> tight;
    for (int q = 0; q < 3; ++q) {
      double act = 0.0;
      for (int c = 0; c < 5; ++c) act += A[q][c] * x[c];
      if (std::fabs(act - b[q]) < 1e-9) tight.push_back(q);
    }
    if (tight.empty()) continue;
    std::vector<double> lam(3, 0.0);
    for (int q : tight) lam[q] = 0.5 * rnd(-3, 3);
    std::vector<int> idx;
    std::vector<double> coef;
    double rhs = 0.0;
    for (int c = 0; c < 5; ++c) {
      double v = 0.0;
      for (int q = 0; q < 3; ++q) v += lam[q] * A[q][c];
      if (v != 0.0) idx.push_back(c), coef.push_back(v);
    }
    bool slack = false;
    for (int q = 0; q < 3; ++q) {
      rhs += lam[q] * b[q];
      if (lam[q] != 0.0 && senses[q] != 'E') idx.push_back(n + q), coef.push_back(lam[q]), slack = true;
    }
    if (coef.empty()) continue;
    std::vector<DenseCut> cuts;
    for (int dir : {1, -1}) {
      Candidate cand;
      if (flow_aggregated_row_cut(ctx, &r.work, dir, static_cast<int>(idx.size()), idx.data(), coef.data(), rhs,
                                  x.data(), 0.1, kMask, 100, &cand.c)) {
        cuts.push_back(over_columns(r, cand.c, x.data()));
        ++sepCuts;
        if (slack) ++withSlacks;
      }
    }
    // The pass on the row, with a basic column of coefficient 1 when there is one.
    int j = -1;
    for (size_t k = 0; k < idx.size(); ++k)
      if (idx[k] < 5 && coef[k] == 1.0) j = idx[k];
    const int poolBefore = cut_pool_count(ctx);
    Pass p(r, x, j >= 0 ? std::vector<int>{j} : std::vector<int>{}, j, kMask);
    (void)p.run(idx, coef, rhs);
    const std::vector<miptest::PoolRow> pool = miptest::read_pool_rows(ctx->work_model);
    for (size_t k = static_cast<size_t>(poolBefore); k < pool.size(); ++k) {
      DenseCut d;
      d.sense = pool[k].sense == 'L' ? 1 : -1;
      d.rhs = pool[k].rhs;
      d.c.assign(static_cast<size_t>(n), 0.0);
      for (size_t q = 0; q < pool[k].idx.size(); ++q) d.c[static_cast<size_t>(pool[k].idx[q])] += pool[k].val[q];
      cuts.push_back(d);
      ++passCuts;
    }
    // Every integer point (the extra column of the root fixture is 0 at integer
    // points) with the vertices of the continuous polygon.
    for (const DenseCut &d : cuts) {
      for (int p3 = 0; p3 < 64; ++p3) {
        const double v[3] = {double(p3 & 3), double(p3 >> 2 & 3), double(p3 >> 4)};
        // Lines alpha w0 + beta w1 = gamma: the four bounds and the three rows.
        std::vector<std::array<double, 3>> lines = {{1, 0, 0}, {1, 0, 10}, {0, 1, 0}, {0, 1, 10}};
        std::vector<double> rest(3);
        for (int q = 0; q < 3; ++q) {
          rest[q] = b[q] - A[q][0] * v[0] - A[q][1] * v[1] - A[q][2] * v[2];
          lines.push_back({A[q][3], A[q][4], rest[q]});
        }
        for (size_t s = 0; s < lines.size(); ++s)
          for (size_t t = s + 1; t < lines.size(); ++t) {
            const auto &L1 = lines[s], &L2 = lines[t];
            const double det = L1[0] * L2[1] - L1[1] * L2[0];
            if (std::fabs(det) < 1e-12) continue;
            const double w0 = (L1[2] * L2[1] - L1[1] * L2[2]) / det, w1 = (L1[0] * L2[2] - L1[2] * L2[0]) / det;
            const double eps = 1e-9;
            if (w0 < -eps || w0 > 10 + eps || w1 < -eps || w1 > 10 + eps) continue;
            bool feasible = true;
            for (int q = 0; q < 3 && feasible; ++q) {
              const double act = A[q][3] * w0 + A[q][4] * w1;
              feasible = senses[q] == 'L' ? act <= rest[q] + eps
                                          : senses[q] == 'G' ? act >= rest[q] - eps : std::fabs(act - rest[q]) <= eps;
            }
            if (!feasible) continue;
            const double lhs = d.c[0] * v[0] + d.c[1] * v[1] + d.c[2] * v[2] + d.c[3] * w0 + d.c[4] * w1;
            const bool ok = d.sense > 0 ? lhs <= d.rhs + 1e-6 * (1 + std::fabs(d.rhs))
                                        : lhs >= d.rhs - 1e-6 * (1 + std::fabs(d.rhs));
            ASSERT_TRUE(ok) << "seed " << seed << " point " << v[0] << " " << v[1] << " " << v[2] << " " << w0
                            << " " << w1 << " lhs " << lhs << " rhs " << d.rhs;
          }
      }
    }
  }
  EXPECT_GT(sepCuts, 20);
  EXPECT_GT(withSlacks, 10);
  EXPECT_GT(passCuts, 10);
}

// A tableau row carries a slack term per row it combines, so it can be far longer than
// the model has columns.  The flow family's row buffers, made for the column count by a
// short row, grow for such a row (they were renewed by the size of their range area and
// overran their cut buffer), and TabRowBuffers refuses a row longer than it was made for.
// Here 19 columns and 25 rows x0 + x1 <= 1.5, combined with their slacks: 44 entries.
TEST(UnitMipMigcAggregation, RowLongerThanTheColumnsPlusMargin) {
  const int cols = 19, rows = 25;
  std::vector<double> row0(cols, 0.0);
  row0[0] = row0[1] = 1.0;
  Root r(std::string(cols, 'I'), std::vector<double>(cols, 3.0), std::vector<std::vector<double>>(rows, row0),
         std::string(rows, 'L'), std::vector<double>(rows, 1.5));
  BnbContext *ctx = r.t.ctx;
  const int n = ctx->lpdata.nCols;
  std::vector<double> x = lp_point(r);
  std::vector<int> idx;
  std::vector<double> a;
  for (int j = 0; j < cols; ++j) idx.push_back(j), a.push_back(j < 2 ? 1.0 * rows : 0.5);
  for (int q = 0; q < rows; ++q) idx.push_back(n + q), a.push_back(1.0);
  const int len = static_cast<int>(idx.size());
  ASSERT_GT(len, n + 16);
  ASSERT_LE(2 * len + 16, 4 * (n + 1) + 32);
  Candidate cand;
  (void)flowsep::separate_base_row(ctx, &r.work, &cand.c, 1, 2, idx.data(), a.data(), 1.5, x.data(), kMask, 0.01, 0,
                                   -1, 8);
  for (int dir : {1, -1}) {
    (void)flowsep::separate_base_row(ctx, &r.work, &cand.c, dir, len, idx.data(), a.data(), 1.5 * rows, x.data(),
                                     kMask, 0.01, 0, -1, 8);
    EXPECT_GE(ctx->flow_scratch.rowBuffers.front().cut.size(), static_cast<size_t>(len) + 16);
  }
  TabRowBuffers small(len - 1);
  Candidate none;
  std::vector<double> coefs = a;
  EXPECT_EQ(0, small.separate(1, coefs.data(), x.data(), nullptr, 1.5 * rows, len, idx.data(), kMask, 0.01, 1e-6, n,
                              ctx, &none.c, 1, 1, -1, &r.work, 1));
  EXPECT_EQ(0, none.c.sense);
}
