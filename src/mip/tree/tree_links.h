// Small tests on tree links and change records shared by the tree contraction and the
// fixing hoisting.
#pragma once

#include "mip/tree/node_types.h"

inline bool both_children(const BnbNode &n) { return (n.flags & NODE_CHILD1) && (n.flags & NODE_CHILD2); }
inline bool one_child(const BnbNode &n) { return ((n.flags & NODE_CHILD1) != 0) != ((n.flags & NODE_CHILD2) != 0); }
inline bool no_child(const BnbNode &n) { return !(n.flags & (NODE_CHILD1 | NODE_CHILD2)); }
inline int only_child(const BnbNode &n) { return (n.flags & NODE_CHILD1) ? n.child1 : n.child2; }

inline bool int_change(const BnbChange &c) { return c.kind == CHG_INT_UB || c.kind == CHG_INT_LB; }
inline bool void_change(const BnbChange &c) { return c.kind == CHG_NONE || (int_change(c) && c.old == c.new_); }
