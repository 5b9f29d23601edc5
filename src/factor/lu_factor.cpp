// Factorization driver of the basis LU factor: the pivot-tolerance schedule with the
// stability test, one factorization pass (loading, the two singleton cascades, the
// nucleus, the row-wise copy of L and the column file of U), and the phases that
// pivot singletons.  Most simplex bases are largely triangular, so loading and the
// cascades pivot most columns in time proportional to the entries touched.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>

#include "factor/lu_core.h"

namespace {

// The eta arrays start with room for m plus the maximum number of updates, but for no
// more than this many updates: they grow when a run needs more, and a maximum near
// INT_MAX (an accepted setting) would otherwise claim gigabytes before the first
// update.
constexpr long long kInitialEtaRoom = 1 << 16;

// Next member of the pivot-tolerance schedule: 0.01, 0.1, 0.55, 0.775, ..., 0.99999.
double next_tolerance(double u) {
  if (u < 0.1) return 10.0 * u;
  if (u < 0.9) return (1.0 + u) / 2.0;
  if (u < 0.999) return 0.99999;
  return u;
}

void record_pivot(LuCore *c, int row, int col, double value) {
  int k = c->npiv++;
  c->prow[k] = row;
  c->pcol[k] = col;
  c->pos_of_row[row] = k;
  c->pos_of_col[col] = k;
  c->dinv[row] = 1.0 / value;
}


// Groups the row-wise copy of L by pivot row into lg_* (lu_core.h), the rows of each
// group in descending position, by one counting pass over the rows in that order.
void build_l_gather(LuCore *c) {
  const int m = c->m;
  const int *fp = c->frozen_prow.data(), *fpos = c->frozen_pos_of_row.data();
  const int *ls = c->lr_start.data(), *lp = c->lr_prow.data();
  const double *lv = c->lr_val.data();
  int *gs = c->lg_start.data();
  c->lg_ok = true;
  // Segment t counted at gs[t + 2] (as for the row-wise copy).
  for (int t = 0; t <= m + 1; ++t) gs[t] = 0;
  for (int r = 0; r < m; ++r)
    for (int q = ls[r]; q < ls[r + 1]; ++q) {
      const int p = lp[q];
      if (p < 0 || p >= m || fpos[p] >= fpos[r]) {
        c->lg_ok = false;
        return;
      }
      ++gs[m + 1 - fpos[p]];
    }
  for (int t = 2; t <= m + 1; ++t) gs[t] += gs[t - 1];
  for (int k = m - 1; k >= 0; --k) {
    const int r = fp[k];
    for (int q = ls[r]; q < ls[r + 1]; ++q) {
      const int at = gs[m - fpos[lp[q]]]++;
      c->lg_row[at] = r;
      c->lg_val[at] = lv[q];
    }
  }
}

}  // namespace

double lu_stability(const LuCore *c) {
  if (c->status != LU_OK) return 0.0;
  if (c->bmax >= c->umax) return 1.0;
  return c->bmax / c->umax;
}

int lu_factor(LuFactor *f, const int *header) {
  const int m = f->m;
  if (!f->core) {
    LuCore *c = new (std::nothrow) LuCore;
    if (!c) return LU_NOMEM;
    c->m = m;
    c->eps_nonz = f->eps_nonz;
    c->eps_diag = f->eps_diag;
    c->piv_tol = f->piv_tol;
    c->eps_pivabs = f->eps_pivabs;
    c->spvtol_update = f->spvtol_update;
    c->spvtol_ftran = f->spvtol_ftran;
    c->spvtol_btran = f->spvtol_btran;
    c->num_candits = f->num_candits;
    c->print_level = f->print_level;
    c->mem_exp = f->mem_exp;
    c->update_type = f->update_type;
    c->max_updates = f->max_updates;
    c->column_fn = f->column_fn;
    c->context = f->context;
    c->grow_row = 5;
    c->grow_col = 5;
    c->grow_eta = 1;
    c->rfile_cap = 500;
    c->cfile_cap = 500;
    c->eta_entry_cap = 500;
    c->eta_cap = static_cast<int>(std::min<long long>(
        std::min<long long>(f->max_updates, kInitialEtaRoom) + m, INT_MAX / 2));
    c->bmax = 1.0;
    c->umax = 1.0;
    c->status = LU_NOROWS;
    if (lu_core_alloc(c)) {
      delete c;
      return LU_NOMEM;
    }
    f->core = c;
  } else if (m < 1) {
    f->core->status = LU_NOROWS;
    return LU_NOROWS;
  }
  LuCore *c = f->core;
  c->header = header;
  c->cols_read = false;
  c->update_type = f->update_type;
  c->rnext[m] = c->rprev[m] = m;
  c->cnext[m] = c->cprev[m] = m;
  c->rstart[m] = c->rcount[m] = c->rcap[m] = 0;
  c->cstart[m] = c->clen[m] = c->ccap[m] = 0;
  f->n_passes_last = 0;
  // A column kept before this factorization no longer fits the factor.
  lu_clear_work(c, f->kept.values.data(), nullptr, f->kept.count, f->kept.indices.data(), 0);
  f->kept.count = 0;

  // Relax the tolerance again after a comfortably stable factor.
  if (lu_stability(c) > 2.0 * f->stab_target) {
    double best = f->eps_pivrel;
    for (double v = f->eps_pivrel; v < f->piv_tol;) {
      best = v;
      double nv = next_tolerance(v);
      if (nv == v) break;
      v = nv;
    }
    f->piv_tol = best;
    f->stab_target = 2.0 * f->ini_rcond;
  }

  if (m > 0 && (!header || !c->column_fn)) {
    c->status = LU_FAILED;
    c->header = nullptr;
    return LU_FAILED;
  }
  for (;;) {
    c->status = LU_OK;
    c->piv_tol = f->piv_tol;
    c->dense_tail = f->dense_tail;
    lu_factor_pass(c);
    ++f->n_passes;
    ++f->n_passes_last;
    if (c->status == LU_NOMEM) break;
    ++f->n_passes_ok;
    // Columns that the callback delivered malformed fail every pass alike.
    if (c->bad_input) break;
    if (c->n_rej_rows > 0 || c->n_rej_cols > 0) break;
    if (lu_stability(c) >= f->stab_target) {
      ++f->n_stable;
      break;
    }
    double nu = next_tolerance(f->piv_tol);
    if (nu == f->piv_tol) break;
    f->piv_tol = nu;
    f->stab_target /= 2.0;
  }
  c->header = nullptr;
  c->cols_read = false;
  if (c->status == LU_OK) {
    f->n_updates = 0;
    f->fill = 0;
  }
  return c->status;
}

void lu_factor_pass(LuCore *c) {
  const int m = c->m;
  c->dense_order = 0;
  lu_load_basis(c);
  if (c->status == LU_NOMEM || c->status == LU_FAILED) return;
  lu_col_singletons(c);
  if (c->status == LU_NOMEM) return;
  lu_row_singletons(c);
  if (c->status == LU_NOMEM) return;
  if (c->npiv < m) lu_nucleus(c);
  else if (c->status == LU_SINGULAR) lu_list_unpivoted(c);
  if (c->status != LU_OK) return;

  // Freeze the pivot sequence that the row-wise L is indexed through.
  c->n_fact_etas = c->n_etas;
  for (int k = 0; k < m; ++k) {
    c->frozen_prow[k] = c->prow[k];
    c->frozen_pos_of_row[c->prow[k]] = k;
    c->eta_of_row[k] = -1;
  }
  for (int e = 0; e < c->n_fact_etas; ++e) c->eta_of_row[c->eta_prow[e]] = e;

  // Row-wise copy of L.
  const int lcount = c->eta_start[c->n_fact_etas];
  c->lg_ok = false;
  if (lu_alloc_l_rows(c, lcount)) return;
  // Counts go one place further up (row i at ls[i + 2]), so that after the prefix sums
  // ls[i + 1] is the start of row i and filling moves it to the start of row i + 1.
  int *ls = c->lr_start.data();
  for (int i = 0; i <= m + 1; ++i) ls[i] = 0;
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  for (int q = 0; q < lcount; ++q) {
    if (ei[q] < 0 || ei[q] >= m) {
      c->status = LU_FAILED;
      return;
    }
    ++ls[ei[q] + 2];
  }
  for (int i = 2; i <= m + 1; ++i) ls[i] += ls[i - 1];
  if (ls[m + 1] != lcount) {
    c->status = LU_FAILED;
    return;
  }
  for (int e = 0; e < c->n_fact_etas; ++e) {
    int p = c->eta_prow[e];
    for (int q = c->eta_start[e]; q < c->eta_start[e + 1]; ++q) {
      int at = ls[ei[q] + 1]++;
      c->lr_prow[at] = p;
      c->lr_val[at] = ev[q];
    }
  }
  c->l_nnz = lcount;
  build_l_gather(c);

  // Column file of U by transposing the row file; both laid out for the solves.
  lu_build_u_files(c);
}

namespace {

// Reads the basis columns through the callback, checks them (row numbers in range, no
// row twice in a column) and copies their nonzeros to col_*.  Entries of value zero
// are left out: they carry no information and must never become pivots.  False, with
// status 3 on a malformed column or 2 when the copy finds no memory.
bool read_columns(LuCore *c) {
  const int m = c->m;
  int *stamp = c->iwork.data();
  for (int i = 0; i < m; ++i) stamp[i] = -1;
  int used = 0;
  for (int k = 0; k < m; ++k) {
    const int *rows = nullptr;
    const double *vals = nullptr;
    const int n = c->column_fn(c->context, c->header[k], &rows, &vals);
    if (n < 0 || (n > 0 && (!rows || !vals))) {
      c->status = LU_FAILED;
      c->bad_input = true;
      return false;
    }
    if (static_cast<size_t>(used) + n > c->col_ind.size()) {
      // Room for the columns still to come at the mean length so far, and an eighth more.
      const size_t so_far = static_cast<size_t>(used) + n;
      const size_t guess = so_far / static_cast<size_t>(k + 1) * static_cast<size_t>(m);
      if (so_far > INT_MAX) {
        c->status = LU_NOMEM;
        return false;
      }
      const size_t want = std::min<size_t>(
          std::max({2 * c->col_ind.size(), so_far, guess + guess / 8}), INT_MAX);
      try {
        c->col_ind.resize(want);
        c->col_val.resize(want);
      } catch (const std::bad_alloc &) {
        c->status = LU_NOMEM;
        return false;
      }
    }
    int *ci = c->col_ind.data();
    double *cv = c->col_val.data();
    c->col_start[k] = used;
    for (int q = 0; q < n; ++q) {
      const int i = rows[q];
      if (i < 0 || i >= m || stamp[i] == k) {
        c->status = LU_FAILED;
        c->bad_input = true;
        return false;
      }
      stamp[i] = k;
      if (vals[q] != 0.0) {
        ci[used] = i;
        cv[used++] = vals[q];
      }
    }
  }
  c->col_start[m] = used;
  c->cols_read = true;
  return true;
}

}  // namespace

void lu_load_basis(LuCore *c) {
  const int m = c->m;
  c->npiv = 0;
  c->status = LU_OK;
  c->bad_input = false;
  c->n_etas = 0;
  c->n_fact_etas = 0;
  c->eta_used = 0;
  c->eta_start[0] = 0;
  c->n_unpiv = 0;
  c->n_rej_cols = c->n_rej_rows = 0;
  c->l_nnz = 0;
  for (int i = 0; i < m; ++i) {
    c->prow[i] = c->pcol[i] = c->pos_of_row[i] = c->pos_of_col[i] = LU_MARK_ACTIVE;
    c->rcount[i] = 0;
    c->rcap[i] = 0;
  }
  if (!c->cols_read && !read_columns(c)) return;
  const int *bs = c->col_start.data(), *bi = c->col_ind.data();
  const double *bv = c->col_val.data();

  // First sweep: sizes.
  int *rcap = c->rcap.data();
  long long nnz = 0;
  for (int k = 0; k < m; ++k) {
    const int nz = bs[k + 1] - bs[k];
    if (nz > 1) {
      nnz += nz;
      for (int q = bs[k]; q < bs[k + 1]; ++q) ++rcap[bi[q]];
    } else if (nz == 0) {
      c->status = LU_SINGULAR;
    }
  }
  if (lu_size_files(c, nnz)) return;
  int pos = 0;
  for (int i = 0; i < m; ++i) {
    c->rstart[i] = pos;
    pos += c->rcap[i];
    c->rnext[i] = i + 1;
    c->rprev[i] = i - 1;
    c->cnext[i] = i + 1;
    c->cprev[i] = i - 1;
  }
  if (m > 0) {
    c->rprev[0] = m;
    c->cprev[0] = m;
    c->rnext[m] = 0;
    c->cnext[m] = 0;
    c->rprev[m] = m - 1;
    c->cprev[m] = m - 1;
  }
  c->rused = static_cast<int>(nnz);

  // Second sweep: fill the row and column files and pivot the singleton columns.
  int *rstart = c->rstart.data(), *rcount = c->rcount.data();
  int *rind = c->rind.data(), *rcross = c->rcross.data();
  int *cind = c->cind.data(), *ccross = c->ccross.data();
  double *rval = c->rval.data();
  double bmax = c->bmax;
  int cpos = 0;
  for (int k = 0; k < m; ++k) {
    const int nz = bs[k + 1] - bs[k];
    c->cstart[k] = cpos;
    if (nz > 1) {
      if (cpos + static_cast<long long>(nz) > c->cfile_cap) {
        c->status = LU_FAILED;
        c->bmax = bmax;
        return;
      }
      c->ccap[k] = c->clen[k] = c->cactive[k] = nz;
      for (int q = bs[k]; q < bs[k + 1]; ++q) {
        const double v = bv[q];
        const int i = bi[q];
        const int at = rstart[i] + rcount[i]++;
        rind[at] = k;
        rval[at] = v;
        rcross[at] = cpos;
        ccross[cpos] = at;
        cind[cpos++] = i;
        const double av = std::fabs(v);
        if (av > bmax) bmax = av;
      }
    } else {
      c->ccap[k] = c->clen[k] = c->cactive[k] = 0;
      if (nz == 1) {
        const int i = bi[bs[k]];
        const double v = bv[bs[k]];
        if (c->pos_of_row[i] < 0) {
          record_pivot(c, i, k, v);
          const double av = std::fabs(v);
          if (av > bmax) bmax = av;
        } else {
          c->status = LU_SINGULAR;
          c->pos_of_col[k] = LU_MARK_SHARED_ROW;
        }
      } else {
        c->status = LU_SINGULAR;
        c->pos_of_col[k] = LU_MARK_EMPTY;
      }
    }
  }
  c->bmax = bmax;
  c->cused = cpos;
}

void lu_col_singletons(LuCore *c) {
  int *rx = c->rcross.data(), *cx = c->ccross.data();
  int *ci = c->cind.data();
  for (int k = 0; k < c->npiv; ++k) {
    const int r = c->prow[k];
    const int st = c->rstart[r];
    for (int q = 0; q < c->rcount[r]; ++q) {
      const int at = st + q;
      const int j = c->rind[at];
      if (c->pos_of_col[j] >= 0) {  // a pivoted column cannot hold an active row
        c->status = LU_FAILED;
        return;
      }
      // Row r leaves the active part of column j: its entry there (found through the
      // cross-link) changes places with the first active entry.
      int a = c->cactive[j];
      const int first = c->cstart[j] + c->clen[j] - a;
      const int cq = rx[at];
      if (cq < first || cq >= first + a || ci[cq] != r) {
        c->status = LU_SINGULAR;
        c->pos_of_col[j] = LU_MARK_EMPTY;
        continue;
      }
      const int moved = cx[first];  // row-file slot of the entry now at `first`
      ci[cq] = ci[first];
      cx[cq] = moved;
      rx[moved] = cq;
      ci[first] = r;
      cx[first] = at;
      rx[at] = first;
      c->cactive[j] = --a;
      if (a == 0) {
        c->status = LU_SINGULAR;
        c->pos_of_col[j] = LU_MARK_EMPTY;
      } else if (a == 1) {
        const int last = c->cstart[j] + c->clen[j] - 1;
        const int r2 = ci[last];
        --c->clen[j];
        c->cactive[j] = 0;
        if (c->pos_of_row[r2] < 0) {
          const int slot = cx[last];
          const int q2 = slot - c->rstart[r2];
          if (q2 < 0 || q2 >= c->rcount[r2] || c->rind[slot] != j) {
            c->status = LU_SINGULAR;
            c->pos_of_row[r2] = LU_MARK_EMPTY;
            continue;
          }
          record_pivot(c, r2, j, c->rval[slot]);
          lu_remove_row_slot_linked(c, r2, q2);
        } else {
          c->status = LU_SINGULAR;
          c->pos_of_col[j] = LU_MARK_SHARED_ROW;
        }
      }
    }
  }
}

void lu_row_singletons(LuCore *c) {
  const int m = c->m;
  int qend = c->npiv;
  for (int r = 0; r < m; ++r)
    if (c->pos_of_row[r] < 0 && c->rcount[r] == 1) c->prow[qend++] = r;
  int k = c->npiv;
  while (k < qend) {
    const int r = c->prow[k];
    if (c->rcount[r] != 1 || c->pos_of_row[r] != LU_MARK_ACTIVE) {
      // Emptied while it waited, or already marked: it leaves the queue.
      c->prow[k] = c->prow[--qend];
      c->prow[qend] = LU_MARK_ACTIVE;
      continue;
    }
    const int j = c->rind[c->rstart[r]];
    const double v = c->rval[c->rstart[r]];
    c->rcount[r] = 0;
    if (c->pos_of_col[j] >= 0) {
      c->prow[k] = c->prow[--qend];
      c->prow[qend] = LU_MARK_ACTIVE;
      continue;
    }
    // Pivot (r, j) at position k.
    c->prow[k] = r;
    c->pcol[k] = j;
    c->pos_of_row[r] = k;
    c->pos_of_col[j] = k;
    c->dinv[r] = 1.0 / v;
    c->npiv = k + 1;
    const int a = c->cactive[j];
    const int first = c->cstart[j] + c->clen[j] - a;
    c->clen[j] -= a;
    c->cactive[j] = 0;
    int est = -1, ecount = 0;
    if (a > 1) {
      est = lu_new_eta(c, a - 1, r);
      if (est < 0) return;
    }
    for (int q = first; q < first + a; ++q) {
      const int i = c->cind[q];
      if (i == r) continue;
      // Row i's entry of column j, through the cross-link.
      int qi = c->ccross[q] - c->rstart[i];
      if (qi < 0 || qi >= c->rcount[i] || c->rind[c->ccross[q]] != j) qi = -1;
      if (qi < 0) {
        c->status = LU_SINGULAR;
        c->pos_of_row[i] = LU_MARK_EMPTY;
        continue;
      }
      if (ecount >= a - 1) {  // the active part held r twice, or not at all
        c->status = LU_FAILED;
        return;
      }
      c->eta_ind[est + ecount] = i;
      c->eta_val[est + ecount] = c->rval[c->rstart[i] + qi] / v;
      ++ecount;
      lu_remove_row_slot_linked(c, i, qi);
      if (c->rcount[i] == 1) {
        c->prow[qend++] = i;
      } else if (c->rcount[i] == 0) {
        c->status = LU_SINGULAR;
        c->pos_of_row[i] = LU_MARK_REJECTED;
      }
    }
    if (est >= 0) {
      if (ecount == 0) {
        --c->n_etas;
        c->eta_used = est;
      } else {
        c->eta_start[c->n_etas] = est + ecount;
        c->eta_used = est + ecount;
      }
    }
    ++k;
  }
  for (int q = k; q < qend; ++q) c->prow[q] = LU_MARK_ACTIVE;
}
