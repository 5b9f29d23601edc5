// The sample record behind a KXsamp handle: one univariate distribution (a code with
// up to five parameters, a discrete table, or a host function), the generator it draws
// from, its points, and the statistics kept about them.
#pragma once

#include "kavor.h"

// A parameter that was never set.
constexpr double SAMP_UNSET = 1e30;
constexpr int SAMP_PARAMS = 5;
// Table length used when a table is loaded with a length below 1.
constexpr int SAMP_DEFAULT_SIZE = 5000;
// Header of a sample's discrete CDF table: code, length, lowest 0, highest, offset 5.
constexpr int SAMP_TABLE_HEADER = 5;

// Bits of the statistics flags.
enum SampStatFlag {
  SAMP_STAT_MEAN_SD = 1,
  SAMP_STAT_SKEWNESS = 2,
  SAMP_STAT_KURTOSIS = 4,
  SAMP_STAT_MEDIAN = 8
};

struct KXsampRec {
  int dist_code;
  double params[SAMP_PARAMS];
  int params_set;      // one more than the highest parameter index ever set
  int param_capacity;  // SAMP_PARAMS
  int varcontrol;      // method of the last generation
  double *points;      // owned, npoints values
  double *ci_points;   // owned: correlation-induced points, ci_count values
  int npoints;
  int ci_count;
  double mean, sd, skewness, kurtosis, median;  // statistics of the points
  double max_abs_point;  // only grows: the largest absolute point ever generated
  double dist_median;
  int stat_flags;
  int copied_points;  // points copied from another sample (stochastic sampling)
  int default_size;
  int next_point;  // cursor of the stochastic sampler
  KXrg rg;         // not owned
  KXenv env;       // not owned
  void *user_data;
  KXsampUserDistrFunc_t user_fn;
  double *table_probs;   // owned, table_len values
  double *table_values;  // owned, table_len values or null
  int table_len;
  int values_sorted;
  double *cdf_table;  // owned: the discrete CDF table, cdf_len doubles
  int cdf_len;
  void **binding_slots;  // host-binding table of 100 slots, made on the first store
};

// The quantile of the sample's distribution at u, the dispatch of KXsampEvalDistr for
// KX_FUNC_CDFINV without its argument checks.
int samp_quantile(KXsampRec *s, double u, double *result);
