// Quadratic terms and cones of the reduced MIP model.  Terms on columns that presolve
// fixed become objective constants, costs, right-hand-side changes or linear entries;
// the other terms and the members of the kept cones are renumbered to the reduced
// columns.
#include <cmath>
#include <vector>

#include "model/queries.h"
#include "presolve/mip/nonlinear_data.h"

int mpre_reduce_qterms(MipPresolveCtx *ctx, const QcTermList &terms, const std::vector<int> &rowMap,
                       const std::vector<int> &redIndex, MpreReducedQuad *out) {
  out->row.clear(), out->col1.clear(), out->col2.clear(), out->value.clear(), out->linear.clear();
  const double tol = mpre_zero_tol(ctx);
  const int nt = static_cast<int>(terms.row.size());
  auto live = [&](int j) { return j >= 0 && j < ctx->n && ctx->colCount[j] >= 0; };
  auto rowLive = [&](int r) { return r >= 0 && r < ctx->m && rowMap[r] >= 0; };
  for (int t = 0; t < nt; ++t) {
    const int r = terms.row[t];
    int i = terms.col1[t], j = terms.col2[t];
    const double q = terms.value[t];
    if (q == 0.0) continue;
    if (i < 0 || i >= ctx->nL || j < 0 || j >= ctx->nL || r < -1 || r >= ctx->m) return KXERR_INTERNAL_ERROR;
    if (!live(i) && live(j)) std::swap(i, j);
    // From here a removed column is j whenever one of the two is.
    if (live(i) && live(j)) {
      if (r >= 0 && !rowLive(r)) return KXERR_INTERNAL_ERROR;  // a term of a removed row
      out->row.push_back(r < 0 ? -1 : rowMap[r]);
      out->col1.push_back(redIndex[i]);
      out->col2.push_back(redIndex[j]);
      out->value.push_back(q);
      continue;
    }
    // A removed column enters the terms at its value, the lower bound it was fixed at.
    const double xj = ctx->lb[j];
    if (!live(i)) {
      // Both fixed: a constant of the objective or of the row.
      const double v = i == j ? 0.5 * q * xj * xj : q * ctx->lb[i] * xj;
      if (r < 0) ctx->lp->objConstant += v;
      else if (rowLive(r)) ctx->rhs[r] -= v;
      continue;
    }
    // i survives, j fixed: a linear term q x_j x_i.
    const double a = q * xj;
    if (r < 0) {
      ctx->cost[i] += a;
    } else if (rowLive(r) && std::fabs(a) > tol) {
      out->linear.push_back({r, i, a});
    }
  }
  return 0;
}

int mpre_reduced_cones(MipPresolveCtx *ctx, KXmodel model, const std::vector<int> &status,
                       const std::vector<int> &redIndex, MpreReducedCones *out) {
  out->types.clear(), out->starts.assign(1, 0), out->members.clear();
  std::vector<int> buf(static_cast<size_t>(ctx->nL) + 1);
  for (int k = 0; k < static_cast<int>(status.size()); ++k) {
    if (status[k] < 0) continue;
    char type = 0;
    int cnt = 0;
    if (KXgetConeDatai(model, k, &type, &cnt, buf.data()) != 0) continue;
    const size_t first = out->members.size();
    for (int p = 0; p < cnt; ++p) {
      const int j = buf[p];
      if (j < 0 || j >= ctx->n) return KXERR_INTERNAL_ERROR;
      if (ctx->colCount[j] >= 0) {
        out->members.push_back(redIndex[j]);
        continue;
      }
      // A removed member counts only when fixed at 0 and not a head.
      const bool head = p == 0 || (p == 1 && type == 'R');
      if (head || ctx->lb[j] != 0.0) return KXERR_INTERNAL_ERROR;
    }
    if (out->members.size() == first) continue;
    out->types.push_back(type);
    out->starts.push_back(static_cast<int>(out->members.size()));
  }
  return 0;
}
