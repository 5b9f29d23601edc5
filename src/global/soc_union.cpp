// Union of second-order-cone programs: cone heads that may take either sign make the
// feasible set a union of cone programs, one per sign choice.  Each choice is solved
// by the barrier method (under the MIP driver for integer models); the best solution
// over all choices is the global optimum.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "env/options/gop_options.h"
#include "global/dnn.h"
#include "global/gop.h"
#include "global/soc_union.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/timestamp.h"

namespace {

// Solves each sign choice k, from 0 to 2^m - 1 for m heads, on a fresh copy of S that Copy deletes
// when the loop body is left. apply_choice turns the copy into one cone program, set_limits hands
// it what remains of the limits, and the solve's counters go into S's global record, which the
// next set_limits reads. A better solution is copied into S at once, so a later early return still
// leaves the best one found. Optimality or infeasibility is declared only after all choices have
// been tried.
struct Copy {
  KXmodel m = nullptr;
  ~Copy() {
    if (m) KXdeleteModel(&m);
  }
};

// The sign choice k of the heads on the copy: head v_i >= 0 for a clear bit, else
// v_i <= 0 and a new column w = -v_i as the cone's head.
int apply_choice(KXmodel S, KXmodel c, long k) {
  // New columns are numbered from n upwards, so the copy must still have exactly the n columns of
  // S.
  const int m = S->nQsubFreeHeads, n = S->nVars;
  std::vector<char> types;
  std::vector<double> ub, lb;
  std::vector<int> heads, cones;
  int rc = 0;
  for (int i = 0; i < m && !rc; ++i) {
    int v = S->paiQsubHeadCol[i];
    const double zero = 0.0;
    // Bit i belongs to head i: with two heads, k = 2 keeps head 0 nonnegative and makes head 1
    // nonpositive.
    if (!((k >> i) & 1)) {
      rc = KXmodifyLowerBounds(c, 1, &v, &zero);
      continue;
    }
    rc = KXmodifyUpperBounds(c, 1, &v, &zero);
    // The new column inherits the head's type, so the negative of an integer head stays integer.
    types.push_back(S->pachVarTypes ? S->pachVarTypes[v] : 'C');
    lb.push_back(0.0);
    // Negation swaps the bounds: v in [-5, 3] is cut to [-5, 0] and gives w in [0, 5].
    ub.push_back(-S->padL[v]);
    heads.push_back(v);
    cones.push_back(S->paiQsubHeadCone[i]);
  }
  const int added = static_cast<int>(heads.size());
  // With no bit set the bound changes suffice and the cones stay as they are.
  if (rc || added == 0) return rc;
  // All starts are zero because the columns are added empty; their coefficients come with the rows
  // below.
  std::vector<int> colBeg(static_cast<size_t>(added) + 1, 0);
  types.push_back('\0');
  if ((rc = KXaddVariables(c, added, types.data(), nullptr, colBeg.data(), nullptr, nullptr, nullptr, nullptr,
                           lb.data(), ub.data())))
    return rc;
  std::vector<int> rowBeg, cols;
  std::vector<double> val, rhs(static_cast<size_t>(added), 0.0);
  std::string rtypes(static_cast<size_t>(added), 'E');
  // Row i reads w + v = 0, which ties the new column to its head. Two rows give the starts 0, 2,
  // 4, the last being the closing entry.
  for (int i = 0; i < added; ++i) {
    rowBeg.push_back(static_cast<int>(cols.size()));
    cols.push_back(n + i);
    cols.push_back(heads[i]);
    val.push_back(1.0);
    val.push_back(1.0);
  }
  rowBeg.push_back(static_cast<int>(cols.size()));
  if ((rc = KXaddConstraints(c, added, rtypes.c_str(), nullptr, rowBeg.data(), val.data(), cols.data(), rhs.data())))
    return rc;
  // w takes the head's place in its cone.
  for (int i = 0; i < added; ++i) {
    const int r = cones[i];
    if (r < 0 || r >= c->nCones) return KXERR_INTERNAL_ERROR;
    int &head = c->paiConecols[c->paiConebegcone[r]];
    // The head must be the cone's first column; any mismatch stops here before the wrong column is
    // replaced.
    if (head != heads[i]) return KXERR_INTERNAL_ERROR;
    head = n + i;
    // The membership marks must follow the swap: v leaves the cone and w enters it.
    if (c->pachVarConeCount) {
      c->pachVarConeCount[heads[i]] = 0;
      c->pachVarConeCount[n + i] = 1;
    }
  }
  return 0;
}

// A negative limit means none and stays -1; otherwise 1000 allowed and 400 used leave 600.
double remaining(double limit, double used) { return limit < 0 ? -1.0 : limit - used; }

// The subproblem's share of the run's limits; 2017 or 2016 when one is used up.
int set_limits(KXmodel c, const GopOptions *o, const GopSolution *g, bool integer, double t) {
  // Tested before any parameter is set; a time exactly equal to the limit already counts as used
  // up.
  if (o->dTimeLimit >= 0 && t >= o->dTimeLimit) return KXERR_TIME_LIMIT_REACHED;
  const double time = o->dTimeLimit < 0 ? -1.0 : o->dTimeLimit - t;
  struct Budget {
    int param;
    double value;
    bool isInt;
  };
  Budget b[5];
  int nb = 0;
  if (!integer) {
    b[nb++] = {KX_DPARAM_SOLVER_TIMLMT, time, false};
    b[nb++] = {KX_DPARAM_LP_ITRLMT, remaining(o->dIterLimitSim, g->dSimIter), false};
    b[nb++] = {KX_IPARAM_IPM_MAX_ITERATIONS, remaining(o->dIterLimitIpm, g->dBarIter), true};
    b[nb++] = {KX_DPARAM_NLP_ITRLMT, remaining(o->dIterLimitNlp, g->dNlpIter), false};
  } else {
    b[nb++] = {KX_DPARAM_MIP_TIMLIM, time, false};
    // The overall iteration limit is charged with the sum of all three counters, the ones after it
    // with their own counter.
    b[nb++] = {KX_DPARAM_MIP_ITRLIM, remaining(o->dIterLimit, g->dSimIter + g->dBarIter + g->dNlpIter), false};
    b[nb++] = {KX_DPARAM_MIP_ITRLIM_SIM, remaining(o->dIterLimitSim, g->dSimIter), false};
    b[nb++] = {KX_DPARAM_MIP_ITRLIM_IPM, remaining(o->dIterLimitIpm, g->dBarIter), false};
    b[nb++] = {KX_DPARAM_MIP_ITRLIM_NLP, remaining(o->dIterLimitNlp, g->dNlpIter), false};
  }
  for (int k = 1; k < nb; ++k)
    if (b[k].value != -1.0 && b[k].value < 0) return KXERR_ITERATION_LIMIT_REACHED;
  for (int k = 0; k < nb; ++k) {
    const Budget &x = b[k];
    // No limit of the run: the subproblem keeps its own setting.
    if (x.value < 0) continue;
    // The clamp keeps a large double within int range before the cast.
    const int rc = x.isInt ? KXsetModelIntParameter(c, x.param, static_cast<int>(std::min(x.value, 2147483647.0)))
                           : KXsetModelDouParameter(c, x.param, x.value);
    if (rc) return rc;
  }
  return 0;
}

int enumerate(KXmodel S, bool integer, double t0) {
  const GopOptions *o = S->pGopOptions;
  GopSolution *g = S->pGopSolution;
  const bool minimise = S->nObjSense != KX_MAX;
  // Starting from the worst value for the sense lets the first real solution win the comparison
  // below.
  g->dObj = minimise ? 1e30 : -1e30;
  const int m = S->nQsubFreeHeads;
  // Each further head doubles the solves, 3 heads giving 8; the shift needs m to be smaller than
  // the width of long.
  const long all = 1L << m;
  long count = all;
  // Every choice counts as one branch: a limit of 5 cuts 8 choices to 5, and a limit of 0 solves
  // none.
  if (o->dBranchLimit >= 0 && o->dBranchLimit < static_cast<double>(count)) count = static_cast<long>(o->dBranchLimit);
  bool have = false;
  double t = 0.0;
  for (long k = 0; k < count; ++k) {
    Copy c;
    int rc = 0;
    c.m = KXcopyModel(S, &rc);
    if (!c.m) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
    if ((rc = apply_choice(S, c.m, k))) return rc;
    t = tim_clock_seconds() - t0;
    // A used-up limit ends the whole enumeration, not just this choice.
    if ((rc = set_limits(c.m, o, g, integer, t))) return rc;
    int status;
    double obj;
    const double *x;
    if (!integer) {
      rc = KXoptimize(c.m, 3, nullptr);
      const LpNlpSolution *s = c.m->pSolution;
      status = s ? s->nModelStatus : KX_STATUS_UNKNOWN;
      obj = s ? s->dPobj : 0.0;
      // Borrowed from the copy, so x must be used before c goes out of scope.
      x = s ? s->padX : nullptr;
      if (s) gop_add_sub_counters(g, s);
    } else {
      if (!rc) rc = KXsetModelIntParameter(c.m, KX_IPARAM_MIP_TOPOPT, 3);
      if (!rc) rc = KXsolveMIP(c.m, nullptr);
      const MipSolution *s = c.m->pMipSolution;
      status = s ? s->nMipStatus : KX_STATUS_UNKNOWN;
      obj = s ? s->dMipObj : 0.0;
      x = s ? s->padX : nullptr;
      if (s) gop_add_sub_counters(g, s);
    }
    if (rc) return rc;
    t = tim_clock_seconds() - t0;
    if (!lin_status_has_solution(status) || !x) {
      // One unbounded choice makes the whole union unbounded, so the rest need no solve; an
      // infeasible choice only removes its own part.
      if (status == KX_STATUS_UNBOUNDED) {
        g->nGopStatus = KX_STATUS_UNBOUNDED;
        g->dBbIter = static_cast<double>(k + 1);
        g->nBoxes = static_cast<int>(k + 1);
        g->nTotTime = static_cast<int>(t);
        return 0;
      }
      continue;
    }
    // The comparison is strict, so ties keep the earlier choice: minimising over 7, 5, 5 keeps the
    // second.
    if (minimise ? obj < g->dObj : obj > g->dObj) {
      // The added columns lie behind those of S, so copying the first nVars values drops them.
      for (int j = 0; j < S->nVars && j < g->nXLen; ++j) g->padX[j] = x[j];
      g->dObj = obj;
      // Provisional until the loop has covered every choice.
      g->nGopStatus = KX_STATUS_LOCAL_OPTIMAL;
      if (integer) {
        g->dBestBound = c.m->pMipSolution->dBestBound;
        g->opt_gap = std::fabs(obj - g->dBestBound);
        g->best_iter = static_cast<double>(k);
        g->dPfeas = c.m->pMipSolution->dPfeas;
        g->dIntPfeas = c.m->pMipSolution->dIntPfeas;
      } else {
        g->dBestBound = obj;
        g->opt_gap = 0.0;
        g->best_iter = static_cast<double>(k + 1);
      }
      g->dBestTime = t;
      if (!have || t < g->dFirstTime) g->dFirstTime = t;
      have = true;
      // The hook is looked up on the parent if there is one, but the callback receives S; its
      // return value is ignored, so it cannot stop the run.
      KXmodel top = S->pParentModel ? S->pParentModel : S;
      void *data = nullptr;
      const auto cb = reinterpret_cast<KXgopCallbackFunc_t>(mdl_gop_hook(top, &data));
      if (cb) (void)cb(S, data, obj, g->padX);
      // Both sizes are passed because the copy may have more columns and rows than S.
      if (integer) rc = gop_copy_mipsol(c.m->pMipSolution, S->pMipSolution, c.m->nVars, S->nVars);
      else rc = gop_copy_lpsol(c.m->pSolution, &S->pSolution, c.m->nVars, S->nVars, c.m->nCons, S->nCons);
      if (rc) return rc;
    }
  }
  g->dBbIter = static_cast<double>(count);
  g->nBoxes = static_cast<int>(count);
  g->nTotTime = static_cast<int>(t);
  if (count < all) {
    // A branch limit stopped the enumeration: nothing is proved.
    g->nGopStatus = have ? KX_STATUS_LOCAL_OPTIMAL : KX_STATUS_UNKNOWN;
    return KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER;
  }
  // Every sign choice has been tried, so the best solution is global, and having none means the
  // union is empty.
  g->nGopStatus = have ? KX_STATUS_OPTIMAL : KX_STATUS_INFEASIBLE;
  return 0;
}

}  // namespace

int gop_soc_union_solve(KXmodel S, bool integer, int *pnStatus) {
  const double t0 = tim_clock_seconds();
  // Old records are dropped first so that results of an earlier solve cannot mix with this one;
  // enumerate relies on the new ones existing.
  mdl_free_gop_solution(&S->pGopSolution);
  mdl_free_mip_solution(&S->pMipSolution);
  mdl_free_lp_solution(&S->pSolution);
  int rc = mdl_alloc_gop_solution(S);
  if (rc) return rc;
  rc = integer ? mdl_init_mip_solution(S) : mdl_init_lp_solution(S);
  if (!rc) rc = enumerate(S, integer, t0);
  // The status is also reported when the enumeration failed, but stays untouched if the global
  // record could not be allocated.
  if (pnStatus && S->pGopSolution) *pnStatus = S->pGopSolution->nGopStatus;
  return rc;
}
