// Integer-column components at the root: do the unfixed integer columns fall apart
// into independent groups once the few unfixed continuous columns are left out?
#include <algorithm>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"

int dec_label_int_components(BnbContext *ctx, int *labels, int *A, int *B, int cA, int cB) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (ctx->is_nonlinear || lp.nonlinearMarked || n < 1 || !ctx->col_lb || !ctx->col_ub || !labels) return 0;
  if (m > 0 && static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  const int *colToInt = ctx->ipdata.colToInt;
  auto fixed = [&](int j) { return ctx->col_lb[j] == ctx->col_ub[j]; };
  auto continuous = [&](int j) { return !colToInt || colToInt[j] < 0; };
  // 2. Unfixed columns and unfixed continuous columns.
  int U = 0, Uc = 0;
  for (int j = 0; j < n; ++j) {
    if (fixed(j)) continue;
    ++U;
    if (continuous(j)) ++Uc;
  }
  if (Uc == 0 || (Uc >= U / 50 && Uc >= 50)) return 0;
  // 3. Work space: the marks at the front of A, the component area after them in A or at
  // the front of B, the row queue and visited flags in what B leaves free.
  const long long area = 2LL * n + m;
  if (!A || cA < n) return 0;
  int *mark = A;
  int *comp = nullptr, *queue = nullptr;
  long long bUsed = 0;
  if (cA >= n + area) {
    comp = A + n;
  } else {
    if (!B || cB < area) return 0;
    comp = B;
    bUsed = area;
  }
  if (!B || cB - bUsed < 2LL * m) return 0;
  queue = B + bUsed;
  int *visited = queue + m;
  for (int j = 0; j < n; ++j) mark[j] = !fixed(j) && continuous(j) ? 1 : 0;
  int *colLabel = comp, *rowLabel = comp + n;
  std::fill(comp, comp + area, 0);
  std::fill(visited, visited + m, 0);
  // 4. Components by breadth-first search over the rows.
  int K = 0;
  auto queue_rows = [&](int col, int c, int *tail) {
    prop_for_column(&lp, col, [&](int r, double) {
      if (visited[r] || lp.rowSense[r] == BB_SENSE_N) return;
      visited[r] = 1;
      rowLabel[r] = c;
      queue[(*tail)++] = r;
    });
  };
  for (int j = 0; j < n; ++j) {
    if (fixed(j) || mark[j]) {
      colLabel[j] = -1;
      continue;
    }
    if (colLabel[j] != 0) continue;
    const int c = ++K;
    int head = 0, tail = 0;
    colLabel[j] = c;
    queue_rows(j, c, &tail);
    while (head < tail) {
      const int r = queue[head++];
      for (const BbEntry &e : lp.rowMatrix[r]) {
        const int k = e.index;
        if (k < 0 || k >= n || colLabel[k] != 0 || fixed(k) || mark[k]) continue;
        colLabel[k] = c;
        queue_rows(k, c, &tail);
      }
    }
    comp[n + m + (c - 1)] = tail;  // c <= n: every component holds a column
  }
  // 5. A split into at least two, and not too many, components.
  if (K < 2 || (K >= 10 && K >= (U - Uc) / 20)) return 0;
  for (int j = 0; j < n; ++j) labels[j] = colLabel[j] > 0 ? colLabel[j] : 0;
  return 1;
}
