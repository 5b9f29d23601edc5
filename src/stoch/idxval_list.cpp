// The growable (index, value) list of the event-tree code and the scenario queries.
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

IdxValList *sp_idxval_new(int n, int *error) {
  int dummy = 0;
  int &rc = error ? *error : dummy;
  rc = 0;
  // A null result with error 0 means an empty request, so callers must look at the error to
  // recognise a memory failure.
  if (n <= 0) return nullptr;
  IdxValList *l = nullptr;
  if (sp_calloc(&l, 1) || sp_calloc(&l->idx, n) || sp_calloc(&l->val, n)) {
    sp_idxval_free(&l);
    rc = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  l->cap = n;
  return l;
}

void sp_idxval_clear(IdxValList *l) {
  if (l) l->count = 0;
}

int sp_idxval_resize(IdxValList **pl, int n) {
  if (!pl) return KXERR_ILLEGAL_NULL_POINTER;
  // Asking for no room releases the list rather than keeping an empty one.
  if (n <= 0) return sp_idxval_free(pl);
  if (!*pl) {
    int rc = 0;
    *pl = sp_idxval_new(n, &rc);
    return rc;
  }
  IdxValList *l = *pl;
  if (sp_grow(&l->idx, l->cap, n) || sp_grow(&l->val, l->cap, n)) return KXERR_NOT_ENOUGH_MEMORY;
  // Entries past the new size are lost: a list of 5 resized to 3 keeps its first 3.
  if (l->count > n) l->count = n;
  l->cap = n;
  return 0;
}

int sp_idxval_free(IdxValList **pl) {
  if (!pl || !*pl) return 0;
  mem_free(&(*pl)->idx);
  mem_free(&(*pl)->val);
  mem_free(pl);
  return 0;
}
