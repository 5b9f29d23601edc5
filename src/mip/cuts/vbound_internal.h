// The view of the branch-and-bound data that the variable-bound rules share.
#pragma once

#include <cmath>

#include "mip/bb_context.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "model/model.h"

namespace cutvb {

struct View {
  BnbContext *ctx;
  CutWorkspace *w;
  const BbLpData &lp;
  const double *x;
  const double *lb;
  const double *ub;
  int n, m;
  double zeroTol, feasTol;
  bool plain = false;  // compare upper bounds by their literal values alone

  View(BnbContext *c, CutWorkspace *ws, const double *point)
      : ctx(c), w(ws), lp(c->lpdata), x(point), lb(ws->lb), ub(ws->ub), n(c->lpdata.nCols),
        m(c->lpdata.nRows), zeroTol(c->zero_tol), feasTol(c->feas_tol) {}

  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  }
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  bool general(int j) const { return integer(j) && ub[j] - lb[j] > 1.5; }
  bool fixed(int j) const { return lb[j] == ub[j]; }
  // Integer column with an integer range of at most 1.
  bool small_int(int j) const { return integer(j) && ub[j] - lb[j] <= 1.0; }
  double s_of(int r) const { return lp.rowSense[r] == BB_SENSE_G ? -1.0 : 1.0; }
  int cls(int r) const { return lp.rowClass[r]; }
  // Right-hand side of row r with the fixed columns' share moved out (the workspace's).
  double b(int r) const { return w->rhs[r]; }
  // Row r's own right-hand side, the one the workspace's copy starts from.
  double own_rhs(int r) const {
    KXmodel md = ctx->work_model;
    if (md && r < md->nCons) return md->padB[r];
    return static_cast<int>(lp.rhs.size()) > r ? lp.rhs[r] : 0.0;
  }

  // val(literal) at x; 0 for codes without a column.
  double val(int lit) const {
    if (lit >= 1 && lit <= n) return x[lit - 1];
    if (lit > n && lit <= 2 * n) return 1.0 - x[lit - n - 1];
    return 0.0;
  }
  // Bound value of y's current upper bound (beta).
  double beta(int y) const {
    const int lit = w->vubLiteral[y];
    if (!plain && (w->colMark[y] & CUT_VB_COEF_UPPER) && w->vubCoef && lit >= 1 && lit <= n)
      return w->vubCoef[y] * x[lit - 1] / std::fmin(ub[y], 1e8);
    return val(lit);
  }
  // Offers the plain upper literal lit (value nu) to y; true when y took it.
  bool offer_upper(int y, int lit, double nu, int setRow, bool keepSetRow = false) {
    if (w->vubLiteral[y] > 0 && !(beta(y) > nu)) return false;
    set_upper(y, lit, setRow, keepSetRow);
    return true;
  }
  // y takes the plain upper literal lit (a coefficient bound it had is dropped).
  void set_upper(int y, int lit, int setRow, bool keepSetRow) {
    if (w->colMark[y] & CUT_VB_COEF_UPPER) {
      w->colMark[y] &= static_cast<unsigned char>(~CUT_VB_COEF_UPPER);
      if (w->vubCoef) w->vubCoef[y] = 0.0;
    }
    w->vubLiteral[y] = lit;
    if (!keepSetRow) w->vubSetRow[y] = setRow;
  }
  // Offers the coefficient bound y <= q x_k.
  bool offer_upper_coef(int y, int k, double q) {
    const double nu = x[k] * q / std::fmin(ub[y], 1e8);
    if (w->vubLiteral[y] > 0 && !(beta(y) > nu)) return false;
    w->vubCoef[y] = q;
    w->vubLiteral[y] = k + 1;
    w->vubSetRow[y] = 0;
    w->colMark[y] |= CUT_VB_COEF_UPPER;
    return true;
  }
  template <typename F>
  void for_column(int j, F f) const {
    if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
      for (const BbEntry &e : lp.colMatrix[j]) f(e.index, e.value);
      return;
    }
    KXmodel md = ctx->work_model;
    const int b0 = md->paiAcols[j];
    for (int k = b0; k < b0 + md->panAcols[j]; ++k)
      if (md->paiArows[k] < m) f(md->paiArows[k], md->padAcoef[k]);
  }
  int column_length(int j) const {
    int c = 0;
    for_column(j, [&](int, double a) { c += a != 0.0; });
    return c;
  }
};

// Which entry point applies the rules: the full build, the refresh between rounds, or
// the quick node rebuild of literals.
enum class Mode { Build, Refresh, Node };

// The rules by row class, shared by the three entry points; each says where the modes
// differ.  lowerCoef / upperCoef record that a rule stored a coefficient bound.
struct Rules {
  View &v;
  Mode mode;
  bool lowerCoef = false, upperCoef = false;

  void class12(int r);
  void class17(int r);
  void switched(int r);  // classes 19, 27, 20
  void class8(int r);
  void class33(int r);
  void activity(int r);
  // Continuous columns of two-column flow rows take the other column's upper literal.
  void flow_rows();
  // Lower bounds from the probing store of the context.
  void merge_probe_store();
};

int literal_column(int lit, int n);
// max(1, norm of the node relaxation's row duals).
double dual_norm(const BnbContext *ctx);
// Columns with a nonzero lower bound lose their literals and coefficients.
void clear_shifted(View &v);

}  // namespace cutvb
