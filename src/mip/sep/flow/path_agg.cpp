// Path-flow aggregation: a path starts at one row and is extended one row at a time, a
// continuous column (or a row slack) of the aggregated row being eliminated with a
// multiple of another row that holds it.  After the start and after each extension
// the aggregated row is rewritten by the flow-cover substitution and the coefficient
// tightening, and handed to the separation attempts of derived rows; the best result
// of the path is offered as a "FLOP" cut.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/aggregate.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"
#include "mip/sep/flow_violation.h"

using flowsep::View;

namespace {

// Grows one aggregated row along a path and keeps the best cut seen in the caller's candidate.
// flow_path_aggregate copies the start row into an Agg, which classes its terms and lists those
// worth eliminating. Each pass then rewrites the row, picks a listed term, finds a row holding it,
// subtracts a multiple of that row and tries to separate the result. Two arrays outlive the call,
// the context's column positions and the workspace's row marks. Both must be zero on entry for the
// columns and rows met, and both are cleared again on the way out.
constexpr unsigned kImpliedCutDone = 0x1000u;

struct Agg {
  BnbContext *ctx;
  CutWorkspace *w;
  View v;
  const double *x, *slack;
  PathRow row;
  // Holds slot + 1 for a column in the row, 0 for one never seen, and the negated value for one
  // that was eliminated but keeps its slot.
  std::vector<int> &pos;
  // The shift by one lets column 0 be marked as preferred: 0 becomes -1 and 7 becomes -8.
  std::vector<int> cl;  // j plain, -1 - j preferred (j >= n: a slack term)
  double tF, tA, tB;
  int useSubst, zeroOnly, vubMode;
  // goodSide counts listed columns whose variable bound lies on the side their sign calls for
  // (upper with a negative term, lower with a positive one); these are what the substitution works
  // on.
  int goodSide = 0, vubCands = 0;
  bool plainPresent = false, abandon = false;

  Agg(BnbContext *c, CutWorkspace *ws, const double *pt, const double *sl, std::vector<int> &p)
      : ctx(c), w(ws), v(c, ws), x(pt), slack(sl), pos(p) {
    tF = ctx->feas_tol;
    // tA is the feasibility tolerance held within 1e-5 and 0.001, while tB has only the lower
    // limit. A tolerance of 1e-6 gives 1e-5 for both; 0.01 gives tA = 0.001 and tB = 0.01.
    tA = std::fmin(0.001, std::fmax(1e-5, tF));
    tB = std::fmax(tF, 1e-5);
  }
  // Runs on early returns as well, which is why they need no cleanup of their own. Eliminated
  // columns are still reached because they stay in row.idx with coefficient 0.
  ~Agg() {
    for (int j : row.idx)
      if (j >= 0 && j < v.n) pos[j] = 0;
  }
  double sval(int j) const {
    const int r = j - v.n;
    return slack ? std::fabs(slack[r]) : std::fabs(v.slack_value(r, x));
  }
  bool has_vlb(int j) const { return w->vlbLiteral[j] != 0; }
  bool has_vub(int j) const { return w->vubLiteral[j] != 0; }
  bool implied_done(int j) const {
    return j < static_cast<int>(v.lp.colFlags.size()) && (v.lp.colFlags[j] & kImpliedCutDone);
  }
  // Start-row classification: 0 none, 1 plain, 2 preferred.
  int classify_start(int j, double a) {
    // Multiplying by the sense reads the row as '<=', so that one set of sign tests serves both
    // senses: 3 in a '>=' row acts like -3.
    const double sa = a * row.sense;
    if (j >= v.n) return sval(j) > tF ? 1 : 0;
    if (v.fixed(j)) return 0;
    // Free binaries are never listed, so the path does not eliminate them.
    if (v.treated_integer(j) && v.lb[j] == 0.0 && v.ub[j] == 1.0) return 0;
    if (!has_vlb(j) && !has_vub(j)) {
      plainPresent = true;
      if (v.lb[j] > -1e28 && sa > 0.0 && useSubst) {
        const double d = x[j] - v.lb[j];
        // A column at its bound drops out of the row by substituting that bound, so eliminating it
        // gains nothing. With tA = 1e-5 and tF = 1e-6, a distance of 5e-6 is plain and 0.3 is
        // preferred.
        return d <= tF ? 0 : d < tA ? 1 : 2;
      }
      if (v.ub[j] < 1e28 && sa < 0.0 && useSubst) {
        const double d = v.ub[j] - x[j];
        return d <= tF ? 0 : d < tA ? 1 : 2;
      }
      return 2;
    }
    if (zeroOnly) return std::fabs(x[j]) < tF ? 1 : 0;
    if ((has_vub(j) && sa < 0.0) || (has_vlb(j) && sa > 0.0)) {
      ++goodSide;
      return 1;
    }
    if (vubMode && has_vub(j) && sa > 0.0 && x[j] > tF) {
      // Gives up the whole path, not just this column: the caller returns before the first pass.
      if (implied_done(j)) abandon = true;
      ++vubCands;
      return 1;
    }
    const bool sideBound = sa > 0.0 ? (has_vlb(j) || v.lb[j] > -1e28) : (has_vub(j) || v.ub[j] < 1e28);
    if (w->colScore[j] > tF && useSubst) {
      if (implied_done(j)) abandon = true;
      if (sideBound) return 1;
    }
    const double dist = sa > 0.0 ? x[j] - v.lb[j] : v.ub[j] - x[j];
    return dist <= tB ? 1 : 2;
  }
  // Classification of a continuous column during the aggregation; count: the column
  // enters the list, so the good-side and cover candidates are counted.
  int classify_agg(int j, double a, bool count = true) {
    if (!(std::fabs(a) > ctx->zero_tol)) return 0;
    const double s = a * row.sense;
    // A variable bound counts only while its colMark bit is clear, bit 4 for the lower and bit 2
    // for the upper. A column with both blocked falls through to the simple bounds below.
    const bool vlbPlain = has_vlb(j) && !(w->colMark[j] & 4), vubPlain = has_vub(j) && !(w->colMark[j] & 2);
    if (vlbPlain || vubPlain) {
      if (vubMode && vubPlain && s > 0.0 && x[j] > tF) {
        if (count) ++vubCands;
        return 1;
      }
      if ((vubPlain && s < 0.0) || (vlbPlain && s > 0.0)) {
        if (count) ++goodSide;
        return 1;
      }
      const double dist = s > 0.0 ? x[j] - v.lb[j] : v.ub[j] - x[j];
      if (dist <= tB) return 1;
      if (w->colScore[j] <= tF) return 2;
      const bool sideBound = s > 0.0 ? (has_vlb(j) || v.lb[j] > -1e28) : (has_vub(j) || v.ub[j] < 1e28);
      return sideBound ? 1 : 2;
    }
    if (useSubst && ((s > 0.0 && v.lb[j] > -1e28) || (s < 0.0 && v.ub[j] < 1e28))) {
      const double d = has_vb_any(j) ? w->colScore[j] : s > 0.0 ? x[j] - v.lb[j] : v.ub[j] - x[j];
      return d <= tF ? 0 : d < tA ? 1 : 2;
    }
    return 2;
  }
  bool has_vb_any(int j) const { return has_vlb(j) || has_vub(j); }
  void list(int j, int kind) {
    if (kind == 1) cl.push_back(j);
    else if (kind == 2) cl.push_back(-1 - j);
  }
  // Finds j in either encoding and fills the gap with the last entry, so the list keeps no order.
  void unlist(int j, int *deferred) {
    const int cnt = static_cast<int>(cl.size());
    for (int q = 0; q < cnt; ++q) {
      if (cl[q] != j && cl[q] != -1 - j) continue;
      // The deferred terms are the last *deferred entries: with 6 entries and 2 deferred, removing
      // entry 4 or 5 leaves 1. A value of -1 is left alone.
      if (*deferred > 0 && q >= cnt - *deferred) --*deferred;
      cl[q] = cl[cnt - 1];
      cl.pop_back();
      return;
    }
  }
  // An eliminated column has a negative position and reads as absent. Slack terms have no place in
  // the map, hence the scan.
  int at(int j) const {
    if (j < v.n) return pos[j] > 0 ? pos[j] - 1 : -1;
    for (size_t i = 0; i < row.idx.size(); ++i)
      if (row.idx[i] == j) return static_cast<int>(i);
    return -1;
  }
  // Counts the rows that could serve to eliminate j. A slack belongs to one row only.
  int rows_of(int j) const {
    if (j >= v.n) return 1;
    int k = 0;
    v.for_column(j, [&](int, double a) { k += a != 0.0; });
    return k;
  }
};

}  // namespace

// Returns 0 when nothing was added, 2 when the held candidate was added, and otherwise what
// flow_emit_derived_cut returns. On return path holds the model rows used, in order, for the
// caller to read.
int flow_path_aggregate(BnbContext *ctx, CutWorkspace *work, const PathRow &start, int baseRow, const double *x,
                        const double *slack, double minEff, std::vector<int> &path, int cutLimit, int *cutCount,
                        CutStats *stats, unsigned mask, int aggLimit, CutCandidate *cand, int useSubst, int zeroOnly,
                        int vubMode) {
  path.clear();
  if (!ctx || !work || !x || !cand || !cutCount || !work->vubLiteral || !work->vlbLiteral || !work->rowUsed) return 0;
  const int n = ctx->lpdata.nCols;
  // Written as a negated comparison so that a NaN right-hand side is refused too.
  if (aggLimit == 0 || !(std::fabs(start.rhs) < 1e8)) return 0;
  const BbLpData &lp = ctx->lpdata;
  const bool linear = lp.nCones == 0 && lp.nQuadTerms == 0 && lp.nNonlinearRows == 0;
  // A start row that the point already violates is not used for a path.
  if (baseRow >= 0 && slack && linear && flow_row_violation(ctx, work, baseRow, x) > 1e-6) return 0;
  cand->nnz = 0, cand->sense = 0, cand->violation = 0.0;
  if (ctx->sep_col_pos.size() < static_cast<size_t>(n)) ctx->sep_col_pos.resize(static_cast<size_t>(n), 0);
  Agg G(ctx, work, x, slack, ctx->sep_col_pos);
  G.useSubst = useSubst, G.zeroOnly = zeroOnly, G.vubMode = vubMode;
  View &v = G.v;
  const double zt = v.zeroTol;
  int *rowDone = work->rowUsed;
  G.row.sense = start.sense < 0 ? -1 : 1;
  G.row.rhs = start.rhs;
  bool startSlack = false;
  for (size_t i = 0; i < start.idx.size(); ++i) {
    const int j = start.idx[i];
    // Fixed columns are dropped without touching the right-hand side, so start.rhs must already
    // have their share taken off.
    if (start.coef[i] == 0.0 || (j < n && v.fixed(j))) continue;
    if (j >= n) startSlack = true;
    else if (G.pos[j] != 0) return 0;  // a column twice in the start row
    G.row.idx.push_back(j);
    G.row.coef.push_back(start.coef[i]);
    if (j < n) G.pos[j] = static_cast<int>(G.row.idx.size());
  }
  for (size_t i = 0; i < G.row.idx.size(); ++i) G.list(G.row.idx[i], G.classify_start(G.row.idx[i], G.row.coef[i]));
  // Without a plain column, a good-side bound or a cover candidate there is nothing to start from.
  // No row is marked yet, so returning here leaves rowUsed as it was.
  if (G.abandon || G.cl.empty() || (!G.plainPresent && G.goodSide == 0 && G.vubCands == 0)) return 0;
  if (baseRow >= 0) {
    path.push_back(baseRow);
    rowDone[baseRow] = 2;
  }
  const double tI = std::fmax(1e-6, std::fmin(v.intTol, 1e-4));
  // L bounds the steps that bring in new columns: 12 by default, 10 for aggLimit = 5. Short rows
  // can raise it later.
  int L = aggLimit < 0 ? 12 : 2 * aggLimit;
  // p is the first list entry still to be tried and d the number of entries deferred to the list's
  // end. d turns to -1 once that tail is being scanned, and it stays there.
  int steps = 0, failures = 0, p = 0, d = 0, iter = 0, aggregations = 0, substTotal = 0;
  bool generate = true, found = false, finished = false, coverDone = false;
  std::vector<int> ti;
  std::vector<double> tv;
  // The normalised violation of a row at the point, its nonzero terms left in ti, tv.
  auto measure = [&](const PathRow &r) {
    ti.clear();
    tv.clear();
    for (size_t i = 0; i < r.idx.size(); ++i)
      if (std::fabs(r.coef[i]) > zt) ti.push_back(r.idx[i]), tv.push_back(r.coef[i]);
    double e = 0.0;
    if (!ti.empty())
      flow_cut_violation(static_cast<int>(ti.size()), r.sense, tv.data(), r.rhs, x, slack, v.lb, v.ub, ti.data(), &e,
                         1, 0, ctx);
    return e;
  };
  auto offer_row = [&](const PathRow &r, double thrFound) {
    const double e = measure(r);
    if (ti.empty()) return false;
    // found switches off later separation attempts and step counting; a caller passing 1e300
    // leaves it unchanged.
    if (e > thrFound) found = true;
    if (e > minEff &&
        cut_record_candidate(cand, r.sense, static_cast<int>(ti.size()), ti.data(), tv.data(), r.rhs, "FLOP",
                             e, minEff, zt, v.intTol, v.lb, v.ub, x, nullptr, n, 1, ctx) == 1 &&
        cand->sense != 0 && cand->nnz > 0) {
      // Strengthening changes the coefficients and the right-hand side, so the stored violation
      // must be computed afresh when it succeeds.
      if (cut_strengthen_cut(cand->nnz, cand->values, x, slack, nullptr, &cand->rhs, cand->indices, cand->sense,
                             v.cutTol, "FLOP", ctx, work, 0))
        flow_cut_violation(cand->nnz, cand->sense, cand->values, cand->rhs, x, slack, v.lb, v.ub, cand->indices,
                           &cand->violation, 1, 1, ctx);
    }
    // True ends the path. The bar is lower after the first pass: 0.15 is enough at iter 1 but not
    // at iter 0.
    return cand->sense != 0 && (cand->violation > 0.25 || (iter > 0 && cand->violation > 0.1));
  };
  auto offer = [&](double thrFound) { return offer_row(G.row, thrFound); };
  PathRow mirCut;
  std::vector<int> rcols;
  std::vector<double> rvals;
  // Failures have their own limit, which grows with the steps: with L = 12 and no step yet, 24
  // failures end the loop.
  while (!finished && steps < L && failures < steps + 2 * L) {
    bool aggregatedFresh = false, failed = false;
    int jFailed = -1;
    // 1. Generate.
    if (generate) {
      bool substituted = false, tried = false;
      if (useSubst && G.goodSide > 0) {
        tried = true;
        if (flow_path_vb_subst(ctx, work, x, slack, G.row, &G.pos, G.tA, 0.00055625, 10.0 * G.tA, 0)) {
          ++substTotal;
          // Each successful substitution uses up one good-side column; the count keeps this branch
          // from running with none left.
          --G.goodSide;
          substituted = true;
          // Lets the first pass go on to eliminate a term instead of waiting for the second.
          coverDone = true;
          if (offer(G.tA)) {
            finished = true;
            break;
          }
          // Rounding of the rewritten row, unless the row itself already cuts deep.
          const double own = measure(G.row);
          if (!(own > G.tA) && flow_path_mir(ctx, work, G.row, x, slack, minEff, &mirCut)) {
            const double e = measure(mirCut);
            // The rounded row must beat the row it came from. The 1e300 keeps it from setting
            // found, so the aggregated row still gets its own attempts.
            if (e > own && e > 0.0 && e > minEff && offer_row(mirCut, 1e300)) {
              finished = true;
              break;
            }
          }
        }
      }
      // A substitution that rewrites nothing sends the iteration to the term choice.
      if (!tried || substituted) {
        int e1 = 0, e2 = 0;
        int res = flow_path_tighten_row(ctx, work, x, slack, G.row, &G.pos, &e1, 0, v.feasTol);
        // A second tightening runs only if the first reported changes through e1, since these may
        // open up new ones.
        if (e1 > 0) res += flow_path_tighten_row(ctx, work, x, slack, G.row, &G.pos, &e2, 0, v.feasTol);
        if (res > 0) {
          if (offer(v.feasTol)) {
            finished = true;
            break;
          }
          // Tightening may have removed terms, so dead entries leave the list and the scan starts
          // over. This is done only without a deferred tail, because the tail is known by its
          // position alone.
          if (d <= 0) {
            std::vector<int> kept;
            for (int e : G.cl) {
              const int j = e < 0 ? -1 - e : e;
              const int q = G.at(j);
              if (q >= 0 && std::fabs(G.row.coef[q]) > zt) kept.push_back(e);
            }
            G.cl.swap(kept);
            p = 0;
          }
        }
      }
    }
    // 2. The term to eliminate (after the first iteration, or once a cover succeeded).
    if (iter > 0 || coverDone) {
      generate = true;
      // Once the front is used up, the deferred terms get a second try. With 5 entries, d = 2 and
      // p = 3, d becomes -1 and the scan covers entries 3 and 4.
      if (d > 0 && p >= static_cast<int>(G.cl.size()) - d) d = -1;
      const int hi = static_cast<int>(G.cl.size()) - std::max(d, 0);
      int pick = -1;
      bool pickPref = false;
      double best = -1.0, bestPlain = 0.0;
      int bestRows = 0;
      for (int q = p; q < hi; ++q) {
        const int e = G.cl[q];
        const bool pref = e < 0;
        const int j = pref ? -1 - e : e;
        const int at = G.at(j);
        if (at < 0) continue;
        const double a = G.row.coef[at];
        if (j >= n) {
          if (!(std::fabs(a) > G.tA)) continue;
          const double sc = G.sval(j);
          // A slack replaces only a plain choice with a lower score that occurs in at most one
          // row; it never displaces a preferred column.
          if (pick < 0 || (!pickPref && best < sc && bestRows <= 1)) pick = q, pickPref = false, best = sc, bestRows = 1;
          continue;
        }
        const int rows = G.rows_of(j);
        // A column found in just one row has no other row to be eliminated with.
        if (rows < 2) continue;
        const double cs = std::fabs(work->colScore[j]);
        const double sc = cs * std::fabs(a);
        if (pref) {
          // A preferred column displaces any plain one. Between two preferred ones the score must
          // be better by more than tA; within tA the one in fewer rows wins.
          const bool keep = pick >= 0 && pickPref && !(sc > best + G.tA) &&
                            !(std::fabs(sc - best) <= G.tA && rows < bestRows);
          if (!keep) pick = q, pickPref = true, best = sc, bestRows = rows;
          continue;
        }
        if (pickPref) continue;
        const double b = bestPlain;
        // Weighs score against row count. With a best score of 0.4 in 3 rows, a column scoring 0.6
        // wins if it is in 8 rows but not in 9. A column in far fewer rows may win with a lower
        // score.
        const bool take = pick < 0 || (b < G.tB && (cs > G.tB || (cs < G.tB && rows <= bestRows))) ||
                          (sc > b && rows <= bestRows + 5) || (b >= G.tB && cs >= 1e-6 && rows < bestRows - 5);
        if (take) {
          pick = q, best = sc, bestRows = rows;
          // The bar keeps the highest score seen, so taking a sparser column with a lower score
          // does not make later ones easier to accept.
          bestPlain = std::max(sc, b);
        }
      }
      if (pick < 0) break;
      // Moves the choice to position p, where the deferral and the elimination below expect it.
      std::swap(G.cl[p], G.cl[pick]);
      const int j = G.cl[p] < 0 ? -1 - G.cl[p] : G.cl[p];
      const int at = G.at(j);
      const double a = G.row.coef[at];
      // A tiny or huge coefficient would give a useless or unstable multiplier, so the term is
      // passed over for this scan.
      if (!(std::fabs(a) > zt) || std::fabs(a) >= 1e8) {
        ++p;
        failed = true;
        jFailed = j;
      } else {
        // 3. The row.
        int chosen = -1;
        // A slack s = b - a x is eliminated with its own row, where it has coefficient 1, so the
        // multiplier is simply its coefficient in the aggregated row.
        double ar = 1.0;
        if (j >= n) {
          chosen = j - n;
          if (chosen >= v.m) chosen = -1;
        } else {
          PathRowQuery q;
          q.j = j, q.a = a, q.baseRow = baseRow, q.sense = G.row.sense;
          q.linear = linear, q.tA = G.tA, q.tF = G.tF, q.tI = tI;
          q.row = &G.row, q.pos = &G.pos, q.x = x, q.slack = slack, q.rowDone = rowDone;
          // Passes count = false, since the search only asks about columns that may never enter
          // the row.
          q.far = [&](int c, double coef) { return G.classify_agg(c, coef, false) == 2; };
          q.listedFar = [&](int c) { return std::find(G.cl.begin(), G.cl.end(), -1 - c) != G.cl.end(); };
          PathRowPick pk = flow_path_next_row(ctx, work, q);
          if (ctx->cut_node_depth != 0 && pk.row < 0 && pk.refused > 0 && d < 0 && !v.treated_integer(j)) {
            // The deferred tail is being scanned: the rows refused for their class or
            // length get a second look.  Below the root only: at the root the cuts of
            // such paths moved the search of fixed-charge models (bell5: four times the
            // branches) without raising the bound.
            q.maxLen = 100, q.classStrict = true;
            pk = flow_path_next_row(ctx, work, q);
          }
          // Pool cuts are the last resort, tried for continuous columns only while the deferred
          // tail is being scanned.
          if (pk.row < 0 && d < 0 && !v.treated_integer(j)) pk = flow_path_pool_row(ctx, work, q);
          chosen = pk.row, ar = pk.ar;
        }
        if (chosen < 0) {
          if (d >= 0) {
            // The term trades places with the last entry not yet deferred, so p now holds a
            // different term and must not advance. In the tail scan nothing is deferred again and
            // p moves on instead.
            ++d;
            std::swap(G.cl[p], G.cl[G.cl.size() - d]);
          } else {
            ++p;
          }
          ++failures;
          failed = true;
          jFailed = j;
        } else if (path.size() >= 1000) {
          break;
        } else {
          // 4. Aggregate (a model row, or the pool cut that bounds j).
          double rowRhs = 0.0;
          (void)flow_path_row_entries(ctx, work, chosen, &rcols, &rvals, &rowRhs);
          // Pool cuts are neither recorded nor marked, so the path and the final cleanup deal with
          // model rows alone.
          if (chosen < v.m) {
            path.push_back(chosen);
            rowDone[chosen] = 2;
          }
          ++aggregations;
          const int len = static_cast<int>(rcols.size());
          // Rows of up to 3 entries barely fill the aggregated row, so they extend the limit while
          // it is below 20; rows of 2 entries do so at any length.
          if (j < n && len < 4 && (L < 20 || len == 2)) ++L;
          // Taking 2 times y + 3z = 4 from x + 2y <= 10 leaves x - 6z <= 2: lambda = 2, the
          // right-hand side drops by 8 and z enters with -6.
          const double lambda = a / ar;
          G.row.rhs -= lambda * rowRhs;
          G.row.coef[at] = 0.0;
          // Negating keeps the slot reserved. If a later row brings the column back, it returns to
          // the same slot and not to a second one.
          if (j < n) G.pos[j] = -G.pos[j];
          G.cl[p] = G.cl.back();
          G.cl.pop_back();
          int fresh = 0;
          for (size_t q = 0; q < rcols.size(); ++q) {
            const int c = rcols[q];
            const BbEntry e{c, rvals[q]};
            if (c == j || e.value == 0.0 || v.fixed(c)) continue;
            if (G.pos[c] != 0) {
              const int q = std::abs(G.pos[c]) - 1;
              // A column eliminated earlier comes back from 0, whatever its slot holds.
              const double old = G.pos[c] > 0 ? G.row.coef[q] : 0.0;
              const double nw = old - lambda * e.value;
              G.row.coef[q] = nw;
              G.pos[c] = q + 1;
              // With the sign unchanged and the coefficient not negligible, the column keeps its
              // present entry in the list.
              if ((old > 0.0) == (nw > 0.0) && std::fabs(nw) >= zt) continue;
              if (v.treated_integer(c)) continue;
              G.unlist(c, &d);
              // Exactly 0 makes classify_agg return 0, so a cancelled column leaves the list for
              // good unless a later row brings it back.
              if (!(std::fabs(nw) > zt)) G.row.coef[q] = 0.0;
              G.list(c, G.classify_agg(c, G.row.coef[q]));
            } else {
              G.row.idx.push_back(c);
              G.row.coef.push_back(-lambda * e.value);
              G.pos[c] = static_cast<int>(G.row.idx.size());
              ++fresh;
              if (!v.treated_integer(c)) G.list(c, G.classify_agg(c, -lambda * e.value));
            }
          }
          // An aggregation that only changes columns already present does not count as a step.
          aggregatedFresh = fresh > 0;
        }
      }
      // 5. After a skipped or failed term.
      if (failed) {
        // The row is unchanged after a failure, so the next pass goes straight to choosing another
        // term.
        generate = false;
        if (jFailed >= 0 && jFailed < n) {
          const int q = G.at(jFailed);
          const double s = q >= 0 ? G.row.coef[q] * G.row.sense : 0.0;
          // The path ends when the failed column sits at the bound its sign points to, within tB.
          // If the column is absent, s is 0 and the path goes on.
          if ((s > 0.0 && x[jFailed] < v.lb[jFailed] + G.tB) || (s < 0.0 && x[jFailed] > v.ub[jFailed] - G.tB)) break;
        }
      }
    }
    // 6. The separation attempts of derived rows.
    const bool attempt = iter == 0 || aggregatedFresh || substTotal > 0 || (aggregations > 0 && aggregations % 10 == 0);
    // Attempts run on the first pass, after new columns came in, from the first substitution on,
    // and while the aggregation count is a multiple of 10. They cease once found is set.
    if (attempt && !found) {
      std::vector<int> ci;
      std::vector<double> cv;
      // Terms that cancelled still hold their slots, so they are filtered out before the row is
      // handed over.
      for (size_t i = 0; i < G.row.idx.size(); ++i)
        if (std::fabs(G.row.coef[i]) > zt) ci.push_back(G.row.idx[i]), cv.push_back(G.row.coef[i]);
      if (!ci.empty())
        (void)flow_separate_derived_row(ctx, work, cand, x, static_cast<int>(ci.size()), ci.data(), cv.data(), nullptr,
                                        G.row.rhs, G.row.sense, baseRow, 0, nullptr, minEff, 1, 0, mask, cutLimit, 1,
                                        cutCount);
    }
    if (aggregatedFresh && !found) ++steps;
    ++iter;
    if (p >= static_cast<int>(G.cl.size())) break;
  }
  // Emission.
  int result = 0;
  // The candidate may also have been filled by the separation attempts, not only by offer_row, so
  // its state is checked here afresh.
  const bool held = cand->sense != 0 && cand->nnz > 0 && cand->violation > minEff;
  if (held || steps > 0 || substTotal > 0 || finished) {
    if (finished && held) {
      // A start row with slack terms can leave slacks in the cut, so it goes through the routine
      // that takes the point x as well.
      if (startSlack)
        result = flow_path_add_cut_slack(ctx, work, cand->rhs, cand->nnz, cand->indices, cand->values, cand->sense,
                                         cutLimit, "FLOP", cutCount, stats, x) ? 2 : 0;
      else
        result = flow_path_add_cut(ctx, work, cutLimit, cand->sense, cand->rhs, cand->nnz, cand->indices,
                                   cand->values, cutCount, "FLOP", stats) == 1 ? 2 : 0;
    } else if (!finished) {
      // The path ran out without a cut strong enough to end it, so the final aggregated row gets
      // one last try.
      std::vector<int> ci;
      std::vector<double> cv;
      for (size_t i = 0; i < G.row.idx.size(); ++i)
        if (std::fabs(G.row.coef[i]) > zt) ci.push_back(G.row.idx[i]), cv.push_back(G.row.coef[i]);
      if (!ci.empty())
        result = flow_emit_derived_cut(ctx, work, G.row.sense, static_cast<int>(ci.size()), ci.data(), cv.data(),
                                       G.row.rhs, x, 0, minEff, mask, baseRow, cutLimit, cutCount, stats, cand, 1, 0);
    }
  }
  // Only the marks are cleared; path itself is left for the caller. A mark left behind would carry
  // over into the next path that uses the workspace.
  for (int r : path)
    if (r >= 0) rowDone[r] = 0;
  return result;
}
