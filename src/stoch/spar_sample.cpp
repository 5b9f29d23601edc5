// The samples of the events of a stochastic program: one sample object per event,
// drawn with the event's generator or the record's, and the sample-size entry point.
#include <cstring>
#include <vector>

#include "model/model.h"
#include "random/samp.h"
#include "runtime/guard.h"
#include "runtime/mem.h"
#include "stoch/c_source_export.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_sample.h"

namespace {

// A table sample (discrete outcomes or block realizations) generated with n points.
int table_sample(StocData *s, KXsamp *slot, int kind, int len, const double *probs, const double *values, KXrg rg,
                 int n) {
  // An occupied slot is refused before a new object is created, so points drawn earlier are not
  // overwritten and their object is not lost.
  if (*slot) return KXERR_SAMPLE_POINTS_ALREADY_GENERATED;
  int rc = 0;
  KXsamp smp = KXsampCreate(s->model->pEnv, kind, &rc);
  if (!smp) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  rc = KXsampLoadDiscretePdfTable(smp, len, probs, values);
  if (!rc) rc = KXsampSetRG(smp, rg);
  if (!rc) rc = KXsampGenerate(smp, s->opt.varcontrol_method, n);
  // The slot is filled only after loading, generator and generation have succeeded; a failure
  // deletes the object and leaves the slot null, so the event can be sampled again.
  if (rc) {
    KXsampDelete(&smp);
    return rc;
  }
  *slot = smp;
  return 0;
}

}  // namespace

// The event's form decides the road: discrete and block events get a new table sample, while a
// parametric event fills the sample object it holds or gets one here. The number of points comes
// from the size stored for the event's stage, so the sizes must be in the record before this call.
int spc_make_spar_sample(StocData *s, StocEvent *e) {
  if (!s || !e || !s->model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!s->stoc.sample_sizes || e->stage < 0 || e->stage >= s->stoc.nstages) return KXERR_INTERNAL_ERROR;
  KXrg rg = e->rg ? e->rg : s->rg;
  const int n = s->stoc.sample_sizes[e->stage];
  if (e->discrete) {
    const DiscreteIndepData *d = e->discrete;
    return table_sample(s, &e->discrete->samp, KX_DIST_DISCRETE, d->n, d->probs, d->values, rg, n);
  }
  if (e->block)
    return table_sample(s, &e->block->samp, KX_DIST_DISCRETE_BLOCK, e->block->nrealz, e->block->probs, nullptr, rg, n);
  ParamIndepData *p = e->param;
  if (!p) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = 0;
  if (!p->samp) {
    p->samp = KXsampCreate(s->model->pEnv, e->type, &rc);
    if (!p->samp) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
    for (int k = 0; k < p->nparams; ++k) {
      rc = KXsampSetDistrParam(p->samp, k, p->params[k]);
      if (rc) return rc;
    }
  }
  // Points that came from another occurrence of the parameter count as done; points drawn for this
  // event itself are an error until spc_clear_event_samples removes them.
  if (p->samp->npoints > 0) return p->samp->copied_points ? 0 : KXERR_SAMPLE_POINTS_ALREADY_GENERATED;
  rc = KXsampSetRG(p->samp, rg);
  if (!rc) rc = KXsampGenerate(p->samp, s->opt.varcontrol_method, n);
  if (rc) return rc;
  // Every other occurrence of the same stochastic parameter takes the same points.
  if (p->src_param <= 0) return 0;
  EventTree &t = s->tree;
  for (int k = 0; k < t.nevents; ++k) {
    ParamIndepData *q = t.events[k].param;
    if (!q || q == p || q->src_param != p->src_param || !q->samp || q->samp == p->samp) continue;
    // An occurrence without points is generated first to get a point array of its own; the values
    // drawn for it are then overwritten by the copy below.
    if (q->samp->npoints == 0) {
      rc = KXsampSetRG(q->samp, rg);
      if (!rc) rc = KXsampGenerate(q->samp, s->opt.varcontrol_method, n);
      if (rc) return rc;
    }
    // The copy takes its length from p, so a q of another size would be read or written out of
    // step.
    if (q->samp->npoints != p->samp->npoints) return KXERR_INTERNAL_ERROR;
    std::memcpy(q->samp->points, p->samp->points, sizeof(double) * static_cast<size_t>(p->samp->npoints));
    // This mark lets a later call for q's event return 0 instead of reporting points that already
    // exist.
    q->samp->copied_points = 1;
  }
  return 0;
}

// Table samples are deleted whole, because table_sample accepts only an empty slot.
void spc_clear_event_samples(StocData *s) {
  if (!s) return;
  EventTree &t = s->tree;
  for (int k = 0; k < t.nevents; ++k) {
    StocEvent &e = t.events[k];
    if (e.discrete) KXsampDelete(&e.discrete->samp);
    if (e.block) KXsampDelete(&e.block->samp);
    // A parametric event keeps its sample object (made when it was added) without
    // points.
    if (e.param && e.param->samp) {
      KXsamp p = e.param->samp;
      mem_free(&p->points);
      mem_free(&p->ci_points);
      // A count of zero is what spc_make_spar_sample tests before it generates again.
      p->npoints = p->ci_count = 0;
      p->copied_points = 0;
      p->next_point = 0;
    }
  }
}

int spc_set_sample_sizes(StocData *s, const int *sizes) {
  if (!s || !sizes) return KXERR_ILLEGAL_NULL_POINTER;
  // The export comes ahead of the checks, so a call refused below is still exported; its result
  // does not affect the sampling.
  if (s->opt.debug_level & 4) (void)sp_export_sampling(s, sizes);
  StocStruct &st = s->stoc;
  const int T = st.nstages;
  if (T < 1) return KXERR_STAGE_NUMBER_NOT_SET;
  for (int t = 1; t < T; ++t)
    if (sizes[t] == 0) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (s->sample_no != 0) return KXERR_MODEL_ALREADY_CONTAINS_SAMPLED_TREE;
  if (s->sampled) return KXERR_SAMPLE_POINTS_ALREADY_GENERATED;
  // The old sizes are copied because their array is freed before the sampling can fail.
  std::vector<int> kept;
  if (st.sample_sizes) kept.assign(st.sample_sizes, st.sample_sizes + T);
  int *fresh = nullptr;
  if (mem_calloc_ints(&fresh, T, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  int negative = 0;
  for (int t = 1; t < T; ++t) {
    fresh[t] = sizes[t];
    if (sizes[t] < 0) ++negative;
  }
  const bool chance = s->chance.count > 0;
  // Stage 0 takes the caller's size only with chance constraints, where it also replaces the
  // default sample size below; otherwise it is 1 and sizes[0] is ignored.
  fresh[0] = chance ? sizes[0] : 1;
  // Some negative sizes are allowed, but not in all later stages: with T = 3, sizes -1 and -1 give
  // negative = 2 and are refused, while -1 and 50 pass.
  if (negative == T - 1 && !chance) {
    mem_free(&fresh);
    sp_log(s, 1, "\n***Warning: no valid sample size is specified for any stage by the caller.\n");
    return KXERR_INVALID_SAMPLE_SIZE;
  }
  const int savedDefault = s->opt.nsample_stage;
  if (chance) s->opt.nsample_stage = sizes[0];
  // The new sizes go in before the tree is sampled, since spc_make_spar_sample reads them from the
  // record.
  mem_free(&st.sample_sizes);
  st.sample_sizes = fresh;
  const int rc = spc_sample_tree(s);
  if (rc) {
    // A refused run leaves the sizes and options as they were.
    s->opt.nsample_stage = savedDefault;
    mem_free(&st.sample_sizes);
    if (!kept.empty() && mem_calloc_ints(&st.sample_sizes, T, MEM_HERE) == 0)
      for (int t = 0; t < T; ++t) st.sample_sizes[t] = kept[static_cast<size_t>(t)];
  }
  return rc;
}

KXAPI int KXloadSampleSizes(KXmodel pModel, const int *panSampleSize) {
  return run_model_change(pModel, [&] {
    if (!pModel || !panSampleSize) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return spc_set_sample_sizes(pModel->pStocData, panSampleSize);
  });
}
