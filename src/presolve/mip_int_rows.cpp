// Integer rows ('sp0'): continuous columns that an equality row over integer columns
// forces to integral values, and the shift/scale of one column.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "mip/sep/knap_gcd.h"

#include "mip/cuts/cgraph.h"
#include "presolve/mip/mip_presolve.h"
#include "presolve/mip_int_rows.h"

// Divides row r (its entries in both matrices and its right-hand side) by sf and marks
// it inexact.
void pre_divide_row(MipPresolveCtx *ctx, int r, double sf) {
  auto *lp = ctx->lp;
  for (MpreEntry &e : lp->rowMatrix[r]) {
    if (e.value == 0.0) continue;
    e.value /= sf;
    for (MpreEntry &ce : lp->colMatrix[e.index])
      if (ce.index == r) {
        ce.value = e.value;
        break;
      }
  }
  ctx->rhs[r] /= sf;
  mpre_note_row_scale(ctx, r, 1.0 / sf);
  lp->rowFlags[r] |= BB_ROW_INEXACT;
}

int pre_scale_shift_col(MipPresolveCtx *ctx, int j, double shift, double scale) {
  if (scale == 0.0) return 0;
  if (!pre_push_scale_shift(ctx->record, j, shift, scale)) return MPRE_NO_MEMORY;
  ctx->shiftedCols = 1;
  ctx->rebuild = 1;
  if (ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
  BbLpData *lp = ctx->lp;
  for (MpreEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, i)) continue;
    ctx->rhs[i] -= shift * e.value;
    e.value *= scale;
    for (MpreEntry &re : lp->rowMatrix[i])
      if (re.index == j && re.value != 0.0) {
        re.value = e.value;
        break;
      }
    // The row's counters are rebuilt before the next use.
    lp->rowFlags[i] |= BB_ROW_INEXACT;
    lp->rowClass[i] = 9;
  }
  double l = ctx->lb[j], u = ctx->ub[j];
  l = l > -1e30 ? (l - shift) / scale : -1e30;
  u = u < 1e30 ? (u - shift) / scale : 1e30;
  if (scale < 0) {
    // Exchanged; an infinite bound changes sign on the way.
    const double t = l;
    l = u >= 1e30 ? -1e30 : u;
    u = t <= -1e30 ? 1e30 : t;
  }
  ctx->lb[j] = l;
  ctx->ub[j] = u;
  if (mpre_is_int(ctx, j)) {
    // Integral shift and a whole scale, on the integer bounds; the real bounds follow.
    const int k = ctx->ip->colToInt[j];
    long long il = ctx->ip->intLower[k], iu = ctx->ip->intUpper[k];
    const bool lf = il > -2147483646, uf = iu < 2147483645;
    const long long sh = static_cast<long long>(shift >= 0 ? std::trunc(shift + 1e-6) : std::trunc(shift - 1e-6));
    const long long sc = static_cast<long long>(scale >= 0 ? std::trunc(scale + 1e-6) : std::trunc(scale - 1e-6));
    if (lf) il -= sh;
    if (uf) iu -= sh;
    // y = (x - shift) / scale over the integers of [il, iu]: the bounds round inward (a
    // bound rounded outward would let y take values whose x lies outside x's bounds).
    auto floor_div = [](long long a, long long b) {
      const long long q = a / b;
      return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    };
    auto ceil_div = [&](long long a, long long b) { return -floor_div(-a, b); };
    if (sc != 0) {
      const long long a = lf ? il : 0, b = uf ? iu : 0;
      if (sc > 0) {
        if (lf) il = ceil_div(a, sc);
        if (uf) iu = floor_div(b, sc);
      } else {
        // x in [il, iu] gives y in [iu / sc, il / sc].
        const long long nl = uf ? ceil_div(b, sc) : BB_INT_MINUS_INF;
        const long long nu = lf ? floor_div(a, sc) : BB_INT_PLUS_INF;
        il = nl;
        iu = nu;
      }
    }
    ctx->ip->intLower[k] = static_cast<int>(std::max<long long>(il, BB_INT_MINUS_INF));
    ctx->ip->intUpper[k] = static_cast<int>(std::min<long long>(iu, BB_INT_PLUS_INF));
    if (ctx->ip->intLower[k] > -2147483646) ctx->lb[j] = ctx->ip->intLower[k];
    if (ctx->ip->intUpper[k] < 2147483645) ctx->ub[j] = ctx->ip->intUpper[k];
  }
  ctx->lp->objConstant += shift * ctx->cost[j];
  ctx->cost[j] *= scale;
  return 0;
}

namespace {

// ceil(v - t4), computed as floor(v) plus one when v - t4 exceeds floor(v).
double ceil_tol(double v, double t4) {
  const double f = std::floor(v);
  return v - t4 > f ? f + 1.0 : f;
}

struct RowPass {
  MipPresolveCtx *ctx;
  int allowScale;
  double tolZ, t4;
  char *mark;                 // per column, then one per row (the slack)
  std::vector<int> count;     // unmarked items per row
  std::deque<int> queue;
  int marked = 0, boundChanged = 0, scaled = 0;
  int current = 0;            // the row the sweep is at

  int slack(int r) const { return ctx->n + ctx->XC + r; }
  bool live_unmarked(int j) const {
    return ctx->colCount[j] >= 0 && !mark[j] && ctx->lb[j] != ctx->ub[j] &&
           !ctx->lp->colMatrix[j].empty();
  }
  bool nonlinear(int r) const { return (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) != 0; }
  // A column of quadratic terms or cones: its integral values cannot be argued from
  // linear costs, and none of its rows makes it integral here.
  bool nonlinear_col(int j) const {
    return static_cast<size_t>(j) < ctx->lp->colFlags.size() &&
           (ctx->lp->colFlags[j] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
  }
  int first_item(int r, double *p) const {
    for (const MpreEntry &e : ctx->lp->rowMatrix[r])
      if (e.value != 0.0 && live_unmarked(e.index)) {
        *p = e.value;
        return e.index;
      }
    *p = 1.0;
    return -1;
  }
  bool singleton_case(int r) const {
    if (count[r] != 2 || ctx->lp->rowSense[r] == BB_SENSE_E) return false;
    double p;
    const int q = first_item(r, &p);
    return q >= 0 && ctx->lp->colMatrix[q].size() == 1;
  }
  void mark_col(int q) {
    mark[q] = 1;
    ++marked;
    for (const MpreEntry &e : ctx->lp->colMatrix[q]) {
      const int r = e.index;
      if (mpre_row_removed(ctx, r) || count[r] <= 0) continue;
      if (--count[r] == 1 && r < current && !nonlinear(r)) queue.push_back(r);
    }
  }
  void residue(int r, int q, double p, long long g, double gr);
  int treat(int r);
};

void RowPass::residue(int r, int q, double p, long long g, double gr) {
  if (ctx->lp->rowSense[r] != BB_SENSE_E || g < 2 || !(std::fabs(g - gr) < tolZ) ||
      !(ctx->lb[q] > -1e8))
    return;
  const double L = ceil_tol(ctx->lb[q], t4);
  // The residue classes need whole bounds: an upper bound that shifts left a hair below
  // an integer (2 - 1/6 + 1/6 = 1.9999999999999998) counts as that integer, as the
  // bound rounding of the marked columns takes it; truncated it would cut a whole step.
  double U = ctx->ub[q] < 1e8 ? std::floor(ctx->ub[q] + t4) : ctx->ub[q], t = ctx->rhs[r] / p, Ls = L;
  if (L < 0) {
    t -= L;
    if (U < 1e8) U -= L;
    Ls = 0.0;
  }
  if (t > 0) return;
  const long long k = static_cast<long long>(std::floor(-t + tolZ));
  const long long m = (static_cast<long long>(Ls) + k) % g;
  if (m > 0) {
    const double v = L + static_cast<double>(g - m);
    if (v > ctx->lb[q]) mpre_set_lb(ctx, q, v), boundChanged = 1;
  }
  if (U < 1e8) {
    const long long m2 = (static_cast<long long>(std::trunc(U)) + k) % g;
    if (m2 >= 1) {
      const double v = (L < 0 ? U + L : U) - static_cast<double>(m2);
      if (v < ctx->ub[q]) mpre_set_ub(ctx, q, v), boundChanged = 1;
    }
  }
}

// Treats row r; 3 when an undo record cannot be pushed, else 0.
int RowPass::treat(int r) {
  BbLpData *lp = ctx->lp;
  const bool single = count[r] == 2;
  double p = 1.0;
  const int q = first_item(r, &p);
  if (q >= 0 && nonlinear_col(q)) {
    count[r] = 0;
    return 0;
  }
  const double t = ctx->rhs[r] / p;
  double gr = 0.0, bmin = 0.0;
  long long g = 0;
  bool ratiosIntegral = true, first = true;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int j = e.index;
    if (e.value == 0.0 || j == q || !mark[j] || ctx->colCount[j] < 0) continue;
    const double b = std::fabs(e.value);
    gr = first ? b : (gr != 0.0 ? knap_gcd_real(gr, b, 1e-7) : 0.0);
    bmin = first ? b : std::min(bmin, b);
    first = false;
    const double ratio = std::fabs(e.value / p);
    // Only a whole multiple of at least 1 lets q take up the entry's steps: a ratio
    // that rounds to 0 (1 beside 1.665e10) says the entry is small beside p, and its
    // unit steps move q by fractions.
    if (ratiosIntegral && ratio >= 0.5 && integral(ratio, tolZ)) {
      const long long n = static_cast<long long>(std::floor(ratio + 0.5));
      g = g == 0 ? n : knap_gcd_int(g, n);
    } else {
      ratiosIntegral = false;
    }
  }
  auto drop = [&]() { count[r] = 0; };
  // The row was found integral in steps of unit up to tolZ: its right-hand side moves
  // onto that multiple.  A residue left in place (1e-6 on a row of coefficients 4e3,
  // inside the relative test) makes the row, now over integral items only, miss every
  // integral point by more than the feasibility tolerance the later passes test with.
  auto finish = [&](double unit) {
    if (single) {
      const double l = ctx->lb[q], u = ctx->ub[q];
      const bool lOk = l <= -2147483646.0 || l == std::floor(l);
      const bool uOk = u >= 2147483645.0 || u == std::floor(u);
      if (!lOk || !uOk) return drop();
    }
    // A rounding-sized difference (0.3 read against 0.1 as 3 x 0.1) stays as it is.
    const double k = std::nearbyint(ctx->rhs[r] / unit) * unit;
    if (std::fabs(k - ctx->rhs[r]) > 1e-12 * std::max(1.0, std::fabs(k))) {
      ctx->rhs[r] = k;
      lp->rowFlags[r] |= BB_ROW_INEXACT;
    }
    unsigned char &c = lp->rowClass[r];
    if (c == 9 || c == 16 || c == 33) c = 25;
    count[r] = 0;
    if (q >= 0) mark_col(q);
    else mark[slack(r)] = 1;
  };
  if (ratiosIntegral && integral(std::fabs(t), tolZ)) {
    if (q >= 0) residue(r, q, p, g, gr);
    finish(std::fabs(p));
    return 0;
  }
  if (!allowScale || (q >= 0 && (lp->colFlags[q] & BB_COL_NONLINEAR))) {
    drop();
    return 0;
  }
  if (q >= 0 && ratiosIntegral) {
    const double at = std::fabs(t), f = at - std::floor(at + tolZ);
    const double delta = t >= 0 ? f : 1.0 - f;
    if (pre_scale_shift_col(ctx, q, delta, 1.0) != 0) return MPRE_NO_MEMORY;
    if (integral(std::fabs(ctx->rhs[r] / p), tolZ)) {
      residue(r, q, p, g, gr);
      finish(std::fabs(p));
      return 0;
    }
  }
  // Rescaling by the common factor of the marked entries.
  if (!(bmin > 1e-5) || gr == 0.0) {
    drop();
    return 0;
  }
  const double sf = std::min(gr, bmin), ratio = sf / std::fabs(p);
  bool ok = integral(std::fabs(ctx->rhs[r] / sf), tolZ) && ratio > 1e-4 && ratio < 1e4;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    if (!ok) break;
    if (e.index == q || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    const double a = std::fabs(e.value) / sf;
    ok = a <= 1e8 && integral_rel(a, tolZ);
  }
  if (!ok) {
    drop();
    return 0;
  }
  if (q >= 0 && ratio != 1.0) {
    scaled = 1;
    if (pre_scale_shift_col(ctx, q, 0.0, ratio) != 0) return MPRE_NO_MEMORY;
  }
  if (sf < 1.0) pre_divide_row(ctx, r, sf);
  finish(sf < 1.0 ? 1.0 : sf);
  return 0;
}

}  // namespace

int pre_integer_row_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int allowScale) {
  ctx->sp0Done = 1;
  const int m = ctx->m, n = ctx->n, nc = n + ctx->XC;
  BbLpData *lp = ctx->lp;
  if (static_cast<int>(ctx->impliedInt.size()) < nc + m + ctx->XR)
    ctx->impliedInt.resize(static_cast<size_t>(nc) + m + ctx->XR, 0);
  RowPass P{ctx, allowScale, std::max(1e-9, mpre_zero_tol(ctx)),
            std::max(1e-4, 10.0 * mpre_int_tol(ctx)), ctx->impliedInt.data(), {}, {}};
  char *mark = P.mark;
  std::vector<char> before(mark, mark + n);
  for (int j = 0; j < n; ++j)
    if (ctx->colCount[j] >= 0) mark[j] = mpre_is_int(ctx, j) ? 1 : 0;
  for (int r = 0; r < m + ctx->XR; ++r) mark[nc + r] = 0;
  P.count.assign(static_cast<size_t>(m), 0);
  for (int r = 0; r < m; ++r)
    if (!mpre_row_removed(ctx, r)) P.count[r] = lp->rowSense[r] != BB_SENSE_E;
  for (int j = 0; j < n; ++j)
    if (P.live_unmarked(j))
      for (const MpreEntry &e : lp->colMatrix[j])
        if (!mpre_row_removed(ctx, e.index)) ++P.count[e.index];
  // Sweeps over the rows, then the rows queued during the sweep.
  for (;;) {
    const int markedBefore = P.marked;
    bool queued = false;
    for (int r = 0; r < m; ++r) {
      P.current = r;
      if (mpre_row_removed(ctx, r) || P.nonlinear(r)) continue;
      if (P.count[r] != 1 && !P.singleton_case(r)) continue;
      if (P.treat(r) != 0) return MPRE_NO_MEMORY;
    }
    P.current = m;
    while (!P.queue.empty()) {
      queued = true;
      const int r = P.queue.front();
      P.queue.pop_front();
      if (P.count[r] != 1) continue;
      P.current = r;
      if (P.treat(r) != 0) return MPRE_NO_MEMORY;
      P.current = m;
    }
    if (P.marked == markedBefore && !queued) break;
  }
  // Second phase over the rows of the columns still unmarked.
  {
    int status = 0;
    const int more = pre_integer_row_scan(ctx, mark, allowScale, &P.scaled, &status);
    if (status != 0) return status;
    P.marked += more;
  }
  // Bounds of the marked continuous columns move inward to integers; the columns join
  // the integer columns of the working copy.  A bound within a hair of an integer (a
  // rescaled column's 3 can come out as 2.9999999999999996) snaps to it: left as it is,
  // the passes that read the real bounds see a column below its integer bound.  The
  // snap outward stays within the feasibility tolerance whatever the integrality
  // tolerance: t4 grows with it (to 1 at 0.1), and floor(5 + 1) would let the column, a
  // ranged row's slack say, reach 6 past its bound 5, so that every point of the reduced
  // model breaks the row.  A column shifted by the fraction of its row's right-hand side
  // (10 - 5e-5 as its upper bound) is as far from the integer as that fraction, and a
  // snap past it moves the original column beyond its bound by it.
  const double ft = mpre_feas_tol(ctx);
  const double snap = std::min(P.t4, ft);
  int newlyMarked = 0;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 0 || !mark[j] || mpre_is_int(ctx, j)) continue;
    if (ctx->lb[j] > -1e8) {
      const double L = ceil_tol(ctx->lb[j], snap);
      if (L > ctx->lb[j] + ft) P.boundChanged = 1;
      if (L != ctx->lb[j]) mpre_set_lb(ctx, j, L);
    }
    if (ctx->ub[j] < 1e8) {
      const double U = std::floor(ctx->ub[j] + snap);
      if (U < ctx->ub[j] - ft) P.boundChanged = 1;
      if (U != ctx->ub[j]) mpre_set_ub(ctx, j, U);
    }
    // Without room in the integer record the mark alone tells the passes.
    if (mpre_add_int_col(ctx, j) && counts) {
      counts->nint += 1;
      if (ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0 && !ctx->isBinary[j]) ctx->isBinary[j] = 1, counts->nbin += 1;
    }
    if (!before[j]) ++newlyMarked;
  }
  if (P.boundChanged) ctx->boundsChanged = 1;
  return std::max(P.boundChanged, (newlyMarked > 0 ? 1 : 0) + P.scaled);
}
