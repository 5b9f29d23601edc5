// The variable-bound coefficient scaling: binaries y switch amounts z through rows
// z <= U y (or z <= U (1 - y)), which let the relaxation open y only by z / U.  Each
// amount column keeps a working capacity S, first its upper bound, and its
// variable-bound rows are rewritten as if the capacity were S; after every change the
// relaxation is re-solved and S moves in damped steps towards the amount the LP uses.
// Integral LP points are offered, fractional ones rounded.  The rewritten coefficients
// and right-hand sides are set back from the branch-and-bound row data, which keeps the
// unedited rows, and the basis is reloaded, on every way out.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/heur/lpfree_round.h"
#include "mip/heur/pump/pump.h"
#include "mip/heur/pump/pump_loop.h"
#include "mip/heur/ub_dive.h"
#include "mip/prop/col_access.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

bool is_int_col(const BnbContext *ctx, int j) { return fp_int_index(ctx, j) >= 0; }

bool is_binary_col(const BnbContext *ctx, int j) {
  const int k = fp_int_index(ctx, j);
  return k >= 0 && fp_lo(ctx, k) == 0 && fp_up(ctx, k) == 1;
}

bool linked_in(const int *map, int j, int n) {
  if (!map) return false;
  const long long v = std::llabs(static_cast<long long>(map[j]));
  return v >= 1 && v <= 2LL * n;
}

// The coefficient of column j in row r of the working model (0 when absent).
double model_coef(KXmodel w, int j, int r) {
  if (!w->paiAcols || j >= w->nVars) return 0.0;
  const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
  for (int q = b; q < b + len; ++q)
    if (w->paiArows[q] == r) return w->padAcoef[q];
  return 0.0;
}

// The arrays of one call that the rewrite of a column reads and marks.
struct VubScale {
  BnbContext *ctx = nullptr;
  KXmodel w = nullptr;
  int n = 0;
  double *S = nullptr;
  int *rowState = nullptr, *colState = nullptr;
};

// Writes the capacity S_j into the variable-bound rows of amount column j.
void rewrite(VubScale &v, int j) {
  BnbContext *ctx = v.ctx;
  const BbLpData &lp = ctx->lpdata;
  const bool doubly = linked_in(ctx->root.binLink2, j, v.n);
  bool done = false;
  prop_for_column(&lp, j, [&](int r, double a) {
    if (done) return;
    const int s = lp.rowSense[r];
    if ((s != BB_SENSE_L && s != BB_SENSE_G) || lp.rowClass[r] != 12 || !(a * s > 0.0)) return;
    int y = -1, z = -1;
    double ay = 0.0, az = 0.0, beta = 0.0;
    if (!heu_vub_row(r, ctx, &y, &z, &ay, &az, &beta)) return;
    const double Sj = v.S[j];
    if (ay < 0.0 && std::fabs(beta) < ctx->zero_tol) {
      // z <= S y.
      const double c = -Sj * az * s;
      (void)KXmodifyAj(v.w, y, 1, &r, &c);
      v.rowState[r] = 1;
    } else if (ay > 0.0 && std::fabs(beta - ay) < ctx->zero_tol) {
      // z <= S (1 - y): the right-hand side moves with the coefficient.  Fixed columns of
      // the row keep their share of it.
      const double c = az * Sj * s;
      const double b = c + (ctx->row_rhs[r] - s * beta);
      (void)KXmodifyAj(v.w, y, 1, &r, &c);
      (void)KXmodifyRHS(v.w, 1, &r, &b);
      v.rowState[r] = 2;
    } else {
      return;
    }
    v.colState[y] = 1;
    if (!doubly) done = true;
  });
}

}  // namespace

int heu_vub_row(int r, const BnbContext *ctx, int *y, int *z, double *ay, double *az, double *beta) {
  const BbLpData &lp = ctx->lpdata;
  *y = *z = -1;
  *ay = *az = 0.0;
  const int s = lp.rowSense[r];
  if (s == BB_SENSE_N) return 0;
  const double sigma = s == BB_SENSE_G ? -1.0 : 1.0;
  *beta = sigma * ctx->row_rhs[r];
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int j = e.index;
    const double a = sigma * e.value;
    if (ctx->col_lb[j] == ctx->col_ub[j]) {
      *beta -= ctx->col_lb[j] * a;
    } else if (is_binary_col(ctx, j)) {
      if (*y >= 0) return 0;
      *y = j;
      *ay = a;
    } else {
      if (*z >= 0) return 0;
      *z = j;
      *az = a;
    }
  }
  if (*y < 0 || *z < 0) return 0;
  KXmodel w = ctx->work_model;
  if (ctx->tree_mark > 0 && *z < w->nVars && ctx->col_ub[*z] != w->padU[*z]) {
    *az = sigma * model_coef(w, *z, r);
    *ay = sigma * model_coef(w, *y, r);
  }
  return 1;
}

int heu_vub_scale_step(BnbContext *ctx, int nL, const int *L, double *cap, const double *xs, const double *xps,
                       int *rowState, int *colState, std::vector<HeuKeyItem> &items, double f, double tol,
                       int *changeCounter) {
  VubScale v;
  v.ctx = ctx;
  v.w = ctx->work_model;
  v.n = ctx->lpdata.nCols;
  v.S = cap;
  v.rowState = rowState;
  v.colState = colState;
  const unsigned *flags = ctx->lpdata.colFlags.data();
  auto int_like = [&](int j) { return is_int_col(ctx, j) || (flags[j] & 8u); };
  bool changed = false, fallback = false;
  items.clear();
  // 1.
  for (int q = 0; q < nL; ++q) {
    const int j = L[q];
    const double x = xs[j], P = xps[j], S = v.S[j], U = ctx->col_ub[j];
    if (!(tol < x && x < U - tol)) continue;
    if ((x <= P + tol && std::fabs(x - S) > tol) || S == U) {
      if (int_like(j)) {
        const double d = std::max(0.0, S - x);
        double qv = std::trunc(f * d) + 1.0;
        if (qv > d - tol) qv = std::max(0.0, qv - 1.0);
        if (qv > tol && S - qv >= 1.0) items.push_back({j, static_cast<float>(qv)});
        else if (qv <= tol && S > 1.5) fallback = true;
      } else {
        const double t = f * std::max(0.0, S - x);
        if (t > tol && S - t > std::max(0.001 * U, -3.0))
          items.push_back({j, static_cast<float>(std::min(t, 1e8) + tol)});
      }
    } else if ((x > P + tol && 2.0 * x > S / 3.0) || (std::fabs(x - P) <= tol && std::fabs(x - S) <= tol)) {
      if (int_like(j)) {
        const double r = std::min({f * (U - S), std::max(0.0, S - x), std::max(1.0, x - P)});
        double qv = std::trunc(f * r) + 1.0;
        if (qv > r - tol) qv = std::max(1.0, qv - 1.0);
        if (qv > tol && S + qv <= U) {
          v.S[j] = S + qv;
          changed = true;
          rewrite(v, j);
        }
      } else {
        const double r = std::min({f * (U - S), std::max(0.0, S - x), x - P});
        if (r > tol && S + r <= U) {
          v.S[j] = S + r;
          changed = true;
          rewrite(v, j);
        }
      }
    }
  }
  // 2. The largest lowerings, down to a third of the largest.
  if (!items.empty()) {
    std::qsort(items.data(), items.size(), sizeof(HeuKeyItem), heu_cmp_key_asc);
    const float K = items.back().key;
    for (size_t q = items.size(); q-- > 0;) {
      const HeuKeyItem &it = items[q];
      if (q + 1 < items.size() && !(it.key >= 0.333333 * K)) break;
      v.S[it.index] -= it.key;
      changed = true;
      rewrite(v, it.index);
    }
  }
  // 3. Nothing moved: the smallest capacities of the integer-like columns lose one unit.
  if (!changed && fallback) {
    items.clear();
    for (int q = 0; q < nL; ++q) {
      const int j = L[q];
      const double x = xs[j], P = xps[j], S = v.S[j], U = ctx->col_ub[j];
      if (!int_like(j) || !(tol < x && x < U - tol) || !(x <= P || S == U)) continue;
      const double d = std::max(0.0, S - x);
      double qv = std::trunc(f * d) + 1.0;
      if (qv > d - tol) qv = std::max(1.0, qv - 1.0);
      if (qv > tol && S - qv >= 1.0) items.push_back({j, static_cast<float>(S)});
    }
    if (!items.empty()) {
      ++*changeCounter;
      std::qsort(items.data(), items.size(), sizeof(HeuKeyItem), heu_cmp_key_asc);
      const float smallest = items.front().key;
      for (const HeuKeyItem &it : items) {
        if (!(it.key <= smallest + 1.0f)) break;
        v.S[it.index] -= 1.0;
        changed = true;
        rewrite(v, it.index);
      }
    }
  }
  return changed ? 1 : 0;
}

int heu_vub_scale(BnbContext *ctx, double timeLimit, int, int *result, int *, double *, int, int, int *applied) {
  // 1.
  const TimeStamp t0 = tim_now();
  *result = 0;
  *applied = 0;
  if (ctx->is_nonlinear || !ctx->bin_link) return 0;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows, nI = ip.nIntCols;
  KXmodel w = ctx->work_model;
  // 2.
  int p = 0;
  pool_get_count(w, &p, nullptr);
  double *dblock = nullptr;
  int *iblock = nullptr;
  std::vector<HeuKeyItem> items;
  bool memory = mem_calloc_doubles(&dblock, 3LL * n + m + 1, MEM_HERE) == 0 &&
                mem_calloc_ints(&iblock, 4LL * n + 2LL * m + p + 1, MEM_HERE) == 0;
  if (memory) {
    try {
      items.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
      memory = false;
    }
  }
  if (!memory) {
    mem_free(&dblock);
    mem_free(&iblock);
    heu_fp_book_time(ctx, t0);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  double *S = dblock, *x = S + n, *act = x + n, *xp = act + m;
  int *L = iblock, *rowState = L + n, *colState = rowState + m, *colB = colState + n, *rowB = colB + n;
  int nL = 0;
  const bool basisSaved = KXgetBasis(w, colB, rowB) == 0;
  // 3. Binaries must be one-sided, other integer columns linked.
  bool passes = true, binarySeen = false;
  for (int k = 0; k < nI && passes; ++k) {
    const int j = ip.intCols[k];
    if (ip.intLower[k] == 0 && ip.intUpper[k] == 1) {
      binarySeen = true;
      passes = fp_locked_class(fp_class(ctx, j));
    } else {
      passes = linked_in(ctx->bin_link, j, n);
    }
  }
  // 4. Amount columns.
  if (passes) {
    for (int j = 0; j < n && passes; ++j) {
      if (!linked_in(ctx->bin_link, j, n) || ctx->col_lb[j] != 0.0) continue;
      if (is_int_col(ctx, j)) {
        if (ctx->col_ub[j] == 1.0) continue;
      } else if (!(lp.colFlags[j] & 8u)) {
        passes = false;
        continue;
      }
      S[j] = ctx->col_ub[j];
      L[nL++] = j;
    }
  }
  int code = 0;
  // 5.-6.
  if (passes && binarySeen && nL > 0) {
    *applied = 1;
    const double tol = FP_ZERO_TOL;
    for (int j = 0; j < n; ++j) x[j] = xp[j] = ctx->node_lp.x[j];
    NodeLpSolution rec{};
    rec.n = n;
    rec.m = m;
    rec.x = x;
    rec.slacks = act;
    const double deadline = heu_fp_deadline(ctx, t0, timeLimit);
    // 7.
    int i = 0, k = 0;
    do {
      const int changed = heu_vub_scale_step(ctx, nL, L, S, x, xp, rowState, colState, items, 0.5, tol, &k);
      ++i;
      if (!changed) break;
      if (i > 1) std::copy(x, x + n, xp);
      if (!heu_dive_resolve(ctx, deadline, &rec, i, &code)) break;
    } while (i < ctx->fp_iter_limit && k < 10);
    // 8. The rows back as the row data holds them.
    for (int r = 0; r < m; ++r) {
      if (rowState[r] == 0) continue;
      for (const BbEntry &e : lp.rowMatrix[r])
        if (colState[e.index] == 1) (void)KXmodifyAj(w, e.index, 1, &r, &e.value);
      if (rowState[r] == 2) (void)KXmodifyRHS(w, 1, &r, &ctx->row_rhs[r]);
    }
  }
  // 9.
  if (*applied) heu_fp_reload_basis(ctx, w, basisSaved, colB, rowB);
  // 10.-11.
  mem_free(&dblock);
  mem_free(&iblock);
  heu_fp_book_time(ctx, t0);
  return code;
}
