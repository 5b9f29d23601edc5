// Reduced-cost fixing from stored relaxations while the working model sits at the
// root: rows with one free binary and one other column, the bounds row duals give the
// other column of such rows (or the least level it must take while the binary is on),
// and the fixing of columns by a stored reduced-cost vector against the objective
// limit.  Every change here is global.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// The entry of row i in column j of the working model's column-wise matrix (0 none).
double model_coef(const BnbContext *ctx, int j, int i) {
  const KXmodel w = ctx->work_model;
  if (!w || !w->paiAcols || j < 0 || j >= w->nVars) return 0.0;
  const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (w->paiArows[p] == i) return w->padAcoef[p];
  return 0.0;
}

bool open_binary(const BnbContext *ctx, int j) {
  return ctx->ipdata.colToInt[j] >= 0 && ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0;
}

}  // namespace

bool bnb_row_single_binary(const BnbContext *ctx, int i, int *y, int *x, double *ay, double *ax,
                           double *r) {
  const BbLpData &lp = ctx->lpdata;
  *y = *x = -1;
  *ay = *ax = 0.0;
  *r = 0.0;
  if (i < 0 || i >= lp.nRows || lp.rowSense[i] == BB_SENSE_N || i >= static_cast<int>(lp.rowMatrix.size()))
    return false;
  const double s = lp.rowSense[i] == BB_SENSE_G ? -1.0 : 1.0;
  double b = s * ctx->row_rhs[i];
  for (const BbEntry &e : lp.rowMatrix[i]) {
    const int j = e.index;
    const double a = s * e.value;
    if (ctx->col_lb[j] == ctx->col_ub[j]) {
      b -= a * ctx->col_lb[j];
      continue;
    }
    if (open_binary(ctx, j)) {
      if (*y >= 0) {
        *r = b;
        return false;
      }
      *y = j;
      *ay = a;
    } else {
      if (*x >= 0) {
        *r = b;
        return false;
      }
      *x = j;
      *ax = a;
    }
  }
  *r = b;
  if (*y < 0 || *x < 0) return false;
  // After cut rounds changed the other column's bound in the working model, the
  // coefficients are those the working model holds now (in the row's 'L' form).
  if (ctx->lastCutDepth != 0 && ctx->work_model && ctx->work_model->padU &&
      ctx->col_ub[*x] != ctx->work_model->padU[*x]) {
    *ay = s * model_coef(ctx, *y, i);
    *ax = s * model_coef(ctx, *x, i);
  }
  return true;
}

int bnb_redcost_vub_rows(BnbContext *ctx, const float *rowDual, double gap, double factor, int *count) {
  if (!rowDual || !(factor > 0.0)) return 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  const double tolI = std::max(ctx->int_tol, 1e-5);
  int result = 0;
  for (int i = 0; i < lp.nRows; ++i) {
    const double dual = std::fabs(static_cast<double>(rowDual[i]));
    if (!(dual > 0.001) || (lp.rowSense[i] != BB_SENSE_L && lp.rowSense[i] != BB_SENSE_G) ||
        lp.rowClass[i] != ROWCLASS_VARBOUND)
      continue;
    int x, y;
    double beta, omega, r;
    if (!bnb_row_single_binary(ctx, i, &x, &y, &beta, &omega, &r)) continue;
    if (omega == 0.0) continue;
    const int ky = ip.colToInt[y];
    const bool flag8 = y < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[y] & 8u);
    if (omega < 0.0) {
      // The row bounds y from below by the binary: the dual caps y.
      if (!((beta > 0 && std::fabs(r) <= ctx->zero_tol) || (beta < 0 && std::fabs(r - beta) <= ctx->zero_tol)))
        continue;
      double t = (gap / (dual * factor) + std::fabs(beta)) / -omega;
      if (!(t < ctx->col_ub[y] - 0.001)) continue;
      if (ky < 0) {
        if (flag8) {
          t = std::ceil(t - tolI);
          if (!(t < ctx->col_ub[y] - 0.001)) continue;
        }
        prop_ub_changed(&lp, y, ctx->col_ub[y], t);
        ctx->col_ub[y] = t;
        result = 1;
      } else if (t < 1e8) {
        t = std::ceil(t - tolI);
        if (t < ip.intUpper[ky]) {
          const int v = static_cast<int>(t);
          if (prop_node_int_change(ctx, ky, y, CHG_INT_UB, v, -1, nullptr, nullptr) == 0) *count += 1;
        }
      }
    } else {
      // The row bounds y from above by the binary: the least level of y while on.
      int lit;
      if (beta < 0 && std::fabs(r) <= ctx->zero_tol) lit = x;
      else if (beta > 0 && std::fabs(r - beta) <= ctx->zero_tol) lit = x + n;
      else continue;
      double t = (std::fabs(beta) - gap / (dual * factor)) / omega;
      if (!(t > ctx->col_lb[y] + 0.001)) continue;
      if (!ctx->switch_lower_bound || !ctx->switch_lower_literal) {
        if (mem_calloc_doubles(&ctx->switch_lower_bound, n, MEM_HERE) != 0 ||
            mem_calloc_ints(&ctx->switch_lower_literal, n, MEM_HERE) != 0) {
          mem_free(&ctx->switch_lower_bound);
          mem_free(&ctx->switch_lower_literal);
          return 0;
        }
      }
      if ((ky >= 0 || flag8) && t > 0) t = std::ceil(t - 0.001);
      if (ctx->switch_lower_literal[y] == 0 || ctx->switch_lower_bound[y] + 0.001 < t) {
        ctx->switch_lower_literal[y] = lit + 1;
        ctx->switch_lower_bound[y] = t;
        result = 1;
      }
    }
  }
  return result;
}

int bnb_redcost_fix_stored(BnbContext *ctx, double constant, const double *redCost, int *error) {
  if (error) *error = 0;
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  const bool linearNoObj = lp.objCount == 0 && lp.nonlinearMarked == 0;
  const bool haveLimit = ctx->bnb_status == 3 || ctx->use_cutoff > 0;
  const double f0 = ctx->redcost_fix_cutoff;
  if (!redCost || !(haveLimit || linearNoObj) || (lp.nonlinearMarked && !lp.convex) || !(f0 > 0.0)) return 0;
  const double s = lp.objSign;
  // 2. The dual bound over the global bounds.
  double zL = constant;
  for (int j = 0; j < n; ++j) {
    const double d = redCost[j];
    if (d == 0.0) continue;
    const double b = s * d < 0 ? ctx->col_ub[j] : ctx->col_lb[j];
    // An infinite bound with a nonzero reduced cost bounds nothing.
    if (std::fabs(b) >= 1e30) return 0;
    zL += d * b;
  }
  // 3-5. Limit, gap and factor.
  double Z;
  if (linearNoObj) {
    Z = lp.objConstant;
  } else if (ctx->bnb_status == 3) {
    double best = ctx->incumbent_val;
    if (ctx->use_cutoff) best = std::min(best, ctx->cutoff_value * s);
    Z = best * s;
  } else if (ctx->use_cutoff) {
    Z = ctx->cutoff_value;
  } else {
    Z = 0.0;
  }
  const double g = (Z - zL) * s;
  if (g < -1e-4) return -1;
  const double rel = g / (std::fabs(Z) + 1.0);
  double q = rel < 1e-4 ? 0.85 : rel < 1e-3 ? 0.9 : rel < 0.01 ? 0.95 : 0.99;
  if (lp.nonlinearMarked && q > 0.3) q -= 0.2;
  const double f = std::min(f0, q);
  const double scale = std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (n + 1.0))));
  const double gapTol = g + std::max(1.0, g) * scale;
  int result = 0;
  bool emptied = false;
  auto fix = [&](int k, int j, int kind, int value) -> bool {
    const bool tightens = kind == CHG_INT_LB ? value > ip.intLower[k] : value < ip.intUpper[k];
    if (!tightens) return true;
    const int rc = prop_node_int_change(ctx, k, j, kind, value, -1, nullptr, nullptr);
    if (rc) {
      if (error) *error = rc;
      return false;
    }
    result += 1;
    if (ip.intUpper[k] < ip.intLower[k]) emptied = true;
    return true;
  };
  // 6. Variable-bound records.
  for (int t = 0; t < ctx->vub_rows.count && f > 0.0; ++t) {
    const VubRecord &v = ctx->vub_rows.records[t];
    const int x = v.binary, y = v.column;
    if (x < 0 || y < 0 || x >= n || y >= n || ctx->col_lb[y] != 0.0) continue;
    const int kx = ip.colToInt[x];
    if (kx < 0 || ip.intLower[kx] != 0 || ip.intUpper[kx] != 1) continue;
    const double e = redCost[y] * s;
    if (e < 0 && ctx->col_ub[y] < 1e30 && ctx->col_ub[y] * f * std::fabs(e) > gapTol) {
      if (!fix(kx, x, CHG_INT_LB, 1)) return emptied ? -1 : result;
    } else if (e > 0 && v.value * f * std::fabs(e) > gapTol) {
      if (!fix(kx, x, CHG_INT_UB, 0)) return emptied ? -1 : result;
    }
  }
  // 7. Integer columns.
  for (int k = 0; k < ip.nIntCols && f > 0.0; ++k) {
    const int j = ip.intCols[k];
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    const double e = redCost[j] * s;
    if (!(std::fabs(e) > 0.0) || !(std::fabs(e) * f > gapTol)) continue;
    const int kind = e < 0 ? CHG_INT_LB : CHG_INT_UB;
    const int value = e < 0 ? ip.intUpper[k] : ip.intLower[k];
    if (e < 0 ? value >= 2147483645 : value <= -2147483646) continue;
    if (!fix(k, j, kind, value)) return emptied ? -1 : result;
    ctx->probe_fixed_count += 1;
    ctx->fixed_int_count += 1;
  }
  return emptied ? -1 : result;
}
