// Rewrite of implied-bound cuts in the pool: two-column disaggregation cuts become the
// variable-upper-bound cut of their column when that one is more violated, and every
// implied-bound cut is replaced by the best cut that the implication routine derives
// from it at the current point.  The cuts keep their pool positions.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/sep/implication.h"
#include "model/model.h"
#include "model/solution.h"

using namespace sepimpl;

namespace {

// Marks the slack of pool cut k integral or not in the integer map, as the add-cut rules
// do for a new cut.
void mark_slack(BnbContext *ctx, int k, int nnz, const int *idx, const double *val, double rhs) {
  BbIpData &ip = ctx->ipdata;
  // Slack positions follow the columns and then the rows: with 10 columns and 4 rows, cut k sits
  // at 14 + k.
  const int pos = ctx->lpdata.nCols + ctx->lpdata.nRows + k;
  if (!ip.colToInt || pos >= ip.colMapCapacity) return;
  // From 1e8 upwards the rhs is not tested for being whole and the slack counts as not integral.
  // Over two integer columns x - 5 b <= 0 has an integral slack; with 2.5 in place of 5 it has
  // not.
  bool integral = std::fabs(rhs) < 1e8 && std::fabs(rhs - std::round(rhs)) < ctx->zero_tol;
  for (int i = 0; i < nnz && integral; ++i) {
    const int j = idx[i];
    const bool isInt = j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
    integral = isInt && std::fabs(val[i] - std::round(val[i])) < ctx->zero_tol;
  }
  // The position may still carry the mark of the replaced cut, so -1 has to be written as well.
  ip.colToInt[pos] = integral ? k : -1;
}

}  // namespace

// The first pass depends on rewriteDisagg, the second on a non-null store; the result is the sum
// of both. A missing point or scratch map gives 0 and leaves the pool as it was.
int sep_implied_bound_cuts(BnbContext *ctx, CutWorkspace *work, CutCandidate *store, const double *x, double tol,
                           int rewriteDisagg) {
  KXmodel w = ctx->work_model;
  if (!w || !x) return 0;
  Env E(ctx, work, x);
  if (!E.ok() || !maps_ready(ctx)) return 0;
  const int n = E.n, m = E.m;
  const double t = std::max(1e-4, tol);
  int count = 0;
  pool_get_count(w, &count, nullptr);
  if (count == 0) return 0;
  // The basis, when the model has one to read.
  std::vector<int> colStat, rowStat;
  bool basis = false;
  int lpRows = 0;
  if (!ctx->is_nonlinear) {
    lpRows = mdl_lp_row_count(w);
    colStat.assign(static_cast<size_t>(w->nVars) + 1, 0);
    rowStat.assign(static_cast<size_t>(std::max(lpRows, 0)) + 1, 0);
    basis = KXgetBasis(w, colStat.data(), rowStat.data()) == 0;
  }
  // Cut rows follow the m model rows in the LP. A cut beyond the LP's last row, or a missing
  // basis, gives -1, which the tests below keep apart from nonbasic.
  auto row_basic = [&](int k) -> int {
    if (!basis || m + k >= lpRows) return -1;  // unknown
    return rowStat[static_cast<size_t>(m + k)] == KX_BASTYPE_BAS ? 1 : 0;
  };
  auto col_basic = [&](int j) { return basis && colStat[static_cast<size_t>(j)] == KX_BASTYPE_BAS; };
  std::vector<int> list(static_cast<size_t>(count) + 1);
  int replaced = 0;
  if (rewriteDisagg) {
    int k = 0;
    (void)pool_list_class_cuts(w, list.data(), &k, std::min(count, n + 1), 2, x, tol, CUT_CLASS_DISAGG);
    for (int q = 0; q < k; ++q) {
      const int c = list[static_cast<size_t>(q)];
      char sense = 'L';
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      double rhs = 0.0;
      pool_peek_cut(w, c, nullptr, &sense, nullptr, &nnz, &idx, &val, &rhs);
      if (nnz != 2 || !idx || !val) continue;
      // e becomes activity minus rhs: positive when an L cut is violated, negative when it is
      // slack.
      double e = 0.0;
      for (int i = 0; i < 2; ++i) e += val[i] * x[idx[i]];
      e -= rhs;
      const int rb = row_basic(c);
      if (rb == 0 && col_basic(idx[0]) && col_basic(idx[1])) continue;
      int j = -1;
      for (int i = 0; i < 2 && j < 0; ++i)
        if (idx[i] >= 0 && idx[i] < n && !E.binary(idx[i])) j = idx[i];
      if (j < 0) continue;
      const int other = idx[0] == j ? idx[1] : idx[0];
      // A cut is open to replacement when it is slack by more than t or its slack is basic. With a
      // nonbasic slack the last term comes down to column other being nonbasic.
      const bool ok = e < -t || rb == 1 || (rb == 0 && (!col_basic(j) || !col_basic(other)) && !col_basic(other));
      if (!ok || E.lb[j] != 0.0 || !(E.ub[j] > 0.0) || !(E.ub[j] < 1e28)) continue;
      const int lit = E.link(j);
      if (!lit) continue;
      const double y = E.lit_value(lit);
      // The new cut must beat t and also the old violation by a margin. With e = 0.2 and t = 1e-4
      // the margin is 2e-5, so its violation must exceed 0.20002.
      if (!(x[j] - y * E.ub[j] > std::max(t, e + std::max(1e-5, std::max(e, 0.0) * t)))) continue;
      const int b = E.lit_col(lit);
      int ni[2];
      double nv[2];
      // With an upper bound of 5 a plain literal gives x_j - 5 b <= 0; a complemented one gives
      // x_j <= 5 (1 - b), that is x_j + 5 b <= 5.
      const double cb = E.lit_plain(lit) ? -E.ub[j] : E.ub[j];
      const double nr = E.lit_plain(lit) ? 0.0 : E.ub[j];
      if (j < b) ni[0] = j, nv[0] = 1.0, ni[1] = b, nv[1] = cb;
      else ni[0] = b, nv[0] = cb, ni[1] = j, nv[1] = 1.0;
      if (pool_replace_cut(w, c, 2, nr, ni, nv, 'L', CUT_CLASS_DISAGG)) {
        mark_slack(ctx, c, 2, ni, nv, nr);
        // The mark makes the per-row routine pass over this column when it looks for single
        // disaggregation cuts.
        E.mark_done(j);
        ++replaced;
      }
    }
  }
  // The caller's store just switches this pass on; candidates go to own, and dummy stands in for
  // the cut count.
  if (store) {
    int k = 0;
    (void)pool_list_class_cuts(w, list.data(), &k, count, 1, x, tol, CUT_CLASS_IBOU);
    // A store of its own, with room for any cut over the columns.
    std::vector<int> sIdx(static_cast<size_t>(n) + 1);
    std::vector<double> sVal(static_cast<size_t>(n) + 1);
    CutCandidate own{};
    own.indices = sIdx.data();
    own.values = sVal.data();
    std::vector<int> cols;
    std::vector<double> vals;
    int dummy = 0;
    for (int q = 0; q < k; ++q) {
      const int c = list[static_cast<size_t>(q)];
      char sense = 'L';
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      double rhs = 0.0;
      pool_peek_cut(w, c, nullptr, &sense, nullptr, &nnz, &idx, &val, &rhs);
      if (nnz <= 0 || !idx || !val || sense == 'E' || sense == 'N') continue;
      cols.assign(idx, idx + nnz);
      vals.assign(val, val + nnz);
      // Without this reset a candidate left from the previous pool cut could be taken for this
      // one.
      own.nnz = 0;
      own.violation = 0.0;
      own.sense = 0;
      own.implied.count = 0;
      ImplRowArgs ra;
      ra.work = work, ra.store = &own, ra.count = &dummy, ra.limit = 1 << 30, ra.x = x;
      // A G cut is negated by the routine: 2 x >= 4 is read as -2 x <= -4.
      ra.direction = sense == 'G' ? -1 : 1;
      ra.len = nnz, ra.cols = cols.data(), ra.coefs = vals.data(), ra.rhs = rhs;
      // Row -1 says that no model row stands behind the inequality, which rules out the flow
      // implication step.
      ra.minViol = t, ra.minEff = ctx->cut_tol, ra.row = -1, ra.twoSided = 0, ra.aggr = 0, ra.mask = 32;
      (void)sep_implication_cuts(ctx, ra);
      // A sense of 0 means that nothing was stored. Results with two columns or fewer are not
      // taken either.
      if (own.sense == 0 || !(own.violation > t) || own.nnz <= 2) continue;
      const char ns = own.sense < 0 ? 'G' : 'L';
      const int cls = std::string(own.tag) == "IBOU" ? CUT_CLASS_IBOU : CUT_CLASS_DISAGG;
      if (pool_replace_cut(w, c, own.nnz, own.rhs, own.indices, own.values, ns, cls)) {
        mark_slack(ctx, c, own.nnz, own.indices, own.values, own.rhs);
        ++replaced;
      }
    }
  }
  return replaced;
}
