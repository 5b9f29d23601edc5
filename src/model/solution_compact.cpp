// Renumbering of a kept LP/NLP solution after rows or columns were deleted: the values
// of the kept rows and columns move to their new indices, so that the getters, which
// go on answering with the stored (now possibly non-optimal) solution, report each
// value against the row or column it belongs to.
#include <algorithm>

#include "model/model.h"
#include "model/solution.h"

namespace {

// Moves a[i] to a[map[i]] for every kept i below count (map[i] <= i, so one pass).
void move_down(double *a, const int *map, int count) {
  if (!a) return;
  for (int i = 0; i < count; ++i)
    if (map[i] >= 0 && map[i] != i) a[map[i]] = a[i];
}

// Moves the tail [from, from + len) of a to start at to (to <= from).
void move_tail(double *a, int from, int to, int len) {
  if (!a || from == to) return;
  for (int k = 0; k < len; ++k) a[to + k] = a[from + k];
}

}  // namespace

void mdl_compact_lp_solution_rows(KXmodel model, const int *map, int oldRows) {
  LpNlpSolution *s = model ? model->pSolution : nullptr;
  if (!s || !map) return;
  const int count = std::min(oldRows, std::min(s->nConsHeld, s->nConsCap));
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (map[i] >= 0) ++kept;
  // Rows of the cut pool that the LP covers follow the model's rows.
  const int pool = std::max(0, mdl_lp_row_count(model) - model->nCons);
  const bool tail = pool > 0 && count == oldRows && oldRows + pool <= s->nConsCap;
  for (double *a : {s->padS, s->padY, s->padIpmS, s->padIpmY}) {
    move_down(a, map, count);
    if (tail) move_tail(a, oldRows, kept, pool);
  }
}

void mdl_compact_lp_solution_cols(KXmodel model, const int *map, int oldCols) {
  LpNlpSolution *s = model ? model->pSolution : nullptr;
  if (!s || !map) return;
  const int count = std::min(oldCols, std::min(s->nVarsHeld, s->nVarsCap));
  for (double *a : {s->padX, s->padDj, s->padIpmX, s->padIpmDj, s->padDjCone})
    move_down(a, map, count);
}
