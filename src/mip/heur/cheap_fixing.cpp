// Cheap-side fixing: with little objective left to gain, the free binaries that the
// node relaxation holds on the side of their bound that costs nothing are fixed there,
// the rest is solved as a sub-MIP, and a settled neighbourhood is cut off with a "HEU"
// row.  When the re-solved relaxation moves away from part of the fixing, the fixings it
// still agrees with are tried again, for at most three sub-MIPs.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_heur.h"
#include "mip/heur/tree_submip.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

struct CheapRecord {
  int column;
  float score;
};

bool buffer_too_short(const BnbContext *ctx, int iworkLength) {
  int pool = 0;
  pool_get_count(ctx->work_model, &pool, nullptr);
  const long long need = static_cast<long long>(pool) + 3LL * ctx->ipdata.nIntCols + ctx->lpdata.nRows +
                         ctx->lpdata.nCols;
  return static_cast<long long>(iworkLength) <= need;
}

// Fixes each listed column at its value in the context's integer bounds.
void fix_list(BnbContext *ctx, const std::vector<HeuCheapFix> &list) {
  for (const HeuCheapFix &f : list) {
    const int k = ctx->ipdata.colToInt[f.column()];
    if (f.atOneSide()) heu_set_int_lower(ctx, k, 1);
    else heu_set_int_upper(ctx, k, 0);
  }
}

}  // namespace

int heu_cheap_fixing(BnbContext *ctx, void *pairs, int *, int pairLength, int iworkLength, int *cutsAdded,
                     int cutLimit, int run, int, int *status, int *nodeFlag, int) {
  const BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols;
  KXmodel w = ctx->work_model;
  if (buffer_too_short(ctx, iworkLength) || pairLength < nInt || run == 0 || !pairs) return 0;
  const double *x = ctx->node_lp.x;
  if (!x) return 0;
  const double s = ctx->lpdata.objSign;
  const double *c = w->padC;
  // Candidates: the free binaries by their distance from the cheap value.
  CheapRecord *rec = static_cast<CheapRecord *>(pairs);
  int nFree = 0, nRec = 0;
  for (int k = 0; k < nInt; ++k) {
    const int j = ip.intCols[k];
    if (w->padL[j] == w->padU[j]) continue;
    ++nFree;
    if (ip.intLower[k] != 0 || ip.intUpper[k] != 1) continue;
    const double score = c[j] * s >= 0 ? x[j] : 1.0 - x[j];
    rec[nRec++] = CheapRecord{j, static_cast<float>(score)};
  }
  if (nRec > 1) std::qsort(rec, static_cast<size_t>(nRec), sizeof(CheapRecord), prop_cmp_f32_asc);
  int kc = 0;
  double sum = 0.0;
  while (kc < nRec && sum + rec[kc].score < 0.1) sum += rec[kc++].score;
  if (!(nFree - kc <= 50 && nFree < 2 * kc)) return 0;

  *nodeFlag = 0;
  const std::vector<int> L0(ip.intLower, ip.intLower + nInt), U0(ip.intUpper, ip.intUpper + nInt);
  if (buffer_too_short(ctx, iworkLength)) return 0;
  HeuBasis basis;
  basis.save(ctx);
  auto cheap = [&](int j) { return c[j] * s < 0 ? 1 : 0; };
  // The incumbent filter leaves out the fixings that the incumbent contradicts.
  const double *inc = (ctx->bnb_status == 3 && w->pMipSolution) ? w->pMipSolution->padX : nullptr;
  bool filter = false;
  if (inc) {
    int d = 0;
    for (int i = 0; i < kc; ++i)
      if (std::fabs(inc[rec[i].column] - cheap(rec[i].column)) >= 0.5) ++d;
    filter = 10 * d < kc || d < 5;
  }
  std::vector<HeuCheapFix> list;
  for (int i = 0; i < kc; ++i) {
    const int j = rec[i].column;
    if (filter && std::fabs(inc[j] - cheap(j)) >= 0.5) continue;
    list.push_back(cheap(j) ? HeuCheapFix::atOne(j) : HeuCheapFix::atZero(j));
  }
  fix_list(ctx, list);
  int result = 0, passes = 0;
  bool restored = false;
  for (;;) {
    const int F = static_cast<int>(list.size());
    double T = 0, R = 0;
    heu_setrow_budget(ctx, F, 0, 0, 0, &T, &R, nullptr);
    heu_push_fixings(ctx, L0.data(), U0.data());
    HeuSubmipFlags flags;
    heu_run_submip(ctx, 1, T, R, R, F, status, &flags, L0.data(), U0.data(), x, 1);
    if (flags.finish == 0 || *status) break;
    // The settled neighbourhood is cut off: at least one fixing must change.
    std::vector<int> idx;
    std::vector<double> val;
    int ones = 0;
    for (const HeuCheapFix &f : list) {
      idx.push_back(f.column());
      val.push_back(f.atOneSide() ? -1.0 : 1.0);
      if (f.atOneSide()) ++ones;
    }
    heu_pull_saved(ctx, L0.data(), U0.data());
    restored = true;
    int pool = 0;
    pool_get_count(w, &pool, nullptr);
    const int rowIndex = mdl_lp_row_count(w);
    if (cut_add_cut(ctx, cutLimit, -1, 1e-10, 1.0 - ones, F, idx.data(), val.data(), cutsAdded, 0, nullptr, 0,
                    "HEU") != 1)
      break;
    result = 1;
    if (basis.valid) {
      basis.mark_basic(rowIndex);
      basis.load(ctx);
      basis.valid = false;
    }
    int st = 0, viol = 0;
    bnb_solve_relaxation(ctx, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 0, &viol, 0,
                         mip_best_bound(ctx), 0, 4);
    if (st != 1 && st != 2) return result;
    (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 0, nullptr);
    if (buffer_too_short(ctx, iworkLength)) return result;
    basis.save(ctx);
    if (passes >= 2) break;
    // Retry with the fixings that the new relaxation still agrees with.
    const double *xn = ctx->node_lp.x;
    int c2 = 0;
    double dist = 0.0;
    std::vector<HeuCheapFix> keep;
    for (const HeuCheapFix &f : list) {
      const int j = f.column();
      const double d = f.atOneSide() ? 1.0 - xn[j] : xn[j];
      if (xn[j] != 0.0 && d >= 0.01) {
        ++c2;
        dist += d;
      }
      if (d < 0.01) keep.push_back(f);
    }
    if (!(c2 >= 1 && F >= 2 * c2 && dist > 0.45)) break;
    list.swap(keep);
    fix_list(ctx, list);
    restored = false;
    ++passes;
  }
  if (bnb_gap_satisfied(ctx)) *nodeFlag = 2;
  if (!restored) heu_pull_saved(ctx, L0.data(), U0.data());
  basis.load(ctx);
  return result;
}
