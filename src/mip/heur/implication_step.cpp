// The implication step after a fixing, the release chain of set-row partners and the
// fixed counter, on the context's integer bounds.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cgraph.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/tree_fixing.h"
#include "mip/prop/propagate.h"
#include "mip/root_setup.h"

int heu_row_orientation(const BbLpData *lp, int row) {
  const int cls = lp->rowClass[static_cast<size_t>(row)];
  switch (cls) {
    case 3:
    case 4:
      return 1;
    case 15:
    case 22:
      return -1;
    case 6:
    case 26:
      return (lp->rowSense[static_cast<size_t>(row)] < 0 || cls == 26) ? -1 : 1;
    default:
      return 0;
  }
}

namespace {

bool is_fixed(const BbIpData &ip, int k) { return ip.intLower[k] == ip.intUpper[k]; }

// A fixed column sits at its one side of an oriented row: at 1 with a t > 0 or at 0
// with a t < 0.  Any other fixed value never does.
bool at_one_side(const BbIpData &ip, int k, double at) {
  const int v = ip.intLower[k];
  return (v == 1 && at > 0) || (v == 0 && at < 0);
}

// Treats partner c (coefficient ac) of a row whose driving column sits at its one side:
// a fixed partner at its one side is a conflict, a free one goes to its zero side with
// its conflict-graph implications.  -1 on a conflict, else the columns fixed.
int force_partner(BnbContext *ctx, int c, double ac, int t, int *queue) {
  BbIpData &ip = ctx->ipdata;
  const int q = ip.colToInt[c];
  if (q < 0) return 0;
  const double at = ac * t;
  if (is_fixed(ip, q)) return at_one_side(ip, q, at) ? -1 : 0;
  if (at >= 0) heu_set_int_upper(ctx, q, ip.intLower[q]);
  else heu_set_int_lower(ctx, q, ip.intUpper[q]);
  const int r = prop_implied_fixings(ctx, c, queue);
  if (r < 0) return -1;
  return 1 + r;
}

}  // namespace

int heu_fix_binary_implied(BnbContext *ctx, int j, const int *savedLower, const int *savedUpper,
                           int *queue, const double *, int) {
  BbIpData &ip = ctx->ipdata;
  BbLpData &lp = ctx->lpdata;
  if (j < 0 || j >= lp.nCols) return 0;
  const int k = ip.colToInt[j];
  if (k < 0 || !is_fixed(ip, k)) return 0;
  if (savedLower && (savedLower[k] != 0 || savedUpper[k] != 1)) return 0;
  const int v = ip.intLower[k];
  int r = prop_implied_fixings(ctx, j, queue);
  if (r < 0) return -1;
  int total = r;
  if (static_cast<size_t>(j) >= lp.colMatrix.size()) return total;
  const bool rowsReady = !lp.rowMatrix.empty();
  for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
    const int i = ce.index;
    if (i < 0 || i >= lp.nRows || !rowsReady) continue;
    const double a = ce.value;
    const int cls = lp.rowClass[static_cast<size_t>(i)];
    const int t = heu_row_orientation(&lp, i);
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(i)];
    const bool oneSide = (v == 1 && a * t > 0) || (v == 0 && a * t < 0);
    if (cls == 3 || cls == 15 || ((cls == 6 || cls == 26) && std::fabs(a) > 1.5)) {
      if (!oneSide) continue;
      for (const BbEntry &e : row) {
        if (e.index == j) continue;
        r = force_partner(ctx, e.index, e.value, t, queue);
        if (r < 0) return -1;
        total += r;
      }
    } else if (cls == 6 || cls == 26) {
      if (!oneSide) continue;
      for (const BbEntry &e : row) {
        if (e.index == j || std::fabs(e.value) <= 1.5) continue;
        r = force_partner(ctx, e.index, e.value, t, queue);
        if (r < 0) return -1;
        total += r;
        break;
      }
    } else if (cls == 4 || cls == 22) {
      if (lp.rowFlags[static_cast<size_t>(i)] & BB_ROW_INEXACT)
        prop_activity_row_recompute(ctx->work_model, &lp, ctx->col_lb, ctx->col_ub, ctx->row_rhs, ip.colToInt,
                                    ip.intLower, ip.intUpper, i);
      // The finite activity range: largest minus smallest activity over the finite terms.
      const double range = lp.minResidual[static_cast<size_t>(i)] - lp.maxResidual[static_cast<size_t>(i)];
      if (range != 1.0) continue;
      for (const BbEntry &e : row) {
        const int q = ip.colToInt[e.index];
        if (q < 0 || is_fixed(ip, q)) continue;
        if (e.value * t > 0) heu_set_int_lower(ctx, q, ip.intUpper[q]);
        else heu_set_int_upper(ctx, q, ip.intLower[q]);
        r = prop_implied_fixings(ctx, e.index, queue);
        if (r < 0) return -1;
        total += 1 + r;
        break;
      }
    }
  }
  return total;
}

void heu_release_set_chain(BnbContext *ctx, const int *savedLower, const int *savedUpper, int j, int direction,
                           int *count) {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  if (lp.rowMatrix.empty()) return;
  // One frame per column being walked: its column, direction, the position in its
  // nonzeros and, inside a followed row, the position in that row.  A released column
  // pushes its frame, so its own rows are finished before the current row goes on.
  struct Frame {
    int col, dir;
    size_t colPos, rowPos;
    bool inRow;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{j, direction, 0, 0, false});
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (static_cast<size_t>(f.col) >= lp.colMatrix.size()) {
      stack.pop_back();
      continue;
    }
    const std::vector<BbEntry> &col = lp.colMatrix[static_cast<size_t>(f.col)];
    if (!f.inRow) {
      // Find the next followed set row of this column.
      bool found = false;
      while (f.colPos < col.size()) {
        const BbEntry &ce = col[f.colPos];
        const int i = ce.index;
        if (i >= 0 && i < lp.nRows) {
          const int cls = lp.rowClass[static_cast<size_t>(i)];
          if (cls == 3 || cls == 15) {
            const double at = ce.value * heu_row_orientation(&lp, i);
            if ((f.dir == 0 && at > 0) || (f.dir != 0 && at < 0)) {
              found = true;
              break;
            }
          }
        }
        ++f.colPos;
      }
      if (!found) {
        stack.pop_back();
        continue;
      }
      f.inRow = true;
      f.rowPos = 0;
    }
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(col[f.colPos].index)];
    bool pushed = false;
    while (f.rowPos < row.size()) {
      const int c = row[f.rowPos++].index;
      if (c == f.col) continue;
      const int q = ip.colToInt[c];
      if (q < 0 || savedLower[q] == savedUpper[q]) continue;
      int dir = -1;
      if (ip.intLower[q] > savedLower[q]) {
        heu_set_int_lower(ctx, q, savedLower[q]);
        dir = 0;
      } else if (ip.intUpper[q] < savedUpper[q]) {
        heu_set_int_upper(ctx, q, savedUpper[q]);
        dir = 1;
      }
      if (dir < 0) continue;
      if (count) --*count;
      stack.push_back(Frame{c, dir, 0, 0, false});  // f is no longer valid
      pushed = true;
      break;
    }
    if (pushed) continue;
    Frame &g = stack.back();
    g.inRow = false;
    ++g.colPos;
  }
}

int heu_count_fixed(const BnbContext *ctx, const int *savedLower, const int *savedUpper) {
  const BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int k = 0; k < ip.nIntCols; ++k)
    if (ip.intLower[k] == ip.intUpper[k] && (!savedLower || savedLower[k] != savedUpper[k])) ++count;
  return count;
}

int heu_implication_count(const BnbContext *ctx, int j) {
  const ConflictGraph *g = ctx->conflict_graph;
  if (!g || j < 0 || j >= g->n) return 0;
  int count = 0;
  for (int lit : {j, j + g->n})
    for (int slot = g->head[lit]; slot >= 0; slot = g->next[slot]) ++count;
  return count;
}

int heu_link_column(const BnbContext *ctx, int j) {
  int column = -1;
  bool complement = false;
  return bnb_link_literal(ctx, j, &column, &complement) ? column : -1;
}

bool heu_link_is_plain(const BnbContext *ctx, int j) {
  const int n = ctx->lpdata.nCols;
  return ctx->bin_link && j >= 0 && j < n && ctx->bin_link[j] >= 1 && ctx->bin_link[j] <= n;
}

// After a conflict on column j: its bounds go back to the saved ones, and when it was a
// saved binary, the partners that fixing it had forced are given back too.
void heu_repair_conflict(BnbContext *ctx, int j, const int *L0, const int *U0) {
  BbIpData &ip = ctx->ipdata;
  const int i = ip.colToInt[j];
  if (ip.intLower[i] != ip.intUpper[i]) return;
  const int f = ip.intLower[i];
  heu_set_int_lower(ctx, i, L0[i]);
  heu_set_int_upper(ctx, i, U0[i]);
  (void)heu_restore_set_neighbours(ctx, j, f, L0, U0);
}

