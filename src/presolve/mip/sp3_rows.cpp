// Row routines of the 'sp3' group: switching rows of one binary y, sum t_k x_k <= T y
// over nonnegative columns.  With y = 0 such a row forces its columns to 0; with y = 1
// it holds at the columns' bounds when T covers them.  A row of that kind whose
// columns the other switching rows of y already force to 0 adds nothing and goes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/sp3.h"

namespace {

struct Switching {
  int row;
  std::vector<int> cols;
  bool slackAtOne;  // with y = 1 the row holds at its columns' bounds
};

// Row r as a switching row of y: zero right-hand side, y's term negative in the form
// sum t x + t_y y <= 0, every other column nonnegative with a positive term.
bool switching_row(const MipPresolveCtx *ctx, int r, int y, double z, Switching *sw) {
  if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = ctx->lp->rowSense[r];
  if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || std::fabs(ctx->rhs[r]) > z) return false;
  double ty = 0.0, most = 0.0;
  sw->row = r;
  sw->cols.clear();
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    const double t = s * e.value;
    if (e.index == y) {
      ty = t;
      continue;
    }
    if (t <= 0 || ctx->lb[e.index] < 0) return false;
    most += ctx->ub[e.index] < 1e28 ? t * ctx->ub[e.index] : 1e30;
    sw->cols.push_back(e.index);
  }
  if (!(ty < 0) || sw->cols.empty()) return false;
  sw->slackAtOne = -ty >= most - z * (1.0 + most);
  return true;
}

}  // namespace

int mpre_sp3_dominated_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int y) {
  const double z = mpre_zero_tol(ctx);
  std::vector<Switching> rows;
  for (const MpreEntry &ce : ctx->lp->colMatrix[y]) {
    Switching sw;
    if (ce.value != 0.0 && switching_row(ctx, ce.index, y, z, &sw)) rows.push_back(sw);
  }
  if (rows.size() < 2) return 0;
  // How many switching rows force each column to 0 with y.
  std::vector<int> occ(static_cast<size_t>(ctx->n), 0);
  for (const Switching &sw : rows)
    for (int k : sw.cols) occ[k] += 1;
  // Rows with fewer columns first: they are the ones the others cover.
  std::vector<size_t> order(rows.size());
  for (size_t t = 0; t < rows.size(); ++t) order[t] = t;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rows[a].cols.size() < rows[b].cols.size(); });
  int changed = 0;
  for (size_t t : order) {
    const Switching &sw = rows[t];
    if (!sw.slackAtOne) continue;
    bool covered = true;
    for (int k : sw.cols) covered &= occ[k] >= 2;
    if (!covered) continue;
    for (int k : sw.cols) occ[k] -= 1;
    pre_remove_row(ctx, sw.row, counts);
    changed = 1;
  }
  return changed;
}
