// Rows of one model appended to another over the same columns, an equality row turned
// into one of its inequality halves: mode 2 gives the >= half (as a negated <= row) of
// each equality and skips the other rows, any other mode copies the rows with each
// equality as its <= half.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "decomp/block.h"

int dec_append_rows_from_model(KXmodel target, KXmodel source, const int *rows, int count, char **names, int mode,
                               char *nameBuffer) {
  if (!target || !source) return KXERR_ILLEGAL_NULL_POINTER;
  int nt = 0, ns = 0;
  int rc = KXgetDimensions(target, &nt, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
  if (!rc)
    rc = KXgetDimensions(source, &ns, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
  if (rc) return rc;
  if (nt != ns) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  if (count > 0 && !rows) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    std::vector<int> idx(static_cast<size_t>(ns) + 1);
    std::vector<double> val(static_cast<size_t>(ns) + 1);
    for (int k = 0; k < count; ++k) {
      char type = 0;
      double rhs = 0.0;
      int nnz = 0;
      rc = KXgetLPConstraintDatai(source, rows[k], &type, &rhs, &nnz, idx.data(), val.data());
      if (rc) return rc;
      char *name = nullptr;
      if (mode == 2) {
        if (type != 'E') continue;
        for (int p = 0; p < nnz; ++p) val[static_cast<size_t>(p)] = -val[static_cast<size_t>(p)];
        rhs = -rhs;
        if (names && names[k] && nameBuffer) {
          std::sprintf(nameBuffer, "%s_E", names[k]);
          name = nameBuffer;
        }
      } else {
        if (names) name = names[k];
      }
      if (type == 'E') type = 'L';
      const char types[2] = {type, '\0'};
      const int starts[2] = {0, nnz};
      rc = KXaddConstraints(target, 1, types, name ? &name : nullptr, starts, val.data(), idx.data(), &rhs);
      if (rc) return rc;
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
