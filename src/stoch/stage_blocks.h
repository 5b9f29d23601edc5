// Stage-pair blocks of the stage-ordered core.
#pragma once

#include "kavor.h"

struct StocStruct;

// Index of the block of row stage r and column stage c (c <= r).
inline int sp_block_index(int r, int c) { return r * (r + 1) / 2 + c; }

// Reorders the model's core by stage into the working copy and cuts it into the
// stage-pair blocks.  0 at once when the blocks are final.  2010, 2001, 2015, 2023,
// 2029 (a cone over several stages), 2053 (not block lower-triangular), 2337, 2375,
// 2376, or an error of the copy.  After a failure the structure keeps its old copy.
int spc_build_stage_blocks(StocStruct *st, KXmodel model);
// With rebuild set, the stage begins from the stage-sorted stage arrays; in every case
// the check that each stage has columns (2376) and each later stage rows (2375).
int spc_stage_begins(StocStruct *st, int rebuild);
// pos[order[i]] = i for i below n.
void spc_invert_order(const int *order, int *pos, int n);
// The stage of each cone of the working copy: the stage holding all its members, -1
// when they lie in several.  2010 for missing data.
int spc_cone_stages(StocStruct *st, int *stage);
