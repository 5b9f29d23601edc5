// Bookkeeping of the main loop: the sub-solve report of the trace file, the log and
// progress relays of the relaxation model, the snapshot of a run's statistics with the
// limit tests, and small routines on boxes, bounds and instruction lists.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "global/gop.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/eval/taylor.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/callback.h"

// Supports a global search that works through boxes, mostly by moving numbers between the loop's
// own variables and the solution records. The loop's totals reach those records through
// gop_store_final_stats, which also decides whether the run must stop, and gop_reset_run_counters
// zeroes the same counters for a fresh run. Column bounds can exist three times, in a box, in a
// model and in the model's instruction list, so the routines that change a model's bounds change
// the list's copy too. The limit found by gop_wide_bound_check has the form gop_clamp_wide_bounds
// takes as B.
int tst_result_printout(KXmodel model, FILE *fp, int integer) {
  if (!model || !fp) return 0;
  const LpNlpSolution *lp = model->pSolution;
  const MipSolution *mip = model->pMipSolution;
  if (!integer || !mip) {
    if (lp) {
      gop_trace(fp, "\nLP/NLP Solution status = %d \n", lp->nModelStatus);
      gop_trace(fp,
                " sim_iter=%f bar_iter=%f con_iter=%f                         \n "
                "num_lufact_ok=%d, num_lufact_stb=%d,num_lufact_tot=%d,\n",
                lp->dSimIter, lp->dBarIter, lp->dNlpIter, lp->anSpxCount[0], lp->anSpxCount[1],
                lp->anSpxCount[2]);
      // Status 7 ends the report even when lin_status_has_solution accepts it. This return skips
      // the linearity line as well as the objective.
      if (!lin_status_has_solution(lp->nModelStatus) || lp->nModelStatus == 7) return 0;
    }
    if (!integer || !mip) {
      if (lp)
        gop_trace(fp, "obj = %20.12f, pfeas=%2.1e,  dfeas=%2.1e\n", lp->dPobj, lp->dPinfeas,
                  lp->dDinfeas);
    }
  }
  if (integer && mip) {
    int status = 0;
    const int rc = KXgetInfo(model, KX_IINFO_MIP_STATUS, &status);
    if (rc) return rc;
    gop_trace(fp, "\nInside tst_result_printout \n");
    gop_trace(fp, "\nMIP solution status = %d \n", status);
    gop_trace(fp, "\nMIP solstatus=%d, BRANCH_count=%d objbnd=%20.18f\n", status,
              mip->nBranchCount, mip->dBestBound);
    if (status != 1 && status != 5 && status != 8) return 0;
    gop_trace(fp, "obj = %20.12f, pfeas=%2.1e, int_pfeas=%2.1e\n", mip->dMipObj, mip->dPfeas,
              mip->dIntPfeas);
  }
  int linearity = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_NLP_LINEARITY, &linearity);
  gop_trace(fp, linearity ? "\nModel has been completely linearized.\n" : "\nModel is nonlinear.\n");
  return 0;
}

// The file is opened for appending and closed again on each call, so text already logged does not
// depend on a later close. If the open fails, the text is dropped silently.
void gop_submodel_log(KXmodel, const char *text, void *) {
  if (!text) return;
  FILE *fp = std::fopen("gopmip.dat", "a");
  if (!fp) return;
  std::fputs(text, fp);
  std::fclose(fp);
}

// data carries the input model, not the sub-model. Only a negative answer of the host's callback
// stops the sub-solve; zero and positive answers let it go on.
int gop_submodel_progress(KXmodel sub, int location, void *data) {
  KXmodel input = static_cast<KXmodel>(data);
  if (!sub || !input) return 0;
  double bound = 0.0;
  if (location == KX_LOC_MIP && input->pGopSolution &&
      KXgetInfo(sub, KX_DINFO_MIP_BESTBOUND, &bound) == 0)
    input->pGopSolution->dBestBound = bound;
  // The host's callback as the input model's registration holds it now (the input
  // model may itself forward it), called with the sub-model.
  const KXmodel source = mdl_hook_owner(input, HOOK_PROGRESS);
  // The sub-model's own callback, data and link are kept here and put back after the dispatch. The
  // host's registration therefore sits on the sub-model for this one call only; an early return
  // added in between would leave it there.
  KXmdlCallbackFn relay = sub->pfCallback;
  void *relayData = sub->pvCbData;
  KXmodel relayFrom = mdl_link_load(&sub->pProgressFrom);
  sub->pfCallback = source->pfCallback;
  sub->pvCbData = source->pvCbData;
  mdl_link_store(&sub->pProgressFrom, nullptr);
  const int r = env_callback_dispatch(sub, tim_now(), -1.0, location, 1);
  sub->pfCallback = relay;
  sub->pvCbData = relayData;
  mdl_link_store(&sub->pProgressFrom, relayFrom);
  return r < 0 ? KXERR_USER_INTERRUPT : 0;
}

// The records are filled before any limit is tested, so they are current even when an error code
// is returned. The tests run in the order time, iterations, branches, branches since the last
// improvement, host callback; the first that fires sets the code and the later ones are not
// reached.
int gop_store_final_stats(KXmodel model, GopStatsArgs *a) {
  if (!model || !a) return KXERR_ILLEGAL_NULL_POINTER;
  const TimeStamp now = tim_now();
  const int elapsed = tim_seconds(tim_diff(now, a->start));
  if (a->elapsed) *a->elapsed = elapsed;
  KXmodel root = model->gop_top_model ? model->gop_top_model : model;
  if (GopSolution *g = model->pGopSolution) {
    g->nTotTime = elapsed;
    // The loop's value is multiplied by objsense to get the model's own sense: with objsense -1,
    // an objval of -12 is stored as 12. The best bound below is treated the same way.
    g->dObj = a->objsense * a->objval;
    g->nGopStatus = a->status;
    g->opt_gap = a->optGap;
    g->best_iter = a->bestIter;
    g->dBbIter = a->niter;
    if (a->pool) {
      g->nBoxes = a->pool->node_count;
      // box_ndx is the index of the last open box, so -1 gives 0 active boxes.
      g->nActiveBoxes = a->pool->box_ndx + 1;
      g->nMaxDepth = a->pool->max_depth;
    }
    g->dBestBound = a->objsense * a->floorval;
    if (model->pMipSolution) model->pMipSolution->dBestBound = g->dBestBound;
    g->dLpCount = a->lpCount;
    g->dNlpCount = a->nlpCount;
    g->dMipCount = a->mipCount;
    const GopSolution *rg = root != model ? root->pGopSolution : nullptr;
    // A model below the top one never reports fewer iterations than the top model's record holds.
    // With 120 here and 200 there, both end at 200, since the larger value is written back below.
    g->dSimIter = std::max(a->simIter, rg ? rg->dSimIter : 0.0);
    g->dBarIter = std::max(a->ipmIter, rg ? rg->dBarIter : 0.0);
    g->dNlpIter = std::max(a->nlpIter, rg ? rg->dNlpIter : 0.0);
    if (rg && root->pGopSolution != g) {
      root->pGopSolution->dSimIter = g->dSimIter;
      root->pGopSolution->dBarIter = g->dBarIter;
      root->pGopSolution->dNlpIter = g->dNlpIter;
    }
    g->dMipBranch = a->mipBranch;
    g->anRefactor[0] = a->luOk;
    g->anRefactor[1] = a->luStable;
    g->anRefactor[2] = a->luTotal;
    g->nNewSol = a->newSolFlag;
  }
  const TimeStamp dur = tim_diff(now, a->start);
  if (model->pSolution) model->pSolution->tsElapsed = dur;
  if (model->pMipSolution) model->pMipSolution->tsTotTime = dur;
  // A negative timeLeft turns the test off. Reaching the limit is still allowed: with timeLeft 10,
  // 10 elapsed seconds pass and 11 stop the run.
  if (a->timeLeft >= 0 && elapsed > a->timeLeft) {
    if (a->timeExpired) *a->timeExpired = 1;
    return KXERR_TIME_LIMIT_REACHED;
  }
  // The preset -1 keeps the test off unless the parameter read stores something larger. The sum
  // tested uses the caller's counters, not the maxima merged with the top model's.
  double itrLimit = -1.0;
  (void)KXgetModelDouParameter(model, KX_DPARAM_LP_ITRLMT, &itrLimit);
  if (itrLimit > -1 && a->simIter + a->ipmIter + a->nlpIter > itrLimit) {
    if (a->iterExpired) *a->iterExpired = 1;
    return KXERR_ITERATION_LIMIT_REACHED;
  }
  if (a->branchLimit > -1 && a->niter > a->branchLimit) {
    if (a->branchExpired) *a->branchExpired = 1;
    return KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER;
  }
  // This counts branches since the last improvement: with a limit of 50 and an improvement at 100,
  // branch 150 passes and 151 stops. It stays off until lastImproveIter is at least 0, and reports
  // through the same flag and code as the plain branch limit.
  if (a->lsolBranLim >= 0 && a->lastImproveIter > -1 &&
      a->niter - a->lastImproveIter > a->lsolBranLim) {
    if (a->branchExpired) *a->branchExpired = 1;
    return KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER;
  }
  if (env_callback_dispatch(root, a->start, -1.0, KX_LOC_GOP, 0) < 0) return KXERR_USER_INTERRUPT;
  return 0;
}

int gop_tighten_objvar(GopBox *box, KXmodel m1, KXmodel m2, KXmodel m3, int col, double s,
                       double upper, double lower, double r) {
  if (!box || col < 0 || col >= box->nvars) return 0;
  const double lo = std::max(lower, box->floorval[0]);
  // The margin of 1e-10 widens the range outwards. For negative s the ends trade places: s = -1
  // with 2 and 5 gives L near -2 and U near -5, hence the mirrored branches below.
  const double L = (lo - 1e-10) * s, U = (upper + 1e-10) * s;
  double &bl = box->lower[col], &bu = box->upper[col];
  if (s > 0) {
    // When the box's upper bound is already below L, the lower bound is set relative to that upper
    // bound, so the two do not cross. With L = 10 and r = 0.01, an upper bound of 20 gives 9.9,
    // and one of 8 gives 7.92.
    if (bl < L) bl = bu < L ? bu - std::fabs(bu) * r : L - std::fabs(L) * r;
    if (bu > U) bu = std::max(U, bl);
  } else {
    if (bl < U) bl = std::min(U, bu);
    if (bu > L) bu = bl > L ? bl + std::fabs(bl) * r : L + std::fabs(L) * r;
  }
  // The models receive only the U side; the floor side L is applied to the box alone. Each new
  // bound stops at the opposite one instead of passing it.
  for (KXmodel m : {m1, m2, m3}) {
    if (!m || col >= m->nVars) continue;
    NlpVarData *v = m->pInstructList ? m->pInstructList->pVars : nullptr;
    if (s > 0) {
      if (m->padU[col] > U) m->padU[col] = std::max(U, m->padL[col]);
      if (v && col < v->nCount && v->padUpper[col] > U) v->padUpper[col] = std::max(U, v->padLower[col]);
    } else {
      if (m->padL[col] < U) m->padL[col] = std::min(U, m->padU[col]);
      if (v && col < v->nCount && v->padLower[col] < U) v->padLower[col] = std::min(U, v->padUpper[col]);
    }
  }
  return 0;
}

int gop_wide_bound_check(KXmodel model, int n, int usePoint, const int *marks, const double *x,
                         double *limit) {
  // M is the largest bound magnitude below 1e30 over the marked columns, and P the largest point
  // magnitude. Infinite bounds count as 0, so they cannot set the limit.
  double M = 0.0, P = 0.0;
  for (int j = 0; j < n; ++j) {
    if (!marks[j]) continue;
    M = std::max({M, std::fabs(model->padL[j]) < 1e30 ? std::fabs(model->padL[j]) : 0.0,
                  std::fabs(model->padU[j]) < 1e30 ? std::fabs(model->padU[j]) : 0.0});
    if (usePoint && x) P = std::max(P, std::fabs(x[j]));
  }
  const double B = usePoint && x ? std::min(std::max(M, P), 1e6) : std::min(M, 1e8);
  if (limit) *limit = B;
  int wide = 0, inside = 1, outside = 0;
  for (int j = 0; j < n; ++j) {
    if (!marks[j]) continue;
    const double l = model->padL[j], u = model->padU[j];
    // A column is wide when its range extends past -B or B. For ranges [0, 50] and [-1e30, 1e30]
    // without a point, B is 50 and only the second is wide.
    if ((l < -B && -B <= u) || (l <= B && B < u)) wide = 1;
    if (usePoint && x) {
      if (x[j] < l || x[j] > u) inside = 0;
      if (x[j] < -B || x[j] > B) outside = 1;
    }
  }
  // B covers the whole point unless the 1e6 cap cut it, so this concerns points with an entry
  // beyond 1e6. If such a point respects the column bounds, clamping to B would cut it off, and
  // the answer becomes 0.
  if (usePoint && x && inside && outside) wide = 0;
  return wide;
}

int gop_clamp_wide_bounds(KXmodel model, int n, const int *marks, double B) {
  NlpVarData *v = model->pInstructList ? model->pInstructList->pVars : nullptr;
  for (int j = 0; j < n; ++j) {
    if (!marks[j]) continue;
    // A bound moves only if the range reaches the limit, so clamping cannot empty it: with B =
    // 100, [-500, 300] becomes [-100, 100], while [200, 300] stays as it is.
    if (model->padL[j] < -B && -B <= model->padU[j]) model->padL[j] = -B;
    if (model->padU[j] > B && model->padL[j] <= B) model->padU[j] = B;
    if (v && j < v->nCount) {
      if (v->padLower[j] < -B && -B <= v->padUpper[j]) v->padLower[j] = -B;
      if (v->padUpper[j] > B && v->padLower[j] <= B) v->padUpper[j] = B;
    }
  }
  return 0;
}

// Each entry is read before it is overwritten, so lo and up may be the same arrays as one input's
// lower and upper bounds.
void gop_box_hull(int n, const double *l1, const double *u1, const double *l2, const double *u2,
                  double *lo, double *up) {
  for (int j = 0; j < n; ++j) {
    lo[j] = std::min(l1[j], l2[j]);
    up[j] = std::max(u1[j], u2[j]);
  }
}

void gop_pool_floor(const GopBoxPool *pool, const GopBox *curr, double *floorval) {
  if (!pool || pool->box_ndx <= -2 || !floorval) return;
  // An empty pool (box_ndx -1) leaves only the current box to count; without one, the minimum
  // stays 1e30 and the floor rises to that. The floor is never lowered: open floors 3 and 5 leave
  // an old value of 3.5 unchanged.
  double m = curr ? curr->floorval[0] : 1e30;
  for (int i = 0; i <= pool->box_ndx; ++i) m = std::min(m, pool->floorval[i]);
  *floorval = std::max(*floorval, m);
}

// Old iteration counts in a top model's record would otherwise carry into the next run through the
// maxima in gop_store_final_stats. Status, objective and bounds are left untouched.
void gop_reset_run_counters(KXmodel model) {
  if (!model) return;
  if (LpNlpSolution *s = model->pSolution) s->dSimIter = s->dBarIter = s->dNlpIter = 0.0;
  if (MipSolution *m = model->pMipSolution) {
    m->dSimIter = m->dBarIter = m->dNlpIter = 0.0;
    m->nBranchCount = m->nLpCount = 0;
  }
  if (GopSolution *g = model->pGopSolution) {
    g->dLpCount = g->dNlpCount = g->dMipCount = 0.0;
    g->dSimIter = g->dBarIter = g->dNlpIter = g->dMipBranch = 0.0;
    g->dBbIter = 0.0;
    g->nBoxes = g->nActiveBoxes = g->nMaxDepth = g->nTotTime = 0;
    g->best_iter = 0.0;
    g->dFirstTime = g->dBestTime = 1e30;
  }
}

int gop_build_hessian_data(KXmodel model) {
  InstructionList *il = model ? model->pInstructList : nullptr;
  if (!il || !il->pRows || !il->pObjectives || !il->pVars) return 0;
  const double *x = il->pVars->padStart;
  for (int set = 1; set >= 0; --set) {
    const CodeBlock *b = set ? il->pRows : il->pObjectives;
    for (int i = 0; i < b->nFuncs; ++i) {
      // Without a panNonlinear array every function is processed. The first failing call ends the
      // whole pass with its code.
      if (b->panNonlinear && !b->panNonlinear[i]) continue;
      int count = 0, quad = 0;
      int rc = der_function_hessian_pattern(model, i, set, 0, 0, x, &count);
      rc = rc ? rc : der_quadratic_check(model, i, set, 0, &quad);
      if (rc) return rc;
    }
  }
  return 0;
}

// Each marked column takes the first free equality row in which it has a nonzero coefficient and
// which has nonlinear entries. Marks still set on return belong to columns without such a row.
int gop_match_defining_rows(KXmodel model, int *marks) {
  if (!model || !marks) return 0;
  std::vector<char> taken(static_cast<size_t>(std::max(model->nCons, 0)), 0);
  for (int j = 0; j < model->nVars; ++j) {
    if (!marks[j] || !model->panAcols) continue;
    for (int k = 0; k < model->panAcols[j]; ++k) {
      const int at = model->paiAcols[j] + k, r = model->paiArows[at];
      if (taken[r] || model->pachConTypes[r] != 'E' || model->padAcoef[at] == 0.0) continue;
      if (!model->panNLPRowLen || model->panNLPRowLen[r] <= 0) continue;
      // A row serves one column, and no choice is revised: if column 0 could use rows 0 and 1 but
      // takes 0, a column 1 that fits only row 0 stays marked.
      taken[r] = 1;
      marks[j] = 0;
      break;
    }
  }
  return 0;
}
