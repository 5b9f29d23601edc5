// Binaries with very few rows.  A binary in exactly two inequality rows, locked up by
// one and down by the other, is the slack that links them: the objective decides
// which of the two it holds tight, and that row becomes an equality.  A binary with
// one entry in an equality set row of three members and one in another row leaves the
// other row by a multiple of the set row, and the singleton reduction removes it.
#include <cmath>

#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

namespace {

void make_equality(MipPresolveCtx *ctx, int r) { mpre_set_sense(ctx, r, MPRE_SENSE_E); }

void set_col_class(MipPresolveCtx *ctx, int j) {
  if (static_cast<int>(ctx->lp->colClass.size()) > j) ctx->lp->colClass[j] = 6;
}

int row_length(MipPresolveCtx *ctx, int r) {
  BbLpData *lp = ctx->lp;
  if (lp->termCount.empty()) return -1;
  if (lp->rowFlags[r] & BB_ROW_INEXACT) prop_activity_reset_row(lp, r, ctx->rhs.data(), ctx->colCount);
  return lp->termCount[r];
}

// Equality row r of two entries handed to the doubleton substitution: 1 changed, 0,
// or a failing status.
int doubleton(GubRun *R, int r) {
  const int d = pre_doubleton_equation(R->ctx, R->counts, r);
  if (d < 0 || d > 2) return d;
  return d > 0 ? 1 : 0;
}

}  // namespace

int gub_binary_two_rows(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const BbIpData *ip = ctx->ip;
  int counted = 0;
  for (int t = 0; t < ip->nIntCols; ++t) {
    const int j = ip->intCols[t];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] != 2 || !gub_is_binary(ctx, j) || !mpre_col_reducible(ctx, j))
      continue;
    int eq = 0, up = 0, down = 0, U = -1, D = -1;
    bool reject = false;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      if (lp->rowFlags[e.index] & BB_ROW_NONLINEAR) reject = true;
      const int s = lp->rowSense[e.index];
      if (s == MPRE_SENSE_E || s == MPRE_SENSE_N) ++eq;
      else if (e.value * s > 0) ++up, U = e.index;
      else ++down, D = e.index;
    }
    if (reject || eq != 0 || up != 1 || down != 1) continue;
    const double c = ctx->cost[j] * lp->objSign;
    const bool setU = gub_set_rho(R, U) != 0, setD = gub_set_rho(R, D) != 0;
    if (setU && setD) {
      // The column takes the lowest value that D allows when it costs, the highest
      // that U allows otherwise; either way some optimum holds that row tight.
      make_equality(ctx, c > 0 ? D : U);
      set_col_class(ctx, j);
      R->changed = 1;
      if (c > 0) counted = 1;
    } else if (setU) {
      if (c > 0) continue;
      if (row_length(ctx, U) == 3) {
        make_equality(ctx, U);
        R->changed = 1;
        const int d = doubleton(R, U);
        if (d < 0 || d > 2) return d;
        if (d) counted = 1;
      } else {
        const int cls = lp->rowClass[D];
        if (cls == ROWCLASS_BIN_UNIT || cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP ||
            (cls == ROWCLASS_BIN_KNAP && row_length(ctx, D) <= 4)) {
          make_equality(ctx, U);
          set_col_class(ctx, j);
          R->changed = 1;
        }
      }
    } else if (setD && c >= 0 && row_length(ctx, D) == 3) {
      make_equality(ctx, D);
      R->changed = 1;
      const int d = doubleton(R, D);
      if (d < 0 || d > 2) return d;
      if (d) counted = 1;
    }
  }
  return counted;
}

int gub_three_entry_subst(GubRun *R, int *status) {
  *status = 0;
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const double ztol = R->tau;
  // The equality set row E (three members) and the other row of column j.
  auto rows_of = [&](int j, int *E, int *Rr) {
    *E = -1, *Rr = -1;
    if (ctx->colCount[j] != 2) return false;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      if (lp->rowSense[e.index] == MPRE_SENSE_E && gub_set_rho(R, e.index) != 0) *E = e.index;
      else *Rr = e.index;
    }
    if (*E < 0 || *Rr < 0 || (lp->rowFlags[*Rr] & BB_ROW_NONLINEAR) || row_length(ctx, *E) != 3) return false;
    for (const MpreEntry &e : lp->rowMatrix[*E])
      if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0 && ctx->colCount[e.index] < 3) return false;
    return true;
  };
  std::vector<int> kept;
  for (int j : R->threeList) {
    int E, Rr;
    if (rows_of(j, &E, &Rr)) kept.push_back(j);
  }
  if (kept.size() < 2) return 0;
  int done = 0;
  for (int j : kept) {
    int E, Rr;
    if (!rows_of(j, &E, &Rr)) continue;
    double ej = 0.0, rj = 0.0;
    std::vector<MpreEntry> others;
    for (const MpreEntry &e : lp->rowMatrix[E]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      if (e.index == j) ej = e.value;
      else others.push_back(e);
    }
    for (const MpreEntry &e : lp->rowMatrix[Rr])
      if (e.index == j) rj = e.value;
    if (ej == 0.0 || rj == 0.0 || others.size() != 2) continue;
    const double rho = rj / ej;
    lp->rowClass[Rr] = ROWCLASS_MIXED;
    ctx->rhs[Rr] -= rho * ctx->rhs[E];
    mpre_set_coef(ctx, R->counts, Rr, j, 0.0);
    for (const MpreEntry &o : others) {
      double v = 0.0;
      for (const MpreEntry &e : lp->rowMatrix[Rr])
        if (e.index == o.index) v = e.value;
      v -= rho * o.value;
      mpre_set_coef(ctx, R->counts, Rr, o.index, std::fabs(v) < ztol ? 0.0 : v);
    }
    ++done;
  }
  if (done == 0) return 0;
  R->changed = 1;
  for (int j : kept) {
    if (ctx->colCount[j] != 1) continue;
    const int s = pre_col_singleton(ctx, R->counts, j, 1);
    if (s < 0 || s >= 3) {
      *status = s;
      return done;
    }
  }
  return done;
}
