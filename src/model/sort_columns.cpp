// Sorting the entries of every column by row: a row-wise copy of all entries is built
// with one counting pass, then the columns are refilled while walking the rows in
// ascending order, which leaves every column ascending in linear time.
#include "model/sort_columns.h"

#include "runtime/mem.h"

int mdl_sort_column_entries(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  const int nCons = model->nCons, nVars = model->nVars;
  if (nCons == 0 || nVars == 0) return 0;

  int *rowBeg = nullptr;  // nCons+1 starts, then nCons fill positions
  int *entCol = nullptr;  // column of each entry, in row order
  double *entVal = nullptr;
  mem_count_t total = 0;
  for (int j = 0; j < nVars; ++j) total += static_cast<mem_count_t>(model->panAcols[j]);
  const mem_count_t nz = total + 1;
  if (mem_calloc_ints(&rowBeg, 2 * static_cast<mem_count_t>(nCons) + 1, MEM_HERE) ||
      mem_malloc_ints(&entCol, nz, MEM_HERE) || mem_malloc_doubles(&entVal, nz, MEM_HERE)) {
    mem_free(&rowBeg);
    mem_free(&entCol);
    mem_free(&entVal);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int *fill = rowBeg + nCons + 1;

  for (int j = 0; j < nVars; ++j) {
    const int *rows = model->paiArows + model->paiAcols[j];
    for (int k = 0; k < model->panAcols[j]; ++k) ++rowBeg[rows[k] + 1];
  }
  for (int i = 0; i < nCons; ++i) {
    rowBeg[i + 1] += rowBeg[i];
    fill[i] = rowBeg[i];
  }
  for (int j = 0; j < nVars; ++j) {
    const int beg = model->paiAcols[j];
    for (int k = 0; k < model->panAcols[j]; ++k) {
      const int pos = fill[model->paiArows[beg + k]]++;
      entCol[pos] = j;
      entVal[pos] = model->padAcoef[beg + k];
    }
  }
  for (int j = 0; j < nVars; ++j) model->panAcols[j] = 0;
  for (int i = 0; i < nCons; ++i) {
    for (int e = rowBeg[i]; e < rowBeg[i + 1]; ++e) {
      const int j = entCol[e];
      const int pos = model->paiAcols[j] + model->panAcols[j]++;
      model->paiArows[pos] = i;
      model->padAcoef[pos] = entVal[e];
    }
  }
  mem_free(&rowBeg);
  mem_free(&entCol);
  mem_free(&entVal);

  model->nSortedCols = 1;
  if (model->pCutPool) model->nCutPoolMergeCurrent = 0;
  return 0;
}
