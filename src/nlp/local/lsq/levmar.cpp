// Levenberg-Marquardt minimiser with a trust region, a forward-difference Jacobian and
// a pivoted QR factorisation, after MINPACK's lmdif.  Departures from lmdif: one
// tolerance serves for the function, step and gradient tests and for the difference
// step; the limit counts successful steps (-1 none); the first radius is cut to the
// step length only while at most n + 1 evaluations were made; a difference quotient
// divides by the floating-point difference of the two points; the parameter search
// makes up to eleven passes; progress goes through a hook.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "nlp/local/lsq/lsq.h"

namespace {
// Relative rounding unit of a double, the floor for the tolerance inside the difference step and
// the measure of the last stopping tests.
constexpr double kEpsMch = DBL_EPSILON;
constexpr double kDwarf = DBL_MIN;

// An infinity or a NaN anywhere gives false; an empty vector gives true.
bool all_finite(int len, const double *v) {
  for (int i = 0; i < len; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}
}  // namespace

// Sums the squares in three groups, so that neither huge nor tiny entries overflow or vanish when
// squared. The outer groups are kept relative to their largest member: s1 * x1max^2 is the sum of
// the large squares seen so far, and s3 * x3max^2 that of the small ones.
double lsq_euclid_norm(int len, const double *v) {
  if (len <= 0) return 0.0;
  const double rdwarf = 1.4916681462400413e-154;
  // Dividing by len keeps the plain sum of up to len middle squares below overflow.
  const double agiant = 1.3407807929942596e154 / len;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, x1max = 0.0, x3max = 0.0;
  for (int i = 0; i < len; ++i) {
    const double a = std::fabs(v[i]);
    if (a > rdwarf && a < agiant) {
      s2 += a * a;
    } else if (a <= rdwarf) {
      if (a > x3max) {
        s3 = 1.0 + s3 * (x3max / a) * (x3max / a);
        x3max = a;
      } else if (a != 0.0) {
        s3 += (a / x3max) * (a / x3max);
      }
    } else if (a > x1max) {
      // A new maximum rescales the old sum: after 3e200, the entry 4e200 gives s1 = 1 + 0.75^2 =
      // 1.5625, and the norm is 4e200 * 1.25 = 5e200.
      s1 = 1.0 + s1 * (x1max / a) * (x1max / a);
      x1max = a;
    } else {
      // A NaN fails the comparisons above and lands here, so the norm becomes NaN; lsq_lm_solve
      // relies on that for its check of the first residuals.
      s1 += (a / x1max) * (a / x1max);
    }
  }
  // Next to large entries the tiny ones are negligible and are dropped; dividing twice avoids
  // forming x1max^2.
  if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0) {
    if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

// Householder QR with optional column pivoting. On return the part of a above the diagonal holds
// R, rdiag holds R's diagonal, and the diagonal and below hold the reflection vectors, which the
// caller needs to apply Q'. ipvt[j] is the original column now at position j, while acnorm stays
// in the original column order.
void lsq_qr_factor(int m, int n, double *a, int lda, int pivot, int *ipvt, double *rdiag,
                   double *acnorm, double *wa) {
  for (int j = 0; j < n; ++j) {
    acnorm[j] = lsq_euclid_norm(m, a + j * lda);
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int i = 0; i < m; ++i) std::swap(a[i + j * lda], a[i + kmax * lda]);
        // Only position kmax needs the old values of j, since rdiag[j] is set anew at the end of
        // this pass.
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    double ajnorm = lsq_euclid_norm(m - j, a + j + j * lda);
    if (ajnorm != 0.0) {
      // Giving the norm the sign of the leading entry avoids cancellation when 1 is added. The
      // column (3, 4) becomes the vector (1.6, 0.8), with -5 as R's diagonal entry.
      if (a[j + j * lda] < 0.0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) a[i + j * lda] /= ajnorm;
      a[j + j * lda] += 1.0;
      for (int k = j + 1; k < n; ++k) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += a[i + j * lda] * a[i + k * lda];
        const double temp = sum / a[j + j * lda];
        for (int i = j; i < m; ++i) a[i + k * lda] -= temp * a[i + j * lda];
        if (pivot && rdiag[k] != 0.0) {
          const double t = a[j + k * lda] / rdiag[k];
          // The remaining column norm is updated rather than recomputed; once it has shrunk so far
          // that rounding dominates, the next lines compute it afresh.
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          const double q = rdiag[k] / wa[k];
          if (0.05 * q * q <= kEpsMch) {
            rdiag[k] = lsq_euclid_norm(m - j - 1, a + j + 1 + k * lda);
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

// Solves the least-squares system of R stacked on the permuted diagonal matrix diag. The upper
// triangle of r comes back unchanged, so it can be called again with another diag; the strict
// lower triangle and sdiag receive the factor of the enlarged system.
void lsq_qr_solve(int n, double *r, int ldr, const int *ipvt, const double *diag,
                  const double *qtb, double *x, double *sdiag, double *wa) {
  // Copy R and Q'b; the strict lower triangle keeps the transpose of R.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) r[i + j * ldr] = r[j + i * ldr];
    // x keeps R's diagonal for now, because the rotations overwrite it.
    x[j] = r[j + j * ldr];
    wa[j] = qtb[j];
  }
  // Eliminate the diagonal matrix by Givens rotations.
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[j];
    if (diag[l] != 0.0) {
      for (int k = j; k < n; ++k) sdiag[k] = 0.0;
      sdiag[j] = diag[l];
      // Right-hand side of the added row, which starts at zero and fills up as the row is rotated
      // into R.
      double qtbpj = 0.0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0) continue;
        double s, c;
        const double rkk = r[k + k * ldr];
        // Dividing by the larger of the two keeps the ratio at most 1 in size. For 3 and 4 the
        // cotangent is 0.75, s = 0.8, c = 0.6, and the new diagonal entry is 5.
        if (std::fabs(rkk) < std::fabs(sdiag[k])) {
          const double cotan = rkk / sdiag[k];
          s = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
          c = s * cotan;
        } else {
          const double tn = sdiag[k] / rkk;
          c = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
          s = c * tn;
        }
        r[k + k * ldr] = c * rkk + s * sdiag[k];
        const double temp = c * wa[k] + s * qtbpj;
        qtbpj = -s * wa[k] + c * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          const double t = c * r[i + k * ldr] + s * sdiag[i];
          sdiag[i] = -s * r[i + k * ldr] + c * sdiag[i];
          r[i + k * ldr] = t;
        }
      }
    }
    sdiag[j] = r[j + j * ldr];
    r[j + j * ldr] = x[j];
  }
  // Back substitution over the nonsingular leading part.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    // From the first zero pivot on the unknowns are set to zero, which avoids dividing by it.
    if (sdiag[j] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0;
  }
  for (int k = 0; k < nsing; ++k) {
    const int j = nsing - 1 - k;
    double sum = 0.0;
    for (int i = j + 1; i < nsing; ++i) sum += r[i + j * ldr] * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

// Seeks par so that the scaled step has a length within a tenth of delta; par = 0 is taken when
// the undamped step is already short enough. The incoming *par is the first guess. delta must be
// positive and diag free of zeros, as both are divisors here.
void lsq_lm_parameter(int n, double *r, int ldr, const int *ipvt, const double *diag,
                      const double *qtb, double delta, double *par, double *x, double *sdiag,
                      double *wa1, double *wa2) {
  // Gauss-Newton direction.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (r[j + j * ldr] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0.0;
  }
  for (int k = 0; k < nsing; ++k) {
    const int j = nsing - 1 - k;
    wa1[j] /= r[j + j * ldr];
    const double temp = wa1[j];
    for (int i = 0; i < j; ++i) wa1[i] -= r[i + j * ldr] * temp;
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];
  for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  double dxnorm = lsq_euclid_norm(n, wa2);
  double fp = dxnorm - delta;
  if (fp <= 0.1 * delta) {
    *par = 0.0;
    return;
  }
  // Lower bound from the Newton step when the Jacobian has full rank.
  double parl = 0.0;
  // In the rank-deficient case the triangular solve would divide by zero, so the lower bound stays
  // at 0.
  if (nsing >= n) {
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int i = 0; i < j; ++i) sum += r[i + j * ldr] * wa1[i];
      wa1[j] = (wa1[j] - sum) / r[j + j * ldr];
    }
    const double temp = lsq_euclid_norm(n, wa1);
    parl = ((fp / delta) / temp) / temp;
  }
  // Upper bound.
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int i = 0; i <= j; ++i) sum += r[i + j * ldr] * qtb[i];
    wa1[j] = sum / diag[ipvt[j]];
  }
  const double gnorm = lsq_euclid_norm(n, wa1);
  double paru = gnorm / delta;
  // A zero gradient would leave an empty bracket; a tiny positive number keeps par above zero.
  if (paru == 0.0) paru = kDwarf / std::min(delta, 0.1);
  *par = std::min(std::max(*par, parl), paru);
  if (*par == 0.0) *par = gnorm / dxnorm;
  for (int pass = 0;; ++pass) {
    if (*par == 0.0) *par = std::max(kDwarf, 0.001 * paru);
    const double sq = std::sqrt(*par);
    for (int j = 0; j < n; ++j) wa1[j] = sq * diag[j];
    lsq_qr_solve(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    dxnorm = lsq_euclid_norm(n, wa2);
    const double prev = fp;
    fp = dxnorm - delta;
    // Besides a good fit, the search ends when the lower bound is zero and a step that was already
    // too short gets no longer, or after the eleventh pass.
    if (std::fabs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= prev && prev < 0.0) || pass == 10)
      break;
    // Newton correction.
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      wa1[j] /= sdiag[j];
      const double temp = wa1[j];
      for (int i = j + 1; i < n; ++i) wa1[i] -= r[i + j * ldr] * temp;
    }
    const double temp = lsq_euclid_norm(n, wa1);
    const double parc = ((fp / delta) / temp) / temp;
    // A step that is too long calls for more damping, so the current par becomes a lower bound;
    // one that is too short makes it an upper bound.
    if (fp > 0.0) parl = std::max(parl, *par);
    if (fp < 0.0) paru = std::min(paru, *par);
    *par = std::max(parl, *par + parc);
  }
}

// x and fvec always hold the last accepted point and its residuals. *info is cleared before each
// call of fcn, and a negative value set there stops the run and is passed on; it stays 0 when the
// arguments are rejected. fjac is stored by columns with m rows.
void lsq_lm_solve(LsqRecord *rec, double *x, double *fvec, double tol, int limit,
                  double factor, double *diag, double *fjac, int *ipvt, double *qtf,
                  double *wa1, double *wa2, double *wa3, double *wa4, LsqResidualFn fcn,
                  LsqProgressFn hook, int *info, int *iter) {
  const int n = rec->n, m = rec->m;
  // Relative difference step: tol = 1e-8 gives 1e-4, so x_j = 50 moves by 0.005.
  const double eps = std::sqrt(std::max(tol, kEpsMch));
  *info = 0;
  *iter = 0;
  if (n < 1 || m < n || tol < 0.0 || factor <= 0.0) return;

  *info = 0;
  fcn(rec, x, fvec, info);
  int nfev = 1;
  hook(rec, x, fvec, 0, *iter);
  if (*info < 0) return;
  double fnorm = lsq_euclid_norm(m, fvec);
  // Residuals that overflowed or are NaN at the start leave nothing to compare a step
  // with: every test below would be decided by NaN.
  if (!std::isfinite(fnorm)) {
    *info = -KXERR_NUMERICAL_INSTABILITY;
    return;
  }
  double par = 0.0, delta = 0.0, xnorm = 0.0;
  bool first = true;

  for (;;) {
    hook(rec, x, fvec, 3, *iter);
    // Forward-difference Jacobian.
    for (int j = 0; j < n; ++j) {
      const double t = x[j];
      double h = eps * std::fabs(t);
      if (h == 0.0) h = eps;
      x[j] = t + h;
      *info = 0;
      fcn(rec, x, wa4, info);
      ++nfev;
      hook(rec, x, wa4, 1, *iter);
      const double step = x[j] - t;
      // x_j is put back before *info is tested, so a stop requested by fcn leaves the accepted
      // point intact.
      x[j] = t;
      if (*info < 0) return;
      for (int i = 0; i < m; ++i) fjac[i + j * m] = (wa4[i] - fvec[i]) / step;
      // A difference column that overflowed (or met a NaN) would turn the factor, the
      // gradient test and the step into NaN and end the run as if converged; the run
      // stops at the last accepted point instead.  A trial point with such residuals
      // is only a failed step: its reduction counts as -1.
      if (!all_finite(m, fjac + j * m)) {
        *info = -KXERR_NUMERICAL_INSTABILITY;
        return;
      }
    }
    lsq_qr_factor(m, n, fjac, m, 1, ipvt, wa1, wa2, wa3);
    if (first) {
      first = false;
      for (int j = 0; j < n; ++j) {
        // The scale of a variable is its column norm, or 1 when the residuals do not react to it.
        diag[j] = wa2[j] != 0.0 ? wa2[j] : 1.0;
        wa3[j] = diag[j] * x[j];
      }
      xnorm = lsq_euclid_norm(n, wa3);
      delta = factor * xnorm;
      if (delta == 0.0) delta = factor;
    }
    // Q' fvec and its first n components.
    for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
    for (int j = 0; j < n; ++j) {
      // The diagonal still holds the head of the reflection vector here; R's entry may replace it
      // only after the reflection has been applied.
      if (fjac[j + j * m] != 0.0) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += fjac[i + j * m] * wa4[i];
        const double temp = -sum / fjac[j + j * m];
        for (int i = j; i < m; ++i) wa4[i] += fjac[i + j * m] * temp;
      }
      fjac[j + j * m] = wa1[j];
      qtf[j] = wa4[j];
    }
    // Scaled gradient measure.
    double gnorm = 0.0;
    // Measures the largest cosine between the residual vector and a Jacobian column. A zero
    // residual leaves gnorm at 0 and so returns with 4, which keeps the later divisions by fnorm
    // away from zero.
    if (fnorm != 0.0) {
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        if (wa2[l] == 0.0) continue;
        double sum = 0.0;
        for (int i = 0; i <= j; ++i) sum += fjac[i + j * m] * (qtf[i] / fnorm);
        gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
      }
    }
    if (gnorm <= tol) {
      *info = 4;
      return;
    }
    // The scales only ever grow during a run.
    for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

    double ratio = 0.0;
    // Repeats with the same Jacobian until a step is accepted. This works because lsq_lm_parameter
    // leaves R in fjac intact; only delta and par change between tries.
    do {
      lsq_lm_parameter(n, fjac, m, ipvt, diag, qtf, delta, &par, wa1, wa2, wa3, wa4);
      for (int j = 0; j < n; ++j) {
        // The solve fitted +fvec, so the step is its negative.
        wa1[j] = -wa1[j];
        wa2[j] = x[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const double pnorm = lsq_euclid_norm(n, wa3);
      // The start and the first Jacobian use exactly n + 1 evaluations, so this holds for the very
      // first trial only.
      if (nfev <= n + 1) delta = std::min(delta, pnorm);
      *info = 0;
      fcn(rec, wa2, wa4, info);
      ++nfev;
      hook(rec, x, wa4, 2, *iter);
      if (*info < 0) return;
      const double fnorm1 = lsq_euclid_norm(m, wa4);
      double actred = -1.0;
      if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0;
        const double temp = wa1[ipvt[j]];
        for (int i = 0; i <= j; ++i) wa3[i] += fjac[i + j * m] * temp;
      }
      const double temp1 = lsq_euclid_norm(n, wa3) / fnorm;
      const double temp2 = std::sqrt(par) * pnorm / fnorm;
      // Reduction promised by the linear model, relative to fnorm^2: the squared length of J p
      // plus twice par times the squared scaled step.
      const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
      const double dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = prered != 0.0 ? actred / prered : 0.0;
      if (ratio <= 0.25) {
        // The shrink factor stays between 0.1 and 0.5. For actred = -0.6 and dirder = -0.2 it is
        // -0.1 / -0.5 = 0.2, and par grows fivefold.
        double temp = actred >= 0.0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * std::min(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0.0 || ratio >= 0.75) {
        // A good step, or an undamped one, sets the radius to twice its length; for ratios between
        // 0.25 and 0.75 with damping, delta and par stay as they are.
        delta = pnorm / 0.5;
        par *= 0.5;
      }
      if (ratio >= 1e-4) {
        for (int j = 0; j < n; ++j) {
          x[j] = wa2[j];
          wa2[j] = diag[j] * x[j];
        }
        for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
        xnorm = lsq_euclid_norm(n, wa2);
        fnorm = fnorm1;
        ++*iter;
      }
      const bool small = std::fabs(actred) <= tol && prered <= tol && 0.5 * ratio <= 1.0;
      if (small) {
        *info = delta <= tol * xnorm ? 3 : 1;
        return;
      }
      if (delta <= tol * xnorm) {
        *info = 2;
        return;
      }
      if (limit != -1 && *iter >= limit) *info = 5;
      // These tests mean that the tolerance cannot be met in double precision; a later one
      // overrides an earlier one, including the limit's 5.
      if (std::fabs(actred) <= kEpsMch && prered <= kEpsMch && 0.5 * ratio <= 1.0) *info = 6;
      if (delta <= kEpsMch * xnorm) *info = 7;
      if (gnorm <= kEpsMch) *info = 8;
      if (*info != 0) return;
    } while (ratio < 1e-4);
  }
}
