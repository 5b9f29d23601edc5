// The objective (or a reduced-cost estimate of it) over the box of a node: its least
// value, the test against the incumbent or cutoff and the fixing of integer columns
// whose coefficient leaves no room within the gap.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"

namespace {

bool lo_finite(int v) { return v > -2147483646; }
bool up_finite(int v) { return v < 2147483645; }

}  // namespace

double prop_row_min_activity(const BnbContext *ctx, const double *c, double constant,
                             const int *lo, const int *up, const double *lb, const double *ub,
                             int *nInfinite) {
  const double eps = std::min(1e-7, ctx->feas_tol), sign = ctx->lpdata.objSign;
  const int *toInt = ctx->ipdata.colToInt;
  double z = constant;
  int n = 0;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    if (!(std::fabs(c[j]) > 1e-12)) continue;
    const double s = sign * c[j];
    const int k = toInt ? toInt[j] : -1;
    if (k < 0) {
      if (s >= 0 && lb[j] > -1e30) z += c[j] * lb[j];
      else if (s < 0 && ub[j] < 1e30) z += c[j] * ub[j];
    } else if (s >= 0) {
      if (lo_finite(lo[k])) z += c[j] * lo[k];
      else if (s > eps) n += 1;
    } else {
      if (up_finite(up[k])) z += c[j] * up[k];
      else if (-s > eps) n += 1;
    }
  }
  if (nInfinite) *nInfinite = n;
  return z;
}

int prop_objective_bound(BnbContext *ctx, double constant, const double *c, int *lo, int *up,
                         const double *lb, const double *ub) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double sign = lp.objSign;
  const bool limit = ctx->bnb_status == 3 || ctx->use_cutoff > 0;
  const bool nonlinear = lp.nonlinearMarked != 0;
  if (limit) {
    if (nonlinear && !lp.convex) return 0;
  } else if (lp.objCount > 0 || nonlinear) {
    return 0;
  }
  if (ctx->redcost_fix_cutoff <= 0.0 || ctx->comp_mode) return 0;
  int nInf = 0;
  const double z = prop_row_min_activity(ctx, c, constant, lo, up, lb, ub, &nInf);
  if (nInf > 0) return 0;
  double R;
  if (lp.objCount == 0 && !nonlinear) {
    R = lp.objConstant;
  } else if (ctx->bnb_status == 3) {
    R = ctx->incumbent_val;
    if (ctx->use_cutoff) R = std::min(R, ctx->cutoff_value * sign);
    R *= sign;
  } else {
    R = ctx->use_cutoff ? ctx->cutoff_value : 0.0;
  }
  const double g = (R - z) * sign;
  if (g < -1e-4) return -1;
  const double gp = std::max(0.0, g), rel = gp / (std::fabs(R) + 1.0);
  double f = rel < 1e-4 ? 0.85 : rel < 1e-3 ? 0.9 : rel < 1e-2 ? 0.95 : 0.99;
  if (nonlinear && f > 0.3) f -= 0.2;
  const double ratio = std::min(ctx->redcost_fix_cutoff, f);
  if (ratio == 0.0) return 0;
  const double e = std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (lp.nCols + 1))));
  const double theta = gp + e * std::max(1.0, gp);
  int count = 0;
  // The variable-bound steps measure the column's move against the same bounds as z:
  // a column that these bounds already keep off zero has its cost in z, and one whose
  // upper bound they lowered can lose only that much.  For an integer column z took its
  // integer bounds, which propagation may have tightened below the f64 ones.
  for (int q = 0; q < ctx->vub_rows.count; ++q) {
    const VubRecord &v = ctx->vub_rows.records[q];
    const int a = v.binary, b = v.column;
    if (a < 0 || b < 0 || ctx->col_lb[b] != 0.0 || lb[b] != 0.0) continue;
    const int ka = ip.colToInt[a];
    if (ka < 0 || lo[ka] != 0 || up[ka] != 1) continue;
    const int kb = ip.colToInt[b];
    double reach = std::min(ctx->col_ub[b], ub[b]);
    if (kb >= 0 && up_finite(up[kb])) reach = std::min(reach, static_cast<double>(up[kb]));
    const double sb = sign * c[b];
    if (sb < -1e-5 && reach * ratio * std::fabs(sb) > theta) {
      prop_int_lb_changed(&lp, a, 0, 1);
      lo[ka] = 1;
      ++count;
    } else if (sb > 1e-5 && v.value * ratio * std::fabs(sb) > theta) {
      prop_int_ub_changed(&lp, a, 1, 0);
      up[ka] = 0;
      ++count;
    }
  }
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    const double s = sign * c[j];
    if (!(std::fabs(s) > 1e-5) || lo[k] == up[k] || !(std::fabs(s) * ratio > theta)) continue;
    if (s >= 0) {
      if (!lo_finite(lo[k])) continue;
      prop_int_ub_changed(&lp, j, up[k], lo[k]);
      up[k] = lo[k];
    } else {
      if (!up_finite(up[k])) continue;
      prop_int_lb_changed(&lp, j, lo[k], up[k]);
      lo[k] = up[k];
    }
    ++count;
  }
  return count;
}
