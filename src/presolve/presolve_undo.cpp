// Undo writers of LP presolve: a fixed column (from the working matrix, with one row
// kept aside, or from a caller's entry list) and a removed row.  Each pushes its
// record before it changes the working model.
#include "presolve/presolve_ctx.h"

namespace {

// Record 3 for column j over the given live entries; row keepRow (or -1) is listed
// last with coefficient keepCoef and keeps its right-hand side.
int fix_col(LpPresolveCtx *ctx, PresolveRecord *record, int j, const std::vector<BbEntry> &live,
            PresolveCounts *counts, int R2, int R1, double L, double U, int allowBasic, int R3,
            int keepRow, double keepCoef) {
  BbLpData *w = ctx->work;
  const int k = static_cast<int>(live.size()) + (keepRow >= 0 ? 1 : 0);
  int *ip = pre_stack_push_ints(record, k + 6);
  if (!ip) return 0;
  double *rp = pre_stack_push_reals(record, k + 4);
  if (!rp) {
    record->intTop -= k + 6;
    return 0;
  }
  const double v = ctx->lb[j];
  const bool singleLive = R1 >= 0 && R1 == R2 && pre_row_live_entries(ctx, R2) == 1;
  // A column of the host's nonlinear pattern: each of its nonlinear rows has one live
  // nonlinear column less.  Without quadratic terms its entry in such a row only holds
  // the place of the nonlinear part, whose value at the fixed point the row takes off
  // its right-hand side once all its nonlinear columns are fixed; so the row's
  // right-hand side stays.  A quadratic column's linear entries are real coefficients
  // and move as usual (its products are split off when the reduced model is built).
  const bool nonlinear = (w->colFlags[j] & BB_ROW_NONLINEAR) != 0;
  const bool nlCol = nonlinear && record->nlRowCount && record->nlScratch && record->model &&
                     j < w->nModelCols;
  const bool placeholders = nlCol && w->nQuadTerms == 0;
  int nNl = 0;
  if (nlCol) {
    int cnt = 0;
    if (KXgetNLPVariableDataj(record->model, j, &cnt, nullptr, nullptr) == 0 && cnt > 0 &&
        cnt <= w->nRows &&
        KXgetNLPVariableDataj(record->model, j, &cnt, record->nlScratch, nullptr) == 0) {
      nNl = cnt;
      for (int q = 0; q < nNl; ++q) {
        const int i = record->nlScratch[q];
        if (i >= 0 && i < w->nRows && record->nlRowCount[i] > 0) record->nlRowCount[i] -= 1;
      }
    }
  }
  auto nonlinear_entry = [&](int i) {
    if (!placeholders || !(w->rowFlags[i] & BB_ROW_NONLINEAR)) return false;
    for (int q = 0; q < nNl; ++q)
      if (record->nlScratch[q] == i) return true;
    return false;
  };
  int t = 0;
  for (const BbEntry &e : live) {
    ip[t] = e.index;
    rp[t] = e.value;
    ++t;
    if (!nonlinear_entry(e.index)) ctx->rhs[e.index] -= e.value * v;
    w->rowFlags[e.index] |= BB_ROW_INEXACT;
  }
  if (keepRow >= 0) {
    ip[t] = keepRow;
    rp[t] = keepCoef;
    w->rowFlags[keepRow] |= BB_ROW_INEXACT;
    counts->nnz -= 1;
  }
  ip[k] = R1;
  ip[k + 1] = R2;
  ip[k + 2] = (R1 >= 0 && R1 == R2 && (singleLive || allowBasic)) ? ~k : k;
  ip[k + 3] = R3;
  ip[k + 4] = j;
  ip[k + 5] = LPU_COL_FIXED;
  rp[k] = L;
  rp[k + 1] = U;
  rp[k + 2] = ctx->cost[j];
  rp[k + 3] = v;
  // The cost of a nonlinear column of a nonlinear objective is part of what the host's
  // objective function gives at the fixed point.
  if (!(nonlinear && w->nlpObjective && w->nQuadTerms == 0)) w->objConstant += ctx->cost[j] * v;
  ctx->colCount[j] = -1;
  counts->cols -= 1;
  counts->nnz -= static_cast<int>(live.size());
  return 1;
}

std::vector<BbEntry> live_entries(const LpPresolveCtx *ctx, const std::vector<BbEntry> &from,
                                  int skipRow) {
  std::vector<BbEntry> out;
  out.reserve(from.size());
  for (const BbEntry &e : from)
    if (e.value != 0.0 && e.index != skipRow && pre_row_live(ctx, e.index)) out.push_back(e);
  return out;
}

}  // namespace

int pre_fix_col_lp(LpPresolveCtx *ctx, PresolveRecord *record, int j, PresolveCounts *counts,
                   int R2, int R1, double L, double U, int allowBasic, int R3) {
  return fix_col(ctx, record, j, live_entries(ctx, ctx->work->colMatrix[j], -1), counts, R2, R1, L, U,
                 allowBasic, R3, -1, 0.0);
}

int pre_fix_col_keep_row(LpPresolveCtx *ctx, PresolveRecord *record, int j,
                         PresolveCounts *counts, int R2, int R1, double L, double U,
                         int allowBasic, int R3, int rKeep, double aKeep) {
  return fix_col(ctx, record, j, live_entries(ctx, ctx->work->colMatrix[j], rKeep), counts, R2, R1, L,
                 U, allowBasic, R3, rKeep, aKeep);
}

int pre_fix_col_list(LpPresolveCtx *ctx, PresolveRecord *record, int j,
                     const std::vector<BbEntry> &entries, PresolveCounts *counts, int R2, int R1,
                     double L, double U, int allowBasic, int R3) {
  return fix_col(ctx, record, j, live_entries(ctx, entries, -1), counts, R2, R1, L, U,
                 allowBasic, R3, -1, 0.0);
}

int pre_remove_row_lp(int r, LpPresolveCtx *ctx, PresolveRecord *record,
                      PresolveCounts *counts, int updateColumns) {
  int *ip = pre_stack_push_ints(record, 2);
  if (!ip) return 0;
  ip[0] = r;
  ip[1] = LPU_ROW_REMOVED;
  BbLpData *w = ctx->work;
  w->rowClass[r] = BB_ROWCLASS_REMOVED;
  w->rowFlags[r] |= BB_ROW_REMOVED;
  if (updateColumns) {
    for (const BbEntry &e : w->rowMatrix[r]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      ctx->colCount[e.index] -= 1;
      counts->nnz -= 1;
    }
  }
  counts->rows -= 1;
  return 1;
}
