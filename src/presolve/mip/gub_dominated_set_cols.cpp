// Dominated columns of short set rows: at most one literal of a set row is 1, so two
// literals A and B of the row compete for that place.  When A's column lies, outside the
// row, only in rows that also hold B's column, with contributions that make A no more
// restrictive than B, and B's other rows do not object to B leaving, every point with
// B = 1 becomes one with A = 1 at no higher cost: B's literal is fixed at 0.  Only
// columns in no other set row take part.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "presolve/mip/gub.h"

namespace {

struct Walk {
  bool usable = false;
  bool more = false, less = false;  // shared rows where A is more / less restrictive
  int up = 0, down = 0;             // b's rows without a, by the sign of a * s
};

int sense_sign(int s) { return s == MPRE_SENSE_L ? 1 : s == MPRE_SENSE_G ? -1 : 0; }

// The rows of b against those of a (aCoef per row, 0 outside a's rows; na of them)
// for the literals A (sign sa) and B (sign sb).  laterB: B costs no less than A, and a
// shared row with both kinds of restriction rejects B; otherwise a shared row where A is
// less restrictive rejects B.
Walk compare(const MipPresolveCtx *ctx, int r, int b, int sb, int sa, const std::vector<double> &aCoef, int na,
             double tol, bool laterB) {
  Walk w;
  int shared = 0;
  for (const MpreEntry &e : ctx->lp->colMatrix[b]) {
    const int u = e.index;
    if (u == r || e.value == 0.0 || mpre_row_removed(ctx, u)) continue;
    const int sense = ctx->lp->rowSense[u], s = sense_sign(sense);
    if (aCoef[u] == 0.0) {
      if (sense == MPRE_SENSE_E) return w;
      if (s == 0) continue;
      (e.value * s > 0 ? w.up : w.down) += 1;
      continue;
    }
    ++shared;
    const double cA = aCoef[u] * sa, cB = e.value * sb;
    if (std::fabs(cA - cB) <= tol) continue;
    if (sense == MPRE_SENSE_E) return w;
    if (s == 0) continue;
    if (cA * s > cB * s + tol) w.more = true;
    else w.less = true;
    if (laterB && w.more && w.less) return w;
    if (!laterB && cA * s < cB * s - tol) return w;
  }
  w.usable = shared == na;
  return w;
}

}  // namespace

int gub_dominated_set_cols(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  const BbLpData *lp = ctx->lp;
  const double tol = R->tau, mu = lp->objSign;
  const int n = ctx->n, m = ctx->m;
  std::vector<int> setcnt(static_cast<size_t>(n), 0), setRows;
  for (int r = 0; r < m; ++r) {
    if (gub_set_rho(R, r) == 0) continue;
    setRows.push_back(r);
    for (const MpreEntry &e : lp->rowMatrix[r])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0) ++setcnt[e.index];
  }
  std::vector<double> aCoef(static_cast<size_t>(m), 0.0);
  std::vector<GubRealRecord> recs;
  int fixedAny = 0;
  auto fix_zero = [&](const GubRealRecord &x) {
    const int j = x.first < 0 ? -x.first - 1 : x.first - 1;
    fixedAny = 1;
    R->changed = 1;
    return gub_fix(ctx, R->counts, j, x.first > 0 ? 0.0 : 1.0);
  };
  auto col_of = [](const GubRealRecord &x) { return x.first < 0 ? -x.first - 1 : x.first - 1; };
  for (int r : setRows) {
    const int rho = gub_set_rho(R, r);
    if (rho == 0) continue;
    recs.clear();
    bool eligible = true;
    int live = 0;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      const int j = e.index;
      if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
      ++live;
      if (setcnt[j] > 1 || !mpre_col_reducible(ctx, j)) eligible = false;
      const int s = rho * e.value > 0 ? 1 : -1;
      recs.push_back({s > 0 ? j + 1 : -(j + 1), ctx->colCount[j], s * mu * ctx->cost[j]});
    }
    if (!eligible || live + (lp->rowSense[r] != MPRE_SENSE_E) >= 21 || recs.size() < 2) continue;
    std::qsort(recs.data(), recs.size(), sizeof(GubRealRecord), gub_cmp_cost_then_count);
    for (size_t ia = 0; ia + 1 < recs.size(); ++ia) {
      const GubRealRecord A = recs[ia];
      const int a = col_of(A), sa = A.first > 0 ? 1 : -1;
      if (ctx->colCount[a] < 0) continue;
      int na = 0;
      for (const MpreEntry &e : lp->colMatrix[a])
        if (e.index != r && e.value != 0.0 && !mpre_row_removed(ctx, e.index)) aCoef[e.index] = e.value, ++na;
      bool aGone = false;
      // Later literals cost no less than A.
      for (size_t ib = ia + 1; ib < recs.size() && !aGone; ++ib) {
        const GubRealRecord B = recs[ib];
        const int b = col_of(B), sb = B.first > 0 ? 1 : -1;
        if (ctx->colCount[b] < 0 || ctx->colCount[b] < ctx->colCount[a]) continue;
        const Walk w = compare(ctx, r, b, sb, sa, aCoef, na, tol, true);
        if (!w.usable) continue;
        if (!w.more && ((sb > 0 && w.down == 0) || (sb < 0 && w.up == 0))) {
          if (fix_zero(B) != 1) return MPRE_NO_MEMORY;
          aGone = ctx->colCount[a] < 0;
        } else if (!w.less && std::fabs(B.key - A.key) <= tol && ((sb > 0 && w.up == 0) || (sb < 0 && w.down == 0))) {
          if (fix_zero(A) != 1) return MPRE_NO_MEMORY;
          aGone = true;
        }
      }
      // Earlier literals cost no more than A.
      for (size_t ib = 0; ib < ia && !aGone && ctx->colCount[a] >= 0; ++ib) {
        const GubRealRecord B = recs[ib];
        const int b = col_of(B), sb = B.first > 0 ? 1 : -1;
        if (ctx->colCount[b] < 0 || ctx->colCount[b] < ctx->colCount[a]) continue;
        const Walk w = compare(ctx, r, b, sb, sa, aCoef, na, tol, false);
        if (!w.usable) continue;
        const bool bEntersFreely = (sb > 0 && w.up == 0) || (sb < 0 && w.down == 0);
        const bool bLeavesFreely = (sb > 0 && w.down == 0) || (sb < 0 && w.up == 0);
        if (std::fabs(B.key - A.key) > tol || !bLeavesFreely) {
          if (bEntersFreely) {
            if (fix_zero(A) != 1) return MPRE_NO_MEMORY;
            aGone = true;
          }
        } else if (!w.more) {
          // Equal costs and B may leave: A takes B's place (A is nowhere more
          // restrictive than B).
          if (fix_zero(B) != 1) return MPRE_NO_MEMORY;
          aGone = ctx->colCount[a] < 0;
        }
      }
      for (const MpreEntry &e : lp->colMatrix[a]) aCoef[e.index] = 0.0;
      // A fixed column no longer lists its rows: clear every row it marked.
      if (aGone) std::fill(aCoef.begin(), aCoef.end(), 0.0);
    }
  }
  return fixedAny;
}
