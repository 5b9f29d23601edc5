// The evaluator's work storage: the per-level stacks and their growth, the node pool
// with its free list, the sorted variable lists of the symbolic pass and their merges,
// the quadratic-term lists kept under the quadratic check, the model's set of operator
// codes used, and the workspace record that holds the derivative storage.
//
// Lists are sorted by decreasing variable (the variable -1, the factor 1, last), so
// that every merge is one pass over both operands and reuses their nodes.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/evaluator.h"
#include "runtime/mem.h"

namespace {

// Makes room for at least n entries, doubling the capacity so that repeated one-step growth stays
// cheap: capacity 100 and n = 103 gives 200. An array with no storage yet is allocated even for n
// = 0, with one entry. The arithmetic is in long long, so that doubling cannot overflow before the
// limit test.
template <typename T>
int grow(WorkArray<T> *w, long long n) {
  if (n <= w->nCap && w->pData) return 0;
  long long cap = std::max<long long>(2LL * w->nCap, n);
  if (cap < 1) cap = 1;
  if (cap > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  return inl_grow_work(w, static_cast<int>(cap));
}

// Returns one node to the head of the free list.
inline void release(InstructionList *il, int node) {
  il->evNodeNext.pData[node] = il->nFreeHead;
  il->nFreeHead = node;
}

}  // namespace

int ev_grow_ints(WorkArray<int> *w, long long n) { return grow(w, n); }
int ev_grow_doubles(WorkArray<double> *w, long long n) { return grow(w, n); }

// Creates the workspace on first use and hangs it on the instruction list, which then owns it. The
// record is zeroed raw memory, so its arrays start with null pointers and capacity 0.
EvalWorkspace *ev_workspace(InstructionList *il) {
  if (!il) return nullptr;
  if (il->pEvalWork) return il->pEvalWork;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(EvalWorkspace), MEM_HERE) != 0) return nullptr;
  EvalWorkspace *ws = reinterpret_cast<EvalWorkspace *>(raw);
  // Zero would be wrong here: 0 is the objective's pattern key, and the first Taylor call on the
  // objective would take the empty pattern for its own.
  ws->nPatternOwner = -2;
  il->pEvalWork = ws;
  return ws;
}

void ev_free_workspace(EvalWorkspace **pWork) {
  if (!pWork || !*pWork) return;
  EvalWorkspace *ws = *pWork;
  // The vectors go before the table that holds their pointers.
  if (ws->evTaylorWork.ppRows) {
    for (int r = 0; r < ws->evTaylorWork.nRows; ++r) mem_free(&ws->evTaylorWork.ppRows[r]);
    mem_free(&ws->evTaylorWork.ppRows);
  }
  mem_free(&ws->evTaylorOut.padData);
  if (ws->derQuadCache.ppSlots) {
    for (int s = 0; s < ws->derQuadCache.nSlots; ++s) mem_free(&ws->derQuadCache.ppSlots[s]);
    mem_free(&ws->derQuadCache.ppSlots);
  }
  inl_free_work(&ws->evPatternMap);
  inl_free_work(&ws->evPatternVars);
  inl_free_work(&ws->derNlVarStart);
  inl_free_work(&ws->derNlVars);
  inl_free_work(&ws->derLinHead);
  inl_free_work(&ws->derLinNext);
  inl_free_work(&ws->derLinCol);
  inl_free_work(&ws->evGradWork);
  inl_free_work(&ws->evObjClass);
  inl_free_work(&ws->evRowClass);
  mem_free(pWork);
}

int ev_size_work_lists(const NlpVarData *vars, WorkArray<double> *coef, WorkArray<int> *aux,
                       WorkArray<int> *var, WorkArray<int> *next) {
  const int n = std::max(vars ? vars->nCount : 0, 1000);
  if (inl_grow_work(coef, n) || inl_grow_work(aux, n) || inl_grow_work(var, n) ||
      inl_grow_work(next, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  // Chains the whole pool as free: 0 leads to 1, and so on to the last node, which holds -1.
  // Whatever the nodes held is forgotten, and the caller's free head has to start at node 0.
  for (int i = 0; i < next->nCap; ++i) next->pData[i] = i + 1 < next->nCap ? i + 1 : -1;
  return 0;
}

// Doubles the pool and puts the new nodes in front of the free list. Growing 1000 nodes to 2000
// makes 1000 the free head and lets 1999 lead to the former head. The arrays may move, so pointers
// into them must be fetched again afterwards.
int ev_grow_node_pool(InstructionList *il) {
  const int old = il->evNodeNext.nCap;
  const long long cap = 2LL * std::max(old, 1);
  if (cap > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  const int n = static_cast<int>(cap);
  // evNodeNext grows last, and its capacity is the one read as the old size; a failure in an
  // earlier array therefore leaves the pool's size and free list as they were.
  if (inl_grow_work(&il->evNodeCoef, n) || inl_grow_work(&il->evNodeAux, n) ||
      inl_grow_work(&il->evNodeVar, n) || inl_grow_work(&il->evNodeNext, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  // The new nodes in order, the last one leading to what was free before.
  for (int i = old; i < n; ++i) il->evNodeNext.pData[i] = i + 1 < n ? i + 1 : il->nFreeHead;
  il->nFreeHead = old;
  return 0;
}

// Takes the head of the free list, growing the pool when it is empty. The node comes back unlinked
// (next = -1) and belongs to the caller, who must link it or free it.
int ev_take_node(InstructionList *il, int v, double c, int a, int *node) {
  if (il->nFreeHead < 0 && ev_grow_node_pool(il)) return KXERR_NOT_ENOUGH_MEMORY;
  const int k = il->nFreeHead;
  il->nFreeHead = il->evNodeNext.pData[k];
  il->evNodeVar.pData[k] = v;
  il->evNodeCoef.pData[k] = c;
  il->evNodeAux.pData[k] = a;
  il->evNodeNext.pData[k] = -1;
  *node = k;
  return 0;
}

// Links k behind the tail, or makes it the head of an empty list (tail -1). The next field of k is
// left alone, so it must be -1 already unless k brings the rest of a finished list.
void ev_append_node(InstructionList *il, int k, int *head, int *tail) {
  if (*tail < 0)
    *head = k;
  else
    il->evNodeNext.pData[*tail] = k;
  *tail = k;
}

int ev_push_node(InstructionList *il, int v, double c, int a, int *head, int *tail) {
  int node = -1;
  if (ev_take_node(il, v, c, a, &node)) return KXERR_NOT_ENOUGH_MEMORY;
  ev_append_node(il, node, head, tail);
  return 0;
}

// Called before an operator writes above the top: indices up to top + 2 become valid, so top = 5
// needs a capacity of 8. Only the stacks that the call's kind of work uses are grown. Pointers
// obtained earlier from val(), der() and the like may be stale afterwards.
int ev_reserve_level(EvalCall &c) {
  InstructionList *il = c.il;
  const long long need = static_cast<long long>(c.top) + 3;  // capacity above top + 2
  auto fit = [&](auto *w) { return w->nCap > c.top + 2 && w->pData ? 0 : grow(w, need); };
  int rc = fit(&il->evValueStack);
  rc = rc ? rc : fit(&il->evLowerStack);
  rc = rc ? rc : fit(&il->evUpperStack);
  if (!rc && c.work != EV_WORK_NONE) {
    rc = fit(&il->evFaultCount);
    rc = rc ? rc : fit(&il->evOperandKind);
  }
  if (!rc && c.work == EV_WORK_DERIVATIVE) rc = fit(&il->evDerivStack);
  if (!rc && (c.symbolic() || c.taylor())) rc = fit(&il->evVarListHead);
  if (!rc && (c.symbolic() || c.reverse())) rc = fit(&il->evLevelLink);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// The codes form a set: a code already present is not added again. Without a list nothing is
// recorded.
void ev_note_opcode(KXmodel m, int code) {
  if (!m || !m->paiOpCodes) return;
  for (int i = 0; i < m->nOpCodeCount; ++i)
    if (m->paiOpCodes[i] == code) return;
  if (m->nOpCodeCount >= m->nOpCodeCap) {
    // The set doubles when full; when it cannot, the code is not recorded.
    const long long cap = 2LL * std::max(m->nOpCodeCap, 1);
    // The new array is filled before the old one is freed, so a failed allocation leaves the set
    // intact.
    int *fresh = nullptr;
    if (cap > 0x3fffffffLL || mem_malloc_ints(&fresh, static_cast<mem_count_t>(cap), MEM_HERE))
      return;
    if (m->nOpCodeCount > 0)
      std::memcpy(fresh, m->paiOpCodes, sizeof(int) * static_cast<size_t>(m->nOpCodeCount));
    mem_free(&m->paiOpCodes);
    m->paiOpCodes = fresh;
    m->nOpCodeCap = static_cast<int>(cap);
  }
  m->paiOpCodes[m->nOpCodeCount++] = code;
}

// A positive aux marks a variable as nonlinear. An operand without variables is a constant and
// leaves the flag untouched.
void ev_mark_list_nonlinear(int work, int *nlFlag, int head, int *aux, int *next) {
  if (work != EV_WORK_SYMBOLIC || head < 0) return;
  for (int k = head; k >= 0; k = next[k]) aux[k] = 1;
  *nlFlag = 1;
}

// Merges two sorted lists into one, consuming both: their nodes are relinked or freed, so the
// caller must drop the old heads. With *opFlag set every variable becomes nonlinear (aux 1);
// otherwise coefficients of equal variables add up. For 3x5 + 2x1 and 4x5 the result is 7x5 + 2x1.
// Nothing is allocated.
int ev_merge_var_lists(int *opFlag, int *headA, int *headB, int *result, InstructionList *il) {
  int a = *headA, b = *headB;
  if (a < -1 || b < -1) return 1;
  const bool mark = *opFlag != 0;
  if (a < 0 && b < 0) {
    *result = -1;
    return 0;
  }
  // Without marking, the other list can be handed over whole; with marking it must still be walked
  // to set aux.
  if (!mark && (a < 0 || b < 0)) {
    *result = a < 0 ? b : a;
    return 0;
  }
  double *coef = il->evNodeCoef.pData;
  int *aux = il->evNodeAux.pData, *var = il->evNodeVar.pData, *next = il->evNodeNext.pData;
  int head = -1, tail = -1;
  auto append = [&](int k) { ev_append_node(il, k, &head, &tail); };
  while (a >= 0 || b >= 0) {
    if (!mark && (a < 0 || b < 0)) {
      // The tail now names the first node of the rest, not its last, which is harmless only
      // because the loop ends here.
      append(a < 0 ? b : a);  // the rest of the other list, unchanged
      break;
    }
    // An exhausted list counts as -2, below the factor 1's variable -1, so the other list's head
    // wins the comparison.
    const int va = a >= 0 ? var[a] : -2, vb = b >= 0 ? var[b] : -2;
    if (va != vb) {
      // The head with the larger variable moves over.
      int &from = va > vb ? a : b;
      const int k = from;
      from = next[from];
      if (mark) aux[k] = 1;
      next[k] = -1;
      append(k);
    } else {
      const int k = a, dropped = b;
      a = next[a];
      b = next[b];
      if (mark) {
        aux[k] = 1;
        coef[k] = 1.0;
      } else {
        // A variable that is nonlinear in either operand stays so, and its coefficient is then
        // just 1. Only two linear terms are summed.
        aux[k] = std::max(aux[k], aux[dropped]);
        coef[k] = aux[k] > 0 ? 1.0 : coef[k] + coef[dropped];
      }
      release(il, dropped);
      // 3x and -3x sum to 0 and the variable leaves the list. Both successors were read above,
      // since release overwrites next.
      if (coef[k] == 0.0) {
        release(il, k);  // a cancelled linear term
      } else {
        next[k] = -1;
        append(k);
      }
    }
  }
  *result = head;
  return 0;
}

// The outer lists hold rows: a node's var is the first factor and its aux the head of the partner
// list, whose coefficients are the products' factors. Rows of one variable are joined by merging
// their partners. The result is left in *headA and *headB becomes -1, so that no node has two
// owners.
int ev_merge_quadratic_lists(int *headA, int *headB, InstructionList *il) {
  int a = *headA, b = *headB;
  int head = -1, tail = -1;
  auto append = [&](int k) { ev_append_node(il, k, &head, &tail); };
  while (a >= 0 || b >= 0) {
    int *next = il->evNodeNext.pData, *var = il->evNodeVar.pData;
    if (a < 0 || b < 0) {
      append(a < 0 ? b : a);
      break;
    }
    if (var[a] != var[b]) {
      // The head with the larger variable moves over.
      int &from = var[a] > var[b] ? a : b;
      const int k = from;
      from = next[from];
      next[k] = -1;
      append(k);
    } else {
      const int k = a, dropped = b;
      a = next[a];
      b = next[b];
      int zero = 0, merged = -1;
      int *aux = il->evNodeAux.pData;
      int pa = aux[k], pb = aux[dropped];
      if (ev_merge_var_lists(&zero, &pa, &pb, &merged, il)) return KXERR_INTERNAL_ERROR;
      // A row stays in the list even when all its partners cancelled; merged is then -1.
      il->evNodeAux.pData[k] = merged;
      release(il, dropped);
      il->evNodeNext.pData[k] = -1;
      append(k);
    }
  }
  *headA = head;
  *headB = -1;
  return 0;
}

// Adds the quadratic parts of two summands. When only one has such a part, the other's linear form
// must be carried along: 2x3 + 5 becomes the row -1 with the partners (3, 2) and (-1, 5). The
// variable lists are copied, not consumed, as they are still needed for the linear pass.
int ev_add_quadratic_terms(int work, int nlFlag, int quadFlag, int *quadA, int *quadB, int varA,
                           int varB, double valueA, double valueB, InstructionList *il) {
  if (work != EV_WORK_SYMBOLIC || (nlFlag && !quadFlag)) return 0;
  if (*quadA >= 0 && *quadB >= 0) return ev_merge_quadratic_lists(quadA, quadB, il);
  if (*quadA < 0 && *quadB < 0) return 0;
  // The operand without quadratic terms becomes the row -1 of its linear form.
  const bool aLinear = *quadA < 0;
  const int vars = aLinear ? varA : varB;
  const double value = aLinear ? valueA : valueB;
  int partners = -1, tail = -1;
  auto add = [&](int v, double c, int mark) {
    return ev_push_node(il, v, c, mark, &partners, &tail);
  };
  // The links are read through il on each step, because a push can grow the pool and move its
  // arrays.
  for (int k = vars; k >= 0; k = il->evNodeNext.pData[k])
    if (add(il->evNodeVar.pData[k], il->evNodeCoef.pData[k], il->evNodeAux.pData[k])) {
      ev_free_node_list(partners, &il->nFreeHead, il->evNodeNext.pData);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  // The constant goes last, where -1 sorts. A zero constant is stored only if there are no
  // variables, so that the row has a partner.
  if ((vars < 0 || value != 0.0) && add(-1, value, 0)) {
    ev_free_node_list(partners, &il->nFreeHead, il->evNodeNext.pData);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int row = -1;
  if (ev_take_node(il, -1, 1.0, partners, &row)) {
    ev_free_node_list(partners, &il->nFreeHead, il->evNodeNext.pData);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (aLinear) {
    *quadA = row;
    return ev_merge_quadratic_lists(quadA, quadB, il);
  }
  return ev_merge_quadratic_lists(quadA, &row, il);
}

void ev_scale_quadratic_terms(double factor, int head, InstructionList *il) {
  for (int r = head; r >= 0; r = il->evNodeNext.pData[r])
    for (int p = il->evNodeAux.pData[r]; p >= 0; p = il->evNodeNext.pData[p])
      il->evNodeCoef.pData[p] *= factor;
}

// Pushes the nodes one by one, so they end up on the free list in reverse order. A head of -1 does
// nothing. The caller must clear its own head, since freeing a list twice would corrupt the chain.
void ev_free_node_list(int head, int *freeHead, int *next) {
  while (head >= 0) {
    const int following = next[head];
    next[head] = *freeHead;
    *freeHead = head;
    head = following;
  }
}

// Partner lists hang from aux and are freed before their row.
void ev_free_quadratic_list(int *head, InstructionList *il) {
  int row = *head;
  while (row >= 0) {
    const int following = il->evNodeNext.pData[row];
    ev_free_node_list(il->evNodeAux.pData[row], &il->nFreeHead, il->evNodeNext.pData);
    il->evNodeAux.pData[row] = -1;
    release(il, row);
    row = following;
  }
  *head = -1;
}

void ev_free_stack_lists(WorkArray<int> *levelLink, int top, int *freeHead, WorkArray<int> *next,
                         WorkArray<int> *aux) {
  // The minimum also covers a stack that was not allocated: capacity 0 starts the loop at -1.
  for (int level = std::min(top, levelLink->nCap - 1); level >= 0; --level) {
    int row = levelLink->pData[level];
    while (row >= 0) {
      const int following = next->pData[row];
      ev_free_node_list(aux->pData[row], freeHead, next->pData);
      aux->pData[row] = -1;
      next->pData[row] = *freeHead;
      *freeHead = row;
      row = following;
    }
    levelLink->pData[level] = -1;
  }
}

// Gives back the lists of all levels up to the top, for a call that ends with operands still on
// the stack. Other kinds of work keep no variable lists.
void ev_free_all_levels(EvalCall &c) {
  InstructionList *il = c.il;
  if (!c.symbolic() && !c.taylor()) return;
  for (int level = std::min(c.top, il->evVarListHead.nCap - 1); level >= 0; --level) {
    ev_free_node_list(il->evVarListHead.pData[level], &il->nFreeHead, il->evNodeNext.pData);
    il->evVarListHead.pData[level] = -1;
  }
  if (c.symbolic())
    ev_free_stack_lists(&il->evLevelLink, c.top, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
}
