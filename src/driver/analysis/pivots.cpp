// Pivots on the basis that a simplex solve keeps in the model: one exchange of a
// basic and a nonbasic variable (KXdoPivotij), logicals brought into the basis
// (KXdoPivotIn) and columns moved out of it (KXdoPivotOut).
//
// A pivot changes the work's basis header and basis list and the solution record's
// basis arrays; the factor is left as it is, and the work's record of the basis list
// the factor fits tells the host's FTRAN and BTRAN that it no longer fits (they answer
// 2009 until the next solve factors the new basis, or until the pivots are undone).
// The record keeps the work's own convention (a basic column or logical holds its
// basis position, a nonbasic logical KX_BASTYPE_ATLO), so the record reads as the
// write-back of the work would write it; after a basis load, whose positions the host
// numbered, the entering variable takes the number the leaving one had there.  The
// work is marked as running with changed data, so the next solve refactors the new
// basis before it iterates, and the record no longer claims an optimal basis.  No
// exchange leaves a singular basis matrix: KXdoPivotij and KXdoPivotIn refuse one
// (2044), and KXdoPivotOut takes the next nonbasic logical when its first choice
// would make one.
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/factor_fit.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"
#include "runtime/guard.h"

namespace {

constexpr double kInf = 1e30;

bool record_ready(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  return s && s->panCstatus && s->panRstatus;
}

// Work status of a nonbasic column from a status in the model's terms.
int work_status_of(int st, bool flipped) {
  switch (st) {
    case KX_BASTYPE_ATLO: return flipped ? SPX_ATUP : SPX_ATLO;
    case KX_BASTYPE_ATUP: return flipped ? SPX_ATLO : SPX_ATUP;
    default: return SPX_FREE;  // free at zero, or superbasic
  }
}

// Whether the basis with e in place of the variable at position p is singular: 1, 0,
// or 2001.  The check factors the new list apart from the work's own factor.  A list
// that names no variable at some position cannot be factored; the answer is then 0,
// and the exchange goes on as it would without the check.
int exchange_singular(SimplexWork *w, int p, int e) {
  std::vector<int> head(w->paiHead, w->paiHead + w->m);
  head[p] = e;
  for (int v : head)
    if (v < 0 || v >= w->n + w->m) return 0;
  return spx_basis_list_singular(w, head.data());
}

// Whether the logical of `row` in place of basic column j leaves a singular basis
// matrix: 1, 0 (also when the work cannot say, and the pivot core gives its own code),
// or 2001.
int logical_for_column_singular(KXmodel m, int j, int row) {
  SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != m->nVars || !w->panStatus || !w->paiHead || j < 0 || j >= w->n ||
      row < 0 || row >= w->m)
    return 0;
  const int p = w->panStatus[j];
  if (p < 0 || p >= w->m || w->paiHead[p] != j || w->panStatus[w->n + row] >= 0) return 0;
  return exchange_singular(w, p, w->n + row);
}

// Exchanges e (entering) and l (leaving); s is the requested status of l, checked with
// checkStatus (an exchange the host names).  An exchange that would make the basis
// matrix singular is refused (2044) whichever call asks for it: a logical brought in in
// place of a column that the others need leaves no basis.
int pivot_core(KXmodel m, int e, int l, int s, bool checkStatus) {
  SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != m->nVars || !w->panStatus || !w->paiHead) return KXERR_INVALID_BASIS;
  const int n = w->n, rows = w->m, total = n + rows;
  if (e < 0 || e >= total || l < 0 || l >= total) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  if (w->panStatus[l] < 0 || w->panStatus[e] >= 0) return KXERR_INVALID_COLUMN_BASIS_STATUS;
  if (checkStatus && (s > KX_BASTYPE_ATLO || s < KX_BASTYPE_SBAS)) return KXERR_ERROR_IN_INPUT;
  const int p = w->panStatus[l];
  if (p >= rows || w->paiHead[p] != l) return KXERR_INVALID_BASIS;
  const int sing = exchange_singular(w, p, e);
  if (sing) return sing == 1 ? KXERR_INVALID_BASIS : sing;

  // Status of the leaving variable in the model's terms: a logical goes to its bound;
  // a column cannot rest at an infinite bound, so it is put at its finite one.
  int t = KX_BASTYPE_ATLO;
  if (l < n) {
    const double lo = m->padL[l], up = m->padU[l];
    t = s;
    if (t == KX_BASTYPE_ATUP && up >= kInf && lo > -kInf) t = KX_BASTYPE_ATLO;
    if (t == KX_BASTYPE_ATLO && lo <= -kInf && up < kInf) t = KX_BASTYPE_ATUP;
    if ((t == KX_BASTYPE_ATLO || t == KX_BASTYPE_ATUP) && lo <= -kInf && up >= kInf)
      t = KX_BASTYPE_FNUL;
  }
  const bool flipped = l < n && w->paiFlipped && w->paiFlipped[l];

  // Position p changes its variable: the factor's fit is told about that one position.
  const int matched = spx_factor_sign_begin(w, l);
  w->paiHead[p] = e;
  w->panStatus[e] = p;
  w->panStatus[l] = l < n ? work_status_of(t, flipped) : SPX_ATLO;
  spx_factor_sign_end(w, e, matched);

  // In the record e takes the slot that l held there.  After a solve that is p; after
  // a basis load the record keeps the host's numbering of the basic variables while the
  // work numbers them in load order, and p would give e a slot that another variable
  // holds in the record.
  LpNlpSolution *sol = m->pSolution;
  int slot = p;
  if (l < n && sol->panCstatus[l] >= 0)
    slot = sol->panCstatus[l];
  else if (l >= n && l - n < m->nCons && sol->panRstatus[l - n] >= 0)
    slot = sol->panRstatus[l - n];
  if (e < n)
    sol->panCstatus[e] = slot;
  else if (e - n < m->nCons)
    sol->panRstatus[e - n] = slot;
  if (l < n)
    sol->panCstatus[l] = t;
  else if (l - n < m->nCons)
    sol->panRstatus[l - n] = KX_BASTYPE_ATLO;
  if (sol->nBasisStatus == KX_STATUS_BASIC_OPTIMAL) sol->nBasisStatus = KX_STATUS_LOADED;

  w->nStat = SPX_STAT_RUNNING;
  w->nDataChanged = 1;
  return 0;
}

}  // namespace

static int do_pivotij(KXmodel pModel, int nEnter, int nLeave, int nLeaveStatus) {
  if (!pModel || !record_ready(pModel)) return KXERR_ILLEGAL_NULL_POINTER;
  return pivot_core(pModel, nEnter, nLeave, nLeaveStatus, true);
}

KXAPI int KXdoPivotij(KXmodel pModel, int nEnter, int nLeave, int nLeaveStatus) {
  return run_model_change(pModel, [&] { return do_pivotij(pModel, nEnter, nLeave, nLeaveStatus); });
}

static int do_pivot_in(KXmodel pModel, const int *paiRows, int nCount) {
  if (!pModel || !paiRows) return KXERR_ILLEGAL_NULL_POINTER;
  if (nCount < 0 || nCount >= pModel->nCons) return KXERR_ERROR_IN_INPUT;
  if (!record_ready(pModel)) return KXERR_ILLEGAL_NULL_POINTER;
  if (nCount == 0) return 0;
  const LpNlpSolution *s = pModel->pSolution;
  const int n = pModel->nVars;
  for (int k = 0; k < nCount; ++k) {
    const int r = paiRows[k];
    if (r < 0 || r >= pModel->nCons) return KXERR_ROW_INDEX_OUT_OF_RANGE;
    if (s->panRstatus[r] >= 0) continue;  // the logical is basic already
    int leaving = -1;
    for (int j = 0; j < n; ++j)
      if (s->panCstatus[j] == r) {
        leaving = j;
        break;
      }
    if (leaving < 0) return KXERR_INVALID_BASIS;
    const int rc = pivot_core(pModel, n + r, leaving, KX_BASTYPE_ATLO, false);
    if (rc) return rc;
  }
  return 0;
}

KXAPI int KXdoPivotIn(KXmodel pModel, const int *paiRows, int nCount) {
  return run_model_change(pModel, [&] { return do_pivot_in(pModel, paiRows, nCount); });
}

static int do_pivot_out(KXmodel pModel, const int *paiCols, int nCount) {
  if (!pModel || !paiCols) return KXERR_ILLEGAL_NULL_POINTER;
  if (nCount < 0 || nCount >= pModel->nVars) return KXERR_ERROR_IN_INPUT;
  if (!record_ready(pModel)) return KXERR_ILLEGAL_NULL_POINTER;
  if (nCount == 0) return 0;
  const LpNlpSolution *s = pModel->pSolution;
  const int n = pModel->nVars, rows = pModel->nCons;
  // Every listed column is handled; the first error met is the result, so a failure
  // is not hidden by later columns that pivot well.
  int result = 0;
  for (int k = 0; k < nCount; ++k) {
    const int j = paiCols[k];
    if (j < 0 || j >= n) return result ? result : KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    const int p = s->panCstatus[j];
    if (p < 0) continue;  // not basic
    // The logical of row p when it is nonbasic, else the first nonbasic logical; when
    // that one would leave a singular basis matrix, the next nonbasic logical that
    // keeps it regular (row p of B^-1 is not zero, so a regular basis has one).
    std::vector<int> rowsToTry;
    if (p < rows && s->panRstatus[p] < 0) rowsToTry.push_back(p);
    for (int i = 0; i < rows; ++i)
      if (s->panRstatus[i] < 0 && i != p) rowsToTry.push_back(i);
    if (rowsToTry.empty()) rowsToTry.push_back(p < rows ? p : 0);
    int row = rowsToTry[0], rc = 0;
    for (int candidate : rowsToTry) {
      const int sing = logical_for_column_singular(pModel, j, candidate);
      if (sing == 1) continue;
      if (sing) rc = sing;
      row = candidate;
      break;
    }
    if (!rc)
      rc = rows > 0 ? pivot_core(pModel, n + row, j, KX_BASTYPE_ATLO, false) : KXERR_INVALID_BASIS;
    if (rc && !result) result = rc;
  }
  return result;
}

KXAPI int KXdoPivotOut(KXmodel pModel, const int *paiCols, int nCount) {
  return run_model_change(pModel, [&] { return do_pivot_out(pModel, paiCols, nCount); });
}
