// Information on one sample: its distribution code, size, parameter count and
// generation method, and statistics of its points, computed on first request and kept
// until the next generation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "random/corr.h"
#include "random/rg_perm_stats.h"
#include "random/samp.h"
#include "runtime/guard.h"

namespace {

// The sum of ((x_i - m) / c)^k over the points.
double scaled_moment(int n, const double *x, double m, double c, int k) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += std::pow((x[i] - m) / c, k);
  return s;
}

// The largest |x_i - m|, the scale that keeps the powers of the deviations finite.
double spread(int n, const double *x, double m) {
  double c = 0;
  for (int i = 0; i < n; ++i) c = std::max(c, std::fabs(x[i] - m));
  return c;
}

// Mean and standard deviation.  Points beyond some 1e154 (an exponential of rate
// 1e-300, say) overflowed the squared deviations, or beyond 1e308 / n the sum, and
// the deviation came out inf for a finite spread: such samples are summed scaled by
// their largest point, respectively their largest deviation.
void mean_and_sd(KXsampRec *s) {
  if (s->stat_flags & SAMP_STAT_MEAN_SD) return;
  const int n = s->npoints;
  const double *x = s->points;
  s->mean = stat_mean(n, x);
  if (!std::isfinite(s->mean)) {
    const double c = spread(n, x, 0.0);
    if (std::isfinite(c) && c > 0) s->mean = c * (scaled_moment(n, x, 0.0, c, 1) / n);
  }
  double ss = 0;
  for (int i = 0; i < n; ++i) ss += (x[i] - s->mean) * (x[i] - s->mean);
  s->sd = n >= 2 ? std::sqrt(ss / (n - 1)) : 0.0;
  if (n >= 2 && !std::isfinite(s->sd)) {
    const double c = spread(n, x, s->mean);
    if (std::isfinite(c) && c > 0) s->sd = c * std::sqrt(scaled_moment(n, x, s->mean, c, 2) / (n - 1));
  }
  s->stat_flags |= SAMP_STAT_MEAN_SD;
}

// Skewness (k = 3) or excess kurtosis (k = 4) of a sample with spread: the library's
// formulas, and where the variance or the powers of the deviations overflow the same
// ratios on deviations scaled by the largest one, in which the scale cancels.
double shape_stat(KXsampRec *s, int k) {
  const int n = s->npoints;
  const double *x = s->points;
  const double v = s->sd * s->sd;
  const double direct = k == 3 ? stat_skewness(n, x, s->mean, v) : stat_kurtosis(n, x, s->mean, v);
  if (std::isfinite(direct) && std::isfinite(v)) return direct;
  const double c = spread(n, x, s->mean);
  if (!(std::isfinite(c) && c > 0)) return direct;
  const double w = (s->sd / c) * (s->sd / c);
  const double m = scaled_moment(n, x, s->mean, c, k);
  if (k == 3) return m * std::sqrt(static_cast<double>(n)) / std::pow(n * w, 1.5);
  return m / (n * w * w) - 3.0;
}

// The median of the table's values (sorted unless they are known to be), unweighted.
int table_median(KXsampRec *s, double *out) {
  if (!s->table_values || s->table_len < 1) return KXERR_INFORMATION_NOT_AVAILABLE;
  *out = stat_median(s->table_len, s->table_values, s->values_sorted ? 0 : 1);
  return *out == 1e30 ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

int info(KXsampRec *s, int code, void *result) {
  int *ir = static_cast<int *>(result);
  double *dr = static_cast<double *>(result);
  switch (code) {
    case KX_IINFO_DIST_TYPE: *ir = s->dist_code; return 0;
    case KX_IINFO_SAMP_SIZE: *ir = s->npoints; return 0;
    case KX_IINFO_DIST_NARG: *ir = s->params_set; return 0;
    case KX_IINFO_SAMP_VARCONTROL: *ir = s->varcontrol; return 0;
    case KX_DINFO_DIST_MEDIAN: {
      int rc = 0;
      if (s->dist_code == KX_DIST_DISCRETE) {
        double m = 0;
        rc = table_median(s, &m);
        if (rc) return rc;
        s->dist_median = m;
      } else if (s->dist_code == KX_DIST_DISCRETE_BLOCK) {
        return KXERR_INFORMATION_NOT_AVAILABLE;
      } else {
        rc = KXsampEvalDistr(s, KX_FUNC_CDFINV, 0.5, &s->dist_median);
      }
      *dr = s->dist_median;
      return rc;
    }
    case KX_DINFO_SAMP_MEAN:
    case KX_DINFO_SAMP_STD:
    case KX_DINFO_SAMP_SKEWNESS:
    case KX_DINFO_SAMP_KURTOSIS:
    case KX_DINFO_SAMP_MEDIAN: break;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  if (s->npoints <= 0 || !s->points) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int n = s->npoints;
  switch (code) {
    case KX_DINFO_SAMP_MEAN: mean_and_sd(s); *dr = s->mean; return 0;
    case KX_DINFO_SAMP_STD: mean_and_sd(s); *dr = s->sd; return 0;
    case KX_DINFO_SAMP_SKEWNESS:
      if (!(s->stat_flags & SAMP_STAT_SKEWNESS)) {
        mean_and_sd(s);
        // A sample without spread has no skewness: 0.
        s->skewness = s->sd > 0 ? shape_stat(s, 3) : 0.0;
        s->stat_flags |= SAMP_STAT_SKEWNESS;
      }
      *dr = s->skewness;
      return 0;
    case KX_DINFO_SAMP_KURTOSIS:
      if (!(s->stat_flags & SAMP_STAT_KURTOSIS)) {
        mean_and_sd(s);
        s->kurtosis = s->sd > 0 ? shape_stat(s, 4) : 0.0;
        s->stat_flags |= SAMP_STAT_KURTOSIS;
      }
      *dr = s->kurtosis;
      return 0;
    default:
      if (!(s->stat_flags & SAMP_STAT_MEDIAN)) {
        s->median = stat_median(n, s->points, 1);
        s->stat_flags |= SAMP_STAT_MEDIAN;
      }
      *dr = s->median;
      return 0;
  }
}

}  // namespace

KXAPI int KXsampGetInfo(KXsamp pSample, int nQuery, void *pResult) {
  if (!pSample || !pResult) return KXERR_ILLEGAL_NULL_POINTER;
  return run_guarded([&] { return info(pSample, nQuery, pResult); });
}
