// Row maps of the rounding heuristic: per row a continuous cone member column that lies
// in that row alone, per repair row the column best able to absorb a change of the
// row, and the rounding of a model with a single equality row.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/heur/round/round.h"
#include "runtime/mem.h"

// Each map entry is 0 for no column, else j + 1 signed like the coefficient. The result counts
// qualifying columns, so two that compete for one row count as two.
int rnd_cone_row_map(BnbContext *ctx, const double *x) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.nConeMembers == 0) return 0;
  const int m = rnd_nrows(ctx), n = rnd_ncols(ctx);
  const double theta = 10.0 * ctx->feas_tol;
  if (ctx->row_cone_col) std::fill(ctx->row_cone_col, ctx->row_cone_col + m, 0);
  int count = 0;
  for (int j = 0; j < n; ++j) {
    if (rnd_is_int(ctx, j) || rnd_lb(ctx, j) == rnd_ub(ctx, j)) continue;
    const unsigned f = rnd_col_flags(ctx, j);
    // The column must lie in exactly one row and be clearly away from zero; with feas_tol 1e-6,
    // theta is 1e-5.
    if (!(f & 0x400u) || (f & 0x200u) || rnd_col_len(ctx, j) != 1 || !(std::fabs(x[j]) > theta))
      continue;
    int i = -1;
    double a = 0.0;
    rnd_for_col(ctx, j, [&](int row, double v) {
      i = row;
      a = v;
    });
    if (i < 0) continue;
    const int s = rnd_sense(ctx, i);
    if (!(s == 0 || (s == 1 && x[j] > 0.0) || ((s == -1 || s == -2) && a * x[j] > 0.0))) continue;
    ++count;
    // The map is allocated when the first column qualifies, zero-filled so that the other rows
    // read as empty. If that fails, the result is 0.
    if (!ctx->row_cone_col) {
      if (mem_calloc_ints(&ctx->row_cone_col, static_cast<mem_count_t>(ctx->mark_rows_cap),
                          MEM_HERE) != 0)
        return 0;
    }
    const int cur = ctx->row_cone_col[i];
    // The column with the largest absolute value wins the row; on a tie the earlier one stays.
    if (cur != 0 && std::fabs(x[std::abs(cur) - 1]) >= std::fabs(x[j])) continue;
    ctx->row_cone_col[i] = a > 0.0 ? j + 1 : -(j + 1);
  }
  return count;
}

// map needs one entry per row and receives column + 1, or 0 where no column fits. Without repair
// rows it is left untouched.
void rnd_pick_repair_cols(BnbContext *ctx, const double *x, int *map) {
  if (ctx->repair_row_count == 0 || !ctx->repair_rows) return;
  const int m = rnd_nrows(ctx);
  std::fill(map, map + m, 0);
  for (int q = 0; q < ctx->repair_row_count; ++q) {
    const int i = ctx->repair_rows[q];
    if (i < 0 || i >= m) continue;
    const unsigned f = rnd_row_flags(ctx, i);
    const int s = rnd_sense(ctx, i);
    if ((f & 16u) || s == BB_SENSE_N) continue;
    if (s == BB_SENSE_E && !(f & (0x40000u | 0x1000u | 0x100u | 0x80u))) continue;
    // 0x180 joins the two flags that give an equality row a direction in rnd_dir; a plain equality
    // has neither.
    const bool plainEq = s == BB_SENSE_E && !(f & 0x180u);
    int best = -1;
    double bestScore = 0.0;
    for (const BbEntry &e : rnd_row(ctx, i)) {
      const int j = e.index;
      if (j < 0) continue;
      bool rise = false, fall = false;
      if (plainEq) {
        const int nj = rnd_col_len(ctx, j);
        // The equality itself limits both directions, so a count of nj - 1 means that all the
        // column's other rows tolerate the move.
        rise = rnd_inc_safe(ctx, j) == nj - 1 || nj == 1;
        fall = rnd_dec_safe(ctx, j) == nj - 1 || nj == 1;
      } else {
        const int cls = rnd_col_class(ctx, j);
        rise = cls == 4;
        fall = cls == 3;
      }
      const double a = std::fabs(e.value);
      // The score is the row change the column can absorb before its bound: coefficient 2, upper
      // bound 5 and value 3.5 give 3. Equal scores go to the smaller absolute cost.
      auto consider = [&](double score) {
        if (!(score > 1e-5)) return;
        if (best < 0 || score > bestScore ||
            (score == bestScore && std::fabs(rnd_cost(ctx, j)) < std::fabs(rnd_cost(ctx, best)))) {
          best = j;
          bestScore = score;
        }
      };
      if (rise) consider(rnd_ub(ctx, j) >= 1e30 ? 1e30 : a * (rnd_ub(ctx, j) - x[j]));
      if (fall) consider(rnd_lb(ctx, j) <= -1e30 ? 1e30 : a * (x[j] - rnd_lb(ctx, j)));
    }
    if (best >= 0) map[i] = best + 1;
  }
}

// Works on row 0 with coefficients taken as 1 or -1. For x1 + x2 - x3 = 1 at (0.6, 0.7, 0.3), rho
// becomes 2 and the keys 0.6, 0.7, 0.7; the two largest give x2 = 1 and x3 = 0, then x1 = 0. On 0,
// xw may be partly written.
int rnd_single_row_round(BnbContext *ctx, const double *x, double *xw, int nlist, const int *,
                         RoundKeyEntry *buf, int buflen) {
  if (nlist > buflen) return 0;
  const double tau = std::min(ctx->feas_tol, 1e-7);
  if (rnd_sense(ctx, 0) != BB_SENSE_E || rnd_row_class(ctx, 0) != 1 || !ctx->row_rhs) return 0;
  double rho = ctx->row_rhs[0];
  int nrec = 0;
  for (const BbEntry &e : rnd_row(ctx, 0)) {
    const int j = e.index;
    if (j < 0) continue;
    const double v = x[j], w = std::max(std::trunc(v), 0.0);
    if (std::fabs(v - w) <= tau) {
      xw[j] = w;
      rho -= e.value * w;
      continue;
    }
    if (nrec >= buflen) return 0;
    if (e.value < 0.0) {
      // -x equals (1 - x) - 1, so the complement is ranked and rho rises by 1. The code -(j + 1)
      // keeps column 0 distinguishable.
      buf[nrec++] = {-(j + 1), static_cast<float>(1.0 - v)};
      rho += 1.0;
    } else {
      buf[nrec++] = {j, static_cast<float>(v)};
    }
  }
  if (nrec > 1) std::qsort(buf, static_cast<size_t>(nrec), sizeof(RoundKeyEntry), rnd_cmp_key_desc);
  if (rho <= 0.5) return 0;
  int q = 0;
  for (; q < nrec && rho >= 0.5; ++q) {
    const int c = buf[q].column;
    if (c >= 0) xw[c] = 1.0;
    else xw[-c - 1] = 0.0;
    rho -= 1.0;
  }
  for (; q < nrec; ++q) {
    const int c = buf[q].column;
    if (c >= 0) xw[c] = 0.0;
    else xw[-c - 1] = 1.0;
  }
  // If the records ran out before rho was used up, the row is not met and the result is 0.
  return std::fabs(rho) < ctx->zero_tol ? 1 : 0;
}
