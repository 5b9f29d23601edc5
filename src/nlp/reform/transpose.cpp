// Transposes by counting: count the entries of each output row in starts[r + 1], turn
// the counts into offsets, place each entry at its row's offset and advance it, then
// shift the starts back one place.  Entries keep the order in which the input is read.
#include "nlp/reform/transpose.h"

#include <cstring>

#include "kavor.h"
#include "nlp/reform/sparse_pairs.h"

namespace {

void close_starts(int *starts, int n) {
  for (int r = n; r > 0; --r) starts[r] = starts[r - 1];
  starts[0] = 0;
}

}  // namespace

int lin_sparse_transpose(int nOut, int nIn, const int *starts, const int *indices,
                         const double *values, int *outStarts, int *outIndices,
                         double *outValues) {
  if (!starts || !outStarts) return KXERR_ILLEGAL_NULL_POINTER;
  std::memset(outStarts, 0, sizeof(int) * (static_cast<size_t>(nOut) + 1));
  if (starts[nIn] == 0) return 0;
  if (!indices || !values || !outIndices || !outValues) return KXERR_ILLEGAL_NULL_POINTER;
  for (int i = 0; i < nIn; ++i)
    for (int k = starts[i]; k < starts[i + 1]; ++k) ++outStarts[indices[k] + 1];
  for (int r = 0; r < nOut; ++r) outStarts[r + 1] += outStarts[r];
  for (int i = 0; i < nIn; ++i)
    for (int k = starts[i]; k < starts[i + 1]; ++k) {
      const int at = outStarts[indices[k]]++;
      outIndices[at] = i;
      outValues[at] = values[k];
    }
  close_starts(outStarts, nOut);
  return 0;
}

int lin_sparse_transpose_beglen(int m, int n, const int *colStart, const int *colLen,
                                const int *rowIdx, const double *values, int *rowStart,
                                int *colIdx, double *rowValues) {
  if (!colStart || !colLen || !rowStart) return KXERR_ILLEGAL_NULL_POINTER;
  long long total = 0;
  for (int j = 0; j < n; ++j) total += colLen[j];
  std::memset(rowStart, 0, sizeof(int) * (static_cast<size_t>(m) + 1));
  if (total == 0) return 0;
  if (!rowIdx || !values || !colIdx || !rowValues) return KXERR_ILLEGAL_NULL_POINTER;
  for (int j = 0; j < n; ++j)
    for (int k = colStart[j]; k < colStart[j] + colLen[j]; ++k) ++rowStart[rowIdx[k] + 1];
  for (int r = 0; r < m; ++r) rowStart[r + 1] += rowStart[r];
  for (int j = 0; j < n; ++j)
    for (int k = colStart[j]; k < colStart[j] + colLen[j]; ++k) {
      const int at = rowStart[rowIdx[k]]++;
      colIdx[at] = j;
      rowValues[at] = values[k];
    }
  close_starts(rowStart, m);
  return 0;
}

int lin_row_index_of_columns(int rows, int cols, const int *colStart, const int *colLen,
                             const int *rowIdx, int *rowStart, int *colOfEntry,
                             int *posOfEntry) {
  return lin_sparse_transpose_beglen_pos(rows, cols, colStart, colLen, rowIdx, rowStart,
                                         colOfEntry, posOfEntry);
}
