// The time budget of the sub-MIPs of the fixing search and of the tree heuristics that
// fix a neighbourhood: a base figure from the relaxation's solve time and the time spent
// before the search, scaled by the model's size and shape, and the decision to run the
// nested search at a higher heuristic level; and a light sub-MIP run with cheaper
// branching and cut settings.
#include <algorithm>
#include <cmath>

#include "mip/bnb.h"
#include "mip/heur/heur.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/submip_run.h"
#include "model/model.h"

void heu_submip_time_budget(BnbContext *ctx, double *Tout, double *Rout, double *R2out, int k, int c) {
  KXmodel w = ctx->work_model;
  const long long n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ctx->ipdata.nIntCols;
  const double tLP = tim_to_seconds(ctx->root_lp_time), tPre = tim_to_seconds(ctx->parent_stamp);
  int saved = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &saved);
  const bool mainSearch = heu_main_search(ctx);
  // The base figure (seconds), before the size of the caller's classed free set.
  double B = 0.0;
  heu_dive_time_budget(ctx, &B);
  if (nInt > 100 * m && m < 10000 && nInt / 2 < c && B < 900) B = B > 2 ? 2 * B : 3 * B;
  const double R = heu_time_left(ctx);
  const BbLpData &lp = ctx->lpdata;
  if ((lp.nQuadTerms > 0 || lp.nCones > 0) && mainSearch) B *= 1.5;
  double T = std::max(std::min(B, R), 1.0);
  if (ctx->submip_tag) T = std::min(std::max(T, 60.0), R / 2);
  if (ctx->heu_level > 10) T = std::min(std::max(T, 100.0), R);
  if (nInt - k < 10) T = std::min(std::max(T, 3 * tLP), R);
  else T = std::min(T, std::max(60.0, 100 * (tPre + tLP)));
  // The raise decision: a plain model shape raises only a small integer part among many
  // columns; any other shape raises, both only from a low level.
  const CutRowGroups &g = ctx->cut_groups;
  const long long setRows = g.grpClass15EqRows + g.grpClass15IneqRows;
  const long long r = n / (m + 1);
  const long long nBin = ctx->ipdata.nBinFirst;
  const bool plain = (r <= 10 || (m > 1000 && r <= 100)) && (m <= 10 * n || n > 2000) &&
                     (m >= 500 || 2 * nBin <= n || r <= 7) && nInt >= 2LL * k && g.grpAllIntRows == 0 && k <= 10 &&
                     n <= 10 * nInt;
  bool raise = plain || !mainSearch ? n > 5 * nInt && nInt < 50 : true;
  raise = raise && saved <= 3;
  int extra = raise && r > 100 ? 1 : 0;
  if (ctx->tree_count - ctx->tree_first_solutions > 1) T *= 2;
  if (m <= 2 * setRows && n - k > 1000 && heu_nesting_depth(ctx) <= 3) raise = true;
  if (raise && !mainSearch) {
    if (nInt <= 2LL * k && m != setRows) raise = false;
    else extra = 0;
  }
  if (raise) {
    (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, saved + 1 + extra);
    if (mainSearch) T = std::min(T + 10, R / 2);
  }
  *Tout = T;
  *Rout = R;
  if (R2out) *R2out = R;
}

void heu_run_light_submip(BnbContext *ctx, int level, double minTime, double maxTime, double timeLeft, int F,
                          int *status, HeuSubmipFlags *flags, const int *savedLower, const int *savedUpper,
                          const double *refPoint) {
  HeuParamGuard guard(ctx->work_model);
  guard.saveInt(KX_IPARAM_MIP_HEULEVEL);
  const int sb = guard.saveInt(KX_IPARAM_MIP_STRONGBRANCHLEVEL);
  (void)guard.setInt(KX_IPARAM_MIP_STRONGBRANCHLEVEL, std::min(sb, 3));
  (void)guard.setInt(KX_IPARAM_MIP_STRONGBRANCHDONUM, 0);
  (void)guard.setInt(KX_IPARAM_MIP_AGGCUTLIM_TOP, 3);
  heu_run_submip(ctx, level, minTime, maxTime, timeLeft, F, status, flags, savedLower, savedUpper, refPoint, 1);
  (void)guard.restoreAll();
}
