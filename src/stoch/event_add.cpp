// The event adders: independent discrete and parametric distributions of one element
// and joint discrete (BLOCKS) distributions.  Every element is checked and located in
// the stage-pair blocks before anything is stored; a failed add leaves the event list
// and its counts as they were.
#include "stoch/c_source_export.h"
#include "stoch/event_add.h"

#include <vector>

#include "model/model.h"
#include "random/dist_common.h"
#include "runtime/guard.h"
#include "stoch/element_locate.h"
#include "stoch/event_mapped.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"

// The exported adders run this through adder_front. The sp_read_ functions and spc_add_block_event
// themselves test only for null pointers, so other callers must bring a structure that is already
// set up.
int sp_adder_ready(const StocStruct *st) {
  if (!st || st->nstages < 1 || !(st->sflags & SP_SF_FINAL) || !st->blocks)
    return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  return 0;
}

bool sp_prob_sum_ok(const double *probs, int n, double *sum) {
  double total = 0.0;
  bool signs = true;
  // Null probs or a count of zero leaves the total at 0, which fails the range test below; an
  // event without outcomes is therefore refused.
  for (int k = 0; probs && k < n; ++k) {
    total += probs[k];
    // A negative probability (or one that is not a number) makes no distribution, even
    // when the others make up for it in the sum.
    if (!(probs[k] >= 0.0)) signs = false;
  }
  // Written for refused distributions too, because the adders print it in their message.
  if (sum) *sum = total;
  // Probabilities 0.6, 0.5 and -0.1 add up to 1 and still fail on signs. A total that is not a
  // number fails both comparisons.
  return signs && total > 0.999 && total < 1.001;
}

// Makes room without changing nevents. The adders call it before building an event, so that
// append_event has nothing left that can fail.
int sp_reserve_event(EventTree *tree, int step) {
  if (tree->nevents < tree->events_cap) return 0;
  const int cap = tree->events_cap == 0 ? 100 : tree->events_cap + step;
  if (sp_grow(&tree->events, tree->events_cap, cap)) return KXERR_NOT_ENOUGH_MEMORY;
  // Recorded only once the array has grown; after a failure the old capacity still describes the
  // array.
  tree->events_cap = cap;
  return 0;
}

// Undoes append_event from the last event backwards, so the type and stage counts must be lowered
// here by the same cases in which they are raised there. With keep at or above nevents nothing
// happens.
void sp_drop_events_from(EventTree *tree, int keep) {
  while (tree->nevents > keep) {
    StocEvent &e = tree->events[--tree->nevents];
    if (e.type == SP_EVENT_DISCRETE) {
      --tree->n_indep;
    } else if (e.type == SP_EVENT_BLOCKS) {
      --tree->n_block;
    } else {
      // The type of a parametric event is its distribution code, so whatever is neither discrete
      // nor BLOCKS counts as parametric.
      --tree->n_cont;
      if (tree->stage_nspar && e.stage >= 0) --tree->stage_nspar[e.stage];
    }
    sp_event_free(&e);
    // Clears the slot so that no pointers to freed data stay behind in the part of the array that
    // will be used again.
    e = StocEvent{};
  }
}

namespace {

// Brings the outcome values of a parameter element into the value pools.
int pool_values(StocStruct *st, const SpElement &el, const double *values, int n) {
  // Only instruction-list parameters refer to their values through the pools; LP elements keep
  // theirs in the event alone.
  if (!el.param) return 0;
  for (int k = 0; k < n; ++k) {
    const int rc = spc_pool_add_value(st, values[k]);
    if (rc) return rc;
  }
  return 0;
}

// Appends a finished event; the room was reserved before.
void append_event(EventTree *tree, const StocEvent &e) {
  // A shallow copy: the tree now holds the same payload pointers as the caller's event. The caller
  // must set handed right after, or the pending copy would free what the tree uses.
  tree->events[tree->nevents++] = e;
  // The node decoder's scratch holds one digit per event: with one event more it is
  // made again, at the new size, on its next use.
  mem_free(&tree->digits);
  if (e.type == SP_EVENT_DISCRETE) {
    ++tree->n_indep;
  } else if (e.type == SP_EVENT_BLOCKS) {
    ++tree->n_block;
  } else {
    ++tree->n_cont;
    // The per-stage count covers parametric events only and is skipped while the array does not
    // exist; sp_read_param_indep creates it before it appends.
    if (tree->stage_nspar && e.stage >= 0) ++tree->stage_nspar[e.stage];
  }
}

// An event under construction, freed unless it was handed to the tree.
struct PendingEvent {
  StocEvent e{};
  bool handed = false;
  // Covers every early return between the first allocation and the hand-over, which is why the
  // adders can leave on an error without cleaning up.
  ~PendingEvent() {
    if (!handed) sp_event_free(&e);
  }
};

// The record when it writes source text of every add (debug-level bit 4), else null.
StocData *tracing(StocStruct *st) {
  StocData *s = st->back;
  return s && (s->opt.debug_level & 4) ? s : nullptr;
}

bool mapped_path(const StocStruct *st) {
  const StocData *s = st->back;
  // While expanding is nonzero the answer is false even with maps present, so an add made in that
  // state is stored directly instead of being sent to the sp_mapped_ functions again.
  return s && s->spars && s->spars->maps && s->spars->expanding == 0;
}

}  // namespace

// Everything is checked, located and copied into a pending event first, and the tree's list
// changes only in the last step. The caller keeps its arrays, since values and probabilities are
// copied.
int sp_read_discrete_indep(StocStruct *st, EventTree *tree, int iRow, int jCol, int iStv, int n,
                           const double *probs, const double *values, int rule) {
  if (!st || !tree) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (rule < KX_REPLACE || rule > KX_MULTIPLY) return KXERR_PARAMETER_OUT_OF_RANGE;
  // Written before the distribution is checked, so the text also shows calls that are then
  // refused.
  if (StocData *s = tracing(st)) sp_export_discrete_call(s, iRow, jCol, iStv, n, probs, values);
  int rc = 0;
  // A mapped parameter is identified by iStv alone; row and column are not passed on.
  if (mapped_path(st)) return sp_mapped_discrete(st, tree, iStv, n, probs, values, rule);
  if (n > 0 && (!probs || !values)) return KXERR_ILLEGAL_NULL_POINTER;
  rc = sp_reserve_event(tree, 100);
  if (rc) return rc;
  double sum = 0.0;
  if (!sp_prob_sum_ok(probs, n, &sum)) {
    sp_log(st->back, 1, "\nINDEP probability (%g) is invalid...\n", sum);
    return KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF;
  }
  SpElement el{};
  rc = sp_check_element(st, SpAdder::kIndep, iRow, jCol, iStv, &el);
  if (rc) return rc;
  PendingEvent p;
  p.e.type = SP_EVENT_DISCRETE;
  p.e.rule = rule;
  p.e.stage = el.stage;
  if (sp_calloc(&p.e.discrete, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  DiscreteIndepData *d = p.e.discrete;
  // The core value is not asked for: the event stores its outcomes and the rule as given, apart
  // from the sign.
  rc = sp_locate_element(st, el.stage, el.row, el.col, &d->loc.block, &d->loc.pos, &d->loc.kind, nullptr);
  if (rc) return rc;
  if (sp_calloc(&d->values, n) || sp_calloc(&d->probs, n)) return KXERR_NOT_ENOUGH_MEMORY;
  d->n = n;
  for (int k = 0; k < n; ++k) {
    // With a mapped sign of -1, an outcome of 5 that replaces is stored as -5, while a factor of 5
    // stays 5.
    d->values[k] = sp_outcome_sign(el.sign, rule) * values[k];
    d->probs[k] = probs[k];
  }
  // Uses the stored values rather than the caller's, so that the pools hold exactly what the event
  // refers to.
  rc = pool_values(st, el, d->values, n);
  if (rc) return rc;
  append_event(tree, p.e);
  p.handed = true;
  return 0;
}

// Follows the same order as sp_read_discrete_indep, but stores parameters and a sampler in place
// of outcomes. The sign of the element is not applied here.
int sp_read_param_indep(StocStruct *st, EventTree *tree, int iRow, int jCol, int iStv, int code,
                        int nParams, const double *params, int rule) {
  if (!st || !tree) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (rule < KX_REPLACE || rule > KX_MULTIPLY) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (StocData *s = tracing(st)) sp_export_param_call(s, iRow, jCol, iStv, code, nParams, params);
  int rc = 0;
  if (mapped_path(st)) return sp_mapped_param(st, tree, iStv, code, nParams, params, rule);
  if (nParams > 0 && !params) return KXERR_ILLEGAL_NULL_POINTER;
  rc = sp_reserve_event(tree, 100);
  if (rc) return rc;
  // Checks the code and its parameters before anything is allocated, so a bad distribution costs
  // nothing to refuse.
  rc = dist_check_params(code, params, nParams);
  if (rc) return rc;
  // The record keeps at most three parameters; no distribution takes more.
  if (nParams < 0 || nParams > 3) return KXERR_INVALID_DISTRIBUTION_PARAMETER_NUMBER;
  PendingEvent p;
  // The distribution code doubles as the event type; append_event and sp_drop_events_from depend
  // on it differing from the discrete and BLOCKS types.
  p.e.type = code;
  p.e.rule = rule;
  if (sp_calloc(&p.e.param, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  ParamIndepData *d = p.e.param;
  SpElement el{};
  rc = sp_check_element(st, SpAdder::kIndep, iRow, jCol, iStv, &el);
  if (rc) return rc;
  rc = sp_locate_element(st, el.stage, el.row, el.col, &d->loc.block, &d->loc.pos, &d->loc.kind, nullptr);
  if (rc) return rc;
  // An instruction-list parameter is already identified by its location, so only other elements
  // keep the caller's parameter index.
  d->src_param = el.param ? SP_NO_STAGE : iStv;
  d->nparams = nParams;
  for (int k = 0; k < nParams; ++k) d->params[k] = params[k];
  KXmodel m = st->back ? st->back->model : nullptr;
  d->samp = KXsampCreate(m ? m->pEnv : nullptr, code, &rc);
  // Creation may fail without setting a code; returning rc alone would then report success for an
  // event that was never added.
  if (!d->samp) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < nParams; ++k) {
    rc = KXsampSetDistrParam(d->samp, k, params[k]);
    if (rc) return rc;
  }
  p.e.stage = el.stage;
  // Made on the first parametric event, one counter per stage, and before append_event, which
  // would otherwise leave this event uncounted.
  if (!tree->stage_nspar && sp_calloc(&tree->stage_nspar, st->nstages)) return KXERR_NOT_ENOUGH_MEMORY;
  append_event(tree, p.e);
  p.handed = true;
  return 0;
}

// Builds all realizations in one pending event and appends it once, so an error in the last
// element of the last realization still leaves the list as it was. Every element must belong to
// the given stage.
int spc_add_block_event(StocStruct *st, EventTree *tree, int stage, int nRealz, const double *probs,
                        const int *starts, const int *rows, const int *cols, const int *stvs,
                        const double *values, int rule) {
  if (!st || !tree) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (rule < KX_REPLACE || rule > KX_MULTIPLY || nRealz < 1) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (stage < 0 || stage >= st->nstages) return KXERR_INDEX_OUT_OF_RANGE;
  if (!probs || !starts) return KXERR_ILLEGAL_NULL_POINTER;
  // Unlike in the single-element adders, the probabilities are checked before the source text is
  // written, so a refused distribution leaves no text here.
  double sum = 0.0;
  if (!sp_prob_sum_ok(probs, nRealz, &sum)) {
    sp_log(st->back, 1, "\nBLOCK probability (%g) is invalid...\n", sum);
    return KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF;
  }
  int rc = 0;
  if (StocData *s = tracing(st)) {
    rc = sp_export_block_call(s, stage, nRealz, probs, starts, rows, cols, stvs, values);
    if (rc) return rc;
  }
  if (mapped_path(st)) return sp_mapped_blocks(st, tree, stage, nRealz, probs, starts, stvs, values, rule);
  // Decides which arrays the caller must supply: parameter indices for an instruction-list core,
  // rows and columns otherwise.
  const bool byParam = (st->sflags & SP_SF_ILIST) != 0;
  rc = sp_reserve_event(tree, 1);
  if (rc) return rc;
  PendingEvent p;
  p.e.type = SP_EVENT_BLOCKS;
  p.e.rule = rule;
  p.e.stage = stage;
  if (sp_calloc(&p.e.block, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  BlockEventData *b = p.e.block;
  if (sp_calloc(&b->realz, nRealz) || sp_calloc(&b->probs, nRealz)) return KXERR_NOT_ENOUGH_MEMORY;
  b->nrealz = nRealz;
  for (int r = 0; r < nRealz; ++r) b->probs[r] = probs[r];
  for (int r = 0; r < nRealz; ++r) {
    // starts needs nRealz + 1 entries. With 0, 2, 2, 5 the first realization has entries 0 and 1,
    // the second is empty, and the third has entries 2 to 4.
    const int n = starts[r + 1] - starts[r];
    if (n < 0 || starts[r] < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
    // The arrays are required only by a realization that has elements; an empty one passes with
    // null pointers.
    if (n > 0 && (!values || (byParam ? !stvs : (!rows || !cols)))) return KXERR_ILLEGAL_NULL_POINTER;
    BlockRealization &z = b->realz[r];
    if (sp_calloc(&z.blocks, n) || sp_calloc(&z.positions, n) || sp_calloc(&z.kinds, n) ||
        sp_calloc(&z.values, n))
      return KXERR_NOT_ENOUGH_MEMORY;
    z.n = n;
    for (int e = 0; e < n; ++e) {
      const int k = starts[r] + e;
      SpElement el{};
      rc = sp_check_element(st, SpAdder::kBlocks, rows ? rows[k] : 0, cols ? cols[k] : 0,
                            stvs ? stvs[k] : -1, &el);
      // An element of another stage does not belong in this event's blocks.
      if (rc == KXERR_PARAMETER_OUT_OF_RANGE && el.stage < 0 && !el.param) rc = KXERR_INDEX_OUT_OF_RANGE;
      // sp_locate_element is called with the event's stage, so an element of another stage has to
      // be stopped here.
      if (!rc && el.stage != stage) rc = KXERR_INDEX_OUT_OF_RANGE;
      if (rc) return rc;
      rc = sp_locate_element(st, stage, el.row, el.col, &z.blocks[e], &z.positions[e], &z.kinds[e], nullptr);
      if (rc) return rc;
      z.values[e] = sp_outcome_sign(el.sign, rule) * values[k];
      rc = pool_values(st, el, &z.values[e], 1);
      if (rc) return rc;
    }
  }
  append_event(tree, p.e);
  p.handed = true;
  return 0;
}

// Reads the current right-hand side of row i from the model and makes it the only outcome, with
// probability 1 and the replacing rule. The row thus gets a stochastic element in stage s without
// its value changing.
int sp_add_row_rhs_event(KXmodel model, int s, int i) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  char type = 0, nonlinear = 0;
  double rhs = 0.0;
  int rc = KXgetConstraintDatai(model, i, &type, &nonlinear, &rhs);
  if (rc) return rc;
  StocData *sd = model->pStocData;
  const double prob = 1.0;
  const int starts[2] = {0, 1}, rows[1] = {i}, cols[1] = {KX_COL_RHS};
  return spc_add_block_event(&sd->stoc, &sd->tree, s, 1, &prob, starts, rows, cols, nullptr, &rhs,
                             KX_REPLACE);
}

namespace {

// The common front of the exported adders: a model with stochastic data whose core
// is set up.
int adder_front(KXmodel m) {
  // The order matters: each test makes the next pointer valid to follow, and the last one confirms
  // that stages and blocks are set up before an adder uses them.
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  return sp_adder_ready(&m->pStocData->stoc);
}

}  // namespace

// Structure and event tree both come from the same record, as the adders store locations that are
// valid only for the blocks of that structure.
KXAPI int KXaddDiscreteIndep(KXmodel pModel, int iRow, int jCol, int iStv, int nRealizations,
                             const double *padProbs, const double *padVals, int iModifyRule) {
  return run_model_change(pModel, [&] {
    const int rc = adder_front(pModel);
    if (rc) return rc;
    StocData *s = pModel->pStocData;
    return sp_read_discrete_indep(&s->stoc, &s->tree, iRow, jCol, iStv, nRealizations, padProbs,
                                  padVals, iModifyRule);
  });
}

// nDistType becomes the event type once dist_check_params has accepted it, and at most three
// parameters are taken.
KXAPI int KXaddParamDistIndep(KXmodel pModel, int iRow, int jCol, int iStv, int nDistType,
                              int nParams, const double *padParams, int iModifyRule) {
  return run_model_change(pModel, [&] {
    const int rc = adder_front(pModel);
    if (rc) return rc;
    StocData *s = pModel->pStocData;
    return sp_read_param_indep(&s->stoc, &s->tree, iRow, jCol, iStv, nDistType, nParams,
                               padParams, iModifyRule);
  });
}

// pakStart must hold nRealzBlock + 1 offsets into the element arrays. Which of paiRows, paiCols
// and paiStvs may be null depends on the core and is decided in spc_add_block_event.
KXAPI int KXaddDiscreteBlocks(KXmodel pModel, int iStage, int nRealzBlock, const double *padProb,
                              const int *pakStart, const int *paiRows, const int *paiCols,
                              const int *paiStvs, const double *padVals, int iModifyRule) {
  return run_model_change(pModel, [&] {
    const int rc = adder_front(pModel);
    if (rc) return rc;
    StocData *s = pModel->pStocData;
    return spc_add_block_event(&s->stoc, &s->tree, iStage, nRealzBlock, padProb, pakStart, paiRows,
                               paiCols, paiStvs, padVals, iModifyRule);
  });
}
