// Refinement of a box's relaxation after its bound: further passes of tangent cuts at
// the relaxation's point while they move the floor, a re-solve with the integrality of
// the relaxation restored, and a rebuild of the relaxation from the operation model;
// finally the relaxation's point is measured for the local search.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

// States of the loop in gop_tgcut_refine. End and Measure leave it; Pass, IntResolve and Rebuild
// solve the relaxation again; the rest only choose the next state.
enum class Step { End, Pass, SizeTest, IntDecision, RebuildEntry, RebuildTest, Measure, IntResolve, Rebuild };

double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// Where a box goes when no pass is made: the size test, the measuring, or the end.
Step no_pass(const GopRun &r, const BoxIter &b) {
  if (r.corelevel & 2) return Step::SizeTest;
  // The point is measured only when the relaxation was solved with its integrality.
  return b.cm_mip ? Step::Measure : Step::End;
}

Step measure_rule(const BoxIter &b) { return b.cm_mip ? Step::Measure : Step::End; }

// Called before the first pass and after each later solve. Besides choosing a step it has side
// effects: it overwrites tgc_pt with the relaxation's point and may raise the pass limit in b.
Step tangent_decision(GopRun &r, BoxIter &b) {
  const GopBox *c = r.curr_box;
  if (!b.flg_conv_sol) return (r.corelevel & 2) ? Step::SizeTest : Step::End;
  // The limit is inclusive: with a limit of 3, a count of 3 may still pass and a count of 4 may
  // not.
  if (b.tmx_tgc_iter < b.tgc_iter) return no_pass(r, b);
  const int nA = static_cast<int>(std::min(r.tgc_pt.size(), b.cm_x.size()));
  if (nA == 0 || r.cut_pt.size() != r.tgc_pt.size()) return no_pass(r, b);
  // Stored before the tests because the Pass step cuts at tgc_pt. cut_pt still holds the point of
  // the previous cuts, so the distance below tells how far the relaxation has moved since then.
  for (int j = 0; j < nA; ++j) r.tgc_pt[j] = b.cm_x[j];
  double avg = 0.0, width = 0.0;
  gop_vec_distance(r.tgc_pt.data(), r.cut_pt.data(), nA, &avg, &width);
  const double floor = c->floorval[0];
  const double imp = rd(r, floor, b.tgc_prev_floor);
  const double lub = rd(r, r.glob_objval, floor);
  // For other box types 1e30 keeps the closed-gap test below from succeeding, so a small lub alone
  // does not stop the passes.
  const double lsb = c->boxpttyp[0] == 4 ? rd(r, c->objval[0], floor) : 1e30;
  gop_trace(r.fp,
            "Dist of tgc_pt and cut_pt: avg_dis=%e max_width=%e imp_obj_gap=%e lub_gap=%e lsb_gap=%e epsw=%e "
            "flg_rebuild=%d eps=%e epsn=%e cm_mip=%d tgc_iter=%d bestpt_in_currbx=%d\n",
            avg, width, imp, lub, lsb, r.epsw, b.flg_rebuild, r.eps, r.epsn, b.cm_mip, b.tgc_iter, b.bestpt_in_currbx);
  // No pass when the point has hardly moved, as new cuts would nearly repeat the last ones, when
  // the relaxation was already rebuilt, or when the floor has met both the incumbent and the box's
  // own objective value.
  if (width <= r.epsw || b.flg_rebuild || (std::fabs(lub) <= r.eps && std::fabs(lsb) <= r.epsn)) return no_pass(r, b);
  const bool nearIncumbent = b.bestpt_in_currbx && lub <= r.epsw && imp >= 0.1 * r.eps;
  bool pass = false;
  if (b.cm_mip) {
    // A solve with integers costs more, so it must have gained at least 0.01. The negated test
    // also stops on a NaN.
    if (!(imp >= 0.01)) return (r.corelevel & 2) ? Step::SizeTest : Step::Measure;
    pass = true;
  } else {
    // At count 1 a floor that has not moved still gets a pass. Otherwise the last solve must have
    // gained epsw, or a tenth of eps when the incumbent lies in this box and its gap is small.
    pass = (b.tgc_iter == 1 && imp <= r.eps) || imp >= r.epsw || nearIncumbent;
    if (!pass) return (r.corelevel & 2) ? Step::SizeTest : Step::End;
  }
  gop_trace(r.fp, "Reopt with adding cuts: tgc_iter=%d\n", b.tgc_iter);
  // The limit rises together with the count, so a box near the incumbent is not stopped by it
  // until the limit is 100. From 99 and 99, one pass gives 100 and 100, the next gives count 101
  // and the passes end.
  if (nearIncumbent && b.tmx_tgc_iter < 100) {
    b.tmx_tgc_iter += 1;
    gop_trace(r.fp, "Small gap and adjust tmx_tgc_iter to %d\n", b.tmx_tgc_iter);
  }
  return Step::Pass;
}

// Without an incumbent every relaxation counts as small. Otherwise either size class is enough:
// 250 columns, 800 rows and 60 integers fit the second, while 250 columns and 1200 rows fit
// neither.
bool small_relaxation(const GopRun &r) {
  KXmodel C = r.Cmodel;
  if (!r.om_feas) return true;
  const int n = C->nVars, m = C->nCons, k = gop_count_integers(C);
  return (n <= 200 && m <= 200 && k <= 50) || (n <= 300 && m <= 1000 && k <= 100);
}

Step int_decision(const GopRun &r, const BoxIter &b, bool small) {
  if (b.flg_rebuild) return measure_rule(b);
  if (!b.flg_mip_first || b.cm_mip) return r.has_discont_op ? Step::RebuildTest : measure_rule(b);
  const bool worth = (!b.flg_impvd_lbnd && small) || r.has_discont_op || b.flg_apply_impbnd;
  // The columns of the relaxation may be loaded as continuous while its instruction list still
  // knows the integers, so both counts are added. Counting one twice does no harm, since only a
  // sum above zero matters.
  if (worth && b.flg_int_resolve && gop_count_integers(r.Cmodel) + (r.Cmodel->pInstructList &&
      r.Cmodel->pInstructList->pVars ? r.Cmodel->pInstructList->pVars->nIntCount : 0) > 0 &&
      b.tmx_tgc_iter >= b.tgc_iter && !(r.flg_entry_model && !r.om_feas))
    return Step::IntResolve;
  return Step::End;
}

Step rebuild_test(const GopRun &r, const BoxLoop &L, const BoxIter &b) {
  if (!b.cm_mip) return Step::End;
  // A rebuild waits until the integer re-solve is used up, and is made only when the floor has
  // gained no more than eps since box_floor0.
  if (b.flg_int_resolve || rd(r, r.curr_box->floorval[0], b.box_floor0) > r.eps || r.niter < 2 ||
      (L.flg_lgfnc_speedy && b.flg_logfnc))
    return b.flg_conv_sol ? Step::Measure : Step::End;
  return Step::Rebuild;
}

// The pass limit of the relaxation's objective variable: the floor less a margin.
int bound_objvar(GopRun &r) {
  KXmodel C = r.Cmodel;
  const int j = r.obj_var;
  if (j < 0 || j >= C->nVars) return 0;
  const double floor = r.curr_box->floorval[0];
  if (floor <= -1e30) return 0;
  // The margin is relative for large floors and at least epsn. With epsn 1e-6, a floor of 200
  // gives 199.9998, or -199.9998 as an upper bound when objsense is -1.
  const double v = r.objsense * (floor - r.epsn * std::max(1.0, std::fabs(floor)));
  NlpVarData *cv = C->pInstructList ? C->pInstructList->pVars : nullptr;
  GopSolveScope scope(C);
  if (r.objsense > 0) {
    // The existing bound is kept when it is tighter. The new one goes into both the instruction
    // list's bounds and the model's, so that the two agree.
    const double lo = std::max(v, C->padL[j]);
    if (cv && j < cv->nCount) cv->padLower[j] = lo;
    return KXmodifyLowerBounds(C, 1, &j, &lo);
  }
  const double up = std::min(v, C->padU[j]);
  if (cv && j < cv->nCount) cv->padUpper[j] = up;
  return KXmodifyUpperBounds(C, 1, &j, &up);
}

// The first result other than Go ends the chain and is handed to the caller. From setup the
// relaxation is built anew; otherwise the current one is solved with its changes.
BoxFlow solve_again(GopRun &r, BoxLoop &L, BoxIter &b, bool fromSetup) {
  BoxFlow f = fromSetup ? gop_relax_setup(r, L, b) : gop_relax_per_solve(r, L, b);
  if (f == BoxFlow::Go) f = gop_relax_solve(r, L, b);
  if (f == BoxFlow::Go) f = gop_box_bound(r, L, b);
  return f;
}

void measure(GopRun &r, BoxIter &b) {
  KXmodel O = r.Omodel, C = r.Cmodel;
  if (b.cm_x.empty()) return;
  double avg = 0.0, maxInf = 0.0, subObj = 0.0;
  int maxRow = -1;
  if (r.has_logical_op) {
    gop_point_row_violation(O, r.obj_var, r.obj_con, b.cm_x.data(), &avg, &maxInf, &maxRow, &subObj);
    gop_trace(r.fp, "Measure before adjust sol: avg_inf=%e max_infeas=%e max_ndx=%d\n", avg, maxInf, maxRow);
    // The adjustment changes cm_x in place, so later users of the point see the adjusted values.
    if (maxInf > 0.001) {
      (void)gop_adjust_logical_sol(O, r.Amodel, b.cm_x.data());
      if (r.fp) {
        gop_point_row_violation(O, r.obj_var, r.obj_con, b.cm_x.data(), &avg, &maxInf, &maxRow, &subObj);
        gop_trace(r.fp, "Measure after adjust sol: avg_inf=%e max_infeas=%e max_ndx=%d\n", avg, maxInf, maxRow);
      }
    }
  }
  double inttol = 0.0, relinttol = 0.0;
  (void)KXgetModelDouParameter(C, KX_DPARAM_MIP_INTTOL, &inttol);
  (void)KXgetModelDouParameter(C, KX_DPARAM_MIP_RELINTTOL, &relinttol);
  if (b.cm_mip && inttol > r.flttol && relinttol > r.flttol) {
    double intInf = 0.0;
    int col = -1;
    // Measured again because the adjustment may have moved the point, and without logical
    // operators it has not been measured yet.
    gop_point_row_violation(O, r.obj_var, r.obj_con, b.cm_x.data(), &avg, &maxInf, &maxRow, &subObj);
    gop_point_int_violation(C, b.cm_x.data(), &intInf, &col);
    gop_trace(r.fp, "Measure for sharpen step: max_infeas=%e int_infeas=%e\n", maxInf, intInf);
    b.flg_sharp_conv = maxInf <= r.flttol && intInf <= r.flttol;
  }
}

}  // namespace

// The loop ends because each working step uses up what led to it: a pass raises tgc_iter, a
// re-solve clears flg_int_resolve and a rebuild sets flg_rebuild.
BoxFlow gop_tgcut_refine(GopRun &r, BoxLoop &L, BoxIter &b) {
  if (!b.relaxed || !r.Cmodel) return BoxFlow::Go;
  const bool check = r.opt_model_mode == 2;
  Step step = Step::End;
  if (!check) {
    step = tangent_decision(r, b);
  } else if (b.flg_conv_sol && (r.curr_box->floorval[0] > -1e30 || b.flg_logfnc)) {
    step = !(r.corelevel & 2) ? measure_rule(b) : (r.corelevel & 0x10) ? Step::IntDecision : Step::RebuildEntry;
  } else if (!b.flg_conv_sol) {
    step = (r.corelevel & 2) ? Step::RebuildEntry : Step::End;
  }
  bool small = false;
  for (;;) {
    switch (step) {
      case Step::End:
        return BoxFlow::Go;
      case Step::Measure:
        measure(r, b);
        return BoxFlow::Go;
      case Step::SizeTest:
        small = small_relaxation(r);
        step = (r.corelevel & 0x10) && b.flg_conv_sol ? Step::IntDecision : Step::RebuildEntry;
        break;
      case Step::IntDecision:
        // In check mode SizeTest is never visited, so the size does not count as a reason for a
        // re-solve.
        step = int_decision(r, b, check ? false : small);
        break;
      case Step::RebuildEntry:
        if (r.has_discont_op && !b.flg_rebuild) step = Step::RebuildTest;
        else step = b.cm_mip && b.flg_conv_sol ? Step::Measure : Step::End;
        break;
      case Step::RebuildTest:
        step = rebuild_test(r, L, b);
        break;
      case Step::Pass: {
        if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
        const double floor = r.curr_box->floorval[0];
        // Saved before the solve, so that the next decision measures the gain of this pass alone.
        b.tgc_prev_floor = floor;
        b.tgc_iter += 1;
        const int deg = b.tgc_iter == 2 && rd(r, floor, b.box_floor0) <= r.eps ? 1 : 0;
        gop_trace(r.fp, "call add_recur_tgcuts, add_deg = %d\n", deg);
        if (const int rc = add_recur_tgcuts(r.Cmodel, r.Amodel, r.tgc_pt.data(), r.cut_pt.data(), deg))
          return gop_box_fail(r, rc);
        if (const int rc = bound_objvar(r)) return gop_box_fail(r, rc);
        gop_trace(r.fp, "Add convex cuts on model: tgc_iter=%d nvars=%d ncons=%d\n", b.tgc_iter, r.Cmodel->nVars,
                  r.Cmodel->nCons);
        // Only now, as add_recur_tgcuts takes both the new point and the previous one.
        r.cut_pt = r.tgc_pt;
        const BoxFlow f = solve_again(r, L, b, false);
        if (f != BoxFlow::Go) return f;
        step = tangent_decision(r, b);
        break;
      }
      case Step::IntResolve: {
        KXmodel C = r.Cmodel;
        KXfreeSolverMemory(C);
        KXfreeSolutionMemory(C);
        const NlpVarData *cv = C->pInstructList ? C->pInstructList->pVars : nullptr;
        // The types are restored only when the list covers every column of the relaxation.
        if (cv && cv->pachType && cv->nCount >= C->nVars && C->nVars > 0) {
          GopSolveScope scope(C);
          if (const int rc = KXloadVarType(C, cv->pachType)) return gop_box_fail(r, rc);
        }
        b.cm_mip = 1;
        b.flg_int_resolve = 0;
        gop_trace(r.fp, "Improving LBN iter=%d lb=%e tm=%8.2f) ...\n", r.niter, r.curr_box->floorval[0],
                  tim_clock_seconds() - tim_to_seconds(r.start_clock));
        b.tgc_prev_floor = r.curr_box->floorval[0];
        const BoxFlow f = solve_again(r, L, b, false);
        if (f != BoxFlow::Go) return f;
        step = check ? Step::IntDecision : tangent_decision(r, b);
        break;
      }
      case Step::Rebuild: {
        // All three flags are set before the solve, so the decisions after it cannot choose a
        // second re-solve or rebuild.
        b.flg_int_resolve = 0;
        b.flg_rebuild = 1;
        b.cm_mip = 1;
        gop_trace(r.fp, "Rebuild Cm Model\n");
        const BoxFlow f = solve_again(r, L, b, true);
        if (f != BoxFlow::Go) return f;
        step = check ? Step::IntDecision : tangent_decision(r, b);
        break;
      }
    }
  }
}
