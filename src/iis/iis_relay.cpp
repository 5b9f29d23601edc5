// The progress relay of an IIS run: from inside the sub-solves the callback
// dispatcher hands it each poll, and it offers one unforced line to the filter's trace
// table, tagged by the solver stage that polled.
#include "iis/iis_relay.h"

#include "iis/iis_work.h"
#include "model/solution.h"

int iis_progress_relay(KXmodel model, int location, void *) {
  if (!model) return -1;
  IisResult *r = model->pIisResult;
  if (!r || !r->pFilterState) return 0;
  const LpNlpSolution *s = model->pSolution;
  if (s && s->nFinalCallback && location != KX_LOC_SOLVE_END) return 0;
  const char *tag = nullptr;
  switch (location) {
    case KX_LOC_PRIMAL: tag = "P"; break;
    case KX_LOC_DUAL: tag = "D"; break;
    case KX_LOC_BARRIER: tag = "B"; break;
    case KX_LOC_CROSSOVER: tag = "C"; break;
    case KX_LOC_LOCAL_NLP: tag = "N"; break;
    case KX_LOC_SOLVE_END: tag = "I"; break;
    default: return 0;
  }
  IisWork *w = static_cast<IisWork *>(r->pFilterState);
  int rows = 0, bounds = 0;
  iis_under_test(w, r, &rows, &bounds);
  return iis_trace_line(model, w, location, &r->nIisRows, &r->nIisBnds, &r->nSufRows,
                        &r->nSufBnds, rows, bounds, tag, 0);
}
