// Path-flow cuts from flow-balance rows: the equality rows that the cut round lists as
// flow rows are tried, rows with few arcs first, by the demand cover cuts on balance-row
// paths and then by a path that aggregates further rows along continuous flows and
// rewrites the aggregate with the flow-cover substitution and the coefficient
// tightening.  The best rewrite of a path goes into the pool as a "FLOP" cut.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"
#include "mip/sep/flow_violation.h"
#include "mip/sep/sep_pending.h"

using flowsep::View;

namespace {

// The efficacy a path's cut must exceed when it comes from flow_balance_path_cut; the cover cuts
// tried before it use the caller's minEff.
constexpr double kBalanceEff = 0.00055625;

// Counts nonzero entries, since the matrix may hold explicit zeros and the length limits below are
// meant for real terms.
int row_length(const BbLpData &lp, int r) {
  int k = 0;
  for (const BbEntry &e : lp.rowMatrix[r]) k += e.value != 0.0;
  return k;
}

int column_rows(const View &v, int j) {
  int k = 0;
  v.for_column(j, [&](int, double a) { k += a != 0.0; });
  return k;
}

// Rows of these classes do not extend a path. Those of binary_class are excluded only when the
// column to eliminate is binary.
bool skip_class(int c) { return c == 7 || c == 18 || c == 19 || c == 20 || c == 21 || c == 27; }
bool binary_class(int c) { return c == 9 || c == 12 || c == 17 || c == 33; }

// One balance-row path: the aggregated row, its position map and its candidates.
struct BalancePath {
  // The position map is borrowed from the context and must be all zero between paths. In it 0 is
  // absent, p > 0 is index p - 1 of row.coef, and -p is a column eliminated from that index, which
  // differs from the map of the row aggregation.
  BnbContext *ctx;
  CutWorkspace *w;
  View v;
  const double *x, *slack;
  PathRow row;
  std::vector<int> &pos;
  std::vector<int> touched;
  std::vector<int> cl;  // j plain, -1 - j preferred
  int arcsWithFlow = 0;
  double tA, tI;

  BalancePath(BnbContext *c, CutWorkspace *ws, const double *pt, const double *sl, std::vector<int> &p)
      : ctx(c), w(ws), v(c, ws), x(pt), slack(sl), pos(p) {
    // Both tolerances are clamped: a feas_tol of 1e-6 gives tA = 1e-5, and tI stays between 1e-6
    // and 1e-4.
    tA = std::fmin(0.001, std::fmax(1e-5, ctx->feas_tol));
    tI = std::fmax(1e-6, std::fmin(ctx->int_tol, 1e-4));
  }
  ~BalancePath() {
    // Restores the zero state on every exit. The second loop covers columns that the rewriting
    // helpers, which get the map itself, may have added without place().
    for (int j : touched) pos[j] = 0;
    for (int j : row.idx)
      if (j >= 0 && j < v.n) pos[j] = 0;
  }
  void place(int j, int p) {
    // A column is recorded when it leaves 0, so later moves and eliminations do not list it again.
    if (pos[j] == 0) touched.push_back(j);
    pos[j] = p;
  }
  double coef_of(int j) const { return pos[j] > 0 ? row.coef[pos[j] - 1] : 0.0; }
  // The candidate kind of a column term: 0 none, 1 plain, 2 preferred; *arc for an
  // arc with flow.
  int classify(int j, double a, bool *arc) const {
    *arc = false;
    // Binaries are never candidates. A column with a literal upper bound qualifies with a
    // coefficient against the sense; another needs a finite lower bound and a strictly opposing
    // coefficient, and is preferred when it lies more than 0.01 above that bound.
    if (v.fixed(j) || v.binary(j) || !(std::fabs(a) > v.zeroTol)) return 0;
    const double sa = a * row.sense;
    if (w->vubLiteral[j] > 0 && sa <= 0.0) {
      *arc = x[j] > tA;
      return 1;
    }
    if (!(v.lb[j] > -1e28) || !(sa < 0.0)) return 0;
    return x[j] - v.lb[j] > 0.01 ? 2 : 1;
  }
  void list(int j, int kind) {
    if (kind == 1) cl.push_back(j);
    else if (kind == 2) cl.push_back(-1 - j);
  }
  // Finds j in either encoding and fills the gap with the last entry, so the order of the list is
  // not kept. If the entry lay in the postponed tail, the tail count shrinks with it.
  void unlist(int j, int from, int *deferred) {
    const int cnt = static_cast<int>(cl.size());
    for (int q = std::max(from, 0); q < cnt; ++q) {
      if (cl[q] != j && cl[q] != -1 - j) continue;
      if (*deferred > 0 && q >= cnt - *deferred) --*deferred;
      cl[q] = cl[cnt - 1];
      cl.pop_back();
      return;
    }
  }
};

}  // namespace

// Extends one balance row to a path and returns 2 if a cut went into the pool, else 0. path[0] is
// the base row and the aggregated rows follow. The rows are marked 2 in rowUsed during the run and
// go back to 0 at the end, so the caller has to mark them after a success.
int flow_balance_path_cut(BnbContext *ctx, CutWorkspace *work, const PathRow &start, int baseRow, const double *x,
                          const double *slack, double effThr, std::vector<int> &path, int cutLimit, int *cutCount,
                          CutStats *stats, int aggLimit, CutCandidate *cand) {
  path.clear();
  if (!ctx || !work || !x || !cand || !cutCount || !work->vubLiteral || !work->rowUsed) return 0;
  if (aggLimit == 0 || !(std::fabs(start.rhs) < 1e8)) return 0;
  cand->nnz = 0, cand->sense = 0, cand->violation = 0.0;
  const int n = ctx->lpdata.nCols;
  // New entries are zero, as the map requires; the old ones were cleared by the path before.
  if (ctx->sep_col_pos.size() < static_cast<size_t>(n)) ctx->sep_col_pos.resize(static_cast<size_t>(n), 0);
  BalancePath P(ctx, work, x, slack, ctx->sep_col_pos);
  View &v = P.v;
  const BbLpData &lp = v.lp;
  int *rowDone = work->rowUsed;
  const double zt = v.zeroTol;
  bool hasSlack = false;
  for (size_t i = 0; i < start.idx.size(); ++i) {
    const int j = start.idx[i];
    if (j >= n) {
      hasSlack = true;
      continue;
    }
    if (start.coef[i] == 0.0 || v.fixed(j)) continue;
    // Repeated columns of the start row are summed into one entry.
    if (P.pos[j] > 0) {
      P.row.coef[P.pos[j] - 1] += start.coef[i];
      continue;
    }
    P.row.idx.push_back(j);
    P.row.coef.push_back(start.coef[i]);
    P.place(j, static_cast<int>(P.row.idx.size()));
  }
  if (hasSlack) return 0;  // balance rows are equalities
  P.row.rhs = start.rhs;
  P.row.sense = start.sense < 0 ? -1 : 1;
  bool anyPreferred = false, allArcs = true;
  for (size_t i = 0; i < P.row.idx.size(); ++i) {
    bool arc = false;
    const int k = P.classify(P.row.idx[i], P.row.coef[i], &arc);
    if (k == 0) continue;
    P.list(P.row.idx[i], k);
    if (arc) ++P.arcsWithFlow;
    if (k == 2) anyPreferred = true;
    if (!arc) allArcs = false;
  }
  // A path needs an arc that carries flow, for the substitution, and a candidate that is not such
  // an arc, over which it can go on.
  if (P.arcsWithFlow == 0 || (allArcs && !anyPreferred)) return 0;
  path.push_back(baseRow);
  if (baseRow >= 0) rowDone[baseRow] = 2;
  // Twelve steps by default, otherwise twice the limit.
  int L = aggLimit < 0 ? 12 : 2 * aggLimit;
  int steps = 0, failures = 0, p = 0, deferred = 0, iter = 0;
  bool found = false, finished = false;
  std::vector<int> ti;
  std::vector<double> tv;
  // Measures the row, offers it as a candidate and strengthens the candidate; true when
  // the candidate's efficacy finishes the path.
  auto offer = [&]() {
    ti.clear();
    tv.clear();
    for (size_t i = 0; i < P.row.idx.size(); ++i)
      if (std::fabs(P.row.coef[i]) > zt) ti.push_back(P.row.idx[i]), tv.push_back(P.row.coef[i]);
    if (ti.empty()) return false;
    double e = 0.0;
    flow_cut_violation(static_cast<int>(ti.size()), P.row.sense, tv.data(), P.row.rhs, x, slack, v.lb, v.ub,
                       ti.data(), &e, 1, 0, ctx);
    // Once a rewrite is violated by more than tA, further aggregations no longer count as steps;
    // the path then ends through its failures, its candidates or a good cut.
    if (e > P.tA) found = true;
    if (e > effThr &&
        cut_record_candidate(cand, P.row.sense, static_cast<int>(ti.size()), ti.data(), tv.data(), P.row.rhs, "FLOP",
                             e, effThr, zt, v.intTol, v.lb, v.ub, x, nullptr, n, 1, ctx) == 1 &&
        cand->sense != 0 && cand->nnz > 0) {
      // The strengthening changes the candidate in place, so its violation is measured again; the
      // efficacy e belongs to the row before it.
      if (cut_strengthen_cut(cand->nnz, cand->values, x, nullptr, nullptr, &cand->rhs, cand->indices, cand->sense,
                             v.cutTol, "FLOP", ctx, work, 0))
        flow_cut_violation(cand->nnz, cand->sense, cand->values, cand->rhs, x, slack, v.lb, v.ub, cand->indices,
                           &cand->violation, 1, 1, ctx);
    }
    // In the first round only a violation above 0.25 ends the path; from the second round on, 0.1
    // is enough.
    return cand->sense != 0 && (cand->violation > 0.25 || (iter > 0 && cand->violation > 0.1));
  };
  // Drops the candidates whose column the tightening eliminated or zeroed.
  auto prune = [&]() {
    // Compacting the list would break the count of postponed entries at its end, so it waits while
    // there are any. Afterwards p = 0 gives columns already passed by another turn.
    if (deferred > 0) return;
    std::vector<int> kept;
    for (int e : P.cl) {
      const int j = e < 0 ? -1 - e : e;
      if (P.pos[j] > 0 && std::fabs(P.row.coef[P.pos[j] - 1]) > zt) kept.push_back(e);
    }
    P.cl.swap(kept);
    p = 0;
  };
  std::vector<int> rcols;
  std::vector<double> rvals;
  // The failure limit grows with progress: with L = 12 a path without any step stops after 24
  // failed columns.
  while (!finished && steps < L && failures < steps + 2 * L) {
    // (a) The flow-cover substitution.
    if (P.arcsWithFlow > 0 || iter == 0) {
      const int got = flow_path_vb_subst(ctx, work, x, slack, P.row, &P.pos, P.tA, 0.0, 10.0 * P.tA, 1);
      if (got) {
        // Each successful substitution uses up one arc with flow. If the very first one fails, the
        // path is given up.
        --P.arcsWithFlow;
        if (offer()) {
          finished = true;
          break;
        }
      } else if (iter == 0) {
        break;
      }
    }
    // (b) The coefficient tightening, near-bound terms first.
    {
      int elim = 0, e2 = 0;
      int res = flow_path_tighten_row(ctx, work, x, slack, P.row, &P.pos, &elim, 2, 0.01);
      // A run that eliminated terms is repeated once, and the counts are summed. Eliminations
      // alone do not count as a change here; the second mode below is then tried, where any
      // positive result does.
      if (elim > 0) res += flow_path_tighten_row(ctx, work, x, slack, P.row, &P.pos, &e2, 2, 0.01), elim += e2;
      bool change = res > elim;
      if (!change) {
        elim = e2 = 0;
        res = flow_path_tighten_row(ctx, work, x, slack, P.row, &P.pos, &elim, 0, 0.01);
        if (elim > 0) res += flow_path_tighten_row(ctx, work, x, slack, P.row, &P.pos, &e2, 0, 0.01);
        change = res > 0;
      }
      if (change) {
        if (offer()) {
          finished = true;
          break;
        }
        prune();
      }
    }
    ++iter;
    // (c) The extension: the next column and the row that eliminates it.
    if (p >= static_cast<int>(P.cl.size())) break;
    // When only postponed columns are left, -1 opens the tail for a last round. From then on a
    // failure advances p instead of postponing again, so the round comes to an end.
    if (deferred > 0 && p >= static_cast<int>(P.cl.size()) - deferred) deferred = -1;
    const int hi = static_cast<int>(P.cl.size()) - std::max(deferred, 0);
    int pick = -1;
    bool pickPref = false;
    double pickScore = 0.0;
    int pickRows = 0;
    for (int q = p; q < hi; ++q) {
      const int e = P.cl[q];
      const bool pref = e < 0;
      const int j = pref ? -1 - e : e;
      if (P.pos[j] <= 0 || !(std::fabs(P.coef_of(j)) > zt)) continue;
      const double sc = v.lb[j] > -1e28 ? x[j] - v.lb[j] : x[j];
      const int rows = column_rows(v, j);
      bool take;
      // A preferred column beats any plain one; among preferred ones the larger distance to the
      // lower bound wins, then the larger number of rows. A plain column must have at least the
      // score and strictly more rows.
      if (pref) take = pick < 0 || !pickPref || sc > pickScore || (sc == pickScore && rows > pickRows);
      else take = pick < 0 || (!pickPref && sc >= pickScore && rows > pickRows);
      if (take) pick = q, pickPref = pref, pickScore = sc, pickRows = rows;
    }
    if (pick < 0) break;
    std::swap(P.cl[p], P.cl[pick]);
    const int j = P.cl[p] < 0 ? -1 - P.cl[p] : P.cl[p];
    const double a = P.coef_of(j);
    int best = -1;
    double bestA = 0.0;
    BalanceEval be;
    bool bestIsBinCol = v.binary(j);
    v.for_column(j, [&](int r, double ar) {
      // Only rows carrying bit 16 in rowMark and not yet used by this or an earlier path can
      // extend it.
      if (r == baseRow || !(work->rowMark[r] & 16) || lp.rowSense[r] == BB_SENSE_N || rowDone[r] != 0) return;
      if (std::fabs(ar) > 1e8 || !(std::fabs(ar) > P.tA) || !(std::fabs(work->rhs[r]) < 1e8)) return;
      const int sr = lp.rowSense[r];
      const bool twoSided = sr == BB_SENSE_E || (lp.rowFlags[r] & BB_ROW_TIGHT);
      const double lambda = a / ar;
      // The row is subtracted lambda times, so an inequality keeps its direction only if lambda
      // has the sign opposite to the product of the two senses. Equalities and tight rows join
      // with either sign.
      if (!twoSided && !(lambda * sr * P.row.sense < 0.0)) return;
      const int cls = lp.rowClass[r];
      if (skip_class(cls) || row_length(lp, r) >= 50 || (bestIsBinCol && binary_class(cls))) return;
      rcols.clear();
      rvals.clear();
      for (const BbEntry &en : lp.rowMatrix[r])
        if (en.value != 0.0) rcols.push_back(en.index), rvals.push_back(en.value);
      BalanceEval ev;
      if (!flow_balance_eval_row(ctx, work, x, P.pos, P.row.coef, P.row.sense, lambda, static_cast<int>(rcols.size()),
                                 rcols.data(), rvals.data(), j, &ev, P.tA, P.tI))
        return;
      bool take = best < 0;
      if (!take) {
        // A best row with neither arcs nor fractional columns gives way to any later row. Between
        // two rows with arcs the flow sum decides, and within 0.01 the sum of the binaries: 3.0
        // against 2.995 is a tie. A best row with fractional columns but no arcs stays.
        if (be.nArcs == 0 && be.nFrac == 0) take = true;
        else if (be.nArcs > 0 && ev.nArcs > 0)
          take = ev.flowSum < be.flowSum - 0.01 ||
                 (std::fabs(ev.flowSum - be.flowSum) <= 0.01 && ev.binSum < be.binSum);
        else if (be.nArcs > 0 && ev.nArcs == 0)
          take = be.nFrac == 0 && ev.flowSum < be.flowSum;
      }
      if (take) best = r, bestA = ar, be = ev;
    });
    if (best < 0) {
      if (deferred >= 0) {
        // The failed column goes to the end of the list: with five entries and none postponed, it
        // swaps places with index 4.
        ++deferred;
        std::swap(P.cl[p], P.cl[P.cl.size() - deferred]);
      } else {
        ++p;
      }
      ++failures;
      continue;
    }
    // Aggregation.
    path.push_back(best);
    rowDone[best] = 2;
    const int bestLen = row_length(lp, best);
    // Short rows hardly lengthen the aggregate, so they extend the limit: two-entry rows in every
    // case, three-entry rows while L is below 20.
    if (bestLen < 4 && (L < 20 || bestLen == 2)) ++L;
    const double lambda = a / bestA;
    P.row.rhs -= lambda * work->rhs[best];
    // The coefficient is cleared first, because the index is read from the positive position.
    // Negating the position keeps the slot for a column that comes back later.
    P.row.coef[P.pos[j] - 1] = 0.0;
    P.place(j, -P.pos[j]);
    P.cl[p] = P.cl.back();
    P.cl.pop_back();
    int fresh = 0;
    for (const BbEntry &en : lp.rowMatrix[best]) {
      const int c = en.index;
      if (c == j || en.value == 0.0 || v.fixed(c)) continue;
      double nw;
      if (P.pos[c] != 0) {
        const int at = std::abs(P.pos[c]) - 1;
        const double old = P.pos[c] > 0 ? P.row.coef[at] : 0.0;
        nw = old - lambda * en.value;
        P.row.coef[at] = nw;
        // An eliminated column that the new row brings back takes its old slot again, starting
        // from coefficient 0.
        if (P.pos[c] < 0) P.place(c, at + 1);
        // With the sign unchanged and the term still present, the column keeps its place in the
        // list.
        if ((old > 0.0) == (nw > 0.0) && std::fabs(nw) >= zt) continue;
        if (v.binary(c)) continue;
        P.unlist(c, 0, &deferred);
        if (!(std::fabs(nw) > zt)) P.row.coef[at] = 0.0;
      } else {
        nw = -lambda * en.value;
        P.row.idx.push_back(c);
        P.row.coef.push_back(nw);
        P.place(c, static_cast<int>(P.row.idx.size()));
        ++fresh;
        if (v.binary(c)) continue;
      }
      bool arc = false;
      const int k = P.classify(c, P.row.coef[P.pos[c] - 1], &arc);
      P.list(c, k);
      if (arc) ++P.arcsWithFlow;
    }
    // Only an aggregation that brings columns new to the path counts against the limit.
    if (fresh > 0 && !found) ++steps;
  }
  int result = 0;
  if (cand->sense != 0 && cand->nnz > 0 && cand->violation > effThr) {
    if (hasSlack)
      result = flow_path_add_cut_slack(ctx, work, cand->rhs, cand->nnz, cand->indices, cand->values, cand->sense,
                                       cutLimit, "FLOP", cutCount, stats, x) ? 2 : 0;
    else
      result = flow_path_add_cut(ctx, work, cutLimit, cand->sense, cand->rhs, cand->nnz, cand->indices, cand->values,
                                 cutCount, "FLOP", stats) == 1 ? 2 : 0;
  }
  // Releases the marks whether or not a cut was added.
  for (int r : path)
    if (r >= 0) rowDone[r] = 0;
  return result;
}

// Tries the listed flow rows one after the other and returns how many of them gave a cut. A row
// used by a successful path is marked 1 in rowUsed and is passed over later, so the order of the
// rows matters.
int sep_path_flow_balance(BnbContext *ctx, int *cutCount, int cutLimit, int mask, int aggLimit, double minEff,
                          CutStats *stats, const double *x, CutWorkspace *work, CutCandidate *cand) {
  (void)mask;
  if (!ctx || !cutCount || !x || !work || !cand || !work->selectedRows || !work->vubLiteral || !work->rowUsed)
    return 0;
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows, n = lp.nCols;
  const int count = work->selectedCount;
  if (count < 2 || count > 2 * m) return 0;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  View v(ctx, work);
  int slackCount = 0;
  const double *slack = flowsep::lp_slacks(ctx, &slackCount);
  if (slackCount < m) slack = nullptr;
  // 1. Rate the rows: the side of the arcs, their count and their binaries' sum.
  struct Rec {
    int ref, arcs;
    float bin;
  };
  std::vector<Rec> recs;
  for (int q = 0; q < count; ++q) {
    const int r = work->selectedRows[q];
    if (r < 0 || r >= m || lp.rowSense[r] != BB_SENSE_E) continue;
    int pa = 0, na = 0;
    double pf = 0.0, nf = 0.0, pb = 0.0, nb = 0.0;
    bool otherPos = false, otherNonpos = false;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      // A column in a single row cannot lead the path to another one and is left out of the
      // rating.
      if (e.value == 0.0 || v.fixed(j) || column_rows(v, j) < 2) continue;
      const int lit = work->vubLiteral[j];
      if (lit > 0 && x[j] > 1e-4) {
        const double y = v.literal_value(lit, x);
        if (e.value > 0.0) ++pa, pf += x[j], pb += y;
        else ++na, nf += x[j], nb += y;
      } else if (e.value > 0.0) {
        otherPos = true;
      } else {
        otherNonpos = true;
      }
    }
    // The side with the arcs is chosen. If all arcs lie on one side, some other column must stand
    // on the opposite one; with arcs on both, the larger flow wins and equal flows drop the row.
    int side = 0;
    if (pa > 0 && na == 0) side = otherNonpos ? 1 : 0;
    else if (na > 0 && pa == 0) side = otherPos ? -1 : 0;
    else if (pa > 0 && na > 0) side = pf > nf ? 1 : nf > pf ? -1 : 0;
    // The sign of ref holds the side and its size the row plus one, so that row 0 can carry a sign
    // too.
    if (side > 0) recs.push_back({r + 1, pa, static_cast<float>(pb)});
    else if (side < 0) recs.push_back({-(r + 1), na, static_cast<float>(nb)});
  }
  // 2. Rows with few arcs first.
  std::stable_sort(recs.begin(), recs.end(), [](const Rec &a, const Rec &b) {
    // Equal arc counts are ordered by the sum of the binaries, and full ties keep the order of the
    // list.
    return a.arcs != b.arcs ? a.arcs < b.arcs : a.bin < b.bin;
  });
  std::vector<int> rowScratch(static_cast<size_t>(m), 0);
  std::vector<int> path;
  std::vector<int> cols;
  std::vector<double> vals;
  int produced = 0;
  for (const Rec &rc : recs) {
    const int r = std::abs(rc.ref) - 1;
    if (work->rowUsed[r] != 0 || !v.row_in_tree(r)) continue;
    // Turns the row so that the arcs of the chosen side get negative coefficients, which classify
    // expects at sense 1: an arc with coefficient 3 on the positive side becomes -3.
    const double mult = rc.ref > 0 ? -1.0 : 1.0;
    cols.clear();
    vals.clear();
    bool skip = false;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      if (e.value == 0.0 || v.fixed(j)) continue;
      const double a = mult * e.value;
      const int lit = work->vubLiteral[j];
      if (lit > 0 && a < 0.0 && j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 0x1000u)) {
        const double u = (work->colMark[j] & 2) && work->vubCoef ? work->vubCoef[j] : v.ub[j];
        // The row is left out when the flow exceeds its variable bound at the point. The tolerance
        // scales with the upper bound: ub = 9 and cut_tol = 1e-6 allow 1e-5.
        if (x[j] > u * v.literal_value(lit, x) + (v.ub[j] + 1.0) * ctx->cut_tol) skip = true;
      }
      cols.push_back(j);
      vals.push_back(a);
    }
    if (skip || cols.empty()) continue;
    if (cutLimit - *cutCount < 1) break;
    const double rhs = mult * work->rhs[r];
    bool success = false;
    // The cover cuts are started from a row at most once; rowScratch lives across all rows of this
    // call.
    if (rowScratch[r] == 0) {
      rowScratch[r] = 1;
      success = flow_path_cofr_cuts(ctx, work, static_cast<int>(cols.size()), static_cast<int>(-mult), r, cols.data(),
                                    vals.data(), rhs, x, minEff, path, cutLimit, cutCount, stats, aggLimit, cand,
                                    rowScratch) != 0;
    }
    // The aggregating path is a fallback, started from the same turned row when the cover cuts
    // gave nothing.
    if (!success) {
      PathRow start;
      start.idx = cols;
      start.coef = vals;
      start.rhs = rhs;
      start.sense = 1;
      success = flow_balance_path_cut(ctx, work, start, r, x, slack, kBalanceEff, path, cutLimit, cutCount, stats,
                                      aggLimit, cand) == 2;
    }
    if (success) {
      ++produced;
      // Set after the path has released its own marks, so that no later path of this loop starts
      // from these rows or aggregates them.
      work->rowUsed[r] = 1;
      for (size_t q = 1; q < path.size(); ++q)
        if (path[q] >= 0) work->rowUsed[path[q]] = 1;
    }
  }
  (void)n;
  return produced;
}

int flow_path_flow_cuts2(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count || !call->work) return 0;
  // The root and the tree have separate aggregation limits. A limit of 0 switches off the
  // aggregating path, which returns at once.
  const int aggLimit = ctx->cut_node_depth == 0 ? ctx->agg_cut_lim_top : ctx->agg_cut_lim_tree;
  return sep_path_flow_balance(ctx, call->count, call->limit, call->mask, aggLimit, call->tol, call->stats, call->x,
                               call->work, call->cand);
}
