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
#include "mip/heur/root_improve.h"
#include "mip/prop/row_class.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "runtime/mem.h"

// ---- Tree search -----------------------------------------------------------------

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


// ---- Heuristics --------------------------------------------------------------------

int heu_primal_available(const BnbContext *) { return 0; }

// ---- Decomposition ---------------------------------------------------------------


void dec_find_small_subproblem(BnbContext *ctx) {
  ctx->small_flag = 0;
  ctx->small_count = 0;
}

int dec_solve_small_subproblem(BnbContext *, double, int *finished) {
  *finished = 0;
  return 0;
}



// The enumeration heuristic does not exist yet: it never acts.
int bnb_node_enum_heuristic(BnbContext *, int *error, int *infeasible, int, int *cuts) {
  if (error) *error = 0;
  if (infeasible) *infeasible = 0;
  if (cuts) *cuts = 0;
  return 0;
}
