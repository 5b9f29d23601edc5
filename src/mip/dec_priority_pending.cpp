// The decomposition code's branching-priority proposal over the model's components.
// Until component analysis proposes priorities it proposes none, which leaves the
// root set-up's own priorities in force.
#include "mip/mip_pending.h"

int dec_priority_proposal(BnbContext *, int *, int *, double *, int, int) { return 0; }
