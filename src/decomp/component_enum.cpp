// Complete enumeration of one component of the root decomposition: the other
// components are held at zero (their columns' bounds, integer bounds and right-hand
// sides), the enumeration runs in local mode over the component's binaries, and the
// best point it keeps is checked against the component's own rows before it counts.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/prop/bb_lpdata.h"
#include "model/model.h"
#include "model/solution.h"
#include "kavor.h"
#include "runtime/timestamp.h"

namespace {

// The context's and the working model's bounds point at the component's arrays while
// the enumeration runs; the destructor puts everything back, also on early returns.
struct LocalView {
  BnbContext *ctx;
  KXmodel w;
  double *ctxLo, *ctxUp, *modelLo, *modelUp;
  std::vector<int> intLo, intUp;
  int hadLimit;
  double limit;
  LocalView(BnbContext *c, double *lbL, double *ubL)
      : ctx(c), w(c->work_model), ctxLo(c->col_lb), ctxUp(c->col_ub), modelLo(c->work_model->padL),
        modelUp(c->work_model->padU), intLo(c->ipdata.intLower, c->ipdata.intLower + c->ipdata.nIntCols),
        intUp(c->ipdata.intUpper, c->ipdata.intUpper + c->ipdata.nIntCols), hadLimit(c->has_time_limit),
        limit(c->time_limit) {
    ctx->col_lb = w->padL = lbL;
    ctx->col_ub = w->padU = ubL;
  }
  ~LocalView() {
    ctx->col_lb = ctxLo;
    ctx->col_ub = ctxUp;
    w->padL = modelLo;
    w->padU = modelUp;
    std::copy(intLo.begin(), intLo.end(), ctx->ipdata.intLower);
    std::copy(intUp.begin(), intUp.end(), ctx->ipdata.intUpper);
    ctx->has_time_limit = hadLimit;
    ctx->time_limit = limit;
    // The activities follow the real bounds again.
    try {
      std::vector<double> work(static_cast<size_t>(ctx->lpdata.nRows) + 1, 0.0);
      (void)prop_activity_recompute(&ctx->lpdata, w, work.data(), 0, ctx->col_lb, ctx->col_ub,
                                    ctx->ipdata.colToInt, ctx->ipdata.intLower, ctx->ipdata.intUpper);
    } catch (const std::bad_alloc &) {
      // Without room the rows stay flagged for recomputation by their next reader.
      for (unsigned &f : ctx->lpdata.rowFlags) f |= BB_ROW_INEXACT;
    }
  }
};

// 1 when x meets every row of the component (rhs with the fixed columns moved over).
bool meets_rows(const BnbContext *ctx, const int *cols, int count, const double *x, const double *rhs,
                const std::vector<int> &rows) {
  const KXmodel w = ctx->work_model;
  std::vector<double> act(static_cast<size_t>(ctx->lpdata.nRows), 0.0);
  for (int p = 0; p < count; ++p) {
    const int j = cols[p];
    for (int q = w->paiAcols[j]; q < w->paiAcols[j] + w->panAcols[j]; ++q) act[w->paiArows[q]] += w->padAcoef[q] * x[j];
  }
  const double tol = std::max(10.0 * ctx->feas_tol, 1e-6);
  for (int i : rows) {
    const double a = act[static_cast<size_t>(i)], b = rhs[i], t = tol * (1.0 + std::fabs(b));
    const char type = w->pachConTypes[i];
    if ((type == 'L' && a > b + t) || (type == 'G' && a < b - t) || (type == 'E' && std::fabs(a - b) > t)) return false;
  }
  return true;
}

int enumerate_component(BnbContext *ctx, const int *cols, int count, const int *rows, int rowCount, int bin,
                        double *rhsW, double *lbL, double *ubL, double *x, int *solved) {
  *solved = 0;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ctx->ipdata.nIntCols;
  const KXmodel w = ctx->work_model;
  if (!w || !w->padL || !w->padU || !ctx->col_lb || !ctx->col_ub || !ctx->ipdata.colToInt || nInt <= 0) return 0;
  const int intCap = 2 * n + m + 2 * nInt + 8, realCap = n + std::max(m, 2 * nInt) + 8;
  std::vector<int> ints(static_cast<size_t>(intCap));
  std::vector<double> reals(static_cast<size_t>(realCap)), best(static_cast<size_t>(n) + 1, 0.0);
  const std::vector<int> rowList(rows, rows + rowCount);
  int rc = 0, exhausted = 0, found = 0;
  double bestObj = 0.0;
  bool local = false;
  {
    LocalView view(ctx, lbL, ubL);
    // Only the component's integer columns keep their bounds.
    std::fill(ctx->ipdata.intLower, ctx->ipdata.intLower + nInt, 0);
    std::fill(ctx->ipdata.intUpper, ctx->ipdata.intUpper + nInt, 0);
    for (int p = 0; p < count; ++p) {
      const int k = ctx->ipdata.colToInt[cols[p]];
      if (k < 0) continue;
      ctx->ipdata.intLower[k] = view.intLo[static_cast<size_t>(k)];
      ctx->ipdata.intUpper[k] = view.intUp[static_cast<size_t>(k)];
    }
    // More than 15 binaries run under a budget of a tenth of the time before the search.
    if (bin > 15) {
      double before = 0.0;
      if (const MipSolution *ms = w->pMipSolution) before = tim_centiseconds(ms->tsPre) / 100.0;
      const double t = std::max(1.0, std::min(before / 10.0, 10.0));
      ctx->time_limit = mip_time_budget(ctx, view.hadLimit ? view.limit : -1.0, t);
      ctx->has_time_limit = 1;
      local = true;
    }
    rc = dec_enumerate_ints(ctx, nullptr, nullptr, &exhausted, ints.data(), reals.data(), intCap, realCap, 0, 1,
                            &found, rhsW, &bestObj, best.data());
  }
  if (rc == KXERR_TIME_LIMIT_REACHED && local) rc = 0;
  if (rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) return rc;
  if (rc == 0 && exhausted && found && meets_rows(ctx, cols, count, best.data(), rhsW, rowList)) {
    for (int p = 0; p < count; ++p) x[cols[p]] = best[static_cast<size_t>(cols[p])];
    *solved = 1;
  }
  return 0;
}

}  // namespace

int dec_enumerate_component(BnbContext *ctx, const int *cols, int count, const int *rows, int rowCount, int bin,
                            double *rhsW, double *lbL, double *ubL, double *x, int *solved) {
  *solved = 0;
  try {
    return enumerate_component(ctx, cols, count, rows, rowCount, bin, rhsW, lbL, ubL, x, solved);
  } catch (const std::bad_alloc &) {
    return 0;  // an enumeration that cannot get its room leaves the component unsolved
  }
}
