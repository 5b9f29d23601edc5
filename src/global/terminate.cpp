// The end of every run: final bound, gap and status, the result and statistics in the
// input model's records, the parameters the run changed put back, the bounds of the
// region not excluded left in the saved-bound arrays, and everything the run made freed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "global/progress.h"
#include "global/run_state.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/nlp_eval.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/mem.h"

namespace {

// An incumbent at 1e29 or more in size, in the improving direction, is the column
// infinity scaled by a coefficient (min -0.5 x^2 over a free x stops at -0.5e30, where
// bound arithmetic took the bound 1e30 as a number): the objective has no finite
// optimum, as a floor that deep is never taken as bounded either.
void infinite_incumbent(GopRun &r) {
  if (r.opt_model_mode != 1 || !r.om_feas || r.glob_objval > -1e29) return;
  r.glob_status = KX_STATUS_UNBOUNDED;
  r.glob_optimality = 0;
}

// The value of the input model's objective at y (in the run's minimising sense), when y
// meets every row of its instruction list within tol.
bool feasible_value(KXmodel I, int objsense, const double *y, double tol, double *value) {
  const InstructionList *il = I->pInstructList;
  if (!il || !il->pRows) return false;
  const CodeBlock *rows = il->pRows;
  double v = 0.0;
  for (int i = 0; i < rows->nFuncs; ++i) {
    if (KXexecuteInstruct(I, 1, 1, i, 0, 0, 0, y, nullptr, nullptr, &v, nullptr, nullptr, nullptr) ||
        !std::isfinite(v))
      return false;
    const char t = rows->pachType[i];
    if ((t == 'E' && std::fabs(v) > tol) || (t == 'G' && v < -tol) || (t == 'L' && v > tol)) return false;
  }
  if (KXexecuteInstruct(I, 1, 0, 0, 0, 0, 0, y, nullptr, nullptr, &v, nullptr, nullptr, nullptr) ||
      !std::isfinite(v))
    return false;
  *value = objsense * v;
  return true;
}

// The bound limit cuts the infinite bounds of nonlinear columns to +-BNDLIM, and the
// search then finds the optimum of the cut model; propagation over the column infinity
// (1e30) can leave such cuts too.  When the incumbent lies on or beyond the limit in
// columns that the run received with wider bounds, and the caller's model has a better
// feasible point ten times farther out along them, the run has proven neither the
// point's optimality nor any bound.  When further tenfold steps along the same columns
// keep the points feasible and the objective falling until it reaches 1e29 in size,
// the objective has no finite optimum by the rule of infinite_incumbent: the run ends
// unbounded.
void bound_limit_incumbent(GopRun &r) {
  r.on_bound_limit = false;
  KXmodel I = r.Imodel;
  if (r.opt_model_mode != 1 || !r.om_feas || r.bndlim_mode == 0 || r.glob_status == KX_STATUS_UNBOUNDED ||
      !I || !I->pInstructList || !I->pInstructList->pVars)
    return;
  const double *lo = gop_entry_lower(r), *up = gop_entry_upper(r);
  if (!lo || !up) return;
  const double L = r.bndlim;
  const int n = std::min({I->pInstructList->pVars->nCount, static_cast<int>(r.x.size()), r.entry_box->nvars});
  std::vector<double> y(r.x.begin(), r.x.begin() + n);
  // Column j ten times farther out, within the caller's bounds.
  auto tenfold = [&](int j) { return y[j] > 0.0 ? std::min(up[j], 10.0 * y[j]) : std::max(lo[j], 10.0 * y[j]); };
  bool cut = false;
  std::vector<char> along(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    const double v = y[j];
    if (std::fabs(v) < L * (1.0 - 1e-9) || (v > 0.0 ? up[j] <= v : lo[j] >= v)) continue;
    y[j] = tenfold(j);
    along[static_cast<size_t>(j)] = 1;
    cut = true;
  }
  if (!cut) return;
  const double tol = I->pNlpOptions ? I->pNlpOptions->dFeasTol : 1e-6;
  double v = 0.0;
  if (!feasible_value(I, r.objsense, y.data(), tol, &v) || v >= r.glob_objval - 1e-6 * (1.0 + std::fabs(r.glob_objval)))
    return;
  r.on_bound_limit = true;
  for (;;) {
    if (v <= -1e29) {
      r.on_bound_limit = false;
      r.glob_status = KX_STATUS_UNBOUNDED;
      r.glob_optimality = 0;
      return;
    }
    bool moved = false;
    for (int j = 0; j < n; ++j) {
      if (!along[static_cast<size_t>(j)]) continue;
      const double t = tenfold(j);
      if (std::fabs(t) >= 1e30 || t == y[j]) continue;
      y[j] = t;
      moved = true;
    }
    double w = 0.0;
    if (!moved || !feasible_value(I, r.objsense, y.data(), tol, &w) || !(w < v)) return;
    v = w;
  }
}

void final_bound(GopRun &r, int nsol) {
  // An objective found unbounded has no lower bound, whatever point the run holds.
  if (r.glob_status == KX_STATUS_UNBOUNDED || r.on_bound_limit) {
    r.glob_floorval = -1e30;
    if (r.om_feas) r.opt_gap = 1e30;
    return;
  }
  if (nsol == 0) {
    if (r.clinearity && r.om_feas && r.errorcode == 0 && !r.time_expired && !r.iter_expired &&
        !r.branch_expired)
      r.glob_floorval = r.glob_objval;
  } else if (r.errorcode == 0 && r.opt_model_mode != 0) {
    double f = -1e30;
    for (int i = 0; i < nsol && i <= r.sol_pool->box_ndx; ++i) f = std::max(f, r.sol_pool->floorval[i]);
    // A box closed with the incumbent may carry a floor a tolerance above it; the
    // incumbent is a point of the box, so the bound cannot pass it.
    if (r.om_feas) f = std::min(f, r.glob_objval);
    r.glob_floorval = f;
  }
  if (r.opt_model_mode == 0) {
    if (nsol > 0 && r.errorcode == 0) {
      r.glob_floorval = 0.0;
      if (r.box_pool && r.box_pool->box_ndx >= 0) {
        double f = 1e30;
        for (int i = 0; i < nsol && i <= r.sol_pool->box_ndx; ++i) f = std::min(f, r.sol_pool->floorval[i]);
        r.glob_floorval = f;
      }
    }
    if (r.glob_floorval > r.eps) {
      r.n_incumbent_sol = 0;
      r.glob_floorval = 1e30;
      r.om_feas = 0;
      return;
    }
  }
  if (r.om_feas)
    r.opt_gap = r.glob_status == KX_STATUS_UNBOUNDED
                    ? 1e30
                    : std::min(r.opt_gap, gop_reldiff(r.optchkmd, r.glob_objval, r.glob_floorval, r.flttol));
}

void restore_input(GopRun &r) {
  KXmodel I = r.Imodel;
  GopOptions *o = I->pGopOptions;
  if (r.saved_nlp_solver >= 0) {
    (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_SOLVER, r.saved_nlp_solver);
    r.saved_nlp_solver = -1;
  }
  if (r.saved_nlp_params) {
    (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_AUTODERIV, r.saved_autoderiv);
    if (r.flg_entry_model) {
      (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_USE_KAVOR_CRASH, r.saved_crash);
      o->dDeltaTol = r.saved_deltatol;
    }
    r.saved_nlp_params = false;
  }
  if (r.saved_time) {
    (void)KXsetModelDouParameter(I, KX_DPARAM_SOLVER_TIMLMT, r.saved_timelimit);
    r.saved_time = false;
  }
  if (r.algreform_changed) o->nAlgReformMd = r.saved_algreform;
  r.algreform_changed = 0;
  if (r.saved_run_params) {
    (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_LINEARZ, r.saved_linearz);
    if (r.relinttol_changed) (void)KXsetModelDouParameter(I, KX_DPARAM_MIP_RELINTTOL, r.saved_relinttol);
    r.saved_run_params = false;
  }
}

// A run that an error or a limit ended keeps the status last stored in its record, but
// a nested run of the box search on a derived model borrows that record and leaves its
// own final status there: the verdict on the re-optimisation box it searched (3 when
// that box holds no point, 1 for the optimum in it).  A run that holds no point of its
// own has proven neither of them for the model.
void unproven_verdict(const GopRun &r, GopSolution *g) {
  if (r.om_feas || r.n_incumbent_sol > 0) return;
  if (g->nGopStatus == KX_STATUS_INFEASIBLE || g->nGopStatus == KX_STATUS_OPTIMAL)
    g->nGopStatus = KX_STATUS_UNKNOWN;
}

void decide_status(GopRun &r, int nsol) {
  KXmodel I = r.Imodel;
  if (r.Cmodel) {
    int lin = 1;
    (void)KXgetModelIntParameter(r.Cmodel, KX_IPARAM_NLP_LINEARITY, &lin);
    r.clinearity *= lin;
  }
  const bool limit = r.time_expired || r.iter_expired || r.branch_expired;
  // A run that an error or a stop request ended has proven nothing, and neither has one
  // whose final bound stays farther below the incumbent than the gap tolerance.
  const double opttol = I->pGopOptions ? I->pGopOptions->dOptTol : 1e-6;
  const bool gapOpen = r.opt_model_mode == 1 && r.om_feas && r.glob_status != KX_STATUS_UNBOUNDED &&
                       gop_reldiff(r.optchkmd, r.glob_objval, r.glob_floorval, r.flttol) > opttol;
  // An optimisation run that emptied the box pool with an incumbent has excluded every
  // box from holding a better point, also when none of them was closed with the
  // incumbent in it (an integer coordinate of the incumbent a rounding error outside the
  // boxes keeps it out of all of them): its final bound is the incumbent's value, and the
  // point is proven optimal.
  const bool searched = nsol > 0 || r.opt_model_mode == 1;
  if (searched && r.clinearity && r.om_feas && r.flg_gopbandb_fin && r.glob_status != KX_STATUS_UNBOUNDED) {
    if (!limit && r.errorcode == 0 && !gapOpen) r.glob_optimality = 1;
    else if (r.branch_expired || gapOpen) r.glob_optimality = 0;
  }
  if (r.on_bound_limit) r.glob_optimality = 0;
  GopSolution *g = I->pGopSolution;
  if (!g) return;
  g->dFirstTime = r.first_time;
  g->dBestTime = r.best_time;
  bool unchangedByLimit = false;
  if (r.glob_optimality) {
    g->nGopStatus = KX_STATUS_OPTIMAL;
  } else if (r.on_bound_limit) {
    // A point of the model, and nothing more is known.
    g->nGopStatus = KX_STATUS_FEASIBLE;
  } else if (gapOpen && g->nGopStatus == KX_STATUS_OPTIMAL) {
    // The incumbent is a local optimum that the bound does not prove global.
    g->nGopStatus = KX_STATUS_LOCAL_OPTIMAL;
  } else if (r.flg_gopbandb_fin == 0 && r.errorcode) {
    unchangedByLimit = true;
    unproven_verdict(r, g);
  } else if (r.glob_status == KX_STATUS_BOUNDED) {
    g->nGopStatus = KX_STATUS_BOUNDED;
  } else if (r.glob_status == KX_STATUS_UNBOUNDED) {
    g->nGopStatus = KX_STATUS_UNBOUNDED;
  } else if (nsol > 0 || r.clinearity == 0) {
  } else if (r.errorcode || limit) {
    unchangedByLimit = true;
    unproven_verdict(r, g);
  } else if (r.glob_status == 1 || r.glob_status == 5 || r.glob_status == 8) {
    // A local point without a proof keeps its own status: a local optimum or a
    // feasible point, never a global optimum.
    g->nGopStatus = r.glob_status == 1 ? KX_STATUS_LOCAL_OPTIMAL : r.glob_status;
  } else {
    g->nGopStatus = KX_STATUS_INFEASIBLE;
  }
  if (!unchangedByLimit && r.errorcode == 0 && r.clinearity == 0)
    r.errorcode = KXERR_UNSUPPORTED_FUNCTION_FOR_GLOBAL_SOLVER;
}

void store_stats(GopRun &r, int nsolFound, int nsolTotal) {
  KXmodel I = r.Imodel;
  GopSolution *g = I->pGopSolution;
  if (!g) return;
  const int elapsed = gop_elapsed(r);
  g->nsol_total = nsolTotal;
  g->nsol_found = nsolFound;
  g->dBbIter = r.niter;
  g->opt_gap = r.opt_gap;
  g->nMaxDepth = r.box_pool ? r.box_pool->max_depth : 0;
  g->nActiveBoxes = r.box_pool ? r.box_pool->box_ndx + 1 : 0;
  if (r.box_pool) g->nBoxes = r.box_pool->node_count;
  g->nTotTime = elapsed;
  g->dBestBound = r.objsense * r.glob_floorval;
  g->dLpCount = r.LP_count;
  g->dNlpCount = r.NLP_count;
  g->dMipCount = r.MIP_count;
  gop_sums_to_gopsol(r);
  g->nNewSol = r.new_gop_sol_flag;
  const TimeStamp dur = tim_diff(tim_now(), r.start_wall);
  if (LpNlpSolution *s = I->pSolution) {
    s->tsElapsed = dur;
    s->nModelStatus = s->nPrimalStatus = g->nGopStatus;
    s->nBasisStatus = lin_status_has_solution(s->nModelStatus) ? KX_STATUS_LOADED : KX_STATUS_UNLOADED;
  }
  if (MipSolution *m = I->pMipSolution) {
    m->dBestBound = g->dBestBound;
    m->tsTotTime = dur;
    m->nMipStatus = g->nGopStatus;
  }
}

void trace_record(FILE *fp, const GopSolution *g) {
  if (!fp || !g) return;
  gop_trace(fp, "\nGOPstatus=%d\n", g->nGopStatus);
  gop_trace(fp, "gop_iter=%f\n", g->dBbIter);
  gop_trace(fp, "gop_box=%d\n", g->nBoxes);
  gop_trace(fp, "active_boxes=%d\n", g->nActiveBoxes);
  gop_trace(fp, "max_depth=%d\n", g->nMaxDepth);
  gop_trace(fp, "GOPtotaltime=%d\n", g->nTotTime);
  gop_trace(fp, "bestobj  =%12.8f\n", g->dObj);
  gop_trace(fp, "bestbound=%12.8f\n", g->dBestBound);
  gop_trace(fp, "opt_gap=%f\n", g->opt_gap);
  gop_trace(fp, "LP_count=%f\n", g->dLpCount);
  gop_trace(fp, "NLP_count=%f\n", g->dNlpCount);
  gop_trace(fp, "MIP_count=%f\n", g->dMipCount);
  gop_trace(fp, "sim_iter=%f\n", g->dSimIter);
  gop_trace(fp, "ipm_iter=%f\n", g->dBarIter);
  gop_trace(fp, "nlp_iter=%f\n", g->dNlpIter);
  gop_trace(fp, "mip_branch=%f\n", g->dMipBranch);
  gop_trace(fp, "num_lufact_ok=%d\n", g->anRefactor[0]);
  gop_trace(fp, "num_lufact_stb=%d\n", g->anRefactor[1]);
  gop_trace(fp, "num_lufact_tot=%d\n", g->anRefactor[2]);
  gop_trace(fp, "best_iter=%f\n", g->best_iter);
}

// Saved-bound arrays of the input model: the incumbent's box, or the hull of the region
// the run did not exclude.
int leave_bounds(GopRun &r) {
  NlpVarData *v = r.Imodel->pInstructList ? r.Imodel->pInstructList->pVars : nullptr;
  if (!v) return 0;
  mem_free(&v->padLowerCopy);
  mem_free(&v->padUpperCopy);
  const int n = v->nCount;
  auto make = [&]() -> int {
    if (v->padLowerCopy) return 0;
    if (mem_calloc_doubles(&v->padLowerCopy, std::max(n, 1), MEM_HERE) ||
        mem_calloc_doubles(&v->padUpperCopy, std::max(n, 1), MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  };
  int rc = 0;
  if (r.om_feas) {
    if ((rc = make())) return rc;
    if (r.best_box)
      for (int j = 0; j < std::min(n, r.best_box->nvars); ++j) {
        v->padLowerCopy[j] = r.best_box->lower[j];
        v->padUpperCopy[j] = r.best_box->upper[j];
      }
  }
  if (r.flg_gopbandb_fin == 0 && r.curr_box) {
    if ((rc = make())) return rc;
    const int m = std::min(n, r.curr_box->nvars);
    for (int j = 0; j < m; ++j) {
      v->padLowerCopy[j] = r.curr_box->lower[j];
      v->padUpperCopy[j] = r.curr_box->upper[j];
    }
    while (r.box_pool && r.box_pool->box_ndx >= 0) {
      if ((rc = gop_box_pop_lifo(r.box_pool, r.curr_box))) return rc;
      for (int j = 0; j < m; ++j) {
        v->padLowerCopy[j] = std::min(v->padLowerCopy[j], r.curr_box->lower[j]);
        v->padUpperCopy[j] = std::max(v->padUpperCopy[j], r.curr_box->upper[j]);
      }
    }
  }
  return 0;
}

// True when the LP/NLP record already holds the point x with a status that has a
// solution: its duals and reduced costs are then those of x.
bool record_holds_point(const LpNlpSolution *s, const double *x, int n) {
  if (!s || !s->padX || !x || s->nVarsCap < n || !lin_status_has_solution(s->nModelStatus)) return false;
  for (int j = 0; j < n; ++j)
    if (std::fabs(s->padX[j] - x[j]) > 1e-9 * std::max(1.0, std::fabs(x[j]))) return false;
  return true;
}

// Duals, reduced costs and a basis for the final point written into a record that no
// longer held it (a nested stage resets the records after the point was found): the
// linearisation at the point is solved as it is for an incumbent of the box search.
// The solve gives multipliers only; the point, the objective and the run's counters
// stay as they are.  0 or 2001.
int duals_of_point(GopRun &r) {
  KXmodel I = r.Imodel;
  KXmodel R = nullptr;
  int rc = gop_derive(&R, I, 0);
  if (!rc && R->nVars == I->nVars && R->nCons == I->nCons) {
    rc = mdl_init_lp_solution(R);
    rc = rc ? rc : gop_lpsol_prepare(R->pSolution, R->nCons, R->nVars);
    if (!rc) {
      for (int j = 0; j < R->nVars; ++j) R->pSolution->padX[j] = I->pSolution->padX[j];
      double sim = r.sim_iter, ipm = r.ipm_iter, nlp = r.nlp_iter;
      int ok = r.num_lufact_ok, stable = r.num_lufact_stb, total = r.num_lufact_tot;
      rc = gop_linearized_resolve(R, I, gop_entry_lower(r), gop_entry_upper(r), &sim, &ipm, &nlp, &ok, &stable,
                                  &total);
    }
  }
  if (R) KXdeleteModel(&R);
  return rc == KXERR_NOT_ENOUGH_MEMORY ? rc : 0;
}

// True when the input model's LP/NLP record holds the global record's point, with
// the duals of that point.  Asked before the run's statuses go into the record: a
// record that a nested stage reset holds zeros without a solution status, and must
// not pass for one that holds a point at the origin.
bool input_holds_point(const GopRun &r) {
  const KXmodel I = r.Imodel;
  const GopSolution *g = I->pGopSolution;
  return g && g->nXLen >= I->nVars && record_holds_point(I->pSolution, g->padX, I->nVars);
}

int solution_into_input(GopRun &r, bool held) {
  KXmodel I = r.Imodel;
  const GopSolution *g = I->pGopSolution;
  if (!g || (r.opt_model_mode == 0 && !(r.glob_objval < r.eps))) return 0;
  int rc = 0;
  if (r.om_mip) {
    if (!I->pMipSolution && (rc = mdl_init_mip_solution(I))) return rc;
    MipSolution *m = I->pMipSolution;
    for (int j = 0; j < std::min({I->nVars, m->nXLen, g->nXLen}); ++j) m->padX[j] = g->padX[j];
    m->nMipStatus = g->nGopStatus;
    m->dBestBound = g->dBestBound;
    // The objective goes with the point: a record made here would otherwise report 0.
    if (lin_status_has_solution(g->nGopStatus)) m->dMipObj = g->dObj;
  } else {
    if (!I->pSolution && (rc = mdl_init_lp_solution(I))) return rc;
    LpNlpSolution *s = I->pSolution;
    for (int j = 0; j < std::min({I->nVars, s->nVarsCap, g->nXLen}); ++j) s->padX[j] = g->padX[j];
    s->nModelStatus = s->nPrimalStatus = g->nGopStatus;
    if (lin_status_has_solution(g->nGopStatus)) s->dPobj = g->dObj;
    // The record may have been reset by a nested stage after the point was found, and
    // then holds no row values of it: the slacks are those of the point written here.
    if (lin_status_has_solution(g->nGopStatus) && s->padS && s->padX && I->nCons > 0 &&
        s->nConsCap >= I->nCons && s->nVarsCap >= I->nVars && g->nXLen >= I->nVars &&
        (rc = nlp_constraint_values(I, s->padX, s->padS, nullptr, 0, 0)))
      return rc;
    if (r.flg_entry_model && !held && lin_status_has_solution(g->nGopStatus) && g->nXLen >= I->nVars &&
        s->nVarsCap >= I->nVars)
      rc = duals_of_point(r);
  }
  return rc;
}

}  // namespace

int gop_terminate(GopRun &r) {
  KXmodel I = r.Imodel;
  const int nsolFound = r.n_incumbent_sol;
  const bool held = input_holds_point(r);
  int rc = 0;
  if (r.n_incumbent_sol > 0 && r.sol_pool)
    rc = gop_solpool_filter(r.sol_pool, &r.n_incumbent_sol, r.glob_objval, r.optchkmd, r.eps,
                            I->pGopOptions->sol_dist_tol, r.flttol);
  if (!rc) {
    infinite_incumbent(r);
    bound_limit_incumbent(r);
    final_bound(r, r.n_incumbent_sol);
    if (r.gop_print_flags & 2) {
      char text[256], marks[64];
      gop_print_progress(r.logModel, r.curr_box, r.niter, r.sim_iter + r.ipm_iter + r.nlp_iter, r.niter,
                         r.gop_print_flags, 40, 0, GOP_PROGRESS_FINAL, 0, 0, 0, gop_elapsed(r), text, sizeof text,
                         marks, sizeof marks, r.objsense, r.glob_ceilval, r.glob_floorval);
    }
    gop_trace(r.fp, "\n********************* final solution *********************\n");
    gop_trace(r.fp, "999 No. of iterations in GOP: %d \n", r.niter);
    if (r.box_pool) {
      gop_trace(r.fp, "999 No. of box nodes in GOP: %d \n", r.box_pool->node_count);
      gop_trace(r.fp, "999 No. of tree depth in GOP: %d \n", r.box_pool->max_depth);
    }
    if (r.Omodel) {
      KXfreeSolverMemory(r.Omodel);
      KXfreeSolutionMemory(r.Omodel);
      if (r.orig_box && r.orig_box->box_ndx == 0)
        rc = gop_load_box(r.Omodel, r.orig_box, r.itypes.empty() ? nullptr : r.itypes.data(),
                          r.n_intvar, 1);
      if (!rc && !r.x.empty() && static_cast<int>(r.x.size()) >= r.Omodel->nVars)
        (void)KXloadVarStartPoint(r.Omodel, r.x.data());
    }
    restore_input(r);
    decide_status(r, r.n_incumbent_sol);
    store_stats(r, nsolFound, r.n_incumbent_sol);
    gop_message(r.logModel, r.gop_print_flags, "\n\nTerminating global search ...\n\n");
    if (r.errorcode) gop_message(r.logModel, r.gop_print_flags, "Error Return Code: %d\n\n", r.errorcode);
    if (r.glob_optimality)
      gop_trace(r.fp, "\n\nGLOBAL OPTIMUM is found. Incumbent sol no.: %d\n", r.n_incumbent_sol);
    else
      gop_trace(r.fp, "\n\nCannot reach global.\n");
    gop_trace(r.fp, "\nCPU time used in global optimization: %8.2f sec\n",
              tim_clock_seconds() - tim_to_seconds(r.start_clock));
    trace_record(r.fp, I->pGopSolution);
  }
  if (rc) {
    restore_input(r);
    r.errorcode = rc;
  }
  rc = leave_bounds(r);
  if (!rc) rc = solution_into_input(r, held);
  if (rc && !r.errorcode) r.errorcode = rc;
  (void)tst_result_printout(I, r.fp, r.om_mip);
  store_stats(r, nsolFound, r.n_incumbent_sol);
  // Clean-up.
  r.x.clear();
  for (GopBoxPool **p : {&r.box_pool, &r.curr_box, &r.orig_box, &r.best_box, &r.stpt_box,
                         &r.sol_pool, &r.entry_box}) {
    gop_boxpool_free(*p);
    *p = nullptr;
  }
  for (KXmodel *m : {&r.Omodel, &r.Amodel, &r.Cmodel, &r.Rmodel})
    if (*m) KXdeleteModel(m);
  // Return.
  I->nLastError = r.errorcode;
  const int status = I->pGopSolution ? I->pGopSolution->nGopStatus : KX_STATUS_UNKNOWN;
  if (r.pnStatus) *r.pnStatus = status;
  I->pGopOptions->flg_in_gop = 0;
  if (LpNlpSolution *s = I->pSolution)
    s->nPrimalStatus = lin_status_has_solution(s->nModelStatus) ? s->nModelStatus : KX_STATUS_UNKNOWN;
  gop_trace(r.fp, "\nExiting KXsolveGOP_main: errorcode=%d\n", r.errorcode);
  if (r.pnStatus) gop_trace(r.fp, "\n*Status=%d\n", status);
  if (I->pGopSolution) gop_trace(r.fp, "\nImodel->gopsol->GOPstatus=%d\n", I->pGopSolution->nGopStatus);
  if (I->pSolution) gop_trace(r.fp, "\nImodel->sol->model_status=%d\n", I->pSolution->nModelStatus);
  if (I->pMipSolution) gop_trace(r.fp, "\nImodel->mipsol->MIPstatus=%d\n", I->pMipSolution->nMipStatus);
  if (!r.flg_entry_model) {
    KXmodel root = I->gop_top_model;
    if (root && root != I && root->pGopSolution && I->pGopSolution &&
        root->pGopSolution != I->pGopSolution) {
      root->pGopSolution->dSimIter = r.sim_iter;
      root->pGopSolution->dBarIter = r.ipm_iter;
      root->pGopSolution->dNlpIter = r.nlp_iter;
    }
  }
  if (r.fp) {
    std::fclose(r.fp);
    r.fp = nullptr;
  }
  return r.errorcode;
}
