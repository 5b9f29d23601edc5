// Making room inside columns: the entry arrays grow once by the total shortfall and
// the columns are spread out from the last one down, so that every entry moves at
// most once.
#include "model/column_space.h"

#include <vector>

#include "driver/host_level.h"
#include "driver/info/model_stats.h"
#include "runtime/mem.h"

int mdl_reserve_column_space(KXmodel m, const int *want) {
  if (!m || !want) return KXERR_ILLEGAL_NULL_POINTER;
  const int n = m->nVars;
  if (n < 1) return 0;
  int *starts = m->paiAcols;
  std::vector<int> grow(static_cast<size_t>(n), 0);
  long long extra = 0;
  for (int j = 0; j < n; ++j) {
    if (want[j] <= 0) continue;
    const int freeRoom = starts[j + 1] - starts[j] - m->panAcols[j];
    if (want[j] > freeRoom) {
      grow[j] = want[j] - freeRoom;
      extra += grow[j];
    }
  }
  if (extra == 0) return 0;
  const long long usedEnd = starts[n];
  const long long cap = usedEnd + extra > m->nNonzAlloc ? usedEnd + extra : m->nNonzAlloc;
  if (cap >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;

  // Both arrays are grown into fresh blocks first, so that a failure leaves the model
  // exactly as it was.
  int *rows = nullptr;
  double *coef = nullptr;
  if (mem_calloc_ints(&rows, static_cast<mem_count_t>(cap) + 1, MEM_HERE) ||
      mem_calloc_doubles(&coef, static_cast<mem_count_t>(cap) + 1, MEM_HERE)) {
    mem_free(&rows);
    mem_free(&coef);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  long long end = usedEnd + extra;
  for (int j = n - 1; j >= 0; --j) {
    const int span = starts[j + 1] - starts[j];
    starts[j + 1] = static_cast<int>(end);
    end -= span + grow[j];
    const int from = starts[j];
    const int to = static_cast<int>(end);
    for (int k = 0; k < m->panAcols[j]; ++k) {
      rows[to + k] = m->paiArows[from + k];
      coef[to + k] = m->padAcoef[from + k];
    }
  }
  // The first column ends at its old start.
  mem_free(&m->paiArows);
  mem_free(&m->padAcoef);
  m->paiArows = rows;
  m->padAcoef = coef;
  m->nNonzAlloc = static_cast<int>(cap);
  if (m->pCutPool) m->nCutPoolMergeCurrent = 0;
  if (m->pModelStats && opt_is_host_level(m)) m->pModelStats->nStatsValid = 0;
  return 0;
}
