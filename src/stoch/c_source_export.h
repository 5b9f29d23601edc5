// Source text in C that rebuilds a loaded stochastic program through the exported
// functions, written for tracing under the debug-level bits 1 ("addcore.c"), 2
// ("addtime.c") and 4 ("addstoc.c"; "%02d" forms for a sampled copy).  Text that cannot
// go to its file goes to the model's log relay.
#pragma once

#include "kavor.h"

struct StocData;

// The driver, run when the tree's per-stage arrays are set up: the core block (bit 1,
// instruction-list cores), the time block (bit 2), and an emptied stoch file (bit 4).
// 2010 for a null record, else the core writer's error.  which is not used.
int sp_export_c_source(StocData *s, int which);
// The per-call blocks appended to the stoch file before an adder stores its event.
// 2002 when the block or scenario writers cannot open the file or their text does not
// reach it, 2001 when the stream cannot be made for want of memory.
int sp_export_block_call(StocData *s, int stage, int nRealz, const double *probs, const int *starts,
                         const int *rows, const int *cols, const int *stvs, const double *values);
int sp_export_scenario_call(StocData *s, int j, int parent, int stage, double prob, int n, const int *stvs,
                            const double *values);
void sp_export_param_call(StocData *s, int row, int col, int stv, int code, int nParams, const double *params);
void sp_export_discrete_call(StocData *s, int row, int col, int stv, int n, const double *probs,
                             const double *values);
// Every stored event, scenario and chance constraint, after a stoch file was read.
int sp_export_stored_events(StocData *s);
// The correlation target (when loaded) and the sample sizes being set.  2015 for a
// sampled copy.
int sp_export_sampling(StocData *s, const int *sizes);
