// Probing of general-integer columns.  The range is split at the relaxation value and
// both halves are propagated; a half that cannot hold cuts the range, and the cut is
// pushed further by bound steps of growing length in the same direction until a step
// is feasible.  What both halves of the split imply together holds at the node.
#include <algorithm>
#include <cmath>

#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/probe_engine.h"
#include "mip/tree/node.h"

namespace {

// The one bit of colFlags that clear_probed drops; the column's other flag bits stay as they are.
constexpr unsigned kProbed = 4u;

void clear_probed(BnbContext *ctx, int j) {
  std::vector<unsigned> &f = ctx->lpdata.colFlags;
  if (j < static_cast<int>(f.size())) f[j] &= ~kProbed;
}

// Moves only the working bound of slot k. savedLower, col_lb and the working model stay at the
// node's value, which is what makes a probe reversible. The row activities are told first because
// they need the old bound as well as the new one.
void set_lower(BnbContext *ctx, int j, int k, int v) {
  BbIpData &ip = ctx->ipdata;
  if (ip.intLower[k] != v) prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], v);
  ip.intLower[k] = v;
}
void set_upper(BnbContext *ctx, int j, int k, int v) {
  BbIpData &ip = ctx->ipdata;
  if (ip.intUpper[k] != v) prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], v);
  ip.intUpper[k] = v;
}

// Enough on its own as long as the probe moved nothing but j; if other columns moved too,
// undo_step has to run as well.
void restore_own(ProbeEngine &E, int j, int k) {
  set_lower(E.ctx, j, k, E.savedLower[k]);
  set_upper(E.ctx, j, k, E.savedUpper[k]);
}

// Takes back everything a probe changed: the continuous activities first, then each integer bound
// that differs from the saved arrays. The last argument 0 keeps the working model out of it, since
// probes never sent it their tentative bounds.
bool undo_step(ProbeEngine &E) {
  if (E.probeLower) prop_restore_cont_activities(E.ctx, E.probeLower, E.probeUpper);
  const int rc = prop_apply_int_bounds(E.ctx, E.savedLower, E.savedUpper, E.queue, E.valueBuffer, 0);
  return !probe_refused(E, rc);
}

// A permanent cut of j's range: lower (newLower set) or upper bound, rounded onto the
// column's congruence.  Returns false on a refused working-model change.
bool cut_range(ProbeEngine &E, int j, int k, bool lowerSide, int v) {
  BnbContext *ctx = E.ctx;
  // The bounds before the cut, needed below to tell whether v is tighter and whether this cut is
  // the one that closed the range.
  int L = E.savedLower[k], U = E.savedUpper[k];
  // Rounding moves v inward, and may move it one past the opposite bound when no value fits. With
  // coefficient 1, modulus 4 and U = 6, a new lower bound 5 becomes 7, so the saved range is
  // empty, which prop_probe_general_int tests after the split.
  if (ctx->congruence_coef && ctx->congruence_modulus && ctx->congruence_coef[j] > 0) {
    if (lowerSide)
      prop_round_bounds_to_divisor(ctx, j, ctx->congruence_coef[j], ctx->congruence_modulus[j], &v, nullptr, L, U);
    else
      prop_round_bounds_to_divisor(ctx, j, ctx->congruence_coef[j], ctx->congruence_modulus[j], nullptr, &v, L, U);
  }
  const double dv = v;
  int rc = 0;
  if (lowerSide) {
    if (v > L) {
      E.savedLower[k] = v;
      ctx->col_lb[j] = dv;
      rc = node_modify_lower_bounds(ctx, 1, &j, &dv);
    }
  } else if (v < U) {
    E.savedUpper[k] = v;
    ctx->col_ub[j] = dv;
    rc = node_modify_upper_bounds(ctx, 1, &j, &dv);
  }
  // Must follow the update of the saved arrays: it moves j's working bounds, and with them the row
  // activities, onto the range just cut.
  restore_own(E, j, k);
  if (E.savedLower[k] == E.savedUpper[k] && (L != U)) {
    ctx->probe_fixed_count += 1;
    ctx->fixed_int_count += 1;
  }
  *E.changed = 1;
  return !probe_refused(E, rc ? KXERR_INTERNAL_ERROR : 0);
}

// The caller picks its cleanup from this result. After kStepNothing only j's own bound is out of
// place; after kStepLate or kStepFeasible other columns may have moved; after kStepEarly the value
// of *r decides.
enum StepResult { kStepEarly, kStepNothing, kStepLate, kStepFeasible };

// Propagation of a tentative bound of j already set: direction 0 after a raised lower
// bound, 1 after a lowered upper bound.  *r receives the column propagation's result;
// *t the total of the later steps.
StepResult propagate_step(ProbeEngine &E, int j, int direction, bool jump, int lengthLimit, int *r, int *t) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  const double ft = ctx->feas_tol, zt = ctx->zero_tol;
  *t = 0;
  *r = prop_propagate_column(j, direction, ctx, E.queue, E.probeLower, E.probeUpper, E.actLower, E.actUpper,
                             E.lambda);
  if (*r < 0) return kStepEarly;
  // This pass also fills E.rowMark, which bound_steps later hands to prop_dual_reductions. The
  // closing pass below gives a null array so that these marks survive.
  if (prop_rows_pass(ctx, &lp, ft, zt, E.rowMark, E.actLower, E.actUpper) < 0) return kStepEarly;
  // A jump to a semicontinuous level goes on to the full propagation even if the column
  // propagation reported no change.
  if (*r == 0 && !jump) return kStepNothing;
  int nImplied = 0;
  *t = prop_propagate_bounds(ctx, &nImplied, E.queue, E.queueLength, j, E.savedLower, E.savedUpper, E.actLower,
                             E.actUpper);
  if (*t < 0) return kStepLate;
  if (E.probeLower && !prop_probe_cont_rounds(E, j, lengthLimit, false, false, true, t)) return kStepLate;
  if (*t > 0 && prop_rows_pass(ctx, &lp, ft, zt, nullptr, E.actLower, E.actUpper) < 0) return kStepLate;
  return kStepFeasible;
}

// Bound steps from the lower side (lowerSide) or the upper side; returns 1 when the
// lower steps must start over (after a re-run), 0 otherwise, -1 when the engine stops.
int bound_steps(ProbeEngine &E, int j, int k, bool lowerSide, bool *duals, bool *rerunDone) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  const double ft = ctx->feas_tol, zt = ctx->zero_tol;
  // s is the number of values one step tests and n the steps taken. With L = 3, U = 20 and s = 4
  // the lower side probes the block [3, 6]; if that fails, the lower bound becomes 7.
  int s = 1, n = 0;
  const int entries = prop_col_length(&lp, j);
  for (;;) {
    const int L = E.savedLower[k], U = E.savedUpper[k];
    // Formed in 64 bits because L + s can pass the int range. The test leaves at least one value
    // outside the probed block, so the bound handed to cut_range still lies in the range.
    if (lowerSide ? !(static_cast<long long>(L) + s <= U) : !(static_cast<long long>(U) - s >= L)) break;
    ++n;
    const int probe = lowerSide ? L + s - 1 : U - s + 1;
    if (lowerSide) set_upper(ctx, j, k, probe);
    else set_lower(ctx, j, k, probe);
    int r = 0, t = 0;
    StepResult res = propagate_step(E, j, lowerSide ? 1 : 0, false, lowerSide ? E.lambda : 100, &r, &t);
    bool rerun = false;
    // Dual reductions are tried only on a feasible lower step that changed something. A negative
    // answer counts as a late failure; a positive one triggers the single re-run allowed per
    // column.
    if (res == kStepFeasible && lowerSide && t > 0 && (ctx->prelevel_tree & 0x20u) && *duals) {
      int flag = 0;
      const int d = prop_dual_reductions(ctx, E.rowMark, E.queue, E.queueLength, E.actLower, E.actUpper,
                                         ctx->row_rhs, &flag, E.probeLower ? 1 : 0, 0);
      if (d < 0) res = kStepLate;
      else if (d > 0 && !*rerunDone) rerun = true;
    }
    if (rerun) {
      *rerunDone = true;
      int nImplied = 0;
      const int p = prop_propagate_bounds(ctx, &nImplied, E.queue, E.queueLength, j, E.savedLower, E.savedUpper,
                                          E.actLower, E.actUpper);
      bool infeasible = p < 0;
      if (!infeasible && t + p > 0 && prop_rows_pass(ctx, &lp, ft, zt, nullptr, E.actLower, E.actUpper) < 0)
        infeasible = true;
      *duals = p > 0;
      if (!undo_step(E)) return -1;
      restore_own(E, j, k);
      if (infeasible) {
        clear_probed(ctx, j);
        E.count += 1;
        if (!cut_range(E, j, k, true, L + s)) return -1;
      }
      // A moved lower bound asks the caller to start again with s = 1. An unmoved one means that
      // the block stayed feasible, so the lower steps are over.
      return E.savedLower[k] != L ? 1 : 0;
    }
    const bool early = res == kStepEarly;
    if (early || res == kStepLate) {
      // With r equal to 0 the column propagation moved no other bound, so restore_own below is all
      // that an early failure needs.
      if (early && r != 0 && !undo_step(E)) return -1;
      if (!early && !undo_step(E)) return -1;
      restore_own(E, j, k);
      if (!lowerSide && !early) clear_probed(ctx, j);
      if (!cut_range(E, j, k, lowerSide, lowerSide ? L + s : U - s)) return -1;
    } else {
      if (res != kStepNothing && !undo_step(E)) return -1;
      restore_own(E, j, k);
    }
    // Only a failed block moves the saved bound; the first feasible one leaves it alone and ends
    // the series.
    const bool moved = lowerSide ? E.savedLower[k] != L : E.savedUpper[k] != U;
    if (!moved) break;
    if (early || (n > 10 && (entries > 1 || n > 10000))) {
      const long long s2 = 2LL * s;
      // The length doubles only while the new one is below the remaining width: for the range [5,
      // 12], 2 grows to 4, but 4 stays 4 because 8 is not below 7. It never shrinks within a call,
      // so the last few values may stay untested.
      if (s2 < static_cast<long long>(E.savedUpper[k]) - E.savedLower[k]) s = static_cast<int>(s2);
    }
  }
  return 0;
}

}  // namespace

int prop_probe_general_int(ProbeEngine &E, int j, int k) {
  BnbContext *ctx = E.ctx;
  BbIpData &ip = ctx->ipdata;
  const int lo0 = ip.intLower[k], up0 = ip.intUpper[k];
  const double xj = E.x ? E.x[j] : 0.5 * (static_cast<double>(lo0) + up0);
  // The tolerance lifts a value such as 2.9999999 to 3 before truncation. For 2.4 in [0, 5] v is 2
  // and the halves are [3, 5] and [0, 2].
  double tv = std::trunc(xj + ctx->int_tol);
  tv = std::max(tv, static_cast<double>(lo0));
  tv = std::min(tv, static_cast<double>(up0));
  const int v = static_cast<int>(tv);
  const int cls = j < static_cast<int>(ctx->lpdata.colClass.size()) ? ctx->lpdata.colClass[j] : 0;
  const int *sc = ip.semicontLower;
  // If the upper half is skipped or implies nothing, the list stays empty and the merge after the
  // lower half has no range to apply, as a union with an unchanged half must not tighten anything.
  E.nSaved = 0;
  for (int side = 1; side >= 0; --side) {
    if (E.savedLower[k] == E.savedUpper[k]) break;
    if ((side == 1 && cls == COLCLASS_LOCK_DOWN) || (side == 0 && cls == COLCLASS_LOCK_UP)) continue;
    const int L = E.savedLower[k], U = E.savedUpper[k];
    bool jump = false;
    int b;
    if (side == 1) {
      // Values between zero and the semicontinuous level are passed over: with v = 0, level 4 and
      // U = 9 the upper half is [4, 9], not [1, 9].
      if (sc && static_cast<long long>(v) + 1 < sc[k]) {
        b = std::min(sc[k], U);
        jump = true;
      } else {
        b = static_cast<int>(std::min<long long>(U, static_cast<long long>(v) + 1));
      }
      set_lower(ctx, j, k, b);
    } else {
      if (sc && v < sc[k] && v > L) {
        b = L;
        jump = true;
      } else {
        b = std::max(L, v);
      }
      set_upper(ctx, j, k, b);
    }
    int r = 0, t = 0;
    const StepResult res = propagate_step(E, j, side == 1 ? 0 : 1, jump, E.lambda, &r, &t);
    if (res == kStepEarly || res == kStepLate) {
      clear_probed(ctx, j);
      // A late failure is not undone yet, because the merge below still reads its bounds.
      if (res == kStepEarly && r != 0 && !undo_step(E)) return 0;
      restore_own(E, j, k);
      E.count += 1;
      // A failed half leaves its complement: if [3, 5] fails, the upper bound becomes 2; if [0, 2]
      // fails, the lower bound becomes 3.
      if (!cut_range(E, j, k, side == 0, side == 1 ? b - 1 : b + 1)) return 0;
    }
    if (res == kStepLate || (res == kStepFeasible && !(t == 0 && r == 0))) {
      int cnt = E.count;
      const int rc = prop_merge_probe_bounds_ib(ctx, &E.nSaved, E.mergeList, E.mergeSaved, E.probeLower,
                                                E.probeUpper, E.savedLower, E.savedUpper, &cnt, j, side, E.x);
      E.count = cnt;
      if (probe_refused(E, rc)) return 0;
      // The merge reads the outcome from the working bounds, so the undo has to come after it. It
      // then returns to the saved arrays including whatever the merge tightened there.
      if (!undo_step(E)) return 0;
    } else if (res == kStepFeasible) {
      if (!undo_step(E)) return 0;
    }
    restore_own(E, j, k);
  }
  if (E.savedLower[k] > E.savedUpper[k]) return 0;  // both halves failed: the range is empty
  bool duals = true, rerunDone = false;
  if (E.savedLower[k] != lo0) {
    // Runs at most twice, since bound_steps asks for a restart only from its re-run, and rerunDone
    // permits just one.
    for (;;) {
      const int rc = bound_steps(E, j, k, true, &duals, &rerunDone);
      if (rc < 0) return 0;
      if (rc == 0) break;
    }
  } else if (E.savedUpper[k] != up0) {
    if (bound_steps(E, j, k, false, &duals, &rerunDone) < 0) return 0;
  }
  return 0;
}
