// Correlation induction by rank reordering (Iman and Conover): the scores of the
// samples are decorrelated with the factor of their own Pearson matrix and correlated
// with the factor of the target; each sample's points are then rearranged so that
// their ranks follow the ranks of the transformed scores.  The samples' marginals stay
// as they are, and the work is done on copies: only a complete success stores induced
// points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "factor/dense.h"
#include "factor/ldlt.h"
#include "random/corr.h"
#include "random/rg_perm_stats.h"
#include "random/samp.h"
#include "runtime/guard.h"
#include "runtime/mem.h"
#include "stoch/stoc_sort.h"

namespace {

struct Options {
  double shift = 1e-6;
  int form = LMAT_DENSE_FULL;
  int repair = 5;
  int scale = 0;
};

Options read_options(KXenv env) {
  Options o;
  int form = -1;
  KXgetEnvDouParameter(env, KX_DPARAM_CORR_DIAG_SHIFT, &o.shift);
  KXgetEnvIntParameter(env, KX_IPARAM_CORR_MATRIX_FORM, &form);
  KXgetEnvIntParameter(env, KX_IPARAM_CORR_REPAIR, &o.repair);
  KXgetEnvIntParameter(env, KX_IPARAM_CORR_SCALE, &o.scale);
  o.form = corr_form_of_option(form);
  return o;
}

// Owns a matrix and a factor for the length of a call.
struct Work {
  LMatrix *E = nullptr;
  LMatrix *H = nullptr;
  CholFactor fE{};
  CholFactor fH{};
  Work() {
    la_chol_init(&fE);
    la_chol_init(&fH);
  }
  ~Work() {
    util_lmat_free(&E);
    util_lmat_free(&H);
    la_chol_free(&fE);
    la_chol_free(&fH);
  }
  Work(const Work &) = delete;
  Work &operator=(const Work &) = delete;
};

// Factors m into f, repairing it when it is neither positive definite nor
// semidefinite.  denseErrorIsFailure: an error of the dense factorisation counts as
// "not positive definite" (the sample matrix) instead of ending the call.
int factor_or_repair(KXenv env, const Options &o, LMatrix *m, CholFactor *f, bool denseErrorIsFailure) {
  const int d = m->count;
  int status = 1;
  int rc = 0;
  if (m->nzCapacity >= 0) {
    rc = chol_sparse_psd_check(0, f, m, d, &status);
    if (rc) return rc;
  } else {
    rc = la_dense_factorize(m, f, &status);
    if (rc && !denseErrorIsFailure) return rc;
    if (rc) status = 1;
  }
  if (status == 2 || status == 4) return 0;
  // The repairs read a dense matrix: a sparse one is brought to dense full form.
  LMatrix *dense = m;
  LMatrix *made = nullptr;
  if (m->nzCapacity >= 0) {
    std::vector<double> full;
    if ((rc = corr_lmat_dense(m, d, full)) != 0) return rc;
    made = util_lmat_create(d, d, LMAT_DENSE_FULL);
    if (!made) return KXERR_NOT_ENOUGH_MEMORY;
    std::copy(full.begin(), full.end(), made->value);
    dense = made;
  }
  rc = KXERR_MODEL_NOT_CONVEX;
  const bool projections = (o.repair & 4) != 0;
  if (projections) rc = corr_repair_projections(env, f, dense);
  if ((!projections || rc == KXERR_MODEL_NOT_CONVEX) && (o.repair & 16)) rc = corr_repair_nlp(env, f, dense);
  util_lmat_free(&made);
  return rc;
}

}  // namespace

int corr_induce_scores(KXenv env, int d, int n, std::vector<std::vector<double>> &scores,
                       const std::vector<std::vector<double>> &sortKeys, const std::vector<double> &scale,
                       int nnz, const int *rows, const int *cols, const double *values,
                       std::vector<std::vector<int>> &perm) {
  const Options o = read_options(env);
  // The triplets by (smaller, larger) index, the diagonal shifted.
  std::vector<std::int64_t> pos(nnz);
  std::vector<int> lo(nnz), hi(nnz);
  std::vector<double> val(nnz);
  for (int e = 0; e < nnz; ++e) {
    if (rows[e] < 0 || rows[e] >= d || cols[e] < 0 || cols[e] >= d) return KXERR_ERROR_IN_INPUT;
    // A NaN entry passes the factorisation's pivot tests and leaves a factor that
    // reorders nothing: the call would succeed without the target.
    if (!std::isfinite(values[e])) return KXERR_ERROR_IN_INPUT;
    lo[e] = std::min(rows[e], cols[e]);
    hi[e] = std::max(rows[e], cols[e]);
    pos[e] = e;
  }
  if (nnz > 1) sp_qsort_ikey_i_p(pos.data(), lo.data(), hi.data(), 0, nnz - 1);
  for (int e = 0; e < nnz; ++e) {
    const int from = static_cast<int>(pos[e]);
    val[e] = values[from] + (lo[e] == hi[e] ? o.shift : 0.0);
  }

  Work w;
  std::vector<double> r;
  samp_pearson_dense(d, n, scores, r);
  w.E = corr_lmat_new(d, o.form, 2 * d + 100);
  if (!w.E) return KXERR_NOT_ENOUGH_MEMORY;
  int rc = corr_lmat_store(w.E, d, r);
  if (rc) return rc;
  if ((rc = samp_lmat_from_triplets(d, val.data(), hi.data(), lo.data(), nnz, &w.H, o.form)) != 0) return rc;
  if ((rc = factor_or_repair(env, o, w.E, &w.fE, true)) != 0) return rc;
  if ((rc = factor_or_repair(env, o, w.H, &w.fH, false)) != 0) return rc;

  // F_E^-1 takes scores of correlation E to uncorrelated ones only when every score has
  // unit variance; scores of different spreads (a gamma sample beside a normal one)
  // would reach a correlation other than H.  So each score is divided by the standard
  // deviation of its sample (the one E is made with); a constant shift of a sample's
  // scores moves its transformed scores by a constant and leaves their ranks alone.
  // With the scaling option the values are first divided by (largest absolute point +
  // 1) and the transformed scores multiplied back; the standard deviation is then that
  // of the scaled values, so the scaled scores have unit variance as well (dividing by
  // the scale factor on top of the unscaled deviation would give the samples different
  // spreads again).
  std::vector<double> unit(d), factor(d);
  for (int j = 0; j < d; ++j) {
    factor[j] = o.scale == 1 ? scale[j] : 1.0;
    double m = 0, ss = 0;
    for (int i = 0; i < n; ++i) m += scores[j][i];
    m /= n;
    for (int i = 0; i < n; ++i) ss += (scores[j][i] - m) * (scores[j][i] - m);
    const double sd = n > 1 ? std::sqrt(ss / (n - 1)) : 0.0;
    unit[j] = (sd <= 1e-8 ? 1.0 : sd) / factor[j];
  }

  // z = F_H F_E^-1 x for every point.
  std::vector<double> x(d), y(d), z(d);
  std::vector<std::vector<double>> induced(d, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < d; ++j) x[j] = scores[j][i] / factor[j] / unit[j];
    if ((rc = stat_factor_solve(&w.fE, x.data(), y.data())) != 0) return rc;
    if ((rc = stat_factor_times(&w.fH, y.data(), z.data())) != 0) return rc;
    for (int j = 0; j < d; ++j) induced[j][i] = z[j] * factor[j];
  }

  // The point whose value has rank t goes to the place whose score has rank t.
  perm.assign(d, std::vector<int>(n));
  std::vector<int> byScore(n), byValue(n);
  std::vector<double> key(n);
  for (int j = 0; j < d; ++j) {
    std::iota(byScore.begin(), byScore.end(), 0);
    key = induced[j];
    if (n > 1) sp_qsort_int_by_dkey(byScore.data(), key.data(), 0, n - 1);
    std::iota(byValue.begin(), byValue.end(), 0);
    key = sortKeys[j];
    if (n > 1) sp_qsort_int_by_dkey(byValue.data(), key.data(), 0, n - 1);
    for (int t = 0; t < n; ++t) perm[j][byScore[t]] = byValue[t];
  }
  return 0;
}

int corr_commit_induced(KXsamp *samples, int d, int n, const std::vector<std::vector<int>> &perm) {
  for (int j = 0; j < d; ++j) {
    KXsampRec *s = samples[j];
    if (s->ci_count != n || !s->ci_points) {
      mem_free(&s->ci_points);
      s->ci_count = 0;
      if (mem_malloc_doubles(&s->ci_points, n, MEM_HERE) != 0) {
        corr_drop_induced(samples, d);
        return KXERR_NOT_ENOUGH_MEMORY;
      }
    }
  }
  for (int j = 0; j < d; ++j) {
    KXsampRec *s = samples[j];
    for (int i = 0; i < n; ++i) s->ci_points[i] = s->points[perm[j][i]];
    s->ci_count = n;
  }
  return 0;
}

void corr_drop_induced(KXsamp *samples, int d) {
  for (int j = 0; j < d; ++j)
    if (samples[j]) {
      mem_free(&samples[j]->ci_points);
      samples[j]->ci_count = 0;
    }
}

namespace {

// The sizes of the samples: 2369, 2025 (different sizes or none), 2371 (fewer points
// than samples).
int check_sizes(KXsamp *samples, int d, int *n) {
  if (d < 1) return KXERR_ERROR_IN_INPUT;
  for (int j = 0; j < d; ++j)
    if (!samples[j]) return KXERR_ILLEGAL_NULL_POINTER;
  int nmin = samples[0]->npoints, nmax = nmin;
  for (int j = 1; j < d; ++j) {
    nmin = std::min(nmin, samples[j]->npoints);
    nmax = std::max(nmax, samples[j]->npoints);
  }
  if (nmin <= 0) return KXERR_SAMPLE_POINTS_NOT_GENERATED;
  if (nmin != nmax) return KXERR_ERROR_IN_INPUT;
  if (d > nmin) return KXERR_SAMPLE_SIZES_TOO_SMALL;
  *n = nmin;
  return 0;
}

}  // namespace

int corr_induce_samples(KXsamp *samples, int d, int nnz, const int *rows, const int *cols, const double *values,
                        bool normalScores) {
  if (!samples || !rows || !cols || !values) return KXERR_ILLEGAL_NULL_POINTER;
  if (nnz < 0) return KXERR_ERROR_IN_INPUT;
  int n = 0;
  int rc = check_sizes(samples, d, &n);
  if (rc) return rc;
  std::vector<std::vector<double>> keys;
  int count = 0;
  if ((rc = samp_corr_collect(samples, d, 0, keys, &count)) != 0) return rc;
  std::vector<double> scale(d);
  for (int j = 0; j < d; ++j) scale[j] = samples[j]->max_abs_point + 1.0;
  std::vector<std::vector<double>> scores = keys;
  std::vector<std::vector<int>> perm;
  if (normalScores) rc = corr_normal_scores(samples, d, n, scores);
  if (!rc) rc = corr_induce_scores(samples[0]->env, d, n, scores, keys, scale, nnz, rows, cols, values, perm);
  if (!rc) rc = corr_commit_induced(samples, d, n, perm);
  if (rc) corr_drop_induced(samples, d);
  return rc;
}

int samp_induce_corr(KXsamp *samples, int d, int nnz, const int *rows, const int *cols, const double *values) {
  return run_guarded([&] { return corr_induce_samples(samples, d, nnz, rows, cols, values, false); });
}
