// Supernodal Cholesky factorization with dense kernels of our own (see supernodal.h).
#include "platform/msk/engine/supernodal.h"

#include <cmath>
#include <cstring>

#include <cholmod.h>

namespace ipm {

namespace {

// Columns of a diagonal block factored together before the block update of the rest.
constexpr int kPanel = 16;

typedef double v8d __attribute__((vector_size(64)));

// The kernels are built for the wider x86-64 instruction sets as well and the loader
// picks the one the processor runs; elsewhere they are built once for the target.  The
// loader runs that choice before ThreadSanitizer's runtime is set up, so a
// ThreadSanitizer build keeps one version.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KAVOR_KERNEL_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define KAVOR_KERNEL_CLONES
#endif

// C -= A B' (Assign: C = -A B') for C m x nc, A m x kk, B nc x kk, all column-major.
// Lower: C(i, j) is only needed for i >= j (rows and columns of C are the same rows
// of one matrix), so each block of four columns starts at the row block of its first
// column; what lies above that in C is left undefined.  The blocks of 8 rows x 4
// columns stay in registers for the whole sum over k.
template <bool Assign>
KAVOR_KERNEL_CLONES void
block_update(int m, int nc, int kk, const double *A, int lda, const double *B, int ldb,
             double *C, int ldc, bool lower) {
  int j0 = 0;
  for (; j0 + 4 <= nc; j0 += 4) {
    int i0 = lower ? (j0 / 8) * 8 : 0;
    double *c0 = C + (long)j0 * ldc, *c1 = c0 + ldc, *c2 = c1 + ldc, *c3 = c2 + ldc;
    const double *b = B + j0;
    for (; i0 + 8 <= m; i0 += 8) {
      v8d s0 = {0}, s1 = {0}, s2 = {0}, s3 = {0};
      const double *a = A + i0;
      for (int k = 0; k < kk; ++k) {
        v8d av;
        std::memcpy(&av, a + (long)k * lda, sizeof av);
        const double *bk = b + (long)k * ldb;
        s0 += av * bk[0];
        s1 += av * bk[1];
        s2 += av * bk[2];
        s3 += av * bk[3];
      }
      double *cs[4] = {c0 + i0, c1 + i0, c2 + i0, c3 + i0};
      v8d *ss[4] = {&s0, &s1, &s2, &s3};
      for (int q = 0; q < 4; ++q) {
        v8d cv;
        if (Assign) {
          cv = -*ss[q];
        } else {
          std::memcpy(&cv, cs[q], sizeof cv);
          cv -= *ss[q];
        }
        std::memcpy(cs[q], &cv, sizeof cv);
      }
    }
    for (; i0 < m; ++i0) {
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (int k = 0; k < kk; ++k) {
        const double av = A[i0 + (long)k * lda];
        const double *bk = b + (long)k * ldb;
        s0 += av * bk[0];
        s1 += av * bk[1];
        s2 += av * bk[2];
        s3 += av * bk[3];
      }
      if (Assign) {
        c0[i0] = -s0, c1[i0] = -s1, c2[i0] = -s2, c3[i0] = -s3;
      } else {
        c0[i0] -= s0, c1[i0] -= s1, c2[i0] -= s2, c3[i0] -= s3;
      }
    }
  }
  for (; j0 < nc; ++j0) {
    int i0 = lower ? (j0 / 8) * 8 : 0;
    double *c = C + (long)j0 * ldc;
    for (; i0 + 8 <= m; i0 += 8) {
      v8d s = {0};
      for (int k = 0; k < kk; ++k) {
        v8d av;
        std::memcpy(&av, A + i0 + (long)k * lda, sizeof av);
        s += av * B[j0 + (long)k * ldb];
      }
      v8d cv;
      if (Assign) {
        cv = -s;
      } else {
        std::memcpy(&cv, c + i0, sizeof cv);
        cv -= s;
      }
      std::memcpy(c + i0, &cv, sizeof cv);
    }
    for (; i0 < m; ++i0) {
      double s = 0.0;
      for (int k = 0; k < kk; ++k) s += A[i0 + (long)k * lda] * B[j0 + (long)k * ldb];
      c[i0] = Assign ? -s : c[i0] - s;
    }
  }
}

// Factors columns [p0, p0 + w) of a supernode block (nsrow x nscol, leading dimension
// ld) whose earlier columns are done and whose panel holds the updates from them: the
// diagonal entries and the rows below.  False unless every pivot is positive.
KAVOR_KERNEL_CLONES bool
factor_panel(double *L, int ld, int nsrow, int p0, int w) {
  for (int j = p0; j < p0 + w; ++j) {
    double *cj = L + (long)j * ld;
    for (int jj = p0; jj < j; ++jj) {
      const double *cjj = L + (long)jj * ld;
      const double f = cjj[j];
      for (int i = j; i < nsrow; ++i) cj[i] -= cjj[i] * f;
    }
    const double d = cj[j];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    const double r = std::sqrt(d), inv = 1.0 / r;
    cj[j] = r;
    for (int i = j + 1; i < nsrow; ++i) cj[i] *= inv;
  }
  return true;
}

// Forward step of one supernode (block L, nsrow x nscol, leading dimension nsrow) on z:
// z[0 .. nscol) holds the right-hand side at the supernode's columns and becomes the
// solution there; z[nscol .. nsrow), zero on entry, receives minus the products of the
// rows below with it.
KAVOR_KERNEL_CLONES void
forward_block(const double *L, int nsrow, int nscol, double *z) {
  for (int j = 0; j < nscol; ++j) {
    const double *c = L + (long)j * nsrow;
    const double v = z[j] / c[j];
    z[j] = v;
    int i = j + 1;
    for (; i + 8 <= nsrow; i += 8) {
      v8d cv, zv;
      std::memcpy(&cv, c + i, sizeof cv);
      std::memcpy(&zv, z + i, sizeof zv);
      zv -= cv * v;
      std::memcpy(z + i, &zv, sizeof zv);
    }
    for (; i < nsrow; ++i) z[i] -= c[i] * v;
  }
}

// Backward step of one supernode on z: z[nscol .. nsrow) holds the solution at the rows
// below; z[0 .. nscol) the right-hand side, solved for in place.
KAVOR_KERNEL_CLONES void
backward_block(const double *L, int nsrow, int nscol, double *z) {
  for (int j = nscol - 1; j >= 0; --j) {
    const double *c = L + (long)j * nsrow;
    v8d acc = {0};
    int i = j + 1;
    for (; i + 8 <= nsrow; i += 8) {
      v8d cv, zv;
      std::memcpy(&cv, c + i, sizeof cv);
      std::memcpy(&zv, z + i, sizeof zv);
      acc += cv * zv;
    }
    double v = 0.0;
    for (; i < nsrow; ++i) v += c[i] * z[i];
    for (int q = 0; q < 8; ++q) v += acc[q];
    z[j] = (z[j] - v) / c[j];
  }
}

}  // namespace

bool SupernodalCholesky::init(const void *symbolic, int n, const int *Mp, const int *Mi) {
  const cholmod_factor *L = static_cast<const cholmod_factor *>(symbolic);
  if (!L || !L->is_super || (int)L->n != n) return false;
  n_ = n;
  nsuper_ = (int)L->nsuper;
  const int *super = static_cast<const int *>(L->super), *pi = static_cast<const int *>(L->pi),
            *px = static_cast<const int *>(L->px), *ls = static_cast<const int *>(L->s),
            *perm = static_cast<const int *>(L->Perm);
  super_.assign(super, super + nsuper_ + 1);
  pi_.assign(pi, pi + nsuper_ + 1);
  px_.assign(px, px + nsuper_ + 1);
  s_.assign(ls, ls + pi_[nsuper_]);
  perm_.assign(perm, perm + n);
  superMap_.assign(n, 0);
  for (int s = 0; s < nsuper_; ++s)
    for (int k = super_[s]; k < super_[s + 1]; ++k) superMap_[k] = s;
  std::vector<int> iperm(n);
  for (int k = 0; k < n; ++k) iperm[perm_[k]] = k;
  // Entries of M by the factor column they fall in (the smaller permuted index).
  const int nnz = Mp[n];
  std::vector<int> colStart(n + 1, 0), byCol(nnz), rowOf(nnz);
  for (int j = 0; j < n; ++j)
    for (int p = Mp[j]; p < Mp[j + 1]; ++p) {
      const int a = iperm[Mi[p]], b = iperm[j];
      colStart[(a < b ? a : b) + 1]++;
    }
  for (int k = 0; k < n; ++k) colStart[k + 1] += colStart[k];
  std::vector<int> fill(colStart.begin(), colStart.end() - 1);
  for (int j = 0; j < n; ++j)
    for (int p = Mp[j]; p < Mp[j + 1]; ++p) {
      const int a = iperm[Mi[p]], b = iperm[j];
      const int col = a < b ? a : b, row = a < b ? b : a;
      byCol[fill[col]] = p;
      rowOf[fill[col]++] = row;
    }
  map_.assign(n, -1);
  amap_.assign(nnz, -1);
  for (int s = 0; s < nsuper_; ++s) {
    const int nsrow = pi_[s + 1] - pi_[s];
    for (int q = 0; q < nsrow; ++q) map_[s_[pi_[s] + q]] = q;
    for (int k = super_[s]; k < super_[s + 1]; ++k)
      for (int t = colStart[k]; t < colStart[k + 1]; ++t) {
        const int q = map_[rowOf[t]];
        if (q < 0) return false;  // not in the symbolic pattern: the analysis does not fit
        amap_[byCol[t]] = px_[s] + (long)(k - super_[s]) * nsrow + q;
      }
    for (int q = 0; q < nsrow; ++q) map_[s_[pi_[s] + q]] = -1;
  }
  lx_.assign(px_[nsuper_], 0.0);
  head_.assign(nsuper_, -1);
  next_.assign(nsuper_, -1);
  lpos_.assign(nsuper_, 0);
  y_.assign(n, 0.0);
  t_.assign(n, 0.0);
  // The largest update block: rows below a descendant's first row in a supernode times
  // the rows within that supernode (bounded by the descendant's rows squared).
  long most = 0;
  for (int s = 0; s < nsuper_; ++s) {
    const long r = pi_[s + 1] - pi_[s] - (super_[s + 1] - super_[s]);
    if (r * r > most) most = r * r;
  }
  work_.assign(most, 0.0);
  return true;
}

int SupernodalCholesky::factor(const double *Mx) {
  std::fill(lx_.begin(), lx_.end(), 0.0);
  const long nnz = (long)amap_.size();
  for (long p = 0; p < nnz; ++p) lx_[amap_[p]] += Mx[p];
  std::fill(head_.begin(), head_.end(), -1);
  double *lx = lx_.data();
  for (int s = 0; s < nsuper_; ++s) {
    const int k1 = super_[s], k2 = super_[s + 1], nscol = k2 - k1;
    const int nsrow = pi_[s + 1] - pi_[s];
    const int *ls = s_.data() + pi_[s];
    double *Ls = lx + px_[s];
    for (int q = 0; q < nsrow; ++q) map_[ls[q]] = q;
    // Updates from the descendants that reach the columns of s.
    for (int d = head_[s]; d >= 0;) {
      const int nextd = next_[d];
      const int *ld = s_.data() + pi_[d];
      const int ndrow = pi_[d + 1] - pi_[d], ndcol = super_[d + 1] - super_[d];
      const int p1 = lpos_[d];
      int p2 = p1;
      while (p2 < ndrow && ld[p2] < k2) ++p2;
      const int ndrow1 = p2 - p1, ndrow2 = ndrow - p1;
      const double *Ld = lx + px_[d] + p1;
      double *C = work_.data();
      block_update<true>(ndrow2, ndrow1, ndcol, Ld, ndrow, Ld, ndrow, C, ndrow2, true);
      for (int jj = 0; jj < ndrow1; ++jj) {
        double *col = Ls + (long)(ld[p1 + jj] - k1) * nsrow;
        const double *cc = C + (long)jj * ndrow2;
        const int *rows = ld + p1;
        for (int ii = jj; ii < ndrow2; ++ii) col[map_[rows[ii]]] += cc[ii];
      }
      lpos_[d] = p2;
      if (p2 < ndrow) {
        const int t = superMap_[ld[p2]];
        next_[d] = head_[t];
        head_[t] = d;
      }
      d = nextd;
    }
    head_[s] = -1;
    for (int q = 0; q < nsrow; ++q) map_[ls[q]] = -1;
    // The supernode itself, in panels.
    for (int p0 = 0; p0 < nscol; p0 += kPanel) {
      const int w = nscol - p0 < kPanel ? nscol - p0 : kPanel;
      if (p0 > 0)
        block_update<false>(nsrow - p0, w, p0, Ls + p0, nsrow, Ls + p0, nsrow,
                            Ls + p0 + (long)p0 * nsrow, nsrow, true);
      if (!factor_panel(Ls, nsrow, nsrow, p0, w)) return 1;
    }
    if (nsrow > nscol) {
      lpos_[s] = nscol;
      const int t = superMap_[ls[nscol]];
      next_[s] = head_[t];
      head_[t] = s;
    }
  }
  return 0;
}

void SupernodalCholesky::solve(double *b, int nrhs) {
  double *y = y_.data(), *z = t_.data();
  for (int r = 0; r < nrhs; ++r) {
    double *br = b + (long)r * n_;
    for (int k = 0; k < n_; ++k) y[k] = br[perm_[k]];
    for (int s = 0; s < nsuper_; ++s) {
      const int k1 = super_[s], nscol = super_[s + 1] - k1, nsrow = pi_[s + 1] - pi_[s];
      const int *ls = s_.data() + pi_[s];
      if (nscol == 1) {  // one column: no block worth a copy
        const double *c = lx_.data() + px_[s];
        const double v = y[k1] / c[0];
        y[k1] = v;
        for (int i = 1; i < nsrow; ++i) y[ls[i]] -= c[i] * v;
        continue;
      }
      for (int i = 0; i < nscol; ++i) z[i] = y[k1 + i];
      for (int i = nscol; i < nsrow; ++i) z[i] = 0.0;
      forward_block(lx_.data() + px_[s], nsrow, nscol, z);
      for (int i = 0; i < nscol; ++i) y[k1 + i] = z[i];
      for (int i = nscol; i < nsrow; ++i) y[ls[i]] += z[i];
    }
    for (int s = nsuper_ - 1; s >= 0; --s) {
      const int k1 = super_[s], nscol = super_[s + 1] - k1, nsrow = pi_[s + 1] - pi_[s];
      const int *ls = s_.data() + pi_[s];
      if (nscol == 1) {
        const double *c = lx_.data() + px_[s];
        double v = y[k1];
        for (int i = 1; i < nsrow; ++i) v -= c[i] * y[ls[i]];
        y[k1] = v / c[0];
        continue;
      }
      for (int i = 0; i < nscol; ++i) z[i] = y[k1 + i];
      for (int i = nscol; i < nsrow; ++i) z[i] = y[ls[i]];
      backward_block(lx_.data() + px_[s], nsrow, nscol, z);
      for (int i = 0; i < nscol; ++i) y[k1 + i] = z[i];
    }
    for (int k = 0; k < n_; ++k) br[perm_[k]] = y[k];
  }
}

}  // namespace ipm
