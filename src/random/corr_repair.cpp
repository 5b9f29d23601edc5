// Repair of a correlation matrix that is not positive definite by alternating
// projections with Dykstra's correction: onto the positive semidefinite matrices
// (eigenvalues cut at 0) and onto the matrices with unit (shifted) diagonal.
#include <algorithm>
#include <cmath>

#include "env/env.h"
#include "factor/dense.h"
#include "random/corr.h"

int corr_factor_dense(const std::vector<double> &full, int d, int form, CholFactor *factor) {
  if (form != LMAT_DENSE_PACKED) form = LMAT_DENSE_FULL;
  LMatrix *m = util_lmat_create(d, d, form);
  if (!m) return KXERR_NOT_ENOUGH_MEMORY;
  if (form == LMAT_DENSE_FULL) {
    std::copy(full.begin(), full.end(), m->value);
  } else {
    for (int k = 0; k < d; ++k)
      for (int j = 0; j <= k; ++j)
        m->value[j + static_cast<std::size_t>(k) * (k + 1) / 2] = full[j + static_cast<std::size_t>(k) * d];
  }
  int status = 1;
  const int rc = la_dense_factorize(m, factor, &status);
  util_lmat_free(&m);
  if (rc) return rc;
  return status == 2 || status == 4 ? 0 : KXERR_MODEL_NOT_CONVEX;
}

namespace {

// The eigenvalues w (ascending) and eigenvectors V (column k at V[k d ..]) of A.
int eigen(int d, const std::vector<double> &A, std::vector<double> &w, std::vector<double> &V) {
  return la_dense_sym_eigen_tol(d, 'U', A.data(), w.data(), V.data(), 0.0);
}

}  // namespace

int corr_repair_projections(KXenv env, CholFactor *factor, const LMatrix *m) {
  // Samples made without an environment repair with the default options.
  if (!factor || !m) return KXERR_ILLEGAL_NULL_POINTER;
  double shift = 1e-6, tol = 1e-7;
  int limit = 100;
  KXgetEnvDouParameter(env, KX_DPARAM_CORR_DIAG_SHIFT, &shift);
  KXgetEnvDouParameter(env, KX_DPARAM_CORR_REPAIR_TOL, &tol);
  KXgetEnvIntParameter(env, KX_IPARAM_CORR_REPAIR_ITLIM, &limit);
  if (m->nzCapacity != LMAT_DENSE_FULL && m->nzCapacity != LMAT_DENSE_PACKED) return KXERR_ERROR_IN_INPUT;
  const int d = m->count;
  const std::size_t dd = static_cast<std::size_t>(d) * d;
  std::vector<double> Y, dS(dd, 0.0), R(dd), V(dd), w(d);
  int rc = corr_lmat_dense(m, d, Y);
  if (rc) return rc;
  if (limit > 0) {
    for (int k = 1;; ++k) {
      for (std::size_t e = 0; e < dd; ++e) R[e] = Y[e] - dS[e];
      if ((rc = eigen(d, R, w, V)) != 0) return rc;
      // Y = V diag(max(w, 0)) V': the nearest positive semidefinite matrix to R.
      std::fill(Y.begin(), Y.end(), 0.0);
      for (int t = 0; t < d; ++t) {
        const double lam = std::max(w[t], 0.0);
        if (lam == 0.0) continue;
        const double *v = &V[static_cast<std::size_t>(t) * d];
        for (int j = 0; j < d; ++j)
          for (int i = 0; i < d; ++i) Y[i + static_cast<std::size_t>(j) * d] += lam * v[i] * v[j];
      }
      for (std::size_t e = 0; e < dd; ++e) dS[e] = Y[e] - R[e];
      for (int j = 0; j < d; ++j) Y[j + static_cast<std::size_t>(j) * d] = 1.0 + shift;
      if ((rc = eigen(d, Y, w, V)) != 0) return rc;
      if (!(w[0] < 0 && -w[0] >= tol && k + 1 <= limit)) break;
    }
  }
  for (int j = 0; j < d; ++j) Y[j + static_cast<std::size_t>(j) * d] += shift;
  return corr_factor_dense(Y, d, LMAT_DENSE_FULL, factor);
}
