// The sub-MIP solve: MIP presolve, branch-and-bound set-up, the branch-and-bound
// driver without its top-level steps, postsolve and release, on a model that a running
// search built for itself.  The caller's settings on the model are put back on every
// way out; counters and the best bound pass in and out through the arguments.
#include "mip/mip_submip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/bnb.h"
#include "mip/prop/bb_ipdata.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

// The caller's settings that the sub-search changes.
struct SavedSettings {
  KXmodel model = nullptr;
  int heuLevel, nodeSel, useCutoff, strongLevel;
  double addCutPer, cutoff;
  KXmdlAnyFn callback;
  void *cbData;
  KXmodel callbackFrom;         // the model the callback was forwarded from
  int knownIncumbent;           // the record's known-incumbent flag
  int parentView;               // the record's parent-view flag
  int nlpPrintLevel;            // the search turns the NLP solver's lines off
  // Needs a model with both its options and its solution record, which mip_solve_submip checks
  // before submip builds this object. The values are copies, so restore() can run after the search
  // has rewritten the fields.
  explicit SavedSettings(KXmodel m) : model(m) {
    // The getter's return code is dropped, so this 0 is what restore() would put back if the
    // parameter could not be read.
    nlpPrintLevel = 0;
    (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_PRINTLEVEL, &nlpPrintLevel);
    const MipOptions *o = m->pMipOptions;
    heuLevel = o->nHeuLevel;
    nodeSel = o->nNodeSelRule;
    addCutPer = o->dAddCutPer;
    useCutoff = o->nUseCutoffObj;
    strongLevel = o->nStrongBranchLevel;
    cutoff = o->dCutoffObj;
    callback = m->pfMIPCallback;
    cbData = m->pvMIPCbData;
    callbackFrom = mdl_link_load(&m->pIncumbentFrom);
    knownIncumbent = m->pMipSolution->nSolCount;
    parentView = m->pMipSolution->nSavedFlag;
  }
  // Not run by a destructor: submip calls it by hand, so a new early return placed there after the
  // snapshot must call it too. The option and solution records are looked up again through the
  // model rather than through pointers kept from the constructor.
  void restore() const {
    MipOptions *o = model->pMipOptions;
    o->nHeuLevel = heuLevel;
    o->nNodeSelRule = nodeSel;
    o->dAddCutPer = addCutPer;
    o->nUseCutoffObj = useCutoff;
    o->nStrongBranchLevel = strongLevel;
    o->dCutoffObj = cutoff;
    model->pfMIPCallback = callback;
    model->pvMIPCbData = cbData;
    mdl_link_store(&model->pIncumbentFrom, callbackFrom);
    (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_PRINTLEVEL, nlpPrintLevel);
    if (MipSolution *ms = model->pMipSolution) {
      ms->nSolCount = knownIncumbent;
      ms->nSavedFlag = parentView;
    }
  }
};

// The parent view of a record: while its flag is set the MIP information items show
// the calling search's incumbent (status, objective, infeasibilities) instead of the
// record's own results.
void set_parent_view(MipSolution *ms, int mode, double parentObj) {
  // Fills in what the view shows; the flag nSavedFlag itself is set by the caller. Mode 1 leaves
  // dMipObjSaved as it was, since there is no parent objective to show, and mode 0 changes
  // nothing.
  if (mode >= 2) {
    ms->nSavedStatus = KX_STATUS_FEASIBLE;
    ms->dMipObjSaved = parentObj;
  } else if (mode == 1) {
    ms->nSavedStatus = KX_STATUS_UNKNOWN;
  }
}

// Caps that make a sub-search cheaper than a top-level one.
void apply_caps(BnbContext *c, KXmodel cur, bool linear, int recordUseCutoff) {
  c->seven = std::min(c->seven, 4);
  if (linear) {
    // Integer division: a level of 9 becomes 4, and 30 becomes 11, then 10. The next test reads
    // the level already lowered here, so caller levels up to 11 take its branch, where a donum of
    // 10 or more ends as 10 / 3 - 1 = 2. Swapping the steps would change which levels qualify.
    c->strong_branch_level = std::min(c->strong_branch_level / 3 + 1, 10);
    const int d = std::min(c->strong_branch_donum, 10);
    c->strong_branch_donum = c->strong_branch_level <= 4 ? std::max(d / 3 - 1, 0) : d;
  } else {
    c->strong_branch_level = std::min(c->strong_branch_level, 1);
  }
  c->tree_reorder_level = std::min(c->tree_reorder_level, 1);
  c->max_cut_pass_top = std::min(c->max_cut_pass_top, 20);
  c->max_nonimp_cut_pass = std::min(c->max_nonimp_cut_pass, 2);
  // 0 switches cuts off at the top and in the tree, -1 removes single bits from the two masks, and
  // other values leave the cut levels alone.
  const int useCutsHeu = cur->pMipOptions->nUseCutsHeu;
  if (useCutsHeu == 0) {
    c->cut_level_top = c->cut_level_tree = 0;
  } else if (useCutsHeu == -1) {
    c->cut_level_top &= ~(0x800 | 0x4000);
    c->cut_level_tree &= ~0x800;
  }
  // Replaces the rule only when it stands at 0 and no cutoff is in use; a rule chosen otherwise
  // keeps its own weights.
  if (c->pseudocost_rule == 0 && recordUseCutoff == 0) {
    c->pseudocost_rule = 1;
    c->pc_weight_1 = 0.0;
    c->pc_weight_2 = 6.25;
  }
  // Unlike the caps above, this makes the search stricter. A relative tolerance of 1e-6 drops to
  // 1e-8 while 1e-9 stays, and with an absolute tolerance of 0 the relative one alone can close a
  // gap.
  c->rel_opt_tol = std::min(c->rel_opt_tol, 1e-8);
  c->abs_opt_tol = 0.0;
}

// Adjusts the mode and iteration limit already in the context, so it has to run after the set-up.
// A cutoff makes the pump shorter or turns it off, depending on kind.
void set_feaspump(BnbContext *c, int kind, int useCutoff) {
  switch (kind) {
    case 0: c->fp_mode = 0; break;
    case 1:
      if (useCutoff == 0) {
        if (c->fp_mode <= 0) c->fp_mode = 1;
      } else {
        // This lowers the mode but does not raise it: with a cutoff a mode of 0 stays 0, whereas
        // the branch without a cutoff lifts it to 1.
        c->fp_mode = std::min(c->fp_mode, 2);
        c->fp_iter_limit = std::min(c->fp_iter_limit, 50);
      }
      break;
    case 2:
    case 4:
      if (useCutoff == 0) {
        // The cap comes first, then 0 is lifted to 2. A mode of 3 becomes 2, and a negative mode
        // passes through both lines unchanged.
        c->fp_mode = std::min(c->fp_mode, 2);
        if (c->fp_mode == 0) c->fp_mode = 2;
      } else {
        c->fp_mode = 0;
      }
      break;
    default:
      if (useCutoff != 0) c->fp_iter_limit = std::min(c->fp_iter_limit, 50);
      if (c->fp_mode <= 0) c->fp_mode = 1;
      break;
  }
}

// Holds what one sub-solve owns, so that an exception releases it. The rule kept throughout: full
// is set exactly while a separate reduced model exists, and then current is that model and full
// the caller's; otherwise full is null and current equals model. Code that deletes the reduced
// model must reset both.
struct Frame {
  KXmodel model = nullptr;
  KXmodel current = nullptr;
  KXmodel full = nullptr;
  BnbContext *ctx = nullptr;
  PresolveRecord record{};
  ConflictGraph *graph = nullptr;
  bool found = false;
  bool entryIncumbent = false;  // the caller's record held a feasible point at the search
  std::vector<double> entryPoint;
  double entryObj = 0.0;
  // Postsolve without a reduced model, record, context and reduced model released: the
  // failure path of the set-up and of a stop before the search.
  void drop(bool passPoint) {
    // Postsolve here works in place on the caller's point, which makes sense only when the
    // caller's model itself was to be searched. With a reduced model there is no searched point to
    // carry back.
    if (!full && passPoint && model->pMipSolution) {
      int perr = 0;
      mpre_postsolve_mip(&record, model, model->pMipSolution->padX, nullptr, &perr);
    }
    pre_record_free(&record);
    if (ctx) bnb_context_free(ctx);
    // The caller's model must survive, so deletion needs both a set full and a current that
    // differs from model. Resetting the two below makes a second drop() skip the deletion.
    if (full && current && current != model) KXdeleteModel(&current);
    current = model;
    full = nullptr;
  }
  // Whatever is still held when the search leaves early (a failed allocation thrown
  // part-way): every release here clears what it frees, so the normal ending's own
  // releases come first without harm.
  Frame() = default;
  Frame(const Frame &) = delete;
  Frame &operator=(const Frame &) = delete;
  ~Frame() {
    // No point is passed back while unwinding; this call releases memory only.
    drop(false);
    delete ctx;
    cgraph_free(&graph);
  }
};

// Steps after presolve: set-up, search and results.  Returns an error code.
int run_search(Frame &f, SubMipSettings *set, int linear, TimeStamp start, TimeStamp afterPresolve,
               TimeStamp presolveTime, double sense, int *lpCount, int *branchCount, double *simIters,
               double *barIters, double *nlpIters, int *statA, int *statB, int *statC, double *bound,
               int *optTolMet, int *traceIndex, int *traceAux, char *logBuffer) {
  KXmodel cur = f.current, full = f.full, model = f.model;
  BnbContext *ctx = f.ctx;
  (void)KXsetModelIntParameter(cur, KX_IPARAM_NLP_PRINTLEVEL, 0);
  if (full) (void)KXsetModelIntParameter(full, KX_IPARAM_NLP_PRINTLEVEL, 0);
  const double savedAddCut = cur->pMipOptions->dAddCutPer;
  // The lower cut allowance is meant for the set-up call alone. It is put back right after the
  // call, before the error test, so the failure path leaves the option restored too.
  if (set->use_cutoff <= 1) cur->pMipOptions->dAddCutPer = std::min(savedAddCut, 1.0);
  // The context owns the graph from the call on, whichever way the set-up ends.
  ConflictGraph *graph = f.graph;
  // Cleared before the call, so that neither ~Frame nor the cgraph_free at the end of submip frees
  // the graph a second time.
  f.graph = nullptr;
  int err;
  // Catching here sends a failed allocation down the same path as an error code: the cut allowance
  // is put back and drop(true) runs, which an exception leaving the function would skip.
  try {
    err = mip_bnb_setup(ctx, cur, full, cur->pMipOptions, full ? full->pMipOptions : cur->pMipOptions,
                        afterPresolve, set->print_level, 1, presolveTime, graph, logBuffer);
  } catch (const std::bad_alloc &) {
    err = KXERR_NOT_ENOUGH_MEMORY;
  }
  cur->pMipOptions->dAddCutPer = savedAddCut;
  if (err) {
    f.drop(true);
    return err;
  }
  // With an incumbent mode set, submip does not write the cutoff value to the model's options, so
  // the set-up cannot read it there; the context gets it directly.
  if (set->incumbent_mode != 0) {
    ctx->use_cutoff = set->use_cutoff;
    ctx->cutoff_value = set->cutoff_value;
  }
  ctx->parent_gap_ref = set->incumbent_mode;
  ctx->parent_incumbent = set->parent_incumbent;
  ctx->gap_time_limit = set->gap_time_limit;
  ctx->aopt_aux = set->aopt_aux;
  MipSolution *ws = cur->pMipSolution;
  // The reduced model has a record of its own, so print level, clocks and last-branch data are
  // carried over from the caller's record.
  if (full && full->pMipSolution) {
    const MipSolution *fs = full->pMipSolution;
    ws->nPrintLevel = fs->nPrintLevel;
    ws->tsOptTime = fs->tsOptTime;
    ws->tsStart = fs->tsStart;
    ws->nLastBranchStatus = fs->nLastBranchStatus;
    ws->dLastBranchObj = fs->dLastBranchObj;
    if (ws->nMipStatus == KX_STATUS_FEASIBLE) {
      // incumbent_val is in the internal minimising sense and incumbent_obj in the model's sense:
      // a maximisation point of value 7 is held as -7 and 7. Status 3 is the one that is turned
      // into a feasible MIP status after the search.
      ctx->incumbent_val = std::min(ctx->incumbent_val, ws->dMipObj * sense);
      ctx->bnb_status = 3;
      ctx->incumbent_obj = ws->dMipObj;
    }
  }
  // The caps lower values already in the context, hence their place after the set-up. Mode 2 is
  // exempt and searches with the uncapped settings.
  if (set->submip_mode < 2) apply_caps(ctx, cur, linear != 0, set->use_cutoff);
  ctx->trace_index = *traceIndex;
  ctx->incumbentTimeSet = traceAux[0];
  ctx->incumbentShift = traceAux[1];
  ctx->is_submip = 1;
  ctx->node_pool_cap /= 2;
  ctx->submip_tag = set->submip_tag;
  // A limit of 0 counts as a limit here; only values of -1 and below mean none.
  ctx->has_time_limit = set->time_limit > -1.0 ? 1 : 0;
  ctx->time_limit = set->time_limit;
  ctx->time_limit_orig = set->time_limit_orig;
  ctx->presolve_record = f.record;
  ctx->solution_file = nullptr;
  if (set->aopt_time_limit > -1.0) ctx->aopt_time_limit = set->aopt_time_limit;
  if (set->submip_mode != 0) {
    ctx->lp_count = *lpCount;
    ctx->branch_count = *branchCount;
    ctx->sim_iters = *simIters;
    ctx->bar_iters = *barIters;
    ctx->nlp_iters = *nlpIters;
    ctx->stat_a = *statA;
    ctx->stat_b = *statB;
    ctx->stat_c = *statC;
    ctx->parent_bound = *bound;
    ctx->submip_mode = set->submip_mode;
    ctx->restart_open_ref = set->restart_open_ref;
    ctx->parent_open_nodes = set->parent_open_nodes;
    // The bound arrives in the internal sense, while the record holds the model's sense, hence the
    // factor. For a maximisation a bound of -50 is shown as 50.
    ws->dBestBound = *bound * sense;
    ws->nLpCount = *lpCount;
    ws->nBranchCount = *branchCount;
    ws->dSimIter = *simIters;
    ws->dBarIter = *barIters;
    ws->dNlpIter = *nlpIters;
    // The record is seeded with the parent's incumbent or the cutoff, so its objective may belong
    // to no point held in this record. That is why the entry point and its objective are kept
    // apart in the Frame and copied back when they stand.
    ws->nSolCount = set->incumbent_mode != 0 ? set->incumbent_mode : set->use_cutoff;
    ws->dMipObj = set->incumbent_mode != 0 ? set->parent_incumbent : set->cutoff_value;
    if (full && full->pMipSolution) {
      ws->dPfeas = full->pMipSolution->dPfeas;
      ws->dIntPfeas = full->pMipSolution->dIntPfeas;
    }
  } else {
    ctx->max_sol_storage = 0;
  }
  if (full && full->pMipSolution) {
    // The reduced model's record shows the parent view of the caller's record.
    const MipSolution *fs = full->pMipSolution;
    ws->nHeuLevel2 = fs->nHeuLevel2;
    ws->nSavedFlag = fs->nSavedFlag;
    ws->nSavedStatus = fs->nSavedStatus;
    if (set->incumbent_mode >= 2) {
      ws->dMipObjSaved = set->parent_incumbent;
      ws->dPfeasSaved = fs->dPfeasSaved;
      ws->dIntPfeasSaved = fs->dIntPfeasSaved;
      cur->pMipOptions->nUseCutoffObj = set->incumbent_mode;
    }
  }
  ctx->submip_limit = set->submip_limit;
  // Applied after the seeding above, so the tighter value wins: an incumbent of 12 with a cap of
  // 10 becomes 10.
  ctx->incumbent_val = std::min(ctx->incumbent_val, set->incumbent_cap);
  if (ctx->has_time_limit) {
    // Presolve may have used up the time, so the limit and the user's callback are looked at once
    // before the driver starts. A positive answer means time ran out, a negative one an interrupt.
    const int a = env_callback_dispatch(cur, start, set->time_limit, KX_LOC_MIP, 1);
    if (a != 0) {
      f.drop(true);
      return a > 0 ? KXERR_TIME_LIMIT_REACHED : KXERR_USER_INTERRUPT;
    }
  }
  if (set->limits_mode == 2) {
    ctx->iter_limit = set->iter_limit;
    ctx->iter_limit_sim = set->iter_limit_sim;
    ctx->iter_limit_nlp = set->iter_limit_nlp;
    ctx->iter_limit_ipm = set->iter_limit_ipm;
    ctx->branch_limit = set->branch_limit;
  } else if (set->submip_mode < 2 && ctx->branch_limit == 0) {
    // A branch limit of 0 asks the caller's search to stop after its root.  The tree of
    // a heuristic sub-search is not that search's tree (the work-bounded limits above
    // leave a limit of 0 out as well); stopping it at its root would report the limit
    // to the caller and end the caller's root cut rounds.
    ctx->branch_limit = -1;
  }
  // The nested search runs one level below the model it was called on.
  const int savedDepth = ws->nNestDepth;
  // Without a reduced model ws is the caller's own record, so the old depth has to be put back
  // after the driver; otherwise each sub-search would leave the caller one level deeper.
  ws->nNestDepth = (full && full->pMipSolution ? full->pMipSolution->nNestDepth : savedDepth) + 1;
  set_feaspump(ctx, set->heuristic_kind, set->use_cutoff);
  // The count may already be above zero before the driver runs, so only an increase over this
  // value shows that the search accepted a point of its own.
  const int solutionsBefore = ctx->solution_count;
  err = mip_bnb_driver(ctx, 0);
  // Takes the minimum, so set keeps the least value over repeated solves that share the same
  // settings object.
  set->gap_drop_bound = std::min(set->gap_drop_bound, ctx->gap_drop_bound);
  // The feasible point the caller's record held when the search started (the caller's
  // own, or one presolve rounding left there) stands unless the search accepted a
  // better one: the working record's objective was seeded from the caller's settings,
  // and its point is not a solution when the search found none.
  const bool keepEntry = f.entryIncumbent && !(ctx->solution_count > solutionsBefore &&
                                               sense * ctx->incumbent_obj < sense * f.entryObj);
  if (err == 0 && ctx->best_bound <= -1e30 && set->use_cutoff != 0) ctx->best_bound = set->cutoff_value * sense;
  ws = cur->pMipSolution;
  ws->nNestDepth = savedDepth;
  // Results back to the caller.
  if (full && full->pMipSolution && set->submip_mode >= 2) full->pMipSolution->nLocalOpt += ws->nLocalOpt;
  *lpCount = ctx->lp_count;
  *branchCount = ctx->branch_count;
  *simIters = ctx->sim_iters;
  *barIters = ctx->bar_iters;
  *nlpIters = ctx->nlp_iters;
  *statA = ctx->stat_a;
  *statB = ctx->stat_b;
  *statC = ctx->stat_c;
  *traceIndex = ctx->trace_index;
  traceAux[0] = ctx->incumbentTimeSet;
  traceAux[1] = ctx->incumbentShift;
  // Without a reduced model ws already is the caller's record and there is nothing to copy.
  if (full && full->pMipSolution) {
    MipSolution *fs = full->pMipSolution;
    fs->tsOptTime = ws->tsOptTime;
    mip_copy_counters(ws, fs);
    if (set->submip_mode >= 2) {
      fs->nLastBranchStatus = ws->nLastBranchStatus;
      fs->dLastBranchObj = ws->dLastBranchObj;
      fs->dBestBound = ws->dBestBound;
      for (int k = 0; k < 14; ++k) fs->anCutCount[k] = ws->anCutCount[k];
      fs->tsHeuTime = ws->tsHeuTime;
    }
  }
  // In the internal sense a larger bound is tighter, and the caller's bound may not get worse:
  // from -10, a result of -8 gives -8, while -12 leaves -10.
  if (set->submip_mode >= 2) *bound = std::max(*bound, ctx->best_bound);
  KXfreeSolverMemory(cur);
  // Copied out because the context is released before the function ends. 3 becomes feasible, 4 and
  // 5 optimal, 5 also reports the tolerance, 2 means no better point was found, and 1 unbounded.
  const int b = ctx->bnb_status;
  MipSolution *ms = model->pMipSolution;
  if (b == 3 || b == 4 || b == 5) {
    // The search's end state as a MIP status where the search left none.
    if (ws->nMipStatus != KX_STATUS_OPTIMAL && ws->nMipStatus != KX_STATUS_LOCAL_OPTIMAL)
      ws->nMipStatus = b == 3 ? KX_STATUS_FEASIBLE : KX_STATUS_OPTIMAL;
    if (ws->nMipStatus == KX_STATUS_OPTIMAL && ws->nLocalOpt) ws->nMipStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (b == 5) *optTolMet = 1;
    int perr = 0;
    if (keepEntry) {
      // Read first: when there is a reduced model, ws belongs to it and is gone after the deletion
      // below.
      const int st = ws->nMipStatus;
      if (full) {
        if (ctx->work_model == f.current) ctx->work_model = nullptr;
        KXdeleteModel(&f.current);
        f.current = model;
        f.full = nullptr;
      }
      // The length test keeps the copy inside the record's array, whose size is the record's own
      // and not tied to the saved point.
      if (ms->padX && static_cast<int>(f.entryPoint.size()) <= ms->nXLen)
        std::copy(f.entryPoint.begin(), f.entryPoint.end(), ms->padX);
      ms->dMipObj = f.entryObj;
      ms->nMipStatus = st;
    } else if (full) {
      // Maps the reduced point in ws->padX to the caller's columns in ms->padX. This and the
      // copies below must come before the deletion, which takes ws with it.
      mpre_postsolve_mip(&f.record, full, ms->padX, ws->padX, &perr);
      ms->nMipStatus = ws->nMipStatus;
      ms->dMipObj = ws->dMipObj;
      if (set->submip_mode >= 2) ms->dRelaxBound = std::max(ms->dRelaxBound, ws->dRelaxBound);
      // The context forgets the reduced model first: its release would restore bounds
      // on a model that is gone.
      if (ctx->work_model == f.current) ctx->work_model = nullptr;
      KXdeleteModel(&f.current);
      f.current = model;
      f.full = nullptr;
    } else {
      // Here ws and ms are the same record, so status and objective are already in place and only
      // the point needs postsolve.
      mpre_postsolve_mip(&f.record, model, ms->padX, nullptr, &perr);
    }
    // An error from the driver, such as a reached limit, takes precedence over one from postsolve.
    if (perr && !err) err = perr;
  } else {
    if (b < 0) *optTolMet = 1;
    if (full) {
      if (ctx->work_model == f.current) ctx->work_model = nullptr;
      KXdeleteModel(&f.current);
      f.current = model;
      f.full = nullptr;
    } else {
      int perr = 0;
      mpre_postsolve_mip(&f.record, model, ms->padX, nullptr, &perr);
    }
    if (b == 2) {
      // The incumbent the caller's record held before the search is the one the
      // search could not beat.
      if (f.entryIncumbent && (ms->nMipStatus != KX_STATUS_FEASIBLE || keepEntry) && ms->padX &&
          static_cast<int>(f.entryPoint.size()) <= ms->nXLen) {
        // Has to happen before the status test below: the restored feasible status is what turns
        // "nothing better found" into optimal instead of infeasible.
        std::copy(f.entryPoint.begin(), f.entryPoint.end(), ms->padX);
        ms->dMipObj = f.entryObj;
        ms->nMipStatus = KX_STATUS_FEASIBLE;
      }
      if (ms->nMipStatus == KX_STATUS_FEASIBLE) {
        // After a merely local solve the status stays feasible, because failing to find a better
        // point then proves nothing globally.
        if (!ms->nLocalOpt) ms->nMipStatus = KX_STATUS_OPTIMAL;
      } else {
        ms->nMipStatus = ms->nLocalOpt ? KX_STATUS_LOCAL_INFEASIBLE : KX_STATUS_INFEASIBLE;
      }
    } else if (b == 1) {
      ms->nMipStatus = KX_STATUS_UNBOUNDED;
    }
  }
  pre_record_free(&f.record);
  // Releases the context's contents; the object itself is deleted by submip.
  bnb_context_free(ctx);
  return err;
}

// Saves the settings, presolves, then either searches through run_search or settles the status
// from the presolve outcome. The result goes into the caller's solution record, and the settings
// are put back last.
int submip(KXmodel model, SubMipSettings *set, int *lpCount, int *branchCount, double *simIters,
           double *barIters, double *nlpIters, int *statA, int *statB, int *statC, double *bound,
           int *optTolMet, int *solvedInPresolve, int *traceIndex, int *traceAux, ConflictGraph *callerGraph,
           void *cbData, char *logBuffer) {
  *optTolMet = 0;
  *solvedInPresolve = 0;
  // Must come before the callback, cutoff and node rule are changed below, or the changed values
  // would be the ones restored.
  const SavedSettings saved(model);
  // The sub-search's own relay (or none) until the settings are put back.
  model->pfMIPCallback = reinterpret_cast<KXmdlAnyFn>(set->mip_callback);
  model->pvMIPCbData = cbData;
  mdl_link_store(&model->pIncumbentFrom, nullptr);
  Frame f;
  f.model = model;
  f.current = model;
  f.ctx = new (std::nothrow) BnbContext();
  int err = 0;
  if (!f.ctx) {
    saved.restore();
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  f.ctx->log_buffer = logBuffer;
  // Starting value in the internal sense, meaning that no bound is known yet.
  f.ctx->best_bound = -1e30;
  f.ctx->lpdata.objSign = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  KXfreeSolverMemory(model);
  MipOptions *mo = model->pMipOptions;
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  // Rule 4 gives way to 6 when there is no cutoff, or when the cutoff is still far from the bound.
  // For a minimisation with cutoff 100 the threshold is 0.01 * 101 = 1.01: a bound of 98.5
  // switches, 99.5 keeps rule 4.
  if (mo->nNodeSelRule == 4 && set->nodesel_switch != 0 &&
      (set->use_cutoff <= 0 ||
       std::fabs(sense * set->cutoff_value - *bound) > 0.01 * (std::fabs(set->cutoff_value) + 1.0)))
    mo->nNodeSelRule = 6;
  model->pMipSolution->nSavedStatus = KX_STATUS_UNKNOWN;
  if (set->incumbent_mode != 0) {
    model->pMipSolution->nSavedFlag = set->incumbent_mode;
    set_parent_view(model->pMipSolution, set->incumbent_mode, set->parent_incumbent);
  }
  // Mode 2 and above sets only the flag, and mode 1 leaves the options alone; in both cases
  // run_search hands the cutoff to the context. Only mode 0 writes the value here.
  if (set->incumbent_mode >= 2) {
    mo->nUseCutoffObj = set->incumbent_mode;
  } else if (set->incumbent_mode == 0 && set->use_cutoff != 0) {
    mo->nUseCutoffObj = set->use_cutoff;
    mo->dCutoffObj = set->cutoff_value;
  }
  const int linear = model->nQCnnz + model->nNLPnnz + model->nNLPobj == 0;
  const TimeStamp start = tim_now();
  // Presolve gets nine tenths of a positive limit, 9 of 10 seconds, so that some time is left for
  // the search. 0 and -1 pass through unchanged.
  const double preTime = set->time_limit > 0.0 ? 0.9 * set->time_limit : set->time_limit;
  const int n = model->nVars;
  // Set even when presolve is skipped, since postsolve is still called on this record; equal sizes
  // say that no column was removed.
  f.record.nCols = n;
  f.record.nReducedCols = n;
  // Counted before presolve, for comparison with the reduced model's count when the heuristic
  // level is chosen.
  const int k = prop_count_integers(model);
  // -10 is an error, -1 a negative presolve status, 2 solved by presolve. 0 and 3 both go on to
  // the search, but 3 drops any reduced model and searches the caller's. Without presolve it stays
  // 0.
  int outcome = 0;
  TimeStamp afterPresolve = start;
  if (set->presolve_level != 0) {
    MipSolution *ms = model->pMipSolution;
    ms->nNewIpSol = 0;
    if (set->submip_mode != 0) {
      ms->dBestBound = *bound * sense;
      set_parent_view(ms, set->incumbent_mode, set->parent_incumbent);
      if (set->incumbent_mode == 0) ms->dMipObj = set->cutoff_value;
      ms->nLpCount = *lpCount;
      ms->nBranchCount = *branchCount;
      ms->dSimIter = *simIters;
      ms->dBarIter = *barIters;
      ms->dNlpIter = *nlpIters;
      ms->anRefactor[0] = *statA;
      ms->anRefactor[1] = *statB;
      ms->anRefactor[2] = *statC;
      ms->nActiveNodes = set->parent_open_nodes;
    }
    int status = 0;
    KXmodel reduced = nullptr;
    err = mpre_presolve_mip(model, &reduced, &f.record, set->presolve_level, mo->nPreElimFill, 0, preTime,
                            &status, set->use_cutoff, set->cutoff_value, callerGraph, &f.graph, 0, 0,
                            nullptr, 1);
    // Done before err is examined, so a reduced model that comes back together with an error is
    // still owned by the Frame and deleted.
    if (reduced) {
      f.full = model;
      f.current = reduced;
    }
    // A feasible point in the caller's record after presolve becomes the cutoff of the search. It
    // is written into set, so the caller sees it as well.
    if (model->pMipSolution && model->pMipSolution->nMipStatus == KX_STATUS_FEASIBLE) {
      set->use_cutoff = 2;
      set->cutoff_value = model->pMipSolution->dMipObj;
      f.found = true;
    }
    if (!err && reduced) {
      if (!reduced->pMipSolution) err = mdl_init_mip_solution(reduced);
      if (!err) {
        reduced->pMipSolution->nHeuLevel = model->pMipSolution->nHeuLevel;
        // Counts one heuristic level deeper, up to 3; a mode 2 solve stays on the caller's level.
        if (set->submip_mode < 2) reduced->pMipSolution->nHeuLevel = std::min(reduced->pMipSolution->nHeuLevel + 1, 3);
        if (set->use_cutoff == 0 && set->incumbent_mode == 0 && reduced->pMipOptions->nUseCutoffObj != 0)
          set->use_cutoff = reduced->pMipOptions->nUseCutoffObj;
        const int n2 = reduced->nVars, k2 = prop_count_integers(reduced);
        const int h = reduced->pMipOptions->nHeuLevel;
        int d = 0;
        // A level of 5 or more drops by 2 when under ten columns remain per integer column, or
        // when presolve left less than a tenth of the model: 300 columns with 50 integers qualify,
        // as 300 < 500. Otherwise levels from 2 up drop by 1, or by 2 if presolve raised the
        // integer count. Levels 0 and 1 stay, so the result is not negative.
        if (h >= 5 && (n2 < 10 * k2 || (n2 + 50 < n && 10 * n2 < n))) d = 2;
        else if (h >= 2) d = k2 <= k ? 1 : 2;
        reduced->pMipOptions->nHeuLevel -= d;
        // The caller's options are lowered equally because run_search passes them to the set-up
        // beside the reduced model's; restore() undoes this.
        mo->nHeuLevel -= d;
      }
    }
    if (err) outcome = -10;
    else if (status < 0) outcome = -1;
    else if (status == 0 || status == 1) outcome = 0;
    else if (status == 3) outcome = 2;
    else outcome = 3;
    if (outcome == 3 && f.full) {
      KXdeleteModel(&f.current);
      f.current = model;
      f.full = nullptr;
    }
    if (outcome == 2) *solvedInPresolve = 1;
    afterPresolve = tim_now();
  }
  const TimeStamp presolveTime = tim_diff(afterPresolve, start);
  MipSolution *ms = model->pMipSolution;
  if (outcome == 0 || outcome == 3) {
    // The snapshot is taken before the search because postsolve writes into this same array. The
    // length test keeps the copy from reading past its end.
    if (ms->nMipStatus == KX_STATUS_FEASIBLE && ms->padX && n > 0 && ms->nXLen >= n) {
      f.entryIncumbent = true;
      f.entryPoint.assign(ms->padX, ms->padX + n);
      f.entryObj = ms->dMipObj;
    }
    err = run_search(f, set, linear, start, afterPresolve, presolveTime, sense, lpCount, branchCount, simIters,
                     barIters, nlpIters, statA, statB, statC, bound, optTolMet, traceIndex, traceAux, logBuffer);
  } else if (outcome == 2) {
    // The presolve record alone rebuilds the solution, so the reduced model can go first.
    if (f.full) {
      KXdeleteModel(&f.current);
      f.current = model;
      f.full = nullptr;
    }
    std::vector<double> x;
    try {
      // The extra element keeps x.data() a usable pointer for a model without columns.
      x.assign(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    } catch (const std::bad_alloc &) {
      err = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (!err) {
      mpre_postsolve_mip(&f.record, model, x.data(), nullptr, &err);
      double z = 0.0;
      (void)KXcalcObjFunc(model, x.data(), &z);
      // A point found earlier is kept only if strictly better: when minimising, a stored 10 stands
      // against 12, while a tie takes the postsolved point. Either way the status becomes optimal.
      if (!(f.found && sense * z > sense * ms->dMipObj)) {
        std::memcpy(ms->padX, x.data(), sizeof(double) * static_cast<size_t>(n));
        ms->dMipObj = z;
      }
      ms->nMipStatus = KX_STATUS_OPTIMAL;
      if (set->submip_mode >= 2) ms->dBestBound = ms->dMipObj;
    }
    pre_record_free(&f.record);
  } else {
    if (f.full) {
      KXdeleteModel(&f.current);
      f.current = model;
      f.full = nullptr;
    }
    if (outcome == -1) {
      // With a feasible point in hand, a negative presolve status says that nothing better exists,
      // so that point is optimal; without one the model is infeasible.
      if (ms->nMipStatus == KX_STATUS_FEASIBLE) {
        ms->nMipStatus = KX_STATUS_OPTIMAL;
        if (set->submip_mode >= 2) ms->dBestBound = ms->dMipObj;
      } else {
        ms->nMipStatus = KX_STATUS_INFEASIBLE;
      }
    } else if (f.found && (ms->nMipStatus == KX_STATUS_INFEASIBLE || ms->nMipStatus == KX_STATUS_LOCAL_INFEASIBLE)) {
      ms->nMipStatus = ms->nLocalOpt ? KX_STATUS_LOCAL_OPTIMAL : KX_STATUS_OPTIMAL;
      if (set->submip_mode >= 2) ms->dBestBound = ms->dMipObj;
    }
    pre_record_free(&f.record);
  }
  // After a search this is already null, as the context took the graph; it matters for the
  // outcomes that presolve settled.
  cgraph_free(&f.graph);
  delete f.ctx;
  // Cleared so that ~Frame, which runs on return, does not delete the context again.
  f.ctx = nullptr;
  saved.restore();
  return err;
}

}  // namespace

// Overwrites instead of adding, so totals carry on only if the source started from the caller's
// counts. The three anRefactor entries are those that submip fills from statA, statB and statC.
void mip_copy_counters(const MipSolution *from, MipSolution *to) {
  to->nLpCount = from->nLpCount;
  to->nBranchCount = from->nBranchCount;
  to->dSimIter = from->dSimIter;
  to->dBarIter = from->dBarIter;
  to->dNlpIter = from->dNlpIter;
  for (int k = 0; k < 3; ++k) to->anRefactor[k] = from->anRefactor[k];
}

int mip_solve_submip(KXmodel model, SubMipSettings *set, int *lpCount, int *branchCount, double *simIters,
                     double *barIters, double *nlpIters, int *statA, int *statB, int *statC, double *bound,
                     int *optTolMet, int *solvedInPresolve, int *traceIndex, int *traceAux,
                     ConflictGraph *callerGraph, void *cbData, char *logBuffer) {
  // Only these four pointers are tested; the counter, bound and trace arguments are read or
  // written without a test and must be valid.
  if (!model || !set || !model->pMipSolution || !model->pMipOptions) return KXERR_ILLEGAL_NULL_POINTER;
  // Turns a failed allocation into an error code. The Frame has been destroyed by the time the
  // handler runs, so the reduced model, context and graph are already released.
  try {
    return submip(model, set, lpCount, branchCount, simIters, barIters, nlpIters, statA, statB, statC, bound,
                  optTolMet, solvedInPresolve, traceIndex, traceAux, callerGraph, cbData, logBuffer);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
