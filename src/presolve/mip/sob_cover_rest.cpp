// Covered rests of single-binary rows: rows that say w >= ratio_t * l_t for one common
// expression w (their parallel non-binary parts) and literals l_t, of which a covering
// row makes at least k true.  Then w >= the k-th smallest ratio: w becomes a new
// column with that lower bound, defined by the first row, the rows of the other k - 1
// smallest ratios go, and the remaining rows link their literal to w alone.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/sob.h"

namespace {

bool unit_binary_class(int c) { return c == 1 || c == 3 || c == 4 || c == 15 || c == 22; }

int lit_col(int lit) { return lit >= 0 ? lit : -lit - 1; }

// Appends the continuous column w >= lb defined by row p: p becomes sum (a_j / a_1) y_j -
// w = 0 without the literal's column c.  -1 when there is no room for a column.
int add_rest_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int p, int c, double lb) {
  BbLpData *lp = ctx->lp;
  double a1 = 0.0;
  for (const MpreEntry &e : lp->rowMatrix[p])
    if (e.value != 0.0 && e.index != c && ctx->colCount[e.index] >= 0) {
      a1 = e.value;
      break;
    }
  if (a1 == 0.0) return -1;
  const int w = mpre_append_column(ctx, counts, p, -1.0, lb, BB_INF);
  if (w < 0) return -1;
  mpre_set_coef(ctx, counts, p, c, 0.0);
  const std::vector<MpreEntry> entries = lp->rowMatrix[p];
  for (const MpreEntry &e : entries)
    if (e.index != w && e.value != 0.0 && ctx->colCount[e.index] >= 0)
      mpre_set_coef(ctx, counts, p, e.index, e.value / a1);
  ctx->rhs[p] = 0.0;
  lp->rowClass[p] = 9;
  mpre_set_sense(ctx, p, MPRE_SENSE_E);
  return w;
}

}  // namespace

int mprb_cmp_ratio_asc(const void *p, const void *q) {
  const double a = static_cast<const MprbSobRecord *>(p)->ratio, b = static_cast<const MprbSobRecord *>(q)->ratio;
  if (a > b + 1e-10) return 1;
  if (a < b - 1e-10) return -1;
  return 0;
}

void mprb_sob_aggregate_rest(MipPresolveCtx *ctx, MipPresolveCounts *counts, int k, double restLow,
                             std::vector<MprbSobRecord> &recs, int *removed, int *added) {
  const int kept = static_cast<int>(recs.size());
  const double lbNew = std::max(recs[k - 1].ratio, restLow), tol = mpre_zero_tol(ctx);
  // Without room for w the bound w >= ratio_{k-1} could not be stated: nothing changes.
  const int w = add_rest_column(ctx, counts, recs[0].row, lit_col(recs[0].lit), lbNew);
  if (w < 0) return;
  *added = 1;
  *removed = 1;
  for (int t = 1; t < k; ++t) {
    pre_remove_row(ctx, recs[t].row, counts);
    recs[t].row = -1;
  }
  for (int t = k; t < kept; ++t) {
    const int q = recs[t].row, c = lit_col(recs[t].lit);
    if (q < 0 || mpre_row_removed(ctx, q)) continue;
    const std::vector<MpreEntry> entries = ctx->lp->rowMatrix[q];
    for (const MpreEntry &e : entries)
      if (e.index != c) mpre_set_coef(ctx, counts, q, e.index, 0.0);
    // x_c = 1: w >= ratio; x_c = 0: w >= lbNew (and the complement the other way).
    const double delta = lbNew - recs[t].ratio;
    const double gamma = recs[t].lit >= 0 ? delta : -delta;
    ctx->rhs[q] = recs[t].lit >= 0 ? lbNew : recs[t].ratio;
    mpre_set_coef(ctx, counts, q, c, std::fabs(gamma) <= tol ? 0.0 : gamma);
    mpre_set_coef(ctx, counts, q, w, 1.0);
    ctx->lp->rowClass[q] = 9;
    mpre_set_sense(ctx, q, MPRE_SENSE_G);
  }
}

int mprb_sob_cover_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<MprbSobRecord> recs,
                         double restLow) {
  const BbLpData *lp = ctx->lp;
  std::vector<int> colMark(static_cast<size_t>(ctx->n), 0), rowCount(static_cast<size_t>(ctx->m), 0), rowList;
  std::vector<MprbSobRecord> kept;
  int nc = 0;
  for (const MprbSobRecord &rec : recs) {
    const int c = lit_col(rec.lit);
    if (colMark[c] != 0 || std::abs(lp->rowSense[rec.row]) != 1) continue;
    const int t = static_cast<int>(kept.size());
    colMark[c] = rec.lit >= 0 ? t + 1 : -(t + 1);
    nc += rec.lit < 0;
    kept.push_back(rec);
    const double sigma = rec.lit >= 0 ? 1.0 : -1.0;
    for (const MpreEntry &e : lp->colMatrix[c]) {
      const int r = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, r) || !unit_binary_class(lp->rowClass[r])) continue;
      const int cls = lp->rowClass[r];
      if ((cls == 4 || cls == 22) && lp->rowSense[r] != MPRE_SENSE_E && e.value * sigma * lp->rowSense[r] >= 0) continue;
      if (rowCount[r]++ == 0) rowList.push_back(r);
    }
  }
  int removed = 0, added = 0;
  const int nk = static_cast<int>(kept.size());
  if (nk >= 2) {
    std::qsort(kept.data(), kept.size(), sizeof(MprbSobRecord), mprb_cmp_ratio_asc);
    for (int r : rowList) {
      if (rowCount[r] != nk || lp->rowSense[r] == MPRE_SENSE_E || lp->rowSense[r] == MPRE_SENSE_N) continue;
      const int sense = lp->rowSense[r];
      const double s = lp->rowClass[r] == 15 || sense == MPRE_SENSE_G ? -1.0 : 1.0;
      int packing = 0, nz = 0;
      double others = 0.0;
      for (const MpreEntry &e : lp->rowMatrix[r]) {
        if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        ++nz;
        const int mk = colMark[e.index];
        if (mk != 0 && e.value * s * mk > 0) ++packing;
        if (mk == 0 && e.value * -sense > 0) others += 1.0;
      }
      if (packing != 0) continue;
      int k;
      if (nz == nk) {
        // The row says that at least nc - sense * rhs of the literals are true.  A
        // negative -sense * rhs (a packing row over complements, such as
        // x_1 + ... + x_4 <= 3) rounds up: trunc(-3 + 1e-5) would be -2 and claim one
        // true literal too many.
        const double x = -sense * ctx->rhs[r];
        k = static_cast<int>(x >= 0.0 ? std::trunc(x + 1e-5) : std::ceil(x - 1e-5)) + nc;
        if (k <= 0) continue;
      } else if (lp->rowClass[r] == 1 || lp->rowClass[r] == 3 || lp->rowClass[r] == 15) {
        const double d = -sense * ctx->rhs[r] + nc - others;
        k = static_cast<int>(std::trunc(d + 1e-5));
        if (k <= 0 || d < 0.99999) continue;
      } else {
        continue;
      }
      mprb_sob_aggregate_rest(ctx, counts, std::min(k, nk), restLow, kept, &removed, &added);
      break;
    }
  }
  return removed + added;
}
