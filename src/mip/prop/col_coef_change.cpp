// Changing one column's coefficients in listed rows, in both copies of the rows that
// branch and bound keeps: the record's column-wise matrix and the working model.  The
// record's row-wise matrix is left to the callers, which write those entries
// themselves.  Rows are looked up from the position after the previous hit and wrap
// round to the column's start, so rows listed in the column's order cost one sweep.
// A fractional new coefficient ends the integral-slack mark of its row.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"

namespace {

// Position of row's entry in col, searching from `from` onward and then from the start;
// -1 when the column has none.
int find_entry(const std::vector<BbEntry> &col, int row, int from) {
  const int n = static_cast<int>(col.size());
  if (from < 0 || from >= n) from = 0;
  for (int p = from; p < n; ++p)
    if (col[p].index == row) return p;
  for (int p = 0; p < from; ++p)
    if (col[p].index == row) return p;
  return -1;
}

// Writes value (or 0 when values is null) into the record's entries of col for the
// listed rows; rows without an entry are skipped.
void write_record(BbLpData *d, int col, int n, const int *rows, const double *values) {
  if (d->colMatrix.empty() || col < 0 || col >= static_cast<int>(d->colMatrix.size())) return;
  std::vector<BbEntry> &c = d->colMatrix[col];
  int from = 0;
  for (int t = 0; t < n; ++t) {
    const int p = find_entry(c, rows[t], from);
    if (p < 0) continue;
    c[p].value = values ? values[t] : 0.0;
    from = p + 1;
  }
}

}  // namespace

// A row's slack stays integral only while every open term has an integral coefficient
// on an integer column: a new coefficient off the integers (or on a continuous column)
// makes it continuous, otherwise the Gomory cuts round it as an integer and cut off
// integer points.
void prop_end_integral_slacks(BnbContext *ctx, int col, int n, const int *rows, const double *values) {
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const int nc = lp.nCols;
  if (!ip.colToInt || col < 0 || col >= nc) return;
  const bool intCol = (col < ip.colMapCapacity && ip.colToInt[col] >= 0) ||
                      (col < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[col] & 8u));
  for (int t = 0; t < n; ++t) {
    const int r = rows[t];
    if (r < 0 || r >= lp.nRows || nc + r >= ip.colMapCapacity || ip.colToInt[nc + r] < 0) continue;
    const double v = values[t];
    if (!intCol || std::fabs(v - std::round(v)) > ctx->zero_tol) ip.colToInt[nc + r] = -1;
  }
}

// The working model changes first and the record follows only when it accepted the
// change, so a refused change leaves both copies as they were.
int prop_modify_row_coefs(BnbContext *ctx, int col, int n, const int *rows, const double *values,
                          int updateRecord) {
  const int rc = KXmodifyAj(ctx->work_model, col, n, rows, values);
  if (rc == 0 && updateRecord && n > 0 && rows && values)
    write_record(&ctx->lpdata, col, n, rows, values);
  if (rc == 0 && n > 0 && rows && values) prop_end_integral_slacks(ctx, col, n, rows, values);
  return rc;
}

int prop_delete_col_entries(BnbContext *ctx, int column, int n, const int *rows) {
  const int rc = KXdeleteAj(ctx->work_model, column, n, rows);
  if (rc == 0 && n > 0 && rows) write_record(&ctx->lpdata, column, n, rows, nullptr);
  return rc;
}
