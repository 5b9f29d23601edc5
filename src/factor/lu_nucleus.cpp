// Nucleus of the basis LU factor: right-looking Gaussian elimination of the active
// submatrix left after the singleton cascades, with Markowitz pivot selection under
// threshold partial pivoting by rows (|a_ij| >= u max_k |a_ik|).  Active rows and
// columns sit in count buckets so that singletons and low-count candidates are found
// at once; one search gathers up to SLU_IPAR_NUM_CANDITS candidates sorted by
// Markowitz cost, and all of them are pivoted before the next search.
//
// No entry of magnitude at or below SLU_DPAR_EPS_PIVABS becomes a nucleus pivot: such
// entries are what elimination leaves of a column that depends on others (rounding
// residue instead of exact zeros), so the row or column is left unpivoted and the
// factorization ends singular.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "factor/lu_core.h"

namespace {

struct Candidate {
  int row, col, slot;
  long long cost;
};

inline int row_head(const LuCore *c, int k) { return c->m + k; }

void row_to_bucket(LuCore *c, int r) {
  lu_dl_unlink(c->rb_next.data(), c->rb_prev.data(), r);
  lu_dl_push_front(c->rb_next.data(), c->rb_prev.data(), row_head(c, c->rcount[r]), r);
}

void col_to_bucket(LuCore *c, int j) {
  lu_dl_unlink(c->cb_next.data(), c->cb_prev.data(), j);
  lu_dl_push_front(c->cb_next.data(), c->cb_prev.data(), row_head(c, c->cactive[j]), j);
}

inline void row_leave(LuCore *c, int r) { lu_dl_unlink(c->rb_next.data(), c->rb_prev.data(), r); }
inline void col_leave(LuCore *c, int j) { lu_dl_unlink(c->cb_next.data(), c->cb_prev.data(), j); }

// An entry too small to be a pivot in the nucleus.
inline bool below_pivot_floor(const LuCore *c, double v) { return std::fabs(v) <= c->eps_pivabs; }

inline bool bucket_empty(const std::vector<int> &next, int head) { return next[head] == head; }

// Empties a bucket, leaving every node it held unlinked.
void clear_bucket(std::vector<int> &next, std::vector<int> &prev, int head) {
  int q = next[head];
  while (q != head) {
    int nq = next[q];
    next[q] = prev[q] = q;
    q = nq;
  }
  next[head] = prev[head] = head;
}

// Removes active row i from column j's segment (the segment's last entry takes its
// slot).
bool remove_from_column(LuCore *c, int j, int i) {
  int st = c->cstart[j];
  int end = st + c->clen[j];
  int first = end - c->cactive[j];
  int *ci = c->cind.data();
  const int f = lu_find_last(ci + first, end - first, i);
  if (f < 0) return false;
  ci[first + f] = ci[end - 1];
  --c->clen[j];
  --c->cactive[j];
  return true;
}

double row_max(LuCore *c, int r) {
  double mx = c->rmax[r];
  if (mx >= 0.0) return mx;
  mx = 0.0;
  const double *rv = c->rval.data() + c->rstart[r];
  for (int q = 0; q < c->rcount[r]; ++q) mx = std::max(mx, std::fabs(rv[q]));
  c->rmax[r] = mx;
  return mx;
}

void nucleus_init(LuCore *c) {
  const int m = c->m;
  c->active_nnz = 0;
  int *rbn = c->rb_next.data(), *rbp = c->rb_prev.data();
  int *cbn = c->cb_next.data(), *cbp = c->cb_prev.data();
  for (int h = m; h <= 2 * m; ++h) rbn[h] = rbp[h] = cbn[h] = cbp[h] = h;
  // Pivoted rows and columns stay unlinked; the others go to their buckets.
  for (int r = 0; r < m; ++r) {
    int mark = c->pos_of_row[r];
    if (mark >= 0) {
      rbn[r] = rbp[r] = r;
      continue;
    }
    if (c->rcount[r] < 2 || mark == LU_MARK_SHARED_ROW || mark == LU_MARK_EMPTY ||
        mark == LU_MARK_REJECTED) {
      c->status = LU_SINGULAR;
      ++c->n_rej_rows;
      lu_dl_push_front(c->rb_next.data(), c->rb_prev.data(), row_head(c, 0), r);
      c->pos_of_row[r] = LU_MARK_REJECTED;
    } else {
      lu_dl_push_front(c->rb_next.data(), c->rb_prev.data(), row_head(c, c->rcount[r]), r);
      c->active_nnz += c->rcount[r];
    }
    c->rmax[r] = -1.0;
  }
  for (int j = 0; j < m; ++j) {
    int mark = c->pos_of_col[j];
    if (mark >= 0) {
      cbn[j] = cbp[j] = j;
      continue;
    }
    if (c->cactive[j] < 2 || mark == LU_MARK_SHARED_ROW || mark == LU_MARK_EMPTY ||
        mark == LU_MARK_REJECTED) {
      c->status = LU_SINGULAR;
      ++c->n_rej_cols;
      lu_dl_push_front(c->cb_next.data(), c->cb_prev.data(), row_head(c, 0), j);
      c->pos_of_col[j] = LU_MARK_REJECTED;
    } else {
      lu_dl_push_front(c->cb_next.data(), c->cb_prev.data(), row_head(c, c->cactive[j]), j);
    }
    c->cmark[j] = 0;
    c->pw[j] = 0.0;
  }
}

// Row singletons of the nucleus, taken from the back of bucket 1 towards its head,
// including rows that drop to count 1 meanwhile.
void nucleus_row_singletons(LuCore *c) {
  const int head = row_head(c, 1);
  for (int r = c->rb_prev[head]; r != head; r = c->rb_prev[r]) {
    if (c->pos_of_row[r] != LU_MARK_ACTIVE || c->rcount[r] != 1) continue;
    const int j = c->rind[c->rstart[r]];
    const double v = c->rval[c->rstart[r]];
    if (c->pos_of_col[j] != LU_MARK_ACTIVE) {
      c->status = LU_SINGULAR;
      continue;
    }
    if (below_pivot_floor(c, v)) {
      c->status = LU_SINGULAR;
      c->pos_of_row[r] = LU_MARK_REJECTED;
      continue;
    }
    lu_record_pivot(c, r, j, v);
    c->rcount[r] = 0;
    --c->active_nnz;
    col_leave(c, j);
    const int a = c->cactive[j];
    if (a >= 2) {
      int est = lu_new_eta(c, a - 1, r);
      if (est < 0) return;
      int ecount = 0;
      bool rfound = false;
      for (int q = 0; q < a; ++q) {
        const int i = c->cind[c->cstart[j] + c->clen[j] - a + q];
        if (i == r) {
          rfound = true;
          continue;
        }
        int qi = lu_find_in_row(c, i, j);
        if (qi < 0 || ecount >= a - 1) {
          c->status = LU_SINGULAR;
          continue;
        }
        c->eta_ind[est + ecount] = i;
        c->eta_val[est + ecount] = c->rval[c->rstart[i] + qi] / v;
        ++ecount;
        lu_remove_row_slot(c, i, qi);
        if (c->pos_of_row[i] == LU_MARK_ACTIVE) {
          --c->active_nnz;
          row_to_bucket(c, i);
        }
        c->rmax[i] = -1.0;
      }
      if (!rfound) c->status = LU_SINGULAR;
      if (ecount == 0) {
        --c->n_etas;
        c->eta_used = est;
      } else {
        c->eta_start[c->n_etas] = est + ecount;
        c->eta_used = est + ecount;
      }
    }
    c->clen[j] -= a;
    c->cactive[j] = 0;
  }
  clear_bucket(c->rb_next, c->rb_prev, head);
}

// Column singletons of the nucleus, from the back of bucket 1 towards its head.
void nucleus_col_singletons(LuCore *c) {
  const int head = row_head(c, 1);
  for (int j = c->cb_prev[head]; j != head; j = c->cb_prev[j]) {
    if (c->pos_of_col[j] != LU_MARK_ACTIVE || c->cactive[j] != 1) continue;
    const int r = c->cind[c->cstart[j] + c->clen[j] - 1];
    if (c->pos_of_row[r] == LU_MARK_ACTIVE) {
      const int s = lu_find_in_row(c, r, j);
      if (s >= 0 && below_pivot_floor(c, c->rval[c->rstart[r] + s])) {
        c->status = LU_SINGULAR;
        c->pos_of_col[j] = LU_MARK_REJECTED;
        continue;
      }
    }
    --c->clen[j];
    c->cactive[j] = 0;
    if (c->pos_of_row[r] != LU_MARK_ACTIVE) {
      c->status = LU_SINGULAR;
      continue;
    }
    row_leave(c, r);
    const int st = c->rstart[r];
    int n = c->rcount[r];
    c->active_nnz -= n;
    bool found = false;
    double value = 0.0;
    for (int s = n - 1; s >= 0; --s) {
      const int col = c->rind[st + s];
      if (!found && col == j) {
        found = true;
        value = c->rval[st + s];
        c->rind[st + s] = c->rind[st + n - 1];
        c->rval[st + s] = c->rval[st + n - 1];
        --n;
        continue;
      }
      if (!lu_deactivate_in_column(c, col, r)) {
        c->status = LU_SINGULAR;
        continue;
      }
      if (c->pos_of_col[col] == LU_MARK_ACTIVE) col_to_bucket(c, col);
    }
    c->rcount[r] = n;
    if (found) lu_record_pivot(c, r, j, value);
    else c->status = LU_SINGULAR;
  }
  clear_bucket(c->cb_next, c->cb_prev, head);
}

// Looks at the front column of column bucket k for an acceptable pivot in a row of
// small count.  Returns false when none is found.
bool column_search(LuCore *c, int k, int *row, int *col, int *count, int *slot) {
  const int head = row_head(c, k);
  const int j = c->cb_next[head];
  if (j == head || c->pos_of_col[j] != LU_MARK_ACTIVE) return false;
  const double u = c->piv_tol;
  const int a = c->cactive[j];
  const int first = c->cstart[j] + c->clen[j] - a;
  int best_cnt = INT_MAX, best_row = -1, best_slot = -1;
  for (int q = first + a - 1; q >= first; --q) {
    const int i = c->cind[q];
    if (c->pos_of_row[i] != LU_MARK_ACTIVE || c->rcount[i] >= best_cnt) continue;
    const int st = c->rstart[i], n = c->rcount[i];
    const int *ri = c->rind.data() + st;
    const double *rv = c->rval.data() + st;
    double mx = c->rmax[i];
    const bool compute = mx < 0.0;
    if (compute) mx = 0.0;
    int s_found = -1;
    for (int s = n - 1; s >= 0; --s) {
      if (s_found < 0 && ri[s] == j) {
        s_found = s;
        if (!compute) break;
      }
      if (compute) mx = std::max(mx, std::fabs(rv[s]));
    }
    if (compute) c->rmax[i] = mx;
    if (s_found >= 0 && std::fabs(rv[s_found]) >= u * mx &&
        !below_pivot_floor(c, rv[s_found])) {
      best_cnt = n;
      best_row = i;
      best_slot = s_found;
      if (best_cnt <= k + 1) break;
    }
  }
  if (best_row < 0) return false;
  *row = best_row;
  *col = j;
  *count = best_cnt;
  *slot = best_slot;
  return true;
}

// Places a candidate into the list kept in increasing cost (among equal costs the
// newer comes first).  A row already listed before the insertion point keeps its
// place with the new candidate; a column that a replaced candidate held goes back to
// its bucket.
void add_candidate(LuCore *c, std::vector<Candidate> &list, const Candidate &cand) {
  int n = static_cast<int>(list.size());
  int p = 0;
  while (p < n && list[p].row != cand.row && list[p].cost < cand.cost) ++p;
  if (p < n && list[p].row == cand.row) {
    if (list[p].col != cand.col && c->pos_of_col[list[p].col] == LU_MARK_ACTIVE)
      col_to_bucket(c, list[p].col);
    list[p] = cand;
    return;
  }
  for (int q = p; q < n; ++q) {
    if (list[q].row == cand.row) {
      if (list[q].col != cand.col && c->pos_of_col[list[q].col] == LU_MARK_ACTIVE)
        col_to_bucket(c, list[q].col);
      list.erase(list.begin() + q);
      break;
    }
  }
  list.insert(list.begin() + p, cand);
}

void markowitz_search(LuCore *c, std::vector<Candidate> &list) {
  list.clear();
  const int rem = c->m - c->npiv;
  const int limit = std::max(1, std::min(c->num_candits, rem - 1));
  const double u = c->piv_tol;
  int found = 0;
  for (int k = 2; k <= rem; ++k) {
    for (;;) {
      Candidate cand{-1, -1, -1, 0};
      const int rh = row_head(c, k);
      const int r = c->rb_next[rh];
      if (r != rh && c->pos_of_row[r] == LU_MARK_ACTIVE) {
        const double thr = u * row_max(c, r);
        const double floor = c->eps_pivabs;
        const int st = c->rstart[r], n = c->rcount[r];
        int best_cnt = INT_MAX, best_q = -1;
        for (int q = n - 1; q >= 0; --q) {
          const int col = c->rind[st + q];
          const double a = std::fabs(c->rval[st + q]);
          if (a >= thr && a > floor && c->pos_of_col[col] == LU_MARK_ACTIVE &&
              c->cactive[col] < best_cnt) {
            best_q = q;
            best_cnt = c->cactive[col];
            if (best_cnt <= k) break;
          }
        }
        if (best_q >= 0) {
          cand = Candidate{r, c->rind[st + best_q], best_q,
                           static_cast<long long>(k - 1) * (best_cnt - 1)};
        }
      }
      if (cand.row < 0) {
        int row, col, cnt, slot;
        if (column_search(c, k, &row, &col, &cnt, &slot))
          cand = Candidate{row, col, slot, static_cast<long long>(cnt - 1) * (k - 1)};
      }
      if (cand.row < 0) break;
      col_leave(c, cand.col);
      row_leave(c, cand.row);
      add_candidate(c, list, cand);
      if (++found >= limit) return;
    }
  }
}

// Eliminates column c from row i with the pivot row r (values in pw, columns marked
// in cmark), storing the multiplier at eta slot `slot`.
void eliminate_row(LuCore *c, int i, int slot, int r, int col, double v) {
  int q = lu_find_in_row(c, i, col);
  if (q < 0) {
    c->status = LU_FAILED;
    return;
  }
  const double l = c->rval[c->rstart[i] + q] / v;
  const int count_before = c->rcount[i];
  c->eta_ind[slot] = i;
  c->eta_val[slot] = l;
  lu_remove_row_slot(c, i, q);
  const double eps = c->eps_nonz;
  // The pivot-row marks and values keep their storage while rows and columns grow.
  int *const cmark = c->cmark.data();
  const double *const pw = c->pw.data();
  int fill = c->rcount[r];
  {
    const int st = c->rstart[i];
    int *ri = c->rind.data() + st;
    double *rv = c->rval.data() + st;
    int n = c->rcount[i];
    for (int s = n - 1; s >= 0; --s) {
      const int cc = ri[s];
      if (!cmark[cc]) continue;
      cmark[cc] = 0;
      --fill;
      const double a = rv[s] - l * pw[cc];
      if (std::fabs(a) <= eps) {
        const int last = --n;
        ri[s] = ri[last];
        rv[s] = rv[last];
        if (!remove_from_column(c, cc, i)) {
          c->rcount[i] = n;
          c->status = LU_FAILED;
          return;
        }
      } else {
        rv[s] = a;
      }
    }
    c->rcount[i] = n;
  }
  if (c->rcount[i] + fill > c->rcap[i]) {
    if (lu_grow_row(c, i, c->rcount[i] + fill)) return;
  }
  const int rst = c->rstart[r], rn = c->rcount[r];
  for (int q2 = 0; q2 < rn; ++q2) {
    const int cc = c->rind[rst + q2];
    if (!cmark[cc]) {
      cmark[cc] = 1;
      continue;
    }
    const double fv = -pw[cc] * l;
    if (std::fabs(fv) <= eps) continue;
    const int at = c->rstart[i] + c->rcount[i]++;
    c->rind[at] = cc;
    c->rval[at] = fv;
    if (c->clen[cc] >= c->ccap[cc]) {
      if (lu_grow_pattern_column(c, cc, c->clen[cc] + 1)) return;
    }
    c->cind[c->cstart[cc] + c->clen[cc]++] = i;
    ++c->cactive[cc];
  }
  if (c->pos_of_row[i] == LU_MARK_ACTIVE) {
    c->active_nnz += c->rcount[i] - count_before;
    row_to_bucket(c, i);
  }
  c->rmax[i] = -1.0;
}

void pivot(LuCore *c, int r, int p) {
  const int st = c->rstart[r];
  const int col = c->rind[st + p];
  const double v = c->rval[st + p];
  c->active_nnz -= c->rcount[r];
  lu_remove_row_slot(c, r, p);
  row_leave(c, r);
  col_leave(c, col);
  lu_record_pivot(c, r, col, v);
  const int a = c->cactive[col];
  int est = -1;
  if (a > 1) {
    est = lu_new_eta(c, a - 1, r);
    if (est < 0) return;
  }
  {
    const int rst = c->rstart[r], rn = c->rcount[r];
    for (int q = 0; q < rn; ++q) {
      const int cc = c->rind[rst + q];
      c->cmark[cc] = 1;
      c->pw[cc] = c->rval[rst + q];
      col_leave(c, cc);
      if (!lu_deactivate_in_column(c, cc, r)) {
        c->status = LU_FAILED;
        return;
      }
    }
  }
  bool rfound = false;
  int ecount = 0;
  for (int q = 0; q < a; ++q) {
    // The column file may move while rows grow, so the segment is looked up afresh.
    const int i = c->cind[c->cstart[col] + c->clen[col] - a + q];
    if (i == r) {
      rfound = true;
      continue;
    }
    if (est < 0 || ecount >= a - 1) {
      c->status = LU_FAILED;
      return;
    }
    eliminate_row(c, i, est + ecount, r, col, v);
    if (c->status == LU_NOMEM || c->status == LU_FAILED) return;
    ++ecount;
  }
  if (!rfound) {
    c->status = LU_FAILED;
    return;
  }
  if (est >= 0) {
    c->eta_start[c->n_etas] = est + ecount;
    c->eta_used = est + ecount;
  }
  c->clen[col] -= a;
  c->cactive[col] = 0;
  const int rst = c->rstart[r], rn = c->rcount[r];
  for (int q = 0; q < rn; ++q) {
    const int cc = c->rind[rst + q];
    c->pw[cc] = 0.0;
    c->cmark[cc] = 0;
    if (c->pos_of_col[cc] == LU_MARK_ACTIVE) col_to_bucket(c, cc);
  }
}

// Pivots a batch of candidates.  An earlier pivot of the batch may have taken a later
// candidate's column, moved or removed its entry, or changed its row so that the entry
// no longer passes the threshold: such a candidate is skipped and its row and column
// go back to their buckets.
void pivot_candidates(LuCore *c, const std::vector<Candidate> &list) {
  const double u = c->piv_tol;
  for (const Candidate &cd : list) {
    bool ok = c->pos_of_row[cd.row] == LU_MARK_ACTIVE && c->pos_of_col[cd.col] == LU_MARK_ACTIVE;
    int slot = cd.slot;
    if (ok && (slot >= c->rcount[cd.row] || c->rind[c->rstart[cd.row] + slot] != cd.col)) {
      slot = lu_find_in_row(c, cd.row, cd.col);
      ok = slot >= 0;
    }
    if (ok) {
      const double a = c->rval[c->rstart[cd.row] + slot];
      ok = std::fabs(a) >= u * row_max(c, cd.row) && !below_pivot_floor(c, a);
    }
    if (ok) {
      pivot(c, cd.row, slot);
      if (c->status == LU_NOMEM || c->status == LU_FAILED) return;
    } else {
      if (c->pos_of_row[cd.row] == LU_MARK_ACTIVE) row_to_bucket(c, cd.row);
      if (c->pos_of_col[cd.col] == LU_MARK_ACTIVE) col_to_bucket(c, cd.col);
    }
  }
}

// Finishes the nucleus in the dense tail when the active block is dense enough.
// Otherwise sets the active order at which to look again: each look walks the active
// rows, so it is repeated only after the block has shrunk by a share.
bool try_dense_tail(LuCore *c, int *next_check) {
  const int d = c->m - c->npiv;
  if (lu_dense_tail_possible(c) && lu_dense_tail_ready(c) && lu_dense_tail(c) == 0) return true;
  *next_check = d - std::max(1, d / 32);
  return false;
}

}  // namespace

// Lists, in increasing order, the rows and the basis positions without pivot; a
// singular status with both lists empty returns to 0.
void lu_list_unpivoted(LuCore *c) {
  int nr = 0, np = 0;
  for (int r = 0; r < c->m; ++r)
    if (c->pos_of_row[r] < 0) c->unpiv_row[nr++] = r;
  for (int k = 0; k < c->m; ++k)
    if (c->pos_of_col[k] < 0) c->unpiv_pos[np++] = k;
  c->n_unpiv = std::min(nr, np);
  if (nr == 0 && np == 0 && c->status == LU_SINGULAR) c->status = LU_OK;
}

void lu_nucleus(LuCore *c) {
  const int m = c->m;
  nucleus_init(c);
  std::vector<Candidate> list;
  int dense_check = m;  // active order at which the dense tail is looked at next
  try {
    // The list holds at most one candidate per active row, so its room is bounded by
    // the order whatever candidate count the options ask for.
    list.reserve(static_cast<size_t>(std::max(1, std::min(c->num_candits, m))) + 1);
  } catch (const std::exception &) {
    c->status = LU_NOMEM;
    return;
  }
  while (c->npiv < m - 1) {
    const int before = c->npiv;
    if (!bucket_empty(c->rb_next, row_head(c, 1))) {
      nucleus_row_singletons(c);
      if (c->status == LU_NOMEM) return;
    } else if (!bucket_empty(c->cb_next, row_head(c, 1))) {
      nucleus_col_singletons(c);
    } else if (c->dense_tail && m - c->npiv <= dense_check && try_dense_tail(c, &dense_check)) {
      if (c->status == LU_NOMEM) return;
      break;
    } else {
      markowitz_search(c, list);
      if (list.empty()) {
        c->status = LU_SINGULAR;
        break;
      }
      pivot_candidates(c, list);
      if (c->status == LU_NOMEM || c->status == LU_FAILED) return;
    }
    if (c->npiv == before) {  // no progress: what is left cannot be pivoted
      c->status = LU_SINGULAR;
      break;
    }
  }
  if (!bucket_empty(c->rb_next, row_head(c, 0)) || !bucket_empty(c->cb_next, row_head(c, 0)))
    c->status = LU_SINGULAR;
  if (c->npiv == m - 1) {
    const int rh = row_head(c, 1);
    const int r = c->rb_next[rh];
    const int j = c->cb_next[rh];
    if (r == rh || j == rh || c->pos_of_row[r] != LU_MARK_ACTIVE ||
        c->pos_of_col[j] != LU_MARK_ACTIVE || c->rcount[r] < 1 ||
        c->rind[c->rstart[r]] != j || c->cactive[j] < 1 ||
        below_pivot_floor(c, c->rval[c->rstart[r]])) {
      c->status = LU_SINGULAR;
    } else {
      const double v = c->rval[c->rstart[r]];
      c->rcount[r] = 0;
      --c->clen[j];
      c->cactive[j] = 0;
      row_leave(c, r);
      col_leave(c, j);
      lu_record_pivot(c, r, j, v);
    }
  }
  if (c->status == LU_SINGULAR) lu_list_unpivoted(c);
}
