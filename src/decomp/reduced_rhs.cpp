// Costs and right-hand sides of the working model with the fixed columns moved into
// the right-hand sides: the data of the exact component methods.
#include <algorithm>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "model/model.h"

namespace {

// Subtracts each fixed column's contribution from its rows: a right-hand side of 10 with
// coefficient 3 and value 2 becomes 4. Columns fixed at zero change nothing and are skipped.
void move_fixed(BnbContext *ctx, double *rhs, const double *lower, const double *upper) {
  const BbLpData &lp = ctx->lpdata;
  for (int j = 0; j < lp.nCols; ++j) {
    if (lower[j] != upper[j] || lower[j] == 0.0) continue;
    const double v = lower[j];
    prop_for_column(&lp, j, [&](int r, double a) { rhs[r] -= a * v; });
  }
}

// Costs and right-hand sides of the working model; bounds too when wanted.
int fetch(BnbContext *ctx, double *rhs, double *lower, double *upper, double *cost) {
  const KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  // The working model may be larger than the LP data but not smaller, because the first n costs
  // and m right-hand sides are copied out below.
  if (!w || w->nVars < n || w->nCons < m) return 0;
  try {
    std::vector<double> c(static_cast<size_t>(w->nVars) + 1), b(static_cast<size_t>(w->nCons) + 1);
    std::vector<double> l, u;
    if (lower) {
      l.resize(static_cast<size_t>(w->nVars) + 1);
      u.resize(static_cast<size_t>(w->nVars) + 1);
    }
    int sense = 0;
    double cst = 0.0;
    if (KXgetLPData(w, &sense, &cst, c.data(), b.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                    lower ? l.data() : nullptr, lower ? u.data() : nullptr))
      return 0;
    std::copy(c.begin(), c.begin() + n, cost);
    std::copy(b.begin(), b.begin() + m, rhs);
    if (lower) {
      for (int j = 0; j < n; ++j) {
        lower[j] = l[j];
        upper[j] = u[j];
        // The tighter bound wins on each side: model bounds [0, 10] with context bounds [2, 12]
        // give [2, 10]. A column can become fixed this way.
        if (ctx->col_lb && ctx->col_ub) {
          lower[j] = std::max(lower[j], ctx->col_lb[j]);
          upper[j] = std::min(upper[j], ctx->col_ub[j]);
        }
      }
    }
  } catch (const std::bad_alloc &) {
    // The caller's arrays are still untouched here, since copying starts after the last
    // allocation.
    return 0;
  }
  return 1;
}

}  // namespace

int dec_reduced_rhs_bounds(BnbContext *ctx, double *rhs, double *lower, double *upper,
                           double *cost) {
  if (!fetch(ctx, rhs, lower, upper, cost)) return 0;
  // Must follow fetch, which fills both the bounds that identify fixed columns and the rhs being
  // reduced.
  move_fixed(ctx, rhs, lower, upper);
  return 1;
}

// Here the caller's bounds decide which columns count as fixed; the null arguments keep fetch from
// reading the model's own.
int dec_reduced_rhs(BnbContext *ctx, double *rhs, const double *lower, const double *upper,
                    double *cost) {
  if (!fetch(ctx, rhs, nullptr, nullptr, cost)) return 0;
  move_fixed(ctx, rhs, lower, upper);
  return 1;
}
