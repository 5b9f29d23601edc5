// The path-flow driver of the tableau cut pass: over a slice of the round's row order
// it builds start rows (a two-link row from a variable-bound row and its partners, at
// the root; otherwise the row itself in its "<=" and ">=" forms) and runs a path from
// each.  Rows of a path that added a cut are not used again in the round.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"
#include "mip/sep/sep_pending.h"

using flowsep::View;

namespace {

constexpr unsigned kImpliedCutDone = 0x1000u;

int row_length(const BbLpData &lp, int r) {
  int k = 0;
  for (const BbEntry &e : lp.rowMatrix[r]) k += e.value != 0.0;
  return k;
}

// Falls back on the nonzeros, plus one for the slack of a row that is not an equality: three
// nonzeros give 4 for an inequality and 3 for an equality.
int term_count(const BbLpData &lp, int r) {
  if (r < static_cast<int>(lp.termCount.size()) && lp.termCount[r] > 0) return lp.termCount[r];
  return row_length(lp, r) + (lp.rowSense[r] == BB_SENSE_E ? 0 : 1);
}

}  // namespace

// Each row takes one of two routes, a combined start row or the row itself, and both hand a
// PathRow to flow_path_aggregate. Only a result of 2 counts as success; it marks rows in rowUsed
// so that later positions skip them. Running out of room ends the loop but keeps the result so
// far.
int sep_path_flow_cuts(BnbContext *ctx, int first, int end, int cutLimit, int *cutCount, int baseCount, int mask,
                       int aggLimit, double minEff, double effTol, CutStats *stats, CutWorkspace *work,
                       const double *x, CutCandidate *cand, int *status) {
  if (status) *status = 0;
  if (!ctx || !work || !x || !cand || !cutCount || !work->rowOrder || !work->rowUsed || !work->vubLiteral ||
      !work->vlbLiteral)
    return 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  View v(ctx, work);
  int slackCount = 0;
  const double *slack = flowsep::lp_slacks(ctx, &slackCount);
  // An array that does not cover all rows is dropped, and slacks are then computed from x row by
  // row.
  if (slackCount < m) slack = nullptr;
  auto slack_of = [&](int r) { return slack ? slack[r] : v.slack_value(r, x); };
  const bool root = ctx->cut_node_depth == 0;
  const double feas = ctx->feas_tol;
  // baseCount is added to the cuts already counted: with a limit of 50, a base of 10 and a count
  // of 39, one more cut fits. The aggregation gets cutLimit - baseCount to match.
  auto room = [&]() { return cutLimit - *cutCount - baseCount; };
  int *rowDone = work->rowUsed;
  int result = 0, counted = 0;
  std::vector<int> path;
  for (int pos = first; pos < end && pos < m; ++pos) {
    const int r = work->rowOrder[pos];
    if (r < 0 || r >= m || lp.rowSense[r] < -1) continue;
    ++counted;
    // The first poll comes at the 200th row counted, then at every further 100. A stop returns 0
    // even if earlier rows gave cuts; those remain in *cutCount.
    if (counted > 100 && counted % 100 == 0) {
      const int st = flowsep::poll(ctx);
      if (st != 0) {
        if (status) *status = st;
        return 0;
      }
    }
    const int cls = lp.rowClass[r];
    if (cls == 7 || cls == 10 || cls == 11 || cls == 18 || cls == 19) continue;
    const int sense = lp.rowSense[r];
    if (cls == 12) {
      // Two-link start row: y and c tied by r, each eliminated with a partner row.
      if (!root || sense == BB_SENSE_E || rowDone[r] != 0) continue;
      // Brings the row into "<=" form, so the sign tests below need no case for its sense.
      const double s = sense == BB_SENSE_G ? -1.0 : 1.0;
      if (!(std::fabs(slack_of(r)) < 10.0 * feas) || !v.row_in_tree(r)) continue;
      std::vector<std::pair<int, double>> un;
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.value != 0.0 && !v.fixed(e.index)) un.emplace_back(e.index, e.value);
      if (un.size() != 2) continue;
      // If both columns are binary, the first is taken as y and the other has to pass as c.
      int yi = v.binary(un[0].first) ? 0 : v.binary(un[1].first) ? 1 : -1;
      if (yi < 0) continue;
      const int y = un[yi].first, c = un[1 - yi].first;
      const double ay = s * un[yi].second, ac = s * un[1 - yi].second;
      const double act = s * (un[0].second * x[un[0].first] + un[1].second * x[un[1].first]);
      if (!(s * work->rhs[r] - act < feas)) continue;
      // A column resting at a bound is left alone; the combination is tried only when c lies
      // strictly between its bounds.
      if (!(v.lb[c] + 1e-4 < x[c] && x[c] < v.ub[c] - 1e-4)) continue;
      // Finds the shortest tight row that can cancel col. Its multiplier will be -a / a2, which
      // for an inequality must agree with the row's sense: with a = 2 and a2 = -1 it is 2, valid
      // for a "<=" row. Passing the first partner as other keeps one row from serving twice.
      auto partner = [&](int col, double a, int other) {
        int best = -1, bestLen = 0;
        double val = 0.0;
        v.for_column(col, [&](int r2, double a2) {
          if (r2 == r || r2 == other || rowDone[r2] != 0 || lp.rowClass[r2] == 12 || lp.rowSense[r2] == BB_SENSE_N)
            return;
          const int s2 = lp.rowSense[r2];
          if (s2 != BB_SENSE_E && !(s2 * a * a2 < 0.0)) return;
          if (!(std::fabs(slack_of(r2)) < 10.0 * feas)) return;
          const int len = term_count(lp, r2);
          // The first row accepted must have fewer than 50 terms; after that only a strictly
          // shorter one replaces it.
          if ((best < 0 && len < 50) || (best >= 0 && len < bestLen)) best = r2, bestLen = len, val = a2;
        });
        return std::make_pair(best, val);
      };
      const auto p2 = partner(y, ay, -1);
      if (p2.first < 0) continue;
      const auto p3 = partner(c, ac, p2.first);
      if (p3.first < 0) continue;
      // Chosen so that both terms of r cancel: with ay = -10 and a partner coefficient of 2, l2 is
      // 5 and -10 + 5 * 2 = 0.
      const double l2 = -ay / p2.second, l3 = -ac / p3.second;
      // Collects the partners' entries without the cancelled ones. Row r adds no term of its own,
      // only its right-hand side.
      std::map<int, double> comb;
      for (const BbEntry &e : lp.rowMatrix[p2.first])
        if (e.index != y && e.value != 0.0 && !v.fixed(e.index)) comb[e.index] += l2 * e.value;
      for (const BbEntry &e : lp.rowMatrix[p3.first])
        if (e.index != c && e.value != 0.0 && !v.fixed(e.index)) comb[e.index] += l3 * e.value;
      if (room() < 1) break;
      PathRow start;
      start.sense = 1;
      start.rhs = s * work->rhs[r] + l2 * work->rhs[p2.first] + l3 * work->rhs[p3.first];
      bool ok = true;
      for (const auto &e : comb) {
        if (!(std::fabs(e.second) > ctx->zero_tol)) continue;
        // One coefficient outside 1e-5 to 1e8 discards the whole combination, since dropping that
        // term alone would change the row.
        if (std::fabs(e.second) < 1e-5 || std::fabs(e.second) > 1e8) ok = false;
        start.idx.push_back(e.first);
        start.coef.push_back(e.second);
      }
      if (!ok || start.idx.empty()) continue;
      // Marked before the run so that they count as used while the path is built from them, and
      // released again if no cut comes out.
      rowDone[p2.first] = rowDone[p3.first] = 1;
      const int got = flow_path_aggregate(ctx, work, start, -1, x, slack, minEff, path, cutLimit - baseCount, cutCount,
                                          stats, static_cast<unsigned>(mask), aggLimit, cand, 1, 0, 0);
      if (got != 2) {
        rowDone[p2.first] = rowDone[p3.first] = 0;
      } else {
        result = 1;
        for (size_t q = 1; q < path.size(); ++q) rowDone[path[q]] = 1;
      }
      continue;
    }
    // Base-row start rows.
    if (rowDone[r] != 0 || 20 * row_length(lp, r) >= n) continue;
    // At n + r these arrays are read as per-row counts, not as literals; they are set against the
    // number of continuous columns below.
    const int le = work->vubLiteral[n + r], ge = work->vlbLiteral[n + r];
    if ((le == 0 && ge == 0) || !v.row_in_tree(r)) continue;
    const double s = sense == BB_SENSE_G ? -1.0 : 1.0;
    const bool noslack = sense == BB_SENSE_E || (lp.rowFlags[r] & BB_ROW_TIGHT);
    PathRow base;
    bool abandon = false;
    int conts = 0;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      if (e.value == 0.0 || v.fixed(j)) continue;
      const double a = s * e.value;
      if (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & kImpliedCutDone) && work->vubLiteral[j] > 0 &&
          !(work->colMark[j] & 2)) {
        const double u = v.ub[j];
        // Gives the row up when a flagged column exceeds its variable bound. With u = 10 and a
        // literal at 0.3 that means x above 3 + 11 cut_tol. Where the row has slack, this applies
        // only to negative coefficients.
        if (x[j] > u * v.literal_value(work->vubLiteral[j], x) + (u + 1.0) * ctx->cut_tol && (noslack || a < 0.0))
          abandon = true;
      }
      if (!v.treated_integer(j)) ++conts;
      base.idx.push_back(j);
      base.coef.push_back(a);
    }
    if (abandon || base.idx.empty()) continue;
    if (room() < 1) break;
    // The number of continuous columns beyond the larger of the two counts. Ten or more are
    // accepted only with a nonzero dual, and missing duals are read as zero.
    const int k = conts - std::max(le, ge);
    const double dual = ctx->node_lp.duals ? ctx->node_lp.duals[r] : 0.0;
    if (k >= 1000 || (std::fabs(dual) <= 1e-5 && k >= 10)) continue;
    base.rhs = s * work->rhs[r];
    base.sense = 1;
    const bool curG = sense == BB_SENSE_G, curL = sense == BB_SENSE_L;
    const int vubMode = (le > 0 && curG) || (ge > 0 && curL) ? 1 : 0;
    const bool second = static_cast<int>(base.idx.size()) >= 3 && root && ((le > 1 && !curG) || (ge >= 2 && curG));
    int got = 0;
    // An equality row without a "<=" count skips this form and is left to the ">=" form below.
    if (!(le == 0 && (ge == 0 || sense == BB_SENSE_E)))
      got = flow_path_aggregate(ctx, work, base, r, x, slack, minEff, path, cutLimit - baseCount, cutCount, stats,
                                static_cast<unsigned>(mask), aggLimit, cand, 1, cls == 27 ? 1 : 0, vubMode);
    // A second try without the flow-cover substitution, made at the root for rows of three or more
    // columns.
    if (got != 2 && second)
      got = flow_path_aggregate(ctx, work, base, r, x, slack, minEff, path, cutLimit - baseCount, cutCount, stats,
                                static_cast<unsigned>(mask), aggLimit, cand, 0, 0, 0);
    const bool geForm = (noslack || 10.0 * effTol >= minEff) && (ge > 0 || (le > 0 && sense != BB_SENSE_E));
    if (got != 2 && geForm) {
      PathRow other = base;
      // Reading the same terms as ">=" is justified only if the row holds with equality, so a row
      // with slack first gets its slack as an extra term.
      other.sense = -1;
      if (!noslack) {
        // With its slack the row holds with equality.
        other.idx.push_back(n + r);
        // The slack is b - a x, so the sign follows the scaling: a x + slack = b for "<=", and -a
        // x - slack = -b for a negated ">=" row.
        other.coef.push_back(sense == BB_SENSE_L ? 1.0 : -1.0);
      }
      got = flow_path_aggregate(ctx, work, other, r, x, slack, minEff, path, cutLimit - baseCount, cutCount, stats,
                                static_cast<unsigned>(mask), aggLimit, cand, 1, 0, vubMode);
      if (got != 2 && noslack && second)
        got = flow_path_aggregate(ctx, work, other, r, x, slack, minEff, path, cutLimit - baseCount, cutCount,
                                  stats, static_cast<unsigned>(mask), aggLimit, cand, 0, 0, 0);
    }
    if (got == 2) {
      result = 1;
      // The start row is marked by itself, which is why the loop over the path begins at index 1.
      rowDone[r] = 1;
      for (size_t q = 1; q < path.size(); ++q) rowDone[path[q]] = 1;
    }
  }
  return result;
}

// Runs the driver on a slice with the aggregation limit of the root or of the tree. A stop request
// is passed on through call->error and the return value -1, which keeps it apart from finding no
// cut.
int flow_path_flow_cuts(BnbContext *ctx, SepCall *call, int start, int end) {
  if (!ctx || !call || !call->count || !call->work) return 0;
  const int aggLimit = ctx->cut_node_depth == 0 ? ctx->agg_cut_lim_top : ctx->agg_cut_lim_tree;
  int status = 0;
  // The same tolerance serves as minEff and effTol, so for any tolerance that is not negative the
  // driver's test 10 effTol >= minEff holds and the ">=" form is open to rows with slack too.
  const int got = sep_path_flow_cuts(ctx, start, end, call->limit, call->count, 0, call->mask, aggLimit, call->tol,
                                     call->tol, call->stats, call->work, call->x, call->cand, &status);
  if (status != 0) {
    if (call->error) *call->error = status;
    return -1;
  }
  return got;
}
