// Stochastic options by identifier and the stochastic information items.
#pragma once

#include "kavor.h"

struct StocData;
struct StocStruct;
struct EventTree;

// 1 for the int stochastic parameters (43, 600 to 615, 619 to 624, 629, 632 to 634,
// 636, 637, 639, 640, 642, 643), else 0.
int sp_is_int_param(int id);
// 1 for the double stochastic parameters (616 to 618, 625 to 628, 635, 638, 641).
int sp_is_dou_param(int id);
// Checks and stores one option of the record (int, double or string by id).
int sp_set_stoc_param(StocData *s, int id, const void *value);
int sp_get_stoc_param(const StocData *s, int id, void *value);
int sp_set_int_option(StocData *s, int id, int value);
int sp_get_int_option(const StocData *s, int id, int *value);

// The worker of KXgetStocInfo on one record.
int sp_get_info(StocData *s, int code, int k, void *result);
// The worker of KXgetStocCCPInfo.
int sp_ccp_info(StocData *s, int code, int i, int j, void *result);
// A progress query of a callback while a stochastic solve runs.
int sp_callback_info(StocData *s, KXmodel caller, int location, int code, void *result);
// Elapsed process clock in seconds.
double sp_clock_seconds();

// First column and row of node k in the implicit deterministic equivalent (-1 for
// k < 0, 2015 beyond the last node).
int sp_node_col_offset(const StocStruct *st, const EventTree *tree, int k, int *offset);
int sp_node_row_offset(const StocStruct *st, const EventTree *tree, int k, int *offset);
// Non-anticipativity rows of the explicit deterministic equivalent.
int sp_count_nac_rows(const StocStruct *st, const EventTree *tree, int *count);
