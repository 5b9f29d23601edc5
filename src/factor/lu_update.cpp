// Updates of the basis LU factor after one basis column is replaced, and the test
// that tells the owner when a fresh factorization pays off.
//
// Update type 0 appends a column eta in product form.  Update type 1 (Forrest-Tomlin)
// replaces the column of U by the spike that FTRAN kept, restores triangularity by a
// cyclic permutation of positions s ... t and eliminates the disturbed row with one
// row eta.  Any other type only counts the exchange.
#include <cmath>

#include "factor/lu_core.h"

namespace {

inline void raise_umax(LuCore *c, double v) {
  double a = std::fabs(v);
  if (a > c->umax) c->umax = a;
}

// Removes the entry of column col from row r, searching from the row's end.
bool remove_from_row(LuCore *c, int r, int col) {
  const int q = lu_find_in_row(c, r, col);
  if (q < 0) return false;
  lu_remove_row_slot(c, r, q);
  return true;
}

// Removes the entry of row r from U column col, searching from the column's end.
bool remove_from_col(LuCore *c, int col, int r) {
  // The last entry moves into the hole, so the column stays contiguous but its entries lose their
  // order. u_nnz is left to the callers, here and in the two append helpers.
  const int st = c->cstart[col];
  const int q = lu_find_last(c->cind.data() + st, c->clen[col], r);
  if (q < 0) return false;
  const int last = st + --c->clen[col];
  c->cind[st + q] = c->cind[last];
  c->cval[st + q] = c->cval[last];
  return true;
}

// Appends (row, v) to U column col, growing it by one when full.
int append_to_col(LuCore *c, int col, int row, double v) {
  if (c->clen[col] >= c->ccap[col] && lu_grow_column(c, col, c->clen[col] + 1)) return LU_NOMEM;
  // cstart is read after the growth, so the slot is right even if growing relocates the column.
  const int at = c->cstart[col] + c->clen[col]++;
  c->cind[at] = row;
  c->cval[at] = v;
  return 0;
}

int append_to_row(LuCore *c, int row, int col, double v) {
  if (c->rcount[row] >= c->rcap[row] && lu_grow_row(c, row, c->rcount[row] + 1)) return LU_NOMEM;
  const int at = c->rstart[row] + c->rcount[row]++;
  c->rind[at] = col;
  c->rval[at] = v;
  return 0;
}

// Relies on lu_new_eta having already counted the eta. An empty one is taken back; otherwise its
// end becomes the start of the next, so est = 10 with n = 3 stores 13.
void close_eta(LuCore *c, int est, int n) {
  if (n == 0) {
    --c->n_etas;
    c->eta_used = est;
  } else {
    c->eta_start[c->n_etas] = est + n;
    c->eta_used = est + n;
  }
}

// The heap holds positions, not columns, so pcol must already carry the new permutation. A
// position listed twice does no harm.
void zero_heap_pattern(LuCore *c, double *w, const int *heap, int hc) {
  for (int q = 0; q < hc; ++q) w[c->pcol[heap[q]]] = 0.0;
}

}  // namespace

// Divides the column by its pivot. With vals[r] = 4 and another entry 2, a is 0.25 and the eta
// holds 0.75 for r and 0.5 for the other row: x[r] - 0.75 x[r] is x[r] / 4. Row r must be in list,
// since its entry is written only when the loop meets it.
int lu_update_pfi(LuCore *c, int r, double *vals, int *list, int count) {
  if (count <= 0 || vals[r] == 0.0) return LU_FAILED;
  const double a = 1.0 / vals[r];
  const int est = lu_new_eta(c, count, r);
  if (est < 0) return LU_NOMEM;
  int n = 0;
  for (int q = count - 1; q >= 0; --q) {
    const int i = list[q];
    double v;
    if (i == r) {
      v = 1.0 - a;
    } else {
      v = vals[i] * a;
      raise_umax(c, v);
    }
    c->eta_ind[est + n] = i;
    c->eta_val[est + n] = v;
    ++n;
  }
  close_eta(c, est, n);
  return LU_OK;
}

// Takes the pivot from pivcol_value, with pivcol_sign flipping it, and does not read vals[r]. A
// positive count means that list names the rows; a negative one means that there is no list and
// all m rows are scanned.
int lu_update_pfi_pivcol(LuCore *c, int r, double *vals, int *list, int count) {
  if (count == 0) return LU_FAILED;
  double pi = c->pivcol_value;
  if (c->pivcol_sign) pi = -pi;
  if (pi == 0.0) return LU_FAILED;
  const double a = 1.0 / pi;
  const double eps = c->eps_nonz;
  int n = 0;
  if (count > 0) {
    // One slot more than the list, because r gets its own entry whether or not the list contains
    // it.
    const int est = lu_new_eta(c, count + 1, r);
    if (est < 0) return LU_NOMEM;
    for (int q = count - 1; q >= 0; --q) {
      const int i = list[q];
      if (i == r) continue;
      const double v = vals[i] * a;
      raise_umax(c, v);
      c->eta_ind[est + n] = i;
      c->eta_val[est + n] = v;
      ++n;
    }
    c->eta_ind[est + n] = r;
    c->eta_val[est + n] = 1.0 - a;
    ++n;
    close_eta(c, est, n);
    return LU_OK;
  }
  const int m = c->m;
  const int est = lu_new_eta(c, m, r);
  if (est < 0) return LU_NOMEM;
  auto visit = [&](int i) {
    if (i == r) {
      c->eta_ind[est + n] = r;
      c->eta_val[est + n] = 1.0 - a;
      ++n;
      return;
    }
    const double v = vals[i] * a;
    // Only the scan drops small values; the entry of r is stored whatever its size.
    if (std::fabs(v) <= eps) return;
    raise_umax(c, v);
    c->eta_ind[est + n] = i;
    c->eta_val[est + n] = v;
    ++n;
  };
  for (int i = m - 1; i > r; --i) visit(i);
  visit(r);
  for (int i = r - 1; i >= 0; --i) visit(i);
  close_eta(c, est, n);
  return LU_OK;
}

// The spike is indexed by row and is zero again once its entries are stored, because
// lu_ft_eliminate then uses the same array as its work row and list as its heap. A failure can
// leave U half changed, which is why lu_update records the status.
int lu_update_ft(LuCore *c, int r, double *spike, int count, int *list) {
  auto zero_spike = [&]() {
    for (int q = 0; q < count; ++q) spike[list[q]] = 0.0;
  };
  if (count <= 0) return LU_FAILED;
  const int s = c->pos_of_col[r];
  // Remove the old column r from the rows of U.
  for (int q = c->clen[r] - 1; q >= 0; --q) {
    const int i = c->cind[c->cstart[r] + q];
    if (!remove_from_row(c, i, r)) {
      zero_spike();
      return LU_FAILED;
    }
  }
  c->u_nnz -= c->clen[r];
  // Insert the spike as the new column r.
  c->clen[r] = 0;
  // Room for the whole spike is made once, so the loop below has to grow rows only.
  if (c->ccap[r] < count && lu_grow_column(c, r, count)) {
    zero_spike();
    return LU_NOMEM;
  }
  int t = -1;
  for (int q = 0; q < count; ++q) {
    const int i = list[q];
    const double v = spike[i];
    spike[i] = 0.0;
    raise_umax(c, v);
    const int at = c->cstart[r] + c->clen[r]++;
    c->cind[at] = i;
    c->cval[at] = v;
    if (append_to_row(c, i, r, v)) {
      // Entries up to q are already cleared, so only the rest of the spike needs zeroing.
      for (int q2 = q + 1; q2 < count; ++q2) spike[list[q2]] = 0.0;
      return LU_NOMEM;
    }
    if (c->pos_of_row[i] > t) t = c->pos_of_row[i];
  }
  c->u_nnz += c->clen[r];
  // With no spike entry at position s or later, the new column has nothing to pivot on and U would
  // be singular.
  if (t < s) return LU_FAILED;
  if (t == s) {
    // The spike ends at the replaced position: only the diagonal changes.
    const int p = c->prow[s];
    // append_to_row has just put the spike's entry at the end of row p, so the new diagonal must
    // sit in the last slot. It is taken out of both copies of U because diagonals are kept only as
    // reciprocals in dinv.
    const int last = c->rstart[p] + c->rcount[p] - 1;
    if (c->rcount[p] < 1 || c->rind[last] != r) return LU_FAILED;
    const double v = c->rval[last];
    --c->rcount[p];
    if (std::fabs(v) < c->eps_diag || !remove_from_col(c, r, p)) return LU_FAILED;
    c->dinv[p] = 1.0 / v;
    --c->u_nnz;  // the diagonal is counted once, among the m
    return LU_OK;
  }
  return lu_ft_eliminate(c, t, s, spike, list);
}

// Needs s < t and w zero on entry. After the permutation row rho is the only one with entries left
// of its diagonal, in positions s ... t-1. Subtracting multiples of the rows there removes them;
// what gathers in column r becomes the new diagonal, and what lies beyond t becomes the new row.
int lu_ft_eliminate(LuCore *c, int t, int s, double *w, int *heap) {
  const int m = c->m;
  const int r = c->pcol[s];
  const int rho = c->prow[s];
  int *prow = c->prow.data(), *pcol = c->pcol.data();
  // Cyclic permutation: positions s+1 ... t move up by one, s goes to t.
  for (int k = s; k < t; ++k) {
    prow[k] = prow[k + 1];
    pcol[k] = pcol[k + 1];
    c->pos_of_row[prow[k]] = k;
    c->pos_of_col[pcol[k]] = k;
  }
  prow[t] = rho;
  pcol[t] = r;
  c->pos_of_row[rho] = t;
  c->pos_of_col[r] = t;
  // The whole old row is discounted here; the entries that survive are added back as nnew.
  c->u_nnz -= c->rcount[rho];
  const double eps_diag = c->eps_diag;
  // With m = 100, s = 40 and spvtol_update = 0.25, a row of 15 or more entries is handled by
  // scanning positions instead of using the heap.
  const bool dense = c->rcount[rho] >= (m - s) * c->spvtol_update;

  if (dense) {
    for (int q = c->rcount[rho] - 1; q >= 0; --q) {
      const int col = c->rind[c->rstart[rho] + q];
      w[col] = c->rval[c->rstart[rho] + q];
      if (!remove_from_col(c, col, rho)) {
        lu_clear_work(c, w, nullptr, -2, nullptr, rho);
        return LU_FAILED;
      }
    }
    c->rcount[rho] = 0;
    const int est = lu_new_eta(c, t - s, rho);
    if (est < 0) {
      lu_clear_work(c, w, nullptr, -1, nullptr, 0);
      return LU_NOMEM;
    }
    int n = 0;
    // Positions must be taken in ascending order: row prow[k] reaches only columns after k, so a
    // cleared column cannot fill again.
    for (int k = s; k < t; ++k) {
      const int col = pcol[k];
      if (w[col] == 0.0) continue;
      const int i = prow[k];
      // For w[col] = 6 and a diagonal of 2, mu is 3, and a row entry of 4 lowers its column by 12.
      // The diagonal is not stored in the row, so w[col] is zeroed by hand.
      const double mu = w[col] * c->dinv[i];
      w[col] = 0.0;
      c->eta_ind[est + n] = i;
      c->eta_val[est + n] = mu;
      ++n;
      raise_umax(c, mu);
      const int st = c->rstart[i], cnt = c->rcount[i];
      for (int q = st; q < st + cnt; ++q) w[c->rind[q]] -= c->rval[q] * mu;
    }
    close_eta(c, est, n);
    const double delta = w[r];
    w[r] = 0.0;
    if (std::fabs(delta) <= eps_diag) {
      lu_clear_work(c, w, nullptr, -1, nullptr, 0);
      return LU_FAILED;
    }
    c->dinv[rho] = 1.0 / delta;
    // Counting first lets the row grow once, while it is still empty; the loop below then checks
    // only the columns for room.
    int nnew = 0;
    for (int k = t + 1; k < m; ++k)
      if (w[pcol[k]] != 0.0) ++nnew;
    if (nnew > c->rcap[rho] && lu_grow_row(c, rho, nnew)) {
      lu_clear_work(c, w, nullptr, -1, nullptr, 0);
      return LU_NOMEM;
    }
    c->u_nnz += nnew;
    for (int k = t + 1; k < m; ++k) {
      const int col = pcol[k];
      const double v = w[col];
      if (v == 0.0) continue;
      w[col] = 0.0;
      raise_umax(c, v);
      const int at = c->rstart[rho] + c->rcount[rho]++;
      c->rind[at] = col;
      c->rval[at] = v;
      if (append_to_col(c, col, rho, v)) {
        lu_clear_work(c, w, nullptr, -1, nullptr, 0);
        return LU_NOMEM;
      }
    }
    return LU_OK;
  }

  // Sparse path: the disturbed row's pattern is followed through a min-heap of
  // positions held in the spike list.
  int hc = 0;
  for (int q = c->rcount[rho] - 1; q >= 0; --q) {
    const int col = c->rind[c->rstart[rho] + q];
    w[col] = c->rval[c->rstart[rho] + q];
    lu_heap_push_min(heap, &hc, c->pos_of_col[col]);
    if (!remove_from_col(c, col, rho)) {
      zero_heap_pattern(c, w, heap, hc);
      return LU_FAILED;
    }
  }
  c->rcount[rho] = 0;
  const int est = lu_new_eta(c, t - s, rho);
  if (est < 0) {
    zero_heap_pattern(c, w, heap, hc);
    return LU_NOMEM;
  }
  int n = 0;
  bool reached_t = false;
  while (hc > 0) {
    // Popping t leaves only positions beyond the new diagonal. If t is not at the top, column r
    // has no entry and the pivot is missing.
    if (heap[0] >= t) {
      reached_t = heap[0] == t;
      if (reached_t) lu_heap_pop_min(heap, &hc);
      break;
    }
    const int k = lu_heap_pop_min(heap, &hc);
    const int col = pcol[k], i = prow[k];
    const double mu = w[col] * c->dinv[i];
    w[col] = 0.0;
    if (n >= t - s) {  // cannot happen while U stays triangular
      zero_heap_pattern(c, w, heap, hc);
      close_eta(c, est, n);
      return LU_FAILED;
    }
    c->eta_ind[est + n] = i;
    c->eta_val[est + n] = mu;
    ++n;
    raise_umax(c, mu);
    const int st = c->rstart[i], cnt = c->rcount[i];
    for (int q = st; q < st + cnt; ++q) {
      const int j = c->rind[q];
      // A nonzero w[j] marks a column as already queued, so each position is pushed once as long
      // as queued values stay nonzero; the difference passes through lu_nonzero before it is
      // stored.
      if (w[j] == 0.0) lu_heap_push_min(heap, &hc, c->pos_of_col[j]);
      w[j] = lu_nonzero(w[j] - c->rval[q] * mu);
    }
  }
  close_eta(c, est, n);
  const double delta = w[r];
  // Position t has left the heap, so zero_heap_pattern would miss this entry.
  w[r] = 0.0;
  if (!reached_t || std::fabs(delta) < eps_diag) {
    zero_heap_pattern(c, w, heap, hc);
    return LU_FAILED;
  }
  c->dinv[rho] = 1.0 / delta;
  int nnew = 0;
  for (int q = 0; q < hc; ++q)
    if (w[pcol[heap[q]]] != 0.0) ++nnew;
  if (nnew > c->rcap[rho] && lu_grow_row(c, rho, nnew)) {
    zero_heap_pattern(c, w, heap, hc);
    return LU_NOMEM;
  }
  c->u_nnz += nnew;
  // The remaining positions come in heap order, not sorted, so the new row is not ordered by
  // position.
  for (int q = 0; q < hc; ++q) {
    const int col = pcol[heap[q]];
    const double v = w[col];
    if (v == 0.0) continue;
    w[col] = 0.0;
    raise_umax(c, v);
    const int at = c->rstart[rho] + c->rcount[rho]++;
    c->rind[at] = col;
    c->rval[at] = v;
    if (append_to_col(c, col, rho, v)) {
      // Entries before q have already been moved out of w; the cleanup covers q and what follows.
      zero_heap_pattern(c, w, heap + q, hc - q);
      return LU_NOMEM;
    }
  }
  return LU_OK;
}

// Consumes the vector kept in f as the entering column. A failed update stays in c->status, and
// the check below then refuses further updates until that status is LU_OK again.
int lu_update(LuFactor *f, int r) {
  LuCore *c = f->core;
  LuWorkVector &kept = f->kept;
  auto drop_kept = [&]() {
    for (int q = 0; q < kept.count; ++q) kept.values[kept.indices[q]] = 0.0;
    kept.count = 0;
  };
  if (!c || c->status != LU_OK || r < 0 || r >= f->m) {
    drop_kept();
    return LU_FAILED;
  }
  const int type = c->update_type;
  if (type != 0 && type != 1) {
    ++f->n_updates;
    f->fill = c->eta_used - c->eta_start[c->n_fact_etas];
    return LU_OK;
  }
  int st;
  if (type == 0) {
    st = f->use_pivcol ? lu_update_pfi_pivcol(c, r, kept.values.data(), kept.indices.data(), kept.count)
                       : lu_update_pfi(c, r, kept.values.data(), kept.indices.data(), kept.count);
    drop_kept();
  } else {
    st = lu_update_ft(c, r, kept.values.data(), kept.count, kept.indices.data());
    kept.count = 0;  // its values were consumed
  }
  if (st != LU_OK) {
    c->status = st;
    return st;
  }
  ++f->n_updates;
  // Counts the eta entries added since the factorization, plus one per update for type 1: from 500
  // to 530 entries after 4 updates gives 34.
  f->fill = c->eta_used - c->eta_start[c->n_fact_etas] + (type == 1 ? f->n_updates : 0);
  return LU_OK;
}

// Type 0 counts the etas actually added, other types the updates. Reaching limit exactly wins over
// the minimum, and up to 2 * minimum updates give no advice.
int lu_refactor_test(const LuFactor *f, int limit, int minimum) {
  const LuCore *c = f->core;
  const int type = c ? c->update_type : f->update_type;
  const int k = type == 0 ? (c ? c->n_etas - c->n_fact_etas : 0) : f->n_updates;
  const int avg = k > 0 ? f->fill / k : f->fill;
  if (k == limit) return LU_REFACTOR_NOW;
  if (k <= 2 * minimum) return 0;
  const double m = f->m;
  const double dlu = (c ? static_cast<double>(c->u_nnz) + c->l_nnz : 0.0) - 1.5 * m;
  // For m = 1000, avg = 5 and 1550 nonzeros in L and U, dlu is 50 and x is 10000 - 2500 = 7500, so
  // a refactorization is advised, but only from k = 23 on, as 1000^0.45 is about 22.4.
  double x = 2.0 * m * avg - dlu * dlu;
  if (k < std::pow(m, 0.45)) x = 0.0;
  return x > 0.0 ? LU_REFACTOR_ADVISED : 0;
}
