// The cut round loop: one round separates new cuts (or brings back violated pool cuts),
// re-solves the node relaxation with them, measures the progress of the relaxation
// objective and decides whether another round pays.  Between rounds it adapts the
// separation tolerance, purges slack cuts when the room runs out and watches the cut
// time limit.  The caller owns every array; new cuts are booked once, after the re-solve
// that includes them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/round_loop_internal.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/gomory.h"
#include "mip/sep/objcut.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/timestamp.h"

namespace {

// Each call builds one Loop, whose run() takes the node from its current relaxation point through
// repeated rounds of separation, re-solve and progress test. Verdicts go to the caller through st,
// while errors travel in code and come back as the return value. Three values steer the next
// round: newCut says whether the last one found cuts, violTol how strongly a cut must be violated,
// and stallCount whether the tableau separator should go first. Most stops leave the loop for
// exit_step, which does the closing work.
const char kWarnTime[] = "\n WARNING: The time limit for adding cuts have run out \n";
const char kWarnRoom[] = "\n WARNING: The cut pool is empty, try and increase KX_DPARAM_MIP_ADDCUTPER";

}  // namespace

namespace cutloop {

// Where this function itself settles the node, it sets st->result to 1 for an infeasible, cut off
// or unusable relaxation and to 2 when the gap closes it. A result of 0 leaves the node open.
int Loop::run() {
  KXmodel w = ctx->work_model;
  g0 = gap();
  st->lpStatus = 1;
  // A nonzero count lets the tableau separator go first in the opening round if a basis is
  // available.
  stallCount = ctx->pool_enlarge_mode == 2 && a.tableauLimit != 0 ? 1 : 0;
  st->stopReason = 0;
  // Outside the tree the loop starts strict and relaxes later, so strongly violated cuts are taken
  // first; in the tree it starts at the minimum.
  violTol = a.inTree ? a.minTol : std::max(0.25, a.minTol);
  // The book points into st, so what the re-solve books shows up in the caller's state at once and
  // needs no copying back.
  book.activeCuts = &st->activeCuts;
  book.deactivatedCuts = st->deactivatedCuts;
  book.reserveUsed = &st->reserveUsed;
  book.room = st->room;
  book.reserved = st->reserved;
  book.lpStatus = &st->lpStatus;
  book.result = &st->result;
  {
    const int c = cut_pool_count(ctx);
    for (int k = 0; k < c; ++k) {
      int nnz = 0;
      pool_peek_cut(w, k, nullptr, nullptr, nullptr, &nnz, nullptr, nullptr, nullptr);
      book.poolNnz += nnz;
    }
  }
  // Without integer columns or permitted families, and with an already integral point, there is
  // nothing to separate. These returns come before st->result is reset, so the caller's value
  // stays.
  if (ctx->ipdata.nIntCols == 0 || mask == 0) return 0;
  if (cut_point_integral(ctx, ctx->node_lp.x)) return 0;
  st->result = 0;
  newCut = 1;
  // A positive limit gets one round more: with a.maxRounds = 3 and st->round = 0, rounds 0 to 3
  // can run.
  const int maxRounds = a.maxRounds > 0 ? a.maxRounds + 1 : a.maxRounds;
  int roundLimit = maxRounds;
  const bool nonlinear = ctx->is_nonlinear != 0;
  const int round0 = st->round;
  double B0 = ctx->best_bound;
  const int checkPeriod = std::max(10, a.maxNonImproving);
  bool fullTableau = false;
  double lastTarget = ctx->lpdata.objSign * ctx->incumbent_val;
  bool cutoffMarked = false;
  int lastTableauRound = 0, tableauRounds = 0;
  for (const auto &row : ctx->lpdata.rowMatrix) matrixNnz += static_cast<long long>(row.size());
  if (st->round >= roundLimit) goto exit_step;
  for (;;) {
    cut_workspace_bind_bounds(work, ctx);
    // Rounds that only brought back pool cuts or added implied bound cuts are taken out, so they
    // use up neither the schedules nor the round limit.
    const int done = st->round - round0 - extraRounds;
    const double objPrev = ctx->node_lp.objective;
    bool reactRound = false, reSolved = false, periodicSolved = false;
    // Later steps set stallCount to stall0 + 1 rather than adding one, so several signs of a stall
    // in one round count once.
    int stall0 = stallCount;
    int status = 1, frac = 0;
    fullTableau = false;
    // Round head: tolerance and room.
    if ((newCut == 0 || (round0 > 0 && a.tolEachRound)) && violTol > a.minTol) {
      // Opening the loop with newCut = 1 keeps this from firing in the first round, unless a later
      // start asks for it through tolEachRound.
      violTol = std::max(violTol / 10.0, a.minTol);
      slackTol = 100.0 * ctx->cut_tol;
    }
    {
      RoomVerdict v = kGoOn;
      int &room = *st->room, &reserved = *st->reserved;
      // Free slots are the room less the reserved part: room 50 with 48 reserved leaves 2. Without
      // a free slot, the root side first tries to raise the room and then to purge slack cuts.
      int fr = room - reserved;
      bool exhausted = false, secondPurge = false;
      if (fr > 0 || st->reactivated > 0) {
        exhausted = room == 0;
      } else if (a.inTree) {
        exhausted = room == 0;
      } else {
        bool purgeNow = false;
        if (a.roomLimit > 0 && (reserved == 0 || newCut == 0)) {
          cut_raise_room(ctx, &room, a.roomLimit, a.phaseStart);
          fr = room - reserved;
        }
        if (fr > 0) {
          exhausted = room == 0;
        } else if (reserved == 0 || newCut == 0) {
          purgeNow = true;
        } else if (room != 0) {
          exhausted = false;
        } else if (fr <= 0) {
          secondPurge = true;
        } else {
          v = kStop;
        }
        if (purgeNow) {
          // A caller with a budget gets no purge; the loop stops instead.
          if (a.budget >= 0) v = kStop;
          else {
            // The first purge uses a slack threshold 1000 times the feasibility tolerance. If it
            // frees slots, the tableau bit is cleared and run() does not set it again.
            const int k = purge(1000.0 * ctx->feas_tol, 3);
            if (k > 0) {
              warn_count(static_cast<unsigned>(k));
              mask &= ~CUT_MASK_TABLEAU;
              room += k;
            }
            exhausted = room == 0;
          }
        }
      }
      if (v == kGoOn && exhausted && !secondPurge) {
        if (room - reserved > 0 && room >= 0) v = kStop;
        else secondPurge = true;
      }
      if (v == kGoOn && secondPurge) {
        if (a.inTree || a.budget >= 0) v = kStop;
        else {
          // The second purge uses the plain feasibility tolerance. Success skips separation and
          // moves to the round end, so the next round head tests the room afresh; finding nothing
          // to remove ends the loop.
          const int k = purge(ctx->feas_tol, 3);
          if (k == 0) v = kStop;
          else {
            warn_count(static_cast<unsigned>(k));
            room += k;
            v = kRoundEnd;
          }
        }
      }
      if (v == kStop) break;
      if (v == kRoundEnd) {
        newCut = 0;
        goto round_end;
      }
    }
    // The pass counted here is the previous round's, which is why newCut must not be reset before
    // this point. The last round has no successor and is counted after the loop.
    if (st->round != round0 && newCut != 0 && rootMode()) count_pass();
    if (st->round != round0 && newCut != 0) {
      const int r = progress_line(201);
      if (r) {
        code = r;
        break;
      }
    }
    {
      double g = 1e30, tts = -1.0;
      if (bnb_current_gap(ctx, &g, &tts) != 0) break;
    }
    newCut = 0;
    charge = 0;
    book.booked = 0;
    cand->implied.count = 0;
    cand->implied.lead = 0;
    // Separation.
    {
      const double *x = ctx->node_lp.x;
      SepCall call{};
      call.x = x, call.count = &newCut, call.limit = *st->room - *st->reserved, call.tol = ctx->cut_tol;
      call.mask = mask, call.work = work, call.cand = cand, call.stats = stats, call.error = &code;
      call.row = -1, call.direction = 1;
      // Once run, this separator waits until some round has found new cuts, which clears ibouRan.
      // If it finds cuts itself, the pool search and the other families are skipped for the round.
      if ((mask & CUT_MASK_IBOU) && ctx->cut_node_depth == 0 && !ibouRan) {
        ibouRan = true;
        if (sep_implied_bound_cuts(ctx, &call) > 0) {
          extraRounds += 1;
          reactRound = true;
          for (unsigned &f : ctx->lpdata.colFlags) f &= ~0x1000u;
        }
      }
      if (!reactRound && !(ctx->tree_count != 0 && ctx->cur_tree >= 0)) {
        const int c = cut_pool_count(ctx);
        // The index list has space for n + m + pool size entries and one more, so a selection of
        // the whole pool fits.
        const size_t need = static_cast<size_t>(n() + m() + c) + 1;
        if (list.size() < need) list.resize(need);
        int k = 0;
        // Node bounds decide violation only: the stored rows are never folded here.
        (void)pool_select_violated(w, x, w->padL, w->padU, list.data(), &k, n() + m(), violTol / 10.0, 100,
                                   nullptr);
        // Pool cuts qualify at a tenth of the current tolerance, for instance 0.025 while violTol
        // is 0.25. Bringing them back makes this an extra round, and the raised st->reactivated
        // lets the next room test pass without free slots.
        if (k > 0) {
          extraRounds += 1;
          reactRound = true;
          code = pool_activate_cuts(w, k, list.data());
          st->reactivated += k;
          if (code) break;
        }
      }
      if (!reactRound && newCut == 0) {
        // The tableau separator goes first with a basis and a stall, or on its
        // every-20-rounds schedule.
        const bool tableauOk = *st->room - *st->reserved >= 1 && !noBasis() && a.tableauAllowed &&
                               (mask & CUT_MASK_TABLEAU) && (a.tableauLimit < 0 || tableauCalls < a.tableauLimit);
        const bool tableauFirst = !nonlinear && mdl_simplex_basis_available(w) &&
                                  (stall0 != 0 || (st->round != round0 && st->round - lastTableauRound >= 20 &&
                                                   done % 20 == 0));
        bool tableauRan = false;
        auto tableau_step = [&]() -> int {
          lastTableauRound = st->round;
          tableauCalls += 1;
          tableauRan = true;
          const int before = newCut;
          int t = 0;
          code = tab_gomory_driver(ctx, work, *st->room, *st->reserved, &newCut, &charge, scratch->doubleCapacity,
                                   scratch->intCapacity, scratch->doubles, scratch->ints, violTol, stats, &t, mask,
                                   cand, 0, 0);
          if (code) return 2;
          // A negative t is taken as proof that the node is infeasible; both callers of this step
          // then settle the node and leave.
          if (t < 0) return -1;
          const int got = newCut - before;
          // A lone cut in the early tableau rounds does not count as a full attempt. Finding none
          // does, and that lets an empty round at the lowest tolerance end the loop.
          if (!(got == 1 && tableauRounds <= 3)) fullTableau = true;
          if (got > 0) tableauRounds += 1;
          return 0;
        };
        bool toBounds = false;
        if (tableauFirst && tableauOk) {
          const int t = tableau_step();
          if (t == 2) break;
          if (t < 0) {
            st->result = 1;
            st->lpStatus = RELAX_INFEASIBLE;
            goto exit_step;
          }
          // The other families are skipped if the tableau cuts suffice: two cuts do at a stall
          // count of 1, but at 2 it takes three.
          if (newCut > 0 && (stall0 <= 1 || newCut >= 3)) toBounds = true;
        }
        bool late = false;
        if (!toBounds) {
          int extra = 0, base = 0, gubCount = 0;
          int limit = *st->room - *st->reserved;
          (void)cut_family_dispatcher(ctx, scratch, &newCut, &extra, &limit, &base, 0, mask, a.aggLimit, violTol,
                                      slackTol, stats, x, work, &gubCount, justCut ? 1 : 0, cand, &code, 0.0, 1,
                                      a.gubCoverAllowed, done, a.budget == -1);
          if (code) return code;
          justCut = false;
          if (newCut >= 2 || tableauRan || nonlinear) {
            toBounds = true;
          } else if (newCut == 1) {
            // One cut alone may be tested by an immediate re-solve. If that answer asks for more
            // cuts, the late separators still get their turn; otherwise control jumps past the
            // regular re-solve to the progress test.
            if (single_cut_resolve_wanted()) {
              // The single cut is re-solved at once; the round's own re-solve books the
              // round's later cuts only.
              save_basis();
              const int c = cut_pool_count(ctx);
              refresh_new_cut_slacks(c - newCut);
              ctx->cut_resolve_mode = 2;
              const ExtraSolve e = extra_resolve(&status, &frac);
              if (e == kExtraCode || e == kExtraStop) break;
              if (e == kExtraLate) late = true;
              else {
                reSolved = true;
                goto progress;
              }
            } else {
              toBounds = true;
            }
          } else {
            late = true;
          }
        }
        if (late) {
          if (tableauOk && !tableauRan) {
            const int t = tableau_step();
            if (t == 2) break;
            if (t < 0) {
              st->result = 1;
              st->lpStatus = RELAX_INFEASIBLE;
              goto exit_step;
            }
          }
          // Cardinality cuts are a last resort at the root: three calls at most, and none after a
          // call that found nothing.
          if (newCut == 0 && cut_output_allowed(ctx) && (mask & CUT_MASK_CARD) && rootMode() &&
              *st->room - *st->reserved > 0 && a.tableauAllowed && !nonlinear && cardCalls < 3 && cardMayGo) {
            int got = 0;
            cardCalls += 1;
            (void)sep_card_cuts(ctx, 10, *st->room - *st->reserved, &got, violTol);
            if (got > 0) {
              newCut += got;
              if (stats) stats->count[1] += static_cast<unsigned>(got);
            } else {
              cardMayGo = 0;
            }
          }
        }
      }
    }
    // Bound changes recorded by the separators.
    if (cand->implied.count > 0) {
      // Separators only record bound changes; they are applied here, before the re-solve, so that
      // the relaxation sees them. A negative return means the node is infeasible.
      st->boundChangesApplied += cand->implied.count;
      if (cut_apply_bound_changes(ctx, cand, work->rhs, nullptr) < 0) {
        st->lpStatus = RELAX_INFEASIBLE;
        st->result = 1;
        goto exit_step;
      }
      if (rootMode()) {
        int e = 0;
        const int p = bnb_global_redcost_fix(ctx, 1, nullptr, &e);
        if (e) {
          code = e;
          break;
        }
        if (p < 0) {
          st->lpStatus = RELAX_INFEASIBLE;
          st->result = 1;
          goto exit_step;
        }
        // Bounds have moved again, so work->rhs is recomputed from the current ones and the binary
        // literals are cleared before they are used again.
        if (p > 0) {
          (void)cut_rhs_minus_fixed(ctx, work->rhs, w->padL, w->padU);
          clear_binary_literals();
        }
      }
    }
    if (newCut == 0 && !reactRound && cand->implied.count < 1) {
      // An empty round first lowers the tolerance. With minTol = 0.01, 0.25 becomes 0.03125 here,
      // and the next round head, seeing newCut = 0, takes it to 0.01. Only at the minimum does an
      // empty round raise the stall count, which puts the tableau separator first, or end the loop
      // after a full tableau attempt.
      if (violTol > a.minTol) {
        violTol = std::max(violTol * 0.125, a.minTol);
        slackTol = 10.0 * ctx->cut_tol;
        justCut = true;
        goto round_end;
      }
      if (fullTableau || nonlinear) break;
      stallCount = stall0 + 1;
      goto round_end;
    }
    {
      // Re-solve.
      if (newCut > 0 || cand->implied.count > 0) roundsWithCuts += 1;
      justCut = false;
      if (newCut > 0) ibouRan = false;
      if (newCut > 0) {
        // The propagation work space must cover the added rows before the re-solve, so a failed
        // growth ends the loop with a memory error.
        if (prop_work_grow(ctx) != 0) {
          code = KXERR_NOT_ENOUGH_MEMORY;
          break;
        }
      }
      // The basis from before the new cuts is kept so that the round can be rolled back.
      if (!reSolved || newCut > book.booked) save_basis();
      if (newCut > 0) {
        const int c = cut_pool_count(ctx);
        // New cuts sit at the end of the pool: with 40 cuts of which 5 are new, slacks are
        // refreshed from index 35.
        refresh_new_cut_slacks(c - newCut);
        // Mode 2 is for small additions: with n = 5000, m = 300 and 100 pool cuts, 4000 is below
        // 5000, so 8 new cuts get mode 2 and 12 get mode 1. The root case below overrides both.
        ctx->cut_resolve_mode =
            newCut < 3 || ((c + m()) * 10 < n() && newCut < 10) ? 2 : 1;
        if (rootMode() && n() / (m() + 1) > 100 && ctx->top_opt == KX_METHOD_BARRIER) ctx->cut_resolve_mode = 0;
      }
      int cutoffMark = 0, basic = 0;
      const int rc = cut_round_resolve(ctx, &book, &newCut, charge, a.inTree, &cutoffMark, &frac, a.updateBounds,
                                       work, stats, !reactRound, &basic);
      if (cutoffMark) cutoffMarked = true;
      status = st->lpStatus;
      if (rc != 0) {
        code = rc;
        break;
      }
      // The interior-point retry of an unusable root answer.
      {
        const int s2 = ip_retry(status, cutoffMark);
        if (s2 != status) {
          status = s2;
          st->lpStatus = s2;
          // The retry produced a new point, so the solution is fetched again and frac recounted;
          // the old count belongs to the failed answer.
          if (s2 == 1 || s2 == 2) {
            if (cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr) == 0)
              (void)prop_frac_violations(&ctx->ipdata, ctx->node_lp.x, ctx->int_tol, ctx->rel_int_tol, &frac);
          }
        }
      }
      // A first solve that ended basic optimal drops the saved basis.
      if (basic) basisSaved = false;
      if (st->result != 0) break;
      if (status == RELAX_UNTRUSTED) break;
      if (status != 1 && status != 2 && status != 12) {
        // Without a saved basis, or after probing, the round is still rolled back (with a
        // cold solve): an unusable answer proves nothing about the node.
        const bool settle = status == RELAX_CUTOFF || (status == RELAX_INFEASIBLE && !nonlinear) || newCut == 0 ||
                            a.inTree;
        if (settle) {
          st->result = 1;
          // Cuts the re-solve has not booked are added here: 5 new with 3 booked add 2. The clamp
          // stops the count from falling when more were booked than newCut says.
          st->activeCuts += std::max(0, newCut - book.booked);
          break;
        }
        roll_back(&roundLimit);
        break;
      }
      // Root probing before the tree search.
      {
        const ExtraSolve e = root_probe(&status, &frac);
        if (e == kExtraCode) return code;
        if (e == kExtraStop) break;
      }
    }
  optimal_rounds:
    if (status == 1 || status == 2) {
      if (work) (void)cut_vb_refresh(ctx, work, ctx->node_lp.x);
    }
    if (st->result != 0) break;
  progress:
    if (st->result != 0 || code != 0) break;
    {
      const double z = ctx->node_lp.objective, s = ctx->lpdata.objSign;
      const double g = gap();
      if (status == 1 || (status == 2 && !reactRound)) {
        // Counts rounds whose relaxation value still lies below the known bound; objSign turns
        // both senses into minimization. Several such rounds trigger the stall tests at the round
        // end.
        if (s * z < ctx->best_bound - std::min(g / 10.0, 1e-5) * (std::fabs(ctx->best_bound) + 1.0) &&
            a.updateBounds)
          lagRounds += 1;
        if (std::fabs(z - objPrev) < (std::fabs(objPrev) + 1.0) * std::min(g / 10.0, ctx->add_cut_obj_tol))
          sameObj += 1;
        else
          sameObj = 0;
      }
      if (status != 1 && status != 2 && status != 12) {
        if (status == RELAX_CUTOFF || (status == RELAX_INFEASIBLE && !nonlinear) || newCut == 0 || a.inTree) {
          st->result = 1;
          st->activeCuts += std::max(0, newCut - book.booked);
          st->lpStatus = status;
        } else {
          roll_back(&roundLimit);
        }
        break;
      }
      code = progress_heuristics(frac);
      if (code) break;
      if (st->result != 0) break;
      if (newCut > 0) {
        const bool withTarget = ctx->bnb_status == 3 || ctx->use_cutoff > 0;
        double target = ctx->cutoff_value;
        if (ctx->bnb_status == 3) {
          target = ctx->incumbent_obj;
          // The tighter target wins in the minimization sense: for a maximization with cutoff 90
          // and incumbent 80, -90 <= -80 holds and 90 is used.
          if (ctx->use_cutoff && ctx->cutoff_value * s <= ctx->incumbent_obj * s) target = ctx->cutoff_value;
        }
        lastTarget = target;
        if (bnb_gap_satisfied(ctx) ||
            (a.inTree && withTarget && s * target - (std::fabs(target) + 1.0) * ctx->rel_opt_tol < s * z)) {
          // The node closes unsearched within the tolerance: its relaxation value
          // stays a limit of every bound the search reports.
          bnb_note_gap_drop(ctx, s * z);
          st->result = 2;
          break;
        }
        const double d = std::fabs(z - objPrev), sc = std::fabs(objPrev) + 1.0, tau = ctx->add_cut_obj_tol;
        bool improving;
        if (withTarget) {
          const double dt = std::fabs(z - target), stt = std::fabs(target) + 1.0;
          if (dt <= std::min(g0 / 10.0, 1e-4) * stt && d < std::min(g0 / 10.0, 1e-5) * sc) {
            // The break skips the regular increment at the loop's end, so the finished round is
            // counted here.
            st->round += 1;
            break;
          }
        }
        // Progress must reach a relative step: with gap 0.05, add_cut_obj_tol 0.001 and objPrev =
        // 99, the objective has to move by at least 0.1.
        improving = !(d < sc * std::min(g / 10.0, std::max(1e-4, tau)) || d < sc * std::min(1e-6, tau));
        if (withTarget) {
          const double dt = std::fabs(z - target), stt = std::fabs(target) + 1.0;
          if (dt <= 0.001 * stt && d < std::min(g / 10.0, tau) * sc) improving = false;
        }
        if (!reactRound) {
          if (improving) {
            // Progress makes the loop choosier, up to a cap: 0.01 rises to 0.04, while a starting
            // 0.25 comes down to 0.1.
            violTol = std::min(4.0 * violTol, 0.1);
            nonImproving = 0;
          } else {
            bool ruleR = false;
            if (fullTableau) {
              nonImproving += 1;
              // Few cuts lower the tolerance, yet only to four times the minimum: with minTol =
              // 0.01, 0.1 goes to 0.04.
              if (newCut < 4 && violTol > a.minTol) violTol = std::max(violTol / 10.0, 4.0 * a.minTol);
              ruleR = true;
            } else if (nonlinear) {
              nonImproving += 1;
              ruleR = true;
            } else if (newCut < 10 || sameObj > 0) {
              stallCount = stall0 + 1;
            }
            if (ruleR && (nonImproving > a.maxNonImproving || a.inTree)) {
              // Once patience runs out, the tolerance drops further before anything else. Only at
              // the minimum can continued stalling end the loop.
              if (violTol > a.minTol) {
                violTol = std::max(violTol / 10.0, a.minTol);
                slackTol = 10.0 * ctx->cut_tol;
              } else if (stall0 > std::min(a.maxNonImproving, 3) ||
                         (nonlinear && nonImproving > a.maxNonImproving)) {
                st->round += 1;
                break;
              } else if (nonImproving >= a.maxNonImproving - 1 || newCut < 10) {
                stallCount = stall0 + 1;
              }
            }
          }
        }
        // Periodic deactivation of slack cuts at the root.
        if (status == 2 && rootMode() && (newCut > 3 || ((st->round - round0 + 1) % 5 == 0))) {
          const int k = purge(1000.0 * ctx->feas_tol, 10);
          if (k > 0 && !periodicSolved && stallCount != 0 && !nonlinear && !mdl_simplex_basis_available(w)) {
            // The flag limits this extra solve to one per round, because both jumps below pass
            // through the progress test again.
            periodicSolved = true;
            const ExtraSolve e = extra_resolve(&status, &frac);
            if (e == kExtraCode) return code;
            if (e == kExtraStop) break;
            if (e == kExtraOptimal) {
              reactRound = true;  // the verdict of this round is taken already
              goto optimal_rounds;
            }
            if (e == kExtraProgress) goto progress;
          }
        }
      }
    }
  round_end:
    // Break is the way out here too: the closing steps after the loop still run.
    if (ctx->cut_node_depth == 0 && lagRounds > 1 && cut_output_allowed(ctx) && ctx->cut_stall_test &&
        bnb_stall_check(ctx, 0) != 0)
      break;
    // A limit of -1 or less switches the time test off.
    if (ctx->cut_time_limit > -1.0 && seconds() >= ctx->cut_time_limit) {
      if (rootMode() && a.warnTimeLimit) cut_log(ctx, kWarnTime);
      st->timeUp = 1;
      break;
    }
    if (a.budget >= 0 && st->result == 0 && ctx->cut_pass_count >= a.minPasses) {
      const double g = gap(), d = std::fabs(ctx->node_lp.objective - objPrev),
                   s = std::fabs(ctx->node_lp.objective) + 1.0;
      const int doneNow = st->round - round0 - extraRounds;
      // The budget test uses integer division, so a.budget / 100 > 100 first holds at 10100. The
      // last condition stops when the only rounds with cuts match the tableau calls in number.
      if (g <= 0.001 || d < 0.001 * s || (doneNow >= 15 && a.budget / 100 > 100) ||
          (stallCount + tableauCalls >= 3 && roundsWithCuts == tableauCalls)) {
        st->stopReason = 1;
        break;
      }
    }
    if (cutoffMarked && st->result != 0) {
      const double z = ctx->node_lp.objective;
      if (std::fabs(z - lastTarget) <= 0.01 * (std::fabs(lastTarget) + 1.0) &&
          seconds() >= 10.0 * tim_to_seconds(ctx->root_lp_time) + 1.0)
        break;
    }
    {
      // Before giving up on a stall, the loop grants the tableau separator another turn if it has
      // had few calls; stallCount = 1 moves it to the front.
      const bool tableauWorth = (mask & CUT_MASK_TABLEAU) && tableauCalls <= 3 && (a.budget == -1 || tableauCalls == 0) &&
                                a.maxNonImproving != 0 && stallCount == 0;
      if (lagRounds > 2 || (sameObj > 0 && sameObj >= 2 * a.maxNonImproving)) {
        if (!tableauWorth) break;
        stallCount = 1;
      }
    }
    {
      const int doneNow = st->round - round0 - extraRounds;
      if (rootMode() && doneNow > 0 && doneNow % checkPeriod == 0 && round0 < st->round - extraRounds) {
        const double B = ctx->best_bound;
        // The bound is compared with its value one check period earlier, since B0 is renewed at
        // each check. With B0 = 999 and add_cut_obj_tol 1e-4, a change below 10 counts as none.
        if (doneNow > 20 && std::fabs(B - B0) / (std::fabs(B0) + 1.0) < 100.0 * ctx->add_cut_obj_tol) {
          const bool tableauWorth = (mask & CUT_MASK_TABLEAU) && tableauCalls <= 3;
          if (!tableauWorth) {
            st->stopReason = -1;
            break;
          }
          stallCount = 1;
        }
        B0 = B;
      }
    }
    st->round += 1;
    if (!(st->round < roundLimit + extraRounds)) break;
  }
exit_step:
  // The kept objective cut follows the bound the root rounds reached.
  if (rootMode() && ctx->obj_cut_ref > 0) {
    int none = 0, added = 0, lpStatus = st->lpStatus;
    // The call works on a local copy of lpStatus, so the status reported to the caller stays that
    // of the rounds.
    const int r = sep_objective_cut(ctx, 0, 0, 0, &none, &added, &lpStatus, nullptr, 0,
                                    static_cast<unsigned>(a.cutMask), 1, nullptr);
    if (r != 0) return r;
  }
  if (rootMode() && newCut != 0) {
    count_pass();
    if (code == 0 && maxRounds != 0) {
      const int r = progress_line(202);
      if (r) return r;
      // Room is raised once more for whatever follows the loop, and the warning appears only if
      // that left no free slot.
      if (*st->room - *st->reserved < 1 && a.roomLimit > 0) {
        cut_raise_room(ctx, st->room, a.roomLimit, a.phaseStart);
        if (*st->room - *st->reserved < 1) cut_log(ctx, kWarnRoom);
      }
    }
  }
  // The closing heuristic is left out after an interrupt or time limit, and with active cuts also
  // at pass counts 1, 7, 13 and so on. Its own error is returned only if no earlier one exists.
  if (code != KXERR_USER_INTERRUPT && code != KXERR_TIME_LIMIT_REACHED && st->result == 0 && a.heuLevel > 0 &&
      !(st->activeCuts != 0 && (passCounter - 1) % 6 == 0)) {
    int found = 0;
    const int rc = heu_round_and_repair(ctx, ctx->node_lp.x, &found);
    if (rc && code == 0) code = rc;
  }
  // The caller's round number leaves out the extra rounds: 12 with 2 extra is reported as 10.
  st->round -= extraRounds;
  return code;
}

}  // namespace cutloop

// Tolerances, stall counts and call counters live in the Loop object and start afresh with each
// call; st, ctx and the caller's arrays carry everything that lasts longer.
int cut_round_loop(BnbContext *ctx, CutStats *stats, CutWorkspace *work, CutScratch *scratch,
                   CutCandidate *cand, CutRoundState *st, const CutRoundArgs &a) {
  cutloop::Loop loop(ctx, stats, work, scratch, cand, st, a);
  return loop.run();
}
