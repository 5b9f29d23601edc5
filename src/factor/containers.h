// Vector, matrix and factor containers of the sparse and dense symmetric factor code.
// The records are plain structures owned by whoever embeds them; every array they
// point to belongs to the record and comes from the allocation helpers.  All
// operations return 0 or an error code (KXERR_NOT_ENOUGH_MEMORY, KXERR_INTERNAL_ERROR
// for a negative size).
#pragma once

// A dense vector of count values.
struct DenseVec {
  int count;
  double *values;
};

// A pair of parallel arrays of capacity entries; how count and the arrays are used is
// the owner's business (the text readers keep values by position, the pattern in
// indices).
struct SparseVec {
  int capacity;
  int count;
  int *indices;
  double *values;
};

// A sparse matrix of the given order in coordinate form.
struct SparseMat {
  int capacity;
  int order;
  int count;
  int *rows;
  int *cols;
  double *values;
};

// Factor kinds besides a sparse factor (whose kind is its number of entries in use).
#define CHOL_DENSE_FULL (-1)    // n x n values, column-major
#define CHOL_DENSE_PACKED (-2)  // n(n+1)/2 values, packed triangle

// The factor of a symmetric matrix of order n.  A sparse factor holds P A P' = L D L':
// column k lists its rows from colStart[k] to colStart[k+1]-1, the diagonal first and
// holding d_k, the entries of the unit lower triangular L after it.  A dense factor
// holds U of A = U'U as LAPACK leaves it.  The per-column arrays are allocated for
// `dimension` columns; work and linkWork, made by the numeric factorization, belong to
// that dimension as well.
struct CholFactor {
  int dimension;      // columns the per-column arrays have room for
  int entryCapacity;  // entries of rowIndex/values (sparse), elements (dense)
  int order;          // n
  int kind;           // sparse: entries in use (>= 0); CHOL_DENSE_FULL, CHOL_DENSE_PACKED
  int *supernode;     // allocated with the per-column arrays; not used here
  int denseStart;     // first column of the trailing block factorized densely; -1 none
  int *colStart;      // dimension + 1
  int *rowIndex;      // entryCapacity
  double *values;     // entryCapacity
  int *zeroPivot;     // dimension: 1 for a column whose pivot was replaced
  int *perm;          // dimension: new position -> index in the input matrix
  int *invPerm;       // dimension: index in the input matrix -> new position
  double *work;       // 2 * dimension
  int *linkWork;      // 3 * dimension
};

// Sets the count to count, re-allocating the values when it changes (0 frees them).
// On failure the values are freed and the record zeroed.
int la_dvec_resize(DenseVec *vec, int count);
int la_dvec_free(DenseVec *vec);
// Forgets the values without freeing them (their owner is elsewhere).
int la_triple_clear(DenseVec *vec);

// Re-allocates both arrays to capacity entries when it changes; the count is left
// alone.  On failure both arrays are freed and the record zeroed.
int la_ivec_resize(SparseVec *vec, int capacity);
int la_ivec_free(SparseVec *vec);
int la_ivec_init(SparseVec *vec);

// Re-allocates (or, from an empty container, allocates zeroed) the three arrays to
// capacity entries; a count beyond the new capacity is cut.  On failure the arrays are
// freed and the record zeroed.
int la_spmat_resize(SparseMat *mat, int capacity);
int la_spmat_free(SparseMat *mat);
int la_spmat_init(SparseMat *mat);

// An empty factor: no arrays, no entries, no dense tail.
int la_chol_init(CholFactor *f);
int la_chol_free(CholFactor *f);
// Sizes a factor of the given order.  size CHOL_DENSE_FULL or CHOL_DENSE_PACKED makes
// a dense factor of n*n or n(n+1)/2 values (and drops any pattern); any other negative
// size is KXERR_INTERNAL_ERROR.  size >= 0 makes a sparse factor with room for size entries:
// the per-column arrays follow the order (zero-pivot flags cleared, work arrays
// released), row indices are re-sized, values too when they exist or withValues is
// set, and the entries in use are cut to size.  Any failure frees every array, resets
// the factor as la_chol_init does and returns the error.
int la_chol_resize(CholFactor *f, int withValues, int order, int size);
// Replaces the pattern of the entries in use (and their values, when present) by its
// transpose, in place; applied twice it sorts the rows of every column.
// KXERR_NOT_ENOUGH_MEMORY leaves the factor unchanged; KXERR_INTERNAL_ERROR for a
// pattern with a row outside the order.
int la_chol_transpose_pattern(CholFactor *f);
