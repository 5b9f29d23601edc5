// Release rules of the dives: give back the set-row fixings the point supports least,
// or the fixings with the smallest reduced costs, until a share of the dive's fixings
// is free again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/dive_rules_work.h"
#include "mip/heur/tree_fixing.h"

using heu_dive::Rec;
using heu_dive::cmp_desc;
using heu_dive::release_column;

// Each set row offers at most one candidate: the dive-fixed column at its one side with the lowest
// directed value. Candidates are then given back from the lowest value upwards. The records buffer
// must have room for one Rec per set row. Returns the sum of what release_column reports, or 0
// when the row groups, matrix or classes are absent.
int heu_rule_release_set_rows(BnbContext *ctx, const double *x, void *records, const int *L0, const int *U0) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const CutRowGroups &g = ctx->cut_groups;
  const int s = g.grpClass15EqRows + g.grpClass15IneqRows;
  if (s == 0 || !g.rowGroups || lp.rowMatrix.empty() || lp.colClass.empty()) return 0;
  const int *rows = g.rowGroups + g.grpAllIntRows;
  Rec *rec = static_cast<Rec *>(records);
  std::vector<int> chosen;
  int T = 0, count = 0;
  std::vector<int> negated;
  for (int t = 0; t < s; ++t) {
    const int r = rows[t];
    const int o = lp.rowClass[static_cast<size_t>(r)] == 15 ? -1 : 1;
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    int best = -1;
    double by = 1.0;
    for (const BbEntry &e : row) {
      const int j = e.index, k = ip.colToInt[j];
      // Class 0 columns stay out: a visited column is marked by a negative class, and zero cannot
      // carry that sign.
      if (k < 0 || lp.colClass[static_cast<size_t>(j)] <= 0) continue;
      if (L0[k] != U0[k]) ++T;
      if (ip.intLower[k] != ip.intUpper[k] || (ip.intLower[k] == L0[k] && ip.intUpper[k] == U0[k])) continue;
      const bool pos = e.value * o > 0;
      // Fixed at its one side: the saved upper bound for a positive directed entry.
      if (ip.intLower[k] != (pos ? U0[k] : L0[k])) continue;
      const double y = pos ? x[j] : 1.0 - x[j];
      // by starts at 1, so a member the point holds fully at its one side is no candidate: a
      // positive entry with x = 1 gives y = 1 and fails, x = 0.3 passes.
      if (y < by) {
        by = y;
        best = j;
      }
    }
    if (best < 0) continue;
    for (const BbEntry &e : row) {
      short &c = lp.colClass[static_cast<size_t>(e.index)];
      if (c > 0) {
        // The flipped sign keeps later rows from choosing or counting the columns of a row that
        // already gave a candidate.
        c = static_cast<short>(-c);
        negated.push_back(e.index);
      }
    }
    rec[count] = Rec{count, static_cast<float>(by)};
    ++count;
    chosen.push_back(best);
  }
  // The classes must get their signs back here, before release_column runs and before any later
  // return.
  for (int j : negated) lp.colClass[static_cast<size_t>(j)] = static_cast<short>(-lp.colClass[static_cast<size_t>(j)]);
  if (count > 1) std::qsort(rec, static_cast<size_t>(count), sizeof(Rec), cmp_desc);
  int released = 0, met = 0;
  for (int i = count - 1; i >= 0; --i) {
    if (rec[i].score >= 0.9f && released > 9 && met > 1) return released;
    const int j = chosen[static_cast<size_t>(rec[i].index)], k = ip.colToInt[j];
    if (ip.intLower[k] != ip.intUpper[k]) continue;
    ++met;
    released += release_column(ctx, j, L0, U0);
    // The tighter of the two caps decides: with T = 200 the walk ends above 50 released, with T =
    // 8000 above 1000, with T = 20000 above 2000.
    if (released > T / 4 || released > std::max(T / 10, 1000)) return released;
  }
  return released;
}

// Gives back dive fixings in order of growing absolute reduced cost. Mode 0 walks only the columns
// outside the front list; other modes walk both lists but release only columns of the lowering and
// raising classes. F counts both lists in either mode and scales the stopping tests.
int heu_rule_release_by_redcost(BnbContext *ctx, const double *d, const int *L0, const int *U0, int hasBasis,
                                const int *status, int mode, double threshold) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int nI = ip.nIntCols;
  // Without saved bounds the root bounds stand for them.
  std::vector<int> rootL, rootU;
  if (!L0 || !U0) {
    rootL.resize(static_cast<size_t>(nI));
    rootU.resize(static_cast<size_t>(nI));
    for (int k = 0; k < nI; ++k) {
      const int j = ip.intCols[k];
      // The clamp keeps infinite bounds inside the int range, where the cast is defined.
      rootL[static_cast<size_t>(k)] = static_cast<int>(std::max(ctx->col_lb[j], -2147483646.0));
      rootU[static_cast<size_t>(k)] = static_cast<int>(std::min(ctx->col_ub[j], 2147483645.0));
    }
    L0 = rootL.data();
    U0 = rootU.data();
  }
  std::vector<Rec> front, rest;
  for (int k = 0; k < nI; ++k) {
    if (ip.intLower[k] != ip.intUpper[k] || (L0[k] == ip.intLower[k] && U0[k] == ip.intUpper[k])) continue;
    const int j = ip.intCols[k];
    const Rec r{k, static_cast<float>(std::fabs(d[j]))};
    const bool toFront = hasBasis ? (status && status[j] >= 0) : std::fabs(d[j]) < 1e-6;
    (toFront ? front : rest).push_back(r);
  }
  const int F = static_cast<int>(front.size() + rest.size());
  if (F <= 1) return 0;
  auto ascending = [](std::vector<Rec> &v) {
    std::stable_sort(v.begin(), v.end(), [](const Rec &a, const Rec &b) { return a.score < b.score; });
  };
  auto lowering = [&](int j) {
    const int c = lp.colClass.empty() ? 0 : lp.colClass[static_cast<size_t>(j)];
    return c == 3 || c == 21 || c == 17;
  };
  auto raising = [&](int j) {
    const int c = lp.colClass.empty() ? 0 : lp.colClass[static_cast<size_t>(j)];
    return c == 4 || c == 22 || c == 18;
  };
  int count = 0;
  if (mode == 0) {
    ascending(rest);
    for (const Rec &r : rest) {
      const int k = r.index, j = ip.intCols[k];
      const bool up = ip.intLower[k] > L0[k], down = ip.intUpper[k] < U0[k];
      // A lowering column is released only if the dive raised its lower bound, a raising one only
      // if the dive cut its upper bound; other classes pass freely.
      if ((lowering(j) && !up) || (raising(j) && !down)) continue;
      count += release_column(ctx, j, L0, U0);
      if (count > std::min(nI / 10, 1000) || 2 * count > F) return count;
    }
    return count;
  }
  std::vector<Rec> all = front;
  all.insert(all.end(), rest.begin(), rest.end());
  ascending(all);
  for (const Rec &r : all) {
    const int k = r.index, j = ip.intCols[k];
    const double dj = std::fabs(d[j]);
    if (count > 10 && dj >= threshold) return count;
    const bool up = ip.intLower[k] > L0[k], down = ip.intUpper[k] < U0[k];
    if (!((lowering(j) && up) || (raising(j) && down))) {
      // This matters while count is at most 10, since the test above handles larger counts: with F
      // = 12 and 5 released, 15 > 12 ends the walk at the threshold.
      if (3 * count > F && dj >= threshold) return count;
      continue;
    }
    count += release_column(ctx, j, L0, U0);
    // The first test bites only for F above 1000: with F = 5000 the walk ends past 500 releases,
    // unless the reduced cost is practically zero, which allows up to half of F. F == 2 ends after
    // the first release.
    if ((2 * count > std::min(F, 1000) && dj > 1e-8) || 2 * count > F || F == 2) return count;
  }
  return count;
}
