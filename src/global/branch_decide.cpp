// The last stage of a box iteration: the box is repeated when this iteration shrank it
// enough, closed when it is too narrow to split, returned to the pool when branching is
// off, or split at the variable and point the branching choice gives.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/relax/tgc.h"
#include "global/branch.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

// Closes a box too narrow to split; its point gets an objective value when it has none.
BoxFlow close_narrow(GopRun &r, BoxIter &b, double w) {
  GopBox *c = r.curr_box;
  KXmodel O = r.Omodel;
  if (c->boxpttyp[0] != 4) {
    double v = 0.0, lo = 0.0, hi = 0.0;
    if (KXexecuteInstruct(O, 3, 0, 0, 0, 0, 0, c->point, c->lower, c->upper, &v, nullptr, &lo, &hi) == 0)
      c->objval[0] = r.objsense > 0 ? hi : -lo;
    else if (KXexecuteInstruct(O, 1, 0, 0, 0, 0, 0, c->point, nullptr, nullptr, &v, nullptr, nullptr, nullptr) == 0)
      c->objval[0] = r.objsense * v;
    else
      c->objval[0] = 1e30;
    c->boxpttyp[0] = 4;
  }
  if (b.bestpt_in_currbx) {
    for (int j = 0; j < c->nvars; ++j) c->point[j] = r.x[j];
    c->objval[0] = r.glob_objval;
    c->pt_infeas[0] = 0.0;
  }
  b.mark_incumbent = 4;
  r.n_incumbent_sol += 1;
  if (const int rc = gop_box_push(r.sol_pool, c, 0)) return gop_box_fail(r, rc);
  // As in the box bound: a floor of 1e29 or more in size is the column infinity scaled.
  if (r.opt_model_mode == 2 && c->floorval[0] <= -1e29) {
    r.glob_status = KX_STATUS_UNBOUNDED;
    r.flg_nonc_sol = 0;
    r.done = true;
    return BoxFlow::End;
  }
  gop_trace(r.fp, "555-5 Current box has a maximal width %12.8f (%e)\n", w, r.maxwid_tol);
  if (GopSolution *g = r.Imodel->pGopSolution) {
    g->nsol_found = r.n_incumbent_sol;
    if (r.om_feas && b.bestpt_in_currbx) {
      r.opt_gap = std::min(r.opt_gap, gop_reldiff(r.optchkmd, c->objval[0], c->floorval[0], r.flttol));
      g->opt_gap = r.opt_gap;
    }
  }
  return BoxFlow::NextBox;
}

// The widest integer column of the box that is not fixed, or -1.  The width over the
// nonlinear columns leaves these out, and the relaxation is solved without integrality
// (the big-M rows of a linearised product relax to their weakest), so a box whose
// nonlinear columns are all fixed may still hold a floor far below its true value.
int open_integer_column(const GopRun &r, const GopBox *c) {
  int best = -1;
  double width = 0.5;
  const int n = std::min(c->nvars, static_cast<int>(r.itypes.size()));
  for (int j = 0; j < n; ++j) {
    if (r.itypes[j] != 'I' && r.itypes[j] != 'B') continue;
    const double d = c->upper[j] - c->lower[j];
    if (d > width) {
      width = d;
      best = j;
    }
  }
  return best;
}

}  // namespace

BoxFlow gop_branch_decide(GopRun &r, BoxLoop &L, BoxIter &b) {
  GopBox *c = r.curr_box;
  KXmodel O = r.Omodel, A = r.Amodel;
  gop_trace(r.fp, "Begin branching  CPUtime=%8.2f curr_flr=%12.8f\n",
            tim_clock_seconds() - tim_to_seconds(r.start_clock), c->floorval[0]);
  double w = -1e30;
  int wj = -1;
  gop_box_max_width_masked(c, r.nlmarks.data(), &w, &wj);
  if (r.rep_rat > 0) gop_box_reduce_ratio(A, c, r.nlmarks.data(), &r.bx_redrt);
  r.opt_gap = gop_reldiff(2, r.glob_objval, c->floorval[0], r.flttol);
  const double absGap = r.glob_objval - c->floorval[0];
  if (L.flg_lgfnc_speedy && b.flg_logfnc && r.opt_gap >= 0.1) {
    L.flg_lgfnc_speedy = 0;
    L.lnz_floor_state = 0;
  }
  if (!(r.corelevel & 8)) {
    if (const int rc = gop_box_push(r.box_pool, c, 1)) return gop_box_fail(r, rc);
    return BoxFlow::NextBox;
  }
  if (w < r.maxwid_tol) {
    if (!b.flg_repeat_box) {
      b.flg_repeat_box = b.flg_box_rerun = 1;
      gop_trace(r.fp, "MW repeat another GOP iteration\n");
      return BoxFlow::Repeat;
    }
    // Closing such a box would leave its weak floor in the final bound: the box is split
    // at the middle of an open integer column until its floor meets the incumbent.
    const int ij = r.opt_model_mode == 1 ? open_integer_column(r, c) : -1;
    if (ij < 0 || (r.om_feas && !gop_gap_exceeds(r.Imodel, r.glob_objval, c->floorval[0])))
      return close_narrow(r, b, w);
    gop_trace(r.fp, "777 Branch on open integer column: %d\n", ij);
    std::vector<double> scratch(static_cast<size_t>(c->nvars), 0.0);
    const double mid = 0.5 * (c->lower[ij] + c->upper[ij]);
    if (const int rc = gop_branch_box(r.box_pool, c, ij, 0, mid, 0, r.maxwid_tol, r.flttol, r.deltatol, O, A,
                                      b.flg_conv_sol, scratch.data(), r.orig_box, r.nlmarks.data(), mid))
      return gop_box_fail(r, rc);
    return BoxFlow::NextBox;
  }
  if (b.speedy_optimal) {
    if (r.opt_gap < 0.1 || absGap < 10) return BoxFlow::Repeat;
  } else if (b.flg_logfnc && r.box_pool->box_ndx < 0 && b.cm_mip == 1) {
    return BoxFlow::Repeat;
  }
  if (r.rep_rat >= r.bx_redrt ||
      (b.flg_impvd_lbnd && r.rep_rat2 >= r.bx_redrt &&
       gop_reldiff(r.optchkmd, r.glob_objval, c->floorval[0], r.flttol) <= 0.01)) {
    gop_trace(r.fp, "DO BOX_LUB-0: Repeat current box. bx_redrt=%e rep_rat=%e\n", r.bx_redrt, r.rep_rat);
    b.flg_box_rerun = 1;
    return BoxFlow::Repeat;
  }
  // Split.
  const int bmode = r.opt_model_mode == 2 ? -2 : (r.branchmd > 2 && b.flg_conv_sol != 1) ? 2 : r.branchmd;
  int onInts = 0;
  if (gop_count_integers(O) > 0) {
    if (b.flg_pure_lp_int && b.cm_mip == 1) onInts = -1;
    else if (!b.flg_impvd_lbnd || r.bx_redrt >= 0.95) onInts = 1;
  }
  const int inBox = r.om_feas ? gop_box_contains_tol(c, r.x.data(), nullptr) : 0;
  int j = -1, type = 0;
  double point = 0.0;
  const double *conv = b.conv_sol.empty() ? nullptr : b.conv_sol.data();
  // The relaxation's point covers every atomic column when it is there.
  const int nA = A->pInstructList && A->pInstructList->pVars ? A->pInstructList->pVars->nCount : 0;
  const double *work = static_cast<int>(b.cm_x.size()) >= nA && !b.cm_x.empty() ? b.cm_x.data() : nullptr;
  int rc = gop_select_branch_var(c, bmode, r.orig_box, conv, r.nlmarks.data(), O, A, work, &j, &type, &point,
                                 b.flg_impvd_lbnd, onInts, inBox, r.glob_objval);
  if (rc) return gop_box_fail(r, rc);
  KXmodel C = r.Cmodel;
  const TangentCutTable *cuts = tgc_table_of(A);
  if (C && cuts && cuts->count > 0) {
    if ((rc = rlx2_drop_slack_cuts(C, A))) return gop_box_fail(r, rc);
    if ((rc = rlx2_list_cut_rows(A, c))) return gop_box_fail(r, rc);
  }
  if (C && C->branchHintKind > 0 && C->branchHintCol >= 0 && C->branchHintCol < c->nvars) {
    const int hc = C->branchHintCol;
    const int ht = C->branchHintKind;
    const double hp = C->branchHintPoint;
    C->branchHintCol = -1;
    C->branchHintKind = 0;
    if (c->upper[hc] - c->lower[hc] > r.maxwid_tol) {
      j = hc;
      type = ht;
      point = hp;
    }
  }
  // A box without a finite floor whose quotient has a divisor range across 0 has no
  // relaxation point to guide the choice, and no split elsewhere gives it a floor: the
  // divisor is split at 0 first.
  if (r.opt_model_mode == 1 && c->floorval[0] <= -1e29) {
    const int d = gop_crossing_divisor(c, r.orig_box, O, A, r.maxwid_tol);
    if (d >= 0) {
      j = d;
      type = 1;
      point = 0.0;
      gop_trace(r.fp, "777 Split divisor %d at 0: no floor while its range crosses 0\n", d);
    }
  }
  if (j < 0) j = std::max(wj, 0);
  gop_trace(r.fp, "777 Branch direction: %d  type: %d point=%12.8f\n", j, type, point);
  double v = (inBox && r.opt_model_mode == 1) ? r.x[j] : c->point[j];
  if (std::fabs(gop_reldiff(2, v, c->lower[j], r.flttol)) < r.epsw ||
      std::fabs(gop_reldiff(2, v, c->upper[j], r.flttol)) < r.epsw)
    v = 0.5 * (c->lower[j] + c->upper[j]);
  std::vector<double> scratch(static_cast<size_t>(c->nvars), 0.0);
  rc = gop_branch_box(r.box_pool, c, j, type, point, b.decomp_mode, r.maxwid_tol, r.flttol, r.deltatol, O, A,
                      b.flg_conv_sol, scratch.data(), r.orig_box, r.nlmarks.data(), v);
  if (rc) return gop_box_fail(r, rc);
  gop_trace(r.fp, "End of while loop  CPUtime=%8.2f\n", tim_clock_seconds() - tim_to_seconds(r.start_clock));
  return BoxFlow::NextBox;
}
