// Log output of the IIS filters: the run header, the trace table that every step
// prints (at most one line per 0.85 seconds of process clock unless forced, with a
// column header every 25 lines) and the summaries of the searches.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "driver/log_relay.h"
#include "iis/iis_work.h"
#include "model/solution.h"
#include "runtime/timestamp.h"

namespace {

constexpr double kTraceInterval = 0.85;
constexpr int kHeaderEvery = 25;

// A failed query is ignored and shows up in the trace as 0.
double dbl_info(KXmodel model, int item) {
  double v = 0.0;
  (void)KXgetInfo(model, item, &v);
  return v;
}

// Like dbl_info, but reads the values of a solve in progress, for which the solver needs the
// callback location.
double cb_info(KXmodel model, int location, int item) {
  double v = 0.0;
  (void)KXgetCallbackInfo(model, location, item, &v);
  return v;
}

}  // namespace

// Does nothing without a model or a log relay, so callers may log without testing for either. The
// arguments must match fmt as for printf.
void iis_log(KXmodel model, const char *fmt, ...) {
  if (!model || !model->pfLogRelay) return;
  va_list ap;
  va_start(ap, fmt);
  opt_log_vformat(model, fmt, ap);
  va_end(ap);
}

// Levels are cumulative: print level 3 also passes the tests for 1 and 2.
bool iis_logs_at(KXmodel model, const IisWork *w, int level) {
  return model && model->pfLogRelay && w->print_level >= level;
}

void iis_log_header(KXmodel model, IisWork *w) {
  if (!iis_logs_at(model, w, 1)) return;
  int level = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, &level);
  iis_log(model,
          "\n\n\nIIS finder version ..........: %s\nSensitivity filter ..........: %d\n"
          "Analysis level ..............: %d\nPrint level .................: %d\n"
          "Infeasibility norm ..........: %s\nAnalysis method .............: %s\n",
          "7.0.12", w->use_sfilter, level, w->print_level, iis_norm_name(w->norm),
          iis_method_name(w->method));
  // Quadratic and nonlinear entries are added up, and the nlpnz figure is printed only when the
  // sum is not 0: 3 + 5 + 0 gives 8 and the longer line.
  const int nl = w->qc_nnz + w->nlp_nnz + w->nlpobj_nnz;
  if (nl != 0)
    iis_log(model, "\nOri. size (m, n, nz, nlpnz ): %6d, %6d, %8d, %6d", w->n_rows, w->n_cols,
            w->nnz, nl);
  else
    iis_log(model, "\nOri. size (m, n, nz ): %6d, %6d, %8d", w->n_rows, w->n_cols, w->nnz);
  // Decided apart from the original sizes, so either line can have the extra figure without the
  // other.
  const int anl = w->aug_qc_nnz + w->aug_nlp_nnz + w->aug_nlpobj_nnz;
  if (anl != 0)
    iis_log(model, "\nAug. size (m, n, nz, nlpnz ): %6d, %6d, %8d, %6d\n", w->aug_rows,
            w->aug_cols, w->aug_nnz, anl);
  else
    iis_log(model, "\nAug. size (m, n, nz ): %6d, %6d, %8d \n", w->aug_rows, w->aug_cols,
            w->aug_nnz);
}

// In the sufficiency phases 4 and 8 the members still to be tested are counted from the cursors: 6
// IIS rows with row_pos 2 leave 4. In other phases they are the rows neither kept nor dropped: 10
// rows, 3 in the IIS and 2 dropped leave 5.
void iis_under_test(const IisWork *w, const IisResult *r, int *rows, int *bounds) {
  if (w->phase == 4 || w->phase == 8) {
    *rows = r->nIisRows - w->row_pos;
    *bounds = r->nIisBnds - w->col_pos;
  } else {
    *rows = w->n_rows - r->nIisRows - r->nDroppedRows;
    // A column of a model with integers may have both of its bounds listed.
    *bounds = std::max(0, w->n_cols - r->nIisBnds - r->nDroppedBnds);
  }
}

// Returns -1 only when the model has no IIS record, which the sufficiency searches turn into
// KXERR_USER_INTERRUPT; a line that is held back or not logged still returns 0.
int iis_trace_line(KXmodel model, IisWork *w, int location, const int *n_iis_rows,
                   const int *n_iis_bounds, const int *n_suf_rows, const int *n_suf_bounds,
                   int rows_under_test, int bounds_under_test, const char *tag, int force) {
  IisResult *r = iis_result_of(model);
  if (!r) return -1;
  const bool logs = iis_logs_at(model, w, 1);
  // Refreshed ahead of the interval test, so the elapsed time in the record moves on even when no
  // line is printed.
  if (logs) r->tsElapsed = tim_diff(tim_now(), r->tsStart);
  int iter = 0;
  (void)KXgetQuickbackInfo(model, location, KX_IINFO_CUR_ITER, &iter);
  if (!logs) return 0;
  const double now = tim_clock_seconds();
  // After a line at 12.00 a call at 12.50 prints nothing and one at 12.90 does.
  if (!force && now - w->trace_clock < kTraceInterval) return 0;
  // Set only when a line is printed, forced ones included; calls that were held back do not delay
  // the next line.
  w->trace_clock = now;

  const int level = w->print_level;
  const char *solves = w->has_integers ? "#MIPs" : "#LPs";
  // The counter is 0 at the start of a search and reaches 25 after 25 lines; both print the
  // header. The three layouts must keep the column order and widths of the row formats further
  // down.
  if (w->trace_rows % kHeaderEvery == 0) {
    if (level == 1)
      iis_log(model, "\n\n%8s %6s %6s %6s %6s %6s %6s %6s\n", "ITER", solves, "IIS_R", "IIS_B",
              "SUFF_R", "SUFF_B", "ACTV_R", "ACTV_B");
    else if (level == 2)
      iis_log(model, "\n\n%8s %6s %6s %12s %6s %6s %6s %6s %6s %6s %4s\n", "ITER", "TIME", solves,
              "INFEAS", "IIS_R", "IIS_B", "SUFF_R", "SUFF_B", "ACTV_R", "ACTV_B", "STAT");
    else
      iis_log(model, "\n\n%-18s %8s %6s %6s %6s %6s %6s %6s %6s %6s\n", "KEEP/DELE(ROW/COL)",
              "ITER", "TIME", solves, "IIS_R", "IIS_B", "SUFF_R", "SUFF_B", "ACTV_R", "ACTV_B");
    w->trace_rows = 0;
  }
  ++w->trace_rows;

  // A caller may pass null for a count it does not have; it is printed as 0.
  const int iisR = n_iis_rows ? *n_iis_rows : 0, iisB = n_iis_bounds ? *n_iis_bounds : 0;
  const int sufR = n_suf_rows ? *n_suf_rows : 0, sufB = n_suf_bounds ? *n_suf_bounds : 0;
  const int secs = tim_seconds(r->tsElapsed);
  const char *t = tag ? tag : "";
  if (level == 1) {
    iis_log(model, "\n%8d %6d %6d %6d %6d %6d %6d %6d", iter, w->n_solves, iisR, iisB, sufR, sufB,
            rows_under_test, bounds_under_test);
  } else if (level == 2) {
    double infeas;
    // Under the objective norms the violation is the objective value itself, so its magnitude is
    // shown; otherwise the primal infeasibility of the solve is.
    const bool objNorm = w->norm == IIS_NORM_ONE_OBJ || w->norm == IIS_NORM_INF_OBJ;
    if (objNorm)
      infeas = std::fabs(dbl_info(model, w->has_integers ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ));
    else
      infeas = dbl_info(model, w->has_integers ? KX_DINFO_MIP_PFEAS : KX_DINFO_PINFEAS);
    // While a fast scan is inside barrier or crossover, the figures come from the running solve:
    // INFEAS is the average of primal and dual infeasibility.
    if (w->method == IIS_METHOD_FAST_SCAN && (location == KX_LOC_BARRIER || location == KX_LOC_CROSSOVER)) {
      infeas = 0.5 * (cb_info(model, location, KX_DINFO_PINFEAS) +
                      cb_info(model, location, KX_DINFO_DINFEAS));
      // ACTV_R then holds no row count but the truncated distance between the averaged objective
      // and slice_rhs, both by magnitude: objectives -40 and -50 give 45, and a slice_rhs of 38
      // gives 7. The parameters are copies, so the caller's counts stay as they are.
      const double mean = std::fabs(0.5 * (cb_info(model, location, KX_DINFO_POBJ) +
                                           cb_info(model, location, KX_DINFO_DOBJ)));
      rows_under_test = static_cast<int>(std::fabs(mean - std::fabs(w->slice_rhs)));
      bounds_under_test = 0;
    }
    iis_log(model, "\n%8d %6d %6d %12.3e %6d %6d %6d %6d %6d %6d %4s", iter, secs, w->n_solves,
            infeas, iisR, iisB, sufR, sufB, rows_under_test, bounds_under_test, t);
  } else {
    iis_log(model, "\n%18s %8d %6d %6d %6d %6d %6d %6d %6d %6d", t, iter, secs, w->n_solves, iisR,
            iisB, sufR, sufB, rows_under_test, bounds_under_test);
  }
  return 0;
}

// A trace line outside a solver callback, with the counts taken from the IIS record and the
// current tag. The interval applies unless force is set.
int iis_trace_now(KXmodel model, IisWork *w, int force) {
  const IisResult *r = iis_result_of(model);
  if (!r) return -1;
  int rows = 0, bounds = 0;
  iis_under_test(w, r, &rows, &bounds);
  return iis_trace_line(model, w, -1, &r->nIisRows, &r->nIisBnds, &r->nSufRows, &r->nSufBnds,
                        rows, bounds, w->tag, force);
}

// The bit names the finished search: 1 IIS rows, 2 IIS bounds, 4 sufficient rows, and any other
// value sufficient bounds. The last two agree with the phases that the sufficiency searches set.
void iis_phase_summary(KXmodel model, IisWork *w, int bit) {
  const IisResult *r = iis_result_of(model);
  if (!r || !iis_logs_at(model, w, 1)) return;
  switch (bit) {
    case 1:
      if (r->nIisRows) iis_log(model, "\n\nIsolated %d IIS constraints.\n", r->nIisRows);
      else iis_log(model, "%s", "\n\nNo IIS contraints were found.\n");
      break;
    case 2:
      if (r->nIisBnds) iis_log(model, "\n\nIsolated %d IIS variable bounds.\n", r->nIisBnds);
      else iis_log(model, "%s", "\n\nNo IIS variable bounds were found.\n");
      break;
    case 4:
      if (r->nSufRows)
        iis_log(model, "\n\nIsolated %d sufficient constraints in the IIS.\n", r->nSufRows);
      else
        iis_log(model, "%s", "\n\nNo sufficient constraints were found.\n");
      break;
    default:
      if (r->nSufBnds)
        iis_log(model, "\n\nIsolated %d sufficient variable bounds in the IIS.\n", r->nSufBnds);
      else
        iis_log(model, "%s", "\n\nNo sufficient variable bounds were found.\n");
      break;
  }
}

// Below level 3 the tag keeps its earlier text, such as the "-" set when a sufficiency search
// starts. fmt must take exactly one int; text longer than the tag array is cut off.
void iis_set_tag(KXmodel model, IisWork *w, const char *fmt, int index) {
  if (!iis_logs_at(model, w, 3)) return;
  std::snprintf(w->tag, sizeof w->tag, fmt, index);
}
