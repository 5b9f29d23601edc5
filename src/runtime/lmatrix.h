// Compressed sparse matrix: a list of sparse vectors (columns or rows, as the user
// decides) packed into one index array and one value array behind a start array.
//
// Sparse form (nzCapacity >= 0): vector j occupies positions begin[j] up to but not
// including begin[j+1]; begin[0] = 0, begin is non-decreasing and begin[count] <=
// nzCapacity.  The start array has capacity+1 entries and the index and value arrays
// nzCapacity+1 entries.  A pattern has no value array.  An index may be stored negated
// as -i-1 to mark entry i; transposition decodes both forms.
//
// Dense forms (no begin, no index) of a square symmetric matrix of order n = count:
//   nzCapacity -1: value holds n*n+1 doubles, element (i, j) at i*n + j;
//   nzCapacity -2: value holds n*(n+1) doubles, element (i, j), i <= j, of the upper
//                  triangle at i + j*(j+1)/2 (packed by columns).
#pragma once

struct LMatrix {
  int count;       // vectors in use
  int capacity;    // vectors the start array has room for
  int nzCapacity;  // entries the index and value arrays have room for; -1, -2 dense
  int *begin;
  int *index;
  double *value;   // null for a pattern
};

#define LMAT_DENSE_FULL (-1)
#define LMAT_DENSE_PACKED (-2)

// A new matrix with zeroed arrays, or null when count > capacity, a size is negative
// or an allocation fails.  nzCapacity -1 or -2 makes only the dense value array.
LMatrix *util_lmat_create(int count, int capacity, int nzCapacity);
// As util_lmat_create without the value array (sparse forms only).
LMatrix *util_lmat_create_pattern(int count, int capacity, int nzCapacity);
// Frees the arrays and the record and clears the caller's pointer.
void util_lmat_free(LMatrix **pm);

// Room for n vectors; 1 on success, 0 (matrix unchanged) when n < count or memory
// runs out.
int util_lmat_grow_vectors(LMatrix *m, int n);
// Room for nz entries (a pattern gains a value array); 1 on success, 0 when nz is
// below the entries in use or memory runs out.  When only the second of the two
// arrays cannot be re-sized, the first keeps its new size and nzCapacity the smaller
// of the two.
int util_lmat_grow_nonzeros(LMatrix *m, int nz);
// Sets count to n; new vectors are empty at the end of the old last vector.  1, or 0
// when n < 0 or n > capacity.
int util_lmat_set_count(LMatrix *m, int n);
// Gives every vector j max(extra[j], 0) more entries (index 0, value 0.0) at its end,
// moving the vectors up from the back.  1 on success, 0 (matrix unchanged) when the
// arrays cannot grow.
int util_lmat_make_room(LMatrix *m, const int *extra);
// Drops the entries whose value is exactly 0, closes the gaps and shrinks the arrays
// to the entries kept.  0, or KXERR_INTERNAL_ERROR for a pattern or a dense matrix.
int util_lmat_compact(LMatrix *m);
// Writes the transpose of a into b.  b->count must already be the number of vectors
// of the transpose (one more than the largest index of a) and b must have room for
// all of a's entries.  Entries of one target vector come in ascending source order,
// so transposing twice sorts every vector.  Values are copied when both matrices
// have them.  0, or KXERR_INTERNAL_ERROR when b is too small or an index of a lies
// outside b's vectors (b then holds no entries).
int util_lmat_transpose(const LMatrix *a, LMatrix *b);
