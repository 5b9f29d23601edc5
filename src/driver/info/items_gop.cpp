// Information items of the global optimiser's result record.
#include "driver/info/items.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Both ranges rely on the numeric order of the identifiers. An identifier inside a range that has
// no case in gop_item is still claimed by this group and ends as not available, so KXgetInfo does
// not pass it on to the later groups.
bool is_gop_item(int item) {
  return (item >= KX_DINFO_GOP_OBJ && item <= KX_DINFO_GOP_BEST_TIME) ||
         (item >= KX_IINFO_GOP_REFACTOR_OK && item <= KX_IINFO_GOP_REFACTOR_TOTAL);
}

// Writes a default and still returns the not-available code, so a caller that ignores the code
// reads a defined value for these items. With nObjSense 1 the objective becomes 1e30 and the best
// bound -1e30; with -1 the signs swap. For other items the result is left untouched.
int without_record(KXmodel m, int item, void *result) {
  switch (item) {
    case KX_DINFO_GOP_OBJ: info_put_double(result, info_primal_bound(m)); break;
    case KX_DINFO_GOP_BESTBOUND: info_put_double(result, info_dual_bound(m)); break;
    case KX_DINFO_GOP_PFEAS:
    case KX_DINFO_GOP_INTPFEAS: info_put_double(result, kInfoHuge); break;
    case KX_IINFO_GOP_REFACTOR_OK:
    case KX_IINFO_GOP_REFACTOR_STABLE:
    case KX_IINFO_GOP_REFACTOR_TOTAL: info_put_int(result, 0); break;
    default: break;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

int gop_item(KXmodel m, int item, void *result) {
  const GopSolution *s = m->pGopSolution;
  if (!s) return without_record(m, item, result);
  // Gates the objective and the two infeasibilities only. Without a solution status they get the
  // same defaults and code as a model without a record, while the best bound, the status and the
  // counters are still reported from the record.
  const bool solved = info_is_solution_status(s->nGopStatus);
  // Summed as doubles so that the limit applies to the total: 1.5e9 + 1e9 + 0 gives 2.5e9, which
  // info_gop_count turns into INT_MAX, where an int sum would overflow.
  const double subIter = s->dBarIter + s->dSimIter + s->dNlpIter;
  switch (item) {
    case KX_DINFO_GOP_OBJ:
      if (!solved) return without_record(m, item, result);
      info_put_double(result, s->dObj);
      return 0;
    case KX_DINFO_GOP_PFEAS:
    case KX_DINFO_GOP_INTPFEAS:
      if (!solved) return without_record(m, item, result);
      info_put_double(result, item == KX_DINFO_GOP_PFEAS ? s->dPfeas : s->dIntPfeas);
      return 0;
    case KX_DINFO_GOP_BESTBOUND: info_put_double(result, s->dBestBound); return 0;
    case KX_IINFO_GOP_STATUS: info_put_int(result, s->nGopStatus); return 0;
    // The int forms of the double counters go through info_gop_count and stop at INT_MAX; the
    // matching KX_DINFO items further down return the same fields unlimited.
    case KX_IINFO_GOP_SIM_ITER: info_put_int(result, info_gop_count(s->dSimIter)); return 0;
    case KX_IINFO_GOP_BAR_ITER: info_put_int(result, info_gop_count(s->dBarIter)); return 0;
    case KX_IINFO_GOP_NLP_ITER: info_put_int(result, info_gop_count(s->dNlpIter)); return 0;
    case KX_IINFO_GOP_LPCOUNT: info_put_int(result, info_gop_count(s->dLpCount)); return 0;
    case KX_IINFO_GOP_NLPCOUNT: info_put_int(result, info_gop_count(s->dNlpCount)); return 0;
    case KX_IINFO_GOP_MIPCOUNT: info_put_int(result, info_gop_count(s->dMipCount)); return 0;
    case KX_IINFO_GOP_NEWSOL: info_put_int(result, s->nNewSol); return 0;
    case KX_IINFO_GOP_BOX: info_put_int(result, s->nBoxes); return 0;
    case KX_IINFO_GOP_BBITER: info_put_int(result, info_gop_count(s->dBbIter)); return 0;
    case KX_IINFO_GOP_SUBITER: info_put_int(result, info_gop_count(subIter)); return 0;
    case KX_IINFO_GOP_MIPBRANCH: info_put_int(result, info_gop_count(s->dMipBranch)); return 0;
    case KX_IINFO_GOP_ACTIVEBOXES: info_put_int(result, s->nActiveBoxes); return 0;
    case KX_IINFO_GOP_TOT_TIME: info_put_int(result, s->nTotTime); return 0;
    case KX_IINFO_GOP_MAXDEPTH: info_put_int(result, s->nMaxDepth); return 0;
    case KX_DINFO_GOP_SIM_ITER: info_put_double(result, s->dSimIter); return 0;
    case KX_DINFO_GOP_BAR_ITER: info_put_double(result, s->dBarIter); return 0;
    case KX_DINFO_GOP_NLP_ITER: info_put_double(result, s->dNlpIter); return 0;
    case KX_DINFO_GOP_LPCOUNT: info_put_double(result, s->dLpCount); return 0;
    case KX_DINFO_GOP_NLPCOUNT: info_put_double(result, s->dNlpCount); return 0;
    case KX_DINFO_GOP_MIPCOUNT: info_put_double(result, s->dMipCount); return 0;
    case KX_DINFO_GOP_BBITER: info_put_double(result, s->dBbIter); return 0;
    case KX_DINFO_GOP_SUBITER: info_put_double(result, subIter); return 0;
    case KX_DINFO_GOP_MIPBRANCH: info_put_double(result, s->dMipBranch); return 0;
    case KX_DINFO_GOP_FIRST_TIME: info_put_double(result, s->dFirstTime); return 0;
    case KX_DINFO_GOP_BEST_TIME: info_put_double(result, s->dBestTime); return 0;
    case KX_IINFO_GOP_REFACTOR_OK: info_put_int(result, s->anRefactor[0]); return 0;
    case KX_IINFO_GOP_REFACTOR_STABLE: info_put_int(result, s->anRefactor[1]); return 0;
    case KX_IINFO_GOP_REFACTOR_TOTAL: info_put_int(result, s->anRefactor[2]); return 0;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
}

}  // namespace

// KXgetInfo may already have replaced a working model by its parent, but only for items 1650 to
// 1699. The refactor items, 21520 to 21522, are read from the model that was passed in.
int opt_info_gop(KXmodel model, int item, void *result, int *rc) {
  if (!is_gop_item(item)) return 0;
  *rc = gop_item(model, item, result);
  return 1;
}
