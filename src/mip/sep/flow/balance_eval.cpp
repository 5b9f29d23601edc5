// The rating of a merge of a flow-balance row into a path row: the arcs (flows bounded
// by a binary literal that the merge turns against the path's sense), the fractional
// integer columns and the re-entering columns it brings, and how the path's flow moves.
#include <cmath>

#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"

int flow_balance_eval_row(BnbContext *ctx, CutWorkspace *work, const double *x, const std::vector<int> &posmap,
                          const std::vector<double> &coef, int sense, double lambda, int len, const int *cols,
                          const double *vals, int skip, BalanceEval *out, double tol, double tol2) {
  *out = BalanceEval();
  if (!ctx || !work || len <= 0) return 1;
  flowsep::View v(ctx, work);
  const int n = v.n;
  const double vs = sense * lambda;
  auto arc = [&](int c, double t) {
    const int lit = work->vubLiteral[c];
    ++out->nArcs;
    const double y = v.literal_value(lit, x);
    out->binSum += y;
    out->flowSum -= t * (x[c] - v.ub[c] * y);
  };
  for (int q = 0; q < len; ++q) {
    const int c = cols[q];
    if (c < 0 || c >= n || c == skip || v.fixed(c) || vals[q] == 0.0) continue;
    const bool hasVub = work->vubLiteral[c] > 0;
    const int p = posmap[c];
    if (p < 0) {
      // An eliminated column comes back.
      ++out->nBack;
      const double t = sense * (-lambda * vals[q]);
      if (hasVub && t < 0.0) arc(c, t);
      continue;
    }
    const double a = (p > 0 ? coef[p - 1] : 0.0) - lambda * vals[q];
    const double t = sense * a;
    if (std::fabs(a) > 1e8) return 0;
    if (std::fabs(a) < ctx->zero_tol) continue;
    if (p == 0) {
      if (hasVub && t < 0.0) {
        if (x[c] > tol) arc(c, t);
      } else if (!hasVub && v.integer(c) && t < 0.0) {
        if (work->colScore[c] > tol2) ++out->nFrac;
      }
      if (t > 0.0) out->flowSum += x[c] * t;
    } else {
      if (hasVub && t < 0.0 && vs > 0.0 && x[c] > tol) arc(c, t);
      if (t > 0.0 && vs < 0.0) out->flowSum += x[c] * t;
    }
  }
  return 1;
}
