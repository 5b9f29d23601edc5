// Rows divided by the divisors of their coefficients.  A row over integer columns with
// integral coefficients has an activity that is a multiple of their gcd g: its
// right-hand side moves to such a multiple (an equality that is none cannot be met)
// and the row is divided by g; an equality whose fractional coefficients are multiples
// of a common divisor is held to the same test with the quotients.  An equality whose
// columns but one have coefficients with a common divisor forces that column to
// multiples of it: the column is rescaled and the row divided.  In the real-divisor
// mode, rows are divided by a common real divisor of their coefficients.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "presolve/mip/mip_presolve.h"
#include "presolve/mip_int_rows.h"

namespace {

struct Tol {
  double ztol, feas, itol, t5, t8;
};

bool cone_member(const MipPresolveCtx *ctx, int j) {
  const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
  return (f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) != 0;
}

bool int_like(const MipPresolveCtx *ctx, int j) {
  return mpre_is_int(ctx, j) || (static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j]);
}

void divide(MipPresolveCtx *ctx, int r, double d) {
  pre_divide_row(ctx, r, d);
  mpre_refresh_row(ctx, r);
}

long long gcd(long long a, long long b) {
  while (b) {
    const long long t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// An equality whose columns but one (u: the column with a unit coefficient, or the only
// continuous one) have integral coefficients with a common divisor g2 that also divides
// the right-hand side: u takes multiples of g2 only, so u = g2 u' and the row divides.
// 1 done, 0 not, 3 memory.
int unit_column_scaling(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, const Tol &t) {
  int u = -1;
  long long g2 = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int j = e.index;
    if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
    const double a = std::fabs(e.value);
    if (a == 1.0 || !int_like(ctx, j)) {
      if (u >= 0) return 0;
      u = j;
      continue;
    }
    const double k = std::trunc(a + t.t8);
    if (std::fabs(a - k) > t.t8 * std::max(1.0, a) || k > 1e8) return 0;
    g2 = g2 == 0 ? static_cast<long long>(k) : gcd(g2, static_cast<long long>(k));
    if (g2 < 2) return 0;
  }
  if (u < 0 || g2 < 2 || cone_member(ctx, u)) return 0;
  const double d = std::fabs(ctx->rhs[r]) / static_cast<double>(g2);
  if (std::fabs(d - std::trunc(d + t.itol)) > t.ztol) return 0;
  if (pre_scale_shift_col(ctx, u, 0.0, static_cast<double>(g2)) != 0) return MPRE_NO_MEMORY;
  divide(ctx, r, static_cast<double>(g2));
  if (mpre_is_int(ctx, u) && ctx->lb[u] == ctx->ub[u] && !pre_fix_col_value(ctx, ctx->record, u, counts))
    return MPRE_NO_MEMORY;
  return 1;
}

// b and the coefficients over G, each within its tolerance of an integer made that
// integer.
bool near_integer_rescale(MipPresolveCtx *ctx, int r, double G, const Tol &t) {
  if (!(G >= 0.99 && G <= 1000.0) || std::fabs(ctx->rhs[r] / G) > 100.1) return false;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && std::fabs(e.value / G) > 100.1) return false;
  ctx->rhs[r] /= G;
  mpre_note_row_scale(ctx, r, 1.0 / G);
  for (MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0) continue;
    double a = e.value / G;
    const double k = std::trunc(std::fabs(a) + t.itol);
    if (std::fabs(std::fabs(a) - k) <= std::max(1.0, std::fabs(a)) * t.ztol) a = a < 0 ? -k : k;
    e.value = a;
    for (MpreEntry &ce : ctx->lp->colMatrix[e.index])
      if (ce.index == r) ce.value = a;
  }
  mpre_refresh_row(ctx, r);
  return true;
}

// Any other verdict in the real-divisor mode: equality rows with at most one
// continuous entry and inequality rows without one.
bool real_divisor(MipPresolveCtx *ctx, int r, int nCont, double G, const Tol &t) {
  const int s = ctx->lp->rowSense[r];
  const int k = std::abs(s) + nCont;
  if (k >= 2 || G == 0.0) return false;
  const double b = ctx->rhs[r];
  const bool ineq = s != MPRE_SENSE_E;
  if (k == 1) {
    if (G >= 0.9999) return ineq && near_integer_rescale(ctx, r, G, t);
    if (std::fabs(b) >= G * 1e5 || G < 0.0001) return ineq && near_integer_rescale(ctx, r, G, t);
    if (std::fabs(std::trunc(b / G) * G - b) < t.ztol || ineq) {
      divide(ctx, r, G);
      return true;
    }
    return false;
  }
  if (G >= 0.0001 && G < 0.9999 && std::fabs(b) < G * 1e5) {
    divide(ctx, r, G);
    return true;
  }
  return near_integer_rescale(ctx, r, G, t);
}

// An equality over integer columns (v = -1: some coefficient fractional) whose
// coefficients are integral multiples of a fractional common divisor G, with G and b
// in the range where the real-divisor step divides the row by G: its activity is a
// multiple of G times the gcd of the quotients, so a right-hand side that is no such
// multiple leaves the row without a solution.  The real-divisor step (mode 0) would
// divide the row and the next pass would find this, but the pass loop runs mode 0
// only in a round that changed nothing, and on such a row the rounding of integer
// bounds never settles (-x - 0.5y = 2.25 moves a bound of x or y by one in every
// round, on and on), so that round does not come.  The row is judged in every mode.
bool fractional_multiple_infeasible(MipPresolveCtx *ctx, int r, double G, const Tol &t) {
  const double b = ctx->rhs[r];
  if (!(G >= 0.0001 && G < 0.9999) || !(std::fabs(b) < G * 1e5)) return false;
  int g = 0, nCont = 0;
  double realGcd = 0.0;
  const char *implied = ctx->impliedInt.empty() ? nullptr : ctx->impliedInt.data();
  const int v = pre_row_coef_gcd_scaled(ctx->lp, ctx->ip, ctx->colCount.data(), &g, &realGcd, G, r,
                                        t.ztol, t.itol, &nCont, implied, nullptr, nullptr, -1);
  if (v != 1 || nCont != 0 || g < 1) return false;
  // The miss is measured in the row's own units, with room for the feasibility and
  // integrality tolerances: dividing by a small G would magnify a miss the solver
  // accepts (1.978 x - 2.29 y = -0.312 + 3e-8 over binaries is met by x = y = 1).
  const double unit = G * g;
  const double k = std::round(b / unit);
  if (!(std::fabs(k) < 1e8)) return false;
  const double miss = std::fabs(b - k * unit);
  return miss > 10.0 * std::max(t.feas, t.itol) * std::max(1.0, std::fabs(b));
}

}  // namespace

int mpre_row_gcd_scaling(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<char> *rowInt, int mode,
                         int flag) {
  Tol t;
  t.ztol = mpre_zero_tol(ctx);
  t.feas = mpre_feas_tol(ctx);
  t.itol = mpre_int_tol(ctx);
  t.t5 = std::min(t.feas, 1e-5);
  t.t8 = std::min(t.feas, 1e-8);
  if (rowInt) rowInt->assign(static_cast<size_t>(ctx->m), 0);
  int changed = 0;
  for (int r = 0; r < ctx->m; ++r) {
    if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    if (ctx->lp->rowSense[r] == MPRE_SENSE_N || ctx->lp->rowMatrix[r].empty()) continue;
    if (ctx->lp->rowFlags[r] & BB_ROW_INEXACT) mpre_refresh_row(ctx, r);
    int g = 0, nCont = 0;
    double G = 0.0;
    const int v = pre_row_coef_gcd(ctx->lp, ctx->ip, ctx->colCount.data(), &g, &G, r, t.ztol, t.itol, nullptr,
                                   &nCont, ctx->impliedInt.empty() ? nullptr : ctx->impliedInt.data());
    const int s = ctx->lp->rowSense[r];
    if (v == 1 && g >= 1) {
      if (rowInt) (*rowInt)[r] = 1;
      const double b = ctx->rhs[r], q = b / g;
      // A quotient short of an integer by its rounding is that integer: the integer-row
      // pass leaves b within 1e-12 of its multiple where the row's rescaling rounded it
      // (1999998.9999999998 for 20 x 99999.95), and an integrality tolerance below that
      // rounding (1e-12 beside 2e6) would move b a whole unit down.
      const double tr = std::max(t.itol, 1e-12 * std::max(1.0, std::fabs(q)));
      const double tq = q >= 0 ? std::trunc(q + tr) : std::trunc(q - tr);
      if (std::fabs(q) < 1e8 && std::fabs(tq - q) > std::max(1.0, std::fabs(tq)) * t.t5) {
        // The activity is a multiple of g: an equality cannot be met, an inequality's
        // right-hand side moves to the multiple on its side.
        if (s == MPRE_SENSE_E) return -1 - r;
        const double k = s == MPRE_SENSE_G ? (q <= tq ? tq : tq + 1.0) : (tq <= q ? tq : tq - 1.0);
        ctx->rhs[r] = g * k;
        mpre_refresh_row(ctx, r);
        changed = 1;
        continue;
      }
      if (g == 1) {
        if (s == MPRE_SENSE_E && std::fabs(b) < 1e8 && flag) {
          const int u = unit_column_scaling(ctx, counts, r, t);
          if (u == MPRE_NO_MEMORY) return u;
          changed |= u;
        }
      } else if (g >= 2 && g < 100000 && flag) {
        divide(ctx, r, g);
        changed = 1;
      }
      continue;
    }
    if (v == 0 && g == 1 && nCont <= 1 && s == MPRE_SENSE_E) {
      const int u = unit_column_scaling(ctx, counts, r, t);
      if (u == MPRE_NO_MEMORY) return u;
      changed |= u;
      continue;
    }
    if (v == -1 && nCont == 0 && s == MPRE_SENSE_E && fractional_multiple_infeasible(ctx, r, G, t))
      return -1 - r;
    if (mode == 0 && flag > 0 && real_divisor(ctx, r, nCont, G, t)) changed = 1;
  }
  return changed;
}
