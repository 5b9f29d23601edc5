// The union of second-order-cone programs over the signs of a cone sub-model's free
// cone heads.
#pragma once

#include "kavor.h"

// Solves every sign choice of the sub-model's free heads (at most the GOP branch limit
// of them); the result is the sub-model's global record with its LP/NLP (integer
// false) or MIP record.  pnStatus (may be null) receives the record's status.  0, 2016,
// 2017, 2039 (the branch limit cut the enumeration short) or a solver's error.
int gop_soc_union_solve(KXmodel sub, bool integer, int *pnStatus);
