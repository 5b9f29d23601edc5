// Edits that touch only the cut pool: flags, classes, ages, bound slacks and the
// coefficients of single cuts.  A change of a cut's row or right-hand side resets its
// bound slack and makes the rows stored in the model stale.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/cuts/pool_internal.h"

using namespace cutpool;

// Changes cuts already in the pool, without adding or removing any. Flags, classes and ages can be
// altered freely, while edits of coefficients, sides or row layout also clear
// nCutPoolMergeCurrent. Rows lie end to end in shared arrays, so most edits must fit inside the
// row's present entries, and unused ones are set to zero. pool_widen_cuts is the way to gain
// entries, and has to run before an edit that needs them.
void pool_set_flags(KXmodel m, int n, const int *list, const int *bits) {
  CutPool *p = pool_of(m);
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) p->flags[list[i]] |= static_cast<std::uint8_t>(bits[i]);
}

// The mask is cut to eight bits after the inversion, so flags not named in bits survive: 6 with
// bit 2 cleared leaves 4.
void pool_clear_flags(KXmodel m, int n, const int *list, const int *bits) {
  CutPool *p = pool_of(m);
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) p->flags[list[i]] &= static_cast<std::uint8_t>(~bits[i]);
}

void pool_set_class(KXmodel m, int n, const int *list, const int *classes) {
  CutPool *p = pool_of(m);
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) p->cutClass[list[i]] = static_cast<std::uint8_t>(classes[i]);
}

void pool_mark_cut(KXmodel m, int k) {
  CutPool *p = pool_of(m);
  if (in_range(p, k)) p->flags[k] |= CUT_FLAG_MARKED;
}

// Keeps the smallest value offered since the last reset to 1e30; a larger value or a NaN changes
// nothing.
void pool_lower_bound_slack(KXmodel m, int k, double value) {
  CutPool *p = pool_of(m);
  if (in_range(p, k) && value < p->boundSlack[k]) p->boundSlack[k] = value;
}

void pool_reset_ages(KXmodel m) {
  CutPool *p = pool_of(m);
  if (p && p->count > 0) std::memset(p->age, 0, sizeof(int) * static_cast<size_t>(p->count));
}

// rowStatus covers the model's rows first and then the pool's, hence the offset by nCons. Cuts
// with a state of 0 or less keep their age.
void pool_age_cuts(KXmodel m, const int *rowStatus) {
  CutPool *p = pool_of(m);
  if (!p || !rowStatus) return;
  const int base = m->nCons;
  for (int k = 0; k < p->count; ++k) {
    if (p->state[k] <= 0) continue;
    // A nonnegative status means a basic row. The age therefore counts consecutive calls in which
    // the cut was basic, and falls to 0 once it is nonbasic.
    p->age[k] = rowStatus[base + k] >= 0 ? p->age[k] + 1 : 0;
  }
}

// Changes an existing entry; a column that is not in the row is an error, because there is no room
// to insert it.
int pool_set_cut_coef(KXmodel m, int k, int column, double value) {
  CutPool *p = pool_of(m);
  if (!in_range(p, k)) return KXERR_PARAMETER_OUT_OF_RANGE;
  LMatrix *r = p->rows;
  int at = -1;
  for (int e = row_begin(p, k); e < row_end(p, k); ++e)
    if (r->index[e] == column) {
      at = e;
      break;
    }
  if (at < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
  r->value[at] = value;
  // A smaller coefficient does not lower the stored maximum: changing 5 to 2 keeps 5.
  // pool_refresh_cut computes it afresh.
  p->maxAbsCoef[k] = std::max(p->maxAbsCoef[k], std::fabs(value));
  p->boundSlack[k] = 1e30;
  m->nCutPoolMergeCurrent = 0;
  // Other rows cannot shrink like this, because their end is also the start of the next row.
  if (value == 0.0 && k == p->count - 1) {
    // The last cut can shrink in place: its zero entries leave its row.
    int w = row_begin(p, k);
    for (int e = w; e < row_end(p, k); ++e) {
      if (r->value[e] == 0.0) continue;
      r->index[w] = r->index[e];
      r->value[w] = r->value[e];
      ++w;
    }
    r->begin[k + 1] = w;
    p->maxAbsCoef[k] = 0.0;
  }
  return 0;
}

// Returns 1 on success and 0 when the cut does not exist or is too short, the reverse of the error
// codes used by its neighbours.
int pool_replace_cut(KXmodel m, int k, int nnz, double rhs, const int *indices,
                     const double *values, char sense, int cutClass) {
  CutPool *p = pool_of(m);
  if (!in_range(p, k)) return 0;
  const int b = row_begin(p, k), len = row_end(p, k) - b;
  if (len < nnz) return 0;
  LMatrix *r = p->rows;
  double biggest = 0.0;
  for (int i = 0; i < nnz; ++i) {
    r->index[b + i] = indices[i];
    r->value[b + i] = values[i];
    biggest = std::max(biggest, std::fabs(values[i]));
  }
  // The row keeps its length, so leftover entries retain their old columns with a zero value.
  for (int i = nnz; i < len; ++i) r->value[b + i] = 0.0;
  p->state[k] = 1;
  p->rhs[k] = rhs;
  p->sense[k] = sense;
  p->cutClass[k] = static_cast<std::uint8_t>(cutClass);
  p->flags[k] = 0;
  p->age[k] = 0;
  p->boundSlack[k] = 1e30;
  p->maxAbsCoef[k] = biggest;
  m->nCutPoolMergeCurrent = 0;
  return 1;
}

// extra holds one count per cut, and negative counts are taken as 0. The added entries are
// placeholders with column 0 and value 0.0.
int pool_widen_cuts(KXmodel m, const int *extra) {
  CutPool *p = pool_of(m);
  if (!p || !p->rows || p->count == 0 || !extra) return 0;
  LMatrix *r = p->rows;
  long long total = 0;
  for (int k = 0; k < p->count; ++k) total += std::max(extra[k], 0);
  if (total == 0) return 0;
  const int used = used_nonzeros(p);
  const long long freeRoom = r->nzCapacity - used;
  // The total is kept in 64 bits so that the new capacity can be checked against the int limit
  // before the cast.
  if (freeRoom < total) {
    const long long cap = r->nzCapacity + 2 * (total - freeRoom) + 1000;
    if (cap >= 0x7fffffffLL || !util_lmat_grow_nonzeros(r, static_cast<int>(cap)))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  // From the last cut down, each row moves up by the additions of the cuts before it.
  long long shift = total;
  // Going downwards keeps a moved row from overwriting one not yet moved. With rows of 2 and 3
  // entries and extra = {1, 2}, the second row moves from 2 to 3 and ends at 8; the first stays at
  // 0 and ends at 3.
  for (int k = p->count - 1; k >= 0; --k) {
    const int add = std::max(extra[k], 0);
    const int b = r->begin[k], e = r->begin[k + 1];
    shift -= add;
    const int to = static_cast<int>(b + shift);
    for (int i = add - 1; i >= 0; --i) {
      r->index[to + (e - b) + i] = 0;
      r->value[to + (e - b) + i] = 0.0;
    }
    if (to != b) {
      std::memmove(r->index + to, r->index + b, sizeof(int) * static_cast<size_t>(e - b));
      std::memmove(r->value + to, r->value + b, sizeof(double) * static_cast<size_t>(e - b));
    }
    r->begin[k + 1] = to + (e - b) + add;
  }
  m->nCutPoolMergeCurrent = 0;
  return 0;
}

// Gives a cut new coefficients on a subset of its present columns. marker needs an entry for each
// column, and the entries touched come back as -1.
int pool_rewrite_cut(KXmodel m, int k, char sense, double rhs, int n, const int *indices,
                     const double *values, int *marker) {
  CutPool *p = pool_of(m);
  if (!in_range(p, k) || !marker) return KXERR_PARAMETER_OUT_OF_RANGE;
  LMatrix *r = p->rows;
  const int b = row_begin(p, k), e = row_end(p, k);
  // Marks left by the caller on the cut's columns are cleared first, since they would be counted
  // as matches below.
  for (int i = b; i < e; ++i) marker[r->index[i]] = -1;
  for (int i = 0; i < n; ++i) marker[indices[i]] = i;
  int found = 0;
  for (int i = b; i < e; ++i)
    if (marker[r->index[i]] >= 0) ++found;
  // Columns of the new row that are not in the cut keep their marks; clear them all
  // so that the caller's array is as it was given back.
  if (found < n) {
    for (int i = 0; i < n; ++i) marker[indices[i]] = -1;
    return KXERR_PARAMETER_OUT_OF_RANGE;
  }
  double biggest = 0.0;
  for (int i = b; i < e; ++i) {
    const int at = marker[r->index[i]];
    const double v = at >= 0 ? values[at] : 0.0;
    r->value[i] = v;
    biggest = std::max(biggest, std::fabs(v));
  }
  for (int i = 0; i < n; ++i) marker[indices[i]] = -1;
  p->maxAbsCoef[k] = biggest;
  p->sense[k] = sense;
  p->rhs[k] = rhs;
  p->boundSlack[k] = 1e30;
  p->age[k] = 0;
  m->nCutPoolMergeCurrent = 0;
  return 0;
}

// Restores the derived values after a row was edited directly. The maximum is built from nothing,
// so it can go down, and entries with a negative column are ignored.
void pool_refresh_cut(KXmodel m, int k) {
  CutPool *p = pool_of(m);
  if (!in_range(p, k)) return;
  double biggest = 0.0;
  for (int e = row_begin(p, k); e < row_end(p, k); ++e)
    if (p->rows->index[e] >= 0 && p->rows->value[e] != 0.0)
      biggest = std::max(biggest, std::fabs(p->rows->value[e]));
  p->maxAbsCoef[k] = biggest;
  p->boundSlack[k] = 1e30;
  m->nCutPoolMergeCurrent = 0;
}
