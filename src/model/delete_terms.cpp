// Deleting the quadratic terms of rows and the objective-nonlinear columns: the terms
// and marks go, the rows and columns stay.
#include "driver/info/model_stats.h"
#include "model/edit_steps.h"
#include "model/load_common.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

namespace {

// Row -1 is accepted as well, because paiQCRowBlock is shifted by one: row -1 uses slot 0, row 0
// uses slot 1. Rows that are out of range or own no block are skipped, not reported, so a row
// listed twice is uncounted only once.
int delete_qc_terms(KXmodel m, int n, const int *rows) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0 || (n > 0 && !rows)) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->paiQCRowBlock || m->nQCRows == 0) return opt_report_qc_stats(m);
  bool any = false;
  for (int k = 0; k < n; ++k) {
    const int r = rows[k];
    if (r < -1 || r >= m->nCons) continue;
    const int b = m->paiQCRowBlock[r + 1];
    if (b <= 0 || b > m->nQCRows) continue;
    // The block keeps its number and nQCRows does not change; only its length and the row's link
    // become 0, and nQCCompactPending records that an emptied block remains.
    m->nQCnnz -= m->panQCBlockLen[b - 1];
    m->panQCBlockLen[b - 1] = 0;
    m->paiQCRowBlock[r + 1] = 0;
    m->nQCCompactPending = 1;
    any = true;
  }
  if (any) {
    m->nLoadState = KX_STATUS_LOADED;
    mdl_reset_solution_partial(m);
    opt_free_row_names(m);
    opt_free_matrix_copies(m);
    mdl_drop_mip_solution(m);
    mdl_drop_presolve(m);
  }
  return opt_report_qc_stats(m);
}

int delete_nlp_obj(KXmodel m, int n, const int *cols) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nQCnnz > 0 || m->nConennz > 0) return 0;
  if (!cols || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  // All indices are checked before the first mark is cleared, so a bad index leaves the model
  // unchanged.
  for (int k = 0; k < n; ++k)
    if (cols[k] < 0 || cols[k] >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  if (!m->paiNLPobj || !m->paiNLPobjPos) return 0;
  bool any = false;
  for (int k = 0; k < n; ++k) {
    const int c = cols[k];
    if (m->paiNLPobjPos[c] <= 0) continue;
    m->paiNLPobjPos[c] = 0;
    // A column that still has a positive panNLPcols count stays a nonlinear variable.
    if (!(m->panNLPcols && m->panNLPcols[c] > 0)) --m->nNLPVars;
    any = true;
  }
  if (!any) return 0;
  int w = 0;
  // Closes up the list in place, keeping its order and renewing the 1-based positions: removing 7
  // from {4, 7, 9} leaves {4, 9}, and the position of 9 drops from 3 to 2.
  for (int k = 0; k < m->nNLPobj; ++k) {
    const int c = m->paiNLPobj[k];
    bool listed = false;
    for (int q = 0; q < n && !listed; ++q) listed = cols[q] == c;
    if (listed) continue;
    m->paiNLPobj[w++] = c;
    m->paiNLPobjPos[c] = w;
  }
  // An objective left without nonlinear columns is no longer a nonlinear row.
  if (m->nNLPobj > 0 && w == 0) --m->nNLPCons;
  m->nNLPobj = w;
  mdl_nlp_objective_changed(m);
  return 0;
}

}  // namespace

KXAPI int KXdeleteQCterms(KXmodel pModel, int nCons, const int *paiCons) {
  return run_model_change(pModel, [&] { return delete_qc_terms(pModel, nCons, paiCons); });
}
KXAPI int KXdeleteNLPobj(KXmodel pModel, int nVars, const int *paiVars) {
  return run_model_change(pModel, [&] { return delete_nlp_obj(pModel, nVars, paiVars); });
}
