// Backward propagation through the atomic rows w = op(operands) of an atomic model: the
// step of one row, which narrows the operands from w's range through the operator's
// backward routine, and the worklist that carries the change of one auxiliary column
// through the rows that define it and the columns met there.
#include <algorithm>
#include <climits>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_pool.h"
#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"
#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"
#include "runtime/mem.h"

// Narrows operand ranges backward from the result column of an atomic row and walks from one
// auxiliary column down through its defining rows. The dispatcher picks a family by operator and
// word count, reads the operands, pushes the auxiliary ones, runs the interval routine and then
// rounds integer columns. The walk pops signed columns, steps their defining rows and takes
// further work from the same stack, whose top index the caller holds. All steps write directly to
// the bounds in the shared context, so later steps start from ranges already narrowed. Status 3
// means an empty box internally and is turned into the infeasible flag before it reaches callers.
int ia_stack_init(PropStack *stack, int capacity) {
  stack->capacity = 0;
  stack->data = nullptr;
  if (mem_calloc_ints(&stack->data, static_cast<mem_count_t>(std::max(capacity, 1)), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  stack->capacity = std::max(capacity, 1);
  return 0;
}

void ia_stack_free(PropStack *stack) {
  if (!stack) return;
  mem_free(&stack->data);
  stack->capacity = 0;
}

int ia_stack_push(PropStack *stack, int *top, int value) {
  if (!stack) return 0;
  // Growth starts before the array is full: with capacity 16 it happens at top 14 and gives 32. An
  // empty stack of capacity 1 goes straight to 16.
  if (stack->capacity <= *top + 2) {
    // The doubling is done in 64 bits, so a capacity above half of INT_MAX is caught by the test
    // below instead of overflowing.
    const long long want = std::max(2LL * stack->capacity, 16LL);
    if (want > INT_MAX || mem_realloc_ints(&stack->data, static_cast<mem_count_t>(want), MEM_HERE)) {
      // A failed grow leaves no block behind.
      mem_free(&stack->data);
      stack->capacity = 0;
      *top = -1;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    stack->capacity = static_cast<int>(want);
  }
  *top += 1;
  stack->data[*top] = value;
  return 0;
}

namespace {

using Unary = int (*)(double, double, double *, double *);
using Binary = int (*)(double, double, double *, double *, double *, double *);
using List = int (*)(double, double, int, double *, double *);

// Operators that no backward step knows: the driver answers 2067 for them.
bool rejected(int op) {
  // Code 0 and codes 1001 to 1166 go on to the switch; the rest of the integers are refused here.
  if (op < 0 || op > 1166 || (op >= 1 && op <= 1000)) return true;
  switch (op) {
    case EP_SUMPROD: case EP_SUMIF: case EP_VLOOKUP: case EP_VPUSH_NUM: case EP_VPUSH_VAR: case EP_VMULT:
    case EP_PUSH_STR: case EP_VPUSH_STR: case EP_PUSH_SPAR: case 1095: case 1099: case EP_PBNINV: case EP_NRM:
    case EP_PPSINV: case EP_NRMINV: case EP_MLTNMINV: case EP_BNDENS: case EP_NRMDENS: case EP_PSDENS:
      return true;
    default:
      return false;
  }
}

// Serves both as the membership test and as the lookup: null tells the dispatcher to try another
// family. The routines take w's range by value and narrow the operand through the two pointers.
Unary unary_step(int op) {
  switch (op) {
    case EP_SQR: return ia_bwd_sqr;
    case EP_ABS: return ia_bwd_abs;
    case EP_SIGN: return ia_bwd_sign;
    case EP_FLOOR: return ia_bwd_floor;
    case EP_INT: return ia_bwd_int;
    case EP_NOT: return ia_bwd_not;
    case EP_EXP: return ia_bwd_exp;
    case EP_SIN: return ia_bwd_sin;
    case EP_COS: return ia_bwd_cos;
    case EP_TAN: return ia_bwd_tan;
    case EP_ASIN: return ia_bwd_asin;
    case EP_ACOS: return ia_bwd_acos;
    case EP_ATAN: return ia_bwd_atan;
    case EP_SINH: return ia_bwd_sinh;
    case EP_COSH: return ia_bwd_cosh;
    case EP_TANH: return ia_bwd_tanh;
    case EP_ASINH: return ia_bwd_asinh;
    case EP_ACOSH: return ia_bwd_acosh;
    case EP_ATANH: return ia_bwd_atanh;
    case EP_PSN: return ia_bwd_psn;
    case EP_PSL: return ia_bwd_psl;
    case EP_NORMDENS: return ia_bwd_normdens;
    case EP_NORMSINV: return ia_bwd_normsinv;
    case EP_ERF: return ia_bwd_erf;
    default: return nullptr;
  }
}

// The logarithm family and the square root; LGM has no routine (only its domain acts).
bool domain_op(int op, Unary *step) {
  // True means the operator belongs to this family, even when the step is null. Callers must
  // therefore test the step itself before calling it.
  switch (op) {
    case EP_LOG: *step = ia_bwd_log10; return true;
    case EP_LN: *step = ia_bwd_ln; return true;
    case EP_LOGX: *step = ia_bwd_xlog10x; return true;
    case EP_LNX: *step = ia_bwd_xlnx; return true;
    case EP_LGM: *step = nullptr; return true;
    case EP_SQRT: *step = ia_bwd_sqrt; return true;
    default: return false;
  }
}

// Two column operands narrowed in place; *onlyRound for the operators without a step.
bool colcol_op(int op, Binary *step) {
  switch (op) {
    case EP_MULTIPLY: *step = ia_bwd_mul; return true;
    case EP_DIVIDE: *step = ia_bwd_div; return true;
    case EP_ATAN2: *step = ia_bwd_atan2; return true;
    case EP_LOGB: *step = ia_bwd_logb; return true;
    case EP_TRUNC: case EP_PLUS: case EP_MINUS: case EP_ROUND: case EP_ROUNDUP: case EP_ROUNDDOWN:
      *step = nullptr;
      return true;
    default: return false;
  }
}

// Operands that may each be a column or a number, handled as copies.  *negSign marks
// the operators whose operands are pushed with a negative sign.
bool numcol_op(int op, Binary *step, bool *negSign) {
  *negSign = false;
  switch (op) {
    case EP_MOD: *step = ia_bwd_mod; *negSign = true; return true;
    case EP_FPA: *step = ia_bwd_fpa; *negSign = true; return true;
    case EP_FPL: *step = ia_bwd_fpl; *negSign = true; return true;
    case EP_PEL: *step = ia_bwd_pel; *negSign = true; return true;
    case EP_PEB: *step = ia_bwd_peb; *negSign = true; return true;
    case EP_PPS: *step = ia_bwd_pps; *negSign = true; return true;
    case EP_WRAP: *step = ia_bwd_wrap; *negSign = true; return true;
    case EP_XEXPNAX: *step = nullptr; *negSign = true; return true;
    case EP_EQUAL: *step = ia_bwd_eq; return true;
    case EP_NOT_EQUAL: *step = ia_bwd_ne; return true;
    case EP_LTOREQ: *step = ia_bwd_le; return true;
    case EP_GTOREQ: *step = ia_bwd_ge; return true;
    case EP_LTHAN: *step = ia_bwd_lt; return true;
    case EP_GTHAN: *step = ia_bwd_gt; return true;
    case EP_AND: *step = ia_bwd_and; return true;
    case EP_OR: *step = ia_bwd_or; return true;
    default: return false;
  }
}

// Null is also the answer for operators that are accepted but have no step at all; the dispatcher
// then leaves their row alone with status 0.
List list_op(int op) {
  switch (op) {
    case EP_MIN: return ia_bwd_min;
    case EP_MAX: return ia_bwd_max;
    case EP_VAND: return ia_bwd_vand;
    case EP_VOR: return ia_bwd_vor;
    default: return nullptr;
  }
}

// One operand of an atomic row: a column with its range, or a number.
struct Operand {
  bool col = false;
  // Stays -1 for a number, so the col flag has to be tested before j is used as an index.
  int j = -1;
  double lo = 0.0, hi = 0.0;
};

// False for a column index out of range or for a word that pushes neither a column nor a number.
// The callers then give the row no step, which loses tightening but reports no error.
bool read_operand(const PropCtx &c, int pos, Operand *o) {
  const int *w = c.rows->paiCode;
  if (w[pos] == EP_PUSH_VAR) {
    const int j = w[pos + 1];
    if (j < 0 || j >= c.n) return false;
    o->col = true;
    o->j = j;
    o->lo = c.lower[j];
    o->hi = c.upper[j];
    return true;
  }
  if (w[pos] == EP_PUSH_NUM) {
    o->col = false;
    o->j = -1;
    // A number becomes a range of width zero, so interval routines can treat it like a column.
    o->lo = o->hi = lin_constant_value(c.M, w[pos + 1]);
    return true;
  }
  return false;
}

// Rounds the integer column operands inward, in order: 0 or the rounding's answer.
int round_operands(PropCtx &c, const Operand *ops, int n) {
  for (int k = 0; k < n; ++k) {
    if (!ops[k].col) continue;
    const int j = ops[k].j;
    // Reads the bounds afresh from the context, so the narrowed ranges must be stored there before
    // this is called. Without type data a column counts as continuous.
    if (const int rc = gop_round_int_range(c.lower[j], c.upper[j], &c.lower[j], &c.upper[j],
                                           c.type ? c.type[j] : 'C'))
      return rc;
  }
  return 0;
}

// Pushes the auxiliary column operands with their signs.
int push_operands(const PropCtx &, const Operand *ops, const int *signs, int n, int norig, int *top,
                  PropStack *stack) {
  // Callers push before they narrow, so a failed grow returns with the operand ranges still
  // untouched. Operands are pushed whether or not the step later changes them; the walk filters
  // out those not worth following.
  if (!stack) return 0;
  for (int k = 0; k < n; ++k)
    if (ops[k].col && ops[k].j >= norig)
      if (const int rc = ia_stack_push(stack, top, signs[k] * ops[k].j)) return rc;
  return 0;
}

// The driver proper: 0, 3 (empty), 2001, 2067 or a routine's own nonzero status.
int bwd_row(PropCtx &c, int row, int s, int norig, int *top, PropStack *stack) {
  AtomRow a;
  if (!prop_atom_layout(c.rows, row, &a)) return 0;
  const int op = a.op, len = a.e - a.b, b = a.b;
  if (rejected(op)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (a.w < 0 || a.w >= c.n) return 0;
  // The result range is copied by value, while L and U below alias the context, so a write through
  // them changes the box at once.
  const double wl = c.lower[a.w], wu = c.upper[a.w];
  double *L = c.lower, *U = c.upper;
  Unary ustep = nullptr;
  Binary bstep = nullptr;
  bool negSign = false;
  // An operand takes two words, so the accepted lengths are 6 for one operand, 8 for two and 10
  // for three. A known operator with another length falls through to the end and gets no step.
  if (len == 6 && (unary_step(op) || domain_op(op, &ustep) || op == EP_LNPSNX || op == EP_LNCPSN)) {
    Operand o;
    if (!read_operand(c, b, &o) || !o.col) return 0;
    const int sg = s;
    if (int rc = push_operands(c, &o, &sg, 1, norig, top, stack)) return rc;
    const int x = o.j;
    int rc = 0;
    if (Unary f = unary_step(op)) {
      rc = f(wl, wu, &L[x], &U[x]);
    } else if (op == EP_LNPSNX || op == EP_LNCPSN) {
      double tl = 0.0, tu = 0.0;
      // These two operators are compositions, undone from the outside in: the range of the inner
      // distribution function is computed from x, narrowed through the logarithm, and then carried
      // back to x.
      ia_psn(L[x], U[x], &tl, &tu);
      if (op == EP_LNPSNX) {
        rc = ia_bwd_ln(wl, wu, &tl, &tu);
      } else {
        double ul = 0.0, uu = 0.0;
        // The logarithm here acts on one minus the distribution function, so the range is mirrored
        // before the step and mirrored back after it. For example [0.2, 0.9] becomes [0.1, 0.8];
        // if that is cut to [0.1, 0.5], the way back gives [0.5, 0.9].
        ia_sub(1.0, 1.0, tl, tu, &ul, &uu);
        rc = ia_bwd_ln(wl, wu, &ul, &uu);
        if (!rc) ia_sub(1.0, 1.0, ul, uu, &tl, &tu);
      }
      if (!rc) rc = ia_bwd_psn(tl, tu, &L[x], &U[x]);
    } else if (s > 0) {
      // The operand domain [0, inf) may be imposed.
      if (L[x] < 0) {
        // A range entirely below zero leaves no point in the domain, so the box is empty. A range
        // such as [-2, 5] is only cut to [0, 5].
        if (U[x] < 0) return 3;
        L[x] = 0.0;
      }
      if (ustep) rc = ustep(wl, wu, &L[x], &U[x]);
    } else if (L[x] >= 0) {
      if (ustep) rc = ustep(wl, wu, &L[x], &U[x]);
    } else if (U[x] >= 0) {
      // The negative part stays; only the upper end follows the step on [0, upper].
      double cl = 0.0, cu = U[x];
      if (ustep) rc = ustep(wl, wu, &cl, &cu);
      if (!rc) {
        if (cu < L[x]) return 3;
        U[x] = std::min(U[x], cu);
      }
    }
    if (rc) return rc;
    return round_operands(c, &o, 1);
  }
  if (len == 8 && colcol_op(op, &bstep)) {
    Operand o[2];
    if (!read_operand(c, b, &o[0]) || !read_operand(c, b + 2, &o[1]) || !o[0].col || !o[1].col) return 0;
    const int sg[2] = {s, s};
    if (int rc = push_operands(c, o, sg, 2, norig, top, stack)) return rc;
    // Operators without a routine still had their operands pushed and still get them rounded.
    if (bstep)
      if (int rc = bstep(wl, wu, &L[o[0].j], &U[o[0].j], &L[o[1].j], &U[o[1].j])) return rc;
    return round_operands(c, o, 2);
  }
  if (len == 8 && op == EP_POWER) {
    Operand o[2];
    if (!read_operand(c, b, &o[0]) || !read_operand(c, b + 2, &o[1])) return 0;
    const int sg[2] = {s, s};
    int rc = 0;
    if (o[0].col && !o[1].col) {
      if (int prc = push_operands(c, o, sg, 1, norig, top, stack)) return prc;
      const int x = o[0].j;
      const double cexp = o[1].lo;
      double ip = 0.0;
      // A fractional exponent needs a nonnegative base, whatever the sign s: with exponent 0.5 the
      // range [-3, 4] becomes [0, 4]. With exponent 2 the negative part is kept.
      if (std::modf(cexp, &ip) != 0.0 && L[x] < 0) {
        if (U[x] < 0) return 3;
        L[x] = 0.0;
      }
      rc = ia_bwd_pow_const_exponent(wl, wu, &L[x], &U[x], cexp);
      return rc ? rc : round_operands(c, o, 1);
    }
    if (!o[0].col && o[1].col) {
      if (int prc = push_operands(c, &o[1], sg, 1, norig, top, stack)) return prc;
      const int y = o[1].j;
      rc = ia_bwd_pow_const_base(wl, wu, o[0].lo, &L[y], &U[y]);
      return rc ? rc : round_operands(c, &o[1], 1);
    }
    // Two columns, or two numbers, get no step.
    return 0;
  }
  if (len == 8 && numcol_op(op, &bstep, &negSign)) {
    Operand o[2];
    if (!read_operand(c, b, &o[0]) || !read_operand(c, b + 2, &o[1])) return 0;
    const int sg[2] = {negSign ? -1 : s, negSign ? -1 : s};
    if (int rc = push_operands(c, o, sg, 2, norig, top, stack)) return rc;
    // The routine works on copies because a number operand has no bounds to write to. Column
    // ranges are stored only after it succeeds, so a nonzero status leaves the box as it was.
    double xl = o[0].lo, xu = o[0].hi, yl = o[1].lo, yu = o[1].hi;
    if (bstep)
      if (int rc = bstep(wl, wu, &xl, &xu, &yl, &yu)) return rc;
    if (o[0].col) {
      L[o[0].j] = xl;
      U[o[0].j] = xu;
    }
    if (o[1].col) {
      L[o[1].j] = yl;
      U[o[1].j] = yu;
    }
    return round_operands(c, o, 2);
  }
  if (len == 10 && op == EP_IF) {
    Operand o[3];
    for (int k = 0; k < 3; ++k)
      if (!read_operand(c, b + 2 * k, &o[k])) return 0;
    if (!o[0].col) return 0;
    // The condition keeps the row's sign, but both values travel with a negative one: a value that
    // is not selected may lie outside the domain of a logarithm or root below it, so that domain
    // must not be imposed.
    const int sg[3] = {s, -1, -1};
    if (int rc = push_operands(c, o, sg, 3, norig, top, stack)) return rc;
    double cl = o[0].lo, ch = o[0].hi, tl = o[1].lo, th = o[1].hi, el = o[2].lo, eh = o[2].hi;
    const char ctype = c.type ? c.type[o[0].j] : 'C';
    if (int rc = ia_bwd_if(&c.deltatol, wl, wu, ctype, &cl, &ch, &tl, &th, &el, &eh)) return rc;
    const double nl[3] = {cl, tl, el}, nh[3] = {ch, th, eh};
    for (int k = 0; k < 3; ++k) {
      if (!o[k].col) continue;
      L[o[k].j] = nl[k];
      U[o[k].j] = nh[k];
      if (int rc = round_operands(c, &o[k], 1)) return rc;
    }
    return 0;
  }
  if (List f = list_op(op)) {
    const int n = a.count;
    // A list row has five words beyond its operands, for example 11 words for three operands.
    if (n < 1 || len != 2 * n + 5) return 0;
    // The scratch is sized for the model's longest list; a row past it (a model changed
    // after the set-up) gets no step rather than a write past its end.
    if (n > static_cast<int>(c.listLo.size())) return 0;
    std::vector<Operand> o(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      if (!read_operand(c, b + 2 * k, &o[k])) return 0;
      c.listLo[k] = o[k].lo;
      c.listHi[k] = o[k].hi;
    }
    std::vector<int> sg(static_cast<size_t>(n), s);
    if (int rc = push_operands(c, o.data(), sg.data(), n, norig, top, stack)) return rc;
    if (int rc = f(wl, wu, n, c.listLo.data(), c.listHi.data())) return rc;
    for (int k = 0; k < n; ++k) {
      if (o[k].col) {
        L[o[k].j] = c.listLo[k];
        U[o[k].j] = c.listHi[k];
        if (int rc = round_operands(c, &o[k], 1)) return rc;
      } else if (c.listLo[k] > o[k].lo || c.listHi[k] < o[k].lo) {
        return 3;
      }
    }
    return 0;
  }
  return 0;
}

}  // namespace

// Translates the internal status 3 into the flag with status 0. The flag is only ever set here, so
// the caller must clear it first. Without a top index nothing is pushed, even if a stack is given.
int prop_bwd_row(PropCtx &c, int row, int sign, int norig, int *top, PropStack *stack, int *infeasible) {
  int localTop = -1;
  const int rc = bwd_row(c, row, sign < 0 ? -1 : 1, norig, top ? top : &localTop, top ? stack : nullptr);
  if (rc == 3) {
    if (infeasible) *infeasible = 1;
    return 0;
  }
  return rc;
}

int ia_bwd_aux_row(KXmodel M, int signedRow, int norig, int *top, PropStack *stack, int *infeasible) {
  PropCtx c;
  if (const int rc = prop_ctx_init(c, M, nullptr, nullptr, nullptr, nullptr, false, true)) return rc;
  return prop_bwd_row(c, std::abs(signedRow), signedRow < 0 ? -1 : 1, norig, top, stack, infeasible);
}

int prop_from_column(PropCtx &c, PropStack *stack, int norig, int j, int *infeasible) {
  // At least one slot is required because the start column is written to slot 0 directly; anything
  // the stack held before is discarded.
  if (!stack || stack->capacity < 1 || !stack->data) return KXERR_ILLEGAL_NULL_POINTER;
  int top = 0;
  stack->data[0] = j;
  while (top >= 0) {
    const int e = stack->data[top--];
    const int v = std::abs(e), s = e < 0 ? -1 : 1;
    // Columns with an index below the start column are dropped, as are those that no atomic row
    // defines. Starting from column 12, a popped 9 is not followed.
    if (v < j || v >= c.n || c.defrow.empty() || c.defrow[v] < 0) continue;
    // Only a column still wider than the box tolerance is followed. Written as a negated
    // comparison, the test also drops a NaN width.
    if (!(gop_reldiff(2, c.upper[v], c.lower[v], c.flttol) > c.boxtol)) continue;
    const int r = c.defrow[v];
    if (c.rows->panMark && (c.rows->panMark[r] & 0x40)) continue;
    // The columns of row r in index order (the row-wise index keeps column order).
    int lastCol = -1;
    for (int q = c.rowStart[r]; q < c.rowStart[r + 1]; ++q) {
      const int ent = c.rowEntry[q], k = c.rowCol[q];
      if (k == lastCol) continue;  // the rest of an operand column's entries
      const double a = c.coef[ent];
      // A zero coefficient or a nonlinear flag marks an operand entry; other entries are linear
      // terms and take the row narrowing below. The operator's step covers all operands at once
      // but is run again for each further operand column, then from the ranges already narrowed.
      if (a == 0.0 || (!c.nlEntry.empty() && c.nlEntry[ent])) {
        // k is an operand of the row's operator.
        const int rc = prop_bwd_row(c, r, s, norig, &top, stack, infeasible);
        // Only a memory failure stops the walk. Other nonzero statuses are dropped and the next
        // entry is tried.
        if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
        if (rc == 0) {
          // The flag is read as well as written, so it must not be null, and a value left set by
          // the caller would end the walk after the first step.
          if (*infeasible) return 0;
          lastCol = k;
        }
        continue;
      }
      if (std::fabs(a) > c.eps) {
        const int rc = prop_narrow_from_row(c, k, r, a, c.flttol, true);
        if (rc == 3) {
          *infeasible = 1;
          return 0;
        }
      }
      if (*infeasible) return 0;
      // The defining column itself is in its row too; pushing it again would repeat the same row.
      // Other auxiliary columns inherit the sign s.
      if (k >= norig && k != v)
        if (const int rc = ia_stack_push(stack, &top, s * k)) return rc;
    }
  }
  return 0;
}

int ia_prop_from_column(KXmodel M, const int *defrow, PropStack *stack, int norig, int j, int *infeasible) {
  PropCtx c;
  if (const int rc = prop_ctx_init(c, M, nullptr, nullptr, nullptr, nullptr, true, true)) return rc;
  // The caller's map replaces the one built by the set-up and must have an entry for each of the
  // c.n columns.
  if (defrow)
    for (int k = 0; k < c.n; ++k) c.defrow[k] = defrow[k];
  // Stands in for a null flag, since the walk dereferences it; the caller then does not learn that
  // the box is empty.
  int flag = 0;
  const int rc = prop_from_column(c, stack, norig, j, infeasible ? infeasible : &flag);
  return rc;
}
