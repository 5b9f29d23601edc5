// Post-solve reports.  Every line is one call of the model's log relay; figures come
// from the information items, each with a default of its own when its query fails, so
// that a partial record still prints a complete block (and the error line after it).
#include "driver/info/solution_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "driver/host_level.h"
#include "driver/info/items.h"
#include "driver/log_relay.h"
#include "model/model.h"
#include "env/options/nlp_options.h"
#include "env/options/lp_options.h"

namespace {

// The text is handed over as it is, with no formatting. The pointer is not tested here, so a
// caller must have checked pfLogRelay first, as both reports do on entry.
void log_text(KXmodel m, const char *text) { m->pfLogRelay(m, text, m->pvLogData); }

// Reads one item; on failure the default stands and the failure is remembered.
struct Reader {
  KXmodel m;
  // Sticky: a failed read sets it and nothing clears it, so one test after a run of reads covers
  // them all.
  bool failed = false;
  template <typename T>
  bool get(int item, T *v, T dflt) {
    // T has to suit the item: the reports pass int for KX_IINFO items and double for KX_DINFO
    // items. Reading into a local keeps anything a failed query may have written out of the
    // caller's variable.
    T x = dflt;
    if (KXgetInfo(m, item, &x) != 0) {
      *v = dflt;
      failed = true;
      return false;
    }
    *v = x;
    return true;
  }
};

// Returns null for a status without a sentence of its own, and the caller then prints the number
// instead.
const char *model_status_line(int status) {
  switch (status) {
    case KX_STATUS_OPTIMAL: return "\nSolution is optimal.\n";
    case KX_STATUS_BASIC_OPTIMAL: return "\nBasic solution is optimal.\n";
    case KX_STATUS_INFEASIBLE: return "\nModel is infeasible.\n";
    case KX_STATUS_UNBOUNDED: return "\nModel is unbounded.\n";
    case KX_STATUS_FEASIBLE: return "\nSolution is feasible.\n";
    case KX_STATUS_INFORUNB: return "\nModel is infeasible or unbounded.\n";
    case KX_STATUS_LOCAL_OPTIMAL: return "\nSolution is locally optimal.\n";
    case KX_STATUS_LOCAL_INFEASIBLE: return "\nModel is locally infeasible.\n";
    default: return nullptr;
  }
}

// These stand in for figures that could not be read. The two objective defaults have opposite
// signs, so if both reads fail the printed duality gap is 24691200 and not a believable 0.
constexpr double kInfeasDefault = 12345678900.0;
constexpr double kPobjDefault = 12345600.0;
constexpr double kDobjDefault = -12345600.0;

}  // namespace

int opt_report_solution_stats(KXmodel model) {
  if (!model || !opt_is_host_level(model)) return 0;
  // A missing option record counts as print level 0. One positive level is enough: LP level 0 with
  // NLP level 1 still prints the block.
  const int lpPrint = model->pLpOptions ? model->pLpOptions->nPrintLevel : 0;
  const int nlpPrint = model->pNlpOptions ? model->pNlpOptions->nPrintLevel : 0;
  if ((lpPrint <= 0 && nlpPrint <= 0) || !model->pfLogRelay) return 0;

  Reader rd{model};
  int nRefac = 0, nOk = 0, nStable = 0;
  // The three outcomes are kept because a default of 0 looks the same as a true count of 0. If one
  // of these reads fails, both shares stay 0.
  const bool haveN = rd.get(KX_IINFO_REFACTOR_TOTAL, &nRefac, 0);
  const bool haveOk = rd.get(KX_IINFO_REFACTOR_OK, &nOk, 0);
  const bool haveStb = rd.get(KX_IINFO_REFACTOR_STABLE, &nStable, 0);
  double okPct = 0.0, stbPct = 0.0;
  // Without any refactorisation the shares are 0, not a division by zero.
  if (haveN && haveOk && haveStb && nRefac != 0) {
    // Starting from 100.0 makes the whole expression floating point. With 40 refactorisations, 30
    // ok and 10 stable, the shares are 75.00 and 25.00, whereas 30 / 40 in integers would be 0.
    okPct = 100.0 * nOk / nRefac;
    stbPct = 100.0 * nStable / nRefac;
  }
  int elapsed = 0, simIter = 0, barIter = 0, nlpIter = 0, method = 0;
  // The return values from here on are dropped on purpose: rd.failed collects the failures, and it
  // is tested once the block has been printed.
  rd.get(KX_IINFO_ELAPSED_TIME, &elapsed, 0);
  rd.get(KX_IINFO_SIM_ITER, &simIter, 0);
  rd.get(KX_IINFO_BAR_ITER, &barIter, 0);
  rd.get(KX_IINFO_NLP_ITER, &nlpIter, 0);
  rd.get(KX_IINFO_METHOD, &method, 0);
  double pinf = 0.0, dinf = 0.0, pobj = 0.0, dobj = 0.0;
  rd.get(KX_DINFO_PINFEAS, &pinf, kInfeasDefault);
  rd.get(KX_DINFO_DINFEAS, &dinf, kInfeasDefault);
  rd.get(KX_DINFO_POBJ, &pobj, kPobjDefault);
  rd.get(KX_DINFO_DOBJ, &dobj, kDobjDefault);
  int basis = 0, primal = 0, dual = 0, status = 0;
  rd.get(KX_IINFO_BASIC_STATUS, &basis, KX_STATUS_UNKNOWN);
  rd.get(KX_IINFO_PRIMAL_STATUS, &primal, KX_STATUS_UNKNOWN);
  rd.get(KX_IINFO_DUAL_STATUS, &dual, KX_STATUS_UNKNOWN);
  // If this read fails, KX_STATUS_UNKNOWN has no sentence in model_status_line, so the line with
  // the number is printed.
  rd.get(KX_IINFO_MODEL_STATUS, &status, KX_STATUS_UNKNOWN);

  log_text(model, "\n");
  opt_log_format(model, "\nUsed Method        = %d ", method);
  opt_log_format(model, "\nUsed Time          = %u ", static_cast<unsigned>(elapsed));
  opt_log_format(model, "\nRefactors (ok,stb) = %u (%.2f,%.2f) ", static_cast<unsigned>(nRefac), okPct,
           stbPct);
  opt_log_format(model, "\nSimplex   Iters    = %u ", static_cast<unsigned>(simIter));
  opt_log_format(model, "\nBarrier   Iters    = %u ", static_cast<unsigned>(barIter));
  opt_log_format(model, "\nNonlinear Iters    = %u ", static_cast<unsigned>(nlpIter));
  opt_log_format(model, "\nPrimal Status      = %u ", static_cast<unsigned>(primal));
  opt_log_format(model, "\nDual   Status      = %u ", static_cast<unsigned>(dual));
  opt_log_format(model, "\nBasis  Status      = %u ", static_cast<unsigned>(basis));
  opt_log_format(model, "\nPrimal Objective   = %.22g ", pobj);
  opt_log_format(model, "\nDual   Objective   = %.22g ", dobj);
  // The absolute value makes the gap independent of which objective is the larger.
  opt_log_format(model, "\nDuality Gap        = %e ", std::fabs(pobj - dobj));
  opt_log_format(model, "\nPrimal Infeas      = %e ", pinf);
  opt_log_format(model, "\nDual   Infeas      = %e ", dinf);
  log_text(model, "\n\n");
  if (const char *line = model_status_line(status))
    log_text(model, line);
  else
    opt_log_format(model, "\nModel status is unknown (%d).\n", status);
  if (rd.failed) {
    log_text(model, "\nError in retrieving solution stats.\n");
    return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

// Print levels play no part here, unlike in opt_report_solution_stats. The order also differs: the
// verdict is printed first, then the figures are read, and one failed read replaces the entire
// table with the error line.
int opt_report_solve_summary(KXmodel model) {
  if (!model || !opt_is_host_level(model) || !model->pfLogRelay) return 0;
  log_text(model, "\n");
  Reader rd{model};
  int status = KX_STATUS_UNKNOWN;
  // When the status cannot be read no verdict is printed. The remaining items are still queried,
  // but the remembered failure makes the function end with the error line.
  if (rd.get(KX_IINFO_MIP_STATUS, &status, KX_STATUS_UNKNOWN)) {
    switch (status) {
      case KX_STATUS_OPTIMAL:
      case KX_STATUS_BASIC_OPTIMAL: log_text(model, "\nOptimum found\n"); break;
      case KX_STATUS_INFEASIBLE:
      case KX_STATUS_LOCAL_INFEASIBLE: log_text(model, "\nProblem is infeasible\n"); break;
      case KX_STATUS_UNBOUNDED: log_text(model, "\nProblem is unbounded\n"); break;
      case KX_STATUS_FEASIBLE: log_text(model, "\nFeasible solution found\n"); break;
      case KX_STATUS_LOCAL_OPTIMAL: log_text(model, "\nLocal optimum found\n"); break;
      default:
        // The last error separates a solve that broke down numerically from one that merely
        // stopped early.
        log_text(model, model->nLastError == KXERR_NUMERICAL_INSTABILITY
                            ? "\nProblem is numerically unstable\n"
                            : " Problem is not solved to completion\n");
        break;
    }
  }
  // The starting values matter for obj, pfeas and intPfeas, since these are printed unchanged when
  // their reads are skipped below.
  double obj = 1e30, bound = -1e30, totTime = 0.0, pfeas = 1e30, intPfeas = 1e30;
  int branches = 0, lps = 0, simIter = 0, nlpIter = 0, barIter = 0;
  // An infeasible or unbounded model has no solution whose objective and
  // infeasibilities could be read: they print as 1e30 and are no failure.
  const bool noSolution = status == KX_STATUS_INFEASIBLE ||
                          status == KX_STATUS_LOCAL_INFEASIBLE || status == KX_STATUS_UNBOUNDED;
  if (!noSolution) rd.get(KX_DINFO_MIP_OBJ, &obj, 1e30);
  // The bound, the counts and the time are read whatever the verdict, so a failure here is an
  // error for an infeasible or unbounded model too.
  rd.get(KX_DINFO_MIP_BESTBOUND, &bound, -1e30);
  rd.get(KX_IINFO_MIP_BRANCHCOUNT, &branches, 0);
  rd.get(KX_IINFO_MIP_LPCOUNT, &lps, 0);
  rd.get(KX_DINFO_MIP_TOT_TIME, &totTime, 0.0);
  if (!noSolution) {
    rd.get(KX_DINFO_MIP_PFEAS, &pfeas, 1e30);
    rd.get(KX_DINFO_MIP_INTPFEAS, &intPfeas, 1e30);
  }
  rd.get(KX_IINFO_MIP_SIM_ITER, &simIter, 0);
  rd.get(KX_IINFO_MIP_NLP_ITER, &nlpIter, 0);
  rd.get(KX_IINFO_MIP_BAR_ITER, &barIter, 0);
  if (rd.failed) {
    log_text(model, "\nError in retrieving solution stats.\n");
    return KXERR_INTERNAL_ERROR;
  }
  opt_log_format(model, "\nObjective value              : %22.12g\n", obj);
  opt_log_format(model, "Best Bound                   : %22.12g\n", bound);
  opt_log_format(model, "Primal Infeasibility         : %22e\n", pfeas);
  opt_log_format(model, "Integer Infeasibility        : %22e\n", intPfeas);
  opt_log_format(model, "Simplex iterations           : %22d\n", simIter);
  opt_log_format(model, "Barrier iterations           : %22d\n", barIter);
  opt_log_format(model, "Nonlinear iterations         : %22d\n", nlpIter);
  opt_log_format(model, "Total LPs solved             : %22d\n", lps);
  opt_log_format(model, "Total branches               : %22d\n", branches);
  opt_log_format(model, "Total time (sec.)            : %22g\n", totTime);
  log_text(model, " \n\n");
  return 0;
}
