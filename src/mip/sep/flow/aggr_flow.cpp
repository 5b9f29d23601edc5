// Flow cuts on aggregated rows: the separator of the cut rounds that visits the model
// rows in the round's order, brings each into less-or-equal form (both orientations for
// equalities), aggregates it along its continuous columns, substitutes bounds into the
// aggregated row in two modes and separates it; a cut becomes a pool row, or a bound
// change of an integer column at the root.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/sep/flow/aggregate.h"
#include "mip/sep/flow/aggr_flow.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/sep_pending.h"

using flowsep::View;

namespace {

// Rewrites cols, coefs, len and rhs in place, so a second mode needs the row restored first. The
// callee's result is dropped; the caller looks at len instead.
void substitute(BnbContext *ctx, CutWorkspace *work, const FlowAggrArgs &a, int mode, std::vector<int> &cols,
                std::vector<double> &coefs, int *len, double *rhs, const double *x) {
  if (a.variant)
    (void)flow_check_flow_row2(ctx, work, len, 1, -1, cols.data(), coefs.data(), rhs, x, nullptr, mode);
  else
    (void)flow_check_flow_row(ctx, work, len, 1, -1, cols.data(), coefs.data(), rhs, x, nullptr, mode, mode);
}

}  // namespace

// Returns 0 on every path, so the outcome is read from *cutsAdded, *status and the rowUsed marks.
// A row marked 1 is skipped for the rest of the call, whether it was visited itself or only
// aggregated into a cut.
int flow_aggr_flow_cuts(BnbContext *ctx, const FlowAggrArgs &a) {
  // 1.
  if (!(a.mask & (64u | 256u))) return 0;
  if (a.pass < 0 || a.start >= a.end || !ctx || !a.work || !a.cand || !a.cutsAdded || !a.x) return 0;
  CutWorkspace *work = a.work;
  if (!work->rowOrder || !work->rowUsed || !work->lb) return 0;
  View v(ctx, work);
  const int n = v.n, m = v.m;
  if (!v.lp.rowMatrixReady || static_cast<int>(v.lp.rowMatrix.size()) < m) return 0;
  // 2. Work limits.
  long long T = 0;
  for (int r = 0; r < m; ++r) T += static_cast<long long>(v.lp.rowMatrix[static_cast<size_t>(r)].size());
  // Caps on the nonzeros the aggregation evaluates: a model with 1000 nonzeros gets L1 = 1000 and
  // L2 = 2000, one with 100 gets 500 for both.
  const long long L1 = std::max<long long>(T, 500), L2 = std::max<long long>(2 * T, 500);
  long long workCount = 0;
  const double *x = a.x;
  CutCandidate *cand = a.cand;
  std::vector<int> cols(static_cast<size_t>(n) + 1), saveCols;
  std::vector<double> coefs(static_cast<size_t>(n) + 1), saveCoefs;
  std::vector<int> aggRows;
  int visited = 0;
  const int recorded = a.recorded ? *a.recorded : 0;
  for (int p = a.start; p < a.end && p < m; ++p) {
    const int r = work->rowOrder[p];
    // 3. The progress poll.
    ++visited;
    // visited also counts rows passed over, and both tests must hold, so the first poll comes at
    // position 200, then at 300 and so on.
    if (visited > 100 && visited % 100 == 0) {
      const int e = flowsep::poll(ctx);
      if (e) {
        if (a.status) *a.status = e;
        return 0;
      }
    }
    if (r < 0 || r >= m) continue;
    // 4. Rows passed over.
    const int cls = v.lp.rowClass[static_cast<size_t>(r)];
    const int sense = v.lp.rowSense[static_cast<size_t>(r)];
    if (work->rowUsed[r] != 0 || cls == 7 || cls == 12 || cls == 19 || sense == BB_SENSE_N) continue;
    if (cls == 17 && (work->rowMark[r] & 64)) continue;
    // 5. Orientations.
    const bool twoSided = sense == BB_SENSE_E ||
                          (static_cast<size_t>(r) < v.lp.rowFlags.size() && (v.lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT));
    const double dual = ctx->node_lp.duals ? ctx->node_lp.duals[r] : 0.0;
    // For a two-sided row the sign of the dual picks the form tried first, and the second pass
    // negates it. A greater-or-equal row starts negated: 3x >= 6 becomes -3x <= -6.
    const double m1 = (sense == BB_SENSE_G || (twoSided && dual < -1e-5)) ? -1.0 : 1.0;
    const int passes = twoSided ? 2 : 1;
    for (int q = 0; q < passes; ++q) {
      if (work->rowUsed[r] != 0) break;
      const double mult = q == 0 ? m1 : -m1;
      // 6. The row.
      if (q == 0 && !v.row_in_tree(r)) break;
      // The row is rebuilt from the model in each pass, because the aggregation and the
      // substitution overwrite the arrays.
      double rhs = mult * v.row_rhs(r);
      int len = 0, ncont = 0;
      for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)]) {
        const int j = e.index;
        if (j < 0 || j >= n || e.value == 0.0 || v.fixed(j)) continue;
        cols[static_cast<size_t>(len)] = j;
        coefs[static_cast<size_t>(len)] = mult * e.value;
        ++len;
        if (!v.treated_integer(j)) ++ncont;
      }
      // 7. Limits.
      const bool workOver = ctx->is_submip ? workCount > L1 : (ctx->cut_node_depth != 0 || workCount > L2);
      if (a.cutLimit - recorded - *a.cutsAdded < 1 || ncont >= a.contLimit ||
          (a.rowLenLimit != -1 && len > a.rowLenLimit) || workOver || 20LL * ncont >= n || len == 0)
        break;
      // 8.
      if (a.firstUse && *a.firstUse == 0) *a.firstUse = -1;
      // 9. The aggregation.
      FlowAggregateArgs g;
      g.startRow = r;
      g.orientation = 1;
      g.tau = a.tau;
      g.pass = a.pass;
      g.alternating = a.alternating;
      int passed = 0;
      g.rowsPassed = &passed;
      g.cutLimit = a.cutLimit;
      g.cutsAdded = a.cutsAdded;
      g.stats = a.stats;
      g.mask = a.mask;
      g.aggLimit = a.aggLimit;
      g.cand = cand;
      g.work = &workCount;
      g.contLimit = a.contLimit;
      g.repeat = a.repeat;
      const int res = flow_aggregate_row(ctx, work, &len, cols.data(), coefs.data(), &rhs, x, g, aggRows);
      if (passed && a.rowsPassed) *a.rowsPassed = 1;
      if (res == 2) {
        // The row and the rows aggregated into the cut are done for the round.
        for (int rr : aggRows)
          if (rr >= 0 && rr < m) work->rowUsed[rr] = 1;
        break;
      }
      // A negative result gives up the row in both orientations, while 0 lets the loop try the
      // opposite one.
      if (res < 0) break;
      if (res == 0) continue;
      // 10. A copy of the aggregated row.
      saveCols.assign(cols.begin(), cols.begin() + len);
      saveCoefs.assign(coefs.begin(), coefs.begin() + len);
      const double saveRhs = rhs;
      const int saveLen = len;
      bool found = false;
      for (int mode = 0; mode < 2 && !found; ++mode) {
        if (mode == 1) {
          std::copy(saveCols.begin(), saveCols.end(), cols.begin());
          std::copy(saveCoefs.begin(), saveCoefs.end(), coefs.begin());
          len = saveLen;
          rhs = saveRhs;
        }
        // 11. / 13. Bound substitution.
        substitute(ctx, work, a, mode, cols, coefs, &len, &rhs, x);
        // 12. The per-row separator.
        if (len <= 0) continue;
        // cand is reused from row to row; without this reset a cut left by an earlier attempt
        // could pass the test for found. With repeat set the separator is not called, so found
        // stays false and only the aggregation can add cuts.
        cand->sense = 0;
        cand->violation = 0.0;
        if (!a.repeat)
          (void)flowsep::separate_base_row(ctx, work, cand, 1, len, cols.data(), coefs.data(), rhs, x, a.mask, a.tau,
                                           0, r, 12);
        found = cand->sense != 0 && cand->violation > a.tau && cand->nnz > 0;
      }
      if (!found) continue;
      // 14.-19. The cut.
      pool_reserve_nnz(ctx->work_model, cand->nnz);
      if (a.cutLimit <= *a.cutsAdded) {
        work->rowUsed[r] = 1;
        return 0;
      }
      const int before = *a.cutsAdded;
      const int got = cut_add_cut(ctx, a.cutLimit, cand->sense, v.zeroTol, cand->rhs, cand->nnz, cand->indices,
                                  cand->values, a.cutsAdded, 0, work->rhs, 0, cand->tag);
      // The row is done whatever the pool answered. The rows aggregated with it are marked only if
      // the cut was added, and a refusal ends the whole call.
      work->rowUsed[r] = 1;
      if (got == CUT_ADD_REFUSED) return 0;
      if (got == CUT_ADD_ADDED) {
        const int idx = flowsep::stat_index(cand->tag);
        if (a.stats && idx >= 0) a.stats->count[idx] += static_cast<unsigned>(*a.cutsAdded - before);
        for (size_t k = 1; k < aggRows.size(); ++k)
          if (aggRows[k] >= 0 && aggRows[k] < m) work->rowUsed[aggRows[k]] = 1;
      }
      break;
    }
  }
  return 0;
}

int flow_aggregated_flow_cuts(BnbContext *ctx, SepCall *call, FlowAggRound *round) {
  if (round) round->found = 0, round->trend = 0;
  if (!ctx || !call || !call->work) return 0;
  CutWorkspace *work = call->work;
  const int m = ctx->lpdata.nRows;
  FlowAggrArgs a;
  a.start = 0;
  a.end = std::min(m, work->nOtherRows + work->nFlowRows + work->nBoundRows);
  a.cutsAdded = call->count;
  a.cutLimit = call->limit;
  a.mask = static_cast<unsigned>(call->mask);
  a.aggLimit = round ? round->passFlag : -1;
  a.tau = call->tol;
  a.stats = call->stats;
  a.x = call->x;
  a.work = work;
  a.pass = round ? round->level : 0;
  int passed = 0;
  a.rowsPassed = &passed;
  a.alternating = round ? round->toggle : 0;
  a.cand = call->cand;
  a.status = call->error;
  a.rowLenLimit = round ? round->hint : -1;
  a.contLimit = ctx->flow_cont_limit;
  int firstUse = 0;
  a.firstUse = &firstUse;
  a.repeat = round && round->iteration > 0 ? 1 : 0;
  // The separator's return value says nothing about success, so the count is compared instead.
  // Cuts added before a failed allocation are still reported this way.
  const int before = call->count ? *call->count : 0;
  try {
    (void)flow_aggr_flow_cuts(ctx, a);
  } catch (const std::bad_alloc &) {
    // A failed allocation stops here and does not reach the caller. Marks of 2 go back to 0, since
    // any nonzero mark makes a row skipped; marks of 1 stay.
    flowsep::scratch_reset(ctx);
    for (int r = 0; r < m; ++r)
      if (work->rowUsed[r] == 2) work->rowUsed[r] = 0;
  }
  if (round) round->found = passed;
  return call->count && *call->count > before ? 1 : 0;
}
