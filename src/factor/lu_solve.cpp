// Solves with the basis LU factor: B x = a (FTRAN) and y B = c (BTRAN).
//
// Each solve has a dense path over full arrays (here) and a sparse path that tracks
// the pattern of the result in an index list (lu_solve_sparse.cpp).  The heaps over
// int arrays serve the sparse path of the Forrest-Tomlin update.
#include <cmath>

#include "factor/lu_core.h"

namespace {

void invalidate_kept(LuFactor *f) {
  LuWorkVector &k = f->kept;
  if (k.count > 0) {
    for (int q = 0; q < k.count; ++q) k.values[k.indices[q]] = 0.0;
  }
  k.count = 0;
}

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
  if (c->lg_ok) {
    // Gathered by pivot row (lu_core.h): the same terms in the same order as the
    // scatter below, read in one pass.
    const int *gs = c->lg_start.data(), *gr = c->lg_row.data();
    const double *gv = c->lg_val.data();
    for (int t = 0; t < m; ++t) {
      double *yp = &y[fp[m - 1 - t]];
      double v = *yp;
      for (int q = gs[t]; q < gs[t + 1]; ++q) v -= gv[q] * y[gr[q]];
      *yp = v;
    }
    return;
  }
  const int *ls = c->lr_start.data(), *lp = c->lr_prow.data();
  const double *lv = c->lr_val.data();
  for (int k = m - 1; k >= 0; --k) {
    const int r = fp[k];
    const double t = y[r];
    if (t == 0.0) continue;
    for (int q = ls[r]; q < ls[r + 1]; ++q) y[lp[q]] -= lv[q] * t;
  }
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
    w[i] = lu_nonzero(w[i] + v);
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
  if (c->update_type == 1) {
    // The U solve is the last step: it writes the packed result itself.
    const int n = lu_ftran_sparse(c, c->eps_nonz, x, out->indices, w, list, cnt, kt, out->values);
    out->count = n;
    return n <= 0 ? LU_EMPTY_RESULT : LU_OK;
  }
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

void lu_ftran_multi(LuFactor *f, int k, LuVector *const *in, LuVector *const *out, int keep,
                    int *status) {
  bool together = k >= 2 && k <= 3 && usable(f) && f->core->update_type == 1;
  for (int v = 0; together && v < k; ++v)
    if (in[v]->count <= 0) together = false;
  if (!together) {
    for (int v = 0; v < k; ++v) status[v] = lu_ftran(f, in[v], out[v], v == 0 ? keep : 0);
    return;
  }
  if (keep) invalidate_kept(f);
  LuCore *c = f->core;
  const int m = f->m;
  LuWorkVector *sc[3] = {&f->scatter, &f->scatter_more[0], &f->scatter_more[1]};
  double *w[3];
  int *list[3], count[3], *oi[3], n[3];
  double *ov[3];
  for (int v = 0; v < k; ++v) {
    w[v] = sc[v]->values.data();
    list[v] = sc[v]->indices.data();
    count[v] = scatter_input(in[v], m, w[v], list[v]);
    if (count[v] < 0) {  // a bad index: clear what was scattered and refuse them all
      for (int u = 0; u < v; ++u)
        for (int q = 0; q < count[u]; ++q) w[u][list[u][q]] = 0.0;
      for (int u = 0; u < k; ++u) {
        out[u]->count = 0;
        status[u] = LU_FAILED;
      }
      return;
    }
    oi[v] = out[v]->indices;
    ov[v] = out[v]->values;
  }
  lu_ftran_sparse_multi(c, c->eps_nonz, k, w, list, count, keep ? &f->kept : nullptr, oi, ov, n);
  for (int v = 0; v < k; ++v) {
    out[v]->count = n[v];
    status[v] = n[v] <= 0 ? LU_EMPTY_RESULT : LU_OK;
  }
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
