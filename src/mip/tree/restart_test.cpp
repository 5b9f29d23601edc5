// Decisions that the MIP driver takes around the tree search and that the cut rounds
// and heuristics share: whether restarting the branch and bound is worthwhile, a short
// complete enumeration that can settle a small binary problem outright, and the marks
// of rows whose open columns move the row activity only one way.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/tree.h"
#include "model/solution.h"

namespace {

bool has_incumbent(const BnbContext *ctx) {
  return ctx->bnb_status == 3 || ctx->bnb_status == 4 || ctx->bnb_status == 5;
}

// The relative gap of the restart test (1e30 while none can be measured).
double restart_gap(const BnbContext *ctx) {
  const double s = ctx->lpdata.objSign;
  if ((!has_incumbent(ctx) && ctx->use_cutoff != 2) || ctx->parent_gap_ref == 1) return 1e30;
  double v;
  if (ctx->parent_gap_ref >= 2) {
    v = ctx->parent_incumbent;
  } else if (has_incumbent(ctx)) {
    v = ctx->incumbent_obj;
    if (ctx->use_cutoff) v = s * std::min(s * v, s * ctx->cutoff_value);
  } else {
    v = ctx->cutoff_value;
  }
  double b = ctx->best_bound;
  if (ctx->submip_mode == 1) b = ctx->parent_bound;
  else if (ctx->submip_mode >= 2) b = std::max(b, ctx->parent_bound);
  if (b > s * v) return 0.0;
  return std::fabs(v - s * b) / std::max({1.0, std::fabs(v), std::fabs(b)});
}

}  // namespace

long long bnb_open_int_count(const BnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  long long open = 0;
  for (int q = 0; q < ip.nIntCols; ++q)
    if (ip.intLower[q] != ip.intUpper[q]) ++open;
  return open;
}

int bnb_stall_check(BnbContext *ctx, int) {
  // 1.
  if (ctx->restart_block || ctx->root_structure_flag) return 0;
  const BbIpData &ip = ctx->ipdata;
  const bool nested = ctx->is_submip != 0;
  // 2./3.
  const double g = restart_gap(ctx);
  int c = 0;
  if (ctx->work_model) pool_get_count(ctx->work_model, &c, nullptr);
  if (g < 1e-5 || (g < 0.001 && nested) || ctx->heu_level <= 1) return 0;
  const long long n = static_cast<long long>(ip.nIntCols) + ip.nRemovedInts;
  long long k = ip.nRemovedInts;
  for (int q = 0; q < ip.nIntCols; ++q)
    if (ip.intLower[q] == ip.intUpper[q]) ++k;
  const int rows = ctx->lpdata.nRows, cols = ctx->lpdata.nCols;
  const bool widen = ctx->root_flags.loop != 0;
  // 4./5.
  if (ctx->wide_model_class == 0) {
    if (2 * k <= n) {
      long long m;
      if ((n < 5 * k && n > 1000) || (n < 6 * k && widen && n > 1000)) {
        m = rows;
      } else {
        if (n >= 4 * k || rows >= 100 || cols >= 5000 || nested) return 0;
        m = rows;
      }
      if (!(10LL * c < m)) return 0;
    }
  } else if (2 * k <= n) {
    return 0;
  }
  // 6.
  if ((nested && ctx->submip_mode < 2) || n - k <= 5 || c > rows) return 0;
  return 1;
}

int bnb_try_enumeration(BnbContext *ctx, int *code) {
  *code = 0;
  const double s = ctx->lpdata.objSign;
  const double elapsed = tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
  const double T = ctx->has_time_limit ? ctx->time_limit : -1.0;
  const double R = T > -1.0 ? T - elapsed : -1.0;
  // 2.
  if (ctx->use_cutoff != 0 || ctx->bnb_status == 3 || ctx->solver_type != 0 || !(R > 10.0 || R < 0.0)) return 0;
  // 3. Small enough: the two-valued integer columns are binaries of the set classes,
  // or few.
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  int p = 0, q = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (static_cast<long long>(ip.intUpper[k]) - ip.intLower[k] != 1) continue;
    ++p;
    const int j = ip.intCols[k];
    const int cls = j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
    if (cls == 3 || cls == 4 || cls == 21 || cls == 22) ++q;
  }
  if (p != q) {
    if (tim_to_seconds(ctx->root_lp_time) > 2.0) return 0;
    if (p >= 100 || lp.nRows >= 100) return 0;
  }
  // 4. A short time limit for the enumeration alone.
  const double L = T <= -1.0 ? 1.0 : std::min(1.0, std::max(0.1, 0.5 * T));
  const int keptHas = ctx->has_time_limit;
  const double kept = ctx->time_limit;
  const int keptStop = ctx->stop_request;
  ctx->has_time_limit = 1;
  ctx->time_limit = elapsed + L;
  int exhausted = 0, r = 0;
  {
    const int n = lp.nCols, m = lp.nRows, nInt = ip.nIntCols;
    const int intCap = 2 * n + m + 2 * nInt + 8, realCap = n + std::max(m, 2 * nInt) + 8;
    std::vector<int> ints;
    std::vector<double> reals;
    try {
      ints.assign(static_cast<size_t>(intCap), 0);
      reals.assign(static_cast<size_t>(realCap), 0.0);
    } catch (const std::bad_alloc &) {
      ctx->has_time_limit = keptHas;
      ctx->time_limit = kept;
      return 0;
    }
    r = dec_enumerate_ints(ctx, ctx->node_lp.x, nullptr, &exhausted, ints.data(), reals.data(), intCap, realCap, 0,
                           0, nullptr, nullptr, nullptr, nullptr);
  }
  ctx->has_time_limit = keptHas;
  ctx->time_limit = kept;
  // 5. The enumeration's own short limit ran out: the search goes on as if it had not
  // run.  A point it found on the way is kept, but the stop that the point's offer
  // recorded against that short limit is dropped, since the solve's own limit has not
  // been reached by it (the next poll of the search finds that limit by itself).
  if (r == KXERR_TIME_LIMIT_REACHED) {
    if (keptStop == 0 && ctx->stop_request == KXERR_TIME_LIMIT_REACHED) ctx->stop_request = 0;
    return 0;
  }
  if (r != 0) {
    *code = r;
    ctx->run_state = 3;
    return 1;
  }
  // 6. The enumeration ran to its end.
  if (exhausted <= 0) return 0;
  ctx->run_state = 0;
  MipSolution *ms = ctx->work_model ? ctx->work_model->pMipSolution : nullptr;
  if (ctx->bnb_status == 3) {
    ctx->bnb_status = 4;
    if (ms) ms->nMipStatus = KX_STATUS_OPTIMAL;
    double b = ctx->incumbent_obj;
    if (ctx->submip_mode == 0) b = s * std::min(ctx->bound_cap, s * ctx->incumbent_obj);
    ctx->best_bound = s * b;
    bnb_publish_bound(ctx, b);
  } else {
    ctx->bnb_status = 2;
    if (ms) ms->nMipStatus = KX_STATUS_INFEASIBLE;
  }
  return 1;
}

void bnb_mark_one_sided_rows(BnbContext *ctx) {
  if (!ctx->bin_link) return;
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  if (static_cast<int>(lp.rowMatrix.size()) < lp.nRows || !ctx->row_rhs) return;
  std::vector<int> rowsOf(static_cast<size_t>(n) + 1, 0);
  for (int j = 0; j < n; ++j) branchx::for_column(ctx, j, [&](int, double a) { rowsOf[j] += a != 0.0; });
  const double *value = ctx->root.linkBound;
  for (int i = 0; i < lp.nRows; ++i) {
    if (lp.rowFlags[i] & 0x20000u) continue;
    const int cls = lp.rowClass[i];
    if (cls != 9 && cls != 16 && cls != 24 && cls != 25 && cls != 28 && cls != 33) continue;
    double lo = ctx->row_rhs[i], hi = lo;
    int counted = 0, pos = 0, neg = 0, posFree = 0, negFree = 0;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      const double a = e.value;
      if (j < 0 || j >= n || ctx->col_lb[j] == ctx->col_ub[j] || a == 0.0) continue;
      if (ctx->bin_link[j] != 0) {
        ++counted;
        const bool free0 = !value || value[j] == 0.0;
        if (a > 0.0) {
          ++pos;
          posFree += free0;
        } else {
          ++neg;
          negFree += free0;
        }
      } else if (rowsOf[j] == 1) {
        // The bound that gives the row's least (for lo) and largest (for hi) share.
        const double lb = ctx->col_lb[j], ub = ctx->col_ub[j];
        if (lo < 1e30) lo = (a > 0.0 ? lb < -1e8 : ub > 1e8) ? 1e30 : lo - a * (a > 0.0 ? lb : ub);
        if (hi < 1e30) hi = (a > 0.0 ? ub > 1e8 : lb < -1e8) ? 1e30 : hi - a * (a > 0.0 ? ub : lb);
      } else {
        ++counted;
        (a > 0.0 ? pos : neg) += 1;
      }
    }
    (void)pos;
    (void)neg;
    const int sense = lp.rowSense[i];
    if (counted > 1 && ((posFree == counted && sense < 1 && lo < 1e30) ||
                        (negFree == counted && sense > -1 && hi < 1e30)))
      lp.rowFlags[i] |= 0x20000u;
  }
}
