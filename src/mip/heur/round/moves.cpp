// Move primitives of the rounding heuristic: moving one column with its residuals and
// the tracked objective, testing one column's rows, the step a column can take before
// a row becomes tight, the objective-best value within its rows' slack, and 0/1 flips
// whose row changes are taken up by absorbing columns.  The sort orders shared by the
// rounding methods live here as well.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/heur/round/round.h"
#include "runtime/mem.h"

namespace {

// Copying the bytes avoids any alignment demand; the offsets used by the comparators below must
// match the layout of the sorted records.
template <typename T> T field(const void *p, int off) {
  T v;
  std::memcpy(&v, static_cast<const char *>(p) + off, sizeof(T));
  return v;
}

// Entries are 1-based, so 8 gives column 7. An entry counts only while the row's 0x2000 flag is
// set; otherwise the result is -1.
int absorb_col(const BnbContext *ctx, int i) {
  const int *a = ctx->row_absorb_col;
  if (!a || a[i] <= 0 || !(rnd_row_flags(ctx, i) & 0x2000u)) return -1;
  return a[i] - 1;
}

// Value of the absorbing column's entry in row i (row_mark holds its 1-based position).
double absorb_coef(const BnbContext *ctx, int i, int k, const int *rowMark) {
  const std::vector<BbEntry> &row = rnd_row(ctx, i);
  // The sign of a mark carries a separate state, hence the abs. The position is used only if it
  // holds column k; otherwise the row is searched, and 0.0 reports that k is not in it.
  const int p = rowMark ? std::abs(rowMark[i]) - 1 : -1;
  if (p >= 0 && p < static_cast<int>(row.size()) && row[p].index == k) return row[p].value;
  for (const BbEntry &e : row)
    if (e.index == k) return e.value;
  return 0.0;
}

}  // namespace

int rnd_cmp_score_key_desc(const void *a, const void *b) {
  const float sa = field<float>(a, 8), sb = field<float>(b, 8);
  if (sa != sb) return sa > sb ? -1 : 1;
  const int ka = field<int>(a, 4), kb = field<int>(b, 4);
  return ka == kb ? 0 : (ka > kb ? -1 : 1);
}

int rnd_cmp_second_desc(const void *a, const void *b) {
  const int ka = field<int>(a, 4), kb = field<int>(b, 4);
  return ka == kb ? 0 : (ka > kb ? -1 : 1);
}

// Records with the same int are equal whatever their scores; between different ints the higher
// score leads and the higher int breaks a tie.
int rnd_cmp_group_score(const void *a, const void *b) {
  const int ka = field<int>(a, 4), kb = field<int>(b, 4);
  if (ka == kb) return 0;
  const float sa = field<float>(a, 8), sb = field<float>(b, 8);
  if (sa != sb) return sa > sb ? -1 : 1;
  return ka > kb ? -1 : 1;
}

int rnd_cmp_value_tol_asc(const void *a, const void *b) {
  const double va = field<double>(a, 8), vb = field<double>(b, 8);
  if (std::fabs(va - vb) > 1e-10) return va < vb ? -1 : 1;
  const int ca = field<int>(a, 4), cb = field<int>(b, 4);
  return ca == cb ? 0 : (ca < cb ? -1 : 1);
}

int rnd_cmp_key_desc(const void *a, const void *b) {
  const float ka = field<float>(a, 4), kb = field<float>(b, 4);
  return ka == kb ? 0 : (ka > kb ? -1 : 1);
}

int rnd_cmp_key_asc(const void *a, const void *b) { return -rnd_cmp_key_desc(a, b); }

// Keeps x, r and *obj in step but tests neither bounds nor rows. With a = 2, a move from 3 to 1
// gives d = 2 and adds 4 to the residual. The cost enters without the objective sign, unlike the
// gains computed elsewhere.
void rnd_move_column(int j, double v, BnbContext *ctx, double *x, double *r, double *obj) {
  const double d = x[j] - v;
  if (d == 0.0) return;
  x[j] = v;
  *obj -= rnd_cost(ctx, j) * d;
  rnd_for_col(ctx, j, [&](int i, double a) { r[i] += a * d; });
}

int rnd_column_rows_ok(int j, const BnbContext *ctx, const double *r, double tol) {
  int ok = 1;
  rnd_for_col(ctx, j, [&](int i, double) {
    const int s = rnd_sense(ctx, i);
    if (s == BB_SENSE_N || !ok) return;
    if (s == BB_SENSE_E ? std::fabs(r[i]) > tol : s * r[i] < -tol) ok = 0;
  });
  return ok;
}

// Returns a distance, not a value, and leaves the column's own bounds to the caller; 1e30 means
// that no row limits it. With s = 1, a = 2 and r = 6, a step up is limited to 3.
double rnd_max_step(const BnbContext *ctx, int j, int up, const double *, const double *r,
                    double tol) {
  double t = 1e30;
  bool done = false;
  rnd_for_col(ctx, j, [&](int i, double a) {
    const int s = rnd_sense(ctx, i);
    if (done || s == BB_SENSE_N) return;
    if (s == BB_SENSE_E) {
      t = 0.0;
      done = true;
      return;
    }
    const double g = s * a;
    if ((g > 0.0 && up) || (g < 0.0 && !up)) {
      t = std::min(t, std::fabs(r[i] / g));
      if (t <= tol) done = true;
    }
  });
  return t;
}

double rnd_objective_step(int j, const BnbContext *ctx, const double *x, const double *r,
                          double tol) {
  const double w = rnd_cost(ctx, j) * ctx->lpdata.objSign;
  if (std::fabs(w) <= ctx->zero_tol) return x[j];
  bool stop = false, limited = false;
  double best = w > 0.0 ? -1e300 : 1e300;
  const double lb = rnd_lb(ctx, j), ub = rnd_ub(ctx, j);
  rnd_for_col(ctx, j, [&](int i, double a) {
    const int s = rnd_sense(ctx, i);
    if (stop || s == BB_SENSE_N) return;
    const double si = rnd_sign(ctx, i), sl = si * r[i];
    // One equality row, or one row without slack, keeps the column at x[j] even if it would not
    // block the preferred direction.
    if (s == BB_SENSE_E || sl < tol) {
      stop = true;
      return;
    }
    const double g = si * a;
    // The strictest row decides. With x[j] = 5, lb = 0, sl = 6 and g = -2 the column may fall to
    // 2.
    if (w > 0.0 && g < 0.0) {
      const double L = std::max(lb, x[j] + sl / g);
      best = std::max(best, std::min(x[j], L));
      limited = true;
    } else if (w < 0.0 && g > 0.0) {
      const double U = std::min(ub, x[j] + sl / g);
      best = std::min(best, std::max(x[j], U));
      limited = true;
    }
  });
  // Without a limiting row the value also stays at x[j]; a bound alone does not cause a move.
  if (stop || !limited) return x[j];
  return best;
}

// Prices a move of m without changing x or r; a negative *out is an improvement. The row skipRow
// may lack an absorbing column, and then its feasibility is not tested here.
int rnd_eval_flip(const BnbContext *ctx, int m, double from, double to, const double *x,
                  const double *r, const int *rowMark, double *out, double tol, int skipRow) {
  const double so = ctx->lpdata.objSign;
  double delta = so * (to - from) * rnd_cost(ctx, m);
  int ok = 1;
  rnd_for_col(ctx, m, [&](int i, double a) {
    if (!ok || rnd_sense(ctx, i) == BB_SENSE_N) return;
    const int k = absorb_col(ctx, i);
    if (k < 0) {
      if (i != skipRow) ok = 0;
      return;
    }
    // An absorbing column with further rows would carry the change into them, which this pricing
    // does not follow.
    if (rnd_col_len(ctx, k) > 1) {
      ok = 0;
      return;
    }
    const double aik = absorb_coef(ctx, i, k, rowMark);
    if (aik == 0.0) {
      ok = 0;
      return;
    }
    const double si = rnd_sign(ctx, i);
    double xk = x[k], sl = si * r[i];
    // A violated row with a negative mark is priced as if its absorbing column had already made it
    // tight, so that repair is not charged to this flip.
    if (rowMark && rowMark[i] < 0 && sl < -tol) {
      xk = (r[i] + aik * x[k]) / aik;
      sl = 0.0;
    }
    const double sl2 = sl - (to - from) * si * a;
    // v is the value of k that makes the row tight after the move. With sl = 4, a = 6, a step of 1
    // and si = 1, sl2 is -2; with aik = -1 and xk = 3, v is 5.
    const double v = xk + si * sl2 / aik;
    const double lb = rnd_lb(ctx, k), ub = rnd_ub(ctx, k);
    if (sl2 < -tol) {
      if (v < lb || v > ub) {
        ok = 0;
        return;
      }
      delta += so * rnd_cost(ctx, k) * (v - xk);
    } else if (sl2 > tol) {
      // Taking up spare slack is optional, so it counts only when it improves the objective, and v
      // may be clipped to the bounds.
      const double v2 = std::min(std::max(v, lb), ub);
      const double g = so * rnd_cost(ctx, k) * (v2 - xk);
      if (g < 0.0) delta += g;
    }
  });
  *out = ok ? delta : 0.0;
  return ok;
}

// To be called once j has moved, since it works from the updated residuals. It applies the same
// choice that rnd_eval_flip prices: repair a violated row, or use up slack when that pays.
void rnd_absorb_rows(BnbContext *ctx, int j, double *x, double *r, double *obj, int *rowMark,
                     double tol) {
  // Collect the rows first: moving an absorbing column changes residuals only.
  const double so = ctx->lpdata.objSign;
  std::vector<int> rows;
  rnd_for_col(ctx, j, [&](int i, double) {
    if (rnd_sense(ctx, i) != BB_SENSE_N && absorb_col(ctx, i) >= 0) rows.push_back(i);
  });
  for (int i : rows) {
    if (rowMark && rowMark[i] < 0) rowMark[i] = -rowMark[i];
    const int k = absorb_col(ctx, i);
    const double aik = absorb_coef(ctx, i, k, rowMark);
    if (aik == 0.0) continue;
    const double si = rnd_sign(ctx, i), sl = si * r[i];
    const double v = std::min(std::max(x[k] + si * sl / aik, rnd_lb(ctx, k)), rnd_ub(ctx, k));
    if (sl < -tol || (sl > tol && so * rnd_cost(ctx, k) * (v - x[k]) < 0.0))
      rnd_move_column(k, v, ctx, x, r, obj);
  }
}

// Growing the arrays discards the old marks and invalidates pointers to them; the new ones start
// at zero. The spare entries let up to 64 further rows reuse the arrays.
int rnd_ensure_marks(BnbContext *ctx) {
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx);
  if (ctx->col_mark && ctx->row_mark && n <= ctx->mark_cols_cap && m <= ctx->mark_rows_cap) return 1;
  mem_free(&ctx->col_mark);
  mem_free(&ctx->row_mark);
  mem_free(&ctx->row_cone_col);
  // With the capacities at zero, a failed allocation cannot pass for usable arrays on the next
  // call.
  ctx->mark_cols_cap = ctx->mark_rows_cap = 0;
  const int nc = n + 16, nr = m + 64;
  if (mem_calloc_ints(&ctx->col_mark, static_cast<mem_count_t>(nc), MEM_HERE) != 0 ||
      mem_calloc_ints(&ctx->row_mark, static_cast<mem_count_t>(nr), MEM_HERE) != 0) {
    mem_free(&ctx->col_mark);
    mem_free(&ctx->row_mark);
    return 0;
  }
  ctx->mark_cols_cap = nc;
  ctx->mark_rows_cap = nr;
  return 1;
}
