// Re-optimisation variants of the initial point: after the first solve of a pass the
// point at hand (or the model, when there is none) is re-optimised through a fresh
// re-optimisation model by up to seven variants, each with its own gate, source model,
// box and mode, and the point is finally re-evaluated and checked once more.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "global/init_search.h"
#include "global/reopt.h"
#include "mip/mip_pending.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Signed: the callers read a positive result as a lying above b, so rd(old, new) >= eps means that
// the new objective is lower by at least the tolerance.
double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// The gap of the run: incumbent against the global floor.
bool gap_open(const GopRun &r) { return rd(r, r.glob_objval, r.glob_floorval) > r.eps; }

// curr_box over the operation model's bounds and start point.
void box_from_omodel(GopRun &r) {
  // Bounds and start come from the instruction list, while the column count stays that of
  // curr_box. Whatever the box held is replaced, so a variant must make its own cuts after this
  // call.
  const NlpVarData *ov = r.Omodel->pInstructList->pVars;
  const int id = 0, typ = 0;
  const double floorval = r.glob_floor_init, obj = r.glob_objval, tie = 1e30;
  gop_box_init(r.curr_box, r.curr_box->nvars, &id, &floorval, ov->padLower, ov->padUpper, ov->padStart, &obj, &tie,
               &typ);
}

// Nested runs of a variant send no messages.
void quiet_nested(GopRun &r) {
  const int pl = r.Imodel->pGopOptions->nPrintLevel;
  // The bit is known to be set here, so the subtraction clears just that bit: level 7 becomes 5,
  // and level 5 is left alone. The Rmodel must exist, so this runs after gop_reopt_prepare.
  if (pl & 2) r.Rmodel->pGopOptions->nPrintLevel = pl - 2;
}

// Tells only that the record exists; its padX may still be null, which large_point_variant tests
// for itself.
bool has_record(KXmodel m, int mip) { return mip ? m->pMipSolution != nullptr : m->pSolution != nullptr; }

// After a variant: the point seen, the model dropped without a point, the poll.
int variant_end(GopRun &r, InitSearch &s, bool keepModel) {
  // The maximum makes point_seen sticky: a later variant that ends without a point does not clear
  // it.
  s.point_seen = std::max(s.point_seen, r.flg_nonc_sol);
  if (!r.flg_nonc_sol && !keepModel && r.Rmodel) KXdeleteModel(&r.Rmodel);
  return gop_poll_callback(r.logModel, r.start_wall, r.time_left);
}

// One call of the local re-optimisation; *scratch replaces the objective when given.
int reopt(GopRun &r, InitSearch &s, GopBox *box, int mode, double *objval) {
  // With a null objval the result goes to s.objval, and only if a point was found. With a scratch
  // value s.objval stays untouched, and the caller copies the value over once it accepts the
  // point.
  int flg = 0;
  double v = objval ? *objval : s.objval;
  const int rc = reopt_local_sol(r, box, &flg, &v, r.om_mip, mode, 0);
  // Overwritten even when no point came back, so a variant that starts with a point must save the
  // old flag before calling.
  r.flg_nonc_sol = flg;
  if (objval) *objval = v;
  else if (flg) s.objval = v;
  return rc;
}

// The point measured after a variant with the better-point rule.
void measure(GopRun &r, InitSearch &s, bool mipBound) {
  KXmodel R = r.Rmodel;
  if (r.om_mip && mipBound && R && R->pMipSolution)
    s.init_mip_bound = std::min(s.init_mip_bound, R->pMipSolution->dBestBound);
  // Without a new point s.pfeas keeps its earlier value; weigh returns before it would compare it.
  if (r.flg_nonc_sol) s.pfeas = gop_reopt_pfeas(r, r.om_mip);
}

// The better-point rule applied to the variant's result; takes the point when it wins.
int weigh(GopRun &r, InitSearch &s, double pointObj) {
  // The old half of the pair comes from the fields the variant saved before its solve, the new
  // half from the state that reopt and measure left behind.
  PointPair p{s.old_flg_nonc_sol, s.old_objval, s.old_pfeas, r.flg_nonc_sol, pointObj, s.pfeas};
  if (!p.has_new) {
    s.objval = s.old_objval;
    r.flg_nonc_sol = s.old_flg_nonc_sol;
    return 0;
  }
  if (gop_better_point(r, p)) {
    s.objval = pointObj;
    gop_trace(r.fp, "Find better sol: old objval=%e pfeas=%e\n", s.old_objval, s.old_pfeas);
    return gop_take_reopt_point(r, r.om_mip);
  }
  // Only gop_take_reopt_point copies the Rmodel's record into the operation model, so after a loss
  // the old point is still there, and the objective and flag are set back to match it.
  s.objval = s.old_objval;
  r.flg_nonc_sol = s.old_flg_nonc_sol;
  return 0;
}

int numerr_variant(GopRun &r, InitSearch &s) {
  const bool eqn = r.opt_model_mode == 0;
  if (r.global_sol_found || (r.flg_nonc_sol && r.om_mip) || eqn || !gap_open(r)) return 0;
  // Once an incumbent exists, the variant needs a numerical error or an earlier retry as its
  // reason, and numerr_reopt_done must still be 0. Without an incumbent this limit does not apply.
  if (r.om_feas && !(r.numerr_reopt_done == 0 && (s.optstat == KX_STATUS_NUMERICAL_ERROR || s.autodev_retry_done)))
    return 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel due to NumErr/Inf in Omodel: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  if (r.om_feas) r.numerr_reopt_done = 1;
  s.old_flg_nonc_sol = r.flg_nonc_sol;
  if (r.flg_nonc_sol) {
    s.old_objval = s.objval;
    s.old_pfeas = s.pfeas;
  }
  int rc = gop_reopt_prepare(r, r.Imodel, 0, -1);
  if (rc || r.done) return rc;
  // Must follow gop_reopt_prepare, which overwrites the whole option block with the operation
  // model's.
  r.Rmodel->pMipOptions->dLastSolTimeLimit = 0;
  box_from_omodel(r);
  if (r.flg_nonc_sol && !r.om_mip && r.obj_var >= 0 && r.obj_var < r.curr_box->nvars) {
    // The incumbent is in the minimising sense, so objsense turns the target back into the model's
    // own. With eps 1e-6 and an incumbent of 100, a minimising run gets an upper bound of 99.9999;
    // a maximising run with internal value -100 gets a lower bound of 100.0001.
    const double cut = r.objsense * (r.glob_objval - std::max(r.eps, r.eps * std::fabs(r.glob_ceilval)));
    double &lo = r.curr_box->lower[r.obj_var], &up = r.curr_box->upper[r.obj_var];
    // A cut beyond the opposite bound is skipped, since applying it would leave the objective
    // column with an empty range.
    if (r.objsense > 0 && cut >= lo) up = std::min(up, cut);
    if (r.objsense < 0 && cut <= up) lo = std::max(lo, cut);
  }
  if ((rc = reopt(r, s, r.curr_box, 0, nullptr))) return rc;
  const double got = s.objval;
  measure(r, s, true);
  if ((rc = weigh(r, s, got))) return rc;
  gop_trace(r.fp, "Finish0 reopt due to NumErr/Inf: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, false);
}

int start_point_variant(GopRun &r, InitSearch &s) {
  KXmodel I = r.Imodel, O = r.Omodel;
  if (r.global_sol_found || !gap_open(r) || !I->padVarStartPoint || !O->padVarStartPoint) return 0;
  if (!(s.optstat == KX_STATUS_NUMERICAL_ERROR || !r.om_feas)) return 0;
  if (!gop_point_in_bounds(O, O->nVars, O->padVarStartPoint, nullptr)) return 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel with thin stpt box: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  s.old_flg_nonc_sol = r.flg_nonc_sol;
  if (r.flg_nonc_sol) s.old_objval = s.objval;
  int rc = gop_reopt_prepare(r, I, 0, 0);
  if (rc || r.done) return rc;
  KXmodel R = r.Rmodel;
  R->pMipOptions->dLastSolTimeLimit = 0;
  // Sized for the larger model because the loop writes one entry per operation model column;
  // columns that only the Rmodel has start at 0.
  std::vector<double> start(static_cast<size_t>(std::max(R->nVars, O->nVars)), 0.0);
  for (int j = 0; j < O->nVars; ++j) start[j] = O->padVarStartPoint[j];
  if ((rc = KXloadVarStartPoint(R, start.data()))) return rc;
  // Uses stpt_box as it stands: this function does not build it, so it must already describe the
  // start point.
  if ((rc = reopt(r, s, r.stpt_box, 3, nullptr))) return rc;
  const double got = s.objval;
  measure(r, s, false);
  if ((rc = weigh(r, s, got))) return rc;
  gop_trace(r.fp, "Finish0 reopt with thin stpt box: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, false);
}

// Gate shared by the relaxed-, good- and narrow-point variants.
bool no_point_search(const GopRun &r) {
  // As the gate demands that there be no point yet, the first of the three variants to find one
  // shuts out those after it. It also means there is no old point to weigh against, so they take
  // their result directly.
  return (r.prelevel & 0x20) && r.use_nlpsolve && !r.global_sol_found && !r.flg_nonc_sol && !r.om_feas &&
         !r.om_mip && gap_open(r);
}

int relaxed_variant(GopRun &r, InitSearch &s) {
  if (!r.relaxed_reopt_pending || !no_point_search(r)) return 0;
  // Cleared before the solve, so a failed attempt is not repeated; while the shared gate is closed
  // the request stays pending for a later call.
  r.relaxed_reopt_pending = 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel for relaxed point sol\n");
  int rc = gop_reopt_prepare(r, r.Omodel, 0, 1);
  if (rc || r.done) return rc;
  KXmodel R = r.Rmodel;
  const NlpVarData *iv = r.Imodel->pInstructList->pVars;
  NlpVarData *rv = R->pInstructList->pVars;
  // The instruction list gets the input model's saved bounds, while the box built below still
  // takes the operation model's.
  if (iv->padLowerCopy && iv->padUpperCopy)
    for (int j = 0; j < std::min(iv->nCount, rv->nCount); ++j) {
      rv->padLower[j] = iv->padLowerCopy[j];
      rv->padUpper[j] = iv->padUpperCopy[j];
    }
  quiet_nested(r);
  box_from_omodel(r);
  double scratch = s.objval;
  if ((rc = reopt(r, s, r.curr_box, 5, &scratch))) return rc;
  if (r.Rmodel && r.Rmodel->pGopSolution) {
    // Multiplying by objsense brings the bound into the minimising sense, where a floor may only
    // rise: a maximising bound of 50 becomes -50 and replaces a floor of -80, but not one of -20.
    r.glob_floor_init = std::max(r.glob_floor_init, r.objsense * r.Rmodel->pGopSolution->dBestBound);
    if (r.Imodel->pGopSolution)
      r.glob_floorval = std::max(r.glob_floorval, r.objsense * r.Imodel->pGopSolution->dBestBound);
  }
  if (r.flg_nonc_sol) {
    s.objval = scratch;
    if ((rc = gop_take_reopt_point(r, 0))) return rc;
    // Closes the good and narrow variants and the final re-evaluation. The gate of
    // large_point_variant does not test this flag.
    r.global_sol_found = 1;
  }
  gop_trace(r.fp, "Finish0 reopt for relaxed point sol: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, false);
}

int good_variant(GopRun &r, InitSearch &s) {
  if (!no_point_search(r) || r.opt_model_mode == 0) return 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel for good sol\n");
  int rc = gop_reopt_prepare(r, r.Omodel, -2, 1);
  if (rc || r.done) return rc;
  quiet_nested(r);
  box_from_omodel(r);
  double scratch = s.objval;
  if ((rc = reopt(r, s, r.curr_box, 2, &scratch))) return rc;
  if (r.flg_nonc_sol) {
    s.objval = scratch;
    if ((rc = gop_take_reopt_point(r, 0))) return rc;
  }
  gop_trace(r.fp, "Finish0 reopt for good sol: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, false);
}

// Bound limit of the narrow-point variant from the largest magnitude m of a point.
double narrow_bound_limit(double m, double current) {
  // Yields the power of ten above m, capped by the current limit: m = 250 gives 10^(1+2) = 1000,
  // or 500 if that is the current limit. The small cases are split off first because the logarithm
  // needs a positive m.
  if (m <= 0) return 1;
  if (m <= 1) return 10;
  if (m >= current) return current;
  return std::min(current, std::pow(10.0, 1.0 + std::floor(std::log10(m))));
}

int narrow_variant(GopRun &r, InitSearch &s) {
  if (!no_point_search(r) || r.opt_model_mode == 0 || r.has_discont_op) return 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel for narrow sol\n");
  int rc = gop_reopt_prepare(r, r.Imodel, -4, 1);
  if (rc || r.done) return rc;
  KXmodel R = r.Rmodel;
  quiet_nested(r);
  box_from_omodel(r);
  (void)KXsetModelIntParameter(R, KX_IPARAM_NLP_PRELEVEL, 0);
  gop_set_subsolve_limits(r, R, 0);
  if (r.done) return r.errorcode;
  const int method = r.Imodel->pGopOptions->local_solve_method;
  // This solve bypasses reopt, so the variant itself counts the call and adds the iterations;
  // gop_reopt_prepare later subtracts those totals from the iteration limit.
  r.NLP_count += 1;
  const int solveRc = gopsub_kxoptimize(R, method, nullptr, r.Imodel);
  gop_add_subsolve_counts(r, R, 0, 0);
  if ((rc = gop_poll_callback(r.logModel, r.start_wall, r.time_left))) return rc;
  const LpNlpSolution *sol = R->pSolution;
  // When the plain solve already reaches a point with infeasibility of at most 0.001, no narrower
  // limit is tried. The flag stays 0, so variant_end deletes the Rmodel and that point is not
  // taken.
  if (solveRc == 0 && sol && lin_status_has_solution(sol->nModelStatus) && sol->dPinfeas <= 0.001) {
    gop_trace(r.fp, "The non nlp_prep opt to find narrow solution\n");
    r.flg_nonc_sol = 0;
    return variant_end(r, s, false);
  }
  // Stays 0 when the solve left no usable point, which gives the tightest limit, 1.
  double m = 0.0, smallest = 0.0;
  if (sol && sol->padX && lin_status_is_solved(sol->nModelStatus)) gop_absminmax(R->nVars, sol->padX, &m, &smallest);
  R->pGopOptions->dBndLim = narrow_bound_limit(m, R->pGopOptions->dBndLim);
  // Set again because the first solve has spent part of the run's budget.
  gop_set_subsolve_limits(r, R, 0);
  if (r.done) return r.errorcode;
  double scratch = s.objval;
  if ((rc = reopt(r, s, r.curr_box, 2, &scratch))) return rc;
  if (r.flg_nonc_sol) {
    s.objval = scratch;
    if ((rc = gop_take_reopt_point(r, 0))) return rc;
  }
  gop_trace(r.fp, "Finish0 reopt for narrow sol: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, false);
}

int large_point_variant(GopRun &r, InitSearch &s) {
  KXmodel O = r.Omodel;
  if (r.bndlim_mode != 2 || !r.flg_nonc_sol || !gap_open(r) || !has_record(O, r.om_mip)) return 0;
  const double *px = r.om_mip ? O->pMipSolution->padX : O->pSolution->padX;
  if (!px) return 0;
  double m = 0.0, smallest = 0.0;
  gop_absminmax(O->nVars, px, &m, &smallest);
  if (m <= r.bndlim) return 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel due to large pt in Omodel sol\n");
  s.old_flg_nonc_sol = r.flg_nonc_sol;
  s.old_objval = s.objval;
  s.old_pfeas = s.pfeas;
  int rc = gop_reopt_prepare(r, O, 0, 0);
  if (rc || r.done) return rc;
  r.Rmodel->pMipOptions->dLastSolTimeLimit = 0;
  box_from_omodel(r);
  GopBox *c = r.curr_box;
  const double L = r.bndlim;
  for (int j = 0; j < c->nvars; ++j) {
    if (j == r.obj_var && r.flg_new_obj_var) continue;
    // A bound is clipped only if the column's range reaches into [-L, L]. With L = 1000, [-1e30,
    // 1e30] becomes [-1000, 1000], while [5000, 9000] is left whole, as clipping its upper bound
    // would empty it.
    if (c->lower[j] < -L && c->upper[j] >= -L) c->lower[j] = -L;
    if (c->upper[j] > L && c->lower[j] <= L) c->upper[j] = L;
  }
  if ((rc = reopt(r, s, c, 0, nullptr))) return rc;
  const double got = s.objval;
  measure(r, s, true);
  // Looser than weigh: a point worse by no more than eps still wins, whatever its infeasibility,
  // so a tie goes to the point from the clipped box.
  if (r.flg_nonc_sol && rd(r, s.old_objval, got) >= -r.eps) {
    s.objval = got;
    if ((rc = gop_take_reopt_point(r, r.om_mip))) return rc;
  } else {
    s.objval = s.old_objval;
  }
  // The gate admits only runs that have a point, so a failed re-solve leaves the old one in force.
  if (s.old_flg_nonc_sol) r.flg_nonc_sol = 1;
  gop_trace(r.fp, "Finish0 reopt due to large pt: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, true);
}

// The re-evaluation of the point at hand over the operation model's bounds and its
// feasibility checks.
int reevaluate(GopRun &r, InitSearch &s) {
  KXmodel O = r.Omodel;
  const bool eqn = r.opt_model_mode == 0;
  gop_box_around_point(O, r.stpt_box, r.om_mip, 10 * r.maxwid_tol, 0);
  if (eqn && r.obj_var >= 0 && has_record(O, r.om_mip)) {
    const double obj = r.om_mip ? O->pMipSolution->dMipObj : O->pSolution->dPobj;
    if (obj > r.bndlim) {
      // In this mode a point whose objective exceeds bndlim is dropped before any solve is spent
      // on it.
      r.flg_nonc_sol = 0;
      gop_trace(r.fp, "Re-eval Rmodel, eqnsolv has too large ubn: flg_nonc_sol=%d\n", r.flg_nonc_sol);
    }
  }
  if (!r.flg_nonc_sol) return 0;
  int rc = eqn ? gop_reopt_prepare(r, O, 0, 0) : gop_reopt_prepare(r, r.Imodel, 0, 0);
  if (rc || r.done) return rc;
  gop_trace(r.fp, "Re-eval Start Reopt local sol\n");
  if ((rc = reopt(r, s, r.stpt_box, 1, nullptr))) return rc;
  if (r.flg_nonc_sol) {
    const int src = r.om_mip ? 1 : 0;
    // Only a result of 1 keeps the point; any other return drops it.
    const int ok = gop_check_point_feasible(r.Rmodel, src, &s.inf_row, &s.infeas);
    r.flg_nonc_sol = ok == 1;
    gop_trace(r.fp, "Re-check better sol by Rmodel: flg_nonc_sol=%d inf_row=%d infeas=%e\n", r.flg_nonc_sol,
              s.inf_row, s.infeas);
    if (r.flg_nonc_sol && (r.relbrndmd & 4)) {
      const int ia = gop_check_int_point(r.Rmodel, src);
      // Running out of memory is the one code passed up; other results different from 1 merely
      // drop the point.
      if (ia == KXERR_NOT_ENOUGH_MEMORY) return ia;
      r.flg_nonc_sol = ia == 1;
    }
  }
  // In the other modes the re-evaluated point stays in the Rmodel, where gop_init_accept reads it.
  if (eqn && r.flg_nonc_sol && (rc = gop_copy_model_sol(r.Rmodel, O, r.om_mip ? 1 : 0, r.obj_var))) return rc;
  return 0;
}

}  // namespace

int gop_better_point(const GopRun &r, const PointPair &p) {
  if (!p.has_new) return 0;
  if (!p.had_old) return r.om_feas ? 0 : 1;
  // A clear gain wins outright if there is no incumbent or the infeasibility is at most 0.001.
  // Otherwise it falls through to the last test: old 10, new 5 with infeasibility 0.01 wins only
  // if the old point's is above 0.01.
  if (rd(r, p.old_objval, p.new_objval) >= r.eps) {
    if (!r.om_feas || p.new_pfeas <= 0.001) return 1;
  } else if (rd(r, p.new_objval, p.old_objval) > r.eps) {
    return 0;
  }
  // Near ties go to the smaller infeasibility; if equal, the old point stays.
  return p.old_pfeas > p.new_pfeas ? 1 : 0;
}

int gop_reopt_prepare(GopRun &r, KXmodel src, int kind, int inheritLimit) {
  KXmodel I = r.Imodel, O = r.Omodel;
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  int rc = gop_derive(&r.Rmodel, src, kind);
  if (rc) return rc;
  KXmodel R = r.Rmodel;
  // The blocks are copied whole, so any setting a variant wants on the Rmodel has to be made after
  // this function returns.
  if (src == I && O) {
    if (R->pdTimeLimit && O->pdTimeLimit) *R->pdTimeLimit = *O->pdTimeLimit;
    if (R->pLpOptions && O->pLpOptions) *R->pLpOptions = *O->pLpOptions;
    if (R->pMipOptions && O->pMipOptions) *R->pMipOptions = *O->pMipOptions;
    if (R->pNlpOptions && O->pNlpOptions) *R->pNlpOptions = *O->pNlpOptions;
    if (R->pGopOptions && O->pGopOptions) *R->pGopOptions = *O->pGopOptions;
  }
  const double ilim = I->pLpOptions ? I->pLpOptions->dIterLimit : -1;
  if (R->pLpOptions) {
    // A limit of 10000 with 5500 iterations spent leaves 4500. An overspent limit stops at 0,
    // because -1 means no limit. If the input model has none, inheritLimit 1 or -1 writes the
    // unlimited value, and 0 keeps what the Rmodel has.
    if (ilim > -1) R->pLpOptions->dIterLimit = std::max(0.0, ilim - (r.sim_iter + r.ipm_iter + r.nlp_iter));
    else if (inheritLimit == 1) R->pLpOptions->dIterLimit = ilim;
    else if (inheritLimit == -1) R->pLpOptions->dIterLimit = -1;
  }
  gop_set_subsolve_limits(r, R, 0);
  // A run may be done with an error code of 0, so callers must test r.done as well as the return
  // value.
  return r.done ? r.errorcode : 0;
}

double gop_reopt_pfeas(const GopRun &r, int mip) {
  KXmodel R = r.Rmodel;
  // 1e30 marks a point that could not be measured, so it loses any comparison by infeasibility
  // with a measured one.
  if (!R) return 1e30;
  if (mip) {
    if (!R->pMipSolution) return 1e30;
    double pf = 0.0, intf = 0.0;
    int nerr = 0;
    GopSolveScope scope(R);
    if (mpre_solution_violations(R, &pf, &intf, &nerr, 1, 0) != 1 || nerr) return 1e30;
    // The worse of the two violations counts: rows at 1e-7 with integers off by 0.02 give 0.02.
    return std::max(std::fabs(pf), std::fabs(intf));
  }
  return R->pSolution ? R->pSolution->dPinfeas : 1e30;
}

int gop_take_reopt_point(GopRun &r, int mip) {
  KXmodel O = r.Omodel;
  if (!r.Rmodel) return 0;
  // The copy comes first because the callback below is handed the objective and point from the
  // operation model's record.
  if (const int rc = gop_copy_model_sol(r.Rmodel, O, mip ? 1 : 0, r.obj_var)) return rc;
  r.flg_nonc_sol = 1;
  const double t = tim_clock_seconds() - tim_to_seconds(r.start_clock);
  r.first_time = std::min(r.first_time, t);
  r.best_time = t;
  gop_incumbent_callback(r, mip ? O->pMipSolution->dMipObj : O->pSolution->dPobj,
                         mip ? O->pMipSolution->padX : O->pSolution->padX);
  return 0;
}

void gop_incumbent_callback(GopRun &r, double obj, const double *x) {
  KXmodel I = r.Imodel;
  void *data = nullptr;
  if (!mdl_gop_hook(I, &data) || !x) return;
  // The operation model's record may carry the value of its objective column from
  // before the re-solve: the host gets the input model's objective at the point.
  double v = 0.0;
  // If the evaluation fails, the objective passed in is used instead.
  if (KXexecuteInstruct(I, 1, 0, 0, 0, 0, 0, const_cast<double *>(x), nullptr, nullptr, &v, nullptr,
                        nullptr, nullptr) == 0)
    obj = v;
  // Only a new best point is announced: a later pass may meet a point the host already
  // has, or a worse one.
  const double internal = r.objsense * obj, best = std::min(r.reported_best, r.glob_objval);
  // The margin is relative, with a floor of 1e-9: against a best of 1000 the new value must lie
  // more than 1e-6 lower. The negated test also returns when the value is not a number.
  if (!(internal < best - 1e-9 * std::max(1.0, std::fabs(best)))) return;
  r.reported_best = internal;
  mdl_call_gop_hook(I, obj, const_cast<double *>(x));
}

int gop_init_feasible_variant(GopRun &r, InitSearch &s) {
  // Runs only when the run is in mode 0 while the input model's own option says 1, and only with
  // neither a point nor an incumbent. It is not in gop_init_reopt's list and has to be called
  // separately.
  if (!((r.prelevel & 0x20) && r.use_nlpsolve) || r.om_feas || r.opt_model_mode != 0 ||
      r.Imodel->pGopOptions->opt_model_mode != 1 || r.om_mip || r.flg_nonc_sol || !gap_open(r))
    return 0;
  gop_trace(r.fp, "Start0 reopt by Rmodel for feasible sol\n");
  int rc = gop_reopt_prepare(r, r.Imodel, -5, 1);
  if (rc || r.done) return rc;
  quiet_nested(r);
  box_from_omodel(r);
  double scratch = s.objval;
  if ((rc = reopt(r, s, r.curr_box, 4, &scratch))) return rc;
  if (r.flg_nonc_sol) {
    s.objval = scratch;
    if ((rc = gop_take_reopt_point(r, 0))) return rc;
    r.global_sol_found = 1;
  }
  gop_trace(r.fp, "Finish0 reopt for feasible sol: flg_nonc_sol=%d\n", r.flg_nonc_sol);
  return variant_end(r, s, false);
}

int gop_init_reopt(GopRun &r, InitSearch &s) {
  using Variant = int (*)(GopRun &, InitSearch &);
  // The order matters: the first two may supply a point that closes the three searches after them,
  // and the last one needs a point to work on. A variant whose gate is closed returns 0, just like
  // one that has finished.
  for (Variant v : {numerr_variant, start_point_variant, relaxed_variant, good_variant, narrow_variant,
                    large_point_variant}) {
    if (const int rc = v(r, s)) return rc;
    if (r.done) return r.errorcode;
  }
  if (r.flg_nonc_sol && !r.global_sol_found) return reevaluate(r, s);
  return 0;
}
