// Column rules on the set rows and the covering rows: columns that the node point
// leaves on the zero side of a set row are fixed there, the member of a set row that
// the point pushes hardest goes to its one side, and covering-row binaries that sit
// exactly at a side are fixed at it.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/dive_rules_work.h"
#include "mip/heur/tree_fixing.h"
#include "model/model.h"

using heu_dive::Rec;
using heu_dive::cmp_desc;
using heu_dive::fix_with_implications;
using heu_dive::order_front;
using heu_dive::unfixed;

// Collects the integer members of the set rows, orders them through order_front and fixes them at
// their zero side. work is laid out as nI Rec entries followed by n int marks. Returns 0 without
// candidates, 2 when the share of fixed columns stops the walk, else 1.
int heu_rule_set_rows(BnbContext *ctx, const double *x, void *work, int *counter, const int *L0, const int *U0,
                      int limit) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const CutRowGroups &g = ctx->cut_groups;
  const int s = g.grpClass15EqRows + g.grpClass15IneqRows;
  if (s == 0 || !g.rowGroups || lp.rowMatrix.empty()) return 0;
  const int n = lp.nCols, nI = ip.nIntCols;
  Rec *rec = static_cast<Rec *>(work);
  int *mark = reinterpret_cast<int *>(rec + nI);
  for (int j = 0; j < n; ++j) mark[j] = 0;
  const bool full = s == lp.nRows;
  int count = 0;
  const int *rows = g.rowGroups + g.grpAllIntRows;
  for (int t = 0; t < s && count < nI; ++t) {
    const int r = rows[t];
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    if (row.size() < 3 || lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_N) continue;
    const int o = lp.rowClass[static_cast<size_t>(r)] == 15 ? -1 : 1;
    for (const BbEntry &e : row) {
      const int j = e.index;
      // The first row that meets a column decides its side; later rows holding the same column do
      // not add it again.
      if (ip.colToInt[j] < 0 || mark[j] != 0 || count >= nI) continue;
      const bool pos = e.value * o >= 0;
      const double y = pos ? x[j] : 1.0 - x[j];
      rec[count++] = Rec{j, static_cast<float>(1.0 - y)};
      mark[j] = pos ? r + 1 : -(r + 1);
    }
  }
  if (count == 0) return 0;
  order_front(ctx, rec, count, mark);
  std::vector<int> queue(static_cast<size_t>(nI) + 1);
  int result = 1;
  for (int i = 0; i < count; ++i) {
    const int j = rec[i].index;
    const double z = mark[j] >= 0 ? 1.0 - x[j] : x[j];
    const int F = *counter;
    // With nI = 1000, a counter above 250 lets only columns at 0.99 or more through; when all rows
    // are set rows this starts above 100 already.
    if ((F > nI / 4 && z < 0.99) || (full && F > nI / 10 && z < 0.99)) {
      result = 2;
      break;
    }
    if (z < 0.5) break;
    if (!unfixed(ip, j)) continue;
    ++*counter;
    const int imp = fix_with_implications(ctx, j, mark[j] >= 0, L0, U0, queue);
    if (imp < 0) break;
    *counter += imp;
    const int Fn = *counter;
    // These tests come after the fixing, so the first column with z in the range 0.5 to 0.9 is
    // still fixed and then ends the walk.
    if (rec[i].score < 1e-5f || (Fn > nI / 3 && nI < 2000 && z < 0.99) || nI < 2 * Fn || z < 0.9 ||
        (full && Fn > nI / 10 && z < 0.99) || Fn >= limit)
      break;
  }
  // The marks live in the caller's buffer and are cleared on every path that has set them.
  for (int j = 0; j < n; ++j) mark[j] = 0;
  return result;
}

// Picks the member with the highest directed value in each set row, visits the rows from the
// strongest pick down, and either fixes the pick at its one side or sends the whole row to zero.
// lastValue receives the value of the last row acted on, or 1 if there was none. Returns 2 when
// the share of fixed columns stops the walk, 0 without a usable start, else 1.
int heu_rule_set_row_max(BnbContext *ctx, const double *x, void *records, int *counter, const int *L0,
                         const int *U0, int limit, const double *ref, int sizeHint, double *lastValue) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const CutRowGroups &g = ctx->cut_groups;
  const int m = lp.nRows, nI = ip.nIntCols;
  const int s = g.grpClass15EqRows + g.grpClass15IneqRows;
  if (lastValue) *lastValue = 1.0;
  if (s == 0 || !g.rowGroups || lp.rowMatrix.empty()) return 0;
  const bool full = s == m;
  int nRows = s;
  // The equality rows come first in the block, so shortening nRows drops just the inequalities.
  // That happens only when set rows make up under 90% of the rows and sizeHint is under 90% of nI.
  if (!full && 10 * s < 9 * m && 10 * sizeHint < 9 * nI) nRows = g.grpClass15EqRows;
  const int *rows = g.rowGroups + g.grpAllIntRows;
  Rec *rec = static_cast<Rec *>(records);
  std::vector<int> member(static_cast<size_t>(m), -1);
  std::vector<double> memberCoef(static_cast<size_t>(m), 0.0);
  int count = 0;
  bool strong = false;
  for (int t = 0; t < nRows; ++t) {
    const int r = rows[t];
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    if (row.size() <= 2 || lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_N) continue;
    const int o = lp.rowClass[static_cast<size_t>(r)] == 15 ? -1 : 1;
    int best = -1;
    double by = 0.0, ba = 0.0;
    for (const BbEntry &e : row) {
      if (ip.colToInt[e.index] < 0) continue;
      const double y = e.value * o >= 0 ? x[e.index] : 1.0 - x[e.index];
      if (y > by) {
        by = y;
        best = e.index;
        ba = e.value;
      }
    }
    // A row whose strongest member is already fixed is skipped as a whole; the next best member
    // does not take its place.
    if (best < 0 || !unfixed(ip, best) || count >= nI) continue;
    member[static_cast<size_t>(r)] = best;
    memberCoef[static_cast<size_t>(r)] = ba * o;
    rec[count++] = Rec{r, static_cast<float>(by)};
    if (by >= 0.5) strong = true;
  }
  // Without any pick at 0.5 or more the point gives no direction, and nothing is fixed.
  if (count == 0 || !strong) return 0;
  std::qsort(rec, static_cast<size_t>(count), sizeof(Rec), cmp_desc);
  std::vector<int> queue(static_cast<size_t>(nI) + 1);
  double S = 0.0;
  int c = 0;
  bool late = false;
  const bool top = !ctx->is_submip;
  for (int i = 0; i < count; ++i) {
    const int r = rec[i].index;
    const int j = member[static_cast<size_t>(r)];
    const double at = memberCoef[static_cast<size_t>(r)];
    const double z = at >= 0 ? x[j] : 1.0 - x[j];
    const int F = *counter;
    if ((((F > nI / 2 && top) || F > nI / 4) && z < 0.9) || (full && F > nI / 10 && z < 0.9)) return 2;
    // c - S is the rounding spent so far and 1 - z what this row would add. With c = 2 and S =
    // 1.6, a row at z = 0.8 makes 0.6 and ends the walk once late is set.
    if (z < 0.5 || (late && (1.0 - S + c) - z > 0.55)) return 1;
    if (lastValue) *lastValue = z;
    const bool refAgainst = ref && ((at > 0 && ref[j] < 0.5) || (at < 0 && ref[j] > 0.5));
    // The pick can be fixed by now through an earlier row's implications. When the reference point
    // is against it instead, the pick itself is still free and goes to zero with the others.
    if (!unfixed(ip, j) || refAgainst) {
      // The whole row goes to its zero side.
      const int o = lp.rowClass[static_cast<size_t>(r)] == 15 ? -1 : 1;
      for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
        if (!unfixed(ip, e.index)) continue;
        ++*counter;
        const int k = ip.colToInt[e.index];
        if (e.value * o >= 0) heu_set_int_upper(ctx, k, ip.intLower[k]);
        else heu_set_int_lower(ctx, k, ip.intUpper[k]);
        const int imp = heu_fix_binary_implied(ctx, e.index, L0, U0, queue.data(), nullptr, 0);
        *counter += imp;
      }
    } else {
      S += z;
      ++c;
      ++*counter;
      // The flag asks for the lower bound, which is the one side of a negative directed entry.
      const int imp = fix_with_implications(ctx, j, at < 0, L0, U0, queue);
      if (imp < 0) return 1;
      *counter += imp;
    }
    const int Fn = *counter;
    if ((nI < 3 * Fn && nI < 2000 && z < 0.8) || nI < 2 * Fn || z < 0.6 || (full && Fn > nI / 10 && z < 0.9) ||
        Fn >= limit) {
      // Passing one of these marks does not end the walk by itself: later rows may still be fixed
      // while the total rounding stays within 0.55.
      late = true;
      if (c - S > 0.55) break;
    }
  }
  return 1;
}

// Works on class 1 rows of the first row group in two steps: equality rows first fix the binaries
// the point holds at the favoured side, then binaries at exactly 0 or 1 with a large enough
// reduced cost are fixed where they are. Bounds are set directly, without implications. records
// needs room for every free binary of a row.
int heu_rule_cover_row(BnbContext *ctx, const double *x, const double *d, double tau, int *counter, int skipSort,
                       int limit, HeuCoverRecord *records, int *stopOut) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const CutRowGroups &g = ctx->cut_groups;
  if (stopOut) *stopOut = 0;
  if (!g.rowGroups || lp.rowMatrix.empty()) return 0;
  const KXmodel w = ctx->work_model;
  const double sigma = lp.objSign;
  auto binaryFree = [&](int j) {
    const int k = ip.colToInt[j];
    return k >= 0 && ip.intLower[k] == 0 && ip.intUpper[k] == 1;
  };
  auto cost = [&](int j) { return w && w->padC ? w->padC[j] * sigma : 0.0; };
  int made = 0;
  bool any = false;
  for (int t = 0; t < g.grpAllIntRows; ++t) {
    const int r = g.rowGroups[t];
    if (lp.rowClass[static_cast<size_t>(r)] != 1) continue;
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    // Taken only when the row's length equals the number of rows.
    if (static_cast<int>(row.size()) != lp.nRows) continue;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    double bp = ctx->row_rhs ? ctx->row_rhs[r] : 0.0;
    int p = 0, q = 0;
    for (const BbEntry &e : row) {
      const double lo = ctx->col_lb[e.index], up = ctx->col_ub[e.index];
      if (lo == up) {
        bp += lo;
      } else {
        ++p;
        if (e.value > 0) ++q;
      }
    }
    int s = sense == BB_SENSE_G ? -1 : 1;
    // p - q is the number of unfixed members without a positive entry. Entries 1, 1, -1 with bp =
    // 1 give 3 - 2 + 1 = 2 and s = 1; with bp = -1 the result is 0 and s = -1.
    if (sense == BB_SENSE_E) s = std::trunc(p - q + bp) >= 1 ? 1 : -1;
    if (sense == BB_SENSE_E && !skipSort) {
      int nr = 0;
      for (const BbEntry &e : row) {
        const int j = e.index;
        if (!binaryFree(j)) continue;
        // The sign of col holds the side: j means fix at 1, -1 - j means fix at 0. Column 4
        // becomes -5 and decodes to 4, and column 0 becomes -1, so it stays distinguishable.
        if (e.value * s >= 0) records[nr++] = HeuCoverRecord{j, static_cast<float>(x[j]), static_cast<float>(cost(j))};
        else records[nr++] = HeuCoverRecord{-1 - j, static_cast<float>(1.0 - x[j]), static_cast<float>(cost(j))};
      }
      if (nr >= 2) {
        std::qsort(records, static_cast<size_t>(nr), sizeof(HeuCoverRecord), heu_cmp_value_cost);
        int walk = 0;
        bool early = false;
        // The walk relies on the sort putting the values equal to 1 first. The comparison is in
        // float, so an x that differs from 1 by only 1e-9 also passes.
        for (int i = 0; i < nr && records[i].value == 1.0f; ++i) {
          const int code = records[i].col;
          const int j = code >= 0 ? code : -1 - code;
          const int k = ip.colToInt[j];
          if (ip.intLower[k] == ip.intUpper[k]) continue;
          if (code < 0) heu_set_int_upper(ctx, k, 0);
          else heu_set_int_lower(ctx, k, 1);
          ++walk;
          any = true;
          // One row may fix about a quarter of bp: with bp = 40 the tenth fixing ends the walk.
          // The method then returns at once, skipping the reduced-cost step and the remaining
          // rows.
          if (made + walk >= limit || walk >= 0.25 * bp) {
            early = true;
            break;
          }
        }
        made += walk;
        *counter += walk;
        if (early) {
          if (stopOut) *stopOut = 1;
          return any ? 1 : 0;
        }
      }
    }
    for (const BbEntry &e : row) {
      if (*counter >= limit) break;
      const int j = e.index;
      // x must equal 0 or 1 exactly, with no tolerance, and the reduced cost must exceed twice
      // tau; binaries fixed in the first step drop out through binaryFree.
      if (!binaryFree(j) || std::fabs(d[j]) <= 2 * tau || (x[j] != 0.0 && x[j] != 1.0)) continue;
      const int k = ip.colToInt[j];
      if (x[j] == 0.0) heu_set_int_upper(ctx, k, 0);
      else heu_set_int_lower(ctx, k, 1);
      ++*counter;
      any = true;
    }
  }
  return any ? 1 : 0;
}
