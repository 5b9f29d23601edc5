// The start of every run of the box branch and bound: models without nonlinear terms go
// straight to the LP or MIP solver; otherwise the run is marked on the model, the
// parameters are adjusted for it, the trace file is opened and the first messages go
// out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "env/env.h"
#include "env/options/gop_options.h"
#include "env/options/mip_options.h"
#include "global/gop.h"
#include "global/run_state.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "runtime/util.h"

namespace {

// Sets and nSCVars count here as well, so a linear model without a single integer column can still
// go to the MIP solver.
bool has_integers(KXmodel m) {
  return gop_count_integers(m) > 0 || m->nSets > 0 || m->nSCVars > 0;
}

// Solves a model without nonlinear terms by the LP or MIP solver and mirrors the result
// in a fresh global record.
int solve_linear(GopRun &r) {
  // The global time and branch limits are lent to the LP or MIP solver for this solve, and the
  // model's own settings are put back afterwards. The old global record is dropped even if the
  // solver leaves no result, so that stale values do not survive. A failed allocation is returned
  // in place of the solver's code.
  KXmodel m = r.Imodel;
  const GopOptions *o = m->pGopOptions;
  int rc = 0;
  if (has_integers(m)) {
    gop_message(r.logModel, r.gop_print_flags, "\nThe problem is a MILP\n");
    double mipTime = -1;
    int branchLimit = -1;
    (void)KXgetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, &mipTime);
    (void)KXgetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, &branchLimit);
    (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, o->dTimeLimit);
    // The branch limit is stored as a double but needed as an int. Values outside the int range,
    // such as 1e10, and negative ones become -1 instead of overflowing in the cast.
    const double bl = o->dBranchLimit;
    (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT,
                                 bl >= 0 && bl < 2147483647.0 ? static_cast<int>(bl) : -1);
    KXfreeMIPSolutionMemory(m);
    rc = KXsolveMIP(m, r.pnStatus);
    (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, mipTime);
    (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, branchLimit);
    mdl_free_gop_solution(&m->pGopSolution);
    if (m->pMipSolution) {
      const int arc = mdl_alloc_gop_solution(m);
      if (arc) return arc;
      (void)gop_mipsol_to_gopsol(m->pMipSolution, m->pGopSolution, m->nVars);
    }
  } else {
    gop_message(r.logModel, r.gop_print_flags, "\nThe problem is LP\n");
    double limit = -1;
    (void)KXgetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, &limit);
    (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, o->dTimeLimit);
    KXfreeSolutionMemory(m);
    rc = KXoptimize(m, 0, r.pnStatus);
    (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, limit);
    mdl_free_gop_solution(&m->pGopSolution);
    if (m->pSolution) {
      const int arc = mdl_alloc_gop_solution(m);
      if (arc) return arc;
      (void)gop_lpsol_to_gopsol(m->pSolution, m->pGopSolution, m->nVars);
    }
  }
  return rc;
}

void copy_options(GopRun &r) {
  const GopOptions *o = r.Imodel->pGopOptions;
  // The sign is dropped here, so -2 runs as mode 2; gop_root_box looks at the option itself to
  // tell the two apart.
  r.opt_model_mode = std::abs(o->opt_model_mode);
  r.lp_solver_type = o->lp_solver_type;
  r.eps = o->dOptTol;
  r.epsw = o->dWidTol;
  // Looser tolerances are derived from the optimality tolerance and kept below 1: 1e-6 gives epsn
  // = epsl = 1e-5 and epsx = 1e-3, while 0.5 would give 0.999 for all three.
  r.epsn = r.epsl = std::min(10.0 * o->dOptTol, 0.999);
  r.epsx = std::min(1000.0 * o->dOptTol, 0.999);
  r.rep_rat = o->rep_rat;
  r.rep_rat2 = std::min(0.95, 1.4 * o->rep_rat);
  r.flttol = o->dFltTol;
  r.boxtol = o->dBoxTol;
  r.deltatol = o->dDeltaTol;
  r.bndlim = o->dBndLim;
  r.branch_limit = o->dBranchLimit;
  r.optchkmd = o->nOptChkMd;
  r.branchmd = o->nBranchMd;
  r.maxwidmd = o->nMaxWidMd;
  r.prelevel = o->nPreLevel;
  r.corelevel = o->nCoreLevel;
  r.postlevel = o->nPostLevel;
  r.bbsrchmd = o->nBbSrchMd;
  r.decompptmd = o->nDecompPtMd;
  r.algreformmd = o->nAlgReformMd;
  r.relbrndmd = o->nRelBrndMd;
  r.bndlim_mode = o->nBndLimMode;
  r.heu_mode = o->nHeuMode;
  r.subout_mode = o->nSuboutMode;
  r.use_nlpsolve = o->nUseNlpSolve;
  r.lsolbranlim = o->nLsolBranLim;
  r.lim_mode = o->nLimMode;
  r.printlevel = o->nPrintLevel;
}

void decode_bits(GopRun &r, bool nonlinear, bool integers) {
  const int pre = r.prelevel, core = r.corelevel, post = r.postlevel;
  // Bit 8 counts only together with bit 4: 12 gives mode 2, 4 gives mode 1 and 8 alone gives 0.
  r.cons_prop_LP_mode = (pre & 4) && (pre & 8) ? 2 : (pre & 4) ? 1 : 0;
  r.cons_prop_NL_mode = pre & 0x10;
  r.best_bounds = (core & 2) ? (post & 2) : 0;
  r.postlevel4 = post & 4;
  // The next three switches stay at 0 without use_nlpsolve, whatever the level bits say.
  r.pre_search = r.use_nlpsolve ? (pre & 2) : 0;
  r.local_minlp = r.use_nlpsolve ? (pre & 0x20) : 0;
  r.core_local = r.use_nlpsolve ? (core & 4) : 0;
  r.flg_lin_mip = (integers && !nonlinear) ? 1 : 0;
  // The heuristic mode overrides what the bits have just set, so it must come last. Mode 4 also
  // clears bits in r.prelevel itself, because later steps read them again: without 0x20,
  // apply_bound_limit no longer holds integers to 1e6.
  if (r.heu_mode == 0) {
    r.best_bounds = 0;
  } else if (r.heu_mode == 1) {
    r.best_bounds = 1;
    r.postlevel4 = 0;
  } else if (r.heu_mode == 4) {
    r.heu_switch = 1;
    r.reopt_switch = 0;
    r.pre_search = 0;
    r.local_minlp = 0;
    r.prelevel &= ~(2 | 0x20 | 0x80 | 0x100 | 0x200);
    r.best_bounds = 0;
    r.postlevel4 = 0;
    r.flg_lin_mip = 1;
  }
}

// Returns a format whose %s takes the run's sequence number, so that nested runs write to files of
// their own.
const char *trace_name(const GopRun &r) {
  switch (r.opt_model_mode) {
    case 1: return "gopopt_%s.log";
    case 2: return (r.corelevel & 2) ? "gopubn0_%s.log" : "gopubn1_%s.log";
    case 3: return "gopred_%s.log";
    default: return "gopeqn_%s.log";
  }
}

}  // namespace

// Prepares the run and tells the caller in two ways how it went. With *returned true, the return
// value is the final result: the model was linear and has been solved, or the run could not begin.
// With *returned false the return value is 0, and a failure has to be read from r.errorcode and
// r.done.
int gop_run_entry(GopRun &r, bool *returned) {
  KXmodel m = r.Imodel;
  *returned = false;
  if (!m->pGopOptions) {
    *returned = true;
    return KXERR_ILLEGAL_NULL_POINTER;
  }
  GopOptions *o = m->pGopOptions;
  r.logModel = gop_log_model(m);
  copy_options(r);
  // The outermost run.
  r.flg_entry_model = o->flg_in_gop == 0 ? 1 : 0;
  r.gop_print_flags = o->nPrintLevel;
  // Whether this run is the outermost was read from flg_in_gop just above, which has to happen
  // before the run is marked further down.
  if (r.flg_entry_model) {
    m->gop_top_model = m;
    InstructionList *il = m->pInstructList;
    // gop_root_box may intersect its box with these copies. Starting from the present bounds keeps
    // reductions of an earlier solve from cutting the box of this one.
    if (il && il->pVars && il->pVars->padLowerCopy && il->pVars->padUpperCopy)
      for (int j = 0; j < il->pVars->nCount; ++j) {
        il->pVars->padLowerCopy[j] = il->pVars->padLower[j];
        il->pVars->padUpperCopy[j] = il->pVars->padUpper[j];
      }
    gop_reset_run_counters(m);
    // A positive print level gets bit 2 added if it lacks it, so 1 becomes 3 and 4 becomes 6; a
    // level of 0 stays silent.
    if (r.gop_print_flags > 0 && !(r.gop_print_flags & 2)) r.gop_print_flags |= 2;
  }
  // Models without nonlinear terms.
  if (m->nNLPnnz + m->nNLPobj == 0 && m->nQCnnz == 0) {
    *returned = true;
    return solve_linear(r);
  }
  // Lists made here from the model's data are marked as the solve's own: the next call
  // of KXsolveGOP makes them again from the data as the host has edited it since.
  if (!m->pInstructList || !m->nInstructLoaded) {
    const int rc = KXloadData2Inst(m);
    // A failed load that still left a list ends through r.done with 0 returned; without a list the
    // run cannot go on and the call returns at once.
    if (rc) {
      r.errorcode = rc;
      r.done = true;
    } else {
      m->nInstructFromSolve = 1;
    }
    if (!m->pInstructList) {
      *returned = true;
      return KXERR_INSTRUCTION_LIST_NOT_LOADED;
    }
    if (r.done) return 0;
  }
  InstructionList *il = m->pInstructList;
  if (!il->pObjectives || !il->pRows || !il->pVars) {
    *returned = true;
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  }
  // Marking the run.
  o->flg_in_gop = 1;
  // The number is raised before use, so two runs on the same model differ in it. From here on
  // failures leave *returned false.
  r.seq_no = ++o->seq_no;
  // Only the outermost run adds bit 0x20, and only where some reformulation is already asked for.
  // The old value is kept in saved_algreform, with algreform_changed as the sign that it was
  // replaced.
  if (r.flg_entry_model && o->nAlgReformMd && !(o->nAlgReformMd & 0x20)) {
    r.algreform_changed = 1;
    r.saved_algreform = o->nAlgReformMd;
    o->nAlgReformMd |= 0x20;
    r.algreformmd = o->nAlgReformMd;
  }
  // Parameters for the run.
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, &r.saved_linearz);
  r.saved_run_params = true;
  (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1);
  if (m->pMipOptions && m->pEnv && m->pEnv->mipOptions) {
    const double v = m->pMipOptions->dRelIntTol, def = m->pEnv->mipOptions->dRelIntTol;
    // The integrality tolerance is tightened only while it still matches the environment's
    // default; a value chosen for this model stays. With a default of 1e-5 and boxtol = 1e-6 it
    // becomes 1e-6.
    if (std::fabs(gop_reldiff(2, v, def, r.flttol)) <= r.boxtol) {
      r.relinttol_changed = 1;
      r.saved_relinttol = v;
      (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_RELINTTOL, std::min(r.boxtol, v));
    }
  }
  (void)KXgetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, &r.saved_mip_print);
  (void)KXgetModelIntParameter(m, KX_IPARAM_MIP_PREPRINTLEVEL, &r.saved_mip_preprint);
  for (int p : {KX_IPARAM_MIP_PRINTLEVEL, KX_IPARAM_MIP_PREPRINTLEVEL, KX_IPARAM_LP_PRINTLEVEL,
                KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PREHEU_PRINT_LEVEL})
    (void)KXsetModelIntParameter(m, p, 0);
  r.start_clock = tim_clock_now();
  r.start_wall = tim_now();
  r.last_check = r.start_wall;
  // Equation solving: an objective that is zero over the whole box.
  if (r.opt_model_mode != 2) {
    double lo = 0.0, hi = 0.0;
    const int erc = gop_objective_interval(m, il->pVars->padLower, il->pVars->padUpper, &lo, &hi);
    if (erc == 0) {
      r.entry_obj_lo = lo;
      r.entry_obj_hi = hi;
    }
    // An objective whose interval is a point near 0, such as [0, 0], leaves nothing to optimise,
    // so the run becomes equation solving with a floor of 0. If mode 0 was asked for but the
    // interval is [0, 3], or could not be computed, the mode stays and the floor starts at -1e30.
    if (erc == 0 && gop_reldiff(2, hi, lo, r.flttol) <= r.flttol &&
        std::max(std::fabs(lo), std::fabs(hi)) <= r.boxtol) {
      r.opt_model_mode = 0;
      r.glob_floorval = r.glob_floor_init = 0.0;
    } else if (r.opt_model_mode == 0) {
      r.glob_floor_init = -1e30;
    }
  }
  // Trace file.
  if ((r.printlevel & 0x4000) && !(r.printlevel & 0x10000)) {
    char seq[16] = "";
    util_itoa(r.seq_no, seq, 10);
    char name[64];
    std::snprintf(name, sizeof name, trace_name(r), seq);
    r.fp = std::fopen(name, "w");
    gop_trace(r.fp, "Line %6d: Input Model sequence no: %d flg_entry_model=%d\n", 1101, r.seq_no,
              r.flg_entry_model);
    gop_trace(r.fp, "Line %6d, opt_model_mode=%d Imodel->GOPPam->opt_model_mode=%d\n", 1102,
              r.opt_model_mode, o->opt_model_mode);
  }
  // Entry box over the input model's variables.
  const NlpVarData *v = il->pVars;
  r.entry_box = gop_boxpool_new(1, v->nCount);
  if (!r.entry_box) {
    r.errorcode = KXERR_NOT_ENOUGH_MEMORY;
    r.done = true;
    return 0;
  }
  gop_box_init(r.entry_box, v->nCount, nullptr, nullptr, v->padLower, v->padUpper, v->padStart,
               nullptr, nullptr, nullptr);
  // Objective limits of the run.
  if (il->pObjectives->pachType && il->pObjectives->pachType[0] == 'G') r.objsense = -1.0;
  // The run works in minimise form, so for a maximisation the limits change sign and swap places:
  // user limits of 10 and 50 give a ceiling of -10 and a floor of -50. min and max keep a tighter
  // value that is already there.
  if (r.objsense > 0) {
    r.glob_objval = r.glob_ceilval = std::min(r.glob_ceilval, o->obj_ubn_limit);
    r.glob_floorval = std::max(r.glob_floorval, o->obj_lbn_limit);
    r.glob_floor_init = std::max(r.glob_floor_init, o->obj_lbn_limit);
  } else {
    r.glob_objval = r.glob_ceilval = std::min(r.glob_ceilval, -o->obj_lbn_limit);
    r.glob_floorval = std::max(r.glob_floorval, -o->obj_ubn_limit);
    r.glob_floor_init = std::max(r.glob_floor_init, -o->obj_ubn_limit);
  }
  r.obj_lbn = r.glob_floorval;
  r.obj_ubn = r.glob_ceilval;
  // reopt_nested_run asks for mode 3 on its LP/NLP side, so these settings reach the nested runs
  // started from there.
  if (r.heu_mode == 3) {
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_AUTODERIV, 0);
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_PRELEVEL, 126);
  }
  // NLP settings.
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_AUTODERIV, &r.saved_autoderiv);
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_USE_KAVOR_CRASH, &r.saved_crash);
  r.saved_deltatol = o->dDeltaTol;
  r.saved_nlp_params = true;
  if (r.flg_entry_model) {
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_USE_KAVOR_CRASH, 0);
    // The tolerance is replaced by 1e-5 only if it equals the environment's default, so a value
    // set for this model is respected. The option and the run's copy must change together.
    if (m->pEnv && m->pEnv->gopOptions && o->dDeltaTol == m->pEnv->gopOptions->dDeltaTol) {
      o->dDeltaTol = 1e-5;
      r.deltatol = 1e-5;
    }
  }
  gop_trace(r.fp, "Line %6d: Set parameter KX_IPARAM_NLP_USE_KAVOR_CRASH=%d\n", 1103, 0);
  gop_trace(r.fp, "Line %6d: Set parameter KX_DPARAM_GOP_DELTATOL=%e\n", 1104, r.deltatol);
  gop_trace(r.fp, "Line %6d: Starting lp_solver_type=%d\n", 1105, r.lp_solver_type);
  // Result record and sums.
  if (!m->pGopSolution) {
    const int rc = mdl_alloc_gop_solution(m);
    if (rc) {
      r.errorcode = rc;
      r.done = true;
      return 0;
    }
  }
  {
    const GopSolution *g = m->pGopSolution;
    const KXmodel root = m->gop_top_model ? m->gop_top_model : m;
    // A nested run continues the iteration sums of the top model's record, so that they cover the
    // whole solve; the outermost run starts from its own record.
    const GopSolution *src = !r.flg_entry_model && root->pGopSolution ? root->pGopSolution : g;
    r.sim_iter = src->dSimIter;
    r.ipm_iter = src->dBarIter;
    r.nlp_iter = src->dNlpIter;
    r.num_lufact_ok = g->anRefactor[0];
    r.num_lufact_stb = g->anRefactor[1];
    r.num_lufact_tot = g->anRefactor[2];
  }
  // Time limit.
  (void)KXgetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, &r.saved_timelimit);
  r.saved_time = true;
  // The limit is clamped before the cast, as 1e12 would not fit an int, and fractions are cut off:
  // 12.7 becomes 12. A negative limit becomes -1, the sign for no limit.
  r.time_left = o->dTimeLimit >= 0 ? static_cast<int>(std::min(o->dTimeLimit, 2147483647.0)) : -1;
  (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, r.time_left);
  // Integers.
  const bool integers = gop_count_integers(m) > 0;
  const bool nonlinear = m->nNLPnnz + m->nNLPobj > 0;
  int rc = 0;
  // The kind of result record depends on the integers: a MIP record with them, an LP record
  // without. An existing record is reused as it is.
  if (integers) {
    r.om_mip = 1;
    if (!m->pMipSolution) {
      rc = mdl_init_mip_solution(m);
      if (!rc) rc = gop_mipsol_prepare(m->pMipSolution, m->nVars);
    }
  } else if (!m->pSolution) {
    rc = mdl_init_lp_solution(m);
    if (!rc) rc = gop_lpsol_prepare(m->pSolution, m->nCons, m->nVars);
  }
  if (rc) {
    r.errorcode = rc;
    r.done = true;
    return 0;
  }
  // Needs the options copied above and both facts about the model, so it cannot move further up.
  decode_bits(r, nonlinear, integers);
  // Messages.
  gop_message(r.logModel, r.gop_print_flags, "\nStarting global optimization ...\n");
  gop_trace(r.fp, "Line %6d: Starting KAVOR GOP for Global Optimization ...\n", 1106);
  if (r.time_left >= 0) gop_trace(r.fp, "total time remain: %d\n", r.time_left);
  if (m->nOpCodeCount > 0 && m->paiOpCodes) {
    gop_message(r.logModel, r.gop_print_flags, "\nNumber of nonlinear functions/operators:  %d\n",
                m->nOpCodeCount);
    gop_trace(r.fp, "\nNumber of nonlinear functions/operators:  %d\n", m->nOpCodeCount);
    std::string line;
    char text[64];
    for (int k = 0; k < m->nOpCodeCount; ++k) {
      text[0] = '\0';
      gop_ep_name(text, sizeof text, m->paiOpCodes[k]);
      line += text;
      // Names are printed five to a line, and the second test flushes a shorter last line: seven
      // operators give lines of five and two.
      if ((k + 1) % 5 == 0 || k + 1 == m->nOpCodeCount) {
        gop_message(r.logModel, r.gop_print_flags, "%s\n", line.c_str());
        gop_trace(r.fp, "%s\n", line.c_str());
        line.clear();
      }
    }
  }
  gop_message(r.logModel, r.gop_print_flags, "\nStarting GOP presolve ...\n");
  // The run starts without a re-optimisation model left from before.
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  return 0;
}
