// One-row repair: a violated row is satisfied by moving one other column of it, first
// a column that harms no other row, else a column whose other rows are kept satisfied
// by planned compensating moves of further columns.  The direction test tells, for a
// column that several rows block, which rounding direction continuous columns could
// compensate in every row.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

// Length of the plan arrays; a caller of rnd_plan_compensation must supply room for this many
// moves.
constexpr int kPlanMax = 20;

// The _t versions use e only to pick a candidate and never stop short of u: with e = 1e-6, floor_t
// turns 2.9999999 into 2 and ceil_t turns 2.0000001 into 3. A row repaired by the rounded move
// therefore gets at least the step it needs.
double floor_t(double u, double e) {
  const double k = std::trunc(u + e);
  return k > u ? k - 1.0 : k;
}
double ceil_t(double u, double e) {
  const double k = std::trunc(u + e);
  return u > k ? k + 1.0 : k;
}
// The _e versions accept an integer within e of u: with e = 1e-6, floor_e turns 2.9999999 into 3
// and ceil_e turns 2.0000001 into 2.
double floor_e(double u, double e) {
  const double k = std::trunc(u + e);
  return k > u + e ? k - 1.0 : k;
}
double ceil_e(double u, double e) {
  const double k = std::trunc(u + e);
  return u - e > k ? k + 1.0 : k;
}

// An equality row that fails this test cannot be compensated: the planner gives up on it, and the
// direction test returns 0.
bool compensable(const BnbContext *ctx, int l) {
  return rnd_sense(ctx, l) == BB_SENSE_E && (rnd_row_flags(ctx, l) & 0x40000u);
}

// Directions of m with respect to its rows other than l: bit 1 may increase, bit 2
// may decrease.
int directions(const BnbContext *ctx, int m, int l) {
  bool inc = true, dec = true, eq = false;
  // Raising m lowers v * r when v * a > 0, so such a row forbids an increase. An equality row
  // other than l forbids both directions.
  rnd_for_col(ctx, m, [&](int i, double a) {
    const int v = rnd_sense(ctx, i);
    if (i == l || v == BB_SENSE_N) return;
    if (v == BB_SENSE_E) eq = true;
    else if (v * a > 0.0) inc = false;
    else dec = false;
  });
  if (eq) return 0;
  return (inc ? 1 : 0) | (dec ? 2 : 0);
}

bool is_cone_member(const BnbContext *ctx, int m) { return (rnd_col_flags(ctx, m) & 16u) != 0; }

// The planned move of column m of row l by step, within its bounds and the directions
// row l allows.  An integer column stops at the last integer short of the step, or with
// pastStep at the first one beyond it.  *movable false when m cannot move that way at
// all; 0 when it can but no step is left.
double compensating_move(const BnbContext *ctx, int m, int l, const double *x, double step,
                         double ie, bool pastStep, bool *movable) {
  const double lbm = rnd_lb(ctx, m), ubm = rnd_ub(ctx, m);
  // This looks at the bounds and the sign of step alone. A column held by its other rows is still
  // reported as movable, with a move of 0, so callers test the returned value as well.
  const bool mvUp = step > 0.0 && ubm - 1e-5 > x[m], mvDown = step < 0.0 && x[m] > lbm + 1e-5;
  *movable = mvUp || mvDown;
  if (!*movable) return 0.0;
  const int dirs = directions(ctx, m, l);
  double d = 0.0;
  if (!rnd_is_int(ctx, m)) {
    if (mvUp && (dirs & 1)) d = std::min(ubm - x[m], step);
    else if (mvDown && (dirs & 2)) d = std::max(lbm - x[m], step);
  } else if (mvUp && (dirs & 1)) {
    const double u = x[m] + std::min(ubm - x[m], step);
    // With x[m] = 1, a step of 1.4 and a distant bound, u is 2.4: the move is 1 normally and 2
    // with pastStep. The outer min keeps the rounded value within the bound.
    d = std::min((pastStep ? ceil_e(u, ie) : floor_e(u, ie)) - x[m], ubm - x[m]);
    if (!(d > 0.0)) d = 0.0;
  } else if (mvDown && (dirs & 2)) {
    const double u = x[m] + std::max(lbm - x[m], step);
    d = std::max((pastStep ? floor_e(u, ie) : ceil_e(u, ie)) - x[m], lbm - x[m]);
    if (!(d < 0.0)) d = 0.0;
  }
  return d;
}

// Appends the move of column m to value v to the plan; false when the plan is full.
bool plan_move(int m, double v, int *count, int *planCols, double *planVals) {
  if (*count >= kPlanMax) return false;
  planCols[*count] = m;
  planVals[*count] = v;
  ++*count;
  return true;
}

}  // namespace

// Returns 1 once row i holds and -1 otherwise. Moves already made are not taken back on -1, so x,
// r and *obj may differ from their state on entry.
int rnd_fix_violated_row(BnbContext *ctx, int i, const int *skip, double *x, double *r,
                         double *obj, double tol) {
  const int v = rnd_sense(ctx, i);
  if (v == BB_SENSE_N) return 1;
  const std::vector<BbEntry> &row = rnd_row(ctx, i);
  const double ie = ctx->int_tol;
  if (v == BB_SENSE_E) {
    const bool intsOk = (rnd_row_flags(ctx, i) & 1u) != 0;
    for (const BbEntry &e : row) {
      const int k = e.index;
      const double a = e.value;
      if (k < 0 || a == 0.0 || (skip && skip[k])) continue;
      const bool isInt = rnd_is_int(ctx, k);
      // With a coefficient of 1 or -1 the step equals the residual in size, so a whole residual
      // can be closed by a whole move.
      if (isInt && !(intsOk && std::fabs(a) == 1.0)) continue;
      const int nk = rnd_col_len(ctx, k);
      const double lb = rnd_lb(ctx, k), ub = rnd_ub(ctx, k);
      // A count of nk - 1 leaves one row that does not permit the decrease, which is this equality
      // itself; the other rows of k are not harmed.
      if (rnd_dec_safe(ctx, k) == nk - 1 && a * r[i] < 0.0 && x[k] > lb + 1e-5) {
        // Moving by r / a brings the residual to zero: with a = 2, r = -6 and x[k] = 5 the new
        // value is 2. If the bound stops it earlier, the columns that follow work on the residual
        // that remains.
        double u = std::max(lb, x[k] + r[i] / a);
        if (!(x[k] - 1e-5 > u)) continue;
        if (isInt) u = std::max(lb, floor_t(u, ie));
        rnd_move_column(k, u, ctx, x, r, obj);
        if (std::fabs(r[i]) <= tol) return 1;
      } else if (rnd_inc_safe(ctx, k) == nk - 1 && a * r[i] > 0.0 && ub - 1e-5 > x[k]) {
        double u = std::min(ub, x[k] + r[i] / a);
        if (u > x[k] + 1e-5) {
          if (isInt) u = std::min(ub, ceil_t(u, ie));
          rnd_move_column(k, u, ctx, x, r, obj);
          if (std::fabs(r[i]) <= tol) return 1;
        }
      }
    }
    return -1;
  }
  const double s = v;
  // First pass: free movers.
  for (const BbEntry &e : row) {
    const int k = e.index;
    const double a = e.value;
    if (k < 0 || a == 0.0 || (skip && skip[k])) continue;
    const int cls = rnd_col_class(ctx, k);
    const double lb = rnd_lb(ctx, k), ub = rnd_ub(ctx, k);
    const bool isInt = rnd_is_int(ctx, k);
    if (cls == 3 && a * r[i] < 0.0 && x[k] > lb + 1e-5) {
      double u = std::max(lb, x[k] + r[i] / a);
      if (x[k] - 1e-5 > u) {
        // Rounding past the target is fine here, because an inequality may end with slack.
        if (isInt) u = std::max(lb, floor_t(u, ie));
        rnd_move_column(k, u, ctx, x, r, obj);
        if (s * r[i] >= -tol) return 1;
      }
    } else if (cls == 4 && a * r[i] > 0.0 && ub - 1e-5 > x[k]) {
      double u = std::min(ub, x[k] + r[i] / a);
      if (u > x[k] + 1e-5) {
        if (isInt) u = std::min(ub, ceil_t(u, ie));
        rnd_move_column(k, u, ctx, x, r, obj);
        if (s * r[i] >= -tol) return 1;
      }
    }
  }
  // Second pass: compensated movers.
  int pc[kPlanMax];
  double pv[kPlanMax];
  // This pass starts from the residual the free movers left. It takes the directions they could
  // not use, where another row of k may be harmed and has to be compensated.
  for (const BbEntry &e : row) {
    const int k = e.index;
    const double a = e.value;
    if (k < 0 || a == 0.0 || (skip && skip[k])) continue;
    const int cls = rnd_col_class(ctx, k);
    const double lb = rnd_lb(ctx, k), ub = rnd_ub(ctx, k);
    const bool isInt = rnd_is_int(ctx, k);
    bool down;
    double u;
    if (cls != 3 && a * r[i] < 0.0) {
      if (!(x[k] > lb + 1e-5)) continue;
      u = x[k] + r[i] / a;
      if (isInt) u = rnd_floor(u);
      u = std::max(u, lb);
      if (!(x[k] - 1e-5 > u)) continue;
      down = true;
    } else if (cls != 4 && a * r[i] > 0.0) {
      if (!(ub - 1e-5 > x[k])) continue;
      u = x[k] + r[i] / a;
      if (isInt) u = rnd_ceil(u);
      u = std::min(u, ub);
      if (!(u > x[k] + 1e-5)) continue;
      down = false;
    } else {
      continue;
    }
    // The planner may pull u back towards x[k]; the copy shows whether an integer target must be
    // rounded again.
    const double u0 = u;
    int count = 0;
    if (rnd_plan_compensation(ctx, k, skip, &u, i, x, r, &count, pc, pv) == 0 || u == x[k]) continue;
    if (isInt && u != u0) {
      // The new rounding goes towards x[k], since going further would break the row that shortened
      // the move. Moving down from 6 with u cut to 3.4, mm is 3 and u becomes 4.
      const double mm = std::trunc(u + ie);
      if (std::fabs(mm - u) > ctx->zero_tol) {
        if (down && u > mm) u = mm + 1.0;
        else if (!down && mm > u) u = mm - 1.0;
        else u = mm;
      }
    }
    u = std::min(std::max(u, lb), ub);
    if (down ? !(u < x[k]) : !(u > x[k])) continue;
    // Column k moves first, because the compensating moves are judged against residuals that
    // already include it.
    rnd_move_column(k, u, ctx, x, r, obj);
    rnd_apply_compensation(ctx, x, r, obj, count, pc, pv, tol);
    bool bad = false;
    // A planned move can be refused when applied, so the rows that k's move could have harmed are
    // tested on the real residuals.
    rnd_for_col(ctx, k, [&](int l, double alk) {
      const int vl = rnd_sense(ctx, l);
      if (bad || l == i || vl == BB_SENSE_N) return;
      if (vl == BB_SENSE_E) {
        if (std::fabs(r[l]) > tol) bad = true;
      } else if (((down && vl * alk < 0.0) || (!down && vl * alk > 0.0)) && vl * r[l] < -tol) {
        bad = true;
      }
    });
    if (bad) return -1;
    if (s * r[i] > -tol) return 1;
  }
  return -1;
}

// Builds a plan without touching x or r. It returns 0 if some row can be neither compensated nor
// met by a shorter move; *target and the plan are then not to be used.
int rnd_plan_compensation(const BnbContext *ctx, int k, const int *skip, double *target, int i,
                          const double *x, const double *r, int *count, int *planCols,
                          double *planVals) {
  const double t = ctx->feas_tol, ie = ctx->int_tol;
  double T = *target;
  *count = 0;
  int ok = 1;
  const int nk = rnd_col_len(ctx, k);
  // The two counts add up to nk when each row permits exactly one direction. Inequality rows get
  // compensating moves only in that case; otherwise they can just shorten the target.
  const bool lockedAll = rnd_inc_safe(ctx, k) + rnd_dec_safe(ctx, k) == nk;
  // The rows of k are collected first (the target may shrink while walking them).
  std::vector<std::pair<int, double>> rows;
  rnd_for_col(ctx, k, [&](int l, double a) {
    if (l != i && rnd_sense(ctx, l) != BB_SENSE_N) rows.emplace_back(l, a);
  });
  for (const auto &p : rows) {
    if (!ok) break;
    const int l = p.first;
    const double alk = p.second;
    // Residual of row l with k at the current target T, which earlier rows may have shortened
    // already.
    double rho = r[l] - (T - x[k]) * alk;
    const int vl = rnd_sense(ctx, l);
    const double sl = rnd_sign(ctx, l);
    if (vl == BB_SENSE_E) {
      if (!(std::fabs(rho) > t)) continue;
      if (!compensable(ctx, l)) {
        ok = 0;
        break;
      }
      for (const BbEntry &e : rnd_row(ctx, l)) {
        const int m = e.index;
        const double alm = e.value;
        if (m < 0 || m == k || alm == 0.0 || (skip && skip[m]) || is_cone_member(ctx, m)) continue;
        if (rnd_col_len(ctx, m) > 1 && !(rnd_col_flags(ctx, m) & 2u)) continue;
        bool movable = false;
        // An equality must not be overshot, so an integer column stops short here; the inequality
        // branch below passes true and may go beyond.
        const double d = compensating_move(ctx, m, l, x, rho / alm, ie, false, &movable);
        if (!movable) {
          if (std::fabs(rho) < t) break;
          continue;
        }
        if (d != 0.0) {
          if (!plan_move(m, x[m] + d, count, planCols, planVals)) {
            ok = 0;
            break;
          }
          rho -= alm * d;
        }
        if (std::fabs(rho) < t) break;
      }
      if (!ok) break;
      if (std::fabs(rho) > t) {
        const double T2 = T + rho / alk;  // the value that makes row l tight
        // The shorter target must lie strictly between x[k] and T, or the move would vanish or
        // reverse. With x[k] = 0, T = 4, alk = 2 and r[l] = 5, rho is -3 and T2 is 2.5.
        if (!((T2 > x[k] && T2 < T) || (T2 < x[k] && T2 > T))) {
          ok = 0;
          break;
        }
        T = T2;
      }
      continue;
    }
    if (!(sl * rho < t)) continue;
    if (lockedAll) {
      for (const BbEntry &e : rnd_row(ctx, l)) {
        const int m = e.index;
        const double alm = e.value;
        if (m < 0 || m == k || alm == 0.0 || (skip && skip[m]) || is_cone_member(ctx, m)) continue;
        // Compensation goes on until the violation is at most a hundredth of t, which leaves a
        // margin below the limit tested after the loop.
        if (100.0 * sl * rho >= -t) break;
        bool movable = false;
        const double d = compensating_move(ctx, m, l, x, rho / alm, ie, true, &movable);
        if (!movable) continue;
        if (d != 0.0) {
          if (!plan_move(m, x[m] + d, count, planCols, planVals)) {
            ok = 0;
            break;
          }
          rho -= alm * d;
        }
        if (sl * rho >= -t) break;
      }
      if (!ok) break;
    }
    if (sl * rho < -t) {
      const double T2 = T + rho / alk;  // the value that makes row l tight
      if (!((T2 > x[k] && T2 < T) || (T2 < x[k] && T2 > T))) {
        ok = 0;
        break;
      }
      // Moves planned for earlier rows are not recomputed for the shorter target;
      // rnd_apply_compensation tests them against the actual residuals.
      T = T2;
    }
  }
  *target = T;
  return ok;
}

// Takes the planned moves in order and silently drops one that would harm a row, so the caller has
// to check the result itself.
void rnd_apply_compensation(BnbContext *ctx, double *x, double *r, double *obj, int count,
                            const int *planCols, const double *planVals, double tol) {
  for (int p = 0; p < count; ++p) {
    const int m = planCols[p];
    const double u = planVals[p];
    bool ok = true;
    rnd_for_col(ctx, m, [&](int l, double a) {
      const int vl = rnd_sense(ctx, l);
      if (!ok || vl == BB_SENSE_N) return;
      const double rho = r[l] - a * (u - x[m]);
      if (vl == BB_SENSE_E) {
        // An equality row must stay within tol or at least not move away from 0.
        if (std::fabs(rho) > tol && std::fabs(rho) > std::fabs(r[l])) ok = false;
        return;
      }
      const double sl = rnd_sign(ctx, l);
      // A row that is already violated accepts the move if it strictly reduces the violation, even
      // when the row stays violated.
      if (!(sl * rho >= -tol || (sl * r[l] <= -tol && sl * rho > sl * r[l]))) ok = false;
    });
    if (ok) rnd_move_column(m, u, ctx, x, r, obj);
  }
}

// Returns 2 if rounding up can be compensated, 4 for down, 6 for both and 0 for neither. It only
// estimates: x stays unchanged, so one continuous column may be counted on in several rows.
int rnd_rounding_directions(const BnbContext *ctx, int j, const double *x, const double *r) {
  const double t = ctx->feas_tol;
  double d = std::max(std::trunc(x[j]), rnd_lb(ctx, j));
  double D, U;
  // The two candidates are neighbouring integers within the upper bound: x[j] = 2.6 gives 2 and 3,
  // while x[j] = 3 at an upper bound of 3 also gives 2 and 3.
  if (d + 1.0 <= rnd_ub(ctx, j)) {
    D = d;
    U = d + 1.0;
  } else {
    D = rnd_ub(ctx, j) - 1.0;
    U = rnd_ub(ctx, j);
  }
  bool canD = true, canU = true;
  const int nj = rnd_col_len(ctx, j);
  const bool lockedAll = rnd_inc_safe(ctx, j) + rnd_dec_safe(ctx, j) == nj;
  bool zero = false;
  rnd_for_col(ctx, j, [&](int l, double alj) {
    const int vl = rnd_sense(ctx, l);
    if (zero || vl == BB_SENSE_N || (!canD && !canU)) return;
    // Both roundings are followed side by side, each with its own residual, so one walk over the
    // row settles both.
    double rD = r[l] - (D - x[j]) * alj, rU = r[l] - (U - x[j]) * alj;
    const double sl = rnd_sign(ctx, l);
    auto absorb = [&](double *rho, const BbEntry &e) {
      const int m = e.index;
      const double step = *rho / e.value;
      const double lbm = rnd_lb(ctx, m), ubm = rnd_ub(ctx, m);
      const int dirs = directions(ctx, m, l);
      double dd = 0.0;
      if (step > 0.0 && ubm - 1e-5 > x[m] && (dirs & 1)) dd = std::min(ubm - x[m], step);
      else if (step < 0.0 && x[m] > lbm + 1e-5 && (dirs & 2)) dd = std::max(lbm - x[m], step);
      *rho -= e.value * dd;
    };
    if (vl == BB_SENSE_E) {
      if (!compensable(ctx, l)) {
        zero = true;
        return;
      }
      for (const BbEntry &e : rnd_row(ctx, l)) {
        const int m = e.index;
        // Integer columns are left out here, although the planner may use them, so a direction is
        // reported on the strength of continuous columns alone.
        if (m < 0 || m == j || e.value == 0.0 || is_cone_member(ctx, m) || rnd_is_int(ctx, m)) continue;
        if (rnd_col_len(ctx, m) > 1 && !(rnd_col_flags(ctx, m) & 2u)) continue;
        if (canD && 100.0 * std::fabs(rD) > t) absorb(&rD, e);
        if (canU && 100.0 * std::fabs(rU) > t) absorb(&rU, e);
        if ((!canD || std::fabs(rD) < t) && (!canU || std::fabs(rU) < t)) break;
      }
      canD = canD && std::fabs(rD) <= t;
      canU = canU && std::fabs(rU) <= t;
      return;
    }
    if (lockedAll) {
      for (const BbEntry &e : rnd_row(ctx, l)) {
        const int m = e.index;
        if (m < 0 || m == j || e.value == 0.0 || is_cone_member(ctx, m) || rnd_is_int(ctx, m)) continue;
        if (canD && 100.0 * sl * rD < -t) absorb(&rD, e);
        if (canU && 100.0 * sl * rU < -t) absorb(&rU, e);
        if ((!canD || sl * rD >= -t) && (!canU || sl * rU >= -t)) break;
      }
    }
    // A direction once lost stays lost; without compensation this is a plain test of the rounded
    // residual.
    canD = canD && sl * rD >= -t;
    canU = canU && sl * rU >= -t;
  });
  if (zero) return 0;
  return (canU ? 2 : 0) + (canD ? 4 : 0);
}
