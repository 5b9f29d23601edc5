// Shared services of the branch-and-bound context: scratch areas, row residuals at a
// point, sort comparators and the distance of a node's integer box from the incumbent.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "runtime/mem.h"

namespace {

// Gives 0 when there is no working model or no pool, so callers need no test of their own.
int pool_cuts(const BnbContext *ctx) {
  const KXmodel m = ctx->work_model;
  return m && m->pCutPool ? m->pCutPool->count : 0;
}

// Grows a scratch area to need + 1 entries, keeping its contents; the area stays as
// it was when memory runs out.
template <typename T, typename Alloc>
int grow_area(T **area, int *size, long long need, Alloc alloc) {
  if (need <= *size) return 0;
  // The size is kept in an int, so need + 1 must stay within its range.
  if (need + 1 > 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  T *grown = nullptr;
  if (alloc(&grown, static_cast<mem_count_t>(need + 1)) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (*area && *size > 0) std::memcpy(grown, *area, sizeof(T) * static_cast<std::size_t>(*size));
  // The old block goes only after its entries are copied; pointers taken into it before the call
  // are stale from here on. *size then records need, one below the number of entries allocated.
  mem_free(area);
  *area = grown;
  *size = static_cast<int>(need);
  return 0;
}

// Sums over the integer columns the whole units by which the incumbent lies outside the node's
// box, its value first lifted to col_lb for the lower test or cut to col_ub for the upper one. The
// result is 0 without an incumbent point, and also when the point lies inside the box.
int excess(const BnbContext *ctx, bool blockOnly) {
  if (ctx->bnb_status != 3 || !ctx->work_model || !ctx->work_model->pMipSolution ||
      !ctx->work_model->pMipSolution->padX || !ctx->col_lb)
    return 0;
  const double *v = ctx->work_model->pMipSolution->padX;
  const double eps = ctx->int_tol;
  const BbIpData &ip = ctx->ipdata;
  int sum = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    // Without a col_tree no column qualifies, so the block-only sum is 0.
    if (blockOnly && (!ctx->col_tree || ctx->col_tree[j] != ctx->cur_tree + 1)) continue;
    const double lo = ip.intLower[k], up = ip.intUpper[k];
    const double a = std::fmax(v[j], ctx->col_lb[j]);
    if (lo - eps > a) {
      // eps is added before truncating so that rounding does not lose a unit: with eps = 1e-6, lo
      // = 3 and a = 1.0000005 the sum 2.0000005 gives 2, where 1.9999995 would give 1.
      sum += static_cast<int>(std::trunc(lo + eps - a));
      continue;
    }
    const double b = std::fmin(v[j], ctx->col_ub[j]);
    if (b > up + eps) sum += static_cast<int>(std::trunc(b + eps - up));
  }
  return sum;
}

// Copies the bytes instead of casting the pointer, so a record need not be aligned for T.
template <typename T> T field(const void *rec, std::size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char *>(rec) + offset, sizeof v);
  return v;
}

// Compares rather than subtracts, since a difference such as 0.3 - 0.1 would become 0 as an int.
int order(double first, double second) { return first < second ? -1 : first > second ? 1 : 0; }

}  // namespace

// Without pool cuts the areas are left as they are. If the second area cannot grow, the first
// keeps its new size; a repeated call then skips it.
int prop_work_grow(BnbContext *ctx) {
  const int c = pool_cuts(ctx);
  if (c == 0) return 0;
  const long long R = static_cast<long long>(ctx->lpdata.nRows) + c;
  const long long ni = ctx->ipdata.nIntCols, nc = ctx->lpdata.nCols, nr = ctx->lpdata.nRows;
  const long long rem = ctx->ipdata.nRemovedInts;
  // With 10 rows, 5 cuts, 20 columns, 4 integer columns and none removed, R is 15 and this is 10 +
  // 20 + 8 + 8 + 70 = 116.
  const long long intNeed =
      std::max(nr, ni) + std::max(nc, R) + 2 * ni + 8 + 2 * (R + rem + nc);
  const long long dblNeed = 3 * std::max(nc, R) + std::max(nc, nr) + 2 * ni + rem + nc + 10;
  int r = grow_area(&ctx->iwork, &ctx->iwork_size, intNeed,
                    [](int **p, mem_count_t n) { return mem_malloc_ints(p, n, MEM_HERE); });
  if (r) return r;
  return grow_area(&ctx->fwork, &ctx->fwork_size, dblNeed,
                   [](double **p, mem_count_t n) { return mem_malloc_doubles(p, n, MEM_HERE); });
}

// Only tests the recorded sizes and changes nothing; both areas must be large enough for a 1.
int prop_work_fits(const BnbContext *ctx) {
  const long long R1 = static_cast<long long>(ctx->lpdata.nRows) + pool_cuts(ctx) + 1;
  const long long ni = ctx->ipdata.nIntCols, nc = ctx->lpdata.nCols;
  const long long rem = ctx->ipdata.nRemovedInts;
  const bool ints = 3 * ni + std::max(nc, R1) + 8 + 2 * (rem + nc + R1) <= ctx->iwork_size;
  const bool dbls = rem + 2 * ni + nc + 3 * std::max(nc, R1) + 10 <= ctx->fwork_size;
  return ints && dbls ? 1 : 0;
}

void prop_row_residuals(BnbContext *ctx, const double *x, double *residual, int *nErrors,
                        int markErrors, int linearOnly) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  // Purely linear rows are computed directly as row_rhs - A*x, which cannot fail, so the error
  // count is 0. With right-hand side 10, coefficients 2 and 3 and x = (1, 2) the residual is 2.
  if (ctx->lastCutDepth != 0 && !lp.colMatrix.empty() && !lp.nonlinearMarked && ctx->row_rhs) {
    if (nErrors) *nErrors = 0;
    std::copy(ctx->row_rhs, ctx->row_rhs + m, residual);
    const int n = std::min(lp.nCols, static_cast<int>(lp.colMatrix.size()));
    for (int j = 0; j < n; ++j) {
      if (x[j] == 0.0) continue;
      for (const BbEntry &e : lp.colMatrix[j])
        if (e.index >= 0 && e.index < m) residual[e.index] -= e.value * x[j];
    }
    return;
  }
  int failures = 0;
  (void)nlp_constraint_values(ctx->work_model, x, residual, &failures, markErrors, linearOnly);
  if (nErrors) *nErrors = failures;
  if (ctx->lastCutDepth != 0 && ctx->row_rhs) {
    const KXmodel w = ctx->work_model;
    // The evaluator works from the model's padB, so its residuals are shifted to row_rhs. Equal
    // sides are skipped, which also keeps two equal infinities from producing a NaN.
    for (int i = 0; i < m && i < w->nCons; ++i)
      if (ctx->row_rhs[i] != w->padB[i]) residual[i] += ctx->row_rhs[i] - w->padB[i];
  }
}

int prop_int_bound_excess(const BnbContext *ctx) { return excess(ctx, false); }
int prop_int_bound_excess_tree(const BnbContext *ctx) { return excess(ctx, true); }

int prop_cmp_key_asc(const void *a, const void *b) {
  return order(field<float>(a, 4), field<float>(b, 4));
}

int prop_cmp_f32_asc(const void *a, const void *b) { return prop_cmp_key_asc(a, b); }

int prop_cmp_f32_desc(const void *a, const void *b) {
  return -order(field<float>(a, 4), field<float>(b, 4));
}

// The larger integer key comes first and the float only breaks ties: (5, 0.2), (5, 0.9), (3, 0.1)
// is sorted order.
int prop_cmp_int_desc_f32_asc(const void *a, const void *b) {
  const int ka = field<int>(a, 4), kb = field<int>(b, 4);
  if (ka != kb) return ka > kb ? -1 : 1;
  return order(field<float>(a, 8), field<float>(b, 8));
}

// When the floats at offset 8 lie on different sides of 0.01, the larger one comes first whatever
// the scores at offset 4 say: (1, 0.5) precedes (9, 0.005). On the same side the higher score
// decides, then the larger float.
int prop_cmp_probe_candidates(const void *a, const void *b) {
  const float sa = field<float>(a, 4), sb = field<float>(b, 4);
  const float fa = field<float>(a, 8), fb = field<float>(b, 8);
  const float lo = std::min(fa, fb), hi = std::max(fa, fb);
  if (lo <= 0.01f && hi >= 0.01f && fa != fb) return fa > fb ? -1 : 1;
  if (sa != sb) return sa > sb ? -1 : 1;
  if (fa != fb) return fa > fb ? -1 : 1;
  return 0;
}

int prop_cmp_fourth_f64_asc(const void *a, const void *b) {
  return order(field<double>(a, 24), field<double>(b, 24));
}
