// Implied fixings through the conflict graph: the graph is not built yet (it is empty,
// with edge limit 0), so a fixed binary implies nothing beyond what the rows give.
#include "mip/prop/propagate.h"

int prop_implied_fixings(BnbContext *, int, int *) { return 0; }
