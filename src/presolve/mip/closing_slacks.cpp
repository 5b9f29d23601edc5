// Slack columns of the closing passes.  'sps': an integer column with a cost that only
// one inequality row holds back in the cost's direction gets that row as an equality
// with a continuous slack column.  'sp2': an appended column that is still a zero-cost
// singleton whose bounds its equality implies (or leaves free) goes, and the row is an
// inequality again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/mip_presolve.h"

namespace {

bool finite_int_bounds(const MipPresolveCtx *ctx, int j) {
  return ctx->lb[j] > -2147483646.0 && ctx->ub[j] < 2147483645.0;
}

// Column flag of columns that the slack pass leaves in place.
constexpr unsigned kKeepColumn = 64;

}  // namespace

int mpre_pass_sps(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (!ctx->ip || ctx->lp->minCount.empty()) return 0;
  BbLpData *lp = ctx->lp;
  const double ft = mpre_feas_tol(ctx);
  std::vector<char> marked(static_cast<size_t>(ctx->m), 0);
  int made = 0;
  // Row r gets its slack: 1 appended, 0 the row is passed over, -1 the pass ends.
  auto slack_row = [&](int r, bool up) -> int {
    if (marked[r]) return 0;
    const int cls = lp->rowClass[r];
    const bool classOk = cls == ROWCLASS_MIXED || cls == ROWCLASS_INT_GENERAL || cls == ROWCLASS_INT_CONT_MULTI ||
                         (!up && cls == ROWCLASS_MIXED_BIN);
    if (!classOk) return 0;
    if (lp->rowFlags[r] & BB_ROW_INEXACT) {
      mpre_refresh_row(ctx, r);
      lp->rowFlags[r] &= ~static_cast<unsigned>(BB_ROW_INEXACT);
    }
    const int s = lp->rowSense[r];
    const int K = s == MPRE_SENSE_L ? lp->minCount[r] : lp->maxCount[r];
    if (K == lp->termCount[r]) return 0;
    double amax = 0.0, amin = HUGE_VAL;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      amax = std::max(amax, std::fabs(e.value));
      amin = std::min(amin, std::fabs(e.value));
    }
    if (amax * 100.0 >= amin * 1e8) return 0;
    if (lp->termCount[r] <= 1) return -1;
    if (mpre_append_column(ctx, counts, r, s == MPRE_SENSE_L ? 1.0 : -1.0, 0.0, 1e30) < 0) return -1;
    mpre_set_sense(ctx, r, MPRE_SENSE_E);
    lp->rowFlags[r] |= BB_ROW_INEXACT;
    marked[r] = 1;
    ++made;
    return 1;
  };
  const int nInt = ctx->ip->nIntCols;
  for (int k = 0; k < nInt; ++k) {
    const int j = ctx->ip->intCols[k];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] <= 0) continue;
    const double c = ctx->cost[j];
    if (!(std::fabs(c) > 1e-6) || !(ctx->lb[j] < ctx->ub[j]) || !finite_int_bounds(ctx, j)) continue;
    if (static_cast<size_t>(j) < lp->colFlags.size() && (lp->colFlags[j] & BB_COL_NONLINEAR)) continue;
    int down = -1, up = -1, nDown = 0, nUp = 0;
    bool skip = false;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      const int r = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
      const int s = lp->rowSense[r];
      if (s == MPRE_SENSE_N) continue;
      if (s == MPRE_SENSE_E || (lp->rowFlags[r] & (BB_ROW_NONLINEAR | BB_ROW_TIGHT))) {
        skip = true;
        break;
      }
      if (e.value * s <= 0) down = r, ++nDown;
      else up = r, ++nUp;
    }
    if (skip) continue;
    const double cs = c * lp->objSign;
    if (nDown == 1 && cs >= ft) {
      const int t = slack_row(down, false);
      if (t < 0) return made;
    }
    if (nUp == 1 && cs <= -ft) {
      const int t = slack_row(up, true);
      if (t < 0) return made;
    }
  }
  return made;
}

int mpre_pass_sp2(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (ctx->lp->minCount.empty()) return 0;
  BbLpData *lp = ctx->lp;
  const double zt = mpre_zero_tol(ctx);
  int removed = 0;
  for (int j = ctx->nL; j < ctx->n; ++j) {
    if (ctx->colCount[j] != 1 || ctx->cost[j] != 0.0) continue;
    if (static_cast<size_t>(j) < lp->colFlags.size() && (lp->colFlags[j] & kKeepColumn)) continue;
    double a = 0.0;
    const int r = mpre_first_live_entry(ctx, j, &a);
    if (r < 0 || lp->rowSense[r] != MPRE_SENSE_E || (lp->rowFlags[r] & BB_ROW_NONLINEAR) ||
        (static_cast<int>(lp->rowFlags2.size()) > r && (lp->rowFlags2[r] & BB_ROW_NONLINEAR)))
      continue;
    if (lp->rowFlags[r] & BB_ROW_INEXACT) mpre_refresh_row(ctx, r);
    const double l = ctx->lb[j], u = ctx->ub[j];
    const bool isInt = mpre_is_int(ctx, j);
    const bool lowFree = l <= -1e28 || (isInt && l <= -2147483646.0);
    const bool upFree = u >= 1e28 || (isInt && u >= 2147483645.0);
    // The other entries of the row: j's own contributions taken out.
    const int T = lp->termCount[r];
    int cMin = lp->minCount[r], cMax = lp->maxCount[r];
    double rMin = lp->minResidual[r], rMax = lp->maxResidual[r], v;
    if (prop_min_contrib(a, l, u, &v)) --cMin, rMin += v;
    if (prop_max_contrib(a, l, u, &v)) --cMax, rMax += v;
    const bool lowImplied = (cMax == T - 1 && a > 0 && rMax / a + zt >= l) || (cMin == T - 1 && a < 0 && rMin / a + zt >= l);
    const bool upImplied = (cMax == T - 1 && a < 0 && u >= rMax / a - zt) || (cMin == T - 1 && a > 0 && u >= rMin / a - zt);
    if (!(lowFree || upFree || lowImplied || upImplied)) continue;
    // The side of the row that j's dropped bound leaves; a column free both ways would
    // leave no row at all, which is not a slack.
    const double b = ctx->rhs[r];
    int sense;
    if (!lowFree && (upFree || upImplied)) {
      ctx->rhs[r] -= l * a;
      sense = a >= 0 ? MPRE_SENSE_L : MPRE_SENSE_G;
    } else if (!upFree) {
      ctx->rhs[r] -= u * a;
      sense = a >= 0 ? MPRE_SENSE_G : MPRE_SENSE_L;
    } else {
      continue;
    }
    // The slack's value comes back from its row: a record that an earlier pass pushed
    // may read it (a column substituted through a row that held the slack).
    if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, b, lp->rowMatrix[r], j, a, 0))
      return MPRE_NO_MEMORY;
    if (ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
    if (isInt && counts) counts->nint -= 1;
    mpre_set_coef(ctx, counts, r, j, 0.0);
    ctx->colCount[j] = -1;
    if (counts) counts->nvars -= 1;
    lp->rowFlags[r] |= BB_ROW_INEXACT;
    mpre_set_sense(ctx, r, sense);
    ctx->rebuild = 1;
    ++removed;
  }
  return removed > 0 ? 1 : 0;
}
