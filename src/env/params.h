// Parameter access by identifier.  One table-driven routine sets and reads values on
// a set of records (ParamBlocks): the environment's blocks, or a model's copies.  The
// public environment functions are thin wrappers; the model functions add the
// model-level side effects around the same routine.
#pragma once

#include "env/param_table.h"
#include "kavor.h"

struct LpOptions;
struct MipOptions;
struct NlpOptions;
struct GopOptions;
struct IisOptions;
struct CorrInductionOptions;

// Parameter fields that live in the model record itself.  The entries of the
// parameter table give offsets into this record; each member points at the model's
// field (all null at environment level).
struct ParamModelFields {
  int *objSense;
  double *objPrintMul;
  int *solReportStyle;
  int *instructLoadType;
  int *stringLenLimit;
  int *useNameData;
};

enum ParamLevel { PAR_LEVEL_ENV = 0, PAR_LEVEL_MODEL = 1 };

// The records that hold the parameter values of one level.  A null pointer means the
// record does not exist there: reads answer 2009 and sets 2011.
struct ParamBlocks {
  ParamLevel level;
  double *timeLimit;
  LpOptions *lp;
  MipOptions *mip;
  NlpOptions *nlp;
  GopOptions *gop;
  IisOptions *iis;
  CorrInductionOptions *corr;  // environment level only
  ParamModelFields model;      // model level only
};

// Fills the block set of an environment.
void par_env_blocks(KXenv env, ParamBlocks *blocks);

// The definition that handles a set of id at this level, or null.  *err receives the
// code to return when there is none: 2011, or 2029 for a reserved identifier at model
// level.
const ParamDef *par_set_handler(const ParamBlocks *blocks, int id, int *err);

// The definition that handles a read of id at this level, or null; *err receives 2009,
// or 2029 for a reserved identifier at model level.
const ParamDef *par_get_handler(const ParamBlocks *blocks, int id, int *err);

// Tests a value (an int or a double by the definition's size) against the values the
// definition accepts at the blocks' level: 0, 2024, or 2007 for the objective sense.
int par_check_value(const ParamBlocks *blocks, const ParamDef *def, const void *value);

// Stores a value that passed par_check_value, with the conversions of the definition
// (int stored into a double field, negative time limits as -1, negative fill as 0,
// switch-off-only flags, value/flag pairs), then runs the side effects shared by both
// levels (the user-break handler).  Returns 0.
int par_store_value(const ParamBlocks *blocks, const ParamDef *def, const void *value);

// Generic set and get on a block set: null checks, handler, value check, store.
int par_set_value(const ParamBlocks *blocks, int id, void *value);
int par_get_value(const ParamBlocks *blocks, int id, void *out);

// Kind tests of the typed wrappers.
int par_is_int_param(int id);
int par_is_double_param(int id);
// 1 when the identifier is below 64 and its value is forwarded to an installed
// external LP solver, else 0.
int par_is_forwarded(int id);

// Fields of an LpOptions block by parameter identifier (null when the identifier's
// field is not an LpOptions field of that type).  Used to fill the interior-point
// defaults at environment creation.
double *par_lp_double_field(LpOptions *opts, int id);
int *par_lp_int_field(LpOptions *opts, int id);
