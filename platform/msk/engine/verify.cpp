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
//
// Those bounds are absolute: with right-hand sides of 4e9 or costs of 6.6e5 the gain is
// of that size, and a combination that misses entries of order one by 0.3, or a
// direction that misses rows with entries of 40 by 2.6e-3, passes although the model has
// points (or dual points) beyond 1e8.  A linear problem's ray must therefore also pass
// with its misses weighed by the size of what they fall in:
//
//   primal: every entry j of G'z at most kWeighedCertTol * (-h'z) * ||G_j|| /
//           sum_i |h_i z_i|
//   dual:   every row r of -Gx outside K by at most kWeighedCertTol * (-q'x) * ||G_r|| /
//           sum_j |q_j x_j|
//
// (max-norms of the columns G_j and rows G_r), which rules out every point x with
// sum_j |x_j| ||G_j|| below sum_i |h_i z_i| / kWeighedCertTol, and every dual point z
// with sum_r |z_r| ||G_r|| below sum_j |q_j x_j| / kWeighedCertTol: sizes taken from the
// model's own terms.  Rays of the iterations meet this measure only to about 1e-7 of
// their gain on models of order one (tau stops near 1e-9), hence its own tolerance.
// Problems with cones or quadratic terms are held to the plain measures alone: their
// rays often meet the weighed one only to 1e-5 of their gain, and no simplex gives a
// verdict when such a ray is refused, while a refused ray of a linear model goes to the
// simplex.
#include <algorithm>
#include <cmath>

#include "platform/msk/engine/cones.h"

namespace ipm {

namespace {

// How far v (rows of the conic form) is outside K: the largest negative part of an
// orthant entry or of x0 - |x1| in a cone block; zero-cone rows count in full.  With
// weights (linear problems, without cone blocks), each row's miss is multiplied by its
// weight.
double cone_violation(const ConicForm &cf, const std::vector<double> &v, bool zeroFree,
                      const std::vector<double> *weight = nullptr) {
  auto w = [&](int i) { return weight ? (*weight)[i] : 1.0; };
  double worst = 0.0;
  if (!zeroFree)
    for (int i = 0; i < cf.nzero; ++i) worst = std::max(worst, w(i) * std::fabs(v[i]));
  for (int i = cf.nzero; i < cf.nzero + cf.nlin; ++i) worst = std::max(worst, -w(i) * v[i]);
  for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
    const int a = cf.socStart[b], e = cf.socStart[b + 1];
    double t = 0.0;
    for (int i = a + 1; i < e; ++i) t += v[i] * v[i];
    worst = std::max(worst, std::sqrt(t) - v[a]);
  }
  return worst;
}

// Per row of G: qxSize / ||G_r|| (max-norm), so that a row's miss times its weight
// compares with the gain -q'x as the miss relative to the row compares with the gain
// relative to the size qxSize of its terms.  Rows without entries get weight 0: -Gx is
// zero there.
std::vector<double> recession_weights(const ConicForm &cf, double qxSize) {
  std::vector<double> rn(static_cast<size_t>(cf.rows), 0.0);
  for (int j = 0; j < cf.n; ++j)
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      double &r = rn[static_cast<size_t>(cf.G.rowIndex[k])];
      r = std::max(r, std::fabs(cf.G.value[k]));
    }
  for (double &r : rn) r = r > 0.0 ? qxSize / r : 0.0;
  return rn;
}

// The largest miss of a model row along a linear ray x (max-norm 1) relative to the
// terms that make it.  The weighed measure sizes a row by its largest entry: a ray of a
// free column whose entry in an equality row is 8.2e-10, beside the 20 of a boxed
// column, misses that row by 8.2e-10 only and passes, although the row stops the
// column after a long step (the model has an optimum).  A ray moves no column against
// its bounds, so the components the bounds forbid (a boxed column's, the wrong sign of
// a one-sided one) are taken out first; a row missed then by the whole of its terms
// is missed by no cancellation.  That holds for rows whose terms lie at the noise level
// of the ray as well: the ray (-1, 7.9e-12) of a model with an optimum breaks the row
// 251.6 x1 <= 4.47 by the whole of its terms, 2e-9 beside the largest row's 140, and the
// row stops it after a long step.  Such a row counts as missed; the check without the
// columns that miss it (below) keeps a ray whose noise-level part it does not need.
double termwise_miss(const ConicForm &cf, const std::vector<double> &xx, std::vector<int> *failing) {
  std::vector<double> x(xx);
  for (int j = 0; j < cf.n; ++j) {
    bool lower = false, upper = false;
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      const RowOrigin o = cf.origin[static_cast<size_t>(cf.G.rowIndex[k])].origin;
      lower = lower || o == kColLower || o == kColFix;
      upper = upper || o == kColUpper || o == kColFix;
    }
    double &v = x[static_cast<size_t>(j)];
    if ((lower && v < 0.0) || (upper && v > 0.0)) v = 0.0;
  }
  std::vector<double> act(static_cast<size_t>(cf.rows), 0.0), terms(static_cast<size_t>(cf.rows), 0.0);
  for (int j = 0; j < cf.n; ++j) {
    if (x[j] == 0.0) continue;
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      const int i = cf.G.rowIndex[k];
      act[i] -= cf.G.value[k] * x[j];  // s = -Gx
      terms[i] += std::fabs(cf.G.value[k] * x[j]);
    }
  }
  auto modelRow = [&](int i) {
    const RowOrigin o = cf.origin[static_cast<size_t>(i)].origin;
    return i < cf.nzero + cf.nlin && (o == kRowLower || o == kRowUpper || o == kRowFix);
  };
  double worst = 0.0;
  for (int i = 0; i < cf.rows; ++i) {
    if (!modelRow(i) || !(terms[i] > 0.0)) continue;
    const double miss = i < cf.nzero ? std::fabs(act[i]) : std::max(0.0, -act[i]);
    worst = std::max(worst, miss / terms[i]);
    if (failing && miss > kTermwiseCertTol * terms[i]) failing->push_back(i);
  }
  return worst;
}

// Rows of the conic form that hold a column's bound: -x_j (lower), +x_j (upper), x_j
// (fixed).
bool column_row(const ConicForm &cf, int i) {
  const RowOrigin t = cf.origin[static_cast<size_t>(i)].origin;
  return t == kColLower || t == kColUpper || t == kColFix;
}

// The largest miss of a column's combination G_j'z along a linear primal ray z (max-norm
// 1, its bound rows carrying what they can) relative to the terms the model's rows put
// there.  The weighed measure sizes a column by its largest entry: a free column with
// entries 6.5e-3 and -5.9e-9, the second in an equality row of right-hand side 2.3e9
// that the ray leans on, passed with a miss of 5.6e-11, although the column meets that
// row at 3.9e17 (the model has an optimum).  A ray leaves a column unbalanced only by
// rounding in the cancellation of its terms; a column missed by the whole of its terms
// is not cancelled at all.  Terms of multipliers at the noise level of the ray (below
// kRayNoise) are left out.  A term is not weighed against the other columns' terms:
// the entry of 4.5e-10 above, beside entries of 800, is the one the points need.
double termwise_column_miss(const ConicForm &cf, const std::vector<double> &z,
                            std::vector<int> *failing) {
  double worst = 0.0;
  for (int j = 0; j < cf.n; ++j) {
    double g = 0.0, terms = 0.0;
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      const int i = cf.G.rowIndex[k];
      const double zi = z[static_cast<size_t>(i)], v = cf.G.value[k] * zi;
      g += v;
      if (!column_row(cf, i) && std::fabs(zi) > kRayNoise) terms += std::fabs(v);
    }
    if (!(terms > 0.0)) continue;
    worst = std::max(worst, std::fabs(g) / terms);
    if (failing && std::fabs(g) > kTermwiseCertTol * terms) failing->push_back(j);
  }
  return worst;
}

bool linear(const ConicForm &cf) {
  return cf.socStart.size() <= 1 && cf.P.rowIndex.empty();
}

}  // namespace

void carry_column_misses(const ConicForm &cf, std::vector<double> &z, double far) {
  for (int j = 0; j < cf.n; ++j) {
    double t = 0.0;
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      const int i = cf.G.rowIndex[k];
      if (!column_row(cf, i)) t += cf.G.value[k] * z[static_cast<size_t>(i)];
    }
    // Each bound row carries what of t its sign allows; a bound of magnitude `far` and
    // more carries nothing.
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      const int i = cf.G.rowIndex[k];
      if (!column_row(cf, i)) continue;
      double &zi = z[static_cast<size_t>(i)];
      zi = 0.0;
      if (!(std::fabs(cf.h[static_cast<size_t>(i)]) < far)) continue;
      const RowOrigin o = cf.origin[static_cast<size_t>(i)].origin;
      if (o == kColLower && t > 0.0) zi = t, t = 0.0;
      else if (o == kColUpper && t < 0.0) zi = -t, t = 0.0;
      else if (o == kColFix) zi = -t, t = 0.0;
    }
  }
}

namespace {

// Trims of a linear ray that misses rows in full (see below): at most this many.
constexpr int kRayTrims = 3;

bool verify_trimmed(const ConicForm &cf, Status status, const std::vector<double> &x,
                    const std::vector<double> &z, CertificateCheck *out, int trims) {
  CertificateCheck c;
  const int n = cf.n, rows = cf.rows;
  const bool weighed = linear(cf);
  if (status == kPrimalInfeasible && (int)z.size() == rows) {
    double zn = 0.0;
    for (double v : z) zn = std::max(zn, std::fabs(v));
    if (zn > 0.0 && std::isfinite(zn)) {
      std::vector<double> zz(z);
      for (double &v : zz) v /= zn;
      double hz = 0.0, hzSize = 0.0;
      for (int i = 0; i < rows; ++i) {
        hz += cf.h[i] * zz[i];
        hzSize += std::fabs(cf.h[i] * zz[i]);
      }
      c.gain = -hz;
      for (int j = 0; j < n; ++j) {
        // gn: the size of the column's own entries.  Its bound rows' unit entries say
        // nothing of it: a column of entries 1e-5 with a bound 0 <= x_j would have its
        // misses weighed 1e5 too lightly, and a change of the column's unit would
        // change the verdict.
        double g = 0.0, gn = 0.0, gb = 0.0;
        for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
          g += cf.G.value[k] * zz[cf.G.rowIndex[k]];
          double &size = column_row(cf, cf.G.rowIndex[k]) ? gb : gn;
          size = std::max(size, std::fabs(cf.G.value[k]));
        }
        if (gn == 0.0) gn = gb;
        c.residual = std::max(c.residual, std::fabs(g));
        if (weighed && gn > 0.0) c.weighed = std::max(c.weighed, std::fabs(g) / gn * hzSize);
      }
      // z is a dual point: free on the zero cone, in the cone elsewhere.
      c.residual = std::max(c.residual, cone_violation(cf, zz, true));
      if (weighed) {
        std::vector<int> failing;
        c.termwise = termwise_column_miss(cf, zz, &failing);
        if (c.termwise > kTermwiseCertTol) {
          // The rows of the columns missed in full may be a part the ray does not need
          // (the barrier's ray of two rows that have no common point keeps -5.7e-9 on a
          // third, where a free column's entry of 7.3e-3 has nothing to balance it):
          // the ray without them, its bounds carrying anew, is judged on its own.
          std::vector<double> rest(zz);
          bool cut = false;
          for (int j : failing)
            for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
              const int i = cf.G.rowIndex[k];
              if (!column_row(cf, i) && rest[static_cast<size_t>(i)] != 0.0)
                rest[static_cast<size_t>(i)] = 0.0, cut = true;
            }
          if (cut && trims > 0) {
            carry_column_misses(cf, rest, HUGE_VAL);
            CertificateCheck rc;
            if (verify_trimmed(cf, status, x, rest, &rc, trims - 1)) c.termwise = rc.termwise;
          }
        }
      }
    }
  } else if (status == kDualInfeasible && (int)x.size() == n) {
    double xn = 0.0;
    for (double v : x) xn = std::max(xn, std::fabs(v));
    if (xn > 0.0 && std::isfinite(xn)) {
      std::vector<double> xx(x), gx(rows, 0.0), px(n, 0.0);
      for (double &v : xx) v /= xn;
      double qx = 0.0, qxSize = 0.0;
      for (int j = 0; j < n; ++j) {
        qx += cf.q[j] * xx[j];
        qxSize += std::fabs(cf.q[j] * xx[j]);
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
      if (weighed) {
        const std::vector<double> weight = recession_weights(cf, qxSize);
        c.weighed = cone_violation(cf, gx, false, &weight);
        std::vector<int> failing;
        c.termwise = termwise_miss(cf, xx, &failing);
        if (c.termwise > kTermwiseCertTol) {
          // A row missed in full by terms at the noise level of the ray may be missed by
          // its noise alone (components of 7.9e-12 and 1.9e-19 where a true ray has
          // none): the ray without its components below kRayNoise is judged on its own.
          std::vector<double> quiet(xx);
          bool dropped = false;
          for (double &v : quiet)
            if (v != 0.0 && std::fabs(v) <= kRayNoise) v = 0.0, dropped = true;
          CertificateCheck qc;
          if (dropped && trims > 0 && verify_trimmed(cf, status, quiet, z, &qc, trims - 1))
            c.termwise = qc.termwise;
        }
        if (c.termwise > kTermwiseCertTol) {
          // The columns of the rows missed in full may be a part the ray does not need
          // (a column in an equality row beside empty columns that run away alone): the
          // ray without them is judged on its own.
          std::vector<char> inRow(static_cast<size_t>(rows), 0);
          for (int i : failing) inRow[static_cast<size_t>(i)] = 1;
          std::vector<double> rest(xx);
          bool cut = false;
          for (int j = 0; j < n; ++j) {
            if (rest[j] == 0.0) continue;
            for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
              if (inRow[static_cast<size_t>(cf.G.rowIndex[k])]) {
                rest[j] = 0.0;
                cut = true;
                break;
              }
          }
          CertificateCheck rc;
          if (cut && trims > 0 && verify_trimmed(cf, status, rest, z, &rc, trims - 1))
            c.termwise = rc.termwise;
        }
      }
    }
  }
  c.holds = c.gain > 0.0 && c.residual <= kCertTol * c.gain &&
            c.weighed <= kWeighedCertTol * c.gain && c.termwise <= kTermwiseCertTol;
  if (out) *out = c;
  return c.holds;
}

}  // namespace

bool verify_certificate(const ConicForm &cf, Status status, const std::vector<double> &x,
                        const std::vector<double> &z, CertificateCheck *out) {
  return verify_trimmed(cf, status, x, z, out, kRayTrims);
}

}  // namespace ipm
