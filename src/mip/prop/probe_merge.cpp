// Carrying probe outcomes into the node.  Probing propagates each alternative of which
// one must hold (the two values of a binary, the two sides of a general-integer split,
// the members of a set row); a bound every outcome agrees on holds at the node, so the
// node takes the union of the outcomes' ranges.  One saved area serves a probe: save
// after the first outcome, widen after each further outcome but the last, apply after
// the last.  A working-model bound change that the model refuses makes the merge
// answer 2015; the node's own bounds have been changed by then, which is safe (they
// are implied) but the caller must stop.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"

namespace {

int refused(int rc) { return rc ? KXERR_INTERNAL_ERROR : 0; }

int send_lower(BnbContext *ctx, int j, double v) {
  return refused(node_modify_lower_bounds(ctx, 1, &j, &v));
}
int send_upper(BnbContext *ctx, int j, double v) {
  return refused(node_modify_upper_bounds(ctx, 1, &j, &v));
}

void count_fixed(BnbContext *ctx) {
  ctx->probe_fixed_count += 1;
  ctx->fixed_int_count += 1;
}

// The integer columns that the outcome tightened against the node (lo, up).
void save_integers(BnbContext *ctx, int *nSaved, int *list, double *saved, const int *lo,
                   const int *up, int column) {
  const BbIpData &ip = ctx->ipdata;
  for (int i = 0; i < ip.nIntCols; ++i) {
    const int j = ip.intCols[i];
    if (j == column) continue;
    const int nl = lo ? lo[i] : ip.intLower[i], nu = up ? up[i] : ip.intUpper[i];
    if (ip.intLower[i] > nl || ip.intUpper[i] < nu) {
      list[*nSaved] = j;
      saved[2 * *nSaved] = ip.intLower[i];
      saved[2 * *nSaved + 1] = ip.intUpper[i];
      *nSaved += 1;
    }
  }
}

// Brings the continuous columns of the outcome back to the node's bounds (saving those
// the outcome tightened first when asked), so the next outcome starts from the node.
void resync_continuous(BnbContext *ctx, int *nSaved, int *list, double *saved, double *lb,
                       double *ub, bool save) {
  BbLpData &lp = ctx->lpdata;
  const int *c2i = ctx->ipdata.colToInt;
  double *L = ctx->col_lb, *U = ctx->col_ub;
  for (int j = 0; j < lp.nCols; ++j) {
    if (c2i[j] >= 0 || !(lb[j] > L[j] || U[j] > ub[j])) continue;
    if (save && saved) {
      list[*nSaved] = j;
      saved[2 * *nSaved] = lb[j];
      saved[2 * *nSaved + 1] = ub[j];
      *nSaved += 1;
    }
    if (lb[j] != L[j]) prop_lb_changed(&lp, j, lb[j], L[j]);
    if (ub[j] != U[j]) prop_ub_changed(&lp, j, ub[j], U[j]);
    lb[j] = L[j];
    ub[j] = U[j];
  }
}

// The union of the saved ranges and the last outcome applied to the node.  The list is
// rewritten with the binaries the merge tightened.
int apply_saved(BnbContext *ctx, int *nSaved, int *list, const double *saved, const double *lb,
                const double *ub, int *lo, int *up, int *nChanged, const double *x) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  double *L = ctx->col_lb, *U = ctx->col_ub;
  const double tol = std::max(ctx->feas_tol, 1e-5);
  int err = 0, b = 0;
  for (int p = 0; p < *nSaved; ++p) {
    const int j = list[p];
    const double sl = saved[2 * p], su = saved[2 * p + 1];
    const int k = ip.colToInt[j];
    if (k < 0) {
      if (!lb || !(lb[j] > L[j] || ub[j] < U[j])) continue;
      const bool linear = !(lp.colFlags[j] & BB_COL_NONLINEAR);
      const double xj = x ? x[j] : 0.5 * (L[j] + U[j]);
      bool cut = false;
      const double m = std::min(sl, lb[j]);
      if (m > L[j] + tol) {
        if (x && m - tol > xj) {
          *nChanged += 1;
          cut = true;
        }
        L[j] = m;
        const bool fixed = L[j] == U[j];
        if ((fixed || (m > -1e8 && linear)) && !err) err = send_lower(ctx, j, m);
        if (fixed) count_fixed(ctx);
      }
      const double M = std::max(su, ub[j]);
      if (U[j] - tol > M) {
        if (!cut && x && xj > M + tol) *nChanged += 1;
        U[j] = M;
        const bool fixed = L[j] == U[j];
        if ((fixed || (M < 1e8 && linear)) && !err) err = send_upper(ctx, j, M);
        if (fixed) count_fixed(ctx);
        *nChanged += 1;
      }
      continue;
    }
    const bool open = lo ? lo[k] != up[k] : L[j] != U[j];
    if (!open) continue;
    auto isOpenBinary = [&]() { return lo && lo[k] == 0 && up[k] == 1; };
    auto nowFixed = [&]() { return lo ? lo[k] == up[k] : ip.intLower[k] == ip.intUpper[k]; };
    // The integer bounds keep their infinite sentinels; an outcome without a finite
    // bound on a side gives no node bound on that side.
    const double m = std::min(sl, static_cast<double>(ip.intLower[k]));
    if (m > -2147483646.0 && m > L[j]) {
      if (isOpenBinary()) list[b++] = j;
      if (lo) lo[k] = static_cast<int>(m);
      L[j] = m;
      if (!err) err = send_lower(ctx, j, m);
      if (nowFixed()) count_fixed(ctx);
      *nChanged += 1;
    }
    const double M = std::max(su, static_cast<double>(ip.intUpper[k]));
    if (M < 2147483645.0 && M < U[j]) {
      if (isOpenBinary()) list[b++] = j;
      if (up) up[k] = static_cast<int>(M);
      U[j] = M;
      if (!err) err = send_upper(ctx, j, M);
      if (nowFixed()) count_fixed(ctx);
      *nChanged += 1;
    }
  }
  *nSaved = b;
  return err;
}

// Widens the saved ranges by one more outcome.
void widen_saved(BnbContext *ctx, int nSaved, const int *list, double *saved, const double *lb,
                 const double *ub, const int *lo, const int *up) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < nSaved; ++p) {
    const int j = list[p];
    const int k = ip.colToInt[j];
    if (k < 0) {
      if (!lb || ctx->col_lb[j] == ctx->col_ub[j]) continue;
      saved[2 * p] = std::min(saved[2 * p], lb[j]);
      saved[2 * p + 1] = std::max(saved[2 * p + 1], ub[j]);
    } else {
      const bool open = lo ? lo[k] != up[k] : ctx->col_lb[j] != ctx->col_ub[j];
      if (!open) continue;
      saved[2 * p] = std::min(saved[2 * p], static_cast<double>(ip.intLower[k]));
      saved[2 * p + 1] = std::max(saved[2 * p + 1], static_cast<double>(ip.intUpper[k]));
    }
  }
}

}  // namespace

int prop_merge_probe_bounds(BnbContext *ctx, int *nSaved, int *list, double *saved, double *lb,
                            double *ub, int *lo, int *up, int *nChanged, int column, int phase,
                            const double *x) {
  int err = 0;
  if (phase == 1) {
    *nSaved = 0;
    if (saved) save_integers(ctx, nSaved, list, saved, lo, up, column);
  } else if (phase == 0) {
    if (saved) widen_saved(ctx, *nSaved, list, saved, lb, ub, lo, up);
  } else if (saved) {
    err = apply_saved(ctx, nSaved, list, saved, lb, ub, lo, up, nChanged, x);
  }
  if (lb && ub) resync_continuous(ctx, nSaved, list, saved, lb, ub, phase == 1);
  return err;
}

int prop_merge_probe_bounds_ib(BnbContext *ctx, int *nSaved, int *list, double *saved,
                               double *lb, double *ub, int *lo, int *up, int *nChanged,
                               int column, int side, const double *x) {
  return prop_merge_probe_bounds(ctx, nSaved, list, saved, lb, ub, lo, up, nChanged, column,
                                 side != 0 ? 1 : 2, x);
}

int prop_fix_probed_column(BnbContext *ctx, int column, int atLower, int *lo, int *up) {
  BbIpData &ip = ctx->ipdata;
  BbLpData &lp = ctx->lpdata;
  const int k = ip.colToInt[column];
  if (k < 0) return 0;
  const int v = atLower ? lo[k] : up[k];
  if (ip.intLower[k] != v) prop_int_lb_changed(&lp, column, ip.intLower[k], v);
  if (ip.intUpper[k] != v) prop_int_ub_changed(&lp, column, ip.intUpper[k], v);
  ip.intLower[k] = ip.intUpper[k] = v;
  lo[k] = up[k] = v;
  int rc;
  if (atLower) {
    ctx->col_ub[column] = v;
    rc = send_upper(ctx, column, v);
  } else {
    ctx->col_lb[column] = v;
    rc = send_lower(ctx, column, v);
  }
  count_fixed(ctx);
  return rc;
}
