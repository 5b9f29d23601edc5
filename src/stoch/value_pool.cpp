// The value pools of an instruction-list core: the core's numbers, and after them in
// the same allocation the extra pool of values added later.  A pool index below npool
// names pool[index], npool + k names xpool[k].
#include <cstdlib>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "stoch/element_locate.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_sort.h"

int spc_pool_find(const StocStruct *st, double v) {
  if (!st) return -1;
  for (int k = 0; st->pool && k < st->npool; ++k)
    if (st->pool[k] == v) return k;
  if (!st->xpool || st->nxpool <= 0) return -1;
  if (st->xpool_sorted == 1) {
    const void *hit = std::bsearch(&v, st->xpool, static_cast<size_t>(st->nxpool), sizeof(double),
                                   sp_cmp_double);
    return hit ? st->npool + static_cast<int>(static_cast<const double *>(hit) - st->xpool) : -1;
  }
  for (int k = 0; k < st->nxpool; ++k)
    if (st->xpool[k] == v) return st->npool + k;
  return -1;
}

int spc_pool_add_value(StocStruct *st, double v) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  if (spc_pool_find(st, v) >= 0) return 0;
  if (st->nxpool >= st->xpool_cap || !st->pool) {
    const int cap = st->xpool_cap + 10;
    if (sp_grow(&st->pool, st->pool ? st->npool + st->xpool_cap : 0, st->npool + cap))
      return KXERR_NOT_ENOUGH_MEMORY;
    st->xpool_cap = cap;
  }
  st->xpool = st->pool + st->npool;
  st->xpool[st->nxpool++] = v;
  st->xpool_sorted = 0;
  // The working core's number indices stay equal to the pool indices.
  KXmodel core = st->core;
  if (core && core->pInstructList && core->pInstructList->pNumbers) {
    if (lin_add_number(core->pInstructList->pNumbers, v, nullptr)) {
      --st->nxpool;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  return 0;
}
