// Checking and locating stochastic elements against the stage-ordered core, and the
// value pools of an instruction-list core.
#pragma once

#include <cstdint>

#include "kavor.h"

struct StocStruct;
struct StocData;

// A checked public location: the pair in stage-ordered positions (or a parameter
// index with column -8), the sign of a mapped parameter, and the element's stage.
struct SpElement {
  int row;
  int col;
  double sign;
  int stage;
  bool param;  // an instruction-list parameter whose values go to the value pools
};

// The sign with which an outcome given for a mapped parameter enters its element under
// rule: a value that replaces, is added or is subtracted follows the element's sign; a
// factor scales the element whatever its sign.
inline double sp_outcome_sign(double sign, int rule) {
  return rule == KX_MULTIPLY || rule == KX_DIVIDE ? 1.0 : sign;
}

// Which adder checks: its own error codes differ slightly.
enum class SpAdder { kIndep, kBlocks, kScenario };

// Checks (iRow, jCol) or the parameter stv as the adder sees it and finds the
// element's stage.  2012, 2015 (a coefficient whose column stage is later than its
// row stage), 2024 (no stage), 2025, 2315, 2317.
int sp_check_element(StocStruct *st, SpAdder adder, int iRow, int jCol, int stv, SpElement *out);
// Turns a checked element into its stored location in the blocks of stage s.  2015
// for objective code with column -8, 2310 for a coefficient that is not a nonzero of
// the core, 2012 for a position outside stage s.  coreValue may be null.
int sp_locate_element(StocStruct *st, int s, int row, int col, int *block, int *pos,
                      std::int8_t *kind, double *coreValue);
// Current core value of a stored location.
int spc_get_core_value(StocStruct *st, int block, int pos, int kind, double *value);

// Pool index of v (pool first, then the extra pool), -1 when absent.
int spc_pool_find(const StocStruct *st, double v);
// Makes sure v is in a pool, appending it to the extra pool (and to the working
// core's number table) when new.  0 or 2001.
int spc_pool_add_value(StocStruct *st, double v);
