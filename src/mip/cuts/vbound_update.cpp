// The variable bounds between cut rounds (the refresh keeps what the last build found,
// drops bounds whose literal became fixed and re-derives the bound rows) and at tree
// nodes (the quick rebuild of the literals with the node's right-hand sides).
#include <cmath>
#include <vector>

#include "mip/cuts/vbound_internal.h"

using cutvb::Mode;
using cutvb::Rules;
using cutvb::View;

namespace {

// Rows of the two-column and switched classes with at least two non-fixed columns
// (and exactly one binary when oneBinary is set).
template <typename F>
void for_bound_rows(View &v, bool oneBinary, F f) {
  for (int r = 0; r < v.m; ++r) {
    const int c = v.cls(r);
    if (c != 12 && c != 17 && c != 7 && c != 27 && c != 19 && c != 20) continue;
    int N = 0, B = 0;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      if (v.fixed(e.index) || e.value == 0.0) continue;
      ++N;
      if (v.binary(e.index)) ++B;
    }
    if (N >= 2 && (!oneBinary || B == 1)) f(r, c);
  }
}

void apply_bound_rules(Rules &rules, View &v, bool oneBinary) {
  for_bound_rows(v, oneBinary, [&](int r, int c) {
    if (c == 17) rules.class17(r);
    else if (c == 12) rules.class12(r);
    else if (c != 7) rules.switched(r);
  });
}

}  // namespace

int cut_vb_refresh(BnbContext *ctx, CutWorkspace *w, const double *x) {
  cut_workspace_bind_bounds(w, ctx);
  View v(ctx, w, x);
  const int n = v.n;
  w->dualNorm = cutvb::dual_norm(ctx);
  for (int j = 0; j < n; ++j) {
    if (v.binary(j)) {
      w->vubLiteral[j] = w->vlbLiteral[j] = 0;
      continue;
    }
    const int ul = w->vubLiteral[j], ll = w->vlbLiteral[j];
    if (ul >= 1 && ul <= 2 * n && v.fixed(cutvb::literal_column(ul, n))) {
      w->vubLiteral[j] = 0;
      if (w->vubCoef) w->vubCoef[j] = 0.0;
      w->colMark[j] &= static_cast<unsigned char>(~CUT_VB_COEF_UPPER);
    }
    if (ll >= 1 && ll <= 2 * n && v.fixed(cutvb::literal_column(ll, n))) {
      w->vlbLiteral[j] = 0;
      if (w->vlbCoef) w->vlbCoef[j] = 0.0;
      w->colMark[j] &= static_cast<unsigned char>(~CUT_VB_INT_LOWER);
    }
  }
  Rules rules{v, Mode::Refresh};
  apply_bound_rules(rules, v, false);
  rules.merge_probe_store();
  std::vector<int> marks(static_cast<size_t>(v.m) + 1, 0);
  while (cut_vb_propagate(ctx, w, x, marks.data()) > 0) {
  }
  cut_vb_drop_binaries(ctx, w);
  cut_column_scores(ctx, w, x);
  cut_order_rows_refresh(ctx, w);
  cutvb::clear_shifted(v);
  return n;
}

int cut_vb_node_rebuild(BnbContext *ctx, CutWorkspace *w, const double *x, double *rowScratch) {
  cut_workspace_bind_bounds(w, ctx);
  View v(ctx, w, x);
  const int n = v.n, m = v.m;
  for (int j = 0; j < n; ++j) w->vubLiteral[j] = w->vlbLiteral[j] = 0;
  KXmodel md = ctx->work_model;
  for (int r = 0; r < m; ++r) rowScratch[r] = md->padB[r];
  for (int j = 0; j < n; ++j)
    if (v.fixed(j)) v.for_column(j, [&](int i, double a) { rowScratch[i] -= a * v.lb[j]; });
  // The rules read the node's right-hand sides and compare upper literals by value.
  double *keptRhs = w->rhs;
  w->rhs = rowScratch;
  v.plain = true;
  Rules rules{v, Mode::Node};
  apply_bound_rules(rules, v, true);
  rules.flow_rows();
  w->rhs = keptRhs;
  v.plain = false;
  cut_vb_drop_binaries(ctx, w);
  int *marks = reinterpret_cast<int *>(rowScratch);
  while (cut_vb_propagate(ctx, w, x, marks) > 0) {
  }
  cutvb::clear_shifted(v);
  return n;
}
