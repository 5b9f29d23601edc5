// Edits of right-hand sides, bounds, costs and row types on a solved model: the kept
// simplex context is patched, the next solve re-optimises from the old basis with
// fewer iterations than a fresh solve, and reaches the optimum of a fresh model built
// from the edited data.  Edits that cannot be patched release the context.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "simplex/simplex_work.h"

namespace {

struct Lp {
  int m = 0, n = 0;
  std::vector<double> c, b, l, u, a;
  std::vector<char> t;
  std::vector<int> beg, rows;
};

// A feasible, bounded LP: box bounds, rows built around a point inside the box.
Lp random_lp(unsigned seed, int m, int n) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  Lp lp;
  lp.m = m;
  lp.n = n;
  std::vector<double> x0(n), act(m, 0.0);
  for (int j = 0; j < n; ++j) {
    lp.c.push_back(U(g) * 5);
    lp.l.push_back(j % 7 == 3 ? -4.0 : 0.0);
    lp.u.push_back(j % 5 == 1 ? 1e30 : 8.0);
    x0[j] = 2.0 + U(g);
  }
  for (int j = 0; j < n; ++j) {
    lp.beg.push_back(static_cast<int>(lp.rows.size()));
    for (int i = 0; i < m; ++i)
      if ((g() % 100) < 20 || i == j % m) {
        const double v = std::round(U(g) * 40) / 10;
        if (v == 0.0) continue;
        lp.rows.push_back(i);
        lp.a.push_back(v);
        act[i] += v * x0[j];
      }
  }
  lp.beg.push_back(static_cast<int>(lp.rows.size()));
  for (int i = 0; i < m; ++i) {
    const int k = i % 4;
    lp.t.push_back(k == 3 ? 'E' : k == 2 ? 'G' : 'L');
    lp.b.push_back(k == 3 ? act[i] : k == 2 ? act[i] - 1.5 : act[i] + 1.5);
  }
  // Columns with only an upper bound make the costs bounded all the same.
  return lp;
}

class EditReopt : public ::testing::Test {
 protected:
  KXenv env = nullptr;
  void SetUp() override {
    int rc = 0;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override { KXdeleteEnv(&env); }

  KXmodel load(const Lp &lp) {
    int rc = 0;
    KXmodel m = KXcreateModel(env, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(KXloadLPData(m, lp.m, lp.n, KX_MIN, 0.0, lp.c.data(), lp.b.data(), lp.t.data(),
                           static_cast<int>(lp.a.size()), lp.beg.data(), nullptr, lp.a.data(),
                           lp.rows.data(), lp.l.data(), lp.u.data()),
              0);
    // These tests follow the simplex work kept on the model itself, which a solve
    // through presolve keeps on the reduced model instead.
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    return m;
  }
  // Solves and returns (objective, iterations).
  std::pair<double, int> solve(KXmodel m, int method = KX_METHOD_DUAL_SIMPLEX) {
    int status = 0;
    EXPECT_EQ(KXoptimize(m, method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0;
    int it = 0;
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
    EXPECT_EQ(KXgetInfo(m, KX_IINFO_SIM_ITER, &it), 0);
    return {obj, it};
  }
  std::pair<double, int> fresh(const Lp &lp, int method = KX_METHOD_DUAL_SIMPLEX) {
    KXmodel m = load(lp);
    auto r = solve(m, method);
    KXdeleteModel(&m);
    return r;
  }
};

TEST_F(EditReopt, PatchedEditsReoptimiseFromTheOldBasis) {
  // Each kind of edit on several models: the kept context survives the edit, and the
  // re-optimisation matches a fresh solve of the edited data with fewer iterations.
  enum { kRhs, kLower, kUpper, kCost, kRowType, kKinds };
  for (int kind = 0; kind < kKinds; ++kind) {
    long reoptIters = 0, freshIters = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " seed " + std::to_string(seed));
      Lp lp = random_lp(seed * 131u + kind, 30, 45);
      KXmodel m = load(lp);
      solve(m);
      ASSERT_NE(m->pSimplexWork, nullptr);
      std::vector<double> x(lp.n);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      std::vector<int> idx;
      std::vector<double> val;
      std::vector<char> ty;
      switch (kind) {
        case kRhs:
          for (int i = 0; i < lp.m; i += 5) {
            idx.push_back(i);
            val.push_back(lp.b[i] + (lp.t[i] == 'G' ? 0.7 : lp.t[i] == 'L' ? -0.7 : 0.3));
          }
          break;
        case kLower:
          // Raise lower bounds above the current point: the old basis turns infeasible.
          for (int j = 0; j < lp.n; j += 6) {
            idx.push_back(j);
            val.push_back(std::min(x[j] + 0.5, lp.u[j] >= 1e30 ? 100.0 : lp.u[j]));
          }
          break;
        case kUpper:
          for (int j = 0; j < lp.n; j += 6) {
            idx.push_back(j);
            val.push_back(std::max(x[j] - 0.5, lp.l[j]));
          }
          break;
        case kCost:
          for (int j = 0; j < lp.n; j += 4) {
            idx.push_back(j);
            val.push_back(lp.c[j] * 0.8 + 0.3);
          }
          break;
        case kRowType: {
          // Loose 'L' rows become 'G' rows below their activity or free rows, binding
          // 'G' rows become equalities: the old optimum stays optimal, so the old
          // basis needs (almost) no work.
          std::vector<double> slack(lp.m);
          EXPECT_EQ(KXgetSlacks(m, slack.data()), 0);
          for (int i = 0; i < lp.m; ++i) {
            const double act = lp.b[i] - slack[i];
            if (lp.t[i] == 'L' && slack[i] > 1e-6) {
              idx.push_back(i);
              ty.push_back(i % 2 ? 'N' : 'G');
              val.push_back(i % 2 ? lp.b[i] : act - 1.0);
            } else if (lp.t[i] == 'G' && std::fabs(slack[i]) < 1e-9) {
              idx.push_back(i);
              ty.push_back('E');
              val.push_back(lp.b[i]);
            }
          }
          break;
        }
      }
      const int k = static_cast<int>(idx.size());
      switch (kind) {
        case kRhs: ASSERT_EQ(KXmodifyRHS(m, k, idx.data(), val.data()), 0); break;
        case kLower: ASSERT_EQ(KXmodifyLowerBounds(m, k, idx.data(), val.data()), 0); break;
        case kUpper: ASSERT_EQ(KXmodifyUpperBounds(m, k, idx.data(), val.data()), 0); break;
        case kCost: ASSERT_EQ(KXmodifyObjective(m, k, idx.data(), val.data()), 0); break;
        case kRowType:
          ASSERT_EQ(KXmodifyConstraintType(m, k, idx.data(), ty.data()), 0);
          ASSERT_EQ(KXmodifyRHS(m, k, idx.data(), val.data()), 0);
          break;
      }
      EXPECT_NE(m->pSimplexWork, nullptr) << "the edit kept the context";
      for (int q = 0; q < k; ++q) {
        switch (kind) {
          case kRhs: lp.b[idx[q]] = val[q]; break;
          case kLower: lp.l[idx[q]] = val[q]; break;
          case kUpper: lp.u[idx[q]] = val[q]; break;
          case kCost: lp.c[idx[q]] = val[q]; break;
          case kRowType:
            lp.t[idx[q]] = ty[q];
            lp.b[idx[q]] = val[q];
            break;
        }
      }
      const auto re = solve(m);
      const auto fr = fresh(lp);
      EXPECT_NEAR(re.first, fr.first, 1e-6 * (1 + std::fabs(fr.first)));
      reoptIters += re.second;
      freshIters += fr.second;
      KXdeleteModel(&m);
    }
    EXPECT_LT(reoptIters, freshIters) << "kind " << kind;
  }
}

TEST_F(EditReopt, FlippedColumnsAndReleases) {
  Lp lp = random_lp(77, 20, 30);
  KXmodel m = load(lp);
  solve(m);
  ASSERT_NE(m->pSimplexWork, nullptr);
  // Column 0 has bounds [0, 8]: an infinite lower bound flips it in the context.
  const int j = 0;
  ASSERT_EQ(lp.u[j], 8.0);
  const double minf = -1e30;
  SimplexWork *w = m->pSimplexWork;
  const double costBefore = w->padCost[j];
  ASSERT_EQ(w->paiFlipped[j], 0);
  ASSERT_EQ(KXmodifyLowerBounds(m, 1, &j, &minf), 0);
  ASSERT_EQ(m->pSimplexWork, w);
  EXPECT_EQ(w->paiFlipped[j], 1);
  EXPECT_EQ(w->padCost[j], -costBefore);
  EXPECT_EQ(w->paiFlip[w->nFlip - 1], j);
  lp.l[j] = -1e30;
  // The model may now be unbounded in column 0's direction; give it a cost that
  // keeps it bounded and compare with a fresh solve.
  const double c0 = -std::fabs(lp.c[j]) - 1.0;  // pushes column 0 up to its bound 8
  ASSERT_EQ(KXmodifyObjective(m, 1, &j, &c0), 0);
  lp.c[j] = c0;
  const auto re = solve(m);
  const auto fr = fresh(lp);
  EXPECT_NEAR(re.first, fr.first, 1e-6 * (1 + std::fabs(fr.first)));
  // Removing the finite upper bound of the flipped column releases the context.
  const double pinf = 1e30;
  ASSERT_NE(m->pSimplexWork, nullptr);
  ASSERT_EQ(KXmodifyUpperBounds(m, 1, &j, &pinf), 0);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  // Edits of coefficients, additions and deletions release it as well.
  solve(m);
  ASSERT_NE(m->pSimplexWork, nullptr);
  const int row = 1;
  const double v = 0.25;
  ASSERT_EQ(KXmodifyAj(m, 2, 1, &row, &v), 0);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  solve(m);
  ASSERT_EQ(KXdeleteConstraints(m, 1, &row), 0);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  solve(m);
  ASSERT_EQ(KXaddVariables(m, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  solve(m);
  const int rbeg[2] = {0, 1}, rcol[1] = {0};
  const double one = 1, big = 1e6;
  ASSERT_EQ(KXaddConstraints(m, 1, "L", nullptr, rbeg, &one, rcol, &big), 0);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  solve(m);
  ASSERT_EQ(KXmodifyObjConstant(m, 3.0), 0);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  // Column types leave the context alone.
  solve(m);
  SimplexWork *kept = m->pSimplexWork;
  ASSERT_NE(kept, nullptr);
  const int col = 3;
  ASSERT_EQ(KXmodifyVariableType(m, 1, &col, "I"), 0);
  EXPECT_EQ(m->pSimplexWork, kept);
  KXdeleteModel(&m);
}

// Flipping a column negates its entries in both copies of the matrix: every entry of
// the row copy equals the column entry its cross-link names.
TEST_F(EditReopt, FlippedColumnKeepsTheRowCopyInStep) {
  Lp lp = random_lp(77, 20, 30);
  KXmodel m = load(lp);
  solve(m);
  SimplexWork *w = m->pSimplexWork;
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->paiColCross, nullptr);
  ASSERT_NE(w->padRowValue, nullptr);
  auto rows_agree = [&]() {
    int bad = 0;
    for (int i = 0; i < w->m; ++i)
      for (int p = w->paiRowStart[i]; p < w->paiRowStart[i] + w->panRowCount[i]; ++p) {
        const int j = w->paiRowIndex[p];
        if (w->padRowValue[p] != w->padColValue[w->paiColStart[j] + w->paiRowCross[p]]) ++bad;
      }
    return bad;
  };
  ASSERT_EQ(rows_agree(), 0);
  const double minf = -1e30;
  for (const int j : {0, 2, 4}) {
    ASSERT_EQ(lp.u[j], 8.0);
    ASSERT_EQ(KXmodifyLowerBounds(m, 1, &j, &minf), 0);
    ASSERT_EQ(m->pSimplexWork, w);
    ASSERT_EQ(w->paiFlipped[j], 1);
    EXPECT_EQ(rows_agree(), 0) << "after flipping column " << j;
  }
  KXdeleteModel(&m);
}

// max x  s.t.  3x <= 1,  -3x >= 7,  x in [0, 1] is infeasible; without the lower bound
// x = -7/3 is optimal.  The re-solve from the kept context, whatever the methods of the
// two solves, must find it.
TEST_F(EditReopt, LowerBoundDroppedAfterAnInfeasibleSolve) {
  for (const int first : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX})
    for (const int second : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      int rc = 0;
      KXmodel m = KXcreateModel(env, &rc);
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      const double c[] = {1}, b[] = {1, 7}, a[] = {3, -3}, l[] = {0}, u[] = {1};
      const int beg[] = {0, 2}, rows[] = {0, 1};
      ASSERT_EQ(KXloadLPData(m, 2, 1, KX_MAX, 0.0, c, b, "LG", 2, beg, nullptr, a, rows, l, u),
                0);
      int status = 0;
      ASSERT_EQ(KXoptimize(m, first, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      const int j = 0;
      const double minf = -1e30;
      ASSERT_EQ(KXmodifyLowerBounds(m, 1, &j, &minf), 0);
      ASSERT_EQ(KXoptimize(m, second, &status), 0);
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0, x = 0.0;
      EXPECT_EQ(KXgetObjective(m, &obj), 0);
      EXPECT_EQ(KXgetPrimalSolution(m, &x), 0);
      EXPECT_NEAR(obj, -7.0 / 3.0, 1e-9);
      EXPECT_NEAR(x, -7.0 / 3.0, 1e-9);
      KXdeleteModel(&m);
    }
}

TEST_F(EditReopt, LoadedBasisStartsTheNextSolve) {
  Lp lp = random_lp(5, 25, 35);
  KXmodel m = load(lp);
  const auto first = solve(m);
  std::vector<int> cs(lp.n), rs(lp.m);
  ASSERT_EQ(KXgetBasis(m, cs.data(), rs.data()), 0);
  // A second model given the optimal basis finishes at once, with the same optimum.
  KXmodel other = load(lp);
  ASSERT_EQ(KXloadBasis(other, cs.data(), rs.data()), 0);
  int st = 0;
  ASSERT_EQ(KXgetInfo(other, KX_IINFO_BASIC_STATUS, &st), 0);
  EXPECT_EQ(st, KX_STATUS_LOADED);
  const auto warm = solve(other);
  EXPECT_NEAR(warm.first, first.first, 1e-7 * (1 + std::fabs(first.first)));
  EXPECT_LE(warm.second, 1);
  // On the solved model the basis goes into the kept context: loading the slack basis
  // there makes the next solve iterate again from it, to the same optimum.
  ASSERT_NE(m->pSimplexWork, nullptr);
  std::vector<int> slackCs(lp.n), slackRs(lp.m);
  for (int j = 0; j < lp.n; ++j) slackCs[j] = lp.l[j] > -1e30 ? KX_BASTYPE_ATLO : KX_BASTYPE_ATUP;
  for (int i = 0; i < lp.m; ++i) slackRs[i] = KX_BASTYPE_BAS;
  ASSERT_EQ(KXloadBasis(m, slackCs.data(), slackRs.data()), 0);
  ASSERT_NE(m->pSimplexWork, nullptr);
  EXPECT_EQ(m->pSimplexWork->panStatus[lp.n], 0);
  const auto again = solve(m);
  EXPECT_NEAR(again.first, first.first, 1e-7 * (1 + std::fabs(first.first)));
  EXPECT_GT(again.second, 1);
  // A basis with one basic status too few is refused and leaves no context.
  slackRs[0] = KX_BASTYPE_ATLO;
  EXPECT_EQ(KXloadBasis(m, slackCs.data(), slackRs.data()), KXERR_INVALID_BASIS);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  // A row status -2 is refused by the kept context with 2045.
  solve(m);
  ASSERT_NE(m->pSimplexWork, nullptr);
  slackRs[0] = KX_BASTYPE_ATUP;
  EXPECT_EQ(KXloadBasis(m, slackCs.data(), slackRs.data()), KXERR_INVALID_SLACK_BASIS_STATUS);
  EXPECT_EQ(m->pSimplexWork->nBasisInvalid, 1);
  // The next solve starts afresh and still finds the optimum.
  EXPECT_NEAR(solve(m).first, first.first, 1e-7 * (1 + std::fabs(first.first)));
  KXdeleteModel(&other);
  KXdeleteModel(&m);
}

}  // namespace
