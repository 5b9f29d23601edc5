// Rank correlation targets: Kendall and Spearman targets are converted to Pearson
// targets on normal scores (r = sin(tau pi/2), r = 2 sin(rho pi/6)) and induced on the
// standard normal scores of the samples' points; and the exported entry point.
#include <algorithm>
#include <cmath>

#include "random/corr.h"
#include "random/samp.h"
#include "runtime/guard.h"

namespace {

// A temporary standard normal sample, deleted with the holder.
struct NormalSample {
  // Stays null when the sample cannot be created; corr_normal_scores tests it before use.
  KXsamp s = nullptr;
  explicit NormalSample(KXenv env) {
    int err = 0;
    s = KXsampCreate(env, KX_DIST_NORMAL, &err);
    if (s) {
      KXsampSetDistrParam(s, 0, 0.0);
      KXsampSetDistrParam(s, 1, 1.0);
    }
  }
  ~NormalSample() { KXsampDelete(&s); }
  // A copy would hold the same handle, and the two destructors would delete it twice.
  NormalSample(const NormalSample &) = delete;
  NormalSample &operator=(const NormalSample &) = delete;
};

// A truncated value (2353) comes with a usable result.
bool usable(int rc) { return rc == 0 || rc == KXERR_DISTRIBUTION_VALUE_TRUNCATED; }

// Only the target values are converted here; indices and sample sizes are checked further down, in
// corr_induce_samples and the functions it calls.
int induce_rank_target(KXsamp *samples, int d, int nnz, const int *rows, const int *cols, const double *values,
                       int type) {
  if (!samples || !rows || !cols || !values) return KXERR_ILLEGAL_NULL_POINTER;
  if (nnz < 0) return KXERR_ERROR_IN_INPUT;
  return run_guarded([&] {
    // 2 atan(1) is pi/2, and a third of it pi/6. A tau of 0.5 becomes sin(pi/4) = 0.707, and a rho
    // of 0.5 becomes 2 sin(pi/12) = 0.518. A diagonal entry of 1 stays 1 under both formulas.
    const double c = type == KX_CORR_KENDALL ? 2.0 * std::atan(1.0) : 2.0 * std::atan(1.0) / 3.0;
    std::vector<double> converted(nnz);
    for (int e = 0; e < nnz; ++e)
      converted[e] = type == KX_CORR_KENDALL ? std::sin(values[e] * c) : 2.0 * std::sin(values[e] * c);
    return corr_induce_samples(samples, d, nnz, rows, cols, converted.data(), true);
  });
}

}  // namespace

// Replaces each score by the standard normal quantile of the point's own distribution function.
// The caller must pass scores already sized d by n; after an error they may be partly overwritten.
int corr_normal_scores(KXsamp *samples, int d, int n, std::vector<std::vector<double>> &scores) {
  NormalSample normal(samples[0]->env);
  if (!normal.s) return KXERR_NOT_ENOUGH_MEMORY;
  for (int j = 0; j < d; ++j) {
    KXsampRec *s = samples[j];
    if (!s) return KXERR_ILLEGAL_NULL_POINTER;
    if (!s->points || s->npoints < n) return KXERR_INFORMATION_NOT_AVAILABLE;
    for (int i = 0; i < n; ++i) {
      double u = 0, z = 0;
      int rc = KXsampEvalDistr(s, KX_FUNC_CDF, s->points[i], &u);
      if (!usable(rc)) return rc;
      // Keeps a probability that came out slightly above 1 within the domain of the inverse below.
      u = std::min(u, 1.0);
      // A point at u = 0.975 gets the score 1.96, whatever the distribution of its sample.
      rc = KXsampEvalDistr(normal.s, KX_FUNC_CDFINV, u, &z);
      if (!usable(rc)) return rc;
      scores[j][i] = z;
    }
  }
  return 0;
}

int samp_induce_corr_kendall(KXsamp *samples, int d, int nnz, const int *rows, const int *cols,
                             const double *values) {
  return induce_rank_target(samples, d, nnz, rows, cols, values, KX_CORR_KENDALL);
}

int samp_induce_corr_spearman(KXsamp *samples, int d, int nnz, const int *rows, const int *cols,
                              const double *values) {
  return induce_rank_target(samples, d, nnz, rows, cols, values, KX_CORR_SPEARMAN);
}

// Pearson targets are induced on the point values themselves, the two rank types on normal scores.
// All three leave the generated points as they are and store the rearranged ones beside them.
KXAPI int KXsampInduceCorrelation(KXsamp *paSamples, int nSamples, int nCorrType, int nNZ, const int *paiRows,
                                  const int *paiCols, const double *padVals) {
  if (!paSamples) return KXERR_ILLEGAL_NULL_POINTER;
  switch (nCorrType) {
    case KX_CORR_PEARSON: return samp_induce_corr(paSamples, nSamples, nNZ, paiRows, paiCols, padVals);
    case KX_CORR_KENDALL: return samp_induce_corr_kendall(paSamples, nSamples, nNZ, paiRows, paiCols, padVals);
    case KX_CORR_SPEARMAN: return samp_induce_corr_spearman(paSamples, nSamples, nNZ, paiRows, paiCols, padVals);
    default: return KXERR_INVALID_CORRELATION_TYPE;
  }
}
