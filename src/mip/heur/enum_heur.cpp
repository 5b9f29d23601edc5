// The enumeration heuristic: a nearly integral node point fixes every two-valued
// integer column it already holds at one of its values, a few lock-free fixings are
// released until about a dozen columns are open, the open columns are enumerated
// exhaustively, and the enumerated subspace is cut off with an "ENUM" row.  Passes
// repeat while one improves the incumbent.
#include "mip/heur/enum_heur.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bnb.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/tree_fixing.h"
#include "mip/mip_pending.h"
#include "mip/prop/propagate.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

constexpr int kIntLoInf = -2147483646;
constexpr int kIntUpInf = 2147483645;

// The incumbent objective in minimisation form.
double incumbent_min(const BnbContext *ctx) { return ctx->lpdata.objSign * ctx->incumbent_obj; }

bool two_valued(int lo, int up) { return lo > kIntLoInf && up < kIntUpInf && lo + 1 == up; }

// The enumerator the heuristic runs by default: the exhaustive enumeration of the open
// two-valued columns, which offers improving points itself.
int default_enumerator(BnbContext *ctx, const double *x, int *found) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ctx->ipdata.nIntCols;
  const int intCap = 2 * n + m + 2 * nInt + 8;
  const int realCap = n + std::max(m, 2 * nInt) + 8;
  std::vector<int> ints(static_cast<size_t>(intCap));
  std::vector<double> reals(static_cast<size_t>(realCap));
  int exhausted = 0;
  const int rc = dec_enumerate_ints(ctx, x, nullptr, &exhausted, ints.data(), reals.data(), intCap, realCap, 0, 0,
                                    nullptr, nullptr, nullptr, nullptr);
  *found = exhausted;
  return rc;
}

}  // namespace

int heu_enum_passes(BnbContext *ctx, int cutLimit, int *cutCount, int *err, int *verdict, int resolve,
                    HeuEnumerator enumerate) {
  BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols;
  const double tol = std::max(0.001, ctx->int_tol);
  double inc0 = incumbent_min(ctx);
  int result = 0;
  // Everything the passes store is reserved here, so that no allocation can fail
  // while the fixings are in place.
  std::vector<int> L0, U0, list, idx;
  std::vector<double> val;
  L0.reserve(static_cast<size_t>(nInt));
  U0.reserve(static_cast<size_t>(nInt));
  list.reserve(static_cast<size_t>(nInt));
  idx.reserve(static_cast<size_t>(nInt));
  val.reserve(static_cast<size_t>(nInt));
  for (;;) {
    const double *x = ctx->node_lp.x;
    int nfree = 0, nU = 0, nL = 0;
    for (int k = 0; k < nInt; ++k) {
      if (!two_valued(ip.intLower[k], ip.intUpper[k])) continue;
      const int j = ip.intCols[k];
      ++nfree;
      if (std::fabs(x[j] - ip.intLower[k]) <= tol) ++nL;
      else if (std::fabs(x[j] - ip.intUpper[k]) <= tol) ++nU;
    }
    if (nfree - nU - nL >= 15) return result;
    // Fixing: the saved bounds and the list (j at the upper value, -1 - j at the lower).
    L0.assign(ip.intLower, ip.intLower + nInt);
    U0.assign(ip.intUpper, ip.intUpper + nInt);
    list.clear();
    int u = -1;
    for (int k = 0; k < nInt; ++k) {
      if (!two_valued(L0[k], U0[k])) continue;
      const int j = ip.intCols[k];
      if (std::fabs(x[j] - L0[k]) <= tol) {
        heu_set_int_upper(ctx, k, L0[k]);
        list.push_back(-1 - j);
      } else if (std::fabs(x[j] - U0[k]) <= tol) {
        heu_set_int_lower(ctx, k, U0[k]);
        list.push_back(j);
        ++u;
      }
    }
    // Releasing lock-free fixings until about a dozen columns are open.
    const double *d = ctx->node_lp.reduced_costs;
    const double *c = ctx->work_model->padC;
    while (list.size() > 1 && nfree - static_cast<int>(list.size()) < 12) {
      int choice = -1;
      for (int p = 0; p < static_cast<int>(list.size()); ++p) {
        const int e = list[p];
        const int j = e >= 0 ? e : -1 - e;
        const int cls = j < static_cast<int>(ctx->lpdata.colClass.size()) ? ctx->lpdata.colClass[j] : 0;
        const bool eligible = e < 0 ? (cls == 4 || cls == 22) : (cls == 3 || cls == 21);
        if (!eligible) continue;
        if (choice < 0) {
          choice = p;
          continue;
        }
        const int q = list[choice] >= 0 ? list[choice] : -1 - list[choice];
        const double dj = d ? std::fabs(d[j]) : 0.0, dq = d ? std::fabs(d[q]) : 0.0;
        if (dj < dq - 1e-7 || (std::fabs(dj - dq) < 1e-7 && std::fabs(c[j]) < std::fabs(c[q]))) choice = p;
      }
      if (choice < 0) break;
      const int e = list[choice];
      list[choice] = list.back();
      list.pop_back();
      const int j = e >= 0 ? e : -1 - e, k = ip.colToInt[j];
      if (e >= 0) {
        heu_set_int_lower(ctx, k, L0[k]);
        --u;
      } else {
        heu_set_int_upper(ctx, k, U0[k]);
      }
    }
    int found = 0;
    try {
      *err = enumerate(ctx, x, &found);
    } catch (const std::bad_alloc &) {
      *err = KXERR_NOT_ENOUGH_MEMORY;
      found = 0;
    }
    // Restore the bounds and build the row that cuts the enumerated subspace off.
    idx.clear();
    val.clear();
    double act = 0.0;
    for (int k = 0; k < nInt; ++k) {
      const int j = ip.intCols[k];
      if (ip.intUpper[k] < U0[k]) {
        heu_set_int_upper(ctx, k, U0[k]);
        idx.push_back(j);
        val.push_back(-1.0);
        u -= L0[k];
        act -= x[j];
      } else if (ip.intLower[k] > L0[k]) {
        heu_set_int_lower(ctx, k, L0[k]);
        idx.push_back(j);
        val.push_back(1.0);
        u += L0[k];
        act += x[j];
      }
    }
    const double v = act - u;
    if (*err || found <= 0 || *cutCount >= cutLimit) return result;
    const bool improved = incumbent_min(ctx) != inc0;
    if (!(v > 0.001 || (improved && v > 0.0001))) return result;
    if (cut_add_cut(ctx, cutLimit, 1, 1e-10, u, static_cast<int>(idx.size()), idx.data(), val.data(), cutCount, 0,
                    nullptr, 0, "ENUM") != 1)
      return result;
    *err = prop_work_grow(ctx);
    if (resolve) {
      int st = 0, viol = 0;
      bnb_solve_relaxation(ctx, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 0, &viol, 0,
                           mip_best_bound(ctx), 0, 4);
      if (st == RELAX_NO_ANSWER) {
        *verdict = -1;
        *err = KXERR_NUMERICAL_INSTABILITY;
        return 1;
      }
      if (st == RELAX_UNBOUNDED) *verdict = -1;
      else if (st == RELAX_INFEASIBLE || st == RELAX_CUTOFF) *verdict = 1;
      else if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED || st == KXERR_NOT_ENOUGH_MEMORY) {
        *err = st;
        return 1;
      } else if (st == RELAX_SOLVER_FAILED) {
        *err = KXERR_NUMERICAL_INSTABILITY;
        return 1;
      } else if ((st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL || st == RELAX_UNTRUSTED) && *verdict == 0) {
        (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
      }
    }
    result = 1;
    if (*err || *verdict != 0) return result;
    if (incumbent_min(ctx) == inc0) return 1;
    inc0 = incumbent_min(ctx);
  }
}

int heu_enum(BnbContext *ctx, int cutLimit, int *cutCount, int *err, int *verdict, int resolve) {
  int localCount = 0, localErr = 0, localVerdict = 0;
  if (!cutCount) cutCount = &localCount;
  if (!err) err = &localErr;
  if (!verdict) verdict = &localVerdict;
  *err = 0;
  *verdict = 0;
  const BbLpData &lp = ctx->lpdata;
  if (!ctx->work_model || !ctx->node_lp.x || lp.nonlinearMarked || lp.nNonlinearRows > 0 || lp.nQuadTerms > 0 ||
      lp.nCones > 0 || (lp.objFlags & BB_ROW_NONLINEAR))
    return 0;
  try {
    const int n = lp.nCols, m = lp.nRows;
    std::vector<int> freeList(static_cast<size_t>(n) + 1), rowCounts(static_cast<size_t>(m) + 1);
    int count = 0;
    if (!dec_enum_collect_free(ctx, &count, freeList.data(), rowCounts.data())) return 0;
    return heu_enum_passes(ctx, cutLimit, cutCount, err, verdict, resolve, default_enumerator);
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
}
