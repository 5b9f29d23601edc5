// The call-record entries of the implication family, as the cut rounds, the quick pass
// and the root implication pass call them: each reads the rows, the point, the counters
// and the mode out of one SepCall and runs the separator behind it.
#include <algorithm>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"

namespace {

// Rows read as both inequalities: equalities and rows flagged tight.
int two_sided_row(const BnbContext *ctx, int row) {
  const BbLpData &lp = ctx->lpdata;
  if (row < 0 || row >= lp.nRows || static_cast<size_t>(row) >= lp.rowSense.size()) return 0;
  return lp.rowSense[static_cast<size_t>(row)] == BB_SENSE_E || (lp.rowFlags[static_cast<size_t>(row)] & BB_ROW_TIGHT)
             ? 1
             : 0;
}

// The row range of a whole-model call: the first len rows of the round's row order when
// the call names a count and the workspace has an order, else every row.
void row_range(const BnbContext *ctx, const SepCall *call, const int **list, int *end) {
  const CutWorkspace *work = call->work;
  if (call->len > 0 && work && work->rowOrder) {
    *list = work->rowOrder;
    *end = std::min(call->len, ctx->lpdata.nRows);
  } else {
    *list = nullptr;
    *end = ctx->lpdata.nRows;
  }
}

}  // namespace

int sep_implication_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count) return 0;
  ImplRowArgs a;
  a.work = call->work;
  a.stats = call->stats;
  a.count = call->count;
  a.limit = call->limit;
  a.x = call->x;
  a.direction = call->direction < 0 ? -1 : 1;
  a.len = call->len;
  a.cols = call->cols;
  a.coefs = call->coefs;
  a.rhs = call->rhs;
  a.minViol = call->tol;
  a.minEff = call->tol;
  a.row = call->row;
  a.twoSided = two_sided_row(ctx, call->row);
  a.aggr = 0;
  a.mask = call->mask;
  int oneBinary = 0;
  a.oneBinary = &oneBinary;
  return sep_implication_cuts(ctx, a);
}

int sep_implication_driver(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count) return 0;
  ImplDriverArgs a;
  a.work = call->work;
  a.stats = call->stats;
  a.count = call->count;
  a.limit = call->limit;
  const int *list = nullptr;
  int end = 0;
  row_range(ctx, call, &list, &end);
  a.start = list ? 0 : -1;
  a.end = end;
  a.x = call->x;
  a.minViol = call->tol;
  a.minEff = std::max(1e-5, ctx->cut_tol);
  a.aggr = call->mode;
  int status = 0;
  a.status = &status;
  a.mask = call->mask;
  const int got = sep_implication_driver(ctx, a);
  if (status && call->error) *call->error = status;
  return got;
}

int sep_disagg_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count) return 0;
  const int *list = nullptr;
  int end = 0;
  row_range(ctx, call, &list, &end);
  return sep_disagg_cuts(ctx, call->work, list, 0, end, call->count, call->limit, call->tol, call->stats, call->x, 1,
                         call->mode);
}

int sep_disagg_row_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count || call->len <= 0) return 0;
  sepimpl::Env E(ctx, call->work, call->x);
  if (!E.ok()) return 0;
  const int got = sep_disagg_vub_row(ctx, call->work, call->count, call->limit, call->len, call->cols, call->coefs,
                                     call->rhs, call->x, E.lb, E.ub, nullptr, call->tol, 1);
  return got == 1 ? 1 : 0;
}

int sep_implied_bound_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call) return 0;
  // Replacements keep their pool positions: the caller's count of new cuts stays.
  return sep_implied_bound_cuts(ctx, call->work, call->cand, call->x, call->tol, 1);
}
