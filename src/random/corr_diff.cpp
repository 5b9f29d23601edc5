// The distance between the correlation target of a stochastic model, the Pearson
// matrix of the samples' generated points and that of their induced points.
#include <cmath>

#include "factor/containers.h"
#include "model/model.h"
#include "random/corr.h"
#include "random/samp.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_sample.h"

namespace {

// The sample of a stochastic parameter of the model, "not available" before sampling.
KXsamp stoc_par_sample(KXmodel model, int index, int *error) {
  KXsamp smp = spc_param_sample(model->pStocData, index);
  *error = smp ? 0 : KXERR_INFORMATION_NOT_AVAILABLE;
  return smp;
}

// The dense d x d array of a matrix made by fn, which the holder frees.
template <typename Make>
int dense_of(int d, std::vector<double> &full, Make make) {
  int rc = 0;
  LMatrix *m = make(&rc);
  if (!m) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  rc = corr_lmat_dense(m, d, full);
  util_lmat_free(&m);
  return rc;
}

int corr_diff(KXmodel model, KXsamp *samples, int d, int code, double *colMax, double *sqrtSum, double *maxDiff) {
  std::vector<KXsamp> own;
  if (!samples) {
    int rc = KXgetInfo(model, KX_IINFO_NUM_SPARS, &d);
    if (rc) return rc;
    if (d < 0) return KXERR_INFORMATION_NOT_AVAILABLE;
    own.assign(d, nullptr);
    for (int i = 0; i < d; ++i) {
      own[i] = stoc_par_sample(model, i, &rc);
      if (!own[i]) return rc ? rc : KXERR_INFORMATION_NOT_AVAILABLE;
    }
    samples = own.data();
  }
  const StocData *s = model->pStocData;
  if (!s || !s->corr) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (d < 1) return KXERR_ERROR_IN_INPUT;
  for (int j = 0; j < d; ++j)
    if (!samples[j]) return KXERR_ILLEGAL_NULL_POINTER;
  const SparseMat *t = s->corr;
  // The comparison reads every matrix as d x d: a target of another order is refused.
  if (t->order != d || t->count < 0 || (t->count > 0 && (!t->rows || !t->cols || !t->values)))
    return KXERR_ERROR_IN_INPUT;
  for (int e = 0; e < t->count; ++e)
    if (t->rows[e] < 0 || t->rows[e] >= d || t->cols[e] < 0 || t->cols[e] >= d) return KXERR_ERROR_IN_INPUT;
  if (code != KX_DINFO_CORRDIFF_TARGET_GENERATED && code != KX_DINFO_CORRDIFF_TARGET_INDUCED &&
      code != KX_DINFO_CORRDIFF_INDUCED_GENERATED)
    return KXERR_ERROR_IN_INPUT;
  int form = -1;
  KXgetEnvIntParameter(samples[0]->env, KX_IPARAM_CORR_MATRIX_FORM, &form);
  form = corr_form_of_option(form);
  std::vector<double> gen, ind, target;
  int rc = dense_of(d, gen, [&](int *err) { return samp_corr_pearson_new(samples, d, 0, form, err); });
  if (!rc) rc = dense_of(d, ind, [&](int *err) { return samp_corr_pearson_new(samples, d, 1, form, err); });
  if (rc) return rc;
  // The target as given: entries in either triangle, mirrored.
  target.assign(static_cast<std::size_t>(d) * d, 0.0);
  for (int e = 0; e < t->count; ++e) {
    target[t->rows[e] + static_cast<std::size_t>(t->cols[e]) * d] = t->values[e];
    target[t->cols[e] + static_cast<std::size_t>(t->rows[e]) * d] = t->values[e];
  }
  const std::vector<double> &A = code == KX_DINFO_CORRDIFF_INDUCED_GENERATED ? ind : target;
  const std::vector<double> &B = code == KX_DINFO_CORRDIFF_TARGET_INDUCED ? ind : gen;
  double best = -1, total = 0, largest = -1;
  for (int j = 0; j < d; ++j) {
    double col = 0;
    for (int i = 0; i < d; ++i) {
      const double delta = std::fabs(A[i + static_cast<std::size_t>(j) * d] - B[i + static_cast<std::size_t>(j) * d]);
      col += delta;
      total += delta;
      if (delta > largest) largest = delta;
    }
    if (col > best) best = col;
  }
  if (colMax) *colMax = best;
  if (sqrtSum) *sqrtSum = std::sqrt(total);
  if (maxDiff) *maxDiff = largest;
  return 0;
}

}  // namespace

KXAPI int KXsampGetCorrDiff(KXmodel pModel, KXsamp *paSamples, int nSamples, int nDiffType, double *pdColSumMax,
                            double *pdSqrtSum, double *pdMaxDiff) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return run_guarded([&] { return corr_diff(pModel, paSamples, nSamples, nDiffType, pdColSumMax, pdSqrtSum, pdMaxDiff); });
}
