// Conflict edges that probing learns: a probe that fixes binary p at a value and with
// it fixes another binary j gives the edge "p at its value and j at the other value
// are not both true", unless a set-type row shared with p already explains the fixing;
// and for a column y bounded by many binaries through two-column rows, two binaries
// whose bounding values push y into disjoint ranges cannot take those values together.
// The graph is made on first use; edges the graph refuses (its limit) still count.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"

namespace {

// Creates the graph for n columns on the first request. False means that it could not be made, and
// the callers then return 0.
bool ensure_graph(BnbContext *ctx) {
  if (!ctx->conflict_graph) {
    const int n = ctx->lpdata.nCols;
    ctx->conflict_graph = cgraph_create(n, n + 1000);
  }
  return ctx->conflict_graph != nullptr;
}

// Reads the context's bounds rather than the integer bounds, which a probe may already have fixed.
bool exact_binary_bounds(const BnbContext *ctx, int j) {
  return ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0;
}

}  // namespace

// Prepares a probe of column: prop_add_probe_conflicts reads the marks, and prop_clear_row_codes,
// given the same arguments, removes them. A literal is j for column j at 1 and j + n for j at 0,
// hence the modulo. A positive row code means that the row acts when the column is 1, a negative
// one when it is 0. Code 2 or -2 limits the effect to columns with a big coefficient.
void prop_mark_row_codes(BnbContext *ctx, int *rowCode, int *colMark, const int *literals,
                         int column, int nLiterals) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  for (int q = 0; q < nLiterals; ++q) colMark[literals[q] % n] = 1;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, column, &rows, &coefs);
  for (size_t t = 0; t < rows.size(); ++t) {
    const int r = rows[t];
    const double a = coefs[t];
    const double s = lp.rowSense[r] == BB_SENSE_G ? -1.0 : 1.0;
    const int sign = s * a > 0.0 ? 1 : -1;
    switch (lp.rowClass[r]) {
      case ROWCLASS_SETPACK_COMP: rowCode[r] = -a > 0.0 ? 1 : -1; break;
      case ROWCLASS_SETPACK: rowCode[r] = sign; break;
      case ROWCLASS_BIN_ONE_BIG:
        if (std::fabs(a) > 1.5) rowCode[r] = sign;
        break;
      case ROWCLASS_BIN_VUB:
      // In x1 + x2 + x3 - 3b <= 0, b = 0 fixes all the others, so b gets -1. x1 = 1 fixes only b,
      // the column with the big coefficient, so x1 gets 2.
      case ROWCLASS_BIN_VUB_COMP: rowCode[r] = std::fabs(a) > 1.5 ? sign : 2 * sign; break;
      default: break;
    }
  }
}

void prop_clear_row_codes(BnbContext *ctx, int *rowCode, int *colMark, const int *literals,
                          int column, int nLiterals) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  for (int q = 0; q < nLiterals; ++q) colMark[literals[q] % n] = 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, column, &rows, &coefs);
  // Zeroes all rows of the column, including those that received no code.
  for (int r : rows) rowCode[r] = 0;
}

int prop_add_probe_conflicts(BnbContext *ctx, int column, const int *colMark, const int *rowCode) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  const int kp = ip.colToInt[column];
  if (kp < 0) return 0;
  // The probed value is read from the column's lower bound, so the call must come while the
  // probe's bounds are still in place.
  const bool up = ip.intLower[kp] != 0;
  int count = 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    // A column fixed by the probe has equal integer bounds while the context's bounds are still 0
    // and 1. The literals marked beforehand are left out.
    if (j == column || colMark[j] != 0 || ctx->col_lb[j] == ctx->col_ub[j] ||
        ip.intLower[k] != ip.intUpper[k] || !exact_binary_bounds(ctx, j))
      continue;
    const bool one = ip.intLower[k] == 1;
    prop_col_terms(&lp, j, &rows, &coefs);
    bool explained = false;
    for (size_t t = 0; t < rows.size() && !explained; ++t) {
      const int c = rowCode[rows[t]];
      const bool big = std::fabs(coefs[t]) > 1.5;
      // The row explains the fixing if its code fits the probed value and, for code 2 or -2, j has
      // the big coefficient.
      explained = (c == 1 && up) || (c == -1 && !up) || (c == 2 && up && big) ||
                  (c == -2 && !up && big);
    }
    if (explained) continue;
    if (!ensure_graph(ctx)) return 0;
    // With n = 100, probing column 3 at 1 and finding column 7 fixed at 0 gives the edge (3, 7):
    // the two cannot both be 1. Had 7 been fixed at 1, the edge would be (3, 107).
    const int u = up ? column : column + n;
    const int v = one ? j + n : j;
    (void)cgraph_add_edge(ctx->conflict_graph, u, v, 0, 0);
    ++count;
  }
  return count;
}

// Collects the bounds that each binary value puts on y, then pairs values whose upper and lower
// bounds cannot meet. Both bounds arrays are indexed by twice the integer slot, lower bound first
// and upper bound second. The result counts the edges offered to the graph.
int prop_vub_conflicts(BnbContext *ctx, int y, int *list, double *boundsWhen0,
                       double *boundsWhen1, ProbePair *pairs, int capacity, int *neighbours) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  int *mark = ctx->iwork2;
  if (!mark) return 0;
  const double feps = std::max(1e-5, ctx->feas_tol);
  if (!ensure_graph(ctx)) return 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, y, &rows, &coefs);
  int nVb = 0;
  for (int r : rows) {
    const int c = lp.rowClass[r];
    if (c == ROWCLASS_VARBOUND || c == ROWCLASS_SWITCH || c == ROWCLASS_SWITCH_LOOSE ||
        c == ROWCLASS_SWITCH_TIGHT)
      ++nVb;
  }
  if (nVb < 10) return 0;
  int nx = 0;
  for (size_t t = 0; t < rows.size(); ++t) {
    const int r = rows[t];
    const int sense = lp.rowSense[r];
    if (sense == BB_SENSE_N || lp.rowClass[r] != ROWCLASS_VARBOUND) continue;
    if (r >= static_cast<int>(lp.rowMatrix.size()) || lp.rowMatrix[r].size() != 2) continue;
    const BbEntry &e0 = lp.rowMatrix[r][0], &e1 = lp.rowMatrix[r][1];
    const BbEntry &ex = e0.index == y ? e1 : e0;
    const int x = ex.index;
    if (x == y || ip.colToInt[x] < 0 || !exact_binary_bounds(ctx, x)) continue;
    const int kx = ip.colToInt[x];
    double L0 = -1e30, U0 = 1e30, L1 = -1e30, U1 = 1e30;
    bool any = false;
    // Each row is read as a * y + b * x <= q. A row of sense G is negated, and an equality is read
    // once each way.
    for (int pass = 0; pass < (sense == BB_SENSE_E ? 2 : 1); ++pass) {
      const double s = (sense == BB_SENSE_G || pass == 1) ? -1.0 : 1.0;
      const double a = s * coefs[t], b = s * ex.value, q = s * ctx->row_rhs[r];
      if (a > 0.0) {
        // Only the binary value that gives the tighter bound is recorded, and only if it beats y's
        // own bound. 2y + 6x <= 10 gives y <= 2 at x = 1, and -y + 4x <= 0 gives y >= 4 at x = 1.
        if (b >= 0.0) {
          const double v = (q - b) / a;
          if (v < ctx->col_ub[y]) { U1 = std::min(U1, v); any = true; }
        } else {
          const double v = q / a;
          if (v < ctx->col_ub[y]) { U0 = std::min(U0, v); any = true; }
        }
      } else if (a < 0.0) {
        if (b >= 0.0) {
          const double v = (q - b) / a;
          if (v > ctx->col_lb[y]) { L1 = std::max(L1, v); any = true; }
        } else {
          const double v = q / a;
          if (v > ctx->col_lb[y]) { L0 = std::max(L0, v); any = true; }
        }
      }
    }
    if (!any) continue;
    double *w0 = boundsWhen0 + 2 * kx, *w1 = boundsWhen1 + 2 * kx;
    // Several rows may join the same binary to y. The first one resets its slots, and the later
    // ones intersect with them.
    if (mark[x] == 0) {
      mark[x] = 1;
      list[nx++] = x;
      w0[0] = w1[0] = -1e30;
      w0[1] = w1[1] = 1e30;
    }
    w0[0] = std::max(w0[0], L0);
    w0[1] = std::min(w0[1], U0);
    w1[0] = std::max(w1[0], L1);
    w1[1] = std::min(w1[1], U1);
  }
  if (nx == 0) return 0;
  double M = -1e30, m = 1e30;
  auto lowOf = [&](int x) {
    const int k = ip.colToInt[x];
    return std::max(boundsWhen0[2 * k], boundsWhen1[2 * k]);
  };
  auto upOf = [&](int x) {
    const int k = ip.colToInt[x];
    return std::min(boundsWhen0[2 * k + 1], boundsWhen1[2 * k + 1]);
  };
  for (int q = 0; q < nx; ++q) {
    mark[list[q]] = 0;
    M = std::max(M, lowOf(list[q]));
    m = std::min(m, upOf(list[q]));
  }
  // If the smallest upper bound is not clearly below the greatest lower bound, no two ranges are
  // disjoint. The tolerance grows with M: at M = 100 and feps = 1e-5, m must lie below 99.99899.
  // The capacity has to cover both lists, each up to nx long.
  if (!(m < M - (std::fabs(M) + 1.0) * feps) || 2 * nx > capacity) return 0;
  int nHigh = 0;
  for (int q = 0; q < nx; ++q)
    if (lowOf(list[q]) > m + feps) pairs[nHigh++] = ProbePair{list[q], static_cast<float>(lowOf(list[q]))};
  ProbePair *low = pairs + nHigh;
  int nLow = 0;
  for (int q = 0; q < nx; ++q)
    if (upOf(list[q]) < M - feps) low[nLow++] = ProbePair{list[q], static_cast<float>(upOf(list[q]))};
  std::qsort(pairs, static_cast<size_t>(nHigh), sizeof(ProbePair), prop_cmp_f32_asc);
  std::qsort(low, static_cast<size_t>(nLow), sizeof(ProbePair), prop_cmp_f32_asc);
  int count = 0;
  std::vector<int> walked;
  for (int q = nLow - 1; q >= 0; --q) {
    const int x = low[q].col;
    const double Ux = upOf(x);
    const double t = Ux + (std::fabs(Ux) + 1.0) * feps;
    walked.clear();
    bool giveUp = false;
    // The high list is walked from its greatest lower bound down, so the first entry not above t
    // ends the walk; this relies on the ascending sort.
    for (int h = nHigh - 1; h >= 0 && lowOf(pairs[h].col) > t; --h) {
      const int z = pairs[h].col;
      if (z == x) continue;
      const int mz = mark[z];
      // A mark of -2 - x records the last x whose walk took in z: x = 0 gives -2 and x = 5 gives
      // -7, clear of the other codes. Such a z may be used again only if that x itself carries no
      // mark.
      const bool fresh = mz == 0 || (mz <= -2 && mark[-2 - mz] == 0);
      if (!fresh) continue;
      if (upOf(z) < Ux) {
        giveUp = true;
        break;
      }
      // 1 means that z at 0 pushes y above t, and 2 that z at 1 does. The old mark is saved beside
      // z so that giving up can restore it.
      mark[z] = boundsWhen0[2 * ip.colToInt[z]] > t ? 1 : 2;
      walked.push_back(z);
      walked.push_back(mz);
    }
    if (giveUp) {
      for (size_t w = 0; w < walked.size(); w += 2) mark[walked[w]] = walked[w + 1];
      continue;
    }
    if (walked.empty()) continue;
    const int kx = ip.colToInt[x];
    // If the bound at value 1 is looser than Ux, then Ux comes from x at 0, which is literal x +
    // n.
    const int xlit = Ux < boundsWhen1[2 * kx + 1] ? x + n : x;
    int nn = 0;
    cgraph_neighbours(ctx->conflict_graph, xlit, &nn, neighbours);
    for (int p = 0; p < nn; ++p) {
      const int lit = neighbours[p];
      const int z = lit % n;
      // The edge is already in the graph; -1 keeps it from being added and counted again.
      if ((mark[z] == 2 && lit == z) || (mark[z] == 1 && lit == z + n)) mark[z] = -1;
    }
    for (size_t w = 0; w < walked.size(); w += 2) {
      const int z = walked[w];
      if (mark[z] > 0) {
        (void)cgraph_add_edge(ctx->conflict_graph, xlit, mark[z] == 2 ? z : z + n, 0, 0);
        ++count;
      }
      mark[z] = -2 - x;
    }
  }
  // Marks can remain on columns of either list, so both are cleared before iwork2 is used
  // elsewhere.
  for (int h = 0; h < nHigh; ++h) mark[pairs[h].col] = 0;
  for (int q = 0; q < nLow; ++q) mark[low[q].col] = 0;
  return count;
}
