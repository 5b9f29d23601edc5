// Records the reformulation leaves on a model: the reduction record that maps the
// solution of a reduced model back, and the product table of the quadratic lifting on
// the atomic relaxation model (its groups of connected variables and their products).
#pragma once

#include <vector>

#include "kavor.h"

// Fixings (in the order made: column, the singleton row that fixed it or -1 for its own
// bounds, its coefficient there or 0), singleton eliminations (column, row,
// coefficient, in elimination order) and the bounds that singleton inequality rows
// tightened (column, row, coefficient, the new bound, 1 for an upper bound, in the order
// made) of the last reduction of the model.
struct ReductionRecord {
  std::vector<int> fixCols, fixRows;
  std::vector<double> fixCoef;
  std::vector<int> sgCols, sgRows;
  std::vector<double> sgCoef;
  std::vector<int> tgCols, tgRows;
  std::vector<double> tgCoef, tgBound;
  std::vector<char> tgUpper;
};

// One connected group of variables: its members in increasing index order, then the
// product variable of local members h >= l at slot m + h(h+1)/2 + l (-1 while none).
struct ProductGroup {
  int nMembers = 0;
  std::vector<int> slots;
};

// Pairs of variables lifted to product variables, with the triangular index of each
// pair (position i(i+1)/2 + j for i >= j; -1 when not recorded).
struct ProductTable {
  int nGroups = 0;
  int nPairCap = 0;
  int nPairs = 0;
  std::vector<int> first, second, product, triangular;
  KXrg generator = nullptr;
  std::vector<ProductGroup> groups;
};

void lin_free_reduction_record(ReductionRecord **record);
void lin_free_product_table(ProductTable **table);
