// Propagation of upper-bound literals through flow rows: when one side of a balanced
// row shares a literal (or is a single column with one), the columns of the other side
// inherit it; a single column can also take a lower bound from the other side.
#include <cmath>

#include "mip/cuts/vbound_internal.h"

using cutvb::View;

namespace {

struct SideInfo {
  int common = 0;  // shared plain upper literal, -1 when there is none
  int lowers = 0;  // columns with a lower literal
  int last = -1;
  int size = 0;
};

// Literal value for the pivot: a complemented literal of column c is worth ub_c - x_c.
double pivot_value(const View &v, int lit) {
  if (lit > v.n && lit <= 2 * v.n) {
    const int c = lit - v.n - 1;
    return v.ub[c] - v.x[c];
  }
  return v.val(lit);
}

// Column k inherits the plain upper literal lit (pivot value lambda); 1 when it had none.
int inherit(View &v, int k, int lit, double lambda) {
  CutWorkspace *w = v.w;
  if (w->vubLiteral[k] <= 0) {
    w->vubLiteral[k] = lit;
    w->colMark[k] &= static_cast<unsigned char>(~CUT_VB_COEF_UPPER);
    return 1;
  }
  if (w->colMark[k] & CUT_VB_COEF_UPPER) return 0;
  const double mu = v.val(w->vubLiteral[k]);
  if (mu > lambda || (mu == lambda && w->vubSetRow[k] == 0)) {
    w->vubLiteral[k] = lit;
    w->vubSetRow[k] = 0;
  }
  return 0;
}

bool may_inherit(const View &v, int k) { return !v.fixed(k) && !v.small_int(k) && v.ub[k] < 1e8; }

}  // namespace

int cut_vb_propagate(BnbContext *ctx, CutWorkspace *w, const double *x, int *rowMarks) {
  View v(ctx, w, x);
  int given = 0;
  for (int r = 0; r < v.m; ++r) {
    const int c = v.cls(r);
    if (c != 16 && c != 24 && c != 9) continue;
    if (rowMarks) rowMarks[r] = 0;
    SideInfo P, N;
    bool skip = false;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      const int j = e.index;
      if (v.fixed(j) || e.value == 0.0) continue;
      if (v.lb[j] < 0) {
        skip = true;
        break;
      }
      SideInfo &s = e.value > 0 ? P : N;
      const int lit = w->vubLiteral[j];
      const bool plain = lit >= 1 && !(w->colMark[j] & CUT_VB_COEF_UPPER);
      if (s.size == 0) s.common = plain ? lit : -1;
      else if (!plain || lit != s.common) s.common = -1;
      if (w->vlbCoef && w->vlbLiteral[j] != 0) ++s.lowers;
      s.last = j;
      ++s.size;
    }
    if (skip || !(std::fabs(v.b(r)) <= v.zeroTol)) continue;
    const int sense = v.lp.rowSense[r];
    int d = 0, p = -1;
    if (P.size > 0 && P.common > 0 && sense < 1) {
      d = 1;
      p = P.last;
    } else if (N.size > 0 && N.common > 0 && sense >= 0) {
      if (P.common <= 0 || sense == BB_SENSE_L) {
        d = -1;
        p = N.last;
      } else {
        d = 1;
        p = P.last;
      }
    }
    if (p >= 0) {
      if (rowMarks) rowMarks[r] = -(p + 1);
      const int lit = w->vubLiteral[p];
      const double lambda = pivot_value(v, lit);
      for (const BbEntry &e : v.lp.rowMatrix[r]) {
        const int k = e.index;
        if (k == p || !(d * e.value < 0) || !may_inherit(v, k)) continue;
        given += inherit(v, k, lit, lambda);
      }
      continue;
    }
    if (P.size != 1 && N.size != 1) continue;
    int col;
    if (P.size + N.size == 2) col = sense < 0 ? P.last : N.last;
    else col = P.size == 1 ? P.last : N.last;
    if (col < 0) continue;
    double ac = 0.0;
    for (const BbEntry &e : v.lp.rowMatrix[r])
      if (e.index == col) ac = e.value;
    const int dd = sense == BB_SENSE_E ? (ac > 0 ? -1 : 1) : (sense < 0 ? -1 : 1);
    if (!(dd * ac < 0)) continue;
    if (rowMarks) rowMarks[r] = col + 1;
    if (w->vlbCoef && w->vlbLiteral[col] == 0 && !v.binary(col) &&
        ((P.size == 1 && N.lowers > 0 && dd == -1) || (N.size == 1 && P.lowers > 0 && dd == 1))) {
      for (const BbEntry &e : v.lp.rowMatrix[r]) {
        const int j = e.index;
        if (v.fixed(j) || !(dd * e.value > 0) || w->vlbLiteral[j] <= 0) continue;
        w->vlbLiteral[col] = w->vlbLiteral[j];
        w->vlbCoef[col] = std::fabs(e.value) * w->vlbCoef[j] / std::fabs(ac);
        ++given;
        break;
      }
    }
    const int lit = w->vubLiteral[col];
    if (lit >= 1 && !(w->colMark[col] & CUT_VB_COEF_UPPER)) {
      if (rowMarks) rowMarks[r] = -(col + 1);
      w->rowLiteral[r] = lit;
      const double lambda = pivot_value(v, lit);
      for (const BbEntry &e : v.lp.rowMatrix[r]) {
        const int k = e.index;
        if (k == col || !may_inherit(v, k)) continue;
        given += inherit(v, k, lit, lambda);
      }
    }
  }
  if (!rowMarks) return given;
  // Rows left unresolved take their single column's literal once it has one.
  for (bool changed = true; changed;) {
    changed = false;
    bool open = false;
    for (int r = 0; r < v.m; ++r) {
      if (rowMarks[r] <= 0) continue;
      const int col = rowMarks[r] - 1;
      const int lit = w->vubLiteral[col];
      if (!(lit >= 1 && !(w->colMark[col] & CUT_VB_COEF_UPPER))) {
        open = true;
        continue;
      }
      rowMarks[r] = -rowMarks[r];
      changed = true;
      for (const BbEntry &e : v.lp.rowMatrix[r]) {
        const int k = e.index;
        if (k == col || !may_inherit(v, k) || w->vubLiteral[k] > 0) continue;
        w->vubLiteral[k] = lit;
        w->colMark[k] &= static_cast<unsigned char>(~CUT_VB_COEF_UPPER);
      }
    }
    if (!open) break;
  }
  return given;
}
