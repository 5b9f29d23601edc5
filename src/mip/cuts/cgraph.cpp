// The binary conflict graph: adjacency lists linked through two flat slot arrays, with
// released slots recycled through a stack and geometric growth.
#include "mip/cuts/cgraph.h"

#include <algorithm>
#include <cstring>

#include "runtime/mem.h"

namespace {

// Literal u below n is a column and u + n its complement, so with n = 5, literals 2 and 7 are a
// pair.
int complement(const ConflictGraph *g, int u) { return u < g->n ? u + g->n : u - g->n; }

bool valid(const ConflictGraph *g, int u) { return u >= 0 && u < 2 * g->n; }

// Slot arrays of 2 * cap + 1 entries, contents kept.  All three are made first, so that
// a failure leaves the graph exactly as it was.
bool resize_slots(ConflictGraph *g, int cap) {
  const mem_count_t len = 2 * static_cast<mem_count_t>(cap) + 1;
  int *t = nullptr, *nx = nullptr, *fr = nullptr;
  if (mem_malloc_ints(&t, len, MEM_HERE) || mem_malloc_ints(&nx, len, MEM_HERE) ||
      mem_malloc_ints(&fr, len, MEM_HERE)) {
    mem_free(&t);
    mem_free(&nx);
    mem_free(&fr);
    return false;
  }
  // When shrinking, slots past the new length are lost, so cgraph_compact moves the live ones down
  // first. The stack is copied only up to freeCount.
  const size_t keep = static_cast<size_t>(std::min<mem_count_t>(len, 2 * static_cast<mem_count_t>(g->capacity) + 1));
  std::memcpy(t, g->target, sizeof(int) * keep);
  std::memcpy(nx, g->next, sizeof(int) * keep);
  std::memcpy(fr, g->freeSlots, sizeof(int) * std::min<size_t>(keep, static_cast<size_t>(g->freeCount)));
  mem_free(&g->target);
  mem_free(&g->next);
  mem_free(&g->freeSlots);
  g->target = t;
  g->next = nx;
  g->freeSlots = fr;
  g->capacity = cap;
  return true;
}

// New slots go to the front of the list. Each edge takes two, one in either end's list; a loop has
// both in one list.
void link(ConflictGraph *g, int slot, int from, int to) {
  g->target[slot] = to;
  g->next[slot] = g->head[from];
  g->head[from] = slot;
}

// Unlinks the slot of u's list that points to v; returns it, or -1.
int unlink(ConflictGraph *g, int u, int v) {
  int prev = -1;
  for (int s = g->head[u]; s != -1; prev = s, s = g->next[s]) {
    if (g->target[s] != v) continue;
    if (prev < 0)
      g->head[u] = g->next[s];
    else
      g->next[prev] = g->next[s];
    return s;
  }
  return -1;
}

void push_free(ConflictGraph *g, int s) { g->freeSlots[g->freeCount++] = s; }

}  // namespace

ConflictGraph *cgraph_create(int n, int capacity) {
  if (n < 0 || capacity < 0) return nullptr;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(ConflictGraph), MEM_HERE) != 0) return nullptr;
  ConflictGraph *g = reinterpret_cast<ConflictGraph *>(raw);
  g->n = n;
  g->capacity = capacity;
  const mem_count_t len = 2 * static_cast<mem_count_t>(capacity) + 1;
  if (mem_calloc_ints(&g->target, len, MEM_HERE) || mem_calloc_ints(&g->next, len, MEM_HERE) ||
      mem_calloc_ints(&g->freeSlots, len, MEM_HERE) ||
      (n > 0 && mem_malloc_ints(&g->head, 2 * static_cast<mem_count_t>(n), MEM_HERE))) {
    cgraph_free(&g);
    return nullptr;
  }
  // Slot 0 is a real slot, so -1 ends a list and a zeroed head would not read as empty.
  for (int u = 0; u < 2 * n; ++u) g->head[u] = -1;
  return g;
}

void cgraph_free(ConflictGraph **graph) {
  if (!graph || !*graph) return;
  ConflictGraph *g = *graph;
  mem_free(&g->target);
  mem_free(&g->next);
  mem_free(&g->head);
  mem_free(&g->freeSlots);
  mem_free(graph);
}

int cgraph_add_edge(ConflictGraph *g, int u, int v, int checkDuplicate, int limit) {
  if (!g || !valid(g, u) || !valid(g, v)) return 0;
  if (checkDuplicate)
    for (int s = g->head[u]; s != -1; s = g->next[s])
      if (g->target[s] == v) return 2;
  // The limit counts live slots, two per edge, and 0 means no limit: with limit 10 a fourth edge
  // goes in at 6 + 2 = 8 and a fifth is refused at 8 + 2 = 10.
  if (limit != 0 && (g->slotsUsed - g->freeCount) + 2 >= limit) return 0;
  // A stack holding a single slot is not used.  The new slots are counted first and
  // the arrays grown before any slot is placed.
  const int fromStack = g->freeCount > 2 ? 2 : g->freeCount == 2 ? 1 : 0;
  const int fresh = 2 - fromStack;
  if (fresh > 0 && 2 * g->capacity - g->slotsUsed < fresh) {
    // Growth is by half plus 1000, so 1000 becomes 2500; the ceiling keeps 2 * cap + 1 within int.
    const long long cap = static_cast<long long>(g->capacity) + g->capacity / 2 + 1000;
    if (cap > 0x3ffffffeLL || !resize_slots(g, static_cast<int>(cap))) return 0;
  }
  const int su = fromStack >= 1 ? g->freeSlots[--g->freeCount] : g->slotsUsed++;
  link(g, su, u, v);
  const int sv = fromStack >= 2 ? g->freeSlots[--g->freeCount] : g->slotsUsed++;
  link(g, sv, v, u);
  return 1;
}

int cgraph_delete_edge(ConflictGraph *g, int u, int v) {
  if (!g || !valid(g, u) || !valid(g, v)) return 0;
  const int su = unlink(g, u, v);
  if (su < 0) return 0;
  const int sv = unlink(g, v, u);
  push_free(g, su);
  if (sv >= 0) push_free(g, sv);
  return 1;
}

void cgraph_delete_literal_edges(ConflictGraph *g, int u, int alsoComplement) {
  if (!g || !valid(g, u)) return;
  const int lits[2] = {complement(g, u), u};
  for (int i = alsoComplement ? 0 : 1; i < 2; ++i) {
    const int w = lits[i];
    // Only the neighbours' lists need unlinking; w's own slots are released as the walk passes
    // them, and resetting the head at the end drops the whole list.
    for (int s = g->head[w]; s != -1;) {
      const int nxt = g->next[s];
      const int t = g->target[s];
      if (t != w) {
        const int back = unlink(g, t, w);
        if (back >= 0) push_free(g, back);
        push_free(g, s);
      } else {
        push_free(g, s);  // a loop holds its two slots in this list
      }
      s = nxt;
    }
    g->head[w] = -1;
  }
}

void cgraph_neighbours(const ConflictGraph *g, int u, int *countOut, int *listOut) {
  int c = 0;
  if (g && valid(g, u))
    for (int s = g->head[u]; s != -1; s = g->next[s]) {
      if (listOut) listOut[c] = g->target[s];
      ++c;
    }
  if (countOut) *countOut = c;
}

// The pointers go stale once cgraph_add_edge grows the arrays or cgraph_compact resizes them,
// since resize_slots frees the old ones.
void cgraph_raw_access(const ConflictGraph *g, int u, int *firstSlotOut, const int **nextOut,
                       const int **targetOut) {
  if (firstSlotOut) *firstSlotOut = g && valid(g, u) ? g->head[u] : -1;
  if (nextOut) *nextOut = g ? g->next : nullptr;
  if (targetOut) *targetOut = g ? g->target : nullptr;
}

// Packs the live slots into 0 to live - 1 and shrinks the arrays to fit. Example: slots 0 to 5
// used with 1 and 4 free gives live = 4, so slot 5 moves to 1, slot 4 is dropped and slotsUsed
// goes from 6 to 4. If the final resize fails, the larger arrays stay in use.
void cgraph_compact(ConflictGraph *g) {
  if (!g) return;
  const int live = g->slotsUsed - g->freeCount;
  if (g->freeCount > 0) {
    // Sorting puts the holes below live first, and there are as many of them as live slots at or
    // above live, so the loop below can fill them in order. Free slots at the top end are simply
    // given back.
    std::sort(g->freeSlots, g->freeSlots + g->freeCount);
    while (g->freeCount > 0 && g->freeSlots[g->freeCount - 1] == g->slotsUsed - 1) {
      --g->freeCount;
      --g->slotsUsed;
    }
  }
  int taken = 0;
  for (int u = 0; u < 2 * g->n; ++u) {
    int prev = -1;
    for (int s = g->head[u]; s != -1;) {
      const int nxt = g->next[s];
      int here = s;
      if (s >= live && taken < g->freeCount) {
        here = g->freeSlots[taken++];
        g->target[here] = g->target[s];
        g->next[here] = nxt;
        if (prev < 0)
          g->head[u] = here;
        else
          g->next[prev] = here;
        --g->slotsUsed;
      }
      prev = here;
      s = nxt;
    }
  }
  // Consumed slots leave the bottom of the stack; entries at or above the live count
  // are no longer handed out.
  int kept = 0;
  for (int i = taken; i < g->freeCount; ++i) {
    if (g->freeSlots[i] >= live) {
      --g->slotsUsed;
      continue;
    }
    g->freeSlots[kept++] = g->freeSlots[i];
  }
  g->freeCount = kept;
  (void)resize_slots(g, (g->slotsUsed + 1) / 2 + 1);
}

void cgraph_copy_mapped(ConflictGraph *dst, const ConflictGraph *src, const int *map, int renumber) {
  if (!dst || !src) return;
  const int ns = src->n, nd = dst->n;
  // Without renumber the map only filters: columns with a negative entry are left out and others
  // keep their number.
  auto column_ok = [&](int c) { return map ? map[c] >= 0 : c < nd; };
  auto literal_of = [&](int a) {
    const bool comp = a >= ns;
    // The complement offset is each graph's own n: when renumbering with ns = 5, nd = 3 and map[2]
    // = 1, literal 7 becomes 3 + 1 = 4.
    const int c = comp ? a - ns : a;
    const int d = renumber && map ? map[c] : c;
    return comp ? nd + d : d;
  };
  for (int a = 0; a < 2 * ns; ++a) {
    const int ca = a >= ns ? a - ns : a;
    if (!column_ok(ca)) continue;
    const int la = literal_of(a);
    for (int s = src->head[a]; s != -1; s = src->next[s]) {
      const int b = src->target[s];
      // An edge shows up from both ends and is copied from the lower literal only; loops are left
      // out by the same test.
      if (b <= a) continue;
      const int cb = b >= ns ? b - ns : b;
      if (!column_ok(cb)) continue;
      // Edges are added without a duplicate check or limit. A 0 ends the copy, and those already
      // added stay in dst.
      if (cgraph_add_edge(dst, la, literal_of(b), 0, 0) == 0) return;
    }
  }
}
