// The compact basis store of the tree search: node bases packed in one of two forms
// chosen once at set-up, shared between a node and its children by reference count.
//
// Dense form: per slot one signed reference-count byte, two bits per column (1 basic,
// 0 at lower bound, 2 at upper bound, 3 free or superbasic, four per byte from the low
// bits up) and one bit per row (1 basic, 0 nonbasic, rows beyond the stored count
// basic), stride bytes per slot.  List form: one run of ints per slot: word 0 the run
// length (negated when the nonbasic list holds the columns at upper bound), word 1 the
// stored row count, then for list kinds 0 and 1 the basic variables in basis order (a
// column j as j, row i as columns + i) followed by the shorter nonbasic-bound list (kind
// 0: columns at lower bound as j; kind 1: at upper bound as j; free or superbasic as
// -1 - j), and for list kind 2 all nonbasic variables (lower j, upper -1 - columns - j,
// free or superbasic -1 - j, a row i as columns + i).  Nonbasic rows come back at -1.
#pragma once

#include <cstdint>

#include "kavor.h"

struct BnbContext;

struct BnbBasisStore {
  std::uint8_t *dense_bytes;   // dense slot capacity x stride bytes
  int dense_capacity;
  int dense_used;              // slots handed out from the end
  int *dense_free;             // released slots
  int *dense_rows;             // per slot: rows stored
  int dense_free_count;
  int stride;                  // 1 + ceil(columns / 4) + ceil(row capacity / 8)
  int row_capacity;            // rows a dense slot can describe
  int *list_data;              // the packed runs
  int *slot_table;             // per slot: offset of its run, ints reserved
  int *list_free;              // released slots: s still owns its run, -1 - s gave it back;
                               // twice the slot capacity, the upper half compaction scratch
  std::int8_t *list_refs;      // per slot
  int list_free_count;
  int list_capacity;           // slots
  int list_int_capacity;       // ints in list_data
  int freed_ints;              // ints held by released slots that still own their runs
  int list_used;               // slots handed out from the end
  int list_ints_used;          // end of the used part of list_data
  int mode;                    // 1 dense, 0 list; -1 not set up
  int list_kind;               // 0, 1 (by the run's sign) or 2 (nonbasic runs)
};

// Creates the store for slots bases of columns columns and rows + extra rows: 0, or
// 2001 with everything freed.  A slot count below 1 allocates nothing.
int node_basis_store_init(BnbBasisStore *store, int slots, int columns, int rows, int extra);
void node_basis_store_free(BnbBasisStore *store);
// A slot for a basis (list form: of ints ints), or -1.  growth: slots added when the
// dense store is full (1: its capacity again, 0: none); in the list form 0 forbids
// doubling the data.
int node_basis_slot_alloc(BnbBasisStore *store, int ints, int growth);
void node_basis_slot_free(BnbBasisStore *store, int slot);
void node_basis_ref_inc(BnbBasisStore *store, int slot);
void node_basis_ref_dec(BnbBasisStore *store, int slot);
int node_basis_ref_get(const BnbBasisStore *store, int slot);
// Packs column and row statuses (KX_BASTYPE_*) into slot; the reference count becomes
// 0.  Returns 0; in the dense form 1 when the basic count differs from the row
// capacity; 2015 when the slot cannot hold the basis (a run too short, a miscounted
// basis, more rows than the dense row capacity).
int node_basis_pack(BnbBasisStore *store, int slot, const int *colStatus, const int *rowStatus,
                    int rows, int columns, int runLength, int atUpperFlag);
// Unpacks slot for rows wanted rows.  A free or superbasic column comes back -3 when
// model is null or the column is free in model, else -4.  *storedRows receives the
// rows stored, *basicCount (may be null) the basic entries found.  True when the
// basis is complete.
bool node_basis_unpack(const BnbBasisStore *store, int slot, int *colStatus, int *rowStatus,
                       int rows, int columns, int *storedRows, KXmodel model,
                       int *basicCount = nullptr);

// The node bases of the tree search.  The working model's basis is packed for node
// (-1: none): the slot, also written to the node, or -1.
int bnb_store_node_basis(BnbContext *ctx, int node, int *work);
// Loads node's stored basis into the working model (pending bounds sent first when
// fwork is given).  *storedRows (may be null) receives the rows of the loaded basis, or
// -1 when the cut pool's active set changed with it.  0, or an error of the cut pool.
int bnb_load_node_basis(BnbContext *ctx, int node, int *work, double *fwork, int *storedRows,
                        int cutPoolFlag);
// Drops node's slot, releasing it when no reference is left.
void bnb_node_basis_release(BnbContext *ctx, int node);
// Drops node's reference to its slot and the slot itself when no reference is left
// (nothing without a basis store); the node's slot becomes -1.
void bnb_drop_node_basis(BnbContext *ctx, int node);
