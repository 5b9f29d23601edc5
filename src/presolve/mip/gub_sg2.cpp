// The set-row merging step 'sg2'.  Phase 1 finds binaries in many pair rows and lets a
// star of pair rows around one of them become one weighted row; phase 2, when phase 1
// changed nothing and the model changed since the step last looked, takes the short
// set rows whose binaries lie in other GUB items as base rows of the dominance and
// clique merging.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"

namespace {

// Counts entries with a nonzero value in a column whose colCount is not negative. The stored
// length of a row can be larger, since zero entries and dropped columns may still sit in
// rowMatrix.
int live_count(const MipPresolveCtx *ctx, int r) {
  int k = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) k += e.value != 0.0 && ctx->colCount[e.index] >= 0;
  return k;
}

bool set_class(const MipPresolveCtx *ctx, int r) {
  const int c = ctx->lp->rowClass[r];
  return c == ROWCLASS_SETPACK || c == ROWCLASS_SETPACK_COMP;
}

// The answer comes from the current row data, so pair_stars can ask again after a merge and see
// rows that have since been removed or changed length.
bool pair_row(const MipPresolveCtx *ctx, int r) {
  return !mpre_row_removed(ctx, r) && set_class(ctx, r) && live_count(ctx, r) == 2;
}

// Phase 1: 1 when a star was merged, else 0.
int pair_stars(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &itemRow) {
  const BbIpData *ip = ctx->ip;
  const int nint = ip->nIntCols;
  int changed = 0;
  for (;;) {
    // Each round counts from scratch, because the merges of the round before have changed which
    // rows are pairs.
    std::vector<int> pairCount(static_cast<size_t>(nint), 0);
    for (int r : itemRow) {
      if (r < 0 || !pair_row(ctx, r)) continue;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
        if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        const int k = ip->colToInt[e.index];
        if (k >= 0 && k < nint) ++pairCount[static_cast<size_t>(k)];
      }
    }
    std::vector<GubIntPair> pairs;
    // Only counts above 1 are kept, so a partner that lies in a single pair row reads as 0 below,
    // the same as a column with no integer index.
    std::vector<int> stored(static_cast<size_t>(nint), 0);
    for (int k = 0; k < nint; ++k)
      if (pairCount[static_cast<size_t>(k)] > 1) {
        pairs.push_back({ip->intCols[k], pairCount[static_cast<size_t>(k)]});
        stored[static_cast<size_t>(k)] = pairCount[static_cast<size_t>(k)];
      }
    const int c = static_cast<int>(pairs.size());
    if (c == 0) return changed;
    std::qsort(pairs.data(), pairs.size(), sizeof(GubIntPair), gub_cmp_second_desc);
    int budget = 0;
    bool restart = false;
    for (const GubIntPair &pr : pairs) {
      const int j = pr.first;
      if (ctx->colCount[j] < 0) continue;
      int now = 0, cand = -1, candCount = 0;
      for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
        if (e.value == 0.0 || !pair_row(ctx, e.index)) continue;
        ++now;
        for (const MpreEntry &f : ctx->lp->rowMatrix[e.index]) {
          if (f.index == j || f.value == 0.0 || ctx->colCount[f.index] < 0) continue;
          const int k = ip->colToInt[f.index];
          const int cnt = k >= 0 && k < nint ? stored[static_cast<size_t>(k)] : 0;
          // The pair row whose other binary has the smallest stored count wins, and a tie keeps
          // the earlier row. Partners with counts 4, 0 and 3 give the row of the second.
          if (cand < 0 || cnt < candCount) cand = e.index, candCount = cnt;
        }
      }
      // A count that no longer matches the one taken at the start of the round is stale, so the
      // binary is passed over. With two pair rows left and enough merges made, a new round begins
      // instead: 15 candidates need two merges (budget 20). The budget starts at 0, so a restart
      // always follows a merge.
      if (now != pr.second) {
        if (now == 2 && c < budget) {
          restart = true;
          break;
        }
        continue;
      }
      // The merge runs after the scan of column j has ended, so it cannot disturb the matrix loops
      // above.
      if (now > 1 && cand >= 0 && pair_row(ctx, cand) && gub_sg2_merge_pair_star(ctx, counts, cand) > 0) {
        changed = 1;
        budget += 10;
      }
    }
    if (!restart) return changed;
  }
}

}  // namespace

// Returns MPRE_NONE when nothing changed and MPRE_REDUCED_MATRIX after a merge in either phase; a
// nonzero refresh status is passed on as it is.
int gub_pass_sg2(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh, int level, int repeat, int phase1Only) {
  if (!ctx || !ctx->lp || !ctx->ip || ctx->lp->minCount.empty()) return MPRE_NONE;
  try {
    if (refresh) {
      if (const int r = gub_refresh(ctx)) return r;
    }
    if (ctx->m == 0) return MPRE_NONE;
    BbLpData *lp = ctx->lp;
    int sets = 0, pairs = 0;
    for (int r = 0; r < ctx->m; ++r) {
      if (mpre_row_removed(ctx, r)) {
        // Marking removed rows here keeps a stale set class from letting them through later class
        // tests.
        lp->rowClass[r] = BB_ROWCLASS_REMOVED;
        continue;
      }
      if (!set_class(ctx, r)) continue;
      ++sets;
      pairs += live_count(ctx, r) == 2;
    }
    if (sets == 0) return MPRE_NONE;
    std::vector<int> itemRow, colItemBegin;
    int total = 0;
    const int items = gub_items_build(ctx, &total, &itemRow, &colItemBegin);
    int changed = 0;
    if (((level & MIP_PRE_SP3) || phase1Only) && pairs >= 2) changed = pair_stars(ctx, counts, itemRow);
    // The item lists were built before the merges, so phase 2 does not go on with them.
    if (changed) return MPRE_REDUCED_MATRIX;
    if (repeat == 0 || phase1Only || items == 0) return MPRE_NONE;
    // The marks are sized to the columns and rows when the step starts; the rows it
    // rewrites stay within them.
    GubSg2Marks W;
    W.lit.assign(static_cast<size_t>(ctx->n), 0);
    W.base.assign(static_cast<size_t>(ctx->n), 0);
    W.row.assign(static_cast<size_t>(ctx->m), 0);
    int s1 = 0, s2 = 0;
    // colItemBegin holds start offsets, so the difference of neighbours is the number of items of
    // column j.
    auto itemCount = [&](int j) { return colItemBegin[static_cast<size_t>(j) + 1] - colItemBegin[static_cast<size_t>(j)]; };
    for (int &it : itemRow) {
      const int r = it;
      if (r < 0 || mpre_row_removed(ctx, r) || !set_class(ctx, r)) continue;
      // An inequality row counts one term more than its live literals: 20 literals pass in an
      // equality row but make 21 in an inequality row, which is skipped.
      const int terms = live_count(ctx, r) + (lp->rowSense[r] != MPRE_SENSE_E);
      if (terms > 20) continue;
      const int L = static_cast<int>(lp->rowMatrix[r].size());
      int mn = -1, mx = -1;
      for (const MpreEntry &e : lp->rowMatrix[r]) {
        if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        const int c = itemCount(e.index);
        mn = mn < 0 ? c : std::min(mn, c);
        mx = std::max(mx, c);
      }
      // A binary that lies in just one item rules the row out, as does a row with no live column,
      // where mn stays -1.
      if (L < 3 || mn < 2 || (mn == 2 && mx == 2)) continue;
      // Rows with widely uneven item counts are skipped when long or extreme. With mn 3 and mx 14,
      // a row of five entries is dropped and one of four is kept; mx 13 passes at either length.
      if (mn < mx - 10 && (L >= 5 || mx > 100)) continue;
      const int s = gub_sg2_merge_set_rows(ctx, counts, r, mn, &W, &s1, &s2, repeat <= 1);
      if (s < 0) return MPRE_INFEASIBLE;
      if (s == MPRE_NO_MEMORY) return s;
      if (s == 0) continue;
      // The stored value is negative, so the entry no longer reads as a row index: m = 100 and r =
      // 7 give -108.
      it = -1 - ctx->m - r;
      changed = 1;
    }
    return changed ? MPRE_REDUCED_MATRIX : MPRE_NONE;
  } catch (const std::bad_alloc &) {
    // Merges made before the allocation failed are not undone here.
    return MPRE_NO_MEMORY;
  }
}
