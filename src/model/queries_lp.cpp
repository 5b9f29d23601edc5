// Getters of the linear model: the whole model, one row or one column, column types,
// bounds and the dimensions.
//
// Inside the model a column's entries may be followed by free room; every output
// matrix is packed.  The row queries serve a column-wise matrix through per-column
// scan positions kept in the model, so that a sweep over the rows in ascending order
// costs about one pass over the matrix.
#include <cstring>
#include <new>

#include "model/model.h"
#include "model/queries.h"
#include "model/sort_columns.h"
#include "runtime/mem.h"

// The null test comes first because the next test reads the model. The linear getters below call
// this before they touch an output, so a refused call changes nothing.
int mdl_query_check(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (model->nLoadState == KX_STATUS_UNLOADED || model->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  return 0;
}

// Relies on the last member's name also standing last in the text. For the names "x1" and "y" at
// offsets 0 and 3 the result is 3 + 1 + 1 = 5, which counts both terminators.
int mdl_name_text_size(const int *offsets, const char *text, int count) {
  if (count <= 0 || !offsets || !text) return 0;
  const int last = offsets[count - 1];
  return last + static_cast<int>(std::strlen(text + last)) + 1;
}

// One allocation serves both arrays: nVars scan positions, then nCons entry counts. A set
// paiColScanPos means that both exist, and later calls return at once. A model without rows and
// columns gets no block and still returns 0, so callers test panRowNnz before reading it.
int mdl_make_row_scan_block(KXmodel model) {
  if (model->paiColScanPos || model->nVars + model->nCons <= 0) return 0;
  int *block = nullptr;
  if (mem_calloc_ints(&block, static_cast<mem_count_t>(model->nVars) + model->nCons, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  int *rowNnz = block + model->nVars;
  for (int j = 0; j < model->nVars; ++j) {
    const int *rows = model->paiArows + model->paiAcols[j];
    for (int k = 0; k < model->panAcols[j]; ++k) {
      const int r = rows[k];
      // A row index outside the model is passed over, as counting it would write outside the count
      // part of the block.
      if (r >= 0 && r < model->nCons) ++rowNnz[r];
    }
  }
  // Set only after counting is complete; a failed allocation leaves both fields untouched.
  model->paiColScanPos = block;
  model->panRowNnz = rowNnz;
  return 0;
}

// Needs the block from mdl_make_row_scan_block. The scan position is only a hint about where to
// start, so rows may be asked for in any order; ascending order is merely the cheapest.
int mdl_scan_column_for_row(KXmodel model, int j, int i) {
  const int *rows = model->paiArows + model->paiAcols[j];
  const int len = model->panAcols[j];
  int p = model->paiColScanPos[j];
  // Going on from p is correct only if the wanted row is not before rows[p]. Otherwise, or when p
  // lies outside the column, the search restarts at the column's first entry.
  if (p < 0 || p >= len || i < rows[p]) p = 0;
  while (p < len && rows[p] < i) ++p;
  if (p < len && rows[p] == i) {
    model->paiColScanPos[j] = p;
    return p;
  }
  // After a miss p stands on the first entry beyond row i, or at the end. Stepping back one keeps
  // the position inside the column. With rows {2, 5, 9} and i = 6 the loop stops at p = 2 and
  // stores 1, so a query for row 7 resumes at entry 5.
  model->paiColScanPos[j] = p - 1 < 0 ? 0 : p - 1;
  return -1;
}

int mdl_get_lower_bound_j(KXmodel model, int j, double *value) {
  int rc = mdl_query_check(model);
  if (rc) return rc;
  if (!value) return KXERR_ILLEGAL_NULL_POINTER;
  if (j < 0 || j >= model->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  *value = model->padL[j];
  return 0;
}

int mdl_get_upper_bound_j(KXmodel model, int j, double *value) {
  int rc = mdl_query_check(model);
  if (rc) return rc;
  if (!value) return KXERR_ILLEGAL_NULL_POINTER;
  if (j < 0 || j >= model->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  *value = model->padU[j];
  return 0;
}

KXAPI int KXgetLPData(KXmodel pModel, int *pnObjSense, double *pdObjConst, double *padC,
                      double *padB, char *pachConTypes, int *paiAcols, int *panAcols,
                      double *padAcoef, int *paiArows, double *padL, double *padU) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  const int n = m->nVars, nc = m->nCons;
  if (pnObjSense) *pnObjSense = m->nObjSense;
  if (pdObjConst) *pdObjConst = m->dObjConst;
  if (padC && n > 0) std::memcpy(padC, m->padC, sizeof(double) * n);
  if (padB && nc > 0) std::memcpy(padB, m->padB, sizeof(double) * nc);
  if (pachConTypes && nc > 0) std::memcpy(pachConTypes, m->pachConTypes, nc);
  // Takes nVars + 1 elements, the last being the total entry count. The starts are summed from the
  // lengths and not copied, because the stored starts include free room: lengths 2, 0, 3 give 0,
  // 2, 2, 5.
  if (paiAcols) {
    paiAcols[0] = 0;
    for (int j = 0; j < n; ++j) paiAcols[j + 1] = paiAcols[j] + m->panAcols[j];
  }
  if (panAcols && n > 0) std::memcpy(panAcols, m->panAcols, sizeof(int) * n);
  // Each column is copied by its own length, which leaves the free room out. The running offset
  // matches the packed starts above, whether or not the caller asked for them.
  if (padAcoef || paiArows) {
    int out = 0;
    for (int j = 0; j < n; ++j) {
      const int beg = m->paiAcols[j], len = m->panAcols[j];
      if (padAcoef) std::memcpy(padAcoef + out, m->padAcoef + beg, sizeof(double) * len);
      if (paiArows) std::memcpy(paiArows + out, m->paiArows + beg, sizeof(int) * len);
      out += len;
    }
  }
  if (padL && n > 0) std::memcpy(padL, m->padL, sizeof(double) * n);
  if (padU && n > 0) std::memcpy(padU, m->padU, sizeof(double) * n);
  return 0;
}

KXAPI int KXgetConstraintDatai(KXmodel pModel, int iCon, char *pchConType, char *pchIsNlp,
                               double *pdB) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  if (iCon < 0 || iCon >= pModel->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  if (pdB) *pdB = pModel->padB[iCon];
  if (pchConType) *pchConType = pModel->pachConTypes[iCon];
  // Writes the number 1 or 0, not a digit character. A model without nonlinear row lengths reports
  // 0.
  if (pchIsNlp) *pchIsNlp = (pModel->panNLPRowLen && pModel->panNLPRowLen[iCon] > 0) ? 1 : 0;
  return 0;
}

KXAPI int KXgetLPVariableDataj(KXmodel pModel, int iVar, char *pchVarType, double *pdC, double *pdL,
                               double *pdU, int *pnAnnz, int *paiArows, double *padAcoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (iVar < 0 || iVar >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  // A model that keeps no type array has only 'C' columns.
  if (pchVarType) *pchVarType = m->pachVarTypes ? m->pachVarTypes[iVar] : 'C';
  if (pdC) *pdC = m->padC[iVar];
  if (pdL) *pdL = m->padL[iVar];
  if (pdU) *pdU = m->padU[iVar];
  const int len = m->panAcols[iVar];
  if (pnAnnz) *pnAnnz = len;
  // For an empty column the two arrays are left unwritten; the caller learns this from a count of
  // 0.
  if (len >= 1) {
    const int beg = m->paiAcols[iVar];
    if (paiArows) std::memcpy(paiArows, m->paiArows + beg, sizeof(int) * len);
    if (padAcoef) std::memcpy(padAcoef, m->padAcoef + beg, sizeof(double) * len);
  }
  return 0;
}

// A caller can ask for the count first, size its arrays, and call again for the entries. Entries
// come out in ascending column order, because the columns are visited in that order.
KXAPI int KXgetLPConstraintDatai(KXmodel pModel, int iCon, char *pchConType, double *pdB,
                                 int *pnNnz, int *paiVar, double *padAcoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (iCon < 0 || iCon >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  if (pdB) *pdB = m->padB[iCon];
  if (pchConType) *pchConType = m->pachConTypes[iCon];
  // The count needs no sorted columns, so a call for the count alone does not reorder the matrix
  // entries.
  if (pnNnz) {
    if (mdl_make_row_scan_block(m)) return KXERR_NOT_ENOUGH_MEMORY;
    *pnNnz = m->panRowNnz ? m->panRowNnz[iCon] : 0;
  }
  if (!paiVar && !padAcoef) return 0;

  // The scan needs ascending row indices inside every column.  A failed sort is
  // reported after the scan, as the entries are still all there.
  int sortRc = m->nSortedCols ? 0 : mdl_sort_column_entries(m);
  // Needed again because a call without pnNnz arrives here with the block possibly not made yet.
  if (mdl_make_row_scan_block(m)) return KXERR_NOT_ENOUGH_MEMORY;
  const int want = m->panRowNnz ? m->panRowNnz[iCon] : 0;
  int written = 0;
  // Stops once all counted entries are found: a row with entries in columns 0 and 3 never looks at
  // column 4. The limit also keeps the writes within the count that the caller was given.
  for (int j = 0; j < m->nVars && written < want; ++j) {
    const int p = mdl_scan_column_for_row(m, j, iCon);
    if (p < 0) continue;
    if (paiVar) paiVar[written] = j;
    // The scan returns a position inside the column, so the column's start is added to reach the
    // matrix entry.
    if (padAcoef) padAcoef[written] = m->padAcoef[m->paiAcols[j] + p];
    ++written;
  }
  return sortRc;
}

KXAPI int KXgetVarType(KXmodel pModel, char *pachVarTypes) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  if (!pachVarTypes) return 0;
  const int n = pModel->nVars;
  // Either way exactly nVars characters are written, with no terminating null.
  if (pModel->pachVarTypes) {
    if (n > 0) std::memcpy(pachVarTypes, pModel->pachVarTypes, n);
  } else {
    for (int j = 0; j < n; ++j) pachVarTypes[j] = 'C';
  }
  return 0;
}

KXAPI int KXgetDimensions(KXmodel pModel, int *pnVars, int *pnCons, int *pnCones, int *pnAnnz,
                          int *pnQCnnz, int *pnConennz, int *pnNLPnnz, int *pnNLPobjnnz,
                          int *pnVarNamelen, int *pnConNamelen, int *pnConeNamelen) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (pnVars) *pnVars = m->nVars;
  if (pnCons) *pnCons = m->nCons;
  if (pnCones) *pnCones = m->nCones;
  if (pnAnnz) *pnAnnz = m->nNonz;
  if (pnQCnnz) *pnQCnnz = m->nQCnnz;
  if (pnConennz) *pnConennz = m->nConennz;
  if (pnNLPnnz) *pnNLPnnz = m->nNLPnnz;
  if (pnNLPobjnnz) *pnNLPobjnnz = m->nNLPobj;
  // The name sizes are in bytes and equal what KXgetNameData copies for rows and columns, so
  // buffers of these sizes hold the texts.
  if (pnVarNamelen) *pnVarNamelen = mdl_name_text_size(m->paiVarNameOfs, m->pachVarNames, m->nVars);
  if (pnConNamelen) *pnConNamelen = mdl_name_text_size(m->paiConNameOfs, m->pachConNames, m->nCons);
  if (pnConeNamelen)
    *pnConeNamelen = mdl_name_text_size(m->paiConeNameOfs, m->pachConeNames, m->nCones);
  return 0;
}

int mdl_read_qc_terms(KXmodel model, QcTermList *out) {
  if (!out) return KXERR_ILLEGAL_NULL_POINTER;
  *out = QcTermList();
  int nq = 0;
  int rc = KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
  // Leaves with empty lists both on an error, including a null model refused by KXgetDimensions,
  // and on a model without quadratic terms.
  if (rc || nq <= 0) return rc;
  // Any of the four lists may fail to grow. Dropping them all keeps their lengths equal, and the
  // exception becomes an error code.
  try {
    out->row.resize(nq);
    out->col1.resize(nq);
    out->col2.resize(nq);
    out->value.resize(nq);
  } catch (const std::bad_alloc &) {
    *out = QcTermList();
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  rc = KXgetQCData(model, out->row.data(), out->col1.data(), out->col2.data(), out->value.data());
  // A failed read may have filled part of the lists, so they are emptied again.
  if (rc) *out = QcTermList();
  return rc;
}
