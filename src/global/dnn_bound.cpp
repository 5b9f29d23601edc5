// The doubly-nonnegative relaxation bound: the program is lifted to the symmetric
// matrix [1 x'; x X], its linear rows restrict that matrix to a face of the positive
// semidefinite cone, and bounds, binary and complementarity rules form an entry-wise
// set.  An augmented-Lagrangian iteration between the two sets yields a multiplier
// whose Lagrangian minimum over the entry-wise set is a valid lower bound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "factor/dense.h"
#include "factor/lapack_blas.h"
#include "global/dnn.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;

// Minimiser of w*x + (c/2)*x^2 over [l, u] and its value (the upper end on a tie).
double interval_min(double w, double c, double l, double u, double *x) {
  if (c > 0) {
    const double t = -w / c;
    if (t >= l && t <= u) {
      *x = t;
      return -w * w / (2 * c);
    }
  }
  const double fl = w * l + 0.5 * c * l * l, fu = w * u + 0.5 * c * u * u;
  if (fl < fu) {
    *x = l;
    return fl;
  }
  *x = u;
  return fu;
}

double frobenius(int n, const double *A) {
  double s = 0.0;
  for (int k = 0; k < n * n; ++k) s += A[k] * A[k];
  return std::sqrt(s);
}

// Null space basis of the M x N1 matrix B (column-major) by the singular value
// decomposition: r rows of length N1 (row-major).  0, or -1 when the decomposition fails.
int face_basis(int M, int N1, std::vector<double> B, std::vector<double> &V, int *r) {
  if (M == 0) {
    V.assign(static_cast<size_t>(N1) * N1, 0.0);
    for (int i = 0; i < N1; ++i) V[static_cast<size_t>(i) * N1 + i] = 1.0;
    *r = N1;
    return 0;
  }
  const int lda = std::max(1, M), ldu = 1, ldvt = N1;
  std::vector<double> s(static_cast<size_t>(std::min(M, N1))), vt(static_cast<size_t>(N1) * N1), u(1);
  int lwork = -1, info = 0;
  double q = 0.0;
  dgesvd_("N", "A", &M, &N1, B.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, &q, &lwork, &info, 1, 1);
  if (info != 0) return -1;
  lwork = std::max(1, static_cast<int>(q));
  std::vector<double> work(static_cast<size_t>(lwork));
  dgesvd_("N", "A", &M, &N1, B.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
          &info, 1, 1);
  if (info != 0) return -1;
  int rank = 0;
  for (double v : s)
    if (v > 2.220446049250313e-14) ++rank;
  *r = N1 - rank;
  V.assign(static_cast<size_t>(*r) * N1, 0.0);
  // Row k of VT (column-major, leading dimension N1) is the k-th right singular vector.
  for (int k = rank; k < N1; ++k)
    for (int j = 0; j < N1; ++j) V[static_cast<size_t>(k - rank) * N1 + j] = vt[static_cast<size_t>(j) * N1 + k];
  return 0;
}

// The lifted program of one node.
struct Lifted {
  int N = 0, N1 = 0, M = 0;
  std::vector<double> H, lo, up, B;  // B: M x N1 column-major [b, -A]
  std::vector<char> bin, comp;
};

enum { kAlmSvdFailed = -1, kAlmProjFailed = -2, kAlmNoBound = 0, kAlmStalled = 1, kAlmConverged = 2, kAlmLimit = 3 };

struct AlmResult {
  int status = kAlmNoBound;
  double bound = -1e30;
  double sigma = 0.0;
  int iterations = 0;
};

bool time_is_up(const DnnData &d) {
  return d.timeLimit >= 0.0 && tim_to_seconds(tim_diff(tim_now(), d.wallStart)) >= d.timeLimit;
}

AlmResult dnn_alm_solve(const Lifted &L, const DnnData &d, double ub, std::vector<double> &Y,
                        std::vector<double> &X, std::vector<double> &Z, double sigma, double startBound) {
  AlmResult res;
  const int N1 = L.N1;
  const size_t sz = static_cast<size_t>(N1) * N1;
  if (sigma == 0.0) {
    double big = 0.0;
    for (size_t k = 1; k < sz; ++k) big = std::max(big, std::fabs(L.H[k]));
    sigma = big > 0.0 ? big : 1.0;
  }
  res.sigma = sigma;
  res.bound = startBound;
  std::vector<double> V;
  int r = 0;
  if (face_basis(L.M, N1, L.B, V, &r)) {
    res.status = kAlmSvdFailed;
    return res;
  }
  if (r <= 0) return res;
  std::vector<double> W(sz), P(sz), saved(Y);
  double LB = startBound;
  int s = 1, K = 25, limit = 2000;
  double hist[5] = {0, 0, 0, 0, 0};
  int histPos = 0;
  for (int it = 1;; ++it) {
    res.iterations = it;
    for (int k = 0; k < s; ++k) {
      for (size_t e = 0; e < sz; ++e) W[e] = L.H[e] - Y[e] - sigma * Z[e];
      dnn_project_box(N1, W.data(), L.lo.data(), L.up.data(), sigma, L.bin.data(), L.comp.data(), X.data());
      for (size_t e = 0; e < sz; ++e) W[e] = X[e] - Y[e] / sigma;
      if (dnn_project_psd_face(N1, r, W.data(), V.data(), Z.data())) {
        res.status = kAlmProjFailed;
        return res;
      }
    }
    for (size_t e = 0; e < sz; ++e) {
      Y[e] -= sigma * (X[e] - Z[e]);
      W[e] = -Y[e];
    }
    if (dnn_project_psd_face(N1, r, W.data(), V.data(), P.data())) {
      res.status = kAlmProjFailed;
      return res;
    }
    for (size_t e = 0; e < sz; ++e) Y[e] += P[e];
    if (it % K != 0) {
      if (it >= limit) {
        res.status = kAlmLimit;
        break;
      }
      continue;
    }
    for (size_t e = 0; e < sz; ++e) W[e] = L.H[e] - Y[e];
    const double lbIt = dnn_project_box(N1, W.data(), L.lo.data(), L.up.data(), 0.0, L.bin.data(), L.comp.data(),
                                        P.data());
    if (lbIt > ub) {
      res.status = kAlmNoBound;
      res.bound = lbIt;
      res.sigma = sigma;
      return res;
    }
    double rel = (lbIt - LB) / (std::fabs(LB) + 1) + 1;
    for (size_t e = 0; e < sz; ++e) W[e] = X[e] - Z[e];
    const double resid = frobenius(N1, W.data());
    if (it > K) {
      if (rel > 0) {
        saved = Y;
        if (rel < 1 && std::log10(resid) > -2.0) rel = 1;
        sigma *= rel;
        s = std::max(s - 1, 1);
        K = std::min(2 * K, 25);
      } else {
        Y = saved;
        ++s;
        K = std::max(K / 2, 1);
      }
    }
    if (it % 100 == 0)
      std::printf("   iter = %d   LB = %.8e   norm = %.4e   sigma = %4f\n", it, std::max(LB, lbIt), resid, sigma);
    if (lbIt > LB) {
      LB = lbIt;
      hist[histPos] = rel;
      histPos = (histPos + 1) % 5;
      bool allAbove = true;
      double mean = 0.0;
      for (double h : hist) {
        allAbove = allAbove && h >= 1.0;
        mean += h / 5;
      }
      if (allAbove && mean < 1.00000001) {
        res.status = kAlmStalled;
        break;
      }
    }
    if (LB <= startBound && it == limit && limit < 16000) limit *= 2;
    if (resid < 1e-10) {
      res.status = kAlmConverged;
      break;
    }
    if (it >= limit || time_is_up(d)) {
      res.status = kAlmLimit;
      break;
    }
  }
  res.bound = LB;
  res.sigma = sigma;
  return res;
}

}  // namespace

double dnn_project_box(int N1, const double *W, const double *lo, const double *up, double sigma,
                       const char *bin, const char *comp, double *X) {
  const int N = N1 - 1;
  auto at = [N1](int i, int j) { return static_cast<size_t>(j) * N1 + i; };
  double value = W[0] + 0.5 * sigma;
  X[0] = 1.0;
  for (int j = 1; j <= N; ++j) {
    const double l = lo[j - 1], u = up[j - 1];
    double x;
    if (bin[j - 1]) {
      value += interval_min(2 * W[at(0, j)] + W[at(j, j)], 3 * sigma, l, u, &x);
      X[at(0, j)] = X[at(j, 0)] = X[at(j, j)] = x;
    } else {
      value += 2 * interval_min(W[at(0, j)], sigma, l, u, &x);
      X[at(0, j)] = X[at(j, 0)] = x;
      value += interval_min(W[at(j, j)], sigma, l * l, u * u, &x);
      X[at(j, j)] = x;
    }
  }
  for (int j = 2; j <= N; ++j)
    for (int i = 1; i < j; ++i) {
      if (comp[static_cast<size_t>(i - 1) * N + (j - 1)]) {
        X[at(i, j)] = X[at(j, i)] = 0.0;
        continue;
      }
      double x;
      value += 2 * interval_min(W[at(i, j)], sigma, lo[i - 1] * lo[j - 1], up[i - 1] * up[j - 1], &x);
      X[at(i, j)] = X[at(j, i)] = x;
    }
  return value;
}

namespace {

// The upper triangle of the column-major n x n matrix A copied into its lower one.
void mirror_upper(int n, double *A) {
  for (int j = 0; j < n; ++j)
    for (int i = j + 1; i < n; ++i) A[static_cast<size_t>(j) * n + i] = A[static_cast<size_t>(i) * n + j];
}

// Eigen decomposition of the symmetric r x r matrix S (column-major, both triangles
// set): w ascending, eigenvector k in column k of Q.  0, or the decomposition's error,
// which is reported on standard output.
int sym_eigen(int r, const double *S, double *w, double *Q) {
  // Row-major 'L' is the column-major upper triangle.
  const int info = la_dense_sym_eigen(r, 'L', S, w, Q);
  if (info != 0) std::printf("line: %d, info = %d\n", 1200, info);
  return info;
}

// Z = sum over the columns g_k of G (n x count, column-major) of lambda_k g_k g_k'.
void rank_one_sum(int n, int count, const double *lambda, const double *G, double *Z) {
  std::fill(Z, Z + static_cast<size_t>(n) * n, 0.0);
  const int one = 1;
  for (int k = 0; k < count; ++k) dsyr_("U", &n, &lambda[k], G + static_cast<size_t>(k) * n, &one, Z, &n, 1);
  mirror_upper(n, Z);
}

}  // namespace

int dnn_project_psd_face(int N1, int r, const double *W, const double *V, double *Z) {
  if (r <= 0 || N1 <= 0) {
    std::fill(Z, Z + static_cast<size_t>(std::max(N1, 0)) * std::max(N1, 0), 0.0);
    return 0;
  }
  // V holds the basis vectors as rows of length N1, so read column-major it is the
  // N1 x r matrix V' with the basis vectors as columns.
  const double one = 1.0, zero = 0.0, half = 0.5;
  // T' = W V' (N1 x r) over the upper triangle of W.
  std::vector<double> Tt(static_cast<size_t>(N1) * r), S(static_cast<size_t>(r) * r, 0.0);
  dsymm_("L", "U", &N1, &r, &one, W, &N1, V, &N1, &zero, Tt.data(), &N1, 1, 1);
  // S = 0.5 (T V' + V T') = 0.5 (T'' V' + V'' T') on its upper triangle.
  dsyr2k_("U", "T", &r, &N1, &half, Tt.data(), &N1, V, &N1, &zero, S.data(), &r, 1, 1);
  mirror_upper(r, S.data());
  std::vector<double> w(static_cast<size_t>(r)), Q(static_cast<size_t>(r) * r);
  if (const int info = sym_eigen(r, S.data(), w.data(), Q.data())) return info;
  // The kept eigenvalues are the last ones (ascending order).
  int k0 = 0;
  while (k0 < r && w[k0] <= kEps) ++k0;
  const int kept = r - k0;
  if (kept == 0) {
    std::fill(Z, Z + static_cast<size_t>(N1) * N1, 0.0);
    return 0;
  }
  // G = V' Q+ (N1 x kept).
  std::vector<double> G(static_cast<size_t>(N1) * kept);
  dgemm_("N", "N", &N1, &kept, &r, &one, V, &N1, Q.data() + static_cast<size_t>(k0) * r, &r, &zero, G.data(), &N1,
         1, 1);
  rank_one_sum(N1, kept, w.data() + k0, G.data(), Z);
  return 0;
}

int dnn_project_psd(int n, const double *W, double *P) {
  if (n <= 0) return 0;
  std::vector<double> S(W, W + static_cast<size_t>(n) * n), w(static_cast<size_t>(n)),
      Q(static_cast<size_t>(n) * n);
  mirror_upper(n, S.data());
  if (const int info = sym_eigen(n, S.data(), w.data(), Q.data())) return info;
  int k0 = 0;
  while (k0 < n && w[k0] <= 0.0) ++k0;
  rank_one_sum(n, n - k0, w.data() + k0, Q.data() + static_cast<size_t>(k0) * n, P);
  return 0;
}

int dnn_node_bound(KXmodel model, const DnnData &d, double ub, DnnNode &node, double *bound,
                   std::vector<double> &point, int *branchCol, int *hasBound, int *iterations) {
  *hasBound = 0;
  *branchCol = -1;
  *iterations = 0;
  const int n = d.n;
  for (int j = 0; j < n; ++j)
    if (node.lo[j] < 0) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  try {
    // Lifted variables: columns, row slacks, upper-bound slacks, lower-bound slacks.
    std::vector<int> slackRow(static_cast<size_t>(d.m), -1), upCols, loCols;
    std::vector<double> slackCoef(static_cast<size_t>(d.m), 0.0), slackWidth(static_cast<size_t>(d.m), 0.0);
    std::vector<char> dropped(static_cast<size_t>(d.m), 0);
    // Rows over the node box.
    std::vector<double> loAct(static_cast<size_t>(d.m), 0.0), hiAct(static_cast<size_t>(d.m), 0.0);
    for (int j = 0; j < n; ++j)
      for (int e = d.colBeg[j]; e < d.colBeg[j] + d.colLen[j]; ++e) {
        const int i = d.rowIdx[e];
        const double a = d.val[e];
        loAct[i] += a > 0 ? a * node.lo[j] : a * node.up[j];
        hiAct[i] += a > 0 ? a * node.up[j] : a * node.lo[j];
      }
    int nSlack = 0;
    for (int i = 0; i < d.m; ++i) {
      const char t = d.rowType[i];
      if (t == 'L') {
        if (d.b[i] >= hiAct[i]) dropped[i] = 1;
        else if (loAct[i] > d.b[i]) return 0;
        else {
          slackRow[i] = nSlack++;
          slackCoef[i] = 1.0;
          slackWidth[i] = d.b[i] - loAct[i];
        }
      } else if (t == 'G') {
        if (loAct[i] >= d.b[i]) dropped[i] = 1;
        else if (d.b[i] > hiAct[i]) return 0;
        else {
          slackRow[i] = nSlack++;
          slackCoef[i] = -1.0;
          slackWidth[i] = hiAct[i] - d.b[i];
        }
      } else if (t == 'E') {
        if (d.b[i] < loAct[i] || d.b[i] > hiAct[i]) return 0;
      } else {
        dropped[i] = 1;
      }
    }
    for (int j = 0; j < n; ++j) {
      if (node.up[j] - node.lo[j] < d.bndLim) upCols.push_back(j);
      if (node.lo[j] > d.fltTol) loCols.push_back(j);
    }
    Lifted L;
    L.N = n + nSlack + static_cast<int>(upCols.size() + loCols.size());
    L.N1 = L.N + 1;
    L.M = d.m + static_cast<int>(upCols.size() + loCols.size());
    const int N1 = L.N1;
    const size_t sz = static_cast<size_t>(N1) * N1;
    auto at = [N1](int i, int j) { return static_cast<size_t>(j) * N1 + i; };
    L.H.assign(sz, 0.0);
    for (int j = 0; j < n; ++j) L.H[at(0, j + 1)] = L.H[at(j + 1, 0)] = 0.5 * d.c[j];
    for (size_t k = 0; k < d.qv.size(); ++k) {
      const int i = d.qi[k] + 1, j = d.qj[k] + 1;
      if (i == j) {
        L.H[at(i, i)] += 0.5 * d.qv[k];
      } else {
        L.H[at(i, j)] += 0.5 * d.qv[k];
        L.H[at(j, i)] += 0.5 * d.qv[k];
      }
    }
    L.lo.assign(static_cast<size_t>(L.N), 0.0);
    L.up.assign(static_cast<size_t>(L.N), 0.0);
    for (int j = 0; j < n; ++j) {
      // A column of node width at least the bound limit keeps its node bounds (a weak
      // but valid bound) instead of being held at 0.
      L.lo[j] = node.lo[j];
      L.up[j] = node.up[j];
    }
    const int M = L.M;
    L.B.assign(static_cast<size_t>(M) * N1, 0.0);
    auto B = [&](int row, int col) -> double & { return L.B[static_cast<size_t>(col) * M + row]; };
    for (int j = 0; j < n; ++j)
      for (int e = d.colBeg[j]; e < d.colBeg[j] + d.colLen[j]; ++e) {
        const int i = d.rowIdx[e];
        if (!dropped[i]) B(i, j + 1) = -d.val[e];
      }
    for (int i = 0; i < d.m; ++i) {
      if (dropped[i]) continue;
      B(i, 0) = d.b[i];
      if (slackRow[i] >= 0) {
        const int v = n + slackRow[i];
        B(i, v + 1) = -slackCoef[i];
        L.up[v] = slackWidth[i];
      }
    }
    int row = d.m, var = n + nSlack;
    for (int j : upCols) {
      const double w = node.up[j] - node.lo[j];
      B(row, 0) = node.up[j];
      B(row, j + 1) = -1.0;
      B(row, var + 1) = -1.0;
      L.up[var] = w;
      ++row;
      ++var;
    }
    for (int j : loCols) {
      const double w = node.up[j] - node.lo[j];
      B(row, 0) = node.lo[j];
      B(row, j + 1) = -1.0;
      B(row, var + 1) = 1.0;
      L.up[var] = w;
      ++row;
      ++var;
    }
    L.bin.assign(static_cast<size_t>(L.N), 0);
    for (int j : d.binaries) L.bin[j] = 1;
    L.comp.assign(static_cast<size_t>(L.N) * L.N, 0);
    for (size_t k = 0; k < d.pairI.size(); ++k) {
      const int i = d.pairI[k], j = d.pairJ[k];
      L.comp[static_cast<size_t>(i) * L.N + j] = L.comp[static_cast<size_t>(j) * L.N + i] = 1;
    }
    // Warm start from the node's multiplier.
    if (node.k != N1) {
      std::vector<double> Y(sz, 0.0);
      for (int j = 0; j < std::min(node.k, N1); ++j)
        for (int i = 0; i < std::min(node.k, N1); ++i) Y[at(i, j)] = node.Y[static_cast<size_t>(j) * node.k + i];
      node.Y.swap(Y);
      node.k = N1;
    }
    const double sigma0 = std::max(0.5 * node.sigma, std::sqrt(node.sigma));
    std::vector<double> X(sz, 0.0), Z(sz, 0.0);
    const AlmResult res = dnn_alm_solve(L, d, ub, node.Y, X, Z, sigma0, node.bound);
    *iterations = res.iterations;
    if (model && model->pGopSolution) {
      model->pGopSolution->dSimIter += res.iterations;
      model->pGopSolution->dLpCount += 1;
    }
    if (res.status < 0) return KXERR_INTERNAL_ERROR;
    if (res.status == kAlmNoBound) return 0;
    if (res.bound <= node.bound) {
      node.sigma = std::max(node.sigma * node.sigma, 2 * node.sigma);
    } else {
      node.bound = res.bound;
      node.sigma = res.sigma;
    }
    *bound = node.bound;
    point.assign(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) point[j] = X[at(0, j + 1)];
    std::vector<double> score(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) score[j] = std::fabs(X[at(0, j + 1)] - Z[at(0, j + 1)]);
    for (int j = 0; j < n; ++j)
      for (int l = j; l < n; ++l) {
        const double v = std::fabs(X[at(j + 1, l + 1)] - X[at(0, j + 1)] * X[at(0, l + 1)]);
        score[j] += v;
        if (l != j) score[l] += v;
      }
    double best = 0.0;
    for (int j = 0; j < n; ++j)
      if (L.up[j] - L.lo[j] > d.widTol && score[j] > best) {
        best = score[j];
        *branchCol = j;
      }
    *hasBound = 1;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
