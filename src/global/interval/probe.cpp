// Probing passes of the extended propagation: one case of a disjunction is fixed (an IF
// condition zero or not, an integer column at an end or inside, one factor of a product
// forced to zero), the iteration loop runs on that smaller box, and the box becomes its
// intersection with the hull of the boxes that the possible cases leave.  The real box
// is only scratch for the probes; every conclusion goes into a working box that is
// written back when the pass ends.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "global/box_pool.h"
#include "global/gop.h"
#include "global/interval/interval.h"
#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "model/model.h"
#include "nlp/loader/records.h"

namespace {

struct Args {
  KXmodel M, P;
  GopBox *box;
  int norig;
  double sense;
  const double *incumbent;
  double minwidth;
  TimeStamp start;
  int maxiter, extended;
};

// A box of n ranges.
struct Box {
  std::vector<double> lo, hi;
  bool set = false;
};

struct Pass {
  const Args &a;
  NlpVarData *v;
  int n, ncols;
  Box W;  // the working box
  bool met = false;

  explicit Pass(const Args &args) : a(args), v(args.M->pInstructList->pVars), n(v->nCount),
                                    ncols(std::min(args.M->nVars, v->nCount)) {}

  // The working box taken from the real box when the first candidate is met.
  void meet() {
    if (met) return;
    met = true;
    W.lo.assign(v->padLower, v->padLower + n);
    W.hi.assign(v->padUpper, v->padUpper + n);
    W.set = true;
  }

  // One probe: column j restricted to [lo, hi] inside the working box.  The status of the
  // iteration loop; *feasible and, for a feasible probe, the box it left in R.
  int probe(int j, double lo, double hi, bool *feasible, Box *R) {
    KXmodel M = a.M;
    for (int k = 0; k < n; ++k) {
      v->padLower[k] = W.lo[k];
      v->padUpper[k] = W.hi[k];
    }
    for (int k = 0; k < ncols; ++k) {
      M->padL[k] = W.lo[k];
      M->padU[k] = W.hi[k];
    }
    v->padLower[j] = lo;
    v->padUpper[j] = hi;
    if (j < ncols) {
      M->padL[j] = lo;
      M->padU[j] = hi;
    }
    int inf = 0;
    const int rc = ia_prop_nl_box(M, a.P, a.box, a.norig, a.sense, a.incumbent, &inf, a.minwidth, a.start,
                                  a.maxiter, a.extended);
    *feasible = rc == 0 && !inf;
    if (*feasible && R) {
      R->lo.assign(v->padLower, v->padLower + n);
      R->hi.assign(v->padUpper, v->padUpper + n);
      R->set = true;
    }
    return rc;
  }

  // Intersections with the working box: false when a range becomes empty.
  bool cut(int j, double lo, double hi) {
    return ia_intersect(W.lo[j], W.hi[j], lo, hi, &W.lo[j], &W.hi[j]) == 0;
  }
  bool cut(const Box &R) {
    return ia_intersect_vec(n, W.lo.data(), W.hi.data(), R.lo.data(), R.hi.data(), W.lo.data(), W.hi.data()) == 0;
  }
  bool cut_hull(const Box &A, const Box &B) {
    Box H;
    H.lo.resize(static_cast<size_t>(n));
    H.hi.resize(static_cast<size_t>(n));
    ia_hull_vec(n, A.lo.data(), A.hi.data(), B.lo.data(), B.hi.data(), H.lo.data(), H.hi.data());
    return cut(H);
  }

  // The working box written back into the model and the caller's box.
  void finish() {
    if (!met) return;
    KXmodel M = a.M;
    for (int k = 0; k < n; ++k) {
      v->padLower[k] = W.lo[k];
      v->padUpper[k] = W.hi[k];
    }
    for (int k = 0; k < ncols; ++k) {
      M->padL[k] = W.lo[k];
      M->padU[k] = W.hi[k];
    }
    (void)gop_fix_start_point(M);
    if (GopBox *b = a.box) {
      const int k = std::min({a.norig, n, b->nvars});
      for (int j = 0; j < k; ++j) {
        if (b->lower) b->lower[j] = W.lo[j];
        if (b->upper) b->upper[j] = W.hi[j];
        if (b->point) b->point[j] = v->padStart[j];
      }
    }
  }
};

// The columns of the EP_PUSH_VAR operands of an atomic row at the given positions.
int operand_col(const CodeBlock *rows, int pos) {
  return rows->paiCode[pos] == EP_PUSH_VAR ? rows->paiCode[pos + 1] : -1;
}

bool candidate_row(KXmodel M, int i, int op, int len, AtomRow *a) {
  const CodeBlock *rows = M->pInstructList->pRows;
  return prop_row_nonlinear(M, i) && prop_atom_layout(rows, i, a) && a->op == op && a->e - a->b == len;
}

// 0, or the status of a probe; *inf set when the box is empty.
int if_pass(Pass &p, int *inf) {
  KXmodel M = p.a.M;
  const CodeBlock *rows = M->pInstructList->pRows;
  const double delta = M->pGopOptions ? M->pGopOptions->dDeltaTol : 1e-7;
  const char *type = p.v->pachType;
  for (int i = prop_first_atomic_row(M); i < rows->nFuncs; ++i) {
    AtomRow a;
    if (!candidate_row(M, i, EP_IF, 10, &a)) continue;
    const int c = operand_col(rows, a.b), t = operand_col(rows, a.b + 2), e = operand_col(rows, a.b + 4);
    const int w = a.w;
    if (c < 0 || c >= p.n || w < 0 || w >= p.n || (t < 0 && e < 0)) continue;
    const double cl = p.met ? p.W.lo[c] : p.v->padLower[c], ch = p.met ? p.W.hi[c] : p.v->padUpper[c];
    if (!(cl <= 0 && 0 <= ch && cl != ch)) continue;
    p.meet();
    // The case "condition nonzero": probed for a binary condition, otherwise the
    // unchanged working box stands for it.
    Box R1;
    bool oneRan = false, onePossible = true;
    double wl = p.W.lo[w], wu = p.W.hi[w];
    if (type[c] == 'B') {
      bool feasible = false;
      if (int rc = p.probe(c, 1.0, 1.0, &feasible, &R1)) return rc;
      oneRan = true;
      if (!feasible) {
        onePossible = false;
        if (!p.cut(c, 0.0, 0.0)) return *inf = 1, 0;
      } else {
        wl = R1.lo[w];
        wu = R1.hi[w];
      }
    }
    if (!oneRan) R1 = p.W;
    Box R0;
    bool zeroFeasible = false;
    if (int rc = p.probe(c, 0.0, 0.0, &zeroFeasible, &R0)) return rc;
    if (!zeroFeasible) {
      if (type[c] == 'B' && !p.cut(c, 1.0, 1.0)) return *inf = 1, 0;
      // The condition is nonzero.  IF takes its first value for any nonzero condition,
      // so a continuous condition keeps the values between 0 and the tolerance; an
      // integer one moves a whole step off zero.
      if (type[c] != 'C') {
        if (p.W.lo[c] >= -delta) {
          if (!p.cut(c, delta, 1e300)) return *inf = 1, 0;
        } else if (p.W.hi[c] <= delta) {
          if (!p.cut(c, -1e300, -delta)) return *inf = 1, 0;
        }
        double lo = p.W.lo[c], hi = p.W.hi[c];
        if (gop_round_int_range(lo, hi, &lo, &hi, type[c]) != 0) return *inf = 1, 0;
        p.W.lo[c] = lo;
        p.W.hi[c] = hi;
      }
      if (!onePossible) return *inf = 1, 0;
      if (!p.cut(R1) || !p.cut(w, wl, wu)) return *inf = 1, 0;
    } else if (onePossible) {
      if (!p.cut_hull(R0, R1) || !p.cut(w, std::min(wl, R0.lo[w]), std::max(wu, R0.hi[w]))) return *inf = 1, 0;
    } else {
      if (!p.cut(R0) || !p.cut(w, R0.lo[w], R0.hi[w])) return *inf = 1, 0;
    }
  }
  return 0;
}

int int_pass(Pass &p, int *inf) {
  KXmodel M = p.a.M;
  const char *type = p.v->pachType;
  const int last = std::min({p.a.norig, p.n, M->nVars});
  for (int j = 0; j < last; ++j) {
    if (type[j] == 'C' || !M->panNLPcols || M->panNLPcols[j] <= 0) continue;
    const double l = p.met ? p.W.lo[j] : p.v->padLower[j], u = p.met ? p.W.hi[j] : p.v->padUpper[j];
    const double d = u - l;
    if (!(d >= 1)) continue;
    p.meet();
    Box R[3];
    bool ok[3] = {false, false, false};
    if (int rc = p.probe(j, l, l, &ok[0], &R[0])) return rc;
    if (!ok[0]) {
      if (l + 1 > p.W.hi[j] || !p.cut(j, l + 1, p.W.hi[j])) return *inf = 1, 0;
    }
    if (int rc = p.probe(j, u, u, &ok[1], &R[1])) return rc;
    if (!ok[1]) {
      if (u - 1 < p.W.lo[j] || !p.cut(j, p.W.lo[j], u - 1)) return *inf = 1, 0;
    }
    if (d >= 2)
      if (int rc = p.probe(j, l + 1, u - 1, &ok[2], &R[2])) return rc;
    Box H;
    for (int k = 0; k < 3; ++k) {
      if (!ok[k]) continue;
      if (!H.set) {
        H = R[k];
      } else {
        ia_hull_vec(p.n, H.lo.data(), H.hi.data(), R[k].lo.data(), R[k].hi.data(), H.lo.data(), H.hi.data());
      }
    }
    if (!H.set || !p.cut(H)) return *inf = 1, 0;
  }
  return 0;
}

bool zero_possible(const Pass &p, int j) { return p.W.lo[j] <= 0 && 0 <= p.W.hi[j] && p.W.lo[j] != p.W.hi[j]; }
bool nonzero(const Pass &p, int j) { return p.W.lo[j] * p.W.hi[j] > 0; }
bool fixed_zero(const Box &R, int j) { return R.lo[j] == 0.0 && R.hi[j] == 0.0; }

int zero_product_pass(Pass &p, int *inf) {
  KXmodel M = p.a.M;
  const CodeBlock *rows = M->pInstructList->pRows;
  const int m = rows->nFuncs, first = prop_first_atomic_row(M);
  std::vector<int> state(static_cast<size_t>(m), 0), fa(static_cast<size_t>(m), -1), fb(static_cast<size_t>(m), -1);
  const double *L = p.v->padLower, *U = p.v->padUpper;
  for (int i = first; i < m; ++i) {
    AtomRow a;
    if (!candidate_row(M, i, EP_MULTIPLY, 8, &a)) continue;
    const int x = operand_col(rows, a.b), y = operand_col(rows, a.b + 2), w = a.w;
    if (x < 0 || y < 0 || x >= p.n || y >= p.n || w < 0 || w >= p.n) continue;
    const bool forced = (L[w] == 0 && U[w] == 0) || (U[w] == 0 && L[x] == 0 && L[y] == 0);
    const bool open = L[x] <= 0 && 0 <= U[x] && L[x] != U[x] && L[y] <= 0 && 0 <= U[y] && L[y] != U[y];
    if (!forced || !open) continue;
    state[i] = -1;
    fa[i] = x;
    fb[i] = y;
  }
  for (int r = first; r < m; ++r) {
    if (state[r] == 0) continue;
    const int x = fa[r], y = fb[r];
    if (p.met && !(zero_possible(p, x) && zero_possible(p, y))) continue;
    p.meet();
    if (!(zero_possible(p, x) && zero_possible(p, y))) continue;
    // A probe that does not run stands as the unchanged working box.
    Box RA = p.W, RB = p.W;
    bool okA = true, okB = true;
    if (state[r] != 2)
      if (int rc = p.probe(x, 0.0, 0.0, &okA, &RA)) return rc;
    if (state[r] != 1)
      if (int rc = p.probe(y, 0.0, 0.0, &okB, &RB)) return rc;
    if (!okA && !okB) return *inf = 1, 0;
    if (!okA && !p.cut(y, 0.0, 0.0)) return *inf = 1, 0;
    if (!okB && !p.cut(x, 0.0, 0.0)) return *inf = 1, 0;
    if (okA && okB) {
      if (!p.cut_hull(RA, RB)) return *inf = 1, 0;
    } else if (!okA) {
      if (!p.cut(RB)) return *inf = 1, 0;
      state[r] = 2;
    } else {
      if (!p.cut(RA)) return *inf = 1, 0;
      state[r] = 1;
    }
    for (int r2 = first; r2 < m; ++r2) {
      if (state[r2] == 0) continue;
      const int a2 = fa[r2], b2 = fb[r2];
      if (!okA && a2 == x) {
        if (state[r2] == 1) return *inf = 1, 0;
        state[r2] = 2;
      }
      if (!okB && b2 == y) {
        if (state[r2] == 2) return *inf = 1, 0;
        state[r2] = 1;
      }
      if (nonzero(p, a2)) {
        if (nonzero(p, b2) || state[r2] == 1) return *inf = 1, 0;
        state[r2] = 2;
      } else if (nonzero(p, b2)) {
        if (state[r2] == 2) return *inf = 1, 0;
        state[r2] = 1;
      }
      if (r2 != r && ((fixed_zero(RB, a2) && fixed_zero(RA, b2)) || (fixed_zero(RB, b2) && fixed_zero(RA, a2))))
        state[r2] = 0;
    }
  }
  return 0;
}

using PassFn = int (*)(Pass &, int *);

int run_pass(PassFn fn, const Args &args, int *infeasible) {
  int flag = 0;
  int *inf = infeasible ? infeasible : &flag;
  *inf = 0;
  KXmodel M = args.M;
  if (!M || !M->pInstructList || !M->pInstructList->pVars || !M->pInstructList->pRows || !M->padL || !M->padU)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  try {
    Pass p(args);
    const int rc = fn(p, inf);
    p.finish();
    return rc;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

int ia_probe_if_conditions(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                           int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended) {
  return run_pass(if_pass, Args{M, P, box, norig, sense, incumbent, minwidth, start, maxiter, extended}, infeasible);
}

int ia_probe_int_columns(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                         int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended) {
  return run_pass(int_pass, Args{M, P, box, norig, sense, incumbent, minwidth, start, maxiter, extended}, infeasible);
}

int ia_probe_zero_products(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                           int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended) {
  return run_pass(zero_product_pass, Args{M, P, box, norig, sense, incumbent, minwidth, start, maxiter, extended},
                  infeasible);
}
