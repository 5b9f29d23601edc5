// KXloadLPData: turns an empty model into a loaded linear model.
//
// The matrix comes column by column, 0-based: nVars+1 column starts, optional column
// lengths (a column may then leave free room before the next start), row indices and
// values.  Entries of one column that name the same row are merged into one entry
// holding their sum.
//
// Every argument is checked before the model is touched, and the new arrays are built
// aside and swapped in only once all of them exist, so a rejected or failed load
// leaves the model exactly as it was.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

constexpr double kInf = 1e30;

// The arrays that a load owns; swapped with the model's as one unit.
struct LpArrays {
  double *c = nullptr;
  double *b = nullptr;
  char *conTypes = nullptr;
  int *starts = nullptr;
  int *lengths = nullptr;
  int *rows = nullptr;
  double *coef = nullptr;
  double *lower = nullptr;
  double *upper = nullptr;

  void release() {
    mem_free(&c);
    mem_free(&b);
    mem_free(&conTypes);
    mem_free(&starts);
    mem_free(&lengths);
    mem_free(&rows);
    mem_free(&coef);
    mem_free(&lower);
    mem_free(&upper);
  }
  // Released on every way out, a failed allocation thrown part-way included.
  LpArrays() = default;
  LpArrays(const LpArrays &) = delete;
  LpArrays &operator=(const LpArrays &) = delete;
  ~LpArrays() { release(); }
};

void swap_arrays(KXmodel m, LpArrays &a) {
  std::swap(m->padC, a.c);
  std::swap(m->padB, a.b);
  std::swap(m->pachConTypes, a.conTypes);
  std::swap(m->paiAcols, a.starts);
  std::swap(m->panAcols, a.lengths);
  std::swap(m->paiArows, a.rows);
  std::swap(m->padAcoef, a.coef);
  std::swap(m->padL, a.lower);
  std::swap(m->padU, a.upper);
}

// The scalar fields that a load sets, kept so that a failed report can undo the load.
struct LpScalars {
  int nCons, nVars, nNonz, nConsAlloc, nVarsAlloc, nNonzAlloc, nSortedCols, nObjSense, nLoadState;
  double dObjConst;
};

LpScalars read_scalars(KXmodel m) {
  return LpScalars{m->nCons,      m->nVars,       m->nNonz,     m->nConsAlloc, m->nVarsAlloc,
                   m->nNonzAlloc, m->nSortedCols, m->nObjSense, m->nLoadState, m->dObjConst};
}

void write_scalars(KXmodel m, const LpScalars &s) {
  m->nCons = s.nCons;
  m->nVars = s.nVars;
  m->nNonz = s.nNonz;
  m->nConsAlloc = s.nConsAlloc;
  m->nVarsAlloc = s.nVarsAlloc;
  m->nNonzAlloc = s.nNonzAlloc;
  m->nSortedCols = s.nSortedCols;
  m->nObjSense = s.nObjSense;
  m->nLoadState = s.nLoadState;
  m->dObjConst = s.dObjConst;
}

bool valid_row_type(char t) { return t == 'E' || t == 'L' || t == 'G' || t == 'N'; }

// Checks the matrix and computes the column lengths that the caller's starts and
// (optional) lengths describe.  Returns 0 or the code of the first fault.
int check_matrix(int nCons, int nVars, int nAnnz, const int *starts, const int *lengths,
                 const int *rows, std::vector<int> &colLen) {
  if (starts[0] < 0) return KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR;
  long long sum = 0;
  for (int j = 0; j < nVars; ++j) {
    long long span = static_cast<long long>(starts[j + 1]) - starts[j];
    if (lengths) {
      if (lengths[j] < 0 || lengths[j] > span) return KXERR_INVALID_COLUMN_NONZEROES;
      colLen[j] = lengths[j];
    } else {
      if (span < 0) return KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR;
      colLen[j] = static_cast<int>(span);
    }
    sum += colLen[j];
  }
  if (sum != nAnnz) return KXERR_INVALID_TOTAL_NONZEROES;
  for (int j = 0; j < nVars; ++j) {
    for (int k = starts[j], e = starts[j] + colLen[j]; k < e; ++k)
      if (rows[k] < 0 || rows[k] >= nCons) return KXERR_INDEX_OUT_OF_RANGE;
  }
  return 0;
}

// Allocates and fills the new arrays; returns 0 or 2001 (the arrays are then released).
int build_arrays(LpArrays &a, int nCons, int nVars, const double *padC, const double *padB,
                 const char *pszConTypes, const int *starts, const double *padAcoef,
                 const int *paiArows, const double *padL, const double *padU) {
  const int nColArr = std::max(nVars, 1);
  const int nPos = starts[nVars];
  int rc = 0;
  rc = rc ? rc : mem_calloc_doubles(&a.c, nColArr, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&a.b, static_cast<mem_count_t>(nCons) + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&a.conTypes, static_cast<mem_count_t>(nCons) + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.starts, static_cast<mem_count_t>(nColArr) + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.lengths, nColArr, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.rows, static_cast<mem_count_t>(nPos) + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&a.coef, static_cast<mem_count_t>(nPos) + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&a.lower, nColArr, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&a.upper, nColArr, MEM_HERE);
  if (rc) {
    a.release();
    return rc;
  }
  if (nVars > 0) std::memcpy(a.c, padC, sizeof(double) * nVars);
  if (nCons > 0) {
    std::memcpy(a.b, padB, sizeof(double) * nCons);
    std::memcpy(a.conTypes, pszConTypes, nCons);
  }
  std::memcpy(a.starts, starts, sizeof(int) * (static_cast<size_t>(nVars) + 1));
  if (nVars == 0) a.starts[1] = a.starts[0];
  if (nPos > 0) {
    std::memcpy(a.rows, paiArows, sizeof(int) * nPos);
    std::memcpy(a.coef, padAcoef, sizeof(double) * nPos);
  }
  for (int j = 0; j < nVars; ++j) {
    a.lower[j] = padL ? std::max(padL[j], -kInf) : 0.0;
    a.upper[j] = padU ? std::min(padU[j], kInf) : kInf;
  }
  return 0;
}

// Merges the entries of every column that share a row: the first entry of a row is
// moved to the next free front position of its column and later ones add their value
// to it.  First occurrences keep their order; zero values stay.  Returns the total.
int merge_duplicates(LpArrays &a, int nCons, int nVars, const std::vector<int> &colLen) {
  std::vector<int> mark(static_cast<size_t>(nCons) + 1, 0);  // position + 1 of a row's entry
  int total = 0;
  for (int j = 0; j < nVars; ++j) {
    const int beg = a.starts[j];
    int front = beg;
    for (int k = beg, e = beg + colLen[j]; k < e; ++k) {
      const int r = a.rows[k];
      if (mark[r]) {
        a.coef[mark[r] - 1] += a.coef[k];
      } else {
        a.rows[front] = r;
        a.coef[front] = a.coef[k];
        mark[r] = front + 1;
        ++front;
      }
    }
    for (int k = beg; k < front; ++k) mark[a.rows[k]] = 0;
    a.lengths[j] = front - beg;
    total += a.lengths[j];
  }
  return total;
}

int load_lp(KXmodel pModel, int nCons, int nVars, int nObjSense, double dObjConst,
            const double *padC, const double *padB, const char *pszConTypes, int nAnnz,
            const int *paiAcols, const int *panAcols, const double *padAcoef, const int *paiArows,
            const double *padL, const double *padU) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nVars > 0 || pModel->nCons >= 1) return KXERR_MODEL_ALREADY_LOADED;

  if ((nVars != 0 && !padC) || (nCons != 0 && (!padB || !pszConTypes)) ||
      (nAnnz != 0 && (!paiArows || !padAcoef)) || !paiAcols)
    return KXERR_ILLEGAL_NULL_POINTER;
  // Negative counts would make the arrays unreadable.
  if (nCons < 0 || nVars < 0) return KXERR_INDEX_OUT_OF_RANGE;
  if (nAnnz < 0) return KXERR_INVALID_TOTAL_NONZEROES;
  if (nAnnz > paiAcols[nVars]) return KXERR_INVALID_TOTAL_NONZEROES;
  if (nObjSense != KX_MIN && nObjSense != KX_MAX) return KXERR_INVALID_OBJECTIVE_SENSE;
  for (int i = 0; i < nCons; ++i)
    if (!valid_row_type(pszConTypes[i])) return KXERR_INVALID_CONSTRAINT_TYPE;

  std::vector<int> colLen(static_cast<size_t>(nVars));
  int rc = check_matrix(nCons, nVars, nAnnz, paiAcols, panAcols, paiArows, colLen);
  if (rc) return rc;

  LpArrays fresh;
  rc = build_arrays(fresh, nCons, nVars, padC, padB, pszConTypes, paiAcols, padAcoef, paiArows,
                    padL, padU);
  if (rc) return rc;
  const int nNonz = merge_duplicates(fresh, nCons, nVars, colLen);

  // Commit: the old arrays (a model loaded with no rows and no columns may hold some)
  // stay in `fresh` until the report has succeeded.
  const LpScalars before = read_scalars(pModel);
  swap_arrays(pModel, fresh);
  pModel->nCons = nCons;
  pModel->nVars = nVars;
  pModel->nNonz = nNonz;
  pModel->nConsAlloc = nCons;
  pModel->nVarsAlloc = std::max(nVars, 1);
  pModel->nNonzAlloc = paiAcols[nVars];
  pModel->nSortedCols = 0;
  pModel->nObjSense = nObjSense;
  pModel->dObjConst = dObjConst;
  pModel->nLoadState = KX_STATUS_LOADED;
  if (pModel->pModelStats) pModel->pModelStats->nStatsValid = 0;

  rc = opt_report_lp_stats(pModel);
  if (rc) {
    swap_arrays(pModel, fresh);
    write_scalars(pModel, before);
  }
  fresh.release();
  return rc;
}

}  // namespace

static int load_lp_data(KXmodel pModel, int nCons, int nVars, int nObjSense, double dObjConst,
                        const double *padC, const double *padB, const char *pszConTypes, int nAnnz,
                        const int *paiAcols, const int *panAcols, const double *padAcoef,
                        const int *paiArows, const double *padL, const double *padU) {
  try {
    return load_lp(pModel, nCons, nVars, nObjSense, dObjConst, padC, padB, pszConTypes, nAnnz,
                   paiAcols, panAcols, padAcoef, paiArows, padL, padU);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadLPData(KXmodel pModel, int nCons, int nVars, int nObjSense, double dObjConst,
                       const double *padC, const double *padB, const char *pszConTypes, int nAnnz,
                       const int *paiAcols, const int *panAcols, const double *padAcoef,
                       const int *paiArows, const double *padL, const double *padU) {
  return run_model_change(pModel, [&] {
    return load_lp_data(pModel, nCons, nVars, nObjSense, dObjConst, padC, padB, pszConTypes, nAnnz,
                        paiAcols, panAcols, padAcoef, paiArows, padL, padU);
  });
}
