// Core row reductions: from each row's activity counters, rows that are free, empty,
// redundant or of fixed activity are removed, infeasibility is proven, and the column
// of a singleton equality is fixed.  Doubleton rows and rows with several column
// singletons go to their own reductions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"

#include "presolve/presolve_ctx.h"

namespace {

enum RowAction { KEEP, REMOVE, INFEASIBLE };

bool empty_row(const BbLpData *w, int i) {
  const char t = prop_row_type(w, i);
  const int n = w->termCount[i];
  return (t == 'E' && n == 0) || ((t == 'L' || t == 'G') && n == 1);
}

RowAction test_row(const LpPresolveCtx *ctx, int i, double tol) {
  const BbLpData *w = ctx->work;
  const double z = w->coefTol, b = ctx->rhs[i];
  const int n = w->termCount[i], fmin = w->minCount[i], fmax = w->maxCount[i];
  const double Rmin = w->minResidual[i], Rmax = w->maxResidual[i];
  const char t = prop_row_type(w, i);
  if (t == 'N') return REMOVE;
  if (empty_row(w, i)) {
    if ((t == 'E' && std::fabs(b) > tol) || (t == 'L' && b < -tol) || (t == 'G' && b > tol))
      return INFEASIBLE;
    return REMOVE;
  }
  if (t == 'E' && fmin == n && fmax == n) {
    if (Rmin < Rmax - tol || Rmin < -tol || Rmax > tol) return INFEASIBLE;
    if (std::fabs(Rmin - Rmax) < z && (!pre_has_basis(ctx) || ctx->rowBasis[i] >= 0))
      return REMOVE;
  }
  if (t == 'L') {
    if (fmin == n && (Rmin < -tol || (fmax == n - 1 && Rmin < Rmax - tol))) return INFEASIBLE;
    if (fmax == n - 1 && (Rmax > -tol || (fmin == n && std::fabs(Rmin - Rmax) < z)))
      return REMOVE;
  }
  if (t == 'G') {
    if (fmax == n && (Rmax > tol || (fmin == n - 1 && Rmin < Rmax - tol))) return INFEASIBLE;
    if (fmin == n - 1 && (Rmin < tol || (fmax == n && std::fabs(Rmin - Rmax) < z)))
      return REMOVE;
  }
  return KEEP;
}

// A nonlinear row whose nonlinear columns have all left the model: its nonlinear part
// is a constant, which the full model's function callback gives at the fixed values;
// the row goes on as a linear row with that value taken off its right-hand side.
// 0 row left as it is, 1 row turned linear, -1 the callback failed, 3 no memory.
int linearise_row(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts, int i,
                  std::vector<int> *pattern, std::vector<double> *point) {
  BbLpData *w = ctx->work;
  KXmodel model = record->model;
  if (!model || !model->pfFuncEval || prop_row_type(w, i) == 'N') return 0;
  int cnt = 0;
  if (KXgetNLPConstraintDatai(model, i, &cnt, nullptr, nullptr) != 0 || cnt < 0)
    return PRE_R_NOMEM;
  pattern->assign(static_cast<size_t>(cnt) + 1, 0);
  if (cnt > 0 && KXgetNLPConstraintDatai(model, i, &cnt, pattern->data(), nullptr) != 0)
    return PRE_R_NOMEM;
  int live = 0;
  for (int k = 0; k < cnt; ++k) {
    const int j = (*pattern)[k];
    if (j < 0 || j >= w->nModelCols) return PRE_R_NOMEM;
    if (ctx->colCount[j] >= 0) ++live;
  }
  record->nlRowCount[i] = live;
  if (live > 0) return 0;

  if (prop_row_type(w, i) != 'E') {
    if (w->addedCols >= w->extraCols) return 0;
    pre_compact_matrices(ctx);
    (void)pre_add_row_slack(ctx, record, counts, i);
    pre_rebuild_rows(ctx);
  }
  // The point: every column of the row's pattern at its fixed value, the rest at 0.
  point->assign(static_cast<size_t>(w->nModelCols > 0 ? w->nModelCols : 1), 0.0);
  for (int k = 0; k < cnt; ++k) {
    const int j = (*pattern)[k];
    if (ctx->colCount[j] < 0) (*point)[j] = ctx->lb[j];
  }
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(model->pfFuncEval);
  double value = 0.0;
  int errors = 0;
  const int rc = f(model, model->pvFuncEvalData, 0, i, 1, point->data(), 1, nullptr, 0, &value,
                   nullptr, &errors);
  if (rc != 0 || errors != 0 || !std::isfinite(value)) return PRE_R_INFEASIBLE;
  ctx->rhs[i] -= value;
  w->rowFlags[i] &= ~static_cast<unsigned>(BB_ROW_NONLINEAR);
  w->rowFlags2[i] &= ~static_cast<unsigned>(BB_ROW_NONLINEAR);
  if (w->nNonlinearRows > 0) w->nNonlinearRows -= 1;
  prop_activity_reset_row(w, i, ctx->rhs.data(), ctx->colCount);
  return 1;
}

}  // namespace

// Fixing a column moves its term into the right-hand side, with that term's rounding.
double pre_row_term_size(const LpPresolveCtx *ctx, int i) {
  const KXmodel m = ctx->model;
  if (!m || i >= m->nCons || !m->padB) return 0.0;
  double size = std::fabs(m->padB[i]);
  if (!m->paiAcols || !m->panAcols || !m->paiArows || !m->padAcoef) return size;
  const int n = std::min(m->nVars, ctx->work->nModelCols);
  for (int j = 0; j < n; ++j) {
    double mag = 0.0;
    if (ctx->lb[j] > -1e30) mag = std::fabs(ctx->lb[j]);
    if (ctx->ub[j] < 1e30) mag = std::fmax(mag, std::fabs(ctx->ub[j]));
    for (int k = m->paiAcols[j]; k < m->paiAcols[j] + m->panAcols[j]; ++k)
      if (m->paiArows[k] == i) size += std::fabs(m->padAcoef[k]) * mag;
  }
  return size;
}

int pre_core_reductions(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                        int first, int final, int eliDone, int *rowsRewritten,
                        bool countersCurrent) {
  BbLpData *w = ctx->work;
  int changed = 0, fixed = 0;
  std::vector<int> singletons, pattern;
  std::vector<double> point;
  for (int i = 0; i < w->nRows; ++i) {
    if (pre_row_live(ctx, i) && (w->rowFlags[i] & BB_ROW_NONLINEAR) && record->nlRowCount) {
      const int lr = linearise_row(ctx, record, counts, i, &pattern, &point);
      if (lr == PRE_R_NOMEM || lr == PRE_R_INFEASIBLE) return lr;
      if (lr == 1) changed = 1;
    }
    if (!pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    // Every change this pass makes is reported in changed or fixed: until the first
    // one, current counters would be recomputed to the same values.
    if (!countersCurrent || changed || fixed)
      prop_activity_reset_row(w, i, ctx->rhs.data(), ctx->colCount);
    RowAction act = test_row(ctx, i, ctx->feasTol);
    if (act == INFEASIBLE) {
      // The residuals hold the rounding of the terms taken into the right-hand side
      // (by fixings and substitutions), which for terms of 1e9 alone exceeds the
      // feasibility tolerance: infeasibility is proven only beyond that tolerance
      // relative to the size of the row's terms, the measure by which a postsolved
      // point is judged.  A row within it stays for the simplex; an empty one has
      // nothing left to meet.
      const double relTol = ctx->feasTol * (1.0 + pre_row_term_size(ctx, i));
      if (test_row(ctx, i, relTol) == INFEASIBLE) return PRE_R_INFEASIBLE;
      act = empty_row(w, i) ? REMOVE : KEEP;
    }
    if (act == REMOVE) {
      if (!pre_remove_row_lp(i, ctx, record, counts, 1)) return PRE_R_NOMEM;
      changed = 1;
      continue;
    }
    const int n = w->termCount[i];
    if (!final && n == 1 && prop_row_type(w, i) == 'E') {
      int j = -1;
      double a = 0.0;
      for (const BbEntry &e : w->rowMatrix[i])
        if (e.value != 0.0 && ctx->colCount[e.index] >= 0) {
          j = e.index;
          a = e.value;
          break;
        }
      // A column of quadratic or nonlinear terms is fixed too: the reduced model takes
      // its products at the fixed value, the host evaluates it at that value.
      if (j < 0) continue;
      const double tol = ctx->feasTol;
      double x = ctx->rhs[i] / a;
      const double L = ctx->lb[j], U = ctx->ub[j];
      if (x < L - tol || x > U + tol) {
        // The right-hand side holds the rounding of the terms the fixings took into it
        // (a slack of -7e-7 is left where terms of 7e6 cancel): as for the other row
        // tests, only a miss of the row beyond the tolerance relative to the size of
        // its terms proves infeasibility.  Within it the column takes the bound.
        const double miss = std::fabs(a) * (x < L ? L - x : x - U);
        if (!(miss <= tol * (1.0 + pre_row_term_size(ctx, i)))) return PRE_R_INFEASIBLE;
      }
      x = std::fmin(std::fmax(x, L), U);
      ctx->lb[j] = x;
      if (x != L) prop_lb_changed(w, j, L, x);
      ctx->ub[j] = x;
      if (x != U) prop_ub_changed(w, j, U, x);
      if (!pre_fix_col_lp(ctx, record, j, counts, i, i, L, U, 0, -1)) return PRE_R_NOMEM;
      if (!pre_remove_row_lp(i, ctx, record, counts, 1)) return PRE_R_NOMEM;
      fixed = 1;
      continue;
    }
    if (first || final) continue;
    if (n == 2 && eliDone && (ctx->level & PRE_PASS_ELI)) {
      const int r = pre_doubleton_eq_lp(ctx, i);
      if (r < 0 || r > 2) return r;
      if (r > 0) {
        *rowsRewritten = 1;
        changed = fixed = 1;
        continue;
      }
    }
    if (n >= 2) {
      singletons.clear();
      for (const BbEntry &e : w->rowMatrix[i]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] != 1) continue;
        if (std::fabs(ctx->lb[j] - ctx->ub[j]) <= w->coefTol) continue;
        if ((w->colFlags[j] & BB_ROW_NONLINEAR) || (ctx->isInt && ctx->isInt[j])) continue;
        singletons.push_back(j);
      }
      if (singletons.size() >= 2) {
        const int r = pre_row_singleton_cols_lp(ctx, i, singletons);
        if (r < 0 || r > 2) return r;
        if (r > 0) changed = fixed = 1;
      }
    }
  }
  return changed + fixed;
}
