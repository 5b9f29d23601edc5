// Groups of columns with the same sparsity pattern (and, on request, proportional
// values), reported to the host as lists of column indices.
#include <vector>

#include "model/dup_columns.h"
#include "model/load_common.h"
#include "model/model.h"
#include "model/sort_columns.h"
#include "runtime/guard.h"

namespace {

int duplicate_columns(KXmodel model, int nCheckVals, int *pnSets, int *paiSetsBeg, int *paiCols) {
  if (!model->nSortedCols) {
    const int rc = mdl_sort_column_entries(model);
    if (rc) return rc;
  }
  const int n = model->nVars > 0 ? model->nVars : 0;
  const int m = model->nCons > 0 ? model->nCons : 0;
  // Scratch for the search below; its size must grow with both columns and rows.
  std::vector<int> work(static_cast<size_t>(6) * n + static_cast<size_t>(2) * m + 8, 0);
  std::vector<int> link(static_cast<size_t>(n) + 1, 0);
  *pnSets = 0;
  if (n == 0) return 0;
  const int found = mdl_find_duplicate_columns(model, m, work.data(), link.data(), nullptr,
                                               nCheckVals ? 1 : 0, 1e-10);
  if (found <= 0) return 0;
  paiSetsBeg[0] = 0;
  int written = 0, groups = 0;
  for (int j = 0; j < n; ++j) {
    const int l = link[j];
    // A negative link starts a group and gives the next column plus one; -(j + 1) marks a column
    // on its own. Links {-3, -2, 4, 0} give the group 0, 2, 3, with column 1 alone, so paiSetsBeg
    // becomes 0, 3.
    if (l >= 0 || l == -(j + 1) || model->panAcols[j] <= 0) continue;
    paiCols[written++] = j;
    int next = -l;
    // A link of 0 ends the chain; the test on written keeps paiCols within n entries.
    while (next != 0 && written < n) {
      paiCols[written++] = next - 1;
      next = link[next - 1];
    }
    // Each start is also the end of the group before, so paiSetsBeg holds one entry more than
    // there are groups.
    paiSetsBeg[++groups] = written;
  }
  *pnSets = groups;
  return 0;
}

}  // namespace

KXAPI int KXgetDuplicateColumns(KXmodel pModel, int nCheckVals, int *pnSets, int *paiSetsBeg,
                                int *paiCols) {
  if (!pModel || !pnSets || !paiSetsBeg || !paiCols) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  // Run as a model change because the query may first sort the column entries.
  return run_model_change(pModel, [&] {
    return duplicate_columns(pModel, nCheckVals, pnSets, paiSetsBeg, paiCols);
  });
}
