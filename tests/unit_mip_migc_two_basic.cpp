// The flow cut of the summed tableau row of a continuous column's two switching binaries:
// a hand row with its known cut, the rows the cut refuses, and a seeded family of rows
// combined from the model's rows (slacks included) whose every cut is checked at every
// vertex of the model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/migc.h"
#include "unit_mip_row_root.h"

namespace {

using rowroot::Candidate;
using rowroot::Lcg;
using rowroot::Root;

// Column 0 is switched on by the binaries 1 and 2 (both must be 1 for it to leave 0).
struct Partners {
  BnbContext *ctx;
  std::vector<int> l1, l2;
  int *saved1, *saved2;
  explicit Partners(BnbContext *c) : ctx(c), saved1(c->bin_link), saved2(c->root.binLink2) {
    const int n = c->lpdata.nCols;
    l1.assign(n, 0);
    l2.assign(n, 0);
    l1[0] = 2;
    l2[0] = -3;  // the sign only says that more links exist
    c->bin_link = l1.data();
    c->root.binLink2 = l2.data();
  }
  ~Partners() {
    ctx->bin_link = saved1;
    ctx->root.binLink2 = saved2;
  }
};

int run(Root &r, Candidate &cand, const std::vector<int> &idx, const std::vector<double> &a, double rhs,
        const std::vector<double> &x, int B = 1, int B2 = 2) {
  return migc_flow_cut_two_basic(r.t.ctx, &r.work, &cand.c, x.data(), static_cast<int>(idx.size()), idx.data(),
                                 a.data(), rhs, 0, B, B2);
}

}  // namespace

// x_p + x_q + 0.5 w - 0.25 x_j = 0.5 with x_j in [0, 4]: the cut
// x_j - 4 x_p - 4 x_q - 2 w <= -2; a right-hand side above 1, a partner with another
// coefficient, a basic pair that is not j's partners or a free column give none.
TEST(UnitMipMigcTwoBasic, HandRowAndRefusals) {
  Root r("CIII", {4, 1, 1, 1}, {{1, -4, 0, 0}, {1, 0, -4, 0}}, "LL", {0, 0});
  Partners links(r.t.ctx);
  const std::vector<int> idx = {0, 1, 2, 3};
  const std::vector<double> x = {1.0, 0.5, 0.5, 0.5};
  Candidate cand;
  ASSERT_EQ(1, run(r, cand, idx, {-0.25, 1, 1, 0.5}, 0.5, x));
  EXPECT_STREQ("FLOW", cand.c.tag);
  EXPECT_EQ(1, cand.c.sense);
  std::vector<double> dense(4, 0.0);
  for (int k = 0; k < cand.c.nnz; ++k) dense[cand.c.indices[k]] = cand.c.values[k];
  EXPECT_EQ((std::vector<double>{1, -4, -4, -2}), dense);
  EXPECT_NEAR(-2.0, cand.c.rhs, 1e-12);
  Candidate none;
  EXPECT_EQ(0, run(r, none, idx, {-0.25, 1, 1, 0.5}, 1.5, x));
  EXPECT_EQ(0, run(r, none, idx, {-0.25, 1, 0.9, 0.5}, 0.5, x));
  EXPECT_EQ(0, run(r, none, idx, {-0.25, 1, 1, 0.5}, 0.5, x, 1, 3));
  r.lb[3] = -1e30;
  EXPECT_EQ(0, run(r, none, idx, {-0.25, 1, 1, 0.5}, 0.5, x));
  r.lb[3] = 0.0;
  EXPECT_EQ(0, none.c.sense);
}

// Seeded models: x_j <= u x_p and x_j <= u x_q, and a third row over x_j, a binary, an
// integer in [0, 2] and a continuous column in [0, 3].  The row handed to the cut is
// -1/u times each link row plus a multiple of the third, slacks included, so that the
// partners carry coefficient 1.  Every cut holds at every vertex of the model.
TEST(UnitMipMigcTwoBasic, CutsHoldAtEveryVertex) {
  Lcg rnd{5150u};
  int cuts = 0, withSlack = 0;
  for (int seed = 0; seed < 400; ++seed) {
    const double u = rnd(1, 4);
    std::vector<double> a2 = {double(rnd(-3, 3)), 0.0, 0.0, double(rnd(-3, 3)), double(rnd(-2, 2)),
                              0.5 * rnd(-4, 4)};
    // The origin stays feasible, so that the root has a solution.
    const char s3 = "LGE"[rnd(0, 2)];
    const double b2 = s3 == 'L' ? rnd(0, 6) : s3 == 'G' ? rnd(-3, 0) : 0.0;
    const std::string senses = std::string("LL") + s3;
    const double lam2 = 0.5 * rnd(-2, 2);
    Root r("CIIIIC", {u, 1, 1, 1, 2, 3}, {{1, -u, 0, 0, 0, 0}, {1, 0, -u, 0, 0, 0}, a2}, senses, {0, 0, b2});
    Partners links(r.t.ctx);
    const int n = r.t.ctx->lpdata.nCols;
    const double lam[3] = {-1.0 / u, -1.0 / u, lam2};
    const std::vector<std::vector<double>> A = {{1, -u, 0, 0, 0, 0}, {1, 0, -u, 0, 0, 0}, a2};
    const double b[3] = {0, 0, b2};
    std::vector<int> idx;
    std::vector<double> coef;
    double rhs = 0.0;
    for (int c = 0; c < 6; ++c) {
      double v = 0.0;
      for (int q = 0; q < 3; ++q) v += lam[q] * A[q][c];
      if (v != 0.0) {
        idx.push_back(c);
        coef.push_back(v);
      }
    }
    for (int q = 0; q < 3; ++q) {
      rhs += lam[q] * b[q];
      if (lam[q] != 0.0) {
        idx.push_back(n + q);
        coef.push_back(lam[q]);
      }
    }
    std::vector<double> x(n, 0.0);
    const double ub[6] = {u, 1, 1, 1, 2, 3};
    for (int c = 0; c < 6; ++c) x[c] = rnd(0, 1) ? ub[c] * rnd(0, 4) / 4.0 : 0.0;
    Candidate cand;
    if (!migc_flow_cut_two_basic(r.t.ctx, &r.work, &cand.c, x.data(), static_cast<int>(idx.size()), idx.data(),
                                 coef.data(), rhs, 0, 1, 2))
      continue;
    ++cuts;
    if (lam2 != 0.0) ++withSlack;
    std::vector<double> w(n, 0.0);
    for (int k = 0; k < cand.c.nnz; ++k) {
      ASSERT_LT(cand.c.indices[k], n);
      w[cand.c.indices[k]] = cand.c.values[k];
    }
    // The lines of the continuous plane (x_j, y): bounds, the two links and the third row.
    for (int p = 0; p < 2 * 2 * 2 * 3; ++p) {
      const double v[4] = {double(p & 1), double(p >> 1 & 1), double(p >> 2 & 1), double(p >> 3)};
      // Each line: alpha x_j + beta y = gamma.
      std::vector<std::array<double, 3>> lines = {{1, 0, 0}, {1, 0, u}, {0, 1, 0}, {0, 1, 3}, {1, 0, u * v[0]},
                                                  {1, 0, u * v[1]}};
      lines.push_back({a2[0], a2[5], b2 - a2[3] * v[2] - a2[4] * v[3]});
      for (size_t s = 0; s < lines.size(); ++s)
        for (size_t t = s + 1; t < lines.size(); ++t) {
          const auto &L1 = lines[s], &L2 = lines[t];
          const double det = L1[0] * L2[1] - L1[1] * L2[0];
          if (std::fabs(det) < 1e-12) continue;
          const double xj = (L1[2] * L2[1] - L1[1] * L2[2]) / det, y = (L1[0] * L2[2] - L1[2] * L2[0]) / det;
          const double eps = 1e-9;
          if (xj < -eps || xj > u + eps || y < -eps || y > 3 + eps) continue;
          if (xj > u * v[0] + eps || xj > u * v[1] + eps) continue;
          const double act = a2[0] * xj + a2[3] * v[2] + a2[4] * v[3] + a2[5] * y;
          if ((s3 == 'L' && act > b2 + eps) || (s3 == 'G' && act < b2 - eps) || (s3 == 'E' && std::fabs(act - b2) > eps))
            continue;
          const double lhs = w[0] * xj + w[1] * v[0] + w[2] * v[1] + w[3] * v[2] + w[4] * v[3] + w[5] * y;
          ASSERT_LE(lhs, cand.c.rhs + 1e-7) << "seed " << seed << " point " << xj << " " << v[0] << " " << v[1]
                                            << " " << v[2] << " " << v[3] << " " << y;
        }
    }
  }
  EXPECT_GT(cuts, 60);
  EXPECT_GT(withSlack, 30);
}
