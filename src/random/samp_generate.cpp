// Sample generation: n points of the sample's distribution, each the quantile of a
// uniform from the sample's generator, shaped by one of four variance-control
// methods (plain, Latin hypercube strata, antithetic pairs, both).
#include <cmath>
#include <cstdint>

#include "random/rg.h"
#include "random/rg_perm_stats.h"
#include "random/samp.h"
#include "runtime/mem.h"

namespace {


// The value a point stands for: a tabled distribution's point is an entry index whose
// value is in the table (nothing when the table holds no values).
bool point_value(const KXsampRec *s, double point, double *value) {
  if (s->dist_code != KX_DIST_DISCRETE) {
    *value = point;
    return true;
  }
  if (!s->table_values || !(point >= 0 && point < s->table_len)) return false;
  *value = s->table_values[static_cast<int>(point)];
  return true;
}

// Stores point i as the quantile of u and raises the largest absolute point.
int put_point(KXsampRec *s, int i, double u) {
  double x = 0;
  const int rc = samp_quantile(s, u, &x);
  s->points[i] = x;
  if (rc) return rc;
  double v = 0;
  if (point_value(s, x, &v) && std::fabs(v) > s->max_abs_point) s->max_abs_point = std::fabs(v);
  return 0;
}

}  // namespace

KXAPI int KXsampGenerate(KXsamp pSample, int nMethod, int nSize) {
  if (!pSample) return KXERR_ILLEGAL_NULL_POINTER;
  KXsampRec *s = pSample;
  if (!s->rg) return KXERR_RANDOM_GENERATOR_NOT_SET;
  if (static_cast<std::int32_t>(KXgetInitSeed(s->rg)) <= 0) return KXERR_RANDOM_SEED_NOT_INITIALIZED;
  if (nSize < 0) return KXERR_INVALID_SAMPLE_SIZE;
  const int n = nSize;
  const bool antithetic = nMethod == KX_VARCONTROL_ANTITHETIC || nMethod == KX_VARCONTROL_LATIN_ANTITHETIC;
  const bool latin = nMethod != KX_VARCONTROL_NONE && nMethod != KX_VARCONTROL_ANTITHETIC;
  // The new point array and the permutation are made before the sample changes: when
  // memory runs out the sample keeps its points, count and method, and the generator
  // has drawn nothing.  (The old points are overwritten anyway: a fresh array serves.)
  double *points = nullptr;
  int *perm = nullptr;
  if (n > 0 && mem_calloc_doubles(&points, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (latin && n > 0 && mem_calloc_ints(&perm, n, MEM_HERE) != 0) {
    mem_free(&points);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  mem_free(&s->points);
  s->points = points;
  s->stat_flags = 0;
  s->npoints = n;
  s->varcontrol = nMethod;
  if (perm) rg_permutation(s->rg, n, perm);
  const double dn = n;
  int rc = 0;
  for (int i = 0; i < n && rc == 0; i += antithetic ? 2 : 1) {
    const double u = rg_draw(s->rg);
    rc = put_point(s, i, latin ? (perm[i] - 1 + u) / dn : u);
    if (rc == 0 && antithetic && i + 1 < n)
      rc = put_point(s, i + 1, latin ? ((1.0 - u) + perm[i + 1] - 1) / dn : 1.0 - u);
  }
  mem_free(&perm);
  return rc;
}
