// Working matrices of presolve: compaction of the column-wise matrix and the row-wise
// copy built from it.
#include "presolve/presolve_ctx.h"
#include "runtime/dupvec.h"

namespace {

// The row-wise copy from the column-wise matrix, with len[i] the number of entries
// that row i receives: each row sized first, then filled in column order.
void fill_rows(BbLpData *w, const std::vector<int> &len) {
  const int m = w->nRows;
  std::vector<BbEntry *> at(m);
  for (int i = 0; i < m; ++i) {
    std::vector<BbEntry> &r = w->rowMatrix[i];
    const size_t n = static_cast<size_t>(len[i]);
    if (r.capacity() < n) {
      r.clear();
      r.reserve(n);
    }
    r.resize(n);
    at[i] = r.data();
  }
  for (int j = 0; j < w->nCols; ++j)
    for (const BbEntry &e : w->colMatrix[j]) *at[e.index]++ = BbEntry{j, e.value};
}

// Drops entries of removed rows and columns and zero coefficients from the columns and
// sets each live column's count; with len, counts each row's remaining entries into it.
template <bool CountRows>
void compact_columns(LpPresolveCtx *ctx, std::vector<int> *len) {
  BbLpData *w = ctx->work;
  for (int j = 0; j < w->nCols; ++j) {
    auto &c = w->colMatrix[j];
    if (ctx->colCount[j] < 0) {
      c.clear();
      continue;
    }
    size_t t = 0;
    for (const BbEntry &e : c)
      if (e.value != 0.0 && pre_row_live(ctx, e.index)) {
        c[t++] = e;
        if (CountRows) ++(*len)[e.index];
      }
    c.resize(t);
    ctx->colCount[j] = static_cast<int>(t);
  }
}

}  // namespace

void pre_rebuild_rows(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  std::vector<int> len(w->nRows, 0);
  for (int j = 0; j < w->nCols; ++j)
    for (const BbEntry &e : w->colMatrix[j]) ++len[e.index];
  fill_rows(w, len);
}

void pre_rebuild_cols(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  std::vector<int> len(w->nCols, 0);
  for (int i = 0; i < w->nRows; ++i)
    for (const BbEntry &e : w->rowMatrix[i]) ++len[e.index];
  for (int j = 0; j < w->nCols; ++j) {
    w->colMatrix[j].clear();
    w->colMatrix[j].reserve(len[j]);
  }
  for (int i = 0; i < w->nRows; ++i)
    for (const BbEntry &e : w->rowMatrix[i]) w->colMatrix[e.index].push_back({i, e.value});
}

void pre_compact_columns(LpPresolveCtx *ctx) { compact_columns<false>(ctx, nullptr); }

void pre_compact_matrices(LpPresolveCtx *ctx) {
  // The rows' lengths are counted while the columns are compacted.
  std::vector<int> len(ctx->work->nRows, 0);
  compact_columns<true>(ctx, &len);
  fill_rows(ctx->work, len);
}

int pre_row_live_entries(const LpPresolveCtx *ctx, int i) {
  int n = 0;
  for (const BbEntry &e : ctx->work->rowMatrix[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) ++n;
  return n;
}

bool pre_find_parallel(const std::vector<int> &begin, const std::vector<int> &index,
                       const std::vector<double> &value, int dim, std::vector<int> *link) {
  const int count = static_cast<int>(begin.size()) - 1;
  if (index.empty()) return false;
  std::vector<int> work(2 * static_cast<size_t>(dim) + 5 * static_cast<size_t>(count) + 1);
  link->assign(count, 0);
  const DupVectorView view{count, begin.data(), nullptr, index.data(), value.data()};
  return dup_find_duplicates(&view, dim, work.data(), link->data(), nullptr, 1, 1e-9) > 1;
}
