// Moving a strong-branching fixing up the tree: the pruned child's bound change is
// re-tested at the branching ancestors of the node strong branching runs at, and the
// fixing goes above the highest ancestor where the pruned side stays hopeless.
#pragma once

#include "mip/bb_context.h"

// fixing: the detached node that carries the fixing (the other side of the pruned
// child of column j); origin: the node strong branching runs at.  The pruned side is
// the bound change opposite the fixing.  solved: the pruned child's relaxation was
// solved.  Returns 1 when the fixing was placed above an ancestor of origin (or made
// global; the fixing node is then released and the working model, back at origin,
// holds the fixing), 0 when it was not moved (the caller attaches it), -3 with *err
// 2001 when a probe node cannot be made.
int branch_sb_probe_fixing(BnbContext *ctx, int fixing, int origin, int solved, int *err);
