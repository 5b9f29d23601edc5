// Acceptance of a box's point as the new incumbent: the point must improve on the
// incumbent by more than half the optimality tolerance and must not be much more
// infeasible than it; an accepted point goes into the run state, the input model's
// records, the host's callback, the current box and the best box.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// The Rmodel's point and its record into the input model's records.
int record_point(GopRun &r, BoxIter &b) {
  KXmodel R = r.Rmodel, I = r.Imodel;
  int rc = 0;
  if (b.om_mip) {
    MipSolution *s = R->pMipSolution;
    if (s->nMipStatus == KX_STATUS_OPTIMAL) s->nMipStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (!I->pMipSolution && (rc = mdl_init_mip_solution(I))) return rc;
    if ((rc = gop_copy_mipsol(s, I->pMipSolution, R->nVars, I->nVars))) return rc;
    r.glob_status = I->pMipSolution->nMipStatus;
  } else {
    LpNlpSolution *s = R->pSolution;
    if (s->nModelStatus == KX_STATUS_OPTIMAL) s->nModelStatus = s->nPrimalStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (r.om_mip) {
      if (!R->pMipSolution && (rc = mdl_init_mip_solution(R))) return rc;
      if ((rc = gop_lpsol_to_mipsol(s, R->pMipSolution, R->nVars, R->nVars))) return rc;
      if (R->pMipSolution->nMipStatus == KX_STATUS_OPTIMAL) R->pMipSolution->nMipStatus = KX_STATUS_LOCAL_OPTIMAL;
      if (!I->pMipSolution && (rc = mdl_init_mip_solution(I))) return rc;
      if ((rc = gop_copy_mipsol(R->pMipSolution, I->pMipSolution, R->nVars, I->nVars))) return rc;
      r.glob_status = I->pMipSolution->nMipStatus;
    } else {
      if (!I->pSolution && (rc = mdl_init_lp_solution(I))) return rc;
      if ((rc = gop_copy_lpsol(s, &I->pSolution, R->nVars, I->nVars, R->nCons, I->nCons))) return rc;
      r.glob_status = I->pSolution->nModelStatus;
    }
  }
  return 0;
}


// Whether the local point of the box meets the input model's bounds and the rows of the
// local model within the nonlinear feasibility tolerance.
bool point_meets_model(GopRun &r, BoxIter &b) {
  KXmodel R = r.Rmodel;
  const double *px = b.om_mip ? (R->pMipSolution ? R->pMipSolution->padX : nullptr)
                              : (R->pSolution ? R->pSolution->padX : nullptr);
  if (!px || gop_first_col_out_of_bounds(r.Imodel, px, R->nVars, r.boxtol) >= 0) return false;
  int worstRow = -1;
  double worst = 1e30;
  if (gop_check_point_feasible(R, b.om_mip ? 1 : 0, &worstRow, &worst) != 1) return false;
  double nlpFeas = 1e-6;
  (void)KXgetModelDouParameter(r.Omodel, KX_DPARAM_NLP_FEASTOL, &nlpFeas);
  return std::fabs(worst) <= nlpFeas;
}

// A point that meets the model with an objective below the box's floor shows that the
// floor is no bound (an LP relaxation whose reported optimum lies above the relaxation's
// own optimum raises a floor that way).  The floor goes back to the one the box came
// with, and never above the point; the objective column's bound in the box follows.
void lower_floor_to_point(GopRun &r, BoxIter &b) {
  GopBox *c = r.curr_box;
  const double floor = std::min(b.box_floor0, b.objval);
  gop_trace(r.fp, "Floor %12.8f above a feasible point of objective %12.8f: floor back to %12.8f\n",
            c->floorval[0], b.objval, floor);
  c->floorval[0] = floor;
  r.glob_floorval = std::min(r.glob_floorval, floor);
  if (r.obj_var >= 0 && r.obj_var < c->nvars) {
    if (r.objsense > 0) c->lower[r.obj_var] = std::min(c->lower[r.obj_var], floor);
    else c->upper[r.obj_var] = std::max(c->upper[r.obj_var], -floor);
  }
}

}  // namespace

BoxFlow gop_accept_incumbent(GopRun &r, BoxLoop &L, BoxIter &b) {
  GopBox *c = r.curr_box;
  KXmodel I = r.Imodel, O = r.Omodel, R = r.Rmodel;
  gop_trace(r.fp, "final obj range check flg_nonc_sol=%d objval=%12.8f\n", r.flg_nonc_sol, b.objval);
  if (r.flg_nonc_sol && c->floorval[0] > b.objval) {
    // Within the optimality tolerance the point is dropped as before; beyond it, a point
    // that meets the model overrules the floor.
    if (R && rd(r, c->floorval[0], b.objval) > r.eps && point_meets_model(r, b)) lower_floor_to_point(r, b);
    else r.flg_nonc_sol = 0;
  }
  if (b.incumbent_fallback) {
    // The box's point is the incumbent itself: nothing to weigh or record.
    if (r.Rmodel) KXdeleteModel(&r.Rmodel);
    return BoxFlow::Go;
  }
  bool better = false;
  double pfeas = 1e30;
  if (r.flg_nonc_sol && R) {
    if (!gop_gap_exceeds(I, r.glob_objval, b.objval) || b.objval < r.glob_floorval) {
      better = false;
    } else {
      int worstRow = -1;
      (void)gop_check_point_feasible(R, b.om_mip ? 1 : 0, &worstRow, &pfeas);
      pfeas = std::fabs(pfeas);
      const double *px = b.om_mip ? R->pMipSolution->padX : R->pSolution->padX;
      const int n = std::min(R->nVars, static_cast<int>(r.x.size()));
      const double dnorm = n > 0 ? gop_rms_reldiff(n, r.x.data(), px) : 0.0;
      const double improv = rd(r, r.glob_objval, b.objval);
      gop_trace(r.fp, "new pfeas=%e dnorm=%e obj_improv=%e\n", pfeas, dnorm, improv);
      double nlpFeas = 1e-6;
      (void)KXgetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, &nlpFeas);
      better = true;
      const int out = gop_first_col_out_of_bounds(I, px, R->nVars, r.boxtol);
      if (out >= 0) {
        gop_trace(r.fp, "1Discard new sol outside the bounds of column %d\n", out);
        better = false;
      } else if (r.om_feas) {
        // A point within the feasibility tolerance has no infeasibility to weigh against
        // its improvement: only a point less feasible than that is poor for being no
        // more feasible than the incumbent.
        const bool poor = (improv < 10 * r.eps && pfeas > 10 * nlpFeas) ||
                          (improv < r.epsw && pfeas >= r.old_fes && pfeas > nlpFeas);
        if (poor) {
          if (improv < 0.01 && dnorm < 0.1 && pfeas >= std::max(r.old_fes, 10 * nlpFeas)) {
            const double e = std::max(pfeas, 100 * r.eps);
            if (e >= r.epsl) r.epsl = e;
            gop_trace(r.fp, "New epsl=%e\n", r.epsl);
          }
          gop_trace(r.fp, "1Discard poor new sol\n");
          better = false;
        }
      }
    }
  }
  if (better) {
    gop_trace(r.fp, "1New better solution in box\n");
    const double t = tim_clock_seconds() - tim_to_seconds(r.start_clock);
    r.best_time = t;
    r.first_time = std::min(r.first_time, t);
    double *px = b.om_mip ? R->pMipSolution->padX : R->pSolution->padX;
    mdl_call_gop_hook(I, r.objsense * b.objval, px);
    L.epsx = r.deltatol;
    r.best_iter = r.niter;
    r.old_fes = pfeas;
    L.lnz_floor_state = 0;
    r.om_feas = 1;
    r.new_gop_sol_flag = 1;
    r.last_improve_iter = r.niter;
    r.glob_objval = r.glob_ceilval = b.objval;
    gop_tighten_objvar(c, O, r.Amodel, r.Cmodel, r.obj_var, r.objsense, b.objval, c->floorval[0], 1e-4);
    if (r.opt_model_mode != 0 && r.Cmodel)
      if (const int rc = gop_add_objective_cuts(r.Cmodel, r.objsense, r.glob_ceilval, r.glob_floorval, r.obj_var))
        return gop_box_fail(r, rc);
    if (r.opt_model_mode != 0 || r.glob_objval < r.eps)
      if (const int rc = record_point(r, b)) return gop_box_fail(r, rc);
    // The incumbent point over the operation model's columns: its own solution, with the
    // input model's columns from the re-evaluated point.
    const int nR = R->nVars;
    const MipSolution *om = O->pMipSolution;
    const LpNlpSolution *ol = O->pSolution;
    const double *op = b.om_mip ? (om ? om->padX : nullptr) : (ol ? ol->padX : nullptr);
    const int opLen = b.om_mip ? (om ? om->nXLen : 0) : (ol ? ol->nVarsCap : 0);
    for (int j = 0; j < static_cast<int>(r.x.size()) && op && j < opLen; ++j) r.x[j] = op[j];
    for (int j = 0; j < nR && j < static_cast<int>(r.x.size()); ++j) r.x[j] = px[j];
    if (O->nVars == nR + 1 && r.obj_var == nR)
      r.x[r.obj_var] = b.om_mip ? R->pMipSolution->dMipObj : R->pSolution->dPobj;
    if (!gop_box_contains_tol(c, r.x.data(), nullptr)) gop_box_extend(c, r.x.data());
    for (int j = 0; j < c->nvars; ++j) c->point[j] = r.x[j];
    c->objval[0] = b.objval;
    c->boxpttyp[0] = 4;
    c->pt_infeas[0] = 0.0;
    b.bestpt_in_currbx = 1;
    if (const int rc = gop_box_copy(c, r.best_box)) return gop_box_fail(r, rc);
    // Duals, reduced costs and a basis for the point from the linearisation at it.
    if (R->pSolution && I->pSolution) {
      const int rc = gop_linearized_resolve(R, I, gop_entry_lower(r), gop_entry_upper(r), &r.sim_iter,
                                            &r.ipm_iter, &r.nlp_iter, &r.num_lufact_ok, &r.num_lufact_stb,
                                            &r.num_lufact_tot);
      if (rc) return gop_box_fail(r, rc);
    }
    const int s = I->pMipSolution ? I->pMipSolution->nMipStatus : I->pSolution ? I->pSolution->nModelStatus : 0;
    r.glob_status = (s == 1 || s == 8) ? 8 : s == 5 ? 5 : KX_STATUS_UNKNOWN;
    if (!I->pGopSolution) {
      if (const int rc = mdl_alloc_gop_solution(I)) return gop_box_fail(r, rc);
    }
    GopSolution *g = I->pGopSolution;
    if (const int rc = gop_gopsol_resize(g, I->nVars)) return gop_box_fail(r, rc);
    for (int j = 0; j < I->nVars && j < g->nXLen; ++j) g->padX[j] = r.x[j];
    if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  } else if (r.opt_model_mode == 0 && c->boxpttyp[0] != 4) {
    const double *px = b.om_mip ? (O->pMipSolution ? O->pMipSolution->padX : nullptr)
                                : (O->pSolution ? O->pSolution->padX : nullptr);
    if (px) {
      for (int j = 0; j < c->nvars; ++j) c->point[j] = px[j];
      c->boxpttyp[0] = 4;
      c->objval[0] = b.objval;
    }
  }
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  return BoxFlow::Go;
}
