// The root box of the branch and bound: the operation model's bounds, cut to the bound
// limit where they are huge, intersected with the reduced bounds, tightened by one pass
// of propagation over the linear rows without ever losing the incumbent, and pushed onto
// the pool of open boxes or, when the incumbent already closes the gap, of solutions.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/gop.h"
#include "global/interval/ia_pending.h"
#include "global/interval/interval.h"
#include "global/run_state.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

// gop_root_box returns nothing, so a failure is left in errorcode, and done makes later steps that
// test it stop. An infeasible model sets done without an errorcode.
void fail(GopRun &r, int rc) {
  r.errorcode = rc;
  r.done = true;
}

void set_bound_both(KXmodel O, NlpVarData *v, int j, bool lower, double value) {
  (lower ? v->padLower : v->padUpper)[j] = value;
  if (j < O->nVars) (lower ? O->padL : O->padU)[j] = value;
}

// Cuts a bound only if the opposite bound lies within the limit, so the range cannot become empty:
// with L = 1e10, [-1e30, 5] becomes [-1e10, 5], while [-1e30, -1e12] stays. With an incumbent, its
// own value must also lie strictly inside the limit, or the cut would lose it.
void apply_bound_limit(GopRun &r) {
  KXmodel O = r.Omodel;
  NlpVarData *v = O->pInstructList->pVars;
  const double L = r.bndlim;
  const int n = v->nCount;
  if (r.om_feas) {
    for (int j = 0; j < n; ++j) {
      if (!r.nlmarks[j] || (j == r.obj_var && r.flg_new_obj_var)) continue;
      if (v->padLower[j] < -L && v->padUpper[j] >= -L && r.x[j] > -L) set_bound_both(O, v, j, true, -L);
      if (v->padUpper[j] > L && v->padLower[j] <= L && r.x[j] < L) set_bound_both(O, v, j, false, L);
    }
    return;
  }
  const bool eqn = r.opt_model_mode == 0;
  if (!r.om_mip && !eqn) return;
  // When solving equations, the limit is applied only if a largest coefficient is known and does
  // not exceed it.
  if (eqn && !(r.Imodel->nInstMaxCoefCon >= 0 && L >= r.Imodel->dInstMaxCoef)) return;
  for (int j = 0; j < n; ++j) {
    const bool integer = v->pachType[j] != 'C';
    if (!r.nlmarks[j] && !integer) continue;
    if (j == r.obj_var && r.flg_new_obj_var && !integer) continue;
    // Bit 0x20 of the prelevel holds integer variables to 1e6 even if the general limit is larger.
    const double Lj = integer && (r.prelevel & 0x20) ? std::min(L, 1e6) : L;
    if (v->padLower[j] < -Lj && v->padUpper[j] >= -Lj) set_bound_both(O, v, j, true, -Lj);
    if (v->padUpper[j] > Lj && v->padLower[j] <= Lj) set_bound_both(O, v, j, false, Lj);
  }
}

// Rounds the current box as a side effect, not just a test. Without integer variables the box is
// left alone and counts as not empty.
bool round_empty(GopRun &r) {
  if (r.n_intvar <= 0) return false;
  return gop_box_round_int(r.curr_box, r.itypes.data(), static_cast<int>(r.itypes.size())) == 3;
}

// Widens the current box to hold the incumbent and puts it into the operation model.
int hold_incumbent(GopRun &r) {
  if (gop_box_contains_tol(r.curr_box, r.x.data(), nullptr)) return 0;
  gop_box_extend(r.curr_box, r.x.data());
  return gop_load_box(r.Omodel, r.curr_box, r.itypes.data(), r.n_intvar, 1);
}

}  // namespace

// Works on curr_box, while orig_box keeps the bounds as they were before reduction and
// propagation. The box ends in the pool of open boxes or of solutions, unless the model proves
// infeasible or an error sets done first.
void gop_root_box(GopRun &r) {
  if (r.done) return;
  KXmodel O = r.Omodel, I = r.Imodel;
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  NlpVarData *v = O->pInstructList->pVars;
  const int n = v->nCount;
  // Nonlinearity marks.
  r.nlmarks.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < std::min(n, O->nVars); ++j)
    if (O->panNLPcols && O->panNLPcols[j] > 0) r.nlmarks[j] = 1;
  for (int k = 0; k < O->nNLPobj && O->paiNLPobj; ++k)
    if (O->paiNLPobj[k] >= 0 && O->paiNLPobj[k] < n) r.nlmarks[O->paiNLPobj[k]] = 1;
  // The sign has to be read from the options, because copy_options keeps the absolute value in the
  // run.
  if (I->pGopOptions && I->pGopOptions->opt_model_mode == -2) {
    int rc = gop_match_defining_rows(O, r.nlmarks.data());
    if (rc) return fail(r, rc);
  }
  // The marks must be complete by now, since the limit is chosen by them, and the bounds must be
  // cut before gop_box_init reads them.
  if (r.bndlim_mode == 2) apply_bound_limit(r);
  if (r.flg_lin_mip && r.heu_mode != 4 && O->nNLPVars > 0) {
    bool keep = false;
    for (int j = 0; j < n && !keep; ++j) keep = r.nlmarks[j] && v->pachType[j] != 'C';
    if (!keep) r.flg_lin_mip = 0;
  }
  // Root box.
  int rc = 0;
  if (r.om_feas) {
    const double key = 0.0;
    const int typ = 4;
    gop_box_init(r.orig_box, n, nullptr, &r.glob_floor_init, v->padLower, v->padUpper, r.x.data(),
                 &r.glob_objval, &key, &typ);
    if (!gop_box_contains_tol(r.orig_box, r.x.data(), nullptr)) gop_box_extend(r.orig_box, r.x.data());
    if ((rc = gop_box_copy(r.orig_box, r.best_box))) return fail(r, rc);
  } else {
    const double key = 1e30;
    const int typ = 0;
    gop_box_init(r.orig_box, n, nullptr, &r.glob_floor_init, v->padLower, v->padUpper, v->padStart,
                 &r.glob_objval, &key, &typ);
  }
  if ((rc = gop_box_copy(r.orig_box, r.curr_box))) return fail(r, rc);
  // Reduced bounds kept with the input model.
  const NlpVarData *iv = I->pInstructList->pVars;
  if (r.subout_mode && r.opt_model_mode != 3 && iv->padLowerCopy && iv->padUpperCopy) {
    for (int j = 0; j < std::min(iv->nCount, n); ++j) {
      double lo = 0.0, up = 0.0;
      if (ia_intersect(r.curr_box->lower[j], r.curr_box->upper[j], iv->padLowerCopy[j],
                       iv->padUpperCopy[j], &lo, &up) != 0) {
        gop_trace(r.fp, "888-26 Pre-check current model to be infeasible\n");
        r.flg_gopbandb_fin = 1;
        r.done = true;
        return;
      }
      r.curr_box->lower[j] = lo;
      r.curr_box->upper[j] = up;
      // A point left outside the reduced range by more than flttol moves to the middle: 9 in the
      // range [2, 6] becomes 4.
      double &p = r.curr_box->point[j];
      if (p < lo - r.flttol || p > up + r.flttol) p = 0.5 * (lo + up);
    }
  }
  // First propagation over the linear rows.
  if (r.cons_prop_LP_mode > 0 && !(r.flg_bnd_reduced && r.om_feas)) {
    r.flg_gopbandb_fin = 0;
    if (r.time_left >= 0) {
      const int elapsed = gop_elapsed(r);
      if (elapsed >= r.time_left) {
        r.time_expired = 1;
        return fail(r, KXERR_TIME_LIMIT_REACHED);
      }
      (void)KXsetModelDouParameter(I, KX_DPARAM_SOLVER_TIMLMT, r.time_left - elapsed);
    }
    int infeasible = 0;
    gop_trace(r.fp, "Begin of pre-cons_prop_LP %.2f\n", tim_clock_seconds());
    rc = ia_cons_prop_lp(O, I, r.curr_box, r.cost.data(), r.matval.data(), r.objsense, &r.glob_ceilval,
                         &infeasible, r.maxwid_tol, r.last_check, 1);
    gop_trace(r.fp, "After pre-cons_prop_LP %.2f\n", tim_clock_seconds());
    if (rc) return fail(r, rc);
    // A known feasible point contradicts an empty box, so with an incumbent the finding is dropped
    // and the box widened to hold the point again. The test below then rounds the widened box.
    if (r.om_feas && (infeasible || round_empty(r))) {
      gop_box_extend(r.curr_box, r.x.data());
      infeasible = 0;
    }
    if (infeasible || round_empty(r)) {
      gop_trace(r.fp, "888-5 Detected infeasible from 1-st constraint propogation\n");
      r.flg_gopbandb_fin = 1;
      r.done = true;
      return;
    }
    if (r.om_feas) {
      if ((rc = hold_incumbent(r))) return fail(r, rc);
      if (!gop_box_contains_tol(r.curr_box, r.x.data(), nullptr)) r.progress_event = 2;
    }
  }
  rc = gop_run_snapshot(r);
  if (rc) return fail(r, rc);
  r.flg_gopbandb_fin = 1;
  // This is not a mere repeat: if propagation was skipped, the reduced bounds may have cut off the
  // incumbent with nothing done about it yet.
  if (r.om_feas && (rc = hold_incumbent(r))) return fail(r, rc);
  // Push the root box.
  if (r.opt_model_mode == 0 && r.om_feas && r.glob_ceilval < r.eps) {
    gop_trace(r.fp, "555-0-2 Current box reaches feasible sol\n");
    r.n_incumbent_sol += 1;
    // In equation mode the floor is 0, so a ceiling below eps already solves the system, and the
    // ceiling itself serves as the gap.
    r.curr_box->floorval[0] = 0.0;
    if ((rc = gop_box_push(r.sol_pool, r.curr_box, 0))) return fail(r, rc);
    r.opt_gap = std::min(r.glob_ceilval, 1e30);
    if (GopSolution *g = I->pGopSolution) {
      g->nsol_found = r.n_incumbent_sol;
      g->opt_gap = r.opt_gap;
    }
  } else if (r.om_feas &&
             gop_reldiff(r.optchkmd, r.glob_objval, r.glob_floorval, r.flttol) <= r.eps) {
    r.n_incumbent_sol += 1;
    if ((rc = gop_box_push(r.sol_pool, r.curr_box, 0))) return fail(r, rc);
  } else {
    // With the gap still open, or no incumbent at all, the box goes to the open pool for
    // branching.
    if ((rc = gop_box_push(r.box_pool, r.curr_box, 1))) return fail(r, rc);
  }
}
