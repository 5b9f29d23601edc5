// Direction columns and the tail of the fractional list.  A column whose every row is
// harmed only by one direction (classes 3/21 down-safe, 4/22 up-safe) goes to its safe
// side; tail columns (integral within tolerance, not exactly) go to their nearest
// integer when no row gets worse; the direction columns are then offered one-unit
// moves against their cost, paid for by continuous single-entry columns when a row
// would be violated.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/heur/round/round.h"

namespace {

bool is_down_safe(int cls) { return cls == 3 || cls == 21; }
bool is_up_safe(int cls) { return cls == 4 || cls == 22; }

// Applies column j's move to t directly (residuals of its rows, objective, value).
void apply(BnbContext *ctx, int j, double t, double *xw, double *r, double *v) {
  rnd_move_column(j, t, ctx, xw, r, v);
}

void safe_side(BnbContext *ctx, int j, double *xw, double *r, double *v) {
  const int cls = rnd_col_class(ctx, j);
  if (is_down_safe(cls)) apply(ctx, j, std::max(rnd_int_lb(ctx, j), rnd_floor(xw[j])), xw, r, v);
  else if (is_up_safe(cls)) apply(ctx, j, std::min(rnd_int_ub(ctx, j), rnd_ceil(xw[j])), xw, r, v);
}

float direction_key(const BnbContext *ctx, int j, double val) {
  const int cls = rnd_col_class(ctx, j);
  const double f = std::max(0.0, val - std::trunc(val));
  const double g = 0.0;  // cost groups are not kept: every column is in group 0
  return static_cast<float>(is_down_safe(cls) ? f * (g + 1.0) : (1.0 - f) * (g + 1.0));
}

}  // namespace

void rnd_direction_safe_side(BnbContext *ctx, int nlist, int ntail, const int *list, double *xw,
                             double *r, double *v) {
  for (int t = 0; t < nlist - ntail; ++t) {
    const int j = list[t];
    if (rnd_in_block(ctx, j)) safe_side(ctx, j, xw, r, v);
  }
}

int rnd_direction_tail_cost(BnbContext *ctx, int nlist, int ntail, int nextra, const int *list,
                            const double *x, double *xw, double *r, double *v, int *iwork,
                            int niwork) {
  RoundKeyEntry *rec = reinterpret_cast<RoundKeyEntry *>(iwork);
  const int cap = niwork / 2;
  int nrec = 0;
  // Step 2: direction records of the head.
  for (int t = 0; t < nlist - ntail; ++t) {
    const int j = list[t], cls = rnd_col_class(ctx, j);
    if (!rnd_in_block(ctx, j) || !(is_down_safe(cls) || is_up_safe(cls)) || nrec >= cap) continue;
    rec[nrec++] = {j, direction_key(ctx, j, x[j])};
  }
  // Step 3: the tail, from the last entry back.
  const double ft = ctx->feas_tol, zt = ctx->zero_tol;
  if (ntail >= 1 && ntail + nextra != 0) {
    for (int t = nlist - 1; t >= nlist - ntail; --t) {
      const int j = list[t];
      if (!rnd_in_block(ctx, j)) continue;
      const double lo = rnd_int_lb(ctx, j), hi = rnd_int_ub(ctx, j), xj = xw[j];
      if (std::fabs(xj - lo) <= zt || std::fabs(xj - hi) <= zt) continue;
      double target;
      if (xj < lo + zt) target = lo;
      else if (xj > hi - zt) target = hi;
      else {
        const double f = rnd_floor(xj);
        target = xj - f > 0.5 ? std::min(f + 1.0, hi) : std::max(f, lo);
      }
      const double d = xj - target;
      bool worse = false;
      rnd_for_col(ctx, j, [&](int i, double a) {
        const int s = rnd_sense(ctx, i);
        if (worse || s == BB_SENSE_N) return;
        const unsigned fl = rnd_row_flags(ctx, i);
        const double rho = r[i], nn = rho + a * d;
        if (s == 0 && !(fl & 0x180u)) worse = std::fabs(nn) > ft && std::fabs(nn) > std::fabs(rho);
        else if (fl & 0x100u) worse = nn < -ft && (rho > 0.0 || rho > nn);
        else if (fl & 0x80u) worse = nn > ft && (rho < 0.0 || nn > rho);
        else worse = s * nn < -ft && (s * rho > 0.0 || std::fabs(nn) > std::fabs(rho));
      });
      if (!worse) {
        apply(ctx, j, target, xw, r, v);
        continue;
      }
      const int cls = rnd_col_class(ctx, j);
      if (!(is_down_safe(cls) || is_up_safe(cls))) return 0;
      if (nrec < cap) rec[nrec++] = {j, direction_key(ctx, j, xw[j])};
      safe_side(ctx, j, xw, r, v);
    }
  }
  // Step 4: cost moves.
  const int m = rnd_nrows(ctx), n = rnd_ncols(ctx);
  bool mapBuilt = false;
  int *rowMark = ctx->row_mark;
  if (nrec > 1) {
    std::qsort(rec, static_cast<size_t>(nrec), sizeof(RoundKeyEntry), rnd_cmp_key_desc);
    if (n > 0) {
      for (int j = 0; j < n; ++j) {
        if (rnd_col_len(ctx, j) != 1) continue;
        rnd_for_col(ctx, j, [&](int i, double) {
          if (rowMark[i] == 0) rowMark[i] = j + 1;
        });
      }
      mapBuilt = true;
    }
  }
  const double so = ctx->lpdata.objSign;
  for (int q = 0; q < nrec; ++q) {
    const int j = rec[q].column;
    const double sig = rnd_cost(ctx, j) * so;
    double target;
    if (sig > 0.0) target = std::max(rnd_int_lb(ctx, j), std::trunc(xw[j] - 1.0));
    else if (sig < 0.0) target = std::min(rnd_int_ub(ctx, j), std::trunc(xw[j] + 1.0));
    else continue;
    const double d = xw[j] - target;
    if (std::fabs(d) <= 1e-6) continue;
    int nViol = 0;
    bool drop = false;
    double pay = 0.0;
    // Violated rows and their single-entry columns.
    struct Comp { int s; int i; };
    Comp comp[64];
    int nComp = 0;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (drop || rnd_sense(ctx, i) == BB_SENSE_N) return;
      const double ni = r[i] + a * d;
      if (rnd_dir(ctx, i) * ni >= -ft) return;
      ++nViol;
      if (!mapBuilt) return;
      const int s = rowMark[i] - 1;
      if (s < 0 || s == j || rnd_is_int(ctx, s) || nComp >= 64) {
        drop = true;
        return;
      }
      double as = 0.0;
      rnd_for_col(ctx, s, [&](int, double val) { as = val; });
      if (as == 0.0) {
        drop = true;
        return;
      }
      const double ds = ni / as, ns = xw[s] + ds;
      if (ns < rnd_lb(ctx, s) - zt || ns > rnd_ub(ctx, s) + zt) {
        drop = true;
        return;
      }
      pay += rnd_cost(ctx, s) * ds;
      comp[nComp++] = {s, i};
    });
    if (nViol == 0) {
      rnd_move_column(j, xw[j] - d, ctx, xw, r, v);
      continue;
    }
    if (!mapBuilt || drop) continue;
    const double cj = rnd_cost(ctx, j);
    if (!(pay - cj * d < -0.001 * (1.0 + std::fabs(cj * d)))) continue;
    // Move j first, then let each single-entry column take up its row's residual.
    rnd_move_column(j, xw[j] - d, ctx, xw, r, v);
    for (int p = 0; p < nComp; ++p) {
      const int s = comp[p].s, i = comp[p].i;
      double as = 0.0;
      rnd_for_col(ctx, s, [&](int, double val) { as = val; });
      const double ns = std::min(std::max(xw[s] + r[i] / as, rnd_lb(ctx, s)), rnd_ub(ctx, s));
      rnd_move_column(s, ns, ctx, xw, r, v);
    }
  }
  if (mapBuilt) std::fill(rowMark, rowMark + m, 0);
  return 1;
}
