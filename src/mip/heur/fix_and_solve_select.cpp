// Selection of a fix-and-solve run: the incumbent-agreement walk, or the cascade of
// column rules (covering rows, set rows, the guided dive) followed by the reduced-cost
// stage, in at most two attempts.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/fix_and_solve_run.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"

namespace {

// The pair-row, bound-row, lock-row and variable-upper-bound rules in the selection
// cascade (off: the cascade goes from the set-row rules to the guided dive).
constexpr bool kRowRulesInCascade = true;
// The pump-point rule ahead of the attempts.  On the MIPLIB 3 set (two side-by-side
// runs at 60 s) it changes only enigma (170 -> 282 branches) and leaves the set's
// shifted mean as it was (1.80 and 2.09 s against 1.80 and 2.14 s).
constexpr bool kPumpPointFirst = true;

// The incumbent value of column j rounded as the agreement walk rounds it.
int agreement_value(double inc, int lo, int up) {
  // The 1e-4 lifts a value just under an integer onto it: 2.99995 gives 3, while 2.9 gives 2. The
  // clamp then keeps the result inside the column's current bounds.
  const double r = std::floor(inc + 1e-4);
  return static_cast<int>(std::min<double>(std::max<double>(r, lo), up));
}

}  // namespace

// Fixings go straight into the context's integer bounds, and an early return leaves them there for
// the rest of the run. F follows the number of fixed columns and is recounted after rules that do
// not update it themselves.
void FixSolveRun::select() {
  BbIpData &ip = ctx->ipdata;
  const CutRowGroups &g = ctx->cut_groups;
  // Without row groups the counts are 0, which makes the tests on them below false, so the rules
  // that depend on them are skipped.
  const int G1 = g.rowGroups ? g.grpAllIntRows : 0;
  const int G23 = g.rowGroups ? g.grpClass15EqRows + g.grpClass15IneqRows : 0;
  const int G4 = g.rowGroups ? g.grpClass4Rows : 0, G5 = g.rowGroups ? g.grpClass6Rows : 0;
  const int G6 = g.rowGroups ? g.grpClass1Rows : 0;
  const int *L0 = savedLB.data(), *U0 = savedUB.data();
  const double *d = v.data();
  int *stat = hasBasis ? colStatus.data() : nullptr;
  auto count = [&]() { return heu_count_fixed(ctx, L0, U0); };
  auto lateSetRule = [&](int last) {
    used |= 0x2;
    // With nI = 100 this needs F of at least 26, unless last exceeds 1. A time of 400 then becomes
    // 1200 in the main search and 800 in a nested one; from 900 on it stays.
    if (nI < 4 * F || last > 1) {
      *cfg.setRuleOut = 1;
      if (t < 900) t *= mainSearch() ? 3 : 2;
      raise = 1;
      levelSettled = true;
    }
  };
  if (kPumpPointFirst && cfg.pumpFirst) {
    F = count();
    if (heu_rule_follow_pump_point(ctx, L0, U0, &F, x)) return;
  }
  std::vector<int> upCount, downCount;
  // The same test guards the lock-row rule below, so the two arrays are sized whenever that rule
  // reads them. The division truncates: m = 80 needs G4 of at least 11.
  if (kRowRulesInCascade && m / 8 < G4) {
    upCount.assign(static_cast<size_t>(n), 0);
    downCount.assign(static_cast<size_t>(n), 0);
  }
  // The header has no increment; a second pass happens only through the continue near the end,
  // which sets attempt to 1.
  for (attempt = 0; attempt < 2;) {
    F = count();
    // This branch reads inc without a test, so rins >= 2 requires an incumbent point. It always
    // returns and never reaches the cascade.
    if (cfg.rins >= 2) {
      // Incumbent agreement.
      int agree = 0, inner = 0;
      for (int k = 0; k < nI; ++k) {
        if (ip.intLower[k] == ip.intUpper[k]) continue;
        const int j = ip.intCols[k];
        if (std::fabs(x[j] - inc[j]) > 1e-5) continue;
        ++agree;
        const int r = agreement_value(inc[j], ip.intLower[k], ip.intUpper[k]);
        // An inner value lies strictly between the bounds, so a 0-1 column never counts as one.
        if (r > ip.intLower[k] && r < ip.intUpper[k]) ++inner;
      }
      int front = 0, total = 0;
      heu_order_by_redcost(ctx, d, nullptr, records.data(), list.data(), hasBasis, stat, &front, &total);
      // The walk ends once more than 90% of the columns are fixed: for nI = 100 it goes on at F =
      // 90 and stops at 91.
      for (int i = 0; i < total && 10LL * F <= 9LL * nI; ++i) {
        const int k = list[i], j = ip.intCols[k];
        if (ip.intLower[k] == ip.intUpper[k]) {
          ++F;
          continue;
        }
        if (std::fabs(x[j] - inc[j]) > 1e-5) continue;
        const int r = agreement_value(inc[j], ip.intLower[k], ip.intUpper[k]);
        // Inner values are passed over when agreement at the bounds is enough alone: nI = 100,
        // agree = 95 and inner = 3 give 920 > 900.
        if (r > ip.intLower[k] && r < ip.intUpper[k] && 10LL * (agree - inner) > 9LL * nI) continue;
        heu_set_int_lower(ctx, k, r);
        heu_set_int_upper(ctx, k, r);
        ++F;
      }
      return;
    }
    if (G1 > 0 && !cfg.retry && attempt == 0) {
      int stop = 0;
      if (heu_rule_cover_row(ctx, x, d, kHeuEps1, &F, cfg.structural, T,
                             reinterpret_cast<HeuCoverRecord *>(records.data()), &stop)) {
        used |= 0x20;
        if (F >= T || stop || F >= nI / 10) return;
      }
    }
    cPos = 0;
    for (int k = 0; k < nI; ++k)
      if (heu_implication_count(ctx, ip.intCols[k]) > 0) ++cPos;
    // The row rules and the dive need cfg.retry set and fail clear. On the second attempt the row
    // rules are skipped too, and the pass starts with the dive.
    bool toRedcost = !cfg.retry || fail;
    if (!toRedcost && attempt == 0) {
      if (m / 8 < G23 || nI < 4 * cPos) {
        double fs = 0.0;
        int last = heu_rule_set_row_max(ctx, x, records.data(), &F, L0, U0, T, nullptr, cPos, &fs);
        Fset = F;
        // With over ten but under half of the columns fixed, the relaxation is solved again under
        // these fixings, and the rule gets another pass if the status is 1 or 2.
        if (F > 10 && linear() && cfg.lpLive && ctx->heu_byte_flag && (!ctx->is_submip || fs < 0.6) && 2 * F < nI) {
          heu_push_fixings(ctx, L0, U0);
          const int st = resolve(303);
          resolved = true;
          if (st == 1 || st == 2) last = heu_rule_set_row_max(ctx, x, records.data(), &F, L0, U0, T, nullptr, cPos, &fs);
          F = count();
        }
        if (F == 0) {
          (void)heu_rule_set_rows(ctx, x, records.data(), &F, L0, U0, T);
          last = 1;
        }
        if (F > 10) {
          lateSetRule(last);
          if (fs_set_rule_ends_selection(heu_nesting_depth(ctx), T, F)) return;
        }
      } else if (kRowRulesInCascade && G6 > 0) {
        // No single-row index is kept, so the pair-row rule stands for both.
        const int before = F;
        (void)heu_rule_pair_rows(ctx, x, &F);
        // Only this rule's own gain counts here, whereas the bound-row rule below compares the
        // total F.
        if (F - before >= nI / 4) return;
      }
      if (kRowRulesInCascade && !fail) {
        // From m = 8 on this needs G5 of at least 2; with fewer rows one is enough.
        if (std::min(4, m / 2) < 4 * G5) {
          const int before = F;
          (void)heu_rule_bound_rows(ctx, x, records.data(), &F, L0, U0, *cfg.target);
          if (F > before) {
            used |= 0x40;
            if (F >= nI / 4) return;
          }
        }
        if (!fail && m / 8 < G4) {
          const int r = heu_rule_lock_rows(ctx, x, records.data(), &F, upCount.data(), downCount.data());
          if (r != 0) {
            used |= 0x10;
            if (r >= m / 8) return;
          }
        }
        if (!fail && cfg.structural == 0 && mainSearch()) {
          const int lim = *cfg.target;
          int r = heu_rule_vub_settled(ctx, x, d, records.data(), lim);
          r += heu_rule_binary_side(ctx, x, d, records.data(), lim);
          if (r == 0) r = heu_rule_vub_close(ctx, x, records.data(), lim);
          F = count();
          // With nI = 100 and F = 20, the left side is 20, so r = 7 ends the selection and r = 6
          // does not, unless r reaches lim.
          if ((nI - F) / 4 <= 3 * r || lim <= r) {
            raise = 1;
            return;
          }
        }
      }
    }
    if (!toRedcost) {
      GuidedDiveArgs a{};
      int stop2 = 0, infeasible = 0, nothing = 0, cutOff = 0, resolvedHere = 0, limit = std::min(T, c);
      a.savedLower = L0;
      a.savedUpper = U0;
      a.x = x;
      a.scores = v.data();
      a.hasBasis = hasBasis;
      a.colStatus = stat;
      a.rowStatus = hasBasis ? rowStatus.data() : nullptr;
      a.refSkip = alt;
      a.refCut = inc;
      a.limit = &limit;
      a.theta = fracTol;
      a.mode = manyClasses ? -1 : 0;
      a.depth = cfg.depthHint;
      a.extCount = nFrac;
      a.sizeFactor = cfg.fixLevel;
      a.kMin = 0;
      a.allowResolve = cfg.lpLive;
      a.fixInterior = 0;
      a.keepGoing = cfg.diveFlag;
      a.releaseByImplications = 1;
      a.objFactor = zRef;
      a.a = 1e-4;
      a.b = fracTol;
      a.tolCut = ctx->rel_opt_tol + cfg.objTol;
      int cnt = 0;
      a.count = &cnt;
      a.stop1 = cfg.diveStopOut;
      a.stop2 = &stop2;
      a.infeasible = &infeasible;
      // The dive reports giving up through the run's own fail flag, which then rules out a second
      // attempt and the late set-row rule.
      a.giveUp = &fail;
      a.resolved = &resolvedHere;
      a.nothingFixed = &nothing;
      a.cutOff = &cutOff;
      a.failures = cfg.backtrackCount;
      a.status = cfg.status;
      const int r = heu_guided_dive(ctx, a);
      if (resolvedHere) resolved = true;
      F = count();
      if (r != 0 || *cfg.status) return;
    }
    if (F >= T) return;
    // Reduced-cost stage.
    auto sortedRule = [&]() {
      // -1 marks the raise as undecided; if the rule leaves it so, the size test after this stage
      // settles it.
      raise = -1;
      heu_rule_redcost_sorted(ctx, d, x, inc, stat, hasBasis, &F, T, cfg.fixLevel, records.data(), list.data(),
                              &raise);
      if (raise == 1 && mainSearch()) bonus = 2;
    };
    if (((cfg.fixLevel < 1 && !fail && vMax != 0) || (attempt == 1 && F == 0)) && basisOk) {
      if (cfg.structural == 0) {
        heu_rule_redcost_scan(ctx, d, x, stat, inc, alt, &F, T);
      } else {
        sortedRule();
      }
      used |= 0x8;
    } else if (cfg.structural == 1) {
      sortedRule();
      used |= 0x8;
    } else {
      HeuThresholdArgs ta{};
      ta.x = x;
      ta.r2 = alt;
      ta.r1 = inc;
      ta.v = d;
      ta.savedLower = L0;
      ta.savedUpper = U0;
      ta.empty = &fixedEmpty;
      ta.fixedOut = cfg.fixedOut;
      ta.impliedCount = &Fimp;
      ta.vMax = vMax;
      ta.allowance = delta;
      ta.zRef = zRef;
      ta.objTol = cfg.objTol;
      ta.rho = ctx->rel_opt_tol + cfg.objTol;
      ta.classCount = cCls;
      ta.candLimit = c;
      // This branch is also reached at level 0, for instance without a usable basis, so the level
      // is lifted to at least 1.
      ta.fixLevel = std::max(cfg.fixLevel, 1);
      ta.bigCount = cBig;
      ta.cutoff = cutoffFlag;
      ta.retry = cfg.retry;
      ta.lpLive = cfg.lpLive;
      ta.hasBasis = hasBasis;
      ta.status = stat;
      ta.depthHint = cfg.depthHint;
      ta.target = T;
      heu_fix_by_redcost_threshold(ctx, ta);
      used |= 0x4;
    }
    F = count();
    if (raise < 0) raise = (nI - F > 500 && m > 500 && heurSub()) ? 1 : 0;
    if (F >= T || attempt == 1) return;
    // Nothing is released before the second attempt, so it builds on the fixings already made. For
    // nI = 300 it is taken with up to 30 columns fixed.
    if ((F <= 10 || F <= nI / 10) && cfg.retry && !fail) {
      secondAttempt = true;
      attempt = 1;
      continue;
    }
    // Without cfg.retry the set-row rules have not run yet; they get their chance here when
    // nothing was fixed, this time with the incumbent passed in.
    if (F < nI / 5 && nI > 1000 && !cfg.retry && F == 0 && !fail && m / 8 < G23) {
      double fs = 0.0;
      const int last = heu_rule_set_row_max(ctx, x, records.data(), &F, L0, U0, T, inc, cPos, &fs);
      if (F > 10) lateSetRule(last);
    }
    return;
  }
}

// At depth 3 with target 40, 15 fixed columns let the selection go on and 40 end it; below depth 3
// the count does not matter.
bool fs_set_rule_ends_selection(int nestDepth, int target, int fixed) { return nestDepth < 3 || target <= fixed; }
