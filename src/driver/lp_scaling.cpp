// Power-of-two scaling of an LP.  Rows and columns are scaled by repeated
// geometric-mean passes until they stop paying off, then equilibrated once so that
// the largest entry of every row and column lies near 1, and finally the objective
// gets a factor of its own.  Every factor is a power of two, so scaled numbers are
// exact and descaling gives the unscaled values back bit for bit.
#include "driver/lp_scaling.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

constexpr double kLoStart = 1e100;      // smallest |entry| of a group before any entry
constexpr double kIntColFloor = 0.015625;  // integer columns are not scaled below 1/64
constexpr double kMatrixTol = 1e-9;     // bad-scaling thresholds of the statistics
constexpr double kVectorTol = 1e-12;
constexpr int kMaxGeoPasses = 10;

// Factor that brings the geometric mean of a group with smallest and largest
// absolute value lo and hi near 1 (1 when q = lo*hi is 0 or already in [1, 4]).
double geometric_factor(double lo, double hi) {
  const double q = lo * hi;
  if (q > 4.0) {
    const double root = std::sqrt(q);
    double f = 4.0;
    while (f < root) f *= 2.0;
    return 2.0 / f;
  }
  if (q > 0.0 && q < 1.0) {
    const double root = std::sqrt(q);
    double f = 2.0;
    while (root * f < 1.0) f *= 2.0;
    return f;
  }
  return 1.0;
}

// Factor that brings a group's largest absolute value hi into (1, 2] from above or
// [1, 2) from below; 1 when hi is 0 or already in [1, 2].
double equilibration_factor(double hi) {
  if (hi == 0.0 || (hi >= 1.0 && hi <= 2.0)) return 1.0;
  if (hi > 2.0) {
    double f = 4.0;
    while (f < hi) f *= 2.0;
    return 2.0 / f;
  }
  double f = 2.0;
  while (hi * f < 1.0) f *= 2.0;
  return f;
}

struct ScaleJob {
  int m, n;
  const int *start;
  const int *count;
  const int *row;
  double *val;
  const double *l;  // bounds as given (the guard tests the unscaled box)
  const double *u;
  double inf;
  int print;
  KXmodel model;
  double guardBound;  // integer guard active when >= 0
  double *R;
  double *S;
};

void say(const ScaleJob &job, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void say(const ScaleJob &job, const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  job.model->pfLogRelay(job.model, buf, job.model->pvLogData);
}

bool can_log(const ScaleJob &job, int level) {
  return job.model && job.model->pfLogRelay && job.print >= level;
}

// One line of a range table: min, max, ratio and the bad-scaling flag.
void range_line(const ScaleJob &job, const char *fmt, double mn, double mx, double tol) {
  KXmodel md = job.model;
  const double ratio = mx / mn;
  say(job, fmt, opt_number_format(md, 0, mn, 12, 5), opt_number_format(md, 1, mx, 12, 5),
      opt_number_format(md, 2, ratio, 12, 5), opt_bad_scale_text(md, 3, ratio, tol));
}

// The threshold below which integer columns keep a factor of at least 1/64, or -1
// when the guard is off (only on branch-and-bound working models).
double integer_guard_bound(KXmodel md) {
  if (!md || !md->pLpOptions || !md->pLpOptions->nBnbMode || !md->pMipOptions) return -1.0;
  const double bound = md->pMipOptions->nScalingBound;
  if (bound < 0.0 || bound >= 1e30) return -1.0;
  return bound;
}

bool guarded_column(const ScaleJob &job, int j) {
  if (job.guardBound < 0.0) return false;
  const KXmodel md = job.model;
  if (!md->pachVarTypes || j >= md->nVars || md->pachVarTypes[j] == 'C') return false;
  const double lo = job.l[j], up = job.u[j];
  if (!(lo > -job.inf) || !(up < job.inf)) return false;
  return up - lo < job.guardBound;
}

// Factor of column j in this pass after the integer guard.
double guard_column_factor(const ScaleJob &job, int j, double f) {
  if (guarded_column(job, j) && job.S[j] * f < kIntColFloor) return kIntColFloor / job.S[j];
  return f;
}

void scale_rows(const ScaleJob &job, const std::vector<double> &f) {
  for (int j = 0; j < job.n; ++j) {
    const int beg = job.start[j], end = beg + job.count[j];
    for (int k = beg; k < end; ++k) job.val[k] *= f[job.row[k]];
  }
}

// Smallest and largest |entry| of every row.
void row_extremes(const ScaleJob &job, std::vector<double> &lo, std::vector<double> &hi) {
  lo.assign(job.m, kLoStart);
  hi.assign(job.m, 0.0);
  for (int j = 0; j < job.n; ++j) {
    const int beg = job.start[j], end = beg + job.count[j];
    for (int k = beg; k < end; ++k) {
      const double a = std::fabs(job.val[k]);
      if (a == 0.0) continue;
      const int i = job.row[k];
      if (a < lo[i]) lo[i] = a;
      if (a > hi[i]) hi[i] = a;
    }
  }
}

void column_extremes(const ScaleJob &job, int j, double *lo, double *hi) {
  *lo = kLoStart;
  *hi = 0.0;
  const int beg = job.start[j], end = beg + job.count[j];
  for (int k = beg; k < end; ++k) {
    const double a = std::fabs(job.val[k]);
    if (a == 0.0) continue;
    if (a < *lo) *lo = a;
    if (a > *hi) *hi = a;
  }
}

// Applies f[j] to column j and its accumulated factor; returns the columns changed.
int apply_columns(const ScaleJob &job, const std::vector<double> &f) {
  int changed = 0;
  for (int j = 0; j < job.n; ++j) {
    if (f[j] == 1.0) continue;
    ++changed;
    job.S[j] *= f[j];
    const int beg = job.start[j], end = beg + job.count[j];
    for (int k = beg; k < end; ++k) job.val[k] *= f[j];
  }
  return changed;
}

int apply_rows(const ScaleJob &job, std::vector<double> &f) {
  int changed = 0;
  for (int i = 0; i < job.m; ++i) {
    if (f[i] == 1.0) continue;
    ++changed;
    job.R[i] *= f[i];
  }
  if (changed) scale_rows(job, f);
  return changed;
}

int geometric_row_pass(const ScaleJob &job, std::vector<double> &lo, std::vector<double> &hi,
                       std::vector<double> &f) {
  row_extremes(job, lo, hi);
  f.resize(job.m);
  for (int i = 0; i < job.m; ++i) f[i] = geometric_factor(lo[i], hi[i]);
  return apply_rows(job, f);
}

int geometric_column_pass(const ScaleJob &job, std::vector<double> &f) {
  f.assign(job.n, 1.0);
  for (int j = 0; j < job.n; ++j) {
    if (job.count[j] <= 0) continue;
    double lo, hi;
    column_extremes(job, j, &lo, &hi);
    f[j] = guard_column_factor(job, j, geometric_factor(lo, hi));
  }
  return apply_columns(job, f);
}

void equilibrate(const ScaleJob &job, bool rows, bool cols, std::vector<double> &lo,
                 std::vector<double> &hi, std::vector<double> &f) {
  if (rows) {
    row_extremes(job, lo, hi);
    f.resize(job.m);
    for (int i = 0; i < job.m; ++i) f[i] = equilibration_factor(hi[i]);
    apply_rows(job, f);
  }
  if (cols) {
    f.assign(job.n, 1.0);
    for (int j = 0; j < job.n; ++j) {
      double l, h;
      column_extremes(job, j, &l, &h);
      f[j] = guard_column_factor(job, j, equilibration_factor(h));
    }
    apply_columns(job, f);
  }
}

double matrix_ratio(const ScaleJob &job, double *mn, double *mx) {
  opt_range_columns_cost(job.n, job.start, job.count, job.val, nullptr, mx, mn, nullptr, nullptr);
  return *mx / *mn;
}

void geo_line(const ScaleJob &job, const char *fmt, double mn, double mx, double r) {
  KXmodel md = job.model;
  say(job, fmt, opt_number_format(md, 0, mn, 12, 5), opt_number_format(md, 1, mx, 12, 5),
      opt_number_format(md, 2, r, 12, 5), opt_bad_scale_text(md, 3, r, kMatrixTol));
}

// Objective factor from the scaled costs; *tooWide is set when their range exceeds
// 1e8 and the objective is left alone.
double objective_factor(int n, const double *c, bool *tooWide) {
  *tooWide = false;
  double cmin = HUGE_VAL, cmax = 0.0;
  for (int j = 0; j < n; ++j) {
    const double a = std::fabs(c[j]);
    if (a == 0.0) continue;
    if (a < cmin) cmin = a;
    if (a > cmax) cmax = a;
  }
  if (n == 0 || cmax == 0.0) return 1.0;
  if (cmax > 1e8 * cmin) {
    *tooWide = true;
    return 1.0;
  }
  return equilibration_factor(cmax);
}

void record_scaled_ranges(const ScaleJob &job, const double *b, const double *l, const double *u,
                          const double *c) {
  ModelStats *s = job.model ? job.model->pModelStats : nullptr;
  if (!s) return;
  opt_range_columns_cost(job.n, job.start, job.count, job.val, c, &s->dAMaxSc, &s->dAMinSc,
                         &s->dCMaxSc, &s->dCMinSc);
  opt_range_vectors(job.n, job.m, job.inf, b, l, u, &s->dBMaxSc, &s->dBMinSc, &s->dLMaxSc,
                    &s->dLMinSc, &s->dUMaxSc, &s->dUMinSc);
  int bits = 0;
  if (s->dAMaxSc / s->dAMinSc > 1.0 / kMatrixTol) bits |= STATS_BADSCALE_MATRIX;
  if (s->dBMaxSc / s->dBMinSc > 1.0 / kVectorTol) bits |= STATS_BADSCALE_RHS;
  if (s->dLMaxSc / s->dLMinSc > 1.0 / kVectorTol) bits |= STATS_BADSCALE_LOWER;
  if (s->dUMaxSc / s->dUMinSc > 1.0 / kVectorTol) bits |= STATS_BADSCALE_UPPER;
  if (s->dCMaxSc / s->dCMinSc > 1.0 / kVectorTol) bits |= STATS_BADSCALE_COST;
  s->nBadScaleSc |= bits;
}

void report_scaled(const ScaleJob &job, double equMin, double equMax) {
  if (can_log(job, 3))
    geo_line(job, "\nScaling equ. (A): %s  %s  %s %s\n", equMin, equMax, equMax / equMin);
  const ModelStats *s = job.model ? job.model->pModelStats : nullptr;
  if (!can_log(job, 2) || !s) return;
  say(job, "\nAbs. Ranges (Sc): %12s  %12s  %12s", "Min.", "Max.", "Condition");
  range_line(job, "\nMatrix Coef. (A): %s  %s  %s %s", s->dAMinSc, s->dAMaxSc, kMatrixTol);
  range_line(job, "\nObj. Vector  (c): %s  %s  %s %s", s->dCMinSc, s->dCMaxSc, kVectorTol);
  range_line(job, "\nRHS Vector   (b): %s  %s  %s %s", s->dBMinSc, s->dBMaxSc, kVectorTol);
  range_line(job, "\nLower Bounds (l): %s  %s  %s %s", s->dLMinSc, s->dLMaxSc, kVectorTol);
  range_line(job, "\nUpper Bounds (u): %s  %s  %s %s", s->dUMinSc, s->dUMaxSc, kVectorTol);
  say(job, "\nBadScale Measure: %d\n", s->nBadScaleSc);
}

int scale(int m, int n, const int *colStart, const int *colCount, const int *rowIdx,
          double *values, double *l, double *u, double *b, double *c, double **pRowScale,
          double **pColScale, double *pObjScale, double inf, int printLevel, int rowFlag,
          int colFlag, double *pUnscaledRatio, KXmodel model) {
  double *R = nullptr, *S = nullptr;
  if (mem_malloc_doubles(&R, m > 0 ? m : 0, MEM_HERE) != 0) return -1;
  if (mem_malloc_doubles(&S, n > 0 ? n : 0, MEM_HERE) != 0) {
    mem_free(&R);
    return -1;
  }
  for (int i = 0; i < m; ++i) R[i] = 1.0;
  for (int j = 0; j < n; ++j) S[j] = 1.0;
  std::vector<double> lo, hi, f;
  try {
    lo.reserve(m);
    hi.reserve(m);
    f.reserve(m > n ? m : n);
  } catch (const std::bad_alloc &) {
    mem_free(&R);
    mem_free(&S);
    return -1;
  }

  ScaleJob job{m, n, colStart, colCount, rowIdx, values, l, u, inf, printLevel, model,
               integer_guard_bound(model), R, S};

  if (can_log(job, 2)) say(job, "%s", "\nScaling LP data (c,A,b,l,u)...\n");
  if (can_log(job, 3))
    say(job, "\nAbs. Ranges (Or): %12s  %12s  %12s", "Min.", "Max.", "Condition.");

  // Geometric passes while they improve the ratio by 5% or more.
  double prev = inf, unscaled = 0.0;
  for (int k = 0;; ++k) {
    double mn, mx;
    const double r = matrix_ratio(job, &mn, &mx);
    if (can_log(job, 3)) geo_line(job, "\nScaling geo. (A): %s  %s  %s %s", mn, mx, r);
    if (k == 0) unscaled = r;
    if (prev - r < 0.05 * prev) break;
    int changed = 0;
    if (rowFlag) changed += geometric_row_pass(job, lo, hi, f);
    if (colFlag) changed += geometric_column_pass(job, f);
    if (static_cast<double>(changed) * 10.0 < static_cast<double>(m) + n || !rowFlag ||
        k + 1 >= kMaxGeoPasses)
      break;
    prev = r;
  }

  equilibrate(job, rowFlag != 0, colFlag != 0, lo, hi, f);
  double equMin = 0.0, equMax = 0.0;
  matrix_ratio(job, &equMin, &equMax);

  for (int j = 0; j < n; ++j) {
    if (l[j] > -inf) l[j] /= S[j];
    if (u[j] < inf) u[j] /= S[j];
    c[j] *= S[j];
  }
  for (int i = 0; i < m; ++i) b[i] *= R[i];

  bool tooWide = false;
  double sigma = objective_factor(n, c, &tooWide);
  if (sigma <= 1e-6) sigma = 1.0;
  if (sigma != 1.0)
    for (int j = 0; j < n; ++j) c[j] *= sigma;

  record_scaled_ranges(job, b, l, u, c);
  report_scaled(job, equMin, equMax);

  *pRowScale = R;
  *pColScale = S;
  if (pObjScale) *pObjScale = sigma;
  if (pUnscaledRatio) *pUnscaledRatio = unscaled;
  return tooWide ? 1 : 0;
}

}  // namespace

void opt_range_columns_cost(int n, const int *colStart, const int *colCount,
                            const double *values, const double *costs, double *aMax,
                            double *aMin, double *cMax, double *cMin) {
  opt_range_matrix_cost(n, colStart, colCount, values, costs, aMax, aMin, cMax, cMin);
}

int opt_scale_lp(int m, int n, const int *colStart, const int *colCount, const int *rowIdx,
                 double *values, double *l, double *u, double *b, double *c, double **pRowScale,
                 double **pColScale, double *pObjScale, double inf, int printLevel, int rowFlag,
                 int colFlag, double *pUnscaledRatio, KXmodel model) {
  if (!pRowScale || !pColScale || m < 0 || n < 0) return -1;
  if (n > 0 && (!colStart || !colCount || !l || !u || !c)) return -1;
  if (m > 0 && !b) return -1;
  return scale(m, n, colStart, colCount, rowIdx, values, l, u, b, c, pRowScale, pColScale,
               pObjScale, inf, printLevel, rowFlag, colFlag, pUnscaledRatio, model);
}
