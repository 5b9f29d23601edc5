// Row reductions of the MIP presolve working copy: forcing rows, equality doubletons
// through a column singleton, and the substitution of a column computed from its row.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/model.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"
#include "presolve/mip/mip_presolve.h"

bool mpre_col_reducible(const MipPresolveCtx *ctx, int j) {
  if (j < 0 || j >= ctx->n || ctx->colCount[j] < 0) return false;
  const KXmodel m = ctx->model;
  if (m && (m->nSets > 0 || m->nSCVars > 0)) return false;
  const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
  if (f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) return false;
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (!mpre_row_removed(ctx, e.index) && (ctx->lp->rowFlags[e.index] & BB_ROW_NONLINEAR)) return false;
  return true;
}

int mpre_fix_at(MipPresolveCtx *ctx, int j, double v, MipPresolveCounts *counts) {
  if (ctx->colCount[j] < 0) return 1;
  if (mpre_is_int(ctx, j)) v = std::floor(v + 0.5);
  // Lower bound first only when it does not cross the current upper bound.
  if (v > ctx->ub[j]) {
    mpre_set_ub(ctx, j, v);
    mpre_set_lb(ctx, j, v);
  } else {
    mpre_set_lb(ctx, j, v);
    mpre_set_ub(ctx, j, v);
  }
  ctx->boundsChanged = 1;
  return mpre_is_int(ctx, j) ? pre_fix_col_value(ctx, ctx->record, j, counts)
                             : pre_fix_col_real(ctx, ctx->record, j, counts);
}

int pre_forcing_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i) {
  if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) return 0;
  const auto &row = ctx->lp->rowMatrix[i];
  if (row.empty()) return 0;
  const int s = ctx->lp->rowSense[i];
  const double b = ctx->rhs[i];
  const double tol = std::min(1e-7, std::min(1e-6, 10.0 * mpre_zero_tol(ctx) * (std::fabs(b) + 1.0)));
  double lo, hi;
  int nlo, nhi;
  pre_row_activity(ctx, i, &lo, &hi, &nlo, &nhi);
  int toMin = 0;
  if ((s == MPRE_SENSE_L || s == MPRE_SENSE_E) && nlo == 0 && std::fabs(b - lo) < tol) toMin = 1;
  else if ((s == MPRE_SENSE_G || s == MPRE_SENSE_E) && nhi == 0 && std::fabs(b - hi) < tol) toMin = -1;
  if (!toMin) return 0;
  // Every term must sit at the bound that attains the limit.
  const std::vector<MpreEntry> entries = row;
  for (const MpreEntry &e : entries)
    if (ctx->lb[e.index] > ctx->ub[e.index]) return 0;  // crossed: the caller finds it infeasible
  // The limit of a row with huge terms is known only up to the rounding of those terms:
  // a column whose whole range moves the activity by less than that rounding leaves the
  // computed limit where it is, so the limit meeting b says nothing about that column
  // (a unit coefficient beside a term of 3e17 is lost in it).  Such a row is no forcing
  // row: fixing that column at its bound could cut off every point of the model.
  double mag = std::fabs(b);
  for (const MpreEntry &e : entries) {
    const int j = e.index;
    if (ctx->colCount[j] < 0 || e.value == 0.0) continue;
    mag += std::fabs(e.value) * std::max(ctx->lb[j] > -1e28 ? std::fabs(ctx->lb[j]) : 0.0,
                                         ctx->ub[j] < 1e28 ? std::fabs(ctx->ub[j]) : 0.0);
  }
  const double noise = 16.0 * DBL_EPSILON * mag;
  if (noise > tol)
    for (const MpreEntry &e : entries) {
      const int j = e.index;
      if (ctx->colCount[j] < 0 || e.value == 0.0) continue;
      if (std::fabs(e.value) * (ctx->ub[j] - ctx->lb[j]) <= noise) return 0;
    }
  // The limit may lie inside the right-hand side by up to tol: the bounds that attain
  // it can sit a little outside the values other rows imply (the implied-bound passes
  // relax them outward, by about 1e-9 (|v| + 1)), and columns fixed there would break
  // those rows, or an equality itself, by that gap.  Continuous columns take the gap
  // up, each moved inward from its bound as far as its range allows, so that the row
  // holds at its right-hand side and every value stays within its column's bounds.
  double act = 0.0;
  for (const MpreEntry &e : entries) {
    const int j = e.index;
    if (ctx->colCount[j] < 0 || e.value == 0.0) continue;
    const bool atLower = (e.value > 0) == (toMin > 0);
    act += e.value * (atLower ? ctx->lb[j] : ctx->ub[j]);
  }
  // Only a gap on the inner side of the limit can be taken up within the bounds.
  double gap = b - act;
  if (gap * toMin <= 0.0) gap = 0.0;
  for (const MpreEntry &e : entries) {
    const int j = e.index;
    if (ctx->colCount[j] < 0 || e.value == 0.0) continue;
    const bool atLower = (e.value > 0) == (toMin > 0);
    double v = atLower ? ctx->lb[j] : ctx->ub[j];
    if (gap != 0.0 && !mpre_is_int(ctx, j)) {
      // The share a * (v + d) moves by the part of the gap that the range holds.
      const double range = ctx->ub[j] - ctx->lb[j];
      const double room = range < 1e28 ? std::fabs(e.value) * range : INFINITY;
      const double part = gap > 0.0 ? std::min(gap, room) : std::max(gap, -room);
      const double w = v + part / e.value;
      v = std::min(std::max(w, ctx->lb[j]), ctx->ub[j]);
      gap -= part;
    }
    if (!mpre_fix_at(ctx, j, v, counts)) return 3;
  }
  return 1;
}

int pre_push_row_record(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i, int k, int keepRow) {
  const auto &row = ctx->lp->rowMatrix[i];
  double ak = 0.0;
  for (const MpreEntry &e : row)
    if (e.index == k) ak = e.value;
  if (ak == 0.0) return 1;
  // The substitution rests on the bounds of the row's columns.
  mpre_keep_row_bounds(ctx, i);
  const double b = ctx->rhs[i];
  if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, b, row, k, ak, 0)) return 0;
  // c_k x_k = c_k (b - sum a_t x_t) / a_k.
  const double ck = ctx->cost[k];
  if (ck != 0.0) {
    for (const MpreEntry &e : row)
      if (e.index != k && ctx->colCount[e.index] >= 0) ctx->cost[e.index] -= ck * e.value / ak;
    ctx->lp->objConstant += ck * b / ak;
    ctx->cost[k] = 0.0;
  }
  if (counts) {
    counts->nvars -= 1;
    if (mpre_is_int(ctx, k)) {
      counts->nint -= 1;
      if (ctx->isBinary[k]) counts->nbin -= 1;
    }
  }
  ctx->isBinary[k] = 0;
  if (keepRow) {
    // Only k's entry leaves.
    auto &r = ctx->lp->rowMatrix[i];
    r.erase(std::remove_if(r.begin(), r.end(), [k](const MpreEntry &x) { return x.index == k; }), r.end());
    if (counts) counts->nnz -= 1;
    ctx->lp->colMatrix[k].clear();
    ctx->lp->rowFlags[i] |= BB_ROW_INEXACT;
  } else {
    pre_remove_row(ctx, i, counts);
  }
  ctx->lp->colMatrix[k].clear();
  ctx->colCount[k] = -1;
  return 1;
}

namespace {

bool near_int(double v, double tol) { return std::fabs(v - std::floor(v + 0.5)) <= tol; }

void erase_entry(std::vector<MpreEntry> &list, int index) {
  list.erase(std::remove_if(list.begin(), list.end(), [index](const MpreEntry &x) { return x.index == index; }),
             list.end());
}

void insert_entry(std::vector<MpreEntry> &list, int index, double v) {
  auto it = std::lower_bound(list.begin(), list.end(), index,
                             [](const MpreEntry &x, int t) { return x.index < t; });
  list.insert(it, MpreEntry{index, v});
}

// Row q loses k (coefficient bqk) for j, whose coefficient there becomes nv, and its
// right-hand side moves by shift.  Always 1: the vectors grow or throw.
int substitute_into(MipPresolveCtx *ctx, MipPresolveCounts *counts, int q, int k, int j, double,
                    double nv, double shift) {
  BbLpData *lp = ctx->lp;
  mpre_keep_row_bounds(ctx, q);
  ctx->rhs[q] -= shift;
  erase_entry(lp->rowMatrix[q], k);
  erase_entry(lp->colMatrix[k], q);
  ctx->colCount[k] -= 1;
  if (counts) counts->nnz -= 1;
  bool had = false;
  for (const MpreEntry &e : lp->rowMatrix[q]) had |= e.index == j;
  if (std::fabs(nv) <= mpre_zero_tol(ctx)) nv = 0.0;
  if (had && nv == 0.0) {
    erase_entry(lp->rowMatrix[q], j);
    erase_entry(lp->colMatrix[j], q);
    ctx->colCount[j] -= 1;
    if (counts) counts->nnz -= 1;
  } else if (had) {
    for (MpreEntry &e : lp->rowMatrix[q])
      if (e.index == j) e.value = nv;
    for (MpreEntry &e : lp->colMatrix[j])
      if (e.index == q) e.value = nv;
  } else if (nv != 0.0) {
    insert_entry(lp->rowMatrix[q], j, nv);
    insert_entry(lp->colMatrix[j], q, nv);
    ctx->colCount[j] += 1;
    if (counts) counts->nnz += 1;
  }
  lp->rowClass[q] = 9;
  lp->rowFlags[q] |= BB_ROW_INEXACT;
  if (!lp->minCount.empty()) prop_activity_reset_row(lp, q, ctx->rhs.data(), ctx->colCount);
  return 1;
}

}  // namespace

int pre_doubleton_equation(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i) {
  if (mpre_row_removed(ctx, i) || ctx->lp->rowSense[i] != MPRE_SENSE_E ||
      (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR))
    return 0;
  const auto &row = ctx->lp->rowMatrix[i];
  if (row.size() != 2) return 0;
  // k, the column computed from the row: a column singleton first, else a column in
  // one more row q, into which it is substituted.
  int pk = -1;
  for (int want = 1; want <= 2 && pk < 0; ++want)
    for (int t = 0; t < 2; ++t)
      if (ctx->colCount[row[t].index] == want && mpre_col_reducible(ctx, row[t].index)) {
        pk = t;
        break;
      }
  if (pk < 0) return 0;
  const int k = row[pk].index, j = row[1 - pk].index;
  const double ak = row[pk].value, aj = row[1 - pk].value, b = ctx->rhs[i];
  if (ak == 0.0 || aj == 0.0 || !mpre_col_reducible(ctx, j)) return 0;
  if (std::fabs(aj) > 5.0 * std::fabs(ak) + 1.0) return 0;
  const double zt = mpre_zero_tol(ctx), it = mpre_int_tol(ctx);
  const bool kInt = mpre_is_int(ctx, k), jInt = mpre_is_int(ctx, j);
  if (kInt) {
    if (!jInt) return 0;
    const double q = aj / ak, t = b / ak;
    if (std::fabs(q) > 1e8 || std::fabs(t) > 1e8) return 0;
    if (!near_int(t, zt)) return 0;
    if (!near_int(q, zt)) {
      // x_k = t - q x_j is integral only where q x_j is.
      const double l = ctx->lb[j], u = ctx->ub[j];
      if (l < -1e6 || u > 1e6 || u - l > 1000.0) return 0;
      const double qt = std::max(1e-5, 10.0 * it);
      double nl = l, nu = u;
      while (nl <= u && !near_int(q * nl, qt)) nl += 1.0;
      while (nu >= nl && !near_int(q * nu, qt)) nu -= 1.0;
      if (nl > nu) return -1;
      int moved = 0;
      if (nl > l) mpre_set_lb(ctx, j, nl), moved = 1;
      if (nu < u) mpre_set_ub(ctx, j, nu), moved = 1;
      if (moved) ctx->boundsChanged = 1;
      return moved;
    }
  }
  // The second row of k and the coefficient j takes there.
  int q = -1;
  double bqk = 0.0, bqj = 0.0;
  if (ctx->colCount[k] == 2) {
    for (const MpreEntry &e : ctx->lp->colMatrix[k])
      if (e.index != i) q = e.index, bqk = e.value;
    if (q < 0 || mpre_row_removed(ctx, q) || (ctx->lp->rowFlags[q] & BB_ROW_NONLINEAR) ||
        ctx->lp->rowSense[q] == MPRE_SENSE_N || bqk == 0.0)
      return 0;
    double big = 0.0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[q]) {
      big = std::max(big, std::fabs(e.value));
      if (e.index == j) bqj = e.value;
    }
    const double nv = bqj - aj * bqk / ak;
    // A coefficient far out of the row's scale would cost the row its precision.
    if (nv != 0.0 && std::fabs(nv) > zt && (std::fabs(nv) > 1e4 * big || std::fabs(nv) < 1e-6 * big)) return 0;
    if (std::fabs(b * bqk / ak) > 1e8) return 0;
  }
  // x_j = (b - a_k x_k) / a_j over k's bounds.
  const double lk = ctx->lb[k], uk = ctx->ub[k];
  double lo = -1e30, hi = 1e30;
  auto at = [&](double xk) { return (b - ak * xk) / aj; };
  const double r = aj / ak;  // x_j decreases in x_k when r > 0
  if (lk > -1e28) (r > 0 ? hi : lo) = at(lk);
  if (uk < 1e28) (r > 0 ? lo : hi) = at(uk);
  if (jInt && ((lo > -1e30 && std::fabs(lo) >= 1e8) || (hi < 1e30 && std::fabs(hi) >= 1e8))) return 0;
  if ((lo > ctx->lb[j] && lo <= -1e8) || (hi < ctx->ub[j] && hi >= 1e8)) return 0;
  if (jInt) {
    if (lo > -1e30) lo = std::ceil(lo - it);
    if (hi < 1e30) hi = std::floor(hi + it);
  }
  if (lo > ctx->lb[j]) mpre_set_lb(ctx, j, lo), ctx->boundsChanged = 1;
  if (hi < ctx->ub[j]) mpre_set_ub(ctx, j, hi), ctx->boundsChanged = 1;
  if (ctx->ub[j] + mpre_feas_tol(ctx) < ctx->lb[j]) return -1;
  if (ctx->ub[j] < ctx->lb[j]) mpre_set_ub(ctx, j, ctx->lb[j]);
  if (q >= 0 && !substitute_into(ctx, counts, q, k, j, bqk, bqj - aj * bqk / ak, b * bqk / ak)) return 3;
  if (!pre_push_row_record(ctx, counts, i, k, 0)) return 3;
  if (ctx->ub[j] - ctx->lb[j] <= zt && ctx->colCount[j] >= 0)
    if (!mpre_fix_at(ctx, j, ctx->lb[j], counts)) return 3;
  // The substitution may have made doubleton rows of j parallel.
  if (ctx->colCount[j] >= 2 && mprb_parallel_doubletons(ctx, counts, j) < 0) return -1;
  return 2;
}

int pre_row_redundancy(MipPresolveCtx *ctx, int r) {
  const int s = ctx->lp->rowSense[r];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
  const double ftol = std::max(1e-7, mpre_feas_tol(ctx));
  const double tol8 = std::min(1e-8, ftol / 10.0);
  for (int pass = 0; pass < 2; ++pass) {
    MpreRowAct act;
    if (!mpre_row_act(ctx, r, &act)) return 0;
    // 'L': redundant when the maximum activity is at most b, infeasible when the
    // minimum exceeds it; 'G' the mirror image.
    bool redundant = s == MPRE_SENSE_L ? mpre_act_open_max(act) == 0 && act.rmax > -tol8
                                       : mpre_act_open_min(act) == 0 && act.rmin < tol8;
    if (redundant) {
      // A row that its columns' bounds only just keep must hold with some margin: a
      // point within the tolerances of those bounds would violate it by their
      // coefficients times the tolerance.
      double mag = 0.0;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r]) mag += std::fabs(e.value);
      const double margin = 1e-6 * mag;
      redundant = s == MPRE_SENSE_L ? act.rmax >= margin - tol8 : act.rmin <= tol8 - margin;
    }
    const bool infeasible = s == MPRE_SENSE_L ? act.nlo == act.n && act.rmin < -ftol
                                              : act.nhi == act.n && act.rmax > ftol;
    if (!infeasible) return redundant ? 1 : 0;
    if (pass == 1) return -1;
    prop_activity_reset_row(ctx->lp, r, ctx->rhs.data(), ctx->colCount);
  }
  return 0;
}

void mpre_row_implied_bounds(MipPresolveCtx *ctx, int r, int c, double a, double *lo, double *up) {
  *lo = -1e30;
  *up = 1e30;
  MpreRowAct act;
  if (!mpre_row_act(ctx, r, &act)) return;
  mpre_act_exclude(&act, a, ctx->lb[c], ctx->ub[c]);
  const int s = act.sense;
  // a x <= b - min(rest) ('L', 'E'), a x >= b - max(rest) ('G', 'E').
  if ((s == MPRE_SENSE_L || s == MPRE_SENSE_E) && mpre_act_open_min(act) == 0)
    (a > 0 ? *up : *lo) = act.rmin / a;
  if ((s == MPRE_SENSE_G || s == MPRE_SENSE_E) && mpre_act_open_max(act) == 0)
    (a > 0 ? *lo : *up) = act.rmax / a;
}

namespace {

// Live entries of row r whose column's bounds differ, by kind.
struct RowKinds {
  int cont = 0, ints = 0, bins = 0;
};

RowKinds row_kinds(const MipPresolveCtx *ctx, int r) {
  RowKinds k;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0 || ctx->ub[c] <= ctx->lb[c]) continue;
    if (!mpre_is_int(ctx, c)) ++k.cont;
    else if (++k.ints, ctx->lb[c] == 0.0 && ctx->ub[c] == 1.0) ++k.bins;
  }
  return k;
}

// Tightens the columns of a short row from its counters.  1 a bound moved, 0 none,
// -1 infeasible, 3 memory.
int tighten_short_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int skipCol) {
  const double ft = std::max(1e-7, mpre_feas_tol(ctx)), zt = mpre_zero_tol(ctx);
  const double int5 = std::max(1e-5, mpre_int_tol(ctx));
  const RowKinds kinds = row_kinds(ctx, r);
  const std::vector<MpreEntry> entries = ctx->lp->rowMatrix[r];
  int moved = 0;
  for (const MpreEntry &e : entries) {
    const int c = e.index;
    if (c == skipCol || ctx->colCount[c] <= 0 || std::fabs(e.value) <= 1e-8 || mpre_row_removed(ctx, r)) continue;
    if (!mpre_col_reducible(ctx, c) || ctx->ub[c] <= ctx->lb[c]) continue;
    double lo, up;
    mpre_row_implied_bounds(ctx, r, c, e.value, &lo, &up);
    const double l = ctx->lb[c], u = ctx->ub[c];
    double nl, nu;
    const int got = pre_relaxed_implied_bounds(l, u, lo, up, &nl, &nu);
    if (!(got & 6)) continue;
    if (mpre_is_int(ctx, c)) {
      double L = l, U = u;
      if ((got & 2) && nl > l + ft && std::fabs(nl) < 1e9) L = std::ceil(nl - int5);
      if ((got & 4) && nu < u - ft && std::fabs(nu) < 1e9) U = std::floor(nu + int5);
      if (L > U) return -1;
      if (L == l && U == u) continue;
      if (L > l) mpre_set_lb(ctx, c, L);
      if (U < u) mpre_set_ub(ctx, c, U);
      ctx->boundsChanged = 1;
      moved = 1;
      if (L == U && !mpre_fix_at(ctx, c, L, counts)) return 3;
      continue;
    }
    // A continuous column takes a bound from the row only where it fixes the column or
    // where the column is the row's one continuous singleton, or the row's only integer
    // column is a binary; every bound it takes is kept.
    const bool own = (kinds.cont == 1 && ctx->colCount[c] == 1) || (kinds.ints == 1 && kinds.bins == 1);
    if ((got & 2) && nl > l + ft && nl > -1e5) {
      const bool meets = std::fabs(nl - u) < ft;
      if (meets || own) {
        if (nl > u + ft) return -1;
        mpre_set_lb(ctx, c, std::min(nl, u));
        mpre_keep_col_bounds(ctx, c);
        ctx->boundsChanged = 1;
        moved = 1;
        if (meets && !mpre_fix_at(ctx, c, u, counts)) return 3;
        if (meets) continue;
      }
    }
    if ((got & 4) && nu < ctx->ub[c] - ft && nu < 1e5) {
      const double cl = ctx->lb[c];
      const bool meets = cl > -1e28 && std::fabs(nu - cl) < ft;
      if (meets || own) {
        if (nu < cl - ft) return -1;
        mpre_set_ub(ctx, c, std::max(nu, cl));
        mpre_keep_col_bounds(ctx, c);
        ctx->boundsChanged = 1;
        moved = 1;
        if (ctx->ub[c] - ctx->lb[c] < zt && !mpre_fix_at(ctx, c, ctx->lb[c], counts)) return 3;
      }
    }
  }
  return moved;
}

}  // namespace

int pre_row_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int skipCol,
                       const std::vector<MpreEntry> &rows, int maxLen) {
  if (ctx->lp->minCount.empty()) return 0;
  const double ft = std::max(1e-7, mpre_feas_tol(ctx));
  int result = 0;
  for (const MpreEntry &item : rows) {
    const int r = item.index;
    if (r < 0 || r >= ctx->m || mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_N) continue;
    // A forcing row fixes its columns and is then looked at again, empty.
    for (int round = 0; round < 2; ++round) {
      const size_t live = ctx->lp->rowMatrix[r].size();
      if (item.value == 0.0 && live != 0) break;
      const double b = ctx->rhs[r];
      if (live == 0) {
        if ((s == MPRE_SENSE_E && std::fabs(b) > ft) || (s == MPRE_SENSE_L && b < -ft) ||
            (s == MPRE_SENSE_G && b > ft))
          return MPRE_INFEASIBLE;
        pre_remove_row(ctx, r, counts);
        result = std::max(result, 1);
        break;
      }
      if (live == 1) {
        const int c = ctx->lp->rowMatrix[r].front().index;
        if (pre_singleton_row(ctx, r) < 0) return MPRE_INFEASIBLE;
        // The row goes: the bound it gave must stay.
        mpre_keep_col_bounds(ctx, c);
        pre_remove_row(ctx, r, counts);
        if (ctx->colCount[c] >= 0 && ctx->ub[c] - ctx->lb[c] <= mpre_zero_tol(ctx) &&
            !mpre_fix_at(ctx, c, ctx->lb[c], counts))
          return MPRE_NO_MEMORY;
        result = std::max(result, 1);
        break;
      }
      if (round == 0) {
        const int f = pre_forcing_row(ctx, counts, r);
        if (f == 3) return MPRE_NO_MEMORY;
        if (f == 1) {
          result = std::max(result, 1);
          continue;
        }
      }
      if (s == MPRE_SENSE_E && live == 2) {
        const int d = pre_doubleton_equation(ctx, counts, r);
        if (d < 0) return MPRE_INFEASIBLE;
        if (d > 2) return d;
        result = std::max(result, d);
        if (mpre_row_removed(ctx, r)) break;
      }
      const size_t len = ctx->lp->rowMatrix[r].size();
      if (len >= 2 && static_cast<int>(len) <= maxLen) {
        const int t = tighten_short_row(ctx, counts, r, skipCol);
        if (t < 0) return MPRE_INFEASIBLE;
        if (t == 3) return MPRE_NO_MEMORY;
        if (t > 0) result = std::max(result, 1);
      }
      if (mpre_row_removed(ctx, r) || item.value == 0.0) break;
      const int red = pre_row_redundancy(ctx, r);
      if (red < 0) return MPRE_INFEASIBLE;
      if (red > 0) {
        mpre_keep_row_bounds(ctx, r);
        pre_remove_row(ctx, r, counts);
        result = std::max(result, 1);
      }
      break;
    }
  }
  return result;
}
