// The tree heuristic scheduler of the root cut rounds: from the model's shape, the
// classes of its integer columns, the incumbent, the gap and a time budget it decides
// which heuristics run and in which configuration, runs them in a fixed order on the
// current node relaxation and tells the cut driver whether the relaxation changed.
#include "mip/heur/scheduler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/workspace.h"
#include "mip/heur/fix_and_solve.h"
#include "mip/heur/scheduler_state.h"
#include "mip/heur/setrow.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_heur.h"
#include "mip/heur/tree_submip.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace heu_sched {

// Chooses and runs a sequence of heuristics on the current relaxation, under a time budget and
// gates on the gap and the incumbent. setup measures the model, sets the budget and takes a basis
// snapshot; schedule walks the numbered steps, each run leaving flags that steer the later ones;
// finish merges the results. Control passes between them as a Jump: kEnd returns endResult as it
// stands, kTail goes to finish, kToW17 tries one last run first, and kLate picks between those two
// by finalDone. heu_tree_scheduler drives the order and puts back the context settings that
// schedule changes.
Jump Sched::setup() {
  KXmodel w = ctx->work_model;
  n = ctx->lpdata.nCols;
  m = ctx->lpdata.nRows;
  nI = ctx->ipdata.nIntCols;
  nB = ctx->ipdata.nBinFirst;
  double H = 0;
  (void)KXgetModelDouParameter(w, KX_DPARAM_MIP_HEUMINTIMLIM, &H);
  dwork.assign(static_cast<size_t>(3 * n + m) + 1, 0.0);
  iwork2.assign(static_cast<size_t>(nI) + 1, 0);
  double zb = 0, zi = 0;
  bnb_best_pair(ctx, &zb, &zi);
  zb = std::max(ctx->best_bound, zb);
  const double s = ctx->lpdata.objSign;
  // Without an incumbent the gap is set to 1e30, which passes every later test for a gap that is
  // still large.
  gap0 = zi * s < 1e30 ? std::fabs(s * zb - zi) / (std::fabs(zi) + 1.0) : 1e30;
  inc0 = zi;
  t0 = tim_now();
  // Time budget.
  const double L = tim_to_seconds(ctx->root_lp_time), P = tim_to_seconds(ctx->parent_stamp);
  // For a root LP of 20 seconds and P = 5 the factor is 30, so B1 is 600 + 50 = 650, A1 is 1800
  // and T becomes 650 seconds.
  const double f = L <= 10 ? 50 : 30;
  const double A1 = std::max(1800.0, 2 * L), B1 = std::max(100.0, f * L + 10 * std::min(10.0, P));
  T = std::min(A1, B1);
  const double Rt = heu_time_left(ctx);
  // The parameter can lengthen the budget if more than half of it is still available. The cap at
  // two thirds of the remaining time comes afterwards, so in the main search it has the last word.
  if (H > 0 && 2 * Rt > H) T = std::max(T, H);
  if (mainSearch()) T = std::min(T, 2 * Rt / 3);
  *stopFlag = 0;
  // The snapshot fills the first n entries of intWork, and later calls get their work area from
  // intWork + n so that it stays intact.
  if (intWorkSize < n || heu_get_basis(ctx, w, intWork, nullptr) != 0) return kEnd;
  for (int k = 0; k < nI; ++k) {
    const int j = ctx->ipdata.intCols[k];
    if (heu_implication_count(ctx, j) > 0) ++cImpl;
    if (intWork[j] >= 0) ++cBasic;
  }
  // This default is stored in the context and, unlike the strong branching level and the objective
  // target, is not put back at the end.
  if (ctx->heu_fix_target <= 0) ctx->heu_fix_target = nI;
  return kGo;
}

// Steps run from special situations to general ones, and many of them leave early. In the returns
// of the form "endResult = 0, kEnd" the comma operator stores the result and then yields the jump.
// The numbers passed first to run name the ways W1 to W17.
Jump Sched::schedule() {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const int HL = ctx->heu_level;
  // 6. The last pump point (W1).
  const int k = std::max(ctx->fp_part_count, 0);
  if (k > 0 && ctx->heu_pump_point_uses == 0 && !incumbent() && ctx->heu_byte_flag == 0) {
    // With 40 fixed parts and 100 integer columns, 80 <= 100 holds and the point is marked as used
    // without a run. An early return below leaves the counter at 0, so a later call may try again.
    if (2 * k <= nI) {
      ++ctx->heu_pump_point_uses;
    } else {
      bestPre = run(1, cutBudget, -1, 1, -1, minFrac, 0, D(), 1, 1, 0, 1, nullptr);
      if (*status) return endResult = 0, kEnd;
      bestPre = std::max(bestPre, 0);
      if (*stopFlag || incompleteOut || gapStop()) return kToW17;
      ++ctx->heu_pump_point_uses;
    }
  }
  // 7. Little left to gain on the objective grid: the cheap-side fixing.
  if (ctx->obj_step > 0 && std::fabs(ctx->incumbent_val - ctx->best_bound) < 2.5 * ctx->obj_step &&
      !ctx->is_submip && lpMode == 1) {
    // Within 2.5 steps of the objective grid few better values remain. Success is reported as 2 at
    // once and no other way runs.
    const int r = heu_cheap_fixing(ctx, dwork.data(), intWork + n, 3 * n + m, intWorkSize - n, cutsAdded, cutBudget,
                                   lpMode, 1, status, stopFlag, 0);
    if (r > 0) return endResult = 2, kEnd;
    if (*status) return endResult = 0, kEnd;
  }
  // 8. Marked binaries.
  const bool implFlag = ctx->conflict_graph != nullptr;
  if ((cImpl == nI || (nI - cImpl < 10 && cImpl > 10)) && implFlag) {
    if (!heurSub()) {
      std::vector<int> marks(static_cast<size_t>(n), 0);
      int pool0 = 0, pool1 = 0;
      pool_get_count(ctx->work_model, &pool0, nullptr);
      int r = 0;
      if (!*status && !*stopFlag) {
        for (int q = 0; q < nI; ++q)
          if (ip.intLower[q] == 0 && ip.intUpper[q] == 1) marks[static_cast<size_t>(ip.intCols[q])] = 1;
        // The first argument is true in round 0 or while there is no incumbent; the second branch
        // below requires an incumbent and passes false.
        r = marked(roundIndex == 0 || !incumbent(), marks);
        bestPre = std::max(bestPre, std::min(r, 2));
      }
      for (int &v : marks) v = 0;
      pool_get_count(ctx->work_model, &pool1, nullptr);
      // Cuts that appeared in the pool during the run are credited to the statistics, and a pool
      // that shrank adds nothing.
      if (cutStats && pool1 > pool0) cutStats->count[1] += static_cast<unsigned>(pool1 - pool0);
      if (*status) return endResult = r, kEnd;
    }
  } else if (!heurSub() && incumbent() && nI < 2 * cImpl && !*status && !*stopFlag) {
    std::vector<int> marks(static_cast<size_t>(n), 0);
    int count = 0;
    for (int q = 0; q < nI; ++q) {
      const int j = ip.intCols[q];
      if (ip.intLower[q] == 0 && ip.intUpper[q] == 1 && heu_implication_count(ctx, j) != 0) {
        marks[static_cast<size_t>(j)] = 1;
        ++count;
      }
    }
    int r = 0;
    // The branch was entered on the count of all columns with implications, but this asks for
    // unfixed binaries. With nI = 100, 60 such columns and 45 binaries among them, 90 > 100 fails
    // and nothing runs.
    if (2 * count > nI) {
      int pool0 = 0, pool1 = 0;
      pool_get_count(ctx->work_model, &pool0, nullptr);
      r = marked(false, marks);
      bestPre = std::max(bestPre, std::min(r, 2));
      pool_get_count(ctx->work_model, &pool1, nullptr);
      if (cutStats && pool1 > pool0) cutStats->count[1] += static_cast<unsigned>(pool1 - pool0);
    }
    for (int &v : marks) v = 0;
    if (*status) return endResult = r, kEnd;
  }
  // 9. Components (W2), then the columns of the solved components are held at the
  // incumbent.
  int solvedOpen = 0;
  // At least two components not of type 4 are required, along with an incumbent, a gap over 0.001
  // and round 0. Whatever the run finds, the general steps are then skipped.
  for (int t = 0; t < ctx->tree_count && ctx->tree_type; ++t)
    if (ctx->tree_type[t] != 4) ++solvedOpen;
  if (!(ctx->tree_count < 2 || lpMode == 0 || !incumbent() || ctx->cur_tree >= 0 || heurSub() || gap0 <= 0.001 ||
        roundIndex > 0 || solvedOpen < 2)) {
    const int r = run(2, cutBudget, F / 2, 0, 2, minFrac, 10, 0, 0, 0, 2, 0, nullptr);
    if (*status) return endResult = 0, kEnd;
    result = std::max(r, 0);
    (void)heu_fix_solved_components(ctx);
    return kToW17;
  }
  // 10. Incumbent agreement (W3).
  if (incumbent() && !heurSub() && ctx->node_lp.x && ctx->work_model->pMipSolution &&
      ctx->work_model->pMipSolution->padX) {
    const double *x = ctx->node_lp.x, *xi = ctx->work_model->pMipSolution->padX;
    int differ = 0;
    for (int q = 0; q < nI; ++q) {
      const int j = ip.intCols[q];
      // Fixed columns are left out because they agree by force and would say nothing about the
      // relaxation.
      if (ip.intLower[q] != ip.intUpper[q] && std::fabs(xi[j] - x[j]) > 1e-5) ++differ;
    }
    // Fewer than a tenth of the integer columns may differ: with 200 of them, 19 differences pass
    // and 20 do not.
    if (nI > 10 * differ) {
      const int r = run(3, cutBudget, -1, 1, -1, minFrac, 0, D(), 1, 2, 0, 0, nullptr);
      if (*status) return endResult = 0, kEnd;
      if (usualJump(r)) return kToW17;
      if (r > 0) bestPre = std::max(bestPre, r);
    }
  }
  // 11. Fixing level and counts.
  if (HL >= 6 && nI < 5000) mode = 3;
  else if (HL < 6 && nI < 100) mode = allInteger() ? 3 : (HL <= 3 && mainSearch()) ? 1 : 2;
  else if (HL > 3) mode = 2;
  else if (heurSub()) mode = nI > 10000 ? 1 : 2;
  else mode = (nI == 100 && allInteger()) ? 2 : 1;
  if (nI > 5 * m) mode = std::min(mode, 2);
  // Lowered in the shared context for the runs below; heu_tree_scheduler restores the caller's
  // level.
  ctx->strong_branch_level = std::min(ctx->strong_branch_level, 10);
  if (nI > 10 * m || (nI < 100 && m < 5 * nI && allInteger())) retryOk = false;
  for (int i = 0; i < m; ++i) {
    const int c = lp.rowClass[static_cast<size_t>(i)];
    if (c == 4 || c == 22) ++nRows422;
  }
  for (int q = 0; q < nI; ++q) {
    const int j = ip.intCols[q];
    const int cls = lp.colClass[static_cast<size_t>(j)];
    // Widened before the subtraction so that bounds far apart cannot overflow the difference.
    const long long range = static_cast<long long>(ip.intUpper[q]) - ip.intLower[q];
    if (cls == 3 || cls == 4 || cls == 17 || cls == 18 || cls == 21 || cls == 22 || range == 0) ++nSettled;
    if (range == 1) ++nUnit;
    if (range > 1) {
      ++nGen;
      if (cls == 3 || cls == 4 || cls == 21 || cls == 22 || (lp.colFlags[static_cast<size_t>(j)] & 0x8000u))
        ++nGenSpecial;
    }
  }
  // 12. Structure ways.
  if (lpMode && structEnable) {
    // Needs more than a quarter of the integer columns to have range 1 and every wider one to be
    // special. finish tests the same counts again later.
    if (nI < 4 * nUnit && nGen >= 1 && nGen == nGenSpecial && incumbent()) {
      const int r = heu_general_int_submip(ctx, dwork.data(), static_cast<int>(dwork.size()), intWork + n,
                                           intWorkSize - n, timeFactor, status);
      if (r > 0) bestPre = std::max(bestPre, 1);
      if (*status) return endResult = std::min(bestPre, 1), kEnd;
    }
    if (mainSearch() && roundIndex > 0 && ctx->cut_groups.grpClass4Rows >= m / 4 && nonlinear()) {
      const int r = run(4, 0, -1, 1, -1, minFrac, 0, 1, 1, 0, 0, 0, nullptr);
      if (*status) return endResult = 0, kEnd;
      if (usualJump(r)) return kToW17;
      noSuccess = r < 1;
      result = r > 0 ? 1 : 0;
    }
    // Up to 10000 integer columns nine tenths must be settled, above that more than a quarter: 900
    // of 1000, but 5001 of 20000.
    if (4 * nSettled > nI && (nI > 10000 || 10 * nSettled >= 9 * nI)) {
      lastEmpty = false;
      const int r = run(5, 0, -1, 1, -1, minFrac, 0, D(), 1, 0, 0, 0, nullptr);
      retryOk = !noPointOut;
      if (*status) return endResult = 0, kEnd;
      if (usualJump(r)) return kToW17;
      if (r > 0) {
        result = 1;
        noSuccess = false;
      } else if (r < 0) {
        lastEmpty = true;
      }
    } else if (10 * nI < n && 10 * cBasic > 9 * nI) {
      // Here integer columns are under a tenth of all columns and nearly all basic, so the
      // fraction is raised to at least 0.1, or 0.075 with more than 100 of them.
      const double ft = std::max(minFrac, nI <= 100 ? 0.1 : 0.075);
      const int r = run(6, 0, -1, 1, mode, ft, 0, 1, 1, 0, 0, 0, nullptr);
      lastEmpty = r < 0;
      retryOk = !noPointOut;
      if (*status) return endResult = 0, kEnd;
      if (usualJump(r)) return kToW17;
      if (r > 0) {
        noSuccess = false;
        result = 1;
      }
    }
  }
  // 13. Reduced-cost ways.
  result = std::max(result, bestPre);
  double g = gap0;
  // Called again before each group of runs, since a run may have moved the bound or the incumbent.
  // The gap test fails once the gap has fallen below its start and is at most 0.001; the incumbent
  // test fails once the incumbent has changed and the gap is at most 0.01. A fall from 0.05 to
  // 0.005 with a new incumbent thus passes the first and fails the second.
  auto gates = [&](bool *gapOk, bool *incOk) {
    g = gap(g);
    *gapOk = g >= gap0 || g > 0.001;
    *incOk = ctx->incumbent_obj == inc0 || g > 0.01;
  };
  bool gapOk = false, incOk = false;
  // 13.1 Shape test.
  if (heu_favoured_shape(n, m, nB) && !heurSub() && HL <= 3) {
    shapeOk = true;
    if (m < 2 * nRows422) mode = std::max(mode, 2);
  } else if (nonlinear()) {
    mode = std::max(mode, 2);
  }
  // 13.2 W7 and W8.
  gates(&gapOk, &incOk);
  if (n - nI >= 1 && (nI < 100 || (n - nI > 1000 && n < 10 * (n - nI))) && mode != 1 && noSuccess &&
      (shapeOk ? 1 : 0) + HL <= 3 && gapOk && incOk) {
    w7Ran = true;
    int lr = run(7, cutBudget, -1, R(), -1, minFrac, 0, D(), 0, 0, 0, 0, nullptr);
    lastEmpty = lr < 0;
    noteFinal();
    if (*status) return endResult = 0, kEnd;
    if (noPointOut) retryOk = false;
    gates(&gapOk, &incOk);
    // A second run follows when the first returned exactly 0 and reported a dive stop. A negative
    // result, noted in lastEmpty, does not lead to it.
    if (lr == 0 && diveStopOut && !*stopFlag && !incompleteOut && !gapStop() && gapOk && incOk) {
      lr = run(8, cutBudget, -1, R(), -1, minFrac, 0, 1, 0, 0, 0, 0, nullptr);
      if (lr < 0) lastEmpty = true;
      if (*status) return endResult = 0, kEnd;
      noteFinal();
    }
    if (lr == 2 || *stopFlag || incompleteOut || gapStop()) {
      result = lr;
      return kLate;
    }
    result = std::max(lr, result);
    // A decides whether step 13.4 runs after W7. When W7 was not tried, A is simply true.
    if (result < 0 && F > 0) {
      A = lr == 0;
      if (A) mode += 1;
    } else if (F == 0) {
      A = nI == n;
      mode = 1;
    } else {
      A = false;
    }
  } else {
    A = true;
  }
  // 13.3
  if (nI < 10 * F && nI < 100) cand = F / 2;
  // 13.4 W9.
  gates(&gapOk, &incOk);
  int w9 = -1;
  // Starts while less than two thirds of the budget T has been used.
  if (A && 2 * T > 3 * elapsed() && gapOk && incOk) {
    w9 = run(9, cutBudget, cand, R(), mode, minFrac, 0, D(true), 0, 0, 0, 0, nullptr);
    lastEmpty = w9 < 0;
    noteFinal();
    // Here and after W10 an error still hands back the result gathered so far, where most other
    // steps hand back 0.
    if (*status) return endResult = result, kEnd;
    result = std::max(result, w9);
    if (usualJump(w9)) return kLate;
    // 13.5 W10.
    bool noted = false;
    // A dive without any point reopens the retry, and in the main search that alone is enough for
    // W10, even if W9 did not return 0.
    if (!retryOk && !incumbent() && noPointOut) {
      retryOk = true;
      noted = true;
    }
    gates(&gapOk, &incOk);
    if ((w9 == 0 && diveStopOut && gapOk && incOk) || (noted && mainSearch())) {
      const int r10 = run(10, cutBudget, cand, R(), mode, minFrac, 0, 1, 0, 0, 0, 0, nullptr);
      if (r10 < 0) lastEmpty = true;
      noteFinal();
      if (*status) return endResult = result, kEnd;
      result = std::max(result, r10);
      if (usualJump(r10)) return kLate;
    }
    // 13.6 W11 / W12.
    if (!((F > 0 && (heurSub() || incumbent())) || w7Ran || last >= 0 || result != 0)) {
      gates(&gapOk, &incOk);
      if (gapOk && incOk) {
        int r1;
        if (F < 1) {
          r1 = run(11, cutBudget, -1, divePref, -1, minFrac, 0, 0, 0, 0, 0, 0, nullptr);
          // finalDone records that a run with 0 as its fourth argument has been made. W12 passes
          // the opposite of divePref, so there it is set when divePref is nonzero. The driver then
          // skips W17 after kLate.
          if (!divePref) finalDone = true;
        } else {
          // The run gets its own target of F / 5 by pointer, so the shared F keeps its value for
          // the later steps.
          int privateTarget = F / 5;
          r1 = run(12, cutBudget, -1, 1 - divePref, -1, minFrac, 0, 0, 0, 0, 0, 0, &privateTarget);
          if (divePref) finalDone = true;
        }
        lastEmpty = r1 < 0;
        if (*status) return endResult = 0, kEnd;
        result = std::max(result, r1);
        if (r1 == 2) return kLate;
      }
    }
  }
  // 13.7 W13.
  if (runCount == 1 && setRuleOut && !incumbent()) {
    finalDone = true;
    const int r13 = run(13, cutBudget, -1, 0, -1, minFrac, 0, 0, 0, 0, 0, 0, nullptr);
    lastEmpty = r13 < 0;
    if (*status) return endResult = 0, kEnd;
    result = std::max(result, r13);
    if (r13 == 2) return kTail;
  }
  // 13.8 to 13.10: whether the loosened-target ways run.
  bool loosen;
  gates(&gapOk, &incOk);
  const bool to9 = ((result < 0 || progressOut || (noPointOut && !incumbent())) && (divePref || ctx->submip_tag)) ||
                   (F == 0 && result < 0) || (F == nI && nonlinear());
  // The stricter route also asks that last is 0 and that less than 1.5 T has elapsed. Failing
  // that, loosening is still chosen when lpMode is not 1 and neither an incumbent nor a cutoff
  // exists.
  if (to9 && last == 0 && !*stopFlag && 3 * T > 2 * elapsed() && !incompleteOut && gapOk && incOk) loosen = true;
  else loosen = !(lpMode == 1 || incumbent() || ctx->use_cutoff);
  if (loosen) {
    // 13.11 Objective target loosened, W14.
    int m2 = mode + 1;
    // With nI = 120 and F = 20 the ratio 6 replaces a smaller mode, and 10 is the ceiling.
    if (F > 0) m2 = std::min(std::max(nI / F, m2), 10);
    const double u = s * ctx->heu_obj_target;
    // In the minimising sense the target moves up either way: -500 becomes -50 and 500 becomes
    // 5000, while 0 stays 0. The old target is restored by heu_tree_scheduler.
    ctx->heu_obj_target = u < 0 ? s * (u / 10) : s * (u * 10);
    const int saved = -result;
    mode = progressOut ? 2 * m2 : m2;
    if (F > 0) {
      result = run(14, cutBudget, cand, 0, mode, minFrac, 0, 1, 0, 0, 0, 0, nullptr);
      finalDone = true;
      lastEmpty = result < 0;
      if (*status) return endResult = 0, kEnd;
      if (usualJump(result)) return kTail;
    }
    // 13.12 W15.
    if (!((!lastEmpty || cBasic < 11 || HL <= 3) && F > 0 && !progressOut)) {
      gates(&gapOk, &incOk);
      if (!*stopFlag && gapOk && incOk) {
        mode += 2;
        // This overwrites the shared F, so W16 below also works with the new value. With 80 basic
        // integer columns F becomes 40, or 10 when progress was reported.
        F = progressOut ? cBasic / 8 : cBasic / 2;
        result = run(15, cutBudget, F / 2, 0, mode, minFrac, 10, 0, 0, 0, 0, 0, nullptr);
        finalDone = true;
        if (*status) return endResult = 0, kEnd;
        if (result == 2) return kTail;
      }
    }
    result = std::max(result, saved);
  }
  // 14. W16.
  if (!(ctx->tree_count <= 1 && (lpMode == 1 || incumbent() || ctx->use_cutoff))) {
    if (mainSearch() && (lpMode == 0 || g > 0.01)) {
      // Reached with several components, or with lpMode not 1 and neither incumbent nor cutoff.
      // Both outcomes go to kTail, so W17 does not follow.
      result = std::max(result, run(16, cutBudget, F / 2, 0, mode, minFrac, 10, 0, 0, 0, 1, 0, nullptr));
      if (*status) return endResult = 0, kEnd;
    }
    return kTail;
  }
  return kLate;
}

void Sched::finish() {
  // On an error endResult is left as the failing step set it.
  if (*status) return;
  // A last chance for the submodel of step 12, this time without asking for lpMode or structEnable
  // but with no stop pending.
  if (nI < 4 * nUnit && nGen >= 1 && nGen == nGenSpecial && incumbent() && !*stopFlag) {
    const int r = heu_general_int_submip(ctx, dwork.data(), static_cast<int>(dwork.size()), intWork + n,
                                         intWorkSize - n, timeFactor, status);
    if (r > 0) bestPre = std::max(bestPre, 1);
    if (*status) {
      endResult = 0;
      return;
    }
  }
  result = std::max(result, bestPre);
  if (last != 0) result = std::max(result, last);
  endResult = result;
}

}  // namespace heu_sched

using namespace heu_sched;

bool heu_favoured_shape(long long n, long long m, long long nBin) {
  // The added 1 avoids a division by zero for a model without rows, and the quotient is truncated:
  // 1000 columns and 100 rows give 9, which then needs more than 500 binaries.
  const long long r = n / (m + 1);
  return (r > 10 && (m <= 1000 || r > 100)) || (m > 10 * n && n <= 2000) || (r >= 8 && r <= 10 && m < 500 && 2 * nBin > n);
}

int heu_tree_scheduler(BnbContext *ctx, int *intWork, int intWorkSize, int *cutsAdded, int cutBudget, int lpMode,
                       int timeFactor, int divePref, int structEnable, double minFrac, CutStats *cutStats,
                       int *status, int *stopFlag, int roundIndex) {
  int localStop = 0, localCuts = 0, localStatus = 0;
  // Null output pointers are pointed at locals, so the code below can write through them without
  // tests.
  if (!stopFlag) stopFlag = &localStop;
  if (!cutsAdded) cutsAdded = &localCuts;
  if (!status) status = &localStatus;
  if (!ctx || !ctx->work_model || !intWork) return 0;
  // A stop is already asked for (by the host's callback or the time limit): no
  // heuristic runs, and the kept stop ends the search at its next stop test.
  if (ctx->stop_request) return 0;
  // Both values are saved because schedule changes them for its own runs. The returns before the
  // end skip the restoring lines, which holds as long as setup leaves these two fields alone.
  const int sbLevel = ctx->strong_branch_level;
  const double objTarget = ctx->heu_obj_target;
  int out = 0;
  try {
    // The caller's block holds the cut rounds' own data (its variable-bound literals
    // come first), so the basis snapshot and the heuristics' work go to an area of the
    // same length owned by this call.
    std::vector<int> own(static_cast<size_t>(std::max(intWorkSize, 0)) + 1, 0);
    Sched S{ctx, own.data(), intWorkSize, cutsAdded, cutBudget, lpMode, timeFactor, divePref, structEnable, minFrac,
            cutStats, status, stopFlag, roundIndex};
    if (S.setup() == kEnd) return 0;
    Jump j = S.schedule();
    if (j == kLate) j = S.finalDone ? kTail : kToW17;
    if (j == kToW17) {
      // 15. W17.
      if (S.runCount <= 1 && lpMode == 1 && S.mainSearch()) {
        S.result =
            std::max(S.result, S.run(17, cutBudget, 2 * S.nI / 3, 0, S.mode, minFrac, 10, 0, 0, 0, 1, 0, nullptr));
        if (*status) {
          S.endResult = 0;
          j = kEnd;
        } else {
          j = kTail;
        }
      } else {
        j = kTail;
      }
    }
    // kEnd bypasses finish, so endResult then stays what the step that ended the schedule stored.
    if (j == kTail || j == kGo) S.finish();
    out = S.endResult;
    // The time is added for schedules that ended early too, but not when setup fails or memory
    // runs out.
    if (S.mainSearch() && ctx->work_model->pMipSolution) {
      MipSolution *ms = ctx->work_model->pMipSolution;
      ms->tsHeuTime = tim_add(ms->tsHeuTime, tim_diff(tim_now(), S.t0));
    }
  } catch (const std::bad_alloc &) {
    *status = KXERR_NOT_ENOUGH_MEMORY;
    out = 0;
  }
  // Placed after the handler so that running out of memory also puts the caller's settings back.
  ctx->strong_branch_level = sbLevel;
  ctx->heu_obj_target = objTarget;
  return out;
}
