// The cut drivers of the tree search: the node cut driver (root re-cuts inside the tree
// and the short cut run of the node evaluation) and the tree cut driver of selected
// tree nodes.  Both run one call of the cut round loop on the node relaxation with
// budgets of their own and leave the node solved over the enlarged row set.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/add_cut_internal.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/vbound.h"
#include "mip/mip_pending.h"
#include "mip/sep/objcut.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "runtime/timestamp.h"

namespace {

struct NodeRecords {
  CutWorkspace work{};
  CutScratch scratch{};
  CutCandidate cand{};
  std::vector<int> idx;
  std::vector<double> val;
  ~NodeRecords() {
    cut_scratch_free(&scratch);
    cut_workspace_free(&work);
  }
  bool alloc_scratch(int doubles, int ints) {
    cut_scratch_free(&scratch);
    // The scratch record is released through the allocation helpers, so it is taken
    // from them too.
    if (mem_calloc_doubles(&scratch.doubles, doubles, MEM_HERE) != 0 ||
        mem_calloc_ints(&scratch.ints, ints, MEM_HERE) != 0)
      return false;
    scratch.doubleCapacity = doubles;
    scratch.intCapacity = ints;
    return true;
  }
};

// Shared by both drivers: one call of the round loop and its bookkeeping.  Returns the
// loop's state; *err receives its code.
CutRoundState run_loop(BnbContext *ctx, NodeRecords &rec, CutStats *stats, int *cutBudget, int *secondaryBudget,
                       int maxPasses, int cutLevel, int inTree, int full, int poolAtEntry, int *err, int *status) {
  CutRoundArgs a{};
  a.maxRounds = maxPasses;
  a.cutMask = cutLevel;
  a.aggLimit = inTree ? ctx->agg_cut_lim_tree : ctx->agg_cut_lim_top;
  a.heuLevel = -ctx->heu_level;
  a.startTime = tim_now();
  a.tableauAllowed = inTree ? ((cutLevel & CUT_MASK_TABLEAU) ? 1 : 0) : 1;
  const int mni = ctx->max_nonimp_cut_pass;
  a.maxNonImproving = inTree ? (mni >= 0 ? 0 : mni) : (mni > 0 ? 1 : mni);
  a.inTree = inTree;
  a.minTol = inTree ? 0.278125 : CUT_MIN_VIOL;
  a.tableauLimit = -1;
  a.budget = -1;
  a.warnTimeLimit = 1;
  a.roomLimit = -1;
  a.phaseStart = poolAtEntry;
  a.updateBounds = inTree ? 1 : full;
  a.minPasses = 15;
  CutRoundState st{};
  st.room = cutBudget;
  st.reserved = secondaryBudget;
  st.lpStatus = *status;
  const TimeStamp t0 = tim_now();
  *err = cut_round_loop(ctx, stats, &rec.work, &rec.scratch, &rec.cand, &st, a);
  ctx->cut_time_used += tim_to_seconds(tim_diff(tim_now(), t0));
  *status = st.lpStatus;
  return st;
}

void finish(BnbContext *ctx, CutStats *stats, int nCuts, int nSecondary, int err, int, int budgetLeft) {
  KXmodel w = ctx->work_model;
  const bool quietSub = ctx->is_submip && ctx->submip_mode <= 1;
  if (err != KXERR_USER_INTERRUPT && err != KXERR_TIME_LIMIT_REACHED && !quietSub) {
    // Every count that goes to the MIP record is reported, also for a round whose cuts
    // did not stay active or that is not a full round, so that the reports add up to
    // the cut items of KXgetInfo.
    unsigned counted = 0;
    for (int i = 0; i < CUT_STATS_COUNT; ++i) counted += stats->count[i];
    if (counted > 0 && w->pfLogRelay && ctx->print_level > 2) cut_stats_report(stats, w);
    cut_stats_to_mip_solution(stats, w);
  }
  ctx->cut_used_a += nCuts;
  ctx->cut_used_b += nSecondary;
  if (budgetLeft != 0) (void)pool_trim(w);
}

// Common set-up; false when the driver returns at once (*ret holds the value).
bool set_up(BnbContext *ctx, NodeRecords &rec, int cutBudget, int poolCount, int *err, int *ret) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const int L = cutadd::basis_row_capacity(ctx);
  if (L != -1 && poolCount + m >= L - 1) {
    *ret = 0;
    return false;
  }
  if (cutBudget == 0) {
    *ret = 0;
    return false;
  }
  *err = pool_grow(ctx->work_model, std::max(cutBudget, 0), ctx->extra_nnz / 100);
  if (*err) {
    *ret = 0;
    return false;
  }
  if (ctx->ipdata.nIntCols == 0) {
    *ret = 1;
    return false;
  }
  if (!cut_workspace_alloc(&rec.work, ctx, std::max(cutBudget, 0))) {
    *ret = 0;
    return false;
  }
  rec.work.candidateLimit = 100;
  // Below the root the separators see the tree-wide bounds only; without them (the root
  // cut phase did not run) nothing is separated.
  rec.work.treeBounds = 1;
  cut_workspace_bind_bounds(&rec.work, ctx);
  if (!rec.work.lb || !rec.work.ub) {
    *ret = 0;
    return false;
  }
  const int len = std::max(cutBudget, 0) + poolCount + m + n + 1;
  rec.idx.assign(static_cast<size_t>(len), 0);
  rec.val.assign(static_cast<size_t>(len), 0.0);
  rec.cand.indices = rec.idx.data();
  rec.cand.values = rec.val.data();
  return true;
}

// The objective cuts of the tree entries: "OBJCUT" first unless a sub-MIP keeps no
// cutoff objective (or onlySecond), "OBJCUT2" when the first added nothing.  The cuts
// count into *nCuts and leave *budget; *infeasible 1 when the relaxation is cut off.
// An error of the first separator.
int objective_cuts(BnbContext *ctx, CutStats *stats, CutWorkspace *, CutCandidate *, int *nCuts, int *budget,
                   int cutLevel, bool onlySecond, int *infeasible) {
  *infeasible = 0;
  if (*budget <= 0) return 0;
  const int c0 = *nCuts;
  int flag = 0, any = 0, lpStatus = 0;
  const int err = sep_objective_cut_entry(ctx, nCuts, budget, nullptr, &flag, &any, &lpStatus, cutLevel,
                                          onlySecond ? 1 : 0);
  if (flag == -1) *infeasible = 1;
  if (*nCuts > c0) stats->count[0] += static_cast<unsigned>(*nCuts - c0);
  return err;
}

// The applicability test of the objective cuts; node form (c0: cuts so far) or the tree
// form of the tree driver and the quick pass.
bool objective_cuts_apply(const BnbContext *ctx, bool nodeForm, int c0) {
  int classes = 0;
  bool allInt = false;
  cut_objective_classes(ctx, &classes, &allInt);
  const bool twoValues = classes == 2;
  if (nodeForm)
    return (ctx->obj_cut_ref == 0 && ctx->obj_step > 0.0 && c0 == 0) || twoValues ||
           (classes >= 2 && classes <= 10) || (allInt && c0 == 0);
  return (ctx->obj_cut_ref == 0 && ctx->obj_step > 0.0) || twoValues || allInt;
}

bool quiet_cutoff_submip(const BnbContext *ctx) { return ctx->is_submip && ctx->use_cutoff <= 1; }

}  // namespace

int cut_node_rhs_minus_fixed(BnbContext *ctx, double *rhsOut, const double *lb, const double *ub) {
  (void)cut_rhs_minus_fixed(ctx, rhsOut, lb, ub);
  return 1;
}

int cut_node_cut_driver(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget, int secondaryBudget,
                        int maxPasses, int cutLevel, int *err, int *status, int full) {
  const CutDepthScope depth(ctx);
  CutStats stats{};
  const int P = cut_pool_count(ctx);
  *err = 0;
  *nCuts = 0;
  if (cutBudget < 0) cutBudget = 0;
  NodeRecords rec;
  int ret = 0;
  if (!set_up(ctx, rec, cutBudget, P, err, &ret)) return ret;
  (void)cut_select_flow_rows(&rec.work, ctx);
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  double gap = 1e30, tts = -1.0;
  if (bnb_gap_satisfied(ctx) || bnb_current_gap(ctx, &gap, &tts) != 0) {
    finish(ctx, &stats, *nCuts, *nSecondary, *err, full, cutBudget);
    return 0;
  }
  if (rec.work.lb) (void)cut_node_rhs_minus_fixed(ctx, rec.work.rhs, rec.work.lb, rec.work.ub);
  const int K = cutBudget + P;
  const int dbl = m + 2 * n + std::max(806, 2 * (K + m)) + 2;
  const int ints = m + n + 200 + std::max(2 * n, 2 * (K + m)) + 15;
  if (!rec.alloc_scratch(dbl, ints)) return 0;
  cut_vb_build(ctx, &rec.work, ctx->node_lp.x, 1);
  const CutRoundState st =
      run_loop(ctx, rec, &stats, &cutBudget, &secondaryBudget, maxPasses, cutLevel, 0, full, P, err, status);
  *nCuts = st.activeCuts;
  *nSecondary = st.reserveUsed;
  int objInfeasible = 0;
  if ((cutLevel & CUT_MASK_OBJ) && *err == 0 && full && objective_cuts_apply(ctx, true, *nCuts))
    *err = objective_cuts(ctx, &stats, &rec.work, &rec.cand, nCuts, &cutBudget, cutLevel,
                          ctx->cut_node_depth == 0 || quiet_cutoff_submip(ctx), &objInfeasible);
  *nCuts += st.reactivated;
  if (st.result != 0 || objInfeasible) *status = RELAX_INFEASIBLE;
  if (*err == 0 && *nCuts > 0 && full && ctx->bnb_status == 3 && (*status == 1 || *status == 2)) {
    // The first incumbent may fix columns at the node: propagate, and re-solve when
    // something changed.
    int e = 0;
    const int p = bnb_global_redcost_fix(ctx, 0, nullptr, &e);
    if (e) *err = e;
    else if (p != 0) {
      ctx->cut_resolve_mode = 2;
      const int s2 = cut_solve(ctx, 119);
      *status = s2;
      if (s2 == 1 || s2 == 2) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
      if (s2 == KXERR_USER_INTERRUPT || s2 == KXERR_TIME_LIMIT_REACHED) *err = s2;
    }
  }
  finish(ctx, &stats, *nCuts, *nSecondary, *err, full, cutBudget);
  if (*err == 0) *err = prop_work_grow(ctx);
  return *nCuts + st.boundChangesApplied != 0 ? 1 : 0;
}

int cut_tree_cut_driver(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget, int secondaryBudget,
                        int maxPasses, int cutLevel, int *err, int *status) {
  const CutDepthScope depth(ctx);
  CutStats stats{};
  const int P = cut_pool_count(ctx);
  *err = 0;
  *nCuts = 0;
  if (cutBudget <= 0) return 0;
  int enumCuts = 0;
  {
    // The enumeration or the rounding heuristic on the node point before the cut rounds.
    const int em = ctx->enum_heu_mode;
    if (em == 2 || em == 4) {
      int nFrac = 0;
      (void)prop_frac_violations(&ctx->ipdata, ctx->node_lp.x, ctx->int_tol, ctx->rel_int_tol, &nFrac);
      if (nFrac > 0) {
        const BbIpData &ip = ctx->ipdata;
        bool binaryOnly = ip.nRemovedInts > 0;
        if (!binaryOnly) {
          binaryOnly = true;
          for (int k = 0; k < ip.nIntCols && binaryOnly; ++k)
            if (ip.intLower[k] < 0 || ip.intUpper[k] > 1) binaryOnly = false;
        }
        if (nFrac < 15 && binaryOnly) {
          int infeasible = 0;
          if (bnb_node_enum_heuristic(ctx, err, &infeasible, em == 4 ? cutBudget : 0, &enumCuts)) {
            if (*status == 1 || *status == 2) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
            stats.count[27] += static_cast<unsigned>(enumCuts);
            if (infeasible > 0) {
              *status = RELAX_INFEASIBLE;
              *nCuts = enumCuts;
              return 1;
            }
            if (*err) return 0;
          }
        } else {
          int found = 0;
          (void)rnd_round_heuristic(ctx, ctx->node_lp.x, ctx->node_lp.objective, nFrac, 20, &found);
        }
      }
    }
  }
  NodeRecords rec;
  int ret = 0;
  if (!set_up(ctx, rec, cutBudget, P, err, &ret)) return ret;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  double gap = 1e30, tts = -1.0;
  if (bnb_gap_satisfied(ctx) || bnb_current_gap(ctx, &gap, &tts) != 0) {
    finish(ctx, &stats, *nCuts, *nSecondary, *err, 1, cutBudget);
    return 0;
  }
  if (rec.work.lb) (void)cut_node_rhs_minus_fixed(ctx, rec.work.rhs, rec.work.lb, rec.work.ub);
  const int K = cutBudget + P;
  const bool tab = (cutLevel & CUT_MASK_TABLEAU) != 0;
  const int dbl = m + (tab ? 7 : 2) * n + std::max(806, 2 * (K + m)) + (tab ? 7 : 2);
  const int ints = m + (tab ? 5 : 1) * n + 200 + std::max(2 * n, 2 * (K + m)) + 15;
  if (!rec.alloc_scratch(dbl, ints)) return 0;
  cut_vb_build(ctx, &rec.work, ctx->node_lp.x, 1);
  const CutRoundState st =
      run_loop(ctx, rec, &stats, &cutBudget, &secondaryBudget, maxPasses, cutLevel, 1, 1, P, err, status);
  *nCuts = st.activeCuts + st.reactivated;
  *nSecondary = st.reserveUsed;
  if (st.result != 0) *status = RELAX_INFEASIBLE;
  if ((cutLevel & CUT_MASK_OBJ) && *nCuts == 0 && *err == 0 && *status != RELAX_INFEASIBLE &&
      *status != RELAX_UNTRUSTED && objective_cuts_apply(ctx, false, 0)) {
    int objInfeasible = 0;
    *err = objective_cuts(ctx, &stats, &rec.work, &rec.cand, nCuts, &cutBudget, cutLevel, quiet_cutoff_submip(ctx),
                          &objInfeasible);
    if (objInfeasible) *status = RELAX_INFEASIBLE;
  }
  *nCuts += enumCuts;
  // At print level 3 a tree node's cuts show as one progress line.
  KXmodel w = ctx->work_model;
  const bool quietSub = ctx->is_submip && ctx->submip_mode <= 1;
  if (*nCuts > 0 && w->pfLogRelay && ctx->print_level == 3 && *err == 0 && !quietSub &&
      *err != KXERR_USER_INTERRUPT && *err != KXERR_TIME_LIMIT_REACHED)
    *err = bnb_log_progress(ctx, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, 20);
  finish(ctx, &stats, *nCuts, *nSecondary, *err, ctx->print_level > 3 ? 1 : 0, cutBudget);
  if (*err == 0) *err = prop_work_grow(ctx);
  return *nCuts + st.boundChangesApplied != 0 ? 1 : 0;
}
