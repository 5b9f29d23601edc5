// Transposes of compressed sparse matrices, and the row-wise index of a column-wise
// matrix given by starts and lengths.
#pragma once

// Rows of a compressed structure (nIn rows, nIn + 1 starts) become columns: output row
// = input index, output index = input row, in input order.  0 or 2010.
int lin_sparse_transpose(int nOut, int nIn, const int *starts, const int *indices,
                         const double *values, int *outStarts, int *outIndices,
                         double *outValues);
// The row-wise form (m rows) of a column-wise matrix (n columns, starts and lengths,
// gaps allowed); column indices ascend within each row.  0 or 2010.
int lin_sparse_transpose_beglen(int m, int n, const int *colStart, const int *colLen,
                                const int *rowIdx, const double *values, int *rowStart,
                                int *colIdx, double *rowValues);
// The row-wise index of a column-wise matrix: row starts (rows + 1), the column of each
// entry and, when wanted, its position in the column arrays; entries of a row in
// increasing column order.  0 or 2010.
int lin_row_index_of_columns(int rows, int cols, const int *colStart, const int *colLen,
                             const int *rowIdx, int *rowStart, int *colOfEntry,
                             int *posOfEntry);
