// Least bodies of the decomposition routines that are not built yet: they solve nothing
// and find nothing, which every caller treats as "try something else".
#include "decomp/decomp.h"
#include "mip/bb_context.h"

// The enumeration of small integer sets finds nothing and exhausts nothing.
int dec_enumerate_ints(BnbContext *, int *found) {
  *found = 0;
  return 0;
}

// No column is left free for an enumeration.
int dec_enum_collect_free(BnbContext *) { return 0; }
