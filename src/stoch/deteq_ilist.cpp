// Allocation and release of the assembly record of an instruction-list equivalent.
#include "stoch/deteq_ilist.h"

#include "model/model.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"

// Sizes and allocates the record that the scenario copies are later appended to, and releases it
// again. All capacities are worked out in advance from the scenario count, the core's sizes and
// the number K of chance constraints, because appending checks them but does not enlarge the
// arrays. The start positions set at the end split the code array into a front part for the
// objective and a rear part for the rows.
DeteqIlist *spc_new_deteq_ilist(StocData *s, int *error) {
  int dummy = 0;
  int &rc = error ? *error : dummy;
  rc = 0;
  if (!s) {
    rc = KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return nullptr;
  }
  int S = 0, R1 = 0, R2 = 0;
  rc = sp_get_info(s, 2220, -1, &S);
  if (!rc) rc = sp_get_info(s, 2300, -1, &R1);
  if (!rc) rc = sp_get_info(s, 2309, -1, &R2);
  if (rc) return nullptr;
  const StocStruct *st = &s->stoc;
  const int R = R1 + R2, K = s->chance.count;
  const int nobj = st->nprogs > 0 ? st->nprogs : 1;
  const int Lobj = st->icode_len;
  const int Lrow = st->icode_extra;
  const int P = st->npool + st->nxpool;
  const int m = st->nrows, n = st->ncols;
  DeteqIlist *d = nullptr;
  if (sp_calloc(&d, 1)) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  d->conCapacity = K > 0 ? m * S + K : m * S;
  d->varCapacity = K > 0 ? n + S + S * K : n * S;
  d->numberCapacity = K > 0 ? (P + K) * S : P * S;
  // Without chance constraints, Lobj = 6, Lrow = 10 and S = 3 give 51 words: 21 up to
  // rowCodeStart, where the extra S leaves room for the joining operators, and 30 for rows.
  d->codeCapacity = K > 0 ? (Lrow + 10 * R + 5 * K + Lobj) * S + K : (Lobj + Lrow) * S + S;
  d->ccCount = K;
  if (sp_calloc(&d->objSense, 1) || sp_calloc(&d->conType, d->conCapacity + 1) ||
      sp_calloc(&d->varType, d->varCapacity + S + 1) || sp_calloc(&d->code, d->codeCapacity + 1) ||
      sp_calloc(&d->numbers, d->numberCapacity + 1) || sp_calloc(&d->objBegin, nobj) ||
      sp_calloc(&d->objLength, nobj) || sp_calloc(&d->conBegin, d->conCapacity + R + 1) ||
      sp_calloc(&d->conLength, d->conCapacity + R + 1) || sp_calloc(&d->lower, d->varCapacity + S + 1) ||
      sp_calloc(&d->upper, d->varCapacity + S + 1) || (K > 0 && (sp_calloc(&d->ccWork1, K) || sp_calloc(&d->ccWork2, K)))) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
    return d;
  }
  d->nNumbers = P;
  d->nObjs = nobj;
  d->scenarioCount = S;
  d->rowCodeStart = S + Lobj * S;
  d->objCodeEnd = 0;
  return d;
}

void spc_free_deteq_ilist(DeteqIlist **pd) {
  if (!pd || !*pd) return;
  DeteqIlist *d = *pd;
  mem_free(&d->objSense);
  mem_free(&d->conType);
  mem_free(&d->varType);
  mem_free(&d->code);
  mem_free(&d->varIndex);
  mem_free(&d->numbers);
  mem_free(&d->varStart);
  mem_free(&d->objBegin);
  mem_free(&d->objLength);
  mem_free(&d->conBegin);
  mem_free(&d->conLength);
  mem_free(&d->lower);
  mem_free(&d->upper);
  mem_free(&d->ccWork1);
  mem_free(&d->ccWork2);
  // The record itself goes last, since the pointers above are read through it.
  mem_free(pd);
}
