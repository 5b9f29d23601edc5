// The per-box state of the box loop and its stages.  Each stage of one iteration tells
// the loop how to go on: to the next stage, to the next box, through the same box
// again, or to the end of the run.
#pragma once

#include <vector>

#include "global/run_state.h"

enum class BoxFlow { Go, NextBox, Repeat, End };

struct BoxIter {
  int flg_repeat_box = 0, flg_box_rerun = 0;
  int bestpt_in_fetched_box = 0, bestpt_in_currbx = 0;
  double fetch_floor = -1e30, box_floor0 = -1e30;
  int box_lp_solver = 2, start_lp_solver = 2;
  int flg_conv_sol = 0, flg_impvd_lbnd = 0, flg_lp_retry = 1, flg_mip_first = 1;
  int flg_wide_retry = 1, flg_int_resolve = 1, flg_pure_lp_int = 0, flg_rebuild = 0;
  int flg_sharp_conv = 0, flg_mip_better_sol = 0, flg_gap_closed = 0, flg_apply_impbnd = 0;
  int om_mip = 0, cm_mip = 0;
  int mark_incumbent = 0, mark_newsol = 0, mark_error = 0, mark_check = 0;
  double objval = 1e30;
  int flg_logfnc = 0, speedy_optimal = 0;
  int relax_state = 0, optstat = 0, prev_optstat = 0, n_relax_resolve = 0, resolve_cause = 0;
  int cm_lp_prelevel = 0;
  int tgc_iter = 1;        // tangent-cut pass of the box
  int tmx_tgc_iter = 20;   // pass limit of the box (raised up to 100)
  double tgc_prev_floor = -1e30;  // box floor before the current relaxation solve
  // The operation model's time stamp of its last progress callback, taken before the
  // local search, so that the callback frequency counts from the box's start.
  TimeStamp om_last_callback{};
  int max_nonc = 0;
  int held_mip = 0;            // the held point lies in the operation model's MIP record
  int incumbent_fallback = 0;  // the box holds no new point, only the incumbent
  int mippres_retry_done = 0;  // the local search was made again with MIP presolve switched
  int decomp_mode = 1;
  bool relaxed = false;  // a relaxation was solved for this box
  std::vector<double> cm_x, conv_sol;
};

// Run-level state of the loop that outlives one box.
struct BoxLoop {
  int flg_rebuild_om = 0;
  int flg_lgfnc_speedy = 0;
  int lnz_floor_state = 0;
  double epsx = 0.0;
  double omodel_feastol = 1e-6;
  bool banner_done = false;
  int narrow_permission = 1;  // the narrow-point re-optimisation may still run
};

// Box loop head: limits, global lower bound, fetch, early gap test, per-box reset.
BoxFlow gop_box_fetch(GopRun &r, BoxLoop &L, BoxIter &b);
// The per-box reset and the tests after it, for a fetched or a repeated box.
BoxFlow gop_box_start(GopRun &r, BoxLoop &L, BoxIter &b);
// Bound propagation of the current box and its loading into the operation and atomic
// models.
BoxFlow gop_box_propagate(GopRun &r, BoxLoop &L, BoxIter &b);
// Convex relaxation of the box: set-up, solve, and the bound it gives.
BoxFlow gop_relax_setup(GopRun &r, BoxLoop &L, BoxIter &b);
BoxFlow gop_relax_solve(GopRun &r, BoxLoop &L, BoxIter &b);
// The part of the set-up made before every solve of the same relaxation.
BoxFlow gop_relax_per_solve(GopRun &r, BoxLoop &L, BoxIter &b);
// Tangent-cut passes, the integrality re-solve and the rebuild of the relaxation, then
// the measuring of its point for the local search.
BoxFlow gop_tgcut_refine(GopRun &r, BoxLoop &L, BoxIter &b);
// Re-optimisation variants of the box's point after its local search.
BoxFlow gop_box_reopt(GopRun &r, BoxLoop &L, BoxIter &b);
BoxFlow gop_box_bound(GopRun &r, BoxLoop &L, BoxIter &b);
// Local search of the box and the acceptance of its point.
BoxFlow gop_local_search(GopRun &r, BoxLoop &L, BoxIter &b);
BoxFlow gop_accept_incumbent(GopRun &r, BoxLoop &L, BoxIter &b);
// The local search made again with automatic derivatives or presolve switched, when the
// first search of the box found nothing.
BoxFlow gop_local_retries(GopRun &r, BoxLoop &L, BoxIter &b);
// Optimality check, then repeat, close or split.
BoxFlow gop_opt_check(GopRun &r, BoxLoop &L, BoxIter &b);
// Bound tightening of a surviving box over its relaxation.
BoxFlow gop_postprocess(GopRun &r, BoxLoop &L, BoxIter &b);
BoxFlow gop_branch_decide(GopRun &r, BoxLoop &L, BoxIter &b);

// Closes the current box with the incumbent: the box takes the incumbent point and goes
// onto the incumbent pool.  0 or an error code.
int gop_close_with_incumbent(GopRun &r, BoxIter &b, bool takePoint, int mark);
// The progress line of the iteration just made (repeat: the box is taken up again).
void gop_progress_line(GopRun &r, const BoxIter &b, bool repeat);
// Ends the run with the error (BoxFlow::End).
BoxFlow gop_box_fail(GopRun &r, int rc);
