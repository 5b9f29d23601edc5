// The sub-MIP step shared by the tree heuristics: its time budget, the push of the
// fixings into the working model and back, the basis snapshot and the nested solve.
#include "mip/heur/tree_submip.h"

#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/heur/tree_fixing.h"
#include "model/model.h"
#include "model/solution.h"

double heu_time_left(const BnbContext *ctx) {
  // Ten hours stand for no limit, so the budget arithmetic always has a finite figure.
  if (!ctx->has_time_limit) return 36000.0;
  const double e = tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
  return std::max(ctx->time_limit - e, 0.0);
}

bool heu_main_search(const BnbContext *ctx) { return !ctx->is_submip || ctx->submip_mode >= 2; }

int heu_nesting_depth(const BnbContext *ctx) {
  // Without a solution record the depth is only known as nested (1) or not (0).
  const MipSolution *ms = ctx->work_model ? ctx->work_model->pMipSolution : nullptr;
  return ms ? ms->nNestDepth : (ctx->is_submip ? 1 : 0);
}

// The row array is two entries longer than the row count and preset to basic, so up to two rows
// appended later already have a status. For a nonlinear model KXgetBasis is not called and valid
// stays false, which turns load into a no-op.
void HeuBasis::save(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  const int R = mdl_lp_row_count(w);
  cols.assign(static_cast<size_t>(w->nVars) + 1, 0);
  rows.assign(static_cast<size_t>(R) + 2, KX_BASTYPE_BAS);
  valid = !ctx->is_nonlinear && KXgetBasis(w, cols.data(), rows.data()) == 0;
}

void HeuBasis::mark_basic(int rowIndex) {
  // Indices beyond the room reserved by save are ignored.
  if (rowIndex >= 0 && static_cast<size_t>(rowIndex) < rows.size()) rows[static_cast<size_t>(rowIndex)] = 1;
}

void HeuBasis::load(BnbContext *ctx) const {
  if (valid) (void)KXloadBasis(ctx->work_model, cols.data(), rows.data());
}

// Carries the difference between the saved pair and the context's current bounds into the working
// model. heu_pull_saved is the counterpart and passes the two pairs the other way round.
void heu_push_fixings(BnbContext *ctx, const int *savedLower, const int *savedUpper) {
  const int nInt = ctx->ipdata.nIntCols;
  std::vector<int> idx(static_cast<size_t>(nInt) + 1);
  std::vector<double> val(static_cast<size_t>(nInt) + 1);
  heu_reset_int_bounds(ctx, savedLower, savedUpper, ctx->ipdata.intLower, ctx->ipdata.intUpper, idx.data(),
                       val.data());
}

void heu_pull_saved(BnbContext *ctx, const int *savedLower, const int *savedUpper) {
  const int nInt = ctx->ipdata.nIntCols;
  std::vector<int> idx(static_cast<size_t>(nInt) + 1);
  std::vector<double> val(static_cast<size_t>(nInt) + 1);
  // This must come before the restore: afterwards the context's bounds equal the saved ones for
  // every column free in the saved pair, and the difference to undo would be lost.
  heu_reset_int_bounds(ctx, ctx->ipdata.intLower, ctx->ipdata.intUpper, savedLower, savedUpper, idx.data(),
                       val.data());
  heu_restore_int_bounds(ctx, savedLower, savedUpper);
}

void heu_setrow_budget(BnbContext *ctx, int F, int countSwitch, int twice, int twiceMore, double *Tout,
                       double *Rout, bool *lightOrDense) {
  const long long n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ctx->ipdata.nIntCols;
  const double L = tim_to_seconds(ctx->root_lp_time), P = tim_to_seconds(ctx->parent_stamp);
  const bool mainSearch = heu_main_search(ctx);
  double t = 0.0;
  heu_dive_time_budget(ctx, &t);
  // Few rows against many integer columns earn more time: 2 seconds become 6, and 5 become 10.
  if (m * 100 < nInt && m < 10000 && countSwitch > nInt / 2 && t < 900) t = t <= 2 ? 3 * t : 2 * t;
  const double R = heu_time_left(ctx);
  const BbLpData &lp = ctx->lpdata;
  if ((lp.nQuadTerms > 0 || lp.nCones > 0) && mainSearch) t *= 1.5;
  // The floor of one second wins over the time left, even when that is zero.
  t = std::max(std::min(t, R), 1.0);
  // Half the remaining time wins over the 60-second floor: t = 20 with R = 100 becomes 60, then
  // 50.
  if (ctx->submip_tag) t = std::min(std::max(t, 60.0), R / 2);
  if (ctx->heu_level > 10) t = std::min(std::max(t, 100.0), R);
  // With fewer than 10 integer columns left free, the budget is at least three root LP times,
  // within R. Otherwise it is capped by the measured times: P + L = 0.2 gives a cap of 60 seconds,
  // P + L = 2 one of 200.
  double T = nInt - F < 10 ? std::min(std::max(t, 3 * L), R) : std::min(t, std::max(60.0, 100 * (P + L)));
  if (ctx->tree_count - ctx->tree_first_solutions > 1) T *= 2;
  // Light: few integer columns among many, or outside the favoured shape.
  const CutRowGroups &g = ctx->cut_groups;
  const long long setRows = g.grpClass15EqRows + g.grpClass15IneqRows;
  // The added 1 keeps the ratio defined for a model without rows.
  const long long r = n / (m + 1);
  const long long nBin = ctx->ipdata.nBinFirst;
  const bool shape = (r <= 10 || (m > 1000 && r <= 100)) && (m <= 10 * n || n > 2000) &&
                     (m >= 500 || 2 * nBin <= n || r <= 7) && 2LL * F <= nInt && g.grpAllIntRows == 0 && F <= 10 &&
                     n <= 10 * nInt;
  const bool light = ctx->heu_level <= 3 && ((nInt < 50 && n > 5 * nInt) || !shape);
  // Dense means that set rows make up at least half of the rows and more than 1000 columns remain.
  const bool dense = m <= 2 * setRows && n - F > 1000 && heu_nesting_depth(ctx) <= 3;
  if (lightOrDense) *lightOrDense = light || dense;
  // This can also shorten the budget: T = 50 with R = 80 becomes 40.
  if (mainSearch && (light || dense)) T = std::min(T + 10, R / 2);
  // These factors combine to 8 and are not capped by R, so T may exceed the time left; R is handed
  // back separately for the caller to pass on.
  if (twice) T *= 2;
  if (twiceMore > 1) T *= 4;
  *Tout = T;
  *Rout = R;
}

void heu_run_submip(BnbContext *ctx, int level, double minTime, double maxTime, double timeLeft, int F,
                    int *status, HeuSubmipFlags *flags, const int *savedLower, const int *savedUpper,
                    const double *refPoint, int mode) {
  KXmodel w = ctx->work_model;
  int pool = 0;
  // The pool size sets the room for the cut list, so it is read before the solve. Both buffers
  // live only for this call.
  pool_get_count(w, &pool, nullptr);
  std::vector<double> point(static_cast<size_t>(ctx->lpdata.nCols) + 1);
  std::vector<int> cutList(static_cast<size_t>(pool) + 2);
  // The level is changed on the shared working model. Any new exit between here and the write-back
  // below must restore h0 as well.
  int h0 = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &h0);
  (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, level);
  flags->improved = 0;
  heu_solve_submip(ctx, point.data(), minTime, maxTime, timeLeft, F, status, &flags->finish, &flags->optimal,
                   &flags->incomplete, &flags->empty, &flags->improved, &flags->progress, savedLower, savedUpper,
                   refPoint, mode, cutList.data());
  (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, h0);
}

// The fixings stay in the working model and the context on return; the caller takes them out with
// heu_pull_saved. *z0 keeps the incumbent value from before the solve, so that a change can be
// recognised afterwards.
void heu_setrow_submip(BnbContext *ctx, const int *savedLower, const int *savedUpper, double *z0,
                       HeuSubmipFlags *flags, int *status, const double *refPoint, int F, int countSwitch,
                       int twice, int twiceMore) {
  double T = 0, R = 0;
  heu_setrow_budget(ctx, F, countSwitch, twice, twiceMore, &T, &R, nullptr);
  heu_push_fixings(ctx, savedLower, savedUpper);
  *z0 = ctx->incumbent_val;
  flags->extra = 0;
  // T goes in as the minimum time and R as both the maximum and the time left.
  heu_run_submip(ctx, 1, T, R, R, F, status, flags, savedLower, savedUpper, refPoint, 1);
}
