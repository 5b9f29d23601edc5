// Cone operations of the barrier engine (see cones.h).
#include "platform/msk/engine/cones.h"

#include <algorithm>
#include <cmath>

namespace ipm {

// Implements the barrier engine's arithmetic on the cone product, walking each vector in the row
// order of the conic form: zero rows, orthant rows, then one block per second-order cone. scaling
// turns an interior pair (s, z) into an NtScaling, which apply_w and apply_winv then read; the
// other methods need only the vectors. The form is held by reference, so it must outlive the
// object. Output vectors other than lambda are not resized, so callers size them to all rows.
Cones::Cones(const ConicForm &cf) : cf_(cf) {
  // socStart ends with the end row, hence the minus one: nlin = 3 and socStart = {5, 8, 12} give
  // degree 3 + 2 = 5, a block counting once whatever its size.
  degree_ = cf.nlin + (int)(cf.socStart.empty() ? 0 : cf.socStart.size() - 1);
}

namespace {
// u0^2 - |u1|^2 as a product, which loses less to cancellation near the boundary than the
// difference of squares. It is positive for -u inside the cone too: (-5, 3) gives (-8)(-2) = 16,
// so the sign of u0 needs its own test.
double soc_det(const double *u, int d) {
  double t = 0.0;
  for (int i = 1; i < d; ++i) t += u[i] * u[i];
  return (u[0] - std::sqrt(t)) * (u[0] + std::sqrt(t));
}
}  // namespace

bool Cones::scaling(const std::vector<double> &s, const std::vector<double> &z,
                    NtScaling &nt) const {
  const int z0 = cf_.nzero, nl = cf_.nlin;
  nt.w.resize(nl);
  nt.hdiag.resize(nl);
  nt.lambda.assign(cf_.rows, 0.0);
  for (int i = 0; i < nl; ++i) {
    const double si = s[z0 + i], zi = z[z0 + i];
    // Written as a negated comparison so that NaN is refused as well.
    if (!(si > 0.0) || !(zi > 0.0)) return false;
    nt.w[i] = std::sqrt(si / zi);
    nt.hdiag[i] = si / zi;
    nt.lambda[z0 + i] = std::sqrt(si * zi);
  }
  const size_t nb = cf_.socStart.empty() ? 0 : cf_.socStart.size() - 1;
  nt.wbar.resize(nb);
  nt.eta.resize(nb);
  nt.hsoc.resize(nb);
  for (size_t b = 0; b < nb; ++b) {
    const int a = cf_.socStart[b], d = cf_.socStart[b + 1] - a;
    const double *sb = &s[a], *zb = &z[a];
    const double ss = soc_det(sb, d), zz = soc_det(zb, d);
    if (!(ss > 0.0) || !(zz > 0.0) || sb[0] <= 0.0 || zb[0] <= 0.0) return false;
    const double rs = std::sqrt(ss), rz = std::sqrt(zz);
    double dot = 0.0;
    for (int i = 0; i < d; ++i) dot += (sb[i] / rs) * (zb[i] / rz);
    // Both points are divided by the root of their determinant, so dot is at least 1 up to
    // rounding, gamma is too, and w gets determinant 1.
    const double gamma = std::sqrt((1.0 + dot) / 2.0);
    std::vector<double> &w = nt.wbar[b];
    w.resize(d);
    w[0] = (sb[0] / rs + zb[0] / rz) / (2.0 * gamma);
    for (int i = 1; i < d; ++i) w[i] = (sb[i] / rs - zb[i] / rz) / (2.0 * gamma);
    const double eta = std::sqrt(rs / rz);
    nt.eta[b] = eta;
    // H = eta^2 (2 ww' - J) maps z to s; W = eta (2 vv' - J) with v = (w + e) /
    // sqrt(2 (w0 + 1)) is its square root.
    std::vector<double> &H = nt.hsoc[b];
    H.assign((size_t)d * d, 0.0);
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c)
        H[(size_t)r * d + c] = eta * eta * (2.0 * w[r] * w[c] - (r == c ? (r == 0 ? 1.0 : -1.0) : 0.0));
    const double f = 1.0 / std::sqrt(2.0 * (w[0] + 1.0));
    // From here wbar holds v, no longer w; H and f need the old w and so come first.
    w[0] += 1.0;
    for (int i = 0; i < d; ++i) w[i] *= f;
  }
  std::vector<double> &lam = scratch_;
  lam.resize(cf_.rows);
  // Needs wbar and eta of every block. The shared scratch_ means one object must not run scaling
  // in two threads at once.
  apply_w(nt, z, lam);
  for (int i = z0 + nl; i < cf_.rows; ++i) nt.lambda[i] = lam[i];
  return true;
}

void Cones::apply_w(const NtScaling &nt, const std::vector<double> &v,
                    std::vector<double> &y) const {
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = 0; i < z0; ++i) y[i] = 0.0;
  for (int i = 0; i < nl; ++i) y[z0 + i] = nt.w[i] * v[z0 + i];
  for (size_t b = 0; b < nt.wbar.size(); ++b) {
    const int a = cf_.socStart[b], d = cf_.socStart[b + 1] - a;
    const std::vector<double> &w = nt.wbar[b];
    double wv = 0.0;
    for (int i = 0; i < d; ++i) wv += w[i] * v[a + i];
    const double eta = nt.eta[b];
    // Saved before y[a] is written, so y may be the same vector as v.
    const double v0 = v[a];
    y[a] = eta * (2.0 * w[0] * wv - v0);
    for (int i = 1; i < d; ++i) y[a + i] = eta * (2.0 * w[i] * wv + v[a + i]);
  }
}

void Cones::apply_winv(const NtScaling &nt, const std::vector<double> &v,
                       std::vector<double> &y) const {
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = 0; i < z0; ++i) y[i] = 0.0;
  for (int i = 0; i < nl; ++i) y[z0 + i] = v[z0 + i] / nt.w[i];
  for (size_t b = 0; b < nt.wbar.size(); ++b) {
    const int a = cf_.socStart[b], d = cf_.socStart[b + 1] - a;
    const std::vector<double> &w = nt.wbar[b];
    // W^-1 v = (1/eta) (2 Jw (w'Jv) - Jv)
    double wjv = w[0] * v[a];
    for (int i = 1; i < d; ++i) wjv -= w[i] * v[a + i];
    const double ie = 1.0 / nt.eta[b];
    y[a] = ie * (2.0 * w[0] * wjv - v[a]);
    for (int i = 1; i < d; ++i) y[a + i] = ie * (-2.0 * w[i] * wjv + v[a + i]);
  }
}

void Cones::product(const std::vector<double> &u, const std::vector<double> &v,
                    std::vector<double> &y) const {
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = 0; i < z0; ++i) y[i] = 0.0;
  for (int i = z0; i < z0 + nl; ++i) y[i] = u[i] * v[i];
  for (size_t b = 0; b + 1 < cf_.socStart.size(); ++b) {
    const int a = cf_.socStart[b], e = cf_.socStart[b + 1];
    double dot = 0.0;
    for (int i = a; i < e; ++i) dot += u[i] * v[i];
    const double u0 = u[a], v0 = v[a];
    for (int i = a + 1; i < e; ++i) y[i] = u0 * v[i] + v0 * u[i];
    y[a] = dot;
  }
}

void Cones::divide(const std::vector<double> &u, const std::vector<double> &v,
                   std::vector<double> &y) const {
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = 0; i < z0; ++i) y[i] = 0.0;
  for (int i = z0; i < z0 + nl; ++i) y[i] = v[i] / u[i];
  for (size_t b = 0; b + 1 < cf_.socStart.size(); ++b) {
    const int a = cf_.socStart[b], e = cf_.socStart[b + 1];
    // u must be interior, since det and u[a] are divisors. For u = (2, 1), v = (4, 5): det = 3, y0
    // = (8 - 5) / 3 = 1, y1 = (5 - 1) / 2 = 2.
    const double det = soc_det(&u[a], e - a);
    double uv = 0.0;
    for (int i = a + 1; i < e; ++i) uv += u[i] * v[i];
    const double y0 = (u[a] * v[a] - uv) / det;
    for (int i = a + 1; i < e; ++i) y[i] = (v[i] - y0 * u[i]) / u[a];
    // Written last because the loop above still reads u[a], which y may share.
    y[a] = y0;
  }
}

double Cones::max_step(const std::vector<double> &u, const std::vector<double> &du,
                       double amax) const {
  double alpha = amax;
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = z0; i < z0 + nl; ++i)
    if (du[i] < 0.0) alpha = std::min(alpha, -u[i] / du[i]);
  for (size_t b = 0; b + 1 < cf_.socStart.size(); ++b) {
    const int a = cf_.socStart[b], e = cf_.socStart[b + 1];
    // f(t) = (u0 + t d0)^2 - |u1 + t d1|^2 = A t^2 + 2 B t + Cc
    double A = du[a] * du[a], B = u[a] * du[a], Cc = u[a] * u[a];
    for (int i = a + 1; i < e; ++i) {
      A -= du[i] * du[i];
      B -= u[i] * du[i];
      Cc -= u[i] * u[i];
    }
    double t = INFINITY;
    if (du[a] < 0.0) t = -u[a] / du[a];  // the axis must stay positive
    // With A negligible f is linear in t: u = (2, 0), du = (-1, 1) gives A = 0, B = -2, Cc = 4 and
    // a step of 1, to (1, 1) on the boundary.
    if (std::fabs(A) <= 1e-14 * (std::fabs(B) + std::fabs(Cc) + 1e-300)) {
      if (B < 0.0) t = std::min(t, -Cc / (2.0 * B));
    } else {
      const double disc = B * B - A * Cc;
      // A negative discriminant means f has no real root, so the boundary is not met.
      if (disc >= 0.0) {
        const double sq = std::sqrt(disc);
        // Roots (-B -+ sq) / A, computed stably.
        const double qv = -(B + (B >= 0.0 ? sq : -sq));
        double r1 = qv / A, r2 = qv != 0.0 ? Cc / qv : INFINITY;
        if (r1 > 0.0) t = std::min(t, r1);
        if (r2 > 0.0) t = std::min(t, r2);
      }
    }
    // A block already on or outside the boundary allows no step.
    if (Cc <= 0.0) t = 0.0;
    alpha = std::min(alpha, t);
  }
  return std::max(alpha, 0.0);
}

double Cones::min_eig(const std::vector<double> &u) const {
  // Stays infinite when there are neither orthant rows nor blocks.
  double m = INFINITY;
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = z0; i < z0 + nl; ++i) m = std::min(m, u[i]);
  for (size_t b = 0; b + 1 < cf_.socStart.size(); ++b) {
    const int a = cf_.socStart[b], e = cf_.socStart[b + 1];
    double t = 0.0;
    for (int i = a + 1; i < e; ++i) t += u[i] * u[i];
    m = std::min(m, u[a] - std::sqrt(t));
  }
  return m;
}

void Cones::add_identity(std::vector<double> &u, double a) const {
  const int z0 = cf_.nzero, nl = cf_.nlin;
  for (int i = z0; i < z0 + nl; ++i) u[i] += a;
  // Only the axis moves, which raises a block's smallest eigenvalue by a: (1, 3, 4) has 1 - 5 =
  // -4, so any a above 4 brings it inside.
  for (size_t b = 0; b + 1 < cf_.socStart.size(); ++b) u[cf_.socStart[b]] += a;
}

}  // namespace ipm
