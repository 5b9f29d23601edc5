// The open-node heap: a binary heap of node indices under the comparator of the
// node-selection rule, and a waiting list of nodes whose local-branching distance from
// the incumbent is above the current limit.  Every open node records its position in
// its change record's aux word (k: heap slot k, ~k: waiting entry k).
#include <algorithm>
#include <climits>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "runtime/mem.h"

namespace {

// Keeps the open nodes in two places: an array heap with the preferred node in slot 0, and an
// unsorted waiting list that is consulted only once the heap runs empty. A push measures the
// node's distance and picks the place; a pop refills the heap from the waiting list under a new
// limit. All moves go through place and wait_place, which keep the node's aux position in step, so
// that a removal finds its entry without a search. NODE_OPEN is set while a node is in either
// place, and aux is meaningful only then.
int grow_ints(int **array, int *capacity, long long want) {
  if (want > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  if (mem_realloc_ints(array, static_cast<mem_count_t>(want), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *capacity = static_cast<int>(want);
  return 0;
}

// The reference is valid only as long as pool->nodes is not reallocated.
BnbNode &rec(BnbNodePool *pool, int node) { return pool->nodes[node]; }

// Slot and aux must change together, or node_heap_remove would reject the node with 2004.
void place(BnbNodeHeap *h, BnbNodePool *pool, int slot, int node) {
  h->slots[slot] = node;
  rec(pool, node).chg.aux = slot;
}

// Moves a hole upward and writes the node once at the end, so the given slot need not hold the
// node beforehand. compare(a, b) is true when a goes before b.
void sift_up(BnbNodeHeap *h, BnbNodePool *pool, int slot, int node) {
  const BnbNode *nd = &rec(pool, node);
  while (slot > 0) {
    const int up = (slot - 1) / 2;
    if (!h->compare(nd, &rec(pool, h->slots[up]), pool)) break;
    place(h, pool, slot, h->slots[up]);
    slot = up;
  }
  place(h, pool, slot, node);
}

// The preferred child moves up into the hole until neither child goes before the node. The count
// must already exclude a slot that was taken out, as the child tests rely on it.
void sift_down(BnbNodeHeap *h, BnbNodePool *pool, int slot, int node) {
  const BnbNode *nd = &rec(pool, node);
  for (;;) {
    const int a = 2 * slot + 1, b = a + 1;
    int best = -1;
    if (a < h->count && h->compare(&rec(pool, h->slots[a]), nd, pool)) best = a;
    if (b < h->count) {
      const BnbNode *ref = best >= 0 ? &rec(pool, h->slots[best]) : nd;
      if (h->compare(&rec(pool, h->slots[b]), ref, pool)) best = b;
    }
    if (best < 0) break;
    place(h, pool, slot, h->slots[best]);
    slot = best;
  }
  place(h, pool, slot, node);
}

// Puts the node into the heap proper.
int heap_insert(BnbNodeHeap *h, int node, BnbNodePool *pool) {
  // Growth comes before any change to the node, so a failure leaves the heap and the flags as they
  // were. The added 1 lets even a zero capacity grow.
  if (h->count >= h->capacity &&
      grow_ints(&h->slots, &h->capacity, 2LL * h->capacity + 1) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  rec(pool, node).flags |= NODE_OPEN;
  const int slot = h->count++;
  sift_up(h, pool, slot, node);
  return 0;
}

// The slot taken out is refilled from the last one.
void heap_take(BnbNodeHeap *h, BnbNodePool *pool, int slot) {
  rec(pool, h->slots[slot]).flags &= ~NODE_OPEN;
  h->count -= 1;
  if (slot == h->count) return;
  const int last = h->slots[h->count];
  const int up = (slot - 1) / 2;
  // The last node can come from another subtree and go before the parent of the freed slot, so it
  // may have to rise instead of sink. A pop from slot 0 can only sink.
  if (slot > 0 && h->compare(&rec(pool, last), &rec(pool, h->slots[up]), pool))
    sift_up(h, pool, slot, last);
  else
    sift_down(h, pool, slot, last);
}

int wait_entry_grow(BnbNodeHeap *h) {
  const long long want = 2LL * h->waiting_capacity + 1;
  if (want > INT_MAX / 2) return KXERR_NOT_ENOUGH_MEMORY;
  char *p = reinterpret_cast<char *>(h->waiting);
  if (mem_realloc_chars(&p, static_cast<mem_count_t>(want) * sizeof(BnbHeapWait), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  h->waiting = reinterpret_cast<BnbHeapWait *>(p);
  h->waiting_capacity = static_cast<int>(want);
  return 0;
}

void wait_place(BnbNodeHeap *h, BnbNodePool *pool, int k, BnbHeapWait e) {
  h->waiting[k] = e;
  // The complement keeps waiting positions negative, even the first: entry 0 is stored as -1 and
  // entry 3 as -4, so neither can be mistaken for a heap slot.
  rec(pool, e.node).chg.aux = ~k;
}

}  // namespace

// The waiting list is allocated only when first needed. A baseLimit below 1 or a null distance
// function sends every push straight to the heap.
int node_heap_init(BnbNodeHeap *heap, BnbNodeCompare compare, BnbNodeDistance distance,
                   int baseLimit) {
  *heap = BnbNodeHeap();
  heap->initial_size = 32001;
  heap->base_limit = heap->current_limit = baseLimit;
  heap->compare = compare;
  heap->distance = distance;
  if (mem_calloc_ints(&heap->slots, 32001, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  heap->capacity = 32001;
  return 0;
}

// Accepts null and frees the two arrays, but not the heap structure itself.
void node_heap_free(BnbNodeHeap *heap) {
  if (!heap) return;
  mem_free(&heap->slots);
  char *p = reinterpret_cast<char *>(heap->waiting);
  mem_free(&p);
  heap->waiting = nullptr;
}

bool node_heap_is_empty(const BnbNodeHeap *heap) {
  return heap->count + std::max(heap->waitCount, 0) == 0;
}

int node_heap_push(BnbNodeHeap *h, int node, BnbNodePool *pool) {
  // A current limit of 0, which a pop can set, turns the distance test off until a flush restores
  // the base limit.
  if (h->base_limit >= 1 && h->current_limit >= 1 && h->distance) {
    const int d = h->distance(pool->ctx, &rec(pool, node), pool);
    if (d > h->current_limit) {
      if (h->waiting_capacity == 0) {
        const long long first = std::max(h->initial_size, h->capacity) / 2;
        char *p = nullptr;
        if (mem_calloc_chars(&p, static_cast<mem_count_t>(first) * sizeof(BnbHeapWait), MEM_HERE) != 0) {
          // Without memory for the list, this push fails and the negative limit keeps later pushes
          // from trying to wait.
          h->base_limit = -1;
          return KXERR_NOT_ENOUGH_MEMORY;
        }
        h->waiting = reinterpret_cast<BnbHeapWait *>(p);
        h->waiting_capacity = static_cast<int>(first);
      }
      if (h->waitCount >= h->waiting_capacity && wait_entry_grow(h) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      const BnbHeapWait e{node, d};
      if (h->waitCount == 0) {
        wait_place(h, pool, 0, e);
        h->waiting_ordered = 1;
      } else if (h->waiting_ordered && d < h->waiting[0].distance) {
        // A closer node takes the front and the old front entry moves to the end, which lets a pop
        // read the smallest distance from entry 0 without a scan.
        wait_place(h, pool, h->waitCount, h->waiting[0]);
        wait_place(h, pool, 0, e);
      } else {
        wait_place(h, pool, h->waitCount, e);
      }
      rec(pool, node).flags |= NODE_OPEN;
      h->waitCount += 1;
      return 0;
    }
  }
  return heap_insert(h, node, pool);
}

// The flag does not change the node's place in the heap; node_heap_pop reads it to pass over the
// node while others are available.
int node_heap_push_flagged(BnbNodeHeap *heap, int node, BnbNodePool *pool) {
  rec(pool, node).flags |= NODE_DEFERRED;
  return node_heap_push(heap, node, pool);
}

int node_heap_pop(BnbNodeHeap *h, int *node, BnbNodePool *pool) {
  if (h->count + h->waitCount < 1) return 2002;
  if (h->count == 0) {
    // Entry 0 gives the distance when the ordered flag is set; otherwise the whole list is
    // scanned.
    int d = h->waiting[0].distance;
    if (!h->waiting_ordered)
      for (int k = 1; k < h->waitCount; ++k) d = std::min(d, h->waiting[k].distance);
    const long long limit = static_cast<long long>(d) + h->base_limit;
    // With base_limit 10, a distance of 15 gives limit 25 and admits nodes up to 25. A distance of
    // 35 gives 45, above max(40, 20), so all waiting nodes enter and the limit becomes 0.
    const bool all = limit > std::max(4LL * h->base_limit, 20LL);
    h->current_limit = all ? 0 : static_cast<int>(limit);
    int kept = 0;
    for (int k = 0; k < h->waitCount; ++k) {
      const BnbHeapWait e = h->waiting[k];
      if (all || e.distance <= h->current_limit) {
        if (heap_insert(h, e.node, pool) != 0) {
          // The entries not yet moved stay waiting.
          for (int q = k; q < h->waitCount; ++q) wait_place(h, pool, kept++, h->waiting[q]);
          h->waitCount = kept;
          return KXERR_NOT_ENOUGH_MEMORY;
        }
      } else {
        // Kept entries are packed toward the front. The write position never passes the read
        // position, so no unread entry is overwritten.
        wait_place(h, pool, kept++, e);
      }
    }
    h->waiting_ordered = 1;
    h->waitCount = kept;
  }
  int slot = 0;
  // A deferred node on top is passed over for the first one in array order that is not deferred,
  // which need not be the best of them. If all are deferred, the last slot is taken, which needs
  // no refill.
  if (rec(pool, h->slots[0]).flags & NODE_DEFERRED) {
    slot = h->count - 1;
    for (int k = 1; k < h->count; ++k)
      if (!(rec(pool, h->slots[k]).flags & NODE_DEFERRED)) {
        slot = k;
        break;
      }
  }
  *node = h->slots[slot];
  heap_take(h, pool, slot);
  return 0;
}

int node_heap_remove(BnbNodeHeap *h, int node, BnbNodePool *pool) {
  BnbNode &nd = rec(pool, node);
  // A node that is not open has a stale aux word, so it is left alone and the call succeeds. The
  // codes 2003 and 2004 report a position out of range or held by another node.
  if (!(nd.flags & NODE_OPEN)) return 0;
  const int pos = nd.chg.aux;
  if (pos < 0) {
    const int k = ~pos;
    if (k >= h->waitCount) return 2003;
    if (h->waiting[k].node != node) return 2004;
    nd.flags &= ~NODE_OPEN;
    h->waitCount -= 1;
    if (k != h->waitCount) {
      wait_place(h, pool, k, h->waiting[h->waitCount]);
      // The entry moved to the front came from the end and may not be the closest, so the next pop
      // has to scan.
      if (k == 0) h->waiting_ordered = 0;
    }
    return 0;
  }
  if (pos >= h->count) return 2003;
  if (h->slots[pos] != node) return 2004;
  heap_take(h, pool, pos);
  return 0;
}

int node_heap_flush_waiting(BnbNodeHeap *h, BnbNodePool *pool) {
  // Every waiting node enters the heap whatever its distance, while later pushes are measured
  // against the base limit again.
  h->current_limit = h->base_limit;
  for (int k = 0; k < h->waitCount; ++k) {
    if (heap_insert(h, h->waiting[k].node, pool) != 0) {
      int kept = 0;
      for (int q = k; q < h->waitCount; ++q) wait_place(h, pool, kept++, h->waiting[q]);
      h->waitCount = kept;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  h->waitCount = 0;
  return 0;
}

int node_heap_reorder(BnbNodeHeap *h, BnbNodeCompare compare, BnbNodePool *pool) {
  if (h->count == 0) return 0;
  const long long n = h->count;
  if (h->capacity < 2 * n && grow_ints(&h->slots, &h->capacity, 2 * n + 1) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  h->compare = compare;
  // The upper half serves as a copy to read from while the heap is rebuilt in the lower half,
  // hence the capacity of at least 2n. Reinserting through sift_up also renews each aux position.
  std::copy(h->slots, h->slots + n, h->slots + n);
  h->count = 0;
  for (long long k = 0; k < n; ++k) {
    const int node = h->slots[n + k];
    const int slot = h->count++;
    sift_up(h, pool, slot, node);
  }
  return 0;
}

// In decomposition mode each tree has its own heap; without a valid current tree the shared
// open_heap is used.
BnbNodeHeap *node_current_heap(BnbContext *ctx) {
  if (ctx->tree_count > 0 && ctx->tree_heaps && ctx->cur_tree >= 0 &&
      ctx->cur_tree < ctx->tree_count)
    return &ctx->tree_heaps[ctx->cur_tree];
  return &ctx->open_heap;
}
