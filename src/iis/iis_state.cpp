// Arrays of the IIS filter state, and the comparisons its lists are sorted with.
#include <cstdlib>

#include "iis/iis_work.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

// Zero-filled storage for count records, obtained as characters, so the count is scaled by
// sizeof(T) here. *p is overwritten whether or not the call succeeds: an array it still holds has
// to be released first.
template <typename T>
int calloc_records(T **p, mem_count_t count) {
  char *raw = nullptr;
  const int rc = mem_calloc_chars(&raw, count * sizeof(T), MEM_HERE);
  *p = reinterpret_cast<T *>(raw);
  return rc;
}

}  // namespace

// The rc chain makes the first failure skip every later allocation, and whatever the code was, the
// caller gets KXERR_NOT_ENOUGH_MEMORY. Nothing is released on that path: arrays obtained before
// the failure stay in w, for iis_free_state to release. Negative sizes count as 0.
int iis_alloc_state(KXmodel, IisWork *w) {
  const mem_count_t m = static_cast<mem_count_t>(w->n_rows < 0 ? 0 : w->n_rows);
  const mem_count_t n = static_cast<mem_count_t>(w->n_cols < 0 ? 0 : w->n_cols);
  int rc = 0;
  rc = rc ? rc : mem_calloc_doubles(&w->saved_costs, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&w->saved_lower, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&w->saved_upper, n, MEM_HERE);
  // With 2 rows and 3 columns this asks for 7 entries, and col_status below for 3 + 4 + 1 = 8. The
  // extra entry keeps the request above zero for a model without rows.
  rc = rc ? rc : mem_calloc_ints(&w->row_status, 3 * m + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&w->col_status, n + 2 * m + 1, MEM_HERE);
  // The four ltf arrays are allocated only when bit 16 of the level is set: level 17 gets them,
  // level 15 does not, and their pointers are then left as they were.
  if (!rc && (w->level & 16)) {
    rc = rc ? rc : mem_calloc_ints(&w->ltf_row_order, m, MEM_HERE);
    rc = rc ? rc : mem_calloc_ints(&w->ltf_col_order, n, MEM_HERE);
    rc = rc ? rc : mem_calloc_ints(&w->ltf_row_pos, m, MEM_HERE);
    rc = rc ? rc : mem_calloc_ints(&w->ltf_col_pos, n, MEM_HERE);
  }
  rc = rc ? rc : mem_calloc_ints(&w->col_index, n + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&w->row_index, m + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&w->scratch, n + 2 * m + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&w->elastic_cols, n + 2 * m + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&w->eq_rows, m + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&w->saved_row_types, m + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&w->saved_col_types, n + 1, MEM_HERE);
  rc = rc ? rc : calloc_records(&w->row_list, m);
  rc = rc ? rc : calloc_records(&w->col_list, n);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// Also releases saved_obj_qc, which iis_alloc_state does not allocate; its count goes to 0 with
// it, so that no loop over n_obj_qc reaches released entries.
void iis_free_state(IisWork *w) {
  mem_free(&w->saved_costs);
  mem_free(&w->saved_obj_qc);
  w->n_obj_qc = 0;
  mem_free(&w->saved_lower);
  mem_free(&w->saved_upper);
  mem_free(&w->row_status);
  mem_free(&w->col_status);
  mem_free(&w->ltf_row_order);
  mem_free(&w->ltf_col_order);
  mem_free(&w->ltf_row_pos);
  mem_free(&w->ltf_col_pos);
  mem_free(&w->col_index);
  mem_free(&w->row_index);
  mem_free(&w->scratch);
  mem_free(&w->elastic_cols);
  mem_free(&w->eq_rows);
  mem_free(&w->saved_row_types);
  mem_free(&w->saved_col_types);
  mem_free(&w->row_list);
  mem_free(&w->col_list);
}

// The model's own record wins over its parent's. The search goes up one level only, and the result
// is null when neither has one, so callers have to test it.
IisResult *iis_result_of(KXmodel model) {
  if (!model) return nullptr;
  if (model->pIisResult) return model->pIisResult;
  return model->pParentModel ? model->pParentModel->pIisResult : nullptr;
}

int iis_cmp_key_desc(const void *a, const void *b) {
  const double ka = static_cast<const IisRankEntry *>(a)->key;
  const double kb = static_cast<const IisRankEntry *>(b)->key;
  return ka > kb ? -1 : (ka < kb ? 1 : 0);
}

int iis_cmp_index_asc(const void *a, const void *b) {
  const double ia = static_cast<const IisRankEntry *>(a)->index;
  const double ib = static_cast<const IisRankEntry *>(b)->index;
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// Compares instead of subtracting, because a difference such as INT_MIN - 1 would overflow.
int iis_cmp_int_asc(const void *a, const void *b) {
  const int ia = *static_cast<const int *>(a);
  const int ib = *static_cast<const int *>(b);
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// Binary search, so the first n_eq_rows entries of eq_rows must be in ascending order. With {2, 5,
// 9}, row 5 gives 1 and row 4 gives -1.
int iis_eq_position(const IisWork *w, int r) {
  if (!w->eq_rows || w->n_eq_rows <= 0) return -1;
  const void *hit = std::bsearch(&r, w->eq_rows, static_cast<size_t>(w->n_eq_rows), sizeof(int),
                                 iis_cmp_int_asc);
  return hit ? static_cast<int>(static_cast<const int *>(hit) - w->eq_rows) : -1;
}
