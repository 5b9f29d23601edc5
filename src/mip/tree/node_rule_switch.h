// Node-order switching of the node loop and the enumeration heuristic on the root's
// bounds.
#pragma once

#include "mip/bb_context.h"

// Hands both held-node lists back to the open-node heap after a long run taken from
// them; 0, or 2001 when a node cannot be put into the heap (the lists stay as they were
// counted).  limit is not read.
int bnb_flush_held_nodes(BnbContext *ctx, int limit);
// Changes the heaps' comparator by the active-node limit and, under node-selection
// rules 4 and 6, moves the selection mode between phases 3 and 5.  1 when it moved the
// search into another phase; a rebuild that fails for want of memory leaves the heaps,
// the comparator and the mode as they were and counts as no switch.
int bnb_switch_node_rule(BnbContext *ctx, int *mode, int minOpen, int callsSinceSwitch,
                         int lpAtBoundMove, int lpAtSwitch, int branchAtSwitch, int openTarget,
                         int switchCount, int toggle, double gapAtSwitch);
// The enumeration heuristic (on the root's bounds when cutLimit > 0), and the current
// node's relaxation solved again when it changed something; *resultOut -1 gives the node
// up, 1 closes it.  The heuristic's result.
int bnb_root_enumeration(BnbContext *ctx, int *errOut, int *resultOut, int cutLimit, int *cutCount);
