// The row that eliminates a column of a path row: the candidate rows of the column are
// filtered by sense, slack, class and length, each merge is rated (new continuous
// columns to eliminate, new far columns, the bound distances and fractionalities it
// brings, the variable-upper-bound slacks) and the best rated row is taken.  A tight
// pool cut that bounds the column is the last resort.
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/aggregate.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"
#include "model/model.h"

using flowsep::View;

namespace {

// Finds a row whose merge cancels column q.j of the path row. The main search filters the model
// rows of the column, rates the survivors and keeps the preferred one; a separate routine tries
// the one pool cut recorded for the column, loaded through the shared row reader. Both rate a
// merge by its changes against the present row, so nNew and nFar can be negative when columns
// cancel. The path row is not altered: the caller receives a row number and that row's coefficient
// of the column.
struct Rating {
  int nNew = 0, nFar = 0, nVub = 0;
  double dist = 0.0, vubSlack = 0.0;
};

// Rates the merge of the entries (cols, vals) with multiplier lambda into the path row:
// false when a coefficient would exceed 1e8.
bool rate(const View &v, const PathRowQuery &q, const std::vector<int> &cols, const std::vector<double> &vals,
          double lambda, bool equality, Rating *out) {
  Rating e;
  const std::vector<int> &pos = *q.pos;
  for (size_t i = 0; i < cols.size(); ++i) {
    const int c = cols[i];
    if (c == q.j || vals[i] == 0.0 || v.fixed(c)) continue;
    // Positions are 1-based, and an entry that is zero or negative counts as absent, so a column
    // zeroed earlier is rated as new.
    const bool present = pos[static_cast<size_t>(c)] > 0;
    const double old = present ? q.row->coef[static_cast<size_t>(pos[static_cast<size_t>(c)] - 1)] : 0.0;
    const double nw = old - lambda * vals[i];
    if (std::fabs(nw) > 1e8) return false;
    const bool cont = !v.treated_integer(c);
    if (std::fabs(nw) < v.zeroTol) {
      if (present && cont) {
        // A continuous column that cancels needs no elimination of its own any more, which credits
        // the merge.
        --e.nNew;
        if (q.listedFar(c)) --e.nFar;
      }
      continue;
    }
    if (!cont) {
      if (v.w->colScore[c] > q.tI) e.dist += v.w->colScore[c];
      continue;
    }
    // After a successful cover, an outflow bounded by its binary counts by its slack.
    const int lit = v.w->vubLiteral[c];
    if (q.vubSuccess && lit > 0 && !(v.w->colMark[c] & 2) && nw * q.sense > 0.0) {
      if (q.x[c] > q.tF) {
        ++e.nVub;
        // Measures how far the flow is from its variable bound at the point: literal 0.5, bound 10
        // and x = 4 add 1.
        e.vubSlack += v.literal_value(lit, q.x) * v.ub[c] - q.x[c];
      }
      continue;
    }
    const bool fresh = !present;
    const bool signChange = present && (old > 0.0) != (nw > 0.0);
    // A column already present changes the rating only when its sign flips, because the far test
    // depends on the sign of the coefficient.
    if (!fresh && !signChange) continue;
    const bool far = q.far(c, nw);
    if (fresh) {
      ++e.nNew;
      if (far) ++e.nFar;
      else e.dist += v.w->colScore[c];
    } else {
      const bool wasFar = q.listedFar(c);
      if (wasFar && !far) --e.nFar;
      if (!wasFar && far) ++e.nFar;
    }
  }
  if (equality) e.dist *= 2.0;
  *out = e;
  return true;
}

// The new row's rating beats the best one's.
bool better(const Rating &nw, const Rating &best, bool vubSuccess, double zt) {
  if (vubSuccess && (nw.nVub > 0 || best.nVub > 0)) {
    // After a successful cover, a row that brings bound flows beats one that brings none. Between
    // two such rows the new one may not add more columns and must have less slack, or equal slack
    // with fewer flows.
    if (nw.nVub == 0) return false;
    if (best.nVub == 0) return true;
    return nw.nNew <= best.nNew && (nw.vubSlack < best.vubSlack - zt ||
                                    (nw.nVub < best.nVub && std::fabs(nw.vubSlack - best.vubSlack) <= zt));
  }
  if (nw.nNew <= best.nNew) return true;
  // Up to three extra columns are accepted for a much closer merge: 5 against 2 new columns passes
  // if nFar is no larger and the distances are, say, 2 against 9.
  return nw.nNew < best.nNew + 4 && nw.nFar <= best.nFar && best.dist > 4.0 * nw.dist;
}

}  // namespace

// A return inside the callback skips a row. pick.row stays negative when nothing qualifies, and
// pick.refused counts rows turned away by class or length, not by the other tests.
PathRowPick flow_path_next_row(BnbContext *ctx, CutWorkspace *work, const PathRowQuery &q) {
  PathRowPick pick;
  View v(ctx, work);
  const BbLpData &lp = v.lp;
  const int n = v.n, j = q.j;
  const double a = q.a;
  int bestLen = 1 << 30;
  Rating best;
  std::vector<int> cols;
  std::vector<double> vals;
  v.for_column(j, [&](int r, double arj) {
    if (r == q.baseRow || lp.rowSense[r] == BB_SENSE_N || q.rowDone[r] != 0) return;
    const double dual = ctx->node_lp.duals ? ctx->node_lp.duals[r] : 0.0;
    // A row with a nonzero dual is tight at the LP optimum. Without duals the value is zero, so
    // with a non-negative tA no row passes.
    if (!(std::fabs(dual) > q.tA) || std::fabs(arj) > 1e8 || !(std::fabs(arj) > q.tA)) return;
    if (!(std::fabs(work->rhs[r]) < 1e8)) return;
    if (q.linear && flow_row_violation(ctx, work, r, q.x) > 0.001) return;
    const int sr = lp.rowSense[r];
    const bool twoSided = sr == BB_SENSE_E || (lp.rowFlags[r] & BB_ROW_TIGHT);
    if (!twoSided) {
      // An inequality may be added only with a multiplier that respects its direction. For a = 2,
      // q.sense = 1 and sr = 1, arj = -1 gives 2 and passes, while arj = 1 gives -2 and is
      // skipped.
      if (!(-(a * q.sense) / (sr * arj) > 0.0)) return;
      if (q.slack && std::fabs(q.slack[r]) > 0.001) return;
    }
    const int cls = lp.rowClass[r];
    if (cls == 12 || cls == 18) return;
    const double t = a * q.sense * arj;
    const bool vbSide = (work->vubLiteral[n + r] > 0 && t < 0.0) || (work->vlbLiteral[n + r] > 0 && t > 0.0);
    const bool vbClass = cls == 8 || cls == 16 || cls == 24;
    if (!q.classStrict) {
      if (vbClass && !vbSide) {
        ++pick.refused;
        return;
      }
    } else {
      // The retry takes the rows the first scan passed over: variable-bound rows on
      // the other side and the classes kept for special rows.
      const bool strictOk = cls == 7 || cls == 19 || cls == 20 || cls == 21 || cls == 27 || (vbClass && !vbSide);
      if (!strictOk) {
        ++pick.refused;
        return;
      }
    }
    cols.clear();
    vals.clear();
    for (const BbEntry &e : lp.rowMatrix[r])
      if (e.value != 0.0) cols.push_back(e.index), vals.push_back(e.value);
    const int len = static_cast<int>(cols.size());
    if (len > q.maxLen) {
      ++pick.refused;
      return;
    }
    if (v.integer(j) && (cls == 9 || cls == 17 || cls == 20 || cls == 21 || cls == 27 || cls == 33)) return;
    // Once a row is chosen, longer ones are not rated at all, so the length of the pick never
    // grows during the scan.
    if ((pick.row >= 0 && len > bestLen) || len >= 100) return;
    Rating e;
    if (!rate(v, q, cols, vals, a / arj, twoSided && sr == BB_SENSE_E, &e)) return;
    if (pick.row < 0 || better(e, best, q.vubSuccess, v.zeroTol)) {
      pick.row = r, pick.ar = arj;
      bestLen = len;
      best = e;
    }
  });
  return pick;
}

// vb_pool_cut holds the cut number plus one, with zero for no cut. An unset pick is returned
// whenever a test fails.
PathRowPick flow_path_pool_row(BnbContext *ctx, CutWorkspace *work, const PathRowQuery &q) {
  PathRowPick pick;
  if (!ctx->vb_pool_cut || q.j < 0 || q.j >= ctx->lpdata.nCols || ctx->vb_pool_cut[q.j] <= 0 || !ctx->work_model)
    return pick;
  View v(ctx, work);
  const int k = ctx->vb_pool_cut[q.j] - 1;
  char sc = 'N';
  pool_get_senses(ctx->work_model, 1, &k, &sc);
  std::vector<int> cols;
  std::vector<double> vals;
  double b = 0.0;
  if (sc == 'N' || !flow_path_row_entries(ctx, work, v.m + k, &cols, &vals, &b)) return pick;
  double ak = 0.0;
  for (size_t p = 0; p < cols.size(); ++p)
    if (cols[p] == q.j) ak = vals[p];
  const int len = static_cast<int>(cols.size());
  if (ak == 0.0 || !(std::fabs(b) < 1e8)) return pick;
  const double cs = sc == 'G' ? -1.0 : 1.0;
  if (sc != 'E' && !(-(q.sense * q.a) / (ak * cs) > 0.0)) return pick;
  Rating e;
  // The merge must bring in at least len - 2 continuous columns on balance; a cut of 4 entries
  // needs 2.
  if (!rate(v, q, cols, vals, q.a / ak, sc == 'E', &e) || e.nNew < len - 2) return pick;
  // Pool cuts are numbered after the model rows, the numbering that flow_path_row_entries decodes.
  pick.row = v.m + k;
  pick.ar = ak;
  return pick;
}

// Reads a model row or pool cut into the caller's vectors, which are cleared first. It returns
// false for an empty cut and then leaves rhs unset. Fixed columns stay in the entries of a model
// row but are folded into the right side of a cut.
bool flow_path_row_entries(BnbContext *ctx, CutWorkspace *work, int r, std::vector<int> *cols,
                           std::vector<double> *vals, double *rhs) {
  View v(ctx, work);
  cols->clear();
  vals->clear();
  if (r < v.m) {
    for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)])
      if (e.index >= 0 && e.index < v.n && e.value != 0.0) cols->push_back(e.index), vals->push_back(e.value);
    *rhs = work->rhs[r];
    return true;
  }
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  double b = 0.0;
  pool_peek_cut(ctx->work_model, r - v.m, nullptr, nullptr, nullptr, &nnz, &idx, &val, &b);
  if (nnz <= 0) return false;
  for (int p = 0; p < nnz; ++p) {
    const int c = idx[p];
    if (c < 0 || c >= v.n || val[p] == 0.0) continue;
    // A cut 3x + 2y <= 10 with x fixed at 2 is returned as 2y with right side 4. If the whole cut
    // is fixed, the result is true with no entries.
    if (v.fixed(c)) b -= val[p] * v.lb[c];
    else cols->push_back(c), vals->push_back(val[p]);
  }
  *rhs = b;
  return true;
}
