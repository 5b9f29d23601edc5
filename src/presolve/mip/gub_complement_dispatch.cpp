// Which rows of a binary column the complement fixing is given: in the first pass of
// the column scan, a column with both complemented and normal set-row entries hands
// over its one complemented row, or its one normal row; a column with several of
// each is deferred (at most 100 columns) and offered again after the scan with up to
// ten rows of one group.  Columns of two entries that the fixing does not see may be
// candidates of the three-entry substitution.
#include <cmath>

#include "presolve/mip/gub.h"

namespace {

constexpr int DEFER_MAX = 100;

// Column j (two live entries, zero cost) has one entry in an equality set row of three
// members and one in another row: a candidate of the three-entry substitution.
void three_entry_check(GubRun *R, int j) {
  MipPresolveCtx *ctx = R->ctx;
  if (!(std::fabs(ctx->cost[j]) < R->tau) || R->threeListed[j] || !mpre_col_reducible(ctx, j)) return;
  int e = -1, o = -1, eq = 0;
  for (const MpreEntry &x : ctx->lp->colMatrix[j]) {
    if (x.value == 0.0 || mpre_row_removed(ctx, x.index)) continue;
    if (ctx->lp->rowSense[x.index] == MPRE_SENSE_E && gub_set_rho(R, x.index) != 0) e = x.index, ++eq;
    else o = x.index;
  }
  if (eq != 1 || o < 0) return;
  int members = 0;
  for (const MpreEntry &x : ctx->lp->rowMatrix[e])
    if (x.value != 0.0 && ctx->colCount[x.index] >= 0) ++members;
  if (members != 3) return;
  R->threeListed[j] = 1;
  R->threeList.push_back(j);
}

}  // namespace

int gub_complement_dispatch(GubRun *R, int j, const GubColCensus &c, int pass) {
  const int sets = c.setIneq + c.big6 + c.setEq;
  if (pass != 0 || !(c.compl_ > 0 && c.compl_ < sets)) {
    if (R->ctx->colCount[j] == 2) three_entry_check(R, j);
    return 0;
  }
  const int normal = sets - c.compl_;
  int rows[1];
  int nRows = 0;
  if (c.compl_ == 1) rows[nRows++] = c.lastCompl;
  else if (normal == 1) rows[nRows++] = c.lastNormal;
  else if (static_cast<int>(R->deferred.size()) < DEFER_MAX && std::min(c.compl_, normal) <= 10)
    R->deferred.push_back(c.compl_ >= normal ? j : ~j);
  if (nRows == 0) return 0;
  const int s = gub_complement_fixing(R, j, rows, nRows);
  if (s < 0 || s > 2) return s;
  if (s > 0) R->changed = 1;
  return s > 0 ? 1 : 0;
}

int gub_complement_deferred(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  const int d = static_cast<int>(R->deferred.size());
  if (d < 1 || d > DEFER_MAX - 1 || 50 * d >= ctx->n) return 0;
  for (int code : R->deferred) {
    const int x = code >= 0 ? code : ~code;
    const int s = code >= 0 ? -1 : 1;
    if (ctx->colCount[x] <= 0 || ctx->lb[x] != 0.0 || ctx->ub[x] != 1.0) continue;
    int rows[10];
    int nRows = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[x]) {
      if (nRows == 10) break;
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      const int rho = gub_set_rho(R, e.index);
      if (rho != 0 && s * rho * e.value < 0) rows[nRows++] = e.index;
    }
    if (nRows == 0) continue;
    R->fixedList.clear();
    const int st = gub_complement_fixing(R, x, rows, nRows);
    if (st < 0 || st > 2) return st;
    if (st > 0) R->changed = 1, R->repeat = 1;
  }
  return 0;
}
