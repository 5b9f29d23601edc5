// Function patterns (the variables that occur nonlinearly in one function, numbered by
// position) and the quadratic check, which classes a function quadratic by a symbolic
// pass with the quadratic check on and caches its constant Hessian.
#include <algorithm>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "runtime/mem.h"

// A null workspace, a negative index or one beyond the array's capacity reads as EV_CLASS_LINEAR,
// so a caller may ask before the class arrays have been sized. Set 0 reads the objective classes,
// any other set the row classes.
int ev_function_class(const EvalWorkspace *ws, int set, int index) {
  if (!ws || index < 0) return EV_CLASS_LINEAR;
  const WorkArray<int> &w = set == 0 ? ws->evObjClass : ws->evRowClass;
  return index < w.nCap && w.pData ? w.pData[index] : EV_CLASS_LINEAR;
}

// An index outside the array is dropped silently: nothing grows here, and a later read then still
// answers EV_CLASS_LINEAR. Unlike the reader above, ws must not be null.
void ev_set_function_class(EvalWorkspace *ws, int set, int index, int cls) {
  WorkArray<int> &w = set == 0 ? ws->evObjClass : ws->evRowClass;
  if (index >= 0 && index < w.nCap && w.pData) w.pData[index] = cls;
}

// Index -1 finds the variables by a symbolic pass over the code words first to last; an index from
// 0 up copies the function's slice of the stored lists. Both leave vars and map as inverses:
// vars[position] is the variable and map[variable] its position.
int der_function_hessian_pattern(KXmodel m, int index, int set, int first, int last,
                                 const double *x, int *outCount) {
  InstructionList *il = m->pInstructList;
  if (int rc = der_size_variable_lists(m)) return rc;
  EvalWorkspace *ws = il->pEvalWork;
  int *map = ws->evPatternMap.pData, *vars = ws->evPatternVars.pData;
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  if (index == -1) {
    double constant = 0.0;
    if (int rc = KXexecuteInstruct(m, 0, set, -1, 0, first, last, x, nullptr, nullptr, &constant,
                                   nullptr, nullptr, nullptr))
      return rc;
    int *head = &il->evVarListHead.pData[0];
    int c = 0;
    // The count must be known before positions can be given out, because the list runs downwards.
    // With nodes 7, 4, 2 and only 7 and 2 marked, c is 2: variable 7 takes position 1 and variable
    // 2 position 0.
    for (int k = *head; k >= 0; k = il->evNodeNext.pData[k]) c += il->evNodeAux.pData[k] ? 1 : 0;
    // Positions increase with the variable index: the k-th marked variable of the
    // decreasing list takes position c - 1 - k.
    int k = 0;
    for (int node = *head; node >= 0; node = il->evNodeNext.pData[node]) {
      if (!il->evNodeAux.pData[node]) continue;
      const int v = il->evNodeVar.pData[node];
      vars[c - 1 - k] = v;
      map[v] = c - 1 - k;
      ++k;
    }
    ev_free_node_list(*head, &il->nFreeHead, il->evNodeNext.pData);
    *head = -1;
    ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
    ws->nPatternCount = c;
    if (outCount) *outCount = c;
    return 0;
  }
  const CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  if (index < -1 || !b || index >= b->nFuncs) return KXERR_INTERNAL_ERROR;
  const int rows = il->pRows ? il->pRows->nFuncs : 0;
  const int *start = ws->derNlVarStart.pData;
  int from = 0, to = 0;
  // The objective's variables lie before start[0], those of row i from start[i] up to start[i +
  // 1]. Until the lists are built the range stays empty and the pattern has no variables.
  if (ws->nNlVarsBuilt) {
    from = set == 0 ? 0 : start[index];
    to = set == 0 ? start[0] : start[index + 1];
    if (from < 0 || to < from || to > ws->derNlVars.nCap || (set != 0 && index >= rows))
      return KXERR_INTERNAL_ERROR;
  }
  int n = 0;
  for (int e = from; e < to; ++e) {
    const int v = ws->derNlVars.pData[e];
    if (v < 0 || v >= nVars) return KXERR_INTERNAL_ERROR;
    vars[n] = v;
    map[v] = n;
    ++n;
  }
  ws->nPatternCount = n;
  if (outCount) *outCount = n;
  return 0;
}

// Needs evPatternMap and nPatternCount to describe this same function, so
// der_function_hessian_pattern has to run for it first. A return of 0 with *outQuadratic at 0
// means "not quadratic"; a nonzero return is an error.
int der_quadratic_check(KXmodel m, int index, int set, int copy, int *outQuadratic) {
  InstructionList *il = m->pInstructList;
  EvalWorkspace *ws = ev_workspace(il);
  if (!ws) return KXERR_NOT_ENOUGH_MEMORY;
  if (outQuadratic) *outQuadratic = 0;
  const int cls = ev_function_class(ws, set, index);
  if (index < 0 || (cls != EV_CLASS_NONLINEAR && cls != EV_CLASS_QUADRATIC)) return 0;
  // Slot 0 belongs to the objective and slot r + 1 to row r, so row 3 uses slot 4.
  const int slot = set == 0 ? 0 : index + 1;
  QuadCache *q = &ws->derQuadCache;
  const int rows = il->pRows ? il->pRows->nFuncs : 0;
  if (!q->ppSlots || q->nSlots <= slot) {
    const int n = std::max(rows + 1, slot + 1);
    double **fresh = nullptr;
    if (mem_malloc_double_arrays(&fresh, static_cast<mem_count_t>(n), MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    // Only the table of pointers is replaced; the cached Hessians move to the new table and must
    // not be freed with the old one.
    for (int s = 0; s < n; ++s) fresh[s] = s < q->nSlots && q->ppSlots ? q->ppSlots[s] : nullptr;
    mem_free(&q->ppSlots);
    q->ppSlots = fresh;
    q->nSlots = n;
  }
  const int n = ws->nPatternCount;
  const long long L2 = der_taylor_length(2, n);
  if (!(cls == EV_CLASS_QUADRATIC && q->ppSlots[slot])) {
    int saved = 0;
    (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, &saved);
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, 1);
    // The pass can fail before it writes either head. With -1 in both, the cleanup below finds
    // empty lists instead of nodes left from an earlier call.
    il->evLevelLink.pData[0] = -1;
    il->evVarListHead.pData[0] = -1;
    const double *x = il->pVars ? il->pVars->padStart : nullptr;
    double constant = 0.0;
    const int rc = KXexecuteInstruct(m, 0, set, index, 0, 0, 0, x, nullptr, nullptr, &constant,
                                     nullptr, nullptr, nullptr);
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, saved);
    ev_free_node_list(il->evVarListHead.pData[0], &il->nFreeHead, il->evNodeNext.pData);
    il->evVarListHead.pData[0] = -1;
    if (rc) {
      ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
      return rc;
    }
    int *head = &il->evLevelLink.pData[0];
    // No quadratic list means there was no degree-two term or some variable sits under another
    // operator. The recorded class makes the next call return early without another pass.
    if (*head < 0) {
      ev_set_function_class(ws, set, index, EV_CLASS_NOT_QUADRATIC);
      return 0;
    }
    if (!q->ppSlots[slot]) {
      if (mem_calloc_doubles(&q->ppSlots[slot], static_cast<mem_count_t>(L2), MEM_HERE)) {
        ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
        return KXERR_NOT_ENOUGH_MEMORY;
      }
      q->nWidth = std::max<int>(q->nWidth, static_cast<int>(L2));
    }
    double *v = q->ppSlots[slot];
    const int *map = ws->evPatternMap.pData;
    for (int r = *head; r >= 0; r = il->evNodeNext.pData[r]) {
      const int a = il->evNodeVar.pData[r];
      // Row -1 carries the linear terms and the constant, which have no second derivative; the
      // same holds for a partner of -1.
      if (a < 0) continue;
      for (int p = il->evNodeAux.pData[r]; p >= 0; p = il->evNodeNext.pData[p]) {
        const int bv = il->evNodeVar.pData[p];
        if (bv < 0) continue;
        const int pa = map[a], pb = map[bv];
        if (pa < 0 || pb < 0) continue;  // not a variable of this function's pattern
        const double c = il->evNodeCoef.pData[p];
        // Stores second derivatives, not coefficients: 3x*x + 5x*y gives 6 at (x, x) and 5 at (x,
        // y). Pairs that do not occur keep the zero of the allocation.
        v[der_index2(n, std::max(pa, pb), std::min(pa, pb))] = a == bv ? 2.0 * c : c;
      }
    }
    ev_set_function_class(ws, set, index, EV_CLASS_QUADRATIC);
    ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
  }
  TaylorWork *t = &ws->evTaylorWork;
  if (copy && t->ppRows && t->nRows > 0 && t->ppRows[0]) {
    const double *v = q->ppSlots[slot];
    // Row 0 may be wider than the Hessian; the columns from L2 on are cleared so that nothing of
    // an earlier function remains there.
    for (int k = 0; k < t->nCols; ++k) t->ppRows[0][k] = k < L2 ? v[k] : 0.0;
  }
  if (outQuadratic) *outQuadratic = 1;
  return 0;
}
