// Acceptance of the initial search's point as the run's incumbent: the point is valued
// by interval evaluation, tested for feasibility, and stored at once into the input
// model's records and its global record, so that a run stopped later still reports it.
// Every comparison is made in the run's internal (minimising) sense.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/gop.h"
#include "global/init_search.h"
#include "global/reopt.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// The equation system's point near its floor is re-evaluated once more over the input
// model before the test.
int final_reevaluation(GopRun &r, InitSearch &s) {
  if (r.opt_model_mode != 0 || !(rd(r, s.objval, 0.0) < r.eps) || !gop_gap_exceeds(r.Omodel, r.glob_objval, s.objval))
    return 0;
  int rc = 0;
  if (r.flg_nonc_sol && r.Rmodel) {
    gop_trace(r.fp, "Re-eval0 Start final sol for eqnsolv\n");
    if ((rc = gop_copy_model_sol(r.Rmodel, r.Omodel, r.om_mip ? 1 : 0, r.obj_var))) return rc;
  }
  if ((rc = gop_reopt_prepare(r, r.Imodel, 0, 0)) || r.done) return rc;
  int flg = 0;
  double scratch = s.objval;
  if ((rc = reopt_local_sol(r, r.stpt_box, &flg, &scratch, r.om_mip, 1, 0))) return rc;
  if (!flg) r.flg_nonc_sol = 0;
  return gop_poll_callback(r.logModel, r.start_wall, r.time_left);
}

// The Rmodel's record into the input model's records and the global record.
int store_point(GopRun &r) {
  KXmodel R = r.Rmodel, I = r.Imodel;
  int rc = 0;
  if (r.om_mip) {
    if (!R->pMipSolution) {
      if (!R->pSolution) return 0;
      if ((rc = mdl_init_mip_solution(R)) || (rc = gop_lpsol_to_mipsol(R->pSolution, R->pMipSolution, R->nVars, R->nVars)))
        return rc;
    }
    MipSolution *m = R->pMipSolution;
    if (m->nMipStatus == KX_STATUS_OPTIMAL) m->nMipStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (!I->pMipSolution && (rc = mdl_init_mip_solution(I))) return rc;
    if ((rc = gop_copy_mipsol(m, I->pMipSolution, R->nVars, I->nVars))) return rc;
    r.glob_status = I->pMipSolution->nMipStatus;
  } else {
    LpNlpSolution *l = R->pSolution;
    if (!l) return 0;
    if (l->nModelStatus == KX_STATUS_OPTIMAL) l->nModelStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (l->nPrimalStatus == KX_STATUS_OPTIMAL) l->nPrimalStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (!I->pSolution && (rc = mdl_init_lp_solution(I))) return rc;
    if ((rc = gop_copy_lpsol(l, &I->pSolution, R->nVars, I->nVars, R->nCons, I->nCons))) return rc;
    r.glob_status = I->pSolution->nModelStatus;
    if ((rc = gop_linearized_resolve(R, I, gop_entry_lower(r), gop_entry_upper(r), &r.sim_iter, &r.ipm_iter,
                                     &r.nlp_iter, &r.num_lufact_ok, &r.num_lufact_stb, &r.num_lufact_tot)))
      return rc;
  }
  if (!I->pGopSolution && (rc = mdl_alloc_gop_solution(I))) return rc;
  GopSolution *g = I->pGopSolution;
  if ((rc = gop_gopsol_resize(g, I->nVars))) return rc;
  g->dObj = r.objsense * r.glob_objval;
  g->opt_gap = 1e30;
  g->best_iter = 0;
  g->nGopStatus = r.glob_status;
  for (int j = 0; j < I->nVars && j < g->nXLen && j < static_cast<int>(r.x.size()); ++j) g->padX[j] = r.x[j];
  return 0;
}

}  // namespace

int gop_init_accept(GopRun &r, InitSearch &s) {
  int rc = final_reevaluation(r, s);
  if (rc || r.done) return rc ? rc : r.errorcode;
  if (!r.flg_nonc_sol) return 0;
  const bool eqn = r.opt_model_mode == 0;
  if (r.om_feas && !gop_gap_exceeds(r.Omodel, r.glob_objval, s.objval)) {
    if (!eqn || !(rd(r, r.glob_objval, s.objval) > r.flttol)) {
      r.flg_nonc_sol = 0;
      return 0;
    }
  }
  KXmodel O = r.Omodel, R = r.Rmodel;
  if (!R) {
    r.flg_nonc_sol = 0;
    return 0;
  }
  // The point's integer columns take their integers before it is valued and tested, so
  // that the objective recorded is the one of the point recorded.
  gop_snap_int_point(R, r.Imodel, r.om_mip && R->pMipSolution ? 1 : 0);
  // The operation model's point into its instruction list; the Rmodel's into x.
  NlpVarData *ov = O->pInstructList->pVars;
  {
    const double *op = r.om_mip ? (O->pMipSolution ? O->pMipSolution->padX : nullptr)
                                : (O->pSolution ? O->pSolution->padX : nullptr);
    for (int j = 0; op && j < std::min(ov->nCount, O->nVars); ++j) ov->padStart[j] = op[j];
  }
  const double *rp = r.om_mip ? (R->pMipSolution ? R->pMipSolution->padX : (R->pSolution ? R->pSolution->padX : nullptr))
                              : (R->pSolution ? R->pSolution->padX : nullptr);
  if (!rp) {
    r.flg_nonc_sol = 0;
    return 0;
  }
  std::vector<double> x = r.x;
  for (int j = 0; j < R->nVars && j < static_cast<int>(x.size()); ++j) x[j] = rp[j];
  if (R->nVars == O->nVars - 1 && r.obj_var == O->nVars - 1 && r.obj_var < static_cast<int>(x.size()))
    x[r.obj_var] = r.om_mip && R->pMipSolution ? R->pMipSolution->dMipObj : R->pSolution->dPobj;
  bool dropped = false;
  double hi = 0.0, lo = 0.0;
  const int src = r.om_mip && R->pMipSolution ? 1 : 0;
  if (gop_eval_objective_range(R, &hi, &lo, src, 1) != 0) {
    r.flg_nonc_sol = 0;
    dropped = true;
  } else {
    s.objval = r.objsense > 0 ? hi : r.objsense * lo;
  }
  if (r.flg_nonc_sol) {
    (void)gop_check_point_feasible(R, src, &s.inf_row, &s.pfeas);
    s.pfeas = std::fabs(s.pfeas);
    double nlpFeas = 1e-6;
    (void)KXgetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, &nlpFeas);
    const bool ok = !r.om_feas || s.pfeas <= nlpFeas || rd(r, r.glob_objval, s.objval) >= 10 * r.eps;
    if (!ok) {
      gop_trace(r.fp, "0-0Discard poor new sol with pfeas=%e\n", s.pfeas);
      r.flg_nonc_sol = 0;
      dropped = true;
    }
  }
  // The row test above does not see the column bounds of the input model, which the
  // re-solve's own box need not keep.
  if (r.flg_nonc_sol) {
    const int out = gop_first_col_out_of_bounds(r.Imodel, rp, R->nVars, r.boxtol);
    if (out >= 0) {
      gop_trace(r.fp, "0-0Discard new sol outside the bounds of column %d\n", out);
      r.flg_nonc_sol = 0;
      dropped = true;
    }
  }
  if (r.flg_nonc_sol) {
    gop_trace(r.fp, "0-0New better solution in box: new=%e old=%e pfeas=%e old_fes=%e\n", s.objval, r.glob_objval,
              s.pfeas, r.old_fes);
    r.om_feas = 1;
    r.best_iter = 0;
    r.new_gop_sol_flag = 1;
    if (r.glob_objval > s.objval) {
      r.old_fes = s.pfeas;
      r.glob_objval = r.glob_ceilval = s.objval;
    }
    r.x = x;
    bool store = true;
    if (eqn) {
      if (rd(r, s.objval, 0.0) <= r.eps && !r.om_mip) r.global_sol_found = 1;
      store = r.glob_objval < r.eps;
    }
    if (store && (rc = store_point(r))) return rc;
    if ((rc = gop_run_snapshot(r))) return rc;
  }
  if (r.flg_nonc_sol || dropped) {
    const double shown = r.objsense * (r.flg_nonc_sol ? r.glob_objval : s.objval);
    gop_message(r.logModel, r.gop_print_flags, "\nInitial objective value: %f\n", shown);
    gop_trace(r.fp, "Line %6d: Starting feasible objvalue: %e\n", 1221, shown);
  }
  return 0;
}
