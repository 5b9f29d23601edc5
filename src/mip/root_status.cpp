// The root relaxation's status and the working-model restore.  mip_root_status ends
// the run with the right state when the root relaxation did not solve, and otherwise
// takes in its solution, moves the best bound and (on the first call) runs the root
// set-up.  mip_restore_working_model puts the working model back the way the set-up
// found it: column bounds, row types and right-hand sides, explicit zero coefficients,
// matrix coefficients and rows that were turned into equalities.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/sort_columns.h"

namespace {

bool may_log(const BnbContext *ctx) {
  return ctx->print_level > 1 && !ctx->is_submip && ctx->work_model->pfLogRelay;
}

void log_line(BnbContext *ctx, const char *text) {
  KXmodel w = ctx->work_model;
  if (may_log(ctx)) w->pfLogRelay(w, text, w->pvLogData);
}

// Restores and keeps the first error: a refused edit of the restore gives 2015 when no
// other error is set.
int restore_keep(BnbContext *ctx, int err) {
  const int r = mip_restore_working_model(ctx);
  return err ? err : r;
}

// Columns that belong to no tree are fixed at their relaxation value (component
// decomposition and decomposition mode).
void fix_columns_outside_trees(BnbContext *ctx) {
  if (!ctx->col_tree || !ctx->col_lb) return;
  KXmodel w = ctx->work_model;
  BbLpData &lp = ctx->lpdata;
  const double *x = ctx->node_lp.x;
  for (int j = 0; j < lp.nCols; ++j) {
    if (ctx->col_tree[j] != -1 || ctx->col_lb[j] == ctx->col_ub[j]) continue;
    const double v = std::min(std::max(x[j], ctx->col_lb[j]), ctx->col_ub[j]);
    if (!lp.colMatrix.empty() && !lp.minCount.empty()) {
      prop_lb_changed(&lp, j, ctx->col_lb[j], v);
      prop_ub_changed(&lp, j, ctx->col_ub[j], v);
    }
    ctx->col_lb[j] = ctx->col_ub[j] = v;
    (void)KXmodifyUpperBounds(w, 1, &j, &v);
    (void)KXmodifyLowerBounds(w, 1, &j, &v);
    if (ctx->tree_count > 0 && ctx->tree_fixed_val) ctx->tree_fixed_val[j] = v;
  }
  if (ctx->tree_count > 0)
    for (int j = 0; j < lp.nCols; ++j)
      if (ctx->col_tree[j] == -1 && ctx->col_lb[j] == ctx->col_ub[j])
        ctx->outside_obj += ctx->col_lb[j] * w->padC[j];
}

}  // namespace

int mip_root_status(BnbContext *ctx, int status, int firstCall, int *err, char *logBuffer) {
  KXmodel w = ctx->work_model;
  switch (status) {
    case RELAX_METHOD_UNUSABLE:
      *err = KXERR_SOLVER_TYPE_NOT_KNOWN;
      ctx->run_state = 8;
      log_line(ctx, "Given topopt solver can not be used on given problem.\n");
      return -1;
    case RELAX_NOT_CONVEX:
      *err = 0;
      ctx->run_state = 6;
      log_line(ctx, "Solver found root node not Convex (use NLP solver).\n");
      return -1;
    case KXERR_USER_INTERRUPT:
      *err = KXERR_USER_INTERRUPT;
      ctx->run_state = 2;
      return -1;
    case KXERR_ITERATION_LIMIT_REACHED:
      ctx->run_state = 7;
      *err = restore_keep(ctx, KXERR_ITERATION_LIMIT_REACHED);
      return -2;
    case KXERR_TIME_LIMIT_REACHED:
      ctx->run_state = 1;
      *err = restore_keep(ctx, KXERR_TIME_LIMIT_REACHED);
      return -2;
    case KXERR_NOT_ENOUGH_MEMORY:
      *err = restore_keep(ctx, KXERR_NOT_ENOUGH_MEMORY);
      return -2;
    case RELAX_SOLVER_FAILED:
      *err = restore_keep(ctx, KXERR_INTERNAL_ERROR);
      return -2;
    case RELAX_INFEASIBLE:
    case RELAX_CUTOFF:
      if (status == RELAX_INFEASIBLE && ctx->relax_local_infeasible) ctx->local_infeasible_closed = 1;
      *err = 0;
      ctx->run_state = 0;
      if (ctx->bnb_status == 0) ctx->bnb_status = 2;
      // No point beats the incumbent: the bound closes there.
      if (ctx->bnb_status == 3)
        (void)mip_set_best_bound(ctx, ctx->incumbent_obj * ctx->lpdata.objSign, nullptr, 0, -1.0, 0, 1, 0);
      return -1;
    case RELAX_UNBOUNDED:
      *err = 0;
      ctx->run_state = 0;
      ctx->bnb_status = 1;
      return -1;
    case RELAX_NO_ANSWER:
      *err = 0;
      ctx->run_state = 5;
      log_line(ctx, firstCall ? "Solver failed at the root node.\n" : "\nBENIGN on the top. \n");
      return -1;
    case RELAX_OPTIMAL:
    case RELAX_BASIC_OPTIMAL:
    case RELAX_UNTRUSTED:
      break;
    default:
      *err = KXERR_INTERNAL_ERROR;
      return -1;
  }
  // A basis that cannot be read leaves the record refreshed without it: not an error.
  int r = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
  if (r == KXERR_INFORMATION_NOT_AVAILABLE) r = 0;
  if (r) {
    *err = restore_keep(ctx, r);
    return -2;
  }
  ctx->lp_solution_valid = 1;
  if (firstCall && (ctx->comp_count > 0 || ctx->tree_count > 0)) fix_columns_outside_trees(ctx);
  (void)KXloadVarStartPoint(w, ctx->node_lp.x);
  (void)KXsetModelIntParameter(w, KX_IPARAM_NLP_USE_KAVOR_CRASH, 1);
  if (firstCall && may_log(ctx) && logBuffer) {
    std::snprintf(logBuffer, 255, "\nInitial continuous objective: %f\n",
                  ctx->node_lp.objective * w->dObjPrintMul);
    w->pfLogRelay(w, logBuffer, w->pvLogData);
  }
  const int e = mip_set_best_bound(ctx, ctx->node_lp.objective * ctx->lpdata.objSign,
                                   ctx->node_lp.x, 0, ctx->time_limit, 1, 0, 0);
  *err = e;
  if (firstCall) {
    // A stop that the bound notification brought in ends the run here; the root set-up
    // does not overwrite it.
    if (e == 0) *err = bnb_root_setup(ctx);
    if (*err) {
      if (e) (void)bnb_take_stop(ctx);
      *err = restore_keep(ctx, *err);
      return -2;
    }
    return 1;
  }
  if (e) (void)bnb_take_stop(ctx);
  return e ? -1 : 1;
}

int mip_restore_working_model(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (!w) return 0;
  BbLpData &lp = ctx->lpdata;
  // The first failing call's code: a failed allocation is reported as such (2001),
  // any other refusal as an internal error.
  int failed = 0;
  auto check = [&failed](int rc) {
    if (rc && failed != KXERR_NOT_ENOUGH_MEMORY) failed = rc == KXERR_NOT_ENOUGH_MEMORY ? rc : KXERR_INTERNAL_ERROR;
  };
  const int n = std::min(lp.nCols, w->nVars), m = std::min(lp.nRows, w->nCons);
  // Each part runs even when an earlier one ran out of memory: a failed allocation of
  // one part must not leave the others (the bounds above all) as the search set them.
  auto part = [&check](auto f) {
    try {
      f();
    } catch (const std::bad_alloc &) {
      check(KXERR_NOT_ENOUGH_MEMORY);
    }
  };
  if (!lp.lower.empty() && static_cast<int>(lp.lower.size()) >= n) {
    part([&] {
      std::vector<int> idx;
      try {
        idx.resize(static_cast<size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) idx[k] = k;
      } catch (const std::bad_alloc &) {
        idx.clear();
      }
      if (n > 0 && !idx.empty()) {
        check(KXmodifyLowerBounds(w, n, idx.data(), lp.lower.data()));
        check(KXmodifyUpperBounds(w, n, idx.data(), lp.upper.data()));
      }
      // Without the index list, one column per call.
      for (int j = 0; j < n && idx.empty(); ++j) {
        check(KXmodifyLowerBounds(w, 1, &j, &lp.lower[j]));
        check(KXmodifyUpperBounds(w, 1, &j, &lp.upper[j]));
      }
    });
    part([&] {
      std::vector<int> rows;
      std::vector<double> rhs;
      std::vector<char> types;
      for (int i = 0; i < m; ++i) {
        if (i >= static_cast<int>(lp.rhs.size())) break;
        if (w->padB[i] != lp.rhs[i] || w->pachConTypes[i] != lp.rowTypes[i]) {
          rows.push_back(i);
          rhs.push_back(lp.rhs[i]);
          types.push_back(lp.rowTypes[i]);
        }
      }
      if (!rows.empty()) {
        const int k = static_cast<int>(rows.size());
        check(KXmodifyRHS(w, k, rows.data(), rhs.data()));
        check(KXmodifyConstraintType(w, k, rows.data(), types.data()));
      }
    });
  }
  // Explicit zeros of a nonlinear model go back, one call per column.
  for (int p = 0; p < lp.zeroNlPairCount;) {
    const int j = lp.zeroNlPairs[2 * p];
    int end = p;
    while (end < lp.zeroNlPairCount && lp.zeroNlPairs[2 * end] == j) ++end;
    part([&] {
      std::vector<int> rows;
      for (int q = p; q < end; ++q) rows.push_back(lp.zeroNlPairs[2 * q + 1]);
      const std::vector<double> zeros(rows.size(), 0.0);
      check(KXmodifyAj(w, j, static_cast<int>(rows.size()), rows.data(), zeros.data()));
    });
    p = end;
  }
  lp.zeroNlPairCount = 0;
  lp.zeroNlPairs.clear();
  // The matrix coefficients back from the full copy, column by column.
  if (!lp.fullColMatrix.empty()) part([&] {
    if (!w->nSortedCols) check(mdl_sort_column_entries(w));
    std::vector<int> rows(static_cast<size_t>(w->nCons) + 1);
    std::vector<double> vals(static_cast<size_t>(w->nCons) + 1);
    for (int j = 0; j < n && j < static_cast<int>(lp.fullColMatrix.size()); ++j) part([&] {
      int cnt = 0;
      if (KXgetLPVariableDataj(w, j, nullptr, nullptr, nullptr, nullptr, &cnt, rows.data(),
                               vals.data()) != 0) {
        check(KXERR_INTERNAL_ERROR);
        return;
      }
      const std::vector<BbEntry> &full = lp.fullColMatrix[j];
      std::vector<int> drop, setRows;
      std::vector<double> setVals;
      size_t q = 0;
      for (int k = 0; k < cnt; ++k) {
        while (q < full.size() && full[q].index < rows[k]) {
          setRows.push_back(full[q].index);
          setVals.push_back(full[q].value);
          ++q;
        }
        if (q < full.size() && full[q].index == rows[k]) {
          if (full[q].value != vals[k]) {
            setRows.push_back(full[q].index);
            setVals.push_back(full[q].value);
          }
          ++q;
        } else {
          drop.push_back(rows[k]);
        }
      }
      for (; q < full.size(); ++q) {
        setRows.push_back(full[q].index);
        setVals.push_back(full[q].value);
      }
      if (!drop.empty()) check(KXdeleteAj(w, j, static_cast<int>(drop.size()), drop.data()));
      if (!setRows.empty())
        check(KXmodifyAj(w, j, static_cast<int>(setRows.size()), setRows.data(), setVals.data()));
    });
  });
  // Rows that the search turned into equalities.
  for (int i = 0; i < m && i < static_cast<int>(lp.rowFlags.size()); ++i) {
    if (!(lp.rowFlags[i] & 0x20u)) continue;
    const int sense = lp.rowSense[i];
    if (sense != BB_SENSE_L && sense != BB_SENSE_G) continue;
    const char t = sense == BB_SENSE_L ? 'L' : 'G';
    check(KXmodifyConstraintType(w, 1, &i, &t));
  }
  return failed;
}

int mip_rebuild_row_matrix(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  lp.model = ctx->work_model;
  prop_lpdata_free_rowmat(&lp);
  return prop_lpdata_ensure_rowmat(&lp) ? 0 : KXERR_NOT_ENOUGH_MEMORY;
}
