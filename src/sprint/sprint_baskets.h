// Pricing passes of the file-based LP method: the COLUMNS section is read once per
// pass and cut into baskets of consecutive columns; every column outside the working
// set is priced by its reduced cost against the last solve's dual values, and each
// basket keeps its most negative columns and every column that its bounds force into
// the working model.
#pragma once

#include <cstdint>

#include "io/name_hash.h"
#include "kavor.h"
#include "sprint/sprint_column_set.h"
#include "sprint/sprint_reader.h"

// Reduced costs at or above this are not negative; must-add columns get kMustAddCost.
constexpr double SPRINT_NEGATIVE = -1e-15;
constexpr double SPRINT_MUST_ADD_COST = -1e15;

// Basket size and per-basket selection count from the column count n, the nonzero
// count and the row count: 0, or 2025 when there is no row or no nonzero.
int sprint_basket_size(std::int64_t n, std::int64_t nonzeros, int rowCount, int *basketSize,
                       int *selectCount);

// What one pricing pass reads besides the file.
struct SprintPricing {
  KXmodel log;                   // receives the progress lines
  const char *path;              // the MPS file
  NameHash *rows;                // row name -> row index
  const char *objName;
  const double *duals;           // one per row
  int workCount;                 // the working set's MPS indices, ascending
  const int *workIndex;
  int basketSize, selectCount;
  int boundsFlag;                // the file has a BOUNDS section
  SprintBoundsTable *bounds;     // filled at the first pass that needs it
  std::int64_t columnCount;      // n
  double weight;                 // w: the costs enter as w * c_j
};

// One pass: *fresh (an empty set) receives the new columns in ascending MPS index.
// 0, or the error of the reader (2002, 2597, 2583, 2584, 2587 to 2592, with the error
// line) or of an allocation (2001); the caller then discards *fresh.
int sprint_price_baskets(const SprintPricing &p, SprintColumnSet *fresh, std::int64_t *errorLine);
