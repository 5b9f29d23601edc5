// Rounding of a common row: every fractional column is pinned by one inequality row.
// The columns go to the side their coefficient gives, further integer columns of the
// row that are free elsewhere are rounded, columns move back one unit at a time while
// the row allows, settled columns free their loose rows' columns for objective pushes,
// and the rows of the others are repaired one by one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

// D and U end up one unit apart with U never above the upper bound: x = 2.4 in [0, 5] gives 2 and
// 3, while x = 5 in the same range gives 4 and 5.
void down_up(const BnbContext *ctx, int j, const double *x, double *D, double *U) {
  const double d = std::max(std::trunc(x[j]), rnd_lb(ctx, j));
  if (d + 1.0 <= rnd_ub(ctx, j)) {
    *D = d;
    *U = d + 1.0;
  } else {
    *D = rnd_ub(ctx, j) - 1.0;
    *U = rnd_ub(ctx, j);
  }
}

}  // namespace

// Returns 0 for an equality or BB_SENSE_N row before anything is changed, -1 when a row cannot be
// met or rowLimit is passed, and 2 on success. After -1 the moves made so far stay in x, r and
// obj.
int rnd_round_common_row(BnbContext *ctx, int i, int *count, int *list, int *colMark, double *x,
                         double *r, double *obj, int *scratch, int scratchCap, int rowLimit) {
  if (rnd_sense(ctx, i) == BB_SENSE_E || rnd_sense(ctx, i) == BB_SENSE_N) return 0;
  const double s = rnd_sign(ctx, i);
  const double tau = std::min(ctx->feas_tol / 10.0, 1e-6);
  const std::vector<BbEntry> &row = rnd_row(ctx, i);
  // colMark[c] - 1 is tried as the position of c in the row. If another column sits there the row
  // is scanned, and a column the row lacks counts as 0.
  auto coef = [&](int c) {
    const int p = colMark[c] - 1;
    if (p >= 0 && p < static_cast<int>(row.size()) && row[p].index == c) return row[p].value;
    for (const BbEntry &e : row)
      if (e.index == c) return e.value;
    return 0.0;
  };
  const int n0 = *count;
  // 1.
  for (int q = 0; q < n0; ++q) {
    const int c = list[q];
    double D, U;
    down_up(ctx, c, x, &D, &U);
    rnd_move_column(c, coef(c) > 0.0 ? D : U, ctx, x, r, obj);
  }
  // 2.
  for (const BbEntry &e : row) {
    const int mcol = e.index;
    if (mcol < 0 || colMark[mcol] != 0 || !rnd_is_int(ctx, mcol)) continue;
    const int cls = rnd_col_class(ctx, mcol);
    if (cls == 3 || cls == 4) continue;
    const double g = s * e.value;
    const int nm = rnd_col_len(ctx, mcol);
    const bool take = (g > 0.0 && rnd_dec_safe(ctx, mcol) == 1 && rnd_inc_safe(ctx, mcol) == nm - 1) ||
                      (g < 0.0 && rnd_inc_safe(ctx, mcol) == 1 && rnd_dec_safe(ctx, mcol) == nm - 1);
    if (!take) continue;
    double D, U;
    down_up(ctx, mcol, x, &D, &U);
    if (!(std::fabs(x[mcol] - D) > 1e-5 && std::fabs(x[mcol] - U) > 1e-5)) continue;
    const double sigma = s * r[i];
    // Either move uses up slack of row i, so the slack left is tested first: g = 2, x = 1.5, U = 2
    // and sigma = 1.2 leave 1.2 - 2 * 0.5 = 0.2, and the column moves.
    if (g <= 0.0 && sigma - g * (D - x[mcol]) >= -tau) rnd_move_column(mcol, D, ctx, x, r, obj);
    else if (g > 0.0 && sigma - g * (U - x[mcol]) >= -tau) rnd_move_column(mcol, U, ctx, x, r, obj);
  }
  // 3.
  for (int q = 0; q < n0; ++q) {
    const int c = list[q];
    // sigma is read again for each column because earlier moves change r: with s = 1 and slack 4,
    // a coefficient of 3 moves up and leaves 1, so a following coefficient of 2 stays put.
    const double a = coef(c), g = s * a, sigma = s * r[i];
    if (a <= 0.0 && rnd_lb(ctx, c) <= x[c] - 1.0 && sigma + g >= -tau)
      rnd_move_column(c, x[c] - 1.0, ctx, x, r, obj);
    else if (a > 0.0 && x[c] + 1.0 <= rnd_ub(ctx, c) && sigma - g >= -tau)
      rnd_move_column(c, x[c] + 1.0, ctx, x, r, obj);
  }
  // 4.
  if (s * r[i] < -tau) return -1;
  // 5.
  int nPush = 0, kept = 0;
  for (int q = 0; q < n0; ++q) {
    const int c = list[q];
    bool keep = false, bad = false;
    rnd_for_col(ctx, c, [&](int l, double) {
      const int vl = rnd_sense(ctx, l);
      // Once keep is set, later equality rows go unread here; step 6 tests them for the kept
      // columns.
      if (keep || bad || vl == BB_SENSE_N) return;
      if (vl == BB_SENSE_E) {
        if (std::fabs(r[l]) > tau) bad = true;
      } else if (rnd_sign(ctx, l) * r[l] < -tau) {
        keep = true;
      }
    });
    if (bad) return -1;
    if (keep) {
      list[kept++] = c;
      continue;
    }
    // With its mark cleared, this column can itself become a push candidate for columns settled
    // after it.
    colMark[c] = 0;
    std::vector<int> loose;
    rnd_for_col(ctx, c, [&](int l, double) {
      const int vl = rnd_sense(ctx, l);
      if (vl != BB_SENSE_N && vl != BB_SENSE_E && rnd_sign(ctx, l) * r[l] > 10.0 * tau) loose.push_back(l);
    });
    for (int l : loose) {
      const double sl = rnd_sign(ctx, l);
      for (const BbEntry &e : rnd_row(ctx, l)) {
        const int mcol = e.index;
        if (mcol < 0 || mcol == c || colMark[mcol] != 0 || nPush >= scratchCap) continue;
        // The sign carries the direction, and the added 1 lets column 0 have one: raising it is
        // stored as 1, lowering it as -1.
        if (sl * e.value > 0.0 && x[mcol] < rnd_ub(ctx, mcol) - tau) scratch[nPush++] = mcol + 1;
        else if (sl * e.value < 0.0 && x[mcol] > rnd_lb(ctx, mcol) + tau) scratch[nPush++] = -(mcol + 1);
      }
    }
  }
  *count = kept;
  // 6.
  int total = 0;
  for (int q = 0; q < kept; ++q) {
    const int c = list[q];
    std::vector<int> rows;
    // The rows are gathered first because a return inside the callback could not leave this
    // function with -1.
    rnd_for_col(ctx, c, [&](int l, double) { rows.push_back(l); });
    for (int l : rows) {
      const int vl = rnd_sense(ctx, l);
      if (vl == BB_SENSE_N) continue;
      if (vl == BB_SENSE_E) {
        if (std::fabs(r[l]) > tau) return -1;
        continue;
      }
      // The slack is read after the earlier repairs, so a row they have mended adds nothing to
      // total. With rowLimit 100, violated rows of 60 and 50 entries give 110 and stop before the
      // second repair.
      if (rnd_sign(ctx, l) * r[l] < -tau) {
        total += static_cast<int>(rnd_row(ctx, l).size());
        if (rowLimit > 0 && total > rowLimit) return -1;
        if (rnd_fix_violated_row(ctx, l, colMark, x, r, obj, tau) < 1) return -1;
      }
    }
  }
  // 7.
  for (int q = 0; q < nPush; ++q) {
    const int c = scratch[q];
    rnd_push_column(ctx, std::abs(c) - 1, x, r, obj, tau, c > 0);
  }
  return 2;
}

void rnd_push_column(BnbContext *ctx, int m, double *x, double *r, double *obj, double tol,
                     int raise) {
  double up = 1e30, down = 1e30;
  bool blocked = false;
  rnd_for_col(ctx, m, [&](int l, double a) {
    const int vl = rnd_sense(ctx, l);
    if (blocked || vl == BB_SENSE_N) return;
    if (vl == BB_SENSE_E) {
      // A column with an equality row is left alone: the push must keep it as it is.
      blocked = true;
      return;
    }
    const double sl = rnd_sign(ctx, l), slack = sl * r[l];
    // A row that is already violated blocks the push in both directions.
    if (slack < -tol) {
      blocked = true;
      return;
    }
    const double g = sl * a;
    // The quotient is slack over the size of g: slack 5 with a = 2 allows a raise of 2.5. A tight
    // row gives 0, and later minima keep it there.
    if (g > 0.0) up = slack <= tol ? 0.0 : std::min(up, r[l] / a);
    else if (g < 0.0) down = slack <= tol ? 0.0 : std::min(down, -r[l] / a);
  });
  if (blocked) return;
  const double w = ctx->lpdata.objSign * rnd_cost(ctx, m), zt = ctx->zero_tol;
  if (rnd_is_int(ctx, m)) {
    // An unlimited 1e30 halves to 5e29, which still passes as unlimited in the 1e29 tests below.
    if (std::fabs(w) <= zt) {
      up *= 0.5;
      down *= 0.5;
    }
    const double U = up, D = down;
    if (U < 1e29) {
      up = std::max(0.0, std::trunc(x[m] + U) - x[m]);
      // trunc goes towards zero and can overshoot below it: x = -3 with U = 1.5 gives trunc(-1.5)
      // = -1, a step of 2, cut back to 1.
      if (up > U) up -= 1.0;
      up = std::max(up, 0.0);
    }
    if (D < 1e29) {
      down = std::max(0.0, x[m] - std::trunc(x[m] - D));
      if (down > D) down -= 1.0;
      down = std::max(down, 0.0);
    }
  }
  // The objective decides the direction; raise counts only when the cost is within zero_tol of 0.
  if (up > 0.0 && (w < -zt || (raise && std::fabs(w) <= zt))) {
    const double v = std::min(x[m] + up, rnd_ub(ctx, m));
    // The 1e29 limit refuses an unlimited step that no finite bound has stopped.
    if (v > x[m] + tol && v < 1e29) rnd_move_column(m, v, ctx, x, r, obj);
  } else if (down > 0.0 && (w > zt || (!raise && std::fabs(w) <= zt))) {
    const double v = std::max(x[m] - down, rnd_lb(ctx, m));
    if (v < x[m] - tol && v > -1e29) rnd_move_column(m, v, ctx, x, r, obj);
  }
}
