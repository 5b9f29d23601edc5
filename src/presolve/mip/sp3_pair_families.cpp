// Families of two-column rows on one column x: rows x <= beta_t - alpha_t y_t (the upper
// side) or x >= beta_t - alpha_t y_t (the lower side) over binary partners y_t.  A set
// row over the partners says how many of them are 1, which bounds x: with at least K
// partners at 1 that each lower x's upper bound, x is at most the K-th largest of those
// bounds; with at most K partners at 1 that each raise it, x is at most the (K+1)-th
// smallest bound of the partners at 0; the lower side mirrors both.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "presolve/mip/sp3.h"

int mpre_sp3_collect_pair_rows(const MipPresolveCtx *ctx, int j, int side, std::vector<MpreSp3PairRec> &recs) {
  recs.clear();
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    MpreSp3Pair p;
    if (ce.value == 0.0 || !mpre_sp3_pair(ctx, ce.index, j, &p)) continue;
    if ((side == 0) != (p.tx > 0) || !mpre_sp3_binary(ctx, p.o)) continue;
    // t_x x + t_o y <= sb: x <= (sb - t_o y) / t_x for t_x > 0, x >= it for t_x < 0.
    for (const MpreSp3PairRec &r : recs)
      if (r.y == p.o) return 0;
    recs.push_back({p.o, p.row, p.to / p.tx, p.sb / p.tx});
  }
  return recs.size() >= 2 ? 1 : 0;
}

namespace {

// Set rows over the partners only (one coefficient for all): the least and the most
// number of them at 1.
struct Count {
  int row;
  double least, most;
};

std::vector<Count> set_rows(const MipPresolveCtx *ctx, const std::vector<MpreSp3PairRec> &recs) {
  std::vector<char> isPartner(static_cast<size_t>(ctx->n), 0);
  for (const MpreSp3PairRec &r : recs) isPartner[r.y] = 1;
  std::vector<Count> out;
  for (const MpreEntry &ce : ctx->lp->colMatrix[recs.front().y]) {
    const int i = ce.index;
    if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    const auto &row = ctx->lp->rowMatrix[i];
    if (row.size() < 2 || row.size() > recs.size()) continue;
    const double c = row.front().value;
    bool ok = c != 0.0;
    for (const MpreEntry &e : row) ok = ok && isPartner[e.index] && e.value == c;
    if (!ok) continue;
    const int s = c > 0 ? ctx->lp->rowSense[i] : -ctx->lp->rowSense[i];
    const double K = ctx->rhs[i] / c;
    if (std::fabs(K - std::round(K)) > 1e-9) continue;
    // Only the partners in the row count; the row must hold all of them.
    if (row.size() != recs.size()) continue;
    Count cnt{i, 0.0, static_cast<double>(recs.size())};
    if (s == MPRE_SENSE_E) cnt.least = cnt.most = std::round(K);
    else if (s == MPRE_SENSE_G) cnt.least = std::round(K);
    else if (s == MPRE_SENSE_L) cnt.most = std::round(K);
    else continue;
    out.push_back(cnt);
  }
  return out;
}

int apply_ub(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  if (!(std::fabs(v) < 1e8)) return 0;
  if (mpre_is_int(ctx, j)) v = std::floor(v + 1e-9 * (1.0 + std::fabs(v)));
  else v += 1e-9 * (1.0 + std::fabs(v));
  if (!(v < ctx->ub[j] - std::max(1e-6, mpre_feas_tol(ctx)))) return 0;
  if (v < ctx->lb[j] - mpre_feas_tol(ctx)) return MPRE_INFEASIBLE;
  mpre_set_ub(ctx, j, std::max(v, ctx->lb[j]));
  ctx->boundsChanged = 1;
  if (ctx->ub[j] - ctx->lb[j] <= mpre_zero_tol(ctx) && !mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
  return 1;
}

int apply_lb(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  if (!(std::fabs(v) < 1e8)) return 0;
  if (mpre_is_int(ctx, j)) v = std::ceil(v - 1e-9 * (1.0 + std::fabs(v)));
  else v -= 1e-9 * (1.0 + std::fabs(v));
  if (!(v > ctx->lb[j] + std::max(1e-6, mpre_feas_tol(ctx)))) return 0;
  if (v > ctx->ub[j] + mpre_feas_tol(ctx)) return MPRE_INFEASIBLE;
  mpre_set_lb(ctx, j, std::min(v, ctx->ub[j]));
  ctx->boundsChanged = 1;
  if (ctx->ub[j] - ctx->lb[j] <= mpre_zero_tol(ctx) && !mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
  return 1;
}

// The K-th value of vals in the given order (1-based), or none.
bool kth(std::vector<double> vals, int K, bool largest, double *v) {
  if (K < 1 || K > static_cast<int>(vals.size())) return false;
  if (largest) std::sort(vals.begin(), vals.end(), std::greater<double>());
  else std::sort(vals.begin(), vals.end());
  *v = vals[K - 1];
  return true;
}

}  // namespace

int mpre_sp3_upper_family(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j,
                          const std::vector<MpreSp3PairRec> &recs) {
  int changed = 0;
  for (const Count &c : set_rows(ctx, recs)) {
    if (ctx->colCount[j] < 0) break;
    bool allLower = true, allRaise = true;
    std::vector<double> at1, at0;
    for (const MpreSp3PairRec &r : recs) {
      allLower &= r.alpha > 0;
      allRaise &= r.alpha < 0;
      at1.push_back(r.beta - r.alpha);
      at0.push_back(r.beta);
    }
    double v;
    // At least `least` partners at 1, each lowering x's bound.
    if (allLower && kth(at1, static_cast<int>(c.least), true, &v)) {
      const int a = apply_ub(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
    // At most `most` at 1, each raising it: x is bounded by the partners left at 0.
    if (allRaise && kth(at0, static_cast<int>(c.most) + 1, false, &v)) {
      const int a = apply_ub(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
  }
  return changed;
}

int mpre_sp3_lower_family(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j,
                          const std::vector<MpreSp3PairRec> &recs) {
  int changed = 0;
  for (const Count &c : set_rows(ctx, recs)) {
    if (ctx->colCount[j] < 0) break;
    bool allRaise = true, allLower = true;
    std::vector<double> at1, at0;
    for (const MpreSp3PairRec &r : recs) {
      allRaise &= r.alpha < 0;
      allLower &= r.alpha > 0;
      at1.push_back(r.beta - r.alpha);
      at0.push_back(r.beta);
    }
    double v;
    // x >= beta - alpha y: at least `least` partners at 1 raising it.
    if (allRaise && kth(at1, static_cast<int>(c.least), false, &v)) {
      const int a = apply_lb(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
    if (allLower && kth(at0, static_cast<int>(c.most) + 1, true, &v)) {
      const int a = apply_lb(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
  }
  return changed;
}
