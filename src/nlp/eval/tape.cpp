// The reverse-mode tape and its backward sweep.  In reverse derivative work every
// operator appends a node: one entry per operand (its local partial and its reference:
// a variable index, -2 a constant, -1 the node just below) and a closing entry that
// holds the operand count.  The tape borrows the derivative stack (partials) and the
// variable-list heads (references), which reverse work does not otherwise use; the
// sweep's pending pairs borrow the value stack and the level references.
#include <cmath>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"

namespace {

bool is_finite(double m) { return m == m && m >= -1.7976931348623157e308 && m <= 1.7976931348623157e308; }

}  // namespace

int der_set_double(WorkArray<double> *w, int index, double value) {
  if (!w->pData || w->nCap < index + 2) {
    if (ev_grow_doubles(w, static_cast<long long>(index) + 2)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  w->pData[index] = value;
  return 0;
}

int der_set_int(WorkArray<int> *w, int index, int value) {
  if (!w->pData || w->nCap < index + 2) {
    if (ev_grow_ints(w, static_cast<long long>(index) + 2)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  w->pData[index] = value;
  return 0;
}

int der_tape_push(KXmodel m, int n, int level, int *counter, double p1, double p2) {
  if (n < 1 || n > 2) return KXERR_INTERNAL_ERROR;
  InstructionList *il = m->pInstructList;
  WorkArray<double> *partial = &il->evDerivStack;
  WorkArray<int> *ref = &il->evVarListHead;
  int *levelRef = il->evLevelLink.pData;
  ++*counter;
  if (der_set_double(partial, *counter, p1) || der_set_int(ref, *counter, levelRef[level]))
    return KXERR_NOT_ENOUGH_MEMORY;
  if (n == 2) {
    ++*counter;
    if (der_set_double(partial, *counter, p2) ||
        der_set_int(ref, *counter, levelRef[level + 1]))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  ++*counter;
  if (der_set_double(partial, *counter, 0.0) || der_set_int(ref, *counter, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  levelRef[level] = EV_REF_NODE;
  return 0;
}

int der_reverse_sweep(KXmodel m, int last, double *gradient) {
  InstructionList *il = m->pInstructList;
  const int n = il->pVars ? il->pVars->nCount : 0;
  for (int j = 0; j < n; ++j) gradient[j] = 0.0;
  if (last < 0) return 0;
  const double *partial = il->evDerivStack.pData;
  const int *ref = il->evVarListHead.pData;
  WorkArray<double> *stackMul = &il->evValueStack;
  WorkArray<int> *stackRef = &il->evLevelLink;
  int depth = 0;
  bool bad = false;
  double mult = 1.0;
  int k = last;
  while (k >= 0) {
    const int count = ref[k];
    if (count < 1 || k - count - 1 < -1) return KXERR_INTERNAL_ERROR;
    const int b = k - count - 1;
    k = b;
    for (int j = 1; j < count; ++j) {
      if (der_set_double(stackMul, depth, mult * partial[b + j]) ||
          der_set_int(stackRef, depth, ref[b + j]))
        return KXERR_NOT_ENOUGH_MEMORY;
      ++depth;
    }
    mult *= partial[b + count];
    int r = ref[b + count];
    if (!is_finite(mult)) bad = true;
    // Leaves and constants are resolved here; a node reference continues the walk
    // at the cursor, which the postfix order makes the node that produced it.
    while (r != EV_REF_NODE) {
      if (r >= 0 && r < n) gradient[r] += mult;
      if (depth == 0) break;
      --depth;
      mult = stackMul->pData[depth];
      r = stackRef->pData[depth];
      if (!is_finite(mult)) bad = true;
    }
  }
  return bad ? EV_DOMAIN_FAULT : 0;
}
