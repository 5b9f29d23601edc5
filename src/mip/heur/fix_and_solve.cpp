// The fix-and-solve framework of the tree heuristics: a run fixes a large part of the
// integer columns at values the node relaxation (or the incumbent) suggests, solves the
// rest as a sub-MIP, cuts off the settled neighbourhood with a "HEU" row or a bound,
// and puts integer bounds, working-model bounds, basis and heuristic level back.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/dive_submip.h"
#include "mip/heur/fix_and_solve_run.h"
#include "mip/heur/heur.h"
#include "mip/heur/scheduler.h"
#include "mip/heur/tree_fixing.h"
#include "mip/mip_pending.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

// Stays false until the run's entry stage has stored the incumbent point in `inc`, even if the
// context already reports status 3.
bool FixSolveRun::incumbent() const { return ctx->bnb_status == 3 && inc != nullptr; }
bool FixSolveRun::mainSearch() const { return heu_main_search(ctx); }
bool FixSolveRun::linear() const { return ctx->is_nonlinear == 0; }

// Re-solves the node relaxation and copies its point into the node only for status 1 or 2, plus 50
// at site 304. An interrupt or time limit goes to `*cfg.status`; any other status is only
// returned, so the caller must test it.
int FixSolveRun::resolve(int site) {
  int st = 0, viol = 0;
  bnb_solve_relaxation(ctx, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 0, &viol, 0,
                       mip_best_bound(ctx), 0, site);
  if (st == 1 || st == 2 || (site == 304 && st == 50)) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 0, nullptr);
  else if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) *cfg.status = st;
  return st;
}

namespace {

// Leaves `*status` untouched when the callback returns 0, so an earlier error survives the poll. A
// positive or negative result overwrites it.
int poll_stop(BnbContext *ctx, int *status) {
  const int r = env_callback_dispatch(ctx->work_model, ctx->start_stamp, ctx->has_time_limit ? ctx->time_limit : -1.0,
                                      KX_LOC_MIP, 0);
  if (r > 0) *status = KXERR_TIME_LIMIT_REACHED;
  else if (r < 0) *status = KXERR_USER_INTERRUPT;
  return r;
}

// Distance to the nearest integer, the same for both signs: 2.9 and -2.9 both leave 0.9 after
// truncation and give 0.1.
double frac_of(double v) {
  const double f = std::fabs(v - std::trunc(v));
  return std::min(f, 1.0 - f);
}

// Runs one neighbourhood from selection to restore. The early `return 0` exits all lie before the
// bounds are saved, so they have nothing to put back; later exits must restore bounds and basis.
// The result is 0 for no gain, 2 when a row or bound was added, and negative when the
// neighbourhood was empty.
int run_fix_and_solve(FixSolveRun &R) {
  const FixSolveConfig &cfg = R.cfg;
  BnbContext *ctx = R.ctx;
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  R.n = lp.nCols;
  R.m = lp.nRows;
  R.nI = ip.nIntCols;
  R.s = lp.objSign;
  const int n = R.n, m = R.m, nI = R.nI;
  const bool haveInc = ctx->bnb_status == 3 && w->pMipSolution && w->pMipSolution->padX;
  // Stage 1: entry.
  if (cfg.rins >= 2 && !haveInc) return 0;
  R.T = *cfg.target;
  // Large targets shrink by a tenth, by at most 100: 500 becomes 450 and 2000 becomes 1900, while
  // 100 and below stay as they are.
  if (R.T > 100) R.T -= std::min(R.T / 10, 100);
  ++*cfg.runCount;
  *cfg.setRuleOut = 0;
  if (poll_stop(ctx, cfg.status) != 0) return 0;
  if (haveInc) R.inc = w->pMipSolution->padX;
  *cfg.incompleteOut = 0;
  *cfg.noPointOut = 0;
  *cfg.stopFlag = 0;
  *cfg.diveStopOut = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &R.HL0);
  *cfg.status = 0;
  *cfg.progressOut = 0;
  R.fracTol = std::max(cfg.fracTol, ctx->int_tol);
  R.c = cfg.candidateLimit > 0 ? cfg.candidateLimit : n;
  R.x = ctx->node_lp.x;
  if (!R.x || nI == 0) return 0;
  // Only columns still open at the node are counted, so the class counts and the number of
  // fractional columns describe what the run can still fix.
  for (int k = 0; k < nI; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    const int j = ip.intCols[k];
    const int cls = lp.colClass.empty() ? 0 : lp.colClass[static_cast<size_t>(j)];
    if (cls == 3 || cls == 4 || cls == 21 || cls == 17 || cls == 18) ++R.cCls;
    else if (cls == 5) ++R.c5;
    else if (cls == 7 || cls == 16) ++R.c716;
    if (frac_of(R.x[j]) > R.fracTol) ++R.nFrac;
  }
  heu_dive_time_budget(ctx, &R.t);
  // Scores: the pseudo-cost of larger magnitude per integer column.
  if (!ctx->up_score || !ctx->down_score) return 0;
  const double *d = ctx->node_lp.reduced_costs;
  // Every column starts with its reduced cost; integer columns then take the signed score of
  // larger magnitude. With down -3 and up 2 the entry is -3, and a tie takes the down score.
  R.v.assign(static_cast<size_t>(n), 0.0);
  if (d) std::copy(d, d + n, R.v.begin());
  for (int k = 0; k < nI; ++k) {
    const int j = ip.intCols[k];
    const double dn = ctx->down_score[j], up = ctx->up_score[j];
    R.v[static_cast<size_t>(j)] = std::fabs(dn) >= std::fabs(up) ? dn : up;
  }
  int pool = 0;
  pool_get_count(w, &pool, nullptr);
  // The caller's work array must hold two entries per column, row and pool row plus two: 100
  // columns, 50 rows and 10 pool rows need 322.
  if (static_cast<long long>(cfg.iworkSize) < 2LL * (n + m + pool) + 2) return 0;
  R.colStatus.assign(static_cast<size_t>(n) + 1, 0);
  R.rowStatus.assign(static_cast<size_t>(m) + pool + 2, 0);
  if (!ctx->is_nonlinear) {
    if (heu_get_basis(ctx, w, R.colStatus.data(), R.rowStatus.data()) != 0) return 0;
    R.hasBasis = true;
    R.basisOk = cfg.lpLive;
  }
  // From here on the run can be undone. `heu_fix_and_solve` restores after an allocation failure
  // only if both bound copies have full length, so no bound may change before they are taken.
  R.basis.save(ctx);
  R.savedLB.assign(ip.intLower, ip.intLower + nI);
  R.savedUB.assign(ip.intUpper, ip.intUpper + nI);
  R.records.assign(2 * static_cast<size_t>(n) + 2, 0);
  R.list.assign(static_cast<size_t>(nI) + 1, 0);
  // These point into the saved vectors, which must not be resized while the run lasts.
  const int *L0 = R.savedLB.data(), *U0 = R.savedUB.data();
  const double inc0 = ctx->incumbent_obj;
  const double lpObj0 = ctx->node_lp.objective;
  // Reference objective and objective allowance.
  R.zRef = fs_reference_objective(ctx, haveInc, &R.cutoffFlag);
  const double zB = mip_best_bound(ctx);
  // The allowance is the distance from the reference objective to the best bound, or to the node
  // objective when the LP is not live. The floor keeps it positive when that gap closes.
  R.delta = cfg.lpLive ? std::fabs(R.zRef - zB) : std::fabs(R.zRef - ctx->node_lp.objective * R.s);
  R.delta = std::max(R.delta, cfg.objTol + 1e-4);
  for (int k = 0; k < nI; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    R.vMax = std::max(R.vMax, std::fabs(R.v[static_cast<size_t>(ip.intCols[k])] * R.s));
  }
  // Counts open columns whose score alone exceeds the allowance. This has to precede the cap
  // below, which can shrink `delta` to `vMax` and would change the count.
  for (int k = 0; k < nI; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    if (0.99 * std::fabs(R.v[static_cast<size_t>(ip.intCols[k])] * R.s) > R.delta) ++R.cBig;
  }
  if (R.vMax > 0.1) R.delta = std::max(std::min(R.delta, R.vMax), cfg.objTol + 1e-4);
  R.manyClasses = nI < 2 * (R.c5 + R.c716);

  // Stage 2: selection.
  R.select();

  // Stage 3: after selection.
  // The run's own fixings: columns fixed at the node before the run do not make a
  // neighbourhood.
  int &F = R.F;
  F = heu_count_fixed(ctx, L0, U0);
  *cfg.fixedOut = F;
  const CutRowGroups &g = ctx->cut_groups;
  const int G1 = g.rowGroups ? g.grpAllIntRows : 0;
  const int G23 = g.rowGroups ? g.grpClass15EqRows + g.grpClass15IneqRows : 0;
  // Asks for a raise when integer columns far outnumber rows and more than half are fixed. With m
  // = 10, nI = 600 and F = 301 both tests hold: 500 < 600 and 600 < 602.
  if (R.mainSearch() && 50LL * m < nI && nI < 2 * F && cfg.lpLive && R.raise == 0 && R.linear()) R.raise = 2;
  if (F > 0 && R.incumbent() && !R.fail) {
    const double tol = std::max(kHeuEps1, 1e-5);
    if (*cfg.backtrackCount > 0) {
      R.raise = std::max(R.raise, 1);
      if (*cfg.backtrackCount > 1) R.bonus = 1;
    }
    // Fixings that conflict with the incumbent are given back only when they are few, and F drops
    // by the number returned. With F = 50, k = 4 qualifies since 40 < 50; k = 10 qualifies only
    // when nI is below 100.
    const int k = heu_count_cutoff_fixings(ctx, R.inc, tol, L0, U0);
    if (k > 0 && (10 * k < F || (k < F - 2 && nI < 100))) F -= heu_restore_cutoff_bounds(ctx, R.inc, tol, L0, U0);
  }
  // Inside a heuristic sub-MIP a small neighbourhood is abandoned. Eight fixings pass with 70
  // integer columns (80 > 70) but fail with 80; five or fewer fail at any size.
  if (R.heurSub() && F < 11 && (10 * F <= nI || F < 6)) R.fail = 1;

  int improved = 0, empty = 0, finish = 0;
  int ell = 0, ellDive = 0;
  double rho = 0.0;
  std::vector<double> coefs;
  std::vector<int> cols, marks;
  std::vector<HeuFixEntry> dive;
  // Nothing to solve: the node is put back and stage 7 still runs, but with `ell` at 0 it adds no
  // row or bound. With no fixings and no live LP the run goes on to the sub-MIP instead.
  if ((F == 0 && cfg.lpLive) || R.fail) {
    heu_pull_saved(ctx, L0, U0);
    R.basis.load(ctx);
    if (cfg.lpLive && *cfg.status == 0) (void)R.resolve(305);
  } else {
    // Stage 4: time limit and heuristic level.
    heu_push_fixings(ctx, L0, U0);
    double &t = R.t;
    if (100LL * m < nI && m < 10000 && nI / 2 < R.cCls && t < 900) t = t <= 2 ? 3 * t : 2 * t;
    double Rt = heu_time_left(ctx);
    if (R.mainSearch() && (lp.nQuadTerms > 0 || lp.nCones > 0)) t *= 1.5;
    // Keeps the time left at the start for both sub-MIP solves, while `Rt` is refreshed before the
    // second.
    const double R0 = Rt;
    t = std::max(std::min(t * cfg.timeFactor, Rt), 1.0);
    // The outer minimum wins over the floor: with t = 20 and Rt = 80 the floor gives 60, then half
    // the remaining time cuts it to 40.
    if (ctx->submip_tag) t = std::min(std::max(t, 60.0), Rt / 2);
    if (R.HL0 > 10) t = std::min(std::max(t, 100.0), Rt);
    const double L = tim_to_seconds(ctx->root_lp_time), P = tim_to_seconds(ctx->parent_stamp);
    // With fewer than ten integer columns left the limit may grow to three root LP times.
    // Otherwise it is capped by the root effort, but never below 60: P + L = 0.3 gives a cap of
    // 60, not 30.
    if (nI - F < 10) t = std::min(std::max(t, 3 * L), Rt);
    else t = std::min(t, std::max(60.0, 100 * (P + L)));
    const long long r = n / (m + 1);
    const bool shape = heu_favoured_shape(n, m, ip.nBinFirst);
    bool raiseTest = 5LL * nI < n && nI < 50;
    if (R.mainSearch() && (shape || 2 * F > nI || G1 != 0 || (cfg.structural == 1 && F >= 11) || 10LL * nI < n))
      raiseTest = true;
    if (raiseTest && R.HL0 < 4 && R.bonus != 2) {
      R.raise = 1;
      if (r > 100) R.bonus = 1;
    }
    // Deep nesting, or a small nonlinear neighbourhood in a heuristic sub-MIP, withdraws the raise
    // unless the level is settled or a backtrack has happened. The set-row test a few lines below
    // can grant it again, so the order matters.
    const int depth = heu_nesting_depth(ctx);
    if (((!R.linear() && R.heurSub() && R.raise > 0 && F < 100) || depth > 2) &&
        !(R.levelSettled || *cfg.backtrackCount > 0))
      R.raise = 0;
    if (ctx->tree_count - ctx->tree_first_solutions > 1) t *= 2;
    if (m <= 2 * G23 && n - F > 1000 && depth < 4) R.raise = 1;
    FsLevelInputs li;
    li.rootLpSeconds = L;
    li.HL0 = R.HL0;
    li.nI = nI;
    li.m = m;
    li.setRows = G23;
    li.fixed = F;
    li.raise = R.raise;
    li.bonus = R.bonus;
    li.structural = cfg.structural;
    li.backtracks = *cfg.backtrackCount;
    li.mainSearch = R.mainSearch();
    li.levelSettled = R.levelSettled;
    li.nestDepth = depth;
    const MipSolution *ms = w->pMipSolution;
    li.depthLimit = ms ? ms->nNestDepthLimit : 0;
    const int level = fs_submip_heuristic_level(li);
    if ((R.raise == 1 || (nI / 2 < R.cCls && nI / 4 < F)) && !ctx->is_submip) t = std::min(t + 10, Rt / 2);

    // Stage 5: the sub-MIP, with one relaxed second solve.
    const int kMin = std::max(nI / 100, 5);
    int relaxCount = 0;
    HeuSubmipFlags fl;
    // Runs at most twice, because `relaxCount` blocks a second relaxation.
    for (;;) {
      heu_run_submip(ctx, level, t, R0, Rt, F, cfg.status, &fl, L0, U0, nullptr, cfg.submipMode);
      finish = fl.finish;
      empty = fl.empty;
      improved = fl.improved;
      *cfg.progressOut = fl.progress;
      *cfg.incompleteOut = fl.incomplete;
      if (relaxCount == 0 && R.Fset > 0 && finish == 2 && *cfg.status == 0 && !R.incumbent() && F >= 21) {
        // Keep the fixings the node point agrees with; give back the others.
        ++relaxCount;
        std::vector<int> idx(static_cast<size_t>(nI) + 1);
        std::vector<double> val(static_cast<size_t>(nI) + 1);
        heu_reset_int_bounds(ctx, ip.intLower, ip.intUpper, L0, U0, idx.data(), val.data());
        // Reads the live bounds on each call. A column with bounds 0 and 1 fixed at 1 counts as
        // against when its node value is 0.6, below 0.75, but not at 0.8. A column already back at
        // its saved bounds no longer counts, so it is not subtracted from F twice.
        auto against = [&](int k) {
          const double xj = R.x[ip.intCols[k]];
          return (ip.intLower[k] > L0[k] && xj < ip.intLower[k] - 0.25) ||
                 (ip.intUpper[k] < U0[k] && xj > ip.intUpper[k] + 0.25);
        };
        int keep = F;
        for (int k = 0; k < nI; ++k)
          if (against(k)) --keep;
        // A second solve pays only if at least ten fixings stay and more than ten go: of 40
        // fixings, keeping 25 qualifies, keeping 32 does not.
        if (keep >= 10 && keep < F - 10) {
          for (int k = 0; k < nI; ++k) {
            if (!against(k)) continue;
            const int j = ip.intCols[k];
            const int dir = ip.intLower[k] > L0[k] ? 0 : 1;
            if (dir == 0) heu_set_int_lower(ctx, k, L0[k]);
            else heu_set_int_upper(ctx, k, U0[k]);
            --F;
            if (heu_implication_count(ctx, j) != 0) heu_release_set_chain(ctx, L0, U0, j, dir, &F);
          }
          // The integer bounds have changed, so the fixings are pushed again, and the limit is
          // fitted to the time the first solve left.
          heu_push_fixings(ctx, L0, U0);
          Rt = heu_time_left(ctx);
          t = std::max(std::min(t, Rt), 1.0);
          continue;
        }
      }
      break;
    }
    if (*cfg.status == KXERR_NOT_ENOUGH_MEMORY) {
      // Put the node back before passing the failure up.
      heu_pull_saved(ctx, L0, U0);
      R.basis.load(ctx);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    if (empty && F > kMin && !cfg.retry) {
      // An empty neighbourhood lowers the target for later runs. With F = 100, Fimp = 20, target
      // 120 and nI = 300: 76, then min(76, 60) + 1 = 61, which becomes the new target. It never
      // falls below 10.
      int Tn = (19 * (F - R.Fimp)) / 20;
      Tn = std::min(Tn, *cfg.target / 2) + 1;
      Tn = std::min(Tn, nI / 2);
      *cfg.target = std::max(Tn, 10);
      R.Fimp = 0;
    }
    if (bnb_gap_satisfied(ctx)) {
      *cfg.stopFlag = 2;
      // Clearing `finish` suppresses the no-good row, which has no use once the gap is closed.
      finish = 0;
    }

    // Stage 6: the no-good row of the settled neighbourhood.
    double zb = mip_best_bound(ctx);
    const bool improvedRun = ctx->incumbent_obj != inc0 && ctx->bnb_status == 3;
    // Read afresh, since `R.inc` was taken at entry and the sub-MIP may have stored a better
    // point.
    const double *incNow = w->pMipSolution ? w->pMipSolution->padX : nullptr;
    marks.assign(static_cast<size_t>(n) + 1, 0);
    if (improvedRun && R.mainSearch() && incNow) {
      std::vector<int> raw(static_cast<size_t>(nI) + 1);
      // The list is taken while the run's fixings are still in the integer bounds; the dive in
      // stage 7 uses it after they have been restored.
      heu_list_dive_fixings(ctx, ip.intLower, ip.intUpper, L0, U0, &ellDive, raw.data(), marks.data());
      dive.reserve(static_cast<size_t>(ellDive));
      for (int p = 0; p < ellDive; ++p) dive.push_back(HeuFixEntry{raw[static_cast<size_t>(p)]});
    }
    const double tau = std::max(ctx->rel_opt_tol, 1e-6);
    const double zInc = ctx->bnb_status == 3 ? ctx->incumbent_obj * R.s : 1e30;
    // A row is worth adding only while the bound is clearly below the incumbent. With a bound of
    // 99, tau 1e-4 and an incumbent of 100, 99.01 < 100 leaves the node open; without an incumbent
    // 1e30 stands in.
    const bool open = zb + (std::fabs(zb) + 1) * tau < zInc;
    coefs.assign(static_cast<size_t>(nI) + 1, 0.0);
    cols.assign(static_cast<size_t>(nI) + 1, 0);
    if (finish != 0 && *cfg.cutsAdded < cfg.cutLimit && open) {
      heu_nogood_row(ctx, ip.intLower, ip.intUpper, L0, U0, &rho, &ell, coefs.data(), cols.data(), marks.data());
      // No row came out of the bounds as they are, so they are reduced to plain fixings and the
      // row is built once more.
      if (ell == 0) {
        std::vector<int> snapL(static_cast<size_t>(nI) + 1), snapU(static_cast<size_t>(nI) + 1);
        if (heu_reduce_to_fixings(ctx, L0, U0, snapL.data(), snapU.data()))
          heu_nogood_row(ctx, ip.intLower, ip.intUpper, L0, U0, &rho, &ell, coefs.data(), cols.data(),
                         marks.data());
      }
      if (finish > 1) *cfg.noPointOut = 1;
      if (ell == 0) {
        finish = 0;
      } else {
        // The row reads sum of coefs times x >= rho, and must cut the node point by more than 0.1.
        // With x1 + x2 >= 1, the point (0.02, 0.05) is cut by 0.93 and the row stays; (0.5, 0.45)
        // gives 0.05 and it is dropped. One-column rows are exempt because they become bounds.
        double act = 0.0;
        for (int p = 0; p < ell; ++p) act += coefs[static_cast<size_t>(p)] * R.x[cols[static_cast<size_t>(p)]];
        if (rho - act <= 0.1 && ell != 1) {
          ell = 0;
          finish = 0;
        }
      }
    }
    if (improved && G1 == 1 && ell == 0 && open && incNow) {
      // Cardinality no-good on the covering row: fewer of its columns at 1 than now.
      const int rw = g.rowGroups[0];
      if (lp.rowClass[static_cast<size_t>(rw)] == 1 && lp.rowSense[static_cast<size_t>(rw)] >= 0) {
        // `rr` is the right side less one and less the share of columns fixed at the node. With
        // right side 5, one unit column fixed at 1 and four open ones at 1, rr is 3 and the row
        // says that the sum of those four is at most 3. The saved bounds decide what is fixed, as
        // the current ones still hold the run's fixings.
        double rr = (ctx->row_rhs ? ctx->row_rhs[rw] : 0.0) - 1.0;
        bool ok = true;
        for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(rw)]) {
          const int k = ip.colToInt[e.index];
          const double lo = k >= 0 ? L0[k] : ctx->col_lb[e.index];
          const double up = k >= 0 ? U0[k] : ctx->col_ub[e.index];
          if (lo == up) {
            rr -= e.value * lo;
          } else if (e.value <= 0) {
            // An open column with a coefficient that is not positive breaks the counting argument,
            // so the whole row is given up.
            ok = false;
            break;
          } else if (incNow[e.index] == 1.0 && ell < nI) {
            coefs[static_cast<size_t>(ell)] = -1.0;
            cols[static_cast<size_t>(ell)] = e.index;
            ++ell;
          }
        }
        if (ok) rho = -rr;
        else ell = 0;
      }
    }
    {
      std::vector<int> idx(static_cast<size_t>(nI) + 1);
      std::vector<double> val(static_cast<size_t>(nI) + 1);
      heu_reset_int_bounds(ctx, ip.intLower, ip.intUpper, L0, U0, idx.data(), val.data());
    }
    R.basis.load(ctx);
    // Needed only when the sub-MIP gained nothing; after a gain the re-solve at the end of stage 7
    // refreshes the node.
    if (cfg.lpLive && *cfg.status == 0 && *cfg.stopFlag == 0 && improved == 0) (void)R.resolve(304);
  }

  // Stage 7: restore, then add the row or bound.
  heu_restore_int_bounds(ctx, L0, U0);
  // A nonlinear model that is not marked convex gets neither row nor bound.
  if (!R.linear() && lp.convex == 0) ell = 0;
  // Columns fixed at the node move into the right side: coefficient -1 at value 1 turns rho = -3
  // into -2. This must follow the restore, or the run's own fixings would be folded in too. The
  // row may shrink to one column and become a bound.
  if (improved && ell > 0) {
    int q = 0;
    for (int p = 0; p < ell; ++p) {
      const int j = cols[static_cast<size_t>(p)], k = ip.colToInt[j];
      if (k >= 0 && ip.intLower[k] == ip.intUpper[k]) {
        rho -= coefs[static_cast<size_t>(p)] * ip.intLower[k];
        continue;
      }
      cols[static_cast<size_t>(q)] = j;
      coefs[static_cast<size_t>(q++)] = coefs[static_cast<size_t>(p)];
    }
    ell = q;
  }
  // One flagged column with a nonzero coefficient discards the entire row.
  for (int p = 0; p < ell; ++p)
    if (!lp.colFlags.empty() && coefs[static_cast<size_t>(p)] != 0.0 &&
        (lp.colFlags[static_cast<size_t>(cols[static_cast<size_t>(p)])] & 0x800u)) {
      ell = 0;
      break;
    }
  if (*cfg.cutsAdded < cfg.cutLimit && ell >= 1 && cfg.cutLimit > 0 && *cfg.status == 0) {
    if (ell == 1) {
      const int j = cols[0], k = ip.colToInt[j];
      const double a = coefs[0];
      const double q = rho / a;
      // Truncation towards zero never cuts off an integer value: x >= 2.5 gives the weaker 2, x >=
      // -2.5 gives -2, and x <= 2.5 gives 2. The shift by `kHeuEps1` keeps a quotient just short
      // of 2 from dropping to 1.
      const int vb = static_cast<int>(std::trunc(q >= 0 ? q + kHeuEps1 : q - kHeuEps1));
      // A positive coefficient makes a lower bound, a negative one an upper bound. The new value
      // must reach the integer bounds, the working model and the context's column bounds alike,
      // and counts only if it is tighter.
      if (k >= 0 && a > 0 && vb > ip.intLower[k]) {
        heu_set_int_lower(ctx, k, vb);
        const double val = vb;
        (void)node_modify_lower_bounds(ctx, 1, &j, &val);
        ctx->col_lb[j] = val;
        improved = 2;
      } else if (k >= 0 && a <= 0 && vb < ip.intUpper[k]) {
        heu_set_int_upper(ctx, k, vb);
        const double val = vb;
        (void)node_modify_upper_bounds(ctx, 1, &j, &val);
        ctx->col_ub[j] = val;
        improved = 2;
      }
      if (improved == 2) R.basis.load(ctx);
    } else {
      // Taken before the row is added, because the old row count is the index of the new row,
      // which is then marked basic in the saved basis.
      const int rowIndex = mdl_lp_row_count(w);
      if (cut_add_cut(ctx, cfg.cutLimit, -1, kHeuEps0, rho, ell, cols.data(), coefs.data(), cfg.cutsAdded, 0,
                      nullptr, 0, "HEU") == 1) {
        if (cfg.cutStats) cfg.cutStats->count[1] += 1;
        R.basis.mark_basic(rowIndex);
        R.basis.load(ctx);
        improved = 2;
      }
    }
  }
  if (ellDive > 0 && *cfg.status == 0 && *cfg.stopFlag == 0 && w->pMipSolution && w->pMipSolution->padX) {
    std::vector<int> work(2 * static_cast<size_t>(nI) + 2);
    std::fill(marks.begin(), marks.end(), 0);
    (void)heu_dive_submip_step(ctx, marks.data(), ellDive, dive.data(), w->pMipSolution->padX, work.data(),
                               static_cast<int>(work.size()), cfg.status);
    R.basis.load(ctx);
  }
  // Makes the node's relaxation match the new row or bound. Status 10 or 3 while a row is at hand
  // ends the search at this node through `stopFlag`.
  if ((improved || R.resolved) && *cfg.status == 0 && *cfg.stopFlag == 0 && cfg.lpLive) {
    const int st = R.resolve(4);
    if ((st == 10 || st == 3) && ell != 0) *cfg.stopFlag = 1;
  }
  if (improved > 1) {
    const int grow = prop_work_grow(ctx);
    if (grow && *cfg.status == 0) *cfg.status = grow;
  }
  // After a stop or failure the node keeps the objective it had on entry, not that of a partial
  // re-solve.
  if (*cfg.status || *cfg.stopFlag) ctx->node_lp.objective = lpObj0;
  (void)poll_stop(ctx, cfg.status);
  if (*cfg.stopFlag == 0 && *cfg.status == 0 && ctx->bnb_status == 3 && ctx->incumbent_obj != inc0 &&
      w->pMipSolution && w->pMipSolution->padX) {
    // Works on a copy, so the starting point stays put even if the rounding replaces the
    // incumbent.
    std::vector<double> point(w->pMipSolution->padX, w->pMipSolution->padX + n);
    (void)rnd_fix_and_round(ctx, point.data());
  }
  // The sign carries emptiness and the size the gain: an empty run returns -1 without a gain and
  // -2 after a row or bound.
  return empty ? -std::max(improved, 1) : improved;
}

}  // namespace

// Works in minimisation form. For a maximisation model with incumbent 40 and cutoff 45 the values
// are -40 and -45, and -45 is returned. `*cutoffFlag` is only ever set here, so the caller must
// initialise it.
double fs_reference_objective(const BnbContext *ctx, bool haveInc, int *cutoffFlag) {
  const double s = ctx->lpdata.objSign;
  double z;
  if (haveInc) {
    z = ctx->incumbent_obj * s;
    *cutoffFlag = 1;
  } else {
    // The objective target is kept in the model's sense, like the incumbent objective.
    z = ctx->heu_obj_target * s;
  }
  if (ctx->use_cutoff) {
    const double cz = ctx->cutoff_value * s;
    if (cz < z) *cutoffFlag = 1;
    z = std::min(z, cz);
  }
  return z;
}

int heu_fix_and_solve(const FixSolveConfig &cfg) {
  // Built outside the `try` block so that the handler can still reach the saved bounds and basis.
  FixSolveRun R(cfg, cfg.context);
  try {
    return run_fix_and_solve(R);
  } catch (const std::bad_alloc &) {
    *cfg.status = KXERR_NOT_ENOUGH_MEMORY;
    // Put back what the run had changed when its saved bounds were taken (both of them:
    // the upper bounds' copy is the one that may have run out of memory).
    const int nI = cfg.context->ipdata.nIntCols;
    if (static_cast<int>(R.savedLB.size()) == nI && static_cast<int>(R.savedUB.size()) == nI) {
      try {
        heu_pull_saved(cfg.context, R.savedLB.data(), R.savedUB.data());
      } catch (const std::bad_alloc &) {
        // Fallback when the full restore itself runs out of memory: at least the integer bounds go
        // back.
        heu_restore_int_bounds(cfg.context, R.savedLB.data(), R.savedUB.data());
      }
      R.basis.load(cfg.context);
    }
    return 0;
  }
}

// The rules are tried in order, so the nesting limit beats any raise. With HL0 = 1, raise = 1 and
// bonus = 1 the main search gets 2. A sub-search with structural = 1, nI = 100 and 40 fixed skips
// the last exception, as 100 > 80, and gets 3.
int fs_submip_heuristic_level(const FsLevelInputs &in) {
  if (in.rootLpSeconds <= 1 && in.HL0 <= 1 && in.nI >= 101 && in.raise == 0 && in.structural == 0) return 1;
  if (in.depthLimit > 0 && in.nestDepth >= in.depthLimit) return 1;
  if (in.raise == 0) return in.HL0;
  if (in.mainSearch) return in.HL0 + 1;
  if ((in.structural == 0 || in.nI <= 2 * in.fixed) && !in.levelSettled && in.backtracks == 0 && in.setRows != in.m)
    return in.HL0;
  return in.HL0 + in.bonus + 1;
}
