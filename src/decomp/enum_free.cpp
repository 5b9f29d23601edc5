// Free columns of the enumeration of small integer sets: the unfixed columns that are
// not enumerated (continuous columns, integer columns of range two or more) must be
// determined by the rows once the enumerated columns are fixed; at every leaf each gets
// the objective-best value its rows allow.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"

namespace {

constexpr int kIntUpInf = 2147483645;
constexpr int kIntLoInf = -2147483646;

bool is_decided(const BnbContext *ctx, int j) {
  const int slot = ctx->ipdata.colToInt ? ctx->ipdata.colToInt[j] : -1;
  if (slot < 0) return ctx->work_model->padL[j] == ctx->work_model->padU[j];
  const int lo = ctx->ipdata.intLower[slot], up = ctx->ipdata.intUpper[slot];
  return lo == up || (lo > kIntLoInf && up < kIntUpInf && up == lo + 1);
}

bool row_nonlinear(const BbLpData *lp, int r) {
  return !lp->rowFlags.empty() && (lp->rowFlags[r] & BB_ROW_NONLINEAR);
}
bool col_nonlinear(const BbLpData *lp, int j) {
  return static_cast<int>(lp->colFlags.size()) > j && (lp->colFlags[j] & BB_COL_NONLINEAR);
}

}  // namespace

int dec_enum_collect_free(BnbContext *ctx, int *count, int *list, int *rowCount) {
  *count = 0;
  const BbLpData *lp = &ctx->lpdata;
  const int n = lp->nCols, m = lp->nRows;
  if (!ctx->work_model || !ctx->work_model->padL || !ctx->work_model->padU) return 0;
  if (ctx->ipdata.colToInt && (!ctx->ipdata.intLower || !ctx->ipdata.intUpper)) return 0;
  std::vector<int> rowLen;
  std::vector<char> multi;
  try {
    rowLen.assign(static_cast<size_t>(m), 0);
    multi.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  std::fill(rowCount, rowCount + m, 0);
  // 1. Decided columns count in their rows; the free ones are listed, multi columns
  //    (zero or several nonzeros) first, then the singletons in column order.
  int nMulti = 0, nFree = 0;
  for (int j = 0; j < n; ++j) {
    const bool decided = is_decided(ctx, j);
    int len = 0, onlyRow = -1;
    prop_for_column(lp, j, [&](int r, double) {
      rowLen[r] += 1;
      if (decided) rowCount[r] += 1;
      ++len;
      onlyRow = r;
    });
    if (decided) continue;
    if (len == 1) {
      if (row_nonlinear(lp, onlyRow) || col_nonlinear(lp, j)) return 0;
    } else {
      multi[j] = 1;
      ++nMulti;
    }
    list[nFree++] = j;
  }
  std::stable_partition(list, list + nFree, [&](int j) { return multi[j] != 0; });
  const auto undecided = [&](int r) { return rowLen[r] - rowCount[r]; };
  // 2. Multi columns determined by an equality row in which they are the last
  //    undecided entry, in passes, placed in determination order.
  int placed = 0;
  for (bool progress = true; progress && placed < nMulti;) {
    progress = false;
    for (int i = placed; i < nMulti; ++i) {
      const int j = list[i];
      bool determined = false;
      prop_for_column(lp, j, [&](int r, double) {
        if (lp->rowSense[r] == BB_SENSE_E && !row_nonlinear(lp, r) && undecided(r) == 1) determined = true;
      });
      if (!determined) continue;
      prop_for_column(lp, j, [&](int r, double) { rowCount[r] += 1; });
      std::swap(list[i], list[placed]);
      ++placed;
      progress = true;
    }
  }
  // 3. The others must be isolated: alone among the undecided entries of each row.
  for (int i = placed; i < nMulti; ++i) {
    bool ok = true;
    prop_for_column(lp, list[i], [&](int r, double) {
      if (undecided(r) > 1 || row_nonlinear(lp, r)) ok = false;
    });
    if (!ok) return 0;
  }
  // 4. Singletons likewise.
  for (int i = nMulti; i < nFree; ++i) {
    bool ok = true;
    prop_for_column(lp, list[i], [&](int r, double) {
      if (undecided(r) > 1 || row_nonlinear(lp, r)) ok = false;
    });
    if (!ok) return 0;
  }
  // 5. A nonlinear objective must not involve a free column.
  if (lp->objFlags & BB_ROW_NONLINEAR)
    for (int i = 0; i < nFree; ++i)
      if (col_nonlinear(lp, list[i])) return 0;
  *count = nFree;
  return 1;
}

// The tree-search set-up asks only whether the free columns can be determined.
int dec_enum_collect_free(BnbContext *ctx) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  try {
    std::vector<int> list(static_cast<size_t>(n) + 1), rows(static_cast<size_t>(m) + 1);
    int count = 0;
    return dec_enum_collect_free(ctx, &count, list.data(), rows.data());
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

int dec_enum_complete_free(BnbContext *ctx, double *x, double *objective, const double *rowRhs,
                           const int *, const int *, const int *list, int count,
                           double *rowValues, int *rowValuesComputed) {
  BbLpData *lp = &ctx->lpdata;
  const KXmodel w = ctx->work_model;
  const double tol = ctx->feas_tol, s = lp->objSign;
  if (rowValuesComputed) *rowValuesComputed = 0;
  (void)rowValues;
  // Rows with nonlinear parts are not completed here: the free-column list never holds
  // a column of such a row (the collection refuses it).
  int done = 0;
  bool ok = true;
  // Activity of row r at the current point (for inexact rows and the direct check).
  const auto rest_at_point = [&](int r, int skip) {
    double act = 0.0;
    if (static_cast<int>(lp->rowMatrix.size()) > r) {
      for (const BbEntry &e : lp->rowMatrix[r]) {
        const int k = e.index >= 0 ? e.index : -1 - e.index;
        if (k != skip) act += e.value * x[k];
      }
    }
    return act;
  };
  // Whether row r holds a free column after the current one in the list.
  const auto has_later_free = [&](int r) {
    if (static_cast<int>(lp->rowMatrix.size()) <= r) return false;
    for (const BbEntry &e : lp->rowMatrix[r]) {
      const int k = e.index >= 0 ? e.index : -1 - e.index;
      if (e.value != 0.0 && std::find(list + done + 1, list + count, k) != list + count) return true;
    }
    return false;
  };
  for (; done < count && ok; ++done) {
    const int j = list[done];
    const int slot = ctx->ipdata.colToInt ? ctx->ipdata.colToInt[j] : -1;
    const double c = w->padC ? w->padC[j] : 0.0;
    double l, u;
    if (slot < 0) {
      l = w->padL[j] > -BB_ACT_INF ? w->padL[j] : -BB_INF;
      u = w->padU[j] < BB_ACT_INF ? w->padU[j] : BB_INF;
    } else {
      const int il = ctx->ipdata.intLower[slot], iu = ctx->ipdata.intUpper[slot];
      l = il > kIntLoInf ? il : -BB_INF;
      u = iu < kIntUpInf ? iu : BB_INF;
    }
    double lo = l, hi = u;
    prop_for_column(lp, j, [&](int r, double a) {
      if (!ok || lp->rowSense[r] == BB_SENSE_N || a == 0.0) return;
      double hiCand = BB_INF, loCand = -BB_INF;
      if (!lp->rowFlags.empty() && (lp->rowFlags[r] & BB_ROW_INEXACT)) {
        hiCand = loCand = (rowRhs[r] - rest_at_point(r, j)) / a;
      } else {
        const BbRowRest rest = prop_row_activity_remove(lp, r, a, l, u);
        // dMin' bounds a·x from above, dMax' from below, when the rest side is complete.
        const double up = rest.minComplete ? rest.minResidual : BB_INF;
        const double dn = rest.maxComplete ? rest.maxResidual : -BB_INF;
        if (a > 0.0) {
          if (up < BB_INF) hiCand = up / a;
          if (dn > -BB_INF) loCand = dn / a;
        } else {
          if (dn > -BB_INF) hiCand = dn / a;
          if (up < BB_INF) loCand = up / a;
        }
      }
      const int sense = lp->rowSense[r];
      if (sense == BB_SENSE_E) {
        hi = std::min(hi, hiCand);
        lo = std::max(lo, loCand);
      } else if (sense == BB_SENSE_L) {
        if (a <= 0.0) lo = std::max(lo, loCand);
        if (a > 0.0) hi = std::min(hi, hiCand);
      } else {
        if (a >= 0.0) lo = std::max(lo, loCand);
        if (a < 0.0) hi = std::min(hi, hiCand);
      }
      if (hi < lo - tol) ok = false;
    });
    if (!ok) break;
    double v;
    if (slot < 0) {
      v = (s * c < 0.0 || lo <= -BB_ACT_INF) ? hi : lo;
      if (std::fabs(v) >= BB_ACT_INF) ok = false;
    } else {
      const bool down = s * c < 0.0 || lo <= kIntLoInf;
      // Both roundings allow for the quotients' rounding error: a lower limit of
      // 1.0000000000000004 is 1, not 2.
      v = down ? std::floor(hi + tol) : std::ceil(lo - tol);
      if (std::fabs(v) >= kIntUpInf || v > hi + (std::fabs(hi) + 10.0) * tol ||
          v < lo - (std::fabs(lo) + 10.0) * tol)
        ok = false;
      if (ok && (v > hi || v < lo)) {
        x[j] = v;
        prop_for_column(lp, j, [&](int r, double a) {
          if (!ok || lp->rowSense[r] == BB_SENSE_N || row_nonlinear(lp, r)) return;
          // A row with a free column still to come has no activity at the point yet (that
          // column holds a value of an earlier leaf): its limits for that column are taken
          // from the activities with this value in, and the leaf's rows are checked after.
          if (has_later_free(r)) return;
          const double res = rowRhs[r] - rest_at_point(r, j) - a * v;
          const int sense = lp->rowSense[r];
          if ((sense == BB_SENSE_E && std::fabs(res) > 10.0 * tol) || (sense == BB_SENSE_L && res < -10.0 * tol) ||
              (sense == BB_SENSE_G && res > 10.0 * tol))
            ok = false;
        });
      }
    }
    if (!ok) break;
    x[j] = v;
    if (slot < 0) {
      if (w->padU[j] != v) prop_ub_changed(lp, j, w->padU[j], v);
      if (w->padL[j] != v) prop_lb_changed(lp, j, w->padL[j], v);
    } else {
      const int iv = static_cast<int>(v);
      if (ctx->ipdata.intUpper[slot] != iv) prop_int_ub_changed(lp, j, ctx->ipdata.intUpper[slot], iv);
      if (ctx->ipdata.intLower[slot] != iv) prop_int_lb_changed(lp, j, ctx->ipdata.intLower[slot], iv);
    }
    *objective += c * v;
  }
  // Undo: the fixed columns back to their own bounds, upper first.  A failing column
  // (at position done) was not changed.
  for (int i = 0; i < done; ++i) {
    const int j = list[i];
    const int slot = ctx->ipdata.colToInt ? ctx->ipdata.colToInt[j] : -1;
    const double v = x[j];
    if (slot < 0) {
      if (w->padU[j] != v) prop_ub_changed(lp, j, v, w->padU[j]);
      if (w->padL[j] != v) prop_lb_changed(lp, j, v, w->padL[j]);
    } else {
      const int iv = static_cast<int>(v);
      if (ctx->ipdata.intUpper[slot] != iv) prop_int_ub_changed(lp, j, iv, ctx->ipdata.intUpper[slot]);
      if (ctx->ipdata.intLower[slot] != iv) prop_int_lb_changed(lp, j, iv, ctx->ipdata.intLower[slot]);
    }
  }
  return ok ? 1 : 0;
}
