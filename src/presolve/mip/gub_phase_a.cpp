// The set-row overlap phase on one set row g: item hits, opposite-literal fixing, the
// complement scan and the greedy GUB cover of g, whose groups then go to the reductions
// of gub_cover_reductions.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "presolve/mip/gub_overlap.h"
#include "presolve/mip/gub_phase_a.h"

bool GubCover::set_row(int r) const {
  // The class alone is not enough: a fixing can leave a row of class 3 or 15 with a
  // literal that is 1, and the rules read such a row as a set row.
  if (r < 0 || r >= ctx->m) return false;
  if (!memoOn || ctx->lp->rowMatrix[static_cast<size_t>(r)].size() <= 16) return gub_set_row_orientation(ctx, r) != 0;
  const auto it = setRowMemo.find(r);
  if (it != setRowMemo.end()) return it->second;
  const bool v = gub_set_row_orientation(ctx, r) != 0;
  setRowMemo.emplace(r, v);
  return v;
}

double GubCover::ag(int c) const {
  const int mk = A->colPos[c];
  if (mk >= 0 || -mk - 1 >= L) return 0.0;
  return G[static_cast<size_t>(-mk - 1)].value;
}

int GubCover::fix_zero(int c, double as) {
  if (!setRowMemo.empty()) setRowMemo.clear();
  if (gub_set_literal(ctx, counts, c, as, 0) != 1) return MPRE_NO_MEMORY;
  A->colPos[c] = 0;
  // The closing pass lists literals only (the step applies them and passes over the
  // columns already fixed); elsewhere the list holds columns.
  if (A->touchedCols && A->touchedCount && *A->touchedCount < ctx->n)
    A->touchedCols[(*A->touchedCount)++] = A->listKeep ? (as < 0 ? c + 1 : -(c + 1)) : c;
  fixed = 1;
  return 1;
}

void GubCover::clear_g() {
  for (int c : gCols) A->colPos[c] = 0;
  for (const MpreEntry &e : row(g)) A->colPos[e.index] = 0;
}

void GubCover::clear_hits() {
  for (int i = 0; i < nItems; ++i) A->itemHits[items[i]] = 0;
}

void GubCover::clear_layers() {
  for (const MpreEntry &e : anchorRow) A->colWork[e.index] = 0;
}

void GubCover::remove(int r) {
  if (!setRowMemo.empty()) setRowMemo.clear();
  pre_remove_row(ctx, r, counts);
}

void GubCover::append_g_cols() {
  for (const MpreEntry &e : row(g)) gCols.push_back(e.index);
}

bool gub_hit_row_class(const MipPresolveCtx *ctx, int y) {
  const int cls = ctx->lp->rowClass[static_cast<size_t>(y)];
  return cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP || cls == ROWCLASS_BIN_VUB ||
         cls == ROWCLASS_BIN_VUB_COMP;
}

int gub_item_row(const GubCover *C, int i) {
  const int code = C->A->itemRow[i];
  if (code >= 0) return code;
  return code >= -C->ctx->m ? -1 - code : -1;
}

void gub_cover_move_hits(GubCover *C, int c, int delta, int skip) {
  const GubPhaseALists *A = C->A;
  if (A->stale) {
    for (const MpreEntry &e : C->ctx->lp->colMatrix[static_cast<size_t>(c)])
      if (e.index != C->g && e.index != skip && e.value != 0.0 && C->set_row(e.index)) A->itemHits[e.index] += delta;
    return;
  }
  for (int t = A->colItemBegin[c]; t < A->colItemBegin[c + 1]; ++t) {
    const int i = A->colItems[t], y = gub_item_row(C, i);
    if (y < 0 || y == C->g || y == skip || C->removed(y) || !gub_hit_row_class(C->ctx, y)) continue;
    A->itemHits[i] += delta;
  }
}

namespace {

bool has_items(const GubCover *C, int c) {
  return C->A->stale || C->A->colItemBegin[c + 1] > C->A->colItemBegin[c];
}

// Steps 3 to 5: g's marks, the item hits with the item list, the scratch carved.  false
// when the scratch cannot hold them (nothing is left set).
bool setup(GubCover *C) {
  MipPresolveCtx *ctx = C->ctx;
  const GubPhaseALists *A = C->A;
  C->G = C->row(C->g);
  C->L = static_cast<int>(C->G.size());
  if (C->L > A->intWorkCap) return false;
  C->entryKind = A->intWork;
  for (int p = 0; p < C->L; ++p) {
    C->entryKind[p] = 0;
    const MpreEntry &e = C->G[static_cast<size_t>(p)];
    C->gCols.push_back(e.index);
    if (C->live_col(e.index) && e.value != 0.0) A->colPos[e.index] = -1 - p;
  }
  int *list = A->itemBuf ? A->itemBuf : A->intWork + C->L;
  const int cap = A->itemBuf ? A->itemBufCap : A->intWorkCap - C->L;
  int n = 0;
  bool full = false;
  auto hit = [&](int i, int y) {
    if (A->itemHits[i] == 0) {
      if (n >= cap) return full = true, void();
      list[n++] = i;
    }
    A->itemHits[i] += 1;
    if (A->rowWork[y] == 0 && (A->stale || A->itemRow[i] >= 0) && C->set_row(y)) A->rowWork[y] = i + 1;
  };
  for (const MpreEntry &e : C->G) {
    if (!C->usable(e) || full) continue;
    if (A->stale) {
      for (const MpreEntry &f : ctx->lp->colMatrix[static_cast<size_t>(e.index)])
        if (f.index != C->g && f.value != 0.0 && C->set_row(f.index) && !full) hit(f.index, f.index);
      continue;
    }
    for (int t = A->colItemBegin[e.index]; t < A->colItemBegin[e.index + 1] && !full; ++t) {
      const int i = A->colItems[t], y = gub_item_row(C, i);
      if (y >= 0 && y != C->g && !C->removed(y) && gub_hit_row_class(ctx, y)) hit(i, y);
    }
  }
  C->items = list;
  C->nItems = C->active = n;
  if (full) {
    // The list cannot take every item: nothing is done.
    for (int i = 0; i < n; ++i) {
      const int y = A->stale ? list[i] : gub_item_row(C, list[i]);
      if (y >= 0) A->rowWork[y] = 0;
    }
    C->clear_hits();
    C->clear_g();
    return false;
  }
  int pos = C->L + (A->itemBuf ? 0 : n);
  if (A->intWorkCap - pos > C->L) {
    C->absorbed = A->intWork + pos;
    pos += C->L;
  }
  C->scratch = A->intWork + pos;
  C->scratchCap = A->intWorkCap - pos;
  return true;
}

void clear_row_work(GubCover *C) {
  for (int i = 0; i < C->nItems; ++i) {
    const int y = C->A->stale ? C->items[i] : C->A->itemRow[C->items[i]];
    if (y >= 0 && y < C->ctx->m) C->A->rowWork[y] = 0;
  }
}

// Column j of g opposite in set row k, which holds at least two of g's columns: a second
// opposite column decides both rows (l_j + l_c = 1 and every other literal 0), a column
// held alike is fixed.  0 go on, or the phase's result.
int opposite_row(GubCover *C, int j, int k) {
  MipPresolveCtx *ctx = C->ctx;
  const int *pos = C->A->colPos;
  const double sk = C->sigma(k);
  const std::vector<MpreEntry> K = C->row(k);
  // With a third column held opposite the two rows admit no point at all; deciding them
  // as a pair would hide that, so they are left for the scans that prove it.
  int opposite = 0;
  for (const MpreEntry &f : K)
    if (C->live_col(f.index) && f.value != 0.0 && pos[f.index] < 0) opposite += f.value * sk * C->ag(f.index) * C->sg < 0;
  for (const MpreEntry &f : K) {
    const int c = f.index;
    if (c == j || !C->live_col(c) || f.value == 0.0 || pos[c] >= 0) continue;
    const double gc = C->ag(c) * C->sg;
    if (f.value * sk * gc > 0) {
      if (C->usable(f) && C->fix_zero(c, f.value * sk) != 1) return MPRE_NO_MEMORY;
      continue;
    }
    if (opposite > 2) continue;
    // Every other literal of k and g must be able to be 0 before either row is touched.
    auto stuck = [&](const std::vector<MpreEntry> &r, double s) {
      for (const MpreEntry &e : r)
        if (e.index != j && e.index != c && e.value != 0.0 && C->live_col(e.index) && !C->usable(e) &&
            ((e.value * s > 0) == (ctx->lb[e.index] == 1.0)))
          return true;
      return false;
    };
    const std::vector<MpreEntry> Gnow = C->row(C->g);
    if (stuck(K, sk) || stuck(Gnow, C->sg)) return 0;
    for (const MpreEntry &e : K)
      if (e.index != j && e.index != c && C->usable(e) && C->fix_zero(e.index, e.value * sk) != 1)
        return MPRE_NO_MEMORY;
    for (const MpreEntry &e : Gnow)
      if (e.index != j && e.index != c && C->usable(e) && C->fix_zero(e.index, e.value * C->sg) != 1)
        return MPRE_NO_MEMORY;
    gub_overlap_make_equality(ctx, C->g);
    C->remove(k);
    clear_row_work(C);
    C->clear_g();
    C->clear_hits();
    return 1;
  }
  return 0;
}

// Step 6; 0 go on, or the phase's result.
int opposite_fixing(GubCover *C) {
  MipPresolveCtx *ctx = C->ctx;
  const GubPhaseALists *A = C->A;
  for (const MpreEntry &e : C->G) {
    const int j = e.index;
    if (!C->usable(e) || !has_items(C, j) || A->colPos[j] >= 0) continue;
    const double gj = e.value * C->sg;
    const std::vector<MpreEntry> col = ctx->lp->colMatrix[static_cast<size_t>(j)];
    for (const MpreEntry &f : col) {
      const int k = f.index;
      if (k == C->g || f.value == 0.0 || !C->set_row(k) || A->rowWork[k] == 0) continue;
      if (A->itemHits[A->rowWork[k] - 1] <= 1 || f.value * C->sigma(k) * gj >= 0) continue;
      if (!C->live_col(j)) break;
      A->rowWork[k] = 0;
      const int s = opposite_row(C, j, k);
      if (s != 0) return s;
    }
  }
  return 0;
}

// g's marks -(p + 1) over its row as it stands now.
void remark(GubCover *C) {
  const auto &r = C->row(C->g);
  for (size_t p = 0; p < r.size(); ++p)
    if (r[p].value != 0.0 && C->live_col(r[p].index)) C->A->colPos[r[p].index] = -static_cast<int>(p + 1);
}

// Step 7; 0 go on with the cover, or the phase's result.
int complement_scan(GubCover *C) {
  const GubPhaseALists *A = C->A;
  remark(C);
  GubScanLists S;
  S.itemCount = C->nItems;
  S.items = C->items;
  S.itemRow = A->itemRow;
  S.itemHits = A->itemHits;
  S.rowWork = A->rowWork;
  S.rowItem = A->rowItem;
  S.stale = A->stale;
  S.listKeep = A->listKeep;
  S.touchedCols = A->touchedCols;
  S.touchedCount = A->touchedCount;
  S.lits = C->scratch;
  S.litCap = C->scratchCap;
  S.recs = A->recs;
  S.recCap = A->recCap;
  S.rows = C->groupRows;
  S.rowCap = C->groupRows ? A->groupRowCap : 0;
  S.hitCap = &C->hitCap;
  S.repeat = A->repeat;
  const int s = gub_complement_row_scan(C->ctx, C->counts, C->g, &S, A->colPos);
  clear_row_work(C);
  if (s == 0) return 0;
  if (s < 0 || s > 2) return s;
  C->clear_g();
  // The overlap reductions may extend g and then remove it, leaving the marks of the
  // added columns, which no row lists any more.
  if (C->removed(C->g)) std::fill(A->colPos, A->colPos + C->ctx->n, 0);
  C->clear_hits();
  return 1;
}

}  // namespace

int gub_row_overlap_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int g, const GubPhaseALists *A) {
  if (A->repeat) *A->repeat = 0;
  if (!A->listKeep && A->touchedCount) *A->touchedCount = 0;
  GubCover C;
  C.ctx = ctx;
  C.counts = counts;
  C.A = A;
  C.g = g;
  if (!C.set_row(g)) return 0;
  try {
    C.sg = C.sigma(g);
    C.hitCap = ctx->n + 1;
    C.groupRows = A->touchedCols ? A->touchedCols + ctx->n : nullptr;
    if (!setup(&C)) return 0;
    int s = opposite_fixing(&C);
    if (s != 0) return s;
    s = complement_scan(&C);
    if (s != 0) return s;
    // The cover works on g as it stands now; positions refer to this copy.
    for (int p = 0; p < C.L; ++p) C.entryKind[p] = 0;
    for (const MpreEntry &e : C.G) A->colPos[e.index] = 0;
    C.G = C.row(g);
    C.L = static_cast<int>(C.G.size());
    remark(&C);
    return gub_greedy_cover(&C);
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
