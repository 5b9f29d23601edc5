// The crash start's outcome of an LP sub-solve, from the sub-solve's error code and the
// model status it left.
#include "nlp/local/nlp_local.h"

// The error code decides first; the model status is looked at only when the sub-solve returned 0.
// Any code or status without a case of its own ends as CRASH_FAILED.
void nlp_crash_map_status(int lpModelStatus, int lpError, int *status) {
  // A caller that does not want the outcome may pass null.
  if (!status) return;
  switch (lpError) {
    case 0:
      switch (lpModelStatus) {
        case KX_STATUS_OPTIMAL:
        case KX_STATUS_BASIC_OPTIMAL:
        case 7:
          *status = CRASH_READY;
          break;
        case KX_STATUS_INFEASIBLE:
        case KX_STATUS_INFORUNB:
        case 10:
          *status = CRASH_INFEASIBLE;
          break;
        case KX_STATUS_UNBOUNDED: *status = CRASH_UNBOUNDED; break;
        case KX_STATUS_FEASIBLE:
        case KX_STATUS_UNKNOWN:
        case KX_STATUS_LOADED:
          *status = CRASH_USABLE;
          break;
        default: *status = CRASH_FAILED; break;
      }
      break;
    case KXERR_NOT_ENOUGH_MEMORY: *status = CRASH_MEMORY; break;
    case KXERR_ITERATION_LIMIT_REACHED: *status = CRASH_ITERATIONS; break;
    case KXERR_TIME_LIMIT_REACHED: *status = CRASH_TIME_LIMIT; break;
    // Numerical trouble or a stalled step is not treated as a failure: it gives the same outcome
    // as a merely feasible or unknown model status.
    case KXERR_NUMERICAL_INSTABILITY:
    case KXERR_NO_IMPROVEMENT_IN_STEP_SIZE:
      *status = CRASH_USABLE;
      break;
    case KXERR_USER_INTERRUPT: *status = CRASH_INTERRUPT; break;
    default: *status = CRASH_FAILED; break;
  }
}
