// Relaxations of the two-operand queueing and finance operators: PEB (probability of
// waiting; load x, servers y), PEL (Erlang loss), PPS (Poisson distribution function;
// mean x, count y), FPA and FPL (present values of an annuity and of one payment; rate
// x, periods y).  Both operands are kept non-negative; one fixed operand gives the
// envelope or the integer-argument secants in the other, two columns give corner
// planes, fraction bounds, secants or a gradient row by the operator.
#include <cmath>

#include "global/interval/interval.h"
#include "global/relax/rlx_app.h"
#include "global/relax/rlx_planes.h"
#include "nlp/reform/cuts.h"

namespace {

int skip11(int rc) { return rc == 11 ? 0 : rc; }

struct Queue {
  RlxApp a;
  RlxOperand x, y;
  int op = 0;
  RlxTols t{};
};

// The application's value with the two operand columns at (px, py).
bool value_at(Queue &q, double px, double py, double *f) {
  NlpVarData *v = q.a.m->pInstructList->pVars;
  double *pt = v->padStart;
  double kx = 0.0, ky = 0.0;
  if (q.x.col >= 0) kx = pt[q.x.col], pt[q.x.col] = px;
  if (q.y.col >= 0) ky = pt[q.y.col], pt[q.y.col] = py;
  const int rc = KXexecuteInstruct(q.a.m, 1, q.a.set, -1, -1, q.a.first, q.a.end, pt, nullptr,
                                   nullptr, f, nullptr, nullptr, nullptr);
  if (q.y.col >= 0) pt[q.y.col] = ky;
  if (q.x.col >= 0) pt[q.x.col] = kx;
  return rc == 0 && std::fabs(*f) < 1e29;
}

// Runs fn with the point of column c moved to the middle of [l, u] when outside.
template <typename Fn>
int with_point_inside(Queue &q, int c, double l, double u, Fn fn) {
  double *pt = q.a.m->pInstructList->pVars->padStart;
  const double kept = pt[c];
  if (!(kept >= l && kept <= u)) pt[c] = 0.5 * (l + u);
  const int rc = fn();
  pt[c] = kept;
  return rc;
}

int envelope(Queue &q, const RlxOperand &o, double l, double u, int convex, bool move) {
  auto call = [&] {
    return skip11(lin_add_envelope_cuts(q.a.m, q.a.w, q.a.set, q.t.box, o.col, l, u, q.a.first,
                                        q.a.end, 1, convex, 1));
  };
  return move ? with_point_inside(q, o.col, l, u, call) : call();
}

// Secants of the server count (or count) between neighbouring integers bound the term
// only at integer values: a continuous column gets none.
int integer_secants(Queue &q, double l, double u, int secant) {
  if (!rlx_is_int_col(q.a.m, q.y.col)) return 0;
  return with_point_inside(q, q.y.col, l, u, [&] {
    return skip11(lin_add_secant_cuts_integer_arg(q.a.m, q.a.w, q.a.set, q.t.box, q.y.col, l, u,
                                                  q.a.first, q.a.end, secant, 1, 1));
  });
}

int corner_planes(Queue &q) {
  double F[4];
  const double xs[4] = {q.x.lo, q.x.lo, q.x.hi, q.x.hi}, ys[4] = {q.y.lo, q.y.hi, q.y.lo, q.y.hi};
  for (int k = 0; k < 4; ++k)
    if (!value_at(q, xs[k], ys[k], &F[k])) return 0;
  return rlx_corner_planes(q.a.m, q.x.lo, q.x.hi, q.y.lo, q.y.hi, F, q.a.w, q.x.col, q.y.col, 'L');
}

// With x held at lx (bounds and point), the integer-argument secants in y.
int secants_at_low_load(Queue &q, double l, double u) {
  NlpVarData *v = q.a.m->pInstructList->pVars;
  const int c = q.x.col;
  const double kl = v->padLower[c], ku = v->padUpper[c], kp = v->padStart[c];
  v->padLower[c] = v->padUpper[c] = v->padStart[c] = q.x.lo;
  const int rc = integer_secants(q, l, u, 0);
  v->padLower[c] = kl;
  v->padUpper[c] = ku;
  v->padStart[c] = kp;
  return rc;
}

int secant(Queue &q, int col, double l, double u, double fl, double fu) {
  InstructionList *il = q.a.m->pInstructList;
  return skip11(lin_emit_secant_row(il->pRows, il->pNumbers, q.t.box, q.a.w, col, l, fl, u, fu, 'L'));
}

int peb_rows(Queue &q) {
  RlxOperand &x = q.x, &y = q.y;
  // The load stays below the server count: the waiting probability is 1 beyond it.
  int rc = RlxRow(q.a.m).operand(x).operand(y).op(EP_MINUS).close('L');
  if (rc) return rc;
  double l = 0.0, u = 0.0;
  if (y.isConst) return envelope(q, x, x.lo, x.hi, 1, true);
  if (x.isConst) {
    if (ia_intersect(y.lo, y.hi, x.hi, 1e30, &l, &u) != 0) return 0;
    return integer_secants(q, l, u, 1);
  }
  const double tolW = 1.1 * q.t.delta, ly = y.lo, uy = y.hi, lx = x.lo, ux = x.hi;
  // w - x/uy + (ux/(ly·uy))·y - ux/ly <= 0 and the same at the lower end of x.
  const double c1 = ux / (ly * uy), c2 = lx / (ly * uy);
  if (std::fabs(c1 * uy) > 1e-29 && std::fabs(c1 * uy) < 1e29 && std::fabs(uy) >= tolW) {
    rc = RlxRow(q.a.m).var(q.a.w).num(1.0 / uy).var(x.col).op(EP_MULTIPLY).op(EP_MINUS)
             .num(c1).var(y.col).op(EP_MULTIPLY).op(EP_PLUS).num(ux / ly).op(EP_MINUS).close('L');
    if (rc) return rc;
  }
  if (std::fabs(c2 * ly) > 1e-29 && std::fabs(c2 * ly) < 1e29 && std::fabs(ly) >= tolW) {
    rc = RlxRow(q.a.m).var(q.a.w).num(1.0 / ly).var(x.col).op(EP_MULTIPLY).op(EP_MINUS)
             .num(c2).var(y.col).op(EP_MULTIPLY).op(EP_PLUS).num(lx / uy).op(EP_MINUS).close('L');
    if (rc) return rc;
  }
  if ((rc = corner_planes(q))) return rc;
  if (ia_intersect(ly, uy, lx, 1e30, &l, &u) == 0 && (rc = secants_at_low_load(q, l, u))) return rc;
  double f00 = 0.0, f10 = 0.0, f11 = 0.0;
  const bool ok00 = value_at(q, lx, ly, &f00), ok10 = value_at(q, ux, ly, &f10);
  if (ok00 && ok10 && (rc = secant(q, x.col, lx, ux, f00, f10))) return rc;
  if (ok10 && value_at(q, ux, uy, &f11) && (rc = secant(q, y.col, ly, uy, f10, f11))) return rc;
  return 0;
}

int pel_rows(Queue &q) {
  if (q.y.isConst) return 0;
  if (q.x.isConst) return integer_secants(q, q.y.lo, q.y.hi, 1);
  // The loss probability is concave in the load (x/(1 + x) for one server): planes
  // through the corner values would lie below it inside the box, so none is added.
  return secants_at_low_load(q, q.y.lo, q.y.hi);
}

// The Poisson distribution function takes its count as an integer: a step function of a
// continuous count, whose slopes are differences between neighbouring counts.  Only an
// integer count of one curvature over its range gets rows, the secants between
// neighbouring counts (curvature turns at the mean less 1).
int pps_rows(Queue &q) {
  if (!q.x.isConst || !rlx_is_int_col(q.a.m, q.y.col)) return 0;
  const double s = q.x.value - 1.0;
  int convex = -1;
  if (q.y.lo >= s) convex = 0;
  else if (s >= q.y.hi) convex = 1;
  if (convex < 0) return 0;
  return skip11(lin_add_secant_cuts_integer_arg(q.a.m, q.a.w, q.a.set, q.t.box, q.y.col, q.y.lo,
                                                q.y.hi, q.a.first, q.a.end, 1, convex, 1));
}

int fpa_rows(Queue &q) {
  if (q.y.isConst) return envelope(q, q.x, q.x.lo, q.x.hi, 1, true);
  if (q.x.isConst) return envelope(q, q.y, q.y.lo, q.y.hi, 0, true);
  return 0;
}

int fpl_rows(Queue &q) {
  if (q.y.isConst) return envelope(q, q.x, q.x.lo, q.x.hi, 1, true);
  if (q.x.isConst) return envelope(q, q.y, q.y.lo, q.y.hi, 1, true);
  // (1 + x)^(-y) is jointly convex only where y·L·(L + 2) >= 1 with L = ln(1 + x); the
  // expression grows with x and y, so the box's lower corner decides.  Elsewhere a
  // gradient plane would cut off points of the graph.
  const double L = std::log1p(q.x.lo);
  if (!(q.x.lo >= 0.0 && q.y.lo * L * (L + 2.0) >= 1.0)) return 0;
  const int cols[2] = {q.x.col, q.y.col};
  const double lo[2] = {q.x.lo, q.y.lo}, up[2] = {q.x.hi, q.y.hi};
  return skip11(lin_add_multivar_tangent_row(q.a.m, q.a.set, q.a.first, q.a.end,
                                             q.a.m->pInstructList->pVars->padStart, q.a.w, 2, cols,
                                             lo, up, 1));
}

// Operand >= 0 when its whole range lies below 0 (true: no further rows); a range that
// starts below 0 starts at 0 from here on.
int non_negative(Queue &q, RlxOperand &o, bool *stop) {
  const double lo = o.isConst ? o.value : o.lo, hi = o.isConst ? o.value : o.hi;
  if (lo < 0.0 && hi < 0.0) {
    *stop = true;
    return RlxRow(q.a.m).operand(o).close('G');
  }
  if (!o.isConst && o.lo < 0.0) {
    o.lo = 0.0;
    if (o.value < 0.0 || o.value > o.hi) o.value = 0.5 * o.hi;
  }
  return 0;
}

int queue_routine(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                  int mode) {
  Queue q;
  RlxApp &a = q.a;
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  q.op = rlx_block(m, set)->paiCode[pos];
  q.t = rlx_tols(m);
  int count = 2;
  int rc = rlx_app_fold(a, 0, q.x, &count);
  rc = rc ? rc : rlx_app_fold(a, 1, q.y, &count);
  if (rc) return rlx_app_fail(a, rc, count);
  RlxOperand &x = q.x, &y = q.y;
  if (x.isConst && y.isConst) {
    rlx_app_keep(a, 0);
    return 0;
  }
  if (x.isConst) x.lo = x.hi = x.value;
  if (y.isConst) y.lo = y.hi = y.value;
  const bool sameColumn = !x.isConst && !y.isConst && x.col == y.col;
  // Shortcuts to a constant.
  if (q.op == EP_PEB && sameColumn) {
    rlx_app_number(a, -6);
    return 0;
  }
  if ((q.op == EP_PEB || q.op == EP_PEL || q.op == EP_FPL) && y.isConst && y.value == 0.0) {
    rlx_app_number(a, -6);
    return 0;
  }
  if ((q.op == EP_PEB || q.op == EP_PEL) && x.isConst && x.value == 0.0) {
    rlx_app_number(a, -8);
    return 0;
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, count);
  if (!a.found && (rc = rlx_app_make(a, 'C', 0, false))) return rlx_app_fail(a, rc, count);
  if (mode == 1) {
    if (!a.found && !a.isNumber && (rc = rlx_app_define(a))) return rlx_app_fail(a, rc, count);
    rlx_app_finish(a);
    return 0;
  }
  if (!a.isNumber) {
    bool stop = false;
    rc = non_negative(q, x, &stop);
    if (!rc && !stop) rc = non_negative(q, y, &stop);
    const int level = rlx_level(mode);
    // The same column in both places leaves w with its bounds only.
    if (!rc && !stop && level != 3 && level != 4 && !sameColumn) {
      switch (q.op) {
        case EP_PEB: rc = peb_rows(q); break;
        case EP_PEL: rc = pel_rows(q); break;
        case EP_PPS: rc = pps_rows(q); break;
        case EP_FPA: rc = fpa_rows(q); break;
        default: rc = fpl_rows(q); break;
      }
    }
    if (rc) return rlx_app_fail(a, rc, count);
  }
  rlx_app_finish(a);
  return 0;
}

}  // namespace

int rlx2_peb(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return queue_routine(m, set, index, pos, st, top, mode);
}
int rlx2_pel(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return queue_routine(m, set, index, pos, st, top, mode);
}
int rlx2_pps(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return queue_routine(m, set, index, pos, st, top, mode);
}
int rlx2_fpa(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return queue_routine(m, set, index, pos, st, top, mode);
}
int rlx2_fpl(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return queue_routine(m, set, index, pos, st, top, mode);
}
