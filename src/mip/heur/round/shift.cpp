// Shift moves on an integer point that satisfies its rows: a costed column with two
// rows, one of them tight, moves the way its cost prefers after a zero-cost column of
// the tight row has made room.  Swaps through absorbing columns need the per-row
// absorbing columns; without them only these two-row shifts run.
#include <algorithm>
#include <cmath>

#include "mip/heur/round/round.h"

namespace {

void two_row_shifts(BnbContext *ctx, double *x, double *obj, double *r) {
  const BbLpData &lp = ctx->lpdata;
  const int n = rnd_ncols(ctx);
  if (!(n > 2 * lp.objCount) || lp.objCount == 1) return;
  const double so = lp.objSign, zt = ctx->zero_tol;
  for (int q = 0; q < lp.objCount && q < static_cast<int>(lp.objIndex.size()); ++q) {
    const int j = lp.objIndex[q];
    if (j < 0 || j >= n) continue;
    const double lbj = rnd_lb(ctx, j), ubj = rnd_ub(ctx, j);
    if (lbj == ubj || !rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    if (cls != 3 && cls != 4) continue;
    int rows[3];
    double coef[3];
    int len = 0;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (len < 3) {
        rows[len] = i;
        coef[len] = a;
      }
      ++len;
    });
    if (len != 2) continue;
    const double w = so * rnd_cost(ctx, j);
    if (!((w > 1e-4 && x[j] > lbj + 1e-4) || (w < -1e-4 && x[j] < ubj - 1e-4))) continue;
    const int A = rows[0], B = rows[1];
    if (rnd_sense(ctx, A) == BB_SENSE_N || rnd_sense(ctx, B) == BB_SENSE_N) continue;
    const bool isInt = rnd_is_int(ctx, j);
    int T = -1, L = -1;
    double aT = 0.0, aL = 0.0;
    const double aA = coef[0], aB = coef[1];
    auto loose = [&](double rv, double a) {
      return isInt ? std::fabs(rv) >= std::fabs(a) : std::fabs(rv) > 0.01;
    };
    if (std::fabs(r[A]) < 1e-4) {
      if (loose(r[B], aB)) {
        T = A; L = B; aT = aA; aL = aB;
      } else if (std::fabs(r[B]) < 1e-4 && isInt && std::fabs(r[A]) >= std::fabs(aA)) {
        T = B; L = A; aT = aB; aL = aA;
      }
    } else if (std::fabs(r[B]) < 1e-4 && loose(r[A], aA)) {
      T = B; L = A; aT = aB; aL = aA;
    }
    if (T < 0) continue;
    const int cT = rnd_sense(ctx, T), cL = rnd_sense(ctx, L);
    const double gamma = cT * aT, lambda = cL * aL;
    if (gamma == 0.0 || lambda == 0.0) continue;
    for (const BbEntry &e : rnd_row(ctx, T)) {
      const int mcol = e.index;
      if (mcol < 0 || mcol == j || e.value == 0.0) continue;
      if (rnd_inc_safe(ctx, mcol) + rnd_dec_safe(ctx, mcol) != rnd_col_len(ctx, mcol)) continue;
      if (!(std::fabs(rnd_cost(ctx, mcol)) < zt)) continue;
      const double alpha = cT * e.value;
      const double lbm = rnd_lb(ctx, mcol), ubm = rnd_ub(ctx, mcol);
      int up;
      if (alpha > 0.0 && x[mcol] > lbm + 1e-4) up = 0;
      else if (alpha < 0.0 && x[mcol] < ubm - 1e-4) up = 1;
      else continue;
      const bool mInt = rnd_is_int(ctx, mcol);
      double tm = rnd_max_step(ctx, mcol, up, x, r, 1e-4);
      if (mInt) tm = std::trunc(tm + zt);
      if (tm <= 1e-4) continue;
      double beta = 0.0;
      bool inL = false;
      rnd_for_col(ctx, mcol, [&](int i, double a) {
        if (i == L) {
          inL = true;
          beta = cL * a;
        }
      });
      if (inL && ((beta > 0.0 && up) || (beta < 0.0 && !up))) {
        const double det = alpha * lambda - beta * gamma;
        const double num = lambda * cT * r[T] - gamma * cL * r[L];
        if (std::fabs(det) > zt) {
          tm = std::min(tm, std::fabs(num / det));
          if (mInt) tm = std::trunc(tm + zt);
          if (tm <= 1e-4) continue;
        } else if (mInt && tm <= 1e-4) {
          continue;
        }
      }
      if (tm >= 1e29) continue;
      rnd_move_column(mcol, up ? std::min(ubm, x[mcol] + tm) : std::max(lbm, x[mcol] - tm), ctx, x,
                      r, obj);
      double tj = std::min(std::fabs(r[T] / gamma), std::fabs(r[L] / lambda));
      if (isInt) tj = std::trunc(tj + zt);
      // j moves only the way its cost prefers.
      if (tj > 1e-4 && tj < 1e29 && (gamma > 0.0) == (w < 0.0))
        rnd_move_column(j, gamma > 0.0 ? std::min(ubj, x[j] + tj) : std::max(lbj, x[j] - tj), ctx,
                        x, r, obj);
    }
  }
}

}  // namespace

void rnd_shift_moves(BnbContext *ctx, double *x, double *obj, double *r, double) {
  two_row_shifts(ctx, x, obj, r);
}
