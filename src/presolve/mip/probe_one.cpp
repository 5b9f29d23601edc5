// Probing one integer column j at a split value d: the up side assumes x_j >= d + 1,
// the down side x_j <= d.  Each side applies its bound, propagates it through the rows
// and the conflict graph, and remembers what moved; the bounds are restored after each
// side.  What holds on both sides is then kept: the hull of the two sides' bounds,
// equations x_k = lbD + a (x_j - d) for columns fixed on both sides at different
// values, and, for binaries, the implications that go to the conflict graph.
#include <algorithm>
#include <cmath>

#include "presolve/mip/probe.h"

namespace {

// Applies implied bounds r to column k; false when the side is infeasible.
// *moved is set when a bound changed.
bool apply_implied(ProbeState &S, int k, MprbImplied r, double t, bool *moved) {
  MipPresolveCtx *ctx = S.ctx;
  *moved = false;
  const bool isInt = mpre_is_int(ctx, k);
  double lo = r.lo, up = r.up;
  if (!isInt && r.hasLo && r.hasUp && std::fabs(up - lo) <= S.z) {
    const double v = (lo == 0.0 || up == 0.0) ? 0.0 : 0.5 * (lo + up);
    lo = up = v;
  }
  if (isInt) {
    const double it = std::max(1e-4, S.it);
    const double li = r.hasLo && std::fabs(lo) < 1e8 ? std::ceil(lo - it) : ctx->lb[k];
    const double ui = r.hasUp && std::fabs(up) < 1e8 ? std::floor(up + it) : ctx->ub[k];
    if (li > ui) return false;
    if (li > ctx->lb[k]) mpre_set_lb(ctx, k, li), *moved = true;
    if (ui < ctx->ub[k]) mpre_set_ub(ctx, k, ui), *moved = true;
    return true;
  }
  if (r.hasLo && r.hasUp && lo > up + (std::fabs(up) + 1.0) * S.ft) return false;
  if (r.hasLo && lo > ctx->lb[k] + t && lo > -1000.0) {
    mpre_set_lb(ctx, k, std::min(std::min(lo, 1e8), ctx->ub[k]));
    *moved = true;
  }
  if (r.hasUp && up < ctx->ub[k] - t && up < 1000.0) {
    mpre_set_ub(ctx, k, std::max(std::max(up, -1e8), ctx->lb[k]));
    *moved = true;
  }
  return true;
}

struct Side {
  ProbeState &S;
  int j, side, L, forced, nbrs;
  double lb, ub, t;
  bool infeasible = false, something = false;
  // A dual argument bounded a column: the side's findings hold for a no-worse point,
  // not for every point, so they give no implications.
  bool dual = false;

  bool fixed01(int k) const {
    const MipPresolveCtx *c = S.ctx;
    return mpre_is_int(c, k) && S.savedLb[k] == 0.0 && S.savedUb[k] == 1.0 && c->lb[k] == c->ub[k];
  }
  // After k moved: its rows queued, tested, and the graph's fixings of a fixed binary.
  void after_move(int k) {
    MipPresolveCtx *ctx = S.ctx;
    if (S.chg.size() < 200) mprb_queue_rows(S, k, j, L, forced);
    if (mprb_check_col_rows(ctx, k, S.rowMax.data()) < 0) {
      infeasible = true;
      return;
    }
    if (fixed01(k)) {
      const int g = mprb_cgraph_fixings(S, k, j, L, forced, S.chg.size() < 100);
      if (g < 0) infeasible = true;
      else if (g > 0) something = true;
    }
  }
  // Implied bounds of the listed column k; true when they moved it.
  bool scan_col(int k) {
    MipPresolveCtx *ctx = S.ctx;
    if (ctx->colCount[k] < 0 || ctx->lb[k] == ctx->ub[k]) return false;
    MprbImplied r;
    mprb_col_implied_bounds(S, k, &r);
    if (!r.hasLo && !r.hasUp) return false;
    mprb_confirm_bounds(S, k, &r);
    bool moved = false;
    if (!apply_implied(S, k, r, t, &moved)) {
      infeasible = true;
      return false;
    }
    if (!moved) return false;
    something = true;
    if (r.dual) mark_dual(k);
    after_move(k);
    if (!infeasible && std::fabs(ctx->cost[k]) > S.z) locking_row(k);
    return true;
  }
  void mark_dual(int k) {
    dual = true;
    if (!S.dualMark[k]) S.dualMark[k] = 1, S.dualList.push_back(k);
  }
  // The single locking row test on k; the column it bounds is listed and propagated.
  void locking_row(int k) {
    int c = -1, inf = 0;
    if (!mprb_locking_row_test(S, k, j, side, &c, &inf)) return;
    dual = true;
    if (inf) {
      infeasible = true;
      return;
    }
    if (!S.colMark[c]) {
      S.chg.push_back(c);
      S.colMark[c] = static_cast<int>(S.chg.size());
    }
    after_move(c);
  }
  void forced_prefix() {
    MipPresolveCtx *ctx = S.ctx;
    for (int i = 0; i < forced && !infeasible; ++i) {
      const int e = S.chg[i];
      const int k = e >= 0 ? e : -1 - e;
      S.chg[i] = k;
      if (e >= 0 && ctx->lb[k] > -BB_ACT_INF && ctx->ub[k] != ctx->lb[k]) mpre_set_ub(ctx, k, ctx->lb[k]);
      else if (e < 0 && ctx->ub[k] < BB_ACT_INF && ctx->lb[k] != ctx->ub[k]) mpre_set_lb(ctx, k, ctx->ub[k]);
      else continue;
      something = true;
      if (mprb_check_col_rows(ctx, k, S.rowMax.data()) < 0) infeasible = true;
      else mprb_queue_rows(S, k, j, L, forced);
    }
    for (size_t i = 0; i < S.chg.size() && !infeasible; ++i) {
      const int k = S.chg[i];
      if (!fixed01(k)) continue;
      const int g = mprb_cgraph_fixings(S, k, j, L, forced, S.chg.size() < 100);
      if (g < 0) infeasible = true;
      else if (g > 0) something = true;
    }
    forced = 0;
  }
  void propagate() {
    MipPresolveCtx *ctx = S.ctx;
    bool upJoined = false;
    for (int sweep = 0; sweep < 6 && !infeasible; ++sweep) {
      const int n = static_cast<int>(S.chg.size()), f = forced, g = nbrs;
      if (ub - lb != 1.0 && f == 0 && g == 0 && n > 19 && (ub - lb > 9 || n > 99) && !(S.level & MIP_PRE_NOREPEAT_LIMIT))
        break;
      const bool go = (S.runIndex == 0 || g < 50) &&
                      (n < (f - g) / 10 + 100 || (n - f < 50 && f < 300) || (S.noLimits && n - f / 10 < 200)) && n > 0;
      if (!go) break;
      if (S.runIndex > 0) t = std::max(2.0 * t, 0.5);
      bool changed = false;
      if (sweep == 0) {
        forced_prefix();
        if (infeasible) break;
        changed = something;
        // Too many columns wait: the scan is left to the next sweep.
        if (!S.noLimits && S.chg.size() > 200) continue;
      }
      for (size_t i = 0; i < S.chg.size() && !infeasible; ++i) {
        if (scan_col(S.chg[i])) changed = true;
        // The down side also looks at what the up side moved.
        if (!side && !upJoined && i + 1 == S.chg.size()) {
          upJoined = true;
          for (const int k : S.upCols)
            if (ctx->colCount[k] >= 0 && ctx->lb[k] != ctx->ub[k] && !S.colMark[k]) {
              S.chg.push_back(k);
              S.colMark[k] = static_cast<int>(S.chg.size());
            }
        }
      }
      if (!changed) break;
    }
  }
  // j's own implied bounds under the side.
  void own_bounds() {
    MipPresolveCtx *ctx = S.ctx;
    if (infeasible || ctx->ub[j] <= ctx->lb[j]) return;
    MprbImplied r;
    mprb_col_implied_bounds(S, j, &r);
    if (!r.hasLo && !r.hasUp) return;
    mprb_confirm_bounds(S, j, &r);
    bool moved = false;
    if (!apply_implied(S, j, r, t, &moved)) infeasible = true;
    else if (moved) something = true, dual = dual || r.dual;
  }
};

void clear_marks(ProbeState &S, int j) {
  for (const int c : S.dualList) S.dualMark[c] = 0;
  S.dualList.clear();
  for (const int e : S.chg) S.colMark[e >= 0 ? e : -1 - e] = 0;
  for (const int r : S.rowList) S.rowMark[r] = 0;
  for (const MpreEntry &e : S.ctx->lp->colMatrix[j]) S.rowMark[e.index] = 0;
  S.rowList.clear();
}

void set_bounds(MipPresolveCtx *ctx, int k, double l, double u) {
  if (l < ctx->lb[k]) mpre_set_lb(ctx, k, l), mpre_set_ub(ctx, k, u);
  else mpre_set_ub(ctx, k, u), mpre_set_lb(ctx, k, l);
}

// Column k is a side of a recorded equation (whose coefficients hold k's present scale).
bool in_equations(const ProbeState &S, int k) {
  for (const ProbeEquation &e : S.eqs)
    if (e.a == k || e.b == k) return true;
  return false;
}

void add_implication(ProbeState &S, int k, unsigned char mark) {
  if (!S.implMark[k]) S.implList.push_back(k);
  S.implMark[k] |= mark;
  ++S.implCount;
  S.ctx->probeRecords[k].flags |= (mark == 4 || mark == 16) ? PROBE_FLAG_ONE : PROBE_FLAG_ZERO;
}

// Whether the hull may fix k at its lower bound.  An integer column, or a continuous one
// whose bounds meet, loses nothing.  A continuous column whose bounds are apart by less
// than the feasibility tolerance may still have only its upper end feasible: fixed at
// the lower end, each of its rows moves by |a_ik| times the width, which a coefficient of
// a few turns into a row that no point meets.  It is fixed only when that move stays
// far below the tolerance in every live row; otherwise it keeps its narrow bounds.
bool hull_may_fix(const MipPresolveCtx *ctx, int k, double width, double ft) {
  if (mpre_is_int(ctx, k) || width <= 0.0) return true;
  double amax = 0.0;
  for (const MpreEntry &c : ctx->lp->colMatrix[k]) {
    if (c.index < 0 || c.index >= ctx->m || mpre_row_removed(ctx, c.index)) continue;
    for (const MpreEntry &e : ctx->lp->rowMatrix[c.index])
      if (e.index == k) amax = std::max(amax, std::fabs(e.value));
  }
  return amax * width <= 1e-3 * ft;
}

}  // namespace

int mprb_probe_one(ProbeState &S, int j, double lb, double ub, double up, double down, int L) {
  MipPresolveCtx *ctx = S.ctx;
  const bool jBin = mpre_is_int(ctx, j) && lb == 0.0 && ub == 1.0;
  const unsigned jFlags = ctx->probeRecords[j].flags;
  S.upCols.clear(), S.upLb.clear(), S.upUb.clear();
  std::vector<int> downCols;
  std::vector<double> downLb, downUb;
  bool anyChanged = false;
  int nbrsUp = 0, structInd = 0;
  bool dualUp = false, dualDown = false;
  double t = 1e-4;
  // A variable-bound partner of a binary j: 0 at x_j = 0, raised on the up side.
  const MprbPartner partner = jBin ? mprb_vub_partner(S, j) : MprbPartner{};
  for (int side = 1; side >= 0; --side) {
    const int Ls = ((side && (jFlags & PROBE_FLAG_ONE)) || (!side && (jFlags & PROBE_FLAG_ZERO))) ? 500 : L;
    S.chg.clear();
    S.rowList.clear();
    Side P{S, j, side, Ls, 0, 0, lb, ub, t};
    const int fs = mprb_first_step(S, j, partner.col, side, lb, ub, side ? up : down, &P.forced, &P.nbrs);
    if (side) nbrsUp = P.nbrs;
    P.nbrs = nbrsUp;
    if (fs < 0) P.infeasible = true;
    if (fs > 0) {
      P.propagate();
      P.own_bounds();
    }
    // What the side's bounds say about the rows (they must follow from the rows alone):
    // tighter coefficients of j, redundant rows of j rewritten as the implications they
    // stand for, set rows it sets to 0 that a set row of j holds removed, and what the
    // set rows of a binary j say together with the side.
    if (!P.infeasible && P.something && !P.dual && (S.effort != 0 || !(jFlags & PROBE_FLAG_COEF))) {
      int c = 0;
      if (side && lb > -BB_ACT_INF && up == lb + 1.0 && ctx->lb[j] == up) c = mprb_coef_tighten_up(S, j, lb, ub, &partner);
      else if (!side && ub < BB_ACT_INF && down == ub - 1.0 && ctx->ub[j] == down)
        c = mprb_coef_tighten_down(S, j, lb, ub);
      // Rows the side leaves redundant become the implication rows they stand for.
      if (ub - lb == 1.0 && mprb_rewrite_redundant_rows(S, j, side, lb, ub) > 0) c = 2;
      // Rows the side leaves slack, at a split at an end of j's range.  Only with the
      // strengthening on: its dry runs (which only mark columns for a later pass with
      // strengthening) cost probing time that no pass of the loop here ever uses.
      const bool atEnd = lb > -BB_ACT_INF && ub < BB_ACT_INF &&
                         (side ? up == lb + 1.0 && ctx->lb[j] == up : down == ub - 1.0 && ctx->ub[j] == down);
      if (S.strengthen && atEnd) {
        const int sr = mprb_strengthen_rows(S, S.rowList, j, side, lb, ub);
        if (sr != 0) c = std::max(c, 1);
      }
      if (mprb_set_rows_contained(S, j) > 0) c = 2;
      if (lb == 0.0 && ub == 1.0) {
        const int cr = mprb_clique_reductions(S, j, side);
        if (cr >= 3) return 3;
        if (cr > 0) c = 2;
      }
      S.structChanged = std::max(S.structChanged, c);
      if (c > 1) structInd = 1, ++S.structCount;
      if (c > 0) anyChanged = true;
    }
    t = P.t;
    (side ? dualUp : dualDown) = P.dual;
    // An implied bound of j on one side holds overall: the other side lies beyond the split.
    if (!P.infeasible && P.something) {
      if (side) S.savedUb[j] = std::min(S.savedUb[j], ctx->ub[j]);
      else S.savedLb[j] = std::max(S.savedLb[j], ctx->lb[j]);
    }
    clear_marks(S, j);
    set_bounds(ctx, j, S.savedLb[j], S.savedUb[j]);
    for (const int e : S.chg) {
      const int k = e >= 0 ? e : -1 - e;
      if (ctx->lb[k] == S.savedLb[k] && ctx->ub[k] == S.savedUb[k]) continue;
      if (!P.infeasible) {
        if (side) S.upCols.push_back(k), S.upLb.push_back(ctx->lb[k]), S.upUb.push_back(ctx->ub[k]);
        else downCols.push_back(k), downLb.push_back(ctx->lb[k]), downUb.push_back(ctx->ub[k]);
      }
      set_bounds(ctx, k, S.savedLb[k], S.savedUb[k]);
    }
    S.propWork += static_cast<long long>(S.chg.size());
    S.chg.clear();
    if (P.something) anyChanged = true;
    if (P.infeasible) return side ? -2 : -1;
  }
  int boundInd = (S.savedLb[j] > lb || S.savedUb[j] < ub) ? 1 : 0;
  if (!anyChanged) return boundInd + structInd;
  // The down side's bounds by column (colMark is clear between sides).
  for (size_t t2 = 0; t2 < downCols.size(); ++t2) S.colMark[downCols[t2]] = static_cast<int>(t2) + 1;
  const double z = S.z, ft = S.ft;
  const bool jUnit = ub - lb == 1.0;
  std::vector<int> toFix, rescaled;
  for (size_t u = 0; u < S.upCols.size(); ++u) {
    const int k = S.upCols[u];
    if (ctx->colCount[k] < 0) continue;
    const double lbU = S.upLb[u], ubU = S.upUb[u];
    const int dm = S.colMark[k];
    const double lbD = dm ? downLb[dm - 1] : S.savedLb[k], ubD = dm ? downUb[dm - 1] : S.savedUb[k];
    const bool k01 = mpre_is_int(ctx, k) && S.savedLb[k] == 0.0 && S.savedUb[k] == 1.0;
    const bool bothFixed = std::fabs(ubU - lbU) < z && std::fabs(ubD - lbD) < z && std::fabs(lbU - lbD) > z;
    // Hull of the two sides.
    const double lbH = std::min(lbU, lbD), ubH = std::max(ubU, ubD);
    const double need = (jUnit && bothFixed && !k01) ? 0.0 : ft;
    bool mayTighten = true;
    if (!mpre_is_int(ctx, k)) {
      if (ctx->lp->colFlags[k] & (BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) mayTighten = false;
      if (ctx->colCount[k] == 1) {
        const int r = ctx->lp->colMatrix[k].front().index;
        if (ctx->lp->rowSense[r] == BB_SENSE_E) mayTighten = false;
      }
    }
    if (mayTighten && lbH > S.savedLb[k] + need) {
      S.savedLb[k] = lbH;
      mpre_set_lb(ctx, k, lbH);
      boundInd = 1;
    }
    if (mayTighten && ubH < S.savedUb[k] - need) {
      S.savedUb[k] = ubH;
      mpre_set_ub(ctx, k, ubH);
      boundInd = 1;
    }
    // Equation between binaries fixed on both sides at different values.
    const bool linear = !(ctx->lp->colFlags[j] & BB_COL_NONLINEAR) && !(ctx->lp->colFlags[k] & BB_COL_NONLINEAR);
    if (bothFixed && jUnit && linear && k01 && static_cast<int>(S.eqs.size()) < PROBE_MAX_EQUATIONS) {
      const double a = lbU - lbD;
      ctx->probeRecords[k].flags |= PROBE_FLAG_EXCLUDED;
      if (std::fabs(a) > 1000.0 * z) S.eqs.push_back(ProbeEquation{j, k, a, -1.0, down * a - lbD});
    } else if (bothFixed && jUnit && linear && !k01 && mpre_is_int(ctx, k) && S.savedLb[k] == lbH &&
               S.savedUb[k] == ubH && lbH == std::floor(lbH) && ubH == std::floor(ubH) && !in_equations(S, k)) {
      // A general integer that the two sides fix at two values takes only these: it
      // becomes a 0/1 column x_k = lbH + (ubH - lbH) y, which later probes can tie to j.
      if (pre_scale_shift_col(ctx, k, lbH, ubH - lbH) != 0) return 3;
      S.savedLb[k] = ctx->lb[k], S.savedUb[k] = ctx->ub[k];
      rescaled.push_back(k);
      boundInd = 1;
      if (!structInd) structInd = 1, ++S.structCount;
      continue;
    }
    if (jBin && k01) {
      if (!dualUp && std::fabs(ubU - lbU) < z) add_implication(S, k, lbU >= z ? 4 : 2);
      if (!dualDown && std::fabs(ubD - lbD) < z) add_implication(S, k, lbD >= z ? 16 : 8);
    }
    const double width = S.savedUb[k] - S.savedLb[k];
    if (width < ft && hull_may_fix(ctx, k, width, ft)) toFix.push_back(k);
  }
  // What only the down side fixed (a rescaled column's down-side bounds are in its old
  // scale: it is left out).
  for (const int k : rescaled) S.colMark[k] = 0;
  if (jBin && !dualDown)
    for (size_t d = 0; d < downCols.size(); ++d) {
      const int k = downCols[d];
      const bool k01 = mpre_is_int(ctx, k) && S.savedLb[k] == 0.0 && S.savedUb[k] == 1.0;
      if (ctx->colCount[k] < 0 || !k01 || std::fabs(downUb[d] - downLb[d]) >= z || !S.colMark[k]) continue;
      if (S.implMark[k] & (8 | 16)) continue;
      add_implication(S, k, downLb[d] >= z ? 16 : 8);
    }
  for (const int k : downCols) S.colMark[k] = 0;
  // Columns the hull fixed leave the model; their rows are reduced by the caller.
  for (const int k : toFix) {
    if (ctx->colCount[k] < 0) continue;
    const double v = S.savedLb[k];
    set_bounds(ctx, k, v, v);
    S.savedUb[k] = v;
    for (const MpreEntry &e : ctx->lp->colMatrix[k]) S.reduceRows.push_back(e.index);
    const int ok = mpre_is_int(ctx, k) ? pre_fix_col_value(ctx, S.rec, k, S.counts)
                                       : pre_fix_col_real(ctx, S.rec, k, S.counts);
    if (!ok) return 3;
    boundInd = 1;
  }
  // What each side proved about a column it fixed (the bounds outside the probe stand
  // in the context again).
  if (jBin) {
    auto findings = [&](int k, double l, double u, int side) {
      if (ctx->colCount[k] < 0 || std::find(rescaled.begin(), rescaled.end(), k) != rescaled.end()) return 0;
      const int f = mprb_apply_column_findings(S, j, k, l, u, side);
      if (f == 1) boundInd = 1;
      if (f == 2 && !structInd) structInd = 1, ++S.structCount;
      return f;
    };
    int failed = 0;
    if (!dualUp)
      for (size_t u = 0; u < S.upCols.size() && !failed; ++u)
        failed = findings(S.upCols[u], S.upLb[u], S.upUb[u], 1) >= 3;
    if (!dualDown)
      for (size_t d = 0; d < downCols.size() && !failed; ++d)
        failed = findings(downCols[d], downLb[d], downUb[d], 0) >= 3;
    mprb_clear_apply_marks(S);
    if (failed) return 3;
  }
  return boundInd + structInd;
}
