// The set-row strengthening of a coefficient-reduced cut.  Binaries of one set row are
// at most one at 1 (as oriented literals), so when a live binary's literal is 1:
// - a removed binary of the same orientation in that row is at 0, away from the side it
//   was fixed at, and the row then needs |a_i| more, which the binary's own coefficient
//   gives up (it falls to a_k - |a_i|);
// - every entry of the opposite orientation in that row is at its far end and brings
//   its full coefficient, so a reduced binary needs that much less itself.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/sep/cofr.h"

namespace {

struct Touched {
  int row;
  int count;
  double A, B;  // largest aligned coefficient, sum of the opposed ones
};

}  // namespace

int cofr_set_row_strengthen(CofrRow &R) {
  const int *map = R.ctx->ipdata.colToInt ? R.ctx->col_set_row : nullptr;
  if (!map) return 0;
  const int nc = R.ctx->lpdata.nCols;
  const double beta = R.beta;
  // The set row of position k (-1 none) and the sign of its orientation there; only
  // binaries at lower bound 0 read the map.
  auto group = [&](int k, int *sign) {
    if (!R.column(k)) return -1;
    const int j = R.indices[k];
    if (j < 0 || j >= nc || R.d[k] != 1.0 || R.lb[j] != 0.0 || map[j] == 0) return -1;
    *sign = map[j] > 0 ? 1 : -1;
    return std::abs(map[j]) - 1;
  };
  std::vector<Touched> rows;
  auto find = [&](int r) -> Touched * {
    for (Touched &t : rows)
      if (t.row == r) return &t;
    return nullptr;
  };
  std::vector<int> rowOf(static_cast<size_t>(R.n), -1), signOf(static_cast<size_t>(R.n), 0);
  for (int k = 0; k < R.n; ++k) {
    int sg = 0;
    const int r = group(k, &sg);
    rowOf[k] = r;
    signOf[k] = sg;
    if (r < 0 || R.c[k] == 0.0) continue;
    Touched *t = find(r);
    if (!t) {
      rows.push_back({r, 0, 0.0, 0.0});
      t = &rows.back();
    }
    if ((R.c[k] > 0.0) == (sg > 0)) t->A = std::max(t->A, std::fabs(R.c[k]));
    else t->B += std::fabs(R.c[k]);
    ++t->count;
  }
  if (rows.empty()) return 0;
  bool changed = false;
  for (int i = 0; i < R.n; ++i) {
    const int r = rowOf[i];
    if (r < 0 || R.c[i] != 0.0 || R.a[i] == 0.0 || (R.a[i] > 0.0) != (signOf[i] > 0)) continue;
    const Touched *t = find(r);
    if (!t || t->count == 0 || !(t->A > 0.0)) continue;
    for (int k = 0; k < R.n; ++k) {
      if (rowOf[k] != r || R.c[k] == 0.0 || (R.c[k] > 0.0) != (signOf[k] > 0)) continue;
      const double xk = R.y[k];
      if (!(xk > 0.0 && xk < 1.0)) continue;
      const double ai = std::fabs(R.a[i]);
      if (R.c[k] > 0.0) {
        const double nv = std::min(beta, std::max(R.a[k] - ai, 0.0));
        if (nv < R.c[k]) {
          R.c[k] = nv;
          changed = true;
        }
      } else {
        const double nv = -std::max(std::min(beta, std::fabs(R.a[k]) - ai), 0.0);
        if (nv > R.c[k]) {
          R.rho += R.d[k] * (nv - R.c[k]);
          R.c[k] = nv;
          changed = true;
        }
      }
      break;
    }
  }
  bool any = false;
  for (const Touched &t : rows)
    if (t.B > 0.0 && t.A > 0.0 && t.A >= beta) any = true;
  if (any) {
    for (int k = 0; k < R.n; ++k) {
      if (rowOf[k] < 0 || R.c[k] == 0.0 || (R.c[k] > 0.0) != (signOf[k] > 0)) continue;
      // Only coefficients that reach beta: their literal at 1 alone covers the cut, with
      // the opposed entries' coefficients on top.
      if (!(std::fabs(R.c[k]) >= beta)) continue;
      const Touched *t = find(rowOf[k]);
      if (!(t->B > 0.0)) continue;
      if (R.c[k] > 0.0) {
        R.c[k] -= t->B;
      } else {
        R.c[k] += t->B;
        R.rho += R.d[k] * t->B;
      }
      changed = true;
    }
  }
  return changed ? 1 : 0;
}
