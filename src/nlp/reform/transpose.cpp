// Transposes by counting (see count_transpose.h): entries keep the order in which the
// input is read.
#include "nlp/reform/transpose.h"

#include <cstring>

#include "kavor.h"
#include "nlp/reform/count_transpose.h"
#include "nlp/reform/sparse_pairs.h"

// Turns a compressed matrix on its side, for contiguous starts as well as for starts with lengths.
// Both transposes clear the output starts, leave early when there are no entries, and then hand
// lin_count_transpose two callbacks: one gives the entry range of an input line, the other stores
// an entry at its output slot. The caller owns the arrays, and the output starts need one element
// more than there are output lines.
int lin_sparse_transpose(int nOut, int nIn, const int *starts, const int *indices,
                         const double *values, int *outStarts, int *outIndices,
                         double *outValues) {
  if (!starts || !outStarts) return KXERR_ILLEGAL_NULL_POINTER;
  std::memset(outStarts, 0, sizeof(int) * (static_cast<size_t>(nOut) + 1));
  // Leaving before the second null check lets an empty matrix come without index and value arrays;
  // its output starts are already 0.
  if (starts[nIn] == 0) return 0;
  if (!indices || !values || !outIndices || !outValues) return KXERR_ILLEGAL_NULL_POINTER;
  // For example, starts {0, 2, 3} with indices {1, 0, 1} give outStarts {0, 1, 3} and outIndices
  // {0, 0, 1}.
  lin_count_transpose(
      nOut, nIn, [starts](int i) { return std::make_pair(starts[i], starts[i + 1]); }, indices,
      outStarts, [outIndices, outValues, values](int at, int i, int k) {
        outIndices[at] = i;
        outValues[at] = values[k];
      });
  return 0;
}

int lin_sparse_transpose_beglen(int m, int n, const int *colStart, const int *colLen,
                                const int *rowIdx, const double *values, int *rowStart,
                                int *colIdx, double *rowValues) {
  if (!colStart || !colLen || !rowStart) return KXERR_ILLEGAL_NULL_POINTER;
  long long total = 0;
  // The lengths are added up because, with gaps allowed, no single start tells whether entries
  // exist.
  for (int j = 0; j < n; ++j) total += colLen[j];
  std::memset(rowStart, 0, sizeof(int) * (static_cast<size_t>(m) + 1));
  if (total == 0) return 0;
  if (!rowIdx || !values || !colIdx || !rowValues) return KXERR_ILLEGAL_NULL_POINTER;
  lin_count_transpose(
      m, n, [colStart, colLen](int j) { return std::make_pair(colStart[j], colStart[j] + colLen[j]); },
      rowIdx, rowStart, [colIdx, rowValues, values](int at, int j, int k) {
        colIdx[at] = j;
        rowValues[at] = values[k];
      });
  return 0;
}

int lin_row_index_of_columns(int rows, int cols, const int *colStart, const int *colLen,
                             const int *rowIdx, int *rowStart, int *colOfEntry,
                             int *posOfEntry) {
  return lin_sparse_transpose_beglen_pos(rows, cols, colStart, colLen, rowIdx, rowStart,
                                         colOfEntry, posOfEntry);
}
