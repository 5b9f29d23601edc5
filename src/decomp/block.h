// Block structure of a model: the finder, the block and time file, block models taken
// out of a decomposed model, the block-by-block MIP solves and the row appender.
#pragma once

#include "kavor.h"

// Block k of source (its rows, its columns and the linking columns of block 0, in source
// order) loaded into the empty model target; the target's block structure keeps the
// maps back: column j of block k as j, a linking column j as -j-1, a row r as r (-r-1
// for k = 0).  keepLinking 0 deletes the linking columns after the load.  0 or an error.
int dec_extract_block_model(KXmodel source, KXmodel target, int k, int keepLinking);
// The same with the linking columns first and the row and column names carried; rows
// of block k without entries in the kept columns are left out.
int dec_extract_named_block_model(KXmodel source, KXmodel target, int k, int keepLinking);

// Connected components of the bipartite row-column graph (column-wise matrix colStart /
// colRows, row-wise copy rowStart / rowCols): labels 0, 1, ... by the first column of
// each component, -1 for empty rows and columns; *count components.  0 or 2001.
int dec_find_components(int m, int n, const int *colStart, const int *colRows, const int *rowStart,
                        const int *rowCols, int *rowLabel, int *colLabel, int *count);
