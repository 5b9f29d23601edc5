// One column's implied bounds at a node, and their re-derivation.  The step reads each
// of the column's rows (and, on request, the objective bounded by the objective limit
// and, when the objective lattice is known, by the best bound) from the kept activity
// counters, takes the column's own share out and keeps the tightest bound of each side
// with the row that gave it.  The recheck compares such a bound with a fresh scan of
// its row where the kept counters may have lost precision (short or delicate rows, a
// large share cancelling against the residual, a bound pair that crosses or nearly
// meets), corrects or drops it and marks the row inexact when the two differ.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"

namespace {

// Activity figures of one row or of the objective without the column.
struct Fig {
  double Rmin, Rmax;
  int Cmin, Cmax;
};

// The two candidates a row with figures f gives a column with coefficient a.
void candidates(const Fig &f, double a, double *up, int *upCount, double *lo, int *loCount) {
  if (a > 0) {
    *up = f.Rmin / a;
    *upCount = f.Cmin;
    *lo = f.Rmax / a;
    *loCount = f.Cmax;
  } else {
    *up = f.Rmax / a;
    *upCount = f.Cmax;
    *lo = f.Rmin / a;
    *loCount = f.Cmin;
  }
}

bool set_row_class(const BbLpData &d, int i) {
  return i < static_cast<int>(d.rowClass.size()) &&
         (d.rowClass[i] == ROWCLASS_SETPACK || d.rowClass[i] == ROWCLASS_SETPACK_COMP);
}

bool tiny(double a, double v) { return v != 0.0 && std::fabs(a) < 1e-6 && std::fabs(a * v) < 1e-6; }

// Rows whose kept figures are exact by construction (unit and set rows, integral
// knapsack and integer rows) need no recheck.
bool exact_class(const BbLpData &d, int r) {
  if (r >= static_cast<int>(d.rowClass.size())) return false;
  switch (d.rowClass[r]) {
    case 1: case 3: case 4: case 6: case 15: case 22: case 26: case 28: return true;
    case 2: case 25: return (d.rowFlags[r] & ROWF_INTEGRAL) != 0;
    default: return false;
  }
}

// A large share |t| of the column cancelling against residual R makes the kept
// residual untrustworthy.
bool cancels(double t, double R, double zt) {
  return std::fabs(t) > 1e8 && std::fabs(t) * zt > std::fabs(R + t);
}

// The trust test of a row (objective: row -2) for coefficient a.
bool trusted(const BnbContext *ctx, int r, double a, int lowerFinite, int upperFinite,
             double lowerVal, double upperVal, double zt) {
  const BbLpData &d = ctx->lpdata;
  bool bad = false;
  if (r >= 0) {
    const int s = d.rowSense[r];
    if (s < 1) {
      if (a > 0 && upperFinite) bad |= cancels(a * upperVal, d.maxResidual[r], zt);
      if (a < 0 && lowerFinite) bad |= cancels(a * lowerVal, d.maxResidual[r], zt);
    }
    if (s >= 0) {
      if (a < 0 && upperFinite) bad |= cancels(a * upperVal, d.minResidual[r], zt);
      if (a > 0 && lowerFinite) bad |= cancels(a * lowerVal, d.minResidual[r], zt);
    }
    return !bad;
  }
  const double R = d.objSign > 0 ? d.objMinResidual : d.objMaxResidual;
  const bool plus = d.objSign > 0;
  if ((plus ? a < 0 : a > 0) && upperFinite) bad |= cancels(a * upperVal, R, zt);
  if ((plus ? a > 0 : a < 0) && lowerFinite) bad |= cancels(a * lowerVal, R, zt);
  return !bad;
}

struct Bounds {
  int *haveLower, *haveUpper;
  double *impliedLower, *impliedUpper;
};

// Marks the source inexact when the fresh value differs by more than 1e-9, clears
// its delicate mark when they agree within 1e-14.
void flag_rule(unsigned *flags, double fresh, double kept) {
  const double dlt = std::fabs(fresh - kept);
  if (dlt > 1e-9) *flags |= BB_ROW_INEXACT;
  if (dlt < 1e-14) *flags &= ~static_cast<unsigned>(BB_ROW_DELICATE);
}

}  // namespace

void prop_row_bound_step(int start, double c, double limit, BnbContext *ctx, double *lb,
                         double *ub, const double *rhs, int count, const int *rows,
                         const double *values, int lowerFinite, int upperFinite, double lowerVal,
                         double upperVal, int *haveLower, int *haveUpper, int *rowLower,
                         int *rowUpper, double *impliedLower, double *impliedUpper,
                         int *fromSetRow) {
  BbLpData &d = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  *haveLower = *haveUpper = 0;
  *rowLower = *rowUpper = -1;
  *impliedLower = lowerVal;
  *impliedUpper = upperVal;
  *fromSetRow = 0;
  double bestU = 1e8, bestL = -1e8;
  for (int k = start; k < count; ++k) {
    const int i = k < 0 ? -1 : rows[k];
    double a;
    int need;
    Fig f;
    if (i < 0) {
      a = c;
      if (!(std::fabs(a) > 1e-8)) continue;
      if (d.objFlags & BB_ROW_INEXACT)
        prop_objective_activity(&d, lb, ub, ip.colToInt, ip.intLower, ip.intUpper, nullptr);
      need = d.objTermCount;
      f = Fig{d.objMinResidual, d.objMaxResidual, d.objMinCount, d.objMaxCount};
      const double k0 = d.objConstant;
      if (d.objSign > 0) {
        f.Rmin += limit - k0;
        f.Cmin += 1;
        if (ctx->obj_step > 0) {
          f.Rmax = ctx->best_bound + f.Rmax - k0;
          f.Cmax += 1;
        }
      } else {
        f.Rmax += limit - k0;
        f.Cmax += 1;
        if (ctx->obj_step > 0) {
          f.Rmin = f.Rmin - ctx->best_bound - k0;
          f.Cmin += 1;
        }
      }
    } else {
      a = values[k];
      if (i >= d.nRows || !(std::fabs(a) > 1e-8) || d.rowSense[i] < -1 ||
          (d.rowFlags[i] & (BB_ROW_NONLINEAR | BB_ROW_REMOVED)))
        continue;
      if (d.rowFlags[i] & BB_ROW_INEXACT) {
        if (i >= static_cast<int>(d.rowMatrix.size())) continue;
        prop_activity_row_recompute(ctx->work_model, &d, lb, ub, rhs ? rhs : ctx->row_rhs, ip.colToInt,
                                    ip.intLower, ip.intUpper, i);
      }
      f = Fig{d.minResidual[i], d.maxResidual[i], d.minCount[i], d.maxCount[i]};
      need = d.termCount[i] - 1;
    }
    // The column's own share comes out.
    if (lowerFinite) {
      if (a > 0) { f.Rmin += a * lowerVal; f.Cmin -= 1; }
      else { f.Rmax += a * lowerVal; f.Cmax -= 1; }
    }
    if (upperFinite) {
      if (a < 0) { f.Rmin += a * upperVal; f.Cmin -= 1; }
      else { f.Rmax += a * upperVal; f.Cmax -= 1; }
    }
    double up, lo;
    int upCount, loCount;
    candidates(f, a, &up, &upCount, &lo, &loCount);
    const int code = i < 0 ? -2 : i;
    if (upCount == need && up < 2147483645.0 && up < bestU && !tiny(a, up)) {
      bestU = up;
      *haveUpper = 1;
      *impliedUpper = up;
      *rowUpper = code;
      if (i >= 0 && set_row_class(d, i)) *fromSetRow = 1;
    }
    if (loCount == need && lo > -2147483646.0 && lo > bestL && !tiny(a, lo)) {
      bestL = lo;
      *haveLower = 1;
      *impliedLower = lo;
      *rowLower = code;
      if (i >= 0 && set_row_class(d, i)) *fromSetRow = 1;
    }
  }
}

namespace {

// The recheck of one side (lowerSide: the bound came from rowLower, else rowUpper).
// Returns true when the other side was settled by the same scan.
bool recheck_side(BnbContext *ctx, bool lowerSide, double *lb, double *ub, const double *rhs,
                  const Bounds &B, int column, int row, int otherRow, int lowerFinite,
                  int upperFinite, double lowerVal, double upperVal, double c, double limit) {
  BbLpData &d = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double zt = std::max(1e-10, ctx->zero_tol);
  const bool obj = row == -2;
  if (!obj && (row < 0 || row >= d.nRows || row >= static_cast<int>(d.rowMatrix.size()))) return false;
  unsigned &flags = obj ? d.objFlags : d.rowFlags[row];
  const bool delicate = (flags & BB_ROW_DELICATE) != 0;
  const bool ordered = *B.impliedLower <= *B.impliedUpper;
  const int T0 = obj ? d.objTermCount : d.termCount[row];
  double a = c;
  if (obj) {
    if (ctx->obj_improve_min != 0.0) return false;
    if (!delicate && ordered) return false;
  } else {
    const int entries = static_cast<int>(d.rowMatrix[row].size());
    if ((!delicate && entries >= 50 && ordered) || exact_class(d, row)) return false;
    a = 0.0;
    for (const BbEntry &e : d.rowMatrix[row])
      if ((e.index >= 0 ? e.index : -1 - e.index) == column && e.value != 0.0) {
        a = e.value;
        break;
      }
    if (a == 0.0) return false;
  }
  const bool trust = trusted(ctx, row, a, lowerFinite, upperFinite, lowerVal, upperVal, zt);
  if (*B.impliedLower - zt <= *B.impliedUpper &&
      !(std::fabs(*B.impliedLower - *B.impliedUpper) <= zt && T0 < 1000) &&
      ((trust && !delicate) || T0 >= 100))
    return otherRow == row;
  // A fresh scan of the source without the column.
  int T, Cmax, Cmin;
  double Rmax, Rmin;
  if (obj) {
    prop_obj_activity_scan(&d, lb, ub, ip.colToInt, ip.intLower, ip.intUpper, nullptr, column, &T, &Cmax,
                           &Cmin, &Rmax, &Rmin);
    const double k0 = d.objConstant;
    const bool lattice = ctx->obj_step > 0 && !d.nonlinearMarked;
    if (d.objSign > 0) {
      Rmin += limit - k0;
      if (lattice) Rmax = Rmax - k0 + ctx->best_bound;
      else Cmax -= 1;
    } else {
      Rmax += limit - k0;
      if (lattice) Rmin = Rmin - k0 - ctx->best_bound;
      else Cmin -= 1;
    }
  } else {
    double skip = 0.0;
    prop_row_activity_scan(&d, rhs ? rhs : ctx->row_rhs, lb, ub, ip.colToInt, ip.intLower, ip.intUpper,
                           row, nullptr, column, &T, &Cmax, &Cmin, &Rmax, &Rmin, &skip);
  }
  double up, lo;
  int upCount, loCount;
  candidates(Fig{Rmin, Rmax, Cmin, Cmax}, a, &up, &upCount, &lo, &loCount);
  auto dropUpper = [&] { *B.impliedUpper = upperVal; *B.haveUpper = 0; };
  auto dropLower = [&] { *B.impliedLower = lowerVal; *B.haveLower = 0; };
  if (lowerSide) {
    bool otherDone = false;
    bool use = false;
    if (otherRow == row) {
      otherDone = true;
      if (upCount != T) dropUpper();
      else use = true;
    } else if (upCount == T && up < *B.impliedUpper) {
      use = true;
      otherDone = true;
    }
    if (use && *B.haveUpper) {
      flag_rule(&flags, up, *B.impliedUpper);
      if (up <= *B.impliedUpper || up < upperVal) *B.impliedUpper = up;
      else dropUpper();
    }
    if (loCount == T && *B.haveLower) {
      flag_rule(&flags, lo, *B.impliedLower);
      if (lo >= *B.impliedLower || lo > lowerVal) *B.impliedLower = lo;
      else dropLower();
    } else {
      dropLower();
    }
    return otherDone;
  }
  if (upCount != T) {
    dropUpper();
  } else {
    flag_rule(&flags, up, *B.impliedUpper);
    if (up > *B.impliedUpper && up >= upperVal) dropUpper();
    else *B.impliedUpper = up;
  }
  if (loCount == T && *B.haveLower) *B.impliedLower = std::max(lo, *B.impliedLower);
  return false;
}

}  // namespace

void prop_row_bound_recheck(BnbContext *ctx, double *lb, double *ub, const double *rhs,
                            int *haveLower, int *haveUpper, double *impliedLower,
                            double *impliedUpper, int column, int rowLower, int rowUpper,
                            int lowerFinite, int upperFinite, double lowerVal, double upperVal,
                            double c, double limit) {
  const Bounds B{haveLower, haveUpper, impliedLower, impliedUpper};
  bool upperChecked = false;
  if (*haveLower && rowLower != -1 && *impliedLower > lowerVal)
    upperChecked = recheck_side(ctx, true, lb, ub, rhs, B, column, rowLower, rowUpper, lowerFinite,
                                upperFinite, lowerVal, upperVal, c, limit);
  if (*haveUpper && !upperChecked && rowUpper != -1 && *impliedUpper < upperVal)
    recheck_side(ctx, false, lb, ub, rhs, B, column, rowUpper, rowLower, lowerFinite, upperFinite,
                 lowerVal, upperVal, c, limit);
}
