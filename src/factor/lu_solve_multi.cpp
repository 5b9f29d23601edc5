// FTRAN of two or three right-hand sides at once (the dual simplex solves its entering
// column, the steepest-edge vector and the bound-flip column with the same factor, one
// after the other).  The update etas are applied to all of them in one pass; while the
// results are dense, a part of the solve that two or more of them would do by a sweep
// over the pivots is swept once for those: every eta entry or U entry is read once and
// applied to each vector whose multiplier is nonzero.  Each vector sees exactly the
// operations, in the same order, that its own solve would apply, so the results are
// the same; the other vectors are solved one by one, in their order, so that each
// one's choice of path sees the running means it would see alone.
#include <cmath>

#include "factor/lu_core.h"

namespace {

// One L entry (i, a) applied to w with multiplier t, extending the pattern list whose
// count the caller holds in n.  The joint sweeps meet dense results, where branches on
// the values mispredict about as often as they are taken: the index is written at the
// end of the list in any case and kept only when w[i] was zero, and an exact zero
// becomes LU_TINY by a select.  The list has room for one index past the pattern.
inline void l_apply(double *w, int *list, int &n, int i, double a, double t) {
  const double old = w[i];
  list[n] = i;
  n += old == 0.0;
  const double v = old - a * t;
  w[i] = v == 0.0 ? LU_TINY : v;
}

template <int K>
void l_sweep(const LuCore *c, double eps, double *const *w, int *const *list, int *count) {
  const int nfe = c->n_fact_etas;
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  // The pattern counts stay in locals: the stores into the patterns cannot change them.
  int cnt[3] = {count[0], count[1], K > 2 ? count[2] : 0};
  for (int e = 0; e < nfe; ++e) {
    const int p = ep[e];
    double t[3];
    int act[3], na = 0;
    for (int v = 0; v < K; ++v) {
      const double tv = w[v][p];
      if (std::fabs(tv) <= eps) continue;
      t[na] = tv;
      act[na++] = v;
    }
    if (na == 0) continue;
    const int b = es[e], end = es[e + 1];
    if (na == 1) {
      const int v0 = act[0];
      double *w0 = w[v0];
      int *l0 = list[v0];
      int c0 = cnt[v0];
      for (int s = b; s < end; ++s) l_apply(w0, l0, c0, ei[s], ev[s], t[0]);
      cnt[v0] = c0;
    } else if (na == 2) {
      const int v0 = act[0], v1 = act[1];
      double *w0 = w[v0], *w1 = w[v1];
      int *l0 = list[v0], *l1 = list[v1];
      int c0 = cnt[v0], c1 = cnt[v1];
      for (int s = b; s < end; ++s) {
        const int i = ei[s];
        const double a = ev[s];
        l_apply(w0, l0, c0, i, a, t[0]);
        l_apply(w1, l1, c1, i, a, t[1]);
      }
      cnt[v0] = c0;
      cnt[v1] = c1;
    } else if constexpr (K > 2) {
      double *w0 = w[0], *w1 = w[1], *w2 = w[2];
      int *l0 = list[0], *l1 = list[1], *l2 = list[2];
      int c0 = cnt[0], c1 = cnt[1], c2 = cnt[2];
      for (int s = b; s < end; ++s) {
        const int i = ei[s];
        const double a = ev[s];
        l_apply(w0, l0, c0, i, a, t[0]);
        l_apply(w1, l1, c1, i, a, t[1]);
        l_apply(w2, l2, c2, i, a, t[2]);
      }
      cnt[0] = c0;
      cnt[1] = c1;
      cnt[2] = c2;
    }
  }
  for (int v = 0; v < K; ++v) count[v] = cnt[v];
}

template <int K>
void row_etas(const LuCore *c, double *const *w, int *const *list, int *count) {
  const int *es = c->eta_start.data();
  const int *ep = c->eta_prow.data();
  const int *ei = c->eta_ind.data();
  const double *ev = c->eta_val.data();
  // The sums stay in registers (an array indexed by vector went through memory).
  const double *w0 = w[0], *w1 = w[1], *w2 = K > 2 ? w[2] : nullptr;
  for (int e = c->n_fact_etas; e < c->n_etas; ++e) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
    for (int q = es[e]; q < es[e + 1]; ++q) {
      const int i = ei[q];
      const double a = ev[q];
      s0 += w0[i] * a;
      s1 += w1[i] * a;
      if constexpr (K > 2) s2 += w2[i] * a;
    }
    const double s[3] = {s0, s1, s2};
    const int p = ep[e];
    for (int v = 0; v < K; ++v) {
      if (s[v] == 0.0) continue;
      double *wv = w[v];
      if (wv[p] == 0.0) list[v][count[v]++] = p;
      wv[p] = lu_nonzero(wv[p] - s[v]);
    }
  }
}

// One value of the joint U sweep: written at the end of its result in any case and
// kept (the count advanced) only when it passes the drop test; *x gets the value to
// apply, 0 when dropped.  Returns 1 when kept.
inline int u_emit(double xv, double eps, int col, int *idx, double *val, int &cnt, double *x) {
  const int keep = std::fabs(xv) > eps;
  idx[cnt] = col;
  val[cnt] = xv;
  cnt += keep;
  *x = keep ? xv : 0.0;
  return keep;
}

// The joint U sweep works on the K vectors interleaved by row (entry K i + v is row i
// of vector v), so that the entries of one row of all of them share a cache line.
// w[v] is moved into the buffer over its pattern list[v][0 .. count[v]) and left zero;
// the sweep leaves the buffer zero again.  Its start is held on a 64-byte boundary: the
// sweep is memory-bound on long bases (fit2p), and where its loops fell against the
// fetch boundaries moved with unrelated code elsewhere in the library, by 10 % in time.
template <int K>
__attribute__((aligned(64))) void u_sweep(LuCore *c, double eps, double *const *w, int *const *list, const int *count,
             int *const *out_idx, double *const *out_val, int *n) {
  const int *prow = c->prow.data(), *pcol = c->pcol.data();
  const double *dinv = c->dinv.data();
  const int *cs = c->cstart.data(), *cl = c->clen.data(), *ci = c->cind.data();
  const double *cv = c->cval.data();
  double *jw = c->joint_w.data();
  for (int v = 0; v < K; ++v) {
    double *wv = w[v];
    const int *lv = list[v];
    for (int q = 0; q < count[v]; ++q) {
      const int i = lv[q];
      jw[K * i + v] = wv[i];
      wv[i] = 0.0;
    }
  }
  // The results' pointers and counts stay in locals, one set per vector: held in
  // arrays indexed by vector they went through memory on every row.
  int *const oi0 = out_idx[0], *const oi1 = out_idx[1];
  int *const oi2 = K > 2 ? out_idx[2] : nullptr;
  double *const ov0 = out_val[0], *const ov1 = out_val[1];
  double *const ov2 = K > 2 ? out_val[2] : nullptr;
  int c0 = 0, c1 = 0, c2 = 0;
  for (int k = c->m - 1; k >= 0; --k) {
    const int r = prow[k];
    const int col = pcol[k];
    const double d = dinv[r];
    double *jr = jw + K * r;
    // Without branches on the values, which follow no pattern the processor could
    // predict in dense results: every vector writes its value at the end of its result
    // and keeps it only when it passes the drop test (a zero never does); a value not
    // kept is applied as 0, which leaves the vector as it is.
    double x[3];
    int mask = u_emit(d * jr[0], eps, col, oi0, ov0, c0, &x[0]);
    mask |= u_emit(d * jr[1], eps, col, oi1, ov1, c1, &x[1]) << 1;
    jr[0] = 0.0;
    jr[1] = 0.0;
    x[2] = 0.0;
    if constexpr (K > 2) {
      mask |= u_emit(d * jr[2], eps, col, oi2, ov2, c2, &x[2]) << 2;
      jr[2] = 0.0;
    }
    const int b = cs[col], e = b + cl[col];
    if (mask == 0 || b == e) continue;
    if (mask == (1 << K) - 1) {  // all of them: one pass over the column
      for (int q = b; q < e; ++q) {
        double *ji = jw + K * ci[q];
        const double a = cv[q];
        ji[0] -= a * x[0];
        ji[1] -= a * x[1];
        if constexpr (K > 2) ji[2] -= a * x[2];
      }
    } else if (K > 2 && (mask & (mask - 1)) != 0) {  // two of three: one pass for both
      const int v0 = mask & 1 ? 0 : 1, v1 = mask & 4 ? 2 : 1;
      const double x0 = x[v0], x1 = x[v1];
      double *j0 = jw + v0, *j1 = jw + v1;
      for (int q = b; q < e; ++q) {
        const int i = K * ci[q];
        const double a = cv[q];
        j0[i] -= a * x0;
        j1[i] -= a * x1;
      }
    } else {
      for (int v = 0; v < K; ++v) {
        if (!(mask >> v & 1)) continue;
        const double xv = x[v];
        double *jv = jw + v;
        for (int q = b; q < e; ++q) jv[K * ci[q]] -= cv[q] * xv;
      }
    }
  }
  n[0] = c0;
  n[1] = c1;
  if constexpr (K > 2) n[2] = c2;
}

// Joint sweeps pay off when the results are dense enough for the vectors' patterns to
// overlap (a running mean share of the part's results of at least this much); below it
// the vectors sweep one by one, which skips each one's zeros more cheaply.
constexpr double kJointShare = 0.3;

// Decides for each vector in turn whether its own solve of a part would sweep: by its
// count against the part's threshold, or by the part's running mean, which the notes
// of the vectors before it (each a share in [0, 1]) can only move into
// [0.9^v mean, 0.9^v mean + 1 - 0.9^v].  Returns false when a choice depends on those
// notes; the vectors are then solved one by one.
template <int K>
bool choose_sweeps(const LuCore *c, const int *count, double mean, bool *sweep) {
  const double thr = c->spvtol_ftran, lim = thr * c->m;
  double f = 1.0;
  for (int v = 0; v < K; ++v) {
    const double lo = f * mean * (1.0 - 1e-9), hi = f * mean * (1.0 + 1e-9) + (1.0 - f) + 1e-12;
    if (count[v] > lim || lo > thr)
      sweep[v] = true;
    else if (hi <= thr)
      sweep[v] = false;
    else
      return false;
    f *= 0.9;
  }
  return true;
}

// Runs `joint` on the vectors whose choice is the sweep when at least two of them are
// (their running mean at least kJointShare), then the rest in order: a swept vector
// only notes its result share, another one is solved alone, so that every vector's
// own choice sees the mean it would see one by one.  Returns false (nothing done)
// when the joint sweep does not apply.
template <int K, typename Joint, typename Alone, typename Note>
bool joint_part(const LuCore *c, const int *count, double mean, Joint joint, Alone alone,
                Note note) {
  if (mean < kJointShare) return false;
  bool sweep[3] = {false, false, false};
  if (!choose_sweeps<K>(c, count, mean, sweep)) return false;
  int sel[3], ns = 0;
  for (int v = 0; v < K; ++v)
    if (sweep[v]) sel[ns++] = v;
  if (ns < 2) return false;
  joint(sel, ns);
  for (int v = 0; v < K; ++v) {
    if (sweep[v])
      note(v);
    else
      alone(v);
  }
  return true;
}

template <int K>
void solve_k(LuCore *c, double eps, double *const *w, int *const *list, int *count,
             LuWorkVector *keep, int *const *out_idx, double *const *out_val, int *n) {
  const int m = c->m;
  // L: the vectors that would sweep it go through it together.
  if (c->n_fact_etas > 0) {
    auto joint = [&](const int *sel, int ns) {
      double *ws[3];
      int *ls[3], cs[3];
      for (int q = 0; q < ns; ++q) {
        ws[q] = w[sel[q]];
        ls[q] = list[sel[q]];
        cs[q] = count[sel[q]];
      }
      if (ns == 3)
        l_sweep<3>(c, eps, ws, ls, cs);
      else
        l_sweep<2>(c, eps, ws, ls, cs);
      for (int q = 0; q < ns; ++q) count[sel[q]] = cs[q];
    };
    auto alone = [&](int v) { lu_ftran_l(c, eps, w[v], list[v], &count[v]); };
    auto note = [&](int v) { lu_note_density(&c->dens_l_ftran, count[v], m); };
    if (!joint_part<K>(c, count, c->dens_l_ftran, joint, alone, note))
      for (int v = 0; v < K; ++v) alone(v);
  }
  row_etas<K>(c, w, list, count);
  // The rows left nonzero start the U solves; the first vector's form the spike.
  int kc = 0;
  for (int v = 0; v < K; ++v) {
    double *wv = w[v];
    int *lv = list[v];
    int ns = 0;
    for (int q = 0; q < count[v]; ++q) {
      const int i = lv[q];
      if (std::fabs(wv[i]) <= eps) {
        wv[i] = 0.0;
        continue;
      }
      lv[ns++] = i;
      if (keep && v == 0) {
        keep->indices[kc++] = i;
        keep->values[i] = wv[i];
      }
    }
    count[v] = ns;
  }
  if (keep) keep->count = kc;
  // U: likewise.
  auto joint = [&](const int *sel, int ns) {
    double *ws[3], *ovs[3];
    int *ls[3], *ois[3], cs[3], ns_out[3];
    for (int q = 0; q < ns; ++q) {
      ws[q] = w[sel[q]];
      ls[q] = list[sel[q]];
      cs[q] = count[sel[q]];
      ois[q] = out_idx[sel[q]];
      ovs[q] = out_val[sel[q]];
    }
    if (ns == 3)
      u_sweep<3>(c, eps, ws, ls, cs, ois, ovs, ns_out);
    else
      u_sweep<2>(c, eps, ws, ls, cs, ois, ovs, ns_out);
    for (int q = 0; q < ns; ++q) n[sel[q]] = ns_out[q];
  };
  auto alone = [&](int v) {
    n[v] = lu_usolve_sparse(c, nullptr, out_idx[v], w[v], list[v], count[v], eps, out_val[v]);
  };
  auto note = [&](int v) { lu_note_density(&c->dens_u_ftran, n[v], m); };
  if (!joint_part<K>(c, count, c->dens_u_ftran, joint, alone, note))
    for (int v = 0; v < K; ++v) alone(v);
}

}  // namespace

void lu_ftran_sparse_multi(LuCore *c, double eps, int k, double *const *w, int *const *list,
                           int *count, LuWorkVector *keep, int *const *out_idx,
                           double *const *out_val, int *n) {
  if (k == 3)
    solve_k<3>(c, eps, w, list, count, keep, out_idx, out_val, n);
  else
    solve_k<2>(c, eps, w, list, count, keep, out_idx, out_val, n);
}
