// The branching variable selection of a fractional node: the candidate list from the
// node's fractional integer columns, the decision whether strong branching pays at the
// node, its passes over filtered subsets, the pseudo-cost choice when none was made,
// and the hand-over of the chosen column to the branching driver.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/search.h"
#include "mip/tree/objective_bound_cut.h"
#include "mip/tree/strong_branch.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// A candidate is one index across three parallel arrays, so a reordering must move all three
// together. The column array is ip.fracCols itself, which the filter therefore permutes in place.
void swap_cand(int *col, int *floor, double *frac, int a, int b) {
  std::swap(col[a], col[b]);
  std::swap(floor[a], floor[b]);
  std::swap(frac[a], frac[b]);
}

// Fractions can be negative: 2.7 may be held as floor 3 with fraction -0.3. Both 0.7 and -0.3 give
// a distance of 0.3.
double mindist(double f) { return std::min(std::fabs(f), 1.0 - std::fabs(f)); }

// Chooses the subset of one strong-branching pass, left as the last *keep candidates.
void branch_filter_candidates(int n, int *column, double *fraction, int *floor, const int *prio,
                              int *keep, int *fixed, BnbContext *ctx, int pass) {
  const BbLpData &lp = ctx->lpdata;
  const bool special = ctx->branch_prio == 0 || ctx->branch_prio == 1 || ctx->branch_prio == 3;
  *fixed = 0;
  int front = 0;
  // Without priorities neither scan below runs: the whole list is kept and *fixed stays 0 in every
  // pass.
  if (prio && n > 0) {
    int same = 0, best = 0, cnt = 0;
    bool have = false;
    for (int p = front; p < n; ++p) {
      const int j = column[p];
      if (prio[j] == prio[column[0]]) ++same;
      const bool frac = mindist(fraction[p]) > 1e-4;
      const bool sp = special && j < static_cast<int>(lp.colClass.size()) && lp.colClass[j] == 16;
      if (frac && (!have || prio[j] > best)) {
        have = true;
        best = prio[j];
        // cnt is only tested against zero. It grows when the best priority rises, not once per
        // member, so it is not the size of the subset.
        ++cnt;
      } else if (sp) {
        ++cnt;
      }
    }
    if (cnt != 0 && same != n - front) {
      int k = 0;
      // Members are swapped to the tail and p stays put, because the candidate swapped in is still
      // untested. Priorities 1,3,1,3,2, all fractional, become 1,2,1,3,3 with k = 2, so the last
      // two entries are the subset.
      for (int p = front; p < n - k;) {
        const int j = column[p];
        const bool sp = special && j < static_cast<int>(lp.colClass.size()) && lp.colClass[j] == 16;
        if ((prio[j] == best && mindist(fraction[p]) > 1e-4) || sp) {
          ++k;
          swap_cand(column, floor, fraction, p, n - k);
        } else {
          ++p;
        }
      }
      *keep = k;
    } else {
      *keep = n - front;
    }
    // From the second pass on, kept columns whose integer bounds have met go to the very end. A
    // single one makes the caller ask for a re-solve instead of branching on a column with no room
    // left.
    if (pass >= 1) {
      int f = 0;
      for (int p = n - *keep; p < n - f;) {
        const int k = ctx->ipdata.colToInt[column[p]];
        if (k < 0 || ctx->ipdata.intLower[k] == ctx->ipdata.intUpper[k]) {
          ++f;
          swap_cand(column, floor, fraction, p, n - f);
        } else {
          ++p;
        }
      }
      *fixed = f;
    }
    return;
  }
  // The structural filters need the set-row and binary-link data of the root, which
  // is not built yet: every candidate stays.
  *keep = n - front;
}

// Measures how far saved values lie outside the present integer bounds: 2.4 against [0, 2] adds
// 0.4. A continuous column adds its absolute value. The re-solve test compares the sum with 0.01.
double total_excess(const BnbContext *ctx, const int *cols, const double *vals, int n) {
  double S = 0.0;
  for (int p = 0; p < n; ++p) {
    const int j = cols[p];
    const int k = ctx->ipdata.colToInt[j];
    if (k < 0) {
      S += std::fabs(vals[p]);
      continue;
    }
    const double lo = ctx->ipdata.intLower[k], up = ctx->ipdata.intUpper[k];
    if (vals[p] < lo) S += lo - vals[p];
    else if (vals[p] > up) S += vals[p] - up;
  }
  return S;
}

}  // namespace

// Returns a position within the arrays passed in, not a column, so a caller passing a tail must
// add its offset; an empty list gives -1. Each column must be an integer column, since k indexes
// the bounds and scores unchecked.
int branch_pick_candidate(int n, const int *column, const double *fraction, const int *floor,
                          BnbContext *ctx, const double *xRef, double zn, int depth) {
  if (n <= 0) return -1;
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign, zs = ctx->incumbent_val, bb = ctx->best_bound;
  double G = 1e30, q = 1.0;
  // G is the distance to the incumbent and q its relative size. A node at 90 with incumbent 100
  // and no minimum improvement gives G = 10 and q = 10/101. Without an incumbent G stays 1e30,
  // which turns off the capping by G below.
  if (zs < 1e30) {
    G = std::fabs(s * zn - zs) + ctx->obj_improve_min;
    q = G / (std::fabs(zs) + 1.0);
  }
  const double w1 = ctx->pc_weight_1, w2 = ctx->pc_weight_2, wm = std::max(w1, w2);
  int best = -1;
  double bestScore = 0.0, bestR = 0.0, bestLo = 0.0;
  for (int p = 0; p < n; ++p) {
    const int j = column[p], k = ip.colToInt[j], b = floor[p];
    const double f = fraction[p], a = std::fabs(f);
    // Distances to the integers below and above. With floor 3 and fraction -0.3 the value is 2.7,
    // so the down distance is 0.7 and the up distance 0.3.
    double dd = f > 0.0 ? a : 1.0 - a, ud = f > 0.0 ? 1.0 - a : a;
    if (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 0x800u)) {
      dd += 0.5;
      ud += 0.5;
    }
    const double D = (ip.costScoreB ? ip.costScoreB[k] : 0.0f) * dd;
    const double U = (ip.costScoreA ? ip.costScoreA[k] : 0.0f) * ud;
    double lo = std::min(D, U);
    const double hi = std::max(D, U), r = std::min(a, 1.0 - a);
    const short cls = j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
    if (ctx->branch_rule == 2) {
      if (cls == 3 || cls == 4) lo *= 0.9995;
      // Fractionality decides first, with a 5% tolerance, and the smaller estimate breaks near
      // ties. Against bestR = 0.40, r = 0.39 is near enough because 1.05 * 0.39 = 0.4095, so the
      // larger lo wins.
      if (best < 0 || r > 1.05 * bestR || (bestR < 1.05 * r && lo > bestLo)) {
        best = p;
        bestR = r;
        bestLo = lo;
      }
      continue;
    }
    // The range damps the fractionality term. It is halved when both sides hold at least half of
    // it: in [0, 10], floor 5 gives 5 while floor 3 keeps 10. The minimum of 1 keeps the square
    // root away from zero.
    double R = static_cast<double>(ip.intUpper[k]) - ip.intLower[k];
    if (R > 1.0 && R / 2.0 <= std::min(static_cast<double>(ip.intUpper[k]) - b,
                                       static_cast<double>(b) - ip.intLower[k]))
      R /= 2.0;
    R = std::max(R, 1.0);
    const int rule = ctx->pseudocost_rule;
    double score;
    if (rule == 1 || rule == 2) {
      score = w1 * hi + r * wm / (100.0 * std::sqrt(R)) + w2 * lo;
    } else {
      score = w1 * hi + (0.48 * wm / std::sqrt(R)) * r + w2 * lo;
      if (lo > (std::fabs(bb) + 1.0) * 1e-5) score *= 1.0005;
      if (rule == 0 || rule == 3) {
        // Worsening beyond the incumbent gap earns nothing extra, so hi is capped at G. With G =
        // 10, hi = 30 and lo = 4, e is 6 and the score changes by 4.5 * w2 - 6 * w1.
        if (q > 1e-5 && G < 1e30 && G / 10.0 < hi) {
          const double h2 = std::min(hi, G), e = std::max(h2 - lo, 0.0);
          score += 0.75 * w2 * h2 * e / G - w1 * e;
        }
        if (q > 1e-4 && std::fabs(s * zn - bb) < (std::fabs(bb) + 1.0) * 1e-5 && depth < 11) {
          const double l2 = std::min(lo, G);
          score += 0.1 * w2 * l2 * l2 / G;
        }
      }
      const double avg = (D + U) / 2.0;
      // Rewards balanced estimates. D = 1 and U = 3 average 2 and both exceed 0.4, so 2 * w2 is
      // added; D = 1 and U = 19 fail, as 1 is below 2.
      if (D > 0.2 * avg && U > 0.2 * avg) score += w2 * avg;
      if (cls == 3 || cls == 4) score *= 0.9995;
      // Nearly integral candidates miss this factor and so rank far behind. The threshold grows
      // with the value: floor 99 needs a distance above 5e-4.
      if (std::fabs(b + 1.0) * 5e-6 < r) score *= 50.0;
    }
    if (xRef) {
      // f + b is the relaxation value again. The further it lies from the reference point, the
      // larger the factor: 2.7 against 2 differs by 0.7 and multiplies the score by 30.
      const double dl = std::fabs(f + b - xRef[j]);
      if (dl > 0.5) score *= 30.0;
      else if (dl > 0.25) score *= 8.0;
      else if (dl > 0.1) score *= 6.0;
      else if (dl > 0.01) score *= 4.0;
      else if (dl > 0.001) score *= 2.0;
      else if (dl > 1e-4) score *= 1.5;
    }
    // On equal scores the earlier candidate stays, unless the later one has an integer index below
    // nBinFirst.
    if (best < 0 || score > bestScore || (score == bestScore && k < ip.nBinFirst)) {
      best = p;
      bestScore = score;
    }
  }
  return best;
}

// Returns 0 or an error code, or the driver's result once a column is chosen. *resolve = 1 asks
// for the node's relaxation to be solved again, and *verdict = 1 reports that the implications
// ended the node. The steps shrink one list whose current subset sits at its tail, so positions
// are converted between tail and list throughout.
int bnb_select_branch(int node, BnbContext *ctx, int *resolve, int secondaryCount, int *verdict,
                      int allowFlag) {
  *resolve = 0;
  *verdict = 0;
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, nint = ip.nIntCols;
  const double s = lp.objSign, z = ctx->node_lp.objective, zs = ctx->incumbent_val;
  // 1. Entry.
  ctx->cur_tree_bound = mip_best_bound(ctx);
  BnbNode *nd = node_ptr(&ctx->node_pool, node);
  if (!nd) return 0;
  const int d = nd->depth;
  const bool full = !ctx->is_submip || ctx->submip_mode > 1;
  const int SBL = ctx->strong_branch_level;
  // 3. Strong-branching depth factor.
  const int L = n > 100LL * m ? 1000 : n > 50LL * m ? 500 : 250;
  int f;
  // Too much strong-branching work per relaxation switches the depth test off for this node.
  // Halving the measure lets it return: with L = 250, a value of 900 drops to 450 and then 225,
  // unless raised meanwhile.
  if (ctx->sb_iters_per_lp > L && d > 3) {
    f = 0;
    ctx->sb_iters_per_lp /= 2;
  } else if (full) {
    f = ctx->open_nodes <= 10000 ? 1 : ctx->open_nodes <= 20000 ? 3 : 5;
  } else {
    f = 1;
  }
  // 4. Use of strong branching.
  const int used = ctx->node_pool.used;
  const bool a = d < f * SBL ||
                 (ip.fracCount <= 4 && ctx->bnb_status != 3 && ctx->use_cutoff == 0) ||
                 (used > 100000 && used / (ctx->open_nodes + 1) >= 51 && f <= 1 && d < 3 * SBL);
  const bool b = SBL >= 1 && (!ctx->is_nonlinear || lp.convex);
  // With mostly continuous columns, strong branching stops at depth once relaxations outrun
  // branchings. For SBL = 10, depth 6, 40 branchings and 100 relaxations, 80 < 100 turns it off.
  const bool c = !(n > 2 * nint && ((d > SBL / 2 && 2LL * ctx->branch_count < ctx->lp_count) ||
                                    (d > SBL / 3 + 1 && 3LL * ctx->branch_count < ctx->lp_count)));
  const bool useSb = a && b && c;
  // 5. The candidate list.
  int *col = ip.fracCols;
  // Floors and fractions use the work areas from nint on, because the front parts receive the
  // columns and values below. Both areas must therefore hold at least 2 * nint entries.
  int *floor = ctx->iwork + nint;
  double *frac = ctx->fwork + nint;
  int count = ip.fracCount;
  const int full0 = count;
  prop_candidate_rounding(&ip, ctx->node_lp.x, &count, col, floor, frac, useSb ? 1 : 0);
  if (count == 0) {
    count = full0;
    prop_candidate_rounding(&ip, ctx->node_lp.x, &count, col, floor, frac, 1);
  }
  const int count0 = count;
  double infeasSum = 0.0;
  // The first list and its values, for the re-solve test of step 11.  Held apart from
  // the shared work areas, which the probes of strong branching use as scratch.
  std::vector<int> firstCols;
  std::vector<double> firstVals;
  try {
    firstCols.assign(col, col + count);
    firstVals.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int p = 0; p < count; ++p) {
    ctx->iwork[p] = col[p];
    ctx->fwork[p] = firstVals[p] = ctx->node_lp.x[col[p]];
    // Summed before anything is filtered out, so it belongs with count0 when both go to the
    // driver.
    infeasSum += mindist(frac[p]);
  }
  // 6. Root marker.  In decomposition mode a tree's root is no root of the search: what
  // strong branching finds there holds for that tree's nodes only.
  const bool treeRoot = ctx->tree_count > 0 && ctx->cur_tree >= 0;
  int sbNode = node == ctx->root_node && !treeRoot ? -1 : node;
  // 7. Implications.
  int sec = secondaryCount, allow = allowFlag, found = 0;
  const int r = branch_implications(ctx, &count, &sec, col, frac, floor, &allow, node, &found);
  if (r == -2) return KXERR_NOT_ENOUGH_MEMORY;
  // Few changes need not end the selection. With r = 5 and 15 candidates, 15 < 20 allows a
  // re-solve at once if found is set; with 40 candidates the work goes on and only the mark is
  // kept.
  bool changed = r > 0;
  // 8. Early ends.
  if ((r > 20 || (r > 1 && count < 4 * r) || (count >= 4 * r && r > 10 && useSb)) && found &&
      ctx->node_pool.used < 100000) {
    *resolve = 1;
    return 0;
  }
  if (count == 0 && r >= 0) {
    *resolve = 1;
    return 0;
  }
  if (r == -1) {
    bnb_node_basis_release(ctx, node);
    *verdict = 1;
    return 0;
  }
  // 9. Fast choice by the branching estimates.
  int chosen = -1, remaining = count, driverFlag = 1;
  if (ctx->scores_valid && zs < 1e30 && (!ctx->is_nonlinear || lp.convex) && ctx->up_score &&
      ctx->down_score) {
    double M = -1.0;
    int kbest = -1;
    for (int p = 0; p < count; ++p) {
      const int j = col[p];
      const double v = std::max(std::fabs(ctx->up_score[j]), std::fabs(ctx->down_score[j]));
      if (v > M) {
        M = v;
        kbest = p;
      }
    }
    // Skips strong branching when the largest estimate closes most of the gap. With s = 1, zs =
    // 100, z = 90, reference 88 and M = 8, 10 > 2 * 4 holds and that candidate is taken.
    if (kbest >= 0 && zs - s * z > 2.0 * (zs - s * ctx->score_ref_obj - M)) {
      chosen = kbest;
      driverFlag = 0;
    }
  }
  // 10. Strong-branching passes.
  SbLog sbLog;
  sbLog.count = 0;
  SbLog *log = &sbLog;
  SbChildResult result[2] = {};
  const int incAtEntry = ctx->newIncumbentCount;
  const int L0 = full ? 4 : 0;
  for (int pass = 0; chosen < 0; ++pass) {
    int keep = 0, fixed = 0;
    branch_filter_candidates(count, col, frac, floor, ctx->col_priority, &keep, &fixed, ctx, pass);
    if (keep < count && useSb) {
      // A short list is probed whole in the first pass, even past the priorities: 3 kept out of 8
      // becomes all 8.
      if (keep <= 5 && pass == 0 && count <= 10) keep = count;
    }
    if (fixed != 0) {
      *resolve = 1;
      return 0;
    }
    if (keep == 1) {
      chosen = count - 1;
      remaining = 1;
      break;
    }
    int dropped = 0, pick = -1, err = 0, outcome = 0;
    unsigned penErr = 0;
    remaining = 0;
    if (keep >= 1) {
      int limit = L0, mode = 2;
      if (useSb) {
        mode = 1;
        const BnbNode *cn = node_ptr(&ctx->node_pool, ctx->cur_node);
        const int dn = cn ? cn->depth : d;
        if (sbNode == -1 && (full || ctx->use_cutoff > 1)) {
          limit = 50;
        } else {
          // The limit starts at 50 or 12 and may be halved twice, so 12 can fall to 3; deep nodes
          // are then capped at 4.
          limit = dn < 10 * f && (m + nint) / 100 > 10 * f && (4LL * m < n || (m < 500 && n < 10000)) ? 50 : 12;
          if (5LL * nint < n && f * SBL <= 2 * d) limit /= 2;
          if (3LL * ctx->branch_count < ctx->lp_count && (ctx->open_nodes > 1000 || d >= 5)) limit /= 2;
          if (3 * SBL < dn) limit = std::min(limit, 4);
        }
      }
      remaining = keep;
      pick = branch_strong(ctx, &remaining, col + count - keep, frac + count - keep,
                           floor + count - keep, limit, &sbNode, &err, &allow, &outcome, result, log,
                           ip.fracCount, mode, &dropped, pass == 0 ? 1 : 0, &penErr);
    }
    if (err) return err;
    if (*verdict) {
      bnb_node_basis_release(ctx, node);
      *resolve = 0;
      return 0;
    }
    // Candidates that are neither remaining nor counted as dropped mark the list as changed. With
    // keep = 20, remaining = 5 and dropped = 2, 13 are unaccounted for, which also makes the
    // change a big one.
    if (keep > remaining + dropped) changed = true;
    const bool big = keep > remaining + dropped + 10 && remaining > 1;
    if ((big && ctx->node_pool.used < 100000) || (sbNode == -1 && keep > remaining + dropped + 1) ||
        (!big && remaining == 0) || ctx->newIncumbentCount > incAtEntry || outcome != 0) {
      if (sbNode != -1) node = sbNode;
      *resolve = 1;
      return 0;
    }
    if (sbNode != -1) node = sbNode;
    if (remaining > 0) {
      // pick counts from the start of the tail, so it must be converted before count changes. With
      // count = 10, keep = 4, pick = 1 and remaining = 3, chosen is 7 and count becomes 9, leaving
      // the remaining ones at 6 to 8.
      chosen = pick >= 0 ? pick + count - keep : -1;
      count = count - keep + remaining;
      break;
    }
    // Nothing was left of this subset: it is cut off the tail and the next pass filters the rest.
    count -= keep;
    if (count <= 0) break;
  }
  // 11. Re-solve test.
  if (count == 0 ||
      (changed && count < count0 &&
       ((total_excess(ctx, firstCols.data(), firstVals.data(), count0) >= 0.01 && chosen == -1) ||
        2 * count <= count0 ||
        (chosen >= 0 && ip.intUpper[ip.colToInt[col[chosen]]] - 1 > ip.intLower[ip.colToInt[col[chosen]]]))))
  {
    *resolve = 1;
    return 0;
  }
  // 12. Pseudo-cost choice.
  if (chosen == -1) {
    const int k = branch_pick_candidate(remaining, col + count - remaining, frac + count - remaining,
                                        floor + count - remaining, ctx, nullptr, z, d);
    if (k >= 0) chosen = k - remaining + count;
    const MipSolution *ms = ctx->work_model->pMipSolution;
    if (chosen >= 0 && ctx->branch_rule != 2 && ctx->bnb_status == 3 && ms && ms->padX) {
      const int kk = ip.colToInt[col[chosen]];
      const double fr = frac[chosen];
      const double up = ip.costScoreA ? ip.costScoreA[kk] : 0.0f;
      const double dn = ip.costScoreB ? ip.costScoreB[kk] : 0.0f;
      // A choice that is nearly integral or has negligible pseudo-costs says little, so the pick
      // is repeated with the stored solution as reference point, favouring columns that differ
      // from it.
      if (mindist(fr) < 0.01 ||
          std::max(std::fabs(up), std::fabs(dn)) < (std::fabs(z - ctx->incumbent_obj) + 1.0) * 1e-6) {
        const int k2 = branch_pick_candidate(remaining, col + count - remaining,
                                             frac + count - remaining, floor + count - remaining,
                                             ctx, ms->padX, z, d);
        if (k2 >= 0) chosen = k2 - remaining + count;
      }
    }
    if (ctx->bin_link && chosen >= 0) {
      // The link is a column number plus one with a sign, and 0 means none. The choice moves to
      // the linked column only if that column is among the remaining candidates.
      const int p = std::abs(ctx->bin_link[col[chosen]]);
      if (p >= 1 && p <= n)
        for (int t = count - remaining; t < count; ++t)
          if (col[t] == p - 1) chosen = t;
    }
  }
  // 14. No column: the node is left as it is.
  if (chosen < 0 || col[chosen] < 0) return 0;
  // The objective-bound cut from the strong-branching log.
  if (log->count > 0 && (ctx->cut_level_tree & 2048)) {
    if (bnb_objective_bound_cut(ctx, node, log, col[chosen], z, d) != 0) {
      *resolve = 1;
      return prop_work_grow(ctx);
    }
  }
  // 15. Branching; the strong-branching results go with the chosen column only.
  const SbChildResult *sb = result[0].valid || result[1].valid ? result : nullptr;
  // The steps after strong branching can switch to another column, and bounds probed for one
  // column must not be applied to the children of another.
  if (sb && ((result[0].valid && result[0].column != col[chosen]) ||
             (result[1].valid && result[1].column != col[chosen])))
    sb = nullptr;
  const BranchCandidates cand{count, col, floor, frac};
  return bnb_global_branch(ctx, cand, node, infeasSum, count0, col[chosen], floor[chosen], frac[chosen], sb,
                           resolve, driverFlag);
}
