// Normal equations of the barrier iterations (see normal.h).
#include "platform/msk/engine/normal.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/msk/engine/chol.h"
#include "platform/msk/engine/dense_chol.h"

namespace ipm {

using chol::C;
using chol::F;
using chol::S;

namespace {

// A column is dense when it has more entries than this share of the rows (and at least
// kDenseMin); they are split off when there are at most kDenseMax of them.
constexpr double kDenseShare = 0.1;
constexpr int kDenseMin = 40;
constexpr int kDenseMax = 50;
// Dense columns stay in the factor when its flops grow at most this many times (beyond
// the solves of the low-rank correction they would cost).
constexpr double kDenseKeepFlops = 2.0;
// Product terms of the assembled M at most (one position each); beyond, CHOLMOD forms M.
constexpr double kMaxTerms = 3e7;
// Nested dissection is tried beside minimum degree on systems of at least this many
// rows whose minimum-degree factor costs more than this many flops: below, the second
// analysis costs more than the factorizations it could save.
constexpr int kNestedDissectionRows = 500;
constexpr double kNestedDissectionFlops = 5e6;
// Flops per factor entry above which the factorization is supernodal.
constexpr double kSupernodalSwitch = 300.0;

}  // namespace

NormalEq::~NormalEq() {
  if (!common_) return;
  cholmod_common *c = C(common_);
  for (void *p : {X_dense_, Y_dense_, E_dense_}) {
    cholmod_dense *d = static_cast<cholmod_dense *>(p);
    if (d) cholmod_free_dense(&d, c);
  }
  chol::release(common_, L_, A_);
}

bool NormalEq::applies(const ConicForm &cf) {
  if (cf.socStart.size() > 1) return false;
  for (int j = 0; j < cf.n; ++j)
    for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k)
      if (cf.P.rowIndex[k] != j) return false;
  return true;
}

int NormalEq::assemble_pattern(void **out) {
  *out = nullptr;
  cholmod_common *c = C(common_);
  // Rows of G_R over the sparse columns: (column, position in the column).
  std::vector<int> rowStart(nR_ + 1, 0);
  double terms = 0.0;
  for (int j = 0; j < n_; ++j) {
    if (sparseCol_[j] < 0) continue;
    const double cj = grStart_[j + 1] - grStart_[j];
    terms += cj * (cj + 1.0) / 2.0;
    for (int k = grStart_[j]; k < grStart_[j + 1]; ++k) rowStart[grIndex_[k] + 1]++;
  }
  if (terms > kMaxTerms) return 0;
  for (int r = 0; r < nR_; ++r) rowStart[r + 1] += rowStart[r];
  std::vector<int> rowCol(rowStart[nR_]), rowK(rowStart[nR_]), fill(rowStart.begin(), rowStart.end() - 1);
  for (int j = 0; j < n_; ++j) {
    if (sparseCol_[j] < 0) continue;
    for (int k = grStart_[j]; k < grStart_[j + 1]; ++k) {
      const int r = grIndex_[k];
      rowCol[fill[r]] = j;
      rowK[fill[r]++] = k;
    }
  }
  // Column a of the lower triangle holds the rows b >= a sharing a column with row a.
  std::vector<int> mp(nR_ + 1, 0), mi, mark(nR_, -1), list;
  for (int a = 0; a < nR_; ++a) {
    list.clear();
    list.push_back(a);
    mark[a] = a;
    for (int t = rowStart[a]; t < rowStart[a + 1]; ++t) {
      const int j = rowCol[t];
      for (int k = rowK[t]; k < grStart_[j + 1]; ++k) {
        const int b = grIndex_[k];
        if (mark[b] != a) {
          mark[b] = a;
          list.push_back(b);
        }
      }
    }
    std::sort(list.begin() + 1, list.end());
    mp[a] = (int)mi.size();
    mi.insert(mi.end(), list.begin(), list.end());
  }
  mp[nR_] = (int)mi.size();
  termRowStart_.swap(rowStart);
  termRowCol_.swap(rowCol);
  termRowK_.swap(rowK);
  // The work vector first: once M exists nothing below may fail and lose it.
  work_.assign(nR_, 0.0);
  cholmod_sparse *M = cholmod_allocate_sparse(nR_, nR_, mi.size(), 1, 1, -1, CHOLMOD_REAL, c);
  if (!M) return c->status == CHOLMOD_OUT_OF_MEMORY ? 2001 : -1;
  std::copy(mp.begin(), mp.end(), static_cast<int *>(M->p));
  std::copy(mi.begin(), mi.end(), static_cast<int *>(M->i));
  std::fill(static_cast<double *>(M->x), static_cast<double *>(M->x) + mi.size(), 0.0);
  assembled_ = true;
  *out = M;
  return 0;
}

int NormalEq::build(const std::vector<int> &dense) {
  cholmod_common *c = C(common_);
  if (L_) {
    cholmod_factor *l = F(L_);
    cholmod_free_factor(&l, c);
    L_ = nullptr;
  }
  if (A_) {
    cholmod_sparse *a = S(A_);
    cholmod_free_sparse(&a, c);
    A_ = nullptr;
  }
  sn_ = SupernodalCholesky();
  ownFactor_ = false;
  assembled_ = false;
  dense_ = dense;
  sparseCol_.assign(n_, 0);
  for (int j : dense_) sparseCol_[j] = -1;
  int ncol = 0;
  size_t nnz = nR_;
  for (int j = 0; j < n_; ++j)
    if (sparseCol_[j] >= 0) {
      sparseCol_[j] = ncol++;
      nnz += grStart_[j + 1] - grStart_[j];
    }
  // Supernodal (BLAS-3) once the factor's columns are long enough for dense blocks to
  // pay: this CHOLMOD build opens an OpenMP region for every supernode, which costs more
  // than it saves on factors with short columns, so those take the simplicial LL'.
  c->supernodal = CHOLMOD_AUTO;
  c->supernodal_switch = kSupernodalSwitch;
  c->final_ll = 1;
  // Minimum degree first; nested dissection (METIS) only where its analysis can pay.
  c->nmethods = 1;
  c->method[0].ordering = CHOLMOD_AMD;
  c->postorder = 1;
  void *assembled = nullptr;
  const int rc = assemble_pattern(&assembled);
  cholmod_sparse *A = static_cast<cholmod_sparse *>(assembled);
  if (rc == 2001) return 2001;
  if (!A) {
    // The assembled matrix would take too many product terms: CHOLMOD forms M from
    // [G_R D^-1/2, W_R^1/2] itself at every factorization.
    A = cholmod_allocate_sparse(nR_, ncol + nR_, nnz, 1, 1, 0, CHOLMOD_REAL, c);
    if (!A) return c->status == CHOLMOD_OUT_OF_MEMORY ? 2001 : -1;
    int *Ap = static_cast<int *>(A->p), *Ai = static_cast<int *>(A->i);
    double *Ax = static_cast<double *>(A->x);
    int pos = 0;
    for (int j = 0; j < n_; ++j) {
      if (sparseCol_[j] < 0) continue;
      Ap[sparseCol_[j]] = pos;
      for (int k = grStart_[j]; k < grStart_[j + 1]; ++k) {
        Ai[pos] = grIndex_[k];
        Ax[pos++] = grValue_[k];
      }
    }
    for (int r = 0; r < nR_; ++r) {
      Ap[ncol + r] = pos;
      Ai[pos] = r;
      Ax[pos++] = 1.0;
    }
    Ap[ncol + nR_] = pos;
  }
  A_ = A;
  if (nR_ > 0) {  // with every row folded there is nothing to factor
    L_ = cholmod_analyze(A, c);
    if (!L_) return c->status == CHOLMOD_OUT_OF_MEMORY ? 2001 : -1;
    flops_ = c->fl;
    entries_ = c->lnz;
    if (nR_ >= kNestedDissectionRows && flops_ > kNestedDissectionFlops) {
      // The ordering with the cheaper factor is kept: nested dissection saves a third of
      // the flops on some models, on others it loses to minimum degree.
      c->method[0].ordering = CHOLMOD_METIS;
      cholmod_factor *nd = cholmod_analyze(A, c);
      if (nd && c->fl < flops_) {
        cholmod_factor *amd = F(L_);
        cholmod_free_factor(&amd, c);
        L_ = nd;
        flops_ = c->fl;
        entries_ = c->lnz;
      } else if (nd) {
        cholmod_free_factor(&nd, c);
      }
      c->status = CHOLMOD_OK;  // a failed second analysis leaves the first in place
    }
    if (assembled_) {
      // The supernodal analysis of the kept ordering, for our own numeric factorization
      // (supernodal.h); CHOLMOD's simplicial factor stays when that analysis fails.
      std::vector<int> perm(static_cast<int *>(F(L_)->Perm), static_cast<int *>(F(L_)->Perm) + nR_);
      c->supernodal = CHOLMOD_SUPERNODAL;
      c->nmethods = 1;
      c->method[0].ordering = CHOLMOD_GIVEN;
      c->postorder = 1;
      cholmod_factor *sup = cholmod_analyze_p(A, perm.data(), nullptr, 0, c);
      bool ready = false;
      try {
        ready = sup && sn_.init(sup, nR_, static_cast<const int *>(A->p), static_cast<const int *>(A->i));
      } catch (const std::bad_alloc &) {
        if (sup) cholmod_free_factor(&sup, c);  // not yet held by the object
        throw;
      }
      if (ready) {
        cholmod_factor *old = F(L_);
        cholmod_free_factor(&old, c);
        L_ = sup;
        ownFactor_ = true;
      } else if (sup) {
        cholmod_free_factor(&sup, c);
      }
      c->status = CHOLMOD_OK;
    }
  }
  return 0;
}

int NormalEq::init(const ConicForm &cf) {
  cf_ = &cf;
  n_ = cf.n;
  rows_ = cf.rows;
  const CscMatrix &G = cf.G;
  // Orthant rows with one entry fold into the diagonal.
  std::vector<int> count(rows_, 0);
  for (int k = 0; k < G.colStart[n_]; ++k) count[G.rowIndex[k]]++;
  rIndex_.assign(rows_, -1);
  rRow_.clear();
  for (int i = 0; i < rows_; ++i) {
    if (i >= cf.nzero && count[i] == 1) continue;
    rIndex_[i] = (int)rRow_.size();
    rRow_.push_back(i);
  }
  nR_ = (int)rRow_.size();
  single_.clear();
  singleCol_.clear();
  singleVal_.clear();
  std::vector<int> rcount(n_, 0);
  for (int j = 0; j < n_; ++j)
    for (int k = G.colStart[j]; k < G.colStart[j + 1]; ++k) {
      const int i = G.rowIndex[k];
      if (rIndex_[i] >= 0) {
        rcount[j]++;
      } else {
        single_.push_back(i);
        singleCol_.push_back(j);
        singleVal_.push_back(G.value[k]);
      }
    }
  // G restricted to the rows R, numbered in R.
  grStart_.assign(n_ + 1, 0);
  grIndex_.clear();
  grValue_.clear();
  for (int j = 0; j < n_; ++j) {
    for (int k = G.colStart[j]; k < G.colStart[j + 1]; ++k) {
      const int r = rIndex_[G.rowIndex[k]];
      if (r < 0) continue;
      grIndex_.push_back(r);
      grValue_.push_back(G.value[k]);
    }
    grStart_[j + 1] = (int)grIndex_.size();
  }
  pdiag_.assign(n_, 0.0);
  for (int j = 0; j < n_; ++j)
    for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) pdiag_[j] += cf.P.value[k];
  // Dense columns.
  std::vector<int> dense;
  const double limit = std::max((double)kDenseMin, kDenseShare * nR_);
  for (int j = 0; j < n_; ++j)
    if (rcount[j] > limit) dense.push_back(j);
  // Many long columns are no low-rank part: the model is dense throughout, and the
  // correction would cost more than the fill it saves.
  if ((int)dense.size() > kDenseMax) dense.clear();
  cholmod_common *c = chol::start();
  if (!c) return 2001;
  common_ = c;
  if (int rc = build(dense)) return rc;
  if (!dense.empty() && assembled_ && nR_ > 0) {
    // The low-rank correction costs a solve per dense column at every factorization and
    // loses accuracy as their scalings spread (more refinement, more iterations): the
    // dense columns stay in the factor when that makes it not much dearer.  Tried when
    // the full matrix is still assembled within the term limit.
    // A column of c entries makes a clique of c rows in M, whose factor costs at least
    // c^3 / 3 flops in any order: no trial when that alone is beyond the bound.
    double terms = 0.0, longest = 0.0;
    for (int j = 0; j < n_; ++j) {
      const double cj = grStart_[j + 1] - grStart_[j];
      terms += cj * (cj + 1.0) / 2.0;
      longest = std::max(longest, cj);
    }
    const double bound =
        kDenseKeepFlops * flops_ + 4.0 * (double)dense.size() * entries_;
    if (terms <= kMaxTerms && longest * longest * longest / 3.0 <= bound) {
      if (int rc = build({})) return rc;
      if (!assembled_ || flops_ > bound)
        if (int rc = build(dense)) return rc;
    }
  }
  d_.assign(n_, 1.0);
  w_.assign(rows_, 1.0);
  hd_.assign(rows_, 0.0);
  const size_t nd = dense_.size();
  U_.assign((size_t)nR_ * nd, 0.0);
  X_.assign((size_t)nR_ * nd, 0.0);
  S_.assign(nd * nd, 0.0);
  return 0;
}

void NormalEq::set_scaling(const std::vector<double> &hdiag, double dp, double dd) {
  const ConicForm &cf = *cf_;
  const CscMatrix &G = cf.G;
  for (int i = 0; i < rows_; ++i) {
    hd_[i] = i < cf.nzero ? 0.0 : hdiag[i - cf.nzero];
    w_[i] = hd_[i] + dd;
  }
  for (int j = 0; j < n_; ++j) d_[j] = pdiag_[j] + dp;
  for (size_t t = 0; t < single_.size(); ++t)
    d_[singleCol_[t]] += singleVal_[t] * singleVal_[t] / w_[single_[t]];
  dinv_.resize(n_);
  for (int j = 0; j < n_; ++j) dinv_[j] = 1.0 / d_[j];
  double *Ax = static_cast<double *>(S(A_)->x);
  if (assembled_) {
    // M = G_R D^-1 G_R' + W_R column by column: the products of column a gather in a
    // dense work vector, which is read off at the column's pattern and cleared.
    const int *Mp = static_cast<const int *>(S(A_)->p), *Mi = static_cast<const int *>(S(A_)->i);
    const int *gs = grStart_.data(), *gi = grIndex_.data();
    const double *gv = grValue_.data();
    double *work = work_.data();
    for (int a = 0; a < nR_; ++a) {
      work[a] += w_[rRow_[a]];
      for (int e = termRowStart_[a]; e < termRowStart_[a + 1]; ++e) {
        const int j = termRowCol_[e], k0 = termRowK_[e];
        const double f = gv[k0] * dinv_[j];
        for (int k = k0; k < gs[j + 1]; ++k) work[gi[k]] += f * gv[k];
      }
      for (int p = Mp[a]; p < Mp[a + 1]; ++p) {
        Ax[p] = work[Mi[p]];
        work[Mi[p]] = 0.0;
      }
    }
  } else {
    int pos = 0;
    for (int j = 0; j < n_; ++j) {
      if (sparseCol_[j] < 0) continue;
      const double f = std::sqrt(dinv_[j]);
      for (int k = grStart_[j]; k < grStart_[j + 1]; ++k) Ax[pos++] = grValue_[k] * f;
    }
    for (int r = 0; r < nR_; ++r) Ax[pos++] = std::sqrt(w_[rRow_[r]]);
  }
  std::fill(U_.begin(), U_.end(), 0.0);
  for (size_t t = 0; t < dense_.size(); ++t) {
    const int j = dense_[t];
    const double f = 1.0 / std::sqrt(d_[j]);
    for (int k = G.colStart[j]; k < G.colStart[j + 1]; ++k) {
      const int r = rIndex_[G.rowIndex[k]];
      if (r >= 0) U_[t * nR_ + r] = G.value[k] * f;
    }
  }
}

double NormalEq::factor_entries() const { return entries_; }
bool NormalEq::supernodal() const { return ownFactor_ || (L_ && F(L_)->is_super); }
double NormalEq::factor_flops() const { return flops_; }

int NormalEq::factor() {
  cholmod_common *c = C(common_);
  ++factorizations_;
  if (nR_ == 0) return 0;
  if (ownFactor_) {
    if (sn_.factor(static_cast<const double *>(S(A_)->x))) return 1;
  } else {
    cholmod_factorize(S(A_), F(L_), c);
    if (c->status == CHOLMOD_OUT_OF_MEMORY) return -1;
    if (c->status == CHOLMOD_NOT_POSDEF || F(L_)->minor < (size_t)nR_) return 1;
    if (c->status != CHOLMOD_OK) return 1;
  }
  const int nd = (int)dense_.size();
  if (nd == 0) return 0;
  // X = Ms^-1 U and the Cholesky factor of I + U'X.
  if (ownFactor_) {
    X_ = U_;
    sn_.solve(X_.data(), nd);
  } else if (!chol::solve_into(common_, L_, U_.data(), X_.data(), nR_, nd)) {
    return c->status == CHOLMOD_OUT_OF_MEMORY ? -1 : 1;
  }
  for (int a = 0; a < nd; ++a)
    for (int b = 0; b <= a; ++b) {
      double v = a == b ? 1.0 : 0.0;
      const double *ua = &U_[(size_t)a * nR_], *xb = &X_[(size_t)b * nR_];
      for (int r = 0; r < nR_; ++r) v += ua[r] * xb[r];
      S_[(size_t)a * nd + b] = S_[(size_t)b * nd + a] = v;
    }
  return dense_cholesky(S_, nd) ? 0 : 1;
}

bool NormalEq::solve_m(std::vector<double> &b) {
  if (nR_ == 0) return true;
  if (ownFactor_) {
    sn_.solve(b.data(), 1);
    return solve_dense_part(b);
  }
  cholmod_common *c = C(common_);
  cholmod_dense B = chol::dense_view(b.data(), nR_, 1);
  cholmod_dense *Xd = static_cast<cholmod_dense *>(X_dense_);
  cholmod_dense *Yd = static_cast<cholmod_dense *>(Y_dense_);
  cholmod_dense *Ed = static_cast<cholmod_dense *>(E_dense_);
  const int ok = cholmod_solve2(CHOLMOD_A, F(L_), &B, nullptr, &Xd, nullptr, &Yd, &Ed, c);
  X_dense_ = Xd;
  Y_dense_ = Yd;
  E_dense_ = Ed;
  if (!ok || !Xd) {
    // Out of memory is no numerical trouble: the caller's solve ends with 2001.
    if (c->status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    return false;
  }
  const double *y = static_cast<const double *>(Xd->x);
  std::copy(y, y + nR_, b.begin());
  return solve_dense_part(b);
}

bool NormalEq::solve_dense_part(std::vector<double> &b) {
  const int nd = (int)dense_.size();
  if (nd == 0) return true;
  // (Ms + UU')^-1 b = y - X (I + U'X)^-1 U'y.
  std::vector<double> t(nd);
  for (int a = 0; a < nd; ++a) {
    double v = 0.0;
    const double *ua = &U_[(size_t)a * nR_];
    for (int r = 0; r < nR_; ++r) v += ua[r] * b[r];
    t[a] = v;
  }
  dense_cholesky_solve(S_, nd, t);
  for (int a = 0; a < nd; ++a) {
    const double *xa = &X_[(size_t)a * nR_];
    for (int r = 0; r < nR_; ++r) b[r] -= xa[r] * t[a];
  }
  return true;
}

bool NormalEq::solve(std::vector<double> &rhs) {
  std::vector<double> &rx = rx_, &b = b_, &out = out_;
  rx.assign(rhs.begin(), rhs.begin() + n_);
  const double *rz = rhs.data() + n_;
  for (size_t t = 0; t < single_.size(); ++t)
    rx[singleCol_[t]] += singleVal_[t] * rz[single_[t]] / w_[single_[t]];
  b.resize(nR_);
  for (int r = 0; r < nR_; ++r) b[r] = -rz[rRow_[r]];
  const int *gp = grStart_.data(), *gi = grIndex_.data();
  const double *gv = grValue_.data();
  for (int j = 0; j < n_; ++j) {
    const double v = rx[j] * dinv_[j];
    if (v == 0.0) continue;
    for (int k = gp[j]; k < gp[j + 1]; ++k) b[gi[k]] += gv[k] * v;
  }
  if (!solve_m(b)) return false;
  out.resize(n_ + rows_);
  bool finite = true;
  for (int j = 0; j < n_; ++j) {
    double v = rx[j];
    for (int k = gp[j]; k < gp[j + 1]; ++k) v -= gv[k] * b[gi[k]];
    out[j] = v * dinv_[j];
    finite = finite && std::isfinite(out[j]);
  }
  for (int r = 0; r < nR_; ++r) {
    out[n_ + rRow_[r]] = b[r];
    finite = finite && std::isfinite(b[r]);
  }
  for (size_t t = 0; t < single_.size(); ++t) {
    const int i = single_[t];
    out[n_ + i] = (singleVal_[t] * out[singleCol_[t]] - rz[i]) / w_[i];
  }
  if (!finite) return false;
  rhs.swap(out);  // the scratch takes rhs's storage for the next call
  return true;
}

void NormalEq::multiply(const std::vector<double> &x, std::vector<double> &y) const {
  const CscMatrix &G = cf_->G;
  for (int i = 0; i < rows_; ++i) y[n_ + i] = -hd_[i] * x[n_ + i];
  for (int j = 0; j < n_; ++j) {
    double v = pdiag_[j] * x[j];
    const double xj = x[j];
    for (int k = G.colStart[j]; k < G.colStart[j + 1]; ++k) {
      const int i = G.rowIndex[k];
      v += G.value[k] * x[n_ + i];
      y[n_ + i] += G.value[k] * xj;
    }
    y[j] = v;
  }
}

}  // namespace ipm
