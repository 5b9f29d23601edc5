// The root improvement search: after the root cut rounds the integer columns are ranked
// by how much the root rates say a move away from their relaxation value costs, the
// fixing neighbourhood search fixes leading parts of that ranking and solves the rest
// as sub-MIPs, and the binary reduced-cost neighbourhood closes the call.  What the
// searches prove (fixings, bounds, exclusion rows in the pool) stays.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/heur/root_improve.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Scores and gaps at or below this size carry no evidence.
constexpr double kWeak = 1e-4;

struct Ranked {
  int code;
  float score;
};
static_assert(sizeof(Ranked) <= sizeof(double), "a ranked entry fits one double slot");

bool snapshot_taken(const BnbContext *ctx) {
  return ctx->root_redcost_valid && ctx->scores_valid && ctx->up_score && ctx->down_score;
}

// The driver's arrays for one ranking: the double array holds per integer column a
// work slot and then the node relaxation point; the int array the fixing search's
// exclusion-row indices; the candidate list has a vector of its own.
struct Arrays {
  std::vector<double> dbl;
  std::vector<int> ints;
  std::vector<HeuColumnCode> list;
  double *x(const BnbContext *ctx) { return dbl.data() + ctx->ipdata.nIntCols; }
  HeuColumnCode *codes() { return list.data(); }
};

}  // namespace

void heu_rank_fix_candidates(BnbContext *ctx, const double *x, HeuColumnCode *codes, int *count, void *work,
                             int *skipped) {
  *count = 0;
  *skipped = 0;
  if (!snapshot_taken(ctx)) return;
  const BbIpData &ip = ctx->ipdata;
  const double threshold = std::max(kWeak, ctx->rel_opt_tol);
  Ranked *list = static_cast<Ranked *>(work);
  int n = 0;
  for (int t = 0; t < ip.nIntCols; ++t) {
    if (ip.intLower[t] == ip.intUpper[t]) continue;
    const int j = ip.intCols[t];
    const double v = x[j], l = ctx->col_lb[j], u = ctx->col_ub[j];
    const double downRate = ctx->down_score[j], upRate = ctx->up_score[j];
    double score = 0.0;
    int code = j;
    if (v == l || v == u) {
      // At a bound: the rate of leaving it decides.
      if (v == l) score = v == u ? -downRate : upRate;
      else score = -downRate, code = -1 - j;
      if (!(std::fabs(score) > kWeak)) continue;
    } else {
      const double down = -downRate, up = upRate;
      if (std::max(down, up) <= threshold) {
        ++*skipped;
        continue;
      }
      const double dl = std::max(0.0, v - l), du = std::max(0.0, u - v);
      if (u <= l + 1.5) {
        if (down * dl > up * du) score = down * dl, code = -1 - j;
        else score = up * du;
      } else {
        // A wide column counts only within one unit of a bound.
        if (dl < 1) score = up * (1 - dl);
        else if (du < 1) score = down * (1 - du), code = -1 - j;
        if (!(score > threshold)) {
          ++*skipped;
          continue;
        }
      }
    }
    list[n].code = code;
    list[n].score = static_cast<float>(score);
    ++n;
  }
  if (n > 1) std::qsort(list, static_cast<size_t>(n), sizeof(Ranked), prop_cmp_f32_desc);
  for (int p = 0; p < n; ++p) codes[p] = HeuColumnCode{list[p].code};
  *count = n;
}

void heu_root_improve(BnbContext *ctx, int *cutsAdded, int cutRoom, int keepBasis, int timeFactor, int *errorCode,
                      int *finished, int callMode) {
  *cutsAdded = 0;
  *errorCode = 0;
  *finished = 0;
  KXmodel w = ctx->work_model;
  const int nInt = ctx->ipdata.nIntCols, n = ctx->lpdata.nCols;
  const double s = ctx->lpdata.objSign;
  const double margin = ctx->obj_improve_min;
  int exclRow = -1, roundLimit = 4, iteration = 0, binaryDone = 0, fixingDone = 0;
  bool final = false;
  Arrays a;
  for (int pass = 0; pass < 2; ++pass) {
    double gap = 0.0, tts = -1.0;
    (void)bnb_current_gap(ctx, &gap, &tts);
    const double I = ctx->incumbent_val, B = ctx->best_bound;
    if (I < 1e30 && margin > 0) gap = std::fabs(B - I) / (std::fabs(I) + 1.0);
    if (!snapshot_taken(ctx) || ctx->is_nonlinear || gap < kWeak || ctx->root_structure_flag ||
        (margin > 0 && 10 * margin > std::fabs(I - B)))
      break;
    final = true;
    // While the fixing search is held off in solves there is nothing to rank for.
    if (!kHeuFixingSearchInSolves && !ctx->heu_fixing_search_forced) break;
    int poolCount = 0;
    pool_get_count(w, &poolCount, nullptr);
    try {
      a.dbl.assign(static_cast<size_t>(nInt) + n, 0.0);
      a.ints.assign(4 * static_cast<size_t>(nInt) + 100, 0);
      a.list.assign(static_cast<size_t>(nInt), HeuColumnCode{0});
    } catch (const std::bad_alloc &) {
      *errorCode = KXERR_NOT_ENOUGH_MEMORY;
      return;
    }
    bool rerank = false;
    for (;;) {
      double *x = a.x(ctx);
      std::copy(ctx->node_lp.x, ctx->node_lp.x + n, x);
      const double absBound = std::fabs(ctx->best_bound);
      const MipSolution *ms = w->pMipSolution;
      double ref = ms && ms->nMipStatus == KX_STATUS_FEASIBLE ? ctx->incumbent_val : s * ctx->heu_obj_target;
      bool hasRef = ctx->incumbent_val < 1e30;
      if (ctx->use_cutoff && ctx->cutoff_value * s < ref) ref = ctx->cutoff_value * s, hasRef = true;
      const double absGap = std::fabs(ref - ctx->best_bound);
      HeuColumnCode *codes = a.codes();
      int count = 0, skipped = 0;
      heu_rank_fix_candidates(ctx, x, codes, &count, a.dbl.data(), &skipped);
      if (!(count > 2 * skipped && (2 * count >= nInt || (gap > kWeak && 4 * count >= nInt)))) break;
      if (iteration == 0 && kHeuSlackCutsOutBeforeSearch) {
        // Cuts far from the relaxation point only slow the sub-MIPs down.
        try {
          const size_t len = static_cast<size_t>(n) + ctx->lpdata.nRows + poolCount + 1;
          std::vector<int> list(len);
          std::vector<CutSlackPair> pairs(len);
          (void)cut_deactivate_slack_cuts(ctx, list.data(), pairs.data(), nullptr, ctx->node_lp.x, 0.001, poolCount,
                                          nullptr, 5);
        } catch (const std::bad_alloc &) {
          *errorCode = KXERR_NOT_ENOUGH_MEMORY;
          return;
        }
      }
      const int r = heu_fixing_search(ctx, cutsAdded, cutRoom, &count, codes, &exclRow, errorCode, finished, x,
                                      a.ints.data(), a.dbl.data(), keepBasis, hasRef ? 1 : 0, 10.0, absGap, kWeak,
                                      absBound, ctx->obj_step, callMode, iteration, timeFactor, roundLimit,
                                      &binaryDone, &fixingDone, 0.75);
      if (r == 0 || *errorCode || *finished || r == 1 || ctx->root_structure_flag) {
        pass = 2;
        break;
      }
      exclRow = -1;
      if (r >= 5) {
        rerank = true;
        break;
      }
      if (bnb_stall_check(ctx, 0)) roundLimit = 1;
      ++iteration;
      if (iteration > 1 || ctx->stop_request) break;
    }
    if (!rerank) break;
    final = false;
  }
  if (!kHeuFinalBinaryNeighbourhood || !final || *errorCode || *finished || binaryDone) return;
  // The row arrays of the final step: the ranking's arrays when a ranking ran, else (the
  // fixing search held off or its arrays never taken) room for one entry per listed binary.
  const size_t rowRoom = static_cast<size_t>(std::max(ctx->rc_pair_count, 0)) + 1;
  try {
    if (a.ints.size() < rowRoom) a.ints.assign(rowRoom, 0);
    if (a.dbl.size() < rowRoom) a.dbl.assign(rowRoom, 0.0);
  } catch (const std::bad_alloc &) {
    *errorCode = KXERR_NOT_ENOUGH_MEMORY;
    return;
  }
  int status = 0;
  *errorCode = heu_binary_redcost_final(ctx, &status, a.ints.data(), a.dbl.data());
  if (status < 0) *finished = 1;
}
