// The compact basis store: set-up and release, slot allocation with best-fit reuse,
// compaction and growth, reference counts, and packing and unpacking of one basis.
// Sizes are computed in 64 bits; a store that would pass the i32 range counts as an
// allocation failure.
#include "mip/tree/basis_store.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Stores many simplex bases in numbered slots, in one of two forms that the set-up picks by
// estimated size. The dense form gives each slot a fixed stride of bytes: a reference count, two
// bits per column and one bit per row. The list form keeps runs of ints of varying length in one
// array, found through a table of offset and length per slot, so runs can move while slot numbers
// stay valid. A slot is allocated, then packed, which sets its count to 0, and only then
// referenced. A count that falls to 0 releases nothing; the owner must free the slot itself.
constexpr std::int8_t kFreedRef = INT8_MIN;  // reference byte of a released slot

bool fits_i32(long long v) { return v >= 0 && v <= INT_MAX; }

int realloc_bytes(std::uint8_t **p, long long n) {
  char *c = reinterpret_cast<char *>(*p);
  const int r = mem_realloc_chars(&c, static_cast<mem_count_t>(n), MEM_HERE);
  *p = reinterpret_cast<std::uint8_t *>(c);
  return r;
}

int realloc_refs(std::int8_t **p, long long n) {
  char *c = reinterpret_cast<char *>(*p);
  const int r = mem_realloc_chars(&c, static_cast<mem_count_t>(n), MEM_HERE);
  *p = reinterpret_cast<std::int8_t *>(c);
  return r;
}

// In the dense form the count is the first byte of the slot's own stride, in the list form an
// entry of a separate array. Null for a slot never handed out or a store whose set-up failed,
// which callers treat as nothing to do.
std::int8_t *ref_of(BnbBasisStore *s, int slot) {
  if (slot < 0) return nullptr;
  if (s->mode == 1) {
    if (slot >= s->dense_used || !s->dense_bytes) return nullptr;
    return reinterpret_cast<std::int8_t *>(s->dense_bytes + static_cast<long long>(slot) * s->stride);
  }
  if (s->mode == 0 && slot < s->list_used && s->list_refs) return &s->list_refs[slot];
  return nullptr;
}

// ---- Dense form ---------------------------------------------------------------------

int dense_alloc(BnbBasisStore *s, int growth) {
  if (s->stride <= 0) return -1;
  int slot = -1;
  if (s->dense_free_count > 0) {
    // The free stack has one place per slot and cannot overflow, because a slot already marked as
    // released is not pushed again.
    slot = s->dense_free[--s->dense_free_count];
  } else if (s->dense_used < s->dense_capacity) {
    slot = s->dense_used++;
  } else {
    if (growth <= 0) return -1;
    // growth 1 doubles the store and a larger value adds that many slots: from 100 slots, 1 gives
    // 200 and 50 gives 150. Doubling an empty store gains nothing and is refused below.
    const long long cap = static_cast<long long>(s->dense_capacity) + (growth == 1 ? s->dense_capacity : growth);
    const long long bytes = cap * s->stride;
    if (cap <= s->dense_capacity || !fits_i32(cap) || !fits_i32(bytes)) return -1;
    const long long oldCap = s->dense_capacity;
    if (mem_grow_aside(&s->dense_bytes, oldCap * s->stride, bytes) || mem_grow_aside(&s->dense_free, oldCap, cap) ||
        mem_grow_aside(&s->dense_rows, oldCap, cap))
      return -1;
    // Raised only once all three arrays have grown, so a failure part-way leaves the old count in
    // force.
    s->dense_capacity = static_cast<int>(cap);
    slot = s->dense_used++;
  }
  s->dense_bytes[static_cast<long long>(slot) * s->stride] = 0;
  return slot;
}

// ---- List form ----------------------------------------------------------------------

// Every released slot gives its run back; the live runs move down to be contiguous.
void list_compact(BnbBasisStore *s) {
  // A released slot that has lost its run stays on the free stack as -1 - e, so that slot 0 can be
  // told apart too. Its number is reusable, but it needs a new run.
  for (int k = 0; k < s->list_free_count; ++k) {
    const int e = s->list_free[k];
    if (e < 0) continue;
    s->slot_table[2 * e] = -1;
    s->slot_table[2 * e + 1] = 0;
    s->list_free[k] = -1 - e;
  }
  // The free stack is allocated at twice the slot count; its entries fit in the lower half, so the
  // upper half can hold the live slots here without an allocation.
  int *live = s->list_free + s->list_capacity;
  int count = 0;
  for (int t = 0; t < s->list_used; ++t)
    if (s->slot_table[2 * t + 1] > 0 && s->list_refs[t] != kFreedRef) live[count++] = t;
  // Moving the runs in order of offset means each one only moves down, onto space already vacated,
  // and never over a run still waiting.
  std::sort(live, live + count, [s](int a, int b) { return s->slot_table[2 * a] < s->slot_table[2 * b]; });
  int end = 0;
  for (int k = 0; k < count; ++k) {
    const int t = live[k];
    const int off = s->slot_table[2 * t], reserved = s->slot_table[2 * t + 1];
    // A packed run holds its length, possibly negated, in its first int, so a run reserved at 40
    // but packed with 30 shrinks to 30. A slot not packed yet has 0 there and keeps its whole
    // reservation.
    int len = std::abs(s->list_data[off]);
    if (len < 2 || len > reserved) len = reserved;
    if (off != end) std::memmove(s->list_data + end, s->list_data + off, sizeof(int) * static_cast<size_t>(len));
    s->slot_table[2 * t] = end;
    s->slot_table[2 * t + 1] = len;
    end += len;
  }
  s->list_ints_used = end;
  s->freed_ints = 0;
}

int list_alloc(BnbBasisStore *s, int n, int growth) {
  // A run needs at least its two header ints, the length and the row count.
  if (n < 2) n = 2;
  // 1. Best fit among released slots that still own their runs.
  int best = -1;
  // The smallest run that fits wins: with released runs of 50, 30 and 40, a request for 35 takes
  // the 40. The slot keeps all 40 until a compaction trims it.
  for (int k = 0; k < s->list_free_count; ++k) {
    const int e = s->list_free[k];
    if (e < 0 || s->slot_table[2 * e + 1] < n) continue;
    if (best < 0 || s->slot_table[2 * e + 1] < s->slot_table[2 * s->list_free[best] + 1]) best = k;
  }
  if (best >= 0) {
    const int slot = s->list_free[best];
    s->list_free[best] = s->list_free[--s->list_free_count];
    // Releases add the packed length while reuse subtracts the requested one, so this is an
    // estimate and is held at zero.
    s->freed_ints = std::max(0, s->freed_ints - n);
    s->list_refs[slot] = 0;
    s->list_data[s->slot_table[2 * slot]] = 0;
    return slot;
  }
  // 2. Compaction when space or slots run out and enough has been released.
  bool runless = false;
  // A released slot without a run can take a new one, so a full slot table alone is then no reason
  // to compact.
  for (int k = 0; k < s->list_free_count && !runless; ++k) runless = s->list_free[k] < 0;
  const bool full = static_cast<long long>(s->list_ints_used) + n >= s->list_int_capacity;
  if ((full || (s->list_used == s->list_capacity && !runless)) &&
      (s->list_free_count > 10 || s->freed_ints > 1000))
    list_compact(s);
  // 3. Doubling of the data.
  if (static_cast<long long>(s->list_ints_used) + n >= s->list_int_capacity) {
    if (growth == 0) return -1;
    long long cap = std::max(2LL * s->list_int_capacity, static_cast<long long>(s->list_ints_used) + n + 1);
    if (!fits_i32(cap + 1) || mem_grow_aside(&s->list_data, s->list_int_capacity + 1LL, cap + 1)) return -1;
    s->list_int_capacity = static_cast<int>(cap);
  }
  // 4. A slot: a released one without a run, a new one, or after doubling the tables.
  int slot = -1;
  for (int k = s->list_free_count - 1; k >= 0; --k) {
    if (s->list_free[k] >= 0) continue;
    slot = -1 - s->list_free[k];
    s->list_free[k] = s->list_free[--s->list_free_count];
    break;
  }
  if (slot < 0) {
    if (s->list_used == s->list_capacity) {
      const long long cap = std::max(2LL * s->list_capacity, 1LL);
      if (!fits_i32(2 * cap)) return -1;
      // The upper half of the free stack is scratch: keep only the lower half's entries.
      const long long oldCap = s->list_capacity;
      if (mem_grow_aside(&s->slot_table, 2 * oldCap, 2 * cap) || mem_grow_aside(&s->list_free, 2 * oldCap, 2 * cap) ||
          mem_grow_aside(&s->list_refs, oldCap, cap))
        return -1;
      s->list_capacity = static_cast<int>(cap);
    }
    slot = s->list_used++;
  }
  // 5. The run.
  s->slot_table[2 * slot] = s->list_ints_used;
  s->slot_table[2 * slot + 1] = n;
  s->list_ints_used += n;
  s->list_refs[slot] = 0;
  // A zero header marks the run as not packed yet, which compaction relies on to keep its full
  // length.
  s->list_data[s->slot_table[2 * slot]] = 0;
  return slot;
}

// Two-bit code of a column: 0 at lower bound, 1 basic, 2 at upper bound, 3 any other nonbasic
// status. The basis position of a basic column is not kept.
int col_code(int status) {
  if (status >= 0) return 1;
  if (status == KX_BASTYPE_ATLO) return 0;
  if (status == KX_BASTYPE_ATUP) return 2;
  return 3;
}

// The stored forms do not tell a free nonbasic column from a superbasic one, so the model's
// present bounds decide; without a model the column counts as free.
int free_status(KXmodel model, int j) {
  if (!model || (model->padL[j] <= -1e30 && model->padU[j] >= 1e30)) return KX_BASTYPE_FNUL;
  return KX_BASTYPE_SBAS;
}

// Writes the run of a slot; n must be the exact length, since a run that comes out shorter or
// longer is an error. Kind 2 lists the nonbasic variables only. The other kind lists the basic
// ones in basis order, then the nonbasic columns that are not at the implied bound.
int list_pack(BnbBasisStore *s, int slot, const int *cs, const int *rs, int rows, int cols, int n,
              int upper) {
  if (slot < 0 || slot >= s->list_used || n < 2 || s->slot_table[2 * slot + 1] < n) return KXERR_INTERNAL_ERROR;
  int *run = s->list_data + s->slot_table[2 * slot];
  const bool kind2 = s->list_kind == 2;
  run[0] = kind2 || !upper ? n : -n;
  run[1] = rows;
  int w = 2;
  if (kind2) {
    for (int j = 0; j < cols; ++j) {
      if (cs[j] >= 0) continue;
      if (w >= n) return KXERR_INTERNAL_ERROR;
      // With 10 columns, column 3 is stored as 3 at its lower bound, as -14 at its upper bound and
      // as -4 otherwise, while row 2 becomes 12. The ranges do not overlap, but reading them back
      // needs the same column count.
      run[w++] = cs[j] == KX_BASTYPE_ATLO ? j : cs[j] == KX_BASTYPE_ATUP ? -1 - cols - j : -1 - j;
    }
    for (int i = 0; i < rows; ++i) {
      if (rs[i] >= 0) continue;
      if (w >= n) return KXERR_INTERNAL_ERROR;
      run[w++] = cols + i;
    }
    return w == n ? 0 : KXERR_INTERNAL_ERROR;
  }
  // The basic variables in basis order: by their basis position where it is one, then
  // the others in the holes left.
  if (rows + 2 > n) return KXERR_INTERNAL_ERROR;
  int *basic = run + 2;
  const int hole = INT_MIN;
  std::fill(basic, basic + rows, hole);
  int count = 0;
  // The first variable to claim a position gets it; a duplicate or out-of-range position is
  // refused and settled by fill.
  auto place = [&](int code, int pos) {
    if (pos >= 0 && pos < rows && basic[pos] == hole) {
      basic[pos] = code;
      return true;
    }
    return false;
  };
  for (int j = 0; j < cols; ++j)
    if (cs[j] >= 0) ++count, (void)place(j, cs[j]);
  for (int i = 0; i < rows; ++i)
    if (rs[i] >= 0) ++count, (void)place(cols + i, rs[i]);
  // With exactly as many basic variables as rows, the holes left match the variables not placed,
  // so fill cannot run past the end.
  if (count != rows) return KXERR_INTERNAL_ERROR;
  int next = 0;
  auto fill = [&](int code) {
    while (next < rows && basic[next] != hole) ++next;
    basic[next] = code;
  };
  // Statuses that are all 0 still give a full list: the first basic variable takes position 0 and
  // the others follow in index order, columns before rows.
  for (int j = 0; j < cols; ++j)
    if (cs[j] >= 0 && !(cs[j] < rows && basic[cs[j]] == j)) fill(j);
  for (int i = 0; i < rows; ++i)
    if (rs[i] >= 0 && !(rs[i] < rows && basic[rs[i]] == cols + i)) fill(cols + i);
  w = rows + 2;
  const int listed = upper ? KX_BASTYPE_ATUP : KX_BASTYPE_ATLO;
  for (int j = 0; j < cols; ++j) {
    const int st = cs[j];
    // Columns at the other bound are left out; the sign of the header tells the reader which bound
    // that was. Nonbasic rows are not listed either and come back at their lower bound.
    if (st >= 0 || st == (upper ? KX_BASTYPE_ATLO : KX_BASTYPE_ATUP)) continue;
    if (w >= n) return KXERR_INTERNAL_ERROR;
    run[w++] = st == listed ? j : -1 - j;
  }
  return w == n ? 0 : KXERR_INTERNAL_ERROR;
}

bool list_unpack(const BnbBasisStore *s, int slot, int *cs, int *rs, int rows, int cols, int *stored,
                 KXmodel model, int *basicCount) {
  if (slot < 0 || slot >= s->list_used || s->slot_table[2 * slot + 1] < 2) return false;
  const int *run = s->list_data + s->slot_table[2 * slot];
  const int n = std::abs(run[0]), r = run[1];
  *stored = r;
  // A basis with fewer rows than the present LP is accepted and the added rows become basic; one
  // with more rows is refused.
  if (n < 2 || n > s->slot_table[2 * slot + 1] || r < 0 || r > rows) return false;
  int basic = 0;
  if (s->list_kind == 2) {
    std::fill(cs, cs + cols, 0);
    std::fill(rs, rs + rows, 0);
    for (int w = 2; w < n; ++w) {
      const int e = run[w];
      if (e >= cols && e < cols + r) rs[e - cols] = KX_BASTYPE_ATLO;
      else if (e >= 0 && e < cols) cs[e] = KX_BASTYPE_ATLO;
      else if (e < 0 && e >= -cols) cs[-1 - e] = KX_BASTYPE_FNUL;
      else if (e < -cols && e >= -2 * cols) cs[-1 - cols - e] = KX_BASTYPE_ATUP;
      else return false;
    }
    // The listed code only says neither bound, so the placeholder is replaced by a status taken
    // from the model.
    for (int j = 0; j < cols; ++j)
      if (cs[j] == KX_BASTYPE_FNUL) cs[j] = free_status(model, j);
    basic = static_cast<int>(std::count_if(cs, cs + cols, [](int v) { return v >= 0; }) +
                             std::count_if(rs, rs + rows, [](int v) { return v >= 0; }));
  } else {
    const bool upper = run[0] < 0;
    std::fill(cs, cs + cols, upper ? KX_BASTYPE_ATLO : KX_BASTYPE_ATUP);
    std::fill(rs, rs + r, KX_BASTYPE_ATLO);
    std::fill(rs + r, rs + rows, 0);
    if (r + 2 > n) return false;
    for (int p = 0; p < r; ++p) {
      const int e = run[2 + p];
      if (e >= 0 && e < cols) cs[e] = p;
      else if (e >= cols && e < cols + r) rs[e - cols] = p;
      else return false;
    }
    for (int w = r + 2; w < n; ++w) {
      const int e = run[w];
      if (e >= 0 && e < cols) cs[e] = upper ? KX_BASTYPE_ATUP : KX_BASTYPE_ATLO;
      else if (e < 0 && e >= -cols) cs[-1 - e] = free_status(model, -1 - e);
      else return false;
    }
    // The r listed variables plus the rows - r added ones, which were set basic above.
    basic = rows;
  }
  if (basicCount) *basicCount = basic;
  return true;
}

}  // namespace

int node_basis_store_init(BnbBasisStore *store, int slots, int columns, int rows, int extra) {
  if (!store) return KXERR_ILLEGAL_NULL_POINTER;
  *store = BnbBasisStore();
  store->mode = 1;
  if (slots < 1) return 0;
  const long long nc = std::max(columns, 0), R = static_cast<long long>(std::max(rows, 0)) + std::max(extra, 0);
  // Rough size in ints of one dense basis, compared with a list that assumes a hundredth of the
  // columns beyond the row count gets listed. With 100 rows, 10000 columns and no extra rows this
  // is 628 against 201, so the list form is chosen; with 1000 rows and 2000 columns it is 157
  // against 1012, so the dense one is.
  const long long d = (nc / 4 + 3 + R / 8) / 4;
  long long e = rows + 2 + (nc - rows) / 100;
  // Listing the nonbasic variables pays when rows far outnumber columns: a full basis has as many
  // of them as there are columns, plus the two header ints.
  if (nc + 2 < d && nc + 2 < e) {
    store->list_kind = 2;
    e = nc + 2;
  }
  int r = 0;
  if (e <= d) {
    store->mode = 0;
    // A list-form basis holds any number of rows.
    store->row_capacity = -1;
    const long long ints = d * slots;
    if (!fits_i32(ints + 1) || !fits_i32(2LL * slots)) r = KXERR_NOT_ENOUGH_MEMORY;
    if (!r && (mem_malloc_ints(&store->list_data, ints + 1, MEM_HERE) ||
               mem_calloc_ints(&store->slot_table, 2LL * slots, MEM_HERE) ||
               mem_calloc_ints(&store->list_free, 2LL * slots, MEM_HERE) ||
               realloc_refs(&store->list_refs, slots)))
      r = KXERR_NOT_ENOUGH_MEMORY;
    store->list_int_capacity = static_cast<int>(std::min<long long>(ints, INT_MAX));
    store->list_capacity = slots;
  } else {
    const long long stride = 1 + (nc + 3) / 4 + (R + 7) / 8;
    const long long bytes = stride * slots;
    if (!fits_i32(stride) || !fits_i32(bytes) || !fits_i32(R)) r = KXERR_NOT_ENOUGH_MEMORY;
    if (!r && (realloc_bytes(&store->dense_bytes, bytes) ||
               mem_malloc_ints(&store->dense_free, slots, MEM_HERE) ||
               mem_calloc_ints(&store->dense_rows, slots, MEM_HERE)))
      r = KXERR_NOT_ENOUGH_MEMORY;
    store->stride = static_cast<int>(std::min<long long>(stride, INT_MAX));
    store->row_capacity = static_cast<int>(std::min<long long>(R, INT_MAX));
    store->dense_capacity = slots;
  }
  // The release keeps the mode, so it is set to -1 afterwards; allocation then answers -1 and
  // reference calls do nothing.
  if (r) {
    node_basis_store_free(store);
    store->mode = -1;
  }
  return r;
}

void node_basis_store_free(BnbBasisStore *store) {
  if (!store) return;
  mem_free(&store->dense_bytes);
  mem_free(&store->dense_free);
  mem_free(&store->dense_rows);
  mem_free(&store->list_data);
  mem_free(&store->slot_table);
  mem_free(&store->list_free);
  mem_free(&store->list_refs);
  const int mode = store->mode;
  *store = BnbBasisStore();
  store->mode = mode;
}

// ints matters only to the list form. growth 0 forbids enlarging the dense arrays or the list
// data; the list form treats any other value as leave to double.
int node_basis_slot_alloc(BnbBasisStore *store, int ints, int growth) {
  if (!store) return -1;
  if (store->mode == 1) return dense_alloc(store, growth);
  if (store->mode == 0 && store->list_data) return list_alloc(store, ints, growth);
  return -1;
}

void node_basis_slot_free(BnbBasisStore *store, int slot) {
  std::int8_t *ref = store ? ref_of(store, slot) : nullptr;
  if (!ref || *ref == kFreedRef) return;  // not a slot in use: nothing to release
  *ref = kFreedRef;
  if (store->mode == 1) {
    store->dense_free[store->dense_free_count++] = slot;
  } else {
    // The run stays with the slot so that a later request can reuse it whole; only compaction
    // takes it away.
    store->list_free[store->list_free_count++] = slot;
    if (store->slot_table[2 * slot + 1] > 0)
      store->freed_ints += std::abs(store->list_data[store->slot_table[2 * slot]]);
  }
}

// Counts stop at 127, and ref_dec stops at -127, because -128 is the mark of a released slot.
void node_basis_ref_inc(BnbBasisStore *store, int slot) {
  std::int8_t *ref = store ? ref_of(store, slot) : nullptr;
  if (ref && *ref != kFreedRef && *ref < INT8_MAX) *ref += 1;
}

void node_basis_ref_dec(BnbBasisStore *store, int slot) {
  std::int8_t *ref = store ? ref_of(store, slot) : nullptr;
  if (ref && *ref != kFreedRef && *ref > INT8_MIN + 1) *ref -= 1;
}

// Answers -1 for a slot that does not exist and -128 for a released one.
int node_basis_ref_get(const BnbBasisStore *store, int slot) {
  if (slot < 0 || !store) return -1;
  const std::int8_t *ref = ref_of(const_cast<BnbBasisStore *>(store), slot);
  return ref ? *ref : -1;
}

// The slot must be in use: clearing the count would also wipe the released mark of a slot still on
// the free stack. References taken before packing are lost.
int node_basis_pack(BnbBasisStore *store, int slot, const int *cs, const int *rs, int rows, int cols,
                    int runLength, int atUpperFlag) {
  std::int8_t *ref = store ? ref_of(store, slot) : nullptr;
  if (!ref || rows < 0 || cols < 0) return KXERR_INTERNAL_ERROR;
  *ref = 0;
  if (store->mode == 0) return list_pack(store, slot, cs, rs, rows, cols, runLength, atUpperFlag);
  if (rows > store->row_capacity || 1 + (cols + 3) / 4 + (store->row_capacity + 7) / 8 > store->stride)
    return KXERR_INTERNAL_ERROR;
  std::uint8_t *b = store->dense_bytes + static_cast<long long>(slot) * store->stride;
  store->dense_rows[slot] = rows;
  std::uint8_t *c = b + 1;
  const int colBytes = (cols + 3) / 4;
  std::memset(c, 0, static_cast<size_t>(colBytes));
  int basic = 0;
  for (int j = 0; j < cols; ++j) {
    const int code = col_code(cs[j]);
    basic += code == 1;
    // Four columns share a byte, lowest bits first: column 5 at its upper bound sets the value 8
    // in byte 1.
    c[j >> 2] = static_cast<std::uint8_t>(c[j >> 2] | (code << (2 * (j & 3))));
  }
  std::uint8_t *r = c + colBytes;
  const int cap = store->row_capacity;
  std::memset(r, 0, static_cast<size_t>((cap + 7) / 8));
  // Places beyond the present rows are marked basic, so the basis can be read back after rows were
  // added.
  for (int i = 0; i < cap; ++i) {
    if (i < rows && rs[i] < 0) continue;
    r[i >> 3] = static_cast<std::uint8_t>(r[i >> 3] | (1u << (i & 7)));
    ++basic;
  }
  // The padding counts as basic too: with 80 rows and capacity 100, a proper basis gives 80 + 20.
  // A result of 1 reports a wrong number of basic variables, though the slot has been written.
  return basic != cap ? 1 : 0;
}

// In the dense form basic variables come back as 0, without their position, and the result is
// false when their number differs from rows, with the arrays filled all the same. The list form
// does not make that comparison; its callers have basicCount for it.
bool node_basis_unpack(const BnbBasisStore *store, int slot, int *cs, int *rs, int rows, int cols,
                       int *storedRows, KXmodel model, int *basicCount) {
  int stored = 0;
  if (basicCount) *basicCount = 0;
  if (storedRows) *storedRows = 0;
  if (!store || slot < 0 || rows < 0 || cols < 0) return false;
  if (store->mode == 0) {
    const bool ok = list_unpack(store, slot, cs, rs, rows, cols, &stored, model, basicCount);
    if (storedRows) *storedRows = stored;
    return ok;
  }
  if (store->mode != 1 || slot >= store->dense_used) return false;
  const std::uint8_t *b = store->dense_bytes + static_cast<long long>(slot) * store->stride;
  if (1 + (cols + 3) / 4 + (store->row_capacity + 7) / 8 > store->stride) return false;
  stored = store->dense_rows[slot];
  if (storedRows) *storedRows = stored;
  const std::uint8_t *c = b + 1;
  int basic = 0;
  for (int j = 0; j < cols; ++j) {
    const int code = (c[j >> 2] >> (2 * (j & 3))) & 3;
    cs[j] = code == 1 ? 0 : code == 0 ? KX_BASTYPE_ATLO : code == 2 ? KX_BASTYPE_ATUP : free_status(model, j);
    basic += code == 1;
  }
  const std::uint8_t *r = c + (cols + 3) / 4;
  for (int i = 0; i < rows; ++i) {
    const bool isBasic = i >= store->row_capacity || ((r[i >> 3] >> (i & 7)) & 1);
    rs[i] = isBasic ? 0 : KX_BASTYPE_ATLO;
    basic += isBasic;
  }
  if (basicCount) *basicCount = basic;
  return basic == rows;
}
