// Strong branching: the branching column of a node chosen by tentatively solving the
// two children of candidate columns.  On the way a child that is infeasible or cut off
// fixes its column to the other side, a child bound past the cutoff cuts the column's
// range by linear extrapolation, bounds implied by both children hold at the node, an
// integral child point becomes an incumbent, and every solved child feeds the
// pseudo-costs.  Candidates whose pseudo-costs are reliable are skipped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "mip/tree/strong_branch_state.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

using namespace sb_detail;

namespace {

// Reads the basis before the first probe so that reload_basis can put it back after each solved
// child. basisRows is set only when KXgetBasis succeeds; after a failed allocation or read it
// keeps its earlier value, and a negative one turns reload_basis into a no-op.
void save_basis(Sb &S) {
  KXmodel w = S.ctx->work_model;
  const int nc = w->nVars, R = mdl_lp_row_count(w);
  try {
    S.basisCol.assign(static_cast<size_t>(nc) + 1, 0);
    S.basisRow.assign(static_cast<size_t>(R) + 1, 0);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (KXgetBasis(w, S.basisCol.data(), S.basisRow.data()) == 0) S.basisRows = R;
}

// The node's basis back on the working model after a child solve.
void reload_basis(Sb &S) {
  BnbContext *ctx = S.ctx;
  if (ctx->no_basis_store || S.basisRows < 0) return;
  KXmodel w = ctx->work_model;
  // A saved row basis fits only a model with the same number of rows, so nothing is loaded once
  // the count differs.
  if (mdl_lp_row_count(w) != S.basisRows) return;
  std::vector<double> work(static_cast<size_t>(2 * ctx->lpdata.nCols) + 2);
  (void)node_flush_bounds(ctx, work.data());
  // The repair below works on a copy: each reload starts from the saved statuses and adjusts them
  // to the bounds of that moment.
  std::vector<int> col(S.basisCol);
  for (int j = 0; j < w->nVars; ++j) {
    const bool loInf = w->padL[j] <= -1e30, upInf = w->padU[j] >= 1e30;
    // A nonbasic column cannot rest on an infinite bound. It moves to its other bound, or becomes
    // nonbasic free when both are infinite.
    if (col[j] == KX_BASTYPE_ATUP && upInf) col[j] = loInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATLO;
    else if (col[j] == KX_BASTYPE_ATLO && loInf) col[j] = upInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATUP;
  }
  (void)KXloadBasis(w, col.data(), S.basisRow.data());
}

}  // namespace

// Works in four stages: a pre-choice that may already settle the answer, an ordering, a loop that
// probes both children of a candidate and keeps three leaders, and a final pick. The three
// candidate arrays are compacted in place, so a position returned by the final pick refers to the
// shortened list and *count to its new length. A return of -1 with *outcome 0 leaves the choice to
// the caller.
int branch_strong(BnbContext *ctx, int *count, int *column, double *fraction, int *floor,
                  int maxSb, int *node, int *err, int *allowFlag, int *outcome,
                  SbChildResult *result, SbLog *log, int fracCandidates, int mode, int *dropped,
                  int firstRound, unsigned *penaltyErr) {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  const int nint = ip.nIntCols, ncols = lp.nCols;
  int n = *count;
  *outcome = 0;
  *dropped = 0;
  result[0].valid = result[1].valid = 0;
  if (n <= 0) return -1;
  Sb S;
  S.ctx = ctx;
  S.n0 = n;
  S.column = column;
  S.floor = floor;
  S.fraction = fraction;
  S.node = *node;
  S.origin = *node;
  // s turns model-sense objectives into the sense where smaller is better. S.z and probe bounds
  // are in model sense and need the factor; S.zbest, S.bstar and the values in half[] do not.
  S.s = lp.objSign;
  S.z = ctx->node_lp.objective;
  S.zbest = ctx->incumbent_val;
  S.bstar = ctx->best_bound;
  const BnbNode *nd = node_ptr(&ctx->node_pool, S.node);
  S.depth = nd ? nd->depth : 0;
  S.r = nd ? bnb_other_trees_objective(ctx, ctx->cur_tree) + nd->bound : S.bstar;
  S.nb = nd ? nd->bound : S.bstar;
  S.tau = (std::fabs(S.bstar) + 1.0) * 1e-6;
  S.Delta = S.s * S.z - S.zbest;
  S.a1 = static_cast<float>(std::min(std::fabs(S.z) + 1.0, std::fabs(S.Delta)));
  S.a2 = static_cast<float>(std::min(0.01 * (std::fabs(S.z) + 1.0), 0.99 * std::fabs(S.Delta)));
  // The tolerance shrinks with the gap to the incumbent. With bstar 99 it starts at 1e-4; a gap of
  // 0.001 lowers it to 1e-5, so that it stays at most a hundredth of the gap.
  if (S.zbest < 1e30 && std::fabs(S.Delta) / 100.0 <= S.tau) S.tau = std::fabs(S.Delta) / 100.0;
  S.p0 = static_cast<float>(0.01 * std::fabs(S.bstar));
  S.hasInc = ctx->bnb_status == 3;
  S.hasRef = S.hasInc || ctx->use_cutoff;
  const bool atRoot = S.node < 0;
  const int SBL = ctx->strong_branch_level, DN = ctx->strong_branch_donum;
  // Clears bit 128 alone; the two low bits, which the skip test reads as "observed in each
  // direction", survive.
  if (ip.intColMarks)
    for (int k = 0; k < nint; ++k) ip.intColMarks[k] &= static_cast<std::uint8_t>(~128u);
  // Children with this many fractional columns or more count as equally bad when leaders are
  // compared; 30 candidates give a limit of 33, 5 give 20.
  const int limitNf = std::max(20, fracCandidates + 3);
  // 2.-3. Pseudo-cost pre-choice and the dual-penalty pre-pass.
  int P = 0, u = 0;
  double movedAtEntry = 0.0;
  {
    int ret = -1;
    // The pre-pass can shorten the list through n and set P, the number of leading positions the
    // ordering below leaves in place. A true result means the answer is already in ret.
    if (sb_prechoice(S, &n, count, mode, firstRound, penaltyErr, allowFlag, outcome, &P, &u, &movedAtEntry, &ret))
      return ret;
  }
  // 4. Ordering.
  std::vector<int> order(static_cast<size_t>(n));
  std::vector<double> xChild(static_cast<size_t>(ncols) + 1);
  std::vector<int> candPos(static_cast<size_t>(nint) + 1, 0), implCols(static_cast<size_t>(nint) + 1),
      implBounds(2 * static_cast<size_t>(nint) + 2);
  branch_order_candidates(n, fraction, column, floor, ctx, order.data(), S.z, P);
  int K = std::min(n, maxSb);
  branch_sb_arrange_order(ctx, n, column, order.data());
  // Indexed by integer column and holding position + 1, so that 0 can mean "not a candidate". The
  // probe reads it to recognise other candidates, hence drop must clear the entry.
  for (int p = 0; p < n; ++p) candPos[ip.colToInt[column[p]]] = p + 1;
  std::vector<int> candFloor(floor, floor + n);
  std::vector<double> candFrac(fraction, fraction + n);
  save_basis(S);
  const TimeStamp t0 = tim_now();
  const double iter0 = ctx->sim_iters;
  const double T = tim_to_seconds(ctx->root_lp_time);
  // L is the number of evaluations aimed at, K the number of positions to visit. Both grow during
  // the loop: L when candidates drop out without costing a probe, K when children are pruned or
  // probes prove cheap.
  int L = DN < 5 ? 2 * DN : DN;
  // Saved relaxation measures of the node: the probes overwrite them.
  const double savedPrimalInf = ctx->lpPrimalInfeas, savedDualInf = ctx->lpDualInfeas;
  const double savedPrimalObj = ctx->lpPrimalObj, savedDualObj = ctx->lpDualObj;
  const int savedValid = ctx->lp_solution_valid;
  const int incAtEntry = ctx->newIncumbentCount;
  // F leads by few fractional columns left, B by the larger of the weaker child bounds, Sl by
  // score. Their pos is a position in the uncompacted list until the final phase maps it.
  Leader F, B, Sl;
  int E = 0, lastEval = 0, pos = 0, cur = -1, totalPruned = 0, prunedSince = 0, eAtLeader = 0;
  int lastCode = 0;
  bool reload = false, decided = false, stop = false;
  double M = movedAtEntry;
  // A dropped candidate leaves the list at the final compaction; `dropped` counts only
  // those whose bounds met before their turn.
  auto drop = [&](int c, bool counted = false) {
    // A dead entry is stored as -1 - j, so column 0 also becomes negative, and a second drop of
    // the same position does nothing. Entries are not shifted here because order, the leaders and
    // the running loop all hold positions.
    if (column[c] < 0) return;
    const int j = column[c];
    candPos[ip.colToInt[j]] = 0;
    column[c] = -1 - j;
    n -= 1;
    if (counted) *dropped += 1;
  };
  // Called after node bounds moved: a candidate whose two sides no longer both lie in its range
  // cannot be branched on. Each one removed allows one evaluation more.
  auto drop_unstraddled = [&](int except) {
    for (int c = 0; c < S.n0; ++c)
      if (c != except && column[c] >= 0 && !straddles(ctx, column[c], floor[c], fraction[c])) {
        drop(c);
        L += 1;
      }
  };
  for (pos = 0; pos < S.n0 && !stop && (pos == 0 || E < L || pos < K); ++pos) {
    // The reload is delayed until another position is visited, which saves it when the loop ends
    // first; the final phase catches up on a pending one.
    if (reload) {
      reload_basis(S);
      reload = false;
    }
    const int c = order[pos];
    if (column[c] < 0) continue;
    const int j = column[c], k = ip.colToInt[j];
    const int kp = candPos[k];
    if (ip.intLower[k] == ip.intUpper[k] || kp < 0) {
      drop(c, true);
      L += 1;
      if (*err) break;
      continue;
    }
    const double f = static_cast<float>(std::fabs(fraction[c])), g = 1.0 - f;
    // c. Skip test.
    const int cu = ip.branchIntA ? ip.branchIntA[k] : 0, cd = ip.branchIntB ? ip.branchIntB[k] : 0;
    const int cmin = std::min(cu, cd), cmax = std::max(cu, cd), theta = ctx->seven;
    const bool both = ip.intColMarks && (ip.intColMarks[k] & 1) && (ip.intColMarks[k] & 2);
    const double estMin = std::min(pc_down(ctx, k) * f, pc_up(ctx, k) * g);
    // A candidate becomes optional once enough were evaluated, or once more than DN + 1 positions
    // passed since the last evaluation.
    bool optional = (E >= L && E >= std::max(4, K)) || (DN + 1 < pos - lastEval && DN + 1 < pos);
    if (!optional) {
      // Few observations force a probe while the node is shallow, or deeper down when the
      // candidate looks influential. With theta 8, counts 3 and 12 pass the first test (3 <= 8, 12
      // <= 16). A column not observed in both directions is always forced here.
      const bool must =
          (cmin <= theta && cmax <= 2 * theta &&
           (S.depth <= 20 || (S.depth < 100 && (std::min(f, g) > 0.3 || estMin > 0.1 * S.p0)))) ||
          (2 * cmax <= theta && 2 * S.depth <= std::min(50, nint)) || !both;
      optional = !must;
    }
    if (optional) {
      // Reliable candidates are merely skipped. An unreliable one gets here only through the
      // evaluation or distance test above, and unless mode or its estimate speaks for it, the
      // whole loop ends.
      if (both) {
        if (!(mode == 1 && pos <= DN)) continue;
      } else if (!(mode == 1 || (std::min(f, g) > 0.3 && estMin > 0.1 * S.p0))) {
        break;
      }
    }
    // d. Direction.
    const int fl = floor[c];
    const int lo = ip.intLower[k], up = ip.intUpper[k];
    // dir gives the first child and the split. Floor 3 with fraction 0.4 gives x <= 3, then x >=
    // 4. Fraction 0 with lower bound 0 gives dir -1: x >= 3 first, then x <= 2.
    const int dir = fraction[c] > 0.0 || fl == lo ? 1 : -1;
    if (!branchable(lo, up, fl, fraction[c])) break;
    // e. Iteration limit and smoothing weight.
    const bool anyBit = ip.intColMarks && (ip.intColMarks[k] & 3);
    double weight;
    int U = 1, iterLimit;
    if (!anyBit) {
      weight = 1.0;
      iterLimit = cur >= 0 ? cur : (atRoot ? -1 : 2000);
    } else if (atRoot) {
      weight = 0.0;
      iterLimit = cur >= 0 ? cur : -1;
    } else if (S.depth >= std::max(5, SBL) && mode >= 2 && pos != 0) {
      weight = ctx->half;
      U = 0;
      iterLimit = cur >= 0 ? cur : 200;
    } else {
      weight = 0.0;
      iterLimit = cur >= 0 ? cur : (mode == 1 ? 2000 : 1000);
    }
    E += 1;
    lastEval = pos;
    // f. The two children.
    SbChildResult half[2];
    half[0] = half[1] = SbChildResult();
    bool resulted[2] = {false, false};
    double moved[2] = {0.0, 0.0};
    int nf[2] = {fracCandidates - 1, fracCandidates - 1};
    bool pruned = false;
    int implCount = 0;
    SbLogEntry *le = log && log->count < 100 ? &log->entries[log->count] : nullptr;
    for (int kk = 0; kk < 2 && !stop; ++kk) {
      const bool down = (kk == 0 && dir == 1) || (kk == 1 && dir == -1);
      const int value = fl + dir * kk;
      const double dist = down ? f : g;
      double bound = S.z;
      bool noInfo = false, solved = false, childPruned = false;
      int code = 0;
      SbProbeOut po{};
      const short cls = j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
      const double cj = w->padC[j];
      // Off the root, a child whose own cost term is negligible is not solved and takes the node's
      // objective. With z 999 and a tolerance of 1e-4 the threshold is 0.1, so cost 0.2 over
      // distance 0.3 (0.06) qualifies.
      const bool shortcut = !atRoot && ((cls == 3 && down) || (cls == 4 && !down)) &&
                            ((dist < 1e-5 && std::fabs(cj * dist) < 1e-5 * (std::fabs(S.z) + 1.0)) ||
                             ctx->rel_opt_tol * (std::fabs(S.z) + 1.0) > std::fabs(cj * dist));
      if (shortcut) {
        code = 0;
        resulted[kk] = true;
        nf[kk] = fracCandidates - 1;
        implCount = 0;  // an unprobed child keeps the node's bounds: none holds in both
      } else {
        code = node_probe_child(ctx, j, value, down ? 1 : 0, &po, err, atRoot ? 1 : 0, &implCount,
                                implCols.data(), implBounds.data(), candPos.data(), candFloor.data(),
                                candFrac.data(), kk == 0, iterLimit, U, xChild.data());
        lastCode = code;
        solved = po.solved != 0;
        if (solved) reload = true;
        bound = po.objective;
        nf[kk] = po.frac_count;
        moved[kk] = po.moved;
        if (code == 2 && !(ctx->lpDualInfeas * 10.0 <= ctx->feas_tol)) {
          // The child stopped early without a trustworthy bound.
          noInfo = true;
          bound = S.z;
        }
        // A limit inside the probe says nothing about the child, so it is scored as if the
        // objective had not moved; noInfo keeps it out of the pseudo-costs and the pruning test.
        if (code == -4) {
          bound = S.z;
          nf[kk] = fracCandidates - 1;
          noInfo = true;
          code = 0;
        }
        if (*err || code == -3) {
          stop = true;
          break;
        }
        if (code == -2) {
          // The basis must be back before the sibling is probed, or that solve would start from
          // this child's basis.
          if (solved && !ctx->no_basis_store) {
            reload_basis(S);
            reload = false;
          }
          continue;
        }
        resulted[kk] = !noInfo && ((code == 0 && solved) || code == 2);
        // An integral child is finished once its point has been offered as an incumbent: its
        // subtree holds nothing better than its own relaxation, so it is treated as pruned.
        if (code == 1) {
          int st = 0;
          (void)bnb_new_solution(ctx, xChild.data(), po.objective, -1, 1, 0, 0, ctx->time_limit, &st, 3);
          if (st) {
            *err = st;
            stop = true;
            break;
          }
          childPruned = true;
        } else if (code == -1) {
          childPruned = true;
        } else if (!noInfo) {
          if (atRoot && code == 0) branch_sb_root_slopes(ctx, j, !down, value, S.z, bound);
          // Codes 0 and 2: the bound rounded up to an attainable objective value.
          double v = S.s * bound;
          // Rounding can prune a child that its raw bound would not: if only integer objectives
          // were attainable, 11.2 would become 12 and be cut off by an incumbent of 12.
          if (S.hasRef) v = node_round_objbound(ctx, v);
          if (v >= ctx->incumbent_val) childPruned = true;
        }
      }
      if (childPruned) {
        // A child cut off by its bound still tells its pseudo-cost.
        if (!noInfo && (code == 0 || code == 2)) branch_sb_update_pseudocost(ctx, j, !down, bound, dist, weight, S.r, S.bstar, S.zbest);
        // 7. The other side becomes a bound of the node.
        pruned = true;
        totalPruned += 1;
        prunedSince += 1;
        if (!(ctx->is_nonlinear && K >= 5 && solved && (up - lo >= 2 || K >= 10))) K += 1;
        // The bound left by the pruned side. With floor 3 and dir 1, a pruned down child gives
        // lower bound 4, a pruned up child upper bound 3; with dir -1, the first child x >= 3
        // gives upper bound 2.
        const int other = fl + dir - dir * kk;
        *allowFlag = 0;
        const double xj = ctx->node_lp.x[j];
        if (branch_sb_fix_pruned(ctx, &S.node, j, !down, other, S.n0, S.column, S.nb, solved ? 1 : 0) < 0) {
          *outcome = 2;
          stop = true;
        }
        const int nlo = ip.intLower[k], nup = ip.intUpper[k];
        // M adds up how far the node point lies outside the new ranges. At x = 3.4 a new lower
        // bound of 4 adds 0.6 and ends the loop, since 0.5 is enough to solve the node again; an
        // upper bound of 3 adds 0.4 and does not.
        M += xj <= nup ? std::max(0.0, nlo - xj) : xj - nup;
        drop(c);
        if (!stop) drop_unstraddled(-1);
        if (solved && !ctx->no_basis_store) {
          reload_basis(S);
          reload = false;
        }
        if (n == 0 || M >= 0.5) stop = true;
        break;
      }
      // 8. Extrapolation of a child bound past the cutoff.
      if (!shortcut && !noInfo && S.hasRef && *allowFlag && !po.changed && fraction[c] > 0.0 &&
          (!ctx->is_nonlinear || lp.convex) &&
          S.s * bound > S.s * S.z + 100.0 * ctx->rel_opt_tol * std::fabs(S.z) && bound != S.z) {
        // The relaxation bound is convex in the branching column, so past the child it lies on or
        // above the line through node and child. This needs both ends to come from the same
        // bounds, hence the tests on po.changed and *allowFlag, which is cleared whenever a fixing
        // or implied bound is recorded.
        const double kappa = S.hasInc ? S.zbest * S.s : ctx->cutoff_value;
        const int lo2 = ip.intLower[k], up2 = ip.intUpper[k];
        if (!down) {
          // With floor 3, fraction 0.4, z 100, child bound 110 and cutoff 130, the line reaches
          // the cutoff at 3.4 + 0.6 * 3 = 5.2, so the upper bound becomes 5.
          const double t = fl + f + g * (kappa - S.z) / (bound - S.z);
          const double uu = std::trunc(t + 0.001);
          if (t < 0.99 * up2 - ctx->int_tol && uu < up2 && uu > -2e9)
            if (node_record_bound(ctx, S.node, j, 1, static_cast<int>(uu)) < 0) stop = true;
        } else {
          const double t = fl + f - f * (kappa - S.z) / (bound - S.z);
          const double uu = std::trunc(t + 0.99);
          if (lo2 + ctx->int_tol < 0.99 * t && lo2 < uu && uu < 2e9)
            if (node_record_bound(ctx, S.node, j, 0, static_cast<int>(uu)) < 0) stop = true;
        }
        if (!straddles(ctx, j, fl, fraction[c])) {
          drop(c);
          if (n == 0) stop = true;
        }
      }
      // 10. Bookkeeping of a solved child.
      if (!noInfo) branch_sb_update_pseudocost(ctx, j, !down, bound, dist, weight, S.r, S.bstar, S.zbest);
      // Index 0 is the down child and 1 the up child, whichever was solved first.
      half[down ? 0 : 1].column = j;
      half[down ? 0 : 1].valid = resulted[kk] ? 1 : 0;
      half[down ? 0 : 1].frac_count = nf[kk];
      half[down ? 0 : 1].objective = S.s * bound;
      if (le) {
        // The slot is counted only after the second child, so a candidate pruned on the way leaves
        // it to be overwritten by the next one.
        if (kk == 0) le->down.valid = le->up.valid = 0;
        SbChildResult &h = down ? le->down : le->up;
        h.valid = 1;
        h.objective = bound;
        h.frac_count = nf[kk];
        le->column = j;
        le->floor = fl;
        le->fraction = static_cast<float>(fraction[c]);
        if (kk == 1) log->count += 1;
      }
      if (solved && !ctx->no_basis_store) {
        reload_basis(S);
        reload = false;
      }
      // 9. Bounds implied by both children.
      if (kk == 1 && implCount > 0) {
        const int q = branch_sb_apply_implied_bounds(ctx, implCount, implCols.data(), implBounds.data(), S.node);
        if (q < 0) {
          stop = true;
        } else if (q > 0) {
          *allowFlag = 0;
          // The current candidate is exempt because both its children are solved and it is about
          // to be scored.
          drop_unstraddled(c);
        }
      }
    }
    if (stop && *err) break;
    // S.zbest and S.Delta date from entry and no longer match a new incumbent, so scoring ends
    // here.
    if (ctx->newIncumbentCount > incAtEntry) stop = true;
    // 11. Candidate score after both children.
    if (!pruned && column[c] >= 0 && !stop) {
      const double vd = half[0].objective, vu = half[1].objective;
      const double m = std::min(vd, vu), M2 = std::max(vd, vu);
      const double dm = std::max(0.0, m - S.s * S.z), dM = std::max(0.0, M2 - S.s * S.z);
      const double wmin = ctx->pc_weight_2, wmax = ctx->pc_weight_1;
      double score = wmin * dm + wmax * dM;
      const int rule = ctx->pseudocost_rule;
      // The extra terms weigh gains relative to the gap. With wmin 0.8, wmax 0.2, dm 2, dM 6 and
      // gap 10, the linear part is 2.8 and the extras 1.92 + 0.08, in total 4.8.
      if ((rule == 0 || rule == 3) && std::fabs(S.Delta) < 1e30 && wmin != 0.0 && wmax != 0.0 &&
          S.Delta != 0.0)
        score += wmin * (dM - dm) * dM / std::fabs(S.Delta) + wmax * dm * dm / std::fabs(S.Delta);
      const int nfMin = std::min(nf[0], nf[1]), nfMax = std::max(nf[0], nf[1]);
      // Integer division makes the worse child a light addition: counts 12 and 250 give 14.
      const int key = nfMax / 100 + nfMin;
      const double mv = moved[0] + moved[1];
      const bool bothRes = resulted[0] && resulted[1];
      auto fill = [&](Leader &X, double sc) {
        X.pos = c;
        X.m = m;
        X.score = sc;
        X.moved = mv;
        X.nfMin = nfMin;
        X.key = key;
        X.both = bothRes;
        X.res[0] = half[0];
        X.res[1] = half[1];
        X.res[0].valid = X.res[1].valid = bothRes ? 1 : 0;
      };
      // Below limitNf the smaller key wins and movement breaks ties; when the leader itself is at
      // the limit, a larger movement is enough to replace it.
      if (F.pos < 0 || (nfMin < limitNf && (key < F.key || (key == F.key && mv > F.moved))) ||
          ((nfMin >= limitNf || key > F.key) && F.nfMin >= limitNf && mv > F.moved))
        fill(F, score);
      if (B.pos < 0 || m > B.m) fill(B, score);
      if (Sl.pos < 0 || score > Sl.score) {
        fill(Sl, score);
        prunedSince = 0;
        eAtLeader = E;
        double mn, mx;
        est_pair(ctx, j, fraction[c], &mn, &mx);
        if ((ctx->branch_rule == 2 || S.a2 < mn || (S.hasRef && S.a1 <= mx)) && m > S.bstar + S.tau &&
            (!atRoot || K < 2 * E) && B.pos >= 0 && (B.m - S.r) > 0.01 * std::fabs(S.r + 1.0)) {
          decided = true;
          const double I = ctx->sim_iters - iter0;
          if (E > std::max(4, L) && (I <= 1000.0 || E < 2)) stop = true;
        }
      }
    }
    // 12. End of a candidate.
    if (*outcome > 0) break;
    if (stop) break;
    if (E > K && Sl.pos >= 0 && Sl.m > S.bstar + S.tau && decided) break;
    // Ends the search after a run of evaluations without a better score, not counting pruned
    // candidates. For DN 10 the run is min(5, 11) = 5.
    if (Sl.pos >= 0 && E - prunedSince - eAtLeader >= std::min(DN / 10 + 4, std::max(2, DN + 1))) break;
    if (totalPruned >= 8) break;
    // 13. Budget.
    const double I = ctx->sim_iters - iter0;
    const double t = tim_to_seconds(tim_diff(tim_now(), t0));
    const double x = 2.0 * E + 2.0;
    // The product is formed in 64 bits because 100 times the row count can exceed an int.
    const bool wide = 100LL * lp.nRows < ncols;
    bool limitRule = false, tested = false;
    if (wide && E < 10) {
      tested = true;
      if (E > 0 && pos >= L && I > 500.0 * x && (E > 1 || I > 5000.0 * x)) {
        if (ctx->is_submip && ctx->submip_mode <= 1) break;
        // In these modes the first overrun only lowers the iteration limit of later probes; a
        // second one, seen by cur >= 0, ends the loop. The lower modes keep going with 400.
        if (mode >= 2) {
          if (E > 2 * DN || cur >= 0) break;
          cur = 200;
        } else {
          cur = 400;
        }
      }
    }
    if (!tested) {
      bool rootFree = false;
      if (atRoot && (t < 2.0 || t < std::min(100.0, T))) rootFree = true;
      if (!rootFree && E > 0 && pos <= L && I > 100.0 * 2 * E && (t > T / 100.0 + 1.0 || T < 10.0)) {
        if (E <= 1) limitRule = I > 1000.0 * 2 * E && (S.depth > 3 || decided);
        else limitRule = (!atRoot && S.depth > 3) || E >= 6 || decided || (E >= 3 && I / (2.0 * E) > 1000.0);
      }
      if (limitRule) {
        if (ctx->is_submip && ctx->submip_mode <= 1) break;
        if (mode <= 1 && E < K) {
          cur = mode == 1 ? 400 : 200;
        } else {
          if (E > 2 * DN || cur >= 0) break;
          cur = mode == 1 ? 400 : 200;
        }
      }
    }
    // Cheap probes widen the search. After 4 evaluations x is 10, so fewer than 50 iterations in
    // total let K grow while it is below 20 and below 2 * maxSb.
    if (((I < 20.0 * x && K < 5) || (I < 10.0 * x && K < 10) || (I < 5.0 * x && K < 20)) &&
        K < 2 * maxSb && maxSb > 4 && !ctx->is_nonlinear)
      K += 1;
    if (t > 3.0 * T && ctx->is_nonlinear && E > 0 && (SBL <= 10 || E > 2)) break;
  }
  // 14. Final phase.
  if (reload) reload_basis(S);
  ctx->lpPrimalInfeas = savedPrimalInf;
  ctx->lpDualInfeas = savedDualInf;
  ctx->lpPrimalObj = savedPrimalObj;
  ctx->lpDualObj = savedDualObj;
  ctx->lp_solution_valid = savedValid;
  ctx->sb_iters_per_lp = static_cast<int>((ctx->sim_iters - iter0) / (2.0 * pos + 2.0));
  if (M >= 0.5 && *outcome == 0) *outcome = 1;
  if (n == 0 && *outcome == 0) *outcome = 1;
  *node = S.node;
  // Compaction: live entries keep their order; leader positions follow.
  std::vector<int> remap(static_cast<size_t>(S.n0), -1);
  // Runs before the failure exits below, so the caller gets a valid list without negative entries
  // whatever the outcome.
  int live = 0;
  for (int c = 0; c < S.n0; ++c) {
    if (column[c] < 0) continue;
    remap[c] = live;
    column[live] = column[c];
    fraction[live] = fraction[c];
    floor[live] = floor[c];
    ++live;
  }
  *count = live;
  // A leader dropped after it was recorded maps to -1 and counts as absent from here on.
  auto mapped = [&](Leader &X) {
    if (X.pos >= 0) X.pos = remap[X.pos];
  };
  mapped(F);
  mapped(B);
  mapped(Sl);
  if (*outcome != 0 || *err) {
    result[0].valid = result[1].valid = 0;
    return -1;
  }
  Leader *ch = &Sl;
  if (Sl.pos < 0) {
    result[0].valid = result[1].valid = 0;
    return -1;
  }
  if (!atRoot && lastCode != -3) {
    const double delta = 1e5 * ctx->rel_opt_tol * (std::fabs(S.bstar) + 1.0);
    // B wins only when its weaker child beats both the best bound and the score leader's by a
    // clear margin.
    if (B.pos >= 0 && B.m - delta > S.bstar && B.m - Sl.m > delta) {
      ch = &B;
    } else if (F.pos >= 0) {
      // Counts are capped at limitNf, so two candidates above it tie and the moved distance
      // decides. F also wins when it leaves over 5 fewer fractional columns at a nearly equal
      // score.
      const int mS = std::min(limitNf, Sl.nfMin), mF = std::min(limitNf, F.nfMin);
      if ((Sl.nfMin > F.nfMin + 5 && F.score + (std::fabs(Sl.score) + 1.0) * 1e-4 > Sl.score) ||
          (std::fabs(Sl.score - F.score) < 1e-5 &&
           (mS > mF || (mS == mF && mS == limitNf && F.moved > Sl.moved) ||
            (mS == mF && mS < limitNf && (F.key < Sl.key || (F.key == Sl.key && F.moved > Sl.moved))))))
        ch = &F;
    }
  }
  if (ch->pos < 0) {
    // The chosen candidate was dropped on the way.
    *outcome = 2;
    result[0].valid = result[1].valid = 0;
    return -1;
  }
  result[0] = ch->res[0];
  result[1] = ch->res[1];
  if (mode == 2 && !decided && !ch->both) {
    result[0].valid = result[1].valid = 0;
    return -1;
  }
  const int chosen = ch->pos;
  // Rows may tighten the chosen column after the recorded fixings. Any change, or infeasibility,
  // makes its probe results stale, so the node is reported as changed instead of branched on.
  const int q = node_tighten_columns(ctx, S.node, -1, 1, column + chosen);
  if (q != 0) {
    *outcome = 2;
    result[0].valid = result[1].valid = 0;
    return -1;
  }
  return chosen;
}
