// Operations that the column rules share with the fix-and-solve framework and the
// guided dive: the covering-record comparator, the row check after a fixing and the
// release of the set-row partners that a fixing had forced.
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/dive_rules_work.h"
#include "mip/heur/tree_fixing.h"

// Returns a qsort order: larger value first, then smaller cost. Records (value 5, cost 2), (5, 3)
// and (4, 1) sort in just that order; 0 comes back when both fields tie, and qsort promises no
// order between such records.
int heu_cmp_value_cost(const void *pa, const void *pb) {
  const HeuCoverRecord *a = static_cast<const HeuCoverRecord *>(pa);
  const HeuCoverRecord *b = static_cast<const HeuCoverRecord *>(pb);
  if (a->value > b->value) return -1;
  if (a->value < b->value) return 1;
  if (a->cost < b->cost) return -1;
  if (a->cost > b->cost) return 1;
  return 0;
}

// Returns 0 when no row of column j is violated by the current bounds, else -1 - r for the first
// such row r, so that row 0 gives -1 and still reads as a failure. An index out of range or empty
// residuals also give 0.
int heu_check_column_rows(BnbContext *ctx, int j) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (j < 0 || static_cast<size_t>(j) >= lp.colMatrix.size() || lp.minResidual.empty()) return 0;
  for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
    const int r = ce.index;
    if (r < 0 || r >= lp.nRows) continue;
    const size_t i = static_cast<size_t>(r);
    const unsigned fl = lp.rowFlags[i];
    if (fl & (BB_ROW_NONLINEAR | BB_ROW_REMOVED)) continue;
    // The residuals of a flagged row are recomputed from the current bounds first, because the
    // tests below read them directly.
    if (fl & BB_ROW_INEXACT)
      prop_activity_row_recompute(ctx->work_model, &lp, ctx->col_lb, ctx->col_ub, ctx->row_rhs, ip.colToInt,
                                  ip.intLower, ip.intUpper, r);
    const int sense = lp.rowSense[i];
    if (sense == BB_SENSE_N) continue;
    const double b = ctx->row_rhs ? ctx->row_rhs[r] : 0.0;
    // The tolerance grows with the right-hand side: b = 99 allows 100 * kHeuEps1, b = 0 allows
    // kHeuEps1.
    const double tol = (std::fabs(b) + 1.0) * kHeuEps1;
    // The smallest attainable activity is b - minResidual when every term is finite;
    // the largest b - maxResidual likewise.
    const bool minFinite = lp.minCount[i] == lp.termCount[i];
    const bool maxFinite = lp.maxCount[i] == lp.termCount[i];
    // -minResidual is the smallest activity minus b. Two unit-coefficient binaries fixed at 1 in a
    // row with b = 1 have smallest activity 2, hence minResidual = -1, and 1 > tol reports the
    // row.
    if ((sense == BB_SENSE_L || sense == BB_SENSE_E) && minFinite && -lp.minResidual[i] > tol) return -1 - r;
    if ((sense == BB_SENSE_G || sense == BB_SENSE_E) && maxFinite && lp.maxResidual[i] > tol) return -1 - r;
  }
  return 0;
}

// Here v is the value j was fixed at before its release. The caller must reopen j first: a column
// whose integer bounds still coincide makes the function return 0 and release nothing.
int heu_restore_set_neighbours(BnbContext *ctx, int j, int v, const int *L0, const int *U0) {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  if (j < 0 || j >= lp.nCols || !L0 || !U0) return 0;
  const int k = ip.colToInt[j];
  if (k < 0 || ip.intLower[k] == ip.intUpper[k] || L0[k] != 0 || U0[k] != 1) return 0;
  if (static_cast<size_t>(j) >= lp.colMatrix.size() || lp.rowMatrix.empty()) return 0;
  int released = 0;
  auto release = [&](int c) {
    const int q = ip.colToInt[c];
    // Skips columns that were already fixed in the saved bounds or are open now, so a partner met
    // again in a second row is not counted twice.
    if (q < 0 || L0[q] == U0[q] || ip.intLower[q] != ip.intUpper[q]) return;
    heu_set_int_lower(ctx, q, L0[q]);
    heu_set_int_upper(ctx, q, U0[q]);
    ++released;
  };
  for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
    const int r = ce.index;
    if (r < 0 || r >= lp.nRows) continue;
    const int cls = lp.rowClass[static_cast<size_t>(r)];
    const bool setRow = cls == 3 || cls == 15;
    if (!setRow && cls != 6 && cls != 26) continue;
    const double at = heu_row_orientation(&lp, r) * ce.value;
    // A row counts if v put j on its one side: value 1 with a positive oriented coefficient, or
    // value 0 with a negative one.
    if (!((v == 1 && at > 0) || (v == 0 && at < 0))) continue;
    // In classes 6 and 26 the large coefficient decides. With coefficients 1, 1, 2, releasing the
    // 2 reopens both others, while releasing a 1 reopens the 2 alone.
    const bool all = setRow || std::fabs(ce.value) > 1.5;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      if (e.index == j) continue;
      if (all) {
        release(e.index);
      } else if (std::fabs(e.value) > 1.5) {
        release(e.index);
        break;
      }
    }
  }
  return released;
}

namespace heu_dive {

int cmp_desc(const void *a, const void *b) {
  const float x = static_cast<const Rec *>(a)->score, y = static_cast<const Rec *>(b)->score;
  return x > y ? -1 : x < y ? 1 : 0;
}

bool unfixed(const BbIpData &ip, int j) {
  const int k = ip.colToInt[j];
  return k >= 0 && ip.intLower[k] != ip.intUpper[k];
}

int fix_with_implications(BnbContext *ctx, int j, bool toLower, const int *L0, const int *U0,
                          std::vector<int> &queue) {
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  const int v = toLower ? ip.intLower[k] : ip.intUpper[k];
  if (toLower) heu_set_int_upper(ctx, k, v);
  else heu_set_int_lower(ctx, k, v);
  const int imp = heu_fix_binary_implied(ctx, j, L0, U0, queue.data(), nullptr, 0);
  if (imp >= 0) return imp;
  // Column k is reopened before its neighbours, since heu_restore_set_neighbours ignores a fixed
  // column. Without saved bounds nothing is undone here, and the caller still gets -1.
  if (L0 && U0) {
    heu_set_int_lower(ctx, k, L0[k]);
    heu_set_int_upper(ctx, k, U0[k]);
    (void)heu_restore_set_neighbours(ctx, j, v, L0, U0);
  }
  return -1;
}

void order_front(const BnbContext *ctx, Rec *rec, int count, const int *mark) {
  int k = 0;
  for (int i = 0; i < count; ++i)
    if (std::fabs(rec[i].score - 1.0f) <= kHeuEps0) {
      const Rec t = rec[i];
      // Shifting instead of swapping keeps the order within both groups: scores 0.3, 1, 0.5, 1
      // become 1, 1, 0.3, 0.5 before any sorting.
      for (int p = i; p > k; --p) rec[p] = rec[p - 1];
      rec[k++] = t;
    }
  if (ctx->up_score && ctx->down_score && k > 0) {
    for (int i = 0; i < k; ++i) {
      const int j = rec[i].index;
      rec[i].score = mark[j] < 0 ? -ctx->up_score[j] : ctx->down_score[j];
    }
    std::qsort(rec, static_cast<size_t>(k), sizeof(Rec), cmp_desc);
  }
  if (count - k > 1) std::qsort(rec + k, static_cast<size_t>(count - k), sizeof(Rec), cmp_desc);
}

int release_column(BnbContext *ctx, int j, const int *L0, const int *U0) {
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  if (k < 0 || ip.intLower[k] != ip.intUpper[k]) return 0;
  // The value must be read before the bounds are reset, as it tells the neighbour pass which side
  // of its rows j was on.
  const int v = ip.intLower[k];
  heu_set_int_lower(ctx, k, L0[k]);
  heu_set_int_upper(ctx, k, U0[k]);
  int released = 1;
  if (L0[k] == 0 && U0[k] == 1) released += heu_restore_set_neighbours(ctx, j, v, L0, U0);
  return released;
}

}  // namespace heu_dive
