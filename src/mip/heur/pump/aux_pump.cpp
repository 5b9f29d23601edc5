// The feasibility pump over all integer columns: the distance of a general integer
// column to its target is measured through an auxiliary column that the LP step adds
// to the working model.  It continues the main loop's iteration on the loop's working
// data and removes its auxiliary columns before it returns.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/heur/pump/pump_loop.h"
#include "mip/prop/col_access.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "simplex/simplex.h"

namespace {

bool has_incumbent(const BnbContext *ctx) { return ctx->bnb_status == 3; }

struct AuxState {
  // Number of successive passes whose rounded point equalled the target. A changed target or a
  // successful ranked flip sets it back to zero.
  int S = 0;
  // Iteration from which an incumbent plus a minimum distance of at least 1 ends the pump; 0 turns
  // the rule off.
  int limit1 = 0;
};

const int *skip_of(const FpLoop &L) { return L.useMask ? L.mask.data() : nullptr; }

double dist_all(FpLoop &L, const std::vector<double> &t) {
  return heu_fp_distance(L.ctx, L.x.data(), t.data(), skip_of(L), 1);
}

// The candidates of the flips: unfixed integer columns outside the mask and the locked
// classes that sit away from the next target.
std::vector<int> flip_candidates(FpLoop &L) {
  std::vector<int> c;
  BnbContext *ctx = L.ctx;
  for (int k = 0; k < L.nInt; ++k) {
    if (fp_fixed(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if ((L.useMask && L.mask[j]) || fp_locked_class(fp_class(ctx, j))) continue;
    if (std::fabs(L.x[j] - L.next[k]) > ctx->int_tol) c.push_back(k);
  }
  return c;
}

// Moves the targets of the candidates by one unit and raises their weights, so that the next LP is
// pulled elsewhere. With exactly two candidates, only the first one with the fewest flips so far
// is moved, which makes the pair take turns.
void flips(FpLoop &L, const std::vector<int> &cand) {
  BnbContext *ctx = L.ctx;
  const int nc = static_cast<int>(cand.size());
  int least = -1;
  for (int k : cand) {
    const int j = fp_col(ctx, k);
    if (least < 0 || L.flipCount[j] < least) least = L.flipCount[j];
  }
  for (int k : cand) {
    const int j = fp_col(ctx, k);
    heu_fp_zero_row_weights(ctx, j, L.weights.data(), skip_of(L));
    if (nc == 2 && L.flipCount[j] > least) continue;
    ++L.flipCount[j];
    const double l = fp_lo(ctx, k);
    // Steps toward the LP value: with x = 2.3 a target of 3 becomes 2 and a target of 2 becomes 3.
    // Including the lower bound in the comparison sends a target that sits on it upward, never
    // below.
    L.target[k] = L.target[k] > std::max(l, L.x[j]) ? L.target[k] - 1.0 : L.target[k] + 1.0;
    double &w = L.weights[j];
    // The weight grows 1, 10, 20, 40, 80, 160 and then stops, and it grows only while the distance
    // is at most 1.
    if (w < 100.0 && L.d <= 1.0) w *= w > 1.0 ? 2.0 : 10.0;
    if (nc == 2) break;
  }
}

// What follows a rounding. kRepeat solves the LP again within the same iteration, kAccept takes
// the rounded point without a cycle test, kImprove adjusts or perturbs first and then tests, and
// kCycle goes straight to the test.
enum Next { kRepeat, kAccept, kImprove, kCycle };

// The answer when no flips are wanted: right after a restart, with an objective row in place, the
// rounded point is taken as it is.
Next rule_k(FpLoop &L) {
  if (L.restartNow && L.objRow.objRow >= 0) return kAccept;
  return kImprove;
}

Next rule_y(FpLoop &L, const std::vector<int> &c) {
  if (c.size() > 100) return rule_k(L);
  flips(L, c);
  return kRepeat;
}

// Flips at most two candidates, unless the target has stood still twice at a distance below 0.01;
// then rule_y allows up to 100.
Next rule_x(FpLoop &L, AuxState &A, const std::vector<int> &c) {
  if (A.S >= 2 && L.d < 0.01) return rule_y(L, c);
  if (c.size() > 2) return rule_k(L);
  flips(L, c);
  return kRepeat;
}

// The comparison with L.m asks whether the counted rows exceed a fifth of all rows; if so, and
// from iteration 10 on, up to 20 candidates are flipped.
Next rule_d(FpLoop &L, AuxState &A, const std::vector<int> &c) {
  const long long four = 5LL * fp_set_rows_four(L.ctx);
  if (L.i < 10 || four <= L.m) return rule_x(L, A, c);
  if (c.size() <= 20) {
    flips(L, c);
    return kRepeat;
  }
  if (A.S >= 2 && L.d < 0.01) return rule_y(L, c);
  return rule_k(L);
}

// Picks the flip policy from the iteration, the candidate count and the presence of an incumbent.
// With i = 30, 15 candidates, d = 2 and no incumbent, the choice falls to rule_d.
Next rule_b(FpLoop &L, AuxState &A) {
  const std::vector<int> c = flip_candidates(L);
  const size_t nc = c.size();
  if (nc == 0) return rule_k(L);
  auto flip = [&]() {
    flips(L, c);
    return kRepeat;
  };
  if (nc <= 20 && L.d < 0.1) return flip();
  const bool inc = has_incumbent(L.ctx);
  if (L.i > 20) {
    if (nc <= 10) return flip();
    if (inc) return L.i < 50 ? rule_x(L, A, c) : rule_y(L, c);
    if (L.i < 50) return rule_d(L, A, c);
    if (nc <= 20) return flip();
    return rule_y(L, c);
  }
  return inc ? rule_x(L, A, c) : rule_d(L, A, c);
}

// Compares the new rounding with the target that the LP just aimed at. A changed target means
// progress or a cycle, told apart later; an unchanged one means that the pump is stuck and may
// need flips.
Next react(FpLoop &L, AuxState &A) {
  BnbContext *ctx = L.ctx;
  int changed = 0;
  for (int k = 0; k < L.nInt; ++k) {
    const int j = fp_col(ctx, k);
    if (L.useMask && L.mask[j]) continue;
    if (L.next[k] != L.target[k]) ++changed;
  }
  if (changed > 0) {
    A.S = 0;
    if (L.restartNow && L.objRow.objRow >= 0) return kAccept;
    // The target changed but the distance did not: the point wanders without gain, so a
    // perturbation is asked for.
    return std::fabs(L.dPrev - L.d) < 1e-5 ? kImprove : kCycle;
  }
  ++A.S;
  // After one round of flips in this iteration no further flips are made, which keeps the retry
  // loop in iterate from going on.
  if (L.repeats > 0) return rule_k(L);
  const long long four = 5LL * fp_set_rows_four(ctx);
  if (L.d < 10.0) return rule_b(L, A);
  if (has_incumbent(ctx)) return rule_k(L);
  if (L.i >= 50) return rule_b(L, A);
  if (L.i < 10) return rule_k(L);
  if (four <= L.m) return rule_k(L);
  return rule_b(L, A);
}

// The cycle test of the pump; false ends it.
bool cycle_test(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  double pa = 0.0, pd = 0.0;
  const int e = heu_fp_history_store(ctx, &L.hist, L.next.data(), L.alpha, L.d, &pa, &pd, L.work.data(), 1);
  // A stored target counts as a cycle when its distance matches the present one within the
  // relative tolerance, unless alpha has since dropped by 0.005 or more and the distance is
  // smaller.
  bool cycle = e > 0 && !((pa - L.alpha >= 0.005) && L.d < pd) &&
               std::fabs(pd - L.d) < 1e-4 * std::max(pd, 1e-4);
  // Long stagnation is treated like a cycle. At i = 75 with both best iterations at 60, the second
  // test applies: 15 > 10 and i > 70.
  if (L.i - std::max(L.bestIter, L.lastRandom) > 70 ||
      (L.i - L.bestOverallIter > 10 && (L.i > 70 || L.restarts > 0)))
    cycle = true;
  if (e < 0 && !cycle) return false;
  if (!cycle) return true;
  if (L.r == -2 && (L.variant == 2 || L.i > 10) && L.fpMode != 3) return false;
  heu_fp_random_restart(ctx, L.next.data(), L.target.data(), L.x.data(), &L.marks, 1, skip_of(L));
  // The restart rewrote the rounded point, so its distance is stale and has to be measured again.
  L.d = dist_all(L, L.next);
  L.lastRandom = L.i;
  L.bestIter = L.i;
  // Zero stands for no best value yet; the next pass then accepts any distance as the best.
  L.bestSinceRestart = 0.0;
  std::fill(L.weights.begin(), L.weights.end(), 1.0);
  return true;
}

// One iteration; 1 go on, 0 end.
int iterate(FpLoop &L, AuxState &A, FpAuxRecord *aux, double timeLimit, TimeStamp auxStart) {
  BnbContext *ctx = L.ctx;
  L.alpha *= L.phi;
  L.repeats = 0;
  for (;;) {
    L.restartNow = false;
    const int rc = heu_fp_loop_step(L, aux, heu_fp_deadline(ctx, auxStart, timeLimit));
    if (rc) {
      L.code = rc;
      return 0;
    }
    if (L.status < 0) return 0;
    if (L.status == 2 && ((!L.hasGrid && L.delta == 0.0) || L.p == 0)) return 0;
    double gap = 1e30, tts = -1.0;
    if (bnb_current_gap(ctx, &gap, &tts) != 0) return 0;
    if (L.status > 0) {
      if (L.rowCount != 0) return 0;
      if (L.hasGrid || L.fpMode == 3) {
        const int saved9 = L.flag9;
        // The flag is cleared just for the objective row update and put back before the code is
        // examined, so the early return leaves it intact too.
        L.flag9 = 0;
        const int code = heu_fp_update_obj_row(L);
        L.flag9 = saved9;
        if (code) {
          L.code = code;
          return 0;
        }
      }
      ++L.restarts;
      L.r = L.i;
      L.bestIter = L.i;
      // A new solution starts a fresh phase: best distance forgotten, alpha halved, weights reset
      // to 1 and the original objective restored.
      L.bestSinceRestart = 0.0;
      L.restartNow = true;
      if (L.loopHeu >= 0) {
        (void)pool_deactivate_cuts(L.w, 1, &L.loopHeu);
        L.loopHeu = -1;
      }
      L.alpha *= 0.5;
      std::fill(L.weights.begin(), L.weights.end(), 1.0);
      (void)heu_fp_restore_objective(ctx, L.savedCost.data(), L.index.data(), L.constant);
    }
    L.scale = std::max(1.0, std::fabs(heu_fp_objective_value(ctx, L.savedCost.data(), L.x.data()) - L.constant));
    // 7.
    const int k = L.i - L.bestIter;
    const bool inc = has_incumbent(ctx);
    // L.r is the iteration of the last restart, so this ends the pump once more than p iterations
    // have passed since then and the distance is 10 percent above the best of the phase.
    if (L.r >= 0 && L.p < L.i - L.r && (L.d > 1.1 * L.bestSinceRestart || L.p == 0)) return 0;
    if (A.limit1 > 0 && inc && L.minDist >= 1.0 && L.i >= A.limit1) return 0;
    // Variant 2 waits 50 iterations without improvement when an incumbent exists and 99 otherwise,
    // and goes at most 3 iterations past a restart.
    if (L.variant == 2 && (k > (inc ? 50 : 99) || (L.r > 0 && L.i - L.r > 3))) return 0;
    if (L.variant == 1 && !L.setMode && inc && k > 100) return 0;
    if (L.r == -2 && L.fpMode != 3 && k > 10) return 0;
    // 8.
    heu_round_lp_point(ctx, L.x.data(), L.next.data(), 1, 0.4999999, 0, nullptr, skip_of(L));
    // Must precede the next line: react and the improvement step compare the old distance with the
    // new one.
    L.dPrev = L.d;
    L.d = dist_all(L, L.next);
    heu_fp_publish(ctx, 1, L.i, L.d);
    L.minDist = std::min(L.minDist, L.d);
    // 9.
    if (const int pc = heu_fp_poll_mip(ctx)) {
      L.code = pc;
      return 0;
    }
    // 10.
    if (L.i % 10 == 0) {
      const int lc = bnb_log_progress(ctx, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, 0);
      // Only these three codes end the pump; other results of the progress log are ignored.
      if (lc == KXERR_ITERATION_LIMIT_REACHED || lc == KXERR_TIME_LIMIT_REACHED || lc == KXERR_USER_INTERRUPT) {
        L.code = lc;
        return 0;
      }
    }
    // 11.
    if (L.bestSinceRestart == 0.0 || L.d < L.bestSinceRestart - 1e-5) {
      L.bestSinceRestart = L.d;
      L.bestIter = L.i;
    }
    if (L.bestOverall == 0.0 || L.d < L.bestOverall - 1e-5) {
      L.bestOverall = L.d;
      L.bestOverallIter = L.i;
    }
    // 12.-14.
    Next nx = react(L, A);
    if (nx == kRepeat) {
      ++L.repeats;
      continue;
    }
    if (nx == kImprove) {
      // A drop of more than 10 percent is rewarded by tuning: a larger scale before iteration 50,
      // a smaller alpha after it. Without such a drop, some targets are flipped by rank.
      if (L.dPrev > L.d && L.dPrev - L.d > 0.1 * L.dPrev) {
        if (L.i < 50) L.scale *= 1.5;
        else L.alpha *= 0.9;
      } else {
        // A draw of 16384 gives T = 10 + 10 = 20.
        const int T = 10 + static_cast<int>(std::floor(20.0 * spx_rand() / 32767.0));
        if (heu_fp_ranked_flip(ctx, L.next.data(), L.x.data(), L.weights.data(), &L.marks, T, 1, L.i) > 0) {
          A.S = 0;
          L.d = dist_all(L, L.next);
        }
      }
      nx = kCycle;
    }
    if (nx == kCycle && !cycle_test(L)) return 0;
    break;
  }
  // 15.
  L.target.swap(L.next);
  ++L.i;
  return L.i >= L.L ? 0 : 1;
}

}  // namespace

// Returns 0 in every case; failures and limits are reported through L.code. All exits after the
// allocations pass through the removal of the auxiliary columns and the two frees at the end.
int heu_fp_aux_pump(FpLoop &L, double timeLimit) {
  BnbContext *ctx = L.ctx;
  KXmodel w = L.w;
  const int n = L.n, nInt = L.nInt;
  FpAuxRecord aux;
  if (mem_calloc_ints(&aux.state, nInt + 1, MEM_HERE) != 0 ||
      mem_calloc_words(reinterpret_cast<void **>(&aux.entry),
                       static_cast<mem_count_t>(nInt + 1) * sizeof(FpAuxEntry) / 8) != 0) {
    mem_free(&aux.state);
    L.code = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  // The auxiliary columns and raised bounds go on the working model (the caller's own
  // when presolve is off): a failed allocation ends the pump with 2001 and still takes
  // them off below.
  try {
    const TimeStamp auxStart = tim_now();
    // 2.
    int nGen = 0, nnzGen = 0;
    for (int k = 0; k < nInt; ++k) {
      // Columns with a range of at most 1 get no reserved space. The subtraction runs in long
      // long, so bounds far apart do not overflow.
      if (static_cast<long long>(fp_up(ctx, k)) - fp_lo(ctx, k) <= 1) continue;
      ++nGen;
      nnzGen += prop_col_length(&ctx->lpdata, fp_col(ctx, k));
    }
    int nVars = 0, nCons = 0, nnz = 0;
    (void)KXgetDimensions(w, &nVars, &nCons, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
    const int rc = KXsetProbAllocSizes(w, nVars + nGen, -1, -1, nnz + nnzGen, -1, -1);
    AuxState A;
    A.limit1 = L.fpMode == 1 ? 50 : 0;
    if (rc) {
      L.code = rc;
    } else {
      // 3.
      if (std::fabs(ctx->incumbent_val) < 1e8 && L.hasGrid && L.objRow.objRow < 0) {
        int idx = -1;
        double rhs = 0.0;
        const int code = heu_fp_add_obj_row(ctx, &idx, &rhs, 0.0, 0, 0);
        // The row is recorded even when a code came back with it, so that L knows of a row that
        // was added.
        if (idx >= 0) {
          L.objRow.objRow = idx;
          L.objRow.rhs = rhs;
          L.objRow.auxAtUpdate = 0;
        }
        if (code) L.code = code;
      }
      // 4.-5.
      heu_round_lp_point(ctx, L.x.data(), L.target.data(), 1, 0.49999999, 0, nullptr, skip_of(L));
      L.d = dist_all(L, L.target);
      // The history starts empty and receives the first target at once, so a return to the
      // starting point is recognised.
      L.hist.count = 0;
      double pa = 0.0, pd = 0.0;
      (void)heu_fp_history_store(ctx, &L.hist, L.target.data(), L.alpha, L.d, &pa, &pd, L.work.data(), 1);
      L.r = -1;
      // L.r = -2 marks a start with an incumbent close to the bound. With a bound of 100 and an
      // incumbent of 140, 40 <= 50.5 holds, and the pump then gives up after 10 iterations without
      // gain, unless fpMode is 3.
      if (has_incumbent(ctx) && std::fabs(ctx->incumbent_val - ctx->best_bound) <= 0.5 * (std::fabs(ctx->best_bound) + 1.0))
        L.r = -2;
      L.bestIter = L.i;
      L.bestSinceRestart = L.bestOverall = 0.0;
      if (L.code == 0)
        while (iterate(L, A, &aux, timeLimit, auxStart)) {
        }
    }
  } catch (const std::bad_alloc &) {
    L.code = KXERR_NOT_ENOUGH_MEMORY;
  }
  // End: the auxiliary columns leave the model and the raised bounds come back.
  if (aux.count > 0) {
    int rc = KXERR_NOT_ENOUGH_MEMORY;
    try {
      std::vector<int> cols(static_cast<size_t>(aux.count));
      // The auxiliary columns sit directly behind the n original ones, so their indices are n, n +
      // 1 and so on.
      for (int q = 0; q < aux.count; ++q) cols[q] = n + q;
      rc = KXdeleteVariables(w, aux.count, cols.data());
    } catch (const std::bad_alloc &) {
    }
    if (rc != 0) {
      // Refused (out of memory): the last column first, one per call.  A column that
      // stays would enter every later relaxation, so the pump then ends with the code.
      rc = 0;
      // Going from the last column down keeps the indices of those still to be deleted unchanged.
      for (int q = aux.count - 1; q >= 0; --q) {
        const int c = n + q;
        if (c >= w->nVars) continue;
        if (const int e = KXdeleteVariables(w, 1, &c)) rc = e;
      }
      if (rc && L.code == 0) L.code = rc;
    }
    for (int k = 0; k < nInt; ++k) {
      if (aux.state[k] == 0) continue;
      const int j = fp_col(ctx, k);
      // Only columns with a nonzero state had their lower bound raised; the value comes from the
      // integer bound data, not from the model.
      const double v = fp_int_lower_value(fp_lo(ctx, k));
      (void)KXmodifyLowerBounds(w, 1, &j, &v);
    }
  }
  mem_free(&aux.state);
  mem_free(&aux.entry);
  return 0;
}
