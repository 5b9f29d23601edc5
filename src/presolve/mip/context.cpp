// The working copy of an integer model that one MIP presolve call reduces, its room
// for growth, the tolerances the passes read and the shared sort comparators.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "env/options/mip_options.h"
#include "mip/cuts/cgraph.h"
#include "presolve/mip/mip_presolve.h"

// Missing options or a setting that is not positive give the default, so callers can divide by or
// compare with a tolerance above zero.
double mpre_zero_tol(const MipPresolveCtx *ctx) {
  return ctx->options && ctx->options->dZeroTol > 0.0 ? ctx->options->dZeroTol : 1e-10;
}
double mpre_feas_tol(const MipPresolveCtx *) { return 1e-7; }
double mpre_int_tol(const MipPresolveCtx *ctx) {
  return ctx->options && ctx->options->dIntTol > 0.0 ? ctx->options->dIntTol : 1e-6;
}

// Sizes the spare rows, columns and nonzeros from the model's own size. With 1000 rows, 400 of
// them not equalities, 2000 columns and 10000 nonzeros, XR is 100, XC is 400 + 200 = 600 and XNZ
// is 2000 + 1000 + 5000 = 8000.
void mpre_room(int mL, int nNotE, int nL, int nzL, int *XR, int *XC, int *XNZ) {
  *XR = std::max(mL / 10, 100);
  *XC = nNotE + std::min(mL / 5, 200);
  // The + 1 keeps the average row length defined for a model without rows. From an average of 501
  // on, the room is a much smaller share of the nonzeros.
  if (nzL / (mL + 1) < 501) *XNZ = nL + std::max(1000, mL) + nzL / 2;
  else *XNZ = nL / 10 + std::max(1000, mL) + nzL / 100;
}

MipPresolveCtx::~MipPresolveCtx() {
  cgraph_free(&conflicts);
  prop_vub_list_free(&vubList);
  // ctx->lp and ctx->ip point at these owned objects, and lb and ub into the first, so none of
  // them may be used afterwards.
  if (ownIp) {
    prop_ipdata_free(ownIp);
    delete ownIp;
  }
  delete ownLp;
}

void mpre_set_lb(MipPresolveCtx *ctx, int j, double v) {
  const double old = ctx->lb[j];
  if (old == v) return;
  // The activities are updated by the difference, so this needs the old bound and comes before the
  // write. Before activities exist, or for a removed column (negative count), there is nothing to
  // update.
  if (!ctx->lp->minCount.empty() && ctx->colCount[j] >= 0) prop_lb_changed(ctx->lp, j, old, v);
  ctx->lb[j] = v;
  if (mpre_is_int(ctx, j)) {
    const int k = ctx->ip->colToInt[j];
    // The int copy is rounded up after a slack of 1e-9: 2.5 becomes 3, while 2.0000000005 stays 2.
    // Values beyond the int range are caught first, as casting them would be undefined. The real
    // bound keeps v unrounded.
    ctx->ip->intLower[k] = v <= -2147483646.0 ? BB_INT_MINUS_INF
                           : v >= 2147483645.0 ? 2147483645
                                               : static_cast<int>(std::ceil(v - 1e-9));
  }
}

void mpre_set_ub(MipPresolveCtx *ctx, int j, double v) {
  const double old = ctx->ub[j];
  if (old == v) return;
  if (!ctx->lp->minCount.empty() && ctx->colCount[j] >= 0) prop_ub_changed(ctx->lp, j, old, v);
  ctx->ub[j] = v;
  if (mpre_is_int(ctx, j)) {
    const int k = ctx->ip->colToInt[j];
    // Mirror of the lower bound: 2.9999999995 still gives 3, and 2.5 gives 2.
    ctx->ip->intUpper[k] = v >= 2147483645.0 ? BB_INT_PLUS_INF
                           : v <= -2147483646.0 ? -2147483646
                                                : static_cast<int>(std::floor(v + 1e-9));
  }
}

void mpre_note_row_scale(MipPresolveCtx *ctx, int r, double f) {
  // The negated test also turns away NaN. A factor of 1 needs no entry, since rows past the end of
  // the vector read as 1.
  if (r < 0 || !(f > 0.0) || f == 1.0) return;
  if (ctx->rowScale.size() <= static_cast<size_t>(r)) ctx->rowScale.resize(static_cast<size_t>(r) + 1, 1.0);
  // Factors accumulate: scaling by 1000 and then by 0.5 leaves 500. The empty-equality test of the
  // core reductions widens its tolerance by this product when it exceeds 1.
  ctx->rowScale[r] *= f;
}

double mpre_row_scale(const MipPresolveCtx *ctx, int r) {
  return r >= 0 && static_cast<size_t>(r) < ctx->rowScale.size() ? ctx->rowScale[r] : 1.0;
}

// Returns 1 when j is integer on exit and 0 when there is no room. Every check comes before the
// first write, so a refusal leaves the integer data as it was.
int mpre_add_int_col(MipPresolveCtx *ctx, int j) {
  BbIpData *ip = ctx->ip;
  if (mpre_is_int(ctx, j)) return 1;
  if (!ip || !ip->colToInt || j < 0 || j >= ip->colMapCapacity) return 0;
  const int k = ip->nIntCols;
  // nIntCols grows with each added column, so the limit is taken from the count saved at build
  // time.
  if (k >= ctx->intCapacityBase + ip->extraInts) return 0;
  ip->intCols[k] = j;
  ip->colToInt[j] = k;
  ip->nIntCols = k + 1;
  const double l = ctx->lb[j], u = ctx->ub[j];
  ip->intLower[k] = l <= -2147483646.0 ? BB_INT_MINUS_INF : static_cast<int>(std::ceil(l - 1e-9));
  ip->intUpper[k] = u >= 2147483645.0 ? BB_INT_PLUS_INF : static_cast<int>(std::floor(u + 1e-9));
  return 1;
}

void mpre_refresh_activities(MipPresolveCtx *ctx) {
  BbLpData *lp = ctx->lp;
  if (lp->minCount.empty()) return;
  // Only live rows flagged inexact are reset; the others keep their running activities.
  for (int i = 0; i < ctx->m; ++i)
    if ((lp->rowFlags[i] & BB_ROW_INEXACT) && !(lp->rowFlags[i] & BB_ROW_REMOVED))
      prop_activity_reset_row(lp, i, ctx->rhs.data(), ctx->colCount);
}

// Returns 0 or an error code. After an error the context may be partly filled, but what was
// allocated already hangs on it and goes with its destructor.
int mpre_ctx_build(MipPresolveCtx *ctx, KXmodel model, double dropTol, int *dropped) {
  *dropped = 0;
  int n = 0, m = 0, nz = 0;
  int err = KXgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
  if (err) return err;
  try {
    std::vector<char> types(m + 1);
    if (m > 0) {
      err = KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, types.data(), nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr);
      if (err) return err;
    }
    // Row types are read ahead of the matrix because the number of rows other than equalities
    // decides the column room.
    int nNotE = 0;
    for (int i = 0; i < m; ++i) nNotE += types[i] != 'E';
    mpre_room(m, nNotE, n, nz, &ctx->XR, &ctx->XC, &ctx->XNZ);
    const int XR = ctx->XR, XC = ctx->XC, nc = n + XC;
    ctx->model = model;
    ctx->mL = ctx->m = m;
    ctx->nL = ctx->n = n;
    ctx->nzL = nz;
    // The working matrix with room for added rows, columns and nonzeros.
    if (!ctx->ownLp) ctx->ownLp = new BbLpData();
    ctx->lp = ctx->ownLp;
    err = prop_lpdata_build(model, 1, 1, ctx->lp, XR, XC, ctx->XNZ, dropTol, 0, 0);
    if (err) return err;
    BbLpData *lp = ctx->lp;
    *dropped = lp->nDropped;
    // These are views into the vectors of lp, not copies: a bound written here changes lp too, and
    // reallocating those vectors would leave the pointers dangling.
    ctx->lb = lp->lower.data();
    ctx->ub = lp->upper.data();
    ctx->rhs.assign(static_cast<size_t>(m) + XR, 0.0);
    ctx->cost.assign(static_cast<size_t>(nc), 0.0);
    err = KXgetLPData(model, nullptr, nullptr, ctx->cost.data(), ctx->rhs.data(), nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr);
    if (err) return err;
    // Column-count block: the live counts, then the row and column work arrays.
    ctx->colCount.assign(3 * static_cast<size_t>(nc) + 2 * static_cast<size_t>(m), 0);
    for (int j = 0; j < n; ++j) ctx->colCount[j] = static_cast<int>(lp->colMatrix[j].size());
    int *cc = ctx->colCount.data();
    // The block is laid out as nc counts, m, nc, m and nc entries, so arrays 0 and 3 are row-sized
    // and arrays 1 and 2 column-sized.
    ctx->rowColWork[0] = cc + nc;
    ctx->rowColWork[1] = cc + nc + m;
    ctx->rowColWork[2] = cc + 2 * nc + 2 * m;
    ctx->rowColWork[3] = cc + 2 * nc + m;
    ctx->charWork.assign(static_cast<size_t>(m) + 2 * static_cast<size_t>(nc) + XR, 0);
    ctx->isBinary = ctx->charWork.data() + m + nc + XR;
    ctx->colInfo.assign(static_cast<size_t>(nc), MpreColInfo{{0u, 0u, 0u}});
    ctx->relaxed.assign(static_cast<size_t>(nc), 0);
    ctx->colMarks.assign(static_cast<size_t>(nc), 0u);
    ctx->shortWork.assign(static_cast<size_t>(n) + 2 * m + 2 * XR + XC, 0);
    // shortWork3 starts after the first m + XR entries and has nc of them; shortWork2 takes the
    // last m + XR.
    ctx->shortWork2 = ctx->shortWork.data() + m + XR + nc;
    ctx->shortWork3 = ctx->shortWork.data() + XR + m;
    ctx->impliedInt.assign(static_cast<size_t>(nc), 0);
    // Integer columns with room for the columns presolve proves integral.
    if (!ctx->ownIp) ctx->ownIp = new BbIpData();
    ctx->ip = ctx->ownIp;
    const double zt = mpre_zero_tol(ctx), it = mpre_int_tol(ctx);
    int offGrid = 0;
    err = prop_ipdata_build(model, lp, 0, XR, n / 10 + XC, zt, it, ctx->ip, 1, &offGrid);
    if (err) return err;
    ctx->intCapacityBase = ctx->ip->nIntCols;
    const int nint = ctx->ip->nIntCols;
    ctx->intList.assign(2 * (static_cast<size_t>(nint) + 1 + n / 10 + XC), 0);
    ctx->intWorkSize = 5 * nc + 2 * m + std::max(m, nc);
    ctx->intWork.assign(static_cast<size_t>(ctx->intWorkSize), 0);
    // With more columns than rows the last term can be negative, and the max keeps it from eating
    // into the other parts.
    ctx->realWorkSize = std::max(3 * (m + XR), nc) + XR + 5 * nc + std::max(0, 2 * (m - n + XR));
    ctx->realWork.assign(static_cast<size_t>(ctx->realWorkSize), 0.0);
    // Real bounds of the integer columns follow their int bounds.
    for (int k = 0; k < nint; ++k) {
      const int j = ctx->ip->intCols[k];
      const int il = ctx->ip->intLower[k], iu = ctx->ip->intUpper[k];
      // Written directly instead of through mpre_set_lb, because the activities are computed below
      // from the final bounds. An int bound of 1 over a real bound of 0.4 makes the real one 1.
      if (il > -2147483647 && std::fabs(il - ctx->lb[j]) > zt) ctx->lb[j] = il, ctx->boundsChanged = 1;
      if (iu < 2147483646 && std::fabs(iu - ctx->ub[j]) > zt) ctx->ub[j] = iu, ctx->boundsChanged = 1;
    }
    // Row activities for the working bounds.
    if (prop_activity_compute(lp, ctx->rhs.data(), ctx->colCount) != 0) return KXERR_INTERNAL_ERROR;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int mpre_cmp_f64_tol_then_int(const void *a, const void *b) {
  struct E { int i; int key2; double key1; };
  const E *x = static_cast<const E *>(a), *y = static_cast<const E *>(b);
  // Keys closer than 1e-10 count as equal, so 1.0 and 1.00000000005 are ordered by key2. Sorted
  // records must have exactly the layout of E.
  if (x->key1 > y->key1 + 1e-10) return 1;
  if (x->key1 < y->key1 - 1e-10) return -1;
  return x->key2 < y->key2 ? -1 : x->key2 > y->key2 ? 1 : 0;
}

// Each record is a pair of doubles, sorted by the second.
int mpre_cmp_rec_f64_asc(const void *a, const void *b) {
  const double x = static_cast<const double *>(a)[1], y = static_cast<const double *>(b)[1];
  return x < y ? -1 : x > y ? 1 : 0;
}

int mpre_cmp_f64_asc(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int mpre_cmp_abs_second_asc(const void *a, const void *b) {
  // Widened before taking the absolute value, since that of the smallest int does not fit in an
  // int.
  const long long x = std::llabs(static_cast<long long>(static_cast<const int *>(a)[1]));
  const long long y = std::llabs(static_cast<long long>(static_cast<const int *>(b)[1]));
  return x < y ? -1 : x > y ? 1 : 0;
}
