// Connected components of the branch-and-bound problem: columns and rows joined by the
// nonzeros, found by breadth-first search over the rows.
#include <algorithm>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"

// Each unlabelled column that is not out seeds a new component; the rows it touches are queued,
// and each dequeued row pulls in its remaining columns until the queue runs dry. Components are
// therefore numbered from 1 in order of their lowest column index.
int dec_label_components(BnbContext *ctx, int *labels, int *queueAndMarks, int capacity,
                         const double *lower, const double *upper, int,
                         const int *rowSkip, const int *columnSkip) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (capacity < 2 * m || ctx->is_nonlinear || lp.nonlinearObjTerms > 0) return 0;
  if (m > 0 && static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  // There can be as many components as columns, so labels may need 2n + m ints.
  int *colLabel = labels, *rowLabel = labels + n, *rowCount = labels + n + m;
  int *queue = queueAndMarks, *mark = queueAndMarks + m;
  std::fill(colLabel, colLabel + n, 0);
  std::fill(rowLabel, rowLabel + m, 0);
  std::fill(mark, mark + m, 0);
  auto rowOut = [&](int r) {
    return lp.rowSense[r] == BB_SENSE_N || (rowSkip && rowSkip[r] != 0);
  };
  auto colOut = [&](int j) {
    return lower[j] == upper[j] || (columnSkip && columnSkip[j] < 0);
  };
  int k = 0;
  for (int j = 0; j < n; ++j) {
    if (colOut(j)) {
      colLabel[j] = -1;
      continue;
    }
    if (colLabel[j] != 0) continue;
    ++k;
    // Restarting at zero is safe for the room: marks persist across components, so a row is queued
    // at most once and tail never exceeds m.
    int head = 0, tail = 0;
    auto take = [&](int col) {
      colLabel[col] = k;
      prop_for_column(&lp, col, [&](int r, double) {
        if (mark[r] || rowOut(r)) return;
        mark[r] = 1;
        rowLabel[r] = k;
        queue[tail++] = r;
      });
    };
    take(j);
    while (head < tail) {
      const int r = queue[head++];
      for (const BbEntry &e : lp.rowMatrix[r]) {
        const int c = e.index;
        // colOut is tested again because a fixed column with a higher index than j still has label
        // 0 here.
        if (c < 0 || c >= n || colLabel[c] != 0 || colOut(c)) continue;
        take(c);
      }
    }
    // Zero when the seed column touches no active row.
    rowCount[k - 1] = tail;
  }
  return k;
}
