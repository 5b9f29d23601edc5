// Column access of the branch-and-bound record: a column's entries come from the
// record's column-wise matrix, or from its model's column arrays when the record holds
// none (the working model's own columns serve then).  Entries in rows beyond the
// record's rows (cuts of the pool) are left out.
#pragma once

#include "mip/prop/bb_lpdata.h"
#include "model/model.h"

template <typename F> void prop_for_column(const BbLpData *d, int j, F f) {
  if (!d->colMatrix.empty()) {
    if (j < static_cast<int>(d->colMatrix.size()))
      for (const BbEntry &e : d->colMatrix[j])
        if (e.index >= 0 && e.index < d->nRows) f(e.index, e.value);
    return;
  }
  const KXmodel m = d->model;
  if (!m || j >= m->nVars || !m->paiAcols) return;
  const int b = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (m->paiArows[p] >= 0 && m->paiArows[p] < d->nRows) f(m->paiArows[p], m->padAcoef[p]);
}

// Number of entries of column j in the record's rows.
inline int prop_col_length(const BbLpData *d, int j) {
  int k = 0;
  prop_for_column(d, j, [&k](int, double) { ++k; });
  return k;
}
