// A deterministic model with given row and column stages solved as a stochastic program
// of one scenario: each later stage gets a one-outcome event on its first row's
// right-hand side, the program is solved by stage-block decomposition (or by the
// method of an enclosing solve), and the scenario's results are copied back into the
// model's own solution records.
#include <vector>

#include "decomp/sbd.h"
#include "model/model.h"
#include "stoch/event_add.h"
#include "stoch/sp_solve.h"
#include "stoch/staged_record.h"
#include "stoch/stoc_data.h"

namespace {

// An instruction-list model whose programs declare no stochastic parameter cannot be
// cut into stage blocks from linear data.
bool refused_ilist(KXmodel model) {
  const InstructionList *il = model->nInstructLoaded ? model->pInstructList : nullptr;
  if (!il) return false;
  int nlp = 0;
  (void)KXgetInfo(model, KX_IINFO_NUM_NLP_CONS, &nlp);
  int nspars = 0;
  return KXgetInfo(model, KX_IINFO_NUM_SPARS, &nspars) != 0 || nspars <= 0 || nlp > 0;
}

}  // namespace

int spc_solve_staged(StocData *outer, KXmodel model, int nstages, const int *rowStage, const int *colStage,
                     int *status) {
  // The status is written once the stochastic solve ran; a refused call writes nothing.
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!rowStage || !colStage) return KXERR_ILLEGAL_NULL_POINTER;
  int n = 0, nlp = 0, m = 0, nc = 0;
  int rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_NLP_CONS, &nlp);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &m);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONT, &nc);
  if (rc) return rc;
  if (refused_ilist(model)) return KXERR_INVALID_ALGORITHM;
  if (nstages < 1) return KXERR_INVALID_TIME_STAGE_NUMBER;
  std::vector<int> firstRow(static_cast<size_t>(nstages) + 1, -1), stages(static_cast<size_t>(nstages));
  for (int i = 0; i < m; ++i) {
    const int t = rowStage[i];
    if (t >= 1 && t < nstages && firstRow[static_cast<size_t>(t)] < 0) firstRow[static_cast<size_t>(t)] = i;
  }
  for (int t = 0; t < nstages; ++t) stages[static_cast<size_t>(t)] = t;
  const StagedRecord record(model);
  rc = record.error();
  if (!rc) rc = KXloadStageData(model, nstages, rowStage, colStage);
  if (!rc) rc = KXloadStocParData(model, stages.data(), nullptr);
  for (int t = 1; !rc && t < nstages; ++t)
    if (firstRow[static_cast<size_t>(t)] >= 0) rc = sp_add_row_rhs_event(model, t, firstRow[static_cast<size_t>(t)]);
  StocData *s = model->pStocData;
  if (!rc && !s) rc = KXERR_INTERNAL_ERROR;
  if (rc) {
    model->nLastError = rc;
    return rc;
  }
  if (outer) s->opt = outer->opt;
  const int ids[3] = {KX_IPARAM_STOC_CALC_EVPI, KX_IPARAM_STOC_AUTOAGGR, KX_IPARAM_STOC_BENCHMARK_SCEN};
  const int values[3] = {0, 0, -5};
  int saved[4] = {0, 0, 0, 0};
  bool read[4] = {false, false, false, false};
  for (int k = 0; k < 3 && !rc; ++k) {
    rc = KXgetModelStocIntParameter(model, ids[k], &saved[k]);
    if (!rc) {
      read[k] = true;
      rc = KXsetModelStocIntParameter(model, ids[k], values[k]);
    }
  }
  if (!rc) {
    rc = KXgetModelStocIntParameter(model, KX_IPARAM_STOC_METHOD, &saved[3]);
    read[3] = rc == 0;
  }
  if (!rc) {
    if (!outer) {
      s->opt.method = 3;
    } else {
      s->opt.method = outer->opt.deteq_method;
      if (outer->chance.count > 0 && outer->opt.sbd_objcutflag) {
        const bool minimise = outer->stoc.objsense != KX_MAX;
        const double cut = outer->opt.sbd_objcutval;
        // The best wait-and-see objective bounds the equivalent only when its point
        // keeps all chance rows of one scenario, so that it is a point of that
        // scenario's own model.  Every chance constraint must ask its rows to hold
        // (sense 'G', no probabilistic objective), and the probabilities they may
        // leave out must add up to less than 1: then some scenario keeps the rows of
        // every constraint at once.  Two constraints at 0.5 may hold in disjoint
        // halves of the scenarios, and one at 0 in none.  Otherwise only the caller's
        // value is a bound.
        bool bounded = true;
        double leftOut = 0.0;
        for (int k = 0; k < outer->chance.count; ++k) {
          const ChanceConstraint &c = outer->chance.items[k];
          if (c.sense != 'G' || c.type != 0) bounded = false;
          // The margin covers the feasibility tolerance of each probability row.
          leftOut += (1.0 - c.prob) + 1e-6;
        }
        if (!(leftOut < 1.0)) bounded = false;
        const double ws = minimise ? outer->results.ws_min : outer->results.ws_max;
        const double v = !bounded ? cut : minimise ? (ws > cut ? ws : cut) : (ws < cut ? ws : cut);
        if (v < 1e30 && v > -1e30) s->opt.sbd_objcutval = v;
      }
      s->flags |= 0x20;
    }
    s->flags |= 0x40;
    int sub = KX_STATUS_UNKNOWN;
    rc = spc_solve_main(s, &sub);
    if (!rc) rc = dec_sbd_copy_solution(model, sub, outer);
    if (status) *status = sub;
  }
  const int all[4] = {ids[0], ids[1], ids[2], KX_IPARAM_STOC_METHOD};
  for (int k = 0; k < 4; ++k)
    if (read[k]) (void)KXsetModelStocIntParameter(model, all[k], saved[k]);
  if (rc) model->nLastError = rc;
  return rc;
}
