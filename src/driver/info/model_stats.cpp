// Model statistics reports.  After a load the model is described through its log:
// rows by type, columns by bound class, nonzeros and, at print level 2, the ranges of
// the data with a bad-scaling measure; the loaders of the other data kinds add their
// counts.  The counts are kept in ModelStats for the information query.
//
// Reports run only on models that a host drives (not on the library's own working
// models) and print only when the LP print level is at least 1 and a log function is
// registered; every line is one call of the log relay.
#include "driver/info/model_stats.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "driver/host_level.h"
#include "driver/info/size.h"
#include "driver/log_relay.h"
#include "model/model.h"
#include "model/name_release.h"
#include "env/options/lp_options.h"

namespace {

// Counts the rows, columns and nonzeros of a model, measures the spread of its data, stores the
// figures in the model's ModelStats and describes them in the log. The single reports pass
// counting_gate first, fill their fields, and print only if can_print agrees, so counts are kept
// even when nothing is printed. opt_report_class_stats runs them in turn and sets nStatsValid at
// the end, because two of them clear it. Formatted figures live in four text slots of the model,
// and a text lasts until its slot is written again.
constexpr double kInf = 1e30;
constexpr double kNone = 1e-100;  // range figure of a vector without any counted value
// The tolerances are used as reciprocals: the matrix is flagged above a max/min ratio of 1e9, a
// vector above 1e12.
constexpr double kMatrixTol = 1e-9;
constexpr double kVectorTol = 1e-12;

// Missing options count as level 0, so can_print then refuses levels 1 and 2.
int print_level(KXmodel m) { return m->pLpOptions ? m->pLpOptions->nPrintLevel : 0; }

bool can_print(KXmodel m, int level) {
  if (!m->pfLogRelay || print_level(m) < level) return false;
  const LpOptions *lp = m->pLpOptions;
  return !(lp && (lp->nNoStats || lp->nNoStats2));
}

// Gate of the counting routines.  Returns 1 when the routine should go on; otherwise
// *rc holds its result.
bool counting_gate(KXmodel m, bool needLoaded, int *rc) {
  *rc = 0;
  if (!m || !opt_is_host_level(m)) return false;
  if (!m->pModelStats) {
    *rc = KXERR_INFORMATION_NOT_AVAILABLE;
    return false;
  }
  // An unloaded model ends with 0 and without counts, just like one that is not host-level.
  // opt_report_lp_stats does not ask for this test.
  if (needLoaded) {
    int status = 0;
    *rc = opt_get_model_status_info(m, &status);
    if (*rc || status == KX_STATUS_UNLOADED) return false;
  }
  return true;
}

void range_abs(double v, double limit, double *mx, double *mn) {
  const double a = std::fabs(v);
  // The form !(a < limit) also drops a NaN, which a >= limit would let through into the
  // comparisons.
  if (a == 0.0 || !(a < limit)) return;
  if (a > *mx) *mx = a;
  if (a < *mn) *mn = a;
}

// The seeds 0 and HUGE_VAL let the first counted value set both figures, and lo still at HUGE_VAL
// means nothing counted. The values 0, -3 and 1e30 with limit 1e30 give 3 and 3; a null pointer or
// only zeros gives none twice, a ratio of 1 that is not flagged.
void range_vector(int n, const double *x, double limit, double *mx, double *mn, double none) {
  double hi = 0.0, lo = HUGE_VAL;
  for (int k = 0; x && k < n; ++k) range_abs(x[k], limit, &hi, &lo);
  if (lo == HUGE_VAL) hi = lo = none;
  if (mx) *mx = hi;
  if (mn) *mn = lo;
}

// The four texts need four different slots because their pointers reach the log in one call; with
// a shared slot, one text would overwrite another before printing.
void range_row(KXmodel m, const char *fmt, double mn, double mx, double tol) {
  const double ratio = mx / mn;
  opt_log_format(m, fmt, opt_number_format(m, 0, mn, 12, 5), opt_number_format(m, 1, mx, 12, 5),
           opt_number_format(m, 2, ratio, 12, 5), opt_bad_scale_text(m, 3, ratio, tol));
}

}  // namespace

// Builds a printf format first, then applies it. With w = 12 and p = 5 there is room for 5 digits
// before the point: 1234.5 has d = 4 and prints as 1234.50000, while 1234567 has d = 7 and prints
// as 1.2346e+06. The slot index is masked, so 4 means slot 0.
const char *opt_number_format(KXmodel model, int slot, double v, int w, int p) {
  char *out = model->aszNumText[slot & 3];
  const size_t cap = sizeof model->aszNumText[0];
  char fmt[32];
  // Zero is split off because its logarithm is not finite.
  if (v == 0.0) {
    std::snprintf(fmt, sizeof fmt, "%%%d.%df", w, p);
  } else {
    const int wp = w < 32 ? w : 32;
    const int room = wp - p - 2;
    bool expo = !std::isfinite(v);
    if (!expo) {
      int d = static_cast<int>(std::floor(std::log(std::fabs(v)) / std::log(10.0)));
      if (d >= 0) d += 1;
      // A small value moves to exponent form when its first digit lies beyond the p decimals. With
      // p = 5, 0.00002 has d = -5 and stays fixed; 0.000002 has d = -6 and would otherwise print
      // as 0.00000.
      expo = d > room || (d < 0 && p < -d);
    }
    // The 8 places held back take sign, leading digit, point, the letter e, its sign and a
    // three-digit exponent: -1.2346e-100 fills a width of 12 exactly.
    if (expo)
      std::snprintf(fmt, sizeof fmt, "%%%d.%de", wp, wp - 8 > 0 ? wp - 8 : 0);
    else
      std::snprintf(fmt, sizeof fmt, "%%%d.%df", wp, p);
  }
  std::snprintf(out, cap, fmt, v);
  return out;
}

const char *opt_bad_scale_text(KXmodel model, int slot, double ratio, double threshold) {
  char *out = model->aszNumText[slot & 3];
  std::snprintf(out, sizeof model->aszNumText[0], "%s",
                ratio > 1.0 / threshold ? "(badly scaled)" : "");
  return out;
}

void opt_range_matrix_cost(int n, const int *starts, const int *lengths, const double *values,
                           const double *costs, double *aMax, double *aMin, double *cMax,
                           double *cMin) {
  // Without any counted coefficient the matrix figures stay 0 and 1e30, so their ratio is 0 and
  // sets no bit. Coefficients of 1e30 and above do count here, while costs of that size are
  // ignored.
  double hi = 0.0, lo = kInf;
  for (int j = 0; starts && values && j < n; ++j) {
    // Without lengths, starts must hold n + 1 entries.
    const int end = lengths ? starts[j] + lengths[j] : starts[j + 1];
    for (int k = starts[j]; k < end; ++k) range_abs(values[k], HUGE_VAL, &hi, &lo);
  }
  if (aMax) *aMax = hi;
  if (aMin) *aMin = lo;
  range_vector(n, costs, kInf, cMax, cMin, kNone);
}

void opt_range_vectors(int n, int m, double limit, const double *b, const double *l,
                       const double *u, double *bMax, double *bMin, double *lMax, double *lMin,
                       double *uMax, double *uMin) {
  range_vector(m, b, limit, bMax, bMin, kNone);
  range_vector(n, l, limit, lMax, lMin, kNone);
  range_vector(n, u, limit, uMax, uMin, kInf);
}

int opt_stats_allowed(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!opt_is_host_level(model) || model->pModelStats) return 0;
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

// Works in a fixed order: ranges, row types, column classes, nonzeros, then the log and the
// scaling bits. An error on the way leaves earlier figures new and later ones old, with nothing
// printed.
int opt_report_lp_stats(KXmodel model) {
  int rc;
  if (!counting_gate(model, false, &rc)) return rc;
  KXmodel m = model;
  ModelStats *s = m->pModelStats;

  opt_range_matrix_cost(m->nVars, m->paiAcols, m->panAcols, m->padAcoef, m->padC, &s->dAMax,
                        &s->dAMin, &s->dCMax, &s->dCMin);
  opt_range_vectors(m->nVars, m->nCons, kInf, m->padB, m->padL, m->padU, &s->dBMax, &s->dBMin,
                    &s->dLMax, &s->dLMin, &s->dUMax, &s->dUMin);
  s->dAMaxSc = s->dAMax, s->dAMinSc = s->dAMin, s->dBMaxSc = s->dBMax, s->dBMinSc = s->dBMin;
  s->dCMaxSc = s->dCMax, s->dCMinSc = s->dCMin, s->dUMaxSc = s->dUMax, s->dUMinSc = s->dUMin;
  s->dLMaxSc = s->dLMax, s->dLMinSc = s->dLMin;

  s->nConsL = s->nConsE = s->nConsG = s->nConsN = 0;
  for (int i = 0; i < m->nCons; ++i) {
    switch (m->pachConTypes[i]) {
      case 'L': ++s->nConsL; break;
      case 'E': ++s->nConsE; break;
      case 'G': ++s->nConsG; break;
      case 'N': ++s->nConsN; break;
      default: return KXERR_INVALID_CONSTRAINT_TYPE;
    }
  }
  s->nVarsLb = s->nVarsUb = s->nVarsBx = s->nVarsFx = s->nVarsFr = 0;
  // Equality is tested first, so l = u = 5 is fixed and not boxed. Bounds of 1e30 or more in size
  // count as absent: l = 0 with u = 1e30 adds to nVarsLb, l = -1e30 with u = 1e30 to nVarsFr.
  for (int j = 0; j < m->nVars; ++j) {
    const double l = m->padL[j], u = m->padU[j];
    if (u == l)
      ++s->nVarsFx;
    else if (l > -kInf && u < kInf)
      ++s->nVarsBx;
    else if (u < kInf)
      ++s->nVarsUb;
    else if (l > -kInf)
      ++s->nVarsLb;
    else
      ++s->nVarsFr;
  }

  rc = opt_get_size_info(m, KX_IINFO_NUM_NONZ, &s->nNonzStat);
  if (rc) return rc;
  if (can_print(m, 1)) {
    // The product is formed in double because 100,000 rows by 100,000 columns exceed int. A model
    // without cells gets density 0 instead of a division by zero; 20 nonzeros in 10 by 8 give 25.
    const double cells = static_cast<double>(m->nCons) * m->nVars;
    const double density = cells > 0 ? 100.0 * s->nNonzStat / cells : 0.0;
    opt_log_format(m, "\nNumber of constraints:%8d    le:%8d, ge:%8d, eq:%8d, rn:%8d (ne:%d)", m->nCons,
             s->nConsL, s->nConsG, s->nConsE, s->nConsR, s->nConsN);
    opt_log_format(m, "\nNumber of variables  :%8d    lb:%8d, ub:%8d, fr:%8d, bx:%8d (fx:%d)", m->nVars,
             s->nVarsLb, s->nVarsUb, s->nVarsFr, s->nVarsBx, s->nVarsFx);
    opt_log_format(m, "\nNumber of nonzeroes  :%8d    density=%.2g(%%)\n", s->nNonzStat, density);
  }

  // The ratios set separate bits, so a wide matrix and wide costs give 1 + 16 = 17. The minima are
  // never 0, since range_abs skips zeros, so the divisions are defined.
  int bits = 0;
  if (s->dAMax / s->dAMin > 1.0 / kMatrixTol) bits |= STATS_BADSCALE_MATRIX;
  if (s->dBMax / s->dBMin > 1.0 / kVectorTol) bits |= STATS_BADSCALE_RHS;
  if (s->dLMax / s->dLMin > 1.0 / kVectorTol) bits |= STATS_BADSCALE_LOWER;
  if (s->dUMax / s->dUMin > 1.0 / kVectorTol) bits |= STATS_BADSCALE_UPPER;
  if (s->dCMax / s->dCMin > 1.0 / kVectorTol) bits |= STATS_BADSCALE_COST;
  s->nBadScale = s->nBadScaleSc = bits;

  if (can_print(m, 2)) {
    opt_log_format(m, "\nAbs. Ranges     : %12s  %12s  %12s", "Min.", "Max.", "Condition.");
    range_row(m, "\nMatrix Coef. (A): %s  %s  %s %s", s->dAMin, s->dAMax, kMatrixTol);
    range_row(m, "\nObj. Vector  (c): %s  %s  %s %s", s->dCMin, s->dCMax, kVectorTol);
    range_row(m, "\nRHS Vector   (b): %s  %s  %s %s", s->dBMin, s->dBMax, kVectorTol);
    range_row(m, "\nLower Bounds (l): %s  %s  %s %s", s->dLMin, s->dLMax, kVectorTol);
    range_row(m, "\nUpper Bounds (u): %s  %s  %s %s", s->dUMin, s->dUMax, kVectorTol);
    opt_log_format(m, "\nBadScale Measure: %d\n", s->nBadScale);
    opt_log_format(m, "%s", "\n");
  }
  return 0;
}

int opt_report_integer_stats(KXmodel model) {
  int rc;
  if (!counting_gate(model, true, &rc)) return rc;
  ModelStats *s = model->pModelStats;
  rc = util_count_column_types(model, &s->nCont, &s->nBin, &s->nInt);
  // Rows are counted only after the columns succeeded; an error from either step skips the
  // printing.
  if (!rc)
    rc = util_count_row_column_types(model, &s->nConsWithCont, &s->nConsWithBin, &s->nConsWithInt);
  if (rc) return rc;
  if (s->nBin + s->nInt > 0 && can_print(model, 1)) {
    opt_log_format(model, "\nBinary variables     :%8d (in %d constraints)", s->nBin, s->nConsWithBin);
    opt_log_format(model, "\nInteger variables    :%8d (in %d constraints)\n", s->nInt, s->nConsWithInt);
  }
  return 0;
}

int opt_report_semicont_stats(KXmodel model) {
  int rc;
  if (!counting_gate(model, true, &rc)) return rc;
  ModelStats *s = model->pModelStats;
  s->nSemicont = model->nSCVars;
  // The binary counts take semicontinuous columns in: counts made before this change
  // are refreshed at the next query.
  s->nStatsValid = 0;
  if (s->nSemicont > 0 && can_print(model, 1))
    opt_log_format(model, "\nSemicont variables   :%8d\n", s->nSemicont);
  return 0;
}

int opt_report_sets_stats(KXmodel model) {
  int rc;
  if (!counting_gate(model, true, &rc)) return rc;
  ModelStats *s = model->pModelStats;
  s->nSetsStat = model->nSets;
  // The binary counts take set members in: counts made before this change are
  // refreshed at the next query.
  s->nStatsValid = 0;
  // Cleared before the loop, or a second report would add to the first. The counts are sums of set
  // lengths: type-1 sets of 3 and 4 members give 7, and a column in both counts twice.
  s->nSos1Members = s->nSos2Members = s->nSos3Members = s->nCardMembers = 0;
  for (int k = 0; k < model->nSets; ++k) {
    const int len = model->panSETlen[k];
    switch (static_cast<unsigned char>(model->pachSETtype[k])) {
      case 1: s->nSos1Members += len; break;
      case 2: s->nSos2Members += len; break;
      case 3: s->nSos3Members += len; break;
      case 4: s->nCardMembers += len; break;
      default: break;
    }
  }
  if (can_print(model, 1)) {
    if (s->nSos1Members || s->nSos2Members || s->nSos3Members)
      opt_log_format(model, "\nSOS variables        : type-1:%d, type-2:%d, type-3:%d", s->nSos1Members,
               s->nSos2Members, s->nSos3Members);
    if (s->nCardMembers > 0) opt_log_format(model, "\nCardinality variables: %8d\n", s->nCardMembers);
  }
  return 0;
}

int opt_report_qc_stats(KXmodel model) {
  int rc;
  if (!counting_gate(model, true, &rc)) return rc;
  ModelStats *s = model->pModelStats;
  // The chain stops at the first error and rc keeps its code; fields filled before that point are
  // already overwritten.
  if ((rc = opt_get_size_info(model, KX_IINFO_NUM_QC_VARS, &s->nQCVarsStat)) ||
      (rc = opt_get_size_info(model, KX_IINFO_NUM_QC_ROWS, &s->nQCConsStat)) ||
      (rc = opt_get_size_info(model, KX_IINFO_NUM_QC_NONZ, &s->nQCNonzStat)) ||
      (rc = opt_get_size_info(model, KX_IINFO_NUM_CONE_NONZ, &s->nConeNonzStat)))
    return rc;
  if ((s->nQCNonzStat || s->nConeNonzStat) && can_print(model, 1)) {
    opt_log_format(model, "\nQuadratic variables  :%8d\nQuadratic constraints:%8d", s->nQCVarsStat,
             s->nQCConsStat);
    opt_log_format(model, "\nQuadratic nonzeroes  :%8d\nConic nonzeroes      :%8d\n", s->nQCNonzStat,
             s->nConeNonzStat);
  }
  return 0;
}

int opt_report_nlp_stats(KXmodel model) {
  int rc;
  if (!counting_gate(model, true, &rc)) return rc;
  ModelStats *s = model->pModelStats;
  if ((rc = opt_get_size_info(model, KX_IINFO_NUM_NLP_CONS, &s->nNlpCons)) ||
      (rc = opt_get_size_info(model, KX_IINFO_NUM_NLP_VARS, &s->nNlpVars)) ||
      (rc = opt_get_size_info(model, KX_IINFO_NUM_NLP_NONZ, &s->nNlpNonz)) ||
      (rc = opt_get_size_info(model, KX_IINFO_NUM_NLPOBJ_NONZ, &s->nNlpObjNonz)))
    return rc;
  // Without nonlinear columns nothing is printed, even if the other counts are not 0. The nonzeros
  // appear as constraints plus objective, such as 40+6.
  if (s->nNlpVars && can_print(model, 1)) {
    opt_log_format(model, "\nNonlinear variables  :%8d\nNonlinear constraints:%8d", s->nNlpVars,
             s->nNlpCons);
    opt_log_format(model, "\nNonlinear nonzeroes  :%8d+%d\n", s->nNlpNonz, s->nNlpObjNonz);
  }
  return 0;
}

int opt_report_class_stats(KXmodel model) {
  if (!model || !opt_is_host_level(model)) return 0;
  int rc = opt_report_lp_stats(model);
  if (!rc) rc = opt_report_integer_stats(model);
  if (!rc) rc = opt_report_sets_stats(model);
  if (!rc) rc = opt_report_semicont_stats(model);
  if (!rc) rc = opt_report_qc_stats(model);
  if (!rc) rc = opt_report_nlp_stats(model);
  if (rc) return rc;
  // Must stay last: the set and semicontinuous reports clear nStatsValid, so setting it any
  // earlier would be undone. A failing report returns before this point.
  if (opt_is_host_level(model) && model->pModelStats) model->pModelStats->nStatsValid = 1;
  return 0;
}
