// What every distribution function shares: the density threshold of the tail limits,
// the layout of the caller's CDF table, the parameter check by distribution code, the
// table build and lookups, and the special functions behind the log densities.
#pragma once

#include <cfloat>
#include <memory>
#include <cmath>

#include "kavor.h"

// A density below this value counts as zero; tail limits are where it is reached.
constexpr double DIST_LIMIT_DENSITY = 1e-15;
// Density reported at the single point of a degenerate distribution (scale 0).
constexpr double DIST_SPIKE = 1e30;
// Families whose limits depend on their shapes search a limit only for a density below
// this value or a CDF outside [1 - 0.99, 0.99].
constexpr double DIST_TRUNC_DENSITY = 1e-13;
constexpr double DIST_CDF_BAND_HIGH = 0.99;
constexpr double DIST_CDF_BAND_LOW = 1.0 - 0.99;  // the double 0.010000000000000009

// CDF table slots.  Slots 5 up to the value offset - 1 hold the parameters the table
// was built for; the cumulative probabilities begin at the value offset.
enum DistTableSlot {
  DIST_SLOT_CODE = 0,     // distribution code, 0 while the table holds nothing
  DIST_SLOT_LENGTH = 1,   // length of the whole array in doubles
  DIST_SLOT_LOWEST = 2,   // lowest argument held
  DIST_SLOT_HIGHEST = 3,  // highest argument held
  DIST_SLOT_OFFSET = 4,   // slot index of the first cumulative value
  DIST_SLOT_PARAMS = 5    // first parameter slot
};
// Length of the private table of the single-value discrete functions.
constexpr int DIST_PRIVATE_TABLE = 20000;

// A prepared, empty private table (heap scratch: 160,000 bytes is too much for a stack).
// The build writes every slot before it reads it, so the array is left uninitialised.
inline std::unique_ptr<double[]> dist_private_table() {
  std::unique_ptr<double[]> t(new double[DIST_PRIVATE_TABLE]);
  t[DIST_SLOT_CODE] = 0.0;
  t[DIST_SLOT_LENGTH] = DIST_PRIVATE_TABLE;
  return t;
}

// 0 when the parameters suit the distribution, else 2355 (count), 2348 (value) or 2341
// (a code without a rule).  Reads at most the first three parameters.
int dist_check_params(int code, const double *params, int count);

// Lookups in a table of CDF-table layout (the family tables and the samples' discrete
// tables).  2350 when the stored range does not fit the length in slot 1.
int dist_table_pdf(int x, const double *table, double *result);
int dist_table_cdf(int x, const double *table, double *result);
int dist_table_quantile(double p, const double *table, int *result);

// Reads a table slot as an int, truncated toward zero: false when the value is not a
// number or lies outside the int range.
bool dist_slot_int(double v, int *out);

// Family pieces of a table build: the probability of x - 1 from that of x (walking
// down) and of x from that of x - 1 (walking up), both relative to any common weight.
struct DistTableFamily {
  double (*down)(double px, int x, const void *ctx);
  double (*up)(double pxm1, int x, const void *ctx);
  const void *ctx;
};

// Fills `table` for one discrete distribution: header (code, the parameters, header
// length), then the cumulative probabilities of the stored range around the mode m of
// the support [lo, hi].  0, or 2350 when the range does not fit (the code slot then 0,
// and the parameter slots too when the table has room for them).
int dist_table_build(double *table, int code, const double *params, int nparams, int m, int lo,
                     int hi, const DistTableFamily &fam);

// Writes -1.0 into every slot of a filled table after its stored range, up to its
// length.
void dist_table_clear_tail(double *table);

// True when the table's capacity can hold a header of `header` slots and two values;
// the capacity is stored in *capacity.
bool dist_table_capacity_ok(const double *table, int header, int *capacity);

// ln n!: a plain sum of logarithms up to n = 100000, ln Gamma(n + 1) above; 0 for n <= 1.
double dist_log_factorial(int n);
// ln Gamma(x) by the Stirling series after an upward shift of the argument to 7 or more.
double dist_stirling_lngamma(double x);
// The tail of the Stirling series of ln Gamma(z) at z >= 7 (no shift), as
// dist_stirling_lngamma sums it: ln Gamma(z) - (z - 1/2) ln z + z - ln(2 pi) / 2.
double dist_stirling_tail(double z);
// ln Gamma(z) - ln Gamma(z + s) for s > 0, without the cancellation of the plain
// difference for a large z.
double dist_lngamma_drop(double z, double s);
// ln B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b), by the Stirling series.
double dist_log_beta(double a, double b);

// Table builds of the binomial (header of 7: n, p) and hypergeometric (header of 8: N,
// K, n) distributions into a prepared table; 0 or 2350 (2348 for an empty
// hypergeometric support).
int dist_binomial_table(int n, double p, double *table);
int dist_hypergeometric_table(int N, int K, int n, double *table);

// A scale of a location-scale family: 0 or more and finite.  An infinite scale spreads
// the law over no finite region; its standard value z was inf / inf or 0 * inf, NaN with
// status 0, so it is refused like a negative one.
inline bool dist_scale_ok(double scale) { return scale >= 0 && scale < HUGE_VAL; }

// A location that is not a number is no parameter of any law (2348), and a point that is
// not a number lies outside every support (2347); either gave NaN with status 0.  The
// location is checked first, as every parameter comes before the point.
inline int dist_check_loc_point(double loc, double x) {
  if (std::isnan(loc)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (std::isnan(x)) return KXERR_INVALID_VALUE;
  return 0;
}

// The density of a location-scale family at x: `density(z)` gives it from the standard
// value z = (x - loc) / scale, and it is truncated to 0 below zLow and above zHigh (2353
// then).  Scale 0 is the spike at loc.
template <class Density>
int dist_loc_scale_pdf(double x, double loc, double scale, double zLow, double zHigh,
                       Density density, double *result) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dist_scale_ok(scale)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (const int rc = dist_check_loc_point(loc, x)) return rc;
  if (scale == 0) {
    *result = x == loc ? DIST_SPIKE : 0.0;
    return 0;
  }
  const double z = (x - loc) / scale;
  if (z < zLow || z > zHigh) {
    *result = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *result = density(z);
  return 0;
}

// The CDF of a location-scale family with the standard CDF `cdf` of z = (x - loc) / scale,
// truncated to 0 below zLow and to 1 above zHigh (2353 then).  Scale 0 is the step at loc.
template <class StdCdf>
int dist_loc_scale_cdf(double x, double loc, double scale, double zLow, double zHigh,
                       StdCdf cdf, double *result) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dist_scale_ok(scale)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (const int rc = dist_check_loc_point(loc, x)) return rc;
  if (scale == 0) {
    *result = x >= loc ? 1.0 : 0.0;
    return 0;
  }
  const double z = (x - loc) / scale;
  if (z < zLow) {
    *result = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  if (z > zHigh) {
    *result = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *result = cdf(z);
  return 0;
}

// Writes a quantile and returns `rc`.  A quantile beyond the double range (the formula
// gave an infinity: Pareto shape 1e-3 at 0.7 is e^1204) is no usable point: it is written
// as the largest finite double of its sign and reported as a value cut at the
// distribution's limits.
inline int dist_put_quantile(double v, int rc, double *result) {
  if (std::isinf(v)) {
    *result = v > 0 ? DBL_MAX : -DBL_MAX;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *result = v;
  return rc;
}

// The inverse CDF of a location-scale family with the standard quantile `quantile`; the
// probabilities 0 and 1 give loc + scale * zLow or zHigh (truncated).  Scale 0 gives loc.
template <class StdQuantile>
int dist_loc_scale_inverse(double p, double loc, double scale, double zLow, double zHigh,
                           StdQuantile quantile, double *result) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dist_scale_ok(scale)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (std::isnan(loc)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (scale == 0) {
    *result = loc;
    return 0;
  }
  if (p == 0 || p == 1) {
    return dist_put_quantile(loc + scale * (p == 0 ? zLow : zHigh),
                             KXERR_DISTRIBUTION_VALUE_TRUNCATED, result);
  }
  return dist_put_quantile(loc + scale * quantile(p), 0, result);
}
