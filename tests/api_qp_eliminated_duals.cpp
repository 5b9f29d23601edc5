// Duals after KXoptimizeQP, and after KXsolveGOP with its convex quadratic shortcut, on
// a model whose classification eliminated a column through an equality row:
// min x0^2 + x1 + 2 z with x0 + x1 + z = 4 and x, z in [0, 10].  The cost of z (its only
// entry lies in the equality row) is moved onto x0 and x1, so the sub-model's dual of
// that row belongs to the rewritten objective.  The model's optimum is 3.75 at
// (0.5, 3.5, 0) with dual 1 on the row and reduced costs (0, 0, 1); the maximisation of
// the negated objective has the same point with both signs turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

TEST(QpEliminatedDuals, EqualityRowDualHoldsForTheModel) {
  const struct {
    int sense;
    double sign;  // 1 for the minimisation, -1 for the negated maximisation
    bool global;  // KXsolveGOP instead of KXoptimizeQP
  } cases[] = {
      {KX_MIN, 1.0, false}, {KX_MAX, -1.0, false}, {KX_MIN, 1.0, true}, {KX_MAX, -1.0, true}};
  for (const auto &t : cases) {
    SCOPED_TRACE(std::string(t.sense == KX_MIN ? "min" : "max") + (t.global ? " global" : " qp"));
    EnvModel em;
    const int beg[] = {0, 1, 2, 3}, idx[] = {0, 0, 0}, qr[] = {-1}, qc[] = {0};
    const double val[] = {1, 1, 1}, c[] = {0, t.sign, 2 * t.sign}, b[] = {4}, l[] = {0, 0, 0},
                 u[] = {10, 10, 10}, qv[] = {2 * t.sign};
    ASSERT_EQ(
        KXloadLPData(em.model, 1, 3, t.sense, 0.0, c, b, "E", 3, beg, nullptr, val, idx, l, u), 0);
    ASSERT_EQ(KXloadQCData(em.model, 1, qr, qc, qc, qv), 0);
    int status = -1;
    kxtest::solve_qp_or_global_shortcut(em.model, t.global, &status);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0, y = 0.0;
    std::vector<double> x(3), dj(3);
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetDualSolution(em.model, &y), 0);
    ASSERT_EQ(KXgetReducedCosts(em.model, dj.data()), 0);
    EXPECT_NEAR(obj, 3.75 * t.sign, 1e-6);
    EXPECT_NEAR(x[0], 0.5, 1e-6);
    EXPECT_NEAR(x[1], 3.5, 1e-6);
    EXPECT_NEAR(x[2], 0.0, 1e-6);
    EXPECT_NEAR(y, 1.0 * t.sign, 1e-6);
    const double want[] = {0.0, 0.0, 1.0 * t.sign};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(dj[j], want[j], 1e-6) << "column " << j;
  }
}

// A slack column (one entry in an equality row, no cost, one bound at zero) leaves the
// sub-model, which turns its row into an inequality; where that row is tight the model's
// duals hold the row's multiplier on the row and the slack's reduced cost, even where
// the sub-model, seeing a row of one entry, put the multiplier on the bound that row
// implies for the free column x.  min x^2 - 4x with x free and one row x + a s = b, the
// slack on either side of zero; the maximisation of the negated objective turns every
// sign.
TEST(QpEliminatedDuals, SlackRowDualAndSlackReducedCostHoldForTheModel) {
  const struct {
    const char *name;
    double a, b, sl, su;                // slack entry, right-hand side, slack bounds
    double obj, x, s, y, dx, ds;       // the minimisation's optimum
  } cases[] = {
      {"x + s = 1, s >= 0 (tight)", 1, 1, 0, 1e30, -3, 1, 0, -2, 0, 2},
      {"x - s = 1, s <= 0 (tight)", -1, 1, -1e30, 0, -3, 1, 0, -2, 0, -2},
      {"x + s = 3, s <= 0 (tight from below)", 1, 3, -1e30, 0, -3, 3, 0, 2, 0, -2},
      {"x + 2s = 5, s >= 0 (loose)", 2, 5, 0, 1e30, -4, 2, 1.5, 0, 0, 0},
  };
  for (const auto &t : cases)
    for (int sense : {KX_MIN, KX_MAX})
      for (bool global : {false, true}) {
        SCOPED_TRACE(std::string(t.name) + (sense == KX_MIN ? " min" : " max") +
                     (global ? " global" : " qp"));
        const double sg = sense == KX_MIN ? 1.0 : -1.0;
        EnvModel em;
        const int beg[] = {0, 1, 2}, idx[] = {0, 0}, qr[] = {-1}, qc[] = {0};
        const double val[] = {1, t.a}, c[] = {-4 * sg, 0}, b[] = {t.b}, l[] = {-1e30, t.sl},
                     u[] = {1e30, t.su}, qv[] = {2 * sg};
        ASSERT_EQ(
            KXloadLPData(em.model, 1, 2, sense, 0.0, c, b, "E", 2, beg, nullptr, val, idx, l, u),
            0);
        ASSERT_EQ(KXloadQCData(em.model, 1, qr, qc, qc, qv), 0);
        int status = -1;
        kxtest::solve_qp_or_global_shortcut(em.model, global, &status);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
        double obj = 0.0, y = 0.0, x[2] = {0, 0}, dj[2] = {0, 0};
        ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
        ASSERT_EQ(KXgetDualSolution(em.model, &y), 0);
        ASSERT_EQ(KXgetReducedCosts(em.model, dj), 0);
        EXPECT_NEAR(obj, t.obj * sg, 1e-6);
        EXPECT_NEAR(x[0], t.x, 1e-6);
        EXPECT_NEAR(x[1], t.s, 1e-6);
        EXPECT_NEAR(y, t.y * sg, 1e-6);
        EXPECT_NEAR(dj[0], t.dx * sg, 1e-6) << "the free column";
        EXPECT_NEAR(dj[1], t.ds * sg, 1e-6) << "the slack";
      }
}

// QPs whose classification eliminates columns or turns rows into bounds (Maros-Meszaros
// copies in tests/data with the collection's optima, and one model built from its
// optimality conditions): the duals and reduced costs that KXoptimizeQP and the global
// shortcut report, with presolve and without, meet the model's stationarity,
// c + Qx - A'y - d = 0, at the reported point.  QSC205 eliminates slacks of tight rows;
// in QADLITTL a column of three equality rows is taken out through one of them while a
// later elimination takes another, so the rows' duals depend on each other; in the
// last model the barrier's point stands 1.4e-7 off the bound that a row of one entry
// implies for a free column, and the row's multiplier belongs to the row.
TEST(QpEliminatedDuals, ModelsWithEliminationsMeetStationarity) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"QADLITTL.qps", 4.8031886e+05},  {"QSC205.qps", -5.8139518e-03},
               {"QAFIRO.qps", -1.5907818e+00},   {"QPCBLEND.qps", -7.8425409e-03},
               {"HS21.qps", -9.9960000e+01},     {"qp_singleton_row_near_bound.mps", -333.375}};
  for (const auto &t : cases)
    for (int presolve : {1, 0})
      for (bool global : {false, true}) {
        SCOPED_TRACE(std::string(t.name) + (global ? " global" : " qp") +
                     (presolve ? "" : " without presolve"));
        EnvModel em;
        const std::string path = std::string(KAVOR_TEST_DATA) + "/" + t.name;
        ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
        if (!presolve) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        }
        int status = -1;
        kxtest::solve_qp_or_global_shortcut(em.model, global, &status);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
        int n = 0, m = 0, nz = 0, nq = 0;
        ASSERT_EQ(KXgetDimensions(em.model, &n, &m, nullptr, &nz, &nq, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
                  0);
        std::vector<double> c(n), a(nz + 1), x(n), y(m), d(n), qv(nq + 1), l(n), u(n);
        std::vector<int> beg(n + 1), len(n), row(nz + 1), qr(nq + 1), q1(nq + 1), q2(nq + 1);
        ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, c.data(), nullptr, nullptr, beg.data(),
                              len.data(), a.data(), row.data(), l.data(), u.data()),
                  0);
        ASSERT_EQ(KXgetQCData(em.model, qr.data(), q1.data(), q2.data(), qv.data()), 0);
        double obj = 0.0;
        ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
        ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
        ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
        EXPECT_NEAR(obj, t.optimum, 1e-6 * std::max(1.0, std::fabs(t.optimum)));
        std::vector<double> g(c);
        for (int k = 0; k < nq; ++k) {
          if (qr[k] != -1) continue;
          g[q1[k]] += qv[k] * x[q2[k]];
          if (q1[k] != q2[k]) g[q2[k]] += qv[k] * x[q1[k]];
        }
        // Stationarity, and no reduced cost on a column away from both its bounds.
        double worst = 0.0, worstOff = 0.0;
        int worstCol = -1, worstOffCol = -1;
        for (int j = 0; j < n; ++j) {
          double r = g[j] - d[j];
          for (int p = beg[j]; p < beg[j] + len[j]; ++p) r -= a[p] * y[row[p]];
          const double scale = std::max(1.0, std::fabs(g[j]));
          if (std::fabs(r) / scale > worst) {
            worst = std::fabs(r) / scale;
            worstCol = j;
          }
          const bool off = x[j] - l[j] > 1e-5 * std::max(1.0, std::fabs(l[j])) &&
                           u[j] - x[j] > 1e-5 * std::max(1.0, std::fabs(u[j]));
          if (off && std::fabs(d[j]) / scale > worstOff) {
            worstOff = std::fabs(d[j]) / scale;
            worstOffCol = j;
          }
        }
        EXPECT_LE(worst, 1e-6) << "column " << worstCol;
        EXPECT_LE(worstOff, 1e-6) << "reduced cost off the bounds, column " << worstOffCol;
      }
}

}  // namespace
