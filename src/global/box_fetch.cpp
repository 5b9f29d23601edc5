// The head of the box loop: the run's limits, the global lower bound, the fetch of the
// next open box by the search order, the early gap test that closes or discards it, and
// the per-box reset of the state the later stages of an iteration share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

BoxFlow gop_box_fail(GopRun &r, int rc) {
  // A limit met inside a stage is a limit of the run: it must not read as a finished
  // search.
  if (rc == KXERR_TIME_LIMIT_REACHED) r.time_expired = 1;
  if (rc == KXERR_ITERATION_LIMIT_REACHED) r.iter_expired = 1;
  r.errorcode = rc;
  r.done = true;
  return BoxFlow::End;
}

int gop_close_with_incumbent(GopRun &r, BoxIter &b, bool takePoint, int mark) {
  GopBox *c = r.curr_box;
  if (takePoint) {
    for (int j = 0; j < c->nvars && j < static_cast<int>(r.x.size()); ++j) c->point[j] = r.x[j];
    c->objval[0] = r.glob_objval;
    c->boxpttyp[0] = 4;
    c->pt_infeas[0] = 0.0;
  }
  b.mark_incumbent = mark;
  r.n_incumbent_sol += 1;
  if (r.Imodel->pGopSolution) r.Imodel->pGopSolution->nsol_found = r.n_incumbent_sol;
  if (const int rc = gop_box_push(r.sol_pool, c, 0)) return rc;
  if (r.om_feas) {
    r.opt_gap = std::min(r.opt_gap, gop_reldiff(r.optchkmd, c->objval[0], c->floorval[0], r.flttol));
    if (r.Imodel->pGopSolution) r.Imodel->pGopSolution->opt_gap = r.opt_gap;
  }
  return 0;
}

namespace {

double width_max(const GopBox *c) {
  double w = 0.0;
  for (int j = 0; j < c->nvars; ++j) w = std::max(w, c->upper[j] - c->lower[j]);
  return w;
}

void trace_discard(GopRun &r, const BoxIter &b, const char *tag) {
  gop_trace(r.fp, "Line %6d: %s discard box\n", 1301, tag);
  if (b.bestpt_in_currbx) gop_trace(r.fp, "*** ERR: %s miss a solution ***\n", tag);
}

}  // namespace

BoxFlow gop_box_fetch(GopRun &r, BoxLoop &L, BoxIter &b) {
  if (r.fp && r.niter > 1 && r.niter % 10000 == 0) {
    std::fclose(r.fp);
    char name[64];
    std::snprintf(name, sizeof name,
                  r.opt_model_mode == 1 ? "gopopt-%d.log" : r.opt_model_mode == 2 ? "gopunb-%d.log" : "gopeqn-%d.log",
                  r.niter);
    r.fp = std::fopen(name, "w");
  }
  gop_trace(r.fp, "------------------------------------------------------------\nBegin of while loop %.2f\n",
            tim_clock_seconds() - tim_to_seconds(r.start_clock));
  if (r.time_left >= 0 && gop_elapsed(r) >= r.time_left) {
    r.time_expired = 1;
    return gop_box_fail(r, KXERR_TIME_LIMIT_REACHED);
  }
  double itrLimit = -1.0;
  (void)KXgetModelDouParameter(r.Imodel, KX_DPARAM_LP_ITRLMT, &itrLimit);
  if (itrLimit > -1 && r.sim_iter + r.ipm_iter + r.nlp_iter > itrLimit) {
    r.iter_expired = 1;
    return gop_box_fail(r, KXERR_ITERATION_LIMIT_REACHED);
  }
  gop_pool_floor(r.box_pool, r.curr_box, &r.glob_floorval);
  if (r.opt_model_mode == 0 && r.om_feas && r.glob_ceilval < r.eps) {
    r.opt_gap = std::min(r.opt_gap, r.glob_ceilval);
    if (r.Imodel->pGopSolution) r.Imodel->pGopSolution->opt_gap = r.opt_gap;
    gop_trace(r.fp, "Line %6d: 555-0-3 equations solved\n", 1302);
    r.box_pool->box_ndx = -1;
  }
  if (r.box_pool->box_ndx < 0) {
    r.flg_gopbandb_fin = r.errorcode == 0 ? 1 : 0;
    r.done = true;
    return BoxFlow::End;
  }
  int rc = 0;
  switch (r.bbsrchmd) {
    case 0: rc = gop_box_pop_lifo(r.box_pool, r.curr_box); break;
    case 2: rc = gop_box_pop_worst(r.box_pool, r.curr_box); break;
    default: rc = gop_box_pop_best(r.box_pool, r.curr_box); break;
  }
  if (rc) return gop_box_fail(r, rc);
  b = BoxIter();
  b.fetch_floor = r.curr_box->floorval[0];
  (void)L;
  return BoxFlow::Go;
}

BoxFlow gop_box_start(GopRun &r, BoxLoop &L, BoxIter &b) {
  GopBox *c = r.curr_box;
  KXmodel O = r.Omodel;
  b.om_mip = r.om_mip;
  b.cm_mip = r.flg_lin_mip;
  b.flg_gap_closed = 0;
  b.mark_incumbent = b.mark_newsol = b.mark_error = b.mark_check = 0;
  r.new_gop_sol_flag = 0;
  b.tgc_iter = 1;
  b.tmx_tgc_iter = 20;
  b.bestpt_in_fetched_box = r.om_feas ? gop_box_contains_tol(c, r.x.data(), nullptr) : 0;
  b.bestpt_in_currbx = b.bestpt_in_fetched_box;
  gop_trace(r.fp, "iter. no.= %d , node no. = %d , depth = %d CPUtime=%8.2f\n", r.niter, c->node_id[0],
            r.box_pool->max_depth, tim_clock_seconds() - tim_to_seconds(r.start_clock));
  gop_trace(r.fp, "glob_ceilval=%12.8f glob_floorval=%12.8f\n", r.glob_ceilval, r.glob_floorval);
  // The floor and the objective variable's bound agree.
  if (r.obj_var >= 0 && r.obj_var < c->nvars) {
    if (r.objsense > 0) {
      c->floorval[0] = std::max(c->floorval[0], c->lower[r.obj_var]);
      c->lower[r.obj_var] = c->floorval[0];
    } else {
      c->floorval[0] = std::max(c->floorval[0], -c->upper[r.obj_var]);
      c->upper[r.obj_var] = -c->floorval[0];
    }
  }
  // Early gap test.
  const double g = gop_reldiff(r.optchkmd, r.glob_objval, c->floorval[0], r.flttol);
  const double wmax = width_max(c);
  const bool inBox = b.bestpt_in_currbx != 0;
  bool discard = false, close = false;
  if (g <= -r.eps) {
    if (!r.om_feas || !inBox || r.maxwidmd != 0 || std::fabs(g) > r.eps) {
      discard = true;
      if (inBox) b.mark_check = 3;
    } else {
      close = true;
    }
  } else if (r.maxwidmd == 0 && std::fabs(g) <= r.eps) {
    if (r.om_feas) {
      if (inBox) close = true;
      else discard = true;
    } else if (r.opt_model_mode == 0 && c->floorval[0] > r.eps) {
      discard = true;
    }
  } else {
    if (r.opt_model_mode == 0 && c->floorval[0] > r.eps) {
      discard = true;
      if (inBox) b.mark_check = 3;
    } else if (r.om_feas && !inBox && std::fabs(g) < 10 * r.eps && wmax < r.epsw) {
      discard = true;
    }
  }
  if (discard) {
    trace_discard(r, b, "888-0");
    r.niter += 1;
    return BoxFlow::NextBox;
  }
  if (close) {
    gop_trace(r.fp, "Line %6d: 555-0-4 box closed with the incumbent\n", 1303);
    if (const int rc = gop_close_with_incumbent(r, b, true, 1)) return gop_box_fail(r, rc);
    r.niter += 1;
    return BoxFlow::NextBox;
  }
  // Omodel rebuild asked by the local search.
  if (L.flg_rebuild_om) {
    gop_trace(r.fp, "Rebuild Om Model\n");
    if (r.Rmodel) KXdeleteModel(&r.Rmodel);
    KXmodel fresh = nullptr;
    const int rc = gop_derive(&fresh, O, 0);
    if (rc) return gop_box_fail(r, rc);
    KXdeleteModel(&r.Omodel);
    r.Omodel = O = fresh;
    L.flg_rebuild_om = 0;
  }
  r.niter += 1;
  b.box_floor0 = c->floorval[0];
  b.objval = c->floorval[0];
  b.box_lp_solver = b.start_lp_solver = r.lp_solver_type;
  b.flg_conv_sol = b.flg_impvd_lbnd = 0;
  b.flg_lp_retry = b.flg_mip_first = b.flg_wide_retry = b.flg_int_resolve = 1;
  b.flg_pure_lp_int = b.flg_rebuild = b.flg_sharp_conv = b.flg_mip_better_sol = 0;
  b.max_nonc = 0;
  b.held_mip = b.om_mip;
  b.incumbent_fallback = b.mippres_retry_done = 0;
  b.decomp_mode = r.maxwidmd == 1 ? 0 : r.decompptmd;
  r.flg_nonc_sol = 0;
  if (r.flg_entry_model) (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_USE_KAVOR_CRASH, 0);
  (void)KXsetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, L.omodel_feastol);
  b.bestpt_in_currbx = r.om_feas ? gop_box_contains_tol(c, r.x.data(), nullptr) : 0;
  if (b.bestpt_in_currbx) {
    for (int j = 0; j < c->nvars; ++j) c->point[j] = r.x[j];
    c->objval[0] = r.glob_objval;
    c->boxpttyp[0] = 4;
    c->pt_infeas[0] = 0.0;
  }
  // Unboundedness-check runs end here once the objective is seen to be bounded.
  const int optMode = r.Imodel->pGopOptions->opt_model_mode;
  if (optMode == 2 && (r.corelevel & 2) && c->floorval[0] > -1e29) {
    r.glob_status = KX_STATUS_BOUNDED;
    r.flg_nonc_sol = 0;
    gop_trace(r.fp, "Line %6d: 888-24 objective bounded\n", 1304);
    r.done = true;
    return BoxFlow::End;
  }
  if (optMode == -2 && (r.corelevel & 2) && c->floorval[0] > -9.999e29) {
    r.glob_status = KX_STATUS_INFEASIBLE;
    gop_trace(r.fp, "Line %6d: 888-28 box dropped\n", 1305);
    return BoxFlow::NextBox;
  }
  gop_pool_floor(r.box_pool, r.curr_box, &r.glob_floorval);
  if (r.opt_model_mode == 2 && r.obj_var >= 0 && r.niter > 1) {
    // A floor of -1e29 or below is no bound: it is the column infinity carried through
    // the relaxation of a box at a pole (max x / (y + 1) near y = -1 gives -2e29), and the
    // first test above takes only a floor above -1e29 as finite.
    const bool bounded =
        r.glob_floorval > -1e29 &&
        (r.objsense > 0 ? gop_reldiff(r.optchkmd, r.objsense * r.glob_floorval, r.obj_lbn, r.flttol) > r.flttol
                       : gop_reldiff(r.optchkmd, r.obj_ubn, r.objsense * r.glob_floorval, r.flttol) > r.flttol);
    if (bounded || b.flg_repeat_box) {
      r.glob_status = bounded ? KX_STATUS_BOUNDED : KX_STATUS_UNBOUNDED;
      r.flg_nonc_sol = 0;
      gop_trace(r.fp, bounded ? "Line %6d: 888-21 objective bounded: floor %e, objective range [%e, %e]\n"
                              : "Line %6d: 888-30 objective unbounded: floor %e, objective range [%e, %e]\n",
                1306, r.objsense * r.glob_floorval, r.obj_lbn, r.obj_ubn);
      r.done = true;
      return BoxFlow::End;
    }
  }
  if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  gop_trace(r.fp, "Begin an iter %d node %d open %d depth %d obj %12.8f floor %12.8f mptype %d\n", r.niter,
            c->node_id[0], r.box_pool->box_ndx + 1, r.box_pool->max_depth, r.glob_objval, r.glob_floorval,
            c->boxpttyp[0]);
  if ((r.printlevel & 0x8000) && !(r.printlevel & 0x10000)) {
    if (FILE *f = std::fopen("gop.log", "w")) {
      std::fprintf(f, "%d %d %d %d %.2f %.12g %.12g %d %d %d %d\n", r.niter, c->node_id[0],
                   r.box_pool->box_ndx + 1, r.box_pool->max_depth,
                   tim_clock_seconds() - tim_to_seconds(r.start_clock), r.glob_objval, r.glob_floorval,
                   r.seq_no, r.flg_entry_model, r.opt_model_mode, optMode);
      std::fclose(f);
    }
  }
  return BoxFlow::Go;
}
