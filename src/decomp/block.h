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

// The MIP solve by total decomposition (type 2): every independent block solved as a
// MIP of its own, the results combined into the model's MIP solution.  0 or an error;
// a status other than 12 in the model's MIP solution means the model was solved.
int dec_solve_mip_by_blocks(KXmodel model, int type);
// The linked-blocks run (type 3): three dual-angular blocks joined into one model and
// solved without and with the rows tying the linking-column copies; the results go to
// the log only.  0 or the first error of the block finding, extraction or set-up.
int dec_solve_mip_linked_blocks(KXmodel model);
// Appends a block model to the joined model (loads it into an empty one).
int dec_append_block_model(KXmodel joined, KXmodel block);
// Rows tying the linking-column copies of blocks[1..K]; their costs stay in block 1.
int dec_append_linking_rows(KXmodel joined, KXmodel *blocks, int K);

// Appends the listed rows of source (same column count as target, else 2049) to
// target: mode 2 adds the >= half of every 'E' row as a negated 'L' row named "%s_E"
// (into nameBuffer, which holds a name and three characters) and skips other rows; any
// other mode adds each row with an 'E' as its 'L' half, named from names when given.
int dec_append_rows_from_model(KXmodel target, KXmodel source, const int *rows, int count, char **names, int mode,
                               char *nameBuffer);
