// General-integer sub-MIP heuristic: every free binary on which the node relaxation and
// the incumbent agree is fixed at the incumbent's value, and the general integers and
// the disagreeing binaries are left to a sub-MIP.  Bounds, basis and the heuristic level
// are put back before it returns.
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/heur/tree_heur.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"
#include "model/model.h"
#include "model/solution.h"

int heu_general_int_submip(BnbContext *ctx, double *, int dworkSize, int *, int iworkSize, int, int *status) {
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ip.nIntCols;
  KXmodel w = ctx->work_model;
  int pool = 0;
  pool_get_count(w, &pool, nullptr);
  if (static_cast<long long>(iworkSize) <= static_cast<long long>(pool) + m + 3LL * nInt + n || dworkSize < nInt ||
      ctx->bnb_status != 3)
    return 0;
  const double *y = ctx->node_lp.x;
  const double *x = w->pMipSolution ? w->pMipSolution->padX : nullptr;
  if (!y || !x) return 0;
  const double inc0 = ctx->incumbent_obj;
  HeuBasis basis;
  basis.save(ctx);
  const std::vector<int> L0(ip.intLower, ip.intLower + nInt), U0(ip.intUpper, ip.intUpper + nInt);
  std::vector<HeuFixEntry> list;
  for (int k = 0; k < nInt; ++k) {
    if (ip.intLower[k] != 0 || ip.intUpper[k] != 1) continue;
    const int j = ip.intCols[k];
    if (std::fabs(y[j] - x[j]) < ctx->feas_tol)
      list.push_back(x[j] >= 0.5 ? HeuFixEntry::atUpper(j) : HeuFixEntry::atLower(j));
  }
  const int k = static_cast<int>(list.size());
  if (k == 0) return 0;
  int h = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &h);
  double T = 0, R = 0;
  bool raise = false;
  heu_setrow_budget(ctx, 0, nInt, 0, 0, &T, &R, &raise);
  int level = h;
  if (raise) {
    const CutRowGroups &g = ctx->cut_groups;
    if (heu_main_search(ctx)) level = h + (n / (m + 1) > 100 ? 2 : 1);
    else if (!(nInt == 0 && m != g.grpClass15EqRows + g.grpClass15IneqRows)) level = h + 1;
  }
  heu_fix_entries(ctx, k, list.data());
  heu_push_fixings(ctx, L0.data(), U0.data());
  HeuSubmipFlags flags;
  heu_run_submip(ctx, level, 0.5 * T, R, R, k, status, &flags, L0.data(), U0.data(), y, 1);
  (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, h);
  heu_pull_saved(ctx, L0.data(), U0.data());
  basis.load(ctx);
  return ctx->incumbent_obj != inc0 ? 1 : 0;
}
