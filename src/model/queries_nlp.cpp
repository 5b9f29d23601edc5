// Getters of the nonlinear pattern: nonlinear entries by row and by column, the
// nonlinear objective columns, and the whole pattern.
//
// A nonlinear entry is stored as a position among its column's matrix entries
// (paiNLPpos), so its row and current coefficient are those of the matrix entry there.
#include <cstring>

#include "model/model.h"
#include "model/queries.h"
#include "model/sort_columns.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

// Matrix entry of the k-th nonlinear entry of column j.
inline int nlp_entry_pos(KXmodel m, int j, int k) {
  // Two lookups: paiNLPcols[j] is where the column's list begins in paiNLPpos, and the value found
  // there counts from the column's start. With paiAcols[j] = 10, paiNLPcols[j] = 4 and
  // paiNLPpos[5] = 2, k = 1 gives entry 12.
  return m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + k];
}

// Missing row lengths and negative ones both count as 0.
int nlp_row_count(KXmodel m, int i) {
  return (m->panNLPRowLen && m->panNLPRowLen[i] > 0) ? m->panNLPRowLen[i] : 0;
}

}  // namespace

// The columns come from a row-wise pattern kept in the model, the coefficients from scanning each
// of those columns for the row.
KXAPI int KXgetNLPConstraintDatai(KXmodel pModel, int iCon, int *pnNnz, int *paiVar,
                                  double *padAcoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (iCon < 0 || iCon >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  const int count = nlp_row_count(m, iCon);
  if (pnNnz) {
    if (mdl_make_row_scan_block(m)) return KXERR_NOT_ENOUGH_MEMORY;
    *pnNnz = count;
  }
  if ((!paiVar && !padAcoef) || count == 0) return 0;

  // The coefficient scan below depends on ascending rows in each column. A sort error is held back
  // and returned after the outputs are filled.
  int sortRc = m->nSortedCols ? 0 : mdl_sort_column_entries(m);
  if (mdl_make_row_scan_block(m)) return KXERR_NOT_ENOUGH_MEMORY;
  // Built on the first request for a row's entries and kept in the model for later calls.
  if (!m->pNlpMat1) {
    m->pNlpMat1 = util_lmat_nlp_rows(m, 0);
    if (!m->pNlpMat1) return KXERR_NOT_ENOUGH_MEMORY;
  }
  const LMatrix *rows = m->pNlpMat1;
  if (iCon >= rows->count) return sortRc;
  const int beg = rows->begin[iCon];
  int len = rows->begin[iCon + 1] - beg;
  // Never writes more than the count reported through pnNnz, which is what the caller's arrays are
  // sized by.
  if (len > count) len = count;
  for (int k = 0; k < len; ++k) {
    const int j = rows->index[beg + k];
    if (paiVar) paiVar[k] = j;
    if (padAcoef) {
      const int p = mdl_scan_column_for_row(m, j, iCon);
      if (p >= 0) padAcoef[k] = m->padAcoef[m->paiAcols[j] + p];
    }
  }
  return sortRc;
}

KXAPI int KXgetNLPVariableDataj(KXmodel pModel, int iVar, int *pnNnz, int *paiRow,
                                double *padAcoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (!pnNnz) return KXERR_ILLEGAL_NULL_POINTER;
  if (iVar < 0 || iVar >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  // All three arrays are needed to locate an entry; without any one of them the column is reported
  // as having none.
  if (!m->paiNLPcols || !m->panNLPcols || !m->paiNLPpos) {
    *pnNnz = 0;
    return 0;
  }
  const int n = m->panNLPcols[iVar];
  *pnNnz = n;
  // Entries come in stored order; no sort is made here.
  for (int k = 0; k < n; ++k) {
    const int pos = nlp_entry_pos(m, iVar, k);
    if (paiRow) paiRow[k] = m->paiArows[pos];
    if (padAcoef) padAcoef[k] = m->padAcoef[pos];
  }
  return 0;
}

KXAPI int KXgetNLPObjectiveData(KXmodel pModel, int *pnObj, int *paiObj, double *padObjCoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (!pnObj) return KXERR_ILLEGAL_NULL_POINTER;
  // Without the index array the count is forced to 0, so the loop does not read through a null
  // pointer.
  const int n = m->paiNLPobj ? m->nNLPobj : 0;
  *pnObj = n;
  for (int k = 0; k < n; ++k) {
    const int j = m->paiNLPobj[k];
    if (paiObj) paiObj[k] = j;
    // The value is the column's current linear objective coefficient.
    if (padObjCoef) padObjCoef[k] = m->padC[j];
  }
  return 0;
}

KXAPI int KXgetNLPData(KXmodel pModel, int *paiNLPcols, int *panNLPcols, double *padNLPcoef,
                       int *paiNLProws, int *pnNLPobj, int *paiNLPobj, double *padNLPobjCoef,
                       char *pachNLPConTypes) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  const int n = m->nVars, nc = m->nCons;
  const bool haveEntries = m->paiNLPcols && m->panNLPcols && m->paiNLPpos;

  // The shortcut is taken only if the starts are not wanted. A caller passing paiNLPcols goes
  // through the other branch, which fills them even when there are no entries.
  if (m->nNLPnnz < 1 && !paiNLPcols) {
    if (panNLPcols && n > 0) std::memset(panNLPcols, 0, sizeof(int) * n);
    if (pachNLPConTypes && nc > 0) std::memset(pachNLPConTypes, 0, nc);
  } else {
    if (haveEntries) {
      int total = 0;
      for (int j = 0; j < n; ++j) {
        // The starts are those of the packed output, not the stored ones: lengths 2, 0, 1 give 0,
        // 2, 2 and a final 3.
        if (paiNLPcols) paiNLPcols[j] = total;
        const int len = m->panNLPcols[j];
        for (int k = 0; k < len; ++k) {
          const int pos = nlp_entry_pos(m, j, k);
          if (paiNLProws) paiNLProws[total + k] = m->paiArows[pos];
          if (padNLPcoef) padNLPcoef[total + k] = m->padAcoef[pos];
        }
        if (panNLPcols) panNLPcols[j] = len;
        total += len;
      }
      if (paiNLPcols) paiNLPcols[n] = total;
    } else {
      // Clears n + 1 starts, matching the closing element written in the other case. The addition
      // is done in size_t so that it cannot overflow an int.
      if (paiNLPcols) std::memset(paiNLPcols, 0, sizeof(int) * (static_cast<size_t>(n) + 1));
      if (panNLPcols && n > 0) std::memset(panNLPcols, 0, sizeof(int) * n);
    }
    if (pachNLPConTypes)
      for (int i = 0; i < nc; ++i) pachNLPConTypes[i] = nlp_row_count(m, i) >= 1 ? 1 : 0;
  }

  // Handled outside the branches above, since a model can have nonlinear objective columns without
  // a nonlinear matrix entry.
  const int nObj = (m->nNLPobj != 0 && m->paiNLPobj) ? m->nNLPobj : 0;
  if (pnNLPobj) *pnNLPobj = nObj;
  for (int k = 0; k < nObj; ++k) {
    const int j = m->paiNLPobj[k];
    if (paiNLPobj) paiNLPobj[k] = j;
    if (padNLPobjCoef) padNLPobjCoef[k] = m->padC[j];
  }
  return 0;
}
