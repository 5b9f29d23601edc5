// Integer bound propagation rounds on the context's integer bounds: congruence
// rounding, row tightening, variable-bound implications, semicontinuous jumps, the
// integer equality step and implied fixings, repeated until nothing changes; the row
// test that finds infeasible and droppable rows from the activities; congruence
// rounding of single bounds; installing a set of integer bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/node.h"

namespace {

// An upper bound of kUpInf or more counts as infinite. kLoInf is itself still finite: the infinite
// lower bounds are -2147483646 and below.
const int kUpInf = 2147483645;
const int kLoInf = -2147483645;

// prop_rows_pass recomputes rows of these classes only when they are flagged inexact, and takes
// their first failed test as final, without the second, looser tolerance.
bool protected_row(unsigned char c) {
  switch (c) {
    case 1: case 3: case 4: case 6: case 15: case 22: case 23: case 26: case 28: return true;
    default: return false;
  }
}

// The infeasibility test of one row with tolerance tol.
bool row_infeasible(int sense, bool tight, int T, int Cmin, int Cmax, double Rmin, double Rmax,
                    double tol) {
  // An equality row gets a verdict only when both counts equal T. An L row with Cmin == T fails at
  // Rmin = -0.5, and a G row with Cmax == T fails at Rmax = 0.5. The tight flag adds the test of
  // the opposite side to L and G rows.
  if (sense == BB_SENSE_E)
    return Cmin == T && Cmax == T && (Rmin < Rmax - tol || Rmin < -tol || Rmax > tol);
  if (sense == BB_SENSE_L)
    return (Rmin < Rmax - tol * (std::fabs(Rmin) + 1) && Cmin == T && Cmax == T - 1) ||
           (Cmin == T && Rmin < -tol) || (tight && Rmax > tol && Cmax == T - 1);
  return (Cmax == T && (Rmax > tol || (Rmin < Rmax - tol * (std::fabs(Rmax) + 1) && Cmin == T - 1))) ||
         (tight && Rmin < -tol && Cmin == T - 1);
}

// Moves integer slot k's lower (upper) bound to v with the activity update.
void set_int_lower(BnbContext *ctx, int k, int v) {
  // The activity update needs the old bound, so it comes before the store. There is no check for
  // an unchanged value here; callers compare first.
  BbIpData &ip = ctx->ipdata;
  prop_int_lb_changed(&ctx->lpdata, ip.intCols[k], ip.intLower[k], v);
  ip.intLower[k] = v;
}
void set_int_upper(BnbContext *ctx, int k, int v) {
  BbIpData &ip = ctx->ipdata;
  prop_int_ub_changed(&ctx->lpdata, ip.intCols[k], ip.intUpper[k], v);
  ip.intUpper[k] = v;
}

}  // namespace

// The products m x are formed in 64 bits, so that large negative bounds cannot
// overflow; the limit L keeps the search for a divisible product short.
void prop_round_bounds_to_divisor(BnbContext *, int, int m, int d, int *lower, int *upper,
                                  int lowLimit, int highLimit) {
  if (m < 1 || d == 0) return;
  const int L = kUpInf / m;
  // An infinite lower bound is left alone, as there is no finite value to start the search from.
  if (lower && *lower >= kLoInf) {
    std::int64_t x = *lower;
    // Steps up to the next x with m x divisible by d: for m = 3, d = 4 a lower bound 5 becomes 8,
    // since 24 is divisible. If nothing fits up to highLimit, x ends at highLimit + 1, which the
    // caller sees as an empty range.
    if ((m * x) % d != 0 && x < L) {
      if (x <= highLimit)
        do x += 1; while ((m * x) % d != 0 && x <= highLimit && x < L);
      *lower = static_cast<int>(x);
    }
  }
  if (upper && *upper < kUpInf) {
    std::int64_t y = *upper;
    if ((m * y) % d != 0) {
      // The mirror search downward: for m = 3, d = 4 an upper bound 7 becomes 4. It ends at
      // lowLimit - 1 when nothing fits, and a bound of L or more stays unrounded.
      while (!(y < lowLimit || y >= L)) {
        y -= 1;
        if ((m * y) % d == 0) break;
      }
      *upper = static_cast<int>(y);
    }
  }
}

void prop_round_bounds_to_divisor2(BnbContext *ctx, int column, int m, int d, int *lower,
                                   int *upper) {
  if (m < 1 || d == 0) return;
  // Without an integer slot there are no bounds to limit the search, so a continuous column is
  // left as it is.
  const int k = ctx->ipdata.colToInt ? ctx->ipdata.colToInt[column] : -1;
  if (k < 0) return;
  prop_round_bounds_to_divisor(ctx, column, m, d, lower, upper, ctx->ipdata.intLower[k],
                               ctx->ipdata.intUpper[k]);
}

int prop_rows_pass(BnbContext *ctx, BbLpData *d, double tol, double ztol, int *rowStatus,
                   const double *lb, const double *ub) {
  const BbIpData &ip = ctx->ipdata;
  // Dropping a row uses a much smaller tolerance than failing one: tol = 1e-6 gives 1e-8 here.
  const double tolR = std::min(1e-7, tol / 100.0);
  for (int i = 0; i < d->nRows; ++i) {
    if (rowStatus) rowStatus[i] = 0;
    const int sense = d->rowSense[i];
    unsigned char &cls = d->rowClass[i];
    // cls refers to the stored class, so a free or removed row stays marked redundant for later
    // passes too.
    if (sense == BB_SENSE_N || (d->rowFlags[i] & BB_ROW_REMOVED) || cls == ROWCLASS_REDUNDANT) {
      cls = ROWCLASS_REDUNDANT;
      if (rowStatus) rowStatus[i] = 1;
      continue;
    }
    if (d->rowFlags[i] & BB_ROW_NONLINEAR) continue;
    const bool tight = (d->rowFlags[i] & BB_ROW_TIGHT) != 0;
    // These rows are not recomputed on suspicion. The last condition covers rows with no row-wise
    // matrix, for which there is nothing to recompute from.
    const bool exact = protected_row(cls) || (d->rowFlags[i] & ROWF_INTEGRAL) ||
                       i >= static_cast<int>(d->rowMatrix.size());
    // Copies the stored figures into locals, so it must be called again after each recomputation
    // or the tests would use the old values.
    auto fig = [&](int &T, int &Cmin, int &Cmax, double &Rmin, double &Rmax) {
      T = d->termCount[i];
      Cmin = d->minCount[i];
      Cmax = d->maxCount[i];
      Rmin = d->minResidual[i];
      Rmax = d->maxResidual[i];
    };
    int T, Cmin, Cmax;
    double Rmin, Rmax;
    fig(T, Cmin, Cmax, Rmin, Rmax);
    if (!exact) {
      // The stored residuals are updated bound by bound and can gather rounding error. A row is
      // therefore recomputed when it is flagged inexact or when its figures point to a verdict,
      // and left alone otherwise.
      bool redo = (d->rowFlags[i] & BB_ROW_INEXACT) != 0;
      if (!redo) {
        if (sense == BB_SENSE_E)
          redo = Cmin == T && Cmax == T && (Rmin < Rmax - tol || Rmin < -tol || Rmax > tol);
        else if (sense == BB_SENSE_L)
          redo = (Cmin == T && Rmin < -tol) || (Rmin < Rmax - tol && Cmin == T && Cmax == T - 1) ||
                 (rowStatus && Cmax == T - 1 && Rmax > tol);
        else
          redo = (Cmax == T && Rmax > tol) || (Rmin < Rmax - tol && Cmin == T - 1 && Cmax == T) ||
                 (rowStatus && Cmin == T - 1 && Rmin < -tol);
      }
      if (redo) {
        prop_activity_row_recompute(ctx->work_model, d, lb, ub, ctx->row_rhs, ip.colToInt,
                                    ip.intLower, ip.intUpper, i);
        fig(T, Cmin, Cmax, Rmin, Rmax);
      }
    } else if ((d->rowFlags[i] & BB_ROW_INEXACT) && i < static_cast<int>(d->rowMatrix.size())) {
      prop_activity_row_recompute(ctx->work_model, d, lb, ub, ctx->row_rhs, ip.colToInt, ip.intLower,
                                  ip.intUpper, i);
      fig(T, Cmin, Cmax, Rmin, Rmax);
    }
    bool candidate = false;
    if (sense == BB_SENSE_E) {
      candidate = row_infeasible(sense, tight, T, Cmin, Cmax, Rmin, Rmax, tol);
    } else if (sense == BB_SENSE_L) {
      candidate = row_infeasible(sense, tight, T, Cmin, Cmax, Rmin, Rmax, tol);
      // An L row is droppable when even its largest activity keeps it satisfied, that is, when
      // Rmax is above -tolR. With rowStatus null no row is marked.
      if (!candidate && rowStatus && Cmax == T - 1 &&
          ((Cmin == T && std::fabs(Rmin - Rmax) < ztol) || Rmax > -tolR) && !(tight && Rmax > tol))
        rowStatus[i] = 1;
    } else {
      candidate = row_infeasible(sense, tight, T, Cmin, Cmax, Rmin, Rmax, tol);
      if (!candidate && rowStatus && Cmin == T - 1 &&
          ((Cmax == T && std::fabs(Rmin - Rmax) < ztol) || Rmin < tolR) && !(tight && Rmin < -tol))
        rowStatus[i] = 1;
    }
    if (!candidate) continue;
    // Row i is reported as -(i + 1), so -1 stands for row 0 as well as for any protected row.
    // Callers in this file test only the sign.
    if (protected_row(cls)) return -1;
    const double rmax = i < static_cast<int>(d->rowMaxCoef.size()) ? d->rowMaxCoef[i] : 0.0;
    const double W = std::max(std::fabs(ctx->row_rhs[i]), rmax);
    if (sense == BB_SENSE_G && W < 100.0) return -(i + 1);
    // The second tolerance grows with the size of the row. For W = 100 and tol = 1e-6 it is
    // 1.1e-5, so an L row with Rmin = -5e-6 fails the first test but is let through here. The cap
    // is 1e-4.
    const double t2 = std::min(1e-4, (std::sqrt(W) + 1.0) * tol);
    if (row_infeasible(sense, tight, T, Cmin, Cmax, Rmin, Rmax, t2)) return -(i + 1);
  }
  return 0;
}

int prop_propagate_bounds(BnbContext *ctx, int *nImplied, int *work, int workLength, int column,
                          const int *lowerBefore, const int *upperBefore, double *lb, double *ub) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols, n = lp.nCols, m = lp.nRows;
  *nImplied = 0;
  int changed = 0;
  const double s = lp.objSign;
  double low = s * -1e30, high = s * 1e30;
  int *mark = nullptr, *rowStatus = nullptr;
  // The work array holds nInt entries for the implied fixings, then n marks, then m row states.
  // With nInt = 3, n = 5 and m = 2 the marks start at 3, the states at 8, and 10 entries are
  // needed. A shorter array leaves the pointers null and the steps run without them.
  if (work && nInt + n <= workLength) {
    mark = work + nInt;
    std::fill(mark, mark + n, 0);
  }
  if (work && workLength >= m + n + nInt) rowStatus = work + nInt + n;
  if (lp.nonlinearMarked == 0 && ctx->best_bound > -1e30 && ctx->best_bound < 1e30)
    low = ctx->best_bound * s;
  int useLimit = 0;
  if (ctx->bnb_status == 3 || ctx->use_cutoff) {
    useLimit = 1;
    high = ctx->bnb_status == 3 ? ctx->incumbent_val * s : ctx->cutoff_value;
  }
  const bool implied = (ctx->prelevel_tree & 128u) != 0 && work && nInt <= workLength;
  if (column != -1 && implied) {
    const int c = prop_implied_fixings(ctx, column, work);
    if (c < 0) return c;
    *nImplied += c;
    if (c) changed = 1;
    // A positive mark makes the variable-bound and semicontinuous steps pass over the column; the
    // congruence step skips only negative marks.
    if (mark && ip.colToInt[column] >= 0) mark[column] = 1;
  }
  int eqAttempts = 0;
  // The cap ends long chains of small tightenings. The bounds reached by then are kept and
  // reported as a change.
  for (int round = 0; round < 11; ++round) {
    // a. Congruences.
    if (ctx->congruence_coef) {
      for (int k = 0; k < nInt; ++k) {
        const int j = ip.intCols[k], mm = ctx->congruence_coef[j];
        if (mm < 1 || (mark && mark[j] < 0)) continue;
        int lo = ip.intLower[k];
        prop_round_bounds_to_divisor(ctx, j, mm, ctx->congruence_modulus[j], &lo, nullptr, 0, ip.intUpper[k]);
        if (lo > ip.intLower[k]) {
          set_int_lower(ctx, k, lo);
          changed = 1;
          // The search may have ended one above the upper bound, which means that no value in the
          // range meets the congruence.
          if (lo > ip.intUpper[k]) return -1;
        }
        int up = ip.intUpper[k];
        prop_round_bounds_to_divisor(ctx, j, mm, ctx->congruence_modulus[j], nullptr, &up, ip.intLower[k], 0);
        if (up < ip.intUpper[k]) {
          set_int_upper(ctx, k, up);
          changed = 1;
        }
      }
    }
    // b. Rows.
    int fixed = 0;
    int r = prop_tighten_from_rows(&lp, nullptr, nInt, ctx->int_tol, useLimit, low, high, ip.intCols,
                                   ip.colToInt, ip.intLower, ip.intUpper, ctx->row_rhs, lb, ub,
                                   nullptr, mark, nullptr, &fixed, 0, 0);
    *nImplied += fixed;
    // Any negative result means infeasible and is passed straight up, leaving the bounds half
    // changed; the caller has to restore them.
    if (r < 0) return r;
    // c. Variable-bound implications: a binary at 1 lifts its column to the record's level.
    for (int q = 0; q < ctx->vub_rows.count; ++q) {
      const VubRecord &v = ctx->vub_rows.records[q];
      const int a = v.binary, b = v.column;
      if (a < 0 || b < 0 || a >= n || b >= n) continue;
      const int ka = ip.colToInt[a], kb = ip.colToInt[b];
      if (ka < 0 || kb < 0 || ip.intLower[ka] <= 0 || (mark && mark[b] != 0)) continue;
      const double t = std::trunc(v.value);
      // The comparison with the current lower bound also keeps the cast in range, since t then
      // lies between two int values. A level of 3.7 lifts the column to 3.
      if (t < 2147483645.0 && ip.intLower[kb] < t) {
        set_int_lower(ctx, kb, static_cast<int>(t));
        r += 1;
      }
    }
    // d. Semicontinuous jumps.
    if (ip.semicontLower) {
      for (int k = 0; k < nInt; ++k) {
        const int j = ip.intCols[k];
        if (mark && mark[j] != 0) continue;
        // A lower bound that has risen above lb but is still under the semicontinuous level can
        // only mean the level itself: with lb = 0, lower bound 1 and level 4 it becomes 4.
        if (lb[j] + 0.5 < ip.intLower[k] && ip.intLower[k] < ip.semicontLower[k]) {
          set_int_lower(ctx, k, ip.semicontLower[k]);
          r += 1;
        }
      }
    }
    // e. Integer equality rows, at most twice.
    if (r == 0 && eqAttempts < 2) {
      r = prop_int_equality_tighten(&lp, nullptr, ctx->int_tol, ip.colToInt, ip.intLower, ip.intUpper,
                                    ctx->row_rhs, lb, ub, nullptr, mark, nullptr, nullptr, 0, 0);
      if (r < 0) return r;
      eqAttempts += r == 0 ? 2 : 1;
    }
    // Congruence changes set changed but not r, so on their own they do not start another round,
    // though the function still returns 1.
    if (r == 0) break;
    // f. Row test and the fixings implied by binaries that became fixed.
    changed = 1;
    const int t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, rowStatus, lb, ub);
    if (t < 0) return t;
    if (lowerBefore && implied) {
      for (int k = 0; k < nInt; ++k) {
        const int j = ip.intCols[k];
        // Picks binaries that were open before the probe and are fixed now. upperBefore is read
        // whenever lowerBefore is given, so the two must come together.
        if (lowerBefore[k] != 0 || upperBefore[k] != 1 || ip.intLower[k] != ip.intUpper[k] ||
            (mark && mark[j] != 0))
          continue;
        const int c = prop_implied_fixings(ctx, j, work);
        if (c < 0) return c;
        *nImplied += c;
        // Keeps the column from being handled again in later rounds.
        if (mark) mark[j] = 1;
      }
    }
  }
  return changed;
}

int prop_apply_int_bounds(BnbContext *ctx, const int *newLower, const int *newUpper,
                          int *indexBuffer, double *valueBuffer, int toModel) {
  BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols;
  // The batched form sends at most one call per side to the model, so both buffers need room for
  // nInt entries.
  if (indexBuffer && valueBuffer && toModel) {
    for (int side = 0; side < 2; ++side) {
      int cnt = 0;
      for (int k = 0; k < nInt; ++k) {
        const int j = ip.intCols[k];
        if (side == 0 && newLower[k] != ip.intLower[k]) {
          indexBuffer[cnt] = j;
          // The model has its own infinity, so the integer sentinels are translated to -1e30 and
          // 1e30 before they are sent.
          valueBuffer[cnt++] = newLower[k] <= -2147483646 ? -1e30 : newLower[k];
          set_int_lower(ctx, k, newLower[k]);
        } else if (side == 1 && newUpper[k] != ip.intUpper[k]) {
          indexBuffer[cnt] = j;
          valueBuffer[cnt++] = newUpper[k] >= kUpInf ? 1e30 : newUpper[k];
          set_int_upper(ctx, k, newUpper[k]);
        }
      }
      if (cnt > 0) {
        const int rc = side == 0 ? node_modify_lower_bounds(ctx, cnt, indexBuffer, valueBuffer)
                                 : node_modify_upper_bounds(ctx, cnt, indexBuffer, valueBuffer);
        // The integer bounds and activities of this side have already moved when the model
        // refuses, so the two no longer agree and the caller must stop.
        if (rc) return KXERR_INTERNAL_ERROR;
      }
    }
    return 0;
  }
  // Without buffers, or with toModel 0 as in undo_step, columns are handled one at a time. Here
  // the model is asked first, so a refused bound is not stored, though earlier columns keep their
  // changes.
  for (int k = 0; k < nInt; ++k) {
    int j = ip.intCols[k];
    if (newLower[k] != ip.intLower[k]) {
      double v = newLower[k] <= -2147483646 ? -1e30 : newLower[k];
      if (toModel && node_modify_lower_bounds(ctx, 1, &j, &v)) return KXERR_INTERNAL_ERROR;
      set_int_lower(ctx, k, newLower[k]);
    }
    if (newUpper[k] != ip.intUpper[k]) {
      double v = newUpper[k] >= kUpInf ? 1e30 : newUpper[k];
      if (toModel && node_modify_upper_bounds(ctx, 1, &j, &v)) return KXERR_INTERNAL_ERROR;
      set_int_upper(ctx, k, newUpper[k]);
    }
  }
  return 0;
}
