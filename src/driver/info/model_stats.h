// Model statistics: the per-model counts and data ranges kept in ModelStats, and the
// report routines that fill them and describe the model through its log after a load.
#pragma once

#include "kavor.h"

struct ModelStats {
  int nVarsLb;  // only a finite lower bound
  int nVarsUb;  // only a finite upper bound
  int nVarsBx;  // both bounds finite and unequal
  int nVarsFx;  // equal bounds
  int nVarsFr;  // no finite bound
  int nConsL;
  int nConsE;
  int nConsN;
  int nConsR;  // ranged rows
  int nConsG;
  int nNonzStat;
  int nBin;
  int nInt;
  int nCont;
  int nConsWithBin;
  int nConsWithInt;
  int nConsWithCont;
  int nSetsStat;
  int nCardMembers;
  int nSos1Members;
  int nSos2Members;
  int nSos3Members;
  int nSemicont;
  int nQCNonzStat;
  int nQCVarsStat;
  int nQCConsStat;
  int nConeNonzStat;
  int nNlpCons;
  int nNlpVars;
  int nNlpNonz;
  int nNlpObjNonz;
  // Ranges of the data as loaded (absolute values; zeros and infinite values ignored).
  double dAMax, dAMin, dBMax, dBMin, dCMax, dCMin, dUMax, dUMin, dLMax, dLMin;
  // The same after LP scaling; copies of the loaded ranges until scaling overwrites them.
  double dAMaxSc, dAMinSc, dBMaxSc, dBMinSc, dCMaxSc, dCMinSc, dUMaxSc, dUMinSc, dLMaxSc, dLMinSc;
  int nBadScale;    // bad-scaling bits of the loaded data (below)
  int nBadScaleSc;  // the same after scaling
  int nStatsValid;  // 1 after a full refresh on a host-level model; edits clear it
};

// Bad-scaling bits.
enum {
  STATS_BADSCALE_MATRIX = 1,
  STATS_BADSCALE_RHS = 2,
  STATS_BADSCALE_LOWER = 4,
  STATS_BADSCALE_UPPER = 8,
  STATS_BADSCALE_COST = 16
};

// Counting routines: each returns 0 and does nothing on a model that is not host-level,
// 2009 when the model has no ModelStats, else 0 or the error of a step.
int opt_stats_allowed(KXmodel model);
int opt_report_lp_stats(KXmodel model);
int opt_report_integer_stats(KXmodel model);
int opt_report_semicont_stats(KXmodel model);
int opt_report_sets_stats(KXmodel model);
int opt_report_qc_stats(KXmodel model);
int opt_report_nlp_stats(KXmodel model);
int opt_report_class_stats(KXmodel model);

// Formats v into the model's text slot (0..3) with width w and p decimals, choosing
// fixed or exponent notation so that the figure fits; returns the slot's text.
const char *opt_number_format(KXmodel model, int slot, double v, int w, int p);
// Writes "(badly scaled)" into the slot when ratio > 1/threshold, else the empty text.
const char *opt_bad_scale_text(KXmodel model, int slot, double ratio, double threshold);

// Largest and smallest absolute nonzero coefficient over the entries of n columns
// (each column's first lengths[j] entries from starts[j]; lengths may be null, then
// the column runs to the next start), and over the costs (nonzero and below 1e30,
// both 1e-100 when there is none).  Any output may be null.
void opt_range_matrix_cost(int n, const int *starts, const int *lengths, const double *values,
                           const double *costs, double *aMax, double *aMin, double *cMax,
                           double *cMin);
// Largest and smallest absolute value below limit and nonzero over b (m rows), l and u
// (n columns); 1e-100 for both figures of b and l and 1e30 for u when there is none.
void opt_range_vectors(int n, int m, double limit, const double *b, const double *l,
                       const double *u, double *bMax, double *bMin, double *lMax, double *lMin,
                       double *uMax, double *uMin);
