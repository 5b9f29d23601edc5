// The main loop of the row aggregation: entry checks, the candidate list, the choice of
// the column to eliminate and of the row that eliminates it (first scan, second scan,
// pool cut), the aggregation step, the separation attempts with their acceptance and the
// growth control, and the emission at the end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/flow/aggregate_internal.h"
#include "mip/sep/flow/flow.h"

using flowagg::Agg;
using flowagg::Eval;

namespace flowagg {

// Replaces continuous columns of the derived row by their variable bounds: the lower one where s *
// aj > 0, the upper one otherwise, so that the row stays valid in its sense. Works on cols, coef,
// pos and rhs in place and returns the number of columns replaced. The length is read once, so
// entries appended by add_entry during the loop are not visited in the same call.
int Agg::subst_tight_bounds(bool integrality) {
  const CutWorkspace *w = v.w;
  int count = 0;
  const size_t len = cols.size();
  for (size_t p = 0; p < len; ++p) {
    const int j = cols[p];
    const double aj = coef[p];
    // In pos, -1 is a column not in the row, a value from 0 up is its index in cols and coef, and
    // -2 - p is a column eliminated from index p.
    if (!continuous(j) || v.fixed(j) || !(std::fabs(aj) > v.zeroTol) || pos[static_cast<size_t>(j)] < 0) continue;
    const bool lower = s * aj > 0.0;
    const int lit = lower ? w->vlbLiteral[j] : w->vubLiteral[j];
    // A literal of 0 means no bound is known, a negative one names row -lit - 1, and a positive
    // one a binary; a value above n stands for the complement 1 - y.
    if (lit == 0) continue;
    if (lit < 0) {
      // A two-column row: x_j through the row's other column.
      const int r = -lit - 1;
      if (r < 0 || r >= v.m) continue;
      int freeCount = 0, k = -1;
      double arj = 0.0, ark = 0.0;
      for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)]) {
        if (e.index < 0 || e.index >= v.n || e.value == 0.0 || v.fixed(e.index)) continue;
        ++freeCount;
        if (e.index == j) arj = e.value;
        else k = e.index, ark = e.value;
      }
      // The row defines x_j through x_k when exactly two unfixed columns remain. A partner that
      // was already eliminated is refused, because the substitution would bring it back.
      if (freeCount != 2 || arj == 0.0 || k < 0 || pos[static_cast<size_t>(k)] <= -2) continue;
      const int sigma = v.row_sense(r);
      // An inequality bounds x_j from one side only. With sigma = 1 and arj > 0 it is an upper
      // bound, which is of no use when a lower one is needed.
      if (sigma != 0 && ((sigma * arj > 0.0) == lower)) continue;
      if (sigma == 0 && !v.row_is_equality(r)) continue;
      // From arj * x_j + ark * x_k = b follows x_j = (b - ark * x_k) / arj. With aj = 3 and the
      // row 2 x_j - 4 x_k = 6, rhs drops by 9 and x_k gains 6.
      rhs -= aj * v.row_rhs(r) / arj;
      const double add = -aj * ark / arj;
      if (pos[static_cast<size_t>(k)] >= 0) coef[static_cast<size_t>(pos[static_cast<size_t>(k)])] += add;
      else add_entry(k, add);
    } else {
      const int k = v.literal_column(lit);
      if (k < 0 || v.fixed(k) || v.lb[k] != 0.0 || pos[static_cast<size_t>(k)] <= -2) continue;
      const double val = v.literal_value(lit, x);
      double c;
      if (lower) {
        c = w->vlbCoef ? w->vlbCoef[j] : 0.0;
        if (!(x[j] >= c * val - v.feasTol)) continue;
      } else {
        const bool own = (w->colMark[j] & CUT_VB_COEF_UPPER) && w->vubCoef && w->vubCoef[j] != 0.0;
        c = own ? w->vubCoef[j] : v.ub[j];
        if (!(x[j] <= c * val + v.feasTol) || !(val >= v.feasTol)) continue;
        // Without a coefficient of its own the bound is ub_j * y, which is used just for a column
        // k whose upper bound is at most 1.
        if (!own && v.ub[k] > 1.0) continue;
      }
      if (c == 0.0 || !(std::fabs(c) < 1e28)) continue;
      if (integrality && !(std::fabs(val - std::round(val)) <= v.cutTol)) continue;
      double add = aj * c;
      // For a complemented literal, aj * c * (1 - y) splits into a constant and a term in y: with
      // aj = 2 and c = 5, rhs drops by 10 and y gets -10.
      if (lit > v.n) {
        rhs -= aj * c;
        add = -add;
      }
      if (pos[static_cast<size_t>(k)] >= 0) coef[static_cast<size_t>(pos[static_cast<size_t>(k)])] += add;
      else add_entry(k, add);
    }
    coef[p] = 0.0;
    // The old index stays readable in the mark: p = 3 gives -5.
    pos[static_cast<size_t>(j)] = -2 - static_cast<int>(p);
    ++count;
  }
  return count;
}

}  // namespace flowagg

namespace {

// The row chosen to eliminate a column: row is -1 while none is found, a model row below m, or m +
// k for pool cut k. lambda is the multiple of that row to subtract.
struct Best {
  int row = -1;
  int len = 0;
  double lambda = 0.0;
  Eval e;
};

// The replacement rule of the first scan.
bool first_scan_better(const Eval &e, const Eval &b) {
  // Counts are compared in detail when both lie on the same side of 10. The last clause accepts up
  // to three more in nc if S falls to less than a quarter: nc 5 and S 1.0 beat nc 3 and S 5.0 at
  // equal nb.
  if ((e.nc < 10 && b.nc < 10) || (e.nc > 10 && b.nc > 10))
    return (e.nc < b.nc && e.S < b.S) || (e.nc <= b.nc && e.nb < b.nb && e.S <= b.S) ||
           (e.nb <= b.nb && e.nc < b.nc + 4 && 4.0 * e.S < b.S);
  // Across the limit of 10 the smaller count wins whatever S says.
  return e.nc < 10 && b.nc > 10;
}

// Looser than the first rule: at no larger nb and up to three more in nc, S may even grow to just
// under twice the old value. Two rows can each beat the other, so the scan order matters.
bool second_scan_better(const Eval &e, const Eval &b) {
  return (e.nc < b.nc && e.S < b.S) || (e.nc <= b.nc && e.nb < b.nb && e.S <= b.S) ||
         (e.nb <= b.nb && e.nc < b.nc + 4 && e.S < 2.0 * b.S);
}

}  // namespace

// Returns 0 with the caller's row unchanged, 1 with the aggregated row written back to colsIO,
// coefsIO and rhsIO, or the result of the emission. The exits before R0 is marked need no cleanup;
// later ones must clear the column marks and release the rows marked 2 in rowUsed. aggRows stays
// filled for the caller.
int flow_aggregate_row(BnbContext *ctx, CutWorkspace *work, int *lenIO, int *colsIO, double *coefsIO, double *rhsIO,
                       const double *x, const FlowAggregateArgs &a, std::vector<int> &aggRows) {
  aggRows.clear();
  if (!ctx || !work || !lenIO || !colsIO || !coefsIO || !rhsIO || !x || !a.cand || !work->rowUsed) return 0;
  Agg g(ctx, work, x, a, aggRows);
  const flowsep::View &v = g.v;
  const int n = v.n, m = v.m, R0 = a.startRow;
  // Without a start row (R0 = -1) the row is an equation of its own, such as a tableau
  // row: nothing of a model row is read, and every row of the model may join it.
  if (R0 >= m || (R0 < 0 && R0 != -1)) return 0;
  const bool hasStart = R0 >= 0;
  std::uint8_t *rowFlags = work->rowMark;
  // 1. Entry.
  if (hasStart && (rowFlags[R0] & 2) && a.repeat > 0) return 0;
  if (std::fabs(*rhsIO) >= 1e8) return 0;
  if (hasStart && flow_row_violation(ctx, work, R0, x) > v.feasTol && !g.hasCones) return 0;
  // 2.
  CutCandidate *cand = a.cand;
  // With keepCandidate a non-empty candidate from earlier calls stays; otherwise the candidate
  // starts empty, so that a stale sense is not taken for a cut.
  if (!a.keepCandidate || cand->nnz <= 0) {
    cand->violation = 0.0;
    cand->nnz = 0;
    cand->sense = 0;
  }
  if (a.aggLimit == 0) return 0;
  if (hasStart) {
    aggRows.push_back(R0);
    // The value 2 marks the rows of the current aggregation. release_rows resets only entries that
    // still hold 2, so other marks survive.
    work->rowUsed[R0] = 2;
  }
  auto release_rows = [&]() {
    for (int r : aggRows)
      if (r >= 0 && r < m && work->rowUsed[r] == 2) work->rowUsed[r] = 0;
  };
  // 3. Slack mode.
  const bool r0Tight = hasStart && (static_cast<size_t>(R0) < v.lp.rowFlags.size()) &&
                       (v.lp.rowFlags[static_cast<size_t>(R0)] & BB_ROW_TIGHT);
  const bool r0Equality = !hasStart || v.lp.rowSense[static_cast<size_t>(R0)] == BB_SENSE_E || r0Tight;
  g.slackMode = a.alternating != 0;
  if (g.slackMode) {
    g.mult.assign(static_cast<size_t>(m), 0.0);
    if (!r0Equality) {
      const int f = flowsep::row_orientation(ctx, R0, *lenIO, colsIO, coefsIO);
      // A start inequality enters slack mode with its orientation as multiplier, provided its
      // slack is zero at the point. If not, the whole run goes on without slack mode.
      if (std::fabs(v.slack_value(R0, x)) < v.feasTol && f != 0) g.mult[static_cast<size_t>(R0)] = f;
      else g.slackMode = false;
    }
  }
  // The row's own slack terms.  In slack mode those of model inequality rows become the
  // rows' starting multipliers (an aggregation of such a row adds to it); the others stay
  // as fixed terms of every derived row.
  std::vector<double> own;
  std::vector<int> ownRows;
  std::vector<std::pair<int, double>> fixedTerms;
  // True for a model inequality that is not flagged tight. Equalities and flagged rows get no
  // slack multiplier.
  const auto carried = [&](int r) {
    return r >= 0 && r < m && v.row_sense(r) != 0 &&
           !(static_cast<size_t>(r) < v.lp.rowFlags.size() && (v.lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT));
  };
  if (a.ownSlacks) {
    if (g.slackMode) own.assign(static_cast<size_t>(m), 0.0);
    // Slack terms are indexed n + r. Terms on the same row are summed in both own and mult; own
    // keeps the starting value, which the aggregation step needs when it sets the multiplier anew.
    for (const auto &t : *a.ownSlacks) {
      const int r = t.first - n;
      if (t.first < n || t.second == 0.0) continue;
      if (g.slackMode && carried(r)) {
        if (own[static_cast<size_t>(r)] == 0.0) ownRows.push_back(r);
        own[static_cast<size_t>(r)] += t.second;
        g.mult[static_cast<size_t>(r)] += t.second;
      } else {
        fixedTerms.push_back(t);
      }
    }
  }
  const auto own_of = [&](int r) { return own.empty() ? 0.0 : own[static_cast<size_t>(r)]; };
  // The rows whose slacks the derived row carries: the aggregated rows, then the rows of
  // the row's own slack terms not aggregated.
  std::vector<int> slackRows;
  const auto slack_rows = [&]() -> std::vector<int> & {
    slackRows.assign(aggRows.begin(), aggRows.end());
    // A row with an own slack term that has since been aggregated is already in aggRows; the test
    // keeps it from being listed twice.
    for (int r : ownRows)
      if (work->rowUsed[r] != 2) slackRows.push_back(r);
    return slackRows;
  };
  // 4. The aggregated row and its candidates.
  g.rhs = *rhsIO;
  for (int i = 0; i < *lenIO; ++i) {
    const int k = colsIO[i];
    // A column already placed is skipped, so of a repeated column the first coefficient counts.
    if (k < 0 || k >= n || g.pos[static_cast<size_t>(k)] != -1) continue;
    g.add_entry(k, coefsIO[i]);
    const int kind = g.classify(k, coefsIO[i]);
    if (kind) g.list(k, kind);
  }
  auto finish = [&](int result) {
    g.clear_marks();
    release_rows();
    if (a.work) *a.work += g.evalWork;
    return result;
  };
  if (g.end == 0) return finish(0);
  // 5. Limits.
  int stepLimit = a.aggLimit < 0 ? 6 : a.aggLimit;
  if (a.pass > 1) stepLimit *= 2;
  const int c0 = *lenIO;
  int steps = 0, twoSteps = 0, aggCount = 0, secondAggs = 0, growth = 0, tries = 0;
  bool cutFound = false;
  // Copies out the live part of the row: eliminated columns and coefficients within zeroTol are
  // left out, then the fixed slack terms are appended with indices of n and above.
  auto derived = [&](std::vector<int> &c, std::vector<double> &q) {
    c.clear();
    q.clear();
    for (size_t p = 0; p < g.cols.size(); ++p)
      if (g.pos[static_cast<size_t>(g.cols[p])] >= 0 && std::fabs(g.coef[p]) > v.zeroTol) {
        c.push_back(g.cols[p]);
        q.push_back(g.coef[p]);
      }
    for (const auto &t : fixedTerms) {
      c.push_back(t.first);
      q.push_back(t.second);
    }
  };
  std::vector<int> dc;
  std::vector<double> dq;
  while (steps < stepLimit) {
    // 6.
    if (hasStart && (rowFlags[R0] & 2) && tries > 0) break;
    bool separate = false, aggregated = false;
    int nc = 0;
    if (tries == 0) {
      separate = true;  // 7. the first try separates the start row itself
    } else {
      // 8. The column.
      if (!g.secondChance && g.failed >= g.end - g.front) {
        g.secondChance = true;
        g.failed = 0;
      }
      int colLen = 0;
      const int p = g.pick(g.front, g.secondChance ? g.end : g.end - g.failed, &colLen);
      if (p < 0) break;
      // Long columns are costly to scan, so below the root or in a repeated run they end the loop.
      if (colLen >= 100 && (ctx->cut_node_depth || a.repeat)) break;
      std::swap(g.clist[static_cast<size_t>(p)], g.clist[static_cast<size_t>(g.front)]);
      const int entry = g.clist[static_cast<size_t>(g.front)];
      const bool bad = entry < 0;
      // The list stores a bad column j as -1 - j, which keeps column 0 distinct: -8 decodes to 7.
      const int j = bad ? -1 - entry : entry;
      const double c = g.coef_of(j);
      // 9. First scan over the rows of j.
      Best best;
      bool passedOver = false, eqPref = false;
      int evals = 0;
      // Tells whether row r may eliminate j. It refuses the start row, rows in use, free rows,
      // rows that are too long, badly scaled pivots, huge right-hand sides and, without cones,
      // rows violated at the point.
      auto row_ok = [&](int r, double arj) {
        if (r == R0 || work->rowUsed[r] != 0 || v.lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_N) return false;
        const int rowLen = static_cast<int>(v.lp.rowMatrix[static_cast<size_t>(r)].size());
        if (rowLen > a.contLimit) return false;
        if (std::fabs(arj) > 1e8 || !(std::fabs(arj) > g.tF)) return false;
        if (!(std::fabs(v.row_rhs(r)) < 1e8)) return false;
        if (!g.hasCones && flow_row_violation(ctx, work, r, x) >= 1e-6) return false;
        const bool tight32 = static_cast<size_t>(r) < v.lp.rowFlags.size() && (v.lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT);
        const int sigma = v.lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_L ? 1 : v.lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_G ? -1 : 0;
        if (g.slackMode && aggRows.size() >= 1000) return false;
        if (sigma != 0 && !tight32) {
          const double slackBound = ctx->row_slack_mark ? ctx->row_slack_mark[r] : 1e30;
          // The multiplier with which the row joins the derived row in the sense s. An inequality
          // keeps its direction only if mu agrees with sigma: s = 1, c = 2 and arj = -1 give mu =
          // 2, which suits a row with sigma = 1.
          const double mu = -g.s * c / arj;
          const bool own = sigma * mu > 0.0 && !(mu > 0.0 && (rowFlags[r] & 4)) && !(mu < 0.0 && (rowFlags[r] & 8));
          const bool tight = std::fabs(v.slack_value(r, x)) < v.feasTol;
          if (own && (tight || (a.pass >= 2 && !g.slackMode))) return true;
          // In slack mode the slack stays as an explicit term, so the wrong sign is allowed for a
          // tight row with a finite mark. Without row_slack_mark the bound is 1e30 and the row is
          // refused.
          return g.slackMode && tight && slackBound < 1e28 && aggRows.size() < 1000;
        }
        return true;
      };
      auto vb_count = [&](int r, double arj) {
        // The literal arrays are longer than the column count: behind the n columns they hold one
        // entry per row, read here.
        return g.s * c * arj < 0.0 ? work->vubLiteral[n + r] : work->vlbLiteral[n + r];
      };
      if (v.zeroTol < std::fabs(c) && std::fabs(c) < 1e8) {
        v.for_column(j, [&](int r, double arj) {
          if (evals >= 101 || !row_ok(r, arj)) return;
          const int cls = v.lp.rowClass[static_cast<size_t>(r)];
          const int rowLen = static_cast<int>(v.lp.rowMatrix[static_cast<size_t>(r)].size());
          if (cls == 18) return;
          const bool pass_over = cls == 7 || cls == 19 || ((cls == 16 || cls == 24) && vb_count(r, arj) == 0) ||
                                 (cls == 12 && g.has_vb(j)) ||
                                 (rowLen >= 50 && (cls == 8 || cls == 20 || cls == 21 || cls == 27));
          if (pass_over) {
            // A row passed over is not lost: the flag opens the second scan if the first finds
            // nothing, and it is reported through rowsPassed.
            passedOver = true;
            return;
          }
          if (!g.continuous(j) && (cls == 9 || cls == 12 || cls == 20 || cls == 21 || cls == 27 || cls == 33 ||
                                   (cls == 17 && work->vubCoef && work->vubCoef[j] != 0.0)))
            return;
          // Up to pass 2 a row longer than the current best is not evaluated at all, which bounds
          // the work.
          if (rowLen >= 100 || (best.row >= 0 && a.pass <= 2 && rowLen > best.len)) return;
          g.evalWork += std::max(rowLen, 10);
          ++evals;
          Eval e;
          const double lambda = c / arj;
          if (!g.evaluate(r, j, lambda, e)) {
            rowFlags[r] |= 4;
            return;
          }
          const bool eq = v.row_is_equality(r);
          bool take = best.row < 0 || ((!eqPref || eq) && first_scan_better(e, best.e));
          // From pass 3 on, the first equality row with ni > 0 takes over whatever its rating;
          // after that only equality rows can replace it.
          if (a.pass >= 3 && eq && e.ni > 0 && !eqPref) take = eqPref = true;
          if (take) best.row = r, best.len = rowLen, best.lambda = lambda, best.e = e;
        });
      }
      if (passedOver && a.rowsPassed) *a.rowsPassed = 1;
      // 11. Second scan.
      if (best.row < 0 && passedOver) {
        // The second scan is limited by work: with c0 = 10 the evaluations may have cost less than
        // 500. For an ordinary column it also needs that every aggregation so far came from a
        // second scan.
        const bool gate = g.evalWork < std::max<long long>(200, 50LL * c0) && evals <= 99 &&
                          (bad ? a.pass >= 1 : (a.pass >= 2 && aggCount <= secondAggs));
        if (gate && g.continuous(j) && v.zeroTol < std::fabs(c) && std::fabs(c) < 1e8) {
          v.for_column(j, [&](int r, double arj) {
            if (!row_ok(r, arj)) return;
            const int cls = v.lp.rowClass[static_cast<size_t>(r)];
            const bool considered = g.secondChance ? (cls == 7 || cls == 16 || cls == 19 || cls == 24 || cls == 27)
                                                   : (cls == 16 || cls == 24);
            if (!considered) return;
            const int rowLen = static_cast<int>(v.lp.rowMatrix[static_cast<size_t>(r)].size());
            if (rowLen >= 100 || (best.row >= 0 && rowLen >= best.len)) return;
            g.evalWork += std::max(rowLen, 10);
            Eval e;
            const double lambda = c / arj;
            if (!g.evaluate(r, j, lambda, e)) return;
            if (best.row < 0 || second_scan_better(e, best.e)) best.row = r, best.len = rowLen, best.lambda = lambda, best.e = e;
          });
          if (best.row >= 0) {
            ++secondAggs;
            // From pass 2 on, success makes the postponed columns eligible again. In pass 1 later
            // failures drop their column instead of postponing it.
            if (a.pass >= 2) g.failed = 0;
            else g.dropOnFail = true;
          }
        }
      }
      // 12. A pool cut that bounds the column.
      if (best.row < 0 && g.continuous(j) && ctx->vb_pool_cut && ctx->vb_pool_cut[j] > 0 && !g.slackMode) {
        const int k = ctx->vb_pool_cut[j] - 1;
        double cj = 0.0;
        int sense = 0, len = 0;
        double b = 0.0;
        if (g.for_row(m + k, [&](int col, double av) { if (col == j) cj = av; }, &b, &sense, &len) && cj != 0.0) {
          const double sg = sense == 0 ? 1.0 : sense;
          // The same sign rule as for model rows: an inequality cut must join with a multiplier
          // that agrees with its sense, an equality may join with either.
          const bool dirOk = sense == 0 || -g.s * c / (sg * cj) > 0.0;
          Eval e;
          if (dirOk && std::fabs(b) < 1e8 && g.evaluate(m + k, j, c / cj, e) && e.nc < 5)
            best.row = m + k, best.len = len, best.lambda = c / cj, best.e = e;
        }
      }
      if (best.row < 0) {
        // 13. Failure.
        if (!g.secondChance && !g.dropOnFail) {
          // Swaps the column to just before the postponed tail and then extends the tail over it.
          // With front 0, end 5 and failed 2 it goes to index 2 and failed becomes 3.
          const int last = g.end - g.failed - 1;
          std::swap(g.clist[static_cast<size_t>(g.front)], g.clist[static_cast<size_t>(last)]);
          ++g.failed;
          if (hasStart && g.failed >= g.end - g.front && colLen >= 100) rowFlags[R0] |= 2;
        } else {
          ++g.front;
        }
        ++tries;
        if (g.front >= g.end) break;
        continue;
      }
      // 14. The aggregation.
      const int r = best.row;
      const double lambda = best.lambda;
      ++aggCount;
      if (r < m && aggRows.size() < 1000) {
        aggRows.push_back(r);
        work->rowUsed[r] = 2;
        // The own slack term alone is right for an equality row. For an inequality the multiplier
        // is set again below, less lambda for the multiple subtracted.
        if (g.slackMode) g.mult[static_cast<size_t>(r)] = own_of(r);
      }
      if (best.len == 2) {
        ++stepLimit;
        ++twoSteps;
      }
      g.remove_at(g.front);
      double rr = 0.0;
      g.for_row(r, [](int, double) {}, &rr, nullptr, nullptr);
      g.rhs -= rr * lambda;
      const int pj = g.pos[static_cast<size_t>(j)];
      // Set to zero rather than computed, so that no rounding residue of c - arj * lambda stays.
      // The mark below keeps j out of the row for good.
      g.coef[static_cast<size_t>(pj)] = 0.0;
      g.pos[static_cast<size_t>(j)] = -2 - pj;
      if (g.slackMode && r < m && v.row_sense(r) != 0 &&
          !(static_cast<size_t>(r) < v.lp.rowFlags.size() && (v.lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT)))
        g.mult[static_cast<size_t>(r)] = own_of(r) - lambda;
      g.for_row(
          r,
          [&](int k, double ark) {
            if (k == j) return;
            const int pk = g.pos[static_cast<size_t>(k)];
            if (pk <= -2) return;  // refused by the evaluation; cannot happen
            if (pk >= 0) {
              const double old = g.coef[static_cast<size_t>(pk)];
              const double nw = old - ark * lambda;
              g.coef[static_cast<size_t>(pk)] = nw;
              // The kind of a candidate depends on the sign of its coefficient, so a sign change
              // or a vanishing term takes it off the list and classifies it anew. nc collects the
              // net change in candidates.
              if (g.continuous(k) && ((old > 0.0) != (nw > 0.0) || std::fabs(nw) < v.zeroTol)) {
                const int q = g.find(k);
                if (q >= 0) {
                  g.remove_at(q);
                  --nc;
                }
                if (std::fabs(nw) > v.zeroTol) {
                  const int kind = g.classify(k, nw);
                  if (kind) {
                    g.list(k, kind);
                    ++nc;
                  }
                } else {
                  g.coef[static_cast<size_t>(pk)] = 0.0;
                }
              }
              return;
            }
            const double nw = -ark * lambda;
            g.add_entry(k, nw);
            if (g.continuous(k)) {
              const int kind = g.classify(k, nw);
              if (kind) {
                g.list(k, kind);
                ++nc;
              }
            }
          },
          nullptr, nullptr, nullptr);
      aggregated = true;
      // 15. Separate now?
      const bool otherCase = !(tries >= 2 && 2 * nc > std::max(c0, 5)) || nc <= 3;
      if (!otherCase) {
        const int cap = std::min(std::max(a.aggLimit, 5) * std::max(2 * c0, 10), 50);
        if (nc + growth > cap && a.aggLimit < 6 && !cutFound) break;
        separate = true;
      } else {
        // With no net change in candidates, a separation is tried at every tenth aggregation only;
        // the others are not counted as steps.
        separate = nc != 0 || aggCount % 10 == 0;
      }
    }
    if (separate) {
      // 16. Separation attempt.
      derived(dc, dq);
      std::vector<int> &rows = slack_rows();
      (void)flow_separate_derived_row(ctx, work, cand, x, static_cast<int>(dc.size()), dc.data(), dq.data(),
                                      g.slackMode ? g.mult.data() : nullptr, g.rhs, g.s, R0,
                                      static_cast<int>(rows.size()), rows.data(), a.tau, tries, g.slackMode,
                                      a.mask, a.cutLimit, 1, a.cutsAdded);
      if (cand->sense != 0) {
        // The first five steps, not counting two-entry rows, ask for a violation above 0.25 and
        // later ones above 0.1, or tau if larger. A FLOW cut passes at the lower limit from the
        // start.
        const double need = steps - twoSteps <= 5 ? std::fmax(a.tau, 0.25) : std::fmax(a.tau, 0.1);
        const bool flow = std::strcmp(cand->tag, "FLOW") == 0;
        if (cand->violation > need || (flow && cand->violation > std::fmax(a.tau, 0.1))) {
          ++steps;
          cutFound = true;
          break;
        }
      }
      if (aggregated) {
        // 17. Growth control.
        if (nc > 0 && ((steps > 2 && (10 * steps < growth || (steps > 5 && 5 * steps < growth))) || nc > 20)) {
          if (g.slackMode || r0Equality) break;
          (void)g.subst_tight_bounds(false);
          if (a.aggLimit < 50) break;
        }
        ++steps;
        growth += nc;
      }
    }
    // 18.
    ++tries;
    if (g.front >= g.end) break;
  }
  // 20. The emission.
  std::vector<int> ec;
  std::vector<double> eq;
  derived(ec, eq);
  bool appended = false;
  if (g.slackMode) {
    for (int r : slack_rows()) {
      // Slack terms are written out for inequality rows with a multiplier that counts; the rest
      // have nothing to add.
      if (r < 0 || r >= m || v.row_sense(r) == 0 || !(std::fabs(g.mult[static_cast<size_t>(r)]) > v.zeroTol)) continue;
      ec.push_back(n + r);
      eq.push_back(g.mult[static_cast<size_t>(r)]);
      appended = true;
    }
  }
  const bool haveCut = cand->sense != 0 && cand->violation > a.tau;
  appended = appended || !fixedTerms.empty();
  if (appended || haveCut) {
    // This exit does the work of finish in two halves: the column marks go before the emission,
    // while the rows stay marked until it is over.
    g.clear_marks();
    const int res = flow_emit_derived_cut(ctx, work, g.s, static_cast<int>(ec.size()), ec.data(), eq.data(), g.rhs, x,
                                          g.slackMode ? 1 : 0, a.tau, a.mask, R0, a.cutLimit, a.cutsAdded, a.stats, cand,
                                          a.emit, 0);
    release_rows();
    if (a.work) *a.work += g.evalWork;
    return res;
  }
  // 21. The aggregated row back to the caller.
  if (steps > 0) {
    int k = 0;
    for (size_t i = 0; i < ec.size(); ++i) {
      colsIO[k] = ec[i];
      coefsIO[k] = eq[i];
      ++k;
    }
    *lenIO = k;
    *rhsIO = g.rhs;
    return finish(1);
  }
  return finish(0);
}
