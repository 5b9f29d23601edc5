// Cut-row bookkeeping of the convex model: the cut rows (from its first cut row on)
// that are slack at its last solution are deleted and the cut table renumbered, and the
// table entries whose rows are present are listed in the box being branched, so that
// loading the box again brings exactly those cuts back.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/box_pool.h"
#include "global/relax/tgc.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

int tgc_delete_slack_rows(KXmodel C, KXmodel A) {
  if (!C) return KXERR_ILLEGAL_NULL_POINTER;
  const int base = C->relax_row_base, m = C->nCons;
  std::vector<int> del;
  try {
    del.reserve(static_cast<size_t>(std::max(m - base, 0)));
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  const LpNlpSolution *s = C->pSolution;
  if (!s || !s->padY || !s->padS || s->nConsHeld != m || base <= 0 || base >= m) return 0;
  double opttol = 1e-7;
  (void)KXgetModelDouParameter(C, KX_DPARAM_SOLVER_OPTTOL, &opttol);
  // Rows added since the last solve have no solved dual or slack: they are kept.
  const int solved = std::min(C->relax_rows_solved, m);
  for (int i = base; i < solved; ++i)
    if (std::fabs(s->padY[i]) < opttol && s->padS[i] < -opttol) del.push_back(i);
  if (del.empty()) return 0;
  if (int rc = KXdeleteConstraints(C, static_cast<int>(del.size()), del.data())) return rc;
  C->relax_rows_solved = 0;
  TangentCutTable *t = tgc_table_of(A);
  if (!t) return 0;
  for (int e = 0; e < t->count; ++e) {
    const int r = t->row[e];
    if (r <= 0) continue;
    // Deleted rows below r (the list is ascending).
    const auto at = std::lower_bound(del.begin(), del.end(), r);
    if (at != del.end() && *at == r) t->row[e] = -1;
    else t->row[e] = r - static_cast<int>(at - del.begin());
  }
  return 0;
}

int rlx2_drop_slack_cuts(KXmodel C, KXmodel A) {
  try {
    return tgc_delete_slack_rows(C, A);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int rlx2_list_cut_rows(KXmodel A, GopBox *box) {
  const TangentCutTable *t = tgc_table_of(A);
  if (!t || !box || box->capacity < 1) return 0;
  int n = 0;
  for (int e = 0; e < t->count; ++e) {
    if (t->row[e] < 0) continue;
    if (n >= box->list_cap) {
      int cap = std::max(box->list_cap, 1);
      while (cap <= n) cap *= 2;
      const int old = box->list_cap;
      if (mem_realloc_ints(&box->list, static_cast<size_t>(cap) * box->capacity, MEM_HERE))
        return KXERR_NOT_ENOUGH_MEMORY;
      // The lists of later entries move to the wider stride, the last one first.
      for (int r = box->capacity - 1; r >= 1; --r)
        for (int k = std::min(box->list_len[r], old) - 1; k >= 0; --k)
          box->list[static_cast<size_t>(r) * cap + k] = box->list[static_cast<size_t>(r) * old + k];
      box->list_cap = cap;
    }
    box->list[n++] = e;
  }
  box->list_len[0] = n;
  return 0;
}
