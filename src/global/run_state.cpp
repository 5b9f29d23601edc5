// One run of the box branch and bound: its stages in order, the rule that gives every
// sub-solve what remains of the run's limits, and the sums of the sub-solves.
#include <algorithm>
#include <new>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/progress.h"
#include "global/run_state.h"
#include "model/model.h"
#include "model/solution.h"

// Carries one run from KXsolveGOP_main, which keeps a GopRun on its stack and passes it by
// reference to the set-up stages, the box loop and gop_terminate. The stages talk to each other
// through this record, and setting r.done makes the guarded stages that follow be skipped. A
// sub-solve gets its limits from gop_set_subsolve_limits and its counts are added afterwards by
// gop_add_subsolve_counts. The destructor releases boxes, derived models and the trace file
// through free_all, so early returns and exceptions release them too.
GopRun::~GopRun() { free_all(); }

void GopRun::free_all() {
  // The pointers are visited by address so that each is nulled after its free; a second free_all,
  // as from the destructor, then never sees a freed pool.
  for (GopBoxPool **p : {&box_pool, &curr_box, &orig_box, &best_box, &stpt_box, &sol_pool, &entry_box}) {
    gop_boxpool_free(*p);
    *p = nullptr;
  }
  // Imodel is not in this list because it belongs to the caller.
  for (KXmodel *m : {&Rmodel, &Cmodel, &Amodel, &Omodel})
    if (*m) KXdeleteModel(m);
  if (fp) {
    std::fclose(fp);
    fp = nullptr;
  }
}

int gop_elapsed(const GopRun &r) { return tim_seconds(tim_diff(tim_now(), r.start_wall)); }

// time_left holds the whole allowance from start_wall and is not counted down, so elapsed time is
// subtracted afresh on each call: 10 allowed and 7 elapsed give 3. At 10 elapsed the run expires,
// hence a positive result is at least 1.
int gop_time_remaining(GopRun &r) {
  if (r.time_left < 0) return -1;
  const int elapsed = gop_elapsed(r);
  if (elapsed >= r.time_left) {
    r.time_expired = 1;
    r.errorcode = KXERR_TIME_LIMIT_REACHED;
    r.done = true;
    return 0;
  }
  return r.time_left - elapsed;
}

// The sums are assigned, not added, so repeated calls do not count anything twice.
void gop_sums_to_gopsol(const GopRun &r) {
  GopSolution *g = r.Imodel ? r.Imodel->pGopSolution : nullptr;
  if (!g) return;
  g->dSimIter = r.sim_iter;
  g->dBarIter = r.ipm_iter;
  g->dNlpIter = r.nlp_iter;
  g->dMipBranch = r.mip_branch;
  g->anRefactor[0] = r.num_lufact_ok;
  g->anRefactor[1] = r.num_lufact_stb;
  g->anRefactor[2] = r.num_lufact_tot;
}

// Bit 0 of lim_mode caps the time with timlim, bit 1 sets the iteration limit. With time_left 100,
// 30 elapsed and timlim 50 the sub-solve gets 50; without bit 0 it gets 70.
void gop_set_subsolve_limits(GopRun &r, KXmodel sub, int mip) {
  if (!sub) return;
  const int timeParam = mip ? KX_DPARAM_MIP_TIMLIM : KX_DPARAM_SOLVER_TIMLMT;
  if (r.time_left >= 0) {
    const int left = gop_time_remaining(r);
    // Nothing has been set on the sub-model here, so callers must test r.done before they solve
    // it.
    if (r.done) return;
    double limit = left;
    if (r.lim_mode & 1) limit = std::min(limit, r.timlim);
    (void)KXsetModelDouParameter(sub, timeParam, limit);
  } else if (r.lim_mode & 1) {
    (void)KXsetModelDouParameter(sub, timeParam, r.timlim);
  }
  if (r.lim_mode & 2)
    (void)KXsetModelDouParameter(sub, mip ? KX_DPARAM_MIP_ITRLIM_NLP : KX_DPARAM_NLP_ITRLMT, r.itrlim);
}

// Adds to running sums, so call it once per sub-solve. A MIP call without a MIP record falls back
// to the LP/NLP record.
void gop_add_subsolve_counts(GopRun &r, KXmodel sub, int mip, int withBranches) {
  if (!sub) return;
  if (mip && sub->pMipSolution) {
    const MipSolution *m = sub->pMipSolution;
    r.sim_iter += m->dSimIter;
    r.ipm_iter += m->dBarIter;
    r.nlp_iter += m->dNlpIter;
    r.num_lufact_ok += m->anRefactor[0];
    r.num_lufact_stb += m->anRefactor[1];
    r.num_lufact_tot += m->anRefactor[2];
    if (withBranches) r.mip_branch += m->nBranchCount;
  } else if (sub->pSolution) {
    const LpNlpSolution *s = sub->pSolution;
    r.sim_iter += s->dSimIter;
    r.ipm_iter += s->dBarIter;
    r.nlp_iter += s->dNlpIter;
    r.num_lufact_ok += s->anSpxCount[0];
    r.num_lufact_stb += s->anSpxCount[1];
    r.num_lufact_tot += s->anSpxCount[2];
  }
}

int gop_run_snapshot(GopRun &r) {
  GopStatsArgs a{};
  int elapsed = 0;
  a.pool = r.box_pool;
  a.start = r.start_wall;
  a.elapsed = &elapsed;
  // The expiry flags go by address so that the call can update the run itself; the elapsed time
  // lands in a local that is dropped on return.
  a.timeExpired = &r.time_expired;
  a.iterExpired = &r.iter_expired;
  a.branchExpired = &r.branch_expired;
  a.objsense = r.objsense;
  a.objval = r.glob_objval;
  a.status = r.glob_status;
  a.optGap = r.opt_gap;
  a.bestIter = r.best_iter;
  a.niter = r.niter;
  a.floorval = r.glob_floorval;
  a.lpCount = r.LP_count;
  a.nlpCount = r.NLP_count;
  a.mipCount = r.MIP_count;
  a.simIter = r.sim_iter;
  a.ipmIter = r.ipm_iter;
  a.nlpIter = r.nlp_iter;
  a.mipBranch = r.mip_branch;
  a.luOk = r.num_lufact_ok;
  a.luStable = r.num_lufact_stb;
  a.luTotal = r.num_lufact_tot;
  a.newSolFlag = r.new_gop_sol_flag;
  a.timeLeft = r.time_left;
  a.branchLimit = r.branch_limit;
  a.lastImproveIter = r.last_improve_iter;
  a.lsolBranLim = r.lsolbranlim;
  return gop_store_final_stats(r.Imodel, &a);
}

// The box loop: each iteration fetches a box (or takes the same box again after a
// repeat), bounds it by its relaxation, searches it locally, checks it for optimality
// and repeats, closes or splits it, until the pool is empty or a limit ends the run.
void gop_box_loop(GopRun &r) {
  if (r.done) return;
  BoxLoop L;
  L.epsx = r.deltatol;
  (void)KXgetModelDouParameter(r.Omodel, KX_DPARAM_NLP_FEASTOL, &L.omodel_feastol);
  // Declared outside the loop because a repeat skips the fetch and works on what the last pass
  // left in b.
  BoxIter b;
  bool repeat = false;
  using Stage = BoxFlow (*)(GopRun &, BoxLoop &, BoxIter &);
  // The array order is the execution order, and a result other than Go ends the pass before the
  // remaining stages.
  const Stage stages[] = {gop_box_start,    gop_box_propagate, gop_relax_setup,   gop_relax_solve,
                          gop_box_bound,    gop_tgcut_refine,  gop_local_search,  gop_box_reopt,
                          gop_accept_incumbent, gop_local_retries, gop_opt_check,    gop_postprocess,   gop_branch_decide};
  while (!r.done) {
    if (!repeat && gop_box_fetch(r, L, b) != BoxFlow::Go) break;
    repeat = false;
    BoxFlow f = BoxFlow::Go;
    for (Stage s : stages) {
      f = s(r, L, b);
      if (f != BoxFlow::Go) break;
    }
    // Set before the progress line, which suppresses the incumbent mark for a box about to be
    // repeated.
    repeat = f == BoxFlow::Repeat;
    gop_progress_line(r, b, repeat);
    // Tested after the progress line, so the box that ends the run is still reported.
    if (f == BoxFlow::End || r.done) break;
  }
}

void gop_progress_line(GopRun &r, const BoxIter &b, bool repeat) {
  if (!(r.gop_print_flags & 2)) return;
  char text[256], marks[64];
  gop_print_progress(r.logModel, r.curr_box, r.niter, r.sim_iter + r.ipm_iter + r.nlp_iter, 100, r.gop_print_flags,
                     40, repeat ? 0 : b.mark_incumbent, r.new_gop_sol_flag, b.mark_error, b.mark_check, 0,
                     gop_elapsed(r), text, sizeof text, marks, sizeof marks, r.objsense, r.glob_ceilval,
                     r.glob_floorval);
}

int KXsolveGOP_main(KXmodel model, int *pnStatus) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    GopRun r;
    r.Imodel = model;
    r.pnStatus = pnStatus;
    bool returned = false;
    const int rc = gop_run_entry(r, &returned);
    // The entry stage already has the final result, so gop_terminate is bypassed.
    if (returned) return rc;
    bool presolved = false;
    gop_eqn_presolve(r, &presolved);
    if (!presolved) gop_first_local(r);
    gop_unbounded_precheck(r);
    gop_scan_operators(r);
    gop_reduced_bound_run(r);
    gop_eqnsolv_recheck(r);
    if (!r.done) gop_build_derived(r);
    gop_init_search(r);
    if (!r.done) gop_root_box(r);
    if (!r.done) gop_box_loop(r);
    return gop_terminate(r);
  } catch (const std::bad_alloc &) {
    // Unwinding has already destroyed r and skipped gop_terminate, so the flag is cleared through
    // the caller's model.
    if (model->pGopOptions) model->pGopOptions->flg_in_gop = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

// Callers index the bounds by input column, so a box with 10 columns for a model of 12 counts as
// absent.
bool entry_box_covers(const GopRun &r) {
  return r.entry_box && r.Imodel && r.entry_box->nvars >= r.Imodel->nVars;
}

}  // namespace

// The pointer borrows the entry box's storage and is invalid once free_all has run.
const double *gop_entry_lower(const GopRun &r) { return entry_box_covers(r) ? r.entry_box->lower : nullptr; }

const double *gop_entry_upper(const GopRun &r) { return entry_box_covers(r) ? r.entry_box->upper : nullptr; }
