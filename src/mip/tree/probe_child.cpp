// The child probe of strong branching: the child's bound change is made on the working
// model, the integer bounds are propagated, the child's relaxation is solved under a
// time and iteration budget and its outcome classified.  Everything the probe changes
// on the way is restored before it returns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/mip_pending.h"
#include "mip/prop/col_access.h"
#include "mip/prop/propagate.h"
#include "mip/tree/strong_branch.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kTol = 1e-7;

// The deadline of the child's relaxation (seconds since the search start, -1 none).
double probe_deadline(const BnbContext *ctx, int atRoot, bool *shortDeadline) {
  const double limit = ctx->time_limit;
  double d;
  if (atRoot) {
    d = limit;
  } else {
    d = mip_time_budget(ctx, limit, ctx->is_nonlinear ? 3.0 : 2.0);
    const int m = ctx->lpdata.nRows;
    const double sLong = tim_to_seconds(ctx->root_lp_time);
    const int cuts = mdl_lp_row_count(ctx->work_model) - m;
    if (!ctx->is_nonlinear && sLong < 5.0 && m > 0 && cuts > m) {
      if (d > 10.0) d *= 2.0;
      else d *= std::min(4.0, static_cast<double>(m) * (cuts + m));
    }
  }
  *shortDeadline = d >= 0.0 && (limit < 0.0 || d < limit);
  return d;
}

// Temporary finite bound on an unbounded partner column of col, so that a one-sided
// probe stays bounded.  1 when a bound was set.
int node_probe_bound_partner(BnbContext *ctx, int col, int raised, int *partnerOut, int *sideOut) {
  *partnerOut = -1;
  const BbLpData &lp = ctx->lpdata;
  if (!(ctx->col_lb[col] > -2147483646.0) || !(ctx->col_ub[col] < 2147483645.0) || lp.colFlags.empty())
    return 0;
  const unsigned f = lp.colFlags[col];
  if (!(f & 0x100u) || (f & 0x10u) || lp.colMatrix.empty()) return 0;
  int negRow = -1, posRow = -1, negCount = 0, posCount = 0;
  double negA = 0.0, posA = 0.0;
  for (const BbEntry &e : lp.colMatrix[col]) {
    if (e.value == 0.0) continue;
    const int r = e.index;
    const unsigned g = lp.rowFlags[r];
    if (g & 0x20u) return 0;
    const int sense = lp.rowSense[r];
    if (sense == BB_SENSE_E && !(g & 0x80u) && !(g & 0x100u)) return 0;
    if (sense == BB_SENSE_N) continue;
    const int o = (g & 0x80u) ? -1 : (g & 0x100u) ? 1 : sense;
    if (e.value * o > 0.0) {
      ++posCount;
      posRow = r;
      posA = e.value;
    } else {
      ++negCount;
      negRow = r;
      negA = e.value;
    }
  }
  KXmodel w = ctx->work_model;
  const double sc = lp.objSign * w->padC[col];
  auto tryRow = [&](int r, double aj) -> int {
    const unsigned g = lp.rowFlags[r];
    if (!(g & 0x80u) && !(g & 0x100u)) return 0;
    int k = -1;
    double ak = 0.0;
    for (const BbEntry &e : lp.rowMatrix[r])
      if (lp.colFlags[e.index] & 0x80u) {
        k = e.index;
        ak = e.value;
        break;
      }
    if (k < 0 || ak == 0.0) return 0;
    if (!(ctx->col_lb[k] <= -1e30 || ctx->col_ub[k] >= 1e30)) return 0;
    const double q = std::fabs(aj / ak);
    if ((ak < 0.0 && (g & 0x80u)) || (ak > 0.0 && (g & 0x100u))) {
      if (w->padU[k] < 1e30) return 0;
      const double t = std::max(q + ctx->col_lb[k], 0.0);
      if (!(t < 1e8)) return 0;
      double u = std::trunc(t);
      if (t - ctx->int_tol > u) u += 1.0;
      if (node_modify_upper_bounds(ctx, 1, &k, &u) != 0) return 0;
      *partnerOut = k;
      *sideOut = 1;
      return 1;
    }
    if (w->padL[k] > -1e30) return 0;
    const double t = std::min(ctx->col_ub[k] - q, 0.0);
    if (!(t > -1e8)) return 0;
    double u = std::trunc(t);
    if (u > t + ctx->int_tol) u -= 1.0;
    if (node_modify_lower_bounds(ctx, 1, &k, &u) != 0) return 0;
    *partnerOut = k;
    *sideOut = 0;
    return 1;
  };
  if (negCount == 1 && sc >= kTol && raised == 1 && tryRow(negRow, negA)) return 1;
  if (posCount == 1 && sc <= -kTol && raised == 0 && tryRow(posRow, posA)) return 1;
  return 0;
}

void restore_partner(BnbContext *ctx, int partner, int side) {
  if (partner < 0) return;
  if (side == 0) {
    const double v = -1e30;
    (void)node_modify_lower_bounds(ctx, 1, &partner, &v);
  } else {
    const double v = 1e30;
    (void)node_modify_upper_bounds(ctx, 1, &partner, &v);
  }
}

}  // namespace

int node_probe_child(BnbContext *ctx, int col, int value, int mode, SbProbeOut *out, int *err,
                     int atRoot, int *implCount, int *implCols, int *implBounds, int *candPos,
                     const int *candFloor, const double *candFrac, int firstSide, int iterLimit,
                     int propagate, double *xOut) {
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, nint = ip.nIntCols;
  const int kc = ip.colToInt[col];
  *out = SbProbeOut();
  std::vector<double> work;
  std::vector<int> savedLo, savedUp, pwork;
  try {
    work.assign(static_cast<size_t>(2 * n + mdl_lp_row_count(w) + 2), 0.0);
    savedLo.assign(ip.intLower, ip.intLower + nint);
    savedUp.assign(ip.intUpper, ip.intUpper + nint);
    pwork.assign(static_cast<size_t>(n + ctx->lpdata.nRows + 2 * nint + 2), 0);
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return -3;
  }
  if (const int r = node_flush_bounds(ctx, work.data())) {
    *err = r;
    return -3;
  }
  // 2. The child's change: lower first, then upper, each a change record of its own.
  BnbChange lowChg = BnbChange(), upChg = BnbChange();
  bool haveLow = false, haveUp = false;
  int inf = 0, partner = -1, pside = 0;
  if ((mode == 0 || mode == 2) && value != ip.intLower[kc]) {
    lowChg.kind = CHG_INT_LB;
    lowChg.index = col;
    lowChg.old = ip.intLower[kc];
    lowChg.new_ = value;
    haveLow = true;
    (void)node_apply_record(&lowChg, ctx, 1, 0, &inf);
  }
  if ((mode == 1 || mode == 2) && value != ip.intUpper[kc]) {
    upChg.kind = CHG_INT_UB;
    upChg.index = col;
    upChg.old = ip.intUpper[kc];
    upChg.new_ = value;
    haveUp = true;
    (void)node_apply_record(&upChg, ctx, 1, 0, &inf);
  }
  // Saved bounds describe the child (its own change included).
  const std::vector<int> childLo(ip.intLower, ip.intLower + nint), childUp(ip.intUpper, ip.intUpper + nint);
  int status = 0, changes = 0;
  bool sent = false;
  // The integer bounds that moved away from lo/up go to the working model.
  auto send_int_bounds = [&](const int *lo, const int *up) {
    for (int k = 0; k < nint; ++k) {
      const int j = ip.intCols[k];
      if (ip.intLower[k] != lo[k]) {
        const double v = std::max(static_cast<double>(ip.intLower[k]), ctx->col_lb[j]);
        (void)node_modify_lower_bounds(ctx, 1, &j, &v);
      }
      if (ip.intUpper[k] != up[k]) {
        const double v = std::min(static_cast<double>(ip.intUpper[k]), ctx->col_ub[j]);
        (void)node_modify_upper_bounds(ctx, 1, &j, &v);
      }
    }
    sent = true;
  };
  // 3. Row feasibility under the child's bounds.
  if (prop_rows_pass(ctx, &ctx->lpdata, kTol, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0) {
    status = RELAX_INFEASIBLE;
  } else {
    out->prop_ok = 1;
    if (mode == 0) node_probe_bound_partner(ctx, col, 1, &partner, &pside);
    else if (mode == 1) node_probe_bound_partner(ctx, col, 0, &partner, &pside);
  }
  bool shortDeadline = false;
  const double deadline = probe_deadline(ctx, atRoot, &shortDeadline);
  // 5. Propagation rounds.
  if (status == 0 && propagate && (ctx->prelevel_tree & 2u)) {
    int nImpl = 0;
    const int r = prop_propagate_bounds(ctx, &nImpl, pwork.data(), static_cast<int>(pwork.size()), col,
                                        childLo.data(), childUp.data(), ctx->col_lb, ctx->col_ub);
    if (r < 0) {
      status = RELAX_INFEASIBLE;
      changes = -1;
    } else {
      for (int k = 0; k < nint; ++k)
        if (ip.intLower[k] != childLo[k] || ip.intUpper[k] != childUp[k]) ++changes;
      if (changes > 0) {
        out->rc_rounds = 1;
        if (prop_rows_pass(ctx, &ctx->lpdata, kTol, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0) {
          status = RELAX_INFEASIBLE;
        } else {
          // The propagated bounds go to the working model.
          send_int_bounds(childLo.data(), childUp.data());
        }
      }
    }
  }
  // 6. The child's relaxation.
  if (status == 0) {
    const double sim0 = ctx->sim_iters, bar0 = ctx->bar_iters;
    const bool full = !ctx->is_submip || ctx->submip_mode > 1;
    const bool single = prop_col_length(&ctx->lpdata, col) == 1;
    for (int pass = 0; pass < 2; ++pass) {
      int violated = 0;
      bnb_solve_relaxation(ctx, &status, deadline, iterLimit, 4, work.data(), 1, &violated, 1,
                           mip_best_bound(ctx), 1, 201);
      // One re-solve at most, with implied-bound cuts of a single-row candidate or the
      // pool cuts the child's point violates, for an unlimited linear probe that stayed
      // cheap.
      const bool solvedOk = status == RELAX_OPTIMAL || status == RELAX_BASIC_OPTIMAL || status == RELAX_UNTRUSTED;
      const bool cheap = ctx->sim_iters - sim0 <= 1000.0;
      int ibou = 0;
      if (pass == 0 && single && (status == RELAX_OPTIMAL || status == RELAX_BASIC_OPTIMAL) &&
          ctx->bar_iters == bar0 && full && !ctx->is_nonlinear && KXgetPrimalSolution(w, xOut) == 0) {
        if (iterLimit == -1 && cheap) ibou += node_ibou_pair_cut(ctx, col, xOut);
        std::vector<double> cv;
        std::vector<int> ci;
        try {
          cv.assign(static_cast<size_t>(n) + 2, 0.0);
          ci.assign(static_cast<size_t>(n) + 2, 0);
        } catch (const std::bad_alloc &) {
          cv.clear();
        }
        if (!cv.empty())
          ibou += node_ibou_link_rows(ctx, col, xOut, cv.data(), ci.data(), static_cast<int>(cv.size()),
                                      static_cast<int>(ci.size()));
      }
      if (pass > 0 || !solvedOk || ctx->bar_iters != bar0 || iterLimit != -1 || !full || !cheap ||
          ctx->is_nonlinear || KXgetPrimalSolution(w, xOut) != 0)
        break;
      if (ibou > 0) continue;
      int code = 0;
      const int activated = cut_activate_violated(ctx, xOut, &code, work.data(),
                                                  static_cast<int>(work.size()), 100.0 * kTol);
      if (code) {
        *err = code;
        status = RELAX_NO_ANSWER;
        break;
      }
      if (activated == 0) break;
    }
    out->solved = 1;
  }
  // 7. At the root, the fixings the child's propagation and reduced costs found become
  // conflict edges.
  if (atRoot && changes >= 0 && status != RELAX_INFEASIBLE && status != RELAX_CUTOFF && mode != 2 &&
      (value == 0 || value == 1) && ctx->col_lb[col] == 0.0 && ctx->col_ub[col] == 1.0) {
    // Reduced-cost fixings of the child go to the working model and the child is solved
    // again on them (a few rounds at most): its bound then counts them.
    for (int round = 0; round < 3; ++round) {
      if (!(status == RELAX_OPTIMAL || status == RELAX_BASIC_OPTIMAL) || KXgetPrimalSolution(w, xOut) != 0) break;
      const std::vector<int> lo0(ip.intLower, ip.intLower + nint), up0(ip.intUpper, ip.intUpper + nint);
      const int fixed = node_probe_rc_fix(ctx, col, status, xOut);
      if (fixed <= 0) break;
      changes += fixed;
      send_int_bounds(lo0.data(), up0.data());
      int violated = 0;
      bnb_solve_relaxation(ctx, &status, deadline, iterLimit, 4, work.data(), 1, &violated, 1, mip_best_bound(ctx),
                           1, 201);
    }
    if (changes > 0) (void)node_probe_implications(ctx, col, value, childLo.data(), childUp.data());
    // Rows the child leaves slack take the slack onto the probed column.
    if (changes > 0 || status == RELAX_OPTIMAL || status == RELAX_BASIC_OPTIMAL) {
      int e = 0;
      (void)node_probe_strengthen_rows(ctx, col, value, ctx->node_lp.x, &e);
      if (e) *err = e;
    }
  }
  // 8./9. The implied-bound list.
  const bool resolvedStatus = status == RELAX_OPTIMAL || status == RELAX_BASIC_OPTIMAL || status == RELAX_UNTRUSTED;
  if (implBounds && implCount && changes >= 0) {
    if (changes == 0 && !sent) {
      *implCount = 0;
    } else if (firstSide) {
      int c = 0;
      for (int k = 0; k < nint; ++k) {
        if (k == kc) continue;
        if (ip.intLower[k] > childLo[k] || ip.intUpper[k] < childUp[k]) {
          implCols[c] = k;
          implBounds[2 * c] = ip.intLower[k];
          implBounds[2 * c + 1] = ip.intUpper[k];
          ++c;
        }
      }
      *implCount = c;
    } else {
      int c = 0;
      for (int t = 0; t < *implCount; ++t) {
        const int k = implCols[t];
        const int l1 = implBounds[2 * t], u1 = implBounds[2 * t + 1];
        // The node's bounds before the probe are those of the saved copy.
        const int l = std::min(l1, ip.intLower[k]), u = std::max(u1, ip.intUpper[k]);
        if (l > savedLo[k] || u < savedUp[k]) {
          implCols[c] = k;
          implBounds[2 * c] = l;
          implBounds[2 * c + 1] = u;
          ++c;
        } else if (ip.intLower[k] == ip.intUpper[k] && l1 == u1 && !atRoot && candPos &&
                   candPos[k] > 0) {
          candPos[k] = -candPos[k];
        }
      }
      *implCount = c;
    }
  } else if (implCount && changes < 0) {
    // Propagation proved the child infeasible: the list stays as it was.
  }
  // 10. Candidates fixed by the child.
  if (candPos && resolvedStatus)
    for (int k = 0; k < nint; ++k)
      if (k != kc && candPos[k] != 0 && savedLo[k] != savedUp[k] && ip.intLower[k] == ip.intUpper[k])
        out->fixed_count += 1;
  // 11. Restore the propagated bounds (to the child's), then 13. undo the child's change.
  if (changes != 0 || sent) {
    out->changed = 1;
    std::vector<int> idx(static_cast<size_t>(nint) + 1);
    std::vector<double> val(static_cast<size_t>(nint) + 1);
    (void)prop_apply_int_bounds(ctx, childLo.data(), childUp.data(), idx.data(), val.data(), sent ? 1 : 0);
  }
  if (haveUp) (void)node_undo_record(&upChg, ctx, 1, 0);
  if (haveLow) (void)node_undo_record(&lowChg, ctx, 1, 0);
  restore_partner(ctx, partner, pside);
  if (const int r = node_flush_bounds(ctx, work.data())) {
    *err = r;
    return -3;
  }
  // 14. Classification.
  switch (status) {
    case RELAX_OPTIMAL:
    case RELAX_BASIC_OPTIMAL:
    case RELAX_UNTRUSTED: {
      double obj = 0.0;
      if (KXgetObjective(w, &obj) != 0 || KXgetPrimalSolution(w, xOut) != 0) return -2;
      out->objective = obj;
      out->frac_count = prop_is_integral(&ip, xOut, ctx->int_tol, ctx->rel_int_tol);
      // An integral child point is a solution only inside the cones, and only when its
      // integers at their nearest integers keep them; otherwise the child stays open
      // and its own node decides.
      if (out->frac_count == 0 && ctx->lpPrimalInfeas <= kTol && bnb_integral_point_keeps_cones(ctx, xOut) == 1)
        return 1;
      // The rounding heuristic on the child's fractional point.
      {
        int found = 0;
        const int r = rnd_round_heuristic(ctx, xOut, obj, out->frac_count, 20, &found);
        if (r == KXERR_NOT_ENOUGH_MEMORY) *err = r;
      }
      if (candPos && candFloor && candFrac) {
        for (int k = 0; k < nint; ++k) {
          const int pos = candPos[k];
          if (pos < 1 || ip.intLower[k] == ip.intUpper[k]) continue;
          const double x = xOut[ip.intCols[k]];
          double d = std::fabs(x) - std::floor(std::fabs(x));
          if (d > 0.5) d = 1.0 - d;
          if (d >= ctx->int_tol) continue;
          out->resolved_count += 1;
          const double wv = candFrac[pos - 1];
          const int b = candFloor[pos - 1];
          if (wv > 0.0) out->moved += x > b ? 1.0 - wv : wv;
          else out->moved += b >= x ? 1.0 - std::fabs(wv) : std::fabs(wv);
        }
      }
      return status == RELAX_UNTRUSTED ? 2 : 0;
    }
    case KXERR_ITERATION_LIMIT_REACHED:
      if (ctx->lpDualInfeas < std::min(ctx->rel_opt_tol, 1e-6)) {
        out->objective = ctx->lpDualObj;
        return 2;
      }
      if (iterLimit >= 0) return -4;
      *err = KXERR_ITERATION_LIMIT_REACHED;
      return 0;
    case KXERR_USER_INTERRUPT:
      *err = KXERR_USER_INTERRUPT;
      return 0;
    case KXERR_TIME_LIMIT_REACHED:
      return shortDeadline ? -4 : -3;
    case KXERR_NOT_ENOUGH_MEMORY:
      *err = KXERR_NOT_ENOUGH_MEMORY;
      return -3;
    case RELAX_CUTOFF:
      out->cutoff = 1;
      return -1;
    case RELAX_INFEASIBLE:
      return -1;
    case RELAX_UNBOUNDED:
    case RELAX_NO_ANSWER:
      return -2;
    default:
      return 0;
  }
}
