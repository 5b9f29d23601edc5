// Solves with the basis LU factor: B x = a (FTRAN) and y B = c (BTRAN).
//
// Each solve has a dense path over full arrays and a sparse path that touches only
// the pattern of the result: it tracks the pattern in an index list, orders the
// triangular solves by heaps of pivot positions and drops values of magnitude at most
// SLU_DPAR_EPS_NONZ.  Inside a sparse pattern an exact zero is stored as LU_TINY, so
// that being nonzero and being in the pattern stay the same thing.
#include <cmath>

#include "factor/lu_core.h"

namespace {

// The forward L solve switches between following the pattern (a heap of eta numbers)
// and a plain sweep over the remaining etas: the heap pays off while the pattern is
// small against the number of etas left.
constexpr int kHyperRatio = 10;

inline double nonzero(double v) { return v == 0.0 ? LU_TINY : v; }

void invalidate_kept(LuFactor *f) {
  LuWorkVector &k = f->kept;
  if (k.count > 0) {
    for (int q = 0; q < k.count; ++q) k.values[k.indices[q]] = 0.0;
  }
  k.count = 0;
}

// Applies the factorization etas of L to w (by row), extending the pattern list.
void ftran_l_sparse(LuCore *c, double eps, double *w, int *list, int *count) {
  const int nfe = c->n_fact_etas;
  if (nfe == 0) return;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  const int *eor = c->eta_of_row.data();
  int n = *count;
  int e0 = 0;
  if (static_cast<long long>(n) * kHyperRatio < nfe) {
    int *h = c->heap.data();
    int hc = 0;
    for (int q = 0; q < n; ++q) {
      int e = eor[list[q]];
      if (e >= 0) lu_heap_push_min(h, &hc, e);
    }
    e0 = nfe;
    while (hc > 0) {
      const int e = lu_heap_pop_min(h, &hc);
      const double t = w[ep[e]];
      if (std::fabs(t) > eps) {
        for (int q = es[e]; q < es[e + 1]; ++q) {
          const int i = ei[q];
          if (w[i] == 0.0) {
            list[n++] = i;
            if (eor[i] >= 0) lu_heap_push_min(h, &hc, eor[i]);
          }
          w[i] = nonzero(w[i] - ev[q] * t);
        }
      }
      if (static_cast<long long>(hc) * kHyperRatio > nfe - e) {
        e0 = e + 1;
        break;
      }
    }
  }
  for (int e = e0; e < nfe; ++e) {
    const double t = w[ep[e]];
    if (std::fabs(t) <= eps) continue;
    for (int q = es[e]; q < es[e + 1]; ++q) {
      const int i = ei[q];
      if (w[i] == 0.0) list[n++] = i;
      w[i] = nonzero(w[i] - ev[q] * t);
    }
  }
  *count = n;
}

}  // namespace

namespace {

// Binary heap of ints in h[0..*n); before(a, b) holds when a belongs above b.
template <typename Before> inline void heap_push(int *h, int *n, int v, Before before) {
  int i = (*n)++;
  while (i > 0) {
    int p = (i - 1) / 2;
    if (!before(v, h[p])) break;
    h[i] = h[p];
    i = p;
  }
  h[i] = v;
}

template <typename Before> inline int heap_pop(int *h, int *n, Before before) {
  const int top = h[0];
  const int cnt = --*n;
  const int v = h[cnt];
  int i = 0;
  for (;;) {
    int l = 2 * i + 1;
    if (l >= cnt) break;
    int b = (l + 1 < cnt && before(h[l + 1], h[l])) ? l + 1 : l;
    if (!before(h[b], v)) break;
    h[i] = h[b];
    i = b;
  }
  if (cnt > 0) h[i] = v;
  return top;
}

inline bool larger(int a, int b) { return a > b; }
inline bool smaller(int a, int b) { return a < b; }

}  // namespace

void lu_heap_push_max(int *h, int *n, int v) { heap_push(h, n, v, larger); }
int lu_heap_pop_max(int *h, int *n) { return heap_pop(h, n, larger); }
void lu_heap_push_min(int *h, int *n, int v) { heap_push(h, n, v, smaller); }
int lu_heap_pop_min(int *h, int *n) { return heap_pop(h, n, smaller); }

// x (by basis position) := B^-1 b; b (by row) is consumed and left zero.
void lu_ftran_dense(LuCore *c, double *x, double *b) {
  const int m = c->m, nfe = c->n_fact_etas, ne = c->n_etas;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  for (int e = 0; e < nfe; ++e) {
    const double t = b[ep[e]];
    if (t == 0.0) continue;
    for (int q = es[e]; q < es[e + 1]; ++q) b[ei[q]] -= ev[q] * t;
  }
  if (c->update_type == 1) {
    for (int e = nfe; e < ne; ++e) {
      double s = 0.0;
      for (int q = es[e]; q < es[e + 1]; ++q) s += b[ei[q]] * ev[q];
      b[ep[e]] -= s;
    }
  }
  const int *prow = c->prow.data(), *pcol = c->pcol.data();
  const double *dinv = c->dinv.data();
  const int *cs = c->cstart.data(), *cl = c->clen.data(), *ci = c->cind.data();
  const double *cv = c->cval.data();
  for (int k = m - 1; k >= 0; --k) {
    const int r = prow[k], col = pcol[k];
    const double xv = dinv[r] * b[r];
    b[r] = 0.0;
    x[col] = xv;
    if (xv == 0.0) continue;
    for (int q = cs[col]; q < cs[col] + cl[col]; ++q) b[ci[q]] -= cv[q] * xv;
  }
  if (c->update_type == 0) {
    for (int e = nfe; e < ne; ++e) {
      const double t = x[ep[e]];
      if (t == 0.0) continue;
      for (int q = es[e]; q < es[e + 1]; ++q) x[ei[q]] -= ev[q] * t;
    }
  }
}

// y (by row, zero on entry) := c B^-1; cv (by basis position) is consumed and left zero.
void lu_btran_dense(LuCore *c, double *y, double *cv) {
  const int m = c->m, nfe = c->n_fact_etas, ne = c->n_etas;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  if (c->update_type == 0) {
    for (int e = ne - 1; e >= nfe; --e) {
      double s = 0.0;
      for (int q = es[e]; q < es[e + 1]; ++q) s += cv[ei[q]] * ev[q];
      cv[ep[e]] -= s;
    }
  }
  const int *prow = c->prow.data(), *pcol = c->pcol.data();
  const double *dinv = c->dinv.data();
  const int *rs = c->rstart.data(), *rc = c->rcount.data(), *ri = c->rind.data();
  const double *rv = c->rval.data();
  for (int k = 0; k < m; ++k) {
    const int j = pcol[k], r = prow[k];
    const double t = cv[j];
    cv[j] = 0.0;
    if (t == 0.0) continue;
    const double yr = dinv[r] * t;
    y[r] = yr;
    for (int q = rs[r]; q < rs[r] + rc[r]; ++q) cv[ri[q]] -= rv[q] * yr;
  }
  if (c->update_type != 0) {
    for (int e = ne - 1; e >= nfe; --e) {
      const double t = y[ep[e]];
      if (t == 0.0) continue;
      for (int q = es[e]; q < es[e + 1]; ++q) y[ei[q]] -= ev[q] * t;
    }
  }
  const int *fp = c->frozen_prow.data();
  const int *ls = c->lr_start.data(), *lp = c->lr_prow.data();
  const double *lv = c->lr_val.data();
  for (int k = m - 1; k >= 0; --k) {
    const int r = fp[k];
    const double t = y[r];
    if (t == 0.0) continue;
    for (int q = ls[r]; q < ls[r + 1]; ++q) y[lp[q]] -= lv[q] * t;
  }
}

// Backward U solve driven by a max-heap of pending positions; w (by row) is left zero.
int lu_usolve_sparse(LuCore *c, double *x, int *out_list, double *w, int *heap, int hc,
                     double eps) {
  const int *prow = c->prow.data(), *pcol = c->pcol.data(), *por = c->pos_of_row.data();
  const double *dinv = c->dinv.data();
  const int *cs = c->cstart.data(), *cl = c->clen.data(), *ci = c->cind.data();
  const double *cv = c->cval.data();
  const double dense_ratio = c->spvtol_ftran;
  int n = 0;
  while (hc > 0) {
    const int k = lu_heap_pop_max(heap, &hc);
    const int r = prow[k];
    const double v = dinv[r] * w[r];
    w[r] = 0.0;
    if (std::fabs(v) <= eps) continue;
    const int col = pcol[k];
    x[col] = v;
    out_list[n++] = col;
    for (int q = cs[col]; q < cs[col] + cl[col]; ++q) {
      const int i = ci[q];
      if (w[i] != 0.0) {
        w[i] = nonzero(w[i] - cv[q] * v);
      } else {
        const double fv = -cv[q] * v;
        if (std::fabs(fv) > eps) {
          w[i] = fv;
          lu_heap_push_max(heap, &hc, por[i]);
        }
      }
    }
    if (hc > k * dense_ratio) {
      // Too much pending work below k: finish over every position densely.
      for (int k2 = heap[0]; k2 >= 0; --k2) {
        const int r2 = prow[k2];
        const double v2 = dinv[r2] * w[r2];
        w[r2] = 0.0;
        if (std::fabs(v2) <= eps) continue;
        const int col2 = pcol[k2];
        x[col2] = v2;
        out_list[n++] = col2;
        for (int q = cs[col2]; q < cs[col2] + cl[col2]; ++q) w[ci[q]] -= cv[q] * v2;
      }
      return n;
    }
  }
  return n;
}

int lu_ftran_sparse(LuCore *c, double eps, double *x, int *out_list, double *w, int *list,
                    int count, LuWorkVector *keep) {
  ftran_l_sparse(c, eps, w, list, &count);
  const int nfe = c->n_fact_etas, ne = c->n_etas;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  if (c->update_type == 1) {
    for (int e = nfe; e < ne; ++e) {
      double s = 0.0;
      for (int q = es[e]; q < es[e + 1]; ++q) s += w[ei[q]] * ev[q];
      if (s == 0.0) continue;
      const int p = ep[e];
      if (w[p] == 0.0) list[count++] = p;
      w[p] = nonzero(w[p] - s);
    }
  }
  int *heap = c->heap.data();
  const int *por = c->pos_of_row.data();
  int hc = 0, kc = 0;
  for (int q = 0; q < count; ++q) {
    const int i = list[q];
    if (std::fabs(w[i]) <= eps) {
      w[i] = 0.0;
      continue;
    }
    lu_heap_push_max(heap, &hc, por[i]);
    if (keep) {
      keep->indices[kc++] = i;
      keep->values[i] = w[i];
    }
  }
  if (keep) keep->count = kc;
  int n = lu_usolve_sparse(c, x, out_list, w, heap, hc, eps);
  if (c->update_type != 1) {
    for (int e = nfe; e < ne; ++e) {
      const double t = x[ep[e]];
      if (std::fabs(t) <= eps) continue;
      for (int q = es[e]; q < es[e + 1]; ++q) {
        const int i = ei[q];
        if (x[i] == 0.0) out_list[n++] = i;
        x[i] = nonzero(x[i] - ev[q] * t);
      }
    }
  }
  return n;
}

int lu_btran_sparse(LuCore *c, double eps, double *y, int *out_list, double *cv, int *list,
                    int count) {
  const int nfe = c->n_fact_etas, ne = c->n_etas;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  if (c->update_type == 0) {
    for (int e = ne - 1; e >= nfe; --e) {
      double s = 0.0;
      for (int q = es[e]; q < es[e + 1]; ++q) s += cv[ei[q]] * ev[q];
      const int r = ep[e];
      if (cv[r] == 0.0) {
        if (std::fabs(s) > eps) {
          cv[r] = -s;
          list[count++] = r;
        }
      } else {
        cv[r] = nonzero(cv[r] - s);
      }
    }
  }
  int *heap = c->heap.data();
  const int *prow = c->prow.data(), *pcol = c->pcol.data(), *poc = c->pos_of_col.data();
  const double *dinv = c->dinv.data();
  const int *rs = c->rstart.data(), *rc = c->rcount.data(), *ri = c->rind.data();
  const double *rv = c->rval.data();
  int hc = 0;
  for (int q = 0; q < count; ++q) lu_heap_push_min(heap, &hc, poc[list[q]]);
  int n = 0;
  while (hc > 0) {
    const int k = lu_heap_pop_min(heap, &hc);
    const int j = pcol[k];
    const double t = cv[j];
    cv[j] = 0.0;
    if (std::fabs(t) <= eps) continue;
    const int r = prow[k];
    const double yr = nonzero(dinv[r] * t);
    y[r] = yr;
    out_list[n++] = r;
    for (int q = rs[r]; q < rs[r] + rc[r]; ++q) {
      const int j2 = ri[q];
      if (cv[j2] == 0.0) {
        const double fv = -rv[q] * yr;
        if (std::fabs(fv) > eps) {
          cv[j2] = fv;
          lu_heap_push_min(heap, &hc, poc[j2]);
        }
      } else {
        cv[j2] = nonzero(cv[j2] - rv[q] * yr);
      }
    }
  }
  if (c->update_type == 1) {
    for (int e = ne - 1; e >= nfe; --e) {
      const double t = y[ep[e]];
      if (t == 0.0) continue;
      for (int q = es[e]; q < es[e + 1]; ++q) {
        const int i = ei[q];
        if (y[i] == 0.0) {
          const double fv = -ev[q] * t;
          if (std::fabs(fv) > eps) {
            y[i] = fv;
            out_list[n++] = i;
          }
        } else {
          y[i] = nonzero(y[i] - ev[q] * t);
        }
      }
    }
  }
  // L part, pattern-driven through the row-wise copy of L in frozen positions.
  const int *fp = c->frozen_prow.data(), *fpor = c->frozen_pos_of_row.data();
  const int *ls = c->lr_start.data(), *lp = c->lr_prow.data();
  const double *lv = c->lr_val.data();
  hc = 0;
  for (int q = 0; q < n; ++q) lu_heap_push_max(heap, &hc, fpor[out_list[q]]);
  int nrec = 0;
  while (hc > 0) {
    const int k = lu_heap_pop_max(heap, &hc);
    const int r = fp[k];
    const double t = y[r];
    if (std::fabs(t) <= eps) {
      y[r] = 0.0;
      continue;
    }
    out_list[nrec++] = r;
    for (int q = ls[r]; q < ls[r + 1]; ++q) {
      const int p = lp[q];
      if (y[p] == 0.0) {
        const double fv = -lv[q] * t;
        if (std::fabs(fv) > eps) {
          y[p] = fv;
          lu_heap_push_max(heap, &hc, fpor[p]);
        }
      } else {
        y[p] = nonzero(y[p] - lv[q] * t);
      }
    }
  }
  return nrec;
}

namespace {

bool usable(const LuFactor *f) { return f->core && f->core->status == LU_OK; }

// Scatters a packed input into the dense work array w and its pattern list; returns
// the pattern count, or -1 when an index lies outside 0 ... m-1 (w is left zero).
int scatter_input(const LuVector *in, int m, double *w, int *list) {
  int cnt = 0;
  for (int q = 0; q < in->count; ++q) {
    const int i = in->indices[q];
    if (i < 0 || i >= m) {
      for (int k = 0; k < cnt; ++k) w[list[k]] = 0.0;
      return -1;
    }
    const double v = in->values[q];
    if (v == 0.0) continue;
    if (w[i] == 0.0) list[cnt++] = i;
    w[i] = nonzero(w[i] + v);
  }
  return cnt;
}

// Moves a dense right-hand side into the factor's scatter buffer, leaving the input
// zero, and returns the buffer.
double *move_dense_input(LuFactor *f, LuVector *in) {
  double *w = f->scatter.values.data();
  for (int i = 0; i < f->m; ++i) {
    w[i] = in->values[i];
    in->values[i] = 0.0;
  }
  return w;
}

}  // namespace

int lu_ftran(LuFactor *f, LuVector *in, LuVector *out, int keep) {
  if (keep) invalidate_kept(f);
  if (!usable(f)) {
    if (in->count >= 0) out->count = 0;
    return LU_FAILED;
  }
  LuCore *c = f->core;
  const int m = f->m;
  if (in->count < 0) {
    lu_ftran_dense(c, out->values, move_dense_input(f, in));
    out->count = -1;
    return LU_OK;
  }
  if (in->count == 0) {
    out->count = 0;
    return LU_OK;
  }
  double *w = f->scatter.values.data();
  int *list = f->scatter.indices.data();
  const int cnt = scatter_input(in, m, w, list);
  if (cnt < 0) {
    out->count = 0;
    return LU_FAILED;
  }
  LuWorkVector *kt = (keep && c->update_type == 1) ? &f->kept : nullptr;
  double *x = f->result.values.data();
  int *xl = f->result.indices.data();
  const int n = lu_ftran_sparse(c, c->eps_nonz, x, xl, w, list, cnt, kt);
  const bool keep_result = keep && c->update_type != 1;
  for (int k = 0; k < n; ++k) {
    const int j = xl[k];
    out->indices[k] = j;
    out->values[k] = x[j];
    if (keep_result) {
      f->kept.indices[k] = j;
      f->kept.values[j] = x[j];
    }
    x[j] = 0.0;
  }
  if (keep_result) f->kept.count = n;
  out->count = n;
  return n <= 0 ? LU_EMPTY_RESULT : LU_OK;
}

int lu_btran(LuFactor *f, LuVector *in, LuVector *out) {
  if (!usable(f)) {
    if (in->count >= 0) out->count = 0;
    return LU_FAILED;
  }
  LuCore *c = f->core;
  const int m = f->m;
  if (in->count < 0) {
    double *cv = move_dense_input(f, in);
    for (int i = 0; i < m; ++i) out->values[i] = 0.0;
    lu_btran_dense(c, out->values, cv);
    out->count = -1;
    return LU_OK;
  }
  if (in->count == 0) {
    out->count = 0;
    return LU_OK;
  }
  double *cv = f->scatter.values.data();
  int *list = f->scatter.indices.data();
  const int cnt = scatter_input(in, m, cv, list);
  if (cnt < 0) {
    out->count = 0;
    return LU_FAILED;
  }
  double *y = f->result.values.data();
  int *yl = f->result.indices.data();
  const int n = lu_btran_sparse(c, c->eps_nonz, y, yl, cv, list, cnt);
  for (int k = 0; k < n; ++k) {
    const int r = yl[k];
    out->indices[k] = r;
    out->values[k] = y[r];
    y[r] = 0.0;
  }
  out->count = n;
  return n <= 0 ? LU_EMPTY_RESULT : LU_OK;
}
