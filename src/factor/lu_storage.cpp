// Storage of the basis LU factor: allocation of the core, the row and column files of
// variable-length segments that grow and compact in place, and the eta file.
//
// A segment that must grow is moved to the free tail of its file instead of shifting
// its neighbours; the file is compacted only when the tail is too small, and after a
// compaction it is enlarged to growth x used + requested, so repeated fill-in costs
// amortised linear time.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include "factor/lu_core.h"

namespace {

// One file of segments: row file (count = rcount, values always) or column file
// (count = clen, values only when the column file holds U).
struct SegFile {
  std::vector<int> &start, &count, &cap, &next, &prev;
  LuFileVec<int> &ind;
  LuFileVec<double> *val;
  int &file_cap, &used;
  int growth;
  int m;
};

SegFile row_file(LuCore *c) {
  return SegFile{c->rstart, c->rcount, c->rcap, c->rnext, c->rprev, c->rind,
                 &c->rval,  c->rfile_cap, c->rused, c->grow_row, c->m};
}

SegFile col_file(LuCore *c, bool with_values) {
  return SegFile{c->cstart, c->clen, c->ccap, c->cnext, c->cprev, c->cind,
                 with_values ? &c->cval : nullptr, c->cfile_cap, c->cused, c->grow_col, c->m};
}

template <typename Vec> bool resize_vec(Vec &v, size_t n) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc &) {
    return false;
  } catch (const std::length_error &) {
    return false;
  }
  return true;
}

// Moves every segment down to close the gaps, in storage order; capacities become
// the counts.
void seg_compact(SegFile &f) {
  int run = 0;
  int *ind = f.ind.data();
  double *val = f.val ? f.val->data() : nullptr;
  for (int s = f.next[f.m]; s != f.m; s = f.next[s]) {
    int st = f.start[s], n = f.count[s];
    if (st != run && n > 0) {
      std::memmove(ind + run, ind + st, sizeof(int) * static_cast<size_t>(n));
      if (val) std::memmove(val + run, val + st, sizeof(double) * static_cast<size_t>(n));
    }
    f.start[s] = run;
    f.cap[s] = n;
    run += n;
  }
  f.used = run;
}

// After a compaction: make the file hold growth x used + new_cap entries when it is
// smaller than that.
int seg_ensure(SegFile &f, int new_cap) {
  long long want = static_cast<long long>(f.growth) * f.used + new_cap;
  if (want <= f.file_cap) return 0;
  if (want > INT_MAX) return LU_NOMEM;
  if (!resize_vec(f.ind, static_cast<size_t>(want))) return LU_NOMEM;
  if (f.val && !resize_vec(*f.val, static_cast<size_t>(want))) return LU_NOMEM;
  f.file_cap = static_cast<int>(want);
  return 0;
}

int seg_grow(SegFile &f, int s, int new_cap) {
  if (new_cap <= f.cap[s]) return 0;
  if (f.val && f.val->size() < static_cast<size_t>(f.file_cap) &&
      !resize_vec(*f.val, static_cast<size_t>(f.file_cap)))
    return LU_NOMEM;
  const int m = f.m;
  if (f.next[s] == m) {  // last in storage order: extend in place when the tail allows
    long long extra = static_cast<long long>(new_cap) - f.cap[s];
    if (f.used + extra <= f.file_cap) {
      f.cap[s] = new_cap;
      f.used += static_cast<int>(extra);
      return 0;
    }
    seg_compact(f);
    if (seg_ensure(f, new_cap)) return LU_NOMEM;
    f.cap[s] = new_cap;
    f.used = f.start[s] + new_cap;
    return 0;
  }
  if (new_cap > f.file_cap - f.used) {
    seg_compact(f);
    if (seg_ensure(f, new_cap)) return LU_NOMEM;
  }
  int old = f.start[s], n = f.count[s], dst = f.used;
  if (n > 0) {
    std::memcpy(f.ind.data() + dst, f.ind.data() + old, sizeof(int) * static_cast<size_t>(n));
    if (f.val)
      std::memcpy(f.val->data() + dst, f.val->data() + old, sizeof(double) * static_cast<size_t>(n));
  }
  int p = f.prev[s];
  if (p != m) f.cap[p] += f.cap[s];
  f.start[s] = dst;
  f.cap[s] = new_cap;
  f.used = dst + new_cap;
  lu_dl_unlink(f.next.data(), f.prev.data(), s);
  lu_dl_push_back(f.next.data(), f.prev.data(), m, s);
  return 0;
}

}  // namespace

int lu_core_alloc(LuCore *c) {
  const size_t n1 = static_cast<size_t>(c->m) + 1;
  const size_t nodes = 2 * static_cast<size_t>(c->m) + 1;
  try {
    for (std::vector<int> *v : {&c->prow, &c->pos_of_row, &c->pcol, &c->pos_of_col,
                                &c->frozen_prow, &c->frozen_pos_of_row, &c->rstart, &c->rcount,
                                &c->rcap, &c->rnext, &c->rprev, &c->cstart, &c->clen, &c->ccap,
                                &c->cnext, &c->cprev, &c->eta_of_row, &c->lr_start,
                                &c->unpiv_pos, &c->unpiv_row, &c->iwork, &c->heap, &c->dfs_mark,
                                &c->dfs_node, &c->dfs_pos, &c->dfs_end, &c->dfs_list})
      v->assign(n1, 0);
    c->cactive.assign(n1, 0);
    c->col_start.assign(n1, 0);
    c->cmark.assign(n1, 0);
    for (std::vector<double> *v : {&c->dinv, &c->rmax, &c->pw}) v->assign(n1, 0.0);
    c->joint_w.assign(3 * n1, 0.0);
    for (std::vector<int> *v : {&c->rb_next, &c->rb_prev, &c->cb_next, &c->cb_prev})
      v->assign(nodes, 0);
    c->eta_start.assign(static_cast<size_t>(c->eta_cap) + 1, 0);
    c->eta_prow.assign(static_cast<size_t>(c->eta_cap) + 1, 0);
    c->eta_ind.assign(static_cast<size_t>(c->eta_entry_cap), 0);
    c->eta_val.assign(static_cast<size_t>(c->eta_entry_cap), 0.0);
    c->rind.assign(static_cast<size_t>(c->rfile_cap), 0);
    c->rval.assign(static_cast<size_t>(c->rfile_cap), 0.0);
    c->cind.assign(static_cast<size_t>(c->cfile_cap), 0);
    c->cval.assign(static_cast<size_t>(c->cfile_cap), 0.0);
  } catch (const std::exception &) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  return 0;
}

void lu_core_free(LuCore **c) {
  if (!c || !*c) return;
  delete *c;
  *c = nullptr;
}

int lu_size_files(LuCore *c, long long nnz) {
  long long rwant = static_cast<long long>(c->grow_row) * nnz;
  long long cwant = static_cast<long long>(c->grow_col) * nnz;
  long long ewant = static_cast<long long>(c->grow_eta) * nnz;
  if (rwant > INT_MAX || cwant > INT_MAX) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  if (rwant > c->rfile_cap) {
    if (!resize_vec(c->rind, static_cast<size_t>(rwant)) ||
        !resize_vec(c->rval, static_cast<size_t>(rwant))) {
      c->status = LU_NOMEM;
      return LU_NOMEM;
    }
    c->rfile_cap = static_cast<int>(rwant);
  }
  if (cwant > c->cfile_cap) {
    if (!resize_vec(c->cind, static_cast<size_t>(cwant))) {
      c->status = LU_NOMEM;
      return LU_NOMEM;
    }
    c->cfile_cap = static_cast<int>(cwant);
  }
  // Both cross-reference arrays are checked: a failed growth of the second leaves the
  // first grown already.
  if ((static_cast<long long>(c->rcross.size()) < nnz ||
       static_cast<long long>(c->ccross.size()) < nnz) &&
      (!resize_vec(c->rcross, static_cast<size_t>(nnz)) ||
       !resize_vec(c->ccross, static_cast<size_t>(nnz)))) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  if (c->eta_entry_cap < ewant) {
    long long ncap = static_cast<long long>(0.2 * c->eta_entry_cap) + nnz;
    if (ncap > INT_MAX || !resize_vec(c->eta_ind, static_cast<size_t>(ncap)) ||
        !resize_vec(c->eta_val, static_cast<size_t>(ncap))) {
      c->status = LU_NOMEM;
      return LU_NOMEM;
    }
    c->eta_entry_cap = static_cast<int>(ncap);
  }
  return 0;
}

// Opens eta number n_etas with room for `need` entries; returns its start, or -1 with
// status 2.  The writer sets the final end (eta_start[n+1] and eta_used).
int lu_new_eta(LuCore *c, int need, int pivot_row) {
  if (c->n_etas >= c->eta_cap) {
    long long ncap = static_cast<long long>(c->eta_cap) + 100;
    if (ncap >= INT_MAX || !resize_vec(c->eta_start, static_cast<size_t>(ncap) + 1) ||
        !resize_vec(c->eta_prow, static_cast<size_t>(ncap) + 1)) {
      c->status = LU_NOMEM;
      return -1;
    }
    c->eta_cap = static_cast<int>(ncap);
  }
  if (need > c->eta_entry_cap - c->eta_used) {
    long long ncap = static_cast<long long>(c->eta_used) + need +
                     static_cast<long long>(0.2 * c->eta_entry_cap);
    if (ncap > INT_MAX || !resize_vec(c->eta_ind, static_cast<size_t>(ncap)) ||
        !resize_vec(c->eta_val, static_cast<size_t>(ncap))) {
      c->status = LU_NOMEM;
      return -1;
    }
    c->eta_entry_cap = static_cast<int>(ncap);
  }
  int e = c->n_etas;
  int st = c->eta_used;
  c->eta_prow[e] = pivot_row;
  c->eta_start[e] = st;
  c->eta_start[e + 1] = st + need;
  c->eta_used = st + need;
  c->n_etas = e + 1;
  return st;
}

int lu_grow_row(LuCore *c, int row, int new_cap) {
  SegFile f = row_file(c);
  if (seg_grow(f, row, new_cap)) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  return 0;
}

int lu_grow_pattern_column(LuCore *c, int col, int new_cap) {
  SegFile f = col_file(c, false);
  if (seg_grow(f, col, new_cap)) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  return 0;
}

int lu_grow_column(LuCore *c, int col, int new_cap) {
  SegFile f = col_file(c, true);
  if (seg_grow(f, col, new_cap)) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  return 0;
}

int lu_alloc_l_rows(LuCore *c, int entries) {
  size_t n = static_cast<size_t>(std::max(entries, 1));
  if (!resize_vec(c->lr_prow, n) || !resize_vec(c->lr_val, n) ||
      !resize_vec(c->lr_start, static_cast<size_t>(c->m) + 2) ||
      !resize_vec(c->lg_start, static_cast<size_t>(c->m) + 2) || !resize_vec(c->lg_row, n) ||
      !resize_vec(c->lg_val, n)) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  return 0;
}

namespace {

// Room given to a segment of n entries when the files of U are laid out afresh: a few
// more entries for the updates to add before the segment has to move.
inline int segment_room(int n) { return n + 2 + n / 4; }

}  // namespace

// Builds the two files of U once the factorization is complete: the column file by
// transposing the row file, and the row file afresh.  Both are laid out in the order
// in which the solves sweep them, so that a sweep reads its file front to back: the
// columns from the last pivot position to the first (FTRAN), the rows from the first
// to the last (BTRAN).  The rows are copied into the second buffer of the row file,
// which then becomes the file, in the same pass that fills the columns; the entries
// keep their order within rows and columns, so the solves' results do not change.  Each segment
// gets room for a few more entries, which the updates add.  Sets the largest |U| and
// the U entry count.
int lu_build_u_files(LuCore *c) {
  const int m = c->m;
  int *len = c->clen.data();
  std::fill(len, len + m, 0);
  // One pass over the rows in pivot order counts the entries of each column and lays
  // out the new rows (their starts go to iwork until the copy); a pass over the
  // columns from the last pivot position to the first lays out the columns.
  const int *prow = c->prow.data(), *pcol = c->pcol.data();
  int *rcap = c->rcap.data(), *rnext = c->rnext.data(), *rprev = c->rprev.data();
  int *nstart = c->iwork.data();
  long long rtotal = 0;
  int prev = m;
  for (int k = 0; k < m; ++k) {
    const int r = prow[k];
    const int n = c->rcount[r];
    const int *ri = c->rind.data() + c->rstart[r];
    for (int q = 0; q < n; ++q) ++len[ri[q]];
    rcap[r] = segment_room(n);
    rnext[prev] = r;
    rprev[r] = prev;
    prev = r;
    nstart[r] = static_cast<int>(std::min<long long>(rtotal, INT_MAX));
    rtotal += rcap[r];
  }
  rnext[prev] = m;
  rprev[m] = prev;
  int *cstart = c->cstart.data(), *ccapv = c->ccap.data();
  int *cnext = c->cnext.data(), *cprev = c->cprev.data();
  long long ctotal = 0;
  prev = m;
  for (int k = m - 1; k >= 0; --k) {
    const int j = pcol[k];
    cstart[j] = static_cast<int>(std::min<long long>(ctotal, INT_MAX));
    ccapv[j] = segment_room(len[j]);
    ctotal += ccapv[j];
    len[j] = 0;
    cnext[prev] = j;
    cprev[j] = prev;
    prev = j;
  }
  cnext[prev] = m;
  cprev[m] = prev;
  const long long rcap_all = std::max<long long>(rtotal, c->rfile_cap);
  const long long ccap_all = std::max<long long>(ctotal + ctotal / 2, c->cfile_cap);
  if (rcap_all > INT_MAX || ccap_all > INT_MAX ||
      (c->rind_spare.size() < static_cast<size_t>(rcap_all) &&
       !resize_vec(c->rind_spare, static_cast<size_t>(rcap_all))) ||
      (c->rval_spare.size() < static_cast<size_t>(rcap_all) &&
       !resize_vec(c->rval_spare, static_cast<size_t>(rcap_all))) ||
      (c->cind.size() < static_cast<size_t>(ccap_all) &&
       !resize_vec(c->cind, static_cast<size_t>(ccap_all))) ||
      (c->cval.size() < static_cast<size_t>(ccap_all) &&
       !resize_vec(c->cval, static_cast<size_t>(ccap_all)))) {
    c->status = LU_NOMEM;
    return LU_NOMEM;
  }
  c->cfile_cap = static_cast<int>(ccap_all);
  c->cused = static_cast<int>(ctotal);
  const int run = static_cast<int>(rtotal);

  // The rows by decreasing index (which gives each column its entries by decreasing
  // row) are copied and transposed.
  const int *cs = c->cstart.data();
  int *ci = c->cind.data();
  double *cv = c->cval.data();
  int *ni = c->rind_spare.data();
  double *nv = c->rval_spare.data();
  double umax = 0.0;
  long long unnz = m;
  for (int r = m - 1; r >= 0; --r) {
    const int n = c->rcount[r];
    const int *ri = c->rind.data() + c->rstart[r];
    const double *rv = c->rval.data() + c->rstart[r];
    const int to = c->iwork[r];
    for (int q = 0; q < n; ++q) {
      const int col = ri[q];
      const double v = rv[q];
      ni[to + q] = col;
      nv[to + q] = v;
      const int at = cs[col] + len[col]++;
      ci[at] = r;
      cv[at] = v;
      umax = std::max(umax, std::fabs(v));
    }
    unnz += n;
    c->rstart[r] = to;
  }
  c->rind.swap(c->rind_spare);
  c->rval.swap(c->rval_spare);
  c->rfile_cap = static_cast<int>(std::min(c->rind.size(), c->rval.size()));
  c->rused = run;
  c->umax = umax;
  c->u_nnz = static_cast<int>(unnz);
  return 0;
}

// Zeroes a dense work array: count >= 0 over the listed entries (through map when
// given), count -1 over all m entries, count -2 over the columns of the given row of
// the row file.
void lu_clear_work(LuCore *c, double *dense, const int *map, int count, const int *list,
                   int row) {
  if (count >= 0) {
    for (int k = 0; k < count; ++k) dense[map ? map[list[k]] : list[k]] = 0.0;
  } else if (count == -1) {
    std::fill(dense, dense + c->m, 0.0);
  } else if (count == -2) {
    const int *ri = c->rind.data() + c->rstart[row];
    for (int k = 0; k < c->rcount[row]; ++k) dense[ri[k]] = 0.0;
  }
}
