// The two kernels of the elimination pass: a sweep over the ranked candidate columns
// and a sweep over the equality rows with two live entries.  Each chooses a pivot row,
// keeps an integer column's value integral through the row's data, checks the pivot,
// compares its fill with the limit and substitutes; refused columns are marked so that
// the next candidate list ranks or skips them.
#include <algorithm>
#include <cmath>

#include "presolve/mip/eli.h"

namespace {

// A pivot (row p, column k, coefficient a) keeps an integer-like k integral: its value
// b/a - sum (a_pl / a) x_l is integral for integral x_l.
bool integral_pivot(EliPass *P, int p, int k, double a, bool doubletonKernel) {
  MipPresolveCtx *ctx = P->ctx;
  if (!mprb_eli_int_like(P, k)) return true;
  const double eps = std::min(1e-7, std::min(P->ftol, P->itol));
  const double ratio = std::fabs(ctx->rhs[p] / a);
  if (ratio >= 1e8 || std::fabs(std::round(ratio) - ratio) >= eps) return false;
  if (ctx->lp->rowFlags[p] & BB_ROW_NONLINEAR) return false;
  int nAll = 0, nInt = 0, nFlag = 0;
  double mu = 1.0;
  for (const MpreEntry &e : P->B) {
    const double v = std::fabs(e.value);
    if (v > 1e8) return false;
    mu = std::min(mu, v);
    ++nAll;
    const bool flagged = !mpre_is_int(ctx, e.index) && mprb_eli_int_like(P, e.index);
    if (mpre_is_int(ctx, e.index) || e.index == k) ++nInt;
    if (flagged) ++nFlag;
  }
  const bool kFlagged = !mpre_is_int(ctx, k);
  if (nAll > 0 && nInt == nAll) {
    if (nFlag == 1 && kFlagged) return !doubletonKernel;
    int nMin = 0;
    for (const MpreEntry &e : P->B) {
      const double q = e.value / mu;
      if (std::fabs(q) > 1e8 || std::fabs(q - std::round(q)) > (std::fabs(std::round(q)) + 1) * P->ztol) return false;
      nMin += std::fabs(std::fabs(e.value) - mu) < P->ztol;
    }
    if (nMin == nAll) return std::fabs(mu - std::fabs(a)) < P->ztol;
    return !doubletonKernel && std::fabs(a) == 1.0 && std::fabs(mu - 1.0) < P->ztol;
  }
  if (doubletonKernel) return false;
  if (nFlag == nAll || (kFlagged && nInt + nFlag - 1 == nAll)) return std::fabs(a) == 1.0 && std::fabs(mu - 1.0) < P->ztol;
  return false;
}

// The fill of an accepted pivot is within the limit (general integer columns with room
// for a third more when the limit is high).
bool fill_ok(EliPass *P, int j, int fill, int F) {
  if (fill <= F) return true;
  const MipPresolveCtx *ctx = P->ctx;
  return mpre_is_int(ctx, j) && F >= 51 && 3 * fill <= 4 * F && ctx->ub[j] - ctx->lb[j] >= 2;
}

// Substitutes j through r (B loaded, pivot accepted): 1 done, -1 infeasible (flag
// set), -2 a record or fixing failed.
int substitute(EliPass *P, int r, int j, double a, int otherRow) {
  MipPresolveCtx *ctx = P->ctx;
  if (ctx->lp->rowSense[r] != MPRE_SENSE_E) {
    mpre_keep_row_bounds(ctx, r);
    ctx->lp->rowClass[r] = 9;
    mpre_set_sense(ctx, r, MPRE_SENSE_E);
  }
  mpre_keep_row_bounds(ctx, r);
  if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, ctx->rhs[r], P->B, j, a, 0)) return -2;
  P->fixList.clear();
  const int pv = mprb_eli_pivot(P, r, j, a, otherRow);
  P->E += 1;
  if (pv > 2) return -2;
  if (pv < 0) {
    P->infeasible = 1;
    return -1;
  }
  for (int k : P->fixList) {
    if (ctx->colCount[k] < 0) continue;
    const int ok = mpre_is_int(ctx, k) ? pre_fix_col_value(ctx, ctx->record, k, P->counts)
                                       : pre_fix_col_real(ctx, ctx->record, k, P->counts);
    if (!ok) return -2;
  }
  return 1;
}

// A refused pivot of column j is marked (fill < 0: refused by the check).
void mark_refused(EliPass *P, int j, bool accepted, int fill) {
  P->colMark[j] |= ELI_COL_FILL;
  if (accepted) P->colFill[j] = fill;
  else P->colMark[j] |= ELI_COL_REFUSED;
}

// A bounded j keeps its bounds in a point computed from the pivot row only as exactly
// as the other columns of the row keep theirs.  A reduced point holds continuous
// columns to their bounds within the solve's tolerance alone, and postsolve's clamp
// of j onto its bounds would move that error into the pivot row; integer columns come
// back integral.  So a bounded j goes only through a row whose other columns are
// integer.
bool exact_bounds(EliPass *P, int j) {
  const MipPresolveCtx *ctx = P->ctx;
  if (ctx->lb[j] <= -BB_ACT_INF && ctx->ub[j] >= BB_ACT_INF) return true;
  for (const MpreEntry &e : P->B)
    if (e.index != j && !mpre_is_int(ctx, e.index)) return false;
  return true;
}

// Column j's pivot through r: 1 substituted, 0 not, or a substitute() failure.
int try_pivot(EliPass *P, int r, int j, int kind, int F, bool doubletonKernel) {
  double mx = 0.0;
  mprb_eli_load_row(P, r, &P->B, &mx);
  P->rowMax[r] = mx;
  const double a = mpre_coef(P->ctx, r, j);
  if (a == 0.0 || !integral_pivot(P, r, j, a, doubletonKernel)) return 0;
  if (!exact_bounds(P, j)) {
    mark_refused(P, j, false, 0);
    return 0;
  }
  int fill = 0, otherRow = -1;
  const int ok = mprb_eli_check_pivot(P, r, j, a, kind == 2, &fill, &otherRow);
  if (!ok || !(doubletonKernel ? fill <= F : fill_ok(P, j, fill, F))) {
    mark_refused(P, j, ok != 0, fill);
    return 0;
  }
  return substitute(P, r, j, a, otherRow);
}

}  // namespace

int mprb_eli_columns(EliPass *P, const std::vector<int> &cand, int F, int Lint, int Lcont) {
  MipPresolveCtx *ctx = P->ctx;
  int changed = 0;
  for (int j : cand) {
    const int c = ctx->colCount[j];
    if (c <= 0) continue;
    if ((c > Lint && mprb_eli_int_like(P, j)) || c > Lcont) break;
    if (!mpre_col_reducible(ctx, j)) continue;
    mprb_eli_load_col(P, j, &P->A);
    int kind = 0, row = -1, len = 0;
    const int res = mprb_eli_choose_pivot_row(P, j, P->n, 2 * F, &kind, &row, &len);
    if (res == 2) {
      changed = 1;
      continue;
    }
    if (res < 0) return P->infeasible ? changed : (changed ? -2 : -3);
    if (res == 0) continue;
    const int t = try_pivot(P, row, j, kind, F, false);
    if (t == 1) changed = 1;
    else if (t == -1) return 1;
    else if (t < 0) return changed ? -2 : -3;
  }
  return changed;
}

int mprb_eli_doubleton_rows(EliPass *P, int F) {
  MipPresolveCtx *ctx = P->ctx;
  int changed = 0;
  size_t t = 0;
  auto drop = [&](size_t at) {
    P->inDbl[P->dbl[at]] = 0;
    P->dbl[at] = P->dbl.back();
    P->dbl.pop_back();
  };
  while (t < P->dbl.size()) {
    const int r = P->dbl[t];
    std::vector<MpreEntry> rowR;
    double mx = 0.0;
    if (!mpre_row_removed(ctx, r)) mprb_eli_load_row(P, r, &rowR, &mx), P->rowMax[r] = mx;
    if (mpre_row_removed(ctx, r) || rowR.size() != 2 || ctx->lp->rowSense[r] != MPRE_SENSE_E) {
      drop(t);
      continue;
    }
    bool done = false;
    for (int side = 0; side < 2 && !done; ++side) {
      const int k = rowR[side].index;
      if (!mpre_col_reducible(ctx, k) || ctx->colCount[k] < 0) continue;
      mprb_eli_load_col(P, k, &P->A);
      int kind = 0, p = -1, len = 0;
      const int res = mprb_eli_choose_pivot_row(P, k, 2, 4 * F, &kind, &p, &len);
      if (res == 2) {
        if (!mpre_row_removed(ctx, r) && mprb_eli_row_len(P, r) == 1) {
          const int s = mprb_eli_singleton_row(P, r);
          if (s < 0) {
            P->infeasible = 1;
            return 1;
          }
          if (s > 2) return changed ? -2 : -3;
        }
        changed = 1, done = true;
        break;
      }
      if (res < 0) return P->infeasible ? changed : (changed ? -2 : -3);
      if (p < 0) p = r;
      // In mode 1, and for integer-like columns beyond it, only two-entry rows serve.
      if (p != r && (P->mode == 1 || (P->mode > 1 && mprb_eli_int_like(P, k))) && mprb_eli_row_len(P, p) > 2) continue;
      const int st = try_pivot(P, p, k, kind, F, true);
      if (st == -1) return 1;
      if (st < 0) return changed ? -2 : -3;
      if (st == 1) changed = 1, done = true;
    }
    // After a change the same place is looked at again (a removed r leaves the list).
    if (!done) ++t;
  }
  return changed;
}
