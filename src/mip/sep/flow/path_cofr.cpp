// Demand cover cuts on paths of flow-balance rows.  From a start row in >= form,
// further rows are added to eliminate what stands in the way of a demand cover
// (negative terms, and positive terms on continuous columns that no binary bounds); on
// the aggregated row  sum w x >= D  (= D while every path row is an equality) the
// demand cover separator runs, implied upper bounds are recorded, and single flows get
// a substitution cut: with the path rows substituted for other flows, a flow x_k <= u
// y_k carries at most the demand D' that remains,
//     w_k x_k + sum(kept flows) w_j x_j + sum(negative) w_j (x_j - l_j)
//         <= D' (y_k + sum(kept flows) y_j),
// which holds since every term on the left vanishes or is non-positive when the
// literals are 0, and the left side is at most D' otherwise.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"
#include "mip/sep/implication.h"

using flowsep::View;

namespace {

// A row of one of these classes is refused as an extension of the path, whichever column is to be
// eliminated.
bool bad_class(int c) { return c == 7 || c == 18 || c == 19 || c == 20 || c == 21 || c == 27; }
// These classes are refused only when the pending column is binary; a continuous column may still
// be eliminated with such a row.
bool int_class(int c) { return c == 9 || c == 12 || c == 17 || c == 33; }

struct CofrPath {
  BnbContext *ctx;
  CutWorkspace *w;
  View v;
  const double *x;
  // The aggregated row by position; pos per column as in the path-row convention.
  std::vector<int> cols;
  // Parallel to cols; an eliminated column keeps its slot with weight 0, so positions stay valid
  // for the whole call.
  std::vector<double> wt;
  // Borrowed from the context, not owned: the entries must be zero on entry and are cleared again
  // before the call ends.
  std::vector<int> &pos;
  std::vector<int> list;  // pending columns
  double D = 0.0;

  CofrPath(BnbContext *c, CutWorkspace *ws, const double *pt, std::vector<int> &p)
      : ctx(c), w(ws), v(c, ws), x(pt), pos(p) {}

  // Tells whether a term blocks a demand cover. With weight 2, a continuous column without a
  // bounding literal is listed and one with a literal is not; with weight -2 both are, and so is a
  // binary.
  bool listable(int j, double a) const {
    if (v.fixed(j)) return false;
    return a < 0.0 || (a > 0.0 && w->vubLiteral[j] <= 0 && !v.binary(j));
  }
  // Takes j out by moving the last entry into its place. The search starts at from because earlier
  // entries have been passed over, and the deferred count shrinks when j lay in the tail that
  // holds the deferred columns.
  void remove_pending(int j, int from, int *deferred) {
    const int cnt = static_cast<int>(list.size());
    for (int q = std::max(from, 0); q < cnt; ++q) {
      if (list[q] != j) continue;
      if (q >= cnt - *deferred) --*deferred;
      list[q] = list[cnt - 1];
      list.pop_back();
      return;
    }
  }
};

int row_length(const BbLpData &lp, int r) {
  int k = 0;
  for (const BbEntry &e : lp.rowMatrix[r]) k += e.value != 0.0;
  return k;
}

}  // namespace

// Grows one aggregated row, and its final state decides what follows: a leftover negative weight
// ends the call, a path with an inequality stops after the demand cover step, and an equality path
// also yields bounds and may reach the substitution cut. The position map and rowUsed are shared
// with other code, so each exit after they are first written has to reset them.
int flow_path_cofr_cuts(BnbContext *ctx, CutWorkspace *work, int len, int senseCode, int startRow, const int *cols,
                        const double *coefs, double rhs, const double *x, double thr, std::vector<int> &path,
                        int cutLimit, int *cutCount, CutStats *stats, int aggLimit, CutCandidate *cand,
                        std::vector<int> &rowScratch) {
  if (cand) cand->nnz = 0, cand->sense = 0, cand->violation = 0.0;
  path.clear();
  if (!ctx || !work || !x || !cutCount || !work->vubLiteral || !work->rowUsed || !work->rhs) return 0;
  // The negated comparison also turns away a NaN right-hand side.
  if (!(std::fabs(rhs) < 1e8) || startRow < 0 || startRow >= ctx->lpdata.nRows) return 0;
  if (ctx->sep_col_pos.size() < static_cast<size_t>(ctx->lpdata.nCols))
    ctx->sep_col_pos.resize(static_cast<size_t>(ctx->lpdata.nCols), 0);
  CofrPath P(ctx, work, x, ctx->sep_col_pos);
  View &v = P.v;
  const BbLpData &lp = v.lp;
  const int n = v.n, m = v.m;
  int *rowDone = work->rowUsed;
  std::vector<int> touched;
  // A column is noted the first time its position leaves zero; eliminated columns hold a negative
  // position and are not noted twice. The cleanup relies on this list instead of sweeping all
  // columns.
  auto set_pos = [&](int j, int p) {
    if (P.pos[j] == 0) touched.push_back(j);
    P.pos[j] = p;
  };
  auto get_pos = [&](int j) { return P.pos[j]; };
  // A "<=" row is negated into ">=" form: x1 - x2 <= 3 becomes -x1 + x2 >= -3.
  const double sigma = senseCode == 1 ? -1.0 : 1.0;
  path.push_back(startRow);
  // The value 2 marks a row as being on the current path, which keeps the elimination loop from
  // choosing it twice.
  rowDone[startRow] = 2;
  bool allEqual = lp.rowSense[startRow] == BB_SENSE_E;
  for (int q = 0; q < len; ++q) {
    const int j = cols[q];
    // Fixed columns get no term, so the right-hand side passed in must already be net of their
    // share.
    if (j < 0 || j >= n || v.fixed(j) || coefs[q] == 0.0) continue;
    const int p = get_pos(j);
    if (p > 0) {
      // A column given twice is merged into its first slot, which keeps cols free of duplicates.
      P.wt[p - 1] += sigma * coefs[q];
      continue;
    }
    P.cols.push_back(j);
    P.wt.push_back(sigma * coefs[q]);
    set_pos(j, static_cast<int>(P.cols.size()));
  }
  for (size_t i = 0; i < P.cols.size(); ++i)
    if (P.listable(P.cols[i], P.wt[i])) P.list.push_back(P.cols[i]);
  P.D = sigma * rhs;
  // Common exit once the path has begun to grow: the path's rows are flagged in rowScratch for the
  // caller, then rowUsed and the position map go back to zero. rowScratch must be long enough to
  // be indexed by model row.
  auto finish = [&](int result) {
    for (int r : path) {
      rowScratch[r] = 1;
      rowDone[r] = 0;
    }
    for (int j : touched) P.pos[j] = 0;
    return result;
  };
  // With nothing to eliminate there is no path, so the rows are not flagged in rowScratch and the
  // caller gets an empty path.
  if (P.list.empty()) {
    for (int r : path) rowDone[r] = 0;
    for (int j : touched) P.pos[j] = 0;
    path.clear();
    return 0;
  }
  const double ti = std::fmin(ctx->int_tol, 1e-4);
  // Clamped to the range 1e-5 to 1e-3: a feasibility tolerance of 1e-6 gives 1e-5 here.
  const double tagg = std::fmin(std::fmax(ctx->feas_tol, 1e-5), 1e-3);
  const double t2 = std::fmax(ti, 1e-6);
  const double zt = ctx->zero_tol;
  // 3. Elimination loop.
  int L = aggLimit < 0 ? 12 : 2 * aggLimit;
  int p = 0, iterations = 0, failures = 0, deferred = 0;
  std::vector<int> rcols;
  std::vector<double> rvals;
  while (p < static_cast<int>(P.list.size()) && iterations < L) {
    // The deferred columns sit at the end of the list, so reaching them means no untried column is
    // left. The failure budget is 2L plus the iterations counted so far, that is 24 at first when
    // L is 12.
    if (failures >= iterations + 2 * L || p >= static_cast<int>(P.list.size()) - deferred) break;
    const int c = P.list[p];
    const int pc = get_pos(c);
    const double wc = pc > 0 ? P.wt[pc - 1] : 0.0;
    // A vanished or huge weight cannot serve as a pivot; the column is passed over and its term
    // stays in the aggregated row.
    if (!(std::fabs(wc) > zt) || std::fabs(wc) >= 1e8) {
      ++p;
      continue;
    }
    int best = -1, bestLen = 0;
    bool bestEq = false;
    double bestA = 0.0;
    v.for_column(c, [&](int r, double arc) {
      if (r == startRow || !(work->rowMark[r] & 16) || lp.rowSense[r] == BB_SENSE_N) return;
      if (!(std::fabs(arc) > tagg) || std::fabs(arc) > 1e8 || !(std::fabs(work->rhs[r]) < 1e8) || rowDone[r] == 2)
        return;
      const int sr = lp.rowSense[r];
      // The row is subtracted lambda = wc / arc times from a ">=" form, which is valid for a "<="
      // row if lambda > 0 and for a ">=" row if lambda < 0. Rows counted as two-sided may be used
      // with either sign.
      const bool twoSided = sr == BB_SENSE_E || (lp.rowFlags[r] & BB_ROW_TIGHT);
      if (!twoSided && !(wc / (sr * arc) > 0.0)) return;
      const int cls = lp.rowClass[r];
      const int rl = row_length(lp, r);
      if (bad_class(cls) || rl >= 50) return;
      if (v.binary(c) && int_class(cls)) return;
      rcols.clear();
      rvals.clear();
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.value != 0.0) rcols.push_back(e.index), rvals.push_back(e.value);
      BalanceEval ev;
      const int ok = flow_balance_eval_row(ctx, work, x, P.pos, P.wt, 1, wc / arc, static_cast<int>(rcols.size()),
                                           rcols.data(), rvals.data(), c, &ev, tagg, t2);
      // A row that brings back an eliminated column is refused, since it would undo earlier work
      // and could make the path cycle.
      if (!ok || ev.nBack > 0) return;
      const bool eq = sr == BB_SENSE_E;
      // An equality row beats an inequality whatever their lengths, because a single inequality
      // rules out the bounds and the substitution cut; among rows of the same kind the shorter
      // wins and the first found keeps a tie.
      const bool take = best < 0 || (eq && !bestEq) || (eq == bestEq && rl < bestLen);
      if (take) best = r, bestLen = rl, bestEq = eq, bestA = arc;
    });
    if (best < 0) {
      // The column moves to the deferred tail and p stays put, since the entry swapped into this
      // place has yet to be looked at.
      ++deferred;
      std::swap(P.list[p], P.list[P.list.size() - deferred]);
      ++failures;
      continue;
    }
    if (static_cast<int>(path.size()) >= m) break;
    path.push_back(best);
    rowDone[best] = 2;
    if (lp.rowSense[best] != BB_SENSE_E) allEqual = false;
    // Short rows hardly fill the aggregated row, so they extend the limit: length 2 whatever L is,
    // length 3 while L is below 20.
    if (bestLen <= 3 && (L < 20 || bestLen == 2)) ++L;
    // Eliminate c.
    const double lambda = wc / bestA;
    P.wt[pc - 1] = 0.0;
    set_pos(c, -pc);
    // The last entry takes the freed place, so p must not advance here either.
    P.list[p] = P.list.back();
    P.list.pop_back();
    P.D -= lambda * work->rhs[best];
    int fresh = 0;
    for (const BbEntry &e : lp.rowMatrix[best]) {
      const int k = e.index;
      if (k == c || e.value == 0.0 || v.fixed(k)) continue;
      const int pk = get_pos(k);
      if (pk != 0) {
        const int at = std::abs(pk) - 1;
        // An eliminated column that returns starts from 0 and takes its old slot again.
        const double old = pk > 0 ? P.wt[at] : 0.0;
        const double nw = old - lambda * e.value;
        P.wt[at] = nw;
        if (pk < 0) set_pos(k, at + 1);
        // Pending status depends on the sign, so the list is touched only when the weight changes
        // sign or vanishes: -1 to -3 leaves it alone, +2 to -1 takes the column out and lists it
        // again.
        const bool changed = (old > 0.0) != (nw > 0.0) || !(std::fabs(nw) > zt);
        // Binaries are not listed during growth; one left with a negative weight makes the check
        // after the loop fail.
        if (changed && !v.binary(k)) {
          P.remove_pending(k, p, &deferred);
          if (std::fabs(nw) > zt) {
            if (P.listable(k, nw)) P.list.push_back(k);
          } else {
            P.wt[at] = 0.0;
          }
        }
        continue;
      }
      P.cols.push_back(k);
      P.wt.push_back(-lambda * e.value);
      set_pos(k, static_cast<int>(P.cols.size()));
      ++fresh;
      if (!v.binary(k) && P.listable(k, -lambda * e.value)) P.list.push_back(k);
    }
    // Only steps that thicken the row count against L: four new columns in a row of 30 are free,
    // five are not, and beyond 50 columns any new one counts.
    if (fresh > 0 && (P.cols.size() > 50 || fresh > 4)) ++iterations;
  }
  // 4. Check.
  for (double &a : P.wt)
    if (std::fabs(a) < zt) a = 0.0;
  if (path.size() < 2) return finish(0);
  for (size_t i = 0; i < P.cols.size(); ++i) {
    const int j = P.cols[i];
    const double a = P.wt[i];
    // A demand cover needs nonnegative weights, and a continuous column with positive weight needs
    // a literal that bounds it; one miss gives up the whole path.
    if (a < 0.0) return finish(0);
    if (a > 0.0 && !v.treated_integer(j) && work->vubLiteral[j] <= 0) return finish(0);
  }
  // 5. Implied upper bounds of an equality path: w_j (x_j - l_j) <= D - sum w l.
  if (allEqual) {
    double Dp = P.D;
    bool finite = true;
    for (size_t i = 0; i < P.cols.size(); ++i) {
      if (P.wt[i] == 0.0) continue;
      const double l = v.lb[P.cols[i]];
      // One infinite lower bound among the weighted columns leaves every share unbounded, so no
      // bound is recorded at all.
      if (!(l > -1e28)) finite = false;
      else Dp -= P.wt[i] * l;
    }
    for (size_t i = 0; finite && i < P.cols.size(); ++i) {
      const double a = P.wt[i];
      if (a == 0.0) continue;
      const int j = P.cols[i];
      const double val = Dp / a;
      const double range = v.ub[j] >= 1e30 ? 1e30 : v.ub[j] - v.lb[j];
      // The bound has to improve the range by a relative margin, so rounding noise is not recorded
      // as a change; a negative value is dropped.
      if (val < range - (std::fabs(range) + 1.0) * 1e-6 && val >= 0.0)
        cut_record_bound_change(work, 1, j, v.lb[j] + val, ctx);
    }
  }
  // 6. Demand cover on the aggregated row.
  {
    std::vector<int> cc;
    std::vector<double> cv;
    for (size_t i = 0; i < P.cols.size(); ++i)
      if (P.wt[i] != 0.0) cc.push_back(P.cols[i]), cv.push_back(P.wt[i]);
    if (!cc.empty() && ctx->bin_link) {
      if (ctx->sep_col_mark.size() < static_cast<size_t>(n)) ctx->sep_col_mark.resize(static_cast<size_t>(n), 0);
      const int got = cofr_row_cuts(ctx, v.lb, v.ub, x, cutCount, cutLimit, static_cast<int>(cc.size()), cc.data(),
                                    cv.data(), P.D, allEqual ? BB_SENSE_E : BB_SENSE_G, std::fmin(thr, 0.1));
      if (got > 0) {
        if (stats) stats->count[16] += static_cast<unsigned>(got);
        return finish(2);
      }
    }
  }
  // 7. Substitution cut.
  if (!allEqual || path.size() < 2 || path.size() > 50) return finish(0);
  struct Cand {
    int k;
    double y;
  };
  std::vector<Cand> cands;
  for (size_t i = 0; i < P.cols.size(); ++i) {
    const int k = P.cols[i];
    const int lit = work->vubLiteral[k];
    // Literals run from 1 to 2n, and those above n stand for the complement 1 - b of their binary.
    if (P.wt[i] == 0.0 || lit <= 0 || lit > 2 * n || (work->colMark[k] & CUT_VB_COEF_UPPER)) continue;
    const int b = v.literal_column(lit);
    if (!v.binary(b)) continue;
    const double y = v.literal_value(lit, x), u = v.ub[k];
    // Picks flows well inside their bound whose literal is fractional and not much larger than x /
    // u. With D = 5, u = 10, x = 3 and y = 0.4 all tests pass, as u y = 4 is below 2x = 6.
    if (x[k] > 0.01 * P.D && x[k] < 0.9 * u && y < 0.9 && u * y < 2.0 * x[k]) cands.push_back({k, y});
  }
  // The loop ends at the first cut added, so the order matters: a small literal value leaves the
  // most room for violation.
  std::stable_sort(cands.begin(), cands.end(), [](const Cand &a, const Cand &b) { return a.y < b.y; });
  int result = 0;
  for (const Cand &cd : cands) {
    const int k = cd.k;
    // The exact equality sum w x = Dx, rewritten by substituting path rows.
    std::map<int, double> row;
    for (size_t i = 0; i < P.cols.size(); ++i)
      if (P.wt[i] != 0.0) row[P.cols[i]] += P.wt[i];
    double Dx = P.D;
    std::vector<char> usedRow(path.size(), 0);
    std::map<int, bool> comp;  // columns complemented at their upper bound
    bool anySub = false;
    // Shifted demand of the terms passed so far (a guide for the flow tests only).
    double Dc = Dx;
    // The columns are listed beforehand because substitutions insert new ones into the map; those
    // newcomers are not themselves substituted.
    std::vector<int> order;
    for (const auto &e : row) order.push_back(e.first);
    for (int j : order) {
      if (j == k) continue;
      auto it = row.find(j);
      if (it == row.end() || it->second == 0.0) continue;
      const double wj = it->second;
      const double l = v.lb[j], u = v.ub[j];
      if (l != 0.0) {
        Dc -= wj * l;
        continue;
      }
      if (!(x[j] > 0.01 * Dc)) continue;
      if (x[j] > u - 0.01) {
        if (!(u < 1e28)) continue;
        comp[j] = true;
        Dc -= wj * u;
        continue;
      }
      // An interior flow: substitute a path row not yet used that holds it.
      for (size_t q = 0; q < path.size(); ++q) {
        if (usedRow[q]) continue;
        const int r = path[q];
        double arj = 0.0;
        for (const BbEntry &e : lp.rowMatrix[r])
          if (e.index == j) arj = e.value;
        if (arj == 0.0) continue;
        const double mu = wj / arj;
        const double br = work->rhs[r];
        // The row must take away a real part of the demand and still leave some for x_k.
        if (!(0.01 < br * mu && 0.01 < Dc - br * mu)) continue;
        bool reject = false;
        double bp = br, S = 0.0;
        for (const BbEntry &e : lp.rowMatrix[r]) {
          const int c = e.index;
          if (c == j || e.value == 0.0 || v.fixed(c)) continue;
          // A row holding x_k would alter its weight, and one holding a complemented column would
          // upset the shift already made for it.
          if (c == k || comp.count(c)) reject = true;
          bp -= e.value * v.lb[c];
          const double t = e.value * mu;
          auto f = row.find(c);
          // Counts only the part of the change that pushes a weight below zero. With current
          // weight 2 and t = 3 the new weight is -1, so 1 is charged and not 3.
          const double tt = f != row.end() ? std::min(t, t - f->second) : t;
          if (tt > 0.0) S += (x[c] - v.lb[c]) * tt;
        }
        // Gain against loss: the demand falls by mu bp, which lowers the right side by that much
        // times y_k, while S is what the left side loses at x.
        if (reject || !(bp * mu * cd.y - S > 0.01)) continue;
        usedRow[q] = 1;
        for (const BbEntry &e : lp.rowMatrix[r])
          if (e.value != 0.0 && !v.fixed(e.index)) row[e.index] -= mu * e.value;
        // Set to exactly zero so that no rounding residue of the substituted flow survives.
        row[j] = 0.0;
        // Dx follows the raw right-hand side and feeds the cut; Dc follows the one net of lower
        // bounds and only steers the choices.
        Dx -= mu * br;
        Dc -= mu * bp;
        anySub = true;
        break;
      }
    }
    if (!anySub) continue;
    // The cut in <= form, collected per column (a binary that is a term of its own
    // keeps that term beside its literal's share).
    std::map<int, double> cut;
    double Dp = Dx, cutRhs = 0.0;
    std::vector<std::pair<int, double>> kept;  // kept flows and their literal value
    bool ok = true;
    double wk = 0.0;
    for (const auto &e : row) {
      const int j = e.first;
      const double wj = e.second;
      if (!(std::fabs(wj) > zt)) continue;
      if (j == k) {
        wk = wj;
        continue;
      }
      if (comp.count(j) && wj > 0.0) {
        // -w (u - x) <= 0 on the left.
        Dp -= wj * v.ub[j];
        cut[j] += wj;
        cutRhs += wj * v.ub[j];
        continue;
      }
      if (wj > 0.0) {
        const int lit = work->vubLiteral[j];
        const bool flow = lit > 0 && lit <= 2 * n && !(work->colMark[j] & CUT_VB_COEF_UPPER) &&
                          v.binary(v.literal_column(lit));
        // Keeping a flow pays when its term exceeds the share of demand its literal brings. With w
        // x = 4, literal 0.3 and Dc = 10, 4 beats 3 and the flow stays; otherwise it is relaxed to
        // its lower bound.
        if (flow && wj * x[j] > v.literal_value(lit, x) * Dc + 1e-4) {
          cut[j] += wj;
          kept.emplace_back(j, 0.0);
          continue;
        }
        if (!(v.lb[j] > -1e28)) {
          ok = false;
          break;
        }
        Dp -= wj * v.lb[j];  // w x >= w l leaves the row
        continue;
      }
      // w x <= w l for a negative coefficient.
      const double l = v.lb[j];
      if (!(std::fabs(l) < 1e28)) {
        ok = false;
        break;
      }
      Dp -= wj * l;
      cut[j] += wj;
      cutRhs += wj * l;
    }
    // The remaining demand must be positive: with several literals at 1 the right side is a
    // multiple of D', which covers D' only if D' is not negative.
    if (!ok || !(wk > 0.0) || !(Dp > zt)) continue;
    cut[k] += wk;
    // Moves D' times the literal to the left side. With Dp = 6, a plain literal adds -6b, while a
    // complemented one, 6(1 - b), adds +6b and raises the right side by 6. It must run after the
    // loop above, when Dp is final.
    auto add_literal = [&](int lit) {
      const int b = v.literal_column(lit);
      if (lit > n) {
        cut[b] += Dp;
        cutRhs += Dp;
      } else {
        cut[b] -= Dp;
      }
    };
    add_literal(work->vubLiteral[k]);
    for (const auto &kf : kept) add_literal(work->vubLiteral[kf.first]);
    std::vector<int> ci;
    std::vector<double> cv;
    double act = 0.0;
    for (const auto &e : cut) {
      if (!(std::fabs(e.second) > zt)) continue;
      ci.push_back(e.first);
      cv.push_back(e.second);
      act += e.second * x[e.first];
    }
    if (!(act - cutRhs > thr) || ci.empty()) continue;
    const int got = cut_add_cut(ctx, cutLimit, 1, zt, cutRhs, static_cast<int>(ci.size()), ci.data(), cv.data(),
                                cutCount, 0, nullptr, 0, "COFR");
    if (got == CUT_ADD_ADDED) {
      if (stats) stats->count[16] += 1;
      result = 1;
      break;
    }
  }
  return finish(result);
}
