// The node pool: one growable array of node records and one of bin-node entries, both
// with free lists, addressed by index; node initialisation, linking and unlinking, and
// the release of nodes and whole subtrees.
#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Doubles an array of records; a capacity that would pass the i32 range is refused.
template <typename T> int grow_records(T **array, int *capacity) {
  // The new size is worked out in 64 bits so that it can be compared before it is narrowed. A
  // capacity of 0 becomes 16, 16 becomes 32, and 1073741824 would need 2147483648, one above
  // INT_MAX, and is refused.
  const long long want = *capacity < 1 ? 16LL : 2LL * *capacity;
  if (want > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  char *p = reinterpret_cast<char *>(*array);
  const unsigned long long bytes = static_cast<unsigned long long>(want) * sizeof(T);
  // Until this succeeds the caller's pointer and capacity are untouched, so a failed growth leaves
  // the old array usable. Success may move the block: indices stay good, but a record pointer
  // taken before an allocation must be fetched again.
  if (mem_realloc_chars(&p, bytes, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  *array = reinterpret_cast<T *>(p);
  *capacity = static_cast<int>(want);
  return 0;
}

void log_growth(const BnbNodePool *pool, const char *what, int from, int to) {
  KXmodel m = pool->model;
  if (pool->print_level <= 1 || !m || !m->pfLogRelay) return;
  char line[128];
  std::snprintf(line, sizeof line, "\nIncrease %s size from =%u to %u \n\n", what,
                static_cast<unsigned>(from), static_cast<unsigned>(to));
  m->pfLogRelay(m, line, m->pvLogData);
}

// Clears the parent's slot that holds node; 0, or 2015 when the parent lists it in
// neither slot.
int detach_from_parent(BnbNodePool *pool, int node) {
  // Only the parent's side of the link is cleared. The node keeps its own parent index, which
  // node_remove_open still needs to step the current node upwards.
  BnbNode *nd = node_ptr(pool, node);
  BnbNode *p = node_ptr(pool, nd->parent);
  if (!p) return 0;
  if ((p->flags & NODE_CHILD1) && p->child1 == node) {
    p->child1 = -1;
    p->flags &= ~NODE_CHILD1;
    return 0;
  }
  if ((p->flags & NODE_CHILD2) && p->child2 == node) {
    p->child2 = -1;
    p->flags &= ~NODE_CHILD2;
    return 0;
  }
  return KXERR_INTERNAL_ERROR;
}

// The last entry fills the gap, so order is not kept: taking 4 out of 4, 7, 9 leaves 9, 7.
bool remove_from_list(int *list, int *count, int node) {
  for (int k = 0; k < *count; ++k)
    if (list[k] == node) {
      list[k] = list[*count - 1];
      *count -= 1;
      return true;
    }
  return false;
}

}  // namespace

// The pool record is overwritten without freeing what it held, so a pool already in use has to go
// through node_pool_free first.
int node_pool_init(BnbNodePool *pool, int capacity, int printLevel, int branchDir,
                   int binaryCount, KXmodel model) {
  *pool = BnbNodePool();
  // Index 0 is a real record, so the end of a free list is marked by -1.
  pool->free_head = pool->bin_free_head = -1;
  pool->print_level = printLevel;
  pool->branch_dir = branchDir;
  pool->binary_count = binaryCount;
  pool->model = model;
  // With no starting capacity the arrays are left to the first allocations, which grow them from
  // nothing.
  if (capacity < 1) return 0;
  char *p = nullptr;
  if (mem_calloc_chars(&p, static_cast<unsigned long long>(capacity) * sizeof(BnbNode), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  pool->nodes = reinterpret_cast<BnbNode *>(p);
  pool->capacity = capacity;
  // Fewer than four binaries get a fixed 100 entries; otherwise there is one entry per node
  // record. For a capacity of 1000, three binaries give 100 entries and four give 1000.
  const int bins = binaryCount < 4 ? 100 : capacity;
  p = nullptr;
  // If this fails, the node array already belongs to the pool and is given back by node_pool_free.
  if (mem_calloc_chars(&p, static_cast<unsigned long long>(bins) * sizeof(BnbBinNode), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  pool->bins = reinterpret_cast<BnbBinNode *>(p);
  pool->bin_capacity = bins;
  return 0;
}

void node_pool_free(BnbNodePool *pool) {
  if (!pool) return;
  mem_free(&pool->nodes);
  mem_free(&pool->bins);
  *pool = BnbNodePool();
  pool->free_head = pool->bin_free_head = -1;
}

// Apart from bin_head the record is not reset: a recycled slot still carries its former node's
// flags, links and bound change. The caller has to fill it, as node_init and node_make_sibling do.
int node_pool_alloc(BnbNodePool *pool, int *index) {
  int k;
  if (pool->free_count > 0 && pool->free_head >= 0) {
    pool->free_count -= 1;
    k = pool->free_head;
    // The free list runs through the parent field, last freed first. After freeing 5 and then 8,
    // the head is 8 and its parent field holds 5, so the next two allocations return 8 and 5.
    pool->free_head = pool->nodes[k].parent;
  } else {
    if (pool->used >= pool->capacity) {
      const int old = pool->capacity;
      if (grow_records(&pool->nodes, &pool->capacity) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      log_growth(pool, "node pool", old, pool->capacity);
    }
    k = pool->used++;
  }
  pool->nodes[k].bin_head = -1;
  *index = k;
  return 0;
}

// The entry comes back with value and next unset; the caller writes both when it hooks the entry
// into a node's chain.
int node_binpool_alloc(BnbNodePool *pool, int *index) {
  if (pool->bin_free_count > 0 && pool->bin_free_head >= 0) {
    pool->bin_free_count -= 1;
    *index = pool->bin_free_head;
    pool->bin_free_head = pool->bins[*index].next;
    return 0;
  }
  if (pool->bin_used >= pool->bin_capacity) {
    const int old = pool->bin_capacity;
    if (grow_records(&pool->bins, &pool->bin_capacity) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    log_growth(pool, "bin node pool", old, pool->bin_capacity);
  }
  *index = pool->bin_used++;
  return 0;
}

void node_binpool_release(BnbNodePool *pool, int entry) {
  pool->bins[entry].next = pool->bin_free_head;
  pool->bin_free_head = entry;
  pool->bin_free_count += 1;
}

// The node must already be out of its parent's slots and have no children that are still needed,
// because its parent field turns into the free list link here.
void node_free(BnbNodePool *pool, int node) {
  BnbNode *nd = &pool->nodes[node];
  for (int e = nd->bin_head; e >= 0;) {
    // Releasing the entry overwrites its next with the free list head, so the rest of the chain
    // has to be read first.
    const int next = pool->bins[e].next;
    node_binpool_release(pool, e);
    e = next;
  }
  nd->bin_head = -1;
  nd->parent = pool->free_head;
  pool->free_head = node;
  pool->free_count += 1;
}

// The test is against the records handed out so far, not against the capacity. A freed slot below
// that mark still yields a pointer, so a non-null result does not prove that the node is live.
BnbNode *node_ptr(BnbNodePool *pool, int index) {
  if (!pool || !pool->nodes || index < 0 || index >= pool->used) return nullptr;
  return &pool->nodes[index];
}

const BnbNode *node_ptr(const BnbNodePool *pool, int index) {
  if (!pool || !pool->nodes || index < 0 || index >= pool->used) return nullptr;
  return &pool->nodes[index];
}

// Fills the child's side only: the parent's slot and flag, and the node's bound change, are left
// to the caller. Without a parent the bound is not set either.
void node_init(BnbNodePool *pool, int node, int parent, int depth) {
  BnbNode *nd = &pool->nodes[node];
  const BnbNode *p = node_ptr(pool, parent);
  if (p) {
    nd->parent = parent;
    nd->basis_slot = p->basis_slot;
    nd->bound = p->bound;
    nd->frac_count = p->frac_count;
    nd->estimate_inc = p->estimate_inc;
  } else {
    nd->parent = -1;
    nd->basis_slot = -1;
    nd->frac_count = 1;
    nd->estimate_inc = 0.0f;
  }
  // Depth comes from the caller because it is not simply the parent's plus one: node_record_bounds
  // inserts nodes that share the depth of the node below them.
  nd->depth = depth;
  nd->branch_dist = 0.0f;
  nd->child1 = nd->child2 = -1;
  nd->flags = nd->outcome = 0;
}

// The target's own entries stay in front: 3, 7 joined by a source chain of 9 gives 3, 7, 9. The
// two nodes must differ, since a chain appended to itself would never end.
void node_move_binchain(int source, int target, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *s = &pool->nodes[source], *t = &pool->nodes[target];
  if (s->bin_head < 0) return;
  if (t->bin_head < 0) {
    t->bin_head = s->bin_head;
  } else {
    int e = t->bin_head;
    while (pool->bins[e].next >= 0) e = pool->bins[e].next;
    pool->bins[e].next = s->bin_head;
  }
  s->bin_head = -1;
}

// Returns 1 when the node was taken out and 0 when nothing changed. The node is not freed; it ends
// without parent or children and remains the caller's to release.
int node_unlink_child(int node, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *nd = node_ptr(pool, node);
  if (!nd || nd->parent < 0) return 0;
  const int pi = nd->parent;
  BnbNode *p = &pool->nodes[pi];
  int slot = 0;
  if ((p->flags & NODE_CHILD2) && p->child2 == node) slot = 2;
  else if ((p->flags & NODE_CHILD1) && p->child1 == node) slot = 1;
  if (slot == 0) return 0;
  const bool has1 = nd->flags & NODE_CHILD1, has2 = nd->flags & NODE_CHILD2;
  // Two children plus an existing sibling would need three places, and the parent has two.
  if (has1 && has2 && (p->flags & NODE_CHILD1) && (p->flags & NODE_CHILD2)) return 0;
  // The node leaves its slot in the parent; its children, if any, take its place.
  if (slot == 1) {
    p->child1 = -1;
    p->flags &= ~NODE_CHILD1;
  } else {
    p->child2 = -1;
    p->flags &= ~NODE_CHILD2;
  }
  if (!has1 && !has2) {
    nd->parent = -1;
    return 1;
  }
  auto place = [&](int child, bool first) {
    pool->nodes[child].parent = pi;
    if (first) {
      p->child1 = child;
      p->flags |= NODE_CHILD1;
    } else {
      p->child2 = child;
      p->flags |= NODE_CHILD2;
    }
  };
  // A single child takes the slot the node had, whichever slot it held before; two children keep
  // their own sides. For a node in slot 2 with only a first child, that child becomes the parent's
  // second.
  if (has2) place(nd->child2, slot == 1 && !has1);
  if (has1) place(nd->child1, !(slot == 2 && !has2));
  nd->child1 = nd->child2 = -1;
  nd->flags &= ~(NODE_CHILD1 | NODE_CHILD2);
  nd->parent = -1;
  return 1;
}

// Expects a node without children. The free comes last because the steps before it still read the
// record's flags, bound change and parent.
int node_remove_open(int node, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *nd = &pool->nodes[node];
  bool listed = false;
  if (nd->flags & NODE_OPEN) {
    ctx->open_nodes -= 1;
    (void)node_heap_remove(node_current_heap(ctx), node, pool);
    listed = true;
  } else if (nd->flags & NODE_SELECTED) {
    // A selected node has left the heap and sits in one of the two held lists, so the second is
    // searched only when the first does not have it.
    if (!remove_from_list(ctx->heldNodes1, &ctx->heldCount1, node))
      (void)remove_from_list(ctx->heldNodes2, &ctx->heldCount2, node);
    nd->flags &= ~NODE_SELECTED;
    ctx->open_nodes -= 1;
    listed = true;
  }
  // An open node's reference to its stored basis goes with it.
  if (listed) bnb_drop_node_basis(ctx, node);
  int err = 0;
  if (node == ctx->cur_node) {
    // The working model still carries this node's change. It is undone while the record is intact,
    // and the parent then becomes the current node. Releasing 5 in the path 2, 5, 9 with 9 current
    // undoes 9, then 5, and ends at 2.
    err = node_undo_change(node, ctx, 1, 1, 1);
    ctx->lp_solution_valid = 3;
    ctx->cur_node = pool->nodes[node].parent;
  }
  if (node == ctx->root_node) ctx->root_node = -1;
  // A released tree root must not be taken for the root of a later node of its slot.
  if (ctx->tree_roots)
    for (int t = 0; t < ctx->tree_count; ++t)
      if (ctx->tree_roots[t] == node) ctx->tree_roots[t] = -1;
  node_free(pool, node);
  return err;
}

// Children go first, each detaching itself, so the node is childless when it is freed. It needs no
// work stack, but the call depth grows with the height of the subtree.
int node_release_recursive(int node, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  int err = 0;
  const BnbNode *nd = &pool->nodes[node];
  if (nd->flags & NODE_CHILD1) err = node_release_recursive(nd->child1, ctx);
  nd = &pool->nodes[node];
  if (err == 0 && (nd->flags & NODE_CHILD2)) err = node_release_recursive(nd->child2, ctx);
  if (err) return err;
  err = detach_from_parent(pool, node);
  if (err) return err;
  return node_remove_open(node, ctx);
}

int node_release(int node, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  if (!node_ptr(pool, node)) return 0;
  // The work stack is set up before anything is unlinked: without memory for it the
  // recursive release takes over, and it detaches the node itself.
  std::vector<int> stack;
  try {
    stack.push_back(node);
  } catch (const std::bad_alloc &) {
    return node_release_recursive(node, ctx);
  }
  int err = detach_from_parent(pool, node);
  if (err) return err;
  // A node stays on the stack until its children are gone. The first visit pushes them and clears
  // their flags, the second finds no flags and frees it: A with children B and C is released as C,
  // B, A.
  while (!stack.empty()) {
    const int top = stack.back();
    BnbNode *t = &pool->nodes[top];
    if (!(t->flags & (NODE_CHILD1 | NODE_CHILD2))) {
      stack.pop_back();
      const int r = node_remove_open(top, ctx);
      // The first error is remembered while the loop goes on, so that the rest of the subtree is
      // still released.
      if (r && err == 0) err = r;
      continue;
    }
    for (int which = 1; which <= 2; ++which) {
      t = &pool->nodes[top];
      const unsigned char bit = which == 1 ? NODE_CHILD1 : NODE_CHILD2;
      if (!(t->flags & bit)) continue;
      const int c = which == 1 ? t->child1 : t->child2;
      // Both directions of the link must agree before the child is followed.
      if (pool->nodes[c].parent != top) return KXERR_INTERNAL_ERROR;
      bool pushed = true;
      try {
        stack.push_back(c);
      } catch (const std::bad_alloc &) {
        pushed = false;
      }
      if (!pushed) {
        // Still linked: the recursive release detaches the child from top itself.
        const int r = node_release_recursive(c, ctx);
        if (r) return r;
        continue;
      }
      t = &pool->nodes[top];
      if (which == 1) t->child1 = -1;
      else t->child2 = -1;
      t->flags &= static_cast<unsigned char>(~bit);
    }
  }
  return err;
}

int node_release_chain(int node, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  for (int k = node; node_ptr(pool, k);) {
    // Read before the release, which reuses the field for the free list.
    const int parent = pool->nodes[k].parent;
    const int err = node_release(k, ctx);
    if (err) return err;
    const BnbNode *p = node_ptr(pool, parent);
    // The climb ends at the search root, at a node without a parent, or at one that still has a
    // child. The starting node itself is released without these tests.
    if (!p || parent == ctx->root_node || p->parent < 0) return 0;
    if (p->flags & (NODE_CHILD1 | NODE_CHILD2)) return 0;
    k = parent;
  }
  return 0;
}

// Builds the complementary branch: x <= 3 on the given node yields x >= 4 here, and x >= 4 yields
// x <= 3. The new node is not linked to a parent and its bound is not set; both are left to the
// caller.
int node_make_sibling(int node, BnbContext *ctx, int *out, int depth) {
  BnbNodePool *pool = &ctx->node_pool;
  int k = -1;
  if (node_pool_alloc(pool, &k) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // Copied only after the allocation, which may have moved the array.
  const BnbChange given = pool->nodes[node].chg;
  BnbNode *nd = &pool->nodes[k];
  nd->parent = -1;
  nd->basis_slot = -1;
  nd->estimate_inc = 0.0f;
  nd->frac_count = 1;
  nd->depth = depth;
  nd->child1 = nd->child2 = -1;
  nd->flags = NODE_SETTLED;
  nd->outcome = 0;
  nd->branch_dist = 0.5f;
  nd->chg = BnbChange();
  nd->chg.index = given.index;
  const int j = given.index;
  const int ki = j >= 0 && ctx->ipdata.colToInt ? ctx->ipdata.colToInt[j] : -1;
  if (given.kind == CHG_INT_UB) {
    nd->chg.kind = CHG_INT_LB;
    // The old value is the bound in force at the time of the call, or 0 when the column has no
    // integer index.
    nd->chg.old = ki >= 0 ? ctx->ipdata.intLower[ki] : 0;
    nd->chg.new_ = given.new_ + 1;
  } else {
    nd->chg.kind = CHG_INT_UB;
    nd->chg.old = ki >= 0 ? ctx->ipdata.intUpper[ki] : 0;
    nd->chg.new_ = given.new_ - 1;
  }
  *out = k;
  return 0;
}

// Compares records made of an int followed by a float, larger float first. The bytes are copied
// out, so the records need no particular alignment.
int node_cmp_f32_desc(const void *a, const void *b) {
  float fa, fb;
  std::memcpy(&fa, static_cast<const char *>(a) + sizeof(int), sizeof fa);
  std::memcpy(&fb, static_cast<const char *>(b) + sizeof(int), sizeof fb);
  return fa > fb ? -1 : fa < fb ? 1 : 0;
}

// Ties go to the smaller index, which fixes the order even under a sort that is not stable: (4,
// 0.5), (7, 0.9), (2, 0.5) becomes 7, 2, 4.
int node_cmp_f32_desc_idx(const void *a, const void *b) {
  const int r = node_cmp_f32_desc(a, b);
  if (r) return r;
  int ia, ib;
  std::memcpy(&ia, a, sizeof ia);
  std::memcpy(&ib, b, sizeof ib);
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}
