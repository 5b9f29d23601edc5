// The partitioned formulation of a quotient w = x/y over a 2 x 2 grid of its box: the
// grid rows of the product formulation with cell quotients in place of cell products.
#include <cmath>
#include <cstdio>

#include "global/interval/interval.h"
#include "global/relax/rlx_app.h"
#include "global/relax/rlx_grid.h"

namespace {

// A split point kept away from the ends of [l, u].
double split(double s, double l, double u, double tol) {
  if (std::isnan(s)) return 0.5 * (l + u);
  if (s <= l + tol) return l + std::fmax(tol, std::fabs(l) * tol);
  if (s >= u - tol) return u - std::fmax(tol, std::fabs(u) * tol);
  return s;
}

}  // namespace

int rlx2_quotient_grid(KXmodel m, RlxOperandStack *st, int *top, int level, int w, int x,
                       double xs, double xl, double xu, int y, double ys, double yl, double yu) {
  if (!m || !m->pInstructList || !st || !top) return KXERR_ILLEGAL_NULL_POINTER;
  const double tol = rlx_tols(m).wid;
  const double xm = split(xs, xl, xu, tol), ym = split(ys, yl, yu, tol);
  std::printf("vndx1=%d v1lb=%e v1mb=%e v1ub=%e\n", x, xl, xm, xu);
  std::printf("vndx2=%d v2lb=%e v2mb=%e v2ub=%e\n", y, yl, ym, yu);
  double cell[4][2];
  ia_div(xl, xm, yl, ym, &cell[0][0], &cell[0][1]);
  ia_div(xm, xu, yl, ym, &cell[1][0], &cell[1][1]);
  ia_div(xl, xm, ym, yu, &cell[2][0], &cell[2][1]);
  ia_div(xm, xu, ym, yu, &cell[3][0], &cell[3][1]);
  for (auto &c : cell) {
    c[0] = std::fmax(c[0], -1e30);
    c[1] = std::fmin(c[1], 1e30);
  }
  return rlx_grid_rows(m, st, top, level, EP_DIVIDE, w, x, xl, xm, xu, y, yl, ym, yu, cell);
}
