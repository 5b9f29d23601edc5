// The members of a GUB item as the per-row phases of the 'spg' step read them: a set
// row whole, or the unit binary and the key column of a class-6 row.
#include <algorithm>
#include <cmath>
#include <utility>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"
#include "presolve/mip/gub_item_work.h"
#include "presolve/mip/mip_presolve.h"

// A class-6 code is -1 - r, so with m = 10 the code -4 gives row 3 and -10 gives row 9, while -11
// and below name no row and give -1.
int gub_item_code_row(const MipPresolveCtx *ctx, int code) {
  if (code >= 0) return code;
  return -code <= ctx->m ? -code - 1 : -1;
}

bool gub_item_usable(const MipPresolveCtx *ctx, int code, int r) {
  const int R = gub_item_code_row(ctx, code);
  if (R < 0 || R == r || mpre_row_removed(ctx, R)) return false;
  const int cls = ctx->lp->rowClass[static_cast<size_t>(R)];
  if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP && cls != ROWCLASS_BIN_VUB &&
      cls != ROWCLASS_BIN_VUB_COMP)
    return false;
  // The orientation test is for set-row items; a class-6 item is accepted on its class alone.
  return code < 0 || gub_set_row_orientation(ctx, R) != 0;
}

bool gub_item_members(const MipPresolveCtx *ctx, const GubItemWork &W, int t, std::vector<GubItemMember> *out,
                      double *sign) {
  const std::vector<int> &itemRow = *W.itemRow;
  const int code = itemRow[static_cast<size_t>(t)], R = gub_item_code_row(ctx, code);
  const BbLpData *lp = ctx->lp;
  out->clear();
  if (R < 0) return false;
  const auto &row = lp->rowMatrix[static_cast<size_t>(R)];
  if (code >= 0) {
    *sign = lp->rowClass[static_cast<size_t>(R)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
    for (const MpreEntry &e : row) out->push_back({e.index, e.value});
    return true;
  }
  *sign = lp->rowSense[static_cast<size_t>(R)] >= 0 ? 1.0 : -1.0;
  // The items of a class-6 row share one code and sit next to each other, so the position in that
  // run selects the unit entry: with the code at items 7, 8 and 9, t = 9 gives k = 3.
  int k = 1;
  for (int i = t - 1; i >= 0 && itemRow[static_cast<size_t>(i)] == code; --i) ++k;
  int unit = -1, key = -1, seen = 0;
  bool keyFirst = false;
  double unitCoef = 0.0, keyCoef = 0.0;
  for (const MpreEntry &e : row) {
    // Dead and zero entries are passed over before counting, so they do not use up a value of k.
    if (ctx->colCount[static_cast<size_t>(e.index)] < 0 || e.value == 0.0) continue;
    if (std::fabs(e.value) == 1.0) {
      if (++seen == k) unit = e.index, unitCoef = e.value;
    } else if (key < 0) {
      key = e.index, keyCoef = e.value > 0 ? 1.0 : -1.0;
      // Only the selected unit entry matters here: in a row u1, key, u2 the key comes first for k
      // = 2 but second for k = 1.
      keyFirst = unit < 0;
    }
  }
  if (unit < 0 || key < 0) return false;
  const std::vector<int> &begin = *W.colItemBegin, &items = *W.colItems;
  if (static_cast<size_t>(unit) + 1 >= begin.size()) return false;
  bool listed = false;
  for (int p = begin[static_cast<size_t>(unit)]; p < begin[static_cast<size_t>(unit) + 1] && !listed; ++p)
    listed = itemRow[static_cast<size_t>(items[static_cast<size_t>(p)])] == code;
  if (!listed) return false;
  // In R's order.
  out->push_back(keyFirst ? GubItemMember{key, keyCoef} : GubItemMember{unit, unitCoef});
  out->push_back(keyFirst ? GubItemMember{unit, unitCoef} : GubItemMember{key, keyCoef});
  return true;
}

void gub_hit_items(const MipPresolveCtx *ctx, const GubItemWork &W, int c, int r, std::vector<int> *list,
                   std::vector<int> *rejected) {
  const std::vector<int> &begin = *W.colItemBegin, &items = *W.colItems;
  if (static_cast<size_t>(c) + 1 >= begin.size()) return;
  for (int p = begin[static_cast<size_t>(c)]; p < begin[static_cast<size_t>(c) + 1]; ++p) {
    const int t = items[static_cast<size_t>(p)];
    if (W.itemHits[t] == 0) {
      // A rejected item never gets a hit, so its count stays 0 and it comes back here for each
      // further column that holds it; the list spares it a second usability test.
      if (std::find(rejected->begin(), rejected->end(), t) != rejected->end()) continue;
      if (!gub_item_usable(ctx, (*W.itemRow)[static_cast<size_t>(t)], r)) {
        rejected->push_back(t);
        continue;
      }
      list->push_back(t);
    }
    W.itemHits[t] += 1;
  }
}

void gub_lower_hits(const GubItemWork &W, int c) {
  const std::vector<int> &begin = *W.colItemBegin, &items = *W.colItems;
  if (static_cast<size_t>(c) + 1 >= begin.size()) return;
  for (int p = begin[static_cast<size_t>(c)]; p < begin[static_cast<size_t>(c) + 1]; ++p) {
    int &h = W.itemHits[items[static_cast<size_t>(p)]];
    // The column may also list rejected items, whose count is 0 and must not go negative.
    if (h > 0) h -= 1;
  }
}

int gub_pick_item(std::vector<int> *list, int *active, const int *itemHits, int *prevHits) {
  int best = -1, bestHits = 1;
  for (int i = 0; i < *active; ++i) {
    // Starting from bestHits = 1 with a strict comparison enforces the minimum of two hits.
    const int h = itemHits[(*list)[static_cast<size_t>(i)]];
    if (h <= bestHits) continue;
    best = i, bestHits = h;
    // A negative *prevHits turns the early stop off. With hits 2, 4, 4 and *prevHits = 4 the scan
    // ends at the second item.
    if (*prevHits >= 0 && h >= *prevHits) break;
  }
  // Without a pick, the list, *active and *prevHits keep their values.
  if (best < 0) return -1;
  *prevHits = bestHits;
  std::swap((*list)[static_cast<size_t>(best)], (*list)[static_cast<size_t>(*active) - 1]);
  // The picked item stays in the list just behind the shortened active part, so the list ends up
  // reordered but complete.
  return (*list)[static_cast<size_t>(--*active)];
}
