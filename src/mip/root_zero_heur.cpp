// The root zero-fixing heuristic: every binary (and, when there are general integers,
// every general integer starting at 0) that is not one-sided upward is fixed at 0,
// the rows are checked against the fixed bounds, and the rest of the model is solved
// as an LP (or, for a pure integer model, evaluated at once).  An integral improving
// point is offered as an incumbent, a fractional one goes to the rounding heuristic.
// The working model's bounds and basis are left as they were found.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/root_util.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

using namespace rootutil;

namespace {

constexpr unsigned kRowNoNeed = 0x2000u | 0x200u;
constexpr unsigned kRowZeroOk = 0x400000u;

// Whether some row cannot be met under the bounds: the integer columns take their
// (fixed) integer bounds lo/up, the others the node bounds.  The full bound
// propagation over the rows belongs to the propagation pass; this check looks at
// every row once.
bool rows_infeasible(const BnbContext *ctx, const std::vector<int> &lo, const std::vector<int> &up) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double tol = std::max(ctx->feas_tol, 1e-9);
  for (int i = 0; i < lp.nRows; ++i) {
    const int sense = lp.rowSense[i];
    if (sense == BB_SENSE_N || lp.rowClass[i] == BB_ROWCLASS_REMOVED ||
        (lp.rowFlags[i] & (ROWF_REMOVED | ROWF_NONLINEAR)))
      continue;
    double mn = 0.0, mx = 0.0;
    bool mnInf = false, mxInf = false;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index, t = ip.colToInt[j];
      double l = ctx->col_lb[j], u = ctx->col_ub[j];
      if (t >= 0) {
        l = lo[t] <= -2147483646 ? -BB_INF : lo[t];
        u = up[t] >= 2147483645 ? BB_INF : up[t];
      }
      double v;
      if (prop_min_contrib(e.value, l, u, &v)) mn += v;
      else mnInf = true;
      if (prop_max_contrib(e.value, l, u, &v)) mx += v;
      else mxInf = true;
    }
    const double b = ctx->row_rhs[i], slack = tol * std::max(1.0, std::fabs(b));
    if ((sense == BB_SENSE_L || sense == BB_SENSE_E) && !mnInf && mn > b + slack) return true;
    if ((sense == BB_SENSE_G || sense == BB_SENSE_E) && !mxInf && mx < b - slack) return true;
  }
  return false;
}

}  // namespace

int bnb_root_zero_heuristic(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols, m = lp.nRows, nInt = ip.nIntCols;
  // 1.
  if (ctx->is_nonlinear || !w || nInt == 0) return 0;
  if (ctx->is_submip && (ctx->submip_mode == 0 || ctx->submip_mode == 1)) return 0;
  // 2. Nothing to do when every row is settled already.
  int covered = 0, zeroOk = 0;
  for (int i = 0; i < m; ++i) {
    const bool ok = (lp.rowFlags[i] & kRowZeroOk) != 0;
    if (ok) ++zeroOk;
    if (ok || lp.rowClass[i] == BB_ROWCLASS_REMOVED || (lp.rowFlags[i] & kRowNoNeed)) ++covered;
  }
  if (covered == m) {
    if (zeroOk == m) ctx->root.zeroHeuristicDone = 1;
    return 0;
  }
  // 3. Binaries at 0.
  std::vector<int> lo(ip.intLower, ip.intLower + nInt), up(ip.intUpper, ip.intUpper + nInt);
  std::vector<int> fixedCols;
  int nGeneral = 0;
  for (int t = 0; t < nInt; ++t) {
    const int j = ip.intCols[t];
    if (lo[t] == 0 && up[t] == 1 && lp.colClass[j] != COLCLASS_LOCK_DOWN) {
      up[t] = 0;
      fixedCols.push_back(j);
    } else if (up[t] > lo[t] + 1) {
      ++nGeneral;
    }
  }
  // 4.
  if (!fixedCols.empty() && rows_infeasible(ctx, lo, up)) return 0;
  // 5. General integers starting at 0.
  if (nGeneral > 0) {
    const size_t before = fixedCols.size();
    for (int t = 0; t < nInt; ++t) {
      const int j = ip.intCols[t];
      if (up[t] > lo[t] + 1 && lo[t] == 0 && lp.colClass[j] != COLCLASS_LOCK_DOWN) {
        up[t] = 0;
        fixedCols.push_back(j);
      }
    }
    if (fixedCols.size() > before && rows_infeasible(ctx, lo, up)) return 0;
  }
  // 6.
  if (fixedCols.empty()) return 0;
  const double sign = lp.objSign;
  std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
  double obj = 0.0;
  if (nInt < n) {
    // 7. The LP over the rest, bounds and basis restored afterwards.
    std::vector<int> cstat(static_cast<size_t>(w->nVars) + 1), rstat(static_cast<size_t>(w->nCons) + 1);
    if (KXgetBasis(w, cstat.data(), rstat.data()) != 0) return 0;
    std::vector<double> keep(fixedCols.size()), zero(fixedCols.size(), 0.0);
    for (size_t k = 0; k < fixedCols.size(); ++k) keep[k] = w->padU[fixedCols[k]];
    const int nf = static_cast<int>(fixedCols.size());
    bool usable = false, stopped = false;
    if (KXmodifyUpperBounds(w, nf, fixedCols.data(), zero.data()) == 0) {
      ctx->lp_solution_valid = 0;
      const int rc = bnb_optimize(ctx, KX_METHOD_DUAL_SIMPLEX,
                                  ctx->has_time_limit ? ctx->time_limit : -1.0, 1, 1, 1);
      stopped = rc == KXERR_USER_INTERRUPT;
      int st = 0;
      if (rc == 0 && KXgetInfo(w, KX_IINFO_PRIMAL_STATUS, &st) == 0 &&
          (st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL || st == 50))
        usable = KXgetObjective(w, &obj) == 0 && KXgetPrimalSolution(w, x.data()) == 0;
    }
    const int back = KXmodifyUpperBounds(w, nf, fixedCols.data(), keep.data());
    KXfreeSolverMemory(w);
    (void)KXloadBasis(w, cstat.data(), rstat.data());
    ctx->lp_solution_valid = 1;
    if (back != 0) return KXERR_INTERNAL_ERROR;
    // The host asked the LP to stop: the solve ends with the heuristic.
    if (stopped) return KXERR_USER_INTERRUPT;
    if (!usable) return 0;
  } else {
    // 8. A pure integer model: the point of the fixed bounds.
    for (int t = 0; t < nInt; ++t) {
      const int j = ip.intCols[t];
      x[j] = lo[t] == up[t] ? lo[t] : std::min(static_cast<double>(up[t]), 1e8);
    }
    if (KXcalcObjFunc(w, x.data(), &obj) != 0) return 0;
    std::vector<double> r(static_cast<size_t>(m) + 1, 0.0);
    int nErr = 0;
    prop_row_residuals(ctx, x.data(), r.data(), &nErr, 0, 1);
    if (nErr > 0) return 0;
    const double tol = ctx->feas_tol > 0.0 ? ctx->feas_tol : 1e-7;
    if (mpre_max_row_violation(r.data(), &lp, 0) > tol) return 0;
  }
  // 9, 10.
  std::vector<int> list(static_cast<size_t>(nInt) + 1);
  int marginal = 0, fixedFrac = 0;
  const int nFrac = prop_int_infeas_count(&ip, x.data(), list.data(), &marginal, &fixedFrac,
                                          ctx->int_tol, ctx->rel_int_tol);
  int status = 0;
  if (nFrac == 0) {
    if (obj * sign < ctx->incumbent_val)
      (void)bnb_new_solution(ctx, x.data(), obj, -1, 1, 0, 0, -1.0, &status, 4);
  } else if (nFrac > 0) {
    int found = 0;
    status = rnd_round_heuristic(ctx, x.data(), obj, nFrac, 20, &found);
  }
  // 11.
  ctx->root.zeroHeuristicDone = 1;
  return status;
}
