// How much a finished branch-and-bound run proves when the local nonlinear solver
// closed its root or a node as "locally infeasible".
#pragma once

#include "mip/bb_context.h"
#include "model/model.h"

// After the search on `current` (the reduced model, or the caller's `model` itself):
// over quadratic rows known not to be convex a run that took an answer of the local
// solver (a locally optimal relaxation, or a node closed as locally infeasible) is
// local throughout, and the record's local-optimality flag is set; over convex
// quadratic rows, and over general nonlinear functions not declared convex, only its
// infeasible verdict is local, and the result is true.
bool mip_local_verdict(const BnbContext *ctx, KXmodel current, KXmodel model, MipSolution *ws);
