// Column rules on single rows and on the big-coefficient and lock row groups: the
// columns of one row that sit at the bound the row favours, the two best members of a
// "choose two" equality, the zero side of a unit member of a big-coefficient row, and
// the side that settles most lock rows at once.
#include <algorithm>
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

namespace {

// Start of group g (1 to 7) in the context's row-group list, and its size.
const int *group_rows(const CutRowGroups &g, int group, int *size) {
  const int sizes[7] = {g.grpAllIntRows, g.grpClass15EqRows, g.grpClass15IneqRows, g.grpClass4Rows,
                        g.grpClass6Rows, g.grpClass1Rows,   g.grpClass2Rows};
  // Groups lie back to back, so a group starts at the sum of the sizes before it; group 5 starts
  // after the first four. The order of sizes must match the order of the blocks in rowGroups.
  int start = 0;
  for (int i = 0; i < group - 1; ++i) start += sizes[i];
  *size = g.rowGroups ? sizes[group - 1] : 0;
  return g.rowGroups ? g.rowGroups + start : nullptr;
}

}  // namespace

// Counts how many free columns already sit at the bound the row favours, then fixes those within a
// tolerance chosen from that count. Returns 0 when the row is unusable or too few columns agree,
// else 1, even if nothing was fixed or a conflict cut the walk short.
int heu_rule_single_row(BnbContext *ctx, const double *x, int r, int *counter, const int *L0, const int *U0) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (r < 0 || r >= lp.nRows || lp.rowMatrix.empty()) return 0;
  const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
  const int sense = lp.rowSense[static_cast<size_t>(r)];
  // Flipping the signs of the other senses lets distance treat the row as "at most": a positive
  // directed entry then favours the lower bound, a negative one the upper.
  const int s = sense == BB_SENSE_L || sense == BB_SENSE_E ? 1 : -1;
  // The distance of x_j from the bound the row favours, or -1 when there is none.
  auto distance = [&](const BbEntry &e) {
    const int k = ip.colToInt[e.index];
    const double a = e.value * s;
    if (a > 0) return std::fabs(x[e.index] - ip.intLower[k]);
    if (a < 0) return std::fabs(x[e.index] - ip.intUpper[k]);
    return -1.0;
  };
  int m = 0, exact = 0, nearly = 0;
  for (const BbEntry &e : row) {
    if (!unfixed(ip, e.index)) continue;
    ++m;
    const double dist = distance(e);
    if (dist < 0) continue;
    if (dist <= 1e-5) ++exact;
    else if (dist <= 0.01) ++nearly;
  }
  // Both conditions must hold to give up: 140 near columns of 200 fail (560 < 600, 60 left over),
  // while 20 of 40 go on because only 20 are left over.
  if (4 * (exact + nearly) < 3 * m && m - exact - nearly > 30) return 0;
  // When at least half of the free columns sit exactly at their bound, only those are fixed;
  // otherwise the looser 0.01 applies.
  const double tol = m <= 2 * exact ? 1e-5 : 0.01;
  std::vector<int> queue(static_cast<size_t>(ip.nIntCols) + 1);
  for (const BbEntry &e : row) {
    // Asked again because the implications of an earlier fixing in this loop may have fixed the
    // column.
    if (!unfixed(ip, e.index)) continue;
    const double dist = distance(e);
    if (dist < 0 || dist > tol) continue;
    // Counted before the implications run, so the column stays in the counter even when they end
    // in a conflict.
    ++*counter;
    const int imp = fix_with_implications(ctx, e.index, e.value * s > 0, L0, U0, queue);
    if (imp < 0) return 1;
    *counter += imp;
  }
  return 1;
}

// Accepts the equality rows whose free members must have exactly two at their one side, sorts them
// by how clearly the point picks these two, and fixes the picks row by row. Bounds are set
// directly, with no implication call, and the counter is raised once at the end.
int heu_rule_pair_rows(BnbContext *ctx, const double *x, int *counter) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int m = lp.nRows, n = lp.nCols;
  if (lp.rowMatrix.empty() || lp.colMatrix.empty()) return 0;
  auto pairRow = [&](int r) {
    return lp.rowClass[static_cast<size_t>(r)] == 1 && lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_E;
  };
  // A negative entry is read as its complement, so 1 means "at the one side" for either sign.
  auto directed = [&](const BbEntry &e) { return e.value > 0 ? x[e.index] : 1.0 - x[e.index]; };
  // The two best unfixed integer members of row r (column, y), -1 when absent.
  auto best2 = [&](int r, int *p1, double *y1, int *p2, double *y2) {
    *p1 = *p2 = -1;
    *y1 = *y2 = -1.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      if (!unfixed(ip, e.index)) continue;
      const double y = directed(e);
      if (y > *y1) {
        *p2 = *p1;
        *y2 = *y1;
        *p1 = e.index;
        *y1 = y;
      } else if (y > *y2) {
        *p2 = e.index;
        *y2 = y;
      }
    }
  };
  std::vector<int> rowsOf(static_cast<size_t>(n), 0), remaining(static_cast<size_t>(m), 0);
  std::vector<Rec> rec;
  for (int r = 0; r < m; ++r) {
    if (!pairRow(r)) continue;
    // The right-hand side left for the free columns.
    double b = ctx->row_rhs ? ctx->row_rhs[r] : 0.0;
    int g = 0;
    double y1 = -1.0, y2 = -1.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int j = e.index, k = ip.colToInt[j];
      if (k < 0) {
        // A continuous column can be moved to the right-hand side only when its bounds coincide; a
        // free one is left out of b.
        if (ctx->col_lb[j] == ctx->col_ub[j]) b -= e.value * ctx->col_lb[j];
        continue;
      }
      if (ip.intLower[k] == ip.intUpper[k]) {
        b -= e.value * ip.intLower[k];
        continue;
      }
      ++rowsOf[static_cast<size_t>(j)];
      if (e.value <= 0) ++g;
      const double y = directed(e);
      if (y > y1) {
        y2 = y1;
        y1 = y;
      } else if (y > y2) {
        y2 = y;
      }
    }
    // Complementing the g negative members adds g to the right-hand side, so b + g = 2 means two
    // places are left. For x1 + x2 - x3 = 1, b = 1 and g = 1, and the row qualifies.
    if (std::fabs(b - 2 + g) > kHeuEps0 || !(y1 >= 0.75 || (y1 >= 0.6 && y1 + y2 >= 1.1))) continue;
    // Rows with two strong members score above 1.5 and so come before rows where only the best one
    // is strong.
    rec.push_back(Rec{r, static_cast<float>(y2 < 0.75 ? y1 : y1 + y2)});
    remaining[static_cast<size_t>(r)] = 2;
  }
  if (rec.size() > 1) std::qsort(rec.data(), rec.size(), sizeof(Rec), cmp_desc);
  int made = 0;
  // Fixes column j of row r at its one side; its other pair rows with one place left
  // are closed.
  auto fixOne = [&](int r, int j) {
    const int k = ip.colToInt[j];
    double a = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)])
      if (e.index == j) a = e.value;
    if (a > 0) heu_set_int_lower(ctx, k, ip.intUpper[k]);
    else heu_set_int_upper(ctx, k, ip.intLower[k]);
    ++made;
    --remaining[static_cast<size_t>(r)];
    if (rowsOf[static_cast<size_t>(j)] > 1)
      for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
        const int q = ce.index;
        if (q >= 0 && q < m && q != r && pairRow(q) && remaining[static_cast<size_t>(q)] == 1)
          remaining[static_cast<size_t>(q)] = 0;
      }
  };
  for (const Rec &c : rec) {
    const int r = c.index;
    // Each pass fixes at least one free column or breaks, so the loop ends. x does not change, but
    // best2 skips fixed columns and so moves on to the next best.
    while (remaining[static_cast<size_t>(r)] > 0) {
      int p1, p2;
      double y1, y2;
      best2(r, &p1, &y1, &p2, &y2);
      bool second = false, any = false;
      // Values 0.9 and 0.8 fill both places in one pass. With 0.9 and 0.5 only the first is fixed,
      // and the next pass, led by 0.5, finds nothing and breaks.
      if (p2 >= 0 && y2 >= 0.75 && remaining[static_cast<size_t>(r)] >= 2) {
        fixOne(r, p2);
        second = any = true;
      }
      if (p1 >= 0 && (y1 >= 0.75 || (y1 >= 0.6 && y1 + y2 >= 1.1))) {
        fixOne(r, p1);
        any = true;
        if (second) {
          // Both places are taken, so every member still free goes to its zero side: the upper
          // bound for a negative entry, the lower bound otherwise.
          for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
            if (!unfixed(ip, e.index)) continue;
            const int k = ip.colToInt[e.index];
            if (e.value < 0) heu_set_int_lower(ctx, k, ip.intUpper[k]);
            else heu_set_int_upper(ctx, k, ip.intLower[k]);
            ++made;
          }
        }
      }
      if (!any) break;
    }
  }
  *counter += made;
  return made > 0 ? 1 : 0;
}

// Takes one unit member from each group 5 row and fixes it at its zero side while the point is
// close enough to it. Returns 0 without candidates, 2 when the quarter limit stops the walk, else
// 1.
int heu_rule_bound_rows(BnbContext *ctx, const double *x, void *work, int *counter, const int *L0, const int *U0,
                        int limit) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  int g5 = 0;
  const int *rows = group_rows(ctx->cut_groups, 5, &g5);
  if (g5 == 0 || !rows || lp.rowMatrix.empty()) return 0;
  const int n = lp.nCols, nI = ip.nIntCols;
  Rec *rec = static_cast<Rec *>(work);
  // work holds nI Rec entries followed by n ints, so the caller must provide room for both;
  // collecting stops at nI records to keep them off the marks.
  int *mark = reinterpret_cast<int *>(rec + nI);
  for (int j = 0; j < n; ++j) mark[j] = 0;
  int count = 0;
  for (int t = 0; t < g5 && count < nI; ++t) {
    const int r = rows[t];
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    if (row.size() <= 2) continue;
    const int o = heu_row_orientation(&lp, r);
    for (const BbEntry &e : row) {
      const int j = e.index;
      if (!unfixed(ip, j) || std::fabs(e.value) != 1.0 || mark[j] != 0) continue;
      const bool pos = e.value * o >= 0;
      const double y = pos ? x[j] : 1.0 - x[j];
      rec[count++] = Rec{j, static_cast<float>(1.0 - y)};
      // The sign keeps the side and r + 1 keeps row 0 distinct from "unmarked"; a negative mark
      // means the zero side is the upper bound.
      mark[j] = pos ? r + 1 : -(r + 1);
      break;
    }
  }
  if (count == 0) return 0;
  order_front(ctx, rec, count, mark);
  std::vector<int> queue(static_cast<size_t>(nI) + 1);
  int result = 1;
  for (int i = 0; i < count; ++i) {
    const int j = rec[i].index;
    // The closeness to the zero side, recomputed from x in double precision: x = 0.05 gives 0.95
    // under a positive mark.
    const double z = mark[j] >= 0 ? 1.0 - x[j] : x[j];
    // counter also holds what the caller had counted before, so a dive that is already far along
    // accepts only columns at 0.9 or more.
    if (*counter > nI / 4 && z < 0.9) {
      result = 2;
      break;
    }
    if (z < 0.8) break;
    if (!unfixed(ip, j)) continue;
    ++*counter;
    const int imp = fix_with_implications(ctx, j, mark[j] >= 0, L0, U0, queue);
    if (imp < 0) break;
    *counter += imp;
    if (nI < 2 * *counter || z < 0.5 || *counter >= limit) break;
  }
  // The exits above break instead of returning so that the marks are cleared on the way out.
  for (int j = 0; j < n; ++j) mark[j] = 0;
  return result;
}

// A row is settled once one fixed member stands at its one side. Columns are ranked by how many
// open rows they could settle, and fixed until the goal is reached. up and down must arrive
// zeroed, since they are only incremented, and go back zeroed. Returns the number of rows settled,
// not a flag.
int heu_rule_lock_rows(BnbContext *ctx, const double *x, void *work, int *counter, int *up, int *down) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  int g4 = 0;
  const int *rows = group_rows(ctx->cut_groups, 4, &g4);
  if (g4 == 0 || !rows || lp.rowMatrix.empty() || lp.colMatrix.empty()) return 0;
  const int m = lp.nRows, n = lp.nCols;
  const KXmodel w = ctx->work_model;
  // 0 outside group 4, 1 open, 2 settled.
  std::vector<unsigned char> state(static_cast<size_t>(m), 0);
  auto orient = [&](int r) { return lp.rowClass[static_cast<size_t>(r)] == 22 ? -1 : 1; };
  auto open = [&](int j) { return ctx->col_lb[j] != ctx->col_ub[j]; };
  for (int t = 0; t < g4; ++t) {
    const int r = rows[t];
    state[static_cast<size_t>(r)] = 1;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int k = ip.colToInt[e.index];
      if (k < 0 || !open(e.index) || ip.intLower[k] != ip.intUpper[k]) continue;
      const double at = e.value * orient(r);
      // Either a positive directed entry at 1 or a negative one at 0 settles the row, so its other
      // members need no counting.
      if ((ip.intLower[k] == 1 && at > 0) || (ip.intLower[k] == 0 && at < 0)) {
        state[static_cast<size_t>(r)] = 2;
        break;
      }
    }
  }
  for (int t = 0; t < g4; ++t) {
    const int r = rows[t];
    if (state[static_cast<size_t>(r)] != 1) continue;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      if (!open(e.index)) continue;
      if (e.value * orient(r) > 0) ++up[e.index];
      else ++down[e.index];
    }
  }
  Rec *rec = static_cast<Rec *>(work);
  int count = 0;
  auto cost = [&](int j) { return w && w->padC ? std::fabs(w->padC[j]) : 0.0; };
  for (int j = 0; j < n; ++j) {
    const int mm = std::max(up[j], down[j]);
    if (mm > 0 && ip.colToInt[j] >= 0) {
      // z is the closeness to the side that settles more rows; a tie goes to the upper bound.
      const double z = down[j] <= up[j] ? x[j] : 1.0 - x[j];
      if (z > 1e-6) {
        // Four rows at z = 0.5 and cost 2 score 4 * 0.25 * 0.25 = 0.25; at z = 0.9 and cost 1 they
        // score 3.24, doubled to 6.48.
        double score = mm * std::pow(z / std::max(cost(j), 1.0), 2);
        if (z >= 0.9) score *= 2;
        rec[count++] = Rec{j, static_cast<float>(score)};
      }
    }
  }
  for (int j = 0; j < n; ++j) up[j] = down[j] = 0;
  if (count > 1) std::qsort(rec, static_cast<size_t>(count), sizeof(Rec), cmp_desc);
  // Half of the group or a third of all rows, whichever is less: 40 lock rows of 90 rows give a
  // goal of 20.
  const int goal = std::min(g4 / 2, m / 3);
  std::vector<int> queue(static_cast<size_t>(ip.nIntCols) + 1);
  int settled = 0;
  for (int i = 0; i < count; ++i) {
    const int j = rec[i].index;
    // Counted afresh because earlier fixings have settled rows since the scores were made; the
    // preferred side can change with it.
    int p = 0, q = 0;
    for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
      const int r = ce.index;
      if (r < 0 || r >= m || state[static_cast<size_t>(r)] != 1) continue;
      if (ce.value * orient(r) > 0) ++p;
      else ++q;
    }
    const double z = q <= p ? x[j] : 1.0 - x[j];
    const int pq = std::max(p, q);
    // A column must still settle three open rows, or two when the point is at 0.9 or more, and a
    // column with a cost also needs the point past the middle.
    if (!((pq > 2 || (pq > 1 && z >= 0.9)) && (z > 0.5 || cost(j) == 0.0) && unfixed(ip, j))) continue;
    const bool toUpper = q <= p;
    const int k = ip.colToInt[j];
    if (toUpper) heu_set_int_lower(ctx, k, ip.intUpper[k]);
    else heu_set_int_upper(ctx, k, ip.intLower[k]);
    ++*counter;
    const int imp = heu_fix_binary_implied(ctx, j, nullptr, nullptr, queue.data(), nullptr, 0);
    if (imp < 0) return settled;
    *counter += imp;
    for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
      const int r = ce.index;
      if (r < 0 || r >= m || state[static_cast<size_t>(r)] != 1) continue;
      const bool side = ce.value * orient(r) > 0;
      // Only rows in which the chosen bound is this entry's one side are settled; the others stay
      // open for later columns.
      if (side == toUpper) {
        state[static_cast<size_t>(r)] = 2;
        ++settled;
      }
    }
    if (settled >= goal) return settled;
  }
  return settled;
}
