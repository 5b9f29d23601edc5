// Sparse FTRAN and BTRAN with the basis LU factor: the solves with a packed right-hand
// side, each triangular part (L, U and their transposes) on one of two paths.
//
// Hyper-sparse path: a depth-first search from the nonzeros of the right-hand side over
// the factor's graph (a U column names the rows it updates, an L eta the rows below its
// pivot, ...) finds the rows or columns the result can reach, in topological order
// (reverse postorder); the solve then visits only those.  It costs what the reach costs.
// Sweep path: every pivot in order, skipping zeros, costing O(m) plus the work done.
//
// The choice per part: the reach is used while the right-hand side and the result that
// part has produced lately (a running mean of the result share, one per part) stay below
// the part's threshold (SLU_DPAR_SPVTOL_FTRAN for the FTRAN parts, SLU_DPAR_SPVTOL_BTRAN
// for the BTRAN parts); a search that reaches more than the threshold share of the rows
// is dropped for the sweep.  Values of magnitude at most eps are dropped; inside a
// pattern an exact zero is held as LU_TINY.
#include <cmath>

#include "factor/lu_core.h"

namespace {

// Depth-first search over a graph held as adjacency ranges into one index array:
// node v's neighbours are adj[beg(v) .. end(v)).  Writes the nodes reached from
// start[0 .. nstart) in postorder to post[] and returns their number, or -1 when more
// than `limit` nodes are reached (nothing is changed then but the marks).
template <typename Range>
int reach(LuCore *c, const int *start, int nstart, int limit, const int *adj, int *post,
          Range range) {
  int *mark = c->dfs_mark.data();
  if (++c->dfs_stamp <= 0) {  // the stamp wrapped: start the marks afresh
    for (int i = 0; i < c->m; ++i) mark[i] = 0;
    c->dfs_stamp = 1;
  }
  const int stamp = c->dfs_stamp;
  int *node = c->dfs_node.data(), *pos = c->dfs_pos.data(), *end = c->dfs_end.data();
  int np = 0, seen = 0;
  for (int s = 0; s < nstart; ++s) {
    const int v0 = start[s];
    if (mark[v0] == stamp) continue;
    if (++seen > limit) return -1;
    mark[v0] = stamp;
    int top = 0;
    node[0] = v0;
    range(v0, &pos[0], &end[0]);
    while (top >= 0) {
      int p = pos[top];
      const int e = end[top];
      while (p < e && mark[adj[p]] == stamp) ++p;
      if (p < e) {
        const int v = adj[p];
        pos[top] = p + 1;
        if (++seen > limit) return -1;
        mark[v] = stamp;
        ++top;
        node[top] = v;
        range(v, &pos[top], &end[top]);
      } else {
        post[np++] = node[top];
        --top;
      }
    }
  }
  return np;
}

}  // namespace

// ---- L (factorization etas) -------------------------------------------------------

// Applies the factorization etas to w (by row), extending the pattern list.
void lu_ftran_l(LuCore *c, double eps, double *w, int *list, int *count) {
  const int nfe = c->n_fact_etas;
  if (nfe == 0) return;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  const int *eor = c->eta_of_row.data();
  int n = *count;
  const int limit = lu_reach_limit(c, n, c->dens_l_ftran, c->spvtol_ftran);
  int np = -1;
  int *post = c->dfs_list.data();
  if (limit >= 0) {
    np = reach(c, list, n, limit, ei, post, [&](int v, int *b, int *e) {
      const int k = eor[v];
      if (k < 0) {
        *b = *e = 0;
      } else {
        *b = es[k];
        *e = es[k + 1];
      }
    });
  }
  if (np >= 0) {
    for (int q = np - 1; q >= 0; --q) {
      const int p = post[q];
      const int e = eor[p];
      if (e < 0) continue;
      const double t = w[p];
      if (std::fabs(t) <= eps) continue;
      for (int s = es[e]; s < es[e + 1]; ++s) {
        const int i = ei[s];
        if (w[i] == 0.0) list[n++] = i;
        w[i] = lu_nonzero(w[i] - ev[s] * t);
      }
    }
  } else {
    for (int e = 0; e < nfe; ++e) {
      const double t = w[ep[e]];
      if (std::fabs(t) <= eps) continue;
      for (int s = es[e]; s < es[e + 1]; ++s) {
        const int i = ei[s];
        if (w[i] == 0.0) list[n++] = i;
        w[i] = lu_nonzero(w[i] - ev[s] * t);
      }
    }
  }
  lu_note_density(&c->dens_l_ftran, n, c->m);
  *count = n;
}

namespace {

// Running mean share of the transposed L solve's results above which its sweep gathers:
// the gather reads every entry of L, the scatter only those of the rows in the result.
constexpr double kGatherShare = 0.3;

// Applies the transposed factorization etas to y (by row) through the row-wise copy of
// L, from the pattern list[0 .. n); writes the rows of the result to out_list and
// returns their number.  y stays zero outside the result.  Both paths visit every row
// that may be nonzero, so an entry that cancels to an exact zero needs no stand-in.
int btran_l(LuCore *c, double eps, double *y, int *list, int n, int *out_list) {
  const int m = c->m;
  const int *fp = c->frozen_prow.data();
  const int *ls = c->lr_start.data(), *lp = c->lr_prow.data();
  const double *lv = c->lr_val.data();
  const int limit = lu_reach_limit(c, n, c->dens_l_btran, c->spvtol_btran);
  int np = -1;
  int *post = c->dfs_list.data();
  if (limit >= 0) {
    np = reach(c, list, n, limit, lp, post, [&](int v, int *b, int *e) {
      *b = ls[v];
      *e = ls[v + 1];
    });
  }
  int nrec = 0;
  auto visit = [&](int r) {
    const double t = y[r];
    if (std::fabs(t) <= eps) {
      y[r] = 0.0;
      return;
    }
    out_list[nrec++] = r;
    for (int q = ls[r]; q < ls[r + 1]; ++q) y[lp[q]] -= lv[q] * t;
  };
  if (np >= 0) {
    for (int q = np - 1; q >= 0; --q) visit(post[q]);
  } else if (c->lg_ok && c->dens_l_btran > kGatherShare) {
    // The sweep as a gather: y[p] takes the terms of the rows after it in the order in
    // which the scatter below would subtract them, so the values are the same to the
    // last bit (a row left zero adds an exact zero), read in one pass over lg_*.
    const int *gs = c->lg_start.data(), *gr = c->lg_row.data();
    const double *gv = c->lg_val.data();
    for (int t = 0; t < m; ++t) {
      const int p = fp[m - 1 - t];
      double v = y[p];
      for (int q = gs[t]; q < gs[t + 1]; ++q) v -= gv[q] * y[gr[q]];
      if (std::fabs(v) <= eps) {  // an exact cancellation included
        y[p] = 0.0;
        continue;
      }
      y[p] = v;
      out_list[nrec++] = p;
    }
  } else {
    for (int k = m - 1; k >= 0; --k)
      if (y[fp[k]] != 0.0) visit(fp[k]);
  }
  lu_note_density(&c->dens_l_btran, nrec, m);
  return nrec;
}

}  // namespace

// ---- U ----------------------------------------------------------------------------

// x (by basis position) := U^-1 w for w (by row) with nonzeros at the rows
// start[0 .. ns); w is left zero.  Writes the positions of the result to out_list and
// returns their number; with a non-null `packed` the values go to packed[k] beside
// out_list[k] instead of x.
int lu_usolve_sparse(LuCore *c, double *x, int *out_list, double *w, int *start, int ns,
                     double eps, double *packed) {
  const int m = c->m;
  const int *prow = c->prow.data(), *pcol = c->pcol.data(), *por = c->pos_of_row.data();
  const double *dinv = c->dinv.data();
  const int *cs = c->cstart.data(), *cl = c->clen.data(), *ci = c->cind.data();
  const double *cv = c->cval.data();
  const int limit = lu_reach_limit(c, ns, c->dens_u_ftran, c->spvtol_ftran);
  int np = -1;
  int *post = c->dfs_list.data();
  if (limit >= 0) {
    np = reach(c, start, ns, limit, ci, post, [&](int v, int *b, int *e) {
      const int col = pcol[por[v]];
      *b = cs[col];
      *e = cs[col] + cl[col];
    });
  }
  int n = 0;
  auto visit = [&](int r, int col) {
    const double v = dinv[r] * w[r];
    w[r] = 0.0;
    if (std::fabs(v) <= eps) return;
    if (packed)
      packed[n] = v;
    else
      x[col] = v;
    out_list[n++] = col;
    for (int q = cs[col]; q < cs[col] + cl[col]; ++q) w[ci[q]] -= cv[q] * v;
  };
  if (np >= 0) {
    for (int q = np - 1; q >= 0; --q) {
      const int r = post[q];
      visit(r, pcol[por[r]]);
    }
  } else {
    for (int k = m - 1; k >= 0; --k) {
      const int r = prow[k];
      if (w[r] != 0.0) visit(r, pcol[k]);
    }
  }
  lu_note_density(&c->dens_u_ftran, n, m);
  return n;
}

int lu_ftran_sparse(LuCore *c, double eps, double *x, int *out_list, double *w, int *list,
                    int count, LuWorkVector *keep, double *packed) {
  lu_ftran_l(c, eps, w, list, &count);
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
      w[p] = lu_nonzero(w[p] - s);
    }
  }
  // The rows left nonzero start the U solve (and form the spike an update needs).
  int ns = 0, kc = 0;
  for (int q = 0; q < count; ++q) {
    const int i = list[q];
    if (std::fabs(w[i]) <= eps) {
      w[i] = 0.0;
      continue;
    }
    list[ns++] = i;
    if (keep) {
      keep->indices[kc++] = i;
      keep->values[i] = w[i];
    }
  }
  if (keep) keep->count = kc;
  int n = lu_usolve_sparse(c, x, out_list, w, list, ns, eps,
                           c->update_type == 1 ? packed : nullptr);
  if (c->update_type != 1) {
    for (int e = nfe; e < ne; ++e) {
      const double t = x[ep[e]];
      if (std::fabs(t) <= eps) continue;
      for (int q = es[e]; q < es[e + 1]; ++q) {
        const int i = ei[q];
        if (x[i] == 0.0) out_list[n++] = i;
        x[i] = lu_nonzero(x[i] - ev[q] * t);
      }
    }
  }
  return n;
}

int lu_btran_sparse(LuCore *c, double eps, double *y, int *out_list, double *cv, int *list,
                    int count) {
  const int m = c->m;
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
        cv[r] = lu_nonzero(cv[r] - s);
      }
    }
  }
  // U^T through the row file: position k (column pcol[k]) updates the columns of row
  // prow[k].
  const int *prow = c->prow.data(), *pcol = c->pcol.data(), *poc = c->pos_of_col.data();
  const double *dinv = c->dinv.data();
  const int *rs = c->rstart.data(), *rc = c->rcount.data(), *ri = c->rind.data();
  const double *rv = c->rval.data();
  int limit = lu_reach_limit(c, count, c->dens_u_btran, c->spvtol_btran);
  int np = -1;
  int *post = c->dfs_list.data();
  if (limit >= 0) {
    np = reach(c, list, count, limit, ri, post, [&](int v, int *b, int *e) {
      const int r = prow[poc[v]];
      *b = rs[r];
      *e = rs[r] + rc[r];
    });
  }
  int n = 0;
  auto visit = [&](int j, int r) {
    const double t = cv[j];
    cv[j] = 0.0;
    if (std::fabs(t) <= eps) return;
    const double yr = lu_nonzero(dinv[r] * t);
    y[r] = yr;
    out_list[n++] = r;
    for (int q = rs[r]; q < rs[r] + rc[r]; ++q) cv[ri[q]] -= rv[q] * yr;
  };
  if (np >= 0) {
    for (int q = np - 1; q >= 0; --q) {
      const int j = post[q];
      visit(j, prow[poc[j]]);
    }
  } else {
    for (int k = 0; k < m; ++k) {
      const int j = pcol[k];
      if (cv[j] != 0.0) visit(j, prow[k]);
    }
  }
  lu_note_density(&c->dens_u_btran, n, m);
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
          y[i] = lu_nonzero(y[i] - ev[q] * t);
        }
      }
    }
  }
  // The L part reads its pattern from out_list and writes the result over it; the
  // pattern is copied to the scatter list first (free again: cv is zero).
  for (int q = 0; q < n; ++q) list[q] = out_list[q];
  return btran_l(c, eps, y, list, n, out_list);
}
