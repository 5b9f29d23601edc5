// How the pump main loop reacts to the next target: direct changes of the target (one
// column, set members, classed pushes, flip-counter flips) that repeat the LP step, the
// set-row repair that raises weights, changes of the objective scale or weight, the
// ranked flip of the next target and "HEU" rows; and the "OBJ" row updates after an
// LP step that found an integral point or an incumbent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/pump/pump_loop.h"
#include "simplex/simplex.h"

namespace {

bool has_incumbent(const BnbContext *ctx) { return ctx->bnb_status == 3; }

int set_rows(const BnbContext *ctx) { return fp_set_rows_first(ctx) + fp_set_rows_second(ctx); }

// Growth needs a distance of at most 1 and a weight under 100: 1 goes to 10, then 20, 40, 80 and
// 160, where it stops.
void grow_flip_weight(FpLoop &L, int j) {
  double &w = L.weights[j];
  if (w < 100.0 && L.d <= 1.0) w *= w <= 1.0 ? 10.0 : 2.0;
}

// Tallies over the unmasked binary columns, taken once per reaction and not refreshed when a rule
// later changes the target. allSet starts true, so with no candidates it says nothing, and a
// reader must also test nc + ncl > 0.
struct Counts {
  int changed = 0, nb = 0, nc = 0, ncl = 0;
  bool allSet = true;
};

// The mask, like weights and flipCount, is indexed by column j, whereas target and next are
// indexed by integer position k; mixing the two reads the wrong entry.
bool masked(const FpLoop &L, int j) { return L.useMask && L.mask[j] != 0; }

// A candidate is a column whose LP value is further than int_tol from its next target, so it still
// adds to the distance.
bool candidate(const FpLoop &L, int k) {
  return std::fabs(L.x[fp_col(L.ctx, k)] - L.next[k]) > L.ctx->int_tol;
}

Counts count(const FpLoop &L) {
  Counts c;
  const BnbContext *ctx = L.ctx;
  for (int k = 0; k < L.nInt; ++k) {
    if (!fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (masked(L, j)) continue;
    ++c.nb;
    // Changes are counted before the candidate test, so a column the LP already satisfies still
    // counts when its target differs.
    if (L.next[k] != L.target[k]) ++c.changed;
    if (!candidate(L, k)) continue;
    if (fp_locked_class(fp_class(ctx, j))) ++c.ncl;
    else ++c.nc;
    if (!ctx->col_set_row || ctx->col_set_row[j] == 0) c.allSet = false;
  }
  return c;
}

// F1: one non-classed candidate flipped in the target.
bool rule_f1(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  for (int k = 0; k < L.nInt; ++k) {
    if (!fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    // The first match in index order wins. With no match nothing has been altered, and the caller
    // goes on to analyse().
    if (masked(L, j) || fp_locked_class(fp_class(ctx, j)) || !candidate(L, k)) continue;
    const double l = fp_lo(ctx, k);
    L.target[k] = std::fabs(L.target[k] - l) >= 0.5 ? l : l + 1.0;
    grow_flip_weight(L, j);
    return true;
  }
  return false;
}

// F2: set flips; true when it applied.
bool rule_f2(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  struct Set {
    int set;
    int k;
    double on;
  };
  std::vector<Set> sets;
  for (int k = 0; k < L.nInt; ++k) {
    if (!fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (masked(L, j) || !candidate(L, k)) continue;
    // The entry is a signed, 1-based set row: -3 with an LP value of 0.3 means set 2 holding the
    // complemented column, which is on by 0.7. The caller has made sure that no candidate has
    // entry 0, which would give set -1.
    const int c = ctx->col_set_row[j];
    const int set = std::abs(c) - 1;
    const double on = c > 0 ? L.x[j] : 1.0 - L.x[j];
    auto it = std::find_if(sets.begin(), sets.end(), [set](const Set &s) { return s.set == set; });
    if (it == sets.end()) sets.push_back({set, k, on});
    else if (on > it->on) {
      it->k = k;
      it->on = on;
    }
  }
  double sum = 0.0;
  for (const Set &s : sets) sum += s.on;
  // Nearly all sets must have a strongly chosen member. With three sets the sum must exceed 2.1,
  // so 0.9 + 0.8 + 0.7 passes and three times 0.7 just fails. Returning here leaves target and
  // weights untouched.
  if (sets.size() < 2 || !(sum > static_cast<double>(sets.size()) - 1.0 + 0.1)) return false;
  for (const Set &s : sets) {
    const int j = fp_col(ctx, s.k);
    // Each set's strongest member is switched off: a plain column goes to its lower bound, a
    // complemented one to its upper bound.
    L.target[s.k] = ctx->col_set_row[j] > 0 ? fp_lo(ctx, s.k) : fp_up(ctx, s.k);
    L.weights[j] *= L.weights[j] < 100.0 ? 10.0 : 1.5;
  }
  return true;
}

// F3: classed pushes and flip-counter flips.
void rule_f3(FpLoop &L, const Counts &c) {
  BnbContext *ctx = L.ctx;
  // Classes 4 and 22 are pushed up, 3 and 21 down. Both target and next are written, so the two
  // agree on a pushed column. Above 20 such candidates the push is skipped.
  if (c.ncl >= 1 && c.ncl <= 20) {
    for (int k = 0; k < L.nInt; ++k) {
      if (!fp_binary(ctx, k)) continue;
      const int j = fp_col(ctx, k), cls = fp_class(ctx, j);
      if (masked(L, j) || !fp_locked_class(cls) || !candidate(L, k)) continue;
      const double l = fp_lo(ctx, k), u = fp_up(ctx, k);
      if ((cls == 4 || cls == 22) && std::fabs(L.target[k] - u) > 0.5) L.target[k] = L.next[k] = u;
      else if ((cls == 3 || cls == 21) && std::fabs(L.target[k] - l) > 0.5) L.target[k] = L.next[k] = l;
    }
  }
  // The smallest flip count among the free candidates, which matters below only when there are
  // exactly two of them.
  int least = -1;
  for (int k = 0; k < L.nInt; ++k) {
    if (!fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (masked(L, j) || fp_locked_class(fp_class(ctx, j)) || !candidate(L, k)) continue;
    if (least < 0 || L.flipCount[j] < least) least = L.flipCount[j];
  }
  for (int k = 0; k < L.nInt; ++k) {
    if (!fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (masked(L, j) || fp_locked_class(fp_class(ctx, j)) || !candidate(L, k)) continue;
    heu_fp_zero_row_weights(ctx, j, L.weights.data(), L.useMask ? L.mask.data() : nullptr);
    double &w = L.weights[j];
    // A column this close to its next target gets a heavier weight in place of a flip. A weight of
    // 50 becomes 500 and exactly 100 becomes 150; past 100 this branch no longer applies and the
    // column is flipped.
    if (std::fabs(L.x[j] - L.next[k]) < 100.0 * ctx->int_tol && w <= 100.0) {
      w *= w < 100.0 ? 10.0 : 1.5;
      continue;
    }
    // With two candidates just one is flipped per call, the one flipped less often. Since its
    // counter then rises, the next call on the same pair picks the other instead of undoing this
    // flip.
    if (c.nc == 2 && L.flipCount[j] > least) continue;
    const double l = fp_lo(ctx, k);
    L.target[k] = std::fabs(L.target[k] - l) < 0.5 ? l + 1.0 : l;
    ++L.flipCount[j];
    grow_flip_weight(L, j);
    if (c.nc == 2) break;
  }
}

// A nonzero result makes rule_g repeat the LP step, while rule_p ignores it. The extra element
// keeps the work array non-empty when there are no integer columns.
int set_repair(FpLoop &L) {
  std::vector<double> dw(2 * static_cast<size_t>(L.nInt) + 1);
  return heu_fp_set_repair(L.ctx, L.startPoint.data(), L.next.data(), L.weights.data(), nullptr, dw.data());
}

// P: the set-row repair for its weight changes alone.
void rule_p(FpLoop &L, const Counts &c) {
  BnbContext *ctx = L.ctx;
  if ((L.rowtest > 0 && (set_rows(ctx) > 0 || ctx->incumbent_val < 1e30) && (c.changed >= 10 || L.d <= 3.0)) ||
      L.rowtest == 2)
    (void)set_repair(L);
}

// K: continuation.
FpReaction rule_k(FpLoop &L, const Counts &c) {
  BnbContext *ctx = L.ctx;
  // After a restart with an "OBJ" row in place the target is taken as it is, without a stall check
  // or a cycle test.
  if (L.restartNow && L.objRow.objRow >= 0) return FP_ACCEPT;
  if (c.changed == 0 || std::fabs(L.dPrev - L.d) < 1e-5) {
    // The target stands still but the distance dropped by over a tenth, as from 10 to 8, so only
    // the objective scaling is adjusted: scale grows before iteration 50, alpha shrinks from then
    // on.
    if (L.dPrev > L.d && L.dPrev - L.d > 0.1 * L.dPrev) {
      if (L.i < 50) L.scale *= 1.5;
      else L.alpha *= 0.9;
    } else {
      // The number passed to the ranked flip is random: a draw of 0 gives 10, one of 16383 gives
      // 19 and one of 32767 gives 30.
      const int T = 10 + static_cast<int>(std::floor(20.0 * spx_rand() / 32767.0));
      if (heu_fp_ranked_flip(ctx, L.next.data(), L.x.data(), L.weights.data(), &L.marks, T, 0, L.i) > 0) {
        // The flip changed next, so the count of unchanged targets restarts and the distance is
        // measured again; otherwise later tests would use the distance to the old target.
        L.S = 0;
        L.d = heu_fp_distance(ctx, L.x.data(), L.next.data(), L.useMask ? L.mask.data() : nullptr, 0);
      } else if (L.loopHeu < 0 && L.d < 0.5) {
        int code = 0, idx = -1;
        (void)heu_fp_add_nogood_row(ctx, L.next.data(), L.x.data(), &code, &idx, 0, 0, 1.0);
        if (code) {
          L.code = code;
          return FP_END;
        }
        // A recorded index of 0 or more blocks a further row here, since the branch requires
        // loopHeu to be negative.
        L.loopHeu = idx;
      }
    }
  }
  return FP_CYCLE_TEST;
}

FpReaction rule_g(FpLoop &L, const Counts &c) {
  if (L.rowtest == 0) return rule_k(L, c);
  // A repeat is asked for only when this LP step was not itself a repeat; when the repair yields
  // nothing, control falls through to the continuation.
  if (L.repeats == 0 && set_repair(L) != 0) return FP_REPEAT;
  if (L.rowtest > 0) rule_p(L, c);
  return rule_k(L, c);
}

FpReaction rule_h(FpLoop &L, const Counts &c) {
  BnbContext *ctx = L.ctx;
  if (c.changed > 0) {
    rule_p(L, c);
    return rule_k(L, c);
  }
  // From here on the target is unchanged. A distance of 1 or more goes to the set-row repair, a
  // smaller one only gets its nearly settled columns weighted up.
  if (L.d >= 1.0) return rule_g(L, c);
  for (int k = 0; k < L.nInt; ++k) {
    if (!fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (masked(L, j) || fp_locked_class(fp_class(ctx, j)) || !candidate(L, k)) continue;
    if (std::fabs(L.x[j] - L.next[k]) < 100.0 * ctx->int_tol && L.weights[j] <= 100.0) L.weights[j] *= 2.0;
  }
  if (L.rowtest > 0) rule_p(L, c);
  return rule_k(L, c);
}

FpReaction rule_f3_repeat(FpLoop &L, const Counts &c) {
  rule_f3(L, c);
  return FP_REPEAT;
}

FpReaction rule_y(FpLoop &L, const Counts &c) { return c.nc > 100 ? rule_h(L, c) : rule_f3_repeat(L, c); }

FpReaction rule_x(FpLoop &L, const Counts &c) {
  // A target unchanged for more than one call at almost zero distance counts as stuck, which
  // raises the candidate limit for direct flips from 2 to 100.
  if (L.S > 1 && L.d < 0.01) return rule_y(L, c);
  return c.nc > 2 ? rule_h(L, c) : rule_f3_repeat(L, c);
}

// Steps 3 and 4 of the reactions.
FpReaction analyse(FpLoop &L, const Counts &c) {
  BnbContext *ctx = L.ctx;
  // This must come first: rule_f2 changes something only when it returns true, so a refusal leaves
  // the state intact for the tests below.
  if (c.nc + c.ncl > 0 && c.allSet && ctx->col_set_row && set_rows(ctx) > 0 && rule_f2(L)) return FP_REPEAT;
  if (c.nc == 0) return rule_h(L, c);
  if (c.changed > 2) {
    rule_p(L, c);
    return rule_k(L, c);
  }
  if (c.nc <= 20 && L.d < 0.1) return rule_f3_repeat(L, c);
  // Compared with the row count this asks whether over a fifth of the rows qualify: with 100 rows,
  // 20 give 100 and fail, 21 give 105 and pass.
  const long long four = 5LL * fp_set_rows_four(ctx);
  if (has_incumbent(ctx)) {
    if (L.i < 50) return rule_x(L, c);
    if (2 * c.nc < c.nb) return rule_y(L, c);
    return rule_x(L, c);
  }
  if (2 * c.nc >= c.nb) return rule_x(L, c);
  if (L.i >= 50) return c.nc <= 20 ? rule_f3_repeat(L, c) : rule_y(L, c);
  if (L.i < 10) return rule_x(L, c);
  if (four <= L.m) return rule_x(L, c);
  if (c.nc <= 20) return rule_f3_repeat(L, c);
  if (L.S <= 1) return rule_h(L, c);
  if (L.d < 0.01) return rule_y(L, c);
  return rule_h(L, c);
}

}  // namespace

FpReaction heu_fp_react(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  // One tally steers the whole reaction. Rules that return FP_REPEAT are reached only while
  // repeats is 0, because the other paths end in rule_k, which never asks for a repeat; this keeps
  // the loop from repeating one step endlessly.
  const Counts c = count(L);
  if (c.changed > 0) {
    L.S = 0;
    if (L.repeats == 0 && L.nFrac == 1) {
      if (rule_f1(L)) return FP_REPEAT;
      return analyse(L, c);
    }
    rule_p(L, c);
    return rule_k(L, c);
  }
  // S counts successive calls in which no unmasked binary target changed.
  ++L.S;
  if (L.repeats > 0) {
    if (L.rowtest > 0) rule_p(L, c);
    return rule_k(L, c);
  }
  if (L.nFrac == 1) {
    if (rule_f1(L)) return FP_REPEAT;
    return analyse(L, c);
  }
  if (L.d < 1.0) return analyse(L, c);
  if (has_incumbent(ctx)) return rule_g(L, c);
  if (L.i >= 50) return analyse(L, c);
  if (L.i < 10) return rule_g(L, c);
  if (5LL * fp_set_rows_four(ctx) > L.m) return analyse(L, c);
  return rule_g(L, c);
}

int heu_fp_update_obj_row(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  const bool newInc = L.newIncumbent;
  bool run = L.forced || L.hasGrid || L.fpMode == 3 || (L.variant == 1 && L.flag8);
  if (L.variant == 2 || L.flag8 == 0) run = run && !newInc && !L.hasGrid;
  // This comes before the early return, so the first step without a new incumbent sets delta even
  // when no row is written.
  if (!newInc && !L.hasGrid && L.delta == 0.0) L.delta = 0.01;
  if (!run) return 0;
  const double z = ctx->incumbent_val, b = ctx->best_bound, g = ctx->obj_step;
  const double s = ctx->lpdata.objSign, c0 = ctx->lpdata.objConstant;
  // A nonzero flag9 counts as two restarts, so one real restart then already reaches the k >= 3
  // cases below.
  const int k = L.restarts + 2 * std::min(L.flag9, 1);
  const bool manySets = L.flag9 && 3 * set_rows(ctx) > L.m;
  // Computes a right-hand side below the incumbent with the constant taken out; *has stays false
  // when the row should be left alone. Without a grid, z = 100, b = 80, delta = 0.01 and no
  // constant give 99.8, or 90 once k >= 3 outside setMode.
  auto rule4 = [&](bool *has) -> double {
    *has = false;
    double r = z - s * c0;
    if (!(g > 0.0) || std::fabs(z) > 1e8) {
      if (L.delta == 0.0) return r;
      *has = true;
      if (k >= 3 && z > 100.0 && b < -100.0) r = -s * c0;
      else if (k >= 3 && !L.setMode) r = std::min(r - 0.5 * (z - b), r - std::max(1e-6, std::fabs(z - b)) * L.delta);
      else r -= std::max(1e-6, std::fabs(z - b)) * L.delta;
      return r;
    }
    *has = true;
    if (k < 0) {
      r -= std::max(1e-6, std::fabs(z - b)) * L.delta;
    } else {
      const double D = std::fabs(z - b);
      if ((k >= 3 || manySets) && D > 100.0 * g) {
        // Outside setMode half the gap is cut off. In setMode the divisor grows with k from 10.1
        // to 50.5: k = 6 gives 30.3, so a gap of 303 lowers the side by 10.
        if (!L.setMode) r -= 0.5 * D;
        else r -= D / (10.1 * std::max(1.0, std::min(std::trunc(k / 2.0), 5.0)));
      }
    }
    return heu_fp_grid_rhs(ctx, r, L.delta);
  };
  int code = 0;
  if (L.objRow.objRow < 0) {
    int idx = -1;
    double rhs = 0.0;
    code = heu_fp_add_obj_row(ctx, &idx, &rhs, L.delta, 0, 0);
    if (idx >= 0) {
      L.objRow.objRow = idx;
      L.objRow.rhs = rhs;
      L.objAddedNow = true;
      if (manySets) {
        bool has = false;
        const double r = rule4(&has);
        if (has) heu_fp_lower_obj_row(ctx, &L.objRow, r);
      }
    }
  } else if (L.forced) {
    // With delta2 at zero and no usable grid the new side would equal the incumbent value, so the
    // row is not lowered.
    if (!(L.delta2 == 0.0 && (!(g > 0.0) || std::fabs(z) > 1e8)))
      heu_fp_lower_obj_row(ctx, &L.objRow, (z - s * c0) - std::max(1e-6, std::fabs(z - b)) * L.delta2);
  } else {
    bool has = false;
    const double r = rule4(&has);
    if (has) heu_fp_lower_obj_row(ctx, &L.objRow, r);
  }
  // Growth follows the row update, so it takes effect on the next call: 0.01, 0.05, 0.25 without a
  // grid, and 0.01, 0.05, 0.1 with one.
  if (L.delta < 0.2 && L.status == 2) L.delta = L.hasGrid ? std::min(5.0 * L.delta, 0.1) : std::min(5.0 * L.delta, 0.25);
  return code;
}
