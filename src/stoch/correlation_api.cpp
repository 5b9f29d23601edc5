// The target correlation among the stochastic parameters, the correlation their samples
// reach, a parameter's own generator and its sample.  A parameter is named by its
// index (an instruction-list parameter's index, or for a linear core its event's place
// in the stage-sorted event list) or by the (row, column) of its element.
#include <cmath>
#include <vector>

#include "factor/containers.h"
#include "model/model.h"
#include "random/samp.h"
#include "runtime/guard.h"
#include "runtime/mem.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_sample.h"

namespace {

// One rounding step of a double at 1.0, so a diagonal coefficient computed as 1 but off in its
// last bit still passes.
constexpr double kUnitSlack = 2.220446049250313e-16;

int num_spars(KXmodel m, int *n) {
  *n = 0;
  // The count sets N, and with it the valid index range 0 .. N - 1 and the number of diagonal
  // entries that build_target completes.
  return KXgetInfo(m, KX_IINFO_NUM_SPARS, n);
}

// A new target matrix from the triplets, its diagonal completed; null with *error on
// refusal (the record's matrix is not touched).
SparseMat *build_target(int N, int nDim, int nnz, const int *r1, const int *r2, const double *v, int *error) {
  // The matrix belongs to this function until the final return hands it to the caller; a refusal
  // after the allocation goes through fail, which frees it.
  SparseMat *t = nullptr;
  *error = 0;
  if (sp_calloc(&t, 1)) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  auto fail = [&](int code) {
    la_spmat_free(t);
    mem_free(&t);
    *error = code;
    return nullptr;
  };
  // Room for the worst case, in which no diagonal entry is given and N are appended: nnz = 2 and N
  // = 3 reserve 5 slots. With both zero there is nothing to reserve and the resize is skipped.
  if (la_spmat_init(t) || (nnz + N > 0 && la_spmat_resize(t, nnz + N))) return fail(KXERR_NOT_ENOUGH_MEMORY);
  // Counts how often each diagonal position is given; 0 means it must be added below and more than
  // 1 is a refusal.
  std::vector<int> diag(static_cast<size_t>(N > 0 ? N : 1), 0);
  int ndiag = 0;
  for (int k = 0; k < nnz; ++k) {
    if (r1[k] < 0 || r1[k] >= N || r2[k] < 0 || r2[k] >= N) return fail(KXERR_INDEX_OUT_OF_RANGE);
    // A coefficient that is no number is no correlation (NaN would pass every range test).
    if (!std::isfinite(v[k])) return fail(KXERR_PARAMETER_OUT_OF_RANGE);
    if (r1[k] == r2[k]) {
      if (v[k] > 1.0 + kUnitSlack || v[k] < -1.0 - kUnitSlack) return fail(KXERR_PARAMETER_OUT_OF_RANGE);
      ++diag[static_cast<size_t>(r1[k])];
      ++ndiag;
    }
    t->rows[k] = r1[k];
    t->cols[k] = r2[k];
    t->values[k] = v[k];
  }
  t->order = nDim;
  t->count = nnz;
  // More than N diagonal entries over N positions must include a repeat, so the list is refused
  // before the per-position check.
  if (ndiag > N) return fail(KXERR_PARAMETER_OUT_OF_RANGE);
  int added = 0;
  // Missing diagonal entries are appended behind the caller's triplets as 1.0. With N = 3 and the
  // triplets (0,1,0.5) and (1,1,1.0), diag is 0,1,0, so (0,0) goes to slot 2, (2,2) to slot 3, and
  // the count becomes 4.
  for (int i = 0; i < N; ++i) {
    if (diag[static_cast<size_t>(i)] > 1) return fail(KXERR_PARAMETER_OUT_OF_RANGE);
    if (diag[static_cast<size_t>(i)] == 0) {
      t->rows[nnz + added] = i;
      t->cols[nnz + added] = i;
      t->values[nnz + added] = 1.0;
      ++added;
    }
  }
  // The order is the full parameter count even when the caller gave a smaller nDim, because the
  // completed diagonal covers all N parameters.
  t->order = N;
  t->count = nnz + added;
  return t;
}

// Whether event e is the parameter (iStv) or the element (iRow, jCol): 1 yes, 0 no,
// 2 an element of a block; the decoder's error in *error.
int matches(const StocData *s, int e, int iStv, int iRow, int jCol, int *error) {
  const StocEvent &ev = s->tree.events[e];
  int row = 0, col = 0;
  *error = 0;
  if (ev.block) {
    // The realizations are searched until a match, since each carries its own list of elements. An
    // instruction position is compared directly first, which spares the decoding.
    for (int r = 0; r < ev.block->nrealz; ++r) {
      const BlockRealization &z = ev.block->realz[r];
      for (int q = 0; q < z.n; ++q) {
        if (z.kinds[q] == SP_KIND_INSTRUCTION && z.positions[q] == iStv) return 2;
        *error = spc_element_coords(s, z.blocks[q], z.positions[q], z.kinds[q], &row, &col);
        // An error comes back together with 0, so callers must look at *error before they read the
        // result as "no match".
        if (*error) return 0;
        if (row == iRow && col == jCol) return 2;
      }
    }
    return 0;
  }
  const ElemLoc *loc = ev.discrete ? &ev.discrete->loc : ev.param ? &ev.param->loc : nullptr;
  if (!loc) return 0;
  // A negative iStv means that no index was given. When the index does not match, the element's
  // coordinates are still compared, so either way of naming the parameter can find the event.
  if (iStv >= 0 && spc_event_param_index(s, e) == iStv) return 1;
  *error = spc_element_coords(s, loc->block, loc->pos, loc->kind, &row, &col);
  return !*error && row == iRow && col == jCol ? 1 : 0;
}

// The sample is taken from the first distribution present, in the order discrete, parametric,
// block; an event with none of them gives null.
KXsamp event_sample(const StocEvent &ev) {
  return ev.discrete ? ev.discrete->samp : ev.param ? ev.param->samp : ev.block ? ev.block->samp : nullptr;
}

}  // namespace

// Finds the sample in two passes. Events with a single parameter are asked first; the elements of
// block events are searched after none of those has index k. The result may be null, so callers
// test it.
KXsamp spc_param_sample(const StocData *s, int k) {
  if (!s) return nullptr;
  const EventTree &t = s->tree;
  for (int e = 0; e < t.nevents; ++e)
    if ((t.events[e].discrete || t.events[e].param) && spc_event_param_index(s, e) == k)
      return event_sample(t.events[e]);
  // The elements of a block share the block's one sample, so different k can return the same
  // handle.
  for (int e = 0; e < t.nevents; ++e) {
    const BlockEventData *b = t.events[e].block;
    for (int r = 0; b && r < b->nrealz; ++r)
      for (int q = 0; q < b->realz[r].n; ++q)
        if (b->realz[r].positions[q] == k) return b->samp;
  }
  return nullptr;
}

KXAPI int KXloadCorrelationMatrix(KXmodel pModel, int nDim, int nCorrType, int nQCnonzeros, const int *paiQCvarndx1,
                                  const int *paiQCvarndx2, const double *padQCcoef) {
  return run_model_change(pModel, [&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    // The target steers how samples are drawn, so it is refused once a sampled record exists.
    if (s->sampled) return KXERR_SAMPLE_POINTS_ALREADY_GENERATED;
    int N = 0;
    int rc = num_spars(pModel, &N);
    if (rc) return rc;
    if (nDim < 0 || nDim > N || nQCnonzeros < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
    // The counts agree when there is one parameter per event. Three events of which one is a block
    // of two parameters give N = 4 against 3 and are refused.
    if (N != s->tree.nevents) return KXERR_SAMPLING_NOT_ALLOWED_BLOCK_DISTRIBUTIONS;
    if (nQCnonzeros > 0 && (!paiQCvarndx1 || !paiQCvarndx2 || !padQCcoef)) return KXERR_ILLEGAL_NULL_POINTER;
    // The setter's refusal of nCorrType ends the call before a matrix is built, so the loaded one
    // stays.
    rc = KXsetModelStocIntParameter(pModel, KX_IPARAM_STOC_CORRELATION_TYPE, nCorrType);
    if (rc) return rc;
    SparseMat *t = build_target(N, nDim, nQCnonzeros, paiQCvarndx1, paiQCvarndx2, padQCcoef, &rc);
    if (!t) return rc;
    // Only a complete matrix replaces the one loaded before.
    if (s->corr) {
      la_spmat_free(s->corr);
      mem_free(&s->corr);
    }
    // The record owns the matrix from here on.
    s->corr = t;
    return 0;
  });
}

// Type -1 returns the loaded target; other types compute the correlation of the samples, yet they
// too require a loaded target.
KXAPI int KXgetCorrelationMatrix(KXmodel pModel, int iFlag, int nCorrType, int *pnQCnonzeros, int *paiQCvarndx1,
                                 int *paiQCvarndx2, double *padQCcoef) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    const StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    if (!s->corr) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (nCorrType == -1) {
      const SparseMat *t = s->corr;
      // The count includes the completed diagonal: one off-diagonal entry loaded for two
      // parameters reads back as 3. Each output is optional, so a first call with null arrays can
      // fetch the count for sizing them.
      if (pnQCnonzeros) *pnQCnonzeros = t->count;
      for (int k = 0; k < t->count; ++k) {
        if (paiQCvarndx1) paiQCvarndx1[k] = t->rows[k];
        if (paiQCvarndx2) paiQCvarndx2[k] = t->cols[k];
        if (padQCcoef) padQCcoef[k] = t->values[k];
      }
      return 0;
    }
    int N = 0;
    const int rc = num_spars(pModel, &N);
    if (rc) return rc;
    if (N == 0) return KXERR_INFORMATION_NOT_AVAILABLE;
    std::vector<KXsamp> samples;
    // Parameters without a sample are left out and later ones move up: if k = 1 of three has none,
    // samples[1] is that of parameter 2.
    for (int k = 0; k < N; ++k)
      if (KXsamp smp = spc_param_sample(s, k)) samples.push_back(smp);
    // A correlation needs at least two samples.
    if (samples.size() < 2) return KXERR_INFORMATION_NOT_AVAILABLE;
    return KXsampGetCorrelationMatrix(samples.data(), static_cast<int>(samples.size()), iFlag, nCorrType,
                                      pnQCnonzeros, paiQCvarndx1, paiQCvarndx2, padQCcoef);
  });
}

KXAPI int KXsetStocParRG(KXmodel pModel, int iStv, int iRow, int jCol, KXrg pRG) {
  return run_model_change(pModel, [&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    if (s->tree.nevents == 0) return KXERR_STOCHASTIC_EVENTS_NOT_LOADED;
    if (s->tree.scen_table) return KXERR_SAMPLING_NOT_SUPPORTED_EXPLICIT_SCENARIOS;
    for (int e = 0; e < s->tree.nevents; ++e) {
      int err = 0;
      const int hit = matches(s, e, iStv, iRow, jCol, &err);
      if (err) return err;
      if (hit == 2) return KXERR_SAMPLING_NOT_ALLOWED_BLOCK_DISTRIBUTIONS;
      if (hit == 1) {
        StocEvent &ev = s->tree.events[e];
        // A generator already set is not replaced directly. Passing null clears it, after which
        // another can be set.
        if (pRG && ev.rg) return KXERR_RANDOM_GENERATOR_ALREADY_SET;
        ev.rg = pRG;
        return 0;
      }
    }
    return 0;
  });
}

KXAPI KXsamp KXgetStocParSample(KXmodel pModel, int iStv, int iRow, int jCol, int *pnErrorcode) {
  // The code stays "not available" unless a filled sample is found; decoder errors and missing
  // data end in the same answer, since the guarded result is dropped.
  int code = KXERR_INFORMATION_NOT_AVAILABLE;
  KXsamp out = nullptr;
  (void)run_guarded([&] {
    const StocData *s = pModel ? pModel->pStocData : nullptr;
    if (!s || s->tree.nevents == 0) return 0;
    for (int e = 0; e < s->tree.nevents; ++e) {
      int err = 0;
      const int hit = matches(s, e, iStv, iRow, jCol, &err);
      if (err) return 0;
      // Unlike in KXsetStocParRG, an element of a block (result 2) is accepted too and yields the
      // block's sample.
      if (hit) {
        out = event_sample(s->tree.events[e]);
        // A sample object may exist before anything was drawn; without points it is reported as
        // not available and null is returned.
        if (out && (out->npoints > 0 || out->ci_count > 0)) code = 0;
        else out = nullptr;
        return 0;
      }
    }
    return 0;
  });
  if (pnErrorcode) *pnErrorcode = code;
  return out;
}
