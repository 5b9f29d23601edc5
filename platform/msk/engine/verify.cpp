// Verification of infeasibility certificates on the unscaled conic form.  The iterations
// run on scaled data and call a certificate once tau has collapsed far enough; that is a
// verdict only when the ray, mapped back, proves it on the data as given:
//
//   primal infeasible: z in K, ||G'z|| <= kCertTol * (-h'z), -h'z > 0
//   dual infeasible:   ||Px|| <= kCertTol * (-q'x), dist(-Gx, K) <= kCertTol * (-q'x),
//                      -q'x > 0
//
// with the ray normalised to max-norm 1.  A primal certificate that holds so rules out
// every point with ||x||_1 below 1 / kCertTol (h'z >= (G'z)'x for feasible x), and a dual
// one likewise every dual point of that size.
#include <algorithm>
#include <cmath>

#include "platform/msk/engine/cones.h"

namespace ipm {

namespace {

// How far v (rows of the conic form) is outside K: the largest negative part of an
// orthant entry or of x0 - |x1| in a cone block; zero-cone rows count in full.
double cone_violation(const ConicForm &cf, const std::vector<double> &v, bool zeroFree) {
  double worst = 0.0;
  if (!zeroFree)
    for (int i = 0; i < cf.nzero; ++i) worst = std::max(worst, std::fabs(v[i]));
  for (int i = cf.nzero; i < cf.nzero + cf.nlin; ++i) worst = std::max(worst, -v[i]);
  for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
    const int a = cf.socStart[b], e = cf.socStart[b + 1];
    double t = 0.0;
    for (int i = a + 1; i < e; ++i) t += v[i] * v[i];
    worst = std::max(worst, std::sqrt(t) - v[a]);
  }
  return worst;
}

}  // namespace

bool verify_certificate(const ConicForm &cf, Status status, const std::vector<double> &x,
                        const std::vector<double> &z, CertificateCheck *out) {
  CertificateCheck c;
  const int n = cf.n, rows = cf.rows;
  if (status == kPrimalInfeasible && (int)z.size() == rows) {
    double zn = 0.0;
    for (double v : z) zn = std::max(zn, std::fabs(v));
    if (zn > 0.0 && std::isfinite(zn)) {
      std::vector<double> zz(z);
      for (double &v : zz) v /= zn;
      double hz = 0.0;
      for (int i = 0; i < rows; ++i) hz += cf.h[i] * zz[i];
      c.gain = -hz;
      for (int j = 0; j < n; ++j) {
        double g = 0.0;
        for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
          g += cf.G.value[k] * zz[cf.G.rowIndex[k]];
        c.residual = std::max(c.residual, std::fabs(g));
      }
      // z is a dual point: free on the zero cone, in the cone elsewhere.
      c.residual = std::max(c.residual, cone_violation(cf, zz, true));
    }
  } else if (status == kDualInfeasible && (int)x.size() == n) {
    double xn = 0.0;
    for (double v : x) xn = std::max(xn, std::fabs(v));
    if (xn > 0.0 && std::isfinite(xn)) {
      std::vector<double> xx(x), gx(rows, 0.0), px(n, 0.0);
      for (double &v : xx) v /= xn;
      double qx = 0.0;
      for (int j = 0; j < n; ++j) {
        qx += cf.q[j] * xx[j];
        for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
          gx[cf.G.rowIndex[k]] -= cf.G.value[k] * xx[j];  // s = -Gx
        for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) {
          const int i = cf.P.rowIndex[k];
          px[i] += cf.P.value[k] * xx[j];
          if (i != j) px[j] += cf.P.value[k] * xx[i];
        }
      }
      c.gain = -qx;
      for (double v : px) c.residual = std::max(c.residual, std::fabs(v));
      c.residual = std::max(c.residual, cone_violation(cf, gx, false));
    }
  }
  c.holds = c.gain > 0.0 && c.residual <= kCertTol * c.gain;
  if (out) *out = c;
  return c.holds;
}

}  // namespace ipm
