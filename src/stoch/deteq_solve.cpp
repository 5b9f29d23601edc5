// The solve of a stochastic program through its deterministic equivalent: the kind is
// chosen, the model built (or taken as kept), given the core's options, callbacks and
// sub-solver print levels, solved by the MIP, global or continuous solver its class
// calls for, and its objective, bounds, infeasibilities and counts copied into the
// record; then the chance constraints' violations are reported.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "driver/info/items.h"
#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// Model parameters set for the solve and put back at its end.
class SavedParams {
 public:
  explicit SavedParams(KXmodel m) : m_(m) {}
  ~SavedParams() {
    for (auto it = ints_.rbegin(); it != ints_.rend(); ++it) (void)KXsetModelIntParameter(m_, it->first, it->second);
    for (auto it = dbls_.rbegin(); it != dbls_.rend(); ++it)
      if (it->second >= 0.0) (void)KXsetModelDouParameter(m_, it->first, it->second);
  }
  int save_int(int id) {
    int v = 0;
    const int rc = KXgetModelIntParameter(m_, id, &v);
    if (!rc) ints_.emplace_back(id, v);
    return rc;
  }
  void save_dbl(int id, double v) { dbls_.emplace_back(id, v); }
  SavedParams(const SavedParams &) = delete;
  SavedParams &operator=(const SavedParams &) = delete;

 private:
  KXmodel m_;
  std::vector<std::pair<int, int>> ints_;
  std::vector<std::pair<int, double>> dbls_;
};

int stoc_sense(const StocData *s) {
  if (s->results.objsense) return s->results.objsense;
  if (s->stoc.objsense) return s->stoc.objsense;
  return s->model && s->model->nObjSense ? s->model->nObjSense : 1;
}

int choose_kind(StocData *s, int *kind) {
  int k = s->opt.deteq_type, cls = 0, S = 0;
  int rc = sp_get_info(s, 2220, -1, &S);
  if (!rc) rc = KXgetInfo(s->model, KX_IINFO_MODEL_TYPE, &cls);
  if (rc) return rc;
  const int cc = s->chance.count;
  const bool ilist = (s->stoc.sflags & SP_SF_ILIST) != 0;
  if (k == -1) k = cc > 0 ? SP_DETEQ_CHANCE : (cls == 11 || cls == 14 || cls == 16 || cls == 19 || ilist) ? 1 : 0;
  const bool fits = ((k == 0 || k == 1) && cc == 0) || (k == 2 && cc > 0);
  if (!fits) {
    sp_log(s, 1, "\nDeteq-type: %d, #cc: %d\n", k, cc);
    return KXERR_ERROR_IN_INPUT;
  }
  if (k == 0 && ilist) {
    sp_log(s, 1, "\nSMPI based deteqi is not supported.\n");
    return KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
  *kind = k;
  return 0;
}

// Step 6: the MIP tolerances of a new chance-constrained equivalent follow its big M.
void adapt_tolerances(StocData *s, KXmodel e, SavedParams *saved) {
  const double M = s->opt.bigm;
  double old = 0.0;
  if (M < 1e30 && KXgetModelDouParameter(e, KX_DPARAM_MIP_BIGM_FOR_INTTOL, &old) == 0) {
    saved->save_dbl(KX_DPARAM_MIP_BIGM_FOR_INTTOL, old);
    (void)KXsetModelDouParameter(e, KX_DPARAM_MIP_BIGM_FOR_INTTOL, M);
    sp_log(s, 3, "\nUpdating KX_DPARAM_MIP_BIGM_FOR_INTTOL from %g to %g", old, M);
  }
  const int ids[2] = {KX_DPARAM_MIP_INTTOL, KX_DPARAM_MIP_RELINTTOL};
  const char *names[2] = {"KX_DPARAM_MIP_INTTOL", "KX_DPARAM_MIP_RELINTTOL"};
  for (int q = 0; q < 2; ++q) {
    double t = 0.0;
    if (KXgetModelDouParameter(e, ids[q], &t) != 0) continue;
    saved->save_dbl(ids[q], t);
    if (t > 0.0 && 1.0 / t < M) {
      const double v = std::max(1.0 / M, 1e-12);
      (void)KXsetModelDouParameter(e, ids[q], v);
      sp_log(s, 3, "\nUpdating %s from %g to %g", names[q], t, v);
    }
  }
}

int set_print_levels(StocData *s, KXmodel e, int kind, SavedParams *saved) {
  const int P = s->opt.print_level, L = s->opt.lp_print_level, G = s->opt.mip_print_level;
  int cls = 0;
  (void)KXgetInfo(s->model, KX_IINFO_MODEL_TYPE, &cls);
  int a = 0, b = 0;
  if (P != 0) {
    if (kind == SP_DETEQ_CHANCE) {
      a = std::max(L - 10, 0);
      b = (s->opt.deteq_method == 1 || s->opt.deteq_method == 3) ? std::max(G - 5, 0) : std::max(G, 0);
    } else if (cls == 15 || cls == 16 || cls == 19) {
      a = std::max(L - 10, 0);
      b = std::max(G, 0);
    } else {
      a = std::max(L, 0);
      b = 0;
    }
  }
  int rc = saved->save_int(KX_IPARAM_LP_PRINTLEVEL);
  if (!rc) rc = saved->save_int(KX_IPARAM_NLP_PRINTLEVEL);
  if (!rc) rc = saved->save_int(KX_IPARAM_MIP_PRINTLEVEL);
  if (!rc) rc = KXsetModelIntParameter(e, KX_IPARAM_LP_PRINTLEVEL, a);
  if (!rc) rc = KXsetModelIntParameter(e, KX_IPARAM_NLP_PRINTLEVEL, a);
  if (!rc) rc = KXsetModelIntParameter(e, KX_IPARAM_MIP_PRINTLEVEL, b);
  if (!rc) rc = KXsetModelIntParameter(e, KX_IPARAM_MIP_PREPRINTLEVEL, 0);
  return rc;
}

int add_int_info(KXmodel e, int item, int *sum) {
  int v = 0;
  const int rc = KXgetInfo(e, item, &v);
  if (!rc) *sum += v;
  return rc;
}

int add_dbl_info(KXmodel e, int item, int *sum) {
  double v = 0.0;
  const int rc = KXgetInfo(e, item, &v);
  if (!rc) *sum += static_cast<int>(v);
  return rc;
}

// An objective item read after the solve; a solve that found no point leaves the
// record's sense x 1e30 in place.
void read_objective(KXmodel e, int item, double *v) {
  double x = 0.0;
  if (KXgetInfo(e, item, &x) == 0) *v = x;
}

int solve_mip_row(StocData *s, KXmodel e, int cls, bool counts, int *status) {
  StocResults &r = s->results;
  int rc = KXsetModelDouParameter(e, KX_DPARAM_MIP_TIMLIM, s->opt.time_lim);
  if (!rc) rc = KXsetModelDouParameter(e, KX_DPARAM_MIP_ITRLIM, s->opt.iter_lim);
  if (rc) return rc;
  const int solveRc = spc_solve_deteq_model(s, e, status);
  read_objective(e, KX_DINFO_MIP_OBJ, &r.obj);
  r.best_obj = r.obj;
  read_objective(e, KX_DINFO_MIP_BESTBOUND, &r.best_bound);
  rc = add_dbl_info(e, KX_IINFO_MIP_SIM_ITER, &r.sim_iter);
  if (!rc) rc = add_dbl_info(e, KX_IINFO_MIP_BAR_ITER, &r.bar_iter);
  if (!rc) rc = add_dbl_info(e, KX_IINFO_MIP_NLP_ITER, &r.nlp_iter);
  if (cls == 19) read_objective(e, KX_DINFO_MIP_PFEAS, &r.pinfeas);
  if (!rc && counts) {
    rc = add_int_info(e, KX_IINFO_MIP_LPCOUNT, cls == 15 ? &r.sbd_count_a : &r.sbd_count_b);
    ++r.sbd_count_c;
  }
  return solveRc ? solveRc : rc;
}

// True when the MIP point of the chance-constrained equivalent e leaves an indicator
// (a binary column after the n core columns) farther than tight from 0 and 1: within
// the MIP's integrality tolerance, yet far enough to move its rows by tight x M.
bool indicator_switches_partly(KXmodel e, int n, double tight) {
  int N = 0;
  if (KXgetInfo(e, KX_IINFO_NUM_VARS, &N) != 0 || N <= n) return false;
  std::vector<char> types(static_cast<size_t>(N) + 1, 0);
  std::vector<double> x(static_cast<size_t>(N), 0.0);
  if (KXgetVarType(e, types.data()) != 0 || KXgetMIPPrimalSolution(e, x.data()) != 0) return false;
  for (int j = n; j < N; ++j) {
    const double z = x[static_cast<size_t>(j)];
    if (types[static_cast<size_t>(j)] == 'B' && std::min(std::fabs(z), std::fabs(1.0 - z)) > tight) return true;
  }
  return false;
}

// A MIP point of the chance-constrained equivalent whose indicators lie within the
// integrality tolerance of 1 / M but not within the feasibility tolerance over M
// switches rows off by up to a unit while reported optimal: the equivalent is solved
// again with the integrality tolerances at the feasibility tolerance over M (not
// below 1e-12).  The tolerances are put back with the others at the end of the solve.
int resolve_partial_indicators(StocData *s, KXmodel e, int cls, int *status) {
  if (*status != KX_STATUS_OPTIMAL && *status != KX_STATUS_BASIC_OPTIMAL && *status != KX_STATUS_FEASIBLE &&
      *status != KX_STATUS_LOCAL_OPTIMAL)
    return 0;
  double feas = 1e-7;
  if (KXgetModelDouParameter(e, KX_DPARAM_SOLVER_FEASTOL, &feas) != 0 || !(feas > 0.0)) feas = 1e-7;
  const double M = s->opt.bigm;
  if (!(M > 0.0)) return 0;
  const double tight = std::max(std::min(feas, 1.0) / M, 1e-12);
  if (!indicator_switches_partly(e, s->stoc.ncols, tight)) return 0;
  double t = 0.0;
  if (KXgetModelDouParameter(e, KX_DPARAM_MIP_INTTOL, &t) != 0 || !(t > tight)) return 0;
  sp_log(s, 3, "\nIndicators off 0 and 1 by more than %g: solving deteqc again", tight);
  (void)KXsetModelDouParameter(e, KX_DPARAM_MIP_INTTOL, tight);
  (void)KXsetModelDouParameter(e, KX_DPARAM_MIP_RELINTTOL, tight);
  return solve_mip_row(s, e, cls, false, status);
}

int solve_gop_row(StocData *s, KXmodel e, bool counts, int *status) {
  StocResults &r = s->results;
  int rc = KXsetModelDouParameter(e, KX_DPARAM_GOP_TIMLIM, s->opt.time_lim);
  if (rc) return rc;
  SavedParams linearz(e);
  rc = linearz.save_int(KX_IPARAM_NLP_LINEARZ);
  if (rc) return rc;
  const int solveRc = spc_deteq_solve_gop(s, e, status, s->opt.elim_fxvar);
  read_objective(e, KX_DINFO_GOP_OBJ, &r.obj);
  r.best_obj = r.obj;
  read_objective(e, KX_DINFO_GOP_BESTBOUND, &r.best_bound);
  read_objective(e, KX_DINFO_GOP_PFEAS, &r.pinfeas);
  rc = add_int_info(e, KX_IINFO_GOP_SIM_ITER, &r.sim_iter);
  if (!rc) rc = add_int_info(e, KX_IINFO_GOP_BAR_ITER, &r.bar_iter);
  if (!rc) rc = add_int_info(e, KX_IINFO_GOP_NLP_ITER, &r.nlp_iter);
  if (!rc && counts) {
    rc = add_int_info(e, KX_IINFO_MIP_LPCOUNT, &r.sbd_count_b);
    ++r.sbd_count_c;
  }
  return solveRc ? solveRc : rc;
}

int solve_continuous_row(StocData *s, KXmodel e, bool multistart, int *status) {
  StocResults &r = s->results;
  int rc = KXsetModelDouParameter(e, KX_DPARAM_SOLVER_TIMLMT, s->opt.time_lim);
  if (!rc && multistart) rc = KXsetModelIntParameter(e, KX_IPARAM_NLP_SOLVER, 9);
  if (!rc) rc = KXsetModelIntParameter(e, multistart ? KX_IPARAM_NLP_ITRLMT : KX_IPARAM_LP_ITRLMT, s->opt.iter_lim);
  if (rc) return rc;
  const int solveRc = spc_deteq_optimize(s, e, multistart ? 0 : s->opt.topopt, status);
  read_objective(e, KX_DINFO_POBJ, &r.obj);
  r.best_bound = r.best_obj = r.obj;
  read_objective(e, KX_DINFO_PINFEAS, &r.pinfeas);
  read_objective(e, KX_DINFO_DINFEAS, &r.dinfeas);
  rc = add_dbl_info(e, KX_IINFO_SIM_ITER, &r.sim_iter);
  if (!rc) rc = add_dbl_info(e, KX_IINFO_BAR_ITER, &r.bar_iter);
  if (!rc) rc = add_dbl_info(e, KX_IINFO_NLP_ITER, &r.nlp_iter);
  return solveRc ? solveRc : rc;
}

int report_chance(StocData *s) {
  int S = 0;
  int rc = sp_get_info(s, 2220, -1, &S);
  for (int i = 0; !rc && i < s->chance.count; ++i) {
    int n = 0;
    rc = sp_ccp_info(s, 2311, 0, i, &n);
    if (rc) break;
    sp_log(s, 1, "\nCC{%d} is violated by %d scenarios (p-level achieved: %.3g, target: %.3g) ...", i, n,
           S > 0 ? static_cast<double>(n) / S : 0.0, 1.0 - s->chance.items[i].prob);
  }
  return rc;
}

}  // namespace

int spc_solve_deteq(StocData *s, int *status) {
  int dummy = KX_STATUS_UNKNOWN;
  int &st = status ? *status : dummy;
  st = KX_STATUS_UNKNOWN;
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  int kind = 0;
  int rc = choose_kind(s, &kind);
  if (rc) return rc;
  KXmodel e = kind == 0 ? s->tree.deteqi_model : kind == 1 ? s->tree.deteqe_model : s->tree.deteqc_model;
  if (!e) {
    e = spc_build_deteq(s, kind, &rc);
    if (rc || !e) return rc ? rc : KXERR_INTERNAL_ERROR;
  }
  if (kind == SP_DETEQ_IMPLICIT) (void)spc_deteq_basis(s);
  spc_forget_cached_slacks(s);
  spc_copy_model_options(e, s->model);
  (void)spc_copy_callbacks(e, s->model);
  SavedParams saved(e);
  // Every solve, not only the first: with the MIP's own integrality tolerance an
  // indicator a tolerance away from 0 would switch its rows off by tolerance x M.
  if (kind == SP_DETEQ_CHANCE) adapt_tolerances(s, e, &saved);
  sp_log(s, 1, kind == 0 ? "\nSolving deteqi ...\n" : kind == 1 ? "\nSolving deteqe ...\n" : "\nSolving deteqc ...\n");
  rc = set_print_levels(s, e, kind, &saved);
  int cls = 0, sense = 1;
  if (!rc) rc = KXgetInfo(e, KX_IINFO_MODEL_TYPE, &cls);
  if (!rc) rc = KXgetInfo(e, KX_IINFO_OBJSENSE, &sense);
  if (rc) return rc;
  StocResults &r = s->results;
  const int ssense = stoc_sense(s);
  r.obj = r.best_obj = ssense * 1e30;
  r.best_bound = std::max(r.best_bound, -ssense * 1e30);
  const int T = s->opt.topopt;
  bool firstRow = false;
  if (cls >= 15 && cls <= 18) {
    firstRow = true;
    rc = solve_mip_row(s, e, cls, true, &st);
    if (!rc && kind == SP_DETEQ_CHANCE) rc = resolve_partial_indicators(s, e, cls, &st);
  } else if (cls == 19) {
    rc = T == 7 ? solve_gop_row(s, e, true, &st) : solve_mip_row(s, e, cls, false, &st);
  } else if (T == 7 && cls != 10) {
    rc = solve_gop_row(s, e, false, &st);
  } else {
    rc = solve_continuous_row(s, e, T == 6 && cls == 14, &st);
  }
  if (!firstRow && sense == KX_MAX) std::swap(r.best_bound, r.best_obj);
  if (!rc) rc = report_chance(s);
  r.status = st;
  if (spc_build_poll(s, e, KX_LOC_SP) && !rc) rc = KXERR_USER_INTERRUPT;
  return rc;
}
