// Substitutions through equality rows that hold column singletons: a continuous column
// x3 computed from two continuous singletons of its row, whose variable-bound row then
// bounds the two singletons instead; and a singleton whose bounds its row implies
// whichever value the row's only binary takes, given what the binary's other rows
// force (the row is removed, or replaced by the variable-bound row that keeps what it
// forced on the other columns).
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"

namespace {

bool is_binary(const MipPresolveCtx *ctx, int k) {
  return ctx->colCount[k] >= 0 && mpre_is_int(ctx, k) && ctx->lb[k] == 0.0 && ctx->ub[k] == 1.0;
}

bool finite(double v) { return v > -1e28 && v < 1e28; }

// Column marks of the split.
enum : unsigned {
  MK_ZERO_AT_0 = 2,     // forced to zero when the binary is 0
  MK_ZERO_AT_1 = 4,     // forced to zero when the binary is 1
  MK_OTHER = 8,         // a non-binary column of the row
  MK_BINARY = 16,
  MK_LOWER_AT_0 = 128,  // bounded below by its stored value when the binary is 0
  MK_LOWER_AT_1 = 0x100
};

// Every other column of row r (besides skip) sits at a bound where its term s a x is
// zero, and no value makes that term negative: the row's terms then sum to at least 0.
bool zero_floor(const MipPresolveCtx *ctx, int r, int skip, int s) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.index == skip || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    const double t = s * e.value;
    if (t > 0 ? ctx->lb[e.index] != 0.0 : ctx->ub[e.index] != 0.0) return false;
  }
  return true;
}

// Range of a x over column k's case range.
void term_range(double a, double lo, double hi, double *tmin, double *tmax) {
  const double p = a * lo, q = a * hi;
  *tmin = std::min(p, q);
  *tmax = std::max(p, q);
}

// Implied range of column j (coefficient aj) in equality row r with b and the other
// columns within [lo, hi] (per column index), the binary's term included in b.
void implied_range(const MipPresolveCtx *ctx, int r, int j, double aj, double b, const std::vector<double> &lo,
                   const std::vector<double> &hi, int skip2, double *jmin, double *jmax) {
  double smin = 0.0, smax = 0.0;
  bool infMin = false, infMax = false;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    if (k == j || k == skip2 || e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!finite(lo[k])) (e.value > 0 ? infMin : infMax) = true;
    if (!finite(hi[k])) (e.value > 0 ? infMax : infMin) = true;
    if (finite(lo[k]) && finite(hi[k])) {
      double t0, t1;
      term_range(e.value, lo[k], hi[k], &t0, &t1);
      smin += t0;
      smax += t1;
    } else {
      if (finite(lo[k])) (e.value > 0 ? smin : smax) += e.value * lo[k];
      if (finite(hi[k])) (e.value > 0 ? smax : smin) += e.value * hi[k];
    }
  }
  // aj x = b - rest.
  const double vlo = infMax ? -1e30 : b - smax, vhi = infMin ? 1e30 : b - smin;
  if (aj > 0) {
    *jmin = vlo <= -1e30 ? -1e30 : vlo / aj;
    *jmax = vhi >= 1e30 ? 1e30 : vhi / aj;
  } else {
    *jmin = vhi >= 1e30 ? -1e30 : vhi / aj;
    *jmax = vlo <= -1e30 ? 1e30 : vlo / aj;
  }
}

// An integer singleton computed from its row stays integral.
bool substitutable(const MipPresolveCtx *ctx, int r, int j, double a) {
  if (!mpre_is_int(ctx, j)) return true;
  const double zt = std::max(1e-10, mpre_zero_tol(ctx));
  auto integral = [&](double v) { return std::fabs(v) < 1e8 && std::fabs(v - std::round(v)) <= zt; };
  if (!integral(ctx->rhs[r] / a)) return false;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.index == j || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (!mpre_is_int(ctx, e.index) || !integral(e.value / a)) return false;
  }
  return true;
}

}  // namespace

int mpre_find_vub_row(int j, const MipPresolveCtx *ctx, int *lit, int *row, double *ratio, double tol) {
  *lit = *row = -1;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    const double c = ce.value;
    if (c == 0.0 || mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[r];
    if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || c * s <= 0) continue;
    if (ctx->lp->rowMatrix[r].size() != 2) continue;
    const MpreEntry &o = ctx->lp->rowMatrix[r][0].index == j ? ctx->lp->rowMatrix[r][1] : ctx->lp->rowMatrix[r][0];
    if (o.value == 0.0 || !is_binary(ctx, o.index)) continue;
    const double v = s * o.value, b = ctx->rhs[r];
    if (v < 0 && std::fabs(b) <= tol) {
      *lit = o.index;
    } else if (v > 0 && std::fabs(s * b - v) <= tol) {
      *lit = ~o.index;
    } else {
      continue;
    }
    *row = r;
    *ratio = std::fabs(v / (s * c));
    return 1;
  }
  return 0;
}

int mpre_mark_binary_implications(MipPresolveCtx *ctx, int y, std::vector<unsigned> &marks,
                                  std::vector<double> &stored) {
  const double tol = mpre_zero_tol(ctx);
  int count = 0;
  for (const MpreEntry &ce : ctx->lp->colMatrix[y]) {
    const int r = ce.index;
    const double c = ce.value;
    if (c == 0.0 || mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[r];
    if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) continue;
    const double v = c * s, b = ctx->rhs[r];
    // In the form sum t x + v y <= s b with t = s a.
    if (v < 0 && std::fabs(b) <= tol && zero_floor(ctx, r, y, s)) {
      for (const MpreEntry &e : ctx->lp->rowMatrix[r])
        if (e.index != y && (marks[e.index] & MK_OTHER) && s * e.value > 0) marks[e.index] |= MK_ZERO_AT_0, ++count;
    } else if (v > 0 && std::fabs(b * s - v) <= tol && zero_floor(ctx, r, y, s)) {
      for (const MpreEntry &e : ctx->lp->rowMatrix[r])
        if (e.index != y && (marks[e.index] & MK_OTHER) && s * e.value > 0) marks[e.index] |= MK_ZERO_AT_1, ++count;
    } else if (ctx->lp->rowMatrix[r].size() == 2) {
      // |t| x_k >= v y - s b for t < 0: a lower bound in one of the cases.
      for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
        const int k = e.index;
        if (k == y || !(marks[k] & MK_OTHER) || s * e.value >= 0 || ctx->lb[k] < 0) continue;
        const double w = -b * s + (v > 0 ? v : 0.0);
        if (w <= 1e-5) continue;
        const unsigned mine = v > 0 ? MK_LOWER_AT_1 : MK_LOWER_AT_0;
        const unsigned other = v > 0 ? MK_LOWER_AT_0 : MK_LOWER_AT_1;
        if (marks[k] & other) continue;
        const double val = w / std::fabs(e.value);
        if (!(marks[k] & mine) || val > stored[k]) stored[k] = val;
        marks[k] |= mine;
        ++count;
      }
    }
  }
  return count;
}

int mpre_split_singleton_over_binary(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int r,
                                     const std::vector<int> &lits, int binaryLit) {
  if (!pre_push_row_record(ctx, counts, r, j, lits.empty() ? 0 : 1)) return MPRE_NO_MEMORY;
  if (lits.empty()) return 1;
  // The row becomes sum of the listed columns' distances from their forced bounds <=
  // U y (or U (1 - y)).
  const int y = binaryLit >= 0 ? binaryLit : ~binaryLit;
  std::vector<int> others;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) others.push_back(e.index);
  for (int k : others) mpre_set_coef(ctx, counts, r, k, 0.0);
  double b = 0.0, U = 0.0;
  bool allPositiveAtZero = true;
  for (int lit : lits) {
    const int k = lit >= 0 ? lit : ~lit;
    if (lit >= 0) {
      mpre_set_coef(ctx, counts, r, k, 1.0);
      b += ctx->lb[k];
      if (ctx->lb[k] != 0.0) allPositiveAtZero = false;
    } else {
      mpre_set_coef(ctx, counts, r, k, -1.0);
      b -= ctx->ub[k];
      allPositiveAtZero = false;
    }
    U += ctx->ub[k] - ctx->lb[k];
  }
  if (binaryLit >= 0) {
    mpre_set_coef(ctx, counts, r, y, -U);
  } else {
    mpre_set_coef(ctx, counts, r, y, U);
    b += U;
  }
  ctx->rhs[r] = b;
  ctx->lp->rowClass[r] = allPositiveAtZero ? 19 : 9;
  mpre_set_sense(ctx, r, MPRE_SENSE_L);
  return 1;
}

namespace {

// The single-binary split on equality row r; 0 nothing, 1 substituted, 3 memory.
int single_binary_split(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r) {
  const auto &row = ctx->lp->rowMatrix[r];
  const int entries = static_cast<int>(row.size());
  if (entries > (ctx->lp->rowClass[r] == 8 ? 20 : 5)) return 0;
  int y = -1, nOther = 0;
  for (const MpreEntry &e : row) {
    if (e.value == 0.0 || ctx->colCount[e.index] <= 0) continue;
    if (is_binary(ctx, e.index) && ctx->colCount[e.index] >= 2) {
      if (y >= 0) return 0;
      y = e.index;
    } else {
      ++nOther;
    }
  }
  if (y < 0 || nOther < 2) return 0;
  for (const MpreEntry &e : row)
    if (!finite(ctx->lb[e.index]) && !finite(ctx->ub[e.index])) return 0;
  std::vector<unsigned> &marks = ctx->colMarks;
  std::vector<double> stored(static_cast<size_t>(ctx->n), 0.0);
  std::vector<int> cols;
  for (const MpreEntry &e : row)
    if (e.index != y && e.value != 0.0) marks[e.index] = MK_OTHER, cols.push_back(e.index);
  marks[y] = MK_BINARY;
  struct Clear {
    std::vector<unsigned> &m;
    const std::vector<int> &c;
    int y;
    ~Clear() {
      for (int k : c) m[k] = 0;
      m[y] = 0;
    }
  } clear{marks, cols, y};
  if (mpre_mark_binary_implications(ctx, y, marks, stored) == 0) return 0;
  const double zt = mpre_zero_tol(ctx), ay = mpre_coef(ctx, r, y);
  // Case ranges of the other columns.
  std::vector<double> lo[2], hi[2];
  for (int c = 0; c < 2; ++c) {
    lo[c].assign(static_cast<size_t>(ctx->n), 0.0);
    hi[c].assign(static_cast<size_t>(ctx->n), 0.0);
    for (int k : cols) {
      lo[c][k] = ctx->lb[k];
      hi[c][k] = ctx->ub[k];
      const unsigned zero = c == 0 ? MK_ZERO_AT_0 : MK_ZERO_AT_1;
      const unsigned lower = c == 0 ? MK_LOWER_AT_0 : MK_LOWER_AT_1;
      if (marks[k] & zero) lo[c][k] = hi[c][k] = 0.0;
      else if (marks[k] & lower) lo[c][k] = std::max(lo[c][k], stored[k]);
    }
  }
  const double b = ctx->rhs[r];
  for (int j : cols) {
    if (ctx->colCount[j] != 1 || !mpre_col_reducible(ctx, j)) continue;
    const double a = mpre_coef(ctx, r, j), l = ctx->lb[j], u = ctx->ub[j];
    if (a == 0.0 || !substitutable(ctx, r, j, a)) continue;
    double mn[2], mx[2];
    for (int c = 0; c < 2; ++c) implied_range(ctx, r, j, a, b - c * ay, lo[c], hi[c], y, &mn[c], &mx[c]);
    const bool in0 = mn[0] >= l - zt && mx[0] <= u + zt;
    const bool in1 = mn[1] >= l - zt && mx[1] <= u + (std::min(std::fabs(u), 100.0) + 1.0) * zt;
    if (in0 && in1) return mpre_split_singleton_over_binary(ctx, counts, j, r, {}, y);
    if (in0 == in1) continue;
    // Implied only in one case: in the other one, the row with x_j inside its bounds
    // forces some columns to a bound; a variable-bound row keeps that.
    const int c = in0 ? 1 : 0;
    std::vector<double> L = lo[c], H = hi[c];
    std::vector<int> lits;
    for (int k : cols) {
      if (k == j || !finite(ctx->lb[k]) || !finite(ctx->ub[k])) continue;
      if (marks[k] & (c == 1 ? (MK_ZERO_AT_1 | MK_LOWER_AT_1) : (MK_ZERO_AT_0 | MK_LOWER_AT_0))) continue;
      // Range of k from the row with x_j in [l, u] and the others in their case ranges.
      std::vector<double> L2 = L, H2 = H;
      L2[j] = l;
      H2[j] = u;
      double kmin, kmax;
      implied_range(ctx, r, k, mpre_coef(ctx, r, k), b - c * ay, L2, H2, y, &kmin, &kmax);
      if (kmax <= ctx->lb[k] + zt) {
        lits.push_back(k);
        L[k] = H[k] = ctx->lb[k];
      } else if (kmin >= ctx->ub[k] - zt) {
        lits.push_back(~k);
        L[k] = H[k] = ctx->ub[k];
      }
    }
    if (lits.empty()) continue;
    double m1, M1;
    implied_range(ctx, r, j, a, b - c * ay, L, H, y, &m1, &M1);
    if (m1 >= l - zt && M1 <= u + zt) return mpre_split_singleton_over_binary(ctx, counts, j, r, lits, c == 1 ? ~y : y);
  }
  return 0;
}

// Variable-bound substitution of a three-entry row x1, x2 (continuous singletons) and x3.
int vub_substitution(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int x1, int x2) {
  const double zt = mpre_zero_tol(ctx);
  const auto &row = ctx->lp->rowMatrix[r];
  if (row.size() != 3) return 0;
  int x3 = -1;
  for (const MpreEntry &e : row)
    if (e.index != x1 && e.index != x2) x3 = e.index;
  for (int k : {x1, x2})
    if (!finite(ctx->lb[k]) || !finite(ctx->ub[k]) || mpre_is_int(ctx, k) || !mpre_col_reducible(ctx, k)) return 0;
  if (x3 < 0 || mpre_is_int(ctx, x3) || ctx->colCount[x3] > 5 || !mpre_col_reducible(ctx, x3)) return 0;
  int lit, vr;
  double q;
  if (!mpre_find_vub_row(x3, ctx, &lit, &vr, &q, zt) || vr == r) return 0;
  if (ctx->ub[x3] + zt > q) mpre_set_ub(ctx, x3, std::max(q, ctx->lb[x3]));
  auto x3_contains = [&]() {
    std::vector<double> lo(ctx->lb, ctx->lb + ctx->n), hi(ctx->ub, ctx->ub + ctx->n);
    double mn, mx;
    implied_range(ctx, r, x3, mpre_coef(ctx, r, x3), ctx->rhs[r], lo, hi, -1, &mn, &mx);
    return ctx->ub[x3] >= mx - zt && mn + zt >= ctx->lb[x3];
  };
  if (!x3_contains()) {
    // The singletons' bounds that the row implies, then the test again.
    for (int k : {x1, x2}) {
      std::vector<double> lo(ctx->lb, ctx->lb + ctx->n), hi(ctx->ub, ctx->ub + ctx->n);
      double mn, mx;
      implied_range(ctx, r, k, mpre_coef(ctx, r, k), ctx->rhs[r], lo, hi, -1, &mn, &mx);
      if (mn > ctx->lb[k] + zt) mpre_set_lb(ctx, k, std::min(mn, ctx->ub[k]));
      if (mx < ctx->ub[k] - zt) mpre_set_ub(ctx, k, std::max(mx, ctx->lb[k]));
    }
    if (!x3_contains()) return 0;
  }
  // x3 = -(a1 x1' + a2 x2') / a3 must be the nonnegative combination its
  // variable-bound row can bound: the singletons become y >= 0 with coefficients of the
  // sign opposite to x3's.
  const double a3 = mpre_coef(ctx, r, x3);
  for (int k : {x1, x2}) {
    const double a = mpre_coef(ctx, r, k);
    if (a * a3 > 0) {
      if (pre_scale_shift_col(ctx, k, ctx->ub[k], -1.0) != 0) return MPRE_NO_MEMORY;
    } else if (ctx->lb[k] != 0.0) {
      if (pre_scale_shift_col(ctx, k, ctx->lb[k], 1.0) != 0) return MPRE_NO_MEMORY;
    }
  }
  const double a1 = mpre_coef(ctx, r, x1), a2 = mpre_coef(ctx, r, x2);
  if (std::fabs(ctx->rhs[r]) > zt || a1 * a3 >= 0 || a2 * a3 >= 0) return 1;
  // x3 leaves through row r.
  mpre_keep_row_bounds(ctx, r);
  mpre_keep_row_bounds(ctx, vr);
  if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, ctx->rhs[r], ctx->lp->rowMatrix[r], x3, a3, 0))
    return MPRE_NO_MEMORY;
  const double c3 = ctx->cost[x3];
  ctx->cost[x1] -= c3 * a1 / a3;
  ctx->cost[x2] -= c3 * a2 / a3;
  ctx->lp->objConstant += c3 * ctx->rhs[r] / a3;
  ctx->cost[x3] = 0.0;
  // Other rows of x3: c x3 = -(a1 c / a3) x1 - (a2 c / a3) x2.
  std::vector<MpreEntry> col3 = ctx->lp->colMatrix[x3];
  for (const MpreEntry &e : col3) {
    const int i = e.index;
    if (i == r || i == vr || mpre_row_removed(ctx, i) || e.value == 0.0) continue;
    const double c = e.value;
    mpre_set_coef(ctx, counts, i, x3, 0.0);
    mpre_set_coef(ctx, counts, i, x1, mpre_coef(ctx, i, x1) - a1 * c / a3);
    mpre_set_coef(ctx, counts, i, x2, mpre_coef(ctx, i, x2) - a2 * c / a3);
    ctx->lp->rowClass[i] = 9;
    mpre_refresh_row(ctx, i);
  }
  // Row r: x1' <= u1 y, the variable-bound row: x2' <= u2 y (complemented literals: <=
  // u (1 - y)).
  const int y = lit >= 0 ? lit : ~lit;
  struct Bound { int row, col; };
  for (const Bound &bd : {Bound{r, x1}, Bound{vr, x2}}) {
    std::vector<int> cols;
    for (const MpreEntry &e : ctx->lp->rowMatrix[bd.row]) cols.push_back(e.index);
    for (int k : cols) mpre_set_coef(ctx, counts, bd.row, k, 0.0);
    const double u = ctx->ub[bd.col];
    mpre_set_coef(ctx, counts, bd.row, bd.col, 1.0);
    mpre_set_coef(ctx, counts, bd.row, y, lit >= 0 ? -u : u);
    ctx->rhs[bd.row] = lit >= 0 ? 0.0 : u;
    ctx->lp->rowClass[bd.row] = 12;
    mpre_set_sense(ctx, bd.row, MPRE_SENSE_L);
  }
  ctx->lp->colMatrix[x3].clear();
  ctx->colCount[x3] = -1;
  counts->nvars -= 1;
  ctx->isBinary[x3] = 0;
  return 2;
}

}  // namespace

int mpre_row_singleton_substitutions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r) {
  if (mpre_row_removed(ctx, r) || ctx->lp->rowSense[r] != MPRE_SENSE_E || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR))
    return 0;
  std::vector<int> singles;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] == 1 && ctx->ub[e.index] - ctx->lb[e.index] > mpre_zero_tol(ctx) &&
        mpre_col_reducible(ctx, e.index))
      singles.push_back(e.index);
  if (singles.empty() || ctx->lp->rowMatrix[r].size() < 2) return 0;
  if (singles.size() == 2 && !mpre_is_int(ctx, singles[0]) && !mpre_is_int(ctx, singles[1])) {
    const int v = vub_substitution(ctx, counts, r, singles[0], singles[1]);
    if (v != 0) return v;
  }
  return single_binary_split(ctx, counts, r);
}
