// Cover merge with neighbouring knapsack rows: a plain cover cut found on one row is
// compared with the other all-binary knapsack rows that hold all of its cover columns;
// such a row either shows cover columns to be superfluous or admits further columns as
// extension members.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/sep/knap_cover.h"
#include "mip/sep/sep_rows.h"
#include "model/model.h"

namespace {

bool knapsack_class(const BbLpData &lp, int r) {
  if (r < 0 || r >= static_cast<int>(lp.rowClass.size())) return false;
  const int c = lp.rowClass[r];
  return c == 2 || c == 23;
}

bool is_binary(const BnbContext *ctx, const double *lb, const double *ub, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0 && lb[j] == 0.0 && ub[j] == 1.0;
}

}  // namespace

// Rows sharing cover columns are collected first, then each is brought to <= form over
// non-negative weights and tested. The array mark carries the state between rows: 0 for a column
// outside the cut, +-1 for a cover column, +-2 or +-3 for an extension member, with the sign of
// its cut coefficient. Counts, right-hand side and marks must change together, since later rows
// read them.
int knap_merge_neighbour_rows(BnbContext *ctx, const double *lb, const double *ub, int sourceRow, int *count,
                              std::vector<int> &cols, std::vector<double> &coefs, double *rhs,
                              std::vector<char> *merged, int limit) {
  const BbLpData &lp = ctx->lpdata;
  const int nc = lp.nCols, m = lp.nRows;
  if (*count <= 0 || m <= 0 || lp.rowMatrix.size() < static_cast<size_t>(m)) return 0;
  for (int k = 0; k < *count; ++k) {
    const int j = cols[k] < 0 ? -1 - cols[k] : cols[k];
    if (j >= nc) return 0;
  }
  int knapRows = 0;
  for (int r = 0; r < m && !knapRows; ++r)
    if (knapsack_class(lp, r)) ++knapRows;
  if (!knapRows) return 0;
  auto used = [&](int r) { return merged && r < static_cast<int>(merged->size()) && (*merged)[r]; };
  // The flag vector grows only when a row is first used, and a null pointer turns the bookkeeping
  // off.
  auto mark_used = [&](int r) {
    if (!merged) return;
    if (static_cast<int>(merged->size()) < m) merged->resize(static_cast<size_t>(m), 0);
    (*merged)[r] = 1;
  };
  // Rows holding the cover columns, with the number of cover columns each holds.
  std::vector<int> counter(static_cast<size_t>(m), 0), list;
  for (int k = 0; k < *count; ++k) {
    if (cols[k] < 0) continue;
    sep_rows_of_column(ctx, cols[k], [&](int r) {
      if (r == sourceRow || !knapsack_class(lp, r) || used(r)) return;
      if (counter[r]++ == 0 && list.size() < 100) list.push_back(r);
    });
  }
  std::vector<int> mark(static_cast<size_t>(nc), 0);
  int coverCount = 0;
  for (int k = 0; k < *count; ++k) {
    const int sg = coefs[k] > 0.0 ? 1 : -1;
    if (cols[k] >= 0) {
      mark[cols[k]] = sg;
      ++coverCount;
    } else {
      mark[-1 - cols[k]] = 2 * sg;
    }
  }
  int changed = 0;
  // A negative row coefficient means that the complement 1 - x_j joins the cut; its constant
  // lowers the right-hand side by one and leaves the coefficient -1.
  auto add_column = [&](int j, double sa) {
    const int sg = sa > 0.0 ? 1 : -1;
    cols.push_back(-1 - j);
    coefs.push_back(sg);
    if (sg < 0) *rhs -= 1.0;
    mark[j] = 2 * sg;
    ++*count;
    --limit;
  };
  bool abandon = false;
  for (size_t li = 0; li < list.size() && !abandon; ++li) {
    const int r = list[li];
    if (r == sourceRow || !knapsack_class(lp, r) || used(r) || counter[r] < *count) continue;
    const int sc = lp.rowSense[r];
    if (sc < -1) continue;
    // Rows of negative sense are multiplied by -1, so that what follows deals with <= only.
    const double s = sc >= 0 ? 1.0 : -1.0;
    const std::vector<BbEntry> &row = lp.rowMatrix[r];
    double cap = ctx->work_model->padB[r];
    bool binary = true, integral = true;
    for (const BbEntry &e : row) {
      if (e.index < 0 || e.index >= nc) {
        binary = false;
        break;
      }
      // Fixed columns are moved into the capacity and ignored from then on, so they need not be
      // binary.
      if (lb[e.index] == ub[e.index]) {
        cap -= e.value * lb[e.index];
        continue;
      }
      if (!is_binary(ctx, lb, ub, e.index)) binary = false;
      if (e.value != std::floor(e.value)) integral = false;
    }
    // Only rows over binaries: the cover arguments below count columns at one.
    if (!binary) continue;
    cap *= s;
    double negSum = 0.0, maxOther = 0.0, maxCover = 0.0, minCover = 1e300, coverSum = 0.0, minExt = 1e300;
    int coverFound = 0, extPos = 0;
    for (const BbEntry &e : row) {
      const int j = e.index;
      if (lb[j] == ub[j]) continue;
      const double sa = s * e.value;
      // Complementing the negative terms raises the capacity by their absolute sum: 3x - 2y <= 1
      // becomes 3x + 2(1 - y) <= 3.
      if (sa < 0.0) negSum += -sa;
      const int mk = mark[j];
      const double w = std::fabs(e.value);
      if (mk == 0) {
        maxOther = std::max(maxOther, w);
      } else if (mk == 1 || mk == -1) {
        maxCover = std::max(maxCover, w);
        minCover = std::min(minCover, w);
        if (sa * mk > 0.0) {
          coverSum += w;
          ++coverFound;
        } else if (coverFound > 0) {
          abandon = true;
          break;
        }
      } else {
        minExt = std::min(minExt, w);
        if (sa * mk > 0.0) ++extPos;
      }
    }
    if (abandon) break;
    // Every member of the cut must occur in this row, unfixed and with the same sign.
    if (coverFound + extPos != *count) continue;
    cap += negSum;
    integral = integral && cap == std::floor(cap);
    // From here on cap is the smallest weight that counts as overfilling. For an integral row with
    // capacity 10 it is 11; otherwise a tolerance is added.
    cap += integral ? 1.0 : (std::fabs(cap) + 1.0) * ctx->feas_tol;
    if (coverSum < cap) {
      if (!(coverFound == coverCount && extPos == 0 && maxOther - maxCover + coverSum >= cap && limit >= 1)) continue;
      mark_used(r);
      // The cover columns do not overfill this row, but they do once their heaviest is exchanged
      // for a column of at least this weight. With cap 11 and cover weights 4, 3, 3 the threshold
      // is 4 - 10 + 11 = 5, and indeed 5 + 3 + 3 = 11.
      const double thr = maxCover - coverSum + cap;
      for (const BbEntry &e : row) {
        if (limit <= 0) break;
        const int j = e.index;
        if (lb[j] == ub[j] || mark[j] != 0 || std::fabs(e.value) < thr) continue;
        add_column(j, s * e.value);
      }
      changed = 1;
      continue;
    }
    mark_used(r);
    // The cover overfills this row even without its lightest column, so some columns are
    // superfluous. Extension members must be at least as heavy as every cover column, so they
    // remain valid for the smaller cover.
    if (coverSum - minCover >= cap && (extPos == 0 || minExt >= maxCover)) {
      double excess = coverSum - cap;
      int dropped = 0;
      for (const BbEntry &e : row) {
        const int j = e.index;
        const int mk = mark[j];
        if (lb[j] == ub[j] || (mk != 1 && mk != -1)) continue;
        const double w = std::fabs(e.value);
        // Only what exceeds cap may go. With cap 11 and weights 5, 4, 4, 3 the excess is 5: the
        // first column leaves, the excess becomes 0 and the others stay.
        if (w > excess) continue;
        mark[j] = 0;
        // One member fewer lowers the right-hand side by one. For a complemented column this is
        // cancelled by its constant, which disappears too.
        if (s * e.value > 0.0) *rhs -= 1.0;
        coverSum -= w;
        --coverCount;
        excess = coverSum - cap;
        ++dropped;
      }
      if (dropped) {
        int q = 0;
        for (int k = 0; k < *count; ++k) {
          const int j = cols[k] < 0 ? -1 - cols[k] : cols[k];
          if (mark[j] == 0) continue;
          cols[q] = cols[k];
          coefs[q] = coefs[k];
          ++q;
        }
        limit -= *count - q;
        *count = q;
        cols.resize(static_cast<size_t>(q));
        coefs.resize(static_cast<size_t>(q));
        changed = 1;
      }
    }
    // Recompute the cover measures of this row after the drops.
    maxCover = 0.0;
    minCover = 1e300;
    coverSum = 0.0;
    int heavyCol = -1;
    // Reads only the marks, so it must run again whenever a column enters or leaves the cover.
    auto recompute = [&]() {
      maxCover = 0.0;
      coverSum = 0.0;
      heavyCol = -1;
      for (const BbEntry &e : row) {
        const int mk = mark[e.index];
        if (lb[e.index] == ub[e.index] || (mk != 1 && mk != -1)) continue;
        const double w = std::fabs(e.value);
        coverSum += w;
        if (heavyCol < 0 || w > maxCover) {
          maxCover = w;
          heavyCol = e.index;
        }
      }
    };
    recompute();
    for (const BbEntry &e : row) {
      const int mk = mark[e.index];
      if (lb[e.index] != ub[e.index] && (mk == 1 || mk == -1)) minCover = std::min(minCover, std::fabs(e.value));
    }
    if (heavyCol < 0 || coverSum - maxCover >= cap) continue;
    // A column of this weight can replace the heaviest cover column and still reach cap: for cap
    // 11 and weights 5, 4, 3 it is 5 + 11 - 12 = 4.
    double thr = maxCover + cap - coverSum;
    if (!(maxOther >= thr && limit >= 1)) continue;
    bool stop = false;
    if (extPos > 0) {
      // Every extension member must be heavy enough in this row to stay an extension
      // of the changed cover; lighter ones end the step.
      for (const BbEntry &e : row) {
        const int mk = mark[e.index];
        if (lb[e.index] == ub[e.index] || !(mk > 1 || mk < -1)) continue;
        const double w = std::fabs(e.value);
        if (w < thr) {
          stop = true;
          break;
        }
        // A lighter extension member changes places with the heaviest cover column. Halving its
        // mark gives +-1, and tripling the other gives +-3, which keeps the sign and stops that
        // column from being exchanged back by this test.
        if (maxCover > minCover && w < maxCover && (mk == 2 || mk == -2)) {
          mark[e.index] = mk / 2;
          mark[heavyCol] *= 3;
          recompute();
          thr = maxCover + cap - coverSum;
        }
      }
    }
    if (stop) continue;
    for (const BbEntry &e : row) {
      if (limit <= 0) break;
      const int j = e.index;
      if (lb[j] == ub[j] || mark[j] != 0 || std::fabs(e.value) < thr) continue;
      add_column(j, s * e.value);
      // A new column lighter than the heaviest takes its place in the cover, and the threshold is
      // recomputed for the columns that follow. With cap 11 and cover 5, 4, 3, adding a weight of
      // 4 makes the cover 4, 4, 3 with sum 11 and threshold 4.
      if (std::fabs(e.value) < maxCover && heavyCol >= 0) {
        mark[j] /= 2;
        mark[heavyCol] *= 3;
        recompute();
        thr = maxCover + cap - coverSum;
      }
    }
    changed = 1;
  }

  return changed;
}
