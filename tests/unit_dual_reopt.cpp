// Re-optimisation from a kept work context (spx_reoptimize): after an edit of
// right-hand sides, bounds or costs that is written into the model and into the
// kept context, the next solve starts from the old basis, needs fewer
// iterations than a cold start and reaches the same optimum.  Also: an
// iteration-limit stop continues with the method that stopped, and fixed
// columns start again at their lower bound.
#include "unit_dual_support.h"

namespace {

using dualtest::DualFixture;
using dualtest::expect_optimal;
using dualtest::kInf;
using dualtest::Lp;
using dualtest::Result;

class DualReopt : public DualFixture {
 protected:
  // Edits of the model and of its kept context, in the context's internal form
  // (scaled, flipped, minimising), as the model-editing functions keep it.
  SimplexWork *work() { return model->pSimplexWork; }
  void mark_changed() {
    work()->nDataChanged = 1;
    work()->nStat = SPX_STAT_RUNNING;
  }
  void set_rhs(Lp &lp, int i, double b) {
    lp.b[i] = b;
    model->padB[i] = b;
    SimplexWork *w = work();
    w->padRhs[i] = (w->padRowScale ? w->padRowScale[i] : 1.0) * b;
    mark_changed();
  }
  void set_bounds(Lp &lp, int j, double l, double u) {
    lp.l[j] = l;
    lp.u[j] = u;
    model->padL[j] = l;
    model->padU[j] = u;
    SimplexWork *w = work();
    const double s = w->padColScale ? w->padColScale[j] : 1.0;
    const double inf = w->dInf;
    if (w->paiFlipped[j]) {
      w->padLower[j] = u >= inf ? -inf : -u / s;
      w->padUpper[j] = l <= -inf ? inf : -l / s;
    } else {
      w->padLower[j] = l <= -inf ? -inf : l / s;
      w->padUpper[j] = u >= inf ? inf : u / s;
    }
    mark_changed();
  }
  void set_cost(Lp &lp, int j, double c) {
    lp.c[j] = c;
    model->padC[j] = c;
    SimplexWork *w = work();
    const double s = w->padColScale ? w->padColScale[j] : 1.0;
    const double sign = (w->nSense == -1 ? -1.0 : 1.0) * (w->paiFlipped[j] ? -1.0 : 1.0);
    w->padCost[j] = sign * w->dCostScale * s * c;
    mark_changed();
  }
  // Solves the edited LP afresh on a second model, for comparison.
  Result cold(const Lp &lp, int method) {
    int rc = -1;
    KXmodel other = KXcreateModel(env, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dualtest::load(other, lp), 0);
    Result r = dualtest::collect(other, spx_solve(other, method));
    KXdeleteModel(&other);
    return r;
  }
};

// Right-hand sides move so that the old basis turns primal infeasible: the dual
// re-optimises from it.
TEST_F(DualReopt, RightHandSides) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lp lp = dualtest::random_lp(seed * 977u, 40, 60, 0.12);
    const Result first = solve(lp);
    expect_optimal(lp, first);
    // Loosen every inequality a little and shift one equality along its
    // activity.
    std::mt19937 gen(seed);
    for (int i = 0; i < lp.rows(); ++i) {
      if (lp.types[i] == 'L') set_rhs(lp, i, lp.b[i] + 0.5 * (gen() % 3));
      if (lp.types[i] == 'G') set_rhs(lp, i, lp.b[i] - 0.5 * (gen() % 3));
    }
    const Result again = reoptimize();
    expect_optimal(lp, again);
    const Result ref = cold(lp, KX_METHOD_DUAL_SIMPLEX);
    ASSERT_EQ(ref.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(again.obj, ref.obj, 1e-6 * (1.0 + std::fabs(ref.obj)));
    EXPECT_LT(again.pivots, ref.pivots);
  }
}

// Bounds of columns that are basic at the optimum are tightened around their
// values.
TEST_F(DualReopt, Bounds) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lp lp = dualtest::random_lp(seed * 389u + 5, 40, 60, 0.12);
    const Result first = solve(lp);
    expect_optimal(lp, first);
    int edits = 0;
    for (int j = 0; j < lp.cols() && edits < 4; ++j) {
      const double x = first.x[j];
      const bool inside = x > lp.l[j] + 0.5 && x < lp.u[j] - 0.5;
      if (!inside || work()->paiFlipped[j]) continue;
      set_bounds(lp, j, lp.l[j] > -kInf ? lp.l[j] : x - 10.0, x - 0.25);
      ++edits;
    }
    ASSERT_GT(edits, 0);
    // The edited bounds of basic columns reach the bounds the dual keeps by position.
    dualtest::PositionBoundsCheck check;
    dualtest::watch_position_bounds(model, &check);
    const Result again = reoptimize();
    EXPECT_EQ(check.mismatches, 0);
    EXPECT_GT(check.polls, 0);
    const Result ref = cold(lp, KX_METHOD_DUAL_SIMPLEX);
    if (ref.status == KX_STATUS_INFEASIBLE) {
      EXPECT_EQ(again.status, KX_STATUS_INFEASIBLE);
      continue;
    }
    expect_optimal(lp, again);
    EXPECT_NEAR(again.obj, ref.obj, 1e-6 * (1.0 + std::fabs(ref.obj)));
    EXPECT_LT(again.pivots, ref.pivots);
  }
}

// Costs change: the old basis stays primal feasible; both methods re-optimise
// from it.
TEST_F(DualReopt, Costs) {
  for (int method : {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_PRIMAL_SIMPLEX})
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("method " + std::to_string(method) + " seed " + std::to_string(seed));
      Lp lp = dualtest::random_lp(seed * 131u + 2, 40, 60, 0.12);
      const Result first = solve(lp);
      expect_optimal(lp, first);
      // Small moves of the costs of boxed columns keep the LP bounded.
      std::mt19937 gen(seed);
      int edits = 0;
      for (int j = 0; j < lp.cols() && edits < 5; ++j)
        if (lp.l[j] > -kInf && lp.u[j] < kInf && lp.l[j] < lp.u[j]) {
          set_cost(lp, j, lp.c[j] + ((gen() & 1) ? 0.3 : -0.3));
          ++edits;
        }
      const Result again = reoptimize(method);
      expect_optimal(lp, again);
      const Result ref = cold(lp, method);
      ASSERT_EQ(ref.status, KX_STATUS_BASIC_OPTIMAL);
      EXPECT_NEAR(again.obj, ref.obj, 1e-6 * (1.0 + std::fabs(ref.obj)));
      EXPECT_LT(again.pivots, ref.pivots);
    }
}

// A model whose edit makes it infeasible is reported infeasible from the kept
// basis.
TEST_F(DualReopt, EditToInfeasible) {
  // x + y <= 4, x + y >= 1, x, y in [0, 3]; then the lower row asks for 7.
  Lp lp{KX_MAX, 0.0, {1, 2}, {0, 0}, {3, 3}, {4, 1}, "LG", {{1, 1}, {1, 1}}};
  expect_optimal(lp, solve(lp));
  set_rhs(lp, 1, 7.0);
  const Result r = reoptimize();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  // And back: feasible again, optimal from the same context.
  set_rhs(lp, 1, 2.0);
  const Result back = reoptimize();
  expect_optimal(lp, back);
  EXPECT_NEAR(back.obj, 7.0, 1e-9);
}

// An iteration-limit stop continues with the method that stopped, whatever
// method the next call asks for; fixed columns start at their lower bound.
TEST_F(DualReopt, IterationLimitContinuesAndFixedColumns) {
  Lp lp = dualtest::random_lp(4242u, 40, 60, 0.12);
  for (int j = 0; j < lp.cols(); j += 7) lp.l[j] = lp.u[j] = lp.l[j] > -kInf ? lp.l[j] : 0.0;
  const Result full = solve(lp);
  expect_optimal(lp, full);
  ASSERT_GT(full.pivots, 3.0);

  fresh_model();
  ASSERT_EQ(dualtest::load(model, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 3), 0);
  const int rc = spx_solve(model, KX_METHOD_DUAL_SIMPLEX);
  EXPECT_EQ(rc, KXERR_ITERATION_LIMIT_REACHED);
  ASSERT_NE(work(), nullptr);
  EXPECT_EQ(work()->nStat, SPX_STAT_ITERLIMIT);
  EXPECT_EQ(work()->nMethod, 1);
  work()->nIterLimit = -1;
  const Result cont = reoptimize(KX_METHOD_PRIMAL_SIMPLEX);
  expect_optimal(lp, cont);
  EXPECT_NEAR(cont.obj, full.obj, 1e-7 * (1.0 + std::fabs(full.obj)));
  EXPECT_EQ(work()->nMethod, 1);

  // Fixed columns: after the solve some are nonbasic fixed (-4);
  // re-optimisation starts them at their lower bound and the dual set-up fixes
  // them again.
  int fixedNonbasic = 0;
  for (int j = 0; j < lp.cols(); ++j)
    if (work()->panStatus[j] == SPX_FIXED) ++fixedNonbasic;
  EXPECT_GT(fixedNonbasic, 0);
  const Result same = reoptimize();
  expect_optimal(lp, same);
  EXPECT_NEAR(same.obj, full.obj, 1e-7 * (1.0 + std::fabs(full.obj)));
  EXPECT_LE(same.pivots, 1.0);
}

}  // namespace
