// The closing report of a stochastic solve.
#include "model/model.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_services.h"

// Logs the closing lines of a solve, reading from the sampled copy when there is one. All figures
// are fetched before the full report is written, so a failed query returns its code without
// leaving half a report in the log.
int spc_report_evpi(StocData *s) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (s->sampled) s = s->sampled;
  int status = 0;
  double total = 0.0;
  int rc = sp_get_info(s, 2218, -1, &status);
  if (!rc) rc = sp_get_info(s, 2217, -1, &total);
  if (rc) return rc;
  // For any other status only the status and the time are reported, and none of the later figures
  // is asked for.
  if (!(status == 1 || status == 2 || status == 5 || status == 8)) {
    sp_log(s, 1, "\nSP solver is terminating.\n");
    sp_log(s, 1, "\nStatus          : %d\nTime            : %.2f\n", status, total);
    return 0;
  }
  double evobj = 0.0, evpi = 0.0, evmu = 0.0, pinf = 0.0, dinf = 0.0, since = 0.0;
  int sim = 0, bar = 0, nlp = 0, lpNodes = 0, mipLp = 0, mipSolves = 0;
  rc = sp_get_info(s, 2201, -1, &evobj);
  // These two figures are optional: a failed query prints as 0 and leaves rc alone, whereas a
  // failure of the other queries ends the report.
  if (!rc && sp_get_info(s, 2202, -1, &evpi)) evpi = 0.0;
  if (!rc && sp_get_info(s, 2287, -1, &evmu)) evmu = 0.0;
  if (!rc) rc = sp_get_info(s, 2203, -1, &pinf);
  if (!rc) rc = sp_get_info(s, 2204, -1, &dinf);
  if (!rc) rc = sp_get_info(s, 2207, -1, &sim);
  if (!rc) rc = sp_get_info(s, 2208, -1, &bar);
  if (!rc) rc = sp_get_info(s, 2209, -1, &nlp);
  if (!rc) rc = sp_get_info(s, 2305, -1, &since);
  if (!rc) rc = sp_get_info(s, 2302, -1, &lpNodes);
  if (!rc) rc = sp_get_info(s, 2303, -1, &mipLp);
  if (!rc) rc = sp_get_info(s, 2304, -1, &mipSolves);
  if (rc) return rc;
  (void)mipLp;
  sp_log(s, 1, "\n");
  sp_log(s, 1, "\nSP solver is terminating.\n");
  // The values are left-aligned in 22 places with up to 16 significant digits. The last line shows
  // the total time, then the figure from query 2305 in parentheses.
  sp_log(s, 1,
         "\nEVOBJ           : %-22.16g\nEVPI            : %-22.16g\nEVMU            : %-22.16g\nStatus          : "
         "%d\nSimplex iters   : %d\nBarrier iters   : %d\nNonlinear iters : %d\nLP nodes        : %d\nMILP nodes      "
         ": %d\nTime            : %.2f (%.2f)\n",
         evobj, evpi, evmu, status, sim, bar, nlp, lpNodes, mipSolves, total, since);
  return 0;
}
