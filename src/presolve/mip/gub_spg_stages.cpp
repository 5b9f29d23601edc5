// The four row stages of the 'spg' step: rows with switched continuous columns, general
// rows (phase B, repeated while it makes progress), class-6 rows, and the set rows in
// phase-A order (equalities first, longest first, then inequalities, shortest first)
// for up to three sweeps.
#include <algorithm>

#include "presolve/mip/gub_spg.h"

// ROWCLASS_MIXED and ROWCLASS_INT_GENERAL also pass gub_spg_general_row_class, so rows of these
// two classes qualify for both stages; the two purely continuous classes qualify only here.
bool gub_spg_vub_row_class(int cls) {
  return cls == ROWCLASS_CONT_UNIFORM || cls == ROWCLASS_CONT || cls == ROWCLASS_MIXED ||
         cls == ROWCLASS_INT_GENERAL;
}

bool gub_spg_general_row_class(int cls) {
  switch (cls) {
    case ROWCLASS_BIN_KNAP:
    case ROWCLASS_SETCOVER:
    case ROWCLASS_SETCOVER_COMP:
    case ROWCLASS_BIN_UNIT:
    case ROWCLASS_BIN_BALANCE:
    case ROWCLASS_BIN_ONE_BIG:
    case ROWCLASS_MIXED:
    case ROWCLASS_INT_CONT_MULTI:
    case ROWCLASS_INT_GENERAL:
    case ROWCLASS_INT_UNIT:
    case ROWCLASS_INT_CONT_PAIR:
      return true;
    default:
      return false;
  }
}

namespace {

bool skipped(const MipPresolveCtx *ctx, int r) {
  return (ctx->lp->rowFlags[static_cast<size_t>(r)] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) != 0;
}

// For the reductions tested with this, 0 to 2 are good results; anything else ends the stage and
// goes to finish unchanged.
bool bad(int st) { return st < 0 || st > 2; }

}  // namespace

int GubSpgStep::stage_vub_rows() {
  for (int r = 0; r < m; ++r) {
    if (skipped(ctx, r) || !gub_spg_vub_row_class(ctx->lp->rowClass[static_cast<size_t>(r)]) || !within_limit(r))
      continue;
    // The poll comes after the filter, so it runs only when a qualifying row's index is a multiple
    // of 500.
    if (r % 500 == 0 && poll()) return 1;
    touchedCount = 0;
    int s = call_vub_cover(r);
    if (s < 0) return finish(MPRE_INFEASIBLE);
    if (s == 3) return finish(MPRE_NO_MEMORY);
    // Touched columns need settling even when the cover itself reports 0, hence the second test.
    if ((s != 0 || touchedCount != 0) && settle(r, &s, 1)) return 1;
  }
  return 0;
}

int GubSpgStep::stage_general_rows() {
  for (int r = 0; r < m; ++r) {
    if (skipped(ctx, r) || !gub_spg_general_row_class(ctx->lp->rowClass[static_cast<size_t>(r)]) ||
        !within_limit(r))
      continue;
    if (r % 300 == 0 && poll()) return 1;
    // At most ten calls per row, and only while the previous one made progress.
    for (int calls = 1;; ++calls) {
      touchedCount = 0;
      int s = call_general(r, 0);
      if (s < 0) return finish(MPRE_INFEASIBLE);
      if (s == 3) return finish(MPRE_NO_MEMORY);
      if (s == 0 && touchedCount == 0) break;
      if (settle(r, &s, 2)) return 1;
      // Taken before the tightening below, so coefficient changes made there do not earn the row
      // another call. A plain status 1 repeats only if settling changed something too.
      const bool progress = s == 2 || settleChange;
      // The class is read afresh because the call and the settling may have altered the row since
      // the filter.
      if (ctx->lp->rowClass[static_cast<size_t>(r)] == ROWCLASS_BIN_KNAP) {
        for (int round = 0; round < kRepeatCap && live(r); ++round) {
          const int c = gub_row_coef_tighten(ctx, counts, r, nullptr);
          if (bad(c)) return finish(c);
          if (c == 0) break;
        }
      }
      if (!progress || calls >= 10 || !live(r)) break;
    }
  }
  return 0;
}

int GubSpgStep::stage_class6_rows() {
  std::vector<int> fixed;
  GubBigCoefItems I;
  I.itemRow = &itemRow;
  I.colItemBegin = &colItemBegin;
  I.colItems = &colItems;
  I.colPos = colPos.data();
  I.itemHits = itemHits.data();
  I.itemBuf = &itemBuf;
  I.touched = &fixed;
  for (int r = 0; r < m; ++r) {
    if (!live(r) || ctx->lp->rowClass[static_cast<size_t>(r)] != ROWCLASS_BIN_VUB || !within_limit(r)) continue;
    fixed.clear();
    itemBuf.clear();
    const int s = gub_bigcoef_row_reduce(ctx, counts, r, &I);
    if (s < 0) return finish(MPRE_INFEASIBLE);
    if (s == 3) return finish(MPRE_NO_MEMORY);
    if (s == 0) continue;
    retire_class6_items(r);
    changed = 1;
    if (s == 2) coefFlag = 1;
    if (live(r) && gub_live_length(ctx, r) == 1) {
      const int st = reduce_col_rows(first_live_col(r), 20);
      if (bad(st)) return finish(st);
    }
    // The columns that the reduction reported for this row are followed up before the next row is
    // looked at.
    for (int j : fixed) {
      const int st = reduce_col_rows(j, 20);
      if (bad(st)) return finish(st);
    }
  }
  return 0;
}

// The sort key is minus the live length for an equality and the length plus one for an inequality.
// Equalities of length 3 and 7 and inequalities of length 2 and 4 get -3, -7, 3 and 5, giving the
// order 7, 3, 2, 4. Rows of equal key keep their item order.
std::vector<int> gub_spg_set_row_order(const MipPresolveCtx *ctx, const std::vector<int> &itemRow) {
  const BbLpData *lp = ctx->lp;
  std::vector<GubIntPair> pairs;
  for (int r : itemRow) {
    // Negative entries are items whose row was retired, as stage_set_rows does after a change.
    if (r < 0 || mpre_row_removed(ctx, r)) continue;
    const int cls = lp->rowClass[static_cast<size_t>(r)];
    if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) continue;
    const int s = lp->rowSense[static_cast<size_t>(r)];
    const int t = gub_live_length(ctx, r) + (s == MPRE_SENSE_E ? 0 : 1);
    pairs.push_back({r, s == MPRE_SENSE_E ? -t : t});
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const GubIntPair &a, const GubIntPair &b) { return a.second < b.second; });
  std::vector<int> order;
  order.reserve(pairs.size());
  for (const GubIntPair &p : pairs) order.push_back(p.first);
  return order;
}

int GubSpgStep::stage_set_rows() {
  const BbLpData *lp = ctx->lp;
  // The order is fixed once for all sweeps, so each visit must test again that the row is live and
  // still a set row.
  setRowOrder = gub_spg_set_row_order(ctx, itemRow);
  const int P = static_cast<int>(setRowOrder.size());
  for (int sweep = 0; sweep < 3; ++sweep) {
    bool progress = false;
    // From the second sweep on, phase A reads the set rows from the matrices instead of the item
    // lists.
    if (sweep > 0) stale = 1;
    for (int p = 0; p < P; ++p) {
      const int r = setRowOrder[static_cast<size_t>(p)];
      if (p % 300 == 0 && poll()) return 1;
      if (!live(r)) continue;
      if (gub_live_length(ctx, r) == 1) {
        const int st = reduce_col_rows(first_live_col(r), 100);
        if (bad(st)) return finish(st);
        if (st != 0) changed = 1;
      } else if (lp->rowSense[static_cast<size_t>(r)] == MPRE_SENSE_E && term_count(r) == 2 &&
                 (ctx->level & MIP_PRE_ELIM)) {
        const int st = pre_doubleton_equation(ctx, counts, r);
        if (bad(st)) return finish(st);
        if (st != 0) changed = 1;
      }
      // The short-row reductions above may have removed or reclassified r, so class and liveness
      // are checked only now.
      const int cls = lp->rowClass[static_cast<size_t>(r)];
      if (!live(r) || (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) || !within_limit(r)) continue;
      for (int calls = 0; calls < kRepeatCap; ++calls) {
        int repeat = 0;
        int s = call_overlap(r, 0, &repeat);
        // Growth reported with status 0 ends the calls for this row but still earns another sweep.
        if (repeat || s > 0) progress = true, stale = 1;
        if (s < 0) return finish(MPRE_INFEASIBLE);
        if (s == 3) return finish(MPRE_NO_MEMORY);
        if (s == 0) break;
        setRowChanged = 1;
        // Item numbers are stored from 1, so 0 means that r has no item.
        const int item = rowItem[static_cast<size_t>(r)];
        // The item is retired but its row stays recoverable: with m = 100 and r = 7 the entry
        // becomes -109, and -2 - 100 + 109 gives 7 again.
        if (item > 0) itemRow[static_cast<size_t>(item) - 1] = -2 - m - r;
        changed = 1;
        if (s >= 2) coefFlag = 1;
        // settle receives s by address and may overwrite it, so the phase's own status is kept for
        // the repeat test.
        const int last = s;
        if (settle(r, &s, 4)) return 1;
        if (!((last >= 2 || repeat || settleChange) && live(r))) break;
      }
    }
    // Only phase A counts as progress; singleton or doubleton reductions alone do not start
    // another sweep.
    if (!progress) break;
  }
  return 0;
}
