// KXcheckQterms: whether the quadratic terms of listed rows form a convex, concave or
// indefinite quadratic form.
//
// A block whose terms are all diagonal is classified by the signs of its diagonal.
// Every other block must have exactly one diagonal term per column that occurs in it
// (a column with a zero diagonal and an off-diagonal term makes the form indefinite);
// its matrix is then tested for semidefiniteness by the sparse LDL' factorization,
// applied to -Q when no diagonal value is positive.  A term (i, j, q), i != j, stands
// for the symmetric pair Q(i, j) = Q(j, i) = q.
#include <new>
#include <vector>

#include "factor/containers.h"
#include "factor/ldlt.h"
#include "model/model.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"

namespace {

enum QType { kNone = 0, kIndefinite = 1, kConvex = 2, kConcave = 3, kConvexSemi = 4, kConcaveSemi = 5 };

// Factorizes sign * Q of a block whose n columns carry local numbers 1..n in map.
// Every term goes into the lower triangle of its column pair.  Sets *type.
int test_block(KXmodel m, int beg, int len, int n, const int *map, double sign, int *type) {
  const int *c1 = m->paiQCcols1, *c2 = m->paiQCcols2;
  const double *q = m->padQCcoef;
  std::vector<int> count(static_cast<size_t>(n), 0);
  for (int t = beg; t < beg + len; ++t) {
    const int a = map[c1[t]] - 1, b = map[c2[t]] - 1;
    ++count[a < b ? a : b];
  }
  LMatrix *M = util_lmat_create(n, n, len);
  if (!M) return KXERR_NOT_ENOUGH_MEMORY;
  std::vector<int> fill(static_cast<size_t>(n), 0);
  M->begin[0] = 0;
  for (int c = 0; c < n; ++c) {
    M->begin[c + 1] = M->begin[c] + count[c];
    fill[c] = M->begin[c];
  }
  for (int t = beg; t < beg + len; ++t) {
    const int a = map[c1[t]] - 1, b = map[c2[t]] - 1;
    const int col = a < b ? a : b, row = a < b ? b : a;
    M->index[fill[col]] = row;
    M->value[fill[col]++] = sign * q[t];
  }
  int cls = CHOL_POSITIVE_DEFINITE;
  const int rc = chol_psd_class_of(&M, n, &cls);
  if (rc) return rc;
  if (cls == CHOL_NOT_PSD)
    *type = kIndefinite;
  else if (cls == CHOL_PSD_ZERO_PIVOTS)
    *type = sign > 0 ? kConvexSemi : kConcaveSemi;
  else
    *type = sign > 0 ? kConvex : kConcave;
  return 0;
}

// Classifies the block of terms [beg, beg + len); map is zero on entry and on return.
int classify_block(KXmodel m, int beg, int len, std::vector<int> &map, int *type) {
  const int *c1 = m->paiQCcols1, *c2 = m->paiQCcols2;
  const double *q = m->padQCcoef;
  int runs = 0, ndiag = 0, npos = 0;
  for (int t = beg; t < beg + len; ++t) {
    if (!map[c1[t]]) map[c1[t]] = ++runs;
    if (c1[t] == c2[t]) {
      ++ndiag;
      if (q[t] > 0.0) ++npos;
    }
  }
  int rc = 0;
  bool unnumbered = false;
  for (int t = beg; t < beg + len; ++t) unnumbered = unnumbered || !map[c2[t]];
  if (unnumbered || ndiag != runs) {
    *type = kIndefinite;
  } else if (npos == ndiag) {
    if (ndiag == len)
      *type = kConvex;
    else
      rc = test_block(m, beg, len, runs, map.data(), 1.0, type);
  } else if (npos == 0) {
    if (ndiag == len)
      *type = kConcave;
    else
      rc = test_block(m, beg, len, runs, map.data(), -1.0, type);
  } else {
    *type = kIndefinite;
  }
  for (int t = beg; t < beg + len; ++t) map[c1[t]] = 0;
  return rc;
}

int check_qterms(KXmodel m, int n, const int *rows, int *types) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nLoadState == KX_STATUS_UNLOADED) return KXERR_MODEL_DATA_NOT_LOADED;
  if (n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  if (n == 0) return 0;
  if (!rows || !types) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> map(static_cast<size_t>(m->nVars) + 1, 0);
  for (int k = 0; k < n; ++k)
    if (rows[k] < -1 || rows[k] >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  for (int k = 0; k < n; ++k) {
    types[k] = kNone;
    if (m->nQCnnz < 1 || !m->paiQCRowBlock) continue;
    const int b = m->paiQCRowBlock[rows[k] + 1] - 1;
    if (b < 0 || b >= m->nQCRows || m->panQCBlockLen[b] <= 0) continue;
    const int rc = classify_block(m, m->paiQCBlockBeg[b], m->panQCBlockLen[b], map, &types[k]);
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

KXAPI int KXcheckQterms(KXmodel pModel, int nCons, const int *paiCons, int *paiType) {
  try {
    return check_qterms(pModel, nCons, paiCons, paiType);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
