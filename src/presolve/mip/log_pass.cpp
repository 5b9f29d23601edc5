// The presolve table: its header, one line per logged pass, the progress fields that a
// progress callback reads, and the poll of the callback dispatcher.
#include <cstdio>

#include "model/model.h"
#include "model/solution.h"
#include "presolve/mip/mip_presolve.h"
#include "runtime/callback.h"

// Each logged pass ends in one call that brings the binary count up to date, prints the table
// line, fills the progress slots and then polls the callback dispatcher. That order matters: the
// line shows the fresh binary count, and a callback reads this pass's figures. The header goes
// only to a model with a log relay, and its columns match the counts in the line.
void mpre_log_header(KXmodel model) {
  if (!model || !model->pfLogRelay) return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "\n\ntpre       ncons      nvars         nnzA      nint     nbin   ");
  model->pfLogRelay(model, buf, model->pvLogData);
}

// The flag test counts a column once however often this runs; a negative live count marks a
// removed column, which is passed over.
void mpre_mark_binaries(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  for (int j = 0; j < ctx->n; ++j)
    if (ctx->colCount[j] >= 0 && mpre_is_int(ctx, j) && !ctx->isBinary[j] && ctx->lb[j] == 0.0 &&
        ctx->ub[j] == 1.0) {
      ctx->isBinary[j] = 1;
      counts->nbin += 1;
    }
}

int mpre_log_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, const char *tag, int code,
                  double timeLimit, TimeStamp start, int logFlag) {
  KXmodel model = counts->model;
  // Columns whose integer bounds became [0, 1] count as binaries from now on.
  mpre_mark_binaries(ctx, counts);
  if (ctx->callerClock && model->pMipSolution)
    model->pMipSolution->tsPre = tim_diff(tim_now(), *ctx->callerClock);
  // Only the printing depends on logFlag; progress and poll run regardless.
  if (logFlag && model->pfLogRelay) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "\n %s      %6u     %6u     %8u    %6u   %6u ", tag,
                  static_cast<unsigned>(counts->ncons), static_cast<unsigned>(counts->nvars),
                  static_cast<unsigned>(counts->nnz), static_cast<unsigned>(counts->nint),
                  static_cast<unsigned>(counts->nbin));
    model->pfLogRelay(model, buf, model->pvLogData);
  }
  if (code != 0) model->anPreProgress[0] += 1;
  model->anPreProgress[1] = code;
  model->anPreProgress[2] = counts->ncons;
  model->anPreProgress[3] = counts->nvars;
  model->anPreProgress[4] = counts->nnz;
  model->anPreProgress[5] = counts->nint;
  const int a = model->nPreActive == 1
                    ? env_callback_dispatch(model, start, timeLimit, KX_LOC_PRESOLVE, 1)
                    : env_callback_dispatch(model, start, timeLimit, KX_LOC_MIP, 0);
  // Negative means stop and positive means out of time; the caller gets either as a pass status.
  if (a < 0) return MPRE_STOPPED;
  if (a > 0) return MPRE_TIME_LIMIT;
  return 0;
}
