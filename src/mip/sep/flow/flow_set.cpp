// The flow set of the lifted flow cover engine: every entry of the row becomes a flow
// with a capacity and, where one is known, a binary switch (a variable upper bound on a
// binary, a two-column row, or the binary that switches a row's slack).  Tiny entries
// and inflows without a finite capacity are relaxed out of the row first.
#include <cmath>

#include "mip/cuts/vbound.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"

namespace flowsep {

namespace {

// The two-column row r as a switch x_j <= s + t y of the flow column j (coefficient a in
// the flow set): s and t, the binary y, or false when the row does not give one.
bool two_column_switch(const View &v, int r, int j, double base, double u, double b, const double *x, double *s,
                       double *t, int *y) {
  if (r < 0 || r >= v.m) return false;
  double rhs = v.row_rhs(r), aj = 0.0, ay = 0.0;
  int count = 0, other = -1;
  for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)]) {
    if (e.index < 0 || e.index >= v.n || e.value == 0.0 || v.fixed(e.index)) continue;
    ++count;
    if (e.index == j) aj = e.value;
    else other = e.index, ay = e.value;
  }
  if (count != 2 || aj == 0.0 || other < 0 || !v.binary(other)) return false;
  // The row must bound x_j from above: an 'L' row with a_j > 0, a 'G' row with a_j < 0,
  // or an equality.
  const int sigma = v.row_sense(r);
  if (sigma != 0 && sigma * aj < 0.0) return false;
  if (sigma == 0 && !v.row_is_equality(r)) return false;
  rhs -= aj * base;
  const double uu = u - base;
  *s = rhs / aj;
  *t = -ay / aj;
  *y = other;
  const double eps = v.cutTol;
  if (!(std::fabs(*s) < 10.0 * v.feasTol * (std::fabs(b) + 1.0))) return false;
  if (!(uu - *s - *t < v.zeroTol)) return false;
  if (!(x[other] > eps && x[other] < 1.0 - eps)) return false;
  return true;
}

}  // namespace

bool build_flow_set(const View &v, const double *x, int nnz, const int *cols, const double *coefs, double b,
                    FlowSet &fs) {
  fs.resize(nnz);
  BnbContext *ctx = v.ctx;
  const CutWorkspace *w = v.w;
  const double eps = v.cutTol;
  const int n = v.n;
  auto coef_of = [&](int i) { return std::fabs(coefs[i]) <= v.zeroTol ? 0.0 : coefs[i]; };

  // 1. Drop tolerance.
  double Lmin = 0.0;
  bool infinite = false;
  for (int i = 0; i < nnz; ++i) {
    const double a = coef_of(i);
    if (a == 0.0) continue;
    const double l = v.term_lb(cols[i]), u = v.term_ub(cols[i]);
    if (a > 0.0) {
      if (l <= -1e8) infinite = true;
      else Lmin += a * l;
    } else {
      if (u >= 1e8) infinite = true;
      else Lmin += a * u;
    }
  }
  double tau = 0.0;
  if (!infinite && b - Lmin >= 1.0) {
    tau = std::fmin(0.1, 1e-4 * (b - Lmin));
    double sum = 0.0;
    for (int i = 0; i < nnz; ++i) {
      const double a = coef_of(i);
      const double l = v.term_lb(cols[i]), u = v.term_ub(cols[i]);
      if (a == 0.0 || l < 0.0 || u >= 1e8) continue;
      const double range = std::fabs(a) * (u - l);
      if (range < tau) sum += range;
    }
    if (sum > 3.0 * tau) tau = 0.0;
  }

  // 2. The flows.
  int switched = 0;
  bool fracBinary = false, fracSwitch = false;
  for (int i = 0; i < nnz; ++i) {
    const int j = cols[i];
    const double a = coef_of(i);
    const bool structural = j < n;
    const double l = v.term_lb(j);
    double u = v.term_ub(j);
    bool shifted = false;
    if (l < 0.0) {
      if (l <= -1e28) return false;
      if (structural && w->vubLiteral[j] > 0 && !(w->colMark[j] & CUT_VB_COEF_UPPER)) return false;
      b -= a * l;
      shifted = true;
    }
    if (u >= 1e8) {
      if (structural && ctx->cut_node_depth == 0) {
        double U = u;
        if (flow_column_implied_upper(ctx, v.lb, v.ub, j, &U) & 4) u = U;
      }
      if (u >= 1e8 && a > 0.0 && l > -1e28) {
        if (!shifted && l > 0.0) b -= a * l;
        continue;
      }
    }
    if (a == 0.0) continue;
    if (l >= -100.0 && tau > 0.0 && u < 1e8 && std::fabs(a) * (u - l) < tau) {
      if (!shifted) b -= a * l;
      if (a < 0.0) b -= a * (u - l);
      continue;
    }
    const int k = fs.K++;
    const double absA = std::fabs(a);
    const double base = shifted ? l : 0.0;
    fs.coef[k] = a;
    fs.column[k] = j;
    fs.sign[k] = a > 0.0 ? 1 : -1;
    const bool isBinary = structural && v.binary(j);
    if (isBinary) fs.sign[k] *= 2;
    fs.cap[k] = u >= 1e8 ? 1e30 : absA * (u - base);
    double value = structural ? x[j] - base : std::fabs(v.slack_value(j - n, x));
    fs.flow[k] = absA * std::fmax(value, 0.0);
    fs.bval[k] = 1.0;
    fs.bin[k] = -1;
    fs.shift[k] = 0.0;
    if (structural && !isBinary) {
      const int up = w->vubLiteral[j];
      const bool ownCoef = (w->colMark[j] & CUT_VB_COEF_UPPER) != 0;
      if (up > 0 && !ownCoef) {
        const int y = v.literal_column(up);
        if (y >= 0 && v.binary(y)) {
          fs.bval[k] = v.literal_value(up, x);
          ++switched;
          if ((v.lp.colFlags[static_cast<size_t>(j)] & 0x1000u) && a < 0.0 &&
              x[j] - (u + 1.0) * eps > fs.bval[k] * u)
            return false;
        }
      } else if (up < 0 && !ownCoef) {
        double s = 0.0, t = 0.0;
        int y = -1;
        if (two_column_switch(v, -up - 1, j, base, u, b, x, &s, &t, &y)) {
          fs.cap[k] = absA * std::fmin(u - base - s, t);
          fs.flow[k] = absA * std::fmax(x[j] - base - s, 0.0);
          fs.bval[k] = x[y];
          fs.bin[k] = y;
          fs.shift[k] = s;
          // a x_j = a (x_j - s) + a s: the constant leaves the right-hand side.
          b -= a * s;
          ++switched;
        }
      }
    } else if (!structural) {
      const int r = j - n;
      if (r < v.m && v.lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_L && w->rowLiteral && w->rowLiteral[r] > 0 &&
          fs.cap[k] < 10000.0) {
        const int lit = w->rowLiteral[r];
        const int y = v.literal_column(lit);
        if (y >= 0 && v.binary(y)) {
          fs.bval[k] = v.literal_value(lit, x);
          ++switched;
        }
      }
    }
    if (isBinary && x[j] > eps && x[j] < 1.0 - eps) fracBinary = true;
    if (fs.bval[k] >= eps && fs.bval[k] < 1.0 - eps) fracSwitch = true;
  }
  fs.b = b;
  if (fs.K == 0) return false;
  return (fracBinary && switched > 0) || fracSwitch;
}

}  // namespace flowsep
