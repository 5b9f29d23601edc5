// Bound tightening from row activities ('coe' and its light form).  The full pass
// tightens every column from its rows and runs the dual reductions on the tightened
// model; at its end it keeps the tightened bounds of continuous columns only where they
// serve (variable-bound and switching rows, implied-integer columns, singletons of
// integer rows, bounds that meet) and gives every other continuous column its bounds
// from before the pass back, marking it relaxed.  Giving a bound back is sound because
// the rows that implied it are still there: every reduction of the pass that removes or
// changes a row, or rests on a bound, first copies the bounds it relies on into the
// kept copy (ctx->keepLo / keepHi).
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"

namespace {

bool continuous_plain(const MipPresolveCtx *ctx, int j) {
  // A column without live entries (count 0) still passes; only a negative count marks it as gone.
  // The flag vector may be shorter than the column count, and a missing flag reads as none set.
  if (ctx->colCount[j] < 0 || mpre_is_int(ctx, j)) return false;
  const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
  return !(f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
}

bool implied_int(const MipPresolveCtx *ctx, int j) {
  return static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j];
}

// Fixes column j at v; its rows' counters follow.  1 done, 0 memory.
int fix(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  mpre_keep_col_bounds(ctx, j);
  return mpre_fix_at(ctx, j, v, counts);
}

// Bounds implied on column j by its rows, slightly relaxed outward: bit 2 a lower,
// bit 4 an upper bound tighter by more than 1e-6.
int implied(MipPresolveCtx *ctx, int j, double *lo, double *up) {
  int hasLo = 0, hasUp = 0, special = 0, sets = 0;
  double l, u;
  pre_col_implied_bounds_rows(ctx, j, 0, 0.0, &hasLo, &hasUp, &l, &u, &special, &sets);
  *lo = hasLo ? l : -1e30;
  *up = hasUp ? u : 1e30;
  // The raw bounds go in by value and the relaxed ones come back through the same two variables.
  // Bit 8 reports a special row; only the light pass reads it, to decide whether a continuous
  // bound may stay.
  return pre_relaxed_implied_bounds(ctx->lb[j], ctx->ub[j], *lo, *up, lo, up) | (special ? 8 : 0);
}

// One round of tightening of the continuous (contOnly) or the integer columns; 1 when
// a bound moved, -1 when bounds cross, 3 memory.
int tighten_round(MipPresolveCtx *ctx, MipPresolveCounts *counts, bool integers) {
  const double zt = mpre_zero_tol(ctx);
  int changed = 0;
  for (int j = 0; j < ctx->n; ++j) {
    // Bounds move in place while the columns are walked in index order, so there is no snapshot of
    // the bounds from the start of the round.
    if (ctx->colCount[j] <= 0 || !mpre_col_reducible(ctx, j)) continue;
    if (mpre_is_int(ctx, j) != integers) continue;
    if (ctx->ub[j] - ctx->lb[j] <= zt) continue;
    double lo, up;
    const int r = implied(ctx, j, &lo, &up);
    if (integers) {
      if (r & 2) {
        const int t = pre_tighten_lb(ctx, j, lo);
        if (t < 0) return MPRE_INFEASIBLE;
        changed |= t;
      }
      if (r & 4) {
        const int t = pre_tighten_ub(ctx, j, up);
        if (t < 0) return MPRE_INFEASIBLE;
        changed |= t;
      }
    } else {
      const double l = ctx->lb[j], u = ctx->ub[j];
      const double nl = (r & 2) ? lo : l, nu = (r & 4) ? up : u;
      // The allowance grows with the bound: at nu = 99 it is 1e-4, so nl = 99.00005 passes and nl
      // = 99.0002 is infeasible.
      if (nl > nu + (std::fabs(nu) + 1.0) * 1e-6) return MPRE_INFEASIBLE;
      // A crossing within that allowance also lands here, because nu - nl is then negative. The
      // column is fixed at the midpoint, so neither side's rounding error is favoured.
      if (nl > -1e28 && nu < 1e28 && nu - nl <= (std::fabs(nu) + 1.0) * zt) {
        if (!fix(ctx, counts, j, 0.5 * (std::max(nl, l) + std::min(nu, u)))) return MPRE_NO_MEMORY;
        changed = 1;
        continue;
      }
      if (nl > l) mpre_set_lb(ctx, j, std::min(nl, u)), changed = 1;
      // The clamp reads ctx->lb again because the line above may just have raised it.
      if (nu < u) mpre_set_ub(ctx, j, std::max(nu, ctx->lb[j])), changed = 1;
    }
    // Catches a range closed by the updates above: a binary whose lower bound rises to 1 has width
    // 0 and is fixed at 1.
    if (ctx->colCount[j] >= 0 && ctx->ub[j] - ctx->lb[j] <= zt) {
      if (!fix(ctx, counts, j, ctx->lb[j])) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  return changed;
}

// Keeps the current bounds of column j (it stays tightened).
void keep(std::vector<double> &slo, std::vector<double> &shi, const MipPresolveCtx *ctx, int j) {
  slo[j] = ctx->lb[j];
  shi[j] = ctx->ub[j];
}

// Rows that need the tightened bounds of their continuous columns keep them.
void row_keep_pass(MipPresolveCtx *ctx, std::vector<double> &slo, std::vector<double> &shi) {
  const double ft = mpre_feas_tol(ctx);
  for (int i = 0; i < ctx->m; ++i) {
    if (mpre_row_removed(ctx, i)) continue;
    const int cls = ctx->lp->rowClass[i];
    // Only the first plain continuous column that is still open is handled in such a row. Its
    // upper bound is kept only above 100 times the feasibility tolerance, so an almost zero upper
    // bound is not made permanent through this row.
    if (cls == ROWCLASS_VARBOUND || cls == ROWCLASS_INT_CONT_PAIR) {
      for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
        const int k = e.index;
        if (!continuous_plain(ctx, k) || ctx->ub[k] - ctx->lb[k] <= mpre_zero_tol(ctx)) continue;
        if (ctx->lb[k] > slo[k] && ctx->lb[k] > -1e8) slo[k] = ctx->lb[k];
        if (ctx->ub[k] < shi[k] && ctx->ub[k] < 1e8 && ctx->ub[k] > 100.0 * ft) shi[k] = ctx->ub[k];
        break;
      }
    } else if (cls == ROWCLASS_MIXED_BIN || cls == ROWCLASS_FORCING_BIN || cls == ROWCLASS_SWITCH_LOOSE ||
               cls == ROWCLASS_SWITCH || cls == ROWCLASS_SWITCH_TIGHT || cls == 21) {
      int ints = 0, intCol = -1;
      for (const MpreEntry &e : ctx->lp->rowMatrix[i])
        if (mpre_is_int(ctx, e.index)) ++ints, intCol = e.index;
      // The bounds are kept only beside a single integer column, either a binary or one within [0,
      // 10000]. Unlike the branch above, all open continuous columns of the row are looked at,
      // with the tighter magnitude limit 1e5.
      if (ints != 1) continue;
      if (!ctx->isBinary[intCol] && (ctx->lb[intCol] < 0 || ctx->ub[intCol] > 10000)) continue;
      for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
        const int k = e.index;
        if (!continuous_plain(ctx, k) || ctx->ub[k] - ctx->lb[k] <= mpre_zero_tol(ctx)) continue;
        if (ctx->lb[k] > slo[k] && ctx->lb[k] > -1e5) slo[k] = ctx->lb[k];
        if (ctx->ub[k] < shi[k] && ctx->ub[k] < 1e5) shi[k] = ctx->ub[k];
      }
    }
  }
}

bool only_integers_beside(const MipPresolveCtx *ctx, int j) {
  // The count test comes first because the next line reads the column's front entry.
  if (ctx->colCount[j] != 1) return false;
  const int i = ctx->lp->colMatrix[j].front().index;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i])
    if (e.index != j && !mpre_is_int(ctx, e.index)) return false;
  return true;
}

// Column pass at the end of the full pass: bounds kept or given back.
int column_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<double> &slo,
                std::vector<double> &shi, int *changed) {
  const double zt = mpre_zero_tol(ctx);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    ctx->relaxed[j] = 0;
    // By now slo and shi hold the bounds from the start of the pass, overwritten wherever a
    // reduction or row_keep_pass asked for a bound to be kept. A difference therefore means a
    // tightening that nobody has claimed yet.
    const bool moved = ctx->lb[j] != slo[j] || ctx->ub[j] != shi[j];
    // Integer columns never get bounds back, so a difference counts directly as a change.
    if (mpre_is_int(ctx, j)) {
      if (moved) *changed = 1;
      if (std::fabs(ctx->lb[j] - ctx->ub[j]) <= zt) {
        if (!fix(ctx, counts, j, ctx->lb[j])) return MPRE_NO_MEMORY;
        *changed = 1;
      }
      continue;
    }
    if (!moved) continue;
    if (!continuous_plain(ctx, j)) {
      // Nonlinear and cone columns also stay tightened; copying the current bounds keeps both
      // pairs equal.
      keep(slo, shi, ctx, j);
      continue;
    }
    if (implied_int(ctx, j) || only_integers_beside(ctx, j)) {
      if (ctx->lb[j] > -1e5) slo[j] = ctx->lb[j];
      if (ctx->ub[j] < 1e5) shi[j] = ctx->ub[j];
    }
    // Huge bounds made moderate stay.
    if (shi[j] > 1e8 && shi[j] < 1e30 && ctx->ub[j] < 1e8) shi[j] = ctx->ub[j];
    // An infinite starting bound of -1e30 does not qualify. A lower bound going from -5e9 to -2000
    // stays, while one going from -1e30 to -2000 is given back unless another rule keeps it.
    if (slo[j] < -1e8 && slo[j] > -1e30 && ctx->lb[j] > -1e8) slo[j] = ctx->lb[j];
    // Fixing comes before the give-back below, which would otherwise reopen a range that has
    // closed.
    if (std::fabs(ctx->lb[j] - ctx->ub[j]) <= zt) {
      if (!fix(ctx, counts, j, ctx->lb[j])) return MPRE_NO_MEMORY;
      *changed = 1;
      continue;
    }
    // All of the tightening was kept, so nothing is given back and the column is not marked
    // relaxed.
    if (ctx->lb[j] == slo[j] && ctx->ub[j] == shi[j]) {
      *changed = 1;
      continue;
    }
    // A free column keeps the sign its rows give it.
    if (slo[j] <= -1e30 && shi[j] >= 1e30) {
      // A free column tightened to [3, 50] ends as [0, infinity): the sign is recorded in slo too,
      // so the give-back below restores only the upper side.
      if (ctx->lb[j] >= 0.0) mpre_set_lb(ctx, j, 0.0), slo[j] = 0.0, *changed = 1;
      else if (ctx->ub[j] <= 0.0) mpre_set_ub(ctx, j, 0.0), shi[j] = 0.0, *changed = 1;
    }
    bool gaveBack = false;
    if (ctx->ub[j] != shi[j]) mpre_set_ub(ctx, j, shi[j]), gaveBack = true;
    // A lower bound tightened to exactly 0 stays even if the kept one is lower: a column going
    // from [-50, 100] to [0, 100] remains there and is not marked relaxed.
    if (ctx->lb[j] != slo[j] && ctx->lb[j] != 0.0) mpre_set_lb(ctx, j, slo[j]), gaveBack = true;
    // The mark makes the next full pass tighten this column again at its start, and makes the
    // light pass skip it.
    if (gaveBack) ctx->relaxed[j] = 1;
  }
  ctx->relaxedExist = 1;
  return 0;
}

// Ends the window of kept bounds whatever way the pass leaves.
struct KeepWindow {
  MipPresolveCtx *ctx;
  KeepWindow(MipPresolveCtx *c, std::vector<double> &lo, std::vector<double> &hi) : ctx(c) {
    ctx->keepLo = lo.data();
    ctx->keepHi = hi.data();
  }
  ~KeepWindow() { ctx->keepLo = ctx->keepHi = nullptr; }
};

int full_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int round) {
  // The copy is taken before the relaxed columns are tightened again, so those bounds too are
  // given back at the end unless something keeps them.
  std::vector<double> slo(ctx->lb, ctx->lb + ctx->n), shi(ctx->ub, ctx->ub + ctx->n);
  // The context points straight into slo and shi, so neither vector may be resized while the
  // window is open. Being declared after them, the window is destroyed first and clears the
  // pointers before the storage goes.
  KeepWindow window(ctx, slo, shi);
  int changed = 0, matrix = 0;
  if (ctx->relaxedExist) {
    const int r = mpre_relaxed_implied_bounds(ctx, counts);
    if (r < 0) return MPRE_INFEASIBLE;
  }
  int toggle = round & 1;
  for (int outer = 0; outer < 2; ++outer) {
    int inner = 0;
    // Continuous bounds, rounding of implied-integer columns and integer bounds feed one another,
    // so they alternate until a sweep moves nothing, for at most 11 sweeps.
    for (int k = 1; k <= 11; ++k) {
      int any = 0, intAny = 0;
      if (counts->nint < counts->nvars) {
        const int r = tighten_round(ctx, counts, false);
        if (r < 0 || r > 2) return r;
        any |= r;
        const int q = mpre_round_implied_int_bounds(ctx, counts);
        if (q < 0 || q > 2) return q;
        any |= q;
      }
      if (counts->nint > 0) {
        const int r = tighten_round(ctx, counts, true);
        if (r < 0 || r > 2) return r;
        intAny = r;
        any |= r;
      }
      inner = k;
      if (!any) break;
      // Continuous bounds can creep on in ever smaller steps. After round 0, a third or later
      // sweep therefore leads to another only if an integer bound moved.
      if (k >= 3 && round != 0 && !intAny) break;
    }
    // The dual reductions run at least once. The second time they need a reason: inner > 1 means
    // the first sweep moved a bound, and a pending reduction counts as well.
    if (outer == 0 || inner > 1 || ctx->boundReductionPending) {
      const int d = mpre_dual_reductions(ctx, counts, toggle);
      toggle = 1 - toggle;
      // An unbounded verdict of the dual reductions stays one.
      if (d == MPRE_UNBOUNDED) return d;
      if (d < 0) return MPRE_INFEASIBLE;
      if (d > 2) return d;
      // A result of 2 is remembered apart from changed, so that the pass returns 2 even if later
      // steps report less.
      if (d >= 2) matrix = 1;
      if (d > 0) changed = 1;
      if (d == 0) break;
    } else {
      break;
    }
  }
  // This must run before column_pass, which compares against slo and shi and gives back whatever
  // they do not hold. The rounding in between covers bounds moved by the last dual reductions.
  row_keep_pass(ctx, slo, shi);
  const int q = mpre_round_implied_int_bounds(ctx, counts);
  if (q < 0 || q > 2) return q;
  const int c = column_pass(ctx, counts, slo, shi, &changed);
  if (c != 0) return c;
  // The loop's own moves only steer the loop; the result comes from the dual reductions and from
  // what column_pass reports.
  return std::min(2, std::max(changed, matrix ? 2 : 0));
}

}  // namespace

int mpre_relaxed_implied_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  std::vector<int> cand;
  for (int j = 0; j < ctx->n; ++j)
    if (ctx->relaxed[j] && continuous_plain(ctx, j) && ctx->colCount[j] > 0) cand.push_back(j);
  // Worth doing only for a minority of columns: with 100 variables, 49 candidates are processed
  // and 50 are not.
  if (cand.empty() || 2 * static_cast<int>(cand.size()) >= counts->nvars) return 0;
  int any = 0;
  for (int sweep = 0; sweep < 7 && !cand.empty(); ++sweep) {
    size_t keepN = 0;
    for (size_t t = 0; t < cand.size(); ++t) {
      const int j = cand[t];
      // A column dropped here, or one whose bounds do not move, leaves the list for the remaining
      // sweeps. Columns that close are not fixed in this function.
      if (ctx->colCount[j] < 0 || ctx->ub[j] - ctx->lb[j] <= mpre_zero_tol(ctx)) continue;
      double lo, up;
      const int r = implied(ctx, j, &lo, &up);
      const double nl = (r & 2) ? lo : ctx->lb[j], nu = (r & 4) ? up : ctx->ub[j];
      if (nl > nu + (std::fabs(nu) + 1.0) * 1e-6) return MPRE_INFEASIBLE;
      bool moved = false;
      if (nu < ctx->ub[j]) mpre_set_ub(ctx, j, std::max(nu, ctx->lb[j])), moved = true;
      if (nl > ctx->lb[j]) mpre_set_lb(ctx, j, std::min(nl, ctx->ub[j])), moved = true;
      // Compacts the list in place; keepN never passes t, so no unread candidate is overwritten.
      if (moved) cand[keepN++] = j, any = 1;
    }
    cand.resize(keepN);
  }
  return any;
}

int mpre_round_implied_int_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double itol = std::max(1e-6, mpre_int_tol(ctx)), ftol = std::max(1e-5, mpre_feas_tol(ctx));
  const double zt = mpre_zero_tol(ctx);
  int changed = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0 || mpre_is_int(ctx, j) || !implied_int(ctx, j)) continue;
    const double l = ctx->lb[j], u = ctx->ub[j];
    if (l > -1e8) {
      // A lower bound of 2.3 gives f = 2 and rises to 3, while 2.000005 is within ftol of 2 and
      // stays. For negative values itol is added first, so -0.0000005 gives f = 0 and rises to 0.
      const double f = l < 0 ? std::floor(l + itol) : std::floor(l);
      const double nl = l >= f + ftol ? f + 1.0 : f;
      if (nl > l) {
        // The half unit leaves room for an upper bound just under an integer: l = 2.3 with u = 2.4
        // is infeasible since 3 > 2.9, but u = 2.999999 passes and the new lower bound is clamped
        // to it.
        if (nl > u + 0.5) return MPRE_INFEASIBLE;
        mpre_set_lb(ctx, j, std::min(nl, std::max(u, l)));
        // This bound rests on integrality, which the rows do not imply, so it must enter the kept
        // copy or column_pass could give it back.
        mpre_keep_col_bounds(ctx, j);
        changed = 1;
      }
    }
    // Read again because the lower bound may just have been raised.
    const double l2 = ctx->lb[j];
    if (u < 1e8) {
      const double g = std::floor(u + itol);
      // An upper bound of 4.7 drops to 4 and 5.000005 drops to 5. At 4.999995 the result is 5,
      // which is not lower, so the bound stays.
      const double nu = u >= g + 1.0 - ftol ? g + 1.0 : g;
      if (nu < u) {
        if (l2 > nu + 0.5) return MPRE_INFEASIBLE;
        mpre_set_ub(ctx, j, std::max(nu, l2));
        mpre_keep_col_bounds(ctx, j);
        changed = 1;
      }
    }
    if (std::fabs(ctx->ub[j] - ctx->lb[j]) <= zt) {
      if (!fix(ctx, counts, j, ctx->lb[j])) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  return changed;
}

int mpre_pass_coe(MipPresolveCtx *ctx, MipPresolveCounts *counts, int round) {
  try {
    // If memory runs out inside, unwinding destroys the window first, so the context holds no
    // pointers to the freed copies when the error is returned.
    return full_pass(ctx, counts, round);
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}

int mpre_pass_coe_light(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  // The light form has no kept copy and gives nothing back. A continuous bound is therefore stored
  // only where it may stay for good, and other implied bounds serve just to detect infeasibility
  // or a fixed value.
  const double zt = mpre_zero_tol(ctx), ft = mpre_feas_tol(ctx);
  int changed = 0, intFired = 0;
  for (int round = 0; round < 11; ++round) {
    int fired = 0;
    if (counts->nint > 0) {
      const int r = tighten_round(ctx, counts, true);
      if (r < 0 || r > 2) return r;
      fired = r;
    }
    intFired |= fired;
    changed |= fired;
    if (counts->nint < counts->nvars) {
      for (int j = 0; j < ctx->n; ++j) {
        // Columns relaxed by the full pass are left alone, as tightening them here would undo the
        // give-back.
        if (!continuous_plain(ctx, j) || ctx->relaxed[j] || ctx->colCount[j] <= 0) continue;
        if (std::fabs(ctx->lb[j] - ctx->ub[j]) < zt) {
          if (!fix(ctx, counts, j, ctx->lb[j])) return MPRE_NO_MEMORY;
          changed = 1;
          continue;
        }
        double lo, up;
        const int r = implied(ctx, j, &lo, &up);
        const double l = ctx->lb[j], u = ctx->ub[j];
        const double nl = (r & 2) ? lo : l, nu = (r & 4) ? up : u;
        if (nl > nu + (std::fabs(nu) + 1.0) * ft) return MPRE_INFEASIBLE;
        if (nl > -1e28 && nu < 1e28 && nu - nl <= (std::fabs(nu) + 1.0) * zt) {
          if (!fix(ctx, counts, j, 0.5 * (std::max(nl, l) + std::min(nu, u)))) return MPRE_NO_MEMORY;
          changed = 1;
          continue;
        }
        // Columns of variable-bound and switching rows keep tightened bounds for good.
        if (r & 8) {
          // A finite upper bound takes any tighter value above 100 times the tolerance, whereas an
          // infinite one is replaced only by a value below 1e5. Lower bounds follow a similar
          // split, with -1e8 as the limit when the old one is infinite.
          if ((r & 4) && ((u < 1e28 && nu > 100.0 * ft) || (u >= 1e28 && nu < 1e5)))
            mpre_set_ub(ctx, j, std::max(nu, l)), changed = 1;
          if ((r & 2) && ((l > -1e28) || nl > -1e8)) mpre_set_lb(ctx, j, std::min(nl, ctx->ub[j])), changed = 1;
        }
      }
    }
    // Only integer moves earn another round; continuous changes alone end the loop.
    if (!fired) break;
  }
  // Up to three dual reductions follow, with the last argument alternating 0, 1, 0, until one
  // finds nothing.
  if (intFired || ctx->boundReductionPending) {
    for (int t = 0; t < 3; ++t) {
      const int d = mpre_dual_reductions(ctx, counts, t & 1);
      if (d == MPRE_UNBOUNDED) return d;
      if (d < 0) return MPRE_INFEASIBLE;
      if (d > 2) return d;
      if (d > 0) changed = 1;
      if (d == 0) break;
    }
  }
  // Unlike the full pass, the result does not tell a matrix change from a bound change.
  return changed ? 1 : 0;
}
