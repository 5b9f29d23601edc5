// The grid formulation of a product w = x·y: four binaries select one cell of a 2 x 2
// split of the factor box, the factors are split into cell pieces, each cell's product
// gets its own column, and w is the product of the selected cell.  The grid rows are
// shared with the quotient's grid formulation.
#include <algorithm>
#include <cmath>

#include "global/interval/interval.h"
#include "global/relax/rlx_app.h"
#include "global/relax/rlx_grid.h"

namespace {

double split(double s, double l, double u, double tol) {
  return s >= l + tol && s <= u - tol ? s : 0.5 * (l + u);
}

int relax_last(KXmodel m, RlxOperandStack *st, int *top, int level) {
  return rlx_relax_last_row(m, st, *top, level);
}

}  // namespace

int rlx_grid_rows(KXmodel m, RlxOperandStack *st, int *top, int level, int op, int w, int x,
                  double xl, double xm, double xu, int y, double yl, double ym, double yu,
                  const double cell[4][2]) {
  int z[4], xa = -1, xb = -1, ya = -1, yb = -1, c[4], d[4], p[4], q[4];
  int rc = 0;
  for (int i = 0; i < 4 && !rc; ++i) rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.25, &z[i]);
  rc = rc ? rc : rlx_new_col(m, xl, xm, 'C', NAN, &xa);
  rc = rc ? rc : rlx_new_col(m, xm, xu, 'C', NAN, &xb);
  rc = rc ? rc : rlx_new_col(m, yl, ym, 'C', NAN, &ya);
  rc = rc ? rc : rlx_new_col(m, ym, yu, 'C', NAN, &yb);
  for (int i = 0; i < 4 && !rc; ++i)
    rc = i < 2 ? rlx_new_col(m, std::min(xl, 0.0), std::max(xm, 0.0), 'C', NAN, &c[i])
               : rlx_new_col(m, std::min(xm, 0.0), std::max(xu, 0.0), 'C', NAN, &c[i]);
  for (int i = 0; i < 4 && !rc; ++i)
    rc = i < 2 ? rlx_new_col(m, std::min(yl, 0.0), std::max(ym, 0.0), 'C', NAN, &d[i])
               : rlx_new_col(m, std::min(ym, 0.0), std::max(yu, 0.0), 'C', NAN, &d[i]);
  for (int i = 0; i < 4 && !rc; ++i) rc = rlx_new_col(m, cell[i][0], cell[i][1], 'C', NAN, &p[i]);
  for (int i = 0; i < 4 && !rc; ++i)
    rc = rlx_new_col(m, std::min(cell[i][0], 0.0), std::max(cell[i][1], 0.0), 'C', NAN, &q[i]);
  if (rc) return rc;
  const auto sum4 = [&](const int *v, int target, bool one) {
    RlxRow r(m);
    r.var(v[0]).var(v[1]).op(EP_PLUS).var(v[2]).op(EP_PLUS).var(v[3]).op(EP_PLUS);
    if (one) r.idx(-6);
    else r.var(target);
    return r.op(EP_MINUS).close('E');
  };
  // a·b - r = 0, relaxed again.
  const auto pair = [&](int a, int b, int o, int r) {
    int e = RlxRow(m).var(a).var(b).op(o).var(r).op(EP_MINUS).close('E');
    return e ? e : relax_last(m, st, top, level);
  };
  if ((rc = sum4(z, -1, true))) return rc;
  // Cells: 1 (x low, y low), 2 (x high, y low), 3 (x low, y high), 4 (x high, y high).
  rc = pair(xa, z[0], EP_MULTIPLY, c[0]);
  rc = rc ? rc : pair(xa, z[2], EP_MULTIPLY, c[1]);
  rc = rc ? rc : pair(xb, z[1], EP_MULTIPLY, c[2]);
  rc = rc ? rc : pair(xb, z[3], EP_MULTIPLY, c[3]);
  rc = rc ? rc : pair(ya, z[0], EP_MULTIPLY, d[0]);
  rc = rc ? rc : pair(ya, z[1], EP_MULTIPLY, d[1]);
  rc = rc ? rc : pair(yb, z[2], EP_MULTIPLY, d[2]);
  rc = rc ? rc : pair(yb, z[3], EP_MULTIPLY, d[3]);
  rc = rc ? rc : sum4(c, x, false);
  rc = rc ? rc : sum4(d, y, false);
  rc = rc ? rc : sum4(q, w, false);
  rc = rc ? rc : pair(xa, ya, op, p[0]);
  rc = rc ? rc : pair(xb, ya, op, p[1]);
  rc = rc ? rc : pair(xa, yb, op, p[2]);
  rc = rc ? rc : pair(xb, yb, op, p[3]);
  for (int i = 0; i < 4 && !rc; ++i) {
    rc = RlxRow(m).var(z[i]).var(p[i]).idx(-8).op(EP_IF).var(q[i]).op(EP_MINUS).close('E');
    rc = rc ? rc : relax_last(m, st, top, level);
  }
  return rc;
}

int rlx2_product_grid(KXmodel m, RlxOperandStack *st, int *top, int level, int w, int x,
                      double xs, double xl, double xu, int y, double ys, double yl, double yu) {
  if (!m || !m->pInstructList || !st || !top) return KXERR_ILLEGAL_NULL_POINTER;
  const double tol = rlx_tols(m).wid;
  const double xm = split(xs, xl, xu, tol), ym = split(ys, yl, yu, tol);
  double cell[4][2];
  ia_mul(xl, xm, yl, ym, &cell[0][0], &cell[0][1]);
  ia_mul(xm, xu, yl, ym, &cell[1][0], &cell[1][1]);
  ia_mul(xl, xm, ym, yu, &cell[2][0], &cell[2][1]);
  ia_mul(xm, xu, ym, yu, &cell[3][0], &cell[3][1]);
  return rlx_grid_rows(m, st, top, level, EP_MULTIPLY, w, x, xl, xm, xu, y, yl, ym, yu, cell);
}
