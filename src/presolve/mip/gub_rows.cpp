// Reading set rows and cover rows of the working copy through their literals, and the
// small helpers that the set-row reductions share.
#include <cmath>

#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

namespace {

// The row's entries are unit coefficients on live binaries and its right-hand side is
// 1 - (complemented literals) in orientation rho.
bool literal_form(const MipPresolveCtx *ctx, int r, int rho) {
  double b = rho * ctx->rhs[r];
  int live = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (!gub_is_binary(ctx, e.index) || std::fabs(e.value) != 1.0) return false;
    if (rho * e.value < 0) b += 1.0;
    ++live;
  }
  return live > 0 && std::fabs(b - 1.0) < 1e-9;
}

bool live_linear(const MipPresolveCtx *ctx, int r) {
  return r >= 0 && r < ctx->m && !(ctx->lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR));
}

}  // namespace

bool gub_is_binary(const MipPresolveCtx *ctx, int j) {
  if (j < 0 || j >= ctx->n || ctx->colCount[j] < 0 || !mpre_is_int(ctx, j)) return false;
  if (ctx->lb[j] != 0.0 || ctx->ub[j] != 1.0) return false;
  const auto &f = ctx->lp->colFlags;
  return f.empty() || !(f[j] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
}

bool gub_row_all_binary(const MipPresolveCtx *ctx, int r) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && !gub_is_binary(ctx, e.index)) return false;
  return true;
}

int gub_set_row_orientation(const MipPresolveCtx *ctx, int r) {
  if (!live_linear(ctx, r)) return 0;
  const int cls = ctx->lp->rowClass[r], s = ctx->lp->rowSense[r];
  const int rho = cls == ROWCLASS_SETPACK ? 1 : cls == ROWCLASS_SETPACK_COMP ? -1 : 0;
  if (rho == 0 || s == MPRE_SENSE_N) return 0;
  if (s != MPRE_SENSE_E && s != (rho > 0 ? MPRE_SENSE_L : MPRE_SENSE_G)) return 0;
  return literal_form(ctx, r, rho) ? rho : 0;
}

int gub_cover_row_orientation(const MipPresolveCtx *ctx, int r) {
  if (!live_linear(ctx, r)) return 0;
  const int cls = ctx->lp->rowClass[r], s = ctx->lp->rowSense[r];
  int rho = cls == ROWCLASS_SETCOVER ? 1 : cls == ROWCLASS_SETCOVER_COMP ? -1 : 0;
  // An inequality set row of two literals says that at least one complement is 1:
  // x + y <= 1 is (1 - x) + (1 - y) >= 1, which the classification gives the set class.
  if (rho == 0 && (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) && s != MPRE_SENSE_E) {
    int live = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) live += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    if (live == 2) rho = cls == ROWCLASS_SETPACK ? -1 : 1;
  }
  if (rho == 0 || s != (rho > 0 ? MPRE_SENSE_G : MPRE_SENSE_L)) return 0;
  return literal_form(ctx, r, rho) ? rho : 0;
}

int gub_refresh(MipPresolveCtx *ctx) {
  int infeasible = 0;
  if (mpre_refresh_working_model(ctx, &infeasible) != 0) return MPRE_NO_MEMORY;
  return infeasible ? MPRE_INFEASIBLE : 0;
}

int gub_fix(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  return mpre_fix_at(ctx, j, v, counts) ? 1 : MPRE_NO_MEMORY;
}

void gub_run_init(GubRun *R, MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  R->ctx = ctx;
  R->counts = counts;
  R->tau = mpre_zero_tol(ctx);
  R->eps = std::fmin(1e-8, mpre_feas_tol(ctx) / 10.0);
  const size_t n = static_cast<size_t>(ctx->n), m = static_cast<size_t>(ctx->m);
  R->signMap.assign(n, 0);
  R->colMark.assign(n, 0);
  R->rowMark.assign(m, 0);
  R->threeListed.assign(n, 0);
  R->fixedList.reserve(n);
  R->form.assign(m, GubRun::RowForm{});
}

namespace {

GubRun::RowForm &row_form(GubRun *R, int r) {
  const MipPresolveCtx *ctx = R->ctx;
  // Rows added during the call get their forms on first use.
  if (static_cast<size_t>(r) >= R->form.size()) R->form.resize(static_cast<size_t>(r) + 1);
  GubRun::RowForm &f = R->form[r];
  const int cs = ctx->lp->rowClass[r] * 8 + (ctx->lp->rowSense[r] + 2);
  const int size = static_cast<int>(ctx->lp->rowMatrix[r].size());
  if (f.size != size || f.classSense != cs || f.rhs != ctx->rhs[r] || mpre_row_removed(ctx, r)) {
    f.size = size;
    f.classSense = cs;
    f.rhs = ctx->rhs[r];
    f.setRho = static_cast<signed char>(gub_set_row_orientation(ctx, r));
    f.coverRho = static_cast<signed char>(gub_cover_row_orientation(ctx, r));
  }
  return f;
}

}  // namespace

int gub_set_rho(GubRun *R, int r) { return row_form(R, r).setRho; }
int gub_cover_rho(GubRun *R, int r) { return row_form(R, r).coverRho; }

void gub_place(GubPair *p, double b, int v) {
  if (v == 0) (b > 0 ? p->smax : p->smin) += b;
  else (b > 0 ? p->smin : p->smax) -= b;
}

bool gub_settled(const MpreRowAct &act, const GubPair &p, double, double eps) {
  // A rest of constant activity settles the row only when that activity meets it, which
  // the residual test below already says.
  if (act.sense == MPRE_SENSE_G) return act.nlo == act.n - 1 && p.smin < eps;
  if (act.sense == MPRE_SENSE_L) return act.nhi == act.n - 1 && p.smax > -eps;
  return false;
}
