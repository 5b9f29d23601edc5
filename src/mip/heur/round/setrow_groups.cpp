// The set-row group method of the rounding driver: for models made of set rows of 0/1
// columns, the listed columns are settled set row by set row in the order of their
// relaxation values, each may flip once for its one other row, the single free general
// column of each remaining equality row solves that row, and the point is repaired,
// improved and offered.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "nlp/nlp_eval.h"

namespace {

// Row classes 3 and 15 share one treatment; orientation flips the coefficient signs of class 15 so
// that both can be tested alike.
bool is_set_row(const BnbContext *ctx, int i) {
  const int c = rnd_row_class(ctx, i);
  return c == 3 || c == 15;
}
double orientation(const BnbContext *ctx, int i) { return rnd_row_class(ctx, i) == 15 ? -1.0 : 1.0; }

// A row violated by more than the row tolerance.
bool row_violated(const BnbContext *ctx, int i, double r, double tol) {
  // Multiplying by s gives both one-sided senses the same test: a 'G' row with r = 2 yields -2 and
  // is violated.
  const int s = rnd_sense(ctx, i);
  if (s == BB_SENSE_N) return false;
  if (s == BB_SENSE_E) return std::fabs(r) > tol;
  return s * r < -tol;
}

// Changes go through set so that the point, the residuals and the objective stay in step; later
// stages read r without recomputing it.
struct Work {
  BnbContext *ctx;
  double *x, *r, *obj;
  void set(int j, double v) { rnd_move_column(j, v, ctx, x, r, obj); }
};

struct Record {
  int column;  // j + 1, or -(j + 1) for a complemented column
  int key;     // side row, or -1
  float score;
  int setRow;  // first set row, or -1 (not part of the ordering)
};

// Returns 1, with *found set, only if the context holds a solution or has status 3 after the
// offer. Every other exit returns 0 with col_mark back at zero.
int groups(BnbContext *ctx, const double *x, const double *resid, double obj, int nlist, const int *list,
           int *found, int *iwork, double *dwork, int niwork, int ndwork, double eps, int *result) {
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx);
  const KXmodel w = ctx->work_model;
  // Stage 0: room for the point, the residuals and the records, and for the singleton
  // pairs and the move list.
  if (ndwork <= n + 2 * nlist + m) return 0;
  // iwork serves twice: first for the column and row pairs (two entries each), later as the move
  // list with up to n entries.
  if (!iwork || niwork < std::max(2 * m, n)) return 0;
  // During stages 1 to 3 a mark of 0 means not listed, a positive one listed and waiting, a
  // negative one settled.
  int *mark = ctx->col_mark;
  const double rowTol = std::max(ctx->feas_tol, 1e-5);
  auto fail = [&]() {
    std::memset(mark, 0, sizeof(int) * static_cast<size_t>(n));
    return 0;
  };

  // Stage 1: one record per listed column of the block.
  std::vector<Record> rec;
  rec.reserve(static_cast<size_t>(nlist));
  for (int t = 0; t < nlist; ++t) {
    const int j = list[t];
    // The mark also drops a column that is listed twice.
    if (j < 0 || j >= n || !rnd_in_block(ctx, j) || mark[j] != 0) continue;
    mark[j] = 1;
    int setRow = -1, side = -1, pos = 0;
    double setCoef = 0.0;
    bool bad = false;
    rnd_for_col(ctx, j, [&](int i, double a) {
      const int p = pos++;
      // p has already advanced, so ignored rows still count in the position.
      if (bad || i >= m || rnd_sense(ctx, i) == BB_SENSE_N) return;
      if (is_set_row(ctx, i)) {
        // The method handles at most one set row and one side row per column; a second of either
        // kind abandons the whole attempt.
        if (setRow >= 0) bad = true;
        setRow = i;
        setCoef = a * orientation(ctx, i);
      } else if (!(rnd_row_flags(ctx, i) & 0x2000u)) {
        if (side >= 0) bad = true;
        side = i;
        mark[j] = 2 + p;
      }
    });
    if (bad) return fail();
    Record r{j + 1, side, static_cast<float>(x[j]), setRow};
    // With a negative oriented coefficient the column counts in its set row when it is 0, so 1 - x
    // is ranked: x = 0.2 scores 0.8.
    if (setRow >= 0 && setCoef < 0.0) {
      r.column = -(j + 1);
      r.score = static_cast<float>(1.0 - x[j]);
    }
    rec.push_back(r);
  }
  // The highest score settles first, ties go to the larger side row index, and the stable sort
  // keeps list order after that.
  std::stable_sort(rec.begin(), rec.end(), [](const Record &a, const Record &b) {
    if (a.score != b.score) return a.score > b.score;
    return a.key > b.key;
  });

  // Stage 2: the start point.
  double *xw = dwork;
  std::vector<double> rv(static_cast<size_t>(std::max(m, w->nCons)) + 1, 0.0);
  double *r = rv.data();
  std::memcpy(xw, x, sizeof(double) * static_cast<size_t>(n));
  double v = obj;
  bool changed = false;
  // Fixed columns are put exactly on their value, and v follows each change. Columns typed 'C' are
  // left alone.
  for (int j = 0; j < n; ++j) {
    if (w->pachVarTypes ? w->pachVarTypes[j] == 'C' : !rnd_is_int(ctx, j)) continue;
    double target = xw[j];
    if (rnd_lb(ctx, j) == rnd_ub(ctx, j)) target = rnd_lb(ctx, j);
    else if (rnd_is_int(ctx, j) && rnd_int_lb(ctx, j) == rnd_int_ub(ctx, j)) target = rnd_int_lb(ctx, j);
    if (target != xw[j]) {
      v += rnd_cost(ctx, j) * (target - xw[j]);
      xw[j] = target;
      changed = true;
    }
  }
  // The caller's residuals belong to x, so they can be copied only if no column was changed.
  if (changed || !resid) prop_row_residuals(ctx, xw, r, nullptr, 0, 0);
  else std::memcpy(r, resid, sizeof(double) * static_cast<size_t>(m));
  Work W{ctx, xw, r, &v};

  // Stage 3: settling.
  const int total = static_cast<int>(rec.size());
  int settled = 0;
  // The first waiting record of a set row takes it, and the row's other waiting columns are
  // switched off. Columns that were not listed keep their values.
  for (const Record &q : rec) {
    if (settled >= total) break;
    const int j = std::abs(q.column) - 1;
    if (mark[j] <= 0) continue;
    mark[j] = -mark[j];
    ++settled;
    W.set(j, q.column > 0 ? 1.0 : 0.0);
    const bool setEq = q.setRow >= 0 && rnd_sense(ctx, q.setRow) == BB_SENSE_E;
    // Only a low-scoring column is reconsidered, and not if its set row is an equality, which
    // needs a column to take it.
    if (q.key >= 0 && q.score < 0.5f && !setEq && row_violated(ctx, q.key, r[q.key], rowTol)) {
      double a = 0.0;
      for (const BbEntry &e : rnd_row(ctx, q.key))
        if (e.index == j) a = e.value;
      const double nv = 1.0 - xw[j];
      // Going from x to nv changes the activity by a * (nv - x) and the residual by the opposite:
      // a = 3, 1 to 0, r = -2 gives 1.
      const double after = r[q.key] + a * (xw[j] - nv);
      const int s = rnd_sense(ctx, q.key);
      const bool helps = s == BB_SENSE_E ? std::fabs(after) < std::fabs(r[q.key])
                                         : (s == BB_SENSE_L ? after > r[q.key] : after < r[q.key]);
      // After the flip the set row is still open, so its other columns stay waiting for their own
      // records.
      if (helps) {
        W.set(j, nv);
        continue;
      }
    }
    if (q.setRow >= 0) {
      const double o = orientation(ctx, q.setRow);
      for (const BbEntry &e : rnd_row(ctx, q.setRow)) {
        const int k = e.index;
        if (k < 0 || k == j || k >= n || mark[k] <= 0 || e.value == 0.0) continue;
        mark[k] = -mark[k];
        ++settled;
        W.set(k, e.value * o < 0.0 ? 1.0 : 0.0);
      }
    }
  }

  // Stage 4: the single free general column of each equality row.
  int npairs = 0;
  // Pairing a column marks it, which can leave another row with one free column, hence the
  // repeated passes. If one row holds y and z and a later row only y, y is paired first and z in
  // the next pass.
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < m; ++i) {
      if (is_set_row(ctx, i) || (rnd_row_flags(ctx, i) & 0x2000u) || rnd_sense(ctx, i) != BB_SENSE_E) continue;
      int single = -1, count = 0, at = -1, p = 0;
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        const int here = p++;
        // Fixed, settled and already paired columns do not count as free.
        if (k < 0 || k >= n || e.value == 0.0 || rnd_lb(ctx, k) == rnd_ub(ctx, k) || mark[k] != 0) continue;
        const bool bin = rnd_is_int(ctx, k) && rnd_lb(ctx, k) == 0.0 && rnd_ub(ctx, k) == 1.0;
        if (bin) continue;
        ++count;
        single = k;
        at = here;
      }
      if (count != 1 || 2 * npairs + 1 >= niwork) continue;
      iwork[2 * npairs] = single;
      iwork[2 * npairs + 1] = i;
      ++npairs;
      mark[single] = 1 + at;
      more = true;
    }
  }
  // Stage 5: solving them.
  for (int p = 0; p < npairs; ++p) {
    const int k = iwork[2 * p], i = iwork[2 * p + 1];
    double a = 0.0;
    for (const BbEntry &e : rnd_row(ctx, i))
      if (e.index == k) a = e.value;
    if (a == 0.0) return fail();
    const double val = (a * xw[k] + r[i]) / a;
    // A value outside the bounds by more than rowTol ends the attempt; it is not clamped, since
    // that would break the equality.
    if (val < rnd_lb(ctx, k) - rowTol || val > rnd_ub(ctx, k) + rowTol) return fail();
    W.set(k, val);
  }
  // Stage 6.
  for (int i = 0; i < m; ++i)
    if (!(rnd_row_flags(ctx, i) & 0x2000u) && row_violated(ctx, i, r[i], rowTol)) return fail();
  // Stage 7: repair and improvement.
  if (!rnd_repair_rows(ctx, &v, xw, r, ctx->feas_tol)) return fail();
  // rnd_improve_by_moves skips marked columns when it follows rows, so the marks of the earlier
  // stages must go first. The pairs in iwork are no longer needed.
  std::memset(mark, 0, sizeof(int) * static_cast<size_t>(n));
  rnd_improve_by_moves(ctx, &v, xw, r, ctx->feas_tol, mark, iwork);
  std::memset(mark, 0, sizeof(int) * static_cast<size_t>(n));
  // Stage 8: the offer.
  if (mpre_max_row_violation(r, &ctx->lpdata, 0) > eps) return 0;
  if (rnd_block_mode(ctx)) {
    (void)bnb_store_incumbent(ctx, xw, 0.0, 4, 1, result, ctx->time_limit, 1);
  } else {
    // The offered value is evaluated afresh from the model instead of using the tracked v; an
    // evaluation error drops the point.
    int err = 0;
    const double val = nlp_objective_value(w, xw, &err);
    if (err) return 0;
    (void)bnb_new_solution(ctx, xw, val, -1, 1, 0, 0, -1.0, result, 4);
  }
  if (ctx->solution_count != 0 || ctx->bnb_status == 3) {
    *found = 1;
    return 1;
  }
  return 0;
}

}  // namespace

// Clears *result before anything else and reports 0 for missing inputs or marks.
int rnd_set_row_groups(BnbContext *ctx, const double *x, const double *resid, double obj, int nlist, int, int,
                       const int *list, int *found, int *iwork, double *dwork, int niwork, int ndwork,
                       double eps, int *result) {
  *result = 0;
  if (!ctx || !x || !dwork || !rnd_ensure_marks(ctx)) return 0;
  try {
    return groups(ctx, x, resid, obj, nlist, list, found, iwork, dwork, niwork, ndwork, eps, result);
  } catch (const std::bad_alloc &) {
    // The vectors in groups can throw while marks are set, so all column marks are cleared here
    // before giving up.
    std::memset(ctx->col_mark, 0, sizeof(int) * static_cast<size_t>(rnd_ncols(ctx)));
    return 0;
  }
}
