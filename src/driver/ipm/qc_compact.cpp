// Compaction of the quadratic terms in one forward pass.  Blocks lie in the term
// arrays in block order, so moving each block's terms down to the write position
// never overwrites a term that is still to be moved.
#include "driver/ipm/qc_compact.h"

#include "model/model.h"

void opt_compact_qc_terms(KXmodel m) {
  if (!m) return;
  m->nQCCompactPending = 0;
  m->nQCConeRows = 0;
  if (m->nQCRows < 1) {
    m->nQCRows = 0;
    m->nQCnnz = 0;
  } else {
    int w = 0, k = 0;
    for (int b = 0; b < m->nQCRows; ++b) {
      const int beg = m->paiQCBlockBeg[b], len = m->panQCBlockLen[b];
      if (len <= 0) continue;
      for (int t = 0; t < len; ++t) {
        m->paiQCrows[w + t] = m->paiQCrows[beg + t];
        m->paiQCcols1[w + t] = m->paiQCcols1[beg + t];
        m->paiQCcols2[w + t] = m->paiQCcols2[beg + t];
        m->padQCcoef[w + t] = m->padQCcoef[beg + t];
      }
      m->paiQCBlockRow[k] = m->paiQCBlockRow[b];
      m->panQCBlockLen[k] = len;
      m->paiQCBlockBeg[k] = w;
      if (m->panQCConeClass) m->panQCConeClass[k] = m->panQCConeClass[b];
      ++k;
      w += len;
    }
    m->nQCRows = k;
    m->nQCnnz = w;
  }
  // The map from rows to blocks follows the renumbered blocks.
  if (m->paiQCRowBlock) {
    const int cap = (m->nConsAlloc > m->nCons ? m->nConsAlloc : m->nCons) + 1;
    for (int r = 0; r < cap; ++r) m->paiQCRowBlock[r] = 0;
    for (int b = 0; b < m->nQCRows; ++b) {
      const int r = m->paiQCBlockRow[b] + 1;
      if (r >= 0 && r < cap) m->paiQCRowBlock[r] = b + 1;
    }
  }
}
