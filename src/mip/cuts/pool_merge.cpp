// The pool's rows inside the working model: written once into the free room behind
// each column's own entries and into the row arrays beyond the model's own rows, then
// merged (the counts extended) before each solve and unmerged after it.
#include <algorithm>
#include <cstring>

#include "env/options/lp_options.h"
#include "mip/cuts/pool_internal.h"
#include "model/column_space.h"
#include "model/edit_steps.h"
#include "model/solution.h"
#include "model/solver_memory.h"

using namespace cutpool;

namespace {

// Rewrites the stored rows: column room, row arrays, the solution record and the
// entries.  Any error leaves mergeCurrent at 0 so that the next merge tries again.
int rebuild_rows(KXmodel m, CutPool *p) {
  KXfreeSolverMemory(m);
  if (zero_column_counts(m, p)) return KXERR_NOT_ENOUGH_MEMORY;
  const int n = m->nVars, base = m->nCons;
  const LMatrix *r = p->rows;
  int *cc = p->columnCounts;
  const int used = used_nonzeros(p);
  for (int e = 0; e < used; ++e) {
    const int j = r->index[e];
    if (r->value[e] != 0.0 && j >= 0 && j < n) ++cc[j];
  }
  if (n > 0)
    if (const int rc = mdl_reserve_column_space(m, cc)) return rc;
  m->nCutPoolMergeCurrent = 0;  // the reservation may have moved columns
  const int rowsNeeded = base + p->count;
  if (rowsNeeded > m->nConsAlloc || !m->padB || !m->pachConTypes)
    if (const int rc = mdl_grow_row_capacity(m, rowsNeeded)) return rc;
  KXfreeSolverMemory(m);
  opt_free_row_names(m);
  if (m->pSolution && m->pSolution->nConsCap < rowsNeeded) {
    // The record is sized for the merged rows, which mdl_lp_row_count counts.
    if (const int rc = mdl_resize_lp_solution(m)) return rc;
  }
  opt_free_matrix_copies(m);

  m->nCutPoolMergeCurrent = 1;
  if (n > 0) std::memset(cc, 0, sizeof(int) * static_cast<size_t>(n));
  for (int k = 0; k < p->count; ++k) {
    const int row = base + k;
    m->padB[row] = p->rhs[k];
    m->pachConTypes[row] = p->state[k] != 0 ? p->sense[k] : 'N';
    if (m->padR) m->padR[row] = 0.0;
    if (m->paiQCRowBlock) m->paiQCRowBlock[row + 1] = 0;
    if (m->panNLPRowLen) m->panNLPRowLen[row] = 0;
    for (int e = row_begin(p, k); e < row_end(p, k); ++e) {
      const double a = r->value[e];
      const int j = r->index[e];
      if (a == 0.0 || j < 0 || j >= n) continue;
      const int at = m->paiAcols[j] + m->panAcols[j] + cc[j];
      m->paiArows[at] = row;
      m->padAcoef[at] = a;
      ++cc[j];
    }
  }
  return 0;
}

bool merge_wanted(KXmodel m) {
  const CutPool *p = m->pCutPool;
  return p && p->count > 0 && !m->nCutPoolMerged && m->pLpOptions && m->pLpOptions->nCutRowsInLp;
}

}  // namespace

int pool_merge_into_model(KXmodel m) {
  if (!m || !merge_wanted(m)) return 0;
  CutPool *p = m->pCutPool;
  if (!m->nCutPoolMergeCurrent || p->columnCountsLength != m->nVars)
    if (const int rc = rebuild_rows(m, p)) {
      m->nCutPoolMergeCurrent = 0;
      return rc;
    }
  const int n = m->nVars;
  long long added = 0;
  for (int j = 0; j < n; ++j) {
    m->panAcols[j] += p->columnCounts[j];
    added += p->columnCounts[j];
  }
  m->nNonz += static_cast<int>(added);
  m->nCutPoolMerged = 1;
  m->nCons += p->count;
  return 0;
}

void pool_unmerge_from_model(KXmodel m) {
  if (!m || !m->nCutPoolMerged) return;
  CutPool *p = m->pCutPool;
  m->nCutPoolMerged = 0;
  if (!p) return;
  const int n = std::min(m->nVars, p->columnCountsLength);
  long long removed = 0;
  for (int j = 0; j < n; ++j) {
    m->panAcols[j] -= p->columnCounts[j];
    removed += p->columnCounts[j];
  }
  m->nNonz -= static_cast<int>(removed);
  m->nCons -= p->count;
}

int pool_column_entries(KXmodel m, int j, int *countOut, const int **rowIndicesOut,
                        const double **valuesOut) {
  if (countOut) *countOut = 0;
  if (rowIndicesOut) *rowIndicesOut = nullptr;
  if (valuesOut) *valuesOut = nullptr;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  CutPool *p = m->pCutPool;
  if (!p || p->count == 0 || m->nCutPoolMerged) return 0;
  if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  if (!m->nCutPoolMergeCurrent || p->columnCountsLength != m->nVars)
    if (const int rc = rebuild_rows(m, p)) {
      m->nCutPoolMergeCurrent = 0;
      return rc;
    }
  const int at = m->paiAcols[j] + m->panAcols[j];
  if (countOut) *countOut = p->columnCounts[j];
  if (rowIndicesOut) *rowIndicesOut = m->paiArows + at;
  if (valuesOut) *valuesOut = m->padAcoef + at;
  return 0;
}
