// Derived models that the internal solves of the linearisation and the least-squares
// solve work on, and the services of the global optimiser they use.
#pragma once

#include "kavor.h"

struct LpNlpSolution;

// Makes *out a model of the same environment, linked to model as its parent, holding
// the model's functions as instruction lists with its options and log callback.
// Kind 1: the model's objective and rows as they stand.  Other kinds are not built
// here (2029).
int rlx_create_derived_model(KXmodel *out, KXmodel model, int kind);

// Copies a solution record into another (which must exist), arrays clipped to the
// smaller counts; the copy's basic status becomes KX_STATUS_LOADED.  0 or 2001.
int gop_copy_lpsol(const LpNlpSolution *src, LpNlpSolution **dst, int srcCols, int dstCols,
                   int srcRows, int dstRows);

// Polls the model's dispatcher: 0 go on, 2017 time limit, 2023 stop asked.
int gop_poll_callback(KXmodel model, double startSeconds, double timeLimit);

// The global optimiser's main loop on a model; not available in this build (2029).
int gopsub_kxsolvegop(KXmodel model, int mode, void *data);
