// Room inside a compressed matrix for a row that grows or a column that gains an
// entry: the storage of the vectors between the growing one and the room moves, and
// the vector starts follow.  The room is a removed row that stores enough slots (the
// first one in index order) or the spare capacity at the end, which grows first when
// it is too small.
#include <algorithm>
#include <cstring>

#include "presolve/mip/gub.h"

namespace {

// The spare capacity of m holds at least need slots; 0 when it cannot grow.
int ensure_spare(LMatrix *m, int need) {
  const int used = m->begin[m->count];
  if (m->nzCapacity - used >= need) return 1;
  const int target = std::max(used + need, m->nzCapacity + m->nzCapacity / 2 + need);
  return util_lmat_grow_nonzeros(m, target) && m->nzCapacity - used >= need ? 1 : 0;
}

// Entries [from, to) move by delta positions.
void shift(LMatrix *m, int from, int to, int delta) {
  if (to <= from) return;
  std::memmove(m->index + from + delta, m->index + from, sizeof(int) * static_cast<size_t>(to - from));
  std::memmove(m->value + from + delta, m->value + from, sizeof(double) * static_cast<size_t>(to - from));
}

void clear_slots(LMatrix *m, int from, int to) {
  for (int p = from; p < to; ++p) m->index[p] = 0, m->value[p] = 0.0;
}

}  // namespace

int gub_row_reserve(LMatrix *m, const unsigned *rowFlags, int R, int n) {
  if (!m || R < 0 || R >= m->count || n < 0) return 0;
  const int L = m->begin[R + 1] - m->begin[R];
  if (L >= n) {
    clear_slots(m, m->begin[R] + n, m->begin[R + 1]);
    return 1;
  }
  const int need = n - L, rows = m->count;
  int j = 0;
  while (j < rows && !((rowFlags[j] & BB_ROW_REMOVED) && j != R && m->begin[j + 1] - m->begin[j] >= need)) ++j;
  if (j == rows && !ensure_spare(m, need)) return 0;
  if (j < R) {
    // Row j gives up its last slots; the rows after it up to R move down.
    shift(m, m->begin[j + 1], m->begin[R + 1], -need);
    for (int v = j + 1; v <= R; ++v) m->begin[v] -= need;
  } else {
    // Row j (or the spare capacity) gives up its first slots; the rows after R up to
    // it move up.
    shift(m, m->begin[R + 1], m->begin[j], need);
    for (int v = R + 1; v <= j; ++v) m->begin[v] += need;
  }
  clear_slots(m, m->begin[R] + L, m->begin[R + 1]);
  return 1;
}

int gub_col_open_slot(LMatrix *m, int j) {
  if (!m || j < 0 || j >= m->count || !ensure_spare(m, 1)) return 0;
  shift(m, m->begin[j + 1], m->begin[m->count], 1);
  for (int v = j + 1; v <= m->count; ++v) m->begin[v] += 1;
  clear_slots(m, m->begin[j + 1] - 1, m->begin[j + 1]);
  return 1;
}
