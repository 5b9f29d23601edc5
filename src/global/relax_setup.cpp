// The convex relaxation of a box: the relaxation model is built from the atomic model
// over the box, classified as an LP, a MIP or an NLP, given its tolerances, limits and
// first tangent cuts, and the box floor is raised by the interval of its objective.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Prepares the relaxation of the current box up to the point where it can be solved.
// gop_relax_setup derives r.Cmodel, decides in b.cm_mip whether it is solved as a MIP, adjusts
// tolerances and adds cuts, then hands over to gop_relax_per_solve, which sets the state of a
// single solve and calls gop_relax_limits last. GopRun holds the models, the incumbent and the
// global bounds; BoxIter holds the flags of this box. Both later steps read b.cm_mip, so it must
// be settled before they run. The BoxFlow result tells the box loop whether to solve, skip the box
// or end.
bool all_logical(KXmodel m) {
  // A model without operators does not count as all logical.
  if (!m || m->nOpCodeCount <= 0 || !m->paiOpCodes) return false;
  for (int k = 0; k < m->nOpCodeCount; ++k)
    if (!lin_is_logical_op(m->paiOpCodes[k])) return false;
  return true;
}

int linearity(KXmodel m) {
  // Zero stands for nonlinear in the callers, so a query that fails without writing v reads as
  // nonlinear.
  int v = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_LINEARITY, &v);
  return v;
}

// The sizes of the input, operation, atomic and relaxation models, as the first box
// iteration reports them.
void reformulation_report(GopRun &r) {
  KXmodel models[4] = {r.Imodel, r.Omodel, r.Amodel, r.Cmodel};
  const char *cell[4] = {"%8d      ", "%8d  ", "%8d     ", "%8d\n"};
  // Each N/A cell is as wide as the number cell of the same column, which keeps the table aligned
  // when a model is absent.
  const char *na[4] = {"     N/A      ", "     N/A  ", "     N/A     ", "     N/A\n"};
  gop_message(r.logModel, r.gop_print_flags, "\nStarting reformulation ...\n");
  gop_message(r.logModel, r.gop_print_flags,
              "\nModel                    Input     Operation    Atomic       Convex                            \n");
  const char *labels[4] = {"Number of variables  :", "Number of constraints:", "integer variables    :",
                           "nonlinear variables  :"};
  for (int row = 0; row < 4; ++row) {
    std::string line = labels[row];
    for (int k = 0; k < 4; ++k) {
      KXmodel m = models[k];
      const NlpVarData *v = m && m->pInstructList ? m->pInstructList->pVars : nullptr;
      const CodeBlock *rows = m && m->pInstructList ? m->pInstructList->pRows : nullptr;
      char buf[64];
      if (!m || !v) {
        std::snprintf(buf, sizeof buf, "%s", na[k]);
      } else {
        int value = 0;
        if (row == 0) value = v->nCount;
        else if (row == 1) value = rows ? rows->nFuncs : 0;
        else if (row == 2) value = v->nIntCount;
        else value = linearity(m) == 1 ? 0 : m->nNLPVars;
        std::snprintf(buf, sizeof buf, cell[k], value);
      }
      line += buf;
    }
    gop_message(r.logModel, r.gop_print_flags, "%s", line.c_str());
  }
  for (int k = 0; k < 4; ++k) {
    KXmodel m = models[k];
    const NlpVarData *v = m && m->pInstructList ? m->pInstructList->pVars : nullptr;
    if (!v) continue;
    static const char *names[4] = {"Input model", "Operation model", "Atomic model", "Relaxed model"};
    const int rows = m->pInstructList->pRows ? m->pInstructList->pRows->nFuncs : 0;
    if (linearity(m) != 0)
      gop_trace(r.fp, "%s for GOP is LINEAR with nvars=%d ncons=%d INT_vars=%d\n", names[k], v->nCount, rows,
                v->nIntCount);
    else
      gop_trace(r.fp, "%s for GOP is NONLINEAR with nvars=%d ncons=%d INT_vars=%d NL_vars=%d\n", names[k],
                v->nCount, rows, v->nIntCount, m->nNLPVars);
  }
}

}  // namespace

// The limits of one relaxation solve: the relaxation's own caps of 60 seconds and 1000
// iterations within what remains of the run.
int gop_relax_limits(GopRun &r, BoxIter &b) {
  KXmodel C = r.Cmodel;
  const int tp = b.cm_mip ? KX_DPARAM_MIP_TIMLIM : KX_DPARAM_SOLVER_TIMLMT;
  // time_left is the budget of the whole run, and a negative value means no limit. With 100
  // seconds and 70 elapsed, 30 remain and the cap of 60 has no effect; with 20 elapsed, 80 remain
  // and bit 1 of lim_mode cuts them to 60.
  if (r.time_left >= 0) {
    const int elapsed = gop_elapsed(r);
    if (elapsed >= r.time_left) {
      r.time_expired = 1;
      return KXERR_TIME_LIMIT_REACHED;
    }
    double t = r.time_left - elapsed;
    if (r.lim_mode & 1) t = std::min(t, 60.0);
    (void)KXsetModelDouParameter(C, tp, t);
  } else if (r.lim_mode & 1) {
    (void)KXsetModelDouParameter(C, tp, 60.0);
  }
  // Replaces the larger LP iteration limit that gop_relax_per_solve sets shortly before this call.
  if (r.lim_mode & 2)
    (void)KXsetModelDouParameter(C, b.cm_mip ? KX_DPARAM_MIP_ITRLIM : KX_DPARAM_LP_ITRLMT, 1000.0);
  return 0;
}

// Returns Go with b.relaxed still false when no relaxation is wanted, and NextBox when deriving it
// fails numerically. Otherwise the result is that of gop_box_fail or gop_relax_per_solve.
BoxFlow gop_relax_setup(GopRun &r, BoxLoop &L, BoxIter &b) {
  KXmodel I = r.Imodel, O = r.Omodel, A = r.Amodel;
  GopBox *c = r.curr_box;
  b.relax_state = 0;
  b.relaxed = false;
  if (r.Cmodel) {
    KXfreeSolverMemory(r.Cmodel);
    KXfreeSolutionMemory(r.Cmodel);
  }
  // An existing relaxation is kept when the gap of this box is already closed; without bit 2 of
  // corelevel none is built.
  if (!(r.corelevel & 2) || (r.Cmodel && b.flg_gap_closed)) return BoxFlow::Go;
  gop_trace(r.fp, "Begin convex relax\n");
  if (r.Cmodel) KXdeleteModel(&r.Cmodel);
  const int subA = A->pGopOptions->nSuboutMode, subO = O->pGopOptions->nSuboutMode;
  // L.flg_lgfnc_speedy still holds the value of an earlier pass here, since it is only set again
  // further down.
  const bool loose = r.flg_entry_model && !L.flg_lgfnc_speedy && (!r.om_feas || b.flg_repeat_box);
  if (loose) {
    A->pGopOptions->nSuboutMode = O->pGopOptions->nSuboutMode = 0;
    gop_trace(r.fp, "Skip Sub Out due to no sol yet or repeat box.\n");
  }
  int rc = 0;
  // A rebuild starts from the operation model instead of the atomic one, and the objective cuts
  // and first tangent cuts below are then left out.
  if (b.flg_rebuild) {
    O->pGopOptions->nSuboutMode = 0;
    rc = gop_derive(&r.Cmodel, O, 2);
  } else {
    rc = gop_derive(&r.Cmodel, A, 2);
  }
  // Restored before rc is examined, so the error exits also leave both models with their own
  // setting.
  A->pGopOptions->nSuboutMode = subA;
  O->pGopOptions->nSuboutMode = subO;
  // Numerical failure costs only this box: it is marked, the run's error code is cleared and the
  // loop moves on. Other errors go to gop_box_fail.
  if (rc == KXERR_NUMERICAL_INSTABILITY) {
    gop_trace(r.fp, "Line %6d: 888-25 relaxation failed numerically\n", 1321);
    b.mark_error = 6;
    if (b.bestpt_in_currbx) b.mark_check = 17;
    r.errorcode = 0;
    return BoxFlow::NextBox;
  }
  if (rc) return gop_box_fail(r, rc);
  KXmodel C = r.Cmodel;
  if (loose) {
    if ((rc = KXsetModelDouParameter(C, KX_DPARAM_SOLVER_FEASTOL, r.epsw))) return gop_box_fail(r, rc);
    gop_trace(r.fp, "Relax feas to %e due to no sol yet or repeat box.\n", r.epsw);
  }
  double itr = -1.0;
  (void)KXgetModelDouParameter(I, KX_DPARAM_LP_ITRLMT, &itr);
  if (itr > -1)
    (void)KXsetModelDouParameter(C, KX_DPARAM_LP_ITRLMT, std::max(0.0, itr - r.sim_iter - r.ipm_iter - r.nlp_iter));
  if (r.time_left >= 0) {
    const int elapsed = gop_elapsed(r);
    if (elapsed >= r.time_left) {
      r.time_expired = 1;
      return gop_box_fail(r, KXERR_TIME_LIMIT_REACHED);
    }
    double own = -1.0;
    (void)KXgetModelDouParameter(C, KX_DPARAM_SOLVER_TIMLMT, &own);
    double t = r.time_left - elapsed;
    if (own >= 0) t = std::min(t, own);
    (void)KXsetModelDouParameter(C, KX_DPARAM_SOLVER_TIMLMT, t);
  }
  if (r.niter <= 1) reformulation_report(r);
  r.clinearity = linearity(C);
  // A relaxation that is still nonlinear cannot be used as a bound here and is refused.
  if (r.clinearity == 0) return gop_box_fail(r, KXERR_UNSUPPORTED_FUNCTION_FOR_GLOBAL_SOLVER);
  if (r.opt_model_mode != 0 && !b.flg_rebuild) {
    rc = gop_add_objective_cuts(C, r.objsense, r.glob_ceilval, r.glob_floorval, r.obj_var);
    if (rc) return gop_box_fail(r, rc);
  }
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  b.flg_logfnc = all_logical(C) ? 1 : 0;
  // A cm_mip that is already set is kept. Otherwise a model with integers becomes a MIP only if
  // its operators are all logical, the atomic model is linear, or it has no logical operator and
  // flg_pure_lp_int is set. The last branch only writes a trace; cm_mip stays 0 and
  // gop_relax_per_solve makes the integers continuous.
  if (r.heu_mode == 4) {
    b.cm_mip = 1;
  } else if (!b.cm_mip && r.opt_model_mode > 0 && gop_count_integers(C) > 0) {
    if (b.flg_logfnc || linearity(A) != 0) {
      b.cm_mip = 1;
      gop_trace(r.fp, "Completely linearizable model\n");
    } else if (!r.has_logical_op && b.flg_pure_lp_int) {
      b.cm_mip = 1;
    } else if (r.has_logical_op && (b.flg_pure_lp_int || r.om_feas)) {
      gop_trace(r.fp, "Partly linearizable model with logic functions\n");
    }
  }
  // Comes after the choices above so that mode 2 overrides even heu_mode 4.
  if (r.opt_model_mode == 2) b.cm_mip = 0;
  L.flg_lgfnc_speedy = b.cm_mip == 1 && r.box_pool->box_ndx < 0 && b.flg_logfnc;
  // Tolerances of narrow boxes and of linear atomic models.
  double w = -1e30;
  int wj = -1;
  gop_box_max_relwidth_masked(c, r.nlmarks.data(), &w, &wj);
  gop_trace(r.fp, "curr box NL maxwidth %e at %d\n", w, wj);
  double ft = 0.0;
  // Tolerances are only loosened: with epsw at 1e-6, a tolerance of 1e-7 is raised to 1e-6 and one
  // of 1e-5 stays.
  if (w <= r.maxwid_tol) {
    if (KXgetModelDouParameter(C, KX_DPARAM_SOLVER_FEASTOL, &ft) == 0 && r.epsw > ft)
      (void)KXsetModelDouParameter(C, KX_DPARAM_SOLVER_FEASTOL, r.epsw);
    if (KXgetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, &ft) == 0 && r.epsw > ft)
      (void)KXsetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, r.epsw);
  }
  // For a linear atomic model the same raise applies whatever the width of the box.
  if (linearity(A) != 0)
    for (KXmodel m : {C, O})
      if (KXgetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, &ft) == 0 && ft < r.epsw)
        (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, r.epsw);
  if (r.flg_entry_model && !r.om_feas && !b.cm_mip && !L.flg_lgfnc_speedy) {
    (void)KXsetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, 0);
    gop_trace(r.fp, "Skip LP Presolve due to no solution yet.\n");
  }
  b.flg_int_resolve = 1;
  // First tangent cuts, at the incumbent moved into the box when it lies outside it (the
  // auxiliary coordinates follow from their defining rows), else at the atomic model's
  // point of the propagation.
  if (r.om_feas && !b.bestpt_in_currbx && !r.tgc_pt.empty()) {
    // The smallest of the four sizes keeps the index valid in the box, the incumbent and the
    // tangent point alike.
    const int nI = std::min({I->pInstructList->pVars->nCount, c->nvars, static_cast<int>(r.tgc_pt.size()),
                             static_cast<int>(r.x.size())});
    // In a box side [2, 6] an incumbent coordinate of 3 is kept and one of 9 becomes the midpoint
    // 4. The defined columns are evaluated afterwards because they depend on these values.
    for (int j = 0; j < nI; ++j)
      r.tgc_pt[j] = r.x[j] >= c->lower[j] && r.x[j] <= c->upper[j] ? r.x[j] : 0.5 * (c->lower[j] + c->upper[j]);
    (void)gop_eval_defined_points(A, A->relax_row_base, r.tgc_pt.data());
  }
  if (!b.flg_rebuild && !r.tgc_pt.empty()) {
    gop_trace(r.fp, "call add_recur_tgcuts, add_deg = 0\n");
    // A cut point of matching size is kept from before; otherwise the tangent point serves as
    // both.
    if (r.cut_pt.size() != r.tgc_pt.size()) r.cut_pt = r.tgc_pt;
    if ((rc = add_recur_tgcuts(C, A, r.tgc_pt.data(), r.cut_pt.data(), 0))) return gop_box_fail(r, rc);
  }
  // Taken before gop_relax_per_solve, which may raise floorval[0].
  b.tgc_prev_floor = c->floorval[0];
  return gop_relax_per_solve(r, L, b);
}

// Resets the retry state and sets types, limits, floor and cutoff for one solve of r.Cmodel, which
// must already exist. End is returned when the bound alone answers the run.
BoxFlow gop_relax_per_solve(GopRun &r, BoxLoop &L, BoxIter &b) {
  KXmodel I = r.Imodel, C = r.Cmodel;
  GopBox *c = r.curr_box;
  int rc = 0;
  (void)KXgetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, &b.cm_lp_prelevel);
  b.flg_conv_sol = 0;
  b.box_lp_solver = b.start_lp_solver;
  b.flg_mip_first = b.flg_wide_retry = 1;
  b.flg_lp_retry = 1;
  b.prev_optstat = 0;
  b.n_relax_resolve = 0;
  // Not solved as a MIP, so integrality is dropped. The types are held both in the solver model
  // and in the instruction list, and both are changed to stay in agreement.
  if (gop_count_integers(C) > 0 && !b.cm_mip) {
    std::vector<char> cont(static_cast<size_t>(C->nVars), 'C');
    if (C->nVars > 0 && (rc = KXloadVarType(C, cont.data()))) return gop_box_fail(r, rc);
    if (C->pInstructList && C->pInstructList->pVars) {
      NlpVarData *cv = C->pInstructList->pVars;
      for (int j = 0; j < cv->nCount; ++j) cv->pachType[j] = 'C';
      cv->nIntCount = 0;
    }
  }
  if ((rc = gop_run_snapshot(r))) return gop_box_fail(r, rc);
  if (b.cm_mip) {
    // The branch limit grows with the total integer range, a binary counting 2. Three binaries and
    // an integer in [0, 7] give 13: a small model gets 13, a medium one 130, and a larger one
    // max(3.25, 10) = 10. Very large models are held to 100.
    double sum = 0.0;
    int k = 0;
    for (int j = 0; j < C->nVars; ++j) {
      if (!C->pachVarTypes || C->pachVarTypes[j] == 'C') continue;
      ++k;
      sum += C->pachVarTypes[j] == 'B' ? 2.0 : C->padU[j] - C->padL[j];
    }
    const int n = C->nVars, m = C->nCons;
    double lim = sum;
    if (n <= 200 && m <= 200 && k <= 50) lim = std::max(lim, 10.0);
    else if (n <= 300 && m <= 1000 && k <= 100) lim = std::max(10.0 * lim, 10.0);
    else lim = std::max(0.25 * lim, 10.0);
    if (n >= 3000 && m >= 3000 && k >= 500) lim = std::min(lim, 100.0);
    (void)KXsetModelIntParameter(C, KX_IPARAM_MIP_BRANCH_LIMIT, lim > 1e6 ? 1000000 : static_cast<int>(lim));
    if (L.flg_lgfnc_speedy && b.flg_logfnc) {
      // The relaxation watches the input model's callback and carries the objective cut.
      if (r.box_pool->box_ndx < 0) {
        (void)KXsetCallback(C, gop_submodel_progress, I);
        if (r.fp) (void)KXsetModelLogfunc(C, gop_submodel_log, nullptr);
      }
      if (std::fabs(r.glob_objval) < 1e30 && r.obj_var >= 0 && r.obj_var < C->nVars) {
        // Asks for a real improvement on the incumbent. Values are kept in the minimizing sense:
        // with eps 1e-4, a minimum of 200 gives an upper bound of 199.98, and a maximum of 200,
        // held as -200, gives a lower bound of 200.02.
        const double cut = r.objsense * (r.glob_objval - r.eps * std::max(1.0, std::fabs(r.glob_objval)));
        NlpVarData *cv = C->pInstructList ? C->pInstructList->pVars : nullptr;
        const int j = r.obj_var;
        double lo = C->padL[j], up = C->padU[j];
        // Limited by the opposite bound, so a cut beyond it fixes the column instead of crossing
        // the bounds.
        if (r.objsense > 0) up = std::max(cut, lo);
        else lo = std::min(up, cut);
        const char t = C->pachVarTypes ? C->pachVarTypes[j] : 'C';
        (void)gop_round_int_range(lo, up, &lo, &up, t);
        C->padL[j] = lo;
        C->padU[j] = up;
        // The instruction list has its own bounds, and gop_objective_interval reads those below.
        if (cv && j < cv->nCount) {
          cv->padLower[j] = lo;
          cv->padUpper[j] = up;
        }
        gop_trace(r.fp, "Cut the objective at %12.8f\n", cut);
      }
    }
  } else {
    (void)KXsetModelDouParameter(C, KX_DPARAM_LP_ITRLMT, 1000.0 * std::max({10, C->nCons, C->nVars}));
  }
  // Interval floor of the relaxation's objective.
  gop_trace(r.fp, "Begin global lower opt cm_mip=%d niter=%d\n", b.cm_mip, r.niter);
  if (C->pInstructList && C->pInstructList->pVars) {
    const NlpVarData *cv = C->pInstructList->pVars;
    double lo = 0.0, hi = 0.0;
    if (gop_objective_interval(C, cv->padLower, cv->padUpper, &lo, &hi) == 0) {
      // The floor is in the minimizing sense and only rises. Maximizing over [3, 8] gives -8, and
      // the objective column's upper bound is then lowered to at most 8.
      const double f = r.objsense > 0 ? lo : -hi;
      c->floorval[0] = std::max(c->floorval[0], f);
      if (r.obj_var >= 0 && r.obj_var < c->nvars) {
        if (r.objsense > 0) c->lower[r.obj_var] = std::max(c->lower[r.obj_var], c->floorval[0]);
        else c->upper[r.obj_var] = std::min(c->upper[r.obj_var], -c->floorval[0]);
      }
    }
  }
  // Mode 2 wants only a bound, so a finite floor ends the run without solving the relaxation.
  if (I->pGopOptions->opt_model_mode == 2 && (r.corelevel & 2) && c->floorval[0] > -1e29) {
    r.glob_status = KX_STATUS_BOUNDED;
    r.flg_nonc_sol = 0;
    r.done = true;
    return BoxFlow::End;
  }
  // The ceiling is widened by eps and returned to the model's own sense: a ceiling of 200 with eps
  // 1e-4 gives 200.0001 when minimizing. Without a finite ceiling no cutoff is set.
  const double cut = r.objsense * (r.glob_ceilval + r.eps);
  if (std::fabs(cut) < 1e30) {
    if (b.cm_mip) (void)KXsetModelDouParameter(C, 322, cut);
    else (void)KXsetModelDouParameter(C, KX_DPARAM_SOLVER_CUTOFFVAL, cut);
  }
  if (b.cm_mip) (void)KXsetModelIntParameter(C, KX_IPARAM_MIP_USECUTOFFOBJ, 0);
  // Called last so that the time spent on setup is already deducted; b.relaxed becomes true only
  // once this has succeeded.
  if ((rc = gop_relax_limits(r, b))) return gop_box_fail(r, rc);
  b.relaxed = true;
  return BoxFlow::Go;
}
