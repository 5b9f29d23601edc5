// Tableau row dispatch: one tableau row, given as multipliers on model rows and pool
// cuts, goes to the Gomory generator when every row of the combination has an integral
// slack (main mode), and then, as an explicit row over columns and slacks, to the
// mixed-integer Gomory pass.  The explicit row is aggregated from all multipliers, or in
// the restricted mode from the rows that matter for the candidate column.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gomory.h"
#include "mip/sep/sep_rows.h"
#include "model/model.h"

namespace {

constexpr int kGomoryStat = 7;

// Borrowed look at one row of the working LP: the pointers lead into storage owned elsewhere, so a
// view is for immediate use. Read terms through index() and value(), which hide the two layouts.
struct RowView {
  int sense = 0;      // 1 '<=', -1 '>=', 0 equality (or no slack)
  bool free = false;  // a free model row
  bool active = true;
  double b = 0.0;
  int len = 0;
  const BbEntry *entries = nullptr;
  const int *pidx = nullptr;
  const double *pval = nullptr;
  bool pool = false;
  int index(int e) const {
    // A negative stored index is the complement of the column, so -4 means column 3.
    const int j = pool ? pidx[e] : entries[e].index;
    return j < 0 ? ~j : j;
  }
  double value(int e) const { return pool ? pval[e] : entries[e].value; }
};

RowView view(const BnbContext *ctx, const CutWorkspace *work, int r) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  RowView v;
  if (r < m) {
    const int s = lp.rowSense[r];
    // A free row gets sense 0 and so no slack; its flag lets add() drop it, as sense alone would
    // make it look like an equality.
    v.free = s < -1;
    v.sense = (lp.rowFlags[r] & BB_ROW_TIGHT) || v.free ? 0 : s;
    v.b = work->rhs[r];
    v.len = static_cast<int>(lp.rowMatrix[r].size());
    v.entries = lp.rowMatrix[r].data();
    return v;
  }
  v.pool = true;
  int state = 0;
  char s = 'N';
  pool_peek_cut(ctx->work_model, r - m, &state, &s, nullptr, &v.len, &v.pidx, &v.pval, &v.b);
  v.active = state > 0 && s != 'N';
  v.sense = s == 'G' ? -1 : s == 'L' ? 1 : 0;
  return v;
}

struct Aggregation {
  TabRowRound &rr;
  int n, m;
  double zt;
  int *list;
  double *dense;
  int t = 0;
  double rhs = 0.0;
  long long lambda = 0;

  // Adds y times row r. Call it at most once per row, since the slack entry is appended and
  // assigned, not accumulated.
  void add(int r, double y) {
    const RowView v = view(rr.ctx, rr.work, r);
    if (v.pool && !v.active) y = 0.0;
    if (v.free) y = 0.0;
    // The slack of row r sits at n + r and carries the multiplier itself, whatever the row's
    // sense.
    if (v.sense != 0 && v.active && std::fabs(y) > zt) {
      list[t++] = n + r;
      dense[n + r] = y;
      ++lambda;
    }
    // Counted even when y was zeroed above, because lambda measures row lengths for longRowLimit
    // and not the terms really used.
    lambda += v.len;
    if (y == 0.0) return;
    rhs += y * v.b;
    const double *lb = rr.work->lb, *ub = rr.work->ub;
    for (int e = 0; e < v.len; ++e) {
      const int j = v.index(e);
      const double a = v.value(e);
      if (j >= n || a == 0.0) continue;
      // Fixed columns never enter the row. A pool cut's term moves to the right-hand side: y =
      // 0.5, a = 2 and a column fixed at 3 lower rhs by 3. For a model row rhs stays as it is,
      // which presumes that work->rhs already accounts for the column.
      if (lb[j] == ub[j]) {
        if (v.pool && lb[j] != 0.0) rhs -= y * a * lb[j];
        continue;
      }
      if (rr.colMarks[j] == 0) {
        // The +1 keeps the mark nonzero for row 0. The caller must clear these marks after
        // ordering the list.
        rr.colMarks[j] = r + 1;
        list[t++] = j;
        dense[j] = y * a;
      } else {
        dense[j] += y * a;
      }
    }
  }
};

}  // namespace

int tab_gomory_row_dispatch(TabRowRound &rr, int K, const int *rows, const double *y, int capV, int capI,
                            int *indexArea, double *valueArea, int mode, int pairRow, int r1, int r2,
                            int *rowLength) {
  if (K == 0) return 0;
  BnbContext *ctx = rr.ctx;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  int p = 0;
  pool_get_count(ctx->work_model, &p, nullptr);
  const int D = n + m + p;
  // Value area layout: dense places first, which must be zero on entry, then D places for temp,
  // then the rest for the mixed-integer pass. With n = 100, m = 40, p = 10, D is 150 and dense
  // 300, so capV must exceed 450 and capI 300.
  const int dense = std::max(D, 3 * n);
  if (D >= capV || 2 * D >= capI || capV <= dense + D) return -2;
  const double zt = ctx->zero_tol;
  const BbIpData &ip = ctx->ipdata;
  bool integral = true;
  for (int q = 0; q < K && integral; ++q) {
    const int s = n + rows[q];
    integral = ip.colToInt && s < ip.colMapCapacity && ip.colToInt[s] >= 0;
  }
  int mask = rr.mask;
  int nnz = 0, valid = 0, result = 0;
  double rhs = 0.0;
  long long lambda = 0;
  if (integral && mode == 0) {
    result = gmry_cut_from_row(rr, K, rows, y, capV, capI, indexArea, valueArea, nullptr);
    if (result < 0) return result;
    CutCandidate *buf = rr.roundCand;
    const int q = buf->nnz;
    // A cut already added, or an empty plain row, ends the work here. Otherwise the plain row goes
    // on below, even if the generator found nothing.
    if (q == 0 || result == 2) {
      if (result == 2 && rr.stats) rr.stats->count[kGomoryStat] += 1;
      return result;
    }
    for (int k = 0; k < q; ++k) {
      indexArea[k] = buf->indices[k];
      valueArea[k] = buf->values[k];
    }
    nnz = q;
    rhs = buf->rhs;
    for (int k = 0; k < K; ++k) {
      const RowView v = view(ctx, rr.work, rows[k]);
      lambda += v.len;
      if (v.sense != 0 && v.active && std::fabs(y[k]) > zt) {
        indexArea[nnz] = n + rows[k];
        valueArea[nnz] = y[k];
        ++nnz;
        ++lambda;
      }
    }
    valid = 1;
    // Bit 0x4000 stops the generator from adding cuts at once; when it has recorded a candidate
    // instead, the mixed-integer pass gets this bit alone.
    if (result != 0 && (mask & 0x4000)) mask = 0x4000;
  } else {
    Aggregation ag{rr, n, m, zt, indexArea, valueArea};
    if (mode == 1 && !pairRow) {
      // Restricted: rows of the candidate column, short rows while few are used, and
      // variable-bound rows; small multipliers are left out.
      int *rm = rr.rowMarks;
      const int j = rr.column;
      int rho = 0;
      // Marks survive from earlier calls, so the column's rows are reset first; a stale -1 would
      // otherwise count as a row of this combination. Afterwards 1 means in the combination and
      // containing column j, -1 in the combination only.
      sep_rows_of_column(ctx, j, [&](int r) { rm[r] = 0; });
      for (int q = 0; q < K; ++q) rm[rows[q]] = -1;
      sep_rows_of_column(ctx, j, [&](int r) {
        if (rm[r] == -1) rm[r] = 1, ++rho;
      });
      double sum = 0.0;
      for (int q = 0; q < K; ++q) {
        sum += std::fabs(y[q]);
        if (rows[q] < m) continue;
        const RowView v = view(ctx, rr.work, rows[q]);
        if (v.len > 10) continue;
        ++rho;
        for (int e = 0; e < v.len; ++e)
          if (v.index(e) == j) rm[rows[q]] = 1;
      }
      // With K = 9 and multipliers summing to 20 in absolute value the cutoff is 0.002; a sum of
      // 0.5 falls back to 1e-4.
      const double tol2 = std::fmax(1e-4, sum / ((K + 1) * 1000.0));
      for (int q = 0; q < K; ++q) {
        const int r = rows[q];
        if (std::fabs(y[q]) <= tol2) continue;
        if (r < m && lp.rowSense[r] < -1) continue;
        const RowView v = view(ctx, rr.work, r);
        // ag.t grows as rows are added, so whether a short row still fits depends on the order of
        // the rows.
        const bool use = rm[r] > 0 || (v.len <= 10 && rho <= 10 && ag.t <= 200) || (r < m && lp.rowClass[r] == 12);
        if (use) ag.add(r, y[q]);
      }
    } else {
      for (int q = 0; q < K; ++q) ag.add(rows[q], y[q]);
    }
    rhs = ag.rhs;
    lambda = ag.lambda;
    // Order (columns ascending, slacks behind) and compaction.
    const int t = ag.t;
    if (t < 1000 && 10 * t < n) {
      std::qsort(indexArea, static_cast<size_t>(t), sizeof(int), cut_cmp_literal);
      for (int k = 0; k < t; ++k)
        if (indexArea[k] < n) rr.colMarks[indexArea[k]] = 0;
    } else {
      // Columns ascending from the marks, the slack entries behind them in their order.
      int *slacks = indexArea + t;
      int c = 0, ns = 0;
      for (int k = 0; k < t; ++k) {
        if (indexArea[k] >= n) slacks[ns++] = indexArea[k];
        else ++c;
      }
      int k = 0;
      for (int jj = 0; jj < n && k < c; ++jj)
        if (rr.colMarks[jj]) {
          rr.colMarks[jj] = 0;
          indexArea[k++] = jj;
        }
      for (int q = 0; q < ns; ++q) indexArea[k++] = slacks[q];
    }
    valid = 1;
    double *temp = valueArea + dense;
    // Values are gathered by list entry and their dense places zeroed before the row is written
    // back by position, so nothing stale remains beyond the first nnz places.
    for (int k = 0; k < t; ++k) {
      const int i = indexArea[k];
      temp[k] = valueArea[i];
      valueArea[i] = 0.0;
    }
    for (int k = 0; k < t; ++k)
      if (std::fabs(temp[k]) > zt) {
        indexArea[nnz] = indexArea[k];
        valueArea[nnz] = temp[k];
        ++nnz;
      }
  }
  mask = tab_migc_mask(mask, nnz);
  *rowLength = nnz;
  // The copy confines the narrowed mask to this row, while counters reached through pointers
  // remain shared with the round.
  TabRowRound sub = rr;
  sub.mask = mask;
  MigcRow row;
  row.rhs = rhs;
  row.valid = valid;
  row.nnz = nnz;
  row.indices = indexArea;
  row.coefs = valueArea;
  row.capV = capV - dense - D;
  row.capI = capI - nnz;
  row.valueArea = valueArea + dense + D;
  row.indexArea = indexArea + nnz;
  // Five times the average row length, slack entries included: lambda = 240 and K = 8 give 150. K
  // also counts rows the restricted mode left out, and it is nonzero because of the first return.
  row.longRowLimit = static_cast<int>(std::min<long long>(5 * lambda / K, 2147483647LL));
  row.pairRow = pairRow;
  row.r1 = r1;
  row.r2 = r2;
  row.mode = mode;
  const int migc = migc_separate_tableau_row(sub, row);
  // Restores the all-zero dense area that the next tableau row relies on.
  std::fill(valueArea, valueArea + nnz, 0.0);
  return migc;
}
