// Equality rows that repeat an earlier one up to a factor.
#pragma once

#include "platform/msk/engine/ipm.h"

namespace ipm {

// Returns true, with reduced = prob in which every linear equality row that is a
// multiple of an earlier linear equality row (right-hand side included) has no bounds,
// when there is such a row.
bool free_repeated_equalities(const Problem &prob, Problem &reduced);

// After a solve of prob that ended near optimal or without an answer (res): solves it
// once more with its repeated equality rows freed, and keeps that solve's result when
// it is optimal or a verdict.  t0 is the start of the first solve; 0 or 2001.
int retry_without_repeated_rows(const Problem &prob, const Options &opt, double t0, Result &res);

}  // namespace ipm
