// The column matrix of the stage-block decomposition: a growable list of sparse
// vectors with a value, a type, two tags and an optional name per vector; cut rows
// travel in it between the sub-problems and the master.
#include <cstdlib>
#include <cstring>
#include <new>

#include "stoch/sbd_records.h"

namespace {

// Sizes every per-vector array to cap at once. starts gets one entry more, because the end of
// vector v is read from starts[v + 1], up to the last vector. resize keeps what is there, and a
// failed allocation throws std::bad_alloc, which the callers catch.
int grow_vectors(SbdColMatrix *m, int cap) {
  m->starts.resize(static_cast<size_t>(cap) + 1, 0);
  m->vec_value.resize(static_cast<size_t>(cap), 0.0);
  m->vec_type.resize(static_cast<size_t>(cap), '\0');
  m->vec_tag.resize(static_cast<size_t>(cap), 0);
  m->vec_tag2.resize(static_cast<size_t>(cap), 0);
  m->names.resize(static_cast<size_t>(cap), nullptr);
  m->vec_cap = cap;
  return 0;
}

int grow_entries(SbdColMatrix *m, int cap) {
  m->indices.resize(static_cast<size_t>(cap), 0);
  m->values.resize(static_cast<size_t>(cap), 0.0);
  m->nnz_cap = cap;
  return 0;
}

}  // namespace

// Callers test *error, not the pointer: when the arrays can't be had, the matrix still comes back
// with the error set, and the caller has to release it with sbd_free_colmatrix.
SbdColMatrix *sbd_colmatrix_new(int nnzCap, int vecCap, int *error) {
  *error = 0;
  if (nnzCap < 1 || vecCap < 1) {
    *error = KXERR_ERROR_IN_INPUT;
    return nullptr;
  }
  SbdColMatrix *m = new (std::nothrow) SbdColMatrix;
  if (!m) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  try {
    grow_entries(m, nnzCap);
    grow_vectors(m, vecCap);
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
  }
  return m;
}

// Never shrinks: a capacity at or below the present one leaves that half alone. Entries and
// vectors grow independently, each built in a temporary and then swapped in.
int sbd_colmatrix_grow(SbdColMatrix *m, int nnzCap, int vecCap) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (nnzCap < 1 || vecCap < 1) return KXERR_ERROR_IN_INPUT;
  // Capacities are raised only once the arrays were had, so a failure leaves the
  // matrix as it was and usable.
  try {
    if (nnzCap > m->nnz_cap) {
      SbdColMatrix t;
      t.indices = m->indices;
      t.values = m->values;
      t.indices.resize(static_cast<size_t>(nnzCap), 0);
      t.values.resize(static_cast<size_t>(nnzCap), 0.0);
      m->indices.swap(t.indices);
      m->values.swap(t.values);
      m->nnz_cap = nnzCap;
    }
    if (vecCap > m->vec_cap) {
      SbdColMatrix t;
      t.starts = m->starts;
      t.vec_value = m->vec_value;
      t.vec_type = m->vec_type;
      t.vec_tag = m->vec_tag;
      t.vec_tag2 = m->vec_tag2;
      // Copies pointers, not strings, so until t goes out of scope two lists refer to the same
      // names. They belong to m; a destructor of SbdColMatrix that freed names would break this.
      t.names = m->names;
      grow_vectors(&t, vecCap);
      m->starts.swap(t.starts);
      m->vec_value.swap(t.vec_value);
      m->vec_type.swap(t.vec_type);
      m->vec_tag.swap(t.vec_tag);
      m->vec_tag2.swap(t.vec_tag2);
      m->names.swap(t.names);
      m->vec_cap = vecCap;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Empties the matrix but keeps its capacities, so it can be refilled without allocating.
void sbd_colmatrix_clear(SbdColMatrix *m) {
  if (!m) return;
  for (int v = 0; v < m->nvec && v < static_cast<int>(m->names.size()); ++v) {
    std::free(m->names[static_cast<size_t>(v)]);
    m->names[static_cast<size_t>(v)] = nullptr;
  }
  m->nvec = 0;
  m->nnz = 0;
  if (!m->starts.empty()) m->starts[0] = 0;
}

void sbd_free_colmatrix(SbdColMatrix **pm) {
  if (!pm || !*pm) return;
  // Walks the whole capacity rather than nvec, which also releases names that an append wrote
  // before it failed.
  for (char *&n : (*pm)->names) {
    std::free(n);
    n = nullptr;
  }
  delete *pm;
  *pm = nullptr;
}

// Copies the vectors of src behind those of t; src is unchanged and names are duplicated, so both
// can be freed separately.
int sbd_colmatrix_append(StocData *, SbdColMatrix *t, const SbdColMatrix *src) {
  if (!t || !src) return KXERR_ILLEGAL_NULL_POINTER;
  // A fifth is added as headroom for repeated appends: 10 entries joined by 5 ask for 18. When
  // both matrices are without entries or without vectors the result is 0 and the call is refused.
  const int needNnz = static_cast<int>(1.2 * (src->nnz + t->nnz));
  const int needVec = static_cast<int>(1.2 * (src->nvec + t->nvec));
  if (needNnz < 1 || needVec < 1) return KXERR_ERROR_IN_INPUT;
  int rc = 0;
  if (t->nnz_cap < needNnz || t->vec_cap < needVec)
    rc = sbd_colmatrix_grow(t, t->nnz_cap < needNnz ? needNnz : t->nnz_cap, t->vec_cap < needVec ? needVec : t->vec_cap);
  if (rc) return rc;
  if (t->nnz_cap < src->nnz + t->nnz || t->vec_cap < src->nvec + t->nvec) {
    rc = sbd_colmatrix_grow(t, src->nnz + t->nnz, src->nvec + t->nvec);
    if (rc) return rc;
  }
  int v = t->nvec, k = t->nnz;
  for (int i = 0; i < src->nvec; ++i, ++v) {
    const size_t si = static_cast<size_t>(i), vi = static_cast<size_t>(v);
    if (src->names.size() > si && src->names[si]) {
      // The slot may be null or hold a name left by an append that failed midway; realloc handles
      // both.
      char *copy = static_cast<char *>(std::realloc(t->names[vi], std::strlen(src->names[si]) + 1));
      if (!copy) return KXERR_NOT_ENOUGH_MEMORY;
      std::strcpy(copy, src->names[si]);
      t->names[vi] = copy;
    }
    t->vec_type[vi] = src->vec_type[si];
    t->vec_value[vi] = src->vec_value[si];
    t->vec_tag[vi] = src->vec_tag[si];
    t->vec_tag2[vi] = src->vec_tag2[si];
    // Offsets are rebased to t: with 2 vectors and 5 entries present, a source vector of 3 entries
    // gets starts[2] = 5, and the closing starts[3] becomes 8.
    t->starts[vi] = k;
    for (int e = src->starts[si]; e < src->starts[si + 1]; ++e, ++k) {
      t->indices[static_cast<size_t>(k)] = src->indices[static_cast<size_t>(e)];
      t->values[static_cast<size_t>(k)] = src->values[static_cast<size_t>(e)];
    }
  }
  t->starts[static_cast<size_t>(v)] = k;
  // nvec and nnz are raised only after this check, so an error on the way leaves t with its old
  // vectors.
  if (v != src->nvec + t->nvec || k != src->nnz + t->nnz) return KXERR_INTERNAL_ERROR;
  t->nvec = v;
  t->nnz = k;
  return 0;
}
