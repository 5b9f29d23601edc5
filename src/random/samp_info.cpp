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

void mean_and_sd(KXsampRec *s) {
  if (s->stat_flags & SAMP_STAT_MEAN_SD) return;
  const int n = s->npoints;
  s->mean = stat_mean(n, s->points);
  double ss = 0;
  for (int i = 0; i < n; ++i) ss += (s->points[i] - s->mean) * (s->points[i] - s->mean);
  s->sd = n >= 2 ? std::sqrt(ss / (n - 1)) : 0.0;
  s->stat_flags |= SAMP_STAT_MEAN_SD;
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
        s->skewness = s->sd > 0 ? stat_skewness(n, s->points, s->mean, s->sd * s->sd) : 0.0;
        s->stat_flags |= SAMP_STAT_SKEWNESS;
      }
      *dr = s->skewness;
      return 0;
    case KX_DINFO_SAMP_KURTOSIS:
      if (!(s->stat_flags & SAMP_STAT_KURTOSIS)) {
        mean_and_sd(s);
        s->kurtosis = s->sd > 0 ? stat_kurtosis(n, s->points, s->mean, s->sd * s->sd) : 0.0;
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
