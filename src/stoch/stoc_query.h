// Internal workers of the stochastic query functions.
#pragma once

#include "kavor.h"
#include "model/model.h"
#include "stoch/stoc_data.h"

struct StocData;
struct StocStruct;

// Names with defaults: the loaded name, or "SP%06d", "_SC%06d", "TIME%04d", "CC%06d".
int sp_get_spar_name(StocData *s, int k, char *buf);
int sp_get_scenario_name(StocData *s, int j, char *buf);
int sp_stage_name_or_default(StocData *s, int k, char *buf);
int sp_cc_name_or_default(StocData *s, int k, char *buf);
// Public location of a stored element, without back-mapping to the model's order.
int sp_decode_location(const StocStruct *st, int b, int p, int kind, int q, int *row, int *col);
// The same mapped back to the model's order; for an instruction-list core the column
// is -8 and *param the parameter index.
int sp_public_location(const StocStruct *st, int b, int p, int kind, int *row, int *col, int *param);
// The record a getter reads: the sampled copy when there is one, else the model's own
// (which must exist).
inline StocData *sampled_or_own(KXmodel m) {
  return m->pStocData->sampled ? m->pStocData->sampled : m->pStocData;
}
