// Final arrangement of the strong-branching evaluation order: candidates tied by a
// binary link are exchanged so that the partner further down the order is evaluated
// first, and candidates of column class 16 go to the front.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/tree/strong_branch.h"

void branch_sb_arrange_order(BnbContext *ctx, int n, const int *column, int *order) {
  if (n <= 1) return;
  const BbLpData &lp = ctx->lpdata;
  const int ncols = lp.nCols;
  if (ctx->bin_link) {
    std::vector<int> mark;
    try {
      mark.assign(static_cast<size_t>(ncols) + 1, 0);
    } catch (const std::bad_alloc &) {
      mark.clear();
    }
    if (!mark.empty()) {
      for (int p = 0; p < n; ++p)
        if (column[order[p]] >= 0 && column[order[p]] < ncols) mark[column[order[p]]] = p + 1;
      for (int k = 0; k < n; ++k) {
        const int j = column[order[k]];
        if (j < 0 || j >= ncols || !mark[j]) continue;
        const int m = std::abs(ctx->bin_link[j]);
        if (m < 1 || m > ncols || m - 1 == j || !mark[m - 1]) continue;
        const int p = mark[m - 1] - 1;
        if (p > k) std::swap(order[k], order[p]);
        mark[j] = 0;
        mark[m - 1] = 0;
      }
      for (int p = 0; p < n; ++p)
        if (column[order[p]] >= 0 && column[order[p]] < ncols) mark[column[order[p]]] = 0;
    }
  }
  std::vector<int> front, back;
  for (int p = 0; p < n; ++p) {
    const int j = column[order[p]];
    if (j >= 0 && j < static_cast<int>(lp.colClass.size()) && lp.colClass[j] == 16) front.push_back(order[p]);
    else back.push_back(order[p]);
  }
  if (front.empty()) return;
  std::reverse(front.begin(), front.end());
  int q = 0;
  for (int v : front) order[q++] = v;
  for (int v : back) order[q++] = v;
}
