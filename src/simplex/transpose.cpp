// The row-wise copy of the constraint matrix (logical columns included) and its
// cross-links with the column-wise records.
//
// Both orientations are flat: record r has count[r] entries from start[r] in its pool
// (index, cross-link, value).  The cross-link of an entry is its offset inside the
// record of the other orientation: for a column entry, its position within the row's
// record; for a row entry, its position within the column's record.
#include <cstdlib>
#include <cstring>

#include "simplex/simplex.h"
#include "simplex/spx_alloc.h"

int spx_transpose(int nSrc, int nDst, const int *srcStart, const int *srcCount,
                  const int *srcIndex, const double *srcValue, const int *order,
                  int *dstStart, int *dstCount, int **dstIndex, int **dstCross,
                  double **dstValue, int *poolUsed, int *poolCap) {
  for (int d = 0; d < nDst; ++d) dstCount[d] = 0;
  long long total = 0;
  for (int s = 0; s < nSrc; ++s) {
    const int beg = srcStart[s], end = beg + srcCount[s];
    for (int q = beg; q < end; ++q) ++dstCount[srcIndex[q]];
    total += srcCount[s];
  }
  if (total > *poolCap - *poolUsed) {
    std::free(*dstIndex);
    std::free(*dstValue);
    if (dstCross) std::free(*dstCross);
    *dstIndex = nullptr;
    *dstValue = nullptr;
    if (dstCross) *dstCross = nullptr;
    const long long cap = 45LL * nDst + 2 * total;
    *poolCap = 0;
    *poolUsed = 0;
    if (cap >= (1LL << 31) || !spx_alloc(dstIndex, cap) || !spx_alloc(dstValue, cap) ||
        (dstCross && !spx_alloc(dstCross, cap))) {
      std::free(*dstIndex);
      std::free(*dstValue);
      *dstIndex = nullptr;
      *dstValue = nullptr;
      if (dstCross) {
        std::free(*dstCross);
        *dstCross = nullptr;
      }
      return 2;
    }
    *poolCap = static_cast<int>(cap);
    return 1;
  }
  int at = *poolUsed;
  for (int d = 0; d < nDst; ++d) {
    dstStart[d] = at;
    at += dstCount[d];
    dstCount[d] = 0;
  }
  *poolUsed = at;
  int *di = *dstIndex;
  double *dv = *dstValue;
  int *dc = dstCross ? *dstCross : nullptr;
  for (int k = 0; k < nSrc; ++k) {
    const int s = order ? order[k] : k;
    const int beg = srcStart[s], cnt = srcCount[s];
    for (int q = 0; q < cnt; ++q) {
      const int d = srcIndex[beg + q];
      const int p = dstStart[d] + dstCount[d]++;
      di[p] = s;
      dv[p] = srcValue[beg + q];
      if (dc) dc[p] = q;
    }
  }
  return 0;
}

namespace {

// Columns into rows; the pool of the row copy is reused from its start.
int columns_to_rows(SimplexWork *w) {
  const int nm = w->n + w->m;
  for (;;) {
    w->nRowPoolUsed = 0;
    const int r = spx_transpose(nm, w->m, w->paiColStart, w->panColCount, w->paiColIndex,
                                w->padColValue, nullptr, w->paiRowStart, w->panRowCount,
                                &w->paiRowIndex, &w->paiRowCross, &w->padRowValue,
                                &w->nRowPoolUsed, &w->nRowPoolCap);
    if (r != 1) return r;
  }
}

// Rows into columns, in place of the column records (same layout: structural
// columns first, the logical of row i at nNonzStruct + i).
int rows_to_columns(SimplexWork *w) {
  const int nm = w->n + w->m;
  int used = 0;
  int cap = w->nColPoolCap;
  int *index = nullptr, *cross = nullptr;
  double *value = nullptr;
  if (!spx_alloc(&index, cap) || !spx_alloc(&cross, cap) || !spx_alloc(&value, cap)) {
    std::free(index);
    std::free(cross);
    std::free(value);
    return 2;
  }
  const int r = spx_transpose(w->m, nm, w->paiRowStart, w->panRowCount, w->paiRowIndex,
                              w->padRowValue, nullptr, w->paiColStart, w->panColCount, &index,
                              &cross, &value, &used, &cap);
  if (r != 0) {
    std::free(index);
    std::free(cross);
    std::free(value);
    return 2;
  }
  w->paiColStart[nm] = used;
  std::free(w->paiColIndex);
  std::free(w->padColValue);
  std::free(w->paiColCross);
  w->paiColIndex = index;
  w->padColValue = value;
  w->paiColCross = cross;
  w->nColPoolCap = cap;
  return 0;
}

}  // namespace

int spx_build_row_copy(SimplexWork *w) {
  const int m = w->m;
  if (!w->paiRowStart) {
    if (!spx_alloc(&w->paiRowStart, m + 1) || !spx_alloc(&w->panRowCount, m) ||
        !spx_alloc(&w->panRowActive, m))
      return 1;
    w->nRowPoolCap = w->nNonzAll + 1;
    w->nRowPoolUsed = 0;
    if (!spx_alloc(&w->paiRowIndex, w->nRowPoolCap) || !spx_alloc(&w->paiRowCross, w->nRowPoolCap) ||
        !spx_alloc(&w->padRowValue, w->nRowPoolCap))
      return 1;
    if (columns_to_rows(w) != 0) return 1;
  }
  if (!w->paiColCross) {
    // Columns come back ordered by row index, with links into the rows; the rows are
    // then rebuilt so that their links agree with the new column order.
    if (rows_to_columns(w) != 0) return 1;
    if (columns_to_rows(w) != 0) return 1;
  }
  for (int i = 0; i < m; ++i) w->panRowActive[i] = w->panRowCount[i];
  return 0;
}

void spx_partition_rows(SimplexWork *w) {
  const int m = w->m;
  const int *st = w->panStatus;
  auto active = [&](int j) {
    const int s = st[j];
    return s == SPX_ATLO || s == SPX_ATUP || s == SPX_FREE;
  };
  for (int i = 0; i < m; ++i) {
    const int beg = w->paiRowStart[i];
    int lo = 0, hi = w->panRowCount[i] - 1;
    while (lo <= hi) {
      if (active(w->paiRowIndex[beg + lo])) {
        ++lo;
        continue;
      }
      if (active(w->paiRowIndex[beg + hi])) {
        // Exchange the two entries and re-point their column-side links.
        const int a = beg + lo, b = beg + hi;
        const int ja = w->paiRowIndex[a], jb = w->paiRowIndex[b];
        const int ca = w->paiRowCross[a], cb = w->paiRowCross[b];
        const double va = w->padRowValue[a];
        w->paiRowIndex[a] = jb;
        w->paiRowCross[a] = cb;
        w->padRowValue[a] = w->padRowValue[b];
        w->paiRowIndex[b] = ja;
        w->paiRowCross[b] = ca;
        w->padRowValue[b] = va;
        if (w->paiColCross) {
          w->paiColCross[w->paiColStart[jb] + cb] = lo;
          w->paiColCross[w->paiColStart[ja] + ca] = hi;
        }
        ++lo;
      }
      --hi;
    }
    w->panRowActive[i] = lo;
  }
}
