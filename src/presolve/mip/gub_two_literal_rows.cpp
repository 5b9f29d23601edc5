// The two-literal set rows of the set-row group routine: their literals are recorded
// per row, duplicate rows and complementary pairs through the same two columns are
// merged, literals that two rows force to 0 are fixed, and the columns that meet at
// least two such rows with the same literal are listed as stars, largest degree first.
#include <cstdlib>
#include <utility>

#include "presolve/mip/gub_star.h"

namespace {

// Records the literals of every two-literal set row; rows through a grouped column are
// left out.
void record_edges(GubRun *R, GubStar *S, std::vector<int> *cols) {
  MipPresolveCtx *ctx = R->ctx;
  for (int r = 0; r < S->m0; ++r) {
    const int rho = gub_set_row_orientation(ctx, r);
    if (rho == 0) continue;
    int live = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) live += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    if (live != 2) continue;
    int k = 0;
    bool ended = false;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
      const int j = e.index;
      if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
      if (ctx->colInfo[j].word[0] & GUB_WORD_GROUPED) {
        if (k == 1) {
          const int c = gub_lit_col(S->edge[2 * r]);
          if (--S->degree[c] == 0) cols->pop_back();
        }
        gub_edge_clear(S, r);
        ended = true;
        break;
      }
      S->edge[2 * r + k++] = rho * e.value > 0 ? j + 1 : -(j + 1);
      if (S->degree[j]++ == 0) cols->push_back(j);
    }
    if (!ended) ++S->edgeRows;
  }
}

}  // namespace

int gub_two_literal_rows(GubRun *R, GubStar *S) {
  MipPresolveCtx *ctx = R->ctx;
  const int n = ctx->n;
  S->m0 = ctx->m;
  S->edge.assign(2 * static_cast<size_t>(S->m0), 0);
  S->degree.assign(static_cast<size_t>(n), 0);
  S->mark.assign(static_cast<size_t>(n), 0);
  S->listed.assign(static_cast<size_t>(S->m0), 0);
  std::vector<int> cols;
  record_edges(R, S, &cols);
  if (S->edgeRows < 3) return 0;
  std::vector<GubIntPair> kept;
  for (int c : cols)
    if (S->degree[c] >= 2) kept.push_back({c, S->degree[c]});
  if (kept.size() <= 1) {
    ctx->gubGroupPending = 0;
    return 0;
  }
  S->reachedStars = 1;
  std::vector<std::pair<int, int>> nb;  // (neighbour, row through which it was met)
  for (auto &kp : kept) {
    const int v = kp.first;
    if (ctx->colCount[v] < 0) continue;
    int pos = 0, neg = 0;
    const std::vector<MpreEntry> entries = ctx->lp->colMatrix[v];
    for (const MpreEntry &e : entries) {
      const int r = e.index;
      if (r >= S->m0) continue;
      if (e.value == 0.0 || mpre_row_removed(ctx, r)) {
        gub_edge_clear(S, r);
        continue;
      }
      const int vc = gub_edge_code(*S, r, v);
      if (vc == 0) continue;
      const int wc = gub_edge_other(*S, r, v);
      const int w = gub_lit_col(wc);
      (vc > 0 ? pos : neg) += 1;
      if (ctx->colCount[w] < 0 || S->degree[w] < 2) continue;
      if (S->mark[w] == 0) {
        const int t = static_cast<int>(nb.size());
        S->mark[w] = wc > 0 ? t + 1 : -(t + 1);
        nb.emplace_back(w, r);
        continue;
      }
      const int r2 = nb[std::abs(S->mark[w]) - 1].second;
      const bool wSame = (wc > 0) == (S->mark[w] > 0);
      const bool vSame = (vc > 0) == (gub_edge_code(*S, r2, v) > 0);
      if (wSame == vSame) {
        // The same row again, or the complementary pair that makes r2's literals sum to
        // exactly one: r goes and r2 is (or becomes) the equality.
        if ((!wSame || ctx->lp->rowSense[r] == MPRE_SENSE_E) && ctx->lp->rowSense[r2] != MPRE_SENSE_E)
          mpre_set_sense(ctx, r2, MPRE_SENSE_E);
        pre_remove_row(ctx, r, R->counts);
        gub_edge_clear(S, r);
        kp.second -= 1;
        R->changed = 1;
      } else if (wSame) {
        // w's literal with both literals of v: it is 0.
        if (gub_fix_literal_zero(R, wc) != 1) return MPRE_NO_MEMORY;
        if (ctx->colCount[v] < 0) break;
        gub_edge_clear(S, r);
        gub_edge_clear(S, r2);
        kp.second -= 2;
      } else {
        // v's literal with both literals of w: it is 0.
        if (gub_fix_literal_zero(R, vc) != 1) return MPRE_NO_MEMORY;
        break;
      }
    }
    if (ctx->colCount[v] >= 0 && (pos == 0 || neg == 0) && pos + neg >= 2) S->stars.push_back({v, kp.second});
    for (const auto &q : nb) S->mark[q.first] = 0;
    nb.clear();
  }
  if (S->stars.size() > 1)
    std::qsort(S->stars.data(), S->stars.size(), sizeof(S->stars[0]), gub_cmp_second_desc);
  return 0;
}
