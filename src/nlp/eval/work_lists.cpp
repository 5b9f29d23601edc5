// The evaluator's work storage as far as the loads use it: the node pool of the term
// lists with its free list, and the model's list of the operator codes met.
#include <algorithm>

#include "model/model.h"
#include "nlp/eval/evaluator.h"

int ev_size_work_lists(const NlpVarData *vars, WorkArray<double> *coef, WorkArray<int> *aux,
                       WorkArray<int> *var, WorkArray<int> *next) {
  const int n = std::max(vars ? vars->nCount : 0, 1000);
  if (inl_grow_work(coef, n) || inl_grow_work(aux, n) || inl_grow_work(var, n) ||
      inl_grow_work(next, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < next->nCap; ++i) next->pData[i] = i + 1 < next->nCap ? i + 1 : -1;
  return 0;
}

void ev_free_node_list(int head, int *freeHead, int *next) {
  while (head >= 0) {
    const int following = next[head];
    next[head] = *freeHead;
    *freeHead = head;
    head = following;
  }
}

void ev_free_stack_lists(WorkArray<int> *levelLink, int top, int *freeHead, WorkArray<int> *next,
                         WorkArray<int> *aux) {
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

void ev_note_opcode(KXmodel m, int code) {
  if (!m || !m->paiOpCodes) return;
  for (int i = 0; i < m->nOpCodeCount; ++i)
    if (m->paiOpCodes[i] == code) return;
  if (m->nOpCodeCount < m->nOpCodeCap) m->paiOpCodes[m->nOpCodeCount++] = code;
}
