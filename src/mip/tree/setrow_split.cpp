// The set-row split choice of branching rule 2: after a node was split on a binary of
// a set row, one child is split once more on that row, its free binaries divided into
// two parts of balanced fractionality.  The parts are written as marks per position of
// the chosen row for the set-row children.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/tree/branch_driver.h"

int node_setrow_split(BnbContext *ctx, int col, const BranchCandidates &cand, int *side, int *child) {
  *side = 0;
  *child = 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  // 1. The branching column is a free binary of a set row.
  if (!branchx::free_binary(ctx, col) || !ctx->col_set_row || ctx->col_set_row[col] == 0) return -1;
  if (static_cast<int>(lp.rowMatrix.size()) < lp.nRows) return -1;
  // 2. Candidate map: column -> position + 1.
  std::vector<int> pos;
  try {
    pos.assign(static_cast<size_t>(n) + 1, 0);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  for (int p = 0; p < cand.count; ++p)
    if (cand.columns[p] >= 0 && cand.columns[p] < n) pos[cand.columns[p]] = p + 1;
  // 3./4. The best set row through col.
  int best = -1, bestK = 0, bestF = 0;
  double bestMin = 0.0, bestMax = 0.0;
  branchx::for_column(ctx, col, [&](int r, double) {
    const int cls = lp.rowClass[r];
    if (cls != 15 && cls != 3) return;
    const double s = cls == 15 ? -1.0 : 1.0;
    int F = 0, K = 0;
    double wmin = 1e30, wmax = -1e30;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int c = e.index;
      if (c == col || !branchx::free_binary(ctx, c)) continue;
      ++F;
      if (pos[c] == 0) continue;
      ++K;
      const double v = std::fabs(cand.fractions[pos[c] - 1]);
      const double w = s * e.value >= 0.0 ? v : 1.0 - v;
      wmin = std::min(wmin, w);
      wmax = std::max(wmax, w);
    }
    if (K < 2) return;
    if (best < 0 || K > bestK || (K == bestK && ((wmax < bestMax && wmin > bestMin) || F - 10 > bestF))) {
      best = r;
      bestK = K;
      bestF = F;
      bestMin = wmin;
      bestMax = wmax;
    }
  });
  // 5.
  if (best < 0 || bestF < 5) return -1;
  // 6. Marks of the chosen row.
  const auto &row = lp.rowMatrix[best];
  const int R = static_cast<int>(row.size());
  const double s = lp.rowClass[best] == 15 ? -1.0 : 1.0;
  std::vector<int> &marks = ctx->setrow_split_marks;
  try {
    marks.assign(static_cast<size_t>(R) + 1, 0);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  struct Pair {
    int q;
    float d;
  };
  std::vector<Pair> pairs;
  for (int q = 0; q < R; ++q) {
    const int c = row[q].index;
    if (c == col) {
      *child = s * row[q].value > 0.0 ? 1 : 0;
      continue;
    }
    if (!branchx::free_binary(ctx, c) || pos[c] == 0) continue;
    const double v = std::fabs(cand.fractions[pos[c] - 1]);
    pairs.push_back({q, static_cast<float>(v > 0.5 ? 1.0 - v : v)});
  }
  // 7. The most fractional first.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.d > b.d; });
  const int t = static_cast<int>(pairs.size()), F = bestF;
  // 8. Candidates into the two parts.
  int P = 1, M = 1;
  for (int i = 0; i < t; ++i) {
    int mark;
    if (i == 0) mark = 1;
    else if (i == 1) mark = t < F ? 1 : -1;
    else if (M > P || t < F) {
      mark = 1;
      ++P;
    } else {
      mark = -1;
      ++M;
    }
    marks[pairs[i].q] = mark;
  }
  // 9. The other free binaries of the row.
  for (int q = 0; q < R; ++q) {
    const int c = row[q].index;
    if (c == col || !branchx::free_binary(ctx, c) || pos[c] != 0) continue;
    if (M <= P || t < F) {
      marks[q] = -1;
      ++M;
    } else {
      marks[q] = 1;
      ++P;
    }
  }
  // 10. Equality side.
  const int sense = lp.rowSense[best];
  if ((sense == 1 || sense == -1) && !(lp.rowFlags[best] & 0x20u) && ctx->work_model->pachConTypes[best] != 'E')
    *side = P < M && t >= F ? 1 : -1;
  return best;
}
