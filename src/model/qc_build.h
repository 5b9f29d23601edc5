// Building the quadratic storage of a model: terms grouped in one block per row
// (the objective, row -1, first), blocks in ascending row order, terms of each block
// grouped by first column with repeated column pairs merged.
#pragma once

#include <vector>

#include "model/model.h"

struct QcTerm {
  int row;
  int c1;  // the smaller column index
  int c2;
  double v;
};

struct QcBlock {
  int row;
  int beg;  // first term in the term list
  int len;
  int coneClass;
};

// Checks n terms in order: row + 1 in [0, nCons] (2052); with refuseRowsWithTerms, a
// row that already has quadratic terms (2062); both columns in [0, nVars) (2049).
// *equalityRow becomes true when a nonzero term lies in an 'E' row.  Returns 0 or the
// first fault's code; changes nothing.
int qc_check_terms(KXmodel m, int n, const int *rows, const int *cols1, const int *cols2,
                   const double *coef, bool refuseRowsWithTerms, bool *equalityRow);

// Groups the nonzero terms into blocks by ascending row.  Inside a block the terms
// are grouped by first column, in the order in which each first column first appears
// (ascendingFirst false) or in ascending column order (true), stable inside a group;
// terms with the same column pair are merged into the first of them, which keeps the
// mean of their values.  Terms and blocks left without a nonzero value are dropped.
// The terms must have passed qc_check_terms.
void qc_group_terms(KXmodel m, int n, const int *rows, const int *cols1, const int *cols2,
                    const double *coef, bool ascendingFirst, std::vector<QcBlock> &blocks,
                    std::vector<QcTerm> &terms);

// The model's current blocks and terms, block after block.
void qc_read_model(KXmodel m, std::vector<QcBlock> &blocks, std::vector<QcTerm> &terms);

// Replaces the model's quadratic storage by the given blocks (ascending rows) and
// terms, with room for rowsCap blocks and nnzCap terms (at least the counts given),
// and rebuilds the row-to-block map.  freshDiag makes a new padQCdiag even when one
// exists.  Every array is made before the old ones are released: 2001 leaves the
// model unchanged.  No blocks releases all quadratic storage.
int qc_store(KXmodel m, const std::vector<QcBlock> &blocks, const std::vector<QcTerm> &terms,
             int rowsCap, int nnzCap, bool freshDiag);

// Releases all quadratic storage and zeroes the counts and capacities.
void qc_release(KXmodel m);

// Number of distinct columns that occur in the model's quadratic terms.
int qc_distinct_columns(KXmodel m);

// Releases the quadratic storage when a deletion leaves no quadratic term (the
// counts are zeroed too).
void opt_free_qc_terms(KXmodel m);
