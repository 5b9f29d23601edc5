// The results of scenario 0 of a model's stochastic solve copied into the model's own
// solution records, so that the ordinary getters read them.
#include <cmath>
#include <new>
#include <vector>

#include "decomp/sbd.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "stoch/event_add.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"

namespace {

// Publishes a stochastic solve as if it were an ordinary one. All results are fetched first,
// through the call table, into one scratch buffer and a few locals, and the model's LP or MIP
// solution record is freed and rebuilt only after that, so a failed query leaves the earlier
// record in place. The choice of record depends on whether the count of continuous columns equals
// the column count. The call table lets tests replace the stochastic solver, while the default
// table binds the library's own functions.
constexpr int kStocSimIter = 2207, kStocBarIter = 2208, kStocNlpIter = 2209, kStocPinfeas = 2203,
              kStocDinfeas = 2204, kStocTotalTime = 2217;

int load_stage_data(KXmodel m, int n, const int *rowStage, const int *colStage) {
  return KXloadStageData(m, n, rowStage, colStage);
}
int load_stoc_par_data(KXmodel m, const int *stages, const double *values) {
  return KXloadStocParData(m, stages, values);
}
int stoc_info(KXmodel m, int item, int index, void *value) { return KXgetStocInfo(m, item, index, value); }

}  // namespace

const SbdStocCalls &dec_sbd_default_calls() {
  // The entries are matched by position, so their order must follow SbdStocCalls. The slack, dual
  // and reduced cost members share one signature, so swapping them would still compile and put
  // values in the wrong arrays. The table is static, so the returned reference stays valid.
  static const SbdStocCalls calls = {load_stage_data,
                                     load_stoc_par_data,
                                     sp_add_row_rhs_event,
                                     KXsolveSP,
                                     stoc_info,
                                     KXgetScenarioPrimalSolution,
                                     KXgetScenarioSlacks,
                                     KXgetScenarioDualSolution,
                                     KXgetScenarioReducedCost,
                                     spc_solve_staged};
  return calls;
}

int dec_sbd_copy_solution_with(const SbdStocCalls &calls, KXmodel model, int status, StocData *accumulator) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  int n = 0, m = 0, nCont = 0;
  int rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &m);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONT, &nCont);
  if (rc) return rc;
  try {
    // Reduced costs and primal values, then slacks and duals.
    std::vector<double> buf(2 * (static_cast<size_t>(m) + n) + 1, 0.0);
    // With n = 3 and m = 2 the buffer has 11 entries: dj at 0, x at 3, s at 6, y at 8 and one
    // spare. The spare keeps the buffer non-empty for a model without rows and columns.
    double *dj = buf.data(), *x = dj + n, *s = x + n, *y = s + m;
    double scenObj = 0.0;
    rc = calls.scenario_primal(model, 0, x, &scenObj);
    if (!rc) rc = calls.scenario_slacks(model, 0, s);
    if (!rc) rc = calls.scenario_dual(model, 0, y);
    if (!rc) rc = calls.scenario_redcost(model, 0, dj);
    if (rc) return rc;
    int simIter = 0, barIter = 0, nlpIter = 0;
    double pinf = 0.0, dinf = 0.0, evobj = 0.0, total = 0.0;
    // The value goes through a void pointer, so the variable's type must suit the item: int for
    // the three iteration counts, double for the rest.
    rc = calls.get_stoc_info(model, kStocSimIter, -1, &simIter);
    if (!rc) rc = calls.get_stoc_info(model, kStocBarIter, -1, &barIter);
    if (!rc) rc = calls.get_stoc_info(model, kStocNlpIter, -1, &nlpIter);
    if (!rc) rc = calls.get_stoc_info(model, kStocPinfeas, -1, &pinf);
    if (!rc) rc = calls.get_stoc_info(model, kStocDinfeas, -1, &dinf);
    if (!rc) rc = calls.get_stoc_info(model, KX_DINFO_STOC_EVOBJ, -1, &evobj);
    if (!rc) rc = calls.get_stoc_info(model, kStocTotalTime, -1, &total);
    if (rc) return rc;
    TimeStamp elapsed{};
    // Whole seconds only: a total of 12.7 is stored as 12, and the rest of the time stamp stays
    // zero.
    elapsed.seconds = static_cast<decltype(elapsed.seconds)>(std::floor(total));
    // A model without columns also takes this branch, as 0 equals 0.
    if (nCont == n) {
      mdl_free_lp_solution(&model->pSolution);
      rc = mdl_init_lp_solution(model);
      if (rc) return rc;
      LpNlpSolution *ls = model->pSolution;
      for (int j = 0; j < n; ++j) {
        ls->padX[j] = x[j];
        ls->padDj[j] = dj[j];
      }
      for (int i = 0; i < m; ++i) {
        ls->padY[i] = y[i];
        ls->padS[i] = s[i];
      }
      ls->nModelStatus = ls->nPrimalStatus = status;
      ls->nDualStatus = status == KX_STATUS_INFEASIBLE ? 6 : status == KX_STATUS_UNBOUNDED ? 3 : KX_STATUS_UNKNOWN;
      ls->nBasisStatus = KX_STATUS_UNKNOWN;
      ls->nMethodPlus1 = 9 + 1;
      ls->dSimIter = simIter;
      ls->dBarIter = barIter;
      ls->dNlpIter = nlpIter;
      ls->dPinfeas = pinf;
      ls->dDinfeas = dinf;
      // Both objectives take the queried KX_DINFO_STOC_EVOBJ value, not the objective of scenario
      // 0.
      ls->dPobj = ls->dDobj = evobj;
      ls->tsElapsed = elapsed;
    } else {
      mdl_free_mip_solution(&model->pMipSolution);
      rc = mdl_init_mip_solution(model);
      if (rc) return rc;
      MipSolution *ms = model->pMipSolution;
      // Duals and reduced costs are allocated only if the fresh record lacks them, and before the
      // loops below write to them. The extra entry keeps the request above zero for a model
      // without rows.
      if (!ms->padY && mem_calloc_doubles(&ms->padY, static_cast<mem_count_t>(m) + 1, MEM_HERE) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      if (!ms->padDj && mem_calloc_doubles(&ms->padDj, static_cast<mem_count_t>(n) + 1, MEM_HERE) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      // The record's own length also bounds the loop, so a shorter padX is not overrun.
      for (int j = 0; j < n && j < ms->nXLen; ++j) {
        ms->padX[j] = x[j];
        ms->padDj[j] = dj[j];
      }
      for (int i = 0; i < m; ++i) ms->padY[i] = y[i];
      ms->nValuesCons = m;
      ms->nValuesVars = n;
      ms->nMipStatus = status;
      ms->dSimIter = simIter;
      ms->dBarIter = barIter;
      ms->dNlpIter = nlpIter;
      ms->dPfeas = pinf;
      ms->dMipObj = ms->dBestBound = evobj;
      ms->tsTotTime = elapsed;
    }
    // The counters are added, not assigned, so one accumulator can sum over several models. A
    // model without stochastic data adds nothing.
    if (accumulator && model->pStocData) {
      StocResults &a = accumulator->results;
      const StocResults &r = model->pStocData->results;
      a.sbd_count_a += r.sbd_count_a;
      a.sbd_count_b += r.sbd_count_b;
      a.sbd_count_c += r.sbd_count_c;
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int dec_sbd_copy_solution(KXmodel model, int status, StocData *accumulator) {
  return dec_sbd_copy_solution_with(dec_sbd_default_calls(), model, status, accumulator);
}
