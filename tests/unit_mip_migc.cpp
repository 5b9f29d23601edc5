// The mixed-integer Gomory pass of an explicit tableau row and its pieces on small
// hand-made rows: the integer equation with a fractional right-hand side (root and
// below), the implication cut of a basic binary, the bound tightening of a row, the
// flow cut of a row with one lowering term, tiny-coefficient removal, and the
// complemented mixed-integer rounding cut of the row chain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cgraph.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/cofr.h"
#include "mip/sep/gomory.h"
#include "mip/sep/migc.h"
#include "mip/sep/sep_pending.h"
#include "model/solution.h"
#include "unit_mip_row_root.h"
#include "unit_mip_support.h"

namespace {

using rowroot::Candidate;
using rowroot::Lcg;
using rowroot::Pass;
using rowroot::Root;

}  // namespace

// x + 2y = 2.5 over integers, met by the LP point: at the root the integer program has
// no feasible point (infeasible without an incumbent, the incumbent optimal with one);
// below the root only the node is infeasible and nothing else changes.
TEST(UnitMipMigc, IntegerEquationWithFractionalRightHandSide) {
  struct Case {
    int depth, statusIn, statusOut, mipStatus;
  } cases[] = {{0, 0, 2, KX_STATUS_INFEASIBLE}, {0, 3, 4, KX_STATUS_OPTIMAL}, {1, 0, 0, -7}, {1, 3, 3, -7}};
  for (const Case &k : cases) {
    Root r("II", {3, 3}, {{1, 2}}, "L", {6});
    BnbContext *ctx = r.t.ctx;
    MipSolution *ms = ctx->work_model->pMipSolution;
    ASSERT_NE(nullptr, ms);
    ms->nMipStatus = -7;
    ctx->cut_node_depth = k.depth;
    ctx->bnb_status = k.statusIn;
    if (k.statusIn == 3) ctx->incumbent_obj = 4.0;
    // Both entries basic (the sum of two tableau rows), so the row goes straight to the
    // cut part.
    Pass p(r, {0.5, 1.0}, {0, 1}, 0);
    EXPECT_EQ(-1, p.run({0, 1}, {1, 2}, 2.5, 1)) << k.depth << " " << k.statusIn;
    EXPECT_EQ(k.statusOut, ctx->bnb_status);
    EXPECT_EQ(k.mipStatus, ms->nMipStatus);
    // An integral right-hand side gives nothing, whatever the coefficients.
    ctx->bnb_status = k.statusIn;
    Pass q(r, {0.0, 1.0}, {0, 1}, 0);
    EXPECT_EQ(0, q.run({0, 1}, {1, 2}, 2.0, 1));
    EXPECT_EQ(k.statusIn, ctx->bnb_status);
    ctx->cut_node_depth = 0;
  }
}

// A basic binary x0 in x0 + x1 + 0.5 w = 1: x0 = 0 forces x1 = 1, so the conflict graph
// gets the edge between the two complement literals and, as the point (0.3, 0.3, 0.8)
// violates it, the cut -x0 - x1 <= -1 goes to the pool.
TEST(UnitMipMigc, ImplicationCutOfABasicBinary) {
  Root r("IIC", {1, 1, 1}, {{1, 1, 0.5}}, "E", {1});
  BnbContext *ctx = r.t.ctx;
  const int n = ctx->lpdata.nCols;
  const int before = cut_pool_count(ctx);
  Pass p(r, {0.3, 0.3, 0.8}, {0}, 0);
  EXPECT_EQ(1, p.run({0, 1, 2}, {1, 1, 0.5}, 1.0));
  ASSERT_EQ(before + 1, cut_pool_count(ctx));
  char sense = 0;
  int nnz = 0;
  const int *pi = nullptr;
  const double *pv = nullptr;
  double rhs = 0.0;
  pool_peek_cut(ctx->work_model, before, nullptr, &sense, nullptr, &nnz, &pi, &pv, &rhs);
  ASSERT_EQ(2, nnz);
  EXPECT_EQ('L', sense);
  EXPECT_EQ(0, pi[0]);
  EXPECT_EQ(1, pi[1]);
  EXPECT_EQ(-1.0, pv[0]);
  EXPECT_EQ(-1.0, pv[1]);
  EXPECT_EQ(-1.0, rhs);
  ASSERT_NE(nullptr, ctx->conflict_graph);
  EXPECT_EQ(2, cgraph_add_edge(ctx->conflict_graph, 0 + n, 1 + n, 1, 0)) << "the edge is there";
}

// x + y - z = 0 with x, y in [0, 1] and z in [0, 10] continuous, no basic column: z's
// upper bound becomes 2; a point with z above 2 is cut off by the change.  Integer
// bounds round with the tolerance: 2.999995 becomes 3, 2.9 becomes 2.
TEST(UnitMipMigc, BoundTighteningOfATableauRow) {
  for (double zx : {1.5, 3.0}) {
    Root r("CCC", {1, 1, 10}, {{1, 1, -1}}, "E", {0});
    BnbContext *ctx = r.t.ctx;
    const std::vector<int> idx = {0, 1, 2};
    const std::vector<double> a = {1, 1, -1}, x = {0.5, 0.5, zx};
    MigcActivity A;
    migc_row_activity_bounds(ctx, -1, 0, 3, idx.data(), a.data(), nullptr, nullptr, r.lb.data(), r.ub.data(), 1e-10,
                             &A);
    std::vector<double> lo = {0, 0, 0}, hi = {1, 1, 10};
    int cutoff = 0;
    const int changed = migc_row_bound_fixing(ctx, &r.work, lo.data(), hi.data(), 0.0, 3, idx.data(), a.data(), A, -1,
                                              0.0, 0.0, 0.0, 1e-10, 1e-6, 1e-5, x.data(), &cutoff);
    EXPECT_EQ(1, changed);
    EXPECT_NEAR(2.0, hi[2], 1e-12);
    EXPECT_EQ(zx > 2.0 ? 1 : 0, cutoff) << zx;
    ASSERT_EQ(1, r.changes.count);
    EXPECT_EQ(2, r.changes.codes[0]);
    EXPECT_NEAR(2.0, r.changes.values[0], 1e-12);
  }
  for (const auto &k : {std::pair<double, double>{2.999995, 3.0}, std::pair<double, double>{2.9, 2.0}}) {
    Root r("IC", {5, 1}, {{1, -k.first}}, "E", {0});
    const std::vector<int> idx = {0, 1};
    const std::vector<double> a = {1, -k.first}, x = {0.0, 0.0};
    MigcActivity A;
    migc_row_activity_bounds(r.t.ctx, -1, 0, 2, idx.data(), a.data(), nullptr, nullptr, r.lb.data(), r.ub.data(),
                             1e-10, &A);
    std::vector<double> lo = {0, 0}, hi = {5, 1};
    int cutoff = 0;
    // y falls to its rounded bound; w follows it (w <= y / c) when that is below 1.
    const bool wFalls = k.second / k.first < 1.0 - 1e-5;
    EXPECT_EQ(wFalls ? 2 : 1, migc_row_bound_fixing(r.t.ctx, &r.work, lo.data(), hi.data(), 0.0, 2, idx.data(), a.data(), A, -1,
                                       0.0, 0.0, 0.0, 1e-10, 1e-6, 1e-5, x.data(), &cutoff));
    EXPECT_EQ(k.second, hi[0]) << k.first;
    EXPECT_NEAR(wFalls ? k.second / k.first : 1.0, hi[1], 1e-9);
  }
  {
    // Crossing bounds: x + y = 3 over x, y in [0, 1] shows the node infeasible.
    Root r("CC", {1, 1}, {{1, 1}}, "L", {2});
    const std::vector<int> idx = {0, 1};
    const std::vector<double> a = {1, 1}, x = {1, 1};
    MigcActivity A;
    migc_row_activity_bounds(r.t.ctx, -1, 0, 2, idx.data(), a.data(), nullptr, nullptr, r.lb.data(), r.ub.data(),
                             1e-10, &A);
    std::vector<double> lo = {0, 0}, hi = {1, 1};
    int cutoff = 0;
    EXPECT_EQ(-1, migc_row_bound_fixing(r.t.ctx, &r.work, lo.data(), hi.data(), 3.0, 2, idx.data(), a.data(), A, -1,
                                        0.0, 0.0, 0.0, 1e-10, 1e-6, 1e-5, x.data(), &cutoff));
  }
}

// x_j + 0.5 y - 2 z = 0.3 with y, z in [0, 1]: the one term that lowers x_j gives the
// flow cut 0.7 x_j - 2 z <= 0; with a right-hand side of 0.99 there is none.
TEST(UnitMipMigc, FlowCutOfARowWithOneLoweringTerm) {
  Root r("ICC", {1, 1, 1}, {{1, 0.5, -2}}, "E", {0.3});
  const std::vector<int> idx = {0, 1, 2};
  const std::vector<double> a = {1, 0.5, -2}, x = {0.9, 0.0, 0.3};
  ASSERT_EQ(1, migc_flow_cut_one_negative(r.t.ctx, &r.work, &r.cand.c, x.data(), 3, idx.data(), a.data(), 0.3, 0,
                                          0.01));
  ASSERT_EQ(1, r.cand.c.sense);
  EXPECT_STREQ("FLOW", r.cand.c.tag);
  ASSERT_EQ(2, r.cand.c.nnz);
  EXPECT_EQ(0, r.cand.c.indices[0]);
  EXPECT_NEAR(0.7, r.cand.c.values[0], 1e-12);
  EXPECT_EQ(2, r.cand.c.indices[1]);
  EXPECT_NEAR(-2.0, r.cand.c.values[1], 1e-12);
  EXPECT_NEAR(0.0, r.cand.c.rhs, 1e-12);
  Candidate none;
  EXPECT_EQ(0, migc_flow_cut_one_negative(r.t.ctx, &r.work, &none.c, x.data(), 3, idx.data(), a.data(), 0.99, 0,
                                          0.01));
  EXPECT_EQ(0, none.c.sense);
  // Valid at every point of the row with x_j binary: z >= 0.35 x_j.
  for (double xj : {0.0, 1.0})
    for (double y : {0.0, 1.0}) {
      const double z = (xj + 0.5 * y - 0.3) / 2.0;
      if (z < 0.0 || z > 1.0) continue;
      EXPECT_LE(0.7 * xj - 2.0 * z, 1e-12);
    }
}

// Tiny terms: a positive term of a '<=' cut whose column sits at its lower bound is
// dropped; a cut whose smallest coefficient is 1e-5 times its largest stays.
TEST(UnitMipMigc, TinyCoefficientRemoval) {
  Root r("CCC", {1, 1, 1}, {{1, 1, 1}}, "L", {3});
  {
    std::vector<int> idx = {0, 1};
    std::vector<double> c = {1.0, 1e-7}, x = {0.5, 0.0, 0.0};
    double rhs = 1.0;
    EXPECT_EQ(1, migc_drop_small_coefs(r.t.ctx, &r.work, 1, &rhs, 2, idx.data(), c.data(), x.data(), 0.2));
    EXPECT_EQ(0.0, c[1]);
    EXPECT_EQ(1.0, rhs);
  }
  {
    std::vector<int> idx = {0, 1};
    std::vector<double> c = {1.0, 1e-5}, x = {0.5, 0.0, 0.0};
    double rhs = 1.0;
    EXPECT_EQ(0, migc_drop_small_coefs(r.t.ctx, &r.work, 1, &rhs, 2, idx.data(), c.data(), x.data(), 0.2));
    EXPECT_EQ(1e-5, c[1]);
  }
}

// The complemented mixed-integer rounding cut of an equation in bound form: x integer
// in [0, 3], continuous y, w.  x + 0.5 y = 1.5 gives y >= 1; x + 0.5 y - 0.25 w = 1.25
// gives 2 y + w / 3 >= 1 (c / f0 and -c / (1 - f0)); an integral right-hand side that
// no complementing makes fractional gives no cut.
TEST(UnitMipMigc, ComplementedMirCut) {
  Root r("ICC", {3, 10, 10}, {{1, 0.37, 0.71}}, "L", {20});
  struct Case {
    std::vector<double> a;
    double rhs;
    std::vector<double> x;
    int sense;
    std::vector<double> cut;
    double cutRhs;
  } cases[] = {
      {{1, 0.5, 0}, 1.5, {1.5, 0, 0}, -1, {0, 1, 0}, 1.0},
      {{1, 0.5, -0.25}, 1.25, {1.25, 0, 0}, -1, {0, 2, 1.0 / 3.0}, 1.0},
      {{1, 1, 0}, 2.0, {2, 0, 0}, 0, {}, 0.0},
  };
  for (const Case &k : cases) {
    std::vector<int> idx = {0, 1, 2};
    std::vector<double> a = k.a, out(3, 0.0), ranges = {3, 10, 10}, w1(64), w2(64);
    double cutRhs = 0.0;
    int sense = 7;
    TabChainRow row{1, a.data(), w1.data(), k.x.data(), nullptr, k.rhs, 3, idx.data(), out.data(),
                    ranges.data(), w2.data(), 64, 64, 0.01, 1e-6, 3, nullptr, -1, 1, &r.work, &cutRhs, &sense};
    tab_cmir_cut(r.t.ctx, &row);
    EXPECT_EQ(k.sense, sense) << k.rhs;
    EXPECT_EQ(k.a, a);
    if (sense == 0 || k.sense == 0) continue;
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(k.cut[q], out[q], 1e-9) << q;
    EXPECT_NEAR(k.cutRhs, cutRhs, 1e-9);
  }
}

// 2 x0 + 3 x1 = 4 over integers in [0, 3] at (0.5, 1): the right-hand side is whole and
// no complementing makes it fractional, but read divided by the largest coefficient 3
// it has the fractional part 1/3, and the rounding gives x0 / 2 >= 1 (x0 = 2 is the only
// solution).
TEST(UnitMipMigc, ComplementedMirCutDividesByAWholeLargestCoefficient) {
  Root r("IIC", {3, 3, 10}, {{1, 0.37, 0.71}}, "L", {20});
  std::vector<int> idx = {0, 1, 2};
  std::vector<double> a = {2, 3, 0}, out(3, 0.0), ranges = {3, 3, 10}, w1(64), w2(64), x = {0.5, 1, 0};
  double cutRhs = 0.0;
  int sense = 7;
  TabChainRow row{1, a.data(), w1.data(), x.data(), nullptr, 4, 3, idx.data(), out.data(),
                  ranges.data(), w2.data(), 64, 64, 0.01, 1e-6, 3, nullptr, -1, 1, &r.work, &cutRhs, &sense};
  tab_cmir_cut(r.t.ctx, &row);
  ASSERT_EQ(-1, sense);
  EXPECT_NEAR(0.5, out[0], 1e-9);
  EXPECT_NEAR(0.0, out[1], 1e-9);
  EXPECT_NEAR(1.0, cutRhs, 1e-9);
}

// The divisor MIR scaling: integer coefficients 0.5 and 1.25 become 2 and 5 (divisor
// 0.25); a smallest coefficient of 0.1 or less with a non-integral one gives no cut.
TEST(UnitMipMigc, DivisorMirScalingAndRejections) {
  Root r("IIC", {3, 3, 10}, {{1, 0.37, 0.71}}, "L", {20});
  struct Case {
    std::vector<double> a;
    double rhs;
    int cut;
  } cases[] = {
      // 0.5 x0 + 1.25 x1 = 1.75, i.e. 2 x0 + 5 x1 = 7 over integers: cut expected.
      {{0.5, 1.25, 0}, 1.75, 1},
      {{0.05, 1.25, 0}, 1.75, 0},
      // 2 x0 + 5 x1 = 6.5: the right-hand side stays fractional after scaling.
      {{2, 5, 0}, 6.5, 0},
  };
  for (const Case &k : cases) {
    std::vector<int> idx = {0, 1, 2};
    std::vector<double> a = k.a, out(3, 0.0), ranges = {3, 3, 10}, w1(64), w2(64), x = {0.5, 1.2, 0.0};
    double cutRhs = 0.0;
    int sense = 7;
    TabChainRow row{1, a.data(), w1.data(), x.data(), nullptr, k.rhs, 3, idx.data(), out.data(),
                    ranges.data(), w2.data(), 64, 64, 0.01, 1e-6, 3, nullptr, -1, 1, &r.work, &cutRhs, &sense};
    tab_divisor_mir_cut(r.t.ctx, &row);
    EXPECT_EQ(k.cut ? -1 : 0, sense) << k.a[0] << " " << k.rhs;
    EXPECT_EQ(k.a, a);
    if (sense == 0) continue;
    // Valid at every integer point of 2 x0 + 5 x1 = 7 (only (1, 1)).
    EXPECT_GE(out[0] + out[1], cutRhs - 1e-9);
  }
}

// Seeded equations over three integer columns and one continuous column (x3, whose
// value the equation fixes): every cut of the divisor MIR and complemented MIR
// separators holds at every point of the equation; the divisor rounding and the
// coefficient-reduction cuts, which read inequality rows, at every point of the row
// read as '>='.
TEST(UnitMipMigc, RowChainCutsHoldOnEveryPoint) {
  Root r("IIIC", {3, 3, 2, 10}, {{1, 0.37, 0.71, 0.13}}, "L", {20});
  const std::vector<double> u = {3, 3, 2, 10};
  Lcg rnd{12345u};
  int cuts = 0;
  for (int seed = 0; seed < 3000; ++seed) {
    std::vector<double> a(4);
    for (int j = 0; j < 3; ++j) {
      a[j] = rnd(-6, 9) + (rnd(0, 5) == 0 ? 0.5 : 0.0);
      // Now and then a coefficient without a common divisor with the others.
      if (rnd(0, 7) == 0) a[j] = 0.70710678 * rnd(1, 4);
    }
    a[3] = rnd(0, 2) == 0 ? 0.0 : (rnd(0, 1) ? 1.0 : -0.5) * rnd(1, 3);
    const double b = rnd(-4, 15) + 0.5 * rnd(0, 1);
    std::vector<double> x(4);
    for (int j = 0; j < 4; ++j) x[j] = rnd(0, 10) / 10.0 * u[j];
    for (int mode = 0; mode < 4; ++mode) {
      std::vector<int> idx = {0, 1, 2, 3};
      std::vector<double> coefs = a, out(4, 0.0), ranges = u, w1(64), w2(64);
      double cutRhs = 0.0;
      int sense = 0;
      const bool geRow = mode == 0 || mode == 3;
      const int dir = geRow ? -1 : 1;
      TabChainRow row{dir, coefs.data(), w1.data(), x.data(), nullptr, b, 4, idx.data(), out.data(),
                      ranges.data(), w2.data(), 64, 64, 0.01, 1e-6, 4, nullptr, -1, 1, &r.work, &cutRhs, &sense};
      if (mode == 0) tab_gcd_cut(r.t.ctx, &row);
      else if (mode == 1) tab_divisor_mir_cut(r.t.ctx, &row);
      else if (mode == 2) tab_cmir_cut(r.t.ctx, &row);
      else cofr_separate_row_routes(r.t.ctx, &row, true, true);
      ASSERT_EQ(a, coefs);
      if (sense == 0) continue;
      ++cuts;
      for (int p = 0; p < 4 * 4 * 3; ++p) {
        const double v0 = p % 4, v1 = (p / 4) % 4, v2 = p / 16;
        const double rest = b - a[0] * v0 - a[1] * v1 - a[2] * v2;
        // The continuous column's values on the row: one point for an equation (or
        // the whole range when it is not in the row), an interval for a '>=' row.
        std::vector<double> ys;
        if (geRow) {
          // a3 y >= rest over y in [0, 10]: check the ends of the feasible interval.
          for (double y : {0.0, 10.0})
            if (a[3] * y >= rest - 1e-9) ys.push_back(y);
          if (a[3] != 0.0) {
            const double y = rest / a[3];
            if (y >= 0.0 && y <= 10.0) ys.push_back(y);
          }
        } else if (a[3] == 0.0) {
          if (std::fabs(rest) <= 1e-9) ys = {0.0, 10.0};
        } else {
          const double y = rest / a[3];
          if (y >= -1e-9 && y <= 10.0 + 1e-9) ys.push_back(y);
        }
        for (double y : ys) {
          const double lhs = out[0] * v0 + out[1] * v1 + out[2] * v2 + out[3] * y;
          const bool ok = sense < 0 ? lhs >= cutRhs - 1e-7 : lhs <= cutRhs + 1e-7;
          ASSERT_TRUE(ok) << "mode " << mode << " seed " << seed << " point " << v0 << " " << v1 << " " << v2 << " "
                          << y << " row " << a[0] << " " << a[1] << " " << a[2] << " " << a[3] << " = " << b;
        }
      }
    }
  }
  EXPECT_GT(cuts, 100);
}

// The coefficient-reduction separator: the integral covering row 3y1 + 3y2 + y3 >= 4
// over binaries at (0.04, 0.04, 0.04), where every entry lies near its bound and the
// search leaves the row as it stands, becomes y1 + y2 + y3 >= 2 by the rounding with the
// largest small coefficient; read as '<=' with negated data, the negated cut.  At
// (0.2, 0.3, 0.4), a point the row itself cuts off, every entry is far from its bound:
// the candidate search keeps y1 and y2 and fixes y3 at its top, and 3y1 + 3y2 >= 3 has
// nothing to reduce, so no cut (without that route the rounding gives the cut above).  The lattice facets of 3u + 2v >= 5: 2u + v >= 3, then
// u + v >= 2, then none.
TEST(UnitMipMigc, CoefficientReductionCut) {
  Root r("III", {1, 1, 1}, {{1, 1, 1}}, "L", {3});
  for (int dir : {-1, 1})
    for (const bool near : {true, false}) {
      std::vector<int> idx = {0, 1, 2};
      std::vector<double> a = {3.0 * -dir, 3.0 * -dir, 1.0 * -dir}, out(3, 0.0), ranges = {1, 1, 1}, w1(64), w2(64);
      std::vector<double> x = near ? std::vector<double>{0.04, 0.04, 0.04} : std::vector<double>{0.2, 0.3, 0.4};
      double cutRhs = 0.0;
      int sense = 0;
      TabChainRow row{dir, a.data(), w1.data(), x.data(), nullptr, 4.0 * -dir, 3, idx.data(), out.data(),
                      ranges.data(), w2.data(), 64, 64, 0.02, 1e-6, 3, nullptr, -1, 0, &r.work, &cutRhs, &sense};
      cofr_separate_row_routes(r.t.ctx, &row, true, true);
      EXPECT_EQ(3.0 * -dir, a[0]) << "the row comes back as it went in";
      if (!near) {
        EXPECT_EQ(0, sense);
        // Without the candidate route the row goes to the cut formation as it stands.
        cofr_separate_row_routes(r.t.ctx, &row, false, true);
        ASSERT_EQ(dir, sense);
        EXPECT_NEAR(2.0 * -dir, cutRhs, 1e-12);
        continue;
      }
      ASSERT_EQ(dir, sense);
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(1.0 * -dir, out[q], 1e-12) << q;
      EXPECT_NEAR(2.0 * -dir, cutRhs, 1e-12);
    }
  {
    // 2 y1 + 0.70710678 y2 >= 1.5 with y2 in [0, 3] at (0.3, 1): 3 y1 + y2 >= 3, the
    // facet of the row's two-variable lattice.
    Root q("II", {1, 3}, {{1, 1}}, "L", {3});
    std::vector<int> idx = {0, 1};
    std::vector<double> a = {2, 0.70710678}, out(2, 0.0), ranges = {1, 3}, w1(64), w2(64), x = {0.3, 1.0};
    double cutRhs = 0.0;
    int sense = 0;
    TabChainRow row{-1, a.data(), w1.data(), x.data(), nullptr, 1.5, 2, idx.data(), out.data(),
                    ranges.data(), w2.data(), 64, 64, 0.02, 1e-6, 2, nullptr, -1, 0, &q.work, &cutRhs, &sense};
    cofr_separate_row(q.t.ctx, &row);
    ASSERT_EQ(-1, sense);
    EXPECT_NEAR(3.0, out[0], 1e-12);
    EXPECT_NEAR(1.0, out[1], 1e-12);
    EXPECT_NEAR(3.0, cutRhs, 1e-12);
  }
  int s = 0, kA = 0, kB = 0, k0 = 0;
  ASSERT_EQ(1, cofr_lattice_next_facet(3, 2, 5, &s, &kA, &kB, &k0, 1e-5));
  EXPECT_EQ(1, s);
  EXPECT_EQ(2, kA);
  EXPECT_EQ(1, kB);
  EXPECT_EQ(3, k0);
  ASSERT_EQ(1, cofr_lattice_next_facet(3, 2, 5, &s, &kA, &kB, &k0, 1e-5));
  EXPECT_EQ(2, s);
  EXPECT_EQ(1, kA);
  EXPECT_EQ(1, kB);
  EXPECT_EQ(2, k0);
  EXPECT_EQ(0, cofr_lattice_next_facet(3, 2, 5, &s, &kA, &kB, &k0, 1e-5));
}

// The covering cut of the divisor MIR separator: with beta = 6 and values 6, 3, 3, 2 the
// weights are 6, 3, 3, 2 (the two 3s pair with each other); with beta = 7 and values
// 7, 4, 3, 2 they are 6, 3, 3, 2, and 6, 2, 4, 2 when the entry of value 4 lies farther
// from its bound than its only partner; a fractional right-hand side gives none.
TEST(UnitMipMigc, DivisorCoveringCutWeights) {
  struct Case {
    std::vector<double> c, val;
    double b;
    bool cut;
    std::vector<double> w;
    double rhs;
  } cases[] = {
      {{6, 3, 3, 2}, {0.2, 0.2, 0.2, 0.2}, 6, true, {6, 3, 3, 2}, 6},
      {{-6, -3, -3, -2}, {0.2, 0.2, 0.2, 0.2}, -6, true, {6, 3, 3, 2}, 6},
      {{7, 4, 3, 2}, {0.1, 0.3, 0.3, 0.2}, 7, true, {6, 3, 3, 2}, 6},
      {{7, 4, 3, 2}, {0.1, 0.5, 0.3, 0.2}, 7, true, {6, 2, 4, 2}, 6},
      {{7, 4, 3, 2}, {0.1, 0.5, 0.3, 0.2}, 7.5, false, {}, 0},
      // Already held at the point: no cut.
      {{6, 3, 3, 2}, {1, 0, 0, 0}, 6, false, {}, 0},
  };
  for (const Case &k : cases) {
    const std::vector<double> rho(k.c.size(), 1.0);
    std::vector<double> out(k.c.size(), -1.0);
    double rhs = 0.0;
    const bool cut = tab_divisor_covering_cut(static_cast<int>(k.c.size()), k.c.data(), k.val.data(), rho.data(), k.b,
                                              0.01, 1e-9, 100, out.data(), &rhs);
    EXPECT_EQ(k.cut, cut) << k.b << " " << k.val[1];
    if (!cut) continue;
    EXPECT_EQ(k.w, out) << k.b << " " << k.val[1];
    EXPECT_EQ(k.rhs, rhs);
  }
}

// Seeded integral equations over four integer variables (ranges 1 to 3, coefficients of
// either sign): every covering cut holds at every integer point of the equation, and so
// does every cut of the divisor MIR separator, which now tries the covering cut first.
TEST(UnitMipMigc, DivisorCoveringCutsHoldOnEveryPoint) {
  Root r("IIII" + std::string(24, 'C'), std::vector<double>(28, 3.0), {std::vector<double>(28, 1.0)}, "L", {20});
  Lcg rnd{777u};
  int covering = 0, cuts = 0;
  for (int seed = 0; seed < 3000; ++seed) {
    std::vector<double> a(4), u(4), x(4);
    for (int j = 0; j < 4; ++j) {
      a[j] = rnd(-4, 7);
      u[j] = rnd(1, 3);
      x[j] = rnd(0, 10) / 10.0 * u[j];
    }
    const double b = rnd(-3, 12);
    auto holds = [&](const std::vector<double> &w, double rhs, const char *what) {
      for (int p = 0; p < 4 * 4 * 4 * 4; ++p) {
        const double v[4] = {double(p % 4), double(p / 4 % 4), double(p / 16 % 4), double(p / 64)};
        double act = 0.0, lhs = 0.0;
        bool inBox = true;
        for (int j = 0; j < 4; ++j) {
          inBox = inBox && v[j] <= u[j];
          act += a[j] * v[j];
          lhs += w[j] * v[j];
        }
        if (!inBox || act != b) continue;
        ASSERT_GE(lhs, rhs - 1e-9) << what << " seed " << seed << " point " << v[0] << " " << v[1] << " " << v[2]
                                   << " " << v[3] << " row " << a[0] << " " << a[1] << " " << a[2] << " " << a[3]
                                   << " = " << b;
      }
    };
    std::vector<double> w(4, 0.0);
    double rhs = 0.0;
    if (tab_divisor_covering_cut(4, a.data(), x.data(), u.data(), b, 0.01, 1e-9, 100, w.data(), &rhs)) {
      ++covering;
      holds(w, rhs, "covering");
    }
    std::vector<int> idx = {0, 1, 2, 3};
    std::vector<double> coefs = a, out(4, 0.0), w1(64), w2(64);
    double cutRhs = 0.0;
    int sense = 0;
    TabChainRow row{1, coefs.data(), w1.data(), x.data(), nullptr, b, 4, idx.data(), out.data(),
                    u.data(), w2.data(), 64, 64, 0.01, 1e-6, 28, nullptr, -1, 1, &r.work, &cutRhs, &sense};
    tab_divisor_mir_cut(r.t.ctx, &row);
    if (sense == 0) continue;
    ++cuts;
    holds(out, cutRhs, "divisor MIR");
  }
  EXPECT_GT(covering, 100);
  EXPECT_GT(cuts, 100);
}

// The greedy route of the coefficient-reduction search: y1 + 4 y2 + y3 + 2 y4 >= 7 over
// binaries at (0.06, 0.5, 0.1, 0.06).  The far y2 is fixed at the top, and then y3 and
// y1 one by one, since the violation per unit of right-hand side does not drop; what is
// left, 2 y4 >= 1, gives y4 >= 1 (forced: the others reach 6 at most).
TEST(UnitMipMigc, CoefficientReductionGreedyFixings) {
  Root r("IIII", {1, 1, 1, 1}, {{1, 1, 1, 1}}, "L", {4});
  std::vector<int> idx = {0, 1, 2, 3};
  std::vector<double> a = {1, 4, 1, 2}, out(4, 0.0), ranges = {1, 1, 1, 1}, w1(64), w2(64), x = {0.06, 0.5, 0.1, 0.06};
  double cutRhs = 0.0;
  int sense = 0;
  TabChainRow row{-1, a.data(), w1.data(), x.data(), nullptr, 7, 4, idx.data(), out.data(),
                  ranges.data(), w2.data(), 64, 64, 0.04, 1e-6, 4, nullptr, -1, 0, &r.work, &cutRhs, &sense};
  cofr_separate_row_routes(r.t.ctx, &row, true, true);
  ASSERT_EQ(-1, sense);
  EXPECT_EQ(0.0, out[0]);
  EXPECT_EQ(0.0, out[1]);
  EXPECT_EQ(0.0, out[2]);
  ASSERT_GT(out[3], 0.0);
  EXPECT_NEAR(1.0, cutRhs / out[3], 1e-12);
}

// Seeded '>=' rows over six binaries at points with entries near, within 0.1 of and far
// from their bounds: every coefficient-reduction cut holds at every 0/1 point of the row.
TEST(UnitMipMigc, CoefficientReductionCutsOfBinaryRowsHoldOnEveryPoint) {
  Root r("IIIIII", std::vector<double>(6, 1.0), {std::vector<double>(6, 1.0)}, "L", {6});
  Lcg rnd{4242u};
  int cuts = 0;
  for (int seed = 0; seed < 4000; ++seed) {
    std::vector<double> a(6), x(6);
    double sum = 0.0;
    for (int j = 0; j < 6; ++j) {
      a[j] = rnd(-2, 6);
      sum += std::max(a[j], 0.0);
      const int kind = rnd(0, 3);
      x[j] = kind == 0 ? rnd(0, 5) / 100.0 : kind == 1 ? rnd(5, 10) / 100.0 : kind == 2 ? rnd(10, 90) / 100.0 : 1.0 - rnd(0, 10) / 100.0;
    }
    const double b = rnd(1, std::max(1, static_cast<int>(sum)));
    std::vector<int> idx = {0, 1, 2, 3, 4, 5};
    std::vector<double> coefs = a, out(6, 0.0), ranges(6, 1.0), w1(64), w2(64);
    double cutRhs = 0.0;
    int sense = 0;
    TabChainRow row{-1, coefs.data(), w1.data(), x.data(), nullptr, b, 6, idx.data(), out.data(),
                    ranges.data(), w2.data(), 64, 64, 0.02, 1e-6, 6, nullptr, -1, 0, &r.work, &cutRhs, &sense};
    cofr_separate_row_routes(r.t.ctx, &row, true, true);
    ASSERT_EQ(a, coefs);
    if (sense == 0) continue;
    ++cuts;
    for (int p = 0; p < 64; ++p) {
      double act = 0.0, lhs = 0.0;
      for (int j = 0; j < 6; ++j) {
        const double v = (p >> j) & 1;
        act += a[j] * v;
        lhs += out[j] * v;
      }
      if (act < b) continue;
      const bool ok = sense < 0 ? lhs >= cutRhs - 1e-9 : lhs <= cutRhs + 1e-9;
      ASSERT_TRUE(ok) << "seed " << seed << " point " << p;
    }
  }
  EXPECT_GT(cuts, 200);
}
