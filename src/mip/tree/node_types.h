// The records of the branch-and-bound tree: a node with its one change, the bin-node
// entries that carry further binary fixings, the node pool that holds both, and the
// open-node heap with its waiting list.  Nodes are addressed by their index in the
// pool (-1: none); records move when the pool grows, so a record pointer is valid only
// until the next allocation.
#pragma once

#include <cstring>

#include "kavor.h"

struct BnbContext;

// The kinds of change a node applies to its parent's working model.
enum BnbChangeKind : unsigned char {
  CHG_NONE = 0,
  CHG_INT_UB = 1,       // integer upper bound of a column (down branch)
  CHG_INT_LB = 2,       // integer lower bound of a column (up branch)
  CHG_RHS = 3,          // right-hand side of a model row
  CHG_ROW_BINARIES = 5, // fix the other binaries of a row
  CHG_ROW_BRANCH = 6,   // branch on a row or set (read by the pseudo-cost update)
  CHG_ROW_TYPE = 7,     // row type of a model row or activation of a pool cut
  CHG_F64_UB = 8,       // f64 upper bound of a column (f32 values)
  CHG_F64_LB = 9,       // f64 lower bound of a column (f32 values)
  CHG_CUT_L = 10,       // activate a pool cut as 'L', 'G' or 'E' with a new rhs
  CHG_CUT_G = 11,
  CHG_CUT_E = 12,
  CHG_COEF_UP = 15,     // raise a matrix coefficient (f32 values)
  CHG_COEF_DOWN = 16    // lower a matrix coefficient (f32 values)
};

// The change record of a node.  old and new_ hold i32 values, or the bits of f32
// values for kinds 8, 9, 15 and 16 (chg_f32 / chg_set_f32).  aux doubles as the node's
// position in the open-node heap while the node is open: k >= 0 heap slot k, ~k
// waiting entry k.
struct BnbChange {
  int old;
  int new_;
  int index;
  int aux;
  unsigned char kind;
};

inline float chg_f32(int bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
inline int chg_bits(float f) {
  int b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Node flag bits.
enum {
  NODE_SELECTED = 1,   // waiting in one of the two selected-node lists
  NODE_OPEN = 2,       // in the open-node heap or its waiting list
  NODE_DEFERRED = 4,   // pushed back for later; ordered after all others
  NODE_SETTLED = 32,   // needs no relaxation of its own; released once childless
  NODE_CHILD1 = 64,    // child1 is valid
  NODE_CHILD2 = 128    // child2 is valid
};

struct BnbNode {
  int parent;          // -1 for a root; on the free list: the next free slot
  int child1;
  int child2;
  int depth;
  double bound;        // internal (minimisation) sense
  short frac_count;
  float branch_dist;
  float estimate_inc;
  BnbChange chg;
  unsigned char flags;
  unsigned char outcome;
  int basis_slot;
  int bin_head;
};

// One entry of a node's chain of binary fixings: value j >= 0 fixes column j up,
// ~j fixes it down; a decoded index at or above the number of columns n names row
// index - n, to be made an equality.
struct BnbBinNode {
  int value;
  int next;
};

struct BnbNodePool {
  int used;             // slots handed out from the end of the node array
  int capacity;
  BnbNode *nodes;
  int free_head;
  int branch_dir;       // the copy of KX_IPARAM_MIP_BRANCHDIR (comparator tie-break)
  const int *int_index; // the context's column-to-integer index
  const void *row_data;
  int binary_count;
  int free_count;
  int print_level;
  KXmodel model;        // the working model (log callback)
  double reference_bound;
  int bin_used;
  int bin_capacity;
  int bin_free_count;
  int bin_free_head;
  BnbBinNode *bins;
  BnbContext *ctx;
  // Root set-up view: the context's column classes (borrowed)
  const short *col_class;
};

// Node comparator: 1 when a must leave the heap before b, else 0.
typedef int (*BnbNodeCompare)(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool);
// Local-branching distance of a node (0 without an incumbent).
typedef int (*BnbNodeDistance)(const BnbContext *ctx, const BnbNode *node,
                               const BnbNodePool *pool);

struct BnbHeapWait {
  int node;
  int distance;
};

struct BnbNodeHeap {
  int initial_size;
  int count;
  int capacity;
  int *slots;           // node indices; slot 0 holds the node taken next
  BnbNodeCompare compare;
  int base_limit;       // below 1 the waiting list is not used
  int current_limit;    // below 1 no limit
  int waitCount;
  int waiting_ordered;  // entry 0 holds the smallest distance
  int waiting_capacity;
  BnbHeapWait *waiting;
  BnbNodeDistance distance;
};
