// Compaction of the quadratic term arrays after deletions left gaps.
#pragma once

#include "kavor.h"

// Moves the terms of every block, in block order, to the front of the term arrays,
// drops blocks without terms and rewrites the row-to-block map to match.  Clears
// nQCCompactPending and nQCConeRows.
void opt_compact_qc_terms(KXmodel model);
