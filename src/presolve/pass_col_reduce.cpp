// Single-column reductions and the equality-row pass built on them.  Every change
// pushes its undo record first (fixed column, column from row, removed row) and keeps
// the row activity counters in step.
#include <algorithm>
#include <cmath>

#include "presolve/pass_col_reduce.h"

namespace {

bool is_int(const LpPresolveCtx *ctx, int j) {
  return ctx->isInt && j < ctx->work->nModelCols && ctx->isInt[j];
}

bool basic_in_start(const LpPresolveCtx *ctx, int j) {
  return pre_has_basis(ctx) && ctx->colBasis[j] >= 0;
}

// Sets both bounds of j to v, reporting each bound that moved to the counters.
void set_both_bounds(LpPresolveCtx *ctx, int j, double v) {
  BbLpData *w = ctx->work;
  const double L = ctx->lb[j], U = ctx->ub[j];
  ctx->lb[j] = v;
  if (v != L) prop_lb_changed(w, j, L, v);
  ctx->ub[j] = v;
  if (v != U) prop_ub_changed(w, j, U, v);
}

// Fixes column j at rhs / a of the singleton equality row i (coefficient a) and removes
// the row.  The right-hand side holds the rounding of every term that fixings and
// substitutions took into it, and dividing by a small |a| magnifies it: a value outside
// j's bounds proves infeasibility only when the row's miss, |a| times the distance,
// exceeds the feasibility tolerance relative to the size of the row's terms (the test
// the other row checks use).  Within it the column takes the bound.  -1 when the row
// cannot be met, 3 on a failed push, else 1.
int fix_from_singleton_row(LpPresolveCtx *ctx, int j, int i, double a) {
  const double v = ctx->rhs[i] / a, L = ctx->lb[j], U = ctx->ub[j], ftol = ctx->feasTol;
  if (L - ftol > v || v > U + ftol) {
    const double miss = std::fabs(a) * (v < L ? L - v : v - U);
    if (!(miss <= ftol * (1.0 + pre_row_term_size(ctx, i)))) return PRE_R_INFEASIBLE;
  }
  set_both_bounds(ctx, j, std::min(std::max(v, L), U));
  if (!pre_fix_col_lp(ctx, ctx->record, j, &ctx->counts, i, i, L, U, 0, -1)) return PRE_R_NOMEM;
  if (!pre_remove_row_lp(i, ctx, ctx->record, &ctx->counts, 1)) return PRE_R_NOMEM;
  return 1;
}

// Live entries of row i, at most max of them (n receives the full count).
int row_live(const LpPresolveCtx *ctx, int i, BbEntry *out, int max) {
  int n = 0;
  for (const BbEntry &e : ctx->work->rowMatrix[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) {
      if (n < max) out[n] = e;
      ++n;
    }
  return n;
}

}  // namespace

int pre_col_reduce_lp(int j, LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  PresolveRecord *rec = ctx->record;
  PresolveCounts *counts = &ctx->counts;
  const double ztol = w->coefTol, ftol = ctx->feasTol, sigma = w->objSign;
  if (ctx->colCount[j] < 0) return PRE_R_NONE;
  if (ctx->lb[j] - ftol > ctx->ub[j]) return PRE_R_INFEASIBLE;
  const bool linear = !(w->colFlags[j] & BB_ROW_NONLINEAR);
  bool bounds = false, substituted = false;

  if (ctx->colCount[j] == 0 && linear && !is_int(ctx, j)) {
    // Empty column: the sign of its cost picks the bound.
    const double c = ctx->cost[j], L = ctx->lb[j], U = ctx->ub[j];
    double x;
    if (sigma * c > 0.0) {
      if (L <= -BB_ACT_INF) {
        if (std::fabs(c) > ztol) return PRE_R_UNBOUNDED;
        x = std::min(0.0, U);
      } else {
        x = L;
      }
    } else if (c == 0.0) {
      x = std::max(std::min(0.0, U), L);
    } else if (U >= BB_ACT_INF) {
      if (std::fabs(c) > ztol) return PRE_R_UNBOUNDED;
      x = std::max(0.0, L);
    } else {
      x = U;
    }
    ctx->lb[j] = ctx->ub[j] = x;
    if (!pre_fix_col_lp(ctx, rec, j, counts, -1, -1, L, U, 0, -1)) return PRE_R_NOMEM;
    bounds = true;
  } else if (ctx->colCount[j] == 1 && ctx->lb[j] != ctx->ub[j] && linear && !is_int(ctx, j)) {
    int i = -1;
    double a = 0.0;
    pre_col_first_live_entry(ctx, j, &i, &a);
    if (i >= 0 && !(w->rowFlags[i] & BB_ROW_NONLINEAR) && std::fabs(a) > ztol &&
        prop_row_type(w, i) == 'E') {
      pre_row_sync(ctx, i);
      const double L = ctx->lb[j], U = ctx->ub[j];
      const BbRowRest rest = prop_row_activity_remove(w, i, a, L, U);
      bool impL = L <= -BB_INF, impU = U >= BB_INF;
      // The rest of the row keeps a x_j within [maxResidual', minResidual'].
      const bool loFrom = a > 0.0 ? rest.maxComplete : rest.minComplete;
      const bool upFrom = a > 0.0 ? rest.minComplete : rest.maxComplete;
      if (!impL && loFrom) {
        const double q = (a > 0.0 ? rest.maxResidual : rest.minResidual) / a;
        impL = q >= L && (q > -1e8 || q >= L / 1e8);
      }
      if (!impU && upFrom) {
        const double q = (a > 0.0 ? rest.minResidual : rest.maxResidual) / a;
        impU = q <= U && (q <= 1e8 || q <= U / 1e8);
      }
      BbEntry two[2];
      const int nLive = row_live(ctx, i, two, 2);
      if (impL && impU && !pre_cost_onto_nonlinear_objective(ctx, j, i)) {
        // Free column singleton: x_j follows from the row, whose dual makes j's reduced
        // cost zero; j's cost moves onto the row's other columns (never onto a column of
        // the nonlinear objective, whose partials the reduced model takes unchanged from
        // the full model's function).
        if (pre_substitute_col_singleton(ctx, rec, counts, j, i, a) == PRE_R_NOMEM)
          return PRE_R_NOMEM;
        substituted = true;
      } else if (nLive == 2) {
        const BbEntry &ek = two[0].index == j ? two[1] : two[0];
        const int k = ek.index;
        const double ak = ek.value;
        const PreImpliedBounds imp = pre_doubleton_implied(ctx->rhs[i], a, ak, L, U);
        if (pre_col_reducible(ctx, k) && !pre_doubleton_too_wide(ctx, k, imp)) {
          if (!pre_push_col_from_row(ctx, rec, i, j, k)) return PRE_R_NOMEM;
          if (!pre_remove_row_lp(i, ctx, rec, counts, 1)) return PRE_R_NOMEM;
          const double t = -ctx->cost[j] / a;
          ctx->cost[k] += ak * t;
          pre_cost_share_moved(ctx, k, j, ak / a);
          counts->cols -= 1;
          ctx->colCount[j] = -1;
          w->objConstant -= t * ctx->rhs[i];
          substituted = true;
          pre_doubleton_start_basis(ctx, i, j, k, a, ak);
          if (pre_tighten_to_implied(ctx, k, imp)) bounds = true;
          if (ctx->lb[k] > ctx->ub[k] + ftol) return PRE_R_INFEASIBLE;
          if (std::fabs(ctx->ub[k] - ctx->lb[k]) < ztol && !basic_in_start(ctx, k) &&
              ctx->colCount[k] >= 0) {
            if (!pre_fix_col_lp(ctx, rec, k, counts, -1, -1, ctx->lb[k], ctx->ub[k], 0, -1))
              return PRE_R_NOMEM;
            bounds = true;
          }
        }
      }
    }
  } else if (ctx->colCount[j] >= 2) {
    // A singleton equality row fixes the column, whatever its terms.
    for (const BbEntry &e : w->colMatrix[j]) {
      const int i = e.index;
      if (e.value == 0.0 || !pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR) ||
          prop_row_type(w, i) != 'E')
        continue;
      pre_row_sync(ctx, i);
      if (w->termCount[i] != 1) continue;
      const int st = fix_from_singleton_row(ctx, j, i, e.value);
      if (st != 1) return st;
      bounds = true;
      break;
    }
  }

  if (ctx->colCount[j] >= 0 && std::fabs(ctx->ub[j] - ctx->lb[j]) < ztol &&
      !basic_in_start(ctx, j)) {
    if (!pre_fix_col_lp(ctx, rec, j, counts, -1, -1, ctx->lb[j], ctx->ub[j], 0, -1))
      return PRE_R_NOMEM;
    return PRE_R_REMOVED;
  }
  return (bounds ? 1 : 0) + (substituted ? 1 : 0);
}

int pre_eq_row_pass(LpPresolveCtx *ctx, int n, const int *rows, std::vector<int> *fixedList,
                    std::vector<char> *marked, std::vector<int> *list) {
  BbLpData *w = ctx->work;
  int changed = 0;
  for (int t = 0; t < n; ++t) {
    const int r = rows[t];
    if (r < 0 || r >= w->nRows || !pre_row_live(ctx, r) || (w->rowFlags[r] & BB_ROW_NONLINEAR) ||
        prop_row_type(w, r) != 'E')
      continue;
    pre_row_sync(ctx, r);
    if (w->termCount[r] == 1) {
      BbEntry e[1];
      if (row_live(ctx, r, e, 1) != 1) continue;
      const int st = fix_from_singleton_row(ctx, e[0].index, r, e[0].value);
      if (st != 1) return st;
      if (fixedList) fixedList->push_back(e[0].index);
      changed = 1;
    } else if (w->termCount[r] == 2) {
      int single = -1, other = -1;
      for (const BbEntry &e : w->rowMatrix[r]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
        if (single < 0 && ctx->colCount[j] == 1 && !(w->colFlags[j] & BB_ROW_NONLINEAR)) single = j;
        else if (ctx->colCount[j] >= 1) other = j;
      }
      if (single < 0) continue;
      const int st = pre_doubleton_eq_lp(ctx, r);
      if (st < 0 || st > 2) return st;
      if (st == 0) continue;
      changed = 1;
      if (other < 0 || ctx->colCount[other] < 0) continue;
      const int so = pre_col_reduce_lp(other, ctx);
      if (so < 0 || so > 2) return so;
      if (ctx->colCount[other] >= 1 && marked && !(*marked)[other]) {
        (*marked)[other] = 1;
        if (list) list->push_back(other);
      }
      if (so > 0 && ctx->colCount[other] < 0 && fixedList) fixedList->push_back(other);
    }
  }
  return changed;
}
