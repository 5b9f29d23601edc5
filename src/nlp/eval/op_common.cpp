// Steps that the operator cases share: the operand constants, the symbolic step of a
// nonlinear operator on two levels or on the top levels, the domain fault of a
// two-operand operator, the derivative steps and tape nodes of any number
// of operands, and the list and vector moves of Taylor work.
#include <algorithm>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

// Merges operand levels for the operator cases in each kind of work a call can ask for. Symbolic
// steps join the operands' variable lists into the lowest level, derivative steps scale the
// forward slope or append tape nodes, and Taylor steps move or clear coefficient rows. A list head
// of -1 in vlist() means that the level has no variables, and a head that has been merged or moved
// away is set to -1 so that one level owns the nodes. The list nodes come from a pool in
// InstructionList whose free chain starts at nFreeHead. Steps that can fail return a status, with
// 0 for success.
const double *ev_constants(const EvalCall &c) { return c.il->padConstants; }
double ev_huge(const EvalCall &c) { return c.il->padConstants ? c.il->padConstants[2] : 1e30; }
double ev_slope(const EvalCall &c) { return c.il->padConstants ? c.il->padConstants[3] : 1e15; }
double ev_zero(const EvalCall &c) { return c.il->padConstants ? c.il->padConstants[4] : 5e-15; }

bool ev_has_vars(const EvalCall &c, int level) { return c.vlist()[level] >= 0; }

// Lists are freed only while both flags are set; clearing quad afterwards makes a repeated call
// free nothing.
void ev_drop_quadratic(EvalCall &c, int from) {
  if (c.quadCheck && c.quad)
    ev_free_stack_lists(&c.il->evLevelLink, from, &c.il->nFreeHead, &c.il->evNodeNext,
                        &c.il->evNodeAux);
  c.quad = 0;
}

int ev_nonlinear_pair(EvalCall &c, int L, int M, int code) {
  InstructionList *il = c.il;
  ev_drop_quadratic(c, std::max(L, M));
  c.nl = 1;
  c.opflag = 1;
  ev_note_opcode(c.m, code);
  int *vl = c.vlist();
  int merged = -1;
  if (ev_merge_var_lists(&c.opflag, &vl[L], &vl[M], &merged, il)) return KXERR_INTERNAL_ERROR;
  vl[L] = merged;
  vl[M] = -1;
  ev_combine(c, L, M, code);
  c.val()[L] = 0.0;
  return 0;
}

bool ev_any_vars(const EvalCall &c, int f, int last) {
  for (int j = f; j <= last; ++j)
    if (ev_has_vars(c, j)) return true;
  return false;
}

// The merge lowers top by n - 1, so f has to be the lowest operand level: with top 5 and n 3 it is
// 3.
int ev_nonlinear_top(EvalCall &c, int code, int n, int f) {
  ev_drop_quadratic(c, c.top);
  c.nl = 1;
  c.opflag = 1;
  ev_note_opcode(c.m, code);
  if (int rc = ev_merge_top_lists(c, n)) return rc;
  c.top = f;
  c.val()[f] = 0.0;
  return 0;
}

// Value and both partials become the huge constant, and the status stays 0. The forward slope is
// assigned, not scaled, so the operands' own slopes drop out.
int ev_binary_fault(EvalCall &c, int i, int j) {
  const double H = ev_huge(c);
  if (c.forward()) c.der()[i] = H;
  if (c.reverse())
    if (int rc = der_tape_push(c.m, 2, i, &c.tape, H, H)) return rc;
  if (c.taylor()) ev_taylor_constant(c, i, j, 0.0);
  c.val()[i] = H;
  return 0;
}

int ev_deriv_unary(EvalCall &c, int i, double f) {
  if (c.forward()) c.der()[i] = f * c.der()[i];
  if (c.reverse()) return der_tape_push(c.m, 1, i, &c.tape, f, 0.0);
  return 0;
}

// The operands must sit in adjacent levels i and i + 1; ev_tape_node takes levels that lie apart.
int ev_deriv_binary(EvalCall &c, int i, double p1, double p2) {
  if (c.forward()) c.der()[i] = p1 * c.der()[i] + p2 * c.der()[i + 1];
  if (c.reverse()) return der_tape_push(c.m, 2, i, &c.tape, p1, p2);
  return 0;
}

// A node is n entries of partial and operand link, then a closing entry holding 0.0 and n. With
// tape at 10 and n = 2, entries 11 and 12 are operands and 13 closes.
int ev_tape_node(EvalCall &c, int n, const int *levels, const double *partials, int result) {
  InstructionList *il = c.il;
  for (int k = 0; k < n; ++k) {
    ++c.tape;
    if (der_set_double(&il->evDerivStack, c.tape, partials[k]) ||
        der_set_int(&il->evVarListHead, c.tape, il->evLevelLink.pData[levels[k]]))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  ++c.tape;
  if (der_set_double(&il->evDerivStack, c.tape, 0.0) || der_set_int(&il->evVarListHead, c.tape, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  // Linked last, because result may be one of the operand levels, whose old link the loop has to
  // read first.
  il->evLevelLink.pData[result] = EV_REF_NODE;
  return 0;
}

void ev_release_list(EvalCall &c, int level) {
  if (!c.symbolic() && !c.taylor()) return;
  InstructionList *il = c.il;
  ev_free_node_list(c.vlist()[level], &il->nFreeHead, il->evNodeNext.pData);
  c.vlist()[level] = -1;
}

int ev_taylor_constant(EvalCall &c, int i, int last, double v) {
  for (int k = i; k <= last; ++k) ev_release_list(c, k);
  der_taylor_zero(c.m, i);
  c.tv(i)[1] = v;
  return 0;
}

int ev_taylor_move(EvalCall &c, int from, int to) {
  // Without this exit the level would release the very list it is meant to keep.
  if (from == to) return 0;
  if (der_grow_taylor_work(c.ws, std::max(from, to) + 1, c.ws->evTaylorWork.nCols))
    return KXERR_NOT_ENOUGH_MEMORY;
  // Row pointers are taken only after the growth, which may move the storage.
  const double *src = c.tv(from);
  std::copy(src, src + c.L, c.tv(to));
  ev_release_list(c, to);
  c.vlist()[to] = c.vlist()[from];
  c.vlist()[from] = -1;
  return 0;
}

int ev_copy_var_list(InstructionList *il, int head, int *copy) {
  *copy = -1;
  int tail = -1;
  for (int k = head; k >= 0; k = il->evNodeNext.pData[k]) {
    // The pool may grow inside ev_push_node: every array is read through il again.
    if (ev_push_node(il, il->evNodeVar.pData[k], il->evNodeCoef.pData[k], il->evNodeAux.pData[k],
                     copy, &tail)) {
      // A partial copy goes back to the pool, so the caller gets a whole list or -1.
      ev_free_node_list(*copy, &il->nFreeHead, il->evNodeNext.pData);
      *copy = -1;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  return 0;
}

int ev_merge_top_lists(EvalCall &c, int n) {
  InstructionList *il = c.il;
  int *vl = c.vlist();
  if (n <= 1) {
    // One operand: its list is marked in place (no extra level is formed).
    ev_mark_list_nonlinear(c.work, &c.nl, vl[c.top], il->evNodeAux.pData, il->evNodeNext.pData);
    return 0;
  }
  // Folds downward pair by pair: with top 7 and n 3, level 7 goes into 6, then 6 into 5. The top
  // drops even when both lists are empty.
  for (int k = 1; k < n; ++k) {
    const int T = c.top;
    if (vl[T - 1] >= 0 || vl[T] >= 0) {
      int merged = -1;
      if (ev_merge_var_lists(&c.opflag, &vl[T - 1], &vl[T], &merged, il)) return KXERR_INTERNAL_ERROR;
      vl[T - 1] = merged;
      vl[T] = -1;
    }
    c.top = T - 1;
  }
  return 0;
}

int ev_count_word(const EvalCall &c, long long *n) {
  // The count sits in the word after the operator, which must lie before end; pos itself is not
  // advanced.
  if (c.pos + 1 >= c.end) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  *n = c.code[c.pos + 1];
  return 0;
}
