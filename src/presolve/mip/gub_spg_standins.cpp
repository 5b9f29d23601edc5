// Bodies of the three per-row phases of the 'spg' step that change nothing: each
// reports "nothing changed" and leaves the arrays it is lent as it found them.
#include "presolve/mip/gub_spg_calls.h"

int gub_vub_row_cover(MipPresolveCtx *, int, int, int *, const int *, const int *, int *, PresolveRecord *,
                      MipPresolveCounts *, MipOptions *, int *, int *, double *, int *, int, int, int, int, int *,
                      int *touchedCount, int *, int *, const int *) {
  if (touchedCount) *touchedCount = 0;
  return 0;
}

int gub_general_row_reduce(MipPresolveCtx *, int, int, int *, const int *, const int *, int *, PresolveRecord *,
                           MipPresolveCounts *, MipOptions *, int *, int *, double *, int *, int, int, int,
                           int marked, int *, int *touchedCount, int *, int, int *, int *) {
  if (touchedCount && !marked) *touchedCount = 0;
  return 0;
}

int gub_row_overlap_reduce(MipPresolveCtx *, int, int, int *, int *, const int *, const int *, int *,
                           PresolveRecord *, MipPresolveCounts *, MipOptions *, int *, int *, int *, int *, int *,
                           double *, int *, int, int, int, int listKeep, int *, int *, int *touchedCount, int, int,
                           int *repeat) {
  if (touchedCount && !listKeep) *touchedCount = 0;
  if (repeat) *repeat = 0;
  return 0;
}
