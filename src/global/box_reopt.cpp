// Re-optimisation variants of a box after its local search: a box without a point (and
// a run without incumbent) is re-optimised through a fresh re-optimisation model when
// its local solve ran into numerical trouble or in the first iteration, by a nested run
// with narrowed bounds, or by a nested run for a good point that is then re-evaluated
// over the input model; a box about to close as too narrow offers its own point when it
// is feasible and improves on the incumbent.  The point the box then holds gets its
// objective from an interval evaluation and, when it improves on the incumbent, is
// re-solved over the input model in a thin box before the acceptance; a box that holds
// only the incumbent keeps it as its point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/mip_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/init_search.h"
#include "global/reopt.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

namespace {

double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

double box_gap(const GopRun &r) { return rd(r, r.glob_objval, r.curr_box->floorval[0]); }

// The re-optimisation model of a box variant; quiet makes its nested runs silent.
int prepare(GopRun &r, KXmodel src, int kind, int inherit, bool quiet) {
  int rc = gop_reopt_prepare(r, src, kind, inherit);
  if (rc || r.done) return rc ? rc : r.errorcode;
  KXmodel R = r.Rmodel;
  (void)KXsetModelIntParameter(R, KX_IPARAM_NLP_CONVEX, 0);
  const int pl = r.Imodel->pGopOptions->nPrintLevel;
  if (quiet && (pl & 2)) R->pGopOptions->nPrintLevel = pl - 2;
  return 0;
}

// The Rmodel's point into the operation model's record (under the integer flag).
int take(GopRun &r, BoxIter &b, int mip) {
  if (const int rc = gop_copy_model_sol(r.Rmodel, r.Omodel, mip ? 1 : 0, r.obj_var)) return rc;
  b.held_mip = mip ? 1 : 0;
  b.max_nonc = std::max(b.max_nonc, r.flg_nonc_sol);
  return 0;
}

int numerical_trouble(GopRun &r, BoxIter &b) {
  if (!r.reopt_switch || r.flg_nonc_sol || r.om_feas || r.opt_model_mode == 0 || !(box_gap(r) > r.eps)) return 0;
  if (!(b.optstat == KX_STATUS_NUMERICAL_ERROR || r.niter <= 1)) return 0;
  gop_trace(r.fp, "Start1 reopt by Rmodel due to NumErr/Inf in Omodel\n");
  int rc = prepare(r, r.Imodel, 0, 0, false);
  if (rc) return rc;
  int flg = 0;
  if ((rc = reopt_local_sol(r, r.curr_box, &flg, &b.objval, b.om_mip, 0, 0))) return rc;
  r.flg_nonc_sol = flg;
  gop_trace(r.fp, "Finish1 reopt due to NumErr/Inf: flg_nonc_sol=%d\n", flg);
  if (flg) {
    return take(r, b, b.om_mip);
  }
  KXdeleteModel(&r.Rmodel);
  return gop_poll_callback(r.logModel, r.start_wall, r.time_left);
}

// Every wide nonlinear column of the box reaches across +-1e6 on one side only.
bool wide_columns_reach_out(const GopRun &r) {
  const GopBox *c = r.curr_box;
  KXmodel O = r.Omodel;
  for (int j = 0; j < c->nvars && j < O->nVars; ++j) {
    if (O->panNLPcols && O->panNLPcols[j] <= 0) continue;
    const double lo = c->lower[j], up = c->upper[j];
    if (rd(r, up, lo) < r.epsw) continue;
    if (!((lo < -1e6 || up > 1e6) && lo < 1e6 && up > -1e6)) return false;
  }
  return true;
}

// Holds the run's Rmodel aside; restore() puts it back in place of the current one,
// otherwise it is deleted.
class KeptModel {
 public:
  explicit KeptModel(GopRun &r) : r_(r), m_(r.Rmodel) { r.Rmodel = nullptr; }
  ~KeptModel() {
    if (m_) KXdeleteModel(&m_);
  }
  KeptModel(const KeptModel &) = delete;
  KeptModel &operator=(const KeptModel &) = delete;
  void restore() {
    if (r_.Rmodel) KXdeleteModel(&r_.Rmodel);
    r_.Rmodel = m_;
    m_ = nullptr;
  }

 private:
  GopRun &r_;
  KXmodel m_;
};

double bound_limit(double m, double current) {
  if (m <= 0) return 1;
  if (m <= 1) return 10;
  if (m >= current) return current;
  return std::min(current, std::pow(10.0, std::floor(std::log10(m)) + 1));
}

int narrow_point(GopRun &r, BoxLoop &L, BoxIter &b) {
  if (!L.narrow_permission || r.has_discont_op || r.niter > 1 || !(box_gap(r) > r.eps)) return 0;
  const bool held = r.flg_nonc_sol || r.om_feas;
  if (held && !wide_columns_reach_out(r)) return 0;
  const int oldFlg = r.flg_nonc_sol;
  const double oldObj = b.objval;
  double oldPfeas = 1e30;
  if (oldFlg && r.Omodel) {
    const LpNlpSolution *s = r.Omodel->pSolution;
    const MipSolution *m = r.Omodel->pMipSolution;
    oldPfeas = r.om_mip && m ? m->dPfeas : s ? s->dPinfeas : 1e30;
  }
  L.narrow_permission = 0;
  gop_trace(r.fp, "Start1 reopt by Rmodel for narrow sol\n");
  // The model of the point held stays aside until the new point is weighed.
  KeptModel kept(r);
  int rc = prepare(r, r.Imodel, 0, 1, true);
  if (rc) return rc;
  KXmodel R = r.Rmodel;
  double limit = 1e6;
  if (!held) {
    int pre = 0;
    (void)KXgetModelIntParameter(R, KX_IPARAM_NLP_PRELEVEL, &pre);
    (void)KXsetModelIntParameter(R, KX_IPARAM_NLP_PRELEVEL, 0);
    r.NLP_count += 1;
    const int solveRc = gopsub_kxoptimize(R, r.Imodel->pGopOptions->local_solve_method, nullptr, r.Imodel);
    gop_add_subsolve_counts(r, R, 0, 0);
    (void)KXsetModelIntParameter(R, KX_IPARAM_NLP_PRELEVEL, pre);
    if ((rc = gop_poll_callback(r.logModel, r.start_wall, r.time_left))) return rc;
    const LpNlpSolution *s = R->pSolution;
    if (solveRc == 0 && s && lin_status_has_solution(s->nModelStatus) && s->dPinfeas <= 0.001 && !r.om_mip) {
      gop_trace(r.fp, "The no nlp_prep opt to find narrow solution.\n");
      kept.restore();
      r.flg_nonc_sol = oldFlg;
      return 0;
    }
    double m = 0.0, smallest = 0.0;
    const int ps = s ? s->nPrimalStatus : 0;
    if (s && s->padX && (ps == 1 || ps == 2 || ps == 3 || ps == 5 || ps == 7 || ps == 8 || ps == 9))
      gop_absminmax(R->nVars, s->padX, &m, &smallest);
    limit = bound_limit(m, R->pGopOptions->dBndLim);
  }
  gop_trace(r.fp, "1Reopt for narrow sol, reset bndlim at %e from %e\n", limit, R->pGopOptions->dBndLim);
  R->pGopOptions->dBndLim = limit;
  R->pGopOptions->nBndLimMode = 1;
  R->pGopOptions->nPreLevel &= ~0x20;
  int flg = 0;
  double obj = b.objval;
  if ((rc = reopt_local_sol(r, r.curr_box, &flg, &obj, r.om_mip, -4, 0))) return rc;
  if (flg) {
    const double pf = gop_reopt_pfeas(r, r.om_mip);
    PointPair p{oldFlg, oldObj, oldPfeas, 1, obj, pf};
    if (gop_better_point(r, p)) {
      gop_trace(r.fp, "Find better sol with narrow sol\n");
      r.flg_nonc_sol = 1;
      b.objval = obj;
        return take(r, b, r.om_mip);
    }
  }
  b.objval = oldObj;
  r.flg_nonc_sol = oldFlg;
  kept.restore();
  return gop_poll_callback(r.logModel, r.start_wall, r.time_left);
}

// 1 when the objective of the operation model's point lies within twice the optimality
// tolerance of the box's floor (automatic derivatives may then be tried in a re-solve).
int near_floor(const GopRun &r, int mip) {
  const KXmodel O = r.Omodel;
  double v = 1e30;
  if (mip && O->pMipSolution) v = r.objsense * O->pMipSolution->dMipObj;
  else if (!mip && O->pSolution) v = r.objsense * O->pSolution->dPobj;
  return rd(r, v, r.curr_box->floorval[0]) <= 2 * r.eps ? 1 : 0;
}

// The tags tell the two re-evaluations apart in the trace.
struct CheckTags {
  const char *rows, *interval;
};

// The feasibility checks of a re-solved point: its rows, then, with RELBRNDMD bit 4,
// an interval check instead.  Sets r.flg_nonc_sol; 0 or an allocation failure.
int check_resolved(GopRun &r, int mip, const CheckTags &tag) {
  int infRow = -1;
  double infeas = 0.0;
  r.flg_nonc_sol = gop_check_point_feasible(r.Rmodel, mip, &infRow, &infeas) == 1;
  gop_trace(r.fp, "Re-check%s better sol by Rmodel: flg_nonc_sol=%d inf_row=%d infeas=%e\n", tag.rows, r.flg_nonc_sol,
            infRow, infeas);
  if (r.flg_nonc_sol && (r.relbrndmd & 4)) {
    const int ia = gop_check_int_point(r.Rmodel, mip);
    if (ia == KXERR_NOT_ENOUGH_MEMORY) return ia;
    r.flg_nonc_sol = ia == 1;
    gop_trace(r.fp, "Rigorously%s double check feas using IA: flg_nonc_sol=%d\n", tag.interval,
              r.flg_nonc_sol);
  }
  return 0;
}

// The operation model's point re-solved in a thin box over a fresh re-optimisation model
// of src; checked when check is given.  Without a point the re-optimisation model goes.
int resolve_thin(GopRun &r, BoxIter &b, KXmodel src, int mip, const char *trace, const CheckTags *check) {
  GopBox *thin = r.stpt_box;
  gop_box_around_point(r.Omodel, thin, mip, 10 * r.maxwid_tol, 0);
  const int autodev = near_floor(r, mip);
  int rc = prepare(r, src, 0, 0, false);
  if (rc) return rc;
  gop_trace(r.fp, "%s\n", trace);
  int flg = 0;
  if ((rc = reopt_local_sol(r, thin, &flg, &b.objval, mip, 1, autodev))) return rc;
  r.flg_nonc_sol = flg;
  if (flg && check && (rc = check_resolved(r, mip, *check))) return rc;
  if (!r.flg_nonc_sol && r.Rmodel) KXdeleteModel(&r.Rmodel);
  return 0;
}

// Re-evaluation of a good point over the input model.
int reevaluate(GopRun &r, BoxIter &b) {
  const CheckTags tags{"2", ""};
  const int rc = resolve_thin(r, b, r.Imodel, r.om_mip, "Re-eval1 Start Reopt local sol", &tags);
  if (rc) return rc;
  return gop_poll_callback(r.logModel, r.start_wall, r.time_left);
}

int good_point(GopRun &r, BoxIter &b) {
  if (r.flg_nonc_sol || r.om_feas || b.mippres_retry_done || r.opt_model_mode == 0 || r.niter > 1 ||
      !(box_gap(r) > r.eps))
    return 0;
  gop_trace(r.fp, "Start1 reopt by Rmodel for good sol\n");
  int rc = prepare(r, r.Omodel, -2, 1, true);
  if (rc) return rc;
  int flg = 0;
  double scratch = b.objval;
  if ((rc = reopt_local_sol(r, r.curr_box, &flg, &scratch, r.om_mip, 2, 0))) return rc;
  r.flg_nonc_sol = flg;
  gop_trace(r.fp, "Finish1 reopt for good sol: flg_nonc_sol=%d\n", flg);
  if (!flg) {
    KXdeleteModel(&r.Rmodel);
    return gop_poll_callback(r.logModel, r.start_wall, r.time_left);
  }
  if ((rc = take(r, b, r.om_mip))) return rc;
  if ((rc = gop_poll_callback(r.logModel, r.start_wall, r.time_left))) return rc;
  return reevaluate(r, b);
}

// The objective of a point from an interval evaluation at it: the upper end of the
// interval for a minimisation, the lower end for a maximisation, so that the value
// taken never promises more than the point gives.  The point's integer columns first take
// their integers: the value is then the one of the point that is recorded.  False when
// the evaluation fails.
bool rigorous_objective(const GopRun &r, KXmodel m, int mip, double *objval) {
  gop_snap_int_point(m, r.Imodel, mip);
  double hi = 0.0, lo = 0.0;
  if (gop_eval_objective_range(m, &hi, &lo, mip, 1) != 0) return false;
  *objval = r.objsense > 0 ? hi : r.objsense * lo;
  return true;
}

// The objective of the held point from an interval evaluation of the input model's
// objective at it.  The operation model's own objective is its objective variable, whose
// value is the point's objective only where a solve left it tight against the objective
// row; a solve that stops at a feasible point need not.  0 or an error that ends the run.
int held_objective(GopRun &r, BoxIter &b) {
  KXmodel E = nullptr;
  int rc = gop_derive(&E, r.Imodel, 0);
  if (rc) return rc;
  if (!(rc = gop_copy_model_sol(r.Omodel, E, b.held_mip, -1)) && !rigorous_objective(r, E, b.held_mip, &b.objval))
    r.flg_nonc_sol = 0;
  KXdeleteModel(&E);
  return rc;
}

// The held point, when it improves on the incumbent, is re-solved over the input model
// (the operation model in the equation-solving case) in a thin box around it; there its
// objective is evaluated again.  In the equation-solving case a point that solves the
// equations is re-solved once more over the input model for the final record.
int improvement_reevaluation(GopRun &r, BoxIter &b) {
  KXmodel O = r.Omodel;
  if (!gop_gap_exceeds(O, r.glob_objval, b.objval)) return 0;
  const bool eqn = r.opt_model_mode == 0;
  const int mip = b.om_mip;
  if (eqn && r.obj_var >= 0) {
    const double v = r.om_mip ? (O->pMipSolution ? O->pMipSolution->dMipObj : 1e30)
                              : (O->pSolution ? O->pSolution->dPobj : 1e30);
    if (v > r.Imodel->pGopOptions->dBndLim) {
      r.flg_nonc_sol = 0;
      gop_trace(r.fp, "Re-eval Rmodel, eqnsolv has too large ubn: flg_nonc_sol=%d \n", r.flg_nonc_sol);
      return 0;
    }
  }
  const CheckTags tags{"1", "1"};
  int rc = resolve_thin(r, b, eqn ? O : r.Imodel, mip, "Re-eval2 Start Reopt local sol", &tags);
  if (rc) return rc;
  if (r.flg_nonc_sol) {
    if (!rigorous_objective(r, r.Rmodel, mip, &b.objval)) r.flg_nonc_sol = 0;
    else if (eqn && (rc = take(r, b, r.om_mip))) return rc;
  }
  if (!r.flg_nonc_sol && r.Rmodel) KXdeleteModel(&r.Rmodel);
  if ((rc = gop_poll_callback(r.logModel, r.start_wall, r.time_left))) return rc;
  if (r.flg_nonc_sol && eqn && gop_gap_exceeds(O, r.glob_objval, b.objval) && rd(r, b.objval, 0.0) < r.eps)
    rc = resolve_thin(r, b, r.Imodel, mip, "Re-eval1 Start final sol for eqnsolv", nullptr);
  return rc;
}

// Puts x (the input model's columns) into the solution record of model: the MIP record
// when mip is set, else the LP/NLP record, with status "feasible".  0 or 2001.
int load_point(KXmodel model, int mip, const double *x, int n) {
  if (mip) {
    if (!model->pMipSolution)
      if (const int rc = mdl_init_mip_solution(model)) return rc;
    MipSolution *s = model->pMipSolution;
    for (int j = 0; j < std::min(n, s->nXLen); ++j) s->padX[j] = x[j];
    s->nMipStatus = KX_STATUS_FEASIBLE;
    return 0;
  }
  if (!model->pSolution)
    if (const int rc = mdl_init_lp_solution(model)) return rc;
  LpNlpSolution *s = model->pSolution;
  for (int j = 0; j < std::min(n, s->nVarsCap); ++j) s->padX[j] = x[j];
  s->nModelStatus = s->nPrimalStatus = KX_STATUS_FEASIBLE;
  return 0;
}

// A box repeated for being narrower than the width tolerance is closed without a split
// at the end of this pass.  When nothing is held, its own point (the relaxation's) is
// offered as the box's point when it lies in the box, meets every row of the input model
// within the operation model's feasibility tolerance, is integral where it must be, and
// its objective improves on the incumbent.  It is then re-evaluated and weighed as any
// held point.  Without this a run without local solves never improves its incumbent in
// the box loop, and every box below the incumbent is split down to the width tolerance.
int narrow_box_point(GopRun &r, BoxIter &b) {
  GopBox *c = r.curr_box;
  const int typ = c->boxpttyp[0];
  if (r.flg_nonc_sol || !b.flg_repeat_box || r.opt_model_mode == 0 || r.opt_model_mode == 2 || typ == 0 || typ == 4)
    return 0;
  if (!gop_box_contains_tol(c, c->point, nullptr)) return 0;
  KXmodel I = r.Imodel, O = r.Omodel;
  const int mip = b.om_mip;
  KXmodel E = nullptr;
  int rc = gop_derive(&E, I, 0);
  if (rc) return rc;
  const NlpVarData *v = E->pInstructList ? E->pInstructList->pVars : nullptr;
  const int n = std::min(I->nVars, c->nvars);
  bool offered = false;
  if (v && v->nCount >= n) {
    std::vector<double> pt(v->padStart, v->padStart + v->nCount);
    for (int j = 0; j < n; ++j) pt[j] = c->point[j];
    double avg = 0.0, worst = 0.0, intWorst = 0.0, feasTol = 1e-6, intTol = 1e-6, val = 1e30;
    int row = -1, col = -1;
    gop_point_row_violation(E, -1, -1, pt.data(), &avg, &worst, &row, nullptr);
    gop_point_int_violation(E, pt.data(), &intWorst, &col);
    (void)KXgetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, &feasTol);
    if (E->pMipOptions) intTol = E->pMipOptions->dIntTol;
    if (worst <= feasTol && intWorst <= intTol && !(rc = load_point(E, mip, pt.data(), n)) &&
        rigorous_objective(r, E, mip, &val) && val >= c->floorval[0] && gop_gap_exceeds(O, r.glob_objval, val)) {
      gop_trace(r.fp, "Narrow box point offered: objval=%12.8f worst row violation=%e\n", val, worst);
      if (!(rc = gop_copy_model_sol(E, O, mip, r.obj_var))) {
        b.held_mip = mip;
        b.objval = val;
        offered = true;
      }
    }
  }
  KXdeleteModel(&E);
  if (!rc && offered) r.flg_nonc_sol = 1;
  return rc;
}

}  // namespace

BoxFlow gop_box_reopt(GopRun &r, BoxLoop &L, BoxIter &b) {
  if (r.done) return BoxFlow::End;
  int rc = numerical_trouble(r, b);
  if (!rc && !r.done && r.local_minlp) {
    rc = narrow_point(r, L, b);
    if (!rc && !r.done) rc = good_point(r, b);
  }
  if (!rc && !r.done) rc = narrow_box_point(r, b);
  if (rc) return gop_box_fail(r, rc);
  if (r.done) return BoxFlow::End;
  if (r.flg_nonc_sol) {
    if (const int erc = held_objective(r, b)) return gop_box_fail(r, erc);
  }
  if (!r.flg_nonc_sol && b.bestpt_in_currbx) {
    // Nothing new, but the box holds the incumbent: it stands as the box's point, and
    // there is nothing to accept.
    r.flg_nonc_sol = 1;
    b.objval = r.glob_objval;
    b.incumbent_fallback = 1;
    return BoxFlow::Go;
  }
  if (r.flg_nonc_sol && (rc = improvement_reevaluation(r, b))) return gop_box_fail(r, rc);
  return r.done ? BoxFlow::End : BoxFlow::Go;
}
