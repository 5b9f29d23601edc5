// Least bodies of the column coefficient changes in both copies of the rows, until
// their own file lands: the record's column matrix entries of the listed rows are
// overwritten (or zeroed), and the working model changes through KXmodifyAj and
// KXdeleteAj.  Neither touches the row-wise matrix.
#include "mip/bb_context.h"
#include "mip/prop/propagate.h"

namespace {

// Column col's entry for each listed row in the record, searched onward from the last
// hit and wrapping round; rows without an entry are skipped.
void overwrite(BbLpData &lp, int col, int n, const int *rows, const double *values) {
  if (col < 0 || col >= static_cast<int>(lp.colMatrix.size())) return;
  std::vector<BbEntry> &c = lp.colMatrix[col];
  const size_t len = c.size();
  size_t pos = 0;
  for (int q = 0; q < n && len > 0; ++q) {
    for (size_t s = 0; s < len; ++s) {
      const size_t p = (pos + s) % len;
      if (c[p].index == rows[q]) {
        c[p].value = values ? values[q] : 0.0;
        pos = p + 1;
        break;
      }
    }
  }
}

}  // namespace

int prop_modify_row_coefs(BnbContext *ctx, int col, int n, const int *rows, const double *values,
                          int updateRecord) {
  if (updateRecord) overwrite(ctx->lpdata, col, n, rows, values);
  return KXmodifyAj(ctx->work_model, col, n, rows, values);
}

int prop_delete_col_entries(BnbContext *ctx, int column, int n, const int *rows) {
  overwrite(ctx->lpdata, column, n, rows, nullptr);
  return KXdeleteAj(ctx->work_model, column, n, rows);
}
