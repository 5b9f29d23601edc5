// Services that later parts of the stochastic solver complete; until then they do what
// the loading code needs of them.
#include "stoch/stoc_pending.h"

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"

bool sp_is_model_structure(KXmodel model, const void *structure) {
  if (!model || !structure) return false;
  for (const StocData *s = model->pStocData; s; s = s->sampled)
    if (structure == static_cast<const void *>(&s->stoc)) return true;
  return false;
}

