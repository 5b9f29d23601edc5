// Bound tightening of a box that survived its optimality check, before it is repeated or
// split: the bounds that propagation over the relaxation's rows implies, then the
// minimisation and maximisation of columns over the relaxation.  Either pass may prove
// the box empty; a box that held the incumbent before a pass still holds it after.  The
// stage ends by moving the objective variable's bounds to the incumbent and raising the
// floor from them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/interval/interval.h"
#include "global/interval/prop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

// With no recorded types the result is null, never the unspecified pointer that data() may give
// for an empty vector.
const char *types_of(const GopRun &r) { return r.itypes.empty() ? nullptr : r.itypes.data(); }

// Binds the run's optchkmd and flttol, so both comparisons in minmax_wanted measure a difference
// the same way.
double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// om_feas is tested first: without a feasible incumbent the answer is false and x is not read.
bool holds_incumbent(const GopRun &r) { return r.om_feas && gop_box_contains_tol(r.curr_box, r.x.data(), nullptr); }

bool round_empty(GopRun &r) {
  // Status 3 is the one value read as an empty box. Without integer columns the call is skipped
  // and the box counts as surviving.
  return r.n_intvar > 0 && gop_box_round_int(r.curr_box, types_of(r), static_cast<int>(r.itypes.size())) == 3;
}

// Column j of the relaxation takes the box's range.
int set_relaxation_bounds(KXmodel C, int j, double lo, double up) {
  // The box may have more columns than the relaxation; the extra ones succeed without a change.
  if (j >= C->nVars) return 0;
  if (const int rc = KXmodifyLowerBounds(C, 1, &j, &lo)) return rc;
  if (const int rc = KXmodifyUpperBounds(C, 1, &j, &up)) return rc;
  // The instruction list holds its own copy of the bounds, which must agree with the model's. The
  // count check keeps columns beyond that copy from being written.
  if (NlpVarData *v = C->pInstructList ? C->pInstructList->pVars : nullptr) {
    if (j < v->nCount) {
      v->padLower[j] = lo;
      v->padUpper[j] = up;
    }
  }
  return 0;
}

// The incumbent that lay in the box before a pass lies in it after: the box is widened
// to hold it and loaded into the relaxation.  The check mark records a miss.
int protect(GopRun &r, BoxIter &b, bool before, int mark, int loadFlag, const char *what) {
  GopBox *c = r.curr_box;
  if (before && !holds_incumbent(r)) {
    // Receives the index of a column for the trace line only; the repair below works on the whole
    // box.
    int j = -1;
    (void)gop_box_contains_tol(c, r.x.data(), &j);
    gop_trace(r.fp, "%s %d\n", what, j);
    gop_box_extend(c, r.x.data());
    if (const int rc = gop_load_box(r.Cmodel, c, types_of(r), r.n_intvar, loadFlag)) return rc;
  }
  // Tested again after the widening, and also when the box did not hold the incumbent before, so
  // the flag describes the box as it now stands.
  b.bestpt_in_currbx = holds_incumbent(r) ? 1 : 0;
  if (before && !b.bestpt_in_currbx) {
    b.mark_check = mark;
    gop_trace(r.fp, "*** ERR: a pass missed the incumbent (mark %d) ***\n", mark);
  }
  return 0;
}

// The best-bounds pass; NextBox when the box goes.
BoxFlow best_bounds_pass(GopRun &r, BoxIter &b) {
  KXmodel C = r.Cmodel;
  GopBox *c = r.curr_box;
  const int n = std::min(c->nvars, C->nVars);
  std::vector<double> lo(static_cast<size_t>(std::max(C->nVars, 1))), up(lo.size());
  // A failure here is not an error of the run: the pass is skipped with the box untouched.
  if (KXgetBestBounds(C, lo.data(), up.data()) != 0) return BoxFlow::Go;
  // Saved now because protect overwrites the flag, while the pass must know how the box stood at
  // its start.
  const bool before = b.bestpt_in_currbx != 0;
  int infeas = 0;
  for (int j = 0; j < n; ++j) {
    // Columns already narrower than maxwid_tol keep their bounds.
    if (c->upper[j] - c->lower[j] < r.maxwid_tol) continue;
    double l = lo[j], u = up[j];
    // The implied range is stretched to take in the box's point before it is used. With point 2
    // and implied range [3, 5], l falls back to 2.
    if (before && c->point[j] < l) l = c->point[j];
    if (before && c->point[j] > u) u = c->point[j];
    // Intersection with the old range, so the column can only shrink: box [0, 10] and implied [3,
    // 12] give [3, 10].
    c->lower[j] = std::max(c->lower[j], l);
    c->upper[j] = std::min(u, c->upper[j]);
    if (c->lower[j] > c->upper[j]) {
      infeas = 1;
      // A crossed range cannot be right when the incumbent lies in the box, so the column
      // collapses onto the incumbent's value. As before is constant through the loop, clearing
      // infeas cannot wipe out an earlier column's verdict.
      if (before) {
        c->lower[j] = c->upper[j] = r.x[j];
        infeas = 0;
      }
    }
    if (const int rc = set_relaxation_bounds(C, j, c->lower[j], c->upper[j])) return gop_box_fail(r, rc);
  }
  if (infeas || round_empty(r)) {
    gop_trace(r.fp, "888-8 Detected infeasible from BestBounds\n");
    // Reaching this with the incumbent in the box contradicts the discard; it is recorded in
    // mark_check and traced, but the box still goes.
    if (b.bestpt_in_currbx) {
      b.mark_check = 8;
      gop_trace(r.fp, "*** ERR: 888-8 miss a solution ***\n");
    }
    return BoxFlow::NextBox;
  }
  (void)gop_pull_point_into_box(c);
  // The loop above updated only the relaxation, so Omodel takes the tightened box here.
  if (const int rc = gop_load_box(r.Omodel, c, types_of(r), r.n_intvar, 1)) return gop_box_fail(r, rc);
  if (const int rc = protect(r, b, before, 9, 1, "8 Relax bnd on sol for KXgetBestBounds detect"))
    return gop_box_fail(r, rc);
  return BoxFlow::Go;
}

bool minmax_wanted(const GopRun &r, const BoxIter &b) {
  // On the first iteration an entry model with discontinuous operators qualifies even in mode 0
  // and without an incumbent or integer columns.
  const bool firstOuter = r.niter <= 1 && r.flg_entry_model && r.has_discont_op;
  if (!(r.opt_model_mode != 0 || firstOuter)) return false;
  if (!(r.postlevel4 || (b.flg_impvd_lbnd && r.logical_only))) return false;
  if (!(r.om_feas || gop_count_integers(r.Imodel) > 0 || firstOuter)) return false;
  if (b.flg_gap_closed) return false;
  const double floor = r.curr_box->floorval[0];
  // Unless the box is a rerun, the pass needs a difference above 1e-5: either between glob_objval
  // and the floor, or between the floor and box_floor0.
  return b.flg_box_rerun || rd(r, r.glob_objval, floor) > 1e-5 || rd(r, floor, b.box_floor0) > 1e-5;
}

BoxFlow minmax_pass(GopRun &r, BoxIter &b) {
  GopBox *c = r.curr_box;
  KXmodel C = r.Cmodel;
  // A relaxation that is not a MIP and took over 50000 simplex iterations, from tgc_iter 2 on, is
  // derived afresh from Amodel. C must then be reread, since the old pointer refers to the deleted
  // model.
  if (b.relax_state == 1 && b.tgc_iter >= 2 && !b.cm_mip && C->pSolution && C->pSolution->dSimIter > 50000) {
    gop_trace(r.fp, "Too larger sim_iter, Rebuild Cm - \n");
    KXdeleteModel(&r.Cmodel);
    if (const int rc = gop_derive(&r.Cmodel, r.Amodel, 2)) return gop_box_fail(r, rc);
    C = r.Cmodel;
  }
  (void)KXsetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, b.cm_lp_prelevel);
  gop_trace(r.fp, "no presolv for vmm.\nBox entering var_minmax: (mptype=%d)\n", c->boxpttyp[0]);
  // Rows the relaxation builder marked are made free for the bound problems.
  const CodeBlock *rows = C->pInstructList ? C->pInstructList->pRows : nullptr;
  int blocked = 0;
  if (rows && rows->panMark) {
    const char free = 'N';
    // The smaller count bounds the loop, so neither a row without a mark nor a mark without a row
    // is touched.
    for (int i = 0; i < std::min(C->nCons, rows->nFuncs); ++i)
      if (rows->panMark[i] & 2) {
        if (const int rc = KXmodifyConstraintType(C, 1, &i, &free)) return gop_box_fail(r, rc);
        ++blocked;
      }
  }
  gop_trace(r.fp, "Block cons for cmodel itemp=%d\n", blocked);
  // A negative time_left means no limit. Otherwise Imodel gets what remains: with 100 left and 30
  // elapsed it may use 70, and at 100 elapsed the run ends as expired.
  if (r.time_left >= 0) {
    const int elapsed = gop_elapsed(r);
    if (elapsed >= r.time_left) {
      r.time_expired = 1;
      return gop_box_fail(r, KXERR_TIME_LIMIT_REACHED);
    }
    (void)KXsetModelDouParameter(r.Imodel, KX_DPARAM_SOLVER_TIMLMT, r.time_left - elapsed);
  }
  const bool before = b.bestpt_in_currbx != 0;
  int infeas = 0;
  int rc = var_minmax(C, r.Imodel, c, &infeas, c->nvars, r.printlevel, r.nlmarks.data(), types_of(r), r.relbrndmd,
                      r.glob_ceilval, nullptr, b.cm_mip, r.niter, &r.LP_count, &r.NLP_count, &r.MIP_count,
                      &r.sim_iter, &r.ipm_iter, &r.nlp_iter, &r.mip_branch, &r.num_lufact_ok, &r.num_lufact_stb,
                      &r.num_lufact_tot, r.start_wall, b.bestpt_in_currbx, r.x.data(), r.om_feas, r.obj_var,
                      b.flg_pure_lp_int, r.fp);
  // The callback is polled before rc is examined, so its stop code takes precedence over an error
  // from var_minmax.
  if (const int prc = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) return gop_box_fail(r, prc);
  if (rc) return gop_box_fail(r, rc);
  if (infeas || round_empty(r)) {
    gop_trace(r.fp, "888-10 Discard current box after var_minmax,\n");
    if (b.bestpt_in_currbx) {
      b.mark_check = 10;
      gop_trace(r.fp, "*** ERR: 888-10 miss a solution ***\n");
    }
    return BoxFlow::NextBox;
  }
  if ((rc = protect(r, b, before, 11, 0, "***Relax bnd on sol for var_minmax detect infeas")))
    return gop_box_fail(r, rc);
  gop_trace(r.fp, "box exiting var_minmax: (mptype=%d)\n", c->boxpttyp[0]);
  return BoxFlow::Go;
}

}  // namespace

BoxFlow gop_postprocess(GopRun &r, BoxLoop &L, BoxIter &b) {
  GopBox *c = r.curr_box;
  gop_trace(r.fp, "Begin postprocessing  CPUtime=%8.2f\n", tim_clock_seconds() - tim_to_seconds(r.start_clock));
  if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  if (b.relax_state == 1 && r.opt_model_mode != 2 && r.Cmodel) {
    // Both passes read this flag as the state before their work, so it is refreshed first.
    b.bestpt_in_currbx = holds_incumbent(r) ? 1 : 0;
    if (r.best_bounds == 1 || (L.flg_lgfnc_speedy && b.flg_logfnc)) {
      const BoxFlow f = best_bounds_pass(r, b);
      if (f != BoxFlow::Go) return f;
    }
    if (minmax_wanted(r, b)) {
      const BoxFlow f = minmax_pass(r, b);
      if (f != BoxFlow::Go) return f;
    }
  }
  (void)gop_tighten_objvar(c, r.Omodel, r.Amodel, r.Cmodel, r.obj_var, r.objsense, r.glob_ceilval, c->floorval[0],
                           1e-4);
  // Mode 2 skips both passes above; on the first iteration the objective column is cut to
  // [obj_lbn, obj_ubn] instead, and an empty intersection drops the box.
  if (r.opt_model_mode == 2 && r.obj_var >= 0 && r.obj_var < c->nvars && r.niter <= 1) {
    double lo = 0.0, up = 0.0;
    if (ia_intersect(c->lower[r.obj_var], c->upper[r.obj_var], r.obj_lbn, r.obj_ubn, &lo, &up) != 0) {
      gop_trace(r.fp, "888-19 Discard current box due obj bnd for unbnd,\n");
      if (b.bestpt_in_currbx) gop_trace(r.fp, "Line %6d: *** ERR: 888-19 miss a solution ***\n", 1441);
      return BoxFlow::NextBox;
    }
    c->lower[r.obj_var] = lo;
    c->upper[r.obj_var] = up;
  }
  // The floor is in the minimising sense and never falls. With objsense -1 and an upper bound of 7
  // the candidate is -7, which raises a floor of -9 to -7.
  if (r.obj_var >= 0 && r.obj_var < c->nvars)
    c->floorval[0] = std::max(c->floorval[0], r.objsense > 0 ? r.objsense * c->lower[r.obj_var]
                                                             : r.objsense * c->upper[r.obj_var]);
  if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  return BoxFlow::Go;
}
