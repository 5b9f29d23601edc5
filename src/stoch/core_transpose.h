// Transpose product of a core block and the print of a lower-triangular matrix.
#pragma once

#include "kavor.h"

struct StocStruct;

// A lower-triangular matrix: with maxnnz below 1 the values are dense, vector j at
// values[j * nvec .. j * nvec + nvec - 1].
struct LowerMatrix {
  int nvec;
  int maxnvec;
  int maxnnz;
  int *starts;
  int *rows;
  double *values;
};

// y[k] += v[i] * alpha * a for every entry (i, k, a) of block (t, tp); both vectors are
// indexed within their stages.
void sp_block_transpose_multiply(const StocStruct *st, const double *v, double alpha, int t, int tp, double *y);
// The matrix, line by line, through the log relay of the given model.
void sp_print_lower_matrix(KXmodel relay, const LowerMatrix *m, const char *title);
