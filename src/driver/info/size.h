// Information items about a model's size, structure and data statistics: the part of
// the information query that needs no solver record.
#pragma once

#include "kavor.h"

// Items without a public name.
#define KX_IINFO_NUM_OBJ_VARS 1191
#define KX_IINFO_NUM_SEMICONT 1192
#define KX_IINFO_NUM_SETS 1193
#define KX_IINFO_NUM_SET_NONZ 1194
#define KX_IINFO_NUM_QC_ROWS 1195
#define KX_IINFO_NUM_CONT_CONS 1196
#define KX_IINFO_NUM_INT_CONS 1197
#define KX_IINFO_NUM_BIN_CONS 1198
#define KX_IINFO_NUM_QC_VARS 1199
#define KX_IINFO_NUM_VARS_CARD 1232
#define KX_IINFO_NUM_VARS_SOS1 1233
#define KX_IINFO_NUM_VARS_SOS2 1234
#define KX_IINFO_NUM_VARS_SOS3 1235
#define KX_IINFO_NUM_VARS_SCONT 1236
#define KX_IINFO_NUM_CONS_L 1237
#define KX_IINFO_NUM_CONS_E 1238
#define KX_IINFO_NUM_CONS_G 1239
#define KX_IINFO_NUM_CONS_R 1240
#define KX_IINFO_NUM_CONS_N 1241
#define KX_IINFO_NUM_VARS_LB 1242
#define KX_IINFO_NUM_VARS_UB 1243
#define KX_IINFO_NUM_VARS_LUB 1244
#define KX_IINFO_NUM_VARS_FR 1245
#define KX_IINFO_NUM_VARS_FX 1246
#define KX_IINFO_LEN_STAGENAMES 1275

// Model size and structure (always available): the counts of KXgetDimensions (whose
// code is returned), the nonlinear row and column counts, the quadratic block count
// (items 1195 and 1199), the objective column count (1191) and the stage-name text
// size (1275).  opt_is_size_info_item tells which items these are.
int opt_is_size_info_item(int item);
int opt_get_size_info(KXmodel model, int item, int *result);

// Data statistics from ModelStats (binary, integer, continuous columns and the rows
// holding them, sets and their members, semicontinuous columns, rows by type, columns
// by bound class).  When the statistics are not valid they are refreshed first (the
// refresh's code is not examined).  2009 without ModelStats, 2010 for a null model or
// result.
int opt_is_stats_info_item(int item);
int opt_get_stats_info(KXmodel model, int item, int *result);

// KX_IINFO_MODEL_STATUS: the LP/NLP solution's model status, or without a solution
// record the model's load state (13 or 14).  0 or 2010.
int opt_get_model_status_info(KXmodel model, int *result);
