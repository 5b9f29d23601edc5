// Mid-search cut rounds: at the head of a node-loop iteration the root cut driver may
// run again at the root, with the cuts and bounds learnt so far and a temporary
// heuristic level, when the tree has grown and the gap is still open.  After the first
// such round, when probing has fixed many integer columns, the search may be given up
// and restarted from the root.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cut_rounds.h"
#include "mip/tree/node_loop_state.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"

namespace bnb_loop {

namespace {

enum Verdict { kSkip, kRun, kRunNoQ };

// The decision of one iteration.
Verdict round_test(const Loop &L, double rel, double E, double X, double Z, double Tr) {
  const BnbContext *ctx = L.ctx;
  const long long A = ctx->open_nodes, Lp = ctx->lp_count;
  const int R = L.cutRounds;
  const bool full = !ctx->is_submip || ctx->submip_mode > 1;
  // 1.
  if (R > 0 && !(A > L.activeMark + 5000 || (A > 15000 && Lp > L.lpAtRound + 50000))) return kSkip;
  // 2./3.
  bool to4;
  // A false to4 blocks the round only if there is an incumbent status or use_cutoff is 2; without
  // them the search goes on to the gap tests.
  if (Lp > L.lpMark + 5000 || rel > 0.1 || R <= 0) to4 = A + 500 > L.openMark || A > 5000;
  else to4 = A > 5000 && Lp > ctx->lpCountAtIncumbent + 10000;
  if (!to4 && (ctx->bnb_status == 3 || ctx->use_cutoff == 2)) return kSkip;
  // 4.
  if (ctx->heu_level <= 2) return kSkip;
  const bool a = full && (ctx->bnb_status != 3 || rel > 0.005 || (rel > 0.0001 && A > 10000));
  const bool b = rel > 0.0005 && (R == 1 || (ctx->is_submip > 0 && R == 0 && ctx->submip_mode > 1 && A > 5000));
  if (!a && !b) return kSkip;
  // 5.
  int step = 6;
  if (R == 0) {
    // Only the first round looks at the time limit X. Step 6 leads to the large-tree test, step 7
    // skips it.
    if (E > X) {
      if (ctx->cur_node < 0) step = 6;
      else if (A > 1500) return kRun;
      else if (Lp >= 1000) step = 7;
      else if (E > std::max(600.0, std::floor(Tr / 2.0))) return kRun;
      else step = 6;
    } else {
      if (A <= 3000) step = 7;
      else if (ctx->bnb_status == 3) step = 6;
      else if (ctx->cur_node >= 0) return kRun;
      else step = 6;
    }
  }
  // 6.
  if (step == 6) {
    if (A > 10000) {
      if (E > Z) return kRun;
      if (Lp > 50000) return kRunNoQ;
      if (R == 0) return kRun;
    }
  }
  // 7.
  if (A < L.activeMark + 5000 || (ctx->is_submip && ctx->submip_mode <= 1)) return kSkip;
  // Reached only with at least 5000 open nodes more than activeMark.
  return kRun;
}

}  // namespace

Flow mid_search_round(Loop &L) {
  BnbContext *ctx = L.ctx;
  KXmodel w = L.w;
  const double s = ctx->lpdata.objSign;
  // Quantities of the test.
  const double c = ctx->incumbent_val, d = c - ctx->obj_improve_min;
  // T is the objective still worth reaching, in the user's sense. With s = -1, incumbent 100,
  // minimum improvement 1 and best bound 98, T is -99 and rel is 1 / 100. At best bound 99.5 the
  // improved value 99 is out of reach, so T is -100.
  double T = d > ctx->best_bound ? s * d : s * c;
  if (ctx->bnb_status != 3 && ctx->use_cutoff > 0) T = ctx->cutoff_value;
  const double rel = std::fabs(s * T - ctx->best_bound) / (std::fabs(T) + 1.0);
  const double E = std::floor(tim_centiseconds(tim_diff(tim_now(), L.loopStart)) / 100.0);
  const double Tr = tim_centiseconds(ctx->root_lp_time);
  const double TL = L.timeLimit;
  // With Tr = 500 and TL = 1000, X is min(600, 508, 250) = 250 and Z is min(1200, 508, 600) = 508;
  // a short time limit lowers both.
  const double X = std::min({600.0, TL / 2.0 + 8.0, std::max(100.0, std::floor(Tr / 2.0))});
  const double Z = std::min({1200.0, TL / 2.0 + 8.0, std::max(600.0, Tr)});
  const Verdict v = round_test(L, rel, E, X, Z, Tr);
  if (v == kSkip) return kNext;
  // The round.
  const int Q = v == kRun && ctx->lp_count < 500 && E > 600.0 ? 1 : 0;
  const int node = ctx->cur_node;
  const int root = current_root(ctx);
  // The cut driver works at the root, so the model is moved there first. A failure ends the search
  // with cur_node still unchanged.
  if (node >= 0 && root >= 0 && node != root) {
    if (const int r = node_common_ancestor(node, root, ctx, nullptr)) {
      L.stop = 1;
      L.result = r;
      return kEpilogue;
    }
  }
  ctx->cur_node = -1;
  int h = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &h);
  const int keptCopy = ctx->heu_level;
  int level;
  if (std::fabs(s * T - ctx->best_bound) > 0.01 * (std::fabs(T) + 1.0)) {
    // With keptCopy = 5, Q = 0, h = 3 and 2000 integer columns, heu_level becomes 11 and the
    // parameter 9. Both are put back after the driver.
    ctx->heu_level = Q + 1 + 2 * keptCopy;
    level = 2 * (Q + h) + 1 + (ctx->ipdata.nIntCols > 1000 ? 2 : 0);
  } else {
    ctx->heu_level = 2;
    level = 2;
  }
  (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, level);
  int added = 0, second = 0, err = 0, out = 0;
  // The remaining cut allowances are passed as at least 1, even when used up.
  const int got = cut_root_cut_driver(ctx, &added, &second, std::max(1, ctx->cut_limit_a - ctx->cut_used_a),
                                      std::max(1, ctx->cut_limit_b - ctx->cut_used_b), 0, 0, ctx->heu_level, &err,
                                      0, 0, &out);
  ctx->heu_level = keptCopy;
  (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, h);
  // An interrupt does not return yet: the model must first go back to its node.
  if (err == KXERR_USER_INTERRUPT) ctx->run_state = 2;
  // The working model back at the node it held.
  if (node >= 0 && root >= 0 && node != root) {
    if (const int r = node_common_ancestor(root, node, ctx, nullptr)) {
      ctx->cur_node = node;
      L.stop = 1;
      L.result = r;
      return kEpilogue;
    }
  }
  ctx->cur_node = node;
  if (ctx->bnb_status == 3) {
    int e = 0;
    (void)bnb_global_redcost_fix(ctx, 1, nullptr, &e);
  }
  // Solutions found during the round tighten the cutoff, so the tree is pruned before the loop
  // resumes.
  if (ctx->newIncumbentCount != 0) {
    bnb_prune_by_cutoff(ctx);
    ctx->newIncumbentCount = 0;
  }
  L.result = err;
  L.lpAtRound = ctx->lp_count;
  // The mark never falls, so a shrinking tree does not make the next round easier to reach.
  L.activeMark = std::max(L.activeMark, ctx->open_nodes);
  if (err == KXERR_USER_INTERRUPT) return kEpilogue;
  // A round with no result counts double, which skips the R == 1 case of the gap test.
  L.cutRounds += got != 0 ? 1 : 2;
  L.loopStart = tim_now();
  // The restart decision.
  const long long nInt = ctx->ipdata.nIntCols, dropped = ctx->ipdata.nRemovedInts, A = ctx->open_nodes;
  // More than a quarter of the integer columns, removed ones included, must be fixed: with 900
  // present and 100 removed, 251 suffice and 250 do not.
  if (4LL * ctx->root_fix_count > nInt + dropped && ctx->wide_model_class == 0 &&
      ((A < 2000 && ctx->relax_count_a < 5000) || A > 10000) && L.cutRounds <= 1 && ctx->tree_count == 0 &&
      L.topLevel == 1 && got != 0) {
    L.restart = 1;
    return kLeave;
  }
  return kNext;
}

}  // namespace bnb_loop
