// The probing pass 'pro': the integer columns of the working model, binaries first, are
// probed in up to four sweeps within work limits; what a probe proves is kept (bounds,
// fixings, conflict-graph implications) and the equations between columns are
// substituted at the end.  The per-column memo in the context keeps repeated calls
// cheap: a column is probed again only when its rows, range or nonzeros changed or its
// last probe was fruitful.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "mip/cuts/cgraph.h"
#include "model/model.h"
#include "presolve/mip/probe.h"
#include "runtime/callback.h"

namespace {

struct CandPair {
  int key, score;
};

int cmp_candidates(const void *a, const void *b) {
  const CandPair *x = static_cast<const CandPair *>(a), *y = static_cast<const CandPair *>(b);
  if (x->score != y->score) return x->score < y->score ? -1 : 1;
  if (x->key != y->key) return x->key < y->key ? -1 : 1;
  return 0;
}

double range_of(const MipPresolveCtx *ctx, int j) {
  if (!mprb_lb_finite(ctx, j) || !mprb_ub_finite(ctx, j)) return 2147483647.0;
  return ctx->ub[j] - ctx->lb[j];
}

// Clears PROBE_FLAG_DONE of the live columns of rows marked changed (0x200), then the marks.
void reset_probed_flags(MipPresolveCtx *ctx) {
  BbLpData *lp = ctx->lp;
  for (int i = 0; i < ctx->m; ++i) {
    if (!(lp->rowFlags[i] & 0x200u)) continue;
    lp->rowFlags[i] &= ~0x200u;
    if (lp->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    for (const MpreEntry &e : lp->rowMatrix[i])
      if (ctx->colCount[e.index] >= 0) ctx->probeRecords[e.index].flags &= ~static_cast<unsigned>(PROBE_FLAG_DONE);
  }
}

struct Pass {
  ProbeState &S;
  MipPresolveCtx *ctx;
  int generalMode, effort, noLimits, level;
  int *changedOut, *statusOut;
  int m = 0;  // candidates
  int average = 0;

  // Rows of fixed columns: infeasible, redundant and forcing rows.  0, -1, 3.
  int reduce(const std::vector<int> &rows) {
    const int r = mprb_reduce_rows(S, rows);
    if (r > 0) S.changed = 1;
    return r < 0 || r > 2 ? r : 0;
  }
  void rows_of(int j, std::vector<int> &out) const {
    out.clear();
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) out.push_back(e.index);
  }
  // Column j takes bound v on one side for good (the other side is infeasible).  0 or 3.
  int settle_side(int j, bool upper, double v, std::vector<int> &rows) {
    rows_of(j, rows);
    if (upper) mpre_set_ub(ctx, j, v), S.savedUb[j] = v;
    else mpre_set_lb(ctx, j, v), S.savedLb[j] = v;
    S.changed = 1;
    if (ctx->lb[j] == ctx->ub[j] && !pre_fix_col_value(ctx, S.rec, j, S.counts)) return 3;
    return 0;
  }
  bool eligible(int j, int sweep) const {
    if (ctx->colCount[j] <= 0 || ctx->lb[j] == ctx->ub[j]) return false;
    const double range = range_of(ctx, j);
    if (!S.generalAllowed && range != 1.0) return false;
    if (ctx->colCount[j] >= 32767) return false;
    const ProbeRecord &pr = ctx->probeRecords[j];
    if (pr.flags & PROBE_FLAG_EXCLUDED) return false;
    if (generalMode && (!mprb_lb_finite(ctx, j) || !mprb_ub_finite(ctx, j))) return false;
    if ((pr.flags & PROBE_FLAG_DONE) && !((pr.flags & PROBE_FLAG_COEF) && effort > 10) &&
        (sweep > 0 || (!generalMode && !noLimits)) && !(pr.flags & PROBE_FLAG_FRUITFUL) && pr.nonzeros == std::min(ctx->colCount[j], 32767) &&
        (pr.range == std::min(range, 32767.0) || range >= 32767.0))
      return false;
    return true;
  }
  int poll() {
    KXmodel mdl = ctx->model;
    if (!mdl) return 0;
    const int loc = mdl->nPreActive == 1 ? KX_LOC_PRESOLVE : KX_LOC_MIP;
    return env_callback_dispatch(mdl, ctx->start, ctx->timeLimit, loc, 0);
  }
  // Probes the candidate at position p; 0 go on, 1 end the sweep, else a result to return.
  int candidate(int p, int sweep, int &sweepProbes, std::vector<int> &rows);
  int run();
};

int Pass::candidate(int p, int sweep, int &sweepProbes, std::vector<int> &rows) {
  const int j = ctx->ip->intCols[S.cand[p]];
  ProbeRecord &pr = ctx->probeRecords[j];
  if (!eligible(j, sweep)) return 0;
  pr.flags &= ~static_cast<unsigned>(PROBE_FLAG_FRUITFUL | PROBE_FLAG_ONE | PROBE_FLAG_ZERO);
  if (effort > 10) pr.flags &= ~static_cast<unsigned>(PROBE_FLAG_COEF);
  const int stepBefore = S.step, stepCountBefore = S.stepCount, structBefore = S.structCount;
  bool found = false;
  for (int repeat = 0; repeat < 64; ++repeat) {
    if (ctx->colCount[j] <= 0 || ctx->lb[j] == ctx->ub[j]) break;
    const bool lbFin = mprb_lb_finite(ctx, j), ubFin = mprb_ub_finite(ctx, j);
    const double lb = ctx->lb[j], ub = ctx->ub[j], range = range_of(ctx, j);
    // Split value: the down side is x <= d, the up side x >= d + 1.
    double d;
    int &s = S.step;
    if (range == 1.0) d = lb;
    else if (!lbFin) d = ubFin ? ub - s : 0.0;
    else if (!ubFin) d = lb + s - 1;
    else if (S.runIndex == 0) d = lb + std::max(std::floor((ub - lb) / 2), 1.0) - 1;
    else if (S.runIndex % 2 == 0) {
      d = ub - s;
      if (s < 2 || d < lb) s = 1, d = ub - 1;
    } else {
      d = lb + s - 1;
      if (s < 2 || lb + s > ub) s = 1, d = lb;
    }
    // Admission within the density limits.
    const int cnt = ctx->colCount[j];
    const int big = std::max(2 * average, 50), dense = std::max(2 * average, 200);
    const bool admit = (4 * cnt < std::max(S.counts->ncons, 400) && (cnt <= big || (S.bigProbes < 21 && cnt <= dense))) ||
                       S.denseAllowed || noLimits;
    if (!admit) break;
    if (cnt > big) ++S.bigProbes;
    int L;
    if (((S.probes < 1 || S.implCount <= 400LL * S.probes) && range < 3) || (level & MIP_PRE_NOREPEAT_LIMIT)) L = 1000;
    else L = S.implCount < 1000LL * S.probes ? 100 : 50;
    int res = mprb_probe_one(S, j, lb, ub, d + 1, d, L);
    ++S.probes, ++sweepProbes;
    if (res >= 3) return res;
    if (res == 0 && ctx->colCount[j] > 0 && range > 1.0 && mprb_lb_finite(ctx, j) && ctx->lb[j] < ctx->ub[j]) {
      // A second split of a general integer.
      const double l2 = ctx->lb[j], u2 = ctx->ub[j];
      double d2;
      bool ok = true;
      if (mprb_ub_finite(ctx, j)) {
        if (S.runIndex == 0 || S.runIndex % 2 == 1) {
          d2 = u2 - s;
          if (s < 2 || d2 < l2) s = 1, d2 = u2 - 1;
        } else {
          d2 = l2 + s - 1;
          if (s < 2 || l2 + s > u2) s = 1, d2 = l2;
        }
      } else {
        d2 = l2 < 1 ? 9999 : l2 + 9999;
      }
      if (d2 < l2 || d2 + 1 > u2) ok = false;
      if (ok) {
        d = d2;
        res = mprb_probe_one(S, j, l2, u2, d + 1, d, L);
        ++S.probes, ++sweepProbes;
        if (res >= 3) return res;
      }
    }
    if (ctx->colCount[j] < 0 && res >= 0) res = 1;
    if (range > 1.0 && !(level & MIP_PRE_NOREPEAT_LIMIT)) {
      ++S.generalProbes;
      if (res != 0) ++S.successes, S.lastSuccess = S.generalProbes;
      else if (S.generalProbes - S.lastSuccess > 999 || (S.generalProbes > 1000 && S.successes * 200 < S.generalProbes))
        S.generalAllowed = 0;
    }
    if (res != 0) found = true, S.foundInSweep = 1;
    if (S.structCount != structBefore) S.changed = 1, *changedOut = 1;
    if (res == -2 || res == -1) {
      const int st = settle_side(j, res == -2, res == -2 ? d : d + 1, rows);
      if (st) return st;
      if (const int r = reduce(rows)) return r;
      if (ctx->colCount[j] > 0 && ctx->lb[j] < ctx->ub[j]) {
        pr.flags &= ~static_cast<unsigned>(PROBE_FLAG_DONE);
        (void)pre_mark_col_rows(ctx, j);
        // Against an infinite bound the range never falls below the step: the step stops
        // doubling before it leaves the int range.
        if (S.stepCount == 0 || (ctx->ub[j] - ctx->lb[j]) / 8 <= s) ++S.stepCount;
        else if (s <= std::numeric_limits<int>::max() / 2) s *= 2;
        continue;  // the same column again
      }
      break;
    }
    if (res > 0) {
      if (*changedOut == 0) *changedOut = -1;
      S.changed = 1;
      if (ctx->colCount[j] >= 0) rows_of(j, rows);
      else rows.clear();
      if (const int r = reduce(rows)) return r;
    }
    break;
  }
  // Set rows of j that gained entries against j's other set rows.
  if (const int d = mprb_set_row_domination(S, j)) {
    if (d >= 3) return d;
    S.changed = 1, S.structChanged = std::max(S.structChanged, 2), S.foundInSweep = 1, *changedOut = 1;
  }
  // Set rows of j that the probe's fixings left forcing.
  if (ctx->colCount[j] > 0)
    if (const int f = mprb_forcing_set_rows_of(S, j)) {
      if (f < 0 || f > 2) return f;
      S.changed = 1, S.foundInSweep = 1;
      if (*changedOut == 0) *changedOut = -1;
    }
  // Large set rows of j add implications, and fix what both values of j agree on.
  if (const int ls = mprb_large_set_rows(S, j)) {
    if (ls >= 3) return ls;
    S.changed = 1, S.foundInSweep = 1;
    if (*changedOut == 0) *changedOut = -1;
  }
  // Implications lift set rows and become conflict-graph edges.
  if (mprb_lift_set_rows(S, j) > 0) S.changed = 1, *changedOut = 1;
  if (S.class6 && S.liftTotal > S.counts->nnz / 10) S.class6 = 0;
  mprb_implication_edges(S, j);
  // Rows of the columns that the comparison fixed.
  if (!S.reduceRows.empty()) {
    std::vector<int> rr;
    rr.swap(S.reduceRows);
    if (const int r = reduce(rr)) return r;
  }
  if (S.probes > 1000 && S.implCount > 300LL * S.probes && !(level & MIP_PRE_NOREPEAT_LIMIT) && !S.changed &&
      !S.structChanged && S.eqs.empty()) {
    ctx->probing = 0;
    return 1;
  }
  // The memo.
  if (ctx->colCount[j] >= 0 && S.step == stepBefore && S.stepCount == stepCountBefore) {
    if (S.step == 1) pr.flags |= PROBE_FLAG_DONE;
    if (found || S.step > 1) pr.flags |= PROBE_FLAG_FRUITFUL;
    pr.nonzeros = static_cast<short>(std::min(ctx->colCount[j], 32767));
    pr.range = static_cast<short>(std::min(range_of(ctx, j), 32767.0));
  }
  S.step = 1, S.stepCount = 0;
  return 0;
}

int Pass::run() {
  const long long workLimit = 20LL * (S.counts->nnz + 2LL * S.counts->nint);
  for (int sweep = 0; sweep < 4; ++sweep) {
    reset_probed_flags(ctx);
    S.foundInSweep = 0;
    int sweepProbes = 0, lastPoll = -1;
    std::vector<int> rows;
    bool ended = false;
    for (int p = 0; p < m && !ended; ++p) {
      if (sweepProbes % 100 == 0 && sweepProbes != lastPoll) {
        lastPoll = sweepProbes;
        *statusOut = poll();
        if (*statusOut) {
          S.stop = 1;
          break;
        }
      }
      const int r = candidate(p, sweep, sweepProbes, rows);
      if (r == 1) break;
      if (r != 0) return r;
      if (!noLimits) {
        if (S.propWork > workLimit) {
          ctx->probing = 0;
          S.stop = 1;
          ended = true;
        } else if (sweepProbes > 1000 && S.propWork > 200LL * sweepProbes && sweepProbes < m - 500) {
          if (++ctx->probeUnproductive > 2) ctx->probing = 0;
          S.stop = 1;
          ended = true;
        }
      }
    }
    if (sweepProbes > 1000 && !S.stop) ctx->probeUnproductive = 0;
    if (!S.foundInSweep || S.stop || noLimits || !ctx->probing) break;
  }
  return 0;
}

// Equations become two-entry rows after the model's rows for the substitution (as
// many as the right-hand side and sense arrays hold room for); the row-wise matrix
// gets its old size back afterwards.
int substitute_equations(ProbeState &S) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const int m = ctx->m;
  const size_t rows0 = lp->rowMatrix.size();
  const int room = static_cast<int>(std::min(ctx->rhs.size(), lp->rowSense.size())) - m;
  int P = 0;
  for (const ProbeEquation &q : S.eqs) {
    if (P >= room) break;
    if (ctx->colCount[q.a] <= 0 || ctx->colCount[q.b] <= 0) continue;
    const size_t r = static_cast<size_t>(m + P);
    if (lp->rowMatrix.size() <= r) lp->rowMatrix.resize(r + 1);
    lp->rowMatrix[r] = {{q.a, q.coefA}, {q.b, q.coefB}};
    lp->rowSense[r] = 0;
    ctx->rhs[r] = q.rhs;
    ++P;
  }
  const int res = P ? mprb_substitute_pairs(ctx, S.counts, P) : 0;
  for (int k = 0; k < P; ++k) {
    lp->rowMatrix[m + k].clear();
    lp->rowSense[m + k] = BB_SENSE_E;
    ctx->rhs[m + k] = 0.0;
  }
  if (lp->rowMatrix.size() > rows0) lp->rowMatrix.resize(std::max(rows0, static_cast<size_t>(m)));
  return res;
}

}  // namespace

int mprb_probe_binaries(MipPresolveCtx *ctx, MipOptions *, double *, int *, PresolveRecord *rec, int runIndex,
                        int *changedOut, int generalMode, int effort, int noLimits, int allowFill,
                        MipPresolveCounts *counts, int level, int preselect, int *statusOut, int) {
  *changedOut = 0;
  *statusOut = 0;
  if (!ctx->ip || !ctx->lp || ctx->lp->minCount.empty() || ctx->lp->nNonlinearRows > 0) return 0;
  // Edges of columns that are no longer live binaries go.
  if (ConflictGraph *g = ctx->conflicts)
    for (int j = 0; j < std::min(ctx->n, g->n); ++j)
      if (ctx->colCount[j] < 0 && (g->head[j] >= 0 || g->head[j + g->n] >= 0)) cgraph_delete_literal_edges(g, j, 1);
  mpre_refresh_activities(ctx);
  ProbeState S;
  mprb_state_init(S, ctx, counts, rec);
  S.runIndex = runIndex, S.effort = effort, S.noLimits = noLimits, S.level = level, S.allowFill = allowFill;
  S.strengthen = (level & 0x200) ? preselect : 0;
  // Candidates: binaries first (by chain label, then by row sizes), general integers
  // after them by density times range.
  std::vector<int> label;
  const int chains = mprb_chain_labels(ctx, label);
  std::vector<CandPair> pairs;
  long long liveSum = 0;
  bool general = false;
  for (int k = 0; k < ctx->ip->nIntCols; ++k) {
    const int j = ctx->ip->intCols[k];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] <= 0) continue;
    if (generalMode && ctx->isBinary[j]) continue;
    const double range = range_of(ctx, j);
    int score;
    if (range > 1) {
      score = static_cast<int>(std::min<double>(ctx->colCount[j] * std::min(range, 1000.0), 2147483647.0));
      score = std::max(score, 2);
      general = true;
    } else {
      score = chains ? -label[k] : 0;
    }
    pairs.push_back({k, score});
    liveSum += ctx->colCount[j];
  }
  if (general && pairs.size() > 1) qsort(pairs.data(), pairs.size(), sizeof(CandPair), cmp_candidates);
  size_t front = 0;
  std::vector<CandPair> rescored;
  for (; front < pairs.size(); ++front) {
    const int j = ctx->ip->intCols[pairs[front].key];
    if (range_of(ctx, j) > 1) break;
    if (pairs[front].score > 0) continue;
    int sc = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      if (mpre_row_removed(ctx, e.index)) continue;
      const int n = ctx->lp->termCount[e.index];
      sc += ctx->lp->rowSense[e.index] == BB_SENSE_E ? n / 2 : n - 1;
    }
    rescored.push_back({pairs[front].key, sc});
  }
  if (rescored.size() > 1) qsort(rescored.data(), rescored.size(), sizeof(CandPair), cmp_candidates);
  for (const CandPair &c : rescored) S.cand.push_back(c.key);
  for (size_t t = 0; t < front; ++t)
    if (pairs[t].score > 0) S.cand.push_back(pairs[t].key);
  for (size_t t = front; t < pairs.size(); ++t) S.cand.push_back(pairs[t].key);
  Pass P{S, ctx, generalMode, effort, noLimits, level, changedOut, statusOut};
  P.m = static_cast<int>(S.cand.size());
  P.average = static_cast<int>(liveSum / (P.m + 1));
  if (P.m == 0) return 0;
  mprb_row_margins(ctx, S.margin1, S.margin2);
  // Dense candidates are probed only when few.
  {
    int nDense = 0;
    long long denseSum = 0;
    for (const int k : S.cand) {
      const int j = ctx->ip->intCols[k];
      if (!P.eligible(j, 0)) continue;
      if (4 * ctx->colCount[j] >= std::max(counts->ncons, 400)) ++nDense, denseSum += ctx->colCount[j];
    }
    if (nDense < 500 && nDense * 100 < counts->nvars && nDense * 50 < counts->nint)
      S.denseAllowed = 10 * denseSum < counts->nnz;
  }
  const int r = P.run();
  if (r != 0) return r;
  if (!S.eqs.empty()) {
    const int s = substitute_equations(S);
    if (s == 2) return 3;
    if (s) S.changed = 1, *changedOut = 1;
  }
  if (*statusOut) *statusOut = *statusOut < 0 ? 4 : 5;
  return S.changed ? 1 : 0;
}
