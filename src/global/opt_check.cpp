// The optimality check of a searched box: a box whose floor has met the incumbent is
// closed with it, one that cannot hold a better point is discarded, the best box and
// the gap are kept up to date, and the floor is raised from the objective variable.
#include <algorithm>
#include <cmath>

#include "env/env.h"
#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Callers pass the incumbent first and the floor second, so a negative result is read below as a
// floor above the incumbent.
double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// Without a first point of type 4 the box has no gap of its own, and 1e30 makes the closing test
// against epsn fail.
double point_gap(const GopRun &r, const GopBox *c) {
  return c->boxpttyp[0] == 4 ? rd(r, c->objval[0], c->floorval[0]) : 1e30;
}

}  // namespace

// Returns NextBox once the box is finished, Go when it stays open, and the result of gop_box_fail
// when a called step reports an error. The discard tests come before the best box and gap are
// updated; the floor is raised from the objective variable only for a box that got past both.
BoxFlow gop_opt_check(GopRun &r, BoxLoop &L, BoxIter &b) {
  GopBox *c = r.curr_box;
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  r.Omodel->tsLastCallback = b.om_last_callback;
  // Linearised-MIP floor rule.
  if ((b.speedy_optimal || b.flg_mip_better_sol || b.cm_mip) && !r.new_gop_sol_flag && r.obj_var >= 0) {
    // The tolerance ladder lives in L, so it carries over from call to call: 0 first, then
    // dDeltaTol or 1e-7, then ten times more each time, so 1e-7 becomes 1e-6. Growth stops once
    // the value is over 100.
    if (L.lnz_floor_state == 0) {
      L.epsx = 0.0;
      L.lnz_floor_state = 1;
    } else if (L.lnz_floor_state == 1) {
      const GopOptions *def = r.Imodel->pEnv ? r.Imodel->pEnv->gopOptions : nullptr;
      L.epsx = def ? def->dDeltaTol : 1e-7;
      L.lnz_floor_state = 2;
    } else if (L.epsx <= 100) {
      L.epsx *= 10;
    } else {
      // The tolerance stays at its largest.  The box's floor stays what its relaxation
      // proved: raising it to the incumbent would discard a box that may hold a better
      // point, while the run still reports its answer as the global optimum.
      gop_trace(r.fp, "Lnz-MIP gets sol, floor kept at %12.8f\n", c->floorval[0]);
    }
  }
  if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  double g = rd(r, r.glob_objval, c->floorval[0]);
  double p = point_gap(r, c);
  bool closeNow = false;
  if (std::fabs(g) <= r.eps && std::fabs(p) <= r.epsn) {
    b.flg_gap_closed = 1;
  } else {
    const bool above = g <= -r.eps;
    // A met floor gets here only when the box's own point failed the epsn test; then maxwidmd must
    // be 0 and om_feas set for the box to go.
    const bool met = r.maxwidmd == 0 && std::fabs(g) <= r.eps && r.om_feas;
    const bool eqn = r.opt_model_mode == 0 && c->floorval[0] > r.eps;
    if (above || met || eqn) {
      // A box dropped by eqn alone goes past this branch even if it holds the best point, and the
      // trace below reports that.
      if (b.bestpt_in_currbx && (above || met)) {
        gop_trace(r.fp, "Line %6d: 555-0-7 box closed with the incumbent\n", 1431);
        if (const int rc = gop_close_with_incumbent(r, b, true, 1)) return gop_box_fail(r, rc);
        return BoxFlow::NextBox;
      }
      gop_trace(r.fp, "Line %6d: 888-2 box discarded\n", 1432);
      if (b.bestpt_in_currbx) gop_trace(r.fp, "***ERR: 888-2 miss a solution***\n");
      return BoxFlow::NextBox;
    }
  }
  if (!r.flg_nonc_sol && b.bestpt_in_currbx) {
    b.objval = r.glob_objval;
    r.flg_nonc_sol = 1;
    gop_trace(r.fp, "\nBest solution in box \n");
  }
  if (r.flg_nonc_sol) {
    g = rd(r, r.glob_objval, c->floorval[0]);
    p = point_gap(r, c);
    if (std::fabs(g) <= r.eps && std::fabs(p) <= r.epsn) b.flg_gap_closed = 1;
    if (!r.om_feas) {
      if (const int rc = gop_box_copy(c, r.best_box)) return gop_box_fail(r, rc);
      r.opt_gap = rd(r, b.objval, c->floorval[0]);
    } else if (b.bestpt_in_currbx) {
      const double d = rd(r, b.objval, c->floorval[0]);
      // While best_box still contains r.x, a gap that is no worse replaces it; otherwise b.objval
      // must undercut glob_objval by more than gop_gap_exceeds tolerates.
      if (gop_box_contains_tol(r.best_box, r.x.data(), nullptr)) {
        if (r.opt_gap >= d) {
          if (const int rc = gop_box_copy(c, r.best_box)) return gop_box_fail(r, rc);
          r.opt_gap = d;
        }
      } else if (gop_gap_exceeds(r.Imodel, r.glob_objval, b.objval)) {
        if (const int rc = gop_box_copy(c, r.best_box)) return gop_box_fail(r, rc);
        r.opt_gap = d;
      }
    }
    if (b.flg_gap_closed) {
      double w = 0.0;
      int wj = -1;
      // In mode 1 a closed gap is not enough: the box must also be no wider than epsw over the
      // marked columns, else the flag is cleared and the box stays open.
      if (r.maxwidmd == 1) gop_box_max_width_masked(c, r.nlmarks.data(), &w, &wj);
      if (r.maxwidmd != 1 || w <= r.epsw) closeNow = true;
      else b.flg_gap_closed = 0;
    }
  }
  if (closeNow) {
    gop_trace(r.fp, "Line %6d: 555-0-0 box closed\n", 1433);
    const bool in = b.bestpt_in_currbx != 0;
    GopBox *cb = c;
    if (in) {
      for (int j = 0; j < cb->nvars; ++j) cb->point[j] = r.x[j];
      cb->objval[0] = r.glob_objval;
      cb->boxpttyp[0] = 4;
      cb->pt_infeas[0] = 0.0;
    }
    b.mark_incumbent = 1;
    r.n_incumbent_sol += 1;
    if (const int rc = gop_box_push(r.sol_pool, cb, 0)) return gop_box_fail(r, rc);
    if (GopSolution *gs = r.Imodel->pGopSolution) gs->nsol_found = r.n_incumbent_sol;
    if (r.om_feas && in) {
      r.opt_gap = std::min(r.opt_gap, rd(r, cb->objval[0], cb->floorval[0]));
      if (GopSolution *gs = r.Imodel->pGopSolution) gs->opt_gap = r.opt_gap;
    }
    return BoxFlow::NextBox;
  }
  if (r.om_feas && b.bestpt_in_currbx && r.Imodel->pGopSolution) r.Imodel->pGopSolution->opt_gap = r.opt_gap;
  if (r.maxwidmd == 0 && b.flg_conv_sol) {
    g = rd(r, r.glob_objval, c->floorval[0]);
    const bool drop = (std::fabs(g) <= r.eps && (r.opt_model_mode == 0 || (r.opt_model_mode == 1 && r.n_incumbent_sol > 0))) ||
                      (std::fabs(g) > r.eps && r.opt_model_mode == 0 && c->floorval[0] > r.eps);
    if (drop) {
      gop_trace(r.fp, "Line %6d: 888-13 box discarded\n", 1434);
      return BoxFlow::NextBox;
    }
  }
  if (!L.banner_done) {
    L.banner_done = true;
    // The run's bounds are kept for minimisation. With a negative objsense they swap and change
    // sign: a floor of -12 and a ceiling of -10 print as upper 12 and lower 10.
    const double up = r.objsense > 0 ? r.glob_ceilval : -r.glob_floorval;
    const double lo = r.objsense > 0 ? r.glob_floorval : -r.glob_ceilval;
    gop_message(r.logModel, r.gop_print_flags, "\nStarting global search ...\n");
    gop_message(r.logModel, r.gop_print_flags, " Initial upper bound on objective: %+8.6e \n", up);
    gop_message(r.logModel, r.gop_print_flags, " Initial lower bound on objective: %+8.6e \n", lo);
  }
  if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  // The maximum keeps a stronger floor already proved. With objsense -1, an upper bound of 8 on
  // the objective variable gives a floor of at least -8.
  if (r.obj_var >= 0 && r.obj_var < c->nvars)
    c->floorval[0] = std::max(c->floorval[0], r.objsense > 0 ? r.objsense * c->lower[r.obj_var]
                                                             : r.objsense * c->upper[r.obj_var]);
  // A floor above -9.999e29 counts as finite, which settles the question for mode -2, so the box
  // needs no more work.
  if (r.Imodel->pGopOptions->opt_model_mode == -2 && (r.corelevel & 2) && c->floorval[0] > -9.999e29) {
    r.glob_status = KX_STATUS_BOUNDED;
    gop_trace(r.fp, "888-29 Check current model to be not unbounded\n");
    return BoxFlow::NextBox;
  }
  return BoxFlow::Go;
}
