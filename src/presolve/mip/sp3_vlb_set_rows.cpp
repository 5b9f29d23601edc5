// Variable lower bounds x >= u_t l_t of one continuous column over literals l_t (a
// binary y_t or its complement 1 - y_t) that a set row ties together.  When the set
// row says exactly one l_t is 1, x is at least the smallest u_t, the bound rows that
// this implies go, and the others become one row x >= L + sum (u_t - L) l_t (scaled so
// that its smallest literal coefficient is at most 1).  When it says at least m of them
// are 1, x is at least the m-th smallest u_t; the m smallest bound rows go and the
// others start from that bound.  Without such a row, literals that only their bound row
// keeps from rising (and that the objective does not keep down) may as well be
// 1 exactly when x reaches their bound: literals of equal bounds become equal and the
// others a staircase l_k <= l_(k-1) under one row x >= sum (u_k - u_(k-1)) l_k.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sp3.h"

namespace {

// A literal term c l of binary y: c y, or c (1 - y) = c - c y.
struct LitTerm {
  int y;
  bool comp;
  double c;
};

// Row r becomes ax x + sum c l >= / <= / = b (sense) and nothing else.
void rewrite_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int x, double ax,
                 const std::vector<LitTerm> &terms, int sense, double b) {
  std::vector<int> cols;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) cols.push_back(e.index);
  for (int c : cols) mpre_set_coef(ctx, counts, r, c, 0.0);
  if (x >= 0 && ax != 0.0) mpre_set_coef(ctx, counts, r, x, ax);
  for (const LitTerm &t : terms) {
    if (t.c == 0.0) continue;
    mpre_set_coef(ctx, counts, r, t.y, mpre_coef(ctx, r, t.y) + (t.comp ? -t.c : t.c));
    if (t.comp) b -= t.c;
  }
  ctx->rhs[r] = b;
  ctx->lp->rowClass[r] = 9;
  mpre_set_sense(ctx, r, sense);
}

// Row i over exactly the record literals, each with the same coefficient c in literal
// form: sum l = count in the given sense.  False when the row is not of that kind.
bool set_over(const MipPresolveCtx *ctx, int i, const std::vector<int> &recOf, const std::vector<MpreSp3Lower> &recs,
              int *sense, double *count) {
  if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) return false;
  const auto &row = ctx->lp->rowMatrix[i];
  if (row.size() != recs.size()) return false;
  double c = 0.0, rhs = ctx->rhs[i];
  for (const MpreEntry &e : row) {
    const int t = recOf[e.index];
    if (t < 0 || e.value == 0.0) return false;
    // a y = -a l + a for a complemented literal.
    const double cl = recs[t].comp ? -e.value : e.value;
    if (recs[t].comp) rhs -= e.value;
    if (c == 0.0) c = cl;
    else if (cl != c) return false;
  }
  const int s = ctx->lp->rowSense[i];
  if (s == MPRE_SENSE_N || c == 0.0) return false;
  *sense = c > 0 ? s : -s;
  *count = rhs / c;
  return true;
}

// Row of record t: x >= L + (u - L) l once x >= L holds.
void shift_bound_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x, const MpreSp3Lower &rec, double L) {
  rewrite_row(ctx, counts, rec.row, x, 1.0, {{rec.y, rec.comp != 0, -(rec.u - L)}}, MPRE_SENSE_G, L);
}

// The bound rows of the records (each literal exactly one 1 among them, or none) become
// one row x >= L + sum (u_t - L) l_t, divided by d = min(smallest u_t - L, 1).  1 done.
int aggregate_bound_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x, const std::vector<MpreSp3Lower> &recs) {
  double L = ctx->lb[x];
  if (L <= 0.0 || L < 0.1) L = 0.0;
  if (recs.size() < 2) return 0;
  double ulo = 1e300, uhi = -1e300;
  for (const MpreSp3Lower &t : recs) ulo = std::min(ulo, t.u), uhi = std::max(uhi, t.u);
  double d = ulo - L;
  if (!(((uhi - L) * 1e-6 <= d || d >= 1.0) && d >= 1e-8)) return 0;
  d = std::min(d, 1.0);
  std::vector<LitTerm> terms;
  for (const MpreSp3Lower &t : recs) terms.push_back({t.y, t.comp != 0, (t.u - L) / d});
  for (size_t t = 1; t < recs.size(); ++t) pre_remove_row(ctx, recs[t].row, counts);
  // -x / d + sum (u - L) / d l <= -L / d.
  rewrite_row(ctx, counts, recs.front().row, x, -1.0 / d, terms, MPRE_SENSE_L, -L / d);
  return 1;
}

// Candidates: literals whose binary sits in no equality row and in one row that raising
// the literal tightens (its bound row), and whose cost does not keep it down.
bool free_to_rise(const MipPresolveCtx *ctx, const MpreSp3Lower &t) {
  if (!mpre_col_reducible(ctx, t.y)) return false;
  int tighten = 0;
  for (const MpreEntry &e : ctx->lp->colMatrix[t.y]) {
    const int r = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_E || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
    if (s == MPRE_SENSE_N) continue;
    // Raising the literal raises y, or lowers it for a complement.
    const double a = t.comp ? -e.value : e.value;
    if (s * a > 0) {
      if (r != t.row) return false;
      ++tighten;
    }
  }
  const double p = ctx->lp->objSign * ctx->cost[t.y] * (t.comp ? -1.0 : 1.0);
  return tighten == 1 && p <= mpre_zero_tol(ctx);
}

int merge_equal_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x, std::vector<MpreSp3Lower> cand) {
  const double z = mpre_zero_tol(ctx);
  if (cand.size() < 2) return 0;
  std::sort(cand.begin(), cand.end(), [](const MpreSp3Lower &a, const MpreSp3Lower &b) { return a.u < b.u; });
  int changed = 0;
  // Equal bounds: a member equals the first of its group.
  std::vector<MpreSp3Lower> firsts;
  for (size_t t = 0; t < cand.size(); ++t) {
    if (!firsts.empty() && cand[t].u - firsts.back().u <= z) {
      const MpreSp3Lower &f = firsts.back(), &m = cand[t];
      rewrite_row(ctx, counts, m.row, -1, 0.0, {{m.y, m.comp != 0, 1.0}, {f.y, f.comp != 0, -1.0}}, MPRE_SENSE_E,
                  0.0);
      ctx->lp->rowClass[m.row] = 3;
      changed = 1;
    } else {
      firsts.push_back(cand[t]);
    }
  }
  // Distinct bounds: a staircase.
  bool distinct = firsts.size() > 1;
  for (size_t t = 1; t < firsts.size(); ++t) distinct &= firsts[t].u - firsts[t - 1].u > 1e-5;
  if (!distinct) return changed;
  std::vector<LitTerm> top = {{firsts[0].y, firsts[0].comp != 0, -firsts[0].u}};
  for (size_t t = 1; t < firsts.size(); ++t) {
    const MpreSp3Lower &k = firsts[t], &prev = firsts[t - 1];
    top.push_back({k.y, k.comp != 0, -(k.u - prev.u)});
    rewrite_row(ctx, counts, k.row, -1, 0.0, {{k.y, k.comp != 0, 1.0}, {prev.y, prev.comp != 0, -1.0}},
                MPRE_SENSE_L, 0.0);
    ctx->lp->rowClass[k.row] = 3;
  }
  rewrite_row(ctx, counts, firsts[0].row, x, 1.0, top, MPRE_SENSE_G, 0.0);
  return 1;
}

}  // namespace

int mpre_sp3_lower_bound_set_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x,
                                  std::vector<MpreSp3Lower> &recs) {
  const double z = mpre_zero_tol(ctx), f = mpre_feas_tol(ctx);
  std::sort(recs.begin(), recs.end(), [](const MpreSp3Lower &a, const MpreSp3Lower &b) {
    return a.u < b.u - 1e-10 || (std::fabs(a.u - b.u) <= 1e-10 && a.row < b.row);
  });
  // One record per binary.
  std::vector<int> recOf(static_cast<size_t>(ctx->n), -1);
  for (size_t t = 0; t < recs.size(); ++t) {
    if (recOf[recs[t].y] >= 0) return 0;
    recOf[recs[t].y] = static_cast<int>(t);
  }
  const int n = static_cast<int>(recs.size());
  for (const MpreEntry &ce : ctx->lp->colMatrix[recs.front().y]) {
    int sense;
    double cnt;
    if (!set_over(ctx, ce.index, recOf, recs, &sense, &cnt)) continue;
    const double m = std::round(cnt);
    if (std::fabs(m - cnt) > 1e-9) continue;
    if (sense == MPRE_SENSE_E && m == 1.0) {
      // Exactly one literal is 1.
      const double umin = recs.front().u;
      if (ctx->lb[x] + f < umin) {
        mpre_set_lb(ctx, x, umin);
        ctx->boundsChanged = 1;
      }
      std::vector<MpreSp3Lower> rest;
      for (const MpreSp3Lower &t : recs) {
        if (t.u <= ctx->lb[x] + 10.0 * z) pre_remove_row(ctx, t.row, counts);
        else rest.push_back(t);
      }
      if (rest.size() == 1) shift_bound_row(ctx, counts, x, rest.front(), ctx->lb[x]);
      else aggregate_bound_rows(ctx, counts, x, rest);
      return 1;
    }
    if (sense == MPRE_SENSE_G && m >= 1.0 && m <= n) {
      // At least m literals are 1: x is at least the m-th smallest bound.
      const int mm = static_cast<int>(m);
      const double L = recs[mm - 1].u;
      if (!(L > ctx->lb[x] + f)) continue;
      mpre_set_lb(ctx, x, L);
      ctx->boundsChanged = 1;
      for (int t = 0; t < mm; ++t) pre_remove_row(ctx, recs[t].row, counts);
      for (int t = mm; t < n; ++t)
        if (recs[t].u > L) shift_bound_row(ctx, counts, x, recs[t], L);
        else pre_remove_row(ctx, recs[t].row, counts);
      return 1;
    }
  }
  std::vector<MpreSp3Lower> cand;
  for (const MpreSp3Lower &t : recs)
    if (free_to_rise(ctx, t)) cand.push_back(t);
  return merge_equal_bounds(ctx, counts, x, cand);
}
