// A ray of unboundedness read off the homogeneous iterations carries, beside its true
// entries, remnants of the columns the ray must leave at zero (those of P and of the
// quadratic rows' cones): they fall with tau, only about halving per iteration, and the
// iterations break down (tau near 1e-13) before they are small enough for Px = 0 to
// hold to the certificate's tolerance.  Setting such remnants to zero, and moving the
// rest onto Px = 0 and the equality rows, gives a ray that is checked like any other;
// nothing is accepted that does not pass that check.
#include "platform/msk/engine/ray_trim.h"

#include <algorithm>
#include <cmath>

namespace ipm {

namespace {

// Moves the kept entries of the ray t (those not zero) by the least change that makes
// the equality rows of u and Pt = 0 hold again: the trimmed entries took their share of
// those rows with them, and a ray whose entries lie on columns of P (P t = 0 with t
// nonzero there) meets Pt = 0 only to the accuracy of the iterations.  Conjugate
// gradients on A A' y = A t, t -= A' y, A the equality rows and the rows of P on the
// kept columns.
void restore_equalities(const ConicForm &u, std::vector<double> &t) {
  const int n = u.n, ne = u.nzero;
  const int np = u.P.rowIndex.empty() ? 0 : n;
  const int m = ne + np;
  if (m == 0) return;
  std::vector<char> keep(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) keep[j] = t[j] != 0.0;
  auto times_a = [&](const std::vector<double> &x, std::vector<double> &y) {  // y = A x
    std::fill(y.begin(), y.end(), 0.0);
    for (int j = 0; j < n; ++j) {
      if (!keep[j]) continue;
      for (int k = u.G.colStart[j]; k < u.G.colStart[j + 1]; ++k)
        if (u.G.rowIndex[k] < ne) y[u.G.rowIndex[k]] += u.G.value[k] * x[j];
      if (np == 0) continue;
      for (int k = u.P.colStart[j]; k < u.P.colStart[j + 1]; ++k) {  // lower triangle
        const int i = u.P.rowIndex[k];
        y[ne + i] += u.P.value[k] * x[j];
        if (i != j && keep[i]) y[ne + j] += u.P.value[k] * x[i];
      }
    }
  };
  auto times_at = [&](const std::vector<double> &y, std::vector<double> &x) {  // x = A'y
    std::fill(x.begin(), x.end(), 0.0);
    for (int j = 0; j < n; ++j) {
      if (!keep[j]) continue;
      for (int k = u.G.colStart[j]; k < u.G.colStart[j + 1]; ++k)
        if (u.G.rowIndex[k] < ne) x[j] += u.G.value[k] * y[u.G.rowIndex[k]];
      if (np == 0) continue;
      for (int k = u.P.colStart[j]; k < u.P.colStart[j + 1]; ++k) {
        const int i = u.P.rowIndex[k];
        if (keep[i]) x[i] += u.P.value[k] * y[ne + j];
        if (i != j) x[j] += u.P.value[k] * y[ne + i];
      }
    }
  };
  std::vector<double> r(m), y(m, 0.0), p, ap(m), w(n);
  times_a(t, r);
  double tn = 0.0;
  for (double v : t) tn = std::max(tn, std::fabs(v));
  p = r;
  double rr = 0.0;
  for (double v : r) rr += v * v;
  const double stop = 1e-30 * tn * tn;
  for (int it = 0; it < 2 * m + 10 && rr > stop; ++it) {
    times_at(p, w);
    double pap = 0.0;
    for (double v : w) pap += v * v;  // p'A A'p
    if (!(pap > 0.0)) break;
    const double a = rr / pap;
    times_a(w, ap);
    double rr2 = 0.0;
    for (int i = 0; i < m; ++i) {
      y[i] += a * p[i];
      r[i] -= a * ap[i];
      rr2 += r[i] * r[i];
    }
    for (int i = 0; i < m; ++i) p[i] = r[i] + rr2 / rr * p[i];
    rr = rr2;
  }
  times_at(y, w);
  for (int j = 0; j < n; ++j) t[j] -= w[j];
}

// The data as given (G = E^-1 G~ D^-1, P = D^-1 P~ D^-1 / c, q = D^-1 q~ / c, h = E^-1 h~),
// where a ray will be judged again.
ConicForm unscaled(const ConicForm &cf, const Scaling &sc) {
  ConicForm u = cf;
  for (int j = 0; j < u.n; ++j) {
    for (int k = u.G.colStart[j]; k < u.G.colStart[j + 1]; ++k)
      u.G.value[k] /= sc.D[j] * sc.E[u.G.rowIndex[k]];
    for (int k = u.P.colStart[j]; k < u.P.colStart[j + 1]; ++k)
      u.P.value[k] /= sc.D[j] * sc.D[u.P.rowIndex[k]] * sc.cscale;
    u.q[j] /= sc.D[j] * sc.cscale;
  }
  for (int i = 0; i < u.rows; ++i) u.h[i] /= sc.E[i];
  return u;
}

}  // namespace

bool trim_dual_ray(const ConicForm &cf, const Scaling &sc, std::vector<double> &x) {
  const int n = cf.n;
  if (static_cast<int>(x.size()) != n) return false;
  double big = 0.0;
  for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(x[j] * sc.D[j]));
  if (!(big > 0.0) || !std::isfinite(big)) return false;
  const ConicForm u = unscaled(cf, sc);
  std::vector<double> t(x);
  int trimmedBefore = -1;
  for (double share : {0.0, 1e-8, 1e-6, 1e-4}) {
    int trimmed = 0;
    for (int j = 0; j < n; ++j) {
      const bool small = std::fabs(x[j] * sc.D[j]) <= share * big;
      t[j] = small ? 0.0 : x[j] * sc.D[j];
      trimmed += small && x[j] != 0.0;
    }
    // Nothing (new) trimmed: the ray is the one already refused.
    if (trimmed == trimmedBefore) continue;
    trimmedBefore = trimmed;
    restore_equalities(u, t);
    if (verify_certificate(u, kDualInfeasible, t, {}, nullptr)) {
      for (int j = 0; j < n; ++j) x[j] = t[j] / sc.D[j];
      return true;
    }
  }
  return false;
}

bool trim_primal_ray(const ConicForm &cf, const Scaling &sc, std::vector<double> &z) {
  const int rows = cf.rows;
  if (static_cast<int>(z.size()) != rows) return false;
  double big = 0.0;
  for (int i = 0; i < rows; ++i) big = std::max(big, std::fabs(z[i] * sc.E[i]));
  if (!(big > 0.0) || !std::isfinite(big)) return false;
  const ConicForm u = unscaled(cf, sc);
  std::vector<double> t(z);
  int trimmedBefore = 0;
  for (double share : {1e-8, 1e-6, 1e-4}) {
    // Zeroing entries keeps t in K: an orthant entry stays >= 0, and a cone block loses
    // members of its tail only, or its head with a tail no larger.
    int trimmed = 0;
    for (int i = 0; i < rows; ++i) {
      const bool small = std::fabs(z[i] * sc.E[i]) <= share * big;
      t[i] = small ? 0.0 : z[i] * sc.E[i];
      trimmed += small && z[i] != 0.0;
    }
    if (trimmed == trimmedBefore) continue;
    trimmedBefore = trimmed;
    // The column bounds carry again what of the trimmed rows' share their signs allow.
    carry_column_misses(u, t, HUGE_VAL);
    if (verify_certificate(u, kPrimalInfeasible, {}, t, nullptr)) {
      for (int i = 0; i < rows; ++i) z[i] = t[i] / sc.E[i];
      return true;
    }
  }
  return false;
}

}  // namespace ipm
