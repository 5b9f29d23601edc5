// Sample objects: creation and deletion, distribution parameters, the generator and
// the host's distribution function, discrete tables of probabilities and values, and
// access to the generated and the correlation-induced points.
#include <cmath>
#include <cstring>
#include <new>

#include "random/samp.h"
#include "runtime/mem.h"

namespace {

bool tabled_code(int code) { return code >= KX_DIST_BINOMIAL && code <= KX_DIST_HYPER_GEOMETRIC; }

// The points of one of the sample's arrays: its address (the count 0 while it is null)
// or a copy of them.
int points_ptr(double *arr, int count, int *pnCount, double **ppPoints) {
  if (ppPoints && !arr) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (pnCount) *pnCount = arr ? count : 0;
  if (ppPoints) *ppPoints = arr;
  return 0;
}

int points_copy(const double *arr, int count, int *pnCount, double *padPoints) {
  if (!arr) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (pnCount) *pnCount = count;
  if (padPoints && count > 0) std::memcpy(padPoints, arr, sizeof(double) * count);
  return 0;
}

}  // namespace

KXAPI KXsamp KXsampCreate(KXenv pEnv, int nDistType, int *pnError) {
  KXsampRec *s = new (std::nothrow) KXsampRec();
  if (!s) {
    if (pnError) *pnError = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  s->dist_code = nDistType;
  for (double &p : s->params) p = SAMP_UNSET;
  s->param_capacity = SAMP_PARAMS;
  s->mean = s->sd = s->skewness = s->kurtosis = s->median = SAMP_UNSET;
  s->max_abs_point = 1.0;
  s->dist_median = SAMP_UNSET;
  s->default_size = SAMP_DEFAULT_SIZE;
  s->env = pEnv;
  if (pnError) *pnError = 0;
  return s;
}

KXAPI int KXsampDelete(KXsamp *ppSample) {
  if (!ppSample || !*ppSample) return 0;
  KXsampRec *s = *ppSample;
  mem_free(&s->points);
  mem_free(&s->ci_points);
  mem_free(&s->cdf_table);
  mem_free(&s->table_probs);
  mem_free(&s->table_values);
  mem_free(&s->binding_slots);
  delete s;
  *ppSample = nullptr;
  return 0;
}

KXAPI int KXsampSetDistrParam(KXsamp pSample, int nIndex, double dValue) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  if (nIndex < 0 || nIndex >= SAMP_PARAMS) return KXERR_INDEX_OUT_OF_RANGE;
  pSample->params[nIndex] = dValue;
  if (pSample->params_set < nIndex + 1) pSample->params_set = nIndex + 1;
  return 0;
}

KXAPI int KXsampGetDistrParam(KXsamp pSample, int nIndex, double *pdValue) {
  if (!pSample || !pdValue) return KXERR_ILLEGAL_NULL_POINTER;
  if (nIndex < 0 || nIndex >= SAMP_PARAMS) return KXERR_INDEX_OUT_OF_RANGE;
  *pdValue = pSample->params[nIndex];
  return 0;
}

KXAPI int KXsampSetRG(KXsamp pSample, KXrg pRG) {
  if (!pSample || !pRG) return KXERR_ILLEGAL_NULL_POINTER;
  pSample->rg = pRG;
  return 0;
}

KXAPI int KXsampSetUserDistr(KXsamp pSample, KXsampUserDistrFunc_t pfUserDistr,
                             void *pvUserData) {
  if (!pSample || !pfUserDistr) return KXERR_ILLEGAL_NULL_POINTER;
  pSample->user_fn = pfUserDistr;
  pSample->user_data = pvUserData;
  return 0;
}

// The new arrays are made first and take the place of the old ones only when all of
// them could be had, so a failed allocation leaves the sample as it was.  Values of an
// earlier load are dropped when none are given (they may not cover the new length),
// and a table loaded without probabilities holds zeros.
KXAPI int KXsampLoadDiscretePdfTable(KXsamp pSample, int nLength, const double *padProbs,
                                     const double *padValues) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  const int n = nLength < 1 ? pSample->default_size : nLength;
  if (!tabled_code(pSample->dist_code)) return KXERR_INVALID_DISTRIBUTION_TYPE;
  double *probs = nullptr, *values = nullptr, *cdf = nullptr;
  if (mem_calloc_doubles(&probs, n, MEM_HERE) != 0 ||
      (padValues && mem_malloc_doubles(&values, n, MEM_HERE) != 0) ||
      mem_calloc_doubles(&cdf, static_cast<mem_count_t>(n) + SAMP_TABLE_HEADER, MEM_HERE) != 0) {
    mem_free(&probs);
    mem_free(&values);
    mem_free(&cdf);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  mem_free(&pSample->table_probs);
  mem_free(&pSample->table_values);
  mem_free(&pSample->cdf_table);
  pSample->table_probs = probs;
  pSample->table_values = values;
  pSample->cdf_table = cdf;
  pSample->table_len = n;
  pSample->cdf_len = n + SAMP_TABLE_HEADER;
  pSample->values_sorted = 0;
  cdf[0] = pSample->dist_code;
  cdf[1] = pSample->cdf_len;
  cdf[2] = 0;
  cdf[3] = n - 1;
  cdf[4] = SAMP_TABLE_HEADER;
  if (padValues) std::memcpy(values, padValues, sizeof(double) * n);
  if (!padProbs) return 0;
  std::memcpy(probs, padProbs, sizeof(double) * n);
  double run = 0;
  bool signs = true;
  for (int k = 0; k < n; ++k) {
    run += probs[k];
    cdf[SAMP_TABLE_HEADER + k] = run;
    // A negative probability leaves running sums that fall, which no quantile search
    // can invert; the table stays loaded as with a wrong total.
    if (!(probs[k] >= 0.0)) signs = false;
  }
  return signs && std::fabs(run - 1.0) <= 0.001 ? 0 : KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF;
}

KXAPI int KXsampGetDiscretePdfTable(KXsamp pSample, int *pnLength, double *padProbs,
                                    double *padValues) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  if (!tabled_code(pSample->dist_code)) return KXERR_INVALID_DISTRIBUTION_TYPE;
  if (pnLength) *pnLength = pSample->table_len;
  const size_t bytes = sizeof(double) * static_cast<size_t>(pSample->table_len);
  if (padValues) {
    if (!pSample->table_values) return KXERR_INFORMATION_NOT_AVAILABLE;
    std::memcpy(padValues, pSample->table_values, bytes);
  }
  if (padProbs) {
    if (!pSample->table_probs) return KXERR_INFORMATION_NOT_AVAILABLE;
    std::memcpy(padProbs, pSample->table_probs, bytes);
  }
  return 0;
}

KXAPI int KXsampGetPointsPtr(KXsamp pSample, int *pnCount, double **ppPoints) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  return points_ptr(pSample->points, pSample->npoints, pnCount, ppPoints);
}

KXAPI int KXsampGetCIPointsPtr(KXsamp pSample, int *pnCount, double **ppPoints) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  return points_ptr(pSample->ci_points, pSample->ci_count, pnCount, ppPoints);
}

KXAPI int KXsampGetPoints(KXsamp pSample, int *pnCount, double *padPoints) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  return points_copy(pSample->points, pSample->npoints, pnCount, padPoints);
}

KXAPI int KXsampGetCIPoints(KXsamp pSample, int *pnCount, double *padPoints) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  return points_copy(pSample->ci_points, pSample->ci_count, pnCount, padPoints);
}

KXAPI int KXsampDoTest(void *pHandle) { return pHandle ? 0 : KXERR_ILLEGAL_NULL_POINTER; }
