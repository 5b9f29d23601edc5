// Marked-binary tree heuristic: the marked columns of the set rows on which the node
// relaxation and the incumbent agree, and which the relaxation holds on their cheap
// side, are fixed there (a leading part of them) and the rest is solved as a sub-MIP.
// The rounds adapt the agreement window and the fixed count; a settled neighbourhood is
// cut off by a "HEU" row, after which the node relaxation is re-solved, propagated and
// probed.  An incumbent found on the way goes to the rounding local search at the end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/heur/heur.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/tree_heur.h"
#include "mip/heur/tree_submip.h"
#include "mip/mip_pending.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// One candidate in one double slot: key j fixes column j at its upper bound, -1 - j at
// its lower bound; the score is the agreement distance or a pseudo-cost score.
struct Record {
  int key;
  float score;
};
// The caller's double array is reused as an array of records. Because a record is no larger than a
// double, dworkSize also serves as the record capacity.
static_assert(sizeof(Record) <= sizeof(double), "a record fits one double slot");

// The shift by one keeps the two directions of column 0 apart: key 0 holds it at its upper bound,
// key -1 at its lower bound. Key -8 decodes to -1 + 8 = 7.
int column_of(int key) { return key >= 0 ? key : -1 - key; }

// Only scores are compared, so qsort may leave records of equal score in any order.
int cmp_desc(const void *a, const void *b) {
  const float x = static_cast<const Record *>(a)->score, y = static_cast<const Record *>(b)->score;
  return x > y ? -1 : x < y ? 1 : 0;
}
int cmp_asc(const void *a, const void *b) { return -cmp_desc(a, b); }

struct Call {
  BnbContext *ctx;
  KXmodel w;
  int n, m, nInt;
  const double *y = nullptr;  // node relaxation point
  const double *x = nullptr;  // incumbent point
  Record *rec = nullptr;
  int *status, *stop;
  int *cutsAdded;
  int cutLimit, lpMode;
  bool pseudo = false;
  double timeLimit = -1.0;

  // A fixing at the lower bound takes up_score, one at the upper bound the negated down_score, so
  // a single descending sort ranks both directions together.
  float pc_score(int key) const {
    const int j = column_of(key);
    return key < 0 ? ctx->up_score[j] : -ctx->down_score[j];
  }
  // Unlike pc_score this ignores the direction of the fixing: scores of 0.2 up and -0.7 down give
  // 0.7 for either key.
  double pc_strength(int key) const {
    const int j = column_of(key);
    return std::max(static_cast<double>(ctx->up_score[j]), -static_cast<double>(ctx->down_score[j]));
  }
  bool on_grid() const { return ctx->obj_step - ctx->int_tol > 0.0; }
  // With a step of 1 and an incumbent of 10, a best bound of 8 leaves the grid open (2 > 1.5),
  // while a bound of 9 does not.
  bool grid_open() const {
    return std::fabs(ctx->incumbent_val - mip_best_bound(ctx)) > 1.5 * ctx->obj_step;
  }
  int pool_count() const {
    int p = 0;
    pool_get_count(w, &p, nullptr);
    return p;
  }
  int heu_level() const {
    int h = 0;
    (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &h);
    return h;
  }
  void set_heu_level(int h) const { (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, h); }

  // The "HEU" row of the first k entries of list: at least one fixing must change.
  void exclusion_row(const std::vector<int> &list, int k, std::vector<int> &idx, std::vector<double> &val,
                     double *rhs) const {
    // Upper fixings enter with +1 and lower ones with -1. Two columns at 1 and one at 0 give x1 +
    // x2 - x3 <= 3 - 1 - 1 = 1: the fixed pattern has activity 2 and is cut off, and changing any
    // one entry brings it down to 1.
    idx.clear();
    val.clear();
    int lower = 0;
    for (int p = 0; p < k; ++p) {
      idx.push_back(column_of(list[p]));
      val.push_back(list[p] >= 0 ? 1.0 : -1.0);
      if (list[p] < 0) ++lower;
    }
    *rhs = k - 1.0 - lower;
  }
  int add_row(const std::vector<int> &idx, const std::vector<double> &val, double rhs) const {
    return cut_add_cut(ctx, cutLimit, BB_SENSE_L, 1e-10, rhs, static_cast<int>(idx.size()), idx.data(), val.data(),
                       cutsAdded, 0, nullptr, 0, "HEU");
  }

  // One sub-MIP over the first k entries: fixed, pushed, solved at the given level and
  // put back.  Returns whether the incumbent improved by more than the tolerance.
  bool solve(const std::vector<int> &list, int k, int level, double T, double R, const std::vector<int> &L0,
             const std::vector<int> &U0, HeuSubmipFlags *flags) {
    heu_fix_listed_at_bounds(ctx, k, list.data());
    heu_push_fixings(ctx, L0.data(), U0.data());
    const double z = ctx->incumbent_val;
    heu_run_submip(ctx, level, T, R, R, k, status, flags, L0.data(), U0.data(), y, 1);
    // The saved bounds come back whatever the run left in status, so a later call with another k
    // starts from the same L0 and U0.
    heu_pull_saved(ctx, L0.data(), U0.data());
    // A better point has a smaller incumbent_val. From 1000 it must fall by more than 1001 * 1e-5
    // = 0.01001 to count; a smaller gain is reported as no improvement.
    return ctx->incumbent_val < z - (std::fabs(z) + 1.0) * 1e-5;
  }

  void reevaluate(HeuBasis &basis, bool improved);
};

// Re-solves the node with the new row, propagating and probing at the root; records the
// node bound only for a grid objective close to closing.
void Call::reevaluate(HeuBasis &basis, bool improved) {
  const double s = ctx->lpdata.objSign;
  // Loading uses the saved basis up. With valid cleared, the main loop saves the basis of the
  // re-solved node before its next round.
  basis.load(ctx);
  basis.valid = false;
  const bool root = ctx->cut_node_depth == 0;
  if (root && (heu_root_propagate(ctx, status) < 0 || *status)) {
    if (!*status) *stop = 1;
    return;
  }
  int probeImproved = improved ? 1 : 0;
  // At the root at most three solves are made here: passes 0 and 1 propagate and probe, and a
  // positive result from either asks for another pass; pass 2 only scores the candidates and goes
  // on to the bound. Below the root one solve is enough, since nothing there clears last.
  for (int pass = 0;; ++pass) {
    bool last = true;
    int st = 0, viol = 0;
    bnb_solve_relaxation(ctx, &st, timeLimit, -1, 4, ctx->fwork, 0, &viol, 0, mip_best_bound(ctx), 0, 4);
    bool boundStep = false;
    while (st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) {
      if (const int e = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr)) {
        *status = e;
        return;
      }
      if (!root) {
        boundStep = true;
        break;
      }
      bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 0);
      if (pass >= 2) {
        boundStep = true;
        break;
      }
      const int p = heu_root_propagate(ctx, status);
      if (*status) return;
      if (p < 0) {
        *stop = 1;
        return;
      }
      if (p > 0) last = false;
      int result = 0, perr = 0, lpStatus = -1;
      (void)prop_probe_binaries(ctx, 1, pass, probeImproved, 1, &result, &perr, &lpStatus);
      if (perr) {
        *status = perr;
        return;
      }
      if (result < 0) {
        *stop = 1;
        return;
      }
      if (result > 0) last = false;
      // An lpStatus still at -1 means probing wrote no new LP status, and the bound step follows.
      // Otherwise the written status goes round the inner loop, which fetches the LP solution
      // again without a solve here.
      if (lpStatus == -1) {
        boundStep = true;
        break;
      }
      probeImproved = 0;
      st = lpStatus;
    }
    if (!boundStep) {
      // Interrupts and time limits are passed on as error codes, whereas an infeasible or cut-off
      // node is an outcome and raises the stop flag.
      if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) *status = st;
      else if (st == RELAX_INFEASIBLE || st == RELAX_CUTOFF) *stop = 1;
    } else {
      // Without a nearly closed grid the function ends here even when last is false, so a bound
      // step leads to another pass only on such a grid.
      if (!(on_grid() && !grid_open())) return;
      const int e = mip_set_best_bound(ctx, s * ctx->node_lp.objective, ctx->node_lp.x, 0, timeLimit, 0,
                                       ctx->is_submip ? 0 : 1, 11);
      if (e) *status = e;
    }
    if (last || *status || *stop) return;
  }
}

}  // namespace

// The return value is 0 on every path. Outcomes travel through *status (an error code), *stopFlag
// (1 when the re-evaluation ended the node, 2 when the gap is met), *cutsAdded and the incumbent
// in the context.
int heu_marked_binary_submip(BnbContext *ctx, int *marks, double *dwork, int *, int dworkSize, int iworkSize,
                             int *cutsAdded, int cutLimit, int lpMode, int, int *status, int *stopFlag, double,
                             int) {
  if (!ctx || !ctx->work_model || !dwork || !status || !stopFlag || !cutsAdded) return 0;
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  Call C{ctx, ctx->work_model, lp.nCols, lp.nRows, ip.nIntCols, nullptr, nullptr, nullptr, status, stopFlag,
         cutsAdded, cutLimit, lpMode};
  const long long need = 3LL * C.nInt + C.n + C.m;
  const int P0 = C.pool_count();
  if (static_cast<long long>(iworkSize) <= P0 + need || dworkSize < C.nInt || ctx->bnb_status != 3) return 0;
  C.y = ctx->node_lp.x;
  C.x = C.w->pMipSolution ? C.w->pMipSolution->padX : nullptr;
  if (!C.y || !C.x) return 0;
  C.rec = reinterpret_cast<Record *>(dwork);
  C.pseudo = ctx->scores_valid && ctx->up_score && ctx->down_score;
  C.timeLimit = ctx->has_time_limit ? ctx->time_limit : -1.0;
  const double inc0 = ctx->incumbent_val;
  const CutRowGroups &g = ctx->cut_groups;
  const int nSet = g.grpClass15EqRows + g.grpClass15IneqRows;
  const int *setRows = g.rowGroups ? g.rowGroups + g.grpAllIntRows : nullptr;
  HeuBasis basis;
  if (!ctx->no_basis_store) basis.save(ctx);

  // delta is the largest distance between relaxation and incumbent a candidate may have, and ell
  // the largest one in the current list, 0 when all agree. a is the allowance of rounds, r the
  // rounds done, q the earlier rounds in which all agreed.
  double delta = 0.05, ell = 0.0;
  int a = 2, r = 0, q = 0, L = -1;  // L < 0: no limit on the fixed count yet
  bool inner = true;
  std::vector<int> list, idx, L0, U0;
  std::vector<double> val;
  for (;;) {
    // Rows added by earlier rounds enlarge the pool, so the work size is tested again before each
    // round.
    if (static_cast<long long>(iworkSize) <= C.pool_count() + need) break;
    // Candidates from the set rows, equality rows first.
    if (nSet == 0 || !setRows) return 0;
    int count = 0;
    for (int t = 0; t < nSet && count < dworkSize; ++t) {
      const int i = setRows[t];
      if (i < 0 || i >= C.m || lp.rowSense[i] <= BB_SENSE_N) continue;
      const double s = lp.rowClass[i] == 15 ? -1.0 : 1.0;
      for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(i)]) {
        const int j = e.index;
        if (count >= dworkSize) break;  // a full buffer ends the collection
        if (ctx->col_lb[j] == ctx->col_ub[j] || ip.colToInt[j] < 0) continue;
        if (marks && std::abs(marks[j]) != 1) continue;
        // The sign picks the bound. In a class-15 row with coefficient 1, d is -1; a column with y
        // = 0.97 and x = 1 then has Y = 0.03 and dist = 0.03, passes the window of 0.05 and gets
        // key j, its upper bound. With y below 0.5 it would be rejected.
        const double d = e.value * s;
        const double Y = d > 0 ? C.y[j] : 1.0 - C.y[j];
        const double dist = std::fabs(C.y[j] - C.x[j]);
        if (!(dist <= delta) || std::trunc(Y + 0.5) != 0.0) continue;
        if (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 0x20000u)) continue;
        if (j < static_cast<int>(lp.colClass.size()) && (lp.colClass[j] == 17 || lp.colClass[j] == 18)) continue;
        // Doubling the mark makes the test for 1 or -1 fail when the column turns up in another
        // row, so it is collected once. The halving after the loop restores the value with its
        // sign.
        if (marks) marks[j] *= 2;
        C.rec[count++] = Record{d > 0 ? -1 - j : j, static_cast<float>(dist)};
      }
    }
    if (marks)
      for (int p = 0; p < count; ++p) marks[column_of(C.rec[p].key)] /= 2;
    if (count == 0) return 0;
    // Exact agreements first.
    int c0 = 0;
    for (int p = 0; p < count; ++p)
      if (C.rec[p].score < 1e-6) std::swap(C.rec[p], C.rec[c0++]);
    // When all distances are practically zero they rank nothing, so pseudo-cost scores take over
    // and the weak tail is dropped, though never below 10 entries. With mean 2 and smallest score
    // 0.001, the threshold is 0.00002 in the first such round and max(0.0002, 0.01) = 0.01 in
    // later ones.
    if (c0 == count) {
      if (C.pseudo) {
        double mu = 0.0;
        for (int p = 0; p < count; ++p) {
          C.rec[p].score = C.pc_score(C.rec[p].key);
          mu += C.rec[p].score;
        }
        mu /= count;
        std::qsort(C.rec, static_cast<size_t>(count), sizeof(Record), cmp_desc);
        const double theta = q == 0 ? mu * 1e-5 : std::max(mu * 1e-4, 10.0 * C.rec[count - 1].score);
        while (count > 10 && C.rec[count - 1].score < theta) --count;
      }
      ++q;
      ell = 0.0;
    } else {
      if (C.pseudo && c0 > 0) {
        for (int p = 0; p < c0; ++p) C.rec[p].score = C.pc_score(C.rec[p].key);
        std::qsort(C.rec, static_cast<size_t>(c0), sizeof(Record), cmp_desc);
      }
      if (count - c0 >= 2) std::qsort(C.rec + c0, static_cast<size_t>(count - c0), sizeof(Record), cmp_asc);
      // The sum is how far the relaxation point lies from the fixings, and 1 minus it is the
      // violation of their exclusion row. L is capped before the sum passes 0.99: at 0.04 per
      // entry, 24 inexact entries (0.96) stay and the 25th is left out.
      double sum = 0.0;
      for (int p = c0; p < count; ++p) {
        const int j = column_of(C.rec[p].key);
        sum += C.rec[p].key < 0 ? C.y[j] : 1.0 - C.y[j];
        if (sum > 0.99) {
          if (L >= 0 && L >= p) L = p;
          break;
        }
      }
      ell = C.rec[count - 1].score;
    }
    list.resize(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p) list[p] = C.rec[p].key;
    L0.assign(ip.intLower, ip.intLower + C.nInt);
    U0.assign(ip.intUpper, ip.intUpper + C.nInt);
    *stopFlag = 0;
    int k;
    if (L < 0) {
      k = count;
      L = count;
    } else {
      k = std::min(L, count);
    }
    const int Lstar = L;
    // Small even counts are made odd while staying below the full list: 8 of 12 candidates becomes
    // 9, but 8 of 8 becomes 7.
    if (k < 10 && k % 2 == 0) k = std::min(k + 1, count - 1);
    if (k < 1) return 0;
    // The heuristic level is read before the budget call and written back after it, so the call
    // cannot leave a different level behind.
    const int h = C.heu_level();
    double T = 0.0, R = 0.0;
    heu_submip_time_budget(ctx, &T, &R, nullptr, k, 0);
    C.set_heu_level(h);
    if (r > 0) T *= 2;
    HeuSubmipFlags flags;
    const bool improved = C.solve(list, k, 1, T, R, L0, U0, &flags);
    // An improvement buys another round and a failure takes one away, down to 1. Two failures from
    // the start end the loop: a falls to 1, and r = 2 then exceeds it.
    if (improved) ++a;
    else if (a > 1) --a;
    if (bnb_gap_satisfied(ctx)) {
      *stopFlag = 2;
      break;
    }
    if (*status) break;
    const bool heuristicSearch = ctx->is_submip && ctx->submip_mode <= 1;
    if (flags.finish == 0 || heuristicSearch) {
      // Not settled: a better point widens the window and lifts the limit.
      if (!improved) break;
      if (r >= 2) delta = 0.5;
      else if (delta < 0.25) delta *= 2;
      L = C.n;
    } else {
      double rhs = 0.0;
      C.exclusion_row(list, k, idx, val, &rhs);
      // act is the violation of the row at the node point. Two lower fixings with y = 0.02 and
      // 0.03 give rhs = -1 and act = 1 - 0.05 = 0.95. At 0.1 or less the row would hardly move the
      // relaxation, so the search ends.
      double act = -rhs;
      for (size_t p = 0; p < idx.size(); ++p) act += val[p] * C.y[idx[p]];
      if (act <= 0.1) break;
      // When no row may be added, the next round can differ only through a narrower window and
      // fewer fixings.
      if (*cutsAdded >= cutLimit || lpMode == 0) {
        delta /= 4;
        L = Lstar - 5;
      } else {
        // The count is read before the row is added, because it serves as the new row's index when
        // the stored basis is extended.
        const int rowIndex = mdl_lp_row_count(C.w);
        if (C.add_row(idx, val, rhs) != CUT_ADD_ADDED) break;
        int Lnext;
        if (improved) {
          Lnext = ell != 0.0 ? Lstar - 3 : Lstar - 1;
        } else if (ell != 0.0) {
          Lnext = Lstar - 5;
          // The window shrinks to half the largest distance in use, but to no less than a fiftieth
          // of itself: delta = 0.05 and ell = 0.03 give 0.015.
          delta = std::max(std::min(delta, ell) / 2, delta / 50);
        } else {
          // For an exact list the cut in the limit grows with k: 1 at k = 8, 5 at k = 30, 20 at k
          // = 200, and at most 100.
          Lnext = k > 50 ? Lstar - std::min(k / 10, 100) : k > 10 ? Lstar - 5 : Lstar - 1;
        }
        if (const int e = prop_work_grow(ctx)) {
          *status = e;
          break;
        }
        if (basis.valid) basis.mark_basic(rowIndex);
        // Smaller neighbourhoods of the same fixings while the last one settled.
        if (!improved && inner && k > 10 && (r == 0 || 4 * c0 > 3 * k) && (!C.on_grid() || C.grid_open())) {
          int kcur = k;
          for (int i = 0;; ++i) {
            if (C.on_grid() && !C.grid_open()) break;
            int kn;
            if (i == 0) {
              // For kcur = 40, t is 36 and step is 10. With c0 = 40 this gives kn = 30; with c0 =
              // 32 it gives 31, just under the exact block, and the weak tail may then bring it
              // down to 30, three quarters of kcur.
              const int t = std::max(kcur - 10, 9 * kcur / 10);
              const int step = std::max(kcur / 10, 10);
              kn = t < c0 || c0 < 2 ? std::max(kcur - step, kcur / 2) : std::max(kcur - step, c0 - 1);
              if (kn <= c0) {
                const double theta = std::max(3.0 * C.pc_strength(list[kcur - 1]), 1e-6);
                while (kn > 1 && 4 * kn > 3 * kcur && C.pc_strength(list[kn - 1]) <= theta) --kn;
              }
            } else {
              const double sigma = C.pc_strength(list[kcur - 1]);
              // The second step drops entries up to four times as strong as the last one, again to
              // about three quarters (30 to 22 at the lowest). If the last strength is practically
              // zero, a plain step is taken instead, 30 to 20.
              if (sigma > 1e-6) {
                kn = kcur;
                while (kn > 1 && 4 * kn > 3 * kcur && C.pc_strength(list[kn - 1]) <= 4 * sigma) --kn;
              } else {
                kn = std::max(kcur - std::max(kcur / 9, 10), kcur / 2);
              }
            }
            if (kn < 1) break;
            C.set_heu_level(1);
            double Ti = 0.0, Ri = 0.0;
            heu_submip_time_budget(ctx, &Ti, &Ri, nullptr, kn, 0);
            const int level = C.heu_level();
            C.set_heu_level(h);
            HeuSubmipFlags fi;
            if (C.solve(list, kn, level, 2 * Ti, Ri, L0, U0, &fi)) ++a;
            if (fi.finish == 0) {
              // If even the first smaller neighbourhood does not settle, later rounds skip this
              // loop and the allowance of rounds drops by one.
              if (i == 0) {
                inner = false;
                --a;
              }
              break;
            }
            if (bnb_gap_satisfied(ctx)) {
              *stopFlag = 2;
              break;
            }
            if (*status) break;
            kcur = kn;
            // The new row implies the previous one, which goes.
            const int last = C.pool_count() - 1;
            if (last >= 0) (void)pool_delete_cuts(C.w, 1, &last);
            C.exclusion_row(list, kn, idx, val, &rhs);
            if (C.add_row(idx, val, rhs) != CUT_ADD_ADDED) break;
            if (kn < 3 || i + 1 > 1) break;
          }
          // kcur is the smallest count that settled, so the next round must fix fewer: with k =
          // 40, an exact list and kcur = 30, the limit goes from 35 to 26.
          Lnext = std::min(Lnext, kcur - 4);
          if (*status || *stopFlag) break;
        }
        C.reevaluate(basis, improved);
        if (*status || *stopFlag) break;
        L = Lnext;
      }
    }
    ++r;
    if (L < 1 || r > a || bnb_stall_check(ctx, 0) != 0) break;
    if (!ctx->no_basis_store && !basis.valid) basis.save(ctx);
  }
  // End: the basis back, the rows of the call that are neither violated nor tight at the
  // node point deleted, and a new incumbent handed to the rounding local search.
  basis.load(ctx);
  const int P1 = C.pool_count();
  if (P1 > P0) {
    std::vector<int> cand, work(static_cast<size_t>(P1) + 2);
    for (int p = P0; p < P1; ++p) cand.push_back(p);
    int budget = cutLimit;
    (void)cut_delete_keep_basis(ctx, work.data(), cutsAdded, &budget, ctx->node_lp.x, 1e-6, cand.data(),
                                static_cast<int>(cand.size()));
  }
  // inc0 was read before the first round, so an unchanged value means the local search has no new
  // point to start from.
  if (*stopFlag || ctx->incumbent_val == inc0) return 0;
  if (*status == 0 && ctx->bnb_status == 3 && C.w->pMipSolution && C.w->pMipSolution->padX) {
    // The local search gets a copy, so it does not work directly on the stored incumbent.
    std::vector<double> inc(C.w->pMipSolution->padX, C.w->pMipSolution->padX + C.n);
    (void)rnd_fix_and_round(ctx, inc.data());
  }
  return 0;
}
