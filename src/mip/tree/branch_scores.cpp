// Branching scores: per-column estimates of how much the objective must worsen when a
// column moves down or up from its relaxation value, made from the reduced costs of
// the root relaxation and carried across later relaxations, with the saved root
// reduced costs and point, the reduced-cost pair list, the estimated optimum and the
// objective norm.  Strengthening through set rows, variable-bound records, classified
// rows and the conflict graph needs the root structure; without it those parts are
// skipped.  Nothing is printed and nothing fails.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/search.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

constexpr int kIntInfUp = 2147483645;
constexpr int kIntInfLo = -2147483645;

struct RcPair {
  int column;
  float value;
};

// The reduced-cost discount for the pair list.
double discount(const BnbContext *ctx, double z) {
  double F = std::min(ctx->redcost_fix_cutoff, 0.99999);
  if (ctx->is_nonlinear) F = std::min(F, 0.99);
  if (ctx->bnb_status != 3) return F;
  const double I = ctx->incumbent_val;
  const double g = std::fabs(ctx->lpdata.objSign * z - I) / (std::fabs(I) + 1.0);
  const bool step = ctx->obj_improve_min > 0.0;
  if (g < 1e-4) return std::min(F, step ? 0.99 : 0.9);
  if (g < 1e-3) return std::min(F, step ? 0.999 : 0.99);
  if (g < 0.01) return std::min(F, step ? 0.9999 : 0.999);
  return F;
}

bool is_binary(const BnbContext *ctx, int j) { return ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0; }

void pair_list(BnbContext *ctx, const double *rc, double z, double F, double *fwork, int fworkLen) {
  ctx->rc_pair_count = 0;
  const BbIpData &ip = ctx->ipdata;
  const double I = ctx->incumbent_val;
  const double G = std::fabs(ctx->lpdata.objSign * z - I);
  double L1 = -1.0, L2 = -1.0;
  int k = -1;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    if (ip.colToInt[j] < 0 || !is_binary(ctx, j)) continue;
    const double a = std::fabs(rc[j]);
    if (!(a < G)) continue;
    if (k < 0 || a > L1) {
      L2 = L1;
      L1 = a;
      k = j;
    } else if (a > L2) {
      L2 = a;
    }
  }
  if (ctx->is_submip || k < 0 || I >= 1e30 || ip.nIntCols < 1 || (L1 + std::max(L2, 0.0)) * F < G) return;
  RcPair *pairs = reinterpret_cast<RcPair *>(fwork);
  int n = 0;
  for (int t = 0; t < ip.nIntCols && n < fworkLen; ++t) {
    const int j = ip.intCols[t];
    if (!is_binary(ctx, j) || G > (L1 + std::fabs(rc[j])) * F) continue;
    pairs[n].column = j;
    pairs[n].value = static_cast<float>(-std::fabs(rc[j]));
    ++n;
  }
  if (n < 2) return;
  if (!ctx->rc_pair_list && mem_malloc_ints(&ctx->rc_pair_list, std::max(ip.nIntCols, 1), MEM_HERE) != 0)
    return;
  std::sort(pairs, pairs + n, [](const RcPair &a, const RcPair &b) { return a.value < b.value; });
  for (int p = 0; p < n; ++p) ctx->rc_pair_list[p] = pairs[p].column;
  ctx->rc_pair_count = n;
}

// Fresh estimates from the reduced costs, the watched list and the row estimates.
void initial_scores(BnbContext *ctx, const double *rc, const double *duals) {
  const int n = ctx->lpdata.nCols;
  const double s = ctx->lpdata.objSign;
  for (int j = 0; j < n; ++j) {
    const double d = s * rc[j];
    ctx->up_score[j] = d >= 0.0 ? static_cast<float>(d) : 0.0f;
    ctx->down_score[j] = d >= 0.0 ? 0.0f : static_cast<float>(d);
  }
  ctx->watch_count = 0;
  if (ctx->gen_int_a) {
    const int cap = ctx->ipdata.nIntCols - ctx->ipdata.nBinFirst;
    for (int j = 0; j < n && ctx->watch_count < cap; ++j) {
      if (ctx->ipdata.colToInt[j] < 0 || !(ctx->col_ub[j] - ctx->col_lb[j] > 1.5)) continue;
      const int w = ctx->watch_count++;
      ctx->gen_int_a[w] = j;
      ctx->gen_int_b[w] = static_cast<int>(std::max(ctx->col_lb[j], -2147483648.0));
      ctx->gen_int_c[w] = static_cast<int>(std::min(ctx->col_ub[j], 2147483647.0));
    }
  }
  if (ctx->row_score && duals) {
    const BbLpData &lp = ctx->lpdata;
    for (int i = 0; i < lp.nRows; ++i) {
      const int k = lp.rowSense[i];
      const bool live = i < static_cast<int>(lp.rowFlags.size()) && (lp.rowFlags[i] & 1u) && k != 0 && k != -2;
      ctx->row_score[i] = live ? static_cast<float>(s * duals[i]) : 0.0f;
    }
  }
}

}  // namespace

double bnb_rc_bound(const BnbContext *ctx, const double *rc, double r) {
  const double s = ctx->lpdata.objSign;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    if (rc[j] == 0.0) continue;
    r += rc[j] * (s * rc[j] >= 0.0 ? ctx->col_lb[j] : ctx->col_ub[j]);
  }
  return r;
}

void bnb_score_update(BnbContext *ctx, const double *rc, const double *duals, float *up, float *down,
                      float *rowEst, double R, int mode, int *iwork) {
  const int n = ctx->lpdata.nCols;
  const double s = ctx->lpdata.objSign, D = ctx->score_ref_obj;
  // Watched positions by column (1-based) in the caller's work area.
  if (iwork) {
    std::fill(iwork, iwork + n, 0);
    for (int p = 0; p < ctx->watch_count; ++p) iwork[ctx->gen_int_a[p]] = p + 1;
  }
  for (int j = 0; j < n; ++j) {
    const double lb = ctx->col_lb[j], ub = ctx->col_ub[j];
    const double e = s * rc[j];
    if (lb == ub) {
      up[j] = down[j] = 0.0f;
      continue;
    }
    if (ctx->ipdata.colToInt[j] < 0) {
      if (mode == 1) {
        up[j] = e >= 0.0 ? static_cast<float>(e) : 0.0f;
        down[j] = e >= 0.0 ? 0.0f : static_cast<float>(e);
      }
      continue;
    }
    double u = e;
    if ((e > 0.0 && lb <= -1e30) || (e < 0.0 && ub >= 1e30)) u = 0.0;
    const int w = iwork ? iwork[j] - 1 : -1;
    // Up side.
    {
      const double P = up[j];
      double t, wv;
      if (w >= 0 && ctx->gen_int_b[w] >= kIntInfLo) {
        t = (lb + 1.0 - ctx->gen_int_b[w]) * P + R;
        wv = t - P;
      } else {
        t = R + P;
        wv = D;
      }
      double cand = 0.0;
      if (!(s * D >= s * t)) cand = s * R >= s * D ? P : t - std::max(wv, D);
      if (cand < 0.0) cand = 0.0;
      up[j] = static_cast<float>(std::max(cand, u));
      if (w >= 0 && lb > -2147483646.0) ctx->gen_int_b[w] = static_cast<int>(lb);
    }
    // Down side.
    {
      const double P = down[j];
      double t, wv;
      if (w >= 0 && ctx->gen_int_c[w] < kIntInfUp) {
        t = (ub - 1.0 - ctx->gen_int_c[w]) * P + R;
        wv = t + P;
      } else {
        t = R - P;
        wv = D;
      }
      double cand = 0.0;
      if (!(s * D >= s * t)) cand = s * R >= s * D ? P : std::max(wv, D) - t;
      if (cand > 0.0) cand = 0.0;
      down[j] = static_cast<float>(std::min(cand, u));
      if (w >= 0 && ub < 2147483645.0) ctx->gen_int_c[w] = static_cast<int>(ub);
    }
  }
  if (!duals || !rowEst) return;
  const BbLpData &lp = ctx->lpdata;
  const double *cur = ctx->node_lp.duals;
  for (int i = 0; i < lp.nRows; ++i) {
    const int k = lp.rowSense[i];
    const bool live = i < static_cast<int>(lp.rowFlags.size()) && (lp.rowFlags[i] & 1u) && k != 0 && k >= -1;
    if (!live || !cur) {
      rowEst[i] = 0.0f;
      continue;
    }
    double e = s * cur[i];
    if ((e < 0.0 && k == -1) || (e > 0.0 && k == 1)) e = 0.0;
    const double v = std::fabs(rowEst[i]), P = R + s * v;
    double cand = 0.0;
    if (!(s * P <= s * D)) cand = s * R < s * D ? std::fabs(D - P) : v;
    if (cand <= 0.0) cand = 0.0;
    const double mag = std::max(cand, std::fabs(e));
    rowEst[i] = static_cast<float>(k == -1 ? mag : -mag);
  }
}

void bnb_score_candidates(BnbContext *ctx, int *iwork, double *fwork, int iworkLen, int fworkLen, int report) {
  const int n = ctx->lpdata.nCols;
  NodeLpSolution &nl = ctx->node_lp;
  KXmodel w = ctx->work_model;
  if (!ctx->down_score || !ctx->up_score || !nl.x || !nl.reduced_costs || !w || n <= 0) return;
  const double s = ctx->lpdata.objSign, z = nl.objective;
  const double *rc = nl.reduced_costs, *x = nl.x;
  // 1. Discount of the pair list.
  const double F = discount(ctx, z);
  // 2. Decomposition mode: the sensed reduced costs per column.
  if (ctx->tree_count > 1 && ctx->col_score2)
    for (int j = 0; j < n; ++j) ctx->col_score2[j] = s * rc[j];
  // 3. The f64 bounds of integer columns within their integer bounds.
  const BbIpData &ip = ctx->ipdata;
  for (int t = 0; t < ip.nIntCols; ++t) {
    const int j = ip.intCols[t];
    if (ip.intUpper[t] != 2147483647) ctx->col_ub[j] = std::min(ctx->col_ub[j], static_cast<double>(ip.intUpper[t]));
    if (ip.intLower[t] != -2147483647 - 1)
      ctx->col_lb[j] = std::max(ctx->col_lb[j], static_cast<double>(ip.intLower[t]));
  }
  // 4. Reference objective and the saved root data.
  const double R = ctx->score_ref_obj;
  ctx->score_ref_obj = z;
  ctx->root_redcost_obj = nl.dual_bound;
  if (ctx->root_redcost) {
    // The objective the reduced costs belong to goes with them: estimates measured
    // against another objective would be off by the difference.
    std::copy(rc, rc + n, ctx->root_redcost);
    ctx->root_lp_objective = z;
    ctx->root_redcost_valid = 1;
  }
  if (ctx->col_score) std::copy(x, x + n, ctx->col_score);
  // 5. The reduced-cost pair list.
  if (fwork && fworkLen > 0) pair_list(ctx, rc, z, F, fwork, fworkLen);
  else ctx->rc_pair_count = 0;
  // 6. Fresh estimates on the first call (always for a nonlinear model), else updated.
  if (!ctx->scores_valid || ctx->is_nonlinear)
    initial_scores(ctx, rc, nl.duals);
  else
    bnb_score_update(ctx, rc, nl.duals, ctx->up_score, ctx->down_score, ctx->row_score, R, 1,
                     iworkLen >= n ? iwork : nullptr);
  // 7 and 8: variable-bound records, set rows, classified rows and the conflict graph
  // are not built by the root set-up yet; their strengthening is skipped.
  // 9. The interior-point point, when it is trusted.
  if (nl.ipm_wanted && nl.ipm_valid && nl.ipm_status == 1 && nl.ipm_reduced_costs &&
      nl.ipm_primal_infeasibility <= 10.0 * ctx->feas_tol && nl.ipm_dual_infeasibility <= 10.0 * ctx->feas_tol &&
      !ctx->is_nonlinear)
    bnb_score_update(ctx, nl.ipm_reduced_costs, nl.ipm_duals, ctx->up_score, ctx->down_score, ctx->row_score, R,
                     2, iworkLen >= n ? iwork : nullptr);
  // 10. Estimated optimum and objective norm.
  double E = w->dObjConst, norm = 0.0;
  for (int j = 0; j < n; ++j) {
    const double c = w->padC[j];
    if (c == 0.0) continue;
    E += c * std::trunc(x[j] + (s * c > 0.0 ? 0.9 : ctx->int_tol));
    norm += c * c;
  }
  ctx->score_ref = ctx->is_nonlinear ? std::fabs(s * E) + s * z : s * E;
  ctx->scores_valid = 1;
  ctx->root_lp_obj = std::sqrt(norm);
  // 11. The relaxation objective as the best bound.
  if (report && (ctx->tree_count == 0 || ctx->cur_tree < 0))
    (void)mip_set_best_bound(ctx, s * z, x, 0, -1.0, 0, 0, 1);
}
