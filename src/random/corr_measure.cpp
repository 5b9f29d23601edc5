// Correlation measures of sets of samples of equal size: Pearson's product-moment
// correlation, Kendall's tau-b and Spearman's rank correlation, over the generated or
// the correlation-induced points, and the exported matrix query.
#include <cmath>
#include <cstring>

#include "random/corr.h"
#include "random/samp.h"
#include "runtime/guard.h"
#include "stoch/stoc_sort.h"

// Maps a stored point to the value that enters the measures. For a discrete sample the point is a
// position in the table: 2.0 reads table_values[2], and a fraction is cut off by the cast. On
// false, value is left unset.
bool samp_point_value(const KXsampRec *s, double point, double *value) {
  if (s->dist_code != KX_DIST_DISCRETE) {
    *value = point;
    return true;
  }
  // Written as a negated range test so that a NaN point, for which both comparisons are false, is
  // refused before the cast to int.
  if (!s->table_values || !(point >= 0 && point < s->table_len)) return false;
  *value = s->table_values[static_cast<int>(point)];
  return true;
}

// Gathers one column of values per sample, from the generated points (flag 0) or the induced ones
// (any other flag). n is set only on success, while x may be partly filled after an error in the
// second loop.
int samp_corr_collect(KXsamp *samples, int d, int flag, std::vector<std::vector<double>> &x, int *n) {
  if (!samples) return KXERR_ILLEGAL_NULL_POINTER;
  for (int j = 0; j < d; ++j)
    if (!samples[j]) return KXERR_ILLEGAL_NULL_POINTER;
  int nmin = 0, nmax = 0;
  for (int j = 0; j < d; ++j) {
    const int c = samples[j]->npoints;
    if (j == 0 || c < nmin) nmin = c;
    if (j == 0 || c > nmax) nmax = c;
  }
  // With d below 1 the loops do not run and nmin stays 0, so the call ends here, before d is used
  // as a size.
  if (nmin <= 0) return KXERR_SAMPLE_POINTS_NOT_GENERATED;
  if (nmin != nmax) return KXERR_INVALID_SAMPLE_SIZE;
  for (int j = 0; j < d; ++j)
    if (samples[j]->dist_code == KX_DIST_DISCRETE && !samples[j]->table_values)
      return KXERR_DISCRETE_PDF_TABLE_NOT_LOADED;
  const int count = nmin;
  x.assign(d, std::vector<double>(count));
  for (int j = 0; j < d; ++j) {
    const KXsampRec *s = samples[j];
    const double *src = nullptr;
    if (flag == 0) {
      if (!s->points) return KXERR_SAMPLE_POINTS_NOT_GENERATED;
      src = s->points;
    } else {
      // Induced points count only if there are as many as generated ones; a set left from a
      // sampling of another size is treated as not induced.
      if (!s->ci_points || s->ci_count != count) return KXERR_CORRELATION_NOT_INDUCED;
      src = s->ci_points;
    }
    for (int i = 0; i < count; ++i)
      if (!samp_point_value(s, src[i], &x[j][i])) return KXERR_ERROR_IN_INPUT;
  }
  *n = count;
  return 0;
}

namespace {

// Standardised copy of a vector: (x - mean) / (s sqrt(n - 1)), with s replaced by 1
// when it is at most 1e-8; all zeros for a single point.
void standardise(int n, const double *x, std::vector<double> &z) {
  z.assign(n, 0.0);
  if (n < 2) return;
  double m = 0;
  for (int i = 0; i < n; ++i) m += x[i];
  m /= n;
  double ss = 0;
  for (int i = 0; i < n; ++i) ss += (x[i] - m) * (x[i] - m);
  double s = std::sqrt(ss / (n - 1));
  // A constant vector has s = 0. Dividing by 1 instead keeps its entries at about 0, so its
  // correlation with any finite vector comes out as about 0 and not as NaN.
  if (s <= 1e-8) s = 1.0;
  // The extra sqrt(n - 1) gives z unit length, so a plain dot product of two such vectors is the
  // Pearson coefficient. For 1, 2, 3: m = 2, s = 1, scale = 1.414, z = -0.707, 0, 0.707, and z
  // with itself gives 1.
  const double scale = s * std::sqrt(static_cast<double>(n - 1));
  for (int i = 0; i < n; ++i) z[i] = (x[i] - m) / scale;
}

double dot(const std::vector<double> &a, const std::vector<double> &b) {
  double r = 0;
  for (std::size_t i = 0; i < a.size(); ++i) r += a[i] * b[i];
  return r;
}

// Average ranks from 0: a run of equal values at sorted positions s .. e-1 shares
// s + (e - s - 1) / 2.
void average_ranks(int n, const double *x, std::vector<double> &rank) {
  std::vector<int> idx(n);
  std::vector<double> key(x, x + n);
  for (int i = 0; i < n; ++i) idx[i] = i;
  // The sort has to move key together with idx: the loop below finds ties in key by sorted
  // position and writes each rank back through idx.
  if (n > 1) sp_qsort_int_by_dkey(idx.data(), key.data(), 0, n - 1);
  rank.assign(n, 0.0);
  int s = 0;
  while (s < n) {
    int e = s + 1;
    while (e < n && key[e] == key[s]) ++e;
    // For x = 5, 3, 5 the sorted keys are 3, 5, 5. The run s = 1, e = 3 gives 1 + 1 / 2 = 1.5, so
    // the ranks are 1.5, 0, 1.5.
    const double r = s + (e - s - 1) / 2.0;
    for (int p = s; p < e; ++p) rank[idx[p]] = r;
    s = e;
  }
}

// The diagonal is set here and not measured, so it is exactly 1 even for a constant sample, whose
// standardised vector has a zero product with itself.
void unit_matrix(int d, std::vector<double> &r) {
  r.assign(static_cast<std::size_t>(d) * d, 0.0);
  for (int j = 0; j < d; ++j) r[j + static_cast<std::size_t>(j) * d] = 1.0;
}

// Writes both triangles, since the dense d x d array is kept in full and symmetric.
void set_pair(std::vector<double> &r, int d, int k, int j, double v) {
  r[k + static_cast<std::size_t>(j) * d] = v;
  r[j + static_cast<std::size_t>(k) * d] = v;
}

// Kendall's tau-b of two vectors; 0 when either is constant or there is one point.
double kendall_pair(int n, const double *x, const double *y) {
  // nx and ny count the pairs not tied in x and in y; s is the number of concordant pairs less the
  // discordant ones. For x = 1, 2, 2 and y = 1, 2, 3: s = 2, nx = 2, ny = 3, and the result is 2 /
  // sqrt(6) = 0.816.
  double nx = 0, ny = 0, s = 0;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      const double dx = x[a] - x[b], dy = y[a] - y[b];
      const double p = dx * dy;
      // A zero product means a tie in at least one vector. Such a pair leaves s alone but still
      // counts for the vector in which it is not tied.
      if (p == 0) {
        if (dx != 0) nx += 1;
        if (dy != 0) ny += 1;
      } else {
        nx += 1;
        ny += 1;
        s += p > 0 ? 1 : -1;
      }
    }
  if (nx == 0 || ny == 0) return 0.0;
  return s / (std::sqrt(nx) * std::sqrt(ny));
}

// Runs a symmetric pair measure over the pairs j < k only and mirrors each result. The matrix m
// belongs to the caller and is written only after all pairs are done.
template <typename Measure>
int measure_into(KXsamp *samples, int d, int flag, LMatrix *m, Measure pair) {
  if (!samples) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m) return KXERR_INTERNAL_ERROR;
  std::vector<std::vector<double>> x;
  int n = 0;
  int rc = samp_corr_collect(samples, d, flag, x, &n);
  if (rc) return rc;
  std::vector<double> r;
  unit_matrix(d, r);
  for (int j = 0; j < d; ++j)
    for (int k = j + 1; k < d; ++k) set_pair(r, d, k, j, pair(n, x[j].data(), x[k].data()));
  return corr_lmat_store(m, d, r);
}

}  // namespace

double samp_pearson_pair(int n, const double *x, const double *y) {
  std::vector<double> zx, zy;
  standardise(n, x, zx);
  standardise(n, y, zy);
  return dot(zx, zy);
}

// Standardises each sample once and then needs one dot product per pair; calling samp_pearson_pair
// would repeat that work for every partner.
void samp_pearson_dense(int d, int n, const std::vector<std::vector<double>> &x, std::vector<double> &r) {
  std::vector<std::vector<double>> z(d);
  for (int j = 0; j < d; ++j) standardise(n, x[j].data(), z[j]);
  unit_matrix(d, r);
  for (int j = 0; j < d; ++j)
    for (int k = j + 1; k < d; ++k) set_pair(r, d, k, j, dot(z[j], z[k]));
}

// Returns a sign from comparisons, because a difference converted to int would turn 0.2 against
// 0.7 into a tie.
int samp_cmp_double(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

int samp_corr_pearson(KXsamp *samples, int d, int flag, LMatrix *m) {
  if (!samples) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m) return KXERR_INTERNAL_ERROR;
  std::vector<std::vector<double>> x;
  int n = 0;
  int rc = samp_corr_collect(samples, d, flag, x, &n);
  if (rc) return rc;
  std::vector<double> r;
  samp_pearson_dense(d, n, x, r);
  return corr_lmat_store(m, d, r);
}

int samp_corr_kendall(KXsamp *samples, int d, int flag, LMatrix *m) {
  return measure_into(samples, d, flag, m, kendall_pair);
}

// Spearman's measure is Pearson's on average ranks. Ranks that start at 0 instead of 1 give the
// same result, since standardise subtracts the mean.
int samp_corr_spearman(KXsamp *samples, int d, int flag, LMatrix *m) {
  return measure_into(samples, d, flag, m, [](int n, const double *x, const double *y) {
    std::vector<double> rx, ry;
    average_ranks(n, x, rx);
    average_ranks(n, y, ry);
    return samp_pearson_pair(n, rx.data(), ry.data());
  });
}

// The caller frees the matrix returned. On failure it is released here and the code goes to error,
// which may be null; d below 1 is refused without an allocation.
LMatrix *samp_corr_pearson_new(KXsamp *samples, int d, int flag, int form, int *error) {
  int rc = 0;
  LMatrix *m = d >= 1 ? corr_lmat_new(d, form, 2 * d + 100) : nullptr;
  if (!m) rc = d >= 1 ? KXERR_NOT_ENOUGH_MEMORY : KXERR_PARAMETER_OUT_OF_RANGE;
  if (!rc) rc = run_guarded([&] { return samp_corr_pearson(samples, d, flag, m); });
  if (rc) util_lmat_free(&m);
  if (error) *error = rc;
  return m;
}

// Each output pointer may be null, so a caller can ask for the entry count first and then pass
// arrays of that length. The matrix is computed anew on every call.
KXAPI int KXsampGetCorrelationMatrix(KXsamp *paSamples, int nSamples, int nFlag, int nCorrType, int *pnNnz,
                                     int *paiRows, int *paiCols, double *padVals) {
  return run_guarded([&]() -> int {
    if (!paSamples) return KXERR_ILLEGAL_NULL_POINTER;
    if (nSamples < 1 || (nFlag != 0 && nFlag != 1)) return KXERR_PARAMETER_OUT_OF_RANGE;
    // The selection below takes every code that is neither Pearson nor Kendall as Spearman, so
    // other codes have to be stopped here.
    if (nCorrType < KX_CORR_PEARSON || nCorrType > KX_CORR_SPEARMAN) return KXERR_PARAMETER_OUT_OF_RANGE;
    const int d = nSamples;
    LMatrix *m = corr_lmat_new(d, CORR_FORM_SPARSE, 2 * d + 100);
    if (!m) return KXERR_NOT_ENOUGH_MEMORY;
    int rc = 0;
    try {
      if (nCorrType == KX_CORR_PEARSON)
        rc = samp_corr_pearson(paSamples, d, nFlag, m);
      else if (nCorrType == KX_CORR_KENDALL)
        rc = samp_corr_kendall(paSamples, d, nFlag, m);
      else
        rc = samp_corr_spearman(paSamples, d, nFlag, m);
    } catch (...) {
      // m is a plain pointer without a holder, so it is freed by hand before the exception travels
      // on to run_guarded.
      util_lmat_free(&m);
      throw;
    }
    if (rc == 0) {
      int pos = 0;
      for (int j = 0; j < d; ++j)
        for (int e = m->begin[j]; e < m->begin[j + 1]; ++e, ++pos) {
          if (paiRows) paiRows[pos] = m->index[e];
          if (paiCols) paiCols[pos] = j;
          if (padVals) padVals[pos] = m->value[e];
        }
      if (pnNnz) *pnNnz = pos;
    }
    util_lmat_free(&m);
    return rc;
  });
}
