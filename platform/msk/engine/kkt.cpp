// CHOLMOD-backed augmented system (see kkt.h).
#include "platform/msk/engine/kkt.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/msk/engine/chol.h"

namespace ipm {
// Refinement stops once the relative residual of the unregularised system is below this.
constexpr double kRefineTol = 1e-13;
// Primal regularisation of the normal equations relative to the augmented system's.
constexpr double kNormalPrimalReg = 1e-4;

using chol::C;
using chol::F;
using chol::S;

Kkt::Kkt() {}

Kkt::~Kkt() { chol::release(common_, L_, A_); }

int Kkt::init(const ConicForm &cf) {
  cf_ = &cf;
  const int n = cf.n, rows = cf.rows;
  N_ = n + rows;
  if (NormalEq::applies(cf)) {
    ne_.reset(new (std::nothrow) NormalEq);
    if (!ne_) return 2001;
    const int rc = ne_->init(cf);
    if (rc == 0) {
      // The primal regularisation only shifts the diagonal D here, where it matters
      // for columns without active bounds: kept small, it costs the refinement little.
      dp_ *= kNormalPrimalReg;
      return 0;
    }
    ne_.reset();
    if (rc == 2001) return 2001;
    // Otherwise the augmented system below.
  }
  cholmod_common *c = chol::start();
  if (!c) return 2001;
  common_ = c;
  c->supernodal = CHOLMOD_SIMPLICIAL;
  c->final_ll = 0;
  c->nmethods = 1;
  c->method[0].ordering = CHOLMOD_AMD;
  c->postorder = 1;
  c->dbound = 1e-30;
  // Pattern, column by column of the lower triangle.
  std::vector<int> blockOf(rows, -1);
  for (size_t b = 0; b + 1 < cf.socStart.size(); ++b)
    for (int i = cf.socStart[b]; i < cf.socStart[b + 1]; ++i) blockOf[i] = (int)b;
  size_t nnz = N_ + cf.P.rowIndex.size() + cf.G.rowIndex.size();
  for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
    const size_t d = cf.socStart[b + 1] - cf.socStart[b];
    nnz += d * (d - 1) / 2;
  }
  cholmod_sparse *A = cholmod_allocate_sparse(N_, N_, nnz, 1, 1, -1, CHOLMOD_REAL, c);
  if (!A) return c->status == CHOLMOD_OUT_OF_MEMORY ? 2001 : -1;
  A_ = A;
  int *Ap = static_cast<int *>(A->p), *Ai = static_cast<int *>(A->i);
  double *Ax = static_cast<double *>(A->x);
  diag_.assign(N_, 0);
  base_.assign(N_, 0.0);
  socPos_.assign(cf.socStart.empty() ? 0 : cf.socStart.size() - 1, {});
  for (size_t b = 0; b < socPos_.size(); ++b) {
    const int d = cf.socStart[b + 1] - cf.socStart[b];
    socPos_[b].assign((size_t)d * d, -1);
  }
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    Ap[j] = pos;
    diag_[j] = pos;
    Ai[pos] = j;
    Ax[pos++] = 0.0;
    for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) {
      const int i = cf.P.rowIndex[k];
      if (i == j) {
        Ax[diag_[j]] += cf.P.value[k];
        base_[j] += cf.P.value[k];
        continue;
      }
      Ai[pos] = i;
      Ax[pos++] = cf.P.value[k];
    }
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
      Ai[pos] = n + cf.G.rowIndex[k];
      Ax[pos++] = cf.G.value[k];
    }
  }
  for (int i = 0; i < rows; ++i) {
    Ap[n + i] = pos;
    diag_[n + i] = pos;
    Ai[pos] = n + i;
    Ax[pos++] = 0.0;
    const int b = blockOf[i];
    if (b >= 0) {
      const int s0 = cf.socStart[b], d = cf.socStart[b + 1] - s0;
      socPos_[b][(size_t)(i - s0) * d + (i - s0)] = diag_[n + i];
      for (int r = i + 1; r < cf.socStart[b + 1]; ++r) {
        socPos_[b][(size_t)(r - s0) * d + (i - s0)] = pos;
        Ai[pos] = n + r;
        Ax[pos++] = 0.0;
      }
    }
  }
  Ap[N_] = pos;
  L_ = cholmod_analyze(A, c);
  if (!L_) return c->status == CHOLMOD_OUT_OF_MEMORY ? 2001 : -1;
  return 0;
}

void Kkt::set_scaling(const std::vector<double> &hdiag,
                      const std::vector<std::vector<double>> &hsoc) {
  if (ne_) {
    // Forming M is part of the factorization's work: timed with it.
    const double t0 = now_seconds();
    hdiag_ = hdiag;
    ne_->set_scaling(hdiag_, dp_, dd_);
    factorTime_ += now_seconds() - t0;
    return;
  }
  const ConicForm &cf = *cf_;
  double *Ax = static_cast<double *>(S(A_)->x);
  for (int j = 0; j < cf.n; ++j) Ax[diag_[j]] = base_[j] + dp_;
  for (int i = 0; i < cf.nzero; ++i) Ax[diag_[cf.n + i]] = -dd_;
  for (int i = 0; i < cf.nlin; ++i) Ax[diag_[cf.n + cf.nzero + i]] = -hdiag[i] - dd_;
  for (size_t b = 0; b < socPos_.size(); ++b) {
    const int d = cf.socStart[b + 1] - cf.socStart[b];
    for (int r = 0; r < d; ++r)
      for (int s = 0; s <= r; ++s) {
        double v = -hsoc[b][(size_t)r * d + s];
        if (r == s) v -= dd_;
        Ax[socPos_[b][(size_t)r * d + s]] = v;
      }
  }
}

int Kkt::factor() {
  const double t0 = now_seconds();
  struct Clock {
    double t0;
    double &acc;
    ~Clock() { acc += now_seconds() - t0; }
  } clock{t0, factorTime_};
  if (ne_) {
    for (int attempt = 0; attempt < 6; ++attempt) {
      const int r = ne_->factor();
      if (r == 0) return 0;
      // Memory that ran out is no numerical trouble: the solve ends with 2001.
      if (r < 0) throw std::bad_alloc();
      dp_ *= 100.0;
      dd_ *= 100.0;
      ne_->set_scaling(hdiag_, dp_, dd_);
    }
    return -1;
  }
  cholmod_common *c = C(common_);
  for (int attempt = 0; attempt < 6; ++attempt) {
    cholmod_factorize(S(A_), F(L_), c);
    if (c->status == CHOLMOD_OK && F(L_)->minor == (size_t)N_) {
      // Reject factors with non-finite pivots.
      const double *Lx = static_cast<const double *>(F(L_)->x);
      const int *Lp = static_cast<const int *>(F(L_)->p);
      bool ok = true;
      for (int j = 0; j < N_ && ok; ++j) ok = std::isfinite(Lx[Lp[j]]);
      if (ok) return 0;
    }
    if (c->status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    // Raise the regularisation on both blocks and rebuild the diagonal.
    double *Ax = static_cast<double *>(S(A_)->x);
    const double old = dp_;
    dp_ *= 100.0;
    dd_ *= 100.0;
    for (int j = 0; j < N_; ++j) Ax[diag_[j]] += (j < cf_->n ? 1.0 : -1.0) * (dp_ - old);
  }
  return -1;
}

void Kkt::multiply(const std::vector<double> &x, std::vector<double> &y) const {
  if (ne_) {
    ne_->multiply(x, y);
    return;
  }
  const cholmod_sparse *A = S(A_);
  const int *Ap = static_cast<const int *>(A->p), *Ai = static_cast<const int *>(A->i);
  const double *Ax = static_cast<const double *>(A->x);
  std::fill(y.begin(), y.end(), 0.0);
  for (int j = 0; j < N_; ++j) {
    for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
      const int i = Ai[p];
      double v = Ax[p];
      if (i == j) {
        v += (j < cf_->n ? -dp_ : dd_);  // the system without regularisation
        y[j] += v * x[j];
      } else {
        y[i] += v * x[j];
        y[j] += v * x[i];
      }
    }
  }
}

double Kkt::factor_solve_ratio() const {
  const double gnz = (double)cf_->G.rowIndex.size() + (double)cf_->P.rowIndex.size();
  double fl = 0.0, lnz = 0.0;
  if (ne_) {
    fl = ne_->factor_flops();
    lnz = ne_->factor_entries();
  } else if (common_) {
    fl = C(common_)->fl;
    lnz = C(common_)->lnz;
  }
  return fl / (4.0 * lnz + 4.0 * gnz + 1.0);
}

bool Kkt::base_solve(std::vector<double> &b) {
  ++factorSolves_;
  if (ne_) return ne_->solve(b);
  if (chol::solve_into(common_, L_, b.data(), b.data(), N_, 1)) return true;
  // Memory that ran out is no numerical trouble: the solve ends with 2001, as in factor().
  if (C(common_)->status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
  return false;
}

double Kkt::solve(std::vector<double> &rhs, double tol) {
  tol = std::max(tol, kRefineTol);
  ++solves_;
  // Scratch kept across calls: these solves run several times per iteration.
  std::vector<double> &x = sx_, &r = sr_, &Kx = sk_, &trial = st_;
  x = rhs;
  r.resize(N_);
  Kx.resize(N_);
  trial.resize(N_);
  if (!base_solve(x)) return INFINITY;
  double bn = 0.0;
  for (double v : rhs) bn = std::max(bn, std::fabs(v));
  double res = 0.0;
  multiply(x, Kx);
  for (int i = 0; i < N_; ++i) {
    r[i] = rhs[i] - Kx[i];
    res = std::max(res, std::fabs(r[i]));
  }
  res /= (1.0 + bn);
  for (int it = 0; it < 8 && res >= tol; ++it) {
    if (!base_solve(r)) break;
    for (int i = 0; i < N_; ++i) trial[i] = x[i] + r[i];
    multiply(trial, Kx);
    double res2 = 0.0;
    for (int i = 0; i < N_; ++i) {
      r[i] = rhs[i] - Kx[i];
      res2 = std::max(res2, std::fabs(r[i]));
    }
    res2 /= (1.0 + bn);
    if (!(res2 < res)) break;  // refinement stopped helping
    x.swap(trial);
    res = res2;
  }
  rhs.swap(x);  // x (the scratch) takes rhs's storage for the next call
  return res;
}

}  // namespace ipm
