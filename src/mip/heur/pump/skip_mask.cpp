// The set-structure skip mask of the pump: for each set row one representative column
// that will carry the row, and columns whose value follows from others; the rounding
// of a pump target and its distance leave masked columns at their LP value.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/pump/pump.h"
#include "mip/prop/col_access.h"
#include "model/model.h"

namespace {

bool is_set_row(const BnbContext *ctx, int i) {
  const unsigned f = fp_row_flags(ctx, i);
  const int c = fp_row_class(ctx, i);
  if (ctx->lpdata.rowSense[i] != BB_SENSE_E && !(f & 0x20u)) return false;
  return c == 15 || c == 3 || c == 1 || c == 28 || ((f & 1u) && (c == 25 || c == 2));
}

int infinite_min(const BbLpData &lp, int i) { return lp.termCount[i] - lp.minCount[i]; }
int infinite_max(const BbLpData &lp, int i) { return lp.termCount[i] - lp.maxCount[i]; }

// Rows of the two kinds that step 7 counts.
bool broad_row(const BnbContext *ctx, int i) {
  const int c = fp_row_class(ctx, i);
  const unsigned f = fp_row_flags(ctx, i);
  return c == 15 || c == 3 || c == 6 || c == 1 || c == 28 || c == 4 || c == 22 ||
         ((f & 1u) && (c == 25 || c == 2));
}
// Leaves out classes 4 and 22, which broad_row accepts; step 7 counts such rows in kother.
bool unit_row(const BnbContext *ctx, int i) {
  const int c = fp_row_class(ctx, i);
  const unsigned f = fp_row_flags(ctx, i);
  return c == 15 || c == 3 || c == 6 || c == 1 || c == 28 || ((f & 1u) && (c == 25 || c == 2));
}

}  // namespace

bool heu_col_rows_unmarked(int j, const BnbContext *ctx, const std::vector<char> &rowMark) {
  bool ok = true;
  prop_for_column(&ctx->lpdata, j, [&](int i, double) {
    if (rowMark[i]) ok = false;
  });
  return ok;
}

int heu_fp_set_mask(BnbContext *ctx, int *mask, const double *x, int *I, double *F, int option) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, nInt = ctx->ipdata.nIntCols;
  KXmodel w = ctx->work_model;
  std::vector<int> rep(static_cast<size_t>(m), 0);
  std::vector<char> rowMark(static_cast<size_t>(m), 0);
  // 1.
  int c8 = 0;
  for (int j = 0; j < n; ++j) {
    mask[j] = 0;
    I[j] = 0;
    F[j] = 0.0;
    if (fp_int_index(ctx, j) >= 0) {
      F[j] = fp_frac(x[j]);
      if (lp.colFlags[j] & 8u) ++c8;
    }
  }
  // 2.
  if (4 * c8 > nInt) {
    // More than a quarter is needed: with nInt = 40, 11 flagged columns qualify (44 > 40) and 10
    // do not. The later steps are then not run.
    for (int j = 0; j < n; ++j)
      if (fp_int_index(ctx, j) >= 0 && (lp.colFlags[j] & 8u)) mask[j] = -1;
    return c8;
  }
  // 3.
  struct Pair {
    int row;
    int key;
  };
  std::vector<Pair> pairs;
  int class25 = 0;
  const bool haveCounts = static_cast<int>(lp.termCount.size()) >= m;
  for (int i = 0; i < m; ++i) {
    if (!is_set_row(ctx, i)) continue;
    const int c = fp_row_class(ctx, i);
    int key = haveCounts ? infinite_min(lp, i) + infinite_max(lp, i) : 0;
    // Adding n moves classes 25 and 2 towards the end of the sorted order, so rows of other
    // classes tend to choose first.
    if (c == 25 || c == 2) key += n;
    if (c == 25) ++class25;
    pairs.push_back({i, key});
    for (const BbEntry &e : lp.rowMatrix[i])
      if (e.index >= 0 && e.index < n) ++I[e.index];
  }
  const int R = static_cast<int>(pairs.size());
  int A = 0, S = 0, result = 0;
  auto represent = [&](int row, int b) {
    mask[b] = row + 1;
    rep[row] = b + 1;
    for (const BbEntry &e : lp.rowMatrix[row])
      if (e.index >= 0 && e.index < n) I[e.index] = std::min(I[e.index], 0) - 1;
  };
  // 4. Representatives.
  if ((nInt < 10 * R || m < 10 * R) && ctx->bnb_status != 3 && ctx->root_flags.loop) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.key < b.key; });
    for (const Pair &pr : pairs) {
      const int i = pr.row, c = fp_row_class(ctx, i);
      const double b = lp.rhs.size() > static_cast<size_t>(i) ? lp.rhs[i] : w->padB[i];
      const double g = c == 15 ? -1.0 : c == 3 ? 1.0 : (b < 0.0 ? -1.0 : 1.0);
      int best = -1, bc = 0;
      double bf = 0.0;
      // A fractional column beats an integral one; after that a lower count wins at the same
      // fraction, and a lower fraction at the same count. From (f, cnt) = (0, 1) the candidate
      // (0.3, 2) takes over, then (0.2, 2), but (0.1, 3) does not.
      auto consider = [&](int j, int cnt) {
        const double f = F[j];
        bool take = best < 0;
        if (!take) {
          if (f <= 1e-6) take = bf <= 1e-6 && cnt < bc;
          else take = bf <= 1e-6 || (bf < 1e-4 && (f > 1e-4 || cnt < bc)) || (f == bf && cnt < bc) ||
                      (f < bf && cnt == bc);
        }
        if (take) {
          best = j;
          bf = f;
          bc = cnt;
        }
      };
      auto dval = [&](int j, double a) { return g * a >= 0.0 ? F[j] : 1.0 - F[j]; };
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int j = e.index;
        if (j < 0 || j >= n || fp_int_index(ctx, j) < 0) continue;
        if (I[j] > 0 && dval(j, e.value) < 0.49) consider(j, I[j]);
      }
      if (best < 0) {
        // No untouched member qualified, so one from already represented rows may serve, provided
        // it lies in none of the rows that members of this row represent. Those rows are marked
        // for the test and unmarked afterwards, since rowMark must be zero for the next row.
        std::vector<int> marked;
        for (const BbEntry &e : lp.rowMatrix[i]) {
          const int j = e.index;
          if (j >= 0 && j < n && mask[j] > 0 && !rowMark[mask[j] - 1]) {
            rowMark[mask[j] - 1] = 1;
            marked.push_back(mask[j] - 1);
          }
        }
        for (const BbEntry &e : lp.rowMatrix[i]) {
          const int j = e.index;
          if (j < 0 || j >= n || fp_int_index(ctx, j) < 0) continue;
          if (I[j] < 0 && mask[j] == 0 && dval(j, e.value) < 0.49 && heu_col_rows_unmarked(j, ctx, rowMark))
            consider(j, -I[j]);
        }
        for (int r : marked) rowMark[r] = 0;
      }
      if (best >= 0) {
        represent(i, best);
        ++A;
      }
    }
    // With nInt = 200, 19 representatives are too few (190 < 200) and count as none.
    if (10 * A < nInt) A = 0;
    else if (A > 0) result = 1;
  }
  // 5. Rows of class 28 in the fix-and-dive.
  if (option == 1 && class25 > 0 && haveCounts) {
    for (int i = 0; i < m; ++i) {
      if (fp_row_class(ctx, i) != 28 || rep[i] != 0) continue;
      if (lp.rowSense[i] != BB_SENSE_E && !(fp_row_flags(ctx, i) & 0x20u)) continue;
      if (fp_row_flags(ctx, i) & 2u)
        prop_activity_row_recompute(w, &ctx->lpdata, ctx->col_lb, ctx->col_ub, nullptr,
                                    ctx->ipdata.colToInt, ctx->ipdata.intLower,
                                    ctx->ipdata.intUpper, i);
      const int inMin = infinite_min(lp, i), inMax = infinite_max(lp, i);
      // Passes only when both counts are 0, because the sums below use both bounds of the members.
      if (inMin + inMax != inMin || inMin + inMax != inMax) continue;
      double r = lp.rhs.size() > static_cast<size_t>(i) ? lp.rhs[i] : w->padB[i];
      int negatives = 0, nonneg = 0, lastNeg = -1, lastNonneg = -1;
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int j = e.index;
        // r becomes the right-hand side minus the row's smallest activity, with positive terms at
        // their lower bound and negative ones at their upper. For x1 + x2 - y = 0 over 0/1 columns
        // that is 0 - (-1) = 1.
        r -= e.value * ctx->col_lb[j];
        if (e.value < 0.0) {
          r -= (ctx->col_ub[j] - ctx->col_lb[j]) * e.value;
          ++negatives;
          lastNeg = j;
        } else {
          ++nonneg;
          lastNonneg = j;
        }
      }
      int best = -1, bestLen = 0, matched = 0;
      const int entries = static_cast<int>(lp.rowMatrix[i].size());
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int j = e.index;
        // Accepts a column that takes up the whole of r by crossing its own range.
        if (!(std::fabs(r - (ctx->col_ub[j] - ctx->col_lb[j]) * std::fabs(e.value)) < 1e-6) ||
            mask[j] != 0)
          continue;
        ++matched;
        const int len = prop_col_length(&lp, j);
        if (best < 0 || len < bestLen) {
          best = j;
          bestLen = len;
        }
      }
      if (best < 0) continue;
      if (bestLen > 1 && matched == entries) {
        // In x1 + x2 - y = 0 the three entries match, so y, the one negative term, is preferred to
        // the shortest column.
        if (negatives == 1) best = lastNeg;
        else if (nonneg == 1) best = lastNonneg;
      }
      represent(i, best);
      ++S;
    }
  }
  // 6.
  for (int j = 0; j < n; ++j)
    if (I[j] < 0) I[j] = 0;
  // 7.
  int K = 0;
  for (int k = 0; k < nInt; ++k) {
    const int j = fp_col(ctx, k), c = fp_class(ctx, j);
    if (fp_locked_class(c)) {
      ++K;
      int kset = 0, kbroad = 0, kother = 0, total = 0;
      prop_for_column(&lp, j, [&](int i, double a) {
        ++total;
        if (lp.rowSense[i] == BB_SENSE_N) return;
        const int rc = fp_row_class(ctx, i);
        if (rc == 15 || rc == 3 || rc == 6) ++kset;
        if (broad_row(ctx, i)) ++kbroad;
        if (std::fabs(a) != 1.0 || !unit_row(ctx, i)) ++kother;
      });
      if (kset > 0 && (kother == 0 || (kbroad == total && total < 10 * kset))) {
        I[j] = -1;
        ++S;
      }
      continue;
    }
    const int total = prop_col_length(&lp, j);
    const int down = static_cast<int>(lp.downLockCount.size()) > j ? lp.downLockCount[j] : -1;
    const int up = static_cast<int>(lp.upLockCount.size()) > j ? lp.upLockCount[j] : -1;
    if (down < 0 || up < 0 || down + up != total || I[j] != 0 || fp_lo(ctx, k) != 0 ||
        fp_up(ctx, k) != 1 || std::fabs(w->padC[j]) > FP_CUT_TOL)
      continue;
    int k1 = 0, k2 = 0;
    prop_for_column(&lp, j, [&](int i, double a) {
      const int s = lp.rowSense[i], rc = fp_row_class(ctx, i);
      if (s == BB_SENSE_N) return;
      double g = 0.0;
      if ((rc == 15 || rc == 3) && lp.rowMatrix[i].size() == 2) g = (rc == 15 || s == BB_SENSE_G) ? -1.0 : 1.0;
      else if (rc == 6) g = s == BB_SENSE_G ? -1.0 : 1.0;
      if (g == 0.0 || !(std::fabs(a) < 1.5)) return;
      if (a * g > 0.0) ++k1;
      else ++k2;
    });
    const bool byFirst = k1 == up;
    if (!byFirst && k2 != down) continue;
    bool fails = false;
    std::vector<int> partners;
    prop_for_column(&lp, j, [&](int i, double a) {
      const int s = lp.rowSense[i];
      if (fails || s == BB_SENSE_N) return;
      if (!(byFirst ? a * s > 0.0 : a * s < 0.0)) return;
      const bool six = fp_row_class(ctx, i) == 6;
      int partner = -1;
      for (const BbEntry &e : lp.rowMatrix[i]) {
        if (e.index == j || (six && !(std::fabs(e.value) > 1.5))) continue;
        partner = e.index;
        break;
      }
      if (partner < 0) return;
      // The column's value is to follow from its partners, so a partner that is masked itself
      // cannot serve.
      if (mask[partner] != 0) fails = true;
      else partners.push_back(partner);
    });
    if (fails) continue;
    mask[j] = -1;
    I[j] = 1;
    result = 1;
    // A nonzero count makes a partner fail the I[j] != 0 test above, so it is not masked in turn
    // as a dependent column.
    for (int p : partners)
      if (I[p] == 0) I[p] = 1;
  }
  // 8.
  auto apply_skips = [&]() {
    for (int j = 0; j < n; ++j)
      if (I[j] < 0) mask[j] = -1;
  };
  if ((A == 0 || S == 0) && (K == nInt || 2 * S <= nInt)) {
    // With A = 0, nInt = 100 and S = 20, K = 8 returns without the skips (80 <= 100), while K = 30
    // applies them if there is no incumbent.
    if (K == 0 || K == nInt || ctx->bnb_status == 3 || S == 0 || 10 * K <= nInt) return result;
    apply_skips();
    return 2;
  }
  // Many skips replace the representatives instead of joining them: S = 30 of nInt = 100 is enough
  // (120 > 100). The -1 marks set in step 7 stay.
  if (result == 0 || 4 * S > nInt) {
    for (int j = 0; j < n; ++j) {
      if (I[j] < 0) mask[j] = -1;
      else if (mask[j] > 0) mask[j] = 0;
    }
    return 2;
  }
  apply_skips();
  return 1;
}
