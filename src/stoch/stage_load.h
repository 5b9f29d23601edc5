// Stage loading of a stochastic program.
#pragma once

#include "kavor.h"

struct StocStruct;

// nstages := n; 2010 for a null structure, 2336 for n below 1.
int spc_set_num_stages(StocStruct *st, int n);
// Stage of each row (column) and the counts per stage: 2010 for null stages, 2362
// before the stage count, 2334 for a stage below -1 or not below nstages (the rows
// before keep their new stage), 2001.  -1 stores no stage and marks the structure.
int spc_set_row_stages(StocStruct *st, int count, const int *stages);
int spc_set_col_stages(StocStruct *st, int count, const int *stages);
// Stage of a core row (which 3) or column (else), -1 for none: from the stage begins
// when they exist, else from the stage arrays.
int sp_element_stage(const StocStruct *st, int index, int which);
// Creates the model's stochastic record when it has none.  0, 2010, 2001.
int sp_ensure_record(KXmodel model);
