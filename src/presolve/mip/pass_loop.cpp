// The MIP presolve pass loop: entry checks on the columns, 'sca' and the integer-row
// pass 'sp0', then rounds of reductions under the bits of the level word until a round
// changes nothing, and the end-of-call steps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "env/options/mip_options.h"
#include "model/model.h"
#include "presolve/mip/gub.h"
#include "presolve/mip/mip_presolve.h"
#include "presolve/mip/sob.h"
#include "runtime/callback.h"

namespace {

// The repeat switch that late probing hands to the probing step.  Off (0, as at the
// early place): with 1, under level bit 0x200 the probing engine strengthens rows in
// those rounds; on the 28 benchmark models (two paired runs) every model solved alike
// with its optimum and the reductions of the top-level presolve are the same, but
// qnet1 takes 267 branches against 90 and 55634 simplex iterations against 53193.
// (The allocation-failure sweep passes with 1 too.)  Late probing itself
// (switch 0) leaves every benchmark model's figures unchanged.
constexpr int kLateProbeRepeat = 0;

// Entry steps: integer bounds rounded inward, crossed bounds, fixed columns.
int entry_steps(MipPresolveCtx *ctx, MipPresolveCounts *counts, int *callChanged) {
  const double it = mpre_int_tol(ctx), zt = mpre_zero_tol(ctx), ft = mpre_feas_tol(ctx);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    if (mpre_is_int(ctx, j)) {
      if (ctx->lb[j] > -2147483646.0) {
        const double l = std::ceil(ctx->lb[j] - it);
        if (l != ctx->lb[j]) mpre_set_lb(ctx, j, l), ctx->boundsChanged = 1;
      }
      if (ctx->ub[j] < 2147483645.0) {
        const double u = std::floor(ctx->ub[j] + it);
        if (u != ctx->ub[j]) mpre_set_ub(ctx, j, u), ctx->boundsChanged = 1;
      }
    }
    if (ctx->lb[j] > ctx->ub[j] + ft) return MPRE_INFEASIBLE;
    if (ctx->ub[j] - ctx->lb[j] < zt) {
      mpre_set_ub(ctx, j, ctx->lb[j]);
      const int ok = mpre_is_int(ctx, j) ? pre_fix_col_value(ctx, ctx->record, j, counts)
                                   : pre_fix_col_real(ctx, ctx->record, j, counts);
      if (!ok) return MPRE_NO_MEMORY;
      *callChanged = 1;
    }
  }
  return 0;
}

int poll(MipPresolveCtx *ctx) {
  KXmodel m = ctx->model;
  const int a = m->nPreActive == 1
                    ? env_callback_dispatch(m, ctx->start, ctx->timeLimit, KX_LOC_PRESOLVE, 0)
                    : env_callback_dispatch(m, ctx->start, ctx->timeLimit, KX_LOC_MIP, 0);
  return a < 0 ? MPRE_STOPPED : a > 0 ? MPRE_TIME_LIMIT : 0;
}

struct Loop {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  int level;
  int logFlag;
  int last = 0;  // the last step that reduced: 3 'spg', 10 'eli', 0 another one
  int log(const char *tag, int code) {
    last = std::strcmp(tag, "spg") == 0 ? 3 : std::strcmp(tag, "eli") == 0 ? 10 : 0;
    return mpre_log_pass(ctx, counts, tag, code, ctx->timeLimit, ctx->start, logFlag);
  }
  // The integer-row pass; 2 marks the model changed.  A MipPresolveStatus.
  int sp0(int *changed, int *any) {
    const int s0 = pre_integer_row_pass(ctx, counts, (level & MIP_PRE_SIMPLE) != 0);
    if (!(level & MIP_PRE_SIMPLE)) return 0;
    if (s0 > 2 || s0 < 0) return s0;
    if (s0 == 2) *changed = 1;
    if (s0 > 0) *any = 1;
    return 0;
  }
  // Row divisors; 1 changed.
  int gcd(int mode, int flag) {
    const int r = mpre_row_gcd_scaling(ctx, counts, nullptr, mode, flag);
    if (r < -1) return MPRE_INFEASIBLE;
    return r;
  }
};

// Fill-in limit of the elimination: the user's, cut back on models with nonlinear,
// quadratic or cone terms.
int elim_fill(const MipPresolveCtx *ctx) {
  int fill = ctx->options ? ctx->options->nPreElimFill : 100;
  if (fill > 100 && (ctx->lp->nNonlinearRows > 0 || ctx->lp->nonlinearObjTerms > 0 || ctx->lp->nConeMembers > 0))
    fill = 100 + (fill - 100) / 10;
  return fill;
}

// Live linear equality rows with two live entries.
int doubleton_equalities(const MipPresolveCtx *ctx) {
  int k = 0;
  for (int r = 0; r < ctx->m; ++r) {
    if (mpre_row_removed(ctx, r) || ctx->lp->rowSense[r] != MPRE_SENSE_E || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR))
      continue;
    int live = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) live += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    k += live == 2;
  }
  return k;
}

// The run state of 'spg' in one call of the loop.
struct SpgRuns {
  int runs = 0;        // calls made
  int small = 0;       // successes that removed fewer than 100 rows and 100 columns
  int smallNoted = 0;  // small at the last call
  int afterEli = 0;    // a success came right after an 'eli' success
  int stopping = 0;    // the loop stops after this round
};

// The row length limit of the next 'spg' call, from the growth of the small successes,
// and its bound by the set-row statistics.
int spg_row_limit(const MipPresolveCtx *ctx, const MipPresolveCounts *counts, int level, SpgRuns *S,
                  bool dupDone) {
  const int d = S->small - S->smallNoted;
  S->smallNoted = S->small;
  int limit;
  if ((level & MIP_PRE_NOREPEAT_LIMIT) || (d <= 0 && dupDone)) limit = -1;
  else if (d <= 1) limit = 1000;
  else if (S->small < 10 || d < 5) limit = std::min(std::max(counts->nbin / 10, 5), 100);
  else limit = std::min(std::max(counts->nbin / 100, 5), 10);
  int setRows = 0, setLive = 0, coverRows = 0;
  for (int r = 0; r < ctx->m; ++r) {
    if (mpre_row_removed(ctx, r)) continue;
    const int cls = ctx->lp->rowClass[r];
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) ++setRows, setLive += gub_live_length(ctx, r);
    else if (cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP) ++coverRows;
  }
  const bool stats = setRows >= 101 && 2 * setRows > counts->ncons && 10 * setRows > counts->nbin;
  if (setRows > 0 && setRows + coverRows < counts->ncons - 10) {
    int c = std::max(std::min(counts->nbin / 20, setLive / setRows), 2);
    if (2 * counts->nint > counts->ncons) c *= 3;
    if (stats && c > 0 && (limit == -1 || c < limit)) limit = c;
  }
  return limit;
}

// 'spg' is not run: every row a set row after ten runs (or right after its own
// success), or after an 'eli' success when it already followed one.
bool spg_skipped(const MipPresolveCtx *ctx, const MipPresolveCounts *counts, int level, const SpgRuns &S,
                 int last) {
  int setRows = 0;
  for (int r = 0; r < ctx->m; ++r)
    if (!mpre_row_removed(ctx, r) &&
        (ctx->lp->rowClass[r] == ROWCLASS_SETPACK || ctx->lp->rowClass[r] == ROWCLASS_SETPACK_COMP))
      ++setRows;
  const bool allSet = setRows == counts->ncons;
  if (allSet && !(level & MIP_PRE_NOREPEAT_LIMIT) && S.runs >= 10) return true;
  if (last == 3 && allSet) return true;
  return last == 10 && S.afterEli;
}

}  // namespace

int mpre_pass_loop(MipPresolveCtx *ctx, int level, int *changed, MipPresolveCounts *counts,
                   int firstCall, int secondFirstCall) {
  *changed = 0;
  int callChanged = 0;
  Loop L{ctx, counts, level, ctx->printLevel > 0};
  const int coefFlag = (level & MIP_PRE_COEF) ? 1 : 0;
  if (firstCall) {
    const int r = entry_steps(ctx, counts, &callChanged);
    if (r != 0) return r;
    const int sc = mpre_pass_sca(ctx, counts);
    if (sc > 2 || sc < 0) return sc;
    if (sc > 0) {
      *changed = 1;
      if (const int l = L.log("sca", 2)) return l;
    }
  }
  {
    int any = callChanged;
    if (const int r = L.sp0(changed, &any)) return r;
    if (any) {
      callChanged = 1;
      if (const int l = L.log("sp0", 2)) return l;
    }
  }
  if (firstCall && (level & MIP_PRE_SIMPLE)) {
    if (mpre_restart_group_on) {
      ctx->restartCells.changed = 0;
      const int g = mpre_restart_pass_group(ctx, counts, level, &ctx->restartCells);
      if (g != 0) return g;
      if (ctx->restartCells.changed) *changed = 1, callChanged = 1;
    } else {
      const int g = mpre_final_gub_passes(ctx, counts, level);
      if (g < 0 || g > 2) return g;
      if (g > 0) *changed = 1, callChanged = 1;
    }
  }
  {
    const int g = L.gcd(1, -1);
    if (g < 0 || g > 2) return g;
    if (g > 0) *changed = 1, callChanged = 1;
  }
  MpreDupState dup;
  if (!(level & MIP_PRE_DUP)) dup.dcpTurn = 1;
  int stall = 0, sp1Done = 0, sp4Done = 0, lastCoe = 0, dropRounds = 0;
  MpreProbeStep probe;
  SpgRuns spg;
  int lastProbeRound = -1;
  bool refreshPending = false;
  const bool noRepeatLimit = (level & MIP_PRE_NOREPEAT_LIMIT) != 0;
  bool lastProbe = false;   // the last step that reduced was probing
  bool probedRound = false;  // probing reduced in this round
  // One probing step and what it reduced; 'repeat' is the switch handed to the probing
  // step (its third engine call in later rounds).
  auto probe_step = [&](int round, int repeat, int *roundChanged) {
    lastProbeRound = round;
    const int c0 = counts->ncons, v0 = counts->nvars;
    int reduced = 0;
    if (const int p = mpre_pass_pro(ctx, counts, &reduced, 0, level, repeat, &probe)) return p;
    if (reduced) {
      L.last = 0;
      *changed = 1;
      refreshPending = true;
      if (counts->ncons == c0 && counts->nvars == v0 && probe.round > 9 && !noRepeatLimit) {
        probe.finished = 1;
      } else {
        *roundChanged = 1;
        probedRound = true;
      }
    }
    return 0;
  };
  for (int round = 0; round < 500; ++round) {
    const int snapCons = counts->ncons, snapVars = counts->nvars;
    int roundChanged = 0;
    probedRound = false;
    dup.sweepSuccess = 0;
    if (level & MIP_PRE_SIMPLE) {
      int groupChanged = 0;
      const int g = mpre_pass_sgs(ctx, counts, level, &groupChanged);
      if (g < 0 || g > 2) return g;
      if (g > 0) roundChanged = 1;
    }
    if (firstCall && (level & MIP_PRE_DUP)) {
      const int d = mpre_pass_dup(ctx, counts, level, &dup);
      if (d != 0) return d;
      if (dup.sweepSuccess) roundChanged = 1;
    }
    if (!firstCall && (level & MIP_PRE_ELIM) && dup.eliRuns == 0 &&
        counts->ncons < 10 * doubleton_equalities(ctx)) {
      // A later call with many two-entry equalities eliminates early, integer columns
      // only where they have one entry (mode 1).
      ++dup.eliRuns;
      int infeasible = 0;
      const int e = mprb_eliminate(ctx, counts, 1, elim_fill(ctx), 10 * counts->nint < counts->nvars ? 1 : 0, 0,
                                   &infeasible);
      if (infeasible) return MPRE_INFEASIBLE;
      if (e < 0 || e > 2) return e;
      if (e > 0) {
        roundChanged = 1;
        if (const int l = L.log("eli", 16)) return l;
      }
    }
    if ((level & MIP_PRE_DUP) && dup.lastPass != 5) {
      const int d = mpre_pass_spd(ctx, counts, level, &dup);
      if (d < 0 || d > 2) return d;
      if (d > 0) roundChanged = 1;
    }
    if (!roundChanged && (level & MIP_PRE_GUB) && !ctx->followUp && !spg_skipped(ctx, counts, level, spg, L.last)) {
      const bool dupDone = !(level & MIP_PRE_DUP) || dup.dcpRuns >= dup.dcpLimit;
      const int limit = spg_row_limit(ctx, counts, level, &spg, dupDone);
      const int mode = callChanged || *changed || spg.stopping || refreshPending ? 1 : 0;
      const int c0 = counts->ncons, v0 = counts->nvars, earlier = spg.runs;
      const int g = gub_pass_spg(ctx, counts, mode, coefFlag, dupDone ? 1 : 0, limit);
      ++spg.runs;
      if (g == MPRE_NO_MEMORY || g == MPRE_STOPPED) return g;
      if (g < 0) return MPRE_INFEASIBLE;
      if (g > 2) return g;
      if (g > 0) {
        roundChanged = 1;
        if (c0 - counts->ncons < 100 && v0 - counts->nvars < 100) ++spg.small;
        if (L.last == 10) spg.afterEli = 1;
        if (const int l = L.log("spg", 128)) return l;
        const bool still = counts->ncons == c0 && counts->nvars == v0 && earlier > 0;
        if ((spg.small >= 6 || still) && !(level & MIP_PRE_NOREPEAT_LIMIT) && v0 - counts->nvars < 100) {
          roundChanged = 0;
          spg.stopping = 1;
        } else {
          dup.dcpRuns = std::min(dup.dcpRuns, dup.dcpLimit - 1);
        }
        if (g == 2) *changed = 1;
      }
    }
    if (!roundChanged) {
      int e = mpre_pass_spe(ctx, counts, 1.0);
      if (e == 0) e = mpre_pass_spe(ctx, counts, -1.0);
      if (e == 3) return e;
      if (e < 0) return MPRE_INFEASIBLE;
      if (e > 0) {
        roundChanged = 1;
        dup.lastPass = 4;
        if (const int l = L.log("spe", 2)) return l;
      }
    }
    if (const int p = poll(ctx)) return p;
    if (!roundChanged && (level & MIP_PRE_SIMPLE)) {
      const int s = mpre_shift_vub_partners(ctx);
      if (s > 2) return s;
      if (s > 0) roundChanged = 1, refreshPending = true;
    }
    if (refreshPending) {
      int infeasible = 0;
      if (mpre_refresh_working_model(ctx, &infeasible) != 0) return MPRE_NO_MEMORY;
      if (infeasible) return MPRE_INFEASIBLE;
      refreshPending = false;
      int any = 0;
      if (const int r = L.sp0(changed, &any)) return r;
    }
    if (!roundChanged && (level & MIP_PRE_SIMPLE) && dup.lastPass != 9 && !sp4Done) {
      const int s = mpre_pass_sp4(ctx, counts, round > 0);
      // A column singleton left by a row combination may prove the model unbounded;
      // that verdict stays one, every other negative result is infeasibility.
      if (s == MPRE_UNBOUNDED) return s;
      if (s < 0) return MPRE_INFEASIBLE;
      if (s > 2) return s;
      if (s > 0) {
        roundChanged = 1;
        sp4Done = 1;
        dup.lastPass = 9;
        if (const int l = L.log("sp4", 2)) return l;
      }
    }
    if ((level & MIP_PRE_ELIM) && !sp1Done) {
      sp1Done = 1;
      const int r = mpre_core_reductions(ctx, counts);
      if (r < 0 || r > 2) return r;
      if (r > 0) {
        roundChanged = 1;
        if (const int l = L.log("sp1", 2)) return l;
      }
    }
    if ((level & MIP_PRE_ELIM) && !roundChanged && dup.eliRuns < 5) {
      // Columns substituted out through equality rows, at most five times a call.
      ++dup.eliRuns;
      const int mostlyContinuous = 10 * counts->nint < counts->nvars ? 1 : 0;
      int infeasible = 0;
      const int e = mprb_eliminate(ctx, counts, 0, elim_fill(ctx), mostlyContinuous, 0, &infeasible);
      if (infeasible) return MPRE_INFEASIBLE;
      if (e < 0 || e > 2) return e;
      if (e > 0) {
        roundChanged = 1;
        if (const int l = L.log("eli", 16)) return l;
      } else if (level & MIP_PRE_SIMPLE) {
        const int s = mpre_pass_sp5(ctx, counts);
        if (s > 2) return s;
        if (s > 0) {
          roundChanged = 1;
          refreshPending = true;
          if (const int l = L.log("sp5", 16)) return l;
        }
      }
    }
    if (const int p = poll(ctx)) return p;
    // Early probing, once per round that moved since the last probing step; without the
    // repeat-limit bit not in odd probing rounds above 2 (those go to the late place).
    if (!roundChanged && (level & MIP_PRE_PROBE) && !probe.finished) {
      const bool run = round != lastProbeRound ? noRepeatLimit || !(probe.round > 2 && (probe.round & 1)) : noRepeatLimit;
      if (run)
        if (const int p = probe_step(round, 0, &roundChanged)) return p;
    }
    // The coefficient step: 'coe' once the singleton group has run (the coefficient
    // reductions of the basic mode change nothing yet).
    const bool spgStopped = spg.stopping && spg.small >= 10;
    if (!roundChanged && (level & MIP_PRE_COEF) && ctx->coeSwitched && !lastCoe && !spgStopped) {
      const int c = mpre_pass_coe(ctx, counts, round);
      if (c == MPRE_UNBOUNDED) return c;
      if (c < 0) return MPRE_INFEASIBLE;
      if (c > 2) return c;
      if (c > 0) {
        roundChanged = 1;
        lastCoe = 1;
        *changed = 1;
        if (const int l = L.log("coe", 8)) return l;
      }
    }
    // Coefficients of inequality rows on integer columns, then the knapsack rows.
    if (!roundChanged && (level & MIP_PRE_COEF) && !spgStopped) {
      const int t = mpre_tighten_int_coefs(ctx, counts);
      const int k = mpre_knapsack_rows(ctx, counts);
      if (k == MPRE_NO_MEMORY) return k;
      if (k < 0) return MPRE_INFEASIBLE;
      if (t > 0 || k > 0) {
        roundChanged = 1;
        *changed = 1;
        if (const int l = L.log("coe", 8)) return l;
      }
    }
    bool later = roundChanged != 0;
    if (roundChanged) {
      const int g = L.gcd(1, 0);
      if (g < 0 || g > 2) return g;
      if (g > 0) refreshPending = true;
    } else if (level & (MIP_PRE_COEF | MIP_PRE_ELIM)) {
      const int g = L.gcd(0, coefFlag);
      if (g < 0 || g > 2) return g;
      if (g > 0) refreshPending = true, later = true, roundChanged = 1;
    }
    if (!later && (level & MIP_PRE_SIMPLE)) {
      const int s = mpre_pass_sp3(ctx, counts, level, coefFlag);
      if (s < 0) return MPRE_INFEASIBLE;
      if (s > 2) return s;
      if (s > 0) {
        roundChanged = 1;
        later = true;
        if (const int l = L.log("sp3", 256)) return l;
      } else if ((level & MIP_PRE_PROBE) && !noRepeatLimit && !probe.finished && probe.round > 2 &&
                 (probe.round & 1) && !lastProbe) {
        // Late probing: the odd probing rounds above 2 that the early place leaves; not
        // right after a probing success.
        if (const int p = probe_step(round, kLateProbeRepeat, &roundChanged)) return p;
        later = roundChanged != 0;
      }
    }
    if (!later && (level & MIP_PRE_GUB)) {
      // The conflict graph against the rows; 'sg2' and 'sg3' only when it found nothing.
      const int s = gub_conflict_set_pass(ctx, counts, refreshPending ? 1 : 0);
      if (s < 0 || s > 2) return s == MPRE_UNBOUNDED || s > 2 ? s : MPRE_INFEASIBLE;
      if (s > 0) {
        roundChanged = 1;
        later = true;
        refreshPending = true;
        *changed = 1;
        if (const int l = L.log("sgc", 128)) return l;
      }
    }
    if (!later && (level & MIP_PRE_GUB) && ctx->sg2Successes < 5) {
      // Phase 2 of 'sg2' waits for a change of the model; its first call after one
      // leaves the larger groups alone.
      const bool modelChanged = roundChanged || callChanged || *changed;
      const int repeat = !modelChanged ? 0 : ctx->sg2SawChange ? 2 : 1;
      if (modelChanged) ctx->sg2SawChange = 1;
      const int s = gub_pass_sg2(ctx, counts, 0, level, repeat, 0);
      if (s < 0) return MPRE_INFEASIBLE;
      if (s > 2) return s;
      if (s > 0) {
        ++ctx->sg2Successes;
        roundChanged = 1;
        later = true;
        refreshPending = true;
        if (const int l = L.log("sg2", 128)) return l;
      }
    }
    if (!later && (level & MIP_PRE_GUB)) {
      const int s = gub_pass_sg3(ctx, counts, 1);
      if (s < 0 || s > 2) return s;
      if (s > 0) {
        roundChanged = 1;
        later = true;
        if (const int l = L.log("sg3", 128)) return l;
      }
    }
    if (later && (level & MIP_PRE_SIMPLE)) {
      const int s = mpre_shift_to_binary(ctx, counts);
      if (s > 2) return s;
      if (s > 0) refreshPending = true;
    }
    if (roundChanged) {
      lastProbe = probedRound;
      callChanged = 1;
      sp4Done = 0;
      lastCoe = 0;
    } else if (secondFirstCall && (level & MIP_PRE_SIMPLE)) {
      int any = 0;
      if (const int r = L.sp0(changed, &any)) return r;
      const int s = mpre_pass_spi(ctx, counts);
      if (s == 3 || s < 0) return s < 0 ? MPRE_INFEASIBLE : s;
      if (s > 0) {
        callChanged = 1;
        if (const int l = L.log("spi", 2)) return l;
      }
    }
    stall = counts->ncons == snapCons && counts->nvars == snapVars ? stall + 1 : 0;
    if (stall > 20 && !(level & MIP_PRE_NOREPEAT_LIMIT)) break;
    if (roundChanged) continue;
    // The end of the rounds: negligible coefficients, then the rounds once more when
    // some went.
    if (callChanged && dropRounds < 3 && mpre_drop_tiny_coefs(ctx, counts) > 0) {
      ++dropRounds;
      continue;
    }
    // Rows with one binary and parallel rests, until that pass has changed the model
    // once; a change starts the rounds again.
    if (firstCall && (level & MIP_PRE_SIMPLE) && (level & MIP_PRE_DUP) && !dup.sobChanged) {
      int s = mprb_sob_first(ctx, counts);
      if (s < 0 || s > 2) return s;
      // Switched parallel columns when the first pass found nothing.
      if (s == 0) {
        s = mprb_sob_switched_cols(ctx, counts);
        if (s < 0 || s > 2) return s;
        if (s > 0) {
          callChanged = 1;
          if (const int l = L.log("sob", 2)) return l;
          continue;
        }
      }
      if (s > 0) {
        dup.sobChanged = 1;
        callChanged = 1;
        if (const int l = L.log("sob", 2)) return l;
        continue;
      }
    }
    break;
  }
  if (secondFirstCall && (level & MIP_PRE_SIMPLE)) {
    int any = 0;
    if (const int r = L.sp0(changed, &any)) return r;
    const int s = mpre_pass_spi(ctx, counts);
    if (s == 3 || s < 0) return s < 0 ? MPRE_INFEASIBLE : s;
    if (s > 0) {
      callChanged = 1;
      if (const int l = L.log("spi", 2)) return l;
    }
  }
  if (level & MIP_PRE_SIMPLE) {
    const int v = mpre_pass_vub_aggregate(ctx, counts);
    if (v > 0) {
      callChanged = 1;
      if (const int l = L.log("sp3", 2)) return l;
    }
    const int g = L.gcd(1, coefFlag);
    if (g < 0 || g > 2) return g;
    if (g > 0) callChanged = 1;
  }
  ctx->passState[4] = 1;
  if (ctx->passState[3] < 0) ctx->passState[3] = 1;
  ctx->gubEdges = 1;
  if (ctx->gubExtendPending < 0) ctx->gubExtendPending = 1;
  return callChanged ? MPRE_REDUCED : MPRE_NONE;
}
