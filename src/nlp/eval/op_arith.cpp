// The arithmetic operators: +, -, *, /, percent, unary plus and minus, square, and the
// conversions between degrees and radians.  Each case pops its operands, then does
// what the work asks: the symbolic step on the variable and quadratic-term lists, the
// forward derivative or the tape node, the Taylor vector, the value, and the interval.
#include <algorithm>
#include <cmath>
#include <vector>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kDeg = 57.29577951308232;
constexpr double kRad = 0.017453292519943295;

bool has_vars(const EvalCall &c, int i) { return c.vlist()[i] >= 0; }

// Under the quadratic check: may quadratic terms still be combined?
bool quad_alive(const EvalCall &c) { return c.quadCheck && !(c.nl && !c.quad); }

// Releases the quadratic terms of levels from down to 0 and clears the flag.
void drop_quadratic(EvalCall &c, int from) {
  // Terms of lower levels go as well, not just the operands': one term beyond degree two settles
  // the whole function, and with c.nl set and c.quad cleared quad_alive answers false to the
  // operators that follow.
  if (c.quadCheck && c.quad)
    ev_free_stack_lists(&c.il->evLevelLink, from, &c.il->nFreeHead, &c.il->evNodeNext,
                        &c.il->evNodeAux);
  c.quad = 0;
}

// Scales the coefficients of a list's linear nodes (all nodes when all is set).
void scale_list(EvalCall &c, int head, double f, bool all, bool divide) {
  InstructionList *il = c.il;
  for (int k = head; k >= 0; k = il->evNodeNext.pData[k]) {
    if (!all && il->evNodeAux.pData[k]) continue;
    double &a = il->evNodeCoef.pData[k];
    a = divide ? a / f : a * f;
  }
}

// The sign rule of a near-zero divisor: -1 when a and b differ in sign (b = 0 counts
// as positive), else +1.
double huge_sign(double a, double b) { return (a < 0 && b >= 0) || (a > 0 && b < 0) ? -1.0 : 1.0; }

}  // namespace

// Fault counts add up from operand to result, so a fault deep in an expression reaches the final
// level, where execute turns it into EV_DOMAIN_FAULT.
void ev_combine(EvalCall &c, int i, int j, int code) {
  if (c.work == EV_WORK_NONE) return;
  c.fault()[i] += c.fault()[j];
  c.kind()[i] = inl_string_operands_ok(c.kind()[i], c.kind()[j], code);
}

// Folds levels base .. last into base as one nonlinear term; moving c.top is left to the caller.
// For x / y the lists {x} and {y} become one list with both nodes marked. A level's value is the
// constant beside its terms, and a nonlinear result carries none, so it ends as 0.
int ev_nonlinear_merge(EvalCall &c, int base, int last, int code) {
  InstructionList *il = c.il;
  drop_quadratic(c, last);
  c.nl = 1;
  // Tells the merges below to mark the nodes, so it must be set before the first of them.
  c.opflag = 1;
  ev_note_opcode(c.m, code);
  int *vl = c.vlist();
  if (base == last && vl[base] >= 0) {
    // A single operand is marked through a merge with the empty list.
    int none = -1, merged = -1;
    if (ev_merge_var_lists(&c.opflag, &vl[base], &none, &merged, il)) return KXERR_INTERNAL_ERROR;
    vl[base] = merged;
  }
  for (int j = base + 1; j <= last; ++j) {
    int merged = -1;
    if (ev_merge_var_lists(&c.opflag, &vl[base], &vl[j], &merged, il)) return KXERR_INTERNAL_ERROR;
    vl[base] = merged;
    // The merged list now owns these nodes; a head left here would let two levels use and free
    // them.
    vl[j] = -1;
    ev_combine(c, base, j, code);
  }
  c.val()[base] = 0.0;
  return 0;
}

int ev_op_plus_minus(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top, j = i + 1;
  const bool minus = code == EP_MINUS;
  // Minus becomes the sum with the negated right operand: 5 - 3 is 5 + (-3). The value additions
  // below therefore serve both codes, while the interval bounds are not negated and need ia_sub.
  if (c.work != EV_WORK_NONE && minus) c.val()[j] = -c.val()[j];
  if (c.symbolic()) {
    InstructionList *il = c.il;
    const bool vars = has_vars(c, i) || has_vars(c, j);
    if (minus && vars) scale_list(c, c.vlist()[j], -1.0, true, false);
    // Goes before the merge of the variable lists, because it needs the list of each operand and
    // level j has none afterwards.
    if (quad_alive(c) && (c.link()[i] >= 0 || c.link()[j] >= 0)) {
      if (minus) ev_scale_quadratic_terms(-1.0, c.link()[j], il);
      if (int rc = ev_add_quadratic_terms(c.work, c.nl, c.quad, &c.link()[i], &c.link()[j],
                                          c.vlist()[i], c.vlist()[j], c.val()[i], c.val()[j], il))
        return rc;
    }
    if (vars) {
      int merged = -1;
      if (ev_merge_var_lists(&c.opflag, &c.vlist()[i], &c.vlist()[j], &merged, il))
        return KXERR_INTERNAL_ERROR;
      c.vlist()[i] = merged;
      c.vlist()[j] = -1;
    }
    c.val()[i] += c.val()[j];
    ev_combine(c, i, j, code);
    return 0;
  }
  if (c.point()) {
    if (c.forward()) c.der()[i] = minus ? c.der()[i] - c.der()[j] : c.der()[i] + c.der()[j];
    if (c.reverse())
      if (int rc = der_tape_push(c.m, 2, i, &c.tape, 1.0, minus ? -1.0 : 1.0)) return rc;
    if (c.taylor())
      if (int rc = der_taylor_two_arg(c.m, i, j, code, c.order)) return rc;
    c.val()[i] += c.val()[j];
    ev_combine(c, i, j, code);
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    if (minus)
      ia_sub(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
    else
      ia_add(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
  }
  return 0;
}

int ev_op_multiply_case(EvalCall &c, int) {
  if (c.top < 1) return kBad;
  const int i = --c.top;
  return ev_op_multiply(c, i, i + 1);
}

// Leaves the product in level L and does not touch c.top, so a caller may multiply levels that are
// not on top of the stack; popping is the caller's part.
int ev_op_multiply(EvalCall &c, int L, int M) {
  if (c.set > 1) return KXERR_ERROR_IN_INPUT;
  InstructionList *il = c.il;
  if (c.symbolic()) {
    const double a = c.val()[L], b = c.val()[M];
    const bool va = has_vars(c, L), vb = has_vars(c, M);
    if ((a == 0.0 && !va) || (b == 0.0 && !vb)) {
      // A product with an exact zero is the constant 0.
      if (c.quadCheck) {
        ev_free_quadratic_list(&c.link()[L], il);
        ev_free_quadratic_list(&c.link()[M], il);
        bool below = false;
        // c.quad and c.nl speak for the whole function, so they are reset only if no level under L
        // still holds quadratic terms.
        for (int k = 0; k < L; ++k) below = below || c.link()[k] >= 0;
        if (c.quad && !below) c.quad = c.nl = 0;
      }
      ev_free_node_list(c.vlist()[L], &il->nFreeHead, il->evNodeNext.pData);
      ev_free_node_list(c.vlist()[M], &il->nFreeHead, il->evNodeNext.pData);
      c.vlist()[L] = c.vlist()[M] = -1;
      c.opflag = 0;
      c.val()[L] = 0.0;
      c.fault()[L] = 0;
      c.kind()[L] = 0;
      return 0;
    }
    if (quad_alive(c)) {
      int *q = c.link();
      if (va && vb && q[L] < 0 && q[M] < 0) {
        ev_note_opcode(c.m, EP_MULTIPLY);
        int head = -1;
        // The values a and b go along as the constants of both forms, so that (x + 1) * (y + 2)
        // also yields 2x, y and 2.
        if (int rc = ev_quad_product(c.vlist()[L], c.vlist()[M], a, b, &head, il)) return rc;
        c.link()[L] = head;
        c.quad = 1;
      } else if (!va && q[M] >= 0 && c.quad) {
        ev_scale_quadratic_terms(a, q[M], il);
        // The list moves to L and M lets go of it, since a list must have one owner.
        q[L] = q[M];
        q[M] = -1;
      } else if (!vb && q[L] >= 0 && c.quad) {
        ev_scale_quadratic_terms(b, q[L], il);
      } else if ((va || vb) && !((!va && q[M] < 0) || (!vb && q[L] < 0))) {
        // Quadratic terms times another factor with variables, as in (x * x) * y, exceed degree
        // two.
        return ev_nonlinear_pair(c, L, M, EP_MULTIPLY);
      }
    }
    if (va && vb) {
      // Quadratic terms that the product formed stay; the variables are nonlinear.
      const int quad = c.quad;
      // With the flag down, a release guarded by it, such as drop_quadratic, leaves the new terms
      // alone.
      c.quad = 0;
      const int rc = ev_nonlinear_pair(c, L, M, EP_MULTIPLY);
      c.quad = quad;
      return rc;
    }
    // At most one operand has variables: its linear terms scale by the other's value.
    if (va) scale_list(c, c.vlist()[L], b, false, false);
    if (vb) {
      scale_list(c, c.vlist()[M], a, false, false);
      c.vlist()[L] = c.vlist()[M];
      c.vlist()[M] = -1;
    }
  } else if (c.point()) {
    const double a = c.val()[L], b = c.val()[M];
    if (c.forward()) c.der()[L] = a * c.der()[M] + c.der()[L] * b;
    if (c.reverse()) {
      // The node of the pair (L, M), which need not be neighbours.
      InstructionList *l = il;
      // Writes three tape words: the partial by L, which is b, with L's reference; the partial by
      // M, which is a, with M's; then a closing word with the operand count 2. In reverse work
      // evLevelLink and evVarListHead hold such references instead of list heads.
      int *ref = l->evLevelLink.pData;
      if (der_set_double(&l->evDerivStack, ++c.tape, b) ||
          der_set_int(&l->evVarListHead, c.tape, ref[L]) ||
          der_set_double(&l->evDerivStack, ++c.tape, a) ||
          der_set_int(&l->evVarListHead, c.tape, ref[M]) ||
          der_set_double(&l->evDerivStack, ++c.tape, 0.0) ||
          der_set_int(&l->evVarListHead, c.tape, 2))
        return KXERR_NOT_ENOUGH_MEMORY;
      // Comes after both references were stored, because from here on L stands for the new tape
      // node and its former reference is gone.
      ref[L] = EV_REF_NODE;
    }
    if (c.taylor())
      if (int rc = der_taylor_two_arg(c.m, L, M, EP_MULTIPLY, c.order)) return rc;
  }
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[L], b = c.val()[M];
    // In symbolic work this is the constant beside the scaled terms: (2x + 3) * 4 has 8x in the
    // list and 12 here.
    c.val()[L] = a * b;
    if (a == 0.0 || b == 0.0) {
      c.fault()[L] = 0;
      c.kind()[L] = 0;
    } else {
      ev_combine(c, L, M, EP_MULTIPLY);
    }
  }
  if (c.interval && !c.symbolic()) {
    double *lo = c.lower(), *up = c.upper();
    ia_mul(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]);
  }
  return 0;
}

int ev_op_divide(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top, j = i + 1;
  InstructionList *il = c.il;
  const double H = EV_HUGE, Z = EV_ZERO;
  if (c.symbolic()) {
    const double a = c.val()[i], b = c.val()[j];
    if (has_vars(c, j)) {
      return ev_nonlinear_merge(c, i, j, code);
    }
    const bool small = std::fabs(b) < Z;
    if (c.quadCheck && c.link()[i] >= 0 && c.quad) {
      // Returned as an error rather than a counted fault, so run stops at once and no value is
      // delivered.
      if (small) return EV_DOMAIN_FAULT;
      ev_scale_quadratic_terms(1.0 / b, c.link()[i], il);
    }
    if (small) c.fault()[i] += 1;
    if (!has_vars(c, i)) {
      // An exact zero over a constant is 0 without a fault, even when the divisor is 0 as well.
      if (a == 0.0) {
        c.val()[i] = 0.0;
        c.fault()[i] = 0;
        c.kind()[i] = 0;
        return 0;
      }
      // A constant quotient: as in value work below.
    } else {
      for (int k = c.vlist()[i]; k >= 0; k = il->evNodeNext.pData[k]) {
        if (il->evNodeAux.pData[k]) continue;
        double &coef = il->evNodeCoef.pData[k];
        coef = small ? huge_sign(coef, b) * H : coef / b;
      }
      // For example, (6x + 4) / 2 leaves 3x in the list and 2 as the constant. With a near-zero
      // divisor each linear coefficient and the constant become H with the sign from huge_sign.
      c.val()[i] = small ? huge_sign(a, b) * H : a / b;
      return 0;
    }
  }
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[i], b = c.val()[j];
    if (std::fabs(b) >= Z) {
      // Dividing twice by b avoids b * b, which overflows for b = 1e200 and would turn the second
      // partial into 0.
      const double p1 = 1.0 / b, p2 = (0.0 - a) / b / b;
      if (c.forward()) c.der()[i] = p1 * c.der()[i] + p2 * c.der()[j];
      if (c.reverse())
        if (int rc = der_tape_push(c.m, 2, i, &c.tape, p1, p2)) return rc;
      if (c.taylor())
        if (int rc = der_taylor_two_arg(c.m, i, j, code, c.order)) return rc;
      c.val()[i] = a / b;
      ev_combine(c, i, j, code);
    } else {
      const double sb = b < 0 ? -1.0 : 1.0;
      // Near a zero divisor H stands in for 1 / b. For a = -3 and b = 0 the value is -H and the
      // forward slope H * da + 3 * H * db. With a below Z in size too, the value is H and the
      // forward slope 0.
      const bool bigA = std::fabs(a) >= Z;
      if (c.forward()) c.der()[i] = bigA ? sb * H * c.der()[i] - a * H * c.der()[j] : 0.0;
      if (c.reverse())
        if (int rc = der_tape_push(c.m, 2, i, &c.tape, bigA ? sb * H : 0.0, -a * H)) return rc;
      if (c.taylor()) der_taylor_zero(c.m, i);
      c.val()[i] = bigA ? huge_sign(a, b) * H : H;
    }
  }
  if (c.interval && !c.symbolic()) {
    double *lo = c.lower(), *up = c.upper();
    ia_div(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
  }
  return 0;
}

int ev_op_negate(EvalCall &c, int) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  if (c.work != EV_WORK_NONE) c.val()[i] = -c.val()[i];
  if (c.symbolic()) {
    if (quad_alive(c)) ev_scale_quadratic_terms(-1.0, c.link()[i], c.il);
    scale_list(c, c.vlist()[i], -1.0, false, false);
    return 0;
  }
  if (c.forward()) c.der()[i] = -c.der()[i];
  if (c.reverse())
    if (int rc = der_tape_push(c.m, 1, i, &c.tape, -1.0, 0.0)) return rc;
  if (c.taylor()) {
    double *t = c.tv(i);
    t[1] = -t[1];
    if (t[0] > 0)
      if (int rc = der_taylor_const_right(c.m, i, -1.0, EP_MULTIPLY, c.order)) return rc;
  }
  if (c.interval) ia_neg(c.lower()[i], c.upper()[i], &c.lower()[i], &c.upper()[i]);
  return 0;
}

int ev_op_posate(EvalCall &c, int) { return c.top < 0 ? kBad : 0; }

int ev_op_scale(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  // The value divides by K; derivatives multiply by f = 1 / K.
  const double K = code == EP_PERCENT ? 100.0 : (code == EP_RADIANS ? kDeg : kRad);
  const double f = code == EP_PERCENT ? 0.01 : (code == EP_RADIANS ? kRad : kDeg);
  // Must run before the Taylor step, which copies this value. For instance 50 percent is 50 / 100
  // = 0.5, and 180 degrees in radians is 180 / 57.29578 = 3.14159.
  if (c.work != EV_WORK_NONE) c.val()[i] = c.val()[i] / K;
  if (c.symbolic()) {
    if (quad_alive(c)) ev_scale_quadratic_terms(f, c.link()[i], c.il);
    scale_list(c, c.vlist()[i], K, true, true);
    return 0;
  }
  if (c.forward()) c.der()[i] *= f;
  if (c.reverse())
    if (int rc = der_tape_push(c.m, 1, i, &c.tape, f, 0.0)) return rc;
  if (c.taylor()) {
    double *t = c.tv(i);
    for (int k = 1; k < c.L; ++k) t[k] *= f;
    // Overwrites the product the loop left in slot 1, so the vector agrees to the last bit with
    // the divided value.
    t[1] = c.val()[i];
  }
  if (c.interval) {
    // K is positive in all three cases, so the bounds keep their order.
    c.lower()[i] /= K;
    c.upper()[i] /= K;
  }
  return 0;
}

int ev_op_sqr(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  InstructionList *il = c.il;
  if (c.symbolic()) {
    if (!has_vars(c, i)) {
      c.val()[i] = c.val()[i] * c.val()[i];
      return 0;
    }
    // Decided before the marking below, which can set c.nl; taken afterwards, the first square of
    // a function could fail this test. Terms already in the level mean the square of a quadratic,
    // which is not quadratic.
    const bool quadratic = c.quadCheck && (!c.nl || c.quad) && c.link()[i] < 0;
    ev_mark_list_nonlinear(c.work, &c.nl, c.vlist()[i], il->evNodeAux.pData,
                           il->evNodeNext.pData);
    if (quadratic) {
      int head = -1;
      // Read before the level's value is zeroed: (x + 3) squared needs the 3 for its terms 6x and
      // 9.
      const double v = c.val()[i];
      if (int rc = ev_quad_product(c.vlist()[i], c.vlist()[i], v, v, &head, il)) return rc;
      c.link()[i] = head;
      c.quad = 1;
    } else if (c.quadCheck) {
      drop_quadratic(c, c.top);
    }
    ev_note_opcode(c.m, code);
    c.val()[i] = 0.0;
    return 0;
  }
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[i];
    if (c.forward()) c.der()[i] = 2.0 * a * c.der()[i];
    if (c.reverse())
      if (int rc = der_tape_push(c.m, 1, i, &c.tape, 2.0 * a, 0.0)) return rc;
    if (c.taylor())
      if (int rc = der_taylor_unary(c.m, i, code, c.order)) return rc;
    c.val()[i] = a * a;
  }
  if (c.interval) ia_sqr(c.lower()[i], c.upper()[i], &c.lower()[i], &c.upper()[i]);
  return 0;
}

// Expands the product of two linear forms into rows: a row variable v and a list of partners u >=
// v with their coefficients, constants counting as variable -1. For (2 x1 + 3) * (x0 + 5) row 0
// gets {x1: 2} and row -1 gets {x1: 10, x0: 3, -1: 15}, that is 2 x1 x0 + 10 x1 + 3 x0 + 15. Both
// lists must run in decreasing variable order.
int ev_quad_product(int head1, int head2, double c1, double c2, int *out, InstructionList *il) {
  *out = -1;
  // Past this test neither form is empty, so front() below is valid.
  if (head1 < 0 || head2 < 0) return 0;
  struct Term {
    int v;
    double c;
  };
  // Both linear forms with their constants as the variable -1, decreasing variables.
  auto copy = [&](int head, double constant) {
    std::vector<Term> t;
    for (int k = head; k >= 0; k = il->evNodeNext.pData[k])
      t.push_back({il->evNodeVar.pData[k], il->evNodeCoef.pData[k]});
    if (constant != 0.0) t.push_back({-1, constant});
    return t;
  };
  // These are working copies: the input lists are read but not consumed, so ev_op_sqr can pass the
  // same list twice.
  const std::vector<Term> A = copy(head1, c1), B = copy(head2, c2);
  auto coef_of = [](const std::vector<Term> &t, int v, double *c) {
    for (const Term &x : t)
      if (x.v == v) {
        *c = x.c;
        return true;
      }
    return false;
  };
  // Builds a partner list of the terms u >= v (strict: u > v) of t, each times f.
  auto partners = [&](const std::vector<Term> &t, int v, bool strict, double f, int *head) {
    *head = -1;
    int tail = -1;
    for (const Term &x : t) {
      if (x.v < v || (strict && x.v == v)) break;
      if (ev_push_node(il, x.v, f * x.c, 0, head, &tail)) return KXERR_NOT_ENOUGH_MEMORY;
    }
    return 0;
  };
  // Every variable of A or B from the smaller of the two first ones down: the rows
  // above it would hold no partner.
  std::vector<int> rows;
  {
    size_t p = 0, q = 0;
    const int start = std::min(A.front().v, B.front().v);
    while (p < A.size() || q < B.size()) {
      // -2 lies below the constant's -1, so a used-up form cannot win the maximum.
      const int va = p < A.size() ? A[p].v : -2, vb = q < B.size() ? B[q].v : -2;
      const int v = std::max(va, vb);
      if (va == v) ++p;
      if (vb == v) ++q;
      if (v <= start) rows.push_back(v);
    }
  }
  int head = -1, tail = -1;
  for (const int v : rows) {
    double av = 0.0, bv = 0.0;
    const bool inA = coef_of(A, v, &av), inB = coef_of(B, v, &bv);
    int fromB = -1, fromA = -1, merged = -1, zero = 0;
    // One side takes u = v and the other does not, so the diagonal term av * bv is entered once.
    // For (x0 + 3) squared row -1 merges {x0: 3, -1: 9} with {x0: 3} into {x0: 6, -1: 9}.
    int rc = inA ? partners(B, v, false, av, &fromB) : 0;
    if (!rc && inB) rc = partners(A, v, true, bv, &fromA);
    if (!rc && ev_merge_var_lists(&zero, &fromB, &fromA, &merged, il)) rc = KXERR_INTERNAL_ERROR;
    if (rc) {
      // A failed step may have left partly built lists; they and the finished rows return to the
      // pool.
      ev_free_node_list(fromB, &il->nFreeHead, il->evNodeNext.pData);
      ev_free_node_list(fromA, &il->nFreeHead, il->evNodeNext.pData);
      ev_free_quadratic_list(&head, il);
      return rc;
    }
    if (merged < 0) continue;
    // In a row node the aux field holds the head of its partner list instead of a nonlinear mark.
    if (ev_push_node(il, v, 1.0, merged, &head, &tail)) {
      ev_free_node_list(merged, &il->nFreeHead, il->evNodeNext.pData);
      ev_free_quadratic_list(&head, il);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  *out = head;
  return 0;
}
