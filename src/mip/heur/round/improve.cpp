// Improvement passes on a rounded point: direction columns pushed toward their
// objective-preferred bound, 0/1 flips against the objective paid for by direction
// columns, and single-column moves to the objective-best end of their range.  Every
// move keeps the rows satisfied.
#include <algorithm>
#include <cmath>

#include "mip/heur/round/round.h"

// x is read for integer columns alone; the moves go to xw. Each move updates r at once, so a
// column visited later gets the slack that the earlier ones left.
void rnd_push_to_bound(BnbContext *ctx, double *xw, double *r, double *v, const double *x) {
  const int n = rnd_ncols(ctx);
  const double so = ctx->lpdata.objSign, ft = ctx->feas_tol;
  // Highest cost group first; without groups the columns are visited from the last.
  for (int q = n - 1; q >= 0; --q) {
    const int j = q;
    const double lb = rnd_lb(ctx, j), ub = rnd_ub(ctx, j);
    if (lb == ub || !rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    if (cls != 3 && cls != 4) continue;
    const double sg = so * rnd_cost(ctx, j);
    if (sg == 0.0) continue;
    const bool isInt = rnd_is_int(ctx, j);
    if (isInt) {
      const double target = cls == 3 ? rnd_int_lb(ctx, j) : rnd_int_ub(ctx, j);
      if (!(std::fabs(x[j] - target) <= ctx->int_tol)) continue;
    }
    double d = sg > 0.0 ? xw[j] - lb : xw[j] - ub;
    // An infinite bound makes d huge. It is kept because a row may still cut it to a finite step;
    // if none does, the tests before the moves refuse it.
    if (std::fabs(d) <= 1e-6 || std::fabs(d) >= 1e29) {
      if (std::fabs(d) <= 1e-6) continue;
    }
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (rnd_sense(ctx, i) == BB_SENSE_N || a == 0.0) return;
      const int di = rnd_dir(ctx, i);
      // d is the old value minus the new one, so the residual becomes r + a * d, and a row that
      // would break cuts d to where its residual is zero. With di = 1, r = 2, a = -1 and d = 5 it
      // would be -3, so d becomes 2.
      if (di * (r[i] + a * d) < -ft) {
        if (di * a < 0.0) d = std::max(0.0, std::min(d, -r[i] / a));
        else d = std::min(0.0, std::max(d, -r[i] / a));
      }
    });
    if (!isInt) {
      if (std::fabs(d) > 1e-6 && std::fabs(d) < 1e29) rnd_move_column(j, xw[j] - d, ctx, xw, r, v);
    } else {
      // Truncating towards zero keeps the step whole and within the row limits, while 1e-10
      // absorbs rounding noise: 2.7 gives 2 and -2.7 gives -2.
      d = d >= 0.0 ? std::trunc(d + 1e-10) : -std::trunc(1e-10 - d);
      if (std::fabs(d) >= 1.0 && std::fabs(d) < 1e29) rnd_move_column(j, xw[j] - d, ctx, xw, r, v);
    }
  }
}

// Nothing moves until a flip and its repairs are fully planned, so an abandoned flip needs no
// undo. Gains are in minimisation sense: negative is better.
int rnd_flip_repair(BnbContext *ctx, double *xw, double *r, double *v, double tau) {
  const BbIpData &ip = ctx->ipdata;
  const double so = ctx->lpdata.objSign, zt = ctx->zero_tol;
  // A gain must exceed a millionth of the objective size on entry: with *v = 999 it has to be
  // below -0.001.
  const double threshold = -(std::fabs(*v) + 1.0) * 1e-6;
  for (int q = 0; q < ip.nIntCols; ++q) {
    const int j = ip.intCols[q];
    if (rnd_lb(ctx, j) != 0.0 || rnd_ub(ctx, j) != 1.0 || !rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    const double sg = so * rnd_cost(ctx, j);
    double t;
    if ((cls == 17 || cls == 19) && xw[j] == 1.0 && sg > zt) t = 0.0;
    else if ((cls == 18 || cls == 20) && xw[j] == 0.0 && sg < -zt) t = 1.0;
    else continue;
    double gain = sg * (t - xw[j]);
    // Rows the flip violates.
    int rows[12];
    double nres[12];
    int nv = 0;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (nv >= 12 || rnd_sense(ctx, i) == BB_SENSE_N) return;
      const int di = rnd_dir(ctx, i);
      const double ni = r[i] + a * (xw[j] - t);
      if ((di > 0 && ni < -tau) || (di < 0 && ni > tau)) {
        rows[nv] = i;
        nres[nv] = ni;
        ++nv;
      }
    });
    if (nv >= 10) continue;
    if (nv == 0) {
      if (gain < threshold) rnd_move_column(j, t, ctx, xw, r, v);
      continue;
    }
    int pc[100];
    double pv[100];
    int np = 0;
    bool drop = false;
    for (int p = 0; p < nv && !drop; ++p) {
      const int i = rows[p];
      const int di = rnd_dir(ctx, i);
      double ni = nres[p];
      // The repair aims at tau / 10, tighter than the tau that the row must meet after the loop.
      auto done = [&]() { return di > 0 ? ni >= -tau / 10 : ni <= tau / 10; };
      for (const BbEntry &e : rnd_row(ctx, i)) {
        if (done()) break;
        const int k = e.index;
        if (k < 0 || k == j || e.value == 0.0) continue;
        const int ck = rnd_col_class(ctx, k);
        if ((ck != 3 && ck != 4) || rnd_lb(ctx, k) == rnd_ub(ctx, k)) continue;
        // This change would bring the residual to zero; an integer column is rounded past it, then
        // held at its bound. With ni = -3 and a coefficient of -2, mv is 1.5, and a class 4
        // integer column at 0 goes to 2.
        double mv = ni / e.value;
        if (ck == 4) {
          if (mv <= 0.0) continue;
          double to = std::min(rnd_ub(ctx, k), xw[k] + mv);
          if (rnd_is_int(ctx, k)) to = std::min(rnd_int_ub(ctx, k), rnd_ceil(to));
          mv = to - xw[k];
          if (mv <= 0.0) continue;
        } else {
          if (mv >= 0.0) continue;
          double to = std::max(rnd_lb(ctx, k), xw[k] + mv);
          if (rnd_is_int(ctx, k)) to = std::max(rnd_int_lb(ctx, k), rnd_floor(to));
          mv = to - xw[k];
          if (mv >= 0.0) continue;
        }
        const double g = so * rnd_cost(ctx, k) * mv;
        // A column too dear for the gain left is passed over, as a cheaper one may follow in the
        // row.
        if (!(gain + g < threshold)) continue;
        if (np >= 100) {
          drop = true;
          break;
        }
        gain += g;
        ni -= e.value * mv;
        pc[np] = k;
        pv[np] = xw[k] + mv;
        ++np;
      }
      if (di > 0 ? ni < -tau : ni > tau) drop = true;
    }
    if (drop || np == 0 || !(gain < threshold)) continue;
    rnd_move_column(j, t, ctx, xw, r, v);
    for (int p = 0; p < np; ++p) rnd_move_column(pc[p], pv[p], ctx, xw, r, v);
  }
  return 1;
}

int rnd_improve_objective(BnbContext *ctx, double *xw, double *r, double *v, int *mark, int *list) {
  const double tol = std::min(1e-6, ctx->feas_tol);
  // Count the moves through the list length: mark the entries the pass appends.
  const int n = rnd_ncols(ctx);
  // Column indices are never negative, so the first -1 left after the pass ends the list; list
  // needs room for n entries.
  for (int j = 0; j < n; ++j) list[j] = -1;
  rnd_improve_by_moves(ctx, v, xw, r, tol, mark, list);
  int moved = 0;
  while (moved < n && list[moved] >= 0) ++moved;
  return moved;
}
