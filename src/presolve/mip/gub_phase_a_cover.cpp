// The greedy GUB cover of a set row g: each group is taken from the listed item that
// holds most of g's columns not yet absorbed (or, once an anchor row exists, from the
// items through the anchor's columns that lie in every group so far), with two tie
// rules; on the way binaries whose item holds g's columns with both polarities are
// fixed and rows that lie wholly in g are removed.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "presolve/mip/gub_phase_a.h"

namespace {

// The item taken as the next group.
struct Choice {
  int pos = -1;   // in the active part of the item list
  int hits = 0;   // the best hit count
};

// The row of listed entry e when it is a set row, else -1.
int set_item_row(const GubCover *C, int e) {
  const int y = C->A->stale ? e : C->A->itemRow[e];
  return y >= 0 && C->set_row(y) ? y : -1;
}

// Step 10: the item with the most hits below the cap (ties: the larger item).
Choice overlap_selection(GubCover *C) {
  const GubPhaseALists *A = C->A;
  Choice ch;
  int chosenSize = 0;
  for (int a = 0; a < C->active; ++a) {
    const int e = C->items[a];
    int size = 0;
    bool setItem = true;
    if (A->stale) {
      if (!C->set_row(e)) continue;
      size = gub_live_length(C->ctx, e);
    } else {
      const int y = gub_item_row(C, e);
      if (y < 0 || C->removed(y)) continue;
      setItem = A->itemRow[e] >= 0;
      // A set row that an earlier fixing left with a true literal (or none that may
      // be 1) is no clique any more, though its item is still listed.
      if (setItem && !C->set_row(y)) continue;
      size = setItem ? gub_live_length(C->ctx, y) : 2;
    }
    const int h = A->itemHits[e];
    const bool stop = C->prevHits >= 0 && C->prevHits <= h && C->K > 2;
    if (h > ch.hits && h < C->hitCap) {
      ch.pos = a, ch.hits = h, chosenSize = size;
      if (stop) break;
      C->ties = 0;
    } else if (h == ch.hits && h > 0) {
      if (size > chosenSize) {
        ch.pos = a, chosenSize = size;
        if (stop) break;
        C->ties = 0;
      } else if (setItem) {
        C->ties += 1;
      }
    }
  }
  return ch;
}

// Step 11: the set row through g's one unabsorbed column that best continues the layers
// (or lies most inside g); -1 none, -2 when g has that one column but no such row.
int preferred_row(GubCover *C) {
  MipPresolveCtx *ctx = C->ctx;
  const int *pos = C->A->colPos;
  int u = -1, count = 0;
  for (const MpreEntry &e : C->G)
    if (e.value != 0.0 && C->live_col(e.index) && pos[e.index] < 0) ++count, u = e.index;
  if (count != 1) return -1;
  const double gu = C->ag(u) * C->sg, g0 = C->G.empty() ? 0.0 : C->G[0].value * C->sg;
  int bestLayer = 0, bestInside = 0, byLayer = -1, byInside = -1;
  for (const MpreEntry &f : ctx->lp->colMatrix[static_cast<size_t>(u)]) {
    const int k = f.index;
    if (k == C->g || k == C->anchor || f.value == 0.0 || !C->set_row(k)) continue;
    const double sk = C->sigma(k);
    if (f.value * sk * gu <= 0) continue;
    int layer = 0, inside = 0;
    for (const MpreEntry &e : C->row(k)) {
      const int c = e.index, w = C->A->colWork[c];
      if (!C->live_col(c) || e.value == 0.0) continue;
      if (pos[c] == 0 && std::abs(w) == C->K && e.value * sk * w > 0) ++layer;
      if (pos[c] != 0 && e.value * sk * g0 < 0) ++inside;
    }
    if (layer > bestLayer) bestLayer = layer, byLayer = k;
    if (inside > bestInside) bestInside = inside, byInside = k;
  }
  if (byLayer >= 0) return byLayer;
  return byInside >= 0 ? byInside : -2;
}

// Step 12: an item through the anchor's columns that lie in every group; pos -1 with
// hits 0 asks for the restart check, pos -1 with hits above 0 ends the cover.
Choice anchor_selection(GubCover *C, int pref) {
  MipPresolveCtx *ctx = C->ctx;
  const GubPhaseALists *A = C->A;
  Choice ch;
  int item = -1;
  for (const MpreEntry &e : C->anchorRow) {
    const int c = e.index;
    if (std::abs(A->colWork[c]) != C->K) continue;
    if (!A->stale) {
      for (int t = A->colItemBegin[c]; t < A->colItemBegin[c + 1]; ++t) {
        const int i = A->colItems[t], y = A->itemRow[i];
        if (y < 0 || y == C->g || !C->set_row(y)) continue;
        if (y == pref) {
          item = i, ch.hits = A->itemHits[i];
          break;
        }
        if (A->itemHits[i] > ch.hits) item = i, ch.hits = A->itemHits[i];
      }
    } else if (pref < 0) {
      for (const MpreEntry &f : ctx->lp->colMatrix[static_cast<size_t>(c)])
        if (f.index != C->g && f.value != 0.0 && C->set_row(f.index) && A->itemHits[f.index] > ch.hits)
          item = f.index, ch.hits = A->itemHits[f.index];
    } else {
      item = pref, ch.hits = A->itemHits[pref];
      break;
    }
  }
  if (ch.hits == 0) return ch;
  C->ties = 0;
  for (int a = 0; a < C->active; ++a) {
    const int i = C->items[a];
    if (i == item) ch.pos = a;
    else if (A->itemHits[i] == ch.hits && (A->stale || A->itemRow[i] >= 0)) C->ties += 1;
  }
  return ch;
}

// Tie rule A (the second group): among the tied set rows, the one that holds every
// column of g left with g's literals and most of the first group row's other literals;
// those that hold all of g's rest and share a literal with the first group row are
// listed as candidates after groupRows[0].
void tie_rule_a(GubCover *C, Choice *ch) {
  int *pos = C->A->colPos;
  const int k0 = C->groupRows[0];
  const std::vector<MpreEntry> K0 = C->row(k0);
  const double s0 = C->sigma(k0);
  for (size_t t = 0; t < K0.size(); ++t)
    if (C->usable(K0[t]) && pos[K0[t].index] == 0) pos[K0[t].index] = 2 + static_cast<int>(t);
  const int need = C->live_g() - C->absorbedCount;
  int bestSame = 0, bestShared = 0, taken = -1;
  for (int a = ch->pos; a < C->active; ++a) {
    const int e = C->items[a];
    const int y = C->A->itemHits[e] == ch->hits ? set_item_row(C, e) : -1;
    if (y < 0) continue;
    const double sy = C->sigma(y);
    int same = 0, shared = 0;
    for (const MpreEntry &f : C->row(y)) {
      if (!C->usable(f)) continue;
      const int mk = pos[f.index];
      if (mk < 0) same += f.value * sy * C->ag(f.index) * C->sg > 0;
      else if (mk >= 2) shared += f.value * sy * K0[static_cast<size_t>(mk - 2)].value * s0 > 0;
    }
    bool listed = false;
    if (shared > 0 && same == need && C->candidates + 1 < C->ctx->m) {
      C->candidates += 1;
      C->groupRows[C->candidates] = y;
      listed = true;
    }
    if (same > bestSame || (same == bestSame && shared > bestShared)) {
      taken = a, bestSame = same, bestShared = shared;
      if (listed && C->candidates > 1) std::swap(C->groupRows[1], C->groupRows[C->candidates]);
    }
  }
  for (const MpreEntry &e : K0)
    if (pos[e.index] >= 2) pos[e.index] = 0;
  if (taken >= 0) ch->pos = taken;
}

// Tie rule B: among the tied set rows, one holding g's columns with both polarities
// gets its same-literal ones fixed; the row with most of g's literals (then most layer
// columns) is taken.  1, or 3.
int tie_rule_b(GubCover *C, Choice *ch) {
  const int *pos = C->A->colPos;
  int bestSame = 0, bestLayer = 0, taken = -1;
  for (int a = ch->pos; a < C->active; ++a) {
    const int e = C->items[a];
    const int y = C->A->itemHits[e] == ch->hits ? set_item_row(C, e) : -1;
    if (y < 0) continue;
    const double sy = C->sigma(y);
    const std::vector<MpreEntry> Y = C->row(y);
    std::vector<MpreEntry> sameCols;
    int opposite = 0, layer = 0;
    for (const MpreEntry &f : Y) {
      if (!C->usable(f)) continue;
      const int c = f.index, w = C->A->colWork[c];
      if (pos[c] < 0) {
        if (f.value * sy * C->ag(c) * C->sg > 0) sameCols.push_back(f);
        else ++opposite;
      } else if (std::abs(w) == C->K && f.value * sy * w > 0) {
        ++layer;
      }
    }
    int same = static_cast<int>(sameCols.size());
    if (same > 0 && opposite > 0) {
      for (const MpreEntry &f : sameCols) {
        if (C->fix_zero(f.index, f.value * sy) != 1) return MPRE_NO_MEMORY;
        --same;
      }
    }
    if (same > 0 && (same > bestSame || (same == bestSame && layer > bestLayer)))
      taken = a, bestSame = same, bestLayer = layer;
  }
  if (taken >= 0) ch->pos = taken;
  return 1;
}

// Step 14: group 1 undone and its item left out; false when no restart is possible.
bool restart(GubCover *C) {
  const GubPhaseALists *A = C->A;
  if (C->K != 1 || !C->absorbed || C->restarts >= 4) return false;
  for (int i = 0; i < C->nAbsorbed; ++i) {
    const int p = C->absorbed[i];
    const MpreEntry &e = C->G[static_cast<size_t>(p)];
    C->entryKind[p] = 0;
    A->colPos[e.index] = C->usable(e) ? -1 - p : 0;
  }
  for (const MpreEntry &e : C->anchorRow) {
    A->colWork[e.index] = 0;
    if (C->live_col(e.index) && A->colPos[e.index] < 0 && e.value != 0.0)
      gub_cover_move_hits(C, e.index, 1, C->anchor);
  }
  C->anchorRow.clear();
  C->anchor = -1;
  C->absorbedCount = C->nAbsorbed = C->lastGroupSize = 0;
  C->K = 0;
  C->restarts += 1;
  // The labels start again at 1: a best group of the undone cover no longer has its label.
  C->bestSize = 0, C->bestRow = -1, C->bestLabel = 0, C->bestItem = -1;
  return true;
}

// The entries of listed entry e as a clique (orientation in *sigma): a set row's entries,
// or for a class-6 item its unit binary and the row's key column (coefficient +-1).
std::vector<MpreEntry> item_entries(const GubCover *C, int e, double *sigma, int *rowCode) {
  const GubPhaseALists *A = C->A;
  const int code = A->stale ? e : A->itemRow[e];
  *rowCode = code;
  if (code >= 0) {
    *sigma = C->sigma(code);
    return C->row(code);
  }
  const int r = -1 - code;
  *sigma = C->ctx->lp->rowSense[static_cast<size_t>(r)] >= 0 ? 1.0 : -1.0;
  std::vector<MpreEntry> out;
  for (const MpreEntry &f : C->row(r)) {
    if (!C->live_col(f.index) || f.value == 0.0 || out.size() == 2) continue;
    if (std::abs(f.value) != 1.0) {
      out.push_back({f.index, f.value > 0 ? 1.0 : -1.0});
      continue;
    }
    const int *b = A->colItems + A->colItemBegin[f.index], *end = A->colItems + A->colItemBegin[f.index + 1];
    if (std::find(b, end, e) != end) out.push_back(f);
  }
  if (out.size() < 2) out.clear();
  return out;
}

// Steps 15 to 19 for the chosen item; 0 go on with the cover, or the phase's result.
int take_group(GubCover *C, const Choice &ch) {
  const GubPhaseALists *A = C->A;
  int *pos = A->colPos;
  const int e = C->items[ch.pos];
  C->prevHits = ch.hits;
  std::swap(C->items[ch.pos], C->items[C->active - 1]);
  C->active -= 1;
  C->K += 1;
  double si = 1.0;
  int code = 0;
  const std::vector<MpreEntry> entries = item_entries(C, e, &si, &code);
  const bool setItem = code >= 0 && C->set_row(code);
  int size = 0;
  bool mixed = false;
  if (!entries.empty()) {
    if (C->groupRows && C->K - 1 < C->ctx->m) C->groupRows[C->K - 1] = code;
    std::vector<MpreEntry> sameCols;
    int opposite = 0;
    for (const MpreEntry &f : entries) {
      if (std::abs(f.value) != 1.0 || !C->usable(f) || pos[f.index] >= 0) continue;
      if (f.value * si * C->ag(f.index) * C->sg > 0) sameCols.push_back(f);
      else ++opposite;
    }
    mixed = !sameCols.empty() && opposite > 0;
    if (mixed) {
      for (const MpreEntry &f : sameCols) {
        if (!A->listKeep) {
          if (C->fix_zero(f.index, f.value * si) != 1) return MPRE_NO_MEMORY;
          continue;
        }
        if (A->touchedCols && A->touchedCount && *A->touchedCount < C->ctx->n)
          A->touchedCols[(*A->touchedCount)++] = f.value * si < 0 ? f.index + 1 : -(f.index + 1);
        C->fixed = 1;
      }
      if (A->listKeep) {
        C->clear_layers();
        C->clear_g();
        C->clear_hits();
        return 1;
      }
    }
  }
  if (!mixed) {
    for (const MpreEntry &f : entries) {
      const int c = f.index, w = A->colWork[c];
      if (pos[c] < 0 && C->usable(f)) {
        if (f.value * si * C->ag(c) * C->sg < 0) continue;
        const int p = -1 - pos[c];
        if (C->absorbed) C->absorbed[C->nAbsorbed++] = p;
        C->absorbedCount += 1;
        pos[c] = C->K;
        size += 1;
        C->entryKind[p] = f.value * si < 0 ? -1 : 1;
        gub_cover_move_hits(C, c, -1, -1);
      } else if (C->anchor >= 0 && setItem && w != 0 && f.value != 0.0 && C->live_col(c) &&
                 std::abs(w) == C->K - 1 && f.value * si * w > 0) {
        A->colWork[c] = w > 0 ? w + 1 : w - 1;
      }
    }
    A->itemHits[e] = 0;
    if (C->K == 1 && C->groupRows && C->anchor < 0 && setItem) {
      C->anchor = code;
      C->anchorRow = entries;
      for (const MpreEntry &f : entries)
        if (C->usable(f) && pos[f.index] == 0) A->colWork[f.index] = f.value * si > 0 ? 1 : -1;
    }
  }
  if (size > C->bestSize) C->bestSize = size, C->bestRow = code, C->bestLabel = C->K, C->bestItem = e;
  C->lastGroupSize = size;
  if (size == 0 || size != static_cast<int>(entries.size()) || !setItem) return 0;
  const int y = code;
  if (!C->equality(y)) {
    // y lies in g with g's literals: g implies it.
    if (!A->stale) A->itemRow[e] = -1 - C->ctx->m - y;
    C->remove(y);
    C->clear_layers();
    C->clear_g();
    C->clear_hits();
    return 1;
  }
  C->eqGroups += 1;
  for (int p = 0; p < C->L; ++p)
    if (pos[C->G[static_cast<size_t>(p)].index] == C->K) C->entryKind[p] *= 2;
  return 0;
}

// The group selection: groups are taken until g's live columns are absorbed or no
// item qualifies.  0, or the result that ends the phase.
int cover_loop(GubCover *C) {
  const GubPhaseALists *A = C->A;
  for (;;) {
    if (C->live_g() <= C->absorbedCount) break;
    C->ties = 0;
    if (C->K < 2) C->candidates = 0;
    Choice ch;
    if (C->anchor >= 0 && !A->listKeep) {
      const int pref = C->anchorRow.empty() ? -1 : preferred_row(C);
      if (pref == -2) break;
      if (!C->anchorRow.empty()) ch = anchor_selection(C, pref);
      if (ch.hits == 0) {
        if (restart(C)) continue;
        break;
      }
      if (ch.pos < 0) break;
    } else {
      ch = overlap_selection(C);
    }
    if (ch.pos < 0 || ch.hits < 1) break;
    if (C->set_row(C->g)) {
      const bool rowsGiven = C->groupRows != nullptr;
      if (C->K == 1 && rowsGiven && C->groupRows[0] >= 0 && C->ties > 0 &&
          ch.hits >= C->L - C->absorbedCount) {
        tie_rule_a(C, &ch);
      } else if (rowsGiven && C->anchor >= 0 && C->ties > 0) {
        if (tie_rule_b(C, &ch) != 1) return MPRE_NO_MEMORY;
      }
    }
    const int s = take_group(C, ch);
    if (s != 0) return s;
  }
  return 0;
}

}  // namespace

int gub_greedy_cover(GubCover *C) {
  // The selection loop changes the model only through fix_zero and remove, which
  // empty the memo; the reductions after it do not use it.
  C->memoOn = true;
  const int s = cover_loop(C);
  C->memoOn = false;
  C->setRowMemo.clear();
  if (s != 0) return s;
  C->clear_layers();
  if (C->K == 0) {
    C->clear_hits();
    C->clear_g();
    return C->fixed;
  }
  return gub_cover_reductions(C);
}
