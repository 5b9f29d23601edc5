// Bound propagation of a fetched box before its relaxation is built: propagation over
// the operation model's linear rows, the objective variable's bounds, the loading of the
// box into the operation and atomic models with interval bounds of the auxiliary
// variables, and propagation through the atomic model's nonlinear rows.  A box proved
// empty is discarded, unless it holds the incumbent, which is a known feasible point:
// then the box is widened to hold it again.  The stage ends with the box's reduction
// ratio and the test whether the integer columns occur only linearly.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "model/model.h"
#include "nlp/loader/records.h"

namespace {

const char *types_of(const GopRun &r) { return r.itypes.empty() ? nullptr : r.itypes.data(); }

bool round_empty(GopRun &r) {
  return r.n_intvar > 0 && gop_box_round_int(r.curr_box, types_of(r), static_cast<int>(r.itypes.size())) == 3;
}

// A column whose lower bound lies above its upper bound by more than the box tolerance:
// the box holds no point.  (Such bounds reach the box from the objective floor or from
// the bounds a nested run starts with, where no propagation has looked at them yet.)
bool bounds_cross(const GopRun &r) {
  const GopBox *c = r.curr_box;
  for (int j = 0; j < c->nvars; ++j)
    if (c->lower[j] - c->upper[j] > r.boxtol * std::max(1.0, std::fabs(c->upper[j]))) return true;
  return false;
}

bool holds_incumbent(const GopRun &r) { return r.om_feas && gop_box_contains_tol(r.curr_box, r.x.data(), nullptr); }

// The run's time check before a propagation; the remaining seconds become the model's
// time limit.  False when the run ends.
bool time_check(GopRun &r, KXmodel m) {
  if (r.time_left < 0) return true;
  const int elapsed = gop_elapsed(r);
  if (elapsed >= r.time_left) {
    r.time_expired = 1;
    gop_box_fail(r, KXERR_TIME_LIMIT_REACHED);
    return false;
  }
  (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, r.time_left - elapsed);
  return true;
}

void trace_miss(GopRun &r, const char *what) {
  const GopBox *c = r.curr_box;
  int j = -1;
  (void)gop_box_contains_tol(c, r.x.data(), &j);
  if (j >= 0 && j < c->nvars)
    gop_trace(r.fp, "%s: var %d lower=%e x=%e upper=%e\n", what, j, c->lower[j], r.x[j], c->upper[j]);
}

// The outcome of a propagation that found the box empty (or left an integer range
// empty) with the incumbent in the box before it: the box is widened to hold the
// incumbent and loaded into the atomic model again.  True when the box stays.
bool repair(GopRun &r, BoxIter &b, int *infeas, int mark, const char *tag, const char *what, int *rc) {
  GopBox *c = r.curr_box;
  *rc = 0;
  const bool empty = *infeas || round_empty(r);
  if (!b.bestpt_in_currbx) {
    if (!empty) return true;
    gop_trace(r.fp, "Line %6d: %s propagation found the box empty (%d)\n", 1321, tag, *infeas);
    return false;
  }
  if (!empty) return true;
  gop_trace(r.fp, "%s\n", what);
  trace_miss(r, what);
  gop_box_extend(c, r.x.data());
  if ((*rc = gop_load_box(r.Amodel, c, types_of(r), -1, 1))) return false;
  if ((*rc = gop_eval_defined_bounds(r.Amodel, c->nvars, 1))) return false;
  *infeas = 0;
  if (round_empty(r)) {
    b.mark_check = mark;
    gop_trace(r.fp, "Line %6d: %s discard box\n*** ERR: %s miss a solution ***\n", 1322, tag, tag);
    return false;
  }
  return true;
}

// After a propagation: the incumbent that lay in the box before it stays in it.
int keep_incumbent(GopRun &r, BoxIter &b, bool before, int mark, const char *what) {
  if (!r.om_feas) {
    b.bestpt_in_currbx = 0;
    return 0;
  }
  GopBox *c = r.curr_box;
  if (before && !holds_incumbent(r)) {
    gop_box_extend(c, r.x.data());
    if (const int rc = gop_load_box(r.Omodel, c, types_of(r), r.n_intvar, 1)) return rc;
    if (!holds_incumbent(r)) {
      b.mark_check = mark;
      gop_trace(r.fp, "*** ERR: %s ***\n", what);
    }
  }
  b.bestpt_in_currbx = holds_incumbent(r) ? 1 : 0;
  return 0;
}

// The linear-row propagation; NextBox when the box goes, End when the run ends.
BoxFlow row_propagation(GopRun &r, BoxIter &b) {
  if (r.cons_prop_LP_mode != 2) return BoxFlow::Go;
  int firstPass = 0;
  if (r.flg_bnd_reduced && r.om_feas) {
    if (r.niter <= 1) return BoxFlow::Go;
  } else {
    firstPass = r.niter <= 1 ? 1 : 0;
  }
  if (!time_check(r, r.Imodel)) return BoxFlow::End;
  gop_trace(r.fp, "Begin constraint propogation 2 %.2f\n", tim_clock_seconds());
  int infeas = 0;
  int rc = ia_cons_prop_lp(r.Omodel, r.Imodel, r.curr_box, r.cost.data(), r.matval.data(), r.objsense,
                           &r.glob_ceilval, &infeas, r.maxwid_tol, tim_now(), firstPass);
  gop_trace(r.fp, "Exit constraint propogation 2 %.2f\n", tim_clock_seconds());
  if (rc) return gop_box_fail(r, rc);
  const bool before = b.bestpt_in_currbx != 0;
  if (!repair(r, b, &infeas, 14, "888-7", "Relax bnd on sol for cons_prop_LP_mode>=2 detect infeas", &rc))
    return rc ? gop_box_fail(r, rc) : BoxFlow::NextBox;
  if ((rc = keep_incumbent(r, b, before, 4, "constprop1"))) return gop_box_fail(r, rc);
  return BoxFlow::Go;
}

// The nonlinear propagation over the atomic model.
BoxFlow nl_propagation(GopRun &r, BoxIter &b) {
  KXmodel A = r.Amodel, O = r.Omodel;
  if (!r.cons_prop_NL_mode) return BoxFlow::Go;
  int linearity = 0;
  (void)KXgetModelIntParameter(A, KX_IPARAM_NLP_LINEARITY, &linearity);
  if (linearity != 0) return BoxFlow::Go;
  const bool first = r.niter <= 1;
  if (r.flg_bnd_reduced && r.om_feas && first && !(r.has_logical_op && r.has_nl_op)) return BoxFlow::Go;
  int firstPass = 0;
  if (first && !(r.flg_bnd_reduced && r.om_feas)) {
    firstPass = r.opt_model_mode == 2 || (r.has_logical_op && !r.has_nl_op) ? 0 : 1;
    if (r.opt_model_mode != 2 && r.maxwidmd == 0) {
      if (const int rc = ia_find_period_shifts(A, r.Imodel, r.curr_box, O->nVars, r.start_wall))
        return gop_box_fail(r, rc);
    }
  }
  if (!time_check(r, A)) return BoxFlow::End;
  gop_trace(r.fp, "Begin NL constraint propogation %.2f\n", tim_clock_seconds());
  int infeas = 0;
  int rc = ia_cons_prop_nl(A, r.Imodel, r.curr_box, O->nVars, r.objsense, &r.glob_ceilval, &infeas, r.maxwid_tol,
                           r.start_wall, firstPass);
  gop_trace(r.fp, "Exit NL constraint propogation %.2f\n", tim_clock_seconds());
  if (rc) return gop_box_fail(r, rc);
  if ((rc = gop_poll_callback(r.logModel, r.start_wall, r.time_left))) return gop_box_fail(r, rc);
  const bool before = b.bestpt_in_currbx != 0;
  if (!repair(r, b, &infeas, 15, "888-12", "Relax bnd on sol for cons_prop_NL_mode detect infeas", &rc))
    return rc ? gop_box_fail(r, rc) : BoxFlow::NextBox;
  if ((rc = keep_incumbent(r, b, before, 13, "NL constprop"))) return gop_box_fail(r, rc);
  // How much the propagation shrank the box: the box against the operation model, which
  // still holds the box as it was loaded.
  (void)gop_box_reduce_ratio(O, r.curr_box, r.nlmarks.data(), &r.bx_redrt);
  gop_trace(r.fp, "Current box reduce ratio from Om: bx_redrt=%e rep_rat=%e\n", r.bx_redrt, r.rep_rat);
  if ((rc = gop_load_box(O, r.curr_box, types_of(r), r.n_intvar, 1))) return gop_box_fail(r, rc);
  b.bestpt_in_currbx = holds_incumbent(r) ? 1 : 0;
  return BoxFlow::Go;
}

// Whether the integer columns occur only linearly (their integrality can then stay in
// the relaxation).
void pure_linear_ints(GopRun &r, BoxIter &b) {
  KXmodel O = r.Omodel;
  const bool poolEmpty = r.box_pool->box_ndx < 0;
  if (poolEmpty && r.n_intvar > 0 && r.flg_pure_lp_int_run == 0) {
    int pure = 1;
    const NlpVarData *v = O->pInstructList->pVars;
    for (int j = 0; j < std::min(O->nVars, v->nCount) && pure; ++j) {
      if (v->pachType[j] == 'C') continue;
      if (j < static_cast<int>(r.nlmarks.size()) && r.nlmarks[j]) pure = 0;
      const int e0 = O->paiAcols[j], e1 = e0 + (O->panAcols ? O->panAcols[j] : O->paiAcols[j + 1] - e0);
      for (int e = e0; e < e1 && pure; ++e)
        if (prop_row_nonlinear(O, O->paiArows[e])) pure = 0;
    }
    b.flg_pure_lp_int = pure;
  }
  if (poolEmpty) r.flg_pure_lp_int_run = std::max(r.flg_pure_lp_int_run, b.flg_pure_lp_int);
  if (r.flg_pure_lp_int_run == 1) b.flg_pure_lp_int = 1;
  if (b.flg_pure_lp_int) gop_trace(r.fp, "PURE LP integer variables.\n");
  if (r.niter >= 2 && b.flg_pure_lp_int &&
      gop_reldiff(r.optchkmd, r.curr_box->floorval[0], r.glob_floor_init, r.flttol) > r.epsw) {
    b.flg_pure_lp_int = 0;
    b.flg_apply_impbnd = 1;
    gop_trace(r.fp, "Skip 'PURE LP integer variables' for niter > 1, apply imp bnd\n");
  }
}

}  // namespace

BoxFlow gop_box_propagate(GopRun &r, BoxLoop &, BoxIter &b) {
  GopBox *c = r.curr_box;
  KXmodel O = r.Omodel, A = r.Amodel;
  BoxFlow f = row_propagation(r, b);
  if (f != BoxFlow::Go) return f;
  (void)gop_tighten_objvar(c, O, A, r.Cmodel, r.obj_var, r.objsense, r.glob_ceilval, c->floorval[0], 1e-4);
  int rc = 0;
  int crossed = bounds_cross(r) ? 1 : 0;
  if (crossed && !repair(r, b, &crossed, 14, "888-7", "Relax bnd on sol for crossed box bounds", &rc))
    return rc ? gop_box_fail(r, rc) : BoxFlow::NextBox;
  rc = gop_load_box(O, c, types_of(r), r.n_intvar, 1);
  if (rc) return gop_box_fail(r, rc);
  if ((rc = gop_load_box(A, c, types_of(r), -1, 1))) return gop_box_fail(r, rc);
  rc = gop_eval_defined_bounds(A, c->nvars, 1);
  if (rc == KXERR_TIME_LIMIT_REACHED) r.time_expired = 1;
  if (rc) return gop_box_fail(r, rc);
  if (const NlpVarData *av = A->pInstructList ? A->pInstructList->pVars : nullptr) {
    r.tgc_pt.assign(av->padStart, av->padStart + av->nCount);
    r.cut_pt = r.tgc_pt;
  }
  b.bestpt_in_currbx = holds_incumbent(r) ? 1 : 0;
  f = nl_propagation(r, b);
  if (f != BoxFlow::Go) return f;
  KXfreeSolverMemory(O);
  KXfreeSolutionMemory(O);
  if (r.opt_model_mode == 2 && r.obj_var >= 0 && r.obj_var < c->nvars && r.niter <= 1) {
    r.obj_lbn = c->lower[r.obj_var];
    r.obj_ubn = c->upper[r.obj_var];
    gop_trace(r.fp, "Set obj bnd for unbnd %e %e\n", r.obj_lbn, r.obj_ubn);
  }
  pure_linear_ints(r, b);
  return BoxFlow::Go;
}
