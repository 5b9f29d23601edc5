// KXLtf: rows and columns ordered so that the permuted constraint matrix comes as
// close to lower-triangular form as a greedy choice gets it.  Step by step the row
// that brings in the fewest columns not yet ordered is taken, and those columns are
// ordered right after it.  Only the sparsity pattern counts; the model is not changed.
//
// The rows not yet ordered form a doubly linked list in ascending count (columns not
// yet ordered); the records of one count are a contiguous bucket whose first record
// the bucket heads hold, so that a row whose count drops by one moves in constant
// time, or by a scan of its new bucket ordered by weight (the entry counts of those
// columns).
#include <algorithm>
#include <new>
#include <vector>

#include "kavor.h"
#include "runtime/guard.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

constexpr double kPatternTol = 1e-11;

struct Matrices {
  LMatrix *cols = nullptr;
  LMatrix *rows = nullptr;
  ~Matrices() {
    util_lmat_free(&cols);
    util_lmat_free(&rows);
  }
};

// The candidate list of the rows not yet ordered.
struct RowList {
  std::vector<int> count, weight, row, next, prev, head;
  std::vector<char> listed;
  int top = -1;

  void unlink(int p) {
    if (prev[p] >= 0) next[prev[p]] = next[p];
    else top = next[p];
    if (next[p] >= 0) prev[next[p]] = prev[p];
    next[p] = prev[p] = -1;
  }
  void insert_before(int p, int q) {  // p goes in front of q
    prev[p] = prev[q];
    next[p] = q;
    if (prev[q] >= 0) next[prev[q]] = p;
    else top = p;
    prev[q] = p;
  }
  void insert_after(int p, int q) {  // p goes behind q
    next[p] = next[q];
    prev[p] = q;
    if (next[q] >= 0) prev[next[q]] = p;
    next[q] = p;
  }
  // The head of bucket c after record p, its head, leaves it.
  void pass_head(int p, int c) {
    const int q = next[p];
    head[c] = (q >= 0 && count[q] == c) ? q : -1;
  }

  // Record p has dropped from count c to c-1 (its weight already reduced).
  void move_down(int p, int c) {
    const int below = c - 1;
    if (head[below] < 0) {
      if (head[c] != p) {
        const int h = head[c];
        unlink(p);
        insert_before(p, h);
      } else {
        pass_head(p, c);
      }
      head[below] = p;
      return;
    }
    if (head[c] == p) pass_head(p, c);
    unlink(p);
    // The last record of bucket c-1, then toward its first.
    int last = head[below];
    while (next[last] >= 0 && count[next[last]] == below) last = next[last];
    for (int q = last;; q = prev[q]) {
      if (weight[q] >= weight[p]) {
        insert_after(p, q);
        return;
      }
      if (q == head[below]) break;
    }
    insert_before(p, head[below]);
    head[below] = p;
  }
};

int order(KXmodel model, int *colOrder, int *rowOrder, int *colPos, int *rowPos) {
  int n = 0, m = 0, nnz = 0;
  int rc = KXgetDimensions(model, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  if ((n > 0 && (!colOrder || !colPos)) || (m > 0 && (!rowOrder || !rowPos)))
    return KXERR_ILLEGAL_NULL_POINTER;
  int notEq = 0;
  for (int i = 0; i < m; ++i) {
    char t = 'N';
    if (KXgetLPConstraintDatai(model, i, &t, nullptr, nullptr, nullptr, nullptr) == 0 && t != 'E')
      ++notEq;
  }
  // Spare room as the other users of the pattern expect it; it does not change the
  // order.
  const int extraCols = notEq + std::min(m / 5, 200);
  const int extraNonz = nnz / (m + 1) <= 500 ? std::max(m, 1000) + nnz / 2 + n
                                             : std::max(m, 1000) + n / 10 + nnz / 100;
  Matrices mat;
  int dropped = 0;
  mat.cols = util_lmat_from_model(model, extraCols, kPatternTol, extraNonz, 1, 1, &dropped);
  if (!mat.cols) return KXERR_NOT_ENOUGH_MEMORY;
  const int cap = mat.cols->nzCapacity;
  mat.rows = util_lmat_create(m, m + std::max(m / 10, 100), cap);
  if (!mat.rows) return KXERR_NOT_ENOUGH_MEMORY;
  if (util_lmat_transpose(mat.cols, mat.rows) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  mat.cols->count = n;
  if (util_lmat_transpose(mat.rows, mat.cols) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  const LMatrix &C = *mat.cols, &R = *mat.rows;
  auto colLen = [&](int j) { return C.begin[j + 1] - C.begin[j]; };

  // One record per row, sorted by count ascending, then weight descending.
  std::vector<int> rowCount(static_cast<size_t>(m)), rowWeight(static_cast<size_t>(m));
  int maxCount = 0;
  for (int i = 0; i < m; ++i) {
    rowCount[i] = R.begin[i + 1] - R.begin[i];
    int w = 0;
    for (int p = R.begin[i]; p < R.begin[i + 1]; ++p) w += colLen(R.index[p]);
    rowWeight[i] = w;
    maxCount = std::max(maxCount, rowCount[i]);
  }
  std::vector<int> sorted(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) sorted[i] = i;
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
    if (rowCount[a] != rowCount[b]) return rowCount[a] < rowCount[b];
    return rowWeight[a] > rowWeight[b];
  });
  RowList L;
  L.count.resize(m);
  L.weight.resize(m);
  L.row.resize(m);
  L.next.assign(m, -1);
  L.prev.assign(m, -1);
  L.listed.assign(m, 1);
  L.head.assign(static_cast<size_t>(maxCount) + 1, -1);
  std::vector<int> where(static_cast<size_t>(m));
  for (int p = 0; p < m; ++p) {
    const int i = sorted[p];
    L.count[p] = rowCount[i];
    L.weight[p] = rowWeight[i];
    L.row[p] = i;
    L.prev[p] = p - 1;
    L.next[p] = p + 1 < m ? p + 1 : -1;
    where[i] = p;
    if (L.head[L.count[p]] < 0) L.head[L.count[p]] = p;
  }
  L.top = m > 0 ? 0 : -1;

  for (int j = 0; j < n; ++j) colPos[j] = -1;
  for (int i = 0; i < m; ++i) rowPos[i] = -1;
  int nextCol = 0;
  for (int k = 0; k < m; ++k) {
    const int p = L.top;
    const int r = L.row[p];
    rowOrder[k] = r;
    rowPos[r] = k;
    if (L.head[L.count[p]] == p) L.pass_head(p, L.count[p]);
    L.unlink(p);
    L.listed[p] = 0;
    for (int e = R.begin[r]; e < R.begin[r + 1]; ++e) {
      const int j = R.index[e];
      if (colPos[j] != -1) continue;
      colOrder[nextCol] = j;
      colPos[j] = nextCol++;
      for (int f = C.begin[j]; f < C.begin[j + 1]; ++f) {
        const int q = where[C.index[f]];
        const int c = L.count[q];
        L.weight[q] -= colLen(j);
        L.count[q] = c - 1;
        if (L.listed[q]) L.move_down(q, c);
      }
    }
  }
  // Columns that no row reaches come last, in ascending order, with position -1.
  for (int j = 0; j < n; ++j)
    if (colPos[j] == -1) colOrder[nextCol++] = j;
  return 0;
}

}  // namespace

KXAPI int KXLtf(KXmodel pModel, int *paiColOrder, int *paiRowOrder, int *paiColPos,
                int *paiRowPos) {
  return run_guarded([&] { return order(pModel, paiColOrder, paiRowOrder, paiColPos, paiRowPos); });
}
