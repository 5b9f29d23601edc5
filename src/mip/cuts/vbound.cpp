// The full build of the variable bounds: the rules by row class, the activity rule,
// two-column flow rows, the probing store, propagation, then scores and the
// separation row order, and the context's store of upper bounds found at the root.
#include <cmath>
#include <vector>

#include "mip/cuts/vbound_internal.h"
#include "runtime/mem.h"

using cutvb::Mode;
using cutvb::Rules;
using cutvb::View;

namespace {

// Kind of row r for the separation order (0 none, 1 flow, 2 other, 3 bound, -1 never).
signed char row_kind(const View &v, int r, int N, int B, bool *flowFirst) {
  if (N < 1) return 0;
  const int c = v.cls(r);
  const bool two = c == 12 || c == 17 || c == 7 || c == 27 || c == 19 || c == 20;
  const bool flowCls = c == 16 || c == 24 || c == 9 || c == 33 || c == 8 || c == 21;
  signed char k = 0;
  if (flowCls) k = 1;
  else if (!two && c != 10 && c != 18 && v.lp.rowSense[r] != BB_SENSE_N) k = 2;
  else if (two && N >= 2 && B >= 1 && v.lp.rowSense[r] != BB_SENSE_N) k = 2;
  *flowFirst = k == 1;
  if ((c == 7 || c == 27 || c == 19 || c == 20 || c == 8) && B == 1 && N >= 2) k = 3;
  if (c == 12 && B == 1 && N >= 2) k = -1;
  if (c == 17 && N >= 2) k = 1;
  return k;
}


// Every upper literal goes into an empty slot of the context's store.  Only at the
// root: a build below it works with node bounds, and the store is read everywhere.
void fill_upper_store(BnbContext *ctx, CutWorkspace *w, int n) {
  int *literal = ctx->vub_store_literal;
  double *coef = ctx->vub_store_coef;
  if (!literal || ctx->cut_node_depth != 0) return;
  for (int j = 0; j < n; ++j) {
    if (w->vubLiteral[j] <= 0 || literal[j] != 0) continue;
    if (w->colMark[j] & CUT_VB_COEF_UPPER) {
      if (!coef || !w->vubCoef) continue;
      coef[j] = w->vubCoef[j];
    } else if (coef) {
      coef[j] = 0.0;
    }
    literal[j] = w->vubLiteral[j];
  }
}

}  // namespace

void cut_vb_drop_binaries(BnbContext *ctx, CutWorkspace *w) {
  View v(ctx, w, nullptr);
  for (int j = 0; j < v.n; ++j)
    if (v.binary(j)) w->vubLiteral[j] = w->vlbLiteral[j] = 0;
}

void cut_vb_build(BnbContext *ctx, CutWorkspace *w, const double *x, int skipActivity) {
  cut_workspace_bind_bounds(w, ctx);
  View v(ctx, w, x);
  const int n = v.n, m = v.m;
  w->dualNorm = cutvb::dual_norm(ctx);
  for (int j = 0; j < n; ++j) {
    if (w->vlbCoef) w->vlbCoef[j] = 0.0;
    if (w->vubCoef) w->vubCoef[j] = 0.0;
    w->vlbLiteral[j] = w->vubLiteral[j] = 0;
    w->colMark[j] = 0;
  }
  Rules rules{v, Mode::Build};
  std::vector<signed char> kind(static_cast<size_t>(m), 0);
  int firstFlow = 0;
  for (int r = 0; r < m; ++r) {
    int N = 0, B = 0;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      if (v.fixed(e.index) || e.value == 0.0) continue;
      ++N;
      if (v.binary(e.index)) ++B;
    }
    w->rowLiteral[r] = 0;
    w->rowAux[r] = 0;
    bool flowFirst = false;
    kind[r] = row_kind(v, r, N, B, &flowFirst);
    if (flowFirst) ++firstFlow;
    const int c = v.cls(r);
    if (N >= 2) {
      if (c == 17) rules.class17(r);
      else if (B == 1 && c == 12) rules.class12(r);
      else if (B == 1 && (c == 19 || c == 27 || c == 20)) rules.switched(r);
      else if (B == 1 && c == 8) rules.class8(r);
    }
    if (c == 33) rules.class33(r);
    if (!skipActivity && N >= 2 && B >= 2 &&
        (c == 9 || c == 8 || c == 21 || (c == 20 && v.lp.rowSense[r] == BB_SENSE_E)))
      rules.activity(r);
  }
  rules.flow_rows();
  rules.merge_probe_store();
  if (!rules.lowerCoef) mem_free(&w->vlbCoef);
  if (!rules.upperCoef) mem_free(&w->vubCoef);
  cut_vb_drop_binaries(ctx, w);
  std::vector<int> marks(static_cast<size_t>(m) + 1, 0);
  while (cut_vb_propagate(ctx, w, x, marks.data()) > 0) {
  }
  cut_column_scores(ctx, w, x);
  cut_order_rows_build(ctx, w, kind.data(), firstFlow);
  cutvb::clear_shifted(v);
  fill_upper_store(ctx, w, n);
}
