// Corner planes of a two-operand term (see rlx_planes.h).
#include "global/relax/rlx_planes.h"

#include <cmath>

#include "global/relax/rlx_app.h"

namespace {

// The plane c0 + ca·a + cx·x through three corners (index into F).
struct Plane {
  double c0, ca, cx;
};

Plane plane_through(const double *A, const double *X, const double *F, int i, int j, int k) {
  const double a1 = A[j] - A[i], x1 = X[j] - X[i], f1 = F[j] - F[i];
  const double a2 = A[k] - A[i], x2 = X[k] - X[i], f2 = F[k] - F[i];
  const double det = a1 * x2 - a2 * x1;
  Plane p{};
  p.ca = (f1 * x2 - f2 * x1) / det;
  p.cx = (a1 * f2 - a2 * f1) / det;
  p.c0 = F[i] - p.ca * A[i] - p.cx * X[i];
  return p;
}

}  // namespace

int rlx_corner_planes(KXmodel m, double a1, double a2, double x1, double x2, const double *F,
                      int w, int ca, int cx, char side) {
  if (!(a2 > a1) || !(x2 > x1)) return 0;
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(F[i]) <= 1e29)) return 0;
  const double A[4] = {a1, a1, a2, a2}, X[4] = {x1, x2, x1, x2};
  // E > 0: the corners (a1, x1) and (a2, x2) lie above the other diagonal's planes.
  const double E = F[0] - F[1] - F[2] + F[3];
  // Upper hull: split along the diagonal whose corners lie higher (E > 0 keeps the
  // (a1, x1)-(a2, x2) diagonal); lower hull the other way round.
  const bool mainDiagonal = side == 'L' ? E >= 0 : E <= 0;
  int tri[2][3];
  if (mainDiagonal) {
    const int t[2][3] = {{0, 3, 1}, {0, 3, 2}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) tri[r][c] = t[r][c];
  } else {
    const int t[2][3] = {{1, 2, 0}, {1, 2, 3}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) tri[r][c] = t[r][c];
  }
  for (const auto &t : tri) {
    const Plane p = plane_through(A, X, F, t[0], t[1], t[2]);
    if (!(std::fabs(p.ca) <= 1e19 && std::fabs(p.cx) <= 1e19 && std::fabs(p.c0) <= 1e29)) continue;
    // w - ca·a - cx·x - c0 (side) 0
    RlxRow r(m);
    r.var(w).num(p.ca).var(ca).op(EP_MULTIPLY).op(EP_MINUS).num(p.cx).var(cx).op(EP_MULTIPLY)
        .op(EP_MINUS).num(p.c0).op(EP_MINUS);
    if (const int rc = r.close(side)) return rc;
  }
  return 0;
}
