// Information items of the irreducible infeasible and unbounded set analyses.  A
// model without its own result record reports that of its parent model.
#include "driver/info/items.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Range tests on the identifier order; a number inside them without a case in iis_item is answered
// as not available.
bool is_iis_item(int item) {
  return (item >= KX_IINFO_NUM_SUF_ROWS && item <= KX_IINFO_NUM_IIS_BNDS) ||
         (item >= KX_IINFO_IIS_BAR_ITER && item <= KX_IINFO_IIS_MIPCOUNT);
}

bool is_ius_item(int item) {
  return item == KX_IINFO_NUM_SUF_COLS || item == KX_IINFO_NUM_IUS_COLS ||
         (item >= KX_IINFO_IUS_BAR_ITER && item <= KX_IINFO_IUS_MIPCOUNT);
}

// The model's own record wins even when the parent has one too. The search goes one level up and
// no further, and gives null when neither model holds a record.
const IisResult *iis_record(KXmodel m) {
  if (m->pIisResult) return m->pIisResult;
  return m->pParentModel ? m->pParentModel->pIisResult : nullptr;
}

const IusResult *ius_record(KXmodel m) {
  if (m->pIusResult) return m->pIusResult;
  return m->pParentModel ? m->pParentModel->pIusResult : nullptr;
}

// The int iteration items use info_trunc, not the limit of the global optimiser's group: a count
// of 3e9 reads as INT_MIN here, while its KX_DINFO item returns 3e9.
int iis_item(const IisResult *r, int item, void *result) {
  switch (item) {
    case KX_IINFO_NUM_SUF_ROWS: info_put_int(result, r->nSufRows); break;
    case KX_IINFO_NUM_IIS_ROWS: info_put_int(result, r->nIisRows); break;
    case KX_IINFO_NUM_SUF_BNDS: info_put_int(result, r->nSufBnds); break;
    case KX_IINFO_NUM_IIS_BNDS: info_put_int(result, r->nIisBnds); break;
    case KX_IINFO_IIS_BAR_ITER: info_put_int(result, info_trunc(r->dBarIter)); break;
    case KX_IINFO_IIS_SIM_ITER: info_put_int(result, info_trunc(r->dSimIter)); break;
    case KX_IINFO_IIS_NLP_ITER: info_put_int(result, info_trunc(r->dNlpIter)); break;
    case KX_DINFO_IIS_BAR_ITER: info_put_double(result, r->dBarIter); break;
    case KX_DINFO_IIS_SIM_ITER: info_put_double(result, r->dSimIter); break;
    case KX_DINFO_IIS_NLP_ITER: info_put_double(result, r->dNlpIter); break;
    case KX_IINFO_IIS_TOT_TIME: info_put_int(result, tim_seconds(r->tsElapsed)); break;
    // The node count is reported only once nDone is nonzero; until then the answer is 0 with a
    // success code.
    case KX_IINFO_IIS_ACT_NODE: info_put_int(result, r->nDone ? r->nActiveNodes : 0); break;
    case KX_IINFO_IIS_LPCOUNT: info_put_int(result, r->nLpCount); break;
    case KX_IINFO_IIS_NLPCOUNT: info_put_int(result, r->nNlpCount); break;
    case KX_IINFO_IIS_MIPCOUNT: info_put_int(result, r->nMipCount); break;
    // Nothing has been written to the result on this path.
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  return 0;
}

// Mirrors iis_item for the other record type, with column counts in place of the row and bound
// counts; conversions and the nDone rule are the same, so a change to one usually belongs in both.
int ius_item(const IusResult *r, int item, void *result) {
  switch (item) {
    case KX_IINFO_NUM_SUF_COLS: info_put_int(result, r->nSufCols); break;
    case KX_IINFO_NUM_IUS_COLS: info_put_int(result, r->nIusCols); break;
    case KX_IINFO_IUS_BAR_ITER: info_put_int(result, info_trunc(r->dBarIter)); break;
    case KX_IINFO_IUS_SIM_ITER: info_put_int(result, info_trunc(r->dSimIter)); break;
    case KX_IINFO_IUS_NLP_ITER: info_put_int(result, info_trunc(r->dNlpIter)); break;
    case KX_DINFO_IUS_BAR_ITER: info_put_double(result, r->dBarIter); break;
    case KX_DINFO_IUS_SIM_ITER: info_put_double(result, r->dSimIter); break;
    case KX_DINFO_IUS_NLP_ITER: info_put_double(result, r->dNlpIter); break;
    case KX_IINFO_IUS_TOT_TIME: info_put_int(result, tim_seconds(r->tsElapsed)); break;
    case KX_IINFO_IUS_ACT_NODE: info_put_int(result, r->nDone ? r->nActiveNodes : 0); break;
    case KX_IINFO_IUS_LPCOUNT: info_put_int(result, r->nLpCount); break;
    case KX_IINFO_IUS_NLPCOUNT: info_put_int(result, r->nNlpCount); break;
    case KX_IINFO_IUS_MIPCOUNT: info_put_int(result, r->nMipCount); break;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  return 0;
}

}  // namespace

// The two identifier sets are tried in turn, each with its own record lookup. Without a record the
// item is still claimed with the not-available code, and unlike the LP and global optimiser groups
// no default is stored, so the caller's variable keeps its old value.
int opt_info_iis(KXmodel model, int item, void *result, int *rc) {
  if (is_iis_item(item)) {
    const IisResult *r = iis_record(model);
    *rc = r ? iis_item(r, item, result) : KXERR_INFORMATION_NOT_AVAILABLE;
    return 1;
  }
  if (is_ius_item(item)) {
    const IusResult *r = ius_record(model);
    *rc = r ? ius_item(r, item, result) : KXERR_INFORMATION_NOT_AVAILABLE;
    return 1;
  }
  // Neither set matched, so KXgetInfo goes on to the string and class items and then to the
  // stochastic query.
  return 0;
}
