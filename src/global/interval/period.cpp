// Period windows: an operand of a periodic or saturating operator (SIN, COS, TAN repeat
// every 2 pi, MOD and WRAP every modulus, SIGN sees only the sign, the standard normal
// operators are flat in double precision past 8 in magnitude) whose column, with every
// auxiliary column it is built from, occurs nowhere else, can have its range cut to one
// window without losing a value the model can take.
//
// A window is given only where that holds: the chain of columns below the operand must
// use each column once (its interval range is then the range of values it can take),
// no column of it may occur outside the chain (the objective included), MOD and WRAP
// keep a full period on both sides of the point where their value changes sign (0 for
// MOD, 1 for WRAP), and a normal operator is cut only on the side where it is flat.
// A period window needs the operand to run through every value of its range: when a
// column of the chain is integer the operand takes only some points of each period
// (the integers are no multiples of 2 pi), and the points a window keeps need not give
// the values that the points it drops give.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/box_pool.h"
#include "global/interval/interval.h"
#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum WinKind { kNone = 0, kPeriod, kSign, kSatBoth, kSatUpper, kSatLower, kBlocked };

struct Window {
  int kind = kNone;
  double p = 0.0;      // the period (kPeriod)
  bool pivoted = false;  // the value changes sign at pivot (MOD, WRAP)
  double pivot = 0.0;
};

bool continuous(const PropCtx &c, int j) { return !c.type || j < 0 || j >= c.n || c.type[j] == 'C'; }

bool same(const Window &a, const Window &b) {
  return a.kind == b.kind && a.p == b.p && a.pivoted == b.pivoted && a.pivot == b.pivot;
}

const Window kBlock{kBlocked, 0.0, false, 0.0};

// The operand column and window of a periodic atomic row; false when the row is none.
bool candidate(const PropCtx &c, const AtomRow &a, int *x, Window *win) {
  const int *w = c.rows->paiCode;
  const int len = a.e - a.b;
  if (w[a.b] != EP_PUSH_VAR) return false;
  *x = w[a.b + 1];
  if (*x < 0 || *x >= c.n) return false;
  const double L = c.lower[*x], U = c.upper[*x];
  switch (a.op) {
    case EP_SIN: case EP_COS: case EP_TAN:
      if (len != 6 || !(U - L > kTwoPi)) return false;
      *win = Window{kPeriod, kTwoPi, false, 0.0};
      return true;
    case EP_MOD: case EP_WRAP: {
      if (len != 8 || w[a.b + 2] != EP_PUSH_NUM) return false;
      const double d = lin_constant_value(c.M, w[a.b + 3]);
      if (!(std::fabs(d) < U - L)) return false;
      *win = Window{kPeriod, d, true, a.op == EP_MOD ? 0.0 : 1.0};
      return true;
    }
    case EP_PSN: case EP_NORMDENS: case EP_PSL: case EP_LNPSNX: case EP_LNCPSN:
      if (len != 6 || !(U > 8 || L < -8)) return false;
      // PSN and the density are flat on both sides; the linear loss and the log of
      // the distribution function grow without bound below -8, the log of its
      // complement above 8.
      win->kind = a.op == EP_PSN || a.op == EP_NORMDENS ? kSatBoth : a.op == EP_LNCPSN ? kSatLower : kSatUpper;
      return true;
    case EP_SIGN:
      if (len != 6 || !(L <= 0 && 0 <= U)) return false;
      *win = Window{kSign, 0.0, false, 0.0};
      return true;
    default:
      return false;
  }
}

// Words of the row's code that push column k.
int pushes_of(const PropCtx &c, int row, int k) {
  const int *w = c.rows->paiCode;
  int count = 0;
  for (int q = c.rows->paiBegin[row]; q + 1 < c.rows->paiEnd[row]; q += 2)
    if (w[q] == EP_PUSH_VAR && w[q + 1] == k) ++count;
  return count;
}

struct Shifts {
  PropCtx c;
  std::vector<int> colMark, rowMark, seen;
  std::vector<Window> win;
  PropStack stack{0, nullptr};
  ~Shifts() { ia_stack_free(&stack); }
};

// The new range of x for window s, or false when it stays.
bool window_range(const Window &s, double lo, double up, double m, double *nl, double *nu) {
  if (s.kind == kPeriod) {
    const double p = s.p;
    if (!(p > 0) || !(up - lo > p)) return false;
    if (s.pivoted && lo < s.pivot && s.pivot < up) {
      *nl = std::max(lo, s.pivot - p);
      *nu = std::min(up, s.pivot + p);
      return *nl > lo || *nu < up;
    }
    const double cand[5][2] = {{0.0, p}, {m - p / 2, m + p / 2}, {m, m + p}, {m - p, m}, {lo, lo + p}};
    for (int k = 0; k < 5; ++k) {
      if (k == 0 && !(lo <= 0 && up >= p)) continue;
      if (k == 3 && !(m <= up)) continue;
      if (cand[k][0] >= lo && cand[k][1] <= up) {
        *nl = cand[k][0];
        *nu = cand[k][1];
        return true;
      }
    }
    return false;
  }
  double bl = -1e300, bu = 1e300;
  if (s.kind == kSign) {
    if (!(lo <= 0 && 0 <= up)) return false;
    bl = -1.0;
    bu = 1.0;
  } else if (s.kind == kSatBoth) {
    bl = -8.0;
    bu = 8.0;
  } else if (s.kind == kSatUpper) {
    bu = 8.0;
  } else if (s.kind == kSatLower) {
    bl = -8.0;
  } else {
    return false;
  }
  double a = lo, b = up;
  if (ia_intersect(lo, up, bl, bu, &a, &b) != 0) return false;
  *nl = a;
  *nu = b;
  return a != lo || b != up;
}

int shifts(KXmodel M, KXmodel P, GopBox *box, int norig, TimeStamp start) {
  Shifts s;
  PropCtx &c = s.c;
  if (const int rc = prop_ctx_init(c, M, nullptr, nullptr, nullptr, nullptr, true, true)) return rc;
  s.colMark.assign(static_cast<size_t>(c.n), 0);
  s.rowMark.assign(static_cast<size_t>(c.m), 0);
  s.seen.assign(static_cast<size_t>(c.n), -1);
  s.win.assign(static_cast<size_t>(c.n), Window{});
  if (const int rc = ia_stack_init(&s.stack, 100)) return rc;
  // Phase 1: candidates.
  for (int i = c.firstAtomic; i < c.m; ++i) {
    AtomRow a;
    int x = -1;
    Window v;
    if (!prop_atom_layout(c.rows, i, &a) || !candidate(c, a, &x, &v)) continue;
    if ((s.colMark[x] == 0 || s.colMark[x] == -1 - x) && (s.win[x].kind == kNone || same(s.win[x], v))) {
      s.rowMark[i] = s.colMark[x] = -1 - x;
      s.win[x] = v;
    } else {
      s.rowMark[i] = s.colMark[x] = 0;
      s.win[x] = kBlock;
    }
  }
  if (const int rc = prop_poll_stop(P, start)) return rc;
  // Phase 2: the chains below each operand.  A column met twice in a chain, or pushed
  // twice by one row, would let its interval range hold values it cannot take.
  for (int i = c.firstAtomic; i < c.m; ++i) {
    if (s.rowMark[i] >= 0) continue;
    const int x = -s.rowMark[i] - 1;
    if (const int rc = prop_poll_stop(P, start)) return rc;
    int top = -1;
    if (const int rc = ia_stack_push(&s.stack, &top, x)) return rc;
    s.seen[x] = i;
    while (top >= 0) {
      const int v = s.stack.data[top--];
      if (v < norig || v >= c.n || c.defrow[v] < 0) continue;
      const int r = c.defrow[v];
      s.rowMark[r] = x + 1;
      for (int q = c.rowStart[r]; q < c.rowStart[r + 1]; ++q) {
        const int k = c.rowCol[q];
        if (k == v) continue;
        const bool conflict = (s.colMark[k] != 0 && std::abs(s.colMark[k]) != x + 1) ||
                              (s.win[k].kind != kNone && !same(s.win[k], s.win[v])) || s.seen[k] == i ||
                              pushes_of(c, r, k) > 1;
        if (conflict) {
          s.rowMark[r] = 0;
          s.colMark[k] = s.colMark[v] = 0;
          s.win[k] = s.win[v] = kBlock;
        } else {
          s.colMark[k] = x + 1;
          s.win[k] = s.win[v];
        }
        s.seen[k] = i;
        if (const int rc = ia_stack_push(&s.stack, &top, k)) return rc;
      }
    }
  }
  // Phase 3: a column that occurs in a row outside the chains, or in the objective,
  // keeps its range.
  for (int j = 0; j < c.ncols; ++j)
    for (int e = c.begin(j); e < c.end(j); ++e)
      if (c.rowIdx[e] >= 0 && c.rowIdx[e] < c.m && s.rowMark[c.rowIdx[e]] == 0) {
        s.colMark[j] = 0;
        s.win[j] = kBlock;
      }
  const CodeBlock *obj = M->pInstructList->pObjectives;
  for (int f = 0; f < obj->nFuncs; ++f)
    for (int q = obj->paiBegin[f]; q + 1 < obj->paiEnd[f]; ++q)
      if (obj->paiCode[q] == EP_PUSH_VAR && obj->paiCode[q + 1] >= 0 && obj->paiCode[q + 1] < c.n) {
        s.colMark[obj->paiCode[q + 1]] = 0;
        s.win[obj->paiCode[q + 1]] = kBlock;
      }
  for (int j = 0; j < c.ncols; ++j)
    if (M->padC && M->padC[j] != 0.0) {
      s.colMark[j] = 0;
      s.win[j] = kBlock;
    }
  if (const int rc = prop_poll_stop(P, start)) return rc;
  // Phase 4: the windows.
  std::fill(s.seen.begin(), s.seen.end(), -1);
  for (int i = c.firstAtomic; i < c.m; ++i) {
    if (s.rowMark[i] >= 0) continue;
    const int x = -1 - s.rowMark[i];
    Window w = s.win[x];
    if (s.colMark[x] != -1 - x) w = kBlock;
    bool allContinuous = continuous(c, x);
    if (const int rc = prop_poll_stop(P, start)) return rc;
    int top = -1;
    if (const int rc = ia_stack_push(&s.stack, &top, x)) return rc;
    while (top >= 0) {
      const int v = s.stack.data[top--];
      if (v < norig || v >= c.n || c.defrow[v] < 0) continue;
      const int r = c.defrow[v];
      if (s.rowMark[r] < 1) {
        s.rowMark[r] = 0;
        w = kBlock;
      }
      for (int q = c.rowStart[r]; q < c.rowStart[r + 1]; ++q) {
        const int k = c.rowCol[q];
        if (k == v) continue;
        allContinuous = allContinuous && continuous(c, k);
        if (!(std::abs(s.colMark[k]) == x + 1 && same(s.win[k], w) && w.kind != kBlocked)) {
          w = kBlock;
          s.rowMark[r] = 0;
          s.win[k] = s.win[v] = kBlock;
        }
        if (const int rc = ia_stack_push(&s.stack, &top, k)) return rc;
      }
    }
    if (w.kind == kNone || w.kind == kBlocked || x < 0 || x >= c.n) continue;
    if (w.kind == kPeriod && !allContinuous) continue;
    double nl = 0.0, nu = 0.0;
    if (!window_range(w, c.lower[x], c.upper[x], c.x[x], &nl, &nu)) continue;
    c.lower[x] = nl;
    c.upper[x] = nu;
    if (x < c.ncols && M->padL && M->padU) {
      M->padL[x] = nl;
      M->padU[x] = nu;
    }
    if (box && x < box->nvars) {
      box->lower[x] = nl;
      box->upper[x] = nu;
    }
  }
  return 0;
}

}  // namespace

int ia_find_period_shifts(KXmodel M, KXmodel P, GopBox *box, int norig, TimeStamp start) {
  const InstructionList *il = M ? M->pInstructList : nullptr;
  if (!il || !il->pRows || !il->pVars) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  // Nothing to do, and nothing allocated, without a periodic operator in an atomic row.
  bool any = false;
  for (int i = prop_first_atomic_row(M); i < il->pRows->nFuncs && !any; ++i) {
    AtomRow a;
    if (!prop_atom_layout(il->pRows, i, &a)) continue;
    switch (a.op) {
      case EP_SIN: case EP_COS: case EP_TAN: case EP_MOD: case EP_WRAP: case EP_PSN: case EP_PSL:
      case EP_NORMDENS: case EP_LNPSNX: case EP_LNCPSN: case EP_SIGN:
        any = true;
        break;
      default:
        break;
    }
  }
  if (!any) return 0;
  try {
    return shifts(M, P, box, norig, start);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
