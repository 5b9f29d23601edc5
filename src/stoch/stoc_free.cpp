// Creation and release of a model's stochastic record and the parameter names it keeps.
#include <cstring>

#include "model/model.h"
#include "runtime/mem.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_free.h"

// Makes, names and releases the stochastic record of a model. Creation starts with a release, so a
// model holds at most one record, and the new one is zeroed. Release frees the three name arrays
// before the record that points to them.
void KXfreeStocMemory(KXmodel model) {
  if (!model || !model->pStocData) return;
  StocData *s = model->pStocData;
  mem_free(&s->paszParNames);
  mem_free(&s->pachParText);
  mem_free(&s->paiParOfs);
  mem_free(&model->pStocData);
  model->nStocParTextLen = 0;
}

void KXfreeStocHashMemory(KXmodel) {}

int sp_stoc_create(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  KXfreeStocMemory(model);
  StocData *s = nullptr;
  if (mem_calloc_chars(reinterpret_cast<char **>(&s), sizeof(StocData), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  model->pStocData = s;
  return 0;
}

int KXgetStocParName(KXmodel model, int index, char *buffer) {
  if (!model || !buffer) return KXERR_ILLEGAL_NULL_POINTER;
  const StocData *s = model->pStocData;
  if (!s || !s->pachParText || !s->paiParOfs || index < 0 || index >= s->nParNames)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  // The names lie end to end as null-terminated strings; the buffer must have room for the name
  // and its terminator.
  std::strcpy(buffer, s->pachParText + s->paiParOfs[index]);
  return 0;
}
