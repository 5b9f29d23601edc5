// The callbacks through which the nonlinear-solver layer reads the model and evaluates
// it: the matrix with bounds, start values, row types and the Jacobian pattern, row
// values and derivatives through the model's function-evaluation adapter, and second
// derivatives from the quadratic blocks or the host's Hessian-direction routine.
#include <algorithm>
#include <cmath>
#include <new>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/nls_callbacks.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"

namespace {

KXmodel model_of(void *usrmem) { return static_cast<KXmodel>(usrmem); }

KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

// The binary search needs paiNLPobj in ascending order.
bool nonlinear_objective_column(KXmodel m, int j) {
  return m->paiNLPobj && m->nNLPobj > 0 &&
         std::binary_search(m->paiNLPobj, m->paiNLPobj + m->nNLPobj, j);
}

double zero_cost_tol(KXmodel m) { return m->pNlpOptions ? m->pNlpOptions->zero_cost_tol : 1e-10; }

// The model's pair of second-derivative work arrays with room for at least need
// entries; when they are smaller (or one is missing) both are replaced by arrays of cap
// entries.  False when that fails.
bool work_pair(KXmodel m, int need, int cap) {
  // Growing discards the old contents. The length is zeroed before the allocation, so after a
  // failure no later call takes the missing arrays for usable ones.
  if (m->nGradWorkLen >= need && m->paiGradWork && m->padGradWork) return true;
  mem_free(&m->paiGradWork);
  mem_free(&m->padGradWork);
  m->nGradWorkLen = 0;
  if (cap < need) cap = need;
  if (mem_calloc_ints(&m->paiGradWork, cap, MEM_HERE) != 0 ||
      mem_calloc_doubles(&m->padGradWork, cap, MEM_HERE) != 0) {
    mem_free(&m->paiGradWork);
    mem_free(&m->padGradWork);
    return false;
  }
  m->nGradWorkLen = cap;
  return true;
}

// Whether the model's column j occurs in the objective's quadratic block: the
// column-wise block pattern lists its block rows, the objective's as -1.
bool in_objective_block(const LMatrix *P3, int j) {
  if (!P3 || j >= P3->count) return false;
  for (int p = P3->begin[j]; p < P3->begin[j + 1]; ++p)
    if (P3->index[p] == -1) return true;
  return false;
}

}  // namespace

// Builds, for each first index, the sorted list of distinct second indices by a counting sort of
// the terms. Terms (0,1), (0,1) and (1,0) give starts 0, 1, 2 and rows 1, 0. The block lengths
// must not add up to more than nQCnnz, which sizes the order array.
bool nlp_qp_hessian_pattern(KXmodel m, QpHessianPattern *pat) {
  const int n = m->nVars, T = m->nQCnnz > 0 ? m->nQCnnz : 0;
  try {
    pat->starts.assign(static_cast<size_t>(n) + 1, 0);
    pat->rows.clear();
    // Terms bucketed by their first index.
    std::vector<int> cnt(static_cast<size_t>(n) + 1, 0), order;
    for (int b = 0; b < m->nQCRows; ++b)
      for (int t = m->paiQCBlockBeg[b]; t < m->paiQCBlockBeg[b] + m->panQCBlockLen[b]; ++t)
        ++cnt[m->paiQCcols1[t] + 1];
    // Counts were stored one place up, so the running sum leaves in cnt[i] the start of bucket i
    // and in cnt[i + 1] its end.
    for (int i = 0; i < n; ++i) cnt[i + 1] += cnt[i];
    order.assign(static_cast<size_t>(T > 0 ? T : 1), 0);
    std::vector<int> fill(cnt.begin(), cnt.end() - 1);
    for (int b = 0; b < m->nQCRows; ++b)
      for (int t = m->paiQCBlockBeg[b]; t < m->paiQCBlockBeg[b] + m->panQCBlockLen[b]; ++t)
        order[fill[m->paiQCcols1[t]]++] = t;
    std::vector<int> stamp(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      const size_t first = pat->rows.size();
      for (int k = cnt[i]; k < cnt[i + 1]; ++k) {
        const int j = m->paiQCcols2[order[k]];
        // The stamp is i + 1 because the array starts at 0; it drops repeated pairs without
        // clearing anything between indices.
        if (stamp[j] != i + 1) {
          stamp[j] = i + 1;
          pat->rows.push_back(j);
        }
      }
      // conopt_2d_lagr finds its entries by binary search and depends on this order.
      std::sort(pat->rows.begin() + static_cast<std::ptrdiff_t>(first), pat->rows.end());
      pat->starts[i + 1] = static_cast<int>(pat->rows.size());
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Row 0 is the objective and model row i becomes row i + 1, hence m = nCons + 1. Any mismatch of
// sizes returns 1.
int conopt_read_matrix(double *lower, double *curr, double *upper, int *, int *type, double *rhs,
                       int *esta, int *colsta, int *rowno, double *value, int *nlflag, int n,
                       int m, int nz, void *usrmem) {
  KXmodel M = model_of(usrmem);
  if (!M || n != M->nVars || m != M->nCons + 1) return 1;
  const double *x = M->pSolution ? M->pSolution->padX : nullptr;
  for (int j = 0; j < n; ++j) {
    // Infinite bounds are not written, so lower and upper must hold the caller's own values for
    // them on entry; the start value below reads both.
    if (M->padL[j] > -1e20) lower[j] = M->padL[j];
    if (M->padU[j] < 1e20) upper[j] = M->padU[j];
    double v = x ? x[j] : 0.0;
    // A start below its lower bound is moved: bounds 0 and 100 give 1, bounds 3 and 8 give 3,
    // bounds 0 and 5 give 5. The next line caps the result at the upper bound.
    if (lower[j] > v) v = upper[j] - lower[j] > 10.0 ? lower[j] + 1.0 : lower[j] != 0.0 ? lower[j] : upper[j];
    curr[j] = std::min(v, upper[j]);
  }
  type[0] = 3;
  rhs[0] = -M->dObjConst;
  for (int i = 0; i < M->nCons; ++i) {
    switch (M->pachConTypes[i]) {
      case 'E': type[i + 1] = 0; break;
      case 'G': type[i + 1] = 1; break;
      case 'L': type[i + 1] = 2; break;
      default: type[i + 1] = 3; break;
    }
    rhs[i + 1] = M->padB[i];
  }
  const bool quad = M->nQCnnz > 0;
  if (quad)
    for (int b = 0; b < M->nQCRows; ++b)
      if (M->paiQCBlockRow[b] >= 0 && M->paiQCBlockRow[b] < M->nCons)
        rhs[M->paiQCBlockRow[b] + 1] = 0.0;
  for (int i = 0; i < m; ++i) esta[i] = 0;

  const double tol = zero_cost_tol(M);
  const LMatrix *P3 = quad ? M->pNlpMat3 : nullptr;
  if (quad && !P3) return 1;
  int e = 0;
  // Refuses an entry beyond nz, so a pattern larger than announced ends in an error return and not
  // in a write past the arrays.
  auto put = [&](int row, double v, int flag) {
    if (e >= nz) return false;
    rowno[e] = row;
    value[e] = v;
    nlflag[e] = flag;
    ++e;
    return true;
  };
  for (int j = 0; j < n; ++j) {
    colsta[j] = e;
    const double c = M->padC[j];
    const int beg = M->paiAcols[j], len = M->panAcols[j];
    if (!quad) {
      // A column nonlinear in the objective gets an entry even at zero cost; otherwise its
      // derivative would have no place in the Jacobian.
      const bool nlObj = nonlinear_objective_column(M, j);
      if ((std::fabs(c) > tol || nlObj) && !put(0, c, nlObj ? 1 : 0)) return 1;
      // The column's nonlinear positions are kept in ascending order.
      const int nlCount = M->panNLPcols ? M->panNLPcols[j] : 0;
      const int *nlPos = nlCount > 0 ? M->paiNLPpos + M->paiNLPcols[j] : nullptr;
      int q = 0;
      for (int k = 0; k < len; ++k) {
        while (q < nlCount && nlPos[q] < k) ++q;
        const int flag = q < nlCount && nlPos[q] == k ? 1 : 0;
        if (!put(M->paiArows[beg + k] + 1, M->padAcoef[beg + k], flag)) return 1;
      }
    } else {
      // With quadratic terms the objective's flag comes from the block pattern, and a zero cost is
      // again entered when the column occurs in that block.
      const bool objBlock = in_objective_block(P3, j);
      if ((std::fabs(c) > tol || objBlock) && !put(0, c, objBlock ? 1 : 0)) return 1;
      // Matrix entries merged in row order with the rows of the column's quadratic terms.
      int p = j < P3->count ? P3->begin[j] : 0;
      const int pe = j < P3->count ? P3->begin[j + 1] : 0;
      while (p < pe && P3->index[p] < 0) ++p;
      // nCons is larger than any row index and marks an exhausted list. Matrix rows 1, 4 and
      // quadratic rows 1, 3 give row 1 with its coefficient and flag 1, row 3 with 1.0 and flag 1,
      // row 4 with flag 0, stored as 2, 4 and 5. Both lists must be ascending, or a shared row
      // would be entered twice.
      for (int k = 0; k < len || p < pe;) {
        const int r = k < len ? M->paiArows[beg + k] : M->nCons;
        const int q = p < pe ? P3->index[p] : M->nCons;
        bool ok;
        if (q < r) {
          ok = put(q + 1, 1.0, 1);
          ++p;
        } else if (r < q) {
          ok = put(r + 1, M->padAcoef[beg + k], 0);
          ++k;
        } else {
          ok = put(r + 1, M->padAcoef[beg + k], 1);
          ++k;
          ++p;
        }
        if (!ok) return 1;
      }
    }
  }
  colsta[n] = e;
  // Too few entries are an error as well: the count must match nz exactly.
  return e == nz ? 0 : 1;
}

// rowno - 1 turns the objective's row 0 into -1 and row i + 1 into i. The return value is 0 in
// every case; the adapter gets errcnt to report failed evaluations.
int conopt_fd_eval(double *x, double *g, double *jac, int rowno, const int *jcnm, int mode, int,
                   int *errcnt, int newpt, int, int nj, void *usrmem) {
  KXmodel M = model_of(usrmem);
  const KXfuncEvalFunc_t f = adapter(M);
  if (!f) return 0;
  (void)f(M, M->pvFuncEvalData, 0, rowno - 1, mode, x, newpt, const_cast<int *>(jcnm), nj, g, jac,
          errcnt);
  return 0;
}

// The caller asks in turn for the entry count (mode 1), the positions (mode 2) and the values
// (mode 3). The pattern is rebuilt on each call from the same terms, so the positions agree
// between modes as long as the quadratic blocks do not change.
int conopt_2d_lagr(double *, const double *u, int *hsrw, int *hscl, double *hsvl, int *nodrv,
                   int n, int, int *nhess, int mode, void *usrmem) {
  KXmodel M = model_of(usrmem);
  if (M->nQCnnz <= 0 || M->nQCRows <= 0) {
    if (mode == 1) *nhess = 0;
    return 0;
  }
  QpHessianPattern pat;
  if (!nlp_qp_hessian_pattern(M, &pat)) {
    *nodrv = 1;
    return 0;
  }
  const int count = static_cast<int>(pat.rows.size());
  if (mode == 1) {
    *nhess = count;
  } else if (mode == 2) {
    for (int i = 0; i < n; ++i)
      for (int k = pat.starts[i]; k < pat.starts[i + 1]; ++k) {
        hscl[k] = i;
        hsrw[k] = pat.rows[k];
      }
  } else if (mode == 3) {
    // Every term adds its value times its block's multiplier to entry (i, j); the
    // objective's block (row -1) takes multiplier 0.
    for (int b = 0; b < M->nQCRows; ++b) {
      const double w = u[M->paiQCBlockRow[b] + 1];
      if (w == 0.0) continue;
      for (int t = M->paiQCBlockBeg[b]; t < M->paiQCBlockBeg[b] + M->panQCBlockLen[b]; ++t) {
        const int i = M->paiQCcols1[t], j = M->paiQCcols2[t];
        const int *first = pat.rows.data() + pat.starts[i], *last = pat.rows.data() + pat.starts[i + 1];
        // Repeated terms share one entry: with multiplier 2, coefficients 3 and 1 at the same pair
        // add 6 and 2. As values are added, hsvl must be zero on entry.
        const int *at = std::lower_bound(first, last, j);
        if (at != last && *at == j) hsvl[at - pat.rows.data()] += w * M->padQCcoef[t];
      }
    }
  }
  return 0;
}

// d2g is indexed by column, and only the nj columns listed in jcnm matter. Quadratic models go
// through the function adapter, others through the host's routine; without one, nodrv is set to 1.
int conopt_2d_dir(double *x, double *dx, double *d2g, int rowno, const int *jcnm, int newpt,
                  int *nodrv, int, int nj, void *usrmem) {
  KXmodel M = model_of(usrmem);
  if (M->nQCnnz > 0) {
    // The gradient of a quadratic form is linear, so taken at dx instead of x it is the Hessian
    // times dx: for x * x the derivative 2x at dx = 3 gives 6. This is why dx is passed as the
    // point.
    if (nj != 0) {
      const KXfuncEvalFunc_t f = adapter(M);
      double value = 0.0;
      int errors = 0;
      if (f)
        (void)f(M, M->pvFuncEvalData, 0, rowno - 1, 2, dx, newpt, const_cast<int *>(jcnm), nj,
                &value, d2g, &errors);
    }
    return 0;
  }
  const KXhessdcFunc_t h = reinterpret_cast<KXhessdcFunc_t>(M->pfHessdc);
  if (!h) {
    *nodrv = 1;
    return 0;
  }
  if (nj != 0) {
    // Spare room avoids frequent reallocation, but no more than nVars + 1 entries are useful. With
    // nj = 10 that is 1020, or 501 for 500 columns. The sum is formed in 64 bits so that it cannot
    // overflow.
    const long long cap = std::min<long long>(2LL * nj + 1000, static_cast<long long>(M->nVars) + 1);
    if (!work_pair(M, nj, static_cast<int>(cap))) {
      *nodrv = 1;
      return 0;
    }
  }
  // A caller that enters with nodrv at 1 gets it back unchanged, and the host's routine is not
  // called.
  if (*nodrv == 1) return 0;
  // The host's routine works on packed arrays of nj entries. They start from the current d2g
  // values and are copied back only after success.
  for (int k = 0; k < nj; ++k) {
    M->padGradWork[k] = d2g[jcnm[k]];
    M->paiGradWork[k] = jcnm[k];
  }
  const int rc = h(M, M->pvHessData, rowno - 1, x, dx, M->padL, M->padU, newpt, nj,
                   M->paiGradWork, M->padGradWork);
  // A routine that reports a failure leaves the result as it was: the layer is told
  // that there are no second derivatives.
  if (rc != 0) {
    *nodrv = 1;
    return 0;
  }
  for (int k = 0; k < nj; ++k) d2g[jcnm[k]] = M->padGradWork[k];
  *nodrv = 0;
  return 0;
}
