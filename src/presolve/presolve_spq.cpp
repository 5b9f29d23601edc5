// The 'spq' pass: a column of one product term of a quadratic objective, alone in a
// linear equality row where its bounds are implied, is substituted out through the
// row.  x_j = (b - sum a_m x_m) / a_j turns q x_j x_k into a cost of x_k and products
// of x_k with the row's other columns.
#include <algorithm>
#include <cmath>
#include <new>

#include "model/queries.h"
#include "presolve/presolve_ctx.h"
#include "env/options/lp_options.h"

namespace {

// Whether row r (with column j's coefficient a) implies both bounds of column j.
bool implied_free(const LpPresolveCtx *ctx, int r, int j, double a) {
  const BbLpData *w = ctx->work;
  const double lb = ctx->lb[j], ub = ctx->ub[j];
  const BbRowRest rest = prop_row_activity_remove(w, r, a, lb, ub);
  bool lower = false, upper = false;
  // A bound beyond BB_ACT_INF but short of BB_INF fails at once: it is neither truly infinite nor
  // small enough to test against the row.
  if (lb <= -BB_ACT_INF) {
    lower = lb <= -BB_INF;
  } else {
    bool have = false;
    double t = 0.0;
    // With a > 0, x_j is lowest when the rest of the row is at its maximum; a negative a swaps the
    // roles. An incomplete activity gives no implied bound.
    if (a > 0.0 && rest.maxComplete) { t = rest.maxResidual / a; have = true; }
    if (a < 0.0 && rest.minComplete) { t = rest.minResidual / a; have = true; }
    // Since t >= lb already, the size test matters only for huge bounds: t must be at least -1e8,
    // or at least lb / 1e8 (lb = -1e18 admits t = -5e9).
    lower = have && t >= lb && (t >= -1e8 || t >= lb / 1e8);
  }
  if (ub >= BB_ACT_INF) {
    upper = ub >= BB_INF;
  } else {
    bool have = false;
    double t = 0.0;
    if (a < 0.0 && rest.maxComplete) { t = rest.maxResidual / a; have = true; }
    if (a > 0.0 && rest.minComplete) { t = rest.minResidual / a; have = true; }
    upper = have && t <= ub && (t <= 1e8 || t <= ub / 1e8);
  }
  return lower && upper;
}

struct Candidate {
  int col, row;
  double a;
};

}  // namespace

// Works in two phases: candidates and term counts are gathered and checked first, and costs, rows
// and columns change only for accepted substitutions. Returns 0 when nothing was substituted, 1
// otherwise, or PRE_R_NOMEM, which can leave some substitutions applied.
int pre_nonlinear_pass(LpPresolveCtx *ctx, KXmodel model, PresolveCounts *counts,
                       PresolveRecord *record) {
  BbLpData *w = ctx->work;
  if (w->nQuadTerms == 0 || w->nonlinearObjTerms == 0 || ctx->isInt) return 0;
  const double z = std::max(1e-10, ctx->options ? ctx->options->dAijZeroTol : 0.0);
  const double sigma = w->objSign;
  QuadAddTerms &qa = ctx->quadAdd;
  pre_compact_matrices(ctx);
  std::vector<Candidate> cand;
  std::vector<int> termCount, partner;
  std::vector<double> prod;
  std::vector<char> consumed;
  try {
    for (int j = 0; j < w->nModelCols; ++j) {
      if (ctx->colCount[j] != 1 || !(w->colFlags[j] & BB_ROW_NONLINEAR)) continue;
      int r = -1;
      double a = 0.0;
      pre_col_first_live_entry(ctx, j, &r, &a);
      if (r < 0 || prop_row_type(w, r) != 'E' || (w->rowFlags[r] & BB_ROW_NONLINEAR) ||
          std::fabs(a) <= z)
        continue;
      if (w->rowFlags[r] & BB_ROW_INEXACT) prop_activity_reset_row(w, r, ctx->rhs.data(), ctx->colCount);
      if (implied_free(ctx, r, j, a)) cand.push_back({j, r, a});
    }
    if (cand.empty()) return 0;

    QcTermList qt;
    if (mdl_read_qc_terms(model, &qt) != 0 || qt.row.empty()) return 0;
    const int nq = static_cast<int>(qt.row.size());
    const std::vector<int> &kr = qt.row, &c1 = qt.col1, &c2 = qt.col2;
    const std::vector<double> &qv = qt.value;
    const int n = w->nCols;
    termCount.assign(n, 0);
    partner.assign(n, -1);
    prod.assign(n, 0.0);
    consumed.assign(n, 0);
    if (qa.substituted.empty()) qa.substituted.assign(n, 0);
    auto removed = [&](int c) { return ctx->colCount[c] < 0 || qa.substituted[c]; };
    for (int t = 0; t < nq; ++t) {
      if (kr[t] != -1 || qv[t] == 0.0) continue;
      const int i = c1[t], j = c2[t];
      if (i < 0 || j < 0 || i >= w->nModelCols || j >= w->nModelCols) return 0;
      if (i == j) {
        // A square counts twice, so its column can never pass the test for a single term.
        termCount[i] += 2;
      } else if (removed(i) || removed(j)) {
        // The live column still counts this term but gets no partner from it, so a column with
        // only such a term is rejected by k < 0.
        if (!removed(i)) termCount[i] += 1;
        if (!removed(j)) termCount[j] += 1;
      } else {
        termCount[i] += 1;
        termCount[j] += 1;
        // Later terms overwrite these, so they are meaningful only where termCount is 1.
        prod[i] = prod[j] = qv[t];
        partner[i] = j;
        partner[j] = i;
      }
    }

    struct Accepted {
      int j, r, k;
      double a, t;
    };
    std::vector<Accepted> acc;
    std::vector<char> rowUsed(w->nRows, 0);
    for (const Candidate &c : cand) {
      const int j = c.col, k = partner[j];
      if (termCount[j] != 1 || k < 0 || removed(k) || consumed[j] || consumed[k] ||
          rowUsed[c.row])
        continue;
      double ark = 0.0;
      for (const BbEntry &e : w->rowMatrix[c.row])
        if (e.index == k && e.value != 0.0 && ctx->colCount[e.index] >= 0) ark += e.value;
      const double q = prod[j];
      // Substituting creates a square of x_k with the sign of -ark * q * a; it is accepted only
      // when that sign agrees with the objective's, so ark = 0 is refused too.
      if (ark == 0.0 || !(-sigma * ark * q * c.a > 0.0)) continue;
      acc.push_back({j, c.row, k, c.a, q / c.a});
      // Keeps the accepted substitutions of one pass from sharing a product column or a row.
      consumed[j] = consumed[k] = 1;
      rowUsed[c.row] = 1;
    }
    if (acc.empty()) return 0;

    for (const Accepted &s : acc) {
      // The record keeps the row and the column's cost before the costs move.
      if (!pre_push_nl_subst(ctx, record, s.r, s.j, s.k, s.t * s.a)) return PRE_R_NOMEM;
      w->colFlags[s.k] |= BB_ROW_NONLINEAR;
      // Example: 6 x_j x_k with row 2 x_j - 3 x_k + x_m = 4 gives t = 3, and x_k gains cost 12.
      ctx->cost[s.k] += ctx->rhs[s.r] * s.t;
      // The column's own cost is spread over the row: cost 2 in that example gives y = -1, adding
      // 3 to x_k's cost, -1 to x_m's and 4 to the constant.
      const double y = -ctx->cost[s.j] / s.a;
      for (const BbEntry &e : w->rowMatrix[s.r]) {
        const int m = e.index;
        if (m == s.j || e.value == 0.0 || ctx->colCount[m] < 0) continue;
        qa.col1.push_back(std::min(s.k, m));
        qa.col2.push_back(std::max(s.k, m));
        // Squares are stored doubled because they are evaluated with a factor 0.5: the example
        // stores 18 for x_k squared (9 in effect) and -3 for x_k x_m.
        qa.value.push_back(m == s.k ? -2.0 * e.value * s.t : -e.value * s.t);
        w->colFlags[m] |= BB_ROW_NONLINEAR;
        ctx->cost[m] += e.value * y;
      }
      // From here the model's own product with this column is skipped when quadratic terms are
      // read; the added terms replace it.
      qa.substituted[s.j] = 1;
      if (!pre_remove_row_lp(s.r, ctx, record, counts, 1)) return PRE_R_NOMEM;
      counts->cols -= 1;
      ctx->colCount[s.j] = -1;
      w->objConstant -= ctx->rhs[s.r] * y;
    }
  } catch (const std::bad_alloc &) {
    return PRE_R_NOMEM;
  }
  return 1;
}
