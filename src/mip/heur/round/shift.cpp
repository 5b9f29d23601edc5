// Shift moves on an integer point that satisfies its rows.  With per-row absorbing
// columns: when all absorbing rows share one costed absorbing column z, pairs of 0/1
// columns are swapped in the rows that hold z tight so that z can fall; otherwise a
// 0/1 column and a partner of its one set row are flipped together when the pair
// gains.  Then a costed column with two rows, one of them tight, moves the way its
// cost prefers after a zero-cost column of the tight row has made room.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

// For each costed column j with exactly two rows, finds the tight row T and the row L with room.
// Zero-cost columns of T are moved one after another to loosen it, and j follows after each as far
// as both rows allow. Residuals are right side minus activity, and rnd_move_column keeps x, r and
// obj in step, so later steps see the new slacks.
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
    // w is the cost in the minimising sense: a positive w wants j lower, a negative one higher. j
    // is skipped when it already sits at the bound its cost prefers.
    if (!((w > 1e-4 && x[j] > lbj + 1e-4) || (w < -1e-4 && x[j] < ubj - 1e-4))) continue;
    const int A = rows[0], B = rows[1];
    if (rnd_sense(ctx, A) == BB_SENSE_N || rnd_sense(ctx, B) == BB_SENSE_N) continue;
    const bool isInt = rnd_is_int(ctx, j);
    int T = -1, L = -1;
    double aT = 0.0, aL = 0.0;
    const double aA = coef[0], aB = coef[1];
    // An integer column needs room for a whole unit, so its residual must reach the size of its
    // coefficient.
    auto loose = [&](double rv, double a) {
      return isInt ? std::fabs(rv) >= std::fabs(a) : std::fabs(rv) > 0.01;
    };
    if (std::fabs(r[A]) < 1e-4) {
      if (loose(r[B], aB)) {
        // The second case has both rows within 1e-4 of tight, yet the coefficient in A is so small
        // that one unit of j still fits there.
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
    // Both values are divisors in the step length below, so neither can be 0.
    if (gamma == 0.0 || lambda == 0.0) continue;
    for (const BbEntry &e : rnd_row(ctx, T)) {
      const int mcol = e.index;
      if (mcol < 0 || mcol == j || e.value == 0.0) continue;
      if (rnd_inc_safe(ctx, mcol) + rnd_dec_safe(ctx, mcol) != rnd_col_len(ctx, mcol)) continue;
      if (!(std::fabs(rnd_cost(ctx, mcol)) < zt)) continue;
      const double alpha = cT * e.value;
      const double lbm = rnd_lb(ctx, mcol), ubm = rnd_ub(ctx, mcol);
      int up;
      // The column moves in the direction that lowers T's activity in its signed form: down for a
      // positive alpha, up for a negative one.
      if (alpha > 0.0 && x[mcol] > lbm + 1e-4) up = 0;
      else if (alpha < 0.0 && x[mcol] < ubm - 1e-4) up = 1;
      else continue;
      const bool mInt = rnd_is_int(ctx, mcol);
      double tm = rnd_max_step(ctx, mcol, up, x, r, 1e-4);
      // Adding zt before the cut keeps a step just short of a whole number, such as 2.9999999999,
      // from losing a unit.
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
      // Here the helper column uses up room in L while it makes room in T, so its step is capped
      // where both rows allow j the same move. With gamma, lambda and beta 1, alpha -1, no slack
      // in T and 6 in L, num is -6 and det -2: a step of 3 leaves 3 in each row.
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
      // The residuals are read after the helper column has moved. The smaller of the two rooms
      // limits j.
      double tj = std::min(std::fabs(r[T] / gamma), std::fabs(r[L] / lambda));
      if (isInt) tj = std::trunc(tj + zt);
      // j moves only the way its cost prefers.
      if (tj > 1e-4 && tj < 1e29 && (gamma > 0.0) == (w < 0.0))
        rnd_move_column(j, gamma > 0.0 ? std::min(ubj, x[j] + tj) : std::max(lbj, x[j] - tj), ctx,
                        x, r, obj);
    }
  }
}

bool is01(const BnbContext *ctx, int j) {
  return rnd_is_int(ctx, j) && rnd_lb(ctx, j) == 0.0 && rnd_ub(ctx, j) == 1.0;
}
double flip_to(double v) { return v < 0.5 ? 1.0 : 0.0; }
// True when flipping a 0/1 value gives the row more slack: a signed coefficient of 3 on a column
// at 1 frees 3 units. A coefficient of 0 neither loosens nor tightens.
bool loosens(const BnbContext *ctx, int i, double xw, double a) {
  const double g = rnd_sign(ctx, i) * a;
  return (xw <= 0.5 && g < 0.0) || (xw > 0.5 && g > 0.0);
}
bool tightens(const BnbContext *ctx, int i, double xw, double a) {
  const double g = rnd_sign(ctx, i) * a;
  return (xw <= 0.5 && g > 0.0) || (xw > 0.5 && g < 0.0);
}
// The table stores column + 1, so 0 stands for no absorbing column; a missing table gives -1 for
// every row.
int absorb_of(const BnbContext *ctx, int i) {
  const int *a = ctx->row_absorb_col;
  return a && a[i] > 0 ? a[i] - 1 : -1;
}
void flip(BnbContext *ctx, int j, double *x, double *r, double *obj) {
  rnd_move_column(j, flip_to(x[j]), ctx, x, r, obj);
}

// Swaps of 0/1 columns in the rows that hold the common absorbing column z tight, so
// that z can then be lowered.
void swap_moves(BnbContext *ctx, int z, int nAbs, double *x, double *obj, double *r, double tol) {
  // Works through the rows of z. In a tight one, o is flipped to loosen it and a smaller column is
  // flipped the other way, after which z takes its best step. Each exit leaves x, r and obj
  // consistent, because a failed trial is undone by repeating its flips.
  const double so = ctx->lpdata.objSign;
  std::vector<int> zrows;
  rnd_for_col(ctx, z, [&](int i, double) { zrows.push_back(i); });
  size_t k = 0;
  int guard = 0;
  while (k < zrows.size() && guard++ < 100000) {
    const int i = zrows[k];
    if (rnd_sense(ctx, i) == BB_SENSE_N || std::fabs(r[i]) > tol || absorb_of(ctx, i) < 0) {
      ++k;
      continue;
    }
    const std::vector<BbEntry> &row = rnd_row(ctx, i);
    int o = -1;
    double A = 0.0;
    for (const BbEntry &e : row)
      if (e.index >= 0 && is01(ctx, e.index) && loosens(ctx, i, x[e.index], e.value) &&
          std::fabs(e.value) > A) {
        o = e.index;
        A = std::fabs(e.value);
      }
    // Without a column that can loosen this row the row stays tight and keeps holding z, so the
    // search ends altogether.
    if (o < 0) return;
    int best = -1;
    double muBest = 0.0, aBest = 0.0;
    for (const BbEntry &e : row) {
      const int mcol = e.index;
      // The partner must be clearly smaller than o, so that the row gains by the pair: with 5 for
      // o and 3 for the partner, 2 units of slack remain.
      if (mcol < 0 || !is01(ctx, mcol) || !tightens(ctx, i, x[mcol], e.value) ||
          !(std::fabs(e.value) < 0.99 * A - 1e-4))
        continue;
      const double dm = flip_to(x[mcol]) - x[mcol];
      bool reject = false, any = false;
      double mu = 0.0;
      rnd_for_col(ctx, mcol, [&](int q, double a) {
        if (reject || q == i || rnd_sense(ctx, q) == BB_SENSE_N || absorb_of(ctx, q) < 0) return;
        // A partner is ruled out by an equality among its other absorbing rows. Otherwise mu is
        // the least signed slack its flip would leave in them, and a partner without such a row is
        // passed over.
        if (rnd_sense(ctx, q) == BB_SENSE_E) {
          reject = true;
          return;
        }
        const double sl = rnd_sign(ctx, q) * (r[q] - a * dm);
        if (!any || sl < mu) mu = sl;
        any = true;
      });
      if (reject || !any) continue;
      const double am = std::fabs(e.value);
      // The worth of a partner is the smaller of mu and the slack gained in row i. With A = 10, a
      // partner with mu 1 and coefficient 2 is worth 1, and one with mu 4 and coefficient 5 is
      // worth 4 and replaces it.
      if (best < 0 ||
          (mu > muBest && (muBest <= 0.0 || std::min(mu, A - am) > std::min(muBest, A - aBest)))) {
        best = mcol;
        muBest = mu;
        aBest = am;
      }
    }
    if (best < 0) {
      ++k;
      continue;
    }
    if (muBest <= 1e-4 && nAbs > 20) {
      ++k;
      continue;
    }
    // Objective and z are kept for the undo after the z step, since z does not return by a flip.
    const double obj0 = *obj, xz = x[z];
    flip(ctx, best, x, r, obj);
    flip(ctx, o, x, r, obj);
    if (muBest > 1e-4) {
      // The rows are tested only after both flips, as the first alone may break a row that the
      // second repairs.
      if (!rnd_column_rows_ok(best, ctx, r, tol) || !rnd_column_rows_ok(o, ctx, r, tol)) {
        flip(ctx, o, x, r, obj);
        flip(ctx, best, x, r, obj);
        return;
      }
    } else if (!rnd_column_rows_ok(best, ctx, r, tol) || !rnd_column_rows_ok(o, ctx, r, tol)) {
      // The partner stays flipped while another loosening column is sought in place of o. It must
      // leave every constrained row of z with a slack of at least 1e-4.
      flip(ctx, o, x, r, obj);
      int w = -1;
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c < 0 || c == o || !is01(ctx, c) || !(0.99 * std::fabs(e.value) - 1e-4 > aBest) ||
            !loosens(ctx, i, x[c], e.value))
          continue;
        flip(ctx, c, x, r, obj);
        bool fine = true;
        for (int q : zrows) {
          const int sq = rnd_sense(ctx, q);
          if (sq != BB_SENSE_N && !(sq * r[q] >= 1e-4)) fine = false;
        }
        if (fine) {
          w = c;
          break;
        }
        flip(ctx, c, x, r, obj);
      }
      if (w < 0) {
        flip(ctx, best, x, r, obj);
        return;
      }
      if (!rnd_column_rows_ok(best, ctx, r, tol) || !rnd_column_rows_ok(w, ctx, r, tol)) {
        flip(ctx, w, x, r, obj);
        flip(ctx, best, x, r, obj);
        return;
      }
      // The undo further down flips o back, so o has to name the column really flipped.
      o = w;
    }
    rnd_move_column(z, rnd_objective_step(z, ctx, x, r, tol), ctx, x, r, obj);
    const double obj1 = *obj;
    // Only a worse objective is undone; an equal one is kept, and the scan moves on to the next
    // row.
    if (so * obj1 > so * obj0) {
      rnd_move_column(z, xz, ctx, x, r, obj);
      flip(ctx, o, x, r, obj);
      flip(ctx, best, x, r, obj);
      return;
    }
    // A gain above the relative threshold restarts the scan, because the new z may have made rows
    // tight that were passed before. From an objective of 100 the gain must exceed 0.0101. The
    // guard in the loop bounds the number of rounds.
    if (so * obj0 - (std::fabs(obj0) + 1.0) * 1e-4 > so * obj1) k = 0;
    else ++k;
  }
}

// Pair swaps through the one set row of a 0/1 column, absorbing columns taking up the
// change of its other rows.
void pair_swaps(BnbContext *ctx, double *x, double *obj, double *r, double tol) {
  const BbIpData &ip = ctx->ipdata;
  const double so = ctx->lpdata.objSign;
  int *cm = ctx->col_mark, *rm = ctx->row_mark;
  for (int q = 0; q < ip.nIntCols; ++q) {
    const int j = ip.intCols[q];
    // Columns tried earlier as partners carry a mark and are not taken as j again. The marks must
    // therefore be 0 on entry, and the caller clears them afterwards.
    if (!rnd_in_block(ctx, j) || !is01(ctx, j) || !(rnd_col_flags(ctx, j) & 0x800000u) || cm[j])
      continue;
    int plain = -1, nPlain = 0;
    bool reject = false;
    std::vector<int> absRows;
    rnd_for_col(ctx, j, [&](int i, double) {
      if (reject || rnd_sense(ctx, i) == BB_SENSE_N) return;
      const int k = absorb_of(ctx, i);
      const bool absRow = k >= 0 && (rnd_row_flags(ctx, i) & 0x2000u);
      if (absRow) {
        // An absorbing column with a second row would disturb that row when it moves, so j is
        // given up.
        if (rnd_col_len(ctx, k) >= 2) reject = true;
        absRows.push_back(i);
      } else if (rnd_row_flags(ctx, i) & 0x2000u) {
        reject = true;
      } else {
        plain = i;
        ++nPlain;
      }
    });
    if (reject || nPlain != 1) continue;
    const int p = plain, rc = rnd_row_class(ctx, p);
    const BbLpData &lp = ctx->lpdata;
    const int terms = p < static_cast<int>(lp.termCount.size()) ? lp.termCount[p]
                                                                  : static_cast<int>(rnd_row(ctx, p).size());
    if (terms > 10 || (rc != 3 && rc != 15)) continue;
    double apj = 0.0;
    for (const BbEntry &e : rnd_row(ctx, p))
      if (e.index == j) apj = e.value;
    // The sign is turned for class 15, so that both classes share one rule: j is only flipped the
    // way that lowers the row's activity in its signed form.
    const double d = rc == 15 ? -apj : apj;
    double t;
    if (d > 0.0 && x[j] > 0.5) t = 0.0;
    else if (d < 0.0 && x[j] < 0.5) t = 1.0;
    else continue;
    double dj = so * rnd_cost(ctx, j) * (t - x[j]);
    bool ok = true;
    for (int i : absRows) {
      // A negative mark tags the rows that j touches while rm is passed to the calls below. The
      // size of the mark is kept, so a change of sign restores it.
      if (rm[i] > 0) rm[i] = -rm[i];
      double aij = 0.0;
      rnd_for_col(ctx, j, [&](int row, double a) {
        if (row == i) aij = a;
      });
      const double si = rnd_sign(ctx, i), sl = si * (r[i] - (t - x[j]) * aij);
      if (sl < -tol) {
        const int k = absorb_of(ctx, i);
        double aik = 0.0;
        rnd_for_col(ctx, k, [&](int row, double a) {
          if (row == i) aik = a;
        });
        // The absorbing column moves just far enough to bring the residual to 0: with sign 1, a
        // residual of -4 and a coefficient of -2 it rises by 2. A slack within tol needs no move
        // and adds no cost.
        const double v = aik != 0.0 ? x[k] + si * sl / aik : 1e300;
        if (v < rnd_lb(ctx, k) || v > rnd_ub(ctx, k)) {
          ok = false;
          break;
        }
        dj += so * rnd_cost(ctx, k) * (v - x[k]);
      }
    }
    if (ok) {
      const double old = x[j];
      // j is moved before the partners are evaluated, so that they are judged against the
      // residuals the flip leaves behind.
      rnd_move_column(j, t, ctx, x, r, obj);
      int bestM = -1;
      double bestD = 0.0;
      for (const BbEntry &e : rnd_row(ctx, p)) {
        const int mcol = e.index;
        if (mcol < 0 || mcol == j || !(rnd_col_flags(ctx, mcol) & 0x800000u) || !is01(ctx, mcol)) continue;
        cm[mcol] = 1;
        double dm = 0.0;
        // The partner must gain by itself and outweigh j's cost, which includes that of the
        // absorbing columns: with dj = 3, a dm of -5 gives -2 and passes, while with dj = 6 it
        // fails.
        if (rnd_eval_flip(ctx, mcol, x[mcol], flip_to(x[mcol]), x, r, rm, &dm, tol, p) &&
            dm < -1e-4 && dj + dm < -1e-4 && (bestM < 0 || dm < bestD)) {
          bestM = mcol;
          bestD = dm;
        }
      }
      if (bestM >= 0) {
        flip(ctx, bestM, x, r, obj);
        // The absorbing columns were only priced so far. They are moved here, after both flips, so
        // that they take up the combined change.
        rnd_absorb_rows(ctx, j, x, r, obj, rm, tol);
        rnd_absorb_rows(ctx, bestM, x, r, obj, rm, tol);
      } else {
        rnd_move_column(j, old, ctx, x, r, obj);
      }
    }
    // The loop over these rows may have stopped early, so only marks that were really negated are
    // turned back.
    for (int i : absRows)
      if (rm[i] < 0) rm[i] = -rm[i];
  }
}

}  // namespace

// Picks one of the two absorbing-column searches, and the two-row shifts then run on the result
// whether or not the absorbing tables exist. col_mark must hold zeros on entry; row_mark is zeroed
// before the last step.
void rnd_shift_moves(BnbContext *ctx, double *x, double *obj, double *r, double tol) {
  const int m = rnd_nrows(ctx);
  if (ctx->row_absorb_col && ctx->row_mark && ctx->col_mark) {
    int nAbs = 0, common = -1;
    bool commonOk = true;
    for (int i = 0; i < m; ++i) {
      const int k = absorb_of(ctx, i);
      if (k < 0) continue;
      ++nAbs;
      const std::vector<BbEntry> &row = rnd_row(ctx, i);
      for (int p = 0; p < static_cast<int>(row.size()); ++p)
        if (row[p].index == k) {
          // The mark is the position of the absorbing column within the row, plus 1, which leaves
          // 0 for rows without one.
          ctx->row_mark[i] = p + 1;
          break;
        }
      if (common < 0 && commonOk) common = k;
      else if (common != k) commonOk = false;
    }
    // When all absorbing rows share a column but its cost, class or block does not qualify,
    // neither search runs. Pair swaps are only for rows with differing absorbing columns.
    if (nAbs > 0 && commonOk && common >= 0) {
      const int z = common, cz = rnd_col_class(ctx, z);
      if (std::fabs(ctx->lpdata.objSign * rnd_cost(ctx, z)) > 1e-4 && (cz == 3 || cz == 4) &&
          rnd_in_block(ctx, z))
        swap_moves(ctx, z, nAbs, x, obj, r, tol);
    } else if (nAbs > 0) {
      pair_swaps(ctx, x, obj, r, tol);
      const BbIpData &ip = ctx->ipdata;
      // Both j and its partners are integer columns, so clearing the marks of the integer columns
      // removes every mark pair_swaps set.
      for (int q = 0; q < ip.nIntCols; ++q) ctx->col_mark[ip.intCols[q]] = 0;
    }
    std::fill(ctx->row_mark, ctx->row_mark + m, 0);
  }
  two_row_shifts(ctx, x, obj, r);
}
