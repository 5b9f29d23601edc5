// The index of the stochastic elements: every element that some event or explicit
// scenario can change, listed once by stage and kind with its core value, the registry
// `spars`, and the elements by row.
#pragma once

#include "kavor.h"

struct StocStruct;
struct EventTree;
struct StocData;
struct StocTripleList;
struct StocParList;
struct SparSlotTable;

// Builds the lists of an LP core (matrix entries per block and per block column,
// bounds, costs and right-hand sides per stage) and registers every element.  2001,
// 2015 (an instruction operand, or an index built before), 2029 (an event of type
// 709 to 711), 2315 (no stage blocks).  group receives col_records, node_work and
// node_work2.
int spc_index_stoc_elements_lp(StocStruct *st, EventTree *tree, StocData *group);
// The same for an instruction-list core: bound lists from the events, the parameters
// by stage (row and objective occurrences), and every outcome value, probability and
// changed value in the value pools.
int spc_index_stoc_elements_ilist(StocStruct *st, EventTree *tree, StocData *group);
// First (block, column) slot of block (r, c) when the pairs are enumerated row stage
// by row stage.
int spc_block_column_offset(const StocStruct *st, int r, int c);
// Appends (block, position, kind, stage, value) to the registry.  0 for a null
// structure (nothing recorded); 2010 without a registry; 2015 for an element
// registered before (an instruction operand registered before is kept once, 0).
int spc_register_stoc_element(StocStruct *st, int pos, double value, int kind, int block, int stage);
// Appends (lead, index, value), growing by 20 entries.  0 or 2001.
int sp_triple_list_append(StocTripleList *l, int index, double value, int lead);
// Stage checks (2374 for a later stage without stochastic elements, 2375, 2376), the
// totals of results and the four tree lists of group.
int spc_check_stage_contents(StocStruct *st, EventTree *tree, StocData *group);
// The stochastic elements by row of the stage-ordered core, built once (2015 after).
// 0 for a null structure; 2010 for a missing registry or table; 2064 for an operand
// in no program.
int spc_map_stoc_rows(StocStruct *st, StocParList *spars, SparSlotTable *slots);
