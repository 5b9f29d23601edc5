// The dive rule that follows the last feasibility-pump point: its integral entries
// that the node point supports are fixed at the pump's values (each fixing checked
// against its rows), and when that fixes too much, the fixings around free switch
// binaries and around free binaries with implications are given back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/dive_rules_work.h"
#include "mip/heur/tree_fixing.h"

using heu_dive::release_column;

int heu_rule_follow_pump_point(BnbContext *ctx, const int *L0, const int *U0, int *counter, const double *x) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int nI = ip.nIntCols, n = lp.nCols, m = lp.nRows;
  const int count = ctx->fp_part_count;
  if (count <= 0 || !ctx->fp_part_block || !L0 || !U0) return 0;
  const int *cols = ctx->fp_part_block, *vals = ctx->fp_part_block + nI;
  auto classOk = [&](int j) {
    const int c = lp.colClass.empty() ? 0 : lp.colClass[static_cast<size_t>(j)];
    return c != 3 && c != 4 && c != 21 && c != 22;
  };
  auto usable = [&](int j, int v) {
    if (j < 0 || j >= n) return false;
    const int k = ip.colToInt[j];
    return k >= 0 && ip.intLower[k] != ip.intUpper[k] && classOk(j) && (v == ip.intLower[k] || v == ip.intUpper[k]);
  };
  auto range = [&](int j) {
    const int k = ip.colToInt[j];
    return static_cast<long long>(ip.intUpper[k]) - ip.intLower[k];
  };
  int ones = 0, zeros = 0;
  for (int i = 0; i < count; ++i) {
    const int j = cols[i], v = vals[i];
    if (!usable(j, v) || range(j) != 1) continue;
    if (v == 1) ++ones;
    else if (v == 0) ++zeros;
  }
  const bool skipOnes = ones < zeros - 100 || ones < 5;
  const bool skipZeros = !skipOnes && (zeros < ones - 100 || zeros < 5);
  int net = 0;
  // Fixes column j at v; a fixing whose rows can no longer be met is given back.
  auto fixChecked = [&](int j, int v) {
    const int k = ip.colToInt[j];
    heu_set_int_lower(ctx, k, v);
    heu_set_int_upper(ctx, k, v);
    if (heu_check_column_rows(ctx, j) != 0) (void)release_column(ctx, j, L0, U0);
    else ++net;
  };
  for (int i = 0; i < count; ++i) {
    const int j = cols[i], v = vals[i];
    if (!usable(j, v) || range(j) != 1 || std::fabs(v - x[j]) > 0.1) continue;
    if ((v == 1 && skipOnes) || (v == 0 && skipZeros)) continue;
    fixChecked(j, v);
  }
  int wide = 0;
  for (int i = 0; i < count; ++i) {
    const int j = cols[i];
    if (j < 0 || j >= n || ip.colToInt[j] < 0 || !classOk(j)) continue;
    const int k = ip.colToInt[j];
    if (ip.intLower[k] != ip.intUpper[k] && range(j) > 1) ++wide;
  }
  if (wide > 0 && 2LL * (net + *counter) < nI)
    for (int i = 0; i < count; ++i) {
      const int j = cols[i], v = vals[i];
      if (usable(j, v) && range(j) > 1) fixChecked(j, v);
    }
  if (static_cast<long long>(nI) < 3LL * (net + *counter) && !lp.colMatrix.empty() && !lp.rowMatrix.empty()) {
    // Too much is fixed: two passes give fixings back.
    std::vector<char> mark(static_cast<size_t>(n), 0);
    const int L = std::min(std::max(m / 10, 10), 50);
    auto fixedByDive = [&](int c) {
      const int q = ip.colToInt[c];
      return q >= 0 && ip.intLower[q] == ip.intUpper[q] && (L0[q] != ip.intLower[q] || U0[q] != ip.intUpper[q]);
    };
    auto giveBack = [&](int c) {
      const int q = ip.colToInt[c];
      heu_set_int_lower(ctx, q, L0[q]);
      heu_set_int_upper(ctx, q, U0[q]);
      mark[static_cast<size_t>(c)] = 1;
      --net;
    };
    // Through the variable-upper-bound links: a short column whose switch is a free
    // binary gives back the fixings of the switches of the members of its short rows of
    // the switched classes.
    for (int c = 0; c < n && ctx->bin_link; ++c) {
      const int p = heu_link_column(ctx, c);
      if (p < 0 || lp.colMatrix[static_cast<size_t>(c)].size() >= 21) continue;
      const int q = ip.colToInt[p];
      if (q < 0 || ip.intLower[q] == ip.intUpper[q] || L0[q] != 0 || U0[q] != 1 || mark[static_cast<size_t>(p)])
        continue;
      for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(c)]) {
        const int r = ce.index;
        if (r < 0 || r >= m) continue;
        const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
        const int cls = lp.rowClass[static_cast<size_t>(r)];
        if (row.size() > 10 || !(cls == 8 || cls == 9 || cls == 16 || cls == 20 || cls == 21 || cls == 24)) continue;
        for (const BbEntry &e : row) {
          const int b = heu_link_column(ctx, e.index);
          if (b >= 0 && fixedByDive(b)) giveBack(b);
        }
      }
    }
    // Through the implications: free binaries with few entries get the fixings of their
    // short rows back.
    for (int k = 0; k < nI; ++k) {
      const int j = ip.intCols[k];
      if (ip.intLower[k] == ip.intUpper[k] || L0[k] != 0 || U0[k] != 1 || mark[static_cast<size_t>(j)]) continue;
      const std::vector<BbEntry> &col = lp.colMatrix[static_cast<size_t>(j)];
      if (col.size() >= 11 || heu_implication_count(ctx, j) == 0) continue;
      int setRows = 0, setRow = -1;
      for (const BbEntry &ce : col) {
        const int r = ce.index;
        if (r < 0 || r >= m) continue;
        const int cls = lp.rowClass[static_cast<size_t>(r)];
        if (cls == 3 || cls == 15) {
          ++setRows;
          setRow = r;
        }
        const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
        if (static_cast<int>(row.size()) > L) continue;
        for (const BbEntry &e : row)
          if (e.index != j && fixedByDive(e.index)) giveBack(e.index);
      }
      if (setRows == 1)
        for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(setRow)])
          if (e.index != j && fixedByDive(e.index) &&
              std::fabs(x[e.index] - ip.intLower[ip.colToInt[e.index]]) > 1e-5)
            giveBack(e.index);
    }
  }
  *counter += net;
  return net > 0 ? 1 : 0;
}
