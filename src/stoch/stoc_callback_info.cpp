// Progress queries of a callback while a stochastic solve runs: answered from the
// sub-model that is being solved, with the totals of the stochastic solve added.
#include "driver/info/callbacks.h"
#include "driver/info/items.h"
#include "model/model.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

int sp_callback_info(StocData *s, KXmodel caller, int location, int code, void *result) {
  if (!s || !caller || !result) return KXERR_ILLEGAL_NULL_POINTER;
  EventTree &t = s->tree;
  // The first model present wins, in this order; the scenario model serves only when the three
  // others are null.
  KXmodel active = t.deteqc_model ? t.deteqc_model
                   : t.deteqe_model ? t.deteqe_model
                   : t.deteqi_model ? t.deteqi_model
                                    : s->stoc.scen_model;
  if (!active) return KXERR_INFORMATION_NOT_AVAILABLE;
  // Without nStocSubModel set, the answer comes straight from a model and no totals are added.
  if (!active->nStocSubModel) {
    if (code == KX_DINFO_CUR_BEST_BOUND) {
      int n = 0, nc = 0;
      // Equal counts mean that no variable is integer, and the bound then comes from the record.
      // With 5 variables and 3 continuous, the query goes on to the progress information below.
      if (KXgetInfo(active, KX_IINFO_NUM_VARS, &n) == 0 && KXgetInfo(active, KX_IINFO_NUM_CONT, &nc) == 0 &&
          n == nc)
        return sp_get_info(s, 2288, -1, result);
    }
    KXmodel target = t.deteqe_model ? t.deteqe_model : t.deteqi_model ? t.deteqi_model : active;
    return opt_get_cur_progress_info(target, code, result);
  }
  // Both links are saved before either is cleared, so the restore is right even when active and
  // caller are the same model. The links are null and in_cb_query is 1 only during the nested
  // query.
  StocData *activeBack = active->pStocServed, *callerBack = caller->pStocServed;
  active->pStocServed = nullptr;
  caller->pStocServed = nullptr;
  s->results.in_cb_query = 1;
  int rc = KXgetQuickbackInfo(caller, location, code, result);
  active->pStocServed = activeBack;
  caller->pStocServed = callerBack;
  s->results.in_cb_query = 0;
  const StocResults &r = s->results;
  switch (code) {
    case KX_IINFO_CUR_ITER:
      // Added only on success, when result holds a value: 7 from the query with totals 100, 0 and
      // 20 gives 127.
      if (!rc) *static_cast<int *>(result) += r.sim_iter + r.bar_iter + r.nlp_iter;
      break;
    case KX_DINFO_CUR_ITER:
      // The double form of the same total.
      if (!rc)
        *static_cast<double *>(result) += static_cast<double>(r.sim_iter) + r.bar_iter + r.nlp_iter;
      break;
    case KX_DINFO_CUR_OBJ:
      if (s->nbd_rec) *static_cast<double *>(result) = r.best_obj;
      break;
    case KX_DINFO_CUR_BEST_BOUND:
      // The record supplies the bound itself, so a nested query without one still counts as
      // success; other errors are returned.
      if (rc == KXERR_INFORMATION_NOT_AVAILABLE) rc = 0;
      *static_cast<double *>(result) = r.best_bound;
      break;
    case KX_IINFO_CUR_STATUS:
      // With either of these models present, the status of the nested query stands.
      if (!t.deteqe_model && !t.deteqi_model) *static_cast<int *>(result) = r.status;
      break;
    default: break;
  }
  return rc;
}
