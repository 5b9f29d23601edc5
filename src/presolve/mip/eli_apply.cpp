// One substitution of the elimination pass, x_j = (b_r - sum_{k != j} a_rk x_k) / a_rj,
// put into j's other rows and the objective (the record is already pushed), and the
// cheap reductions it exposes: rows left with one entry become bounds, continuous
// column singletons that their equality row leaves free go as well, inequality rows an
// optimum leaves tight become equalities, and singletons of one row with equal cost per
// unit of coefficient merge.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dup.h"
#include "presolve/mip/eli.h"

int mprb_cmp_ratio_tol(const void *a, const void *b) {
  const double x = static_cast<const MprbKeyRec *>(a)->key, y = static_cast<const MprbKeyRec *>(b)->key;
  if (x > y + 1e-10) return 1;
  if (x < y - 1e-10) return -1;
  return 0;
}

namespace {

// A column of a changed row may be tried again.
void release_col(EliPass *P, int k) {
  P->ctx->colInfo[k].word[0] &= ~ELI_WORD_ROWS_SEEN;
  P->colMark[k] &= static_cast<unsigned char>(~(ELI_COL_ELIGIBLE | ELI_COL_SEEN | ELI_COL_FILL | ELI_COL_REFUSED));
}

// The single live entry of column k.
bool single_entry(EliPass *P, int k, MpreEntry *e) {
  if (P->ctx->colCount[k] != 1) return false;
  for (const MpreEntry &x : P->ctx->lp->colMatrix[k])
    if (x.value != 0.0 && !mpre_row_removed(P->ctx, x.index)) {
      *e = x;
      return true;
    }
  return false;
}

// Bounds inherited by the other column k of a two-column pivot row from j's bounds
// [lj, uj]; -1 when they cross.
int inherit_bounds(EliPass *P, int r, int j, double arj, double lj, double uj) {
  MipPresolveCtx *ctx = P->ctx;
  const MpreEntry ke = P->B[0].index == j ? P->B[1] : P->B[0];
  const int k = ke.index;
  if (ctx->colCount[k] < 0) return 0;
  const double ark = ke.value, b = ctx->rhs[r];
  const bool kInt = mpre_is_int(ctx, k), nl = mprb_eli_nonlinear_col(P, k);
  const double t8 = std::min(P->ftol, 1e-8), tf = std::min(std::max(P->ftol, 1e-6), 1e-5);
  double lo = -BB_INF, hi = BB_INF;
  const bool ljFin = lj > -BB_ACT_INF, ujFin = uj < BB_ACT_INF;
  const double fromL = (b - arj * lj) / ark, fromU = (b - arj * uj) / ark;
  if (arj * ark > 0) {
    if (ljFin) hi = fromL;
    if (ujFin) lo = fromU;
  } else {
    if (ljFin) lo = fromL;
    if (ujFin) hi = fromU;
  }
  // An integer bound rounded within the integrality tolerance moves the row by
  // |a_rk| times the rounding: under a big-M coefficient a bound of 9e-7 rounded to 0
  // leaves j whole units past its bound, so such a bound is rounded to the integer on
  // its inner side instead.  The miss is weighed against the row's terms at the bound,
  // so that the rounding noise of a bound next to an integer on a modest coefficient
  // keeps that integer.
  const double tol6 = std::max(1e-6, P->ftol);
  const auto reach = [&](double v, double k1) {
    return std::fabs(ark) * std::fabs(v - k1) > tol6 * (1.0 + std::fabs(b) + std::fabs(ark * v));
  };
  double L = ctx->lb[k], U = ctx->ub[k];
  if (lo > L) {
    L = lo;
    if (!kInt && nl) L = L * (1 - t8 / 10) - (std::fabs(L) < 1 && L != 0 ? t8 : 0.0);
    if (kInt && L > -2147483646.0) L = L - P->itol > std::floor(L) || reach(L, std::floor(L)) ? std::floor(L) + 1 : std::floor(L);
  }
  if (hi < U) {
    U = hi;
    if (!kInt && nl) U = U * (1 + t8 / 10) + (std::fabs(U) < 1 ? t8 : 0.0);
    if (kInt && U < 2147483645.0) U = U + P->itol > std::floor(U) + 1 && !reach(U, std::floor(U) + 1) ? std::floor(U) + 1 : std::floor(U);
  }
  if (L > U + tf * (1 + std::fabs(U))) return -1;
  if (L > ctx->lb[k] || U < ctx->ub[k]) {
    mpre_keep_col_bounds(ctx, k);
    if (L > ctx->ub[k]) {
      mpre_set_ub(ctx, k, std::max(U, L));
      mpre_set_lb(ctx, k, L);
    } else {
      mpre_set_lb(ctx, k, L);
      mpre_set_ub(ctx, k, std::max(U, L));
    }
    ctx->boundsChanged = 1;
    if (kInt && !ctx->isBinary[k] && ctx->lb[k] == 0.0 && ctx->ub[k] == 1.0) {
      ctx->isBinary[k] = 1;
      P->counts->nbin += 1;
    }
  }
  if (std::fabs(ctx->lb[k] - ctx->ub[k]) < P->ztol) P->fixList.push_back(k);
  return 0;
}

// Free continuous column singleton k of equality row i (the row's counters say its
// bounds are implied).
bool implied_free_singleton(EliPass *P, int i, int k, double a) {
  MipPresolveCtx *ctx = P->ctx;
  MpreRowAct act;
  if (!mpre_row_act(ctx, i, &act)) return false;
  const int len = act.n;
  const double l = ctx->lb[k], u = ctx->ub[k];
  mpre_act_exclude(&act, a, l, u);
  bool loOk = l <= -BB_INF, upOk = u >= BB_INF;
  if (!loOk) {
    const bool fin = a > 0 ? act.nhi == len - 1 : act.nlo == len - 1;
    const double Lp = a > 0 ? act.rmax / a : act.rmin / a;
    loOk = fin && Lp >= l && (Lp >= -1e8 || Lp >= l / 1e8);
  }
  if (!upOk) {
    const bool fin = a > 0 ? act.nlo == len - 1 : act.nhi == len - 1;
    const double Up = a > 0 ? act.rmin / a : act.rmax / a;
    upOk = fin && Up <= u && (Up <= 1e8 || Up <= u / 1e8);
  }
  return loOk && upOk;
}

// Inequality row i, in which continuous singleton k (coefficient a) blocks the
// direction its cost prefers, stays tight at an optimum.
bool tight_at_optimum(EliPass *P, int i, int k, double a) {
  MipPresolveCtx *ctx = P->ctx;
  const int s = ctx->lp->rowSense[i];
  if (s == MPRE_SENSE_E || s == MPRE_SENSE_N || s * a >= 0 || mpre_is_int(ctx, k)) return false;
  const double sc = ctx->lp->objSign * ctx->cost[k];
  const double l = ctx->lb[k], u = ctx->ub[k];
  if (!(sc > P->ztol || (std::fabs(ctx->cost[k]) < P->ztol && u >= BB_ACT_INF)) || l <= -BB_ACT_INF) return false;
  MpreRowAct act;
  if (!mpre_row_act(ctx, i, &act)) return false;
  const int len = act.n;
  mpre_act_exclude(&act, a, l, u);
  // The row made tight must leave x_k at or above its lower bound for every value of
  // the others.
  if (a > 0) return act.nhi == len - 1 && act.rmax / a >= l;
  return act.nlo == len - 1 && act.rmin / a >= l;
}

void make_equality(EliPass *P, int i) {
  MipPresolveCtx *ctx = P->ctx;
  mpre_keep_row_bounds(ctx, i);
  ctx->lp->rowClass[i] = 9;
  mpre_set_sense(ctx, i, MPRE_SENSE_E);
  if (mprb_eli_row_len(P, i) == 2 && !P->inDbl[i]) P->dbl.push_back(i), P->inDbl[i] = 1;
}

}  // namespace

int mprb_eli_merge_parallel_singletons(EliPass *P, int i, const std::vector<int> &cols) {
  MipPresolveCtx *ctx = P->ctx;
  if (cols.size() > 100 || cols.size() < 2) return 0;
  const double s = ctx->lp->rowSense[i] == MPRE_SENSE_G ? -1.0 : 1.0;
  std::vector<MprbKeyRec> recs;
  for (size_t t = 0; t < cols.size(); ++t) {
    const double a = mpre_coef(ctx, i, cols[t]);
    if (a != 0.0) recs.push_back({cols[t], static_cast<int>(t), ctx->lp->objSign * ctx->cost[cols[t]] / (s * a)});
  }
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_ratio_tol);
  int changed = 0;
  auto usable = [&](int k) {
    MpreEntry e{};
    return !mprb_eli_nonlinear_col(P, k) && single_entry(P, k, &e) && e.index == i;
  };
  for (size_t t = 0; t + 1 < recs.size(); ++t) {
    const int k1 = recs[t].col;
    if (!usable(k1)) continue;
    size_t u = t + 1;
    while (u < recs.size() && !usable(recs[u].col)) ++u;
    if (u == recs.size() || std::fabs(recs[u].key - recs[t].key) > P->ztol) continue;
    const int k2 = recs[u].col;
    const double rho = mpre_coef(ctx, i, k1) / mpre_coef(ctx, i, k2);
    const int st = mprb_merge_into(ctx, P->counts, k1, k2, rho);
    if (st != 1) return MPRE_NO_MEMORY;
    changed = 1;
    if (ctx->lp->rowSense[i] == MPRE_SENSE_E && ctx->lb[k2] <= -BB_ACT_INF && ctx->ub[k2] >= BB_ACT_INF) {
      if (!pre_push_row_record(ctx, P->counts, i, k2, 0)) return MPRE_NO_MEMORY;
      return 1;
    }
  }
  return changed;
}

int mprb_eli_singleton_cleanup(EliPass *P, int otherRow) {
  MipPresolveCtx *ctx = P->ctx;
  int changed = 0;
  bool pushFailed = false;
  const std::vector<MpreEntry> pivotRow = P->B;
  for (const MpreEntry &be : pivotRow) {
    const int k = be.index;
    MpreEntry e{};
    if (mprb_eli_nonlinear_col(P, k) || !single_entry(P, k, &e)) continue;
    const int i = e.index;
    if (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR) continue;
    const int s = ctx->lp->rowSense[i];
    if (s == MPRE_SENSE_E) {
      if (pushFailed || mpre_is_int(ctx, k) || !implied_free_singleton(P, i, k, e.value)) continue;
      if (!pre_push_row_record(ctx, P->counts, i, k, 0)) {
        pushFailed = true;
        continue;
      }
      for (const MpreEntry &x : ctx->lp->rowMatrix[i]) release_col(P, x.index);
      changed = 1;
    } else if (tight_at_optimum(P, i, k, e.value)) {
      make_equality(P, i);
      changed = 1;
      break;
    }
  }
  // Inequality rows of j with a column singleton that keeps them tight.
  for (const MpreEntry &ae : P->A) {
    const int i = ae.index;
    if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[i], len = mprb_eli_row_len(P, i);
    if (s == MPRE_SENSE_E || s == MPRE_SENSE_N || len < 3 || len > 10) continue;
    std::vector<MpreEntry> row;
    mprb_eli_load_row(P, i, &row, nullptr);
    for (const MpreEntry &x : row) {
      if (ctx->colCount[x.index] != 1 || mprb_eli_nonlinear_col(P, x.index)) continue;
      if (tight_at_optimum(P, i, x.index, x.value)) {
        make_equality(P, i);
        changed = 1;
        break;
      }
    }
  }
  if (otherRow >= 0 && !mpre_row_removed(ctx, otherRow)) {
    std::vector<MpreEntry> row;
    mprb_eli_load_row(P, otherRow, &row, nullptr);
    std::vector<int> singles;
    for (const MpreEntry &x : row)
      if (ctx->colCount[x.index] == 1 && !mpre_is_int(ctx, x.index) && !mprb_eli_nonlinear_col(P, x.index))
        singles.push_back(x.index);
    if (singles.size() >= 2) {
      const int mg = mprb_eli_merge_parallel_singletons(P, otherRow, singles);
      if (mg < 0 || mg > 2) return mg;
      changed |= mg;
    }
  }
  return changed;
}

int mprb_eli_pivot(EliPass *P, int r, int j, double arj, int otherRow) {
  MipPresolveCtx *ctx = P->ctx;
  BbLpData *lp = ctx->lp;
  const double q = ctx->rhs[r] / arj, z10 = 10.0 * P->ztol;
  const double lj = ctx->lb[j], uj = ctx->ub[j];
  P->singletonRows.clear();
  if (otherRow >= 0) P->rowMark[otherRow] = 0;
  // Every other row of j takes row r times -a_ij / a_rj.
  for (const MpreEntry &ae : P->A) {
    const int i = ae.index;
    if (i == r || mpre_row_removed(ctx, i)) continue;
    const double aij = ae.value;
    mpre_keep_row_bounds(ctx, i);
    for (const MpreEntry &be : P->B) {
      const int k = be.index;
      if (k == j) continue;
      const double old = mpre_coef(ctx, i, k);
      double v = old - aij * be.value / arj;
      if (std::fabs(v) < z10) {
        v = 0.0;
        if (old != 0.0) P->rowChanged[i] = 1;
      }
      mpre_set_coef(ctx, P->counts, i, k, v);
      if (v != 0.0) P->rowMax[i] = std::max(P->rowMax[i], std::fabs(v));
    }
    mpre_set_coef(ctx, P->counts, i, j, 0.0);
    ctx->rhs[i] -= q * aij;
    lp->rowClass[i] = 9;
  }
  for (const MpreEntry &be : P->B) {
    if (be.index == j) continue;
    release_col(P, be.index);
  }
  // The objective: c_j x_j = c_j q - sum c_j m_k x_k.
  const double cj = ctx->cost[j];
  if (cj != 0.0) {
    for (const MpreEntry &be : P->B)
      if (be.index != j) ctx->cost[be.index] -= cj * be.value / arj;
    lp->objConstant += cj * q;
    lp->objFlags |= 2;
    ctx->cost[j] = 0.0;
  }
  pre_remove_row(ctx, r, P->counts);
  lp->colMatrix[j].clear();
  ctx->colCount[j] = -1;
  P->counts->nvars -= 1;
  if (mpre_is_int(ctx, j)) {
    P->counts->nint -= 1;
    if (ctx->isBinary[j]) P->counts->nbin -= 1;
  }
  ctx->isBinary[j] = 0;
  for (const MpreEntry &ae : P->A) {
    const int i = ae.index;
    if (i == r || mpre_row_removed(ctx, i)) continue;
    mpre_refresh_row(ctx, i);
    if (lj <= -1e8 || uj >= 1e8) lp->rowFlags[i] |= BB_ROW_INEXACT;
    const int len = mprb_eli_row_len(P, i), s = lp->rowSense[i];
    if (len == 2 && s == MPRE_SENSE_E && !(lp->rowFlags[i] & BB_ROW_NONLINEAR) && !P->inDbl[i])
      P->dbl.push_back(i), P->inDbl[i] = 1;
    if (len - std::abs(s) == 1 && P->singletonRows.size() < 100) P->singletonRows.push_back(i);
  }
  if (P->B.size() == 2 && inherit_bounds(P, r, j, arj, lj, uj) < 0) return MPRE_INFEASIBLE;
  int last = 0;
  const std::vector<int> singles = P->singletonRows;
  for (int i : singles) {
    if (mpre_row_removed(ctx, i) || mprb_eli_row_len(P, i) - std::abs(lp->rowSense[i]) != 1) continue;
    const int s = mprb_eli_singleton_row(P, i);
    if (s < 0 || s > 2) return s;
    if (s > 0) last = s;
  }
  if (last) return last;
  return mprb_eli_singleton_cleanup(P, otherRow);
}
