// The box's floor from its relaxation: the relaxation point's objective raises the floor,
// the box is closed when the incumbent meets the floor or the floor passes it, and the
// relaxation point is kept in the box for the local search.  The global lower bound and
// an integer objective variable raise the floor too.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

double gap(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

void set_objvar_bound(GopRun &r, GopBox *c) {
  if (r.obj_var < 0 || r.obj_var >= c->nvars) return;
  if (r.objsense > 0) c->lower[r.obj_var] = c->floorval[0];
  else c->upper[r.obj_var] = -c->floorval[0];
}

}  // namespace

BoxFlow gop_box_bound(GopRun &r, BoxLoop &, BoxIter &b) {
  GopBox *c = r.curr_box;
  KXmodel C = r.Cmodel;
  if (b.relaxed && b.flg_conv_sol == 1) {
    double hi = 0.0, lo = 0.0;
    if (gop_eval_objective_range(C, &hi, &lo, b.cm_mip ? 1 : 0, 1) != 0) {
      b.flg_conv_sol = 0;
      gop_trace(r.fp, "cm_mip = %d, Switch flag - flg_conv_sol=%d\n", b.cm_mip, b.flg_conv_sol);
    } else {
      double cand = r.objsense > 0 ? lo : hi;
      if (r.obj_var >= 0 && r.obj_var < C->nVars) {
        if (cand > C->padU[r.obj_var]) cand = C->padU[r.obj_var];
        else cand = std::max(cand, C->padL[r.obj_var]);
      }
      b.objval = r.objsense * cand;
      const double g0 = gap(r, r.glob_objval, c->floorval[0]);
      const double h0 = c->boxpttyp[0] == 4 ? gap(r, c->objval[0], c->floorval[0]) : 1e30;
      if (std::fabs(g0) <= r.eps && std::fabs(h0) <= r.epsn) b.flg_gap_closed = 1;
      if (b.objval > c->floorval[0]) {
        b.flg_impvd_lbnd = 1;
        c->floorval[0] = b.objval;
        gop_tighten_objvar(c, r.Omodel, r.Amodel, r.Cmodel, r.obj_var, r.objsense, r.glob_ceilval,
                           c->floorval[0], 1e-4);
        set_objvar_bound(r, c);
      }
      const double g = gap(r, r.glob_objval, c->floorval[0]);
      const double h = c->boxpttyp[0] == 4 ? gap(r, c->objval[0], c->floorval[0]) : 1e30;
      if (std::fabs(g) <= r.eps && std::fabs(h) <= r.epsn && (r.opt_model_mode != 0 || c->floorval[0] <= r.eps))
        b.flg_gap_closed = 1;
      const bool meets = g <= -r.eps || (r.maxwidmd == 0 && std::fabs(g) <= r.eps && r.om_feas);
      const bool eqnDone = r.opt_model_mode == 0 && c->floorval[0] > r.eps;
      if (meets || eqnDone) {
        if (!b.bestpt_in_currbx) {
          gop_trace(r.fp, "Line %6d: 888-1 box bound passes the incumbent\n", 1341);
          return BoxFlow::NextBox;
        }
        if (meets && !eqnDone) {
          gop_trace(r.fp, "Line %6d: 555-0-6 box closed with the incumbent\n", 1342);
          if (const int rc = gop_close_with_incumbent(r, b, true, 1)) return gop_box_fail(r, rc);
          return BoxFlow::NextBox;
        }
        b.mark_check = 6;
        gop_trace(r.fp, "*** ERR: 888-1 miss a solution ***\n");
        return BoxFlow::NextBox;
      }
    }
  }
  if (b.relaxed && b.relax_state == 1) {
    const int n = std::max(C->nVars, r.Amodel->nVars);
    if (static_cast<int>(b.cm_x.size()) < n) b.cm_x.resize(static_cast<size_t>(n), 0.0);
    int rc = 0;
    if (b.cm_mip || b.flg_mip_better_sol) {
      double obj = 0.0;
      rc = KXgetMIPSolution(C, &obj, b.cm_x.data());
    } else {
      rc = KXgetPrimalSolution(C, b.cm_x.data());
    }
    if (rc) return gop_box_fail(r, rc);
    if (b.flg_int_resolve) b.conv_sol = b.cm_x;
    if (b.flg_conv_sol) {
      for (int j = 0; j < c->nvars && j < static_cast<int>(b.conv_sol.size()); ++j) c->point[j] = b.conv_sol[j];
      c->objval[0] = b.objval;
      c->boxpttyp[0] = 2;
    }
    if (r.maxwidmd == 1 && b.flg_gap_closed) {
      double w = 0.0;
      int wj = -1;
      gop_box_max_width_masked(c, r.nlmarks.data(), &w, &wj);
      if (w > r.epsw) b.flg_gap_closed = 0;
    }
  }
  c->floorval[0] = std::max(c->floorval[0], r.glob_floorval);
  gop_trace(r.fp, "niter=%d Updated curr floor=%12.8f\n", r.niter, c->floorval[0]);
  if (r.obj_var >= 0 && r.obj_var < c->nvars) {
    const char t = r.itypes.empty() ? 'C' : r.itypes[r.obj_var];
    double lo = c->floorval[0], up = r.glob_ceilval;
    if (lo <= up && gop_round_int_range(c->floorval[0], r.glob_ceilval, &lo, &up, t) == 3) {
      gop_trace(r.fp, "Line %6d: 888-19 integer objective range empty\n", 1343);
      return BoxFlow::NextBox;
    }
    if (lo > c->floorval[0]) {
      c->floorval[0] = lo;
      set_objvar_bound(r, c);
      gop_trace(r.fp, "INT obj_var lifts curr floor\n");
    }
  }
  // A relaxation over a free column takes its bound 1e30 as a number: min -0.7 x ends at
  // -7e29.  A floor of 1e29 or more in size is as deep as the infinity, and a check run
  // takes only a floor above -1e29 as bounded.
  if (r.opt_model_mode == 2 && !b.flg_logfnc && b.flg_conv_sol == 1 && c->floorval[0] <= -1e29) {
    r.glob_status = KX_STATUS_UNBOUNDED;
    r.flg_nonc_sol = 0;
    r.done = true;
    return BoxFlow::End;
  }
  return BoxFlow::Go;
}
