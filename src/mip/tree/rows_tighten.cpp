// Integer bounds of one column implied by its rows under the current bounds and, with
// an incumbent or a user cutoff, by the objective: the bound step over the kept row
// activities, checked against a fresh scan of the rows that gave the bounds, rounded
// onto integers with a tolerance.  Nothing is recorded here; callers record the bounds
// where they hold.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "model/model.h"

int bnb_rows_tighten(BnbContext *ctx, int column, int direction, int *lower, int *upper, int *setRowFlag) {
  *setRowFlag = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int k = column >= 0 && column < lp.nCols ? ip.colToInt[column] : -1;
  if (k < 0) return 0;
  const int lo = ip.intLower[k], up = ip.intUpper[k];
  *lower = lo;
  *upper = up;
  if (!(ctx->prelevel_tree & 2u) || lo == up || !ctx->row_rhs) return 0;
  const int j = column;
  const double s = lp.objSign;
  const bool limit = ctx->bnb_status == 3 || ctx->use_cutoff;
  const double high = ctx->bnb_status == 3 ? ctx->incumbent_val * s : ctx->use_cutoff ? ctx->cutoff_value : 0.0;
  const bool linearObj = lp.nonlinearObjTerms == 0 || (lp.convex && lp.nQuadTerms != 0);
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, j, &rows, &coefs);
  const int lf = lo >= -2147483645, uf = up < 2147483645;
  const double lb0 = lf ? lo : -1e30, ub0 = uf ? up : 1e30;
  const double cj = ctx->work_model->padC[j];
  const int start = limit && linearObj && std::fabs(cj) > ctx->zero_tol ? -1 : 0;
  int haveL = 0, haveU = 0, rowL = -1, rowU = -1, fromSet = 0;
  double tL = lb0, tU = ub0;
  prop_row_bound_step(start, cj, high, ctx, ctx->col_lb, ctx->col_ub, ctx->row_rhs, static_cast<int>(rows.size()),
                      rows.data(), coefs.data(), lf, uf, lb0, ub0, &haveL, &haveU, &rowL, &rowU, &tL, &tU, &fromSet);
  prop_row_bound_recheck(ctx, ctx->col_lb, ctx->col_ub, ctx->row_rhs, &haveL, &haveU, &tL, &tU, j, rowL, rowU, lf,
                         uf, lb0, ub0, cj, high);
  if (fromSet) *setRowFlag = 1;
  const double t = std::max(1e-4, 10.0 * ctx->int_tol);
  int nl = lo, nu = up;
  if (haveL && (!lf || tL > lb0)) {
    const double f = std::floor(tL);
    const double q = f < tL - t ? f + 1.0 : f;
    if (q >= -2147483646.0) nl = static_cast<int>(std::min(q, 2147483644.0));
  }
  if (haveU && (!uf || tU < ub0)) {
    const double f = std::floor(tU);
    const double q = f + 1.0 < tU + t ? f + 1.0 : f;
    if (q <= 2147483645.0) nu = static_cast<int>(std::max(q, -2147483645.0));
  }
  // A variable-bound record whose binary is on lifts the column to the record's level.
  if (ctx->vub_rows.count > 0 && ctx->vub_rows.recordOf && j < static_cast<int>(lp.colFlags.size()) &&
      (lp.colFlags[j] & 0x2000u) && ctx->vub_rows.recordOf[j] > 0) {
    const VubRecord &v = ctx->vub_rows.records[ctx->vub_rows.recordOf[j] - 1];
    const int kb = v.binary >= 0 ? ip.colToInt[v.binary] : -1;
    if (kb >= 0 && ip.intLower[kb] == 1 && v.value > nl && v.value < 2147483644.0) {
      const double f = std::floor(v.value);
      nl = static_cast<int>(f < v.value - t ? f + 1.0 : f);
    }
  }
  nl = std::max(nl, lo);
  nu = std::min(nu, up);
  if (nl > nu) return -1;
  *lower = nl;
  *upper = nu;
  if (nl == lo && nu == up) return 0;
  // A general integer fixed strictly inside its range is fixed at neither bound: that
  // is a tightening of both.
  if (nl == nu && (direction == 0 ? nl == lo : nu == up)) return 1;
  if (nl == nu && (direction == 0 ? nu == up : nl == lo)) return 2;
  return 3;
}
