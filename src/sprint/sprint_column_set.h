// Column sets of the file-based LP method: the working set of a run, the new columns
// of a pass and the candidates of one basket, each held in parallel arrays.  Sets that
// take part in merges and membership scans are kept in ascending MPS column index (the
// position of the column in the file's COLUMNS section, counted from 0).
#pragma once

struct SprintColumnSet {
  int count;        // columns held
  int capacity;     // room of every array below
  int *index;       // MPS column index
  char **name;      // owned copies of the column names
  int *entries;     // entry count of each column
  double *cost;     // objective coefficient as read (not weighted)
  double **coef;    // owned coefficient array of each column
  int **rows;       // owned row-index array of each column
  double *lower;
  double *upper;
  double *redCost;  // reduced cost at the pricing that selected the column
  int *heap;        // a basket's max-heap of entry numbers keyed by redCost
};

// A new empty set with room for 2 columns: 0 or 2001 (*set stays null).
int sprint_set_create(SprintColumnSet **set);
// Frees every name and per-column array, the arrays and the record; clears *set.
void sprint_set_free(SprintColumnSet **set);

// Appends one column (copies of the name and the entries): 0 or 2001; the set doubles
// its room when full.  The heap array receives no entry.
int sprint_set_append(SprintColumnSet *set, int index, const char *name, int entries,
                      const int *rows, const double *coef, double cost, double lower,
                      double upper, double redCost);
// Replaces the data of entry k by another column (its reduced cost is left to the
// heap): 0 or 2001 (entry k unchanged).
int sprint_set_replace(SprintColumnSet *set, int k, int index, const char *name, int entries,
                       const int *rows, const double *coef, double cost, double lower,
                       double upper);

// dest becomes the union of dest and src in ascending MPS index (the indices of the
// two never repeat); src is not changed.  0 or 2001 (dest unchanged).
int sprint_merge_sets(SprintColumnSet *dest, const SprintColumnSet *src);
// Sorts a set by MPS index, every array along: 0 or 2001.
int sprint_sort_set(SprintColumnSet *set);

// Whether `column` is in the ascending array idx[0..len): scans forward from *cursor
// to the first entry not below column and leaves the cursor there.
int sprint_is_present(const int *idx, int len, int column, int *cursor);

// Max-heap of entry numbers keyed by keys[] (0-based positions).  Push sifts the entry
// at position count - 1 up; replace-top gives the top entry newKey when that is smaller
// than its key and sifts it down.
void sprint_heap_push(int count, int *heap, const double *keys);
void sprint_heap_replace_top(int count, int *heap, double *keys, double newKey);
