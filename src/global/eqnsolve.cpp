// The equation-solving case of a global run: a model whose objective is zero over its
// bounds only asks for a point of its rows.  A detected case is first tried by one
// local solve, whose feasible point ends the run at once as a global optimum; the
// case is detected a second time on the bounds left after the reduced-bound run.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/gop.h"
#include "global/run_state.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Tries to finish a zero-objective run with a single local solve and, failing that, leaves the run
// to go on. gop_eqn_presolve derives a scratch model in r.Rmodel, solves it, checks the point, and
// lets take_point write it into the input model, the bounds and the box pools. gop_eqnsolv_recheck
// uses the objective's interval to switch a run into this case later. Everything passes through
// GopRun: done stops the run, and errorcode is set beside it only on failure.
void fail(GopRun &r, int rc) {
  r.errorcode = rc;
  r.done = true;
}

// The objective is a point at zero over the instruction list's current bounds.
bool objective_is_zero(GopRun &r) {
  const NlpVarData *v = r.Imodel->pInstructList->pVars;
  double lo = 0.0, hi = 0.0;
  if (gop_objective_interval(r.Imodel, v->padLower, v->padUpper, &lo, &hi) != 0) return false;
  // Both tests are needed. An objective fixed at 5 has an interval of no width and passes the
  // first, but with boxtol below 5 it fails the second, since a constant other than zero is not
  // this case.
  return gop_reldiff(2, hi, lo, r.flttol) <= r.flttol && std::max(std::fabs(lo), std::fabs(hi)) <= r.boxtol;
}

// The feasible point of the pre-solve becomes the run's one incumbent.  0 or an error.
int take_point(GopRun &r, int status) {
  KXmodel I = r.Imodel, R = r.Rmodel;
  const int kind = r.om_mip ? 1 : 0;
  int rc = 0;
  if (r.pnStatus) *r.pnStatus = status;
  if ((rc = gop_copy_model_sol(R, I, kind, r.obj_var))) return rc;
  // The conversion below writes into this record, so it has to exist first; one left from earlier
  // is reused.
  if (!I->pGopSolution && (rc = mdl_alloc_gop_solution(I))) return rc;
  double obj = 0.0;
  if (r.om_mip) {
    if (!I->pMipSolution) return KXERR_ILLEGAL_NULL_POINTER;
    if ((rc = gop_mipsol_to_gopsol(I->pMipSolution, I->pGopSolution, I->nVars))) return rc;
    obj = I->pMipSolution->dMipObj;
  } else {
    if (!I->pSolution) return KXERR_ILLEGAL_NULL_POINTER;
    if ((rc = gop_lpsol_to_gopsol(I->pSolution, I->pGopSolution, I->nVars))) return rc;
    obj = I->pSolution->dPobj;
  }
  // Inside the run objectives are held in minimisation sense. With objsense -1 a reported value of
  // 3 becomes -3, and the same factor turns the floor back when dBestBound is stored.
  const double objval = r.objsense * obj;
  // Raising the floors to the objective lets floor and ceiling meet: a floor of -1e30 and an
  // objective of 0 both end at 0, which is what makes the point count as globally optimal.
  r.glob_floor_init = std::max(r.glob_floor_init, objval);
  r.glob_floorval = std::max(r.glob_floorval, objval);
  r.glob_objval = r.glob_ceilval = objval;
  I->pGopSolution->dBestBound = r.objsense * r.glob_floorval;
  const int n = I->nVars;
  // At least one element is kept, so the pointer handed to the getters refers to real storage even
  // for a model without columns.
  r.x.assign(static_cast<size_t>(std::max(n, 1)), 0.0);
  if (r.om_mip) {
    double o = 0.0;
    rc = KXgetMIPSolution(I, &o, r.x.data());
  } else {
    rc = KXgetPrimalSolution(I, r.x.data());
  }
  if (rc) return rc;
  gop_trace(r.fp, "Line %6d: 555-1 Find globally feasible in pre-eqnsolv\n", 1121);
  gop_message(r.logModel, r.gop_print_flags, "\nFind feasible solution in EqnSolv\n");
  r.n_incumbent_sol += 1;
  r.om_feas = 1;
  r.flg_gopbandb_fin = 1;
  // Pools are made only where none exists yet, because this path can end the run before
  // gop_build_derived has created them.
  if (!r.curr_box) r.curr_box = gop_boxpool_new(1, n);
  if (!r.sol_pool) r.sol_pool = gop_boxpool_new(1, n);
  if (!r.best_box) r.best_box = gop_boxpool_new(1, n);
  if (!r.curr_box || !r.sol_pool || !r.best_box) return KXERR_NOT_ENOUGH_MEMORY;
  const NlpVarData *v = I->pInstructList->pVars;
  // Read after glob_floor_init was raised above, so the box carries a floor no lower than its own
  // objective.
  const double floorval = r.glob_floor_init;
  const int pttyp = 4;
  const double zero = 0.0;
  gop_box_init(r.curr_box, n, nullptr, &floorval, v->padLower, v->padUpper, r.x.data(), &objval, &zero, &pttyp);
  if ((rc = gop_box_push(r.sol_pool, r.curr_box, 0))) return rc;
  GopSolution *g = I->pGopSolution;
  g->nsol_found = r.n_incumbent_sol;
  // Taken from the values in the box, after it has been filled, and capped at 1e30 so that the
  // stored gap stays finite.
  r.opt_gap = std::min(gop_reldiff(r.optchkmd, r.curr_box->objval[0], r.curr_box->floorval[0], r.flttol), 1e30);
  g->opt_gap = r.opt_gap;
  return gop_box_copy(r.curr_box, r.best_box);
}

}  // namespace

// ran becomes true as soon as the case applies, whatever the solve brings. The caller has to read
// r.done to learn whether the run ended, and errorcode to tell a failure from a found point.
void gop_eqn_presolve(GopRun &r, bool *ran) {
  *ran = false;
  KXmodel I = r.Imodel;
  // The run must be in mode 0 while the option itself is not 0; an option of 0 skips this solve.
  if (r.done || !r.flg_entry_model || !r.pre_search || r.opt_model_mode != 0 || I->pGopOptions->opt_model_mode == 0)
    return;
  *ran = true;
  // gop_derive stores a new handle in r.Rmodel, so a model still held there is released first.
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  int rc = gop_derive(&r.Rmodel, I, 0);
  if (rc) return fail(r, rc);
  KXmodel R = r.Rmodel;
  gop_message(r.logModel, r.gop_print_flags, "\nSolving an EqnSolv problem\n");
  gop_trace(r.fp, "Line %6d: Solving an EqnSolv problem\n", 1122);
  int status = 0;
  r.flg_nonc_sol = 0;
  gop_set_subsolve_limits(r, R, r.om_mip);
  if (r.done) return;
  double tl = 0.0, il = 0.0;
  const double now = tim_clock_seconds() - tim_to_seconds(r.start_clock);
  if (r.om_mip) {
    (void)KXgetModelDouParameter(R, KX_DPARAM_MIP_TIMLIM, &tl);
    (void)KXgetModelDouParameter(R, KX_DPARAM_MIP_ITRLIM_NLP, &il);
    gop_trace(r.fp, "Line %d: call kxsolvemip, time = %f, time_limit = %f                nlp_iter_limt = %f\n",
              1123, now, tl, il);
    r.MIP_count += 1;
    rc = gopsub_kxsolvemip(R, nullptr, I);
    status = R->pMipSolution ? R->pMipSolution->nMipStatus : 0;
  } else {
    (void)KXgetModelDouParameter(R, KX_DPARAM_SOLVER_TIMLMT, &tl);
    (void)KXgetModelDouParameter(R, KX_DPARAM_NLP_ITRLMT, &il);
    gop_trace(r.fp, "Line %d: call kxoptimize, time = %f, time_limit = %f                nlp_iter_limit = %f\n",
              1124, now, tl, il);
    r.NLP_count += 1;
    rc = gopsub_kxoptimize(R, 0, nullptr, I);
    status = R->pSolution ? R->pSolution->nModelStatus : 0;
  }
  // The counters are read from the scratch model, so this comes before it is deleted on either
  // path below.
  gop_add_subsolve_counts(r, R, r.om_mip, 1);
  // A nonzero poll result ends the run with that code even if the solve has just found a point.
  if (const int p = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) return fail(r, p);
  int infRow = -1;
  double infeas = 0.0;
  if (rc == 0 && lin_status_has_solution(status)) {
    const int src = R->pMipSolution && r.om_mip ? 1 : 0;
    // Only a return of exactly 1 accepts the point; an error code from the check counts as not
    // feasible.
    r.flg_nonc_sol = gop_check_point_feasible(R, src, &infRow, &infeas) == 1 ? 1 : 0;
    gop_trace(r.fp,
              "Line %d: End of eqnsolv presolving -                          flg_nonc_sol=%d inf_row=%d "
              "infeas=%12.6f\n",
              1125, r.flg_nonc_sol, infRow, infeas);
  }
  if (r.flg_nonc_sol) {
    r.first_time = std::min(r.first_time, tim_clock_seconds() - tim_to_seconds(r.start_clock));
    r.best_time = r.first_time;
    // The scratch model is the source of the copy, so it can be deleted only after this call.
    if ((rc = take_point(r, status))) return fail(r, rc);
    KXdeleteModel(&r.Rmodel);
    r.done = true;
    return;
  }
  // Without a feasible point, rc is traced but not stored in errorcode, so a failed local solve
  // does not stop the global run.
  gop_trace(r.fp, "Line %6d: Local pre-solving for eqnsolv: optstat=%d errorcode=%d\n", 1126, status, rc);
  KXfreeSolverMemory(R);
  KXdeleteModel(&r.Rmodel);
}

void gop_eqnsolv_recheck(GopRun &r) {
  if (r.done) return;
  // Mode 0 needs no second detection, and mode 2 is left out of it; other modes switch to 0 when
  // the objective interval collapses at zero.
  if (r.opt_model_mode != 2 && r.opt_model_mode != 0 && objective_is_zero(r)) {
    r.opt_model_mode = 0;
    // An objective that is zero over the whole box cannot go below zero, so this is a valid floor
    // at once.
    r.glob_floorval = 0.0;
    gop_trace(r.fp, "Line %6d: Conclude current model to be eqnsolv\n", 1127);
  }
  GopOptions *o = r.Imodel->pGopOptions;
  // Applies to a mode 0 set earlier as well as to one set just above. The bit is dropped from the
  // options and from the run's own copy so that later derivations agree; 0x2B becomes 0x0B in
  // both.
  if (r.opt_model_mode == 0 && (o->nAlgReformMd & 0x20)) {
    o->nAlgReformMd &= ~0x20;
    r.algreformmd &= ~0x20;
    gop_trace(r.fp, "Line %6d: Set eqnsolv without dupcollect\n", 1128);
  }
}
