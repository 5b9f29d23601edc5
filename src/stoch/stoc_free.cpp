// Release of a model's stochastic data.  No stochastic record can be made yet, so
// there is nothing to free beyond clearing the model's pointer.
#include "stoch/stoc_free.h"

#include "model/model.h"

void KXfreeStocMemory(KXmodel model) {
  if (model) model->pStocData = nullptr;
}

void KXfreeStocHashMemory(KXmodel) {}
