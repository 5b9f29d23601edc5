// The binary conflict graph: vertices are the 2n literals of n binary columns
// (literal j is x_j = 1, literal j + n is x_j = 0); an edge {u, v} says that u and v
// are not both true.  Every edge occupies two slots, one in each literal's list, and
// a new slot goes to the head of its list.  Released slots are recycled through a
// stack.  Every operation leaves the graph symmetric.
#pragma once

struct ConflictGraph {
  int n;             // columns; literals 0 .. 2n - 1
  int capacity;      // edges; the slot arrays hold 2 * capacity + 1 entries
  int *target;       // per slot: the literal it points to
  int *next;         // per slot: next slot of the same list, -1 at the end
  int *head;         // per literal: first slot, -1 for none
  int *freeSlots;    // stack of released slots
  int freeCount;
  int slotsUsed;     // slots 0 .. slotsUsed - 1 have been handed out
};

// A new empty graph, or null when memory runs out.
ConflictGraph *cgraph_create(int n, int capacity);
void cgraph_free(ConflictGraph **graph);
// 1 added, 2 already there (with checkDuplicate), 0 refused (literal out of range,
// the limit, or memory); a refused edge leaves the graph unchanged.  limit 0: none.
int cgraph_add_edge(ConflictGraph *g, int u, int v, int checkDuplicate, int limit);
// 1 removed, 0 when v is not in u's list.
int cgraph_delete_edge(ConflictGraph *g, int u, int v);
void cgraph_delete_literal_edges(ConflictGraph *g, int u, int alsoComplement);
void cgraph_neighbours(const ConflictGraph *g, int u, int *countOut, int *listOut);
void cgraph_raw_access(const ConflictGraph *g, int u, int *firstSlotOut, const int **nextOut,
                       const int **targetOut);
void cgraph_compact(ConflictGraph *g);
// Adds the source's edges to the destination through map (per source column, negative:
// removed; may be null), translating literals when renumber is set.
void cgraph_copy_mapped(ConflictGraph *dst, const ConflictGraph *src, const int *map, int renumber);
