// Implied-bound fixing: a row whose activity limit equals its right-hand side forces
// every one of its columns to the bound that attains that limit (a forcing row).  The
// row goes and its columns are fixed.  Postsolve picks the row's dual from all of its
// columns' reduced costs (the forcing-row record), so that each fixed column's reduced
// cost has the sign of the bound it sits at and exactly one of the row and its columns
// becomes basic.  Both variants of the pass share the reduction; with a start basis a
// row is only taken when the row and its columns hold exactly one basic entry, so the
// reduced basis keeps one basic entry per row.  On the linear path the rows of the
// fixed columns then go through the equality-row reductions: a row left with one or
// two entries fixes or substitutes its columns, and so on for the columns fixed there.
#include <cmath>

#include "presolve/pass_col_reduce.h"
#include "presolve/presolve_unwind.h"

namespace {

struct Forced {
  std::vector<int> cols;
  std::vector<double> coefs, sides, values;
  void clear() {
    cols.clear();
    coefs.clear();
    sides.clear();
    values.clear();
  }
};

// Fills f with row r's live columns and the bound each is forced to; false when the
// row is not forcing or one of its columns may not be fixed.
bool forcing_row(const LpPresolveCtx *ctx, int r, double z, int *marker, Forced *f) {
  const BbLpData *w = ctx->work;
  const char t = prop_row_type(w, r);
  if (t != 'L' && t != 'G' && t != 'E') return false;
  const int n = w->termCount[r];
  const double tol = z * (1.0 + std::fabs(ctx->rhs[r]));
  const bool atLo = (t == 'L' || t == 'E') && w->minCount[r] == n &&
                    std::fabs(w->minResidual[r]) <= tol;
  const bool atHi = !atLo && (t == 'G' || t == 'E') && w->maxCount[r] == n &&
                    std::fabs(w->maxResidual[r]) <= tol;
  if (!atLo && !atHi) return false;
  // The row tolerance is relative to the right-hand side, so a row of large terms may
  // pass with a slack far above the size of its small terms.  Fixing at the bounds moves
  // each column by up to slack / |a|: a column is forced only when that is within z of
  // its own size (a row 2e4 short of its limit beside a term of 18 x would otherwise pin
  // x 1e3 units away from where the other rows need it).
  const double slack = std::fabs(atLo ? w->minResidual[r] : w->maxResidual[r]);
  *marker = t == 'E' ? FORCING_DUAL_FREE : t == 'L' ? FORCING_DUAL_NONPOS : FORCING_DUAL_NONNEG;
  f->clear();
  int basic = pre_has_basis(ctx) && ctx->rowBasis[r] >= 0 ? 1 : 0;
  for (const BbEntry &e : w->rowMatrix[r]) {
    const int j = e.index;
    if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
    if (std::fabs(e.value) < 1e-8 || (w->colFlags[j] & BB_ROW_NONLINEAR) ||
        (ctx->isInt && j < w->nModelCols && ctx->isInt[j]))
      return false;
    const bool toLower = (e.value > 0.0) == atLo;
    const double L = ctx->lb[j], U = ctx->ub[j], v = toLower ? L : U;
    if (!(std::fabs(v) < BB_ACT_INF)) return false;
    if (slack > std::fabs(e.value) * z * (1.0 + std::fabs(v))) return false;
    if (pre_has_basis(ctx) && ctx->colBasis[j] >= 0) ++basic;
    f->cols.push_back(j);
    f->coefs.push_back(e.value);
    f->sides.push_back(U - L <= z * (1.0 + std::fabs(v)) ? 0.0 : toLower ? 1.0 : -1.0);
    f->values.push_back(v);
  }
  if (f->cols.empty()) return false;
  return !pre_has_basis(ctx) || basic == 1;
}

// The rows of the fixed columns in *fixed (which grows while they are treated) through
// the equality-row reductions.  0, or a failure code of those reductions.
int follow_fixed_columns(LpPresolveCtx *ctx, std::vector<int> *fixed, std::vector<char> *marked,
                         std::vector<int> *touched) {
  BbLpData *w = ctx->work;
  std::vector<int> rows;
  for (size_t q = 0; q < fixed->size(); ++q) {
    rows.clear();
    for (const BbEntry &e : w->colMatrix[(*fixed)[q]])
      if (e.value != 0.0 && pre_row_live(ctx, e.index)) rows.push_back(e.index);
    if (rows.empty()) continue;
    const int st = pre_eq_row_pass(ctx, static_cast<int>(rows.size()), rows.data(), fixed, marked,
                                   touched);
    if (st < 0 || st > 2) return st;
  }
  return 0;
}

int forcing_pass(LpPresolveCtx *ctx, bool followRows, bool countersCurrent) {
  BbLpData *w = ctx->work;
  PresolveRecord *rec = ctx->record;
  const double z = std::fmax(1e-10, w->coefTol);
  Forced f;
  std::vector<int> fixed, touched;
  std::vector<char> marked;
  int changed = 0;
  for (int r = 0; r < w->nRows; ++r) {
    if (!pre_row_live(ctx, r) || (w->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    // Each forcing row taken sets changed before the next row is looked at.
    if (!countersCurrent || changed) prop_activity_reset_row(w, r, ctx->rhs.data(), ctx->colCount);
    int marker = 0;
    if (!forcing_row(ctx, r, z, &marker, &f)) continue;
    const int k = static_cast<int>(f.cols.size());
    if (!pre_push_forcing_row(rec, r, marker, f.cols.data(), f.coefs.data(), f.sides.data(), k))
      return PRE_R_NOMEM;
    for (int t = 0; t < k; ++t) {
      const int j = f.cols[t];
      const double L = ctx->lb[j], U = ctx->ub[j], v = f.values[t];
      ctx->lb[j] = ctx->ub[j] = v;
      if (v != L) prop_lb_changed(w, j, L, v);
      if (v != U) prop_ub_changed(w, j, U, v);
      // The row's dual is chosen by the forcing-row record, so no row is named here.
      if (!pre_fix_col_lp(ctx, rec, j, &ctx->counts, -1, -1, L, U, 0, -1)) return PRE_R_NOMEM;
    }
    if (!pre_remove_row_lp(r, ctx, rec, &ctx->counts, 1)) return PRE_R_NOMEM;
    changed = 1;
    if (followRows) {
      if (marked.empty()) marked.assign(w->nCols, 0);
      fixed = f.cols;
      touched.clear();
      const int st = follow_fixed_columns(ctx, &fixed, &marked, &touched);
      if (st) return st;
      for (const int j : touched) marked[j] = 0;
    }
  }
  return changed ? PRE_R_CHANGED : PRE_R_NONE;
}

}  // namespace

int pre_forcing_rows(LpPresolveCtx *ctx, bool countersCurrent) {
  return forcing_pass(ctx, true, countersCurrent);
}
int pre_implied_fix_cols(LpPresolveCtx *ctx, bool countersCurrent) {
  return forcing_pass(ctx, false, countersCurrent);
}
