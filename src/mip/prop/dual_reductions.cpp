// Dual reductions over the open columns of a node: a column whose objective pull no
// row resists is fixed at its cheaper bound, members of set and cover rows that a
// cheaper single-row member can always replace are fixed, and a column pulled one way
// by the objective is bounded where the rows that resist that pull stop resisting.
// Each reduction keeps at least one optimal solution of the node; none proves
// infeasibility.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/ctx_cols.h"
#include "model/model.h"

namespace {

int decode(int index) { return index >= 0 ? index : -1 - index; }
bool lo_finite(int v) { return v >= -2147483645; }
bool up_finite(int v) { return v < 2147483645; }

struct Dual {
  BnbContext *ctx;
  const int *rowMark;
  int *colRows;  // active rows per column, -1 for columns not taken part
  int *queue;
  double *lb, *ub;
  const double *rhs;
  int nodeMode;
  bool changed = false;

  BbLpData &lp() const { return ctx->lpdata; }
  BbIpData &ip() const { return ctx->ipdata; }
  bool active(int r) const {
    return (!rowMark || rowMark[r] < 1) && lp().rowSense[r] != BB_SENSE_N;
  }
  double cost(int j) const { return prop_min_cost(ctx, j); }
  bool in_block(int j) const { return prop_in_current_block(ctx, j); }
  bool nonlinear(int j) const {
    return j < static_cast<int>(lp().colFlags.size()) && (lp().colFlags[j] & BB_COL_NONLINEAR);
  }
  int cls(int j) const { return j < static_cast<int>(lp().colClass.size()) ? lp().colClass[j] : 0; }

  // Fixes integer column j at its lower (atLower) or upper bound, when finite.
  void fix_int(int j, bool atLower) {
    BbIpData &I = ip();
    const int k = I.colToInt[j];
    const int L = I.intLower[k], U = I.intUpper[k];
    if (L >= U || (atLower ? !lo_finite(L) : !up_finite(U))) return;
    if (atLower) {
      prop_int_ub_changed(&lp(), j, U, L);
      I.intUpper[k] = L;
    } else {
      prop_int_lb_changed(&lp(), j, L, U);
      I.intLower[k] = U;
    }
    if (nodeMode && lb && ub) lb[j] = ub[j] = I.intLower[k];
    changed = true;
    if ((ctx->prelevel_tree & 128u) && ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) {
      int n = 0;
      if (nodeMode)
        (void)prop_fix_implications(ctx, j, queue, ctx->cur_node, &n, lb, ub, nullptr, nullptr, nullptr, nullptr);
      else
        (void)prop_implied_fixings(ctx, j, queue);
    }
  }
  bool open_int(int j) const {
    const int k = ip().colToInt[j];
    return k >= 0 && ip().intLower[k] < ip().intUpper[k];
  }
  bool open_binary(int j) const {
    const int k = ip().colToInt[j];
    return k >= 0 && ip().intLower[k] == 0 && ip().intUpper[k] == 1;
  }
};

// Sign factor of a set, cover or variable-upper-bound row; 0 for the others.
int sign_factor(const BbLpData &d, int r) {
  switch (d.rowClass[r]) {
    case ROWCLASS_SETPACK: case ROWCLASS_SETCOVER: return 1;
    case ROWCLASS_SETPACK_COMP: case ROWCLASS_SETCOVER_COMP: return -1;
    case ROWCLASS_BIN_VUB: return d.rowSense[r] == BB_SENSE_G ? -1 : 1;
    default: return 0;
  }
}

// Members of j's only active row r that also have r as their only active row: the one
// a cheaper member can always replace goes to 0 (its literal in the row's sign).
void dominated_in_row(Dual &D, int j, int r, double a) {
  const BbLpData &d = D.lp();
  const int g = sign_factor(d, r);
  if (g == 0 || r >= static_cast<int>(d.rowMatrix.size())) return;
  const bool vub = d.rowClass[r] == ROWCLASS_BIN_VUB;
  if (vub && std::fabs(a) <= 1.5) return;
  auto member = [&](int k, double b) {
    return k != j && b != 0.0 && D.open_binary(k) && D.colRows[k] == 1 && (!vub || std::fabs(b) > 1.5);
  };
  if (d.rowSense[r] == BB_SENSE_E) {
    int n = 0;
    for (const BbEntry &e : d.rowMatrix[r]) n += member(decode(e.index), e.value);
    if (n < 1) return;
  }
  auto signedCost = [&](int k, double b) { return g * b >= 0 ? D.cost(k) : -D.cost(k); };
  auto toZero = [&](int k, double b) { D.fix_int(k, g * b >= 0); };
  // A cover row may hold several members up: only a member that costs something can
  // be dropped in favour of another.
  const bool cover = d.rowClass[r] == ROWCLASS_SETCOVER || d.rowClass[r] == ROWCLASS_SETCOVER_COMP;
  const double sj = signedCost(j, a);
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int k = decode(e.index);
    if (!member(k, e.value) || !D.open_binary(j)) continue;
    const double sk = signedCost(k, e.value);
    if (sk < sj) {
      if (!cover || sj >= 0) toZero(j, a);
      return;
    }
    if (!cover || sk >= 0) toZero(k, e.value);
  }
}

// Sum of the magnitudes of the terms that make up row r's residual on one side with
// column j left out (the right-hand side and each other term at the bound that side
// reads), and the number of those terms: the rounding error of the residual is at
// most a small multiple of the first times the second.
double residual_scale(const Dual &D, int r, int j, bool maxSide, int *terms) {
  const BbLpData &d = D.lp();
  const BbIpData &I = D.ip();
  const double *rhs = D.rhs ? D.rhs : D.ctx->row_rhs;
  const double *lo = D.lb ? D.lb : D.ctx->col_lb, *up = D.ub ? D.ub : D.ctx->col_ub;
  double sum = std::fabs(rhs[r]);
  int n = 1;
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int k = decode(e.index);
    if (k == j || e.value == 0.0) continue;
    double l, u;
    prop_col_bounds(k, lo, up, I.colToInt, I.intLower, I.intUpper, &l, &u);
    const double b = (e.value > 0.0) == maxSide ? u : l;
    if (std::fabs(b) < BB_ACT_INF) sum += std::fabs(e.value * b);
    ++n;
  }
  *terms = n;
  return sum;
}

// The value at which row r stops resisting a move of column j (coefficient a), with
// every other term at its worst, rounded outward (up for an upper bound of j, down
// for a lower bound) by the rounding error of the residual and of the division when
// that error could cost the row more than a small fraction of the feasibility
// tolerance: a bound a hair inside the exact value would cut off the points the row
// allows once its terms are large.  False when some other term is unbounded or the
// row's residual is too large (1e8 or more) to be read at all.
bool stop_value(const Dual &D, int r, int j, double a, bool upperBound, double *v) {
  const BbLpData &d = D.lp();
  const BbIpData &I = D.ip();
  if (r >= static_cast<int>(d.rowMatrix.size())) return false;
  int T, Cmax, Cmin;
  double Rmax, Rmin, skip;
  const double *lo = D.lb ? D.lb : D.ctx->col_lb, *up = D.ub ? D.ub : D.ctx->col_ub;
  prop_row_activity_scan(&d, D.rhs ? D.rhs : D.ctx->row_rhs, lo, up, I.colToInt, I.intLower, I.intUpper, r,
                         nullptr, j, &T, &Cmax, &Cmin, &Rmax, &Rmin, &skip);
  // 'L': a x + rest <= b holds for every rest once a x <= b - max(rest); 'G' mirrors it.
  // The slack's term is infinite on exactly that side.
  const bool maxSide = d.rowSense[r] == BB_SENSE_L;
  if ((maxSide ? Cmax : Cmin) != T - 1) return false;
  const double R = maxSide ? Rmax : Rmin;
  // The residual with j's own term at the bound that side reads.
  double lj, uj;
  prop_col_bounds(j, lo, up, I.colToInt, I.intLower, I.intUpper, &lj, &uj);
  const double bj = (a > 0.0) == maxSide ? uj : lj;
  const double full = std::fabs(bj) < BB_ACT_INF ? R - a * bj : R;
  if (!(std::fabs(full) < 1e8)) return false;
  *v = R / a;
  int n = 0;
  const double scale = residual_scale(D, r, j, maxSide, &n);
  const double eps = DBL_EPSILON;
  const double miss = (n + 2) * eps * scale + 2 * eps * std::fabs(R);
  if (miss > 1e-3 * D.ctx->feas_tol) {
    const double w = miss / std::fabs(a) + 2 * eps * std::fabs(*v);
    *v += upperBound ? w : -w;
  }
  return true;
}

bool blocking_class(int c) {
  switch (c) {
    case 3: case 4: case 6: case 12: case 13: case 14: case 15: case 17: case 18: case 19:
    case 20: case 21: case 22: case 23: case 24: return true;
    default: return false;
  }
}

// Bound of column j from the rows that resist its objective pull: *upper is set
// (objective pulls down) or *lower (pulls up).  False when no bound follows.
bool blocking_bound(const Dual &D, int j, bool *pullDown, double *v) {
  const BbLpData &d = D.lp();
  const double c = D.cost(j);
  *pullDown = c >= 0;
  bool any = false, ok = true;
  double best = *pullDown ? -1e300 : 1e300;
  prop_for_column(&d, j, [&](int r, double a) {
    if (!ok || a == 0.0 || (d.rowFlags[r] & BB_ROW_REMOVED) || d.rowSense[r] == BB_SENSE_N) return;
    if (d.rowSense[r] == BB_SENSE_E || (d.rowFlags[r] & BB_ROW_NONLINEAR)) {
      ok = false;
      return;
    }
    const double sa = d.rowSense[r] * a;
    if (*pullDown ? sa >= 0 : sa <= 0) return;
    double x;
    if (!stop_value(D, r, j, a, *pullDown, &x)) {
      ok = false;
      return;
    }
    any = true;
    best = *pullDown ? std::max(best, x) : std::min(best, x);
  });
  if (!ok || !any) return false;
  *v = best;
  return true;
}

void int_blocking_bounds(Dual &D, int j) {
  BbIpData &I = D.ip();
  const int k = I.colToInt[j];
  const int L = I.intLower[k], U = I.intUpper[k];
  if (lo_finite(L) && up_finite(U) && static_cast<long long>(U) - L < 2) return;
  bool down;
  double v;
  if (!blocking_bound(D, j, &down, &v)) return;
  const double ft = D.ctx->feas_tol, zt = D.ctx->zero_tol;
  if (down) {
    if (!(v > -1000 && v < 1e6 && (!up_finite(U) || v < U - ft))) return;
    double t = std::trunc(v + 1e-5);
    if (t < v - zt) t += 1;
    int nu = static_cast<int>(t);
    if (lo_finite(L)) nu = std::max(nu, L);
    if (nu < U) {
      prop_int_ub_changed(&D.lp(), j, U, nu);
      I.intUpper[k] = nu;
      D.changed = true;
    }
  } else {
    if (!(v < 1000 && v > -1e6 && (!lo_finite(L) || v > L + ft))) return;
    // The largest integer not above v.  Rounding toward zero would give ceil(v) for a
    // v just below a negative integer (v = -1.0000035 gave -1, past the row's limit),
    // one step more than the single correction below takes back.
    double t = std::floor(v + 1e-5);
    if (t > v + zt) t -= 1;
    int nl = static_cast<int>(t);
    if (up_finite(U)) nl = std::min(nl, U);
    if (nl > L) {
      prop_int_lb_changed(&D.lp(), j, L, nl);
      I.intLower[k] = nl;
      D.changed = true;
    }
  }
}

void cont_column(Dual &D, int j) {
  double *lb = D.lb, *ub = D.ub;
  BbLpData &d = D.lp();
  const int cc = D.cls(j);
  if (cc != COLCLASS_LOCK_UP && cc != COLCLASS_LOCK_DOWN) {
    const int dir = prop_dual_fix_direction(D.ctx, j, D.rowMark);
    if (dir < 0 && ub[j] < 1e28) {
      prop_lb_changed(&d, j, lb[j], ub[j]);
      lb[j] = ub[j];
      D.changed = true;
      return;
    }
    if (dir > 0 && lb[j] > -1e28) {
      prop_ub_changed(&d, j, ub[j], lb[j]);
      ub[j] = lb[j];
      D.changed = true;
      return;
    }
  }
  if (!blocking_class(cc)) return;
  bool down;
  double v;
  if (!blocking_bound(D, j, &down, &v)) return;
  const double f10 = std::max(1e-5, 10 * D.ctx->feas_tol), zt = D.ctx->zero_tol;
  if (down) {
    if (!(v > -1000 && v < ub[j] - f10)) return;
    // A bound next to the other one is moved away from it so that the column is not
    // fixed by a rounding error.
    if (std::fabs(v - lb[j]) <= (std::fabs(v) + 1) * f10 && (v != 0.0 || std::fabs(v - lb[j]) > zt)) {
      v = v >= 1000 ? v + v / 1000 : v + 1;
      if (!(v < ub[j] - f10)) return;
    }
    if (v < 1e6) {
      const double nv = std::max(v, lb[j]);
      prop_ub_changed(&d, j, ub[j], nv);
      ub[j] = nv;
      D.changed = true;
    }
  } else {
    v = std::min(v, ub[j]);
    if (!(v > lb[j] + f10 && v < 1000)) return;
    if (std::fabs(v - ub[j]) <= (std::fabs(v) + 1) * f10 && (v != 0.0 || std::fabs(v - ub[j]) > zt)) {
      v = v <= -1000 ? v + v / 1000 : v - 1;
      if (!(v > lb[j] + f10) || v >= 1000) return;
    }
    if (v > -1e6) {
      const double nv = std::min(v, ub[j]);
      prop_lb_changed(&d, j, lb[j], nv);
      lb[j] = nv;
      D.changed = true;
    }
  }
}

}  // namespace

int prop_dual_reductions(BnbContext *ctx, const int *rowMark, int *work, int workLength, double *lb,
                         double *ub, const double *rhs, int *changed, int withContinuous, int nodeMode) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (changed) *changed = 0;
  const int m = lp.nRows, n = lp.nCols, nInt = ip.nIntCols;
  if (!work || workLength < m + n + nInt) return 0;
  // The objective's pull is what every step reads: with nonlinear objective terms
  // there is none to read.
  if (lp.nonlinearObjTerms != 0) return 0;
  std::fill(work, work + m, 0);
  Dual D{ctx, rowMark, work + m, work + m + n, lb, ub, rhs, nodeMode};
  std::fill(D.colRows, D.colRows + n, -1);
  for (int i = 0; i < nInt; ++i) {
    const int j = ip.intCols[i];
    if (!D.open_int(j) || D.nonlinear(j) || !D.in_block(j)) continue;
    int cnt = 0;
    prop_for_column(&lp, j, [&](int r, double) { cnt += D.active(r); });
    D.colRows[j] = cnt;
  }
  for (int i = 0; i < nInt; ++i) {
    const int j = ip.intCols[i];
    if (D.colRows[j] < 0 || !D.open_int(j)) continue;
    const double c = D.cost(j);
    if (D.colRows[j] == 1 && prop_col_length(&lp, j) > 1 && std::fabs(c) > ctx->zero_tol) {
      int r = -1;
      double a = 0.0;
      prop_for_column(&lp, j, [&](int row, double v) {
        if (r < 0 && D.active(row)) { r = row; a = v; }
      });
      if (r >= 0 && !(lp.rowFlags[r] & BB_ROW_NONLINEAR)) {
        const int s = (lp.rowFlags[r] & ROWF_TIGHT) ? 0 : lp.rowSense[r];
        const bool agree = (s * a > 0 && c >= 0) || (s * a < 0 && c <= 0);
        if (!agree) dominated_in_row(D, j, r, a);
      }
    }
    const int cc = D.cls(j);
    if (D.open_int(j) && cc != COLCLASS_LOCK_UP && cc != COLCLASS_LOCK_DOWN) {
      const int dir = prop_dual_fix_direction(ctx, j, rowMark);
      if (dir != 0) D.fix_int(j, dir > 0);
    }
    if (D.open_int(j) && blocking_class(cc)) int_blocking_bounds(D, j);
  }
  if (withContinuous && lb && ub)
    for (int j = 0; j < n; ++j)
      if (ip.colToInt[j] < 0 && lb[j] != ub[j] && !D.nonlinear(j) && D.in_block(j)) cont_column(D, j);
  if (changed) *changed = D.changed ? 1 : 0;
  return D.changed ? 1 : 0;
}
