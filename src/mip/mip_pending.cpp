// Stand-ins for the parts of the MIP solver that the library does not provide yet:
// each does the least its contract allows (nothing is found, nothing is tightened,
// nothing is reformulated), so that the driver runs the root relaxation and reports
// it soundly.  Not exported; the real subsystems replace this file.
#include "mip/mip_pending.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/prop/row_class.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "runtime/mem.h"

// ---- Tree search -----------------------------------------------------------------

int bnb_root_quick_enum(BnbContext *) { return 0; }
int bnb_stall_check(BnbContext *, int) { return 0; }
int cut_node_cut_driver(BnbContext *, int *, int *, int, int, int, int, int *err, int *, int) {
  if (err) *err = 0;
  return 0;
}
int cut_tree_rounds(BnbContext *, int *, int *, int, int, int, int, int *err, int *) {
  if (err) *err = 0;
  return 0;
}
int cut_tree_quick_pass(BnbContext *, int *, int *, int, int, int, int, int *err, int *, int) {
  if (err) *err = 0;
  return 0;
}
int cut_deactivate_slack_cuts(BnbContext *, const double *, double, int, const int *, int) { return 0; }
int heu_enum(BnbContext *, int, int *cutCount, int *err, int *verdict) {
  if (cutCount) *cutCount = 0;
  if (err) *err = 0;
  if (verdict) *verdict = 0;
  return 0;
}
void bnb_prepare_rows(BnbContext *) {}
void bnb_set_tree_cutoffs(BnbContext *) {}
int bnb_check_tree_solution(BnbContext *, const double *) { return 0; }

// ---- Propagation and probing -----------------------------------------------------


// The classification of a record made for a sizing estimate: integer columns come
// from the model's column types; no bound moves.
int prop_propagate_all(BbLpData *lp) {
  KXmodel m = lp->model;
  if (!m) return KXERR_INTERNAL_ERROR;
  const int n = lp->nCols;
  std::vector<int> colToInt(static_cast<size_t>(n) + lp->nRows + 1, -1), setRowOf(n + 1, 0);
  for (int j = 0; j < n; ++j)
    if (m->pachVarTypes && m->pachVarTypes[j] != 'C') colToInt[j] = j;
  std::vector<int> ilo(n + 1), iup(n + 1);
  for (int j = 0; j < n; ++j) {
    ilo[j] = lp->lower[j] > -2e9 ? static_cast<int>(std::ceil(lp->lower[j] - 1e-9)) : -2147483647 - 1;
    iup[j] = lp->upper[j] < 2e9 ? static_cast<int>(std::floor(lp->upper[j] + 1e-9)) : 2147483647;
  }
  int sets = 0, cover = 0, inf = 0;
  for (short &c : lp->colClass) c = 0;
  return prop_classify_all_rows(lp, m, lp->rowClass.data(), &sets, &cover, 1e-7, lp->coefTol, 0,
                                colToInt.data(), ilo.data(), iup.data(), nullptr, &inf,
                                lp->lower.data(), lp->upper.data(), lp->rhs.data(), 0, nullptr,
                                setRowOf.data());
}

// ---- Cuts --------------------------------------------------------------------------

void cut_release_pool(BnbContext *ctx) {
  if (ctx->work_model) KXfreeCutpool(ctx->work_model);
}

int cut_root_cut_driver(BnbContext *, int, int, int, int, int, int *found) {
  if (found) *found = 0;
  return 0;
}

int cut_activate_violated(BnbContext *, const double *, int *code, double *, int, double) {
  if (code) *code = 0;
  return 0;
}

void sep_objective_cut(BnbContext *) {}


// ---- Heuristics --------------------------------------------------------------------

int rnd_presolve_rounding(BnbContext *, double *, int *found) {
  *found = 0;
  return 0;
}

int heu_primal_available(const BnbContext *) { return 0; }

int rnd_round_heuristic(BnbContext *, const double *, double, int, int, int *found) {
  *found = 0;
  return 0;
}

int rnd_fix_and_round(BnbContext *, double *) { return 0; }

int heu_root_coef_heuristic(BnbContext *, int *found, int *flag) {
  *found = *flag = 0;
  return 0;
}

int heu_root_fixing_heuristic(BnbContext *, int *found, int *flag) {
  *found = *flag = 0;
  return 0;
}

int heu_feaspump(BnbContext *, int *found) {
  *found = 0;
  return 0;
}

int heu_root_improve(BnbContext *, int, int, int *found) {
  *found = 0;
  return 0;
}

int heu_restart_bnb(BnbContext *, int *found) {
  *found = 0;
  return 0;
}

// ---- Decomposition ---------------------------------------------------------------

// No block structure is found: the model's MIP status stays unknown.
int dec_solve_mip_blocks(KXmodel, int) { return 0; }
int dec_solve_mip_unlinked(KXmodel) { return 0; }

int dec_root_components(BnbContext *ctx, int *finished, double) {
  *finished = 1;
  ctx->comp_count = 0;
  return 0;
}

void dec_find_small_subproblem(BnbContext *ctx) {
  ctx->small_flag = 0;
  ctx->small_count = 0;
}

int dec_solve_small_subproblem(BnbContext *, double, int *finished) {
  *finished = 0;
  return 0;
}

int dec_enumerate_ints(BnbContext *, int *found) {
  *found = 0;
  return 0;
}

int dec_enum_collect_free(BnbContext *) { return 0; }

// No knapsack is solved: status 1 (not solved), nothing written.
int dec_solve_knapsack(KXmodel, int, int, const double *, double, const double *,
                       const double *, double *, double *, int *, int, int, double *objective,
                       int *status, double, double, double, double, TimeStamp, int, int) {
  if (objective) *objective = 0.0;
  if (status) *status = 1;
  return 0;
}

// ---- MIP presolve and postsolve --------------------------------------------------

// "Model not changed": no reduced model, no conflict graph.
int mpre_presolve_mip(KXmodel, KXmodel *reduced, PresolveRecord *, int, int, int, double,
                      int *status, int, double, ConflictGraph *, ConflictGraph **graph, int, int,
                      const TimeStamp *, int) {
  if (reduced) *reduced = nullptr;
  if (graph) *graph = nullptr;
  *status = 0;
  return 0;
}

// An empty record: the reduced point, when one is given, is the point.
void mpre_postsolve_mip(PresolveRecord *, KXmodel model, double *out, const double *reduced,
                        int *error) {
  if (error) *error = 0;
  if (out && reduced && reduced != out && model)
    std::memcpy(out, reduced, sizeof(double) * static_cast<size_t>(model->nVars));
}

// ---- Pre-relaxation heuristic -------------------------------------------------------

// The pre-relaxation local-search heuristic: checks its level and finds nothing.
// A refused level writes no status.
int rnd_prerelax_main(KXmodel model, int level, int, int *status) {
  if (level == -1) level = 1;
  if (level < 1 || level > 3) {
    if (model && model->pfLogRelay)
      model->pfLogRelay(model, "\nHeuristic level must be from 1 to 3\n", model->pvLogData);
    return KXERR_PARAMETER_OUT_OF_RANGE;
  }
  if (status) *status = 2;
  return 0;
}

// ---- Solution checks ---------------------------------------------------------------

double mpre_max_row_violation(const double *r, const BbLpData *lp, int) {
  double worst = 0.0;
  for (int i = 0; i < lp->nRows; ++i) {
    double v;
    switch (lp->rowSense[i]) {
      case BB_SENSE_E: v = std::fabs(r[i]); break;
      case BB_SENSE_L: v = -r[i]; break;
      case BB_SENSE_G: v = r[i]; break;
      default: continue;
    }
    if (v > worst) worst = v;
  }
  return worst;
}

int mpre_solution_violations(KXmodel m, double *pfeas, double *intfeas, int *nerr, int, int) {
  *pfeas = 1e30;
  *intfeas = 0.0;
  if (nerr) *nerr = 0;
  MipSolution *s = m->pMipSolution;
  if (!s || !s->padX || s->nXLen < m->nVars) return 0;
  const double *x = s->padX;
  const int n = m->nVars, nr = m->nCons;
  std::vector<double> slack;
  try {
    slack.assign(static_cast<size_t>(nr) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int failures = 0;
  double obj = 0.0;
  if (nlp_constraint_values(m, x, slack.data(), &failures, 0, 0) != 0 || failures > 0 ||
      KXcalcObjFunc(m, x, &obj) != 0) {
    if (nerr) *nerr = failures > 0 ? failures : 1;
    return 0;
  }
  double worst = 0.0;
  for (int i = 0; i < nr; ++i) {
    const char t = m->pachConTypes[i];
    const double v = t == 'E' ? std::fabs(slack[i]) : t == 'L' ? -slack[i] : t == 'G' ? slack[i] : 0.0;
    worst = std::max(worst, v);
  }
  double frac = 0.0;
  for (int j = 0; j < n; ++j) {
    worst = std::max({worst, m->padL[j] - x[j], x[j] - m->padU[j]});
    const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
    if (t != 'C' && std::fabs(x[j]) < 1e8) frac = std::max(frac, std::fabs(x[j] - std::round(x[j])));
  }
  // Cones: x0 >= ||x1..|| ('Q'), 2 x0 x1 >= ||x2..||^2 ('R').
  for (int k = 0; k < m->nCones; ++k) {
    const int b = m->paiConebegcone[k], len = m->panConeLen ? m->panConeLen[k]
                                                            : m->paiConebegcone[k + 1] - b;
    const int *c = m->paiConecols + b;
    const bool rot = m->pachConeTypes[k] == 'R';
    double sq = 0.0;
    for (int p = rot ? 2 : 1; p < len; ++p) sq += x[c[p]] * x[c[p]];
    const double v = rot ? (len >= 2 ? sq - 2.0 * x[c[0]] * x[c[1]] : 0.0)
                         : std::sqrt(sq) - x[c[0]];
    worst = std::max(worst, v);
  }
  s->dMipObj = obj;
  *pfeas = worst;
  *intfeas = frac;
  return 1;
}
