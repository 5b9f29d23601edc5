// Solution queries: what the solvers left in a model's LP/NLP and integer solution
// records, the basis and statuses, the block structure, the IIS and IUS, the row of an
// evaluation error, and the models of an environment.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/ext_solver.h"
#include "env/env.h"
#include "mip/mip_dual.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "simplex/simplex_work.h"

namespace {

constexpr int kNotAvailable = KXERR_INFORMATION_NOT_AVAILABLE;

// With n at 0 or below the pointers are not used, so src may be null for a model without rows or
// columns. The copy is bytewise, so T must be trivially copyable and the two ranges must not
// overlap.
template <typename T> void copy_n(T *dst, const T *src, int n) {
  if (n > 0) std::memcpy(dst, src, sizeof(T) * static_cast<std::size_t>(n));
}

// The common LP condition: a record exists, the model is loaded, the last solve did
// not end infeasible-or-unbounded, it left a primal solution, and no callback forbids
// queries.
bool lp_condition(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  return s && s->nModelStatus != KX_STATUS_INFORUNB && m->nLoadState != KX_STATUS_UNLOADED &&
         s->nPrimalStatus != KX_STATUS_UNLOADED && m->nCbLocation >= 0;
}

// An array of the record that must hold n entries: absent or too short only matters
// when entries are wanted.
bool row_array_ok(const LpNlpSolution *s, const void *a, int n) {
  return n <= 0 || (a && n <= s->nConsCap);
}
// With nVarsCap 8, a request for 8 entries passes and one for 9 fails; a null array passes only
// when n is 0 or less.
bool col_array_ok(const LpNlpSolution *s, const void *a, int n) {
  return n <= 0 || (a && n <= s->nVarsCap);
}

// Tells KXgetSolution to answer the interior-point kinds from padX, padY, padS and padDj instead
// of the padIpm arrays. This holds when the model has quadratic constraint entries or the nIpmSol
// option is set.
bool uses_simplex_arrays_for_ipm(KXmodel m) {
  return m->nQCnnz > 0 || (m->pLpOptions && m->pLpOptions->nIpmSol != 0);
}

bool mip_status_has_solution(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL;
}

// A MIP solution exists for status 1, 2, 5 or 8, or once more than one incumbent was
// found.
bool mip_has_solution(const MipSolution *s) {
  return mip_status_has_solution(s->nMipStatus) || s->nSolCount > 1;
}

// Common checks of the getters of the incumbent's primal values.
int mip_primal_check(KXmodel m) {
  const MipSolution *s = m->pMipSolution;
  if (!s || (!s->padX && m->nVars > 0) || m->nCbLocation < 0) return kNotAvailable;
  if (!mip_has_solution(s)) return kNotAvailable;
  // The getters copy nVars values, so a primal array shorter than the model's present column count
  // must be refused or the copy would read past its end.
  if (m->nVars > s->nXLen) return kNotAvailable;
  return 0;
}

// Zeroing the recorded sizes makes the next request on a non-empty model see a mismatch and build
// the values again.
void drop_values_at_incumbent(MipSolution *s) {
  mem_free(&s->panRstatus);
  mem_free(&s->panCstatus);
  mem_free(&s->padY);
  mem_free(&s->padDj);
  s->nValuesCons = s->nValuesVars = 0;
}

// Makes the values at the incumbent when the wanted arrays are missing: the four
// arrays are allocated together and filled by one solve with the integer columns
// fixed.  On a failed solve all four are dropped.
int mip_values_at_incumbent(KXmodel m, bool wantBasis, bool wantDuals, bool wantDj) {
  // The caller must already have checked that the record exists, as s is used without a test. On
  // success the caller has to fetch m->pMipSolution again instead of keeping an older pointer.
  MipSolution *s = m->pMipSolution;
  const int nCons = std::max(0, m->nCons);
  const int nVars = std::max(0, m->nVars);
  // Values made for another model size are stale.
  if (s->nValuesCons != nCons || s->nValuesVars != nVars) drop_values_at_incumbent(s);
  // An array with no entries counts as present, so a model without rows does not trigger a solve
  // just because its row arrays are null. The basis needs both status arrays, even if the caller
  // wants one of them.
  const bool haveBasis = (s->panCstatus || nVars == 0) && (s->panRstatus || nCons == 0);
  const bool haveDuals = s->padY || nCons == 0;
  const bool haveDj = s->padDj || nVars == 0;
  if ((!wantBasis || haveBasis) && (!wantDuals || haveDuals) && (!wantDj || haveDj)) return 0;
  // One solve fills everything, so all four arrays are needed even when just one kind was asked
  // for. Arrays that already exist are reused, and the chain stops at the first failed allocation.
  if ((!s->panRstatus && mem_calloc_ints(&s->panRstatus, nCons, MEM_HERE) != 0) ||
      (!s->panCstatus && mem_calloc_ints(&s->panCstatus, nVars, MEM_HERE) != 0) ||
      (!s->padY && mem_calloc_doubles(&s->padY, nCons, MEM_HERE) != 0) ||
      (!s->padDj && mem_calloc_doubles(&s->padDj, nVars, MEM_HERE) != 0)) {
    drop_values_at_incumbent(s);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The sizes are recorded before the solve. If it fails, dropping the values sets them back to 0,
  // so a half-filled set is not mistaken for a finished one.
  s->nValuesCons = nCons;
  s->nValuesVars = nVars;
  int rc = KXgetDualMIPsolution(m, 0, s->padY, s->padDj, s->panCstatus, s->panRstatus);
  if (rc) {
    // The record is read from the model again, not through s, because the solve works on the same
    // model and the record may no longer be there.
    if (m->pMipSolution) drop_values_at_incumbent(m->pMipSolution);
    return rc;
  }
  return m->pMipSolution ? 0 : kNotAvailable;
}

// Checks shared by the three getters of values at the incumbent (output checks done
// by the caller).
int mip_dual_check(KXmodel m) {
  if (!m->pMipSolution) return kNotAvailable;
  if (!mip_has_solution(m->pMipSolution)) return kNotAvailable;
  return 0;
}

}  // namespace

// Does not look at nPrimalStatus, so an objective can be reported where KXgetPrimalSolution finds
// no values.
KXAPI int KXgetObjective(KXmodel pModel, double *pdObjval) {
  if (!pModel || !pdObjval) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || pModel->nCbLocation < 0) return kNotAvailable;
  const LpNlpSolution *s = pModel->pSolution;
  if (!s || s->nModelStatus == KX_STATUS_INFORUNB) return kNotAvailable;
  *pdObjval = s->dPobj;
  return 0;
}

KXAPI int KXgetPrimalSolution(KXmodel pModel, double *padPrimal) {
  if (!pModel || !padPrimal) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *s = pModel->pSolution;
  if (!s || s->nModelStatus == KX_STATUS_INFORUNB || pModel->nLoadState == KX_STATUS_UNLOADED)
    return kNotAvailable;
  if (!col_array_ok(s, s->padX, pModel->nVars)) return kNotAvailable;
  if (s->nPrimalStatus == KX_STATUS_UNLOADED || pModel->nCbLocation < 0) return kNotAvailable;
  copy_n(padPrimal, s->padX, pModel->nVars);
  return 0;
}

KXAPI int KXgetDualSolution(KXmodel pModel, double *padDual) {
  if (!pModel || !padDual) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *s = pModel->pSolution;
  if (!s || s->nModelStatus == KX_STATUS_INFORUNB) return kNotAvailable;
  // The dual vector covers the rows of the LP, which can include cut pool rows after the model's
  // own. With 10 model rows and 3 pool rows, padDual must have room for 13 values.
  const int m = mdl_lp_row_count(pModel);
  if (!row_array_ok(s, s->padY, m) || pModel->nLoadState == KX_STATUS_UNLOADED ||
      s->nPrimalStatus == KX_STATUS_UNLOADED || pModel->nCbLocation < 0)
    return kNotAvailable;
  copy_n(padDual, s->padY, m);
  return 0;
}

KXAPI int KXgetSlacks(KXmodel pModel, double *padSlack) {
  if (!pModel || !padSlack) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lp_condition(pModel)) return kNotAvailable;
  const LpNlpSolution *s = pModel->pSolution;
  // Only the model's own rows are reported here; slacks of pool rows, which follow them in padS,
  // are left out. KXgetSolution with KX_SOLUTION_SLACK copies all LP rows instead.
  if (!row_array_ok(s, s->padS, pModel->nCons)) return kNotAvailable;
  copy_n(padSlack, s->padS, pModel->nCons);
  return 0;
}

KXAPI int KXgetReducedCosts(KXmodel pModel, double *padReducedCost) {
  if (!pModel || !padReducedCost) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lp_condition(pModel)) return kNotAvailable;
  const LpNlpSolution *s = pModel->pSolution;
  if (!col_array_ok(s, s->padDj, pModel->nVars)) return kNotAvailable;
  copy_n(padReducedCost, s->padDj, pModel->nVars);
  return 0;
}

KXAPI int KXgetReducedCostsCone(KXmodel pModel, double *padReducedCost) {
  if (!pModel || !padReducedCost) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lp_condition(pModel)) return kNotAvailable;
  const LpNlpSolution *s = pModel->pSolution;
  const int n = pModel->nVars;
  // Ordinary reduced costs must be present even for a model without cones; the zeros below are
  // given only when the LP left such values.
  if (!col_array_ok(s, s->padDj, n)) return kNotAvailable;
  if (pModel->nCones <= 0) {
    for (int j = 0; j < n; ++j) padReducedCost[j] = 0.0;
    return 0;
  }
  // With cones present, a missing cone array is an error instead of zeros, since zeros would look
  // like real values.
  if (n > 0 && (!s->padDjCone || n > s->nVarsCap)) return kNotAvailable;
  copy_n(padReducedCost, s->padDjCone, n);
  return 0;
}

KXAPI int KXgetSolution(KXmodel pModel, int nWhich, double *padValues) {
  if (!pModel || !padValues) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lp_condition(pModel)) return kNotAvailable;
  const LpNlpSolution *s = pModel->pSolution;
  const bool ipmSolSet = pModel->pLpOptions && pModel->pLpOptions->nIpmSol != 0;
  // The simplex kinds need a basis and are refused altogether when nIpmSol is set. The range test
  // relies on the four constants being consecutive, from KX_SOLUTION_PRIMAL to
  // KX_SOLUTION_REDCOST; the test for the interior-point kinds relies on the same for theirs.
  if (nWhich >= KX_SOLUTION_PRIMAL && nWhich <= KX_SOLUTION_REDCOST &&
      (ipmSolSet || s->nBasisStatus == KX_STATUS_UNLOADED))
    return kNotAvailable;
  const bool simplexForIpm = uses_simplex_arrays_for_ipm(pModel);
  // The interior-point status matters only if the padIpm arrays will be read. When the simplex
  // arrays stand in for them, the checks of lp_condition and the array check below decide.
  if (nWhich >= KX_SOLUTION_PRIMAL_IPM && nWhich <= KX_SOLUTION_REDCOST_IPM && !simplexForIpm &&
      s->nIpmStatus == KX_STATUS_UNLOADED)
    return kNotAvailable;

  // Row kinds copy m values and column kinds n, so the caller's buffer has to fit the kind asked
  // for, with m counting pool rows too.
  const int m = mdl_lp_row_count(pModel);
  const int n = pModel->nVars;
  const double *src = nullptr;
  int len = 0;
  bool rowArray = false;
  switch (nWhich) {
    case KX_SOLUTION_PRIMAL: src = s->padX; len = n; break;
    case KX_SOLUTION_DUAL: src = s->padY; len = m; rowArray = true; break;
    case KX_SOLUTION_SLACK: src = s->padS; len = m; rowArray = true; break;
    case KX_SOLUTION_REDCOST: src = s->padDj; len = n; break;
    case KX_SOLUTION_PRIMAL_IPM: src = simplexForIpm ? s->padX : s->padIpmX; len = n; break;
    case KX_SOLUTION_DUAL_IPM:
      src = simplexForIpm ? s->padY : s->padIpmY; len = m; rowArray = true; break;
    case KX_SOLUTION_SLACK_IPM:
      src = simplexForIpm ? s->padS : s->padIpmS; len = m; rowArray = true; break;
    case KX_SOLUTION_REDCOST_IPM: src = simplexForIpm ? s->padDj : s->padIpmDj; len = n; break;
    default:
      return 0;
  }
  // Rows and columns have separate capacities, so rowArray picks the one to test. Testing a row
  // array against nVarsCap could let a too long copy through.
  if (rowArray ? !row_array_ok(s, src, len) : !col_array_ok(s, src, len)) return kNotAvailable;
  copy_n(padValues, src, len);
  return 0;
}

KXAPI int KXgetSolutionStatus(KXmodel pModel, int *pnStatus) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nCbLocation < 0 || !pModel->pSolution) return kNotAvailable;
  // Reports the status of the primal solution, not nModelStatus. A null pnStatus turns the call
  // into a mere test that a record can be queried.
  if (pnStatus) *pnStatus = pModel->pSolution->nPrimalStatus;
  return 0;
}

KXAPI int KXgetBasis(KXmodel pModel, int *panCstatus, int *panRstatus) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return kNotAvailable;
  const LpNlpSolution *s = pModel->pSolution;
  if (!s) return kNotAvailable;
  const int m = mdl_lp_row_count(pModel);
  const int n = pModel->nVars;
  // An array is checked only if the caller asked for it, so a missing row basis does not block a
  // request for the column basis. All checks come before the first copy, so a refused call writes
  // nothing.
  if (panCstatus && !col_array_ok(s, s->panCstatus, n)) return kNotAvailable;
  if (panRstatus && !row_array_ok(s, s->panRstatus, m)) return kNotAvailable;
  if (s->nBasisStatus == KX_STATUS_UNLOADED || pModel->nCbLocation < 0) return kNotAvailable;
  if (panCstatus) copy_n(panCstatus, s->panCstatus, n);
  if (panRstatus) copy_n(panRstatus, s->panRstatus, m);
  return 0;
}

KXAPI int KXgetErrorRowIndex(KXmodel pModel, int *piRow) {
  if (!pModel || !piRow) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *s = pModel->pSolution;
  // The row index has a meaning only after a solve that ended in a numerical error; after any
  // other status it is not reported.
  if (!s || s->nModelStatus != KX_STATUS_NUMERICAL_ERROR) return kNotAvailable;
  *piRow = s->nErrorRow;
  return 0;
}

KXAPI int KXgetMIPSolution(KXmodel pModel, double *pdObjval, double *padPrimal) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  // The check runs even when both outputs are null, so such a call still tells whether an
  // incumbent can be read.
  int rc = mip_primal_check(pModel);
  if (rc) return rc;
  const MipSolution *s = pModel->pMipSolution;
  if (pdObjval) *pdObjval = s->dMipObj;
  if (padPrimal) copy_n(padPrimal, s->padX, pModel->nVars);
  return 0;
}

KXAPI int KXgetMIPPrimalSolution(KXmodel pModel, double *padPrimal) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = mip_primal_check(pModel);
  if (rc) return rc;
  if (padPrimal) copy_n(padPrimal, pModel->pMipSolution->padX, pModel->nVars);
  return 0;
}

KXAPI int KXgetMIPSolutionStatus(KXmodel pModel, int *pnStatus) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const MipSolution *s = pModel->pMipSolution;
  if (!s) return kNotAvailable;
  if (!pnStatus) return 0;
  // A saved status takes precedence over the status and solution count of the record.
  if (s->nSavedFlag)
    *pnStatus = s->nSavedStatus;
  else if (s->nMipStatus != KX_STATUS_FEASIBLE && s->nSolCount > 1)
    *pnStatus = KX_STATUS_FEASIBLE;
  else
    *pnStatus = s->nMipStatus;
  return 0;
}

KXAPI int KXgetMIPDualSolution(KXmodel pModel, double *padDual) {
  if (!pModel || !padDual) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = mip_dual_check(pModel);
  // The first request may run a whole solve; later ones reuse the stored values while the model
  // keeps its size. The record is looked up again for the copy below, because that solve may have
  // changed it.
  if (!rc) rc = mip_values_at_incumbent(pModel, false, true, false);
  if (rc) return rc;
  copy_n(padDual, pModel->pMipSolution->padY, pModel->nCons);
  return 0;
}

KXAPI int KXgetMIPReducedCosts(KXmodel pModel, double *padReducedCost) {
  if (!pModel || !padReducedCost) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = mip_dual_check(pModel);
  if (!rc) rc = mip_values_at_incumbent(pModel, false, false, true);
  if (rc) return rc;
  copy_n(padReducedCost, pModel->pMipSolution->padDj, pModel->nVars);
  return 0;
}

KXAPI int KXgetMIPBasis(KXmodel pModel, int *panCstatus, int *panRstatus) {
  // At least one output is required here, unlike in KXgetBasis, so that a call wanting nothing
  // cannot start a solve.
  if (!pModel || (!panCstatus && !panRstatus)) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = mip_dual_check(pModel);
  if (!rc) rc = mip_values_at_incumbent(pModel, true, false, false);
  if (rc) return rc;
  const MipSolution *s = pModel->pMipSolution;
  if (panCstatus) copy_n(panCstatus, s->panCstatus, pModel->nVars);
  if (panRstatus) copy_n(panRstatus, s->panRstatus, pModel->nCons);
  return 0;
}

KXAPI int KXgetBlockStructure(KXmodel pModel, int *pnBlock, int *panRblock, int *panCblock,
                              int *pnType) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const BlockStructure *b = pModel->pBlockStructure;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || pModel->nCbLocation < 0 || !b)
    return kNotAvailable;
  // The block structure keeps the sizes it was made for. If it covers 10 rows and the model now
  // has 12, a request for row blocks is refused, while the block count alone is still given.
  if ((panRblock && pModel->nCons > b->nRows) || (panCblock && pModel->nVars > b->nCols))
    return kNotAvailable;
  if (pnBlock) *pnBlock = b->nBlocks;
  if (panRblock) copy_n(panRblock, b->panRowBlock, pModel->nCons);
  if (panCblock) copy_n(panCblock, b->panColBlock, pModel->nVars);
  if (pnType) *pnType = b->nLinkType;
  return 0;
}

KXAPI int KXgetIIS(KXmodel pModel, int *pnSuf_r, int *pnIIS_r, int *paiCons, int *pnSuf_c,
                   int *pnIIS_c, int *paiVars, int *panBnds) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return kNotAvailable;
  if (pModel->nCbLocation < 0) return kNotAvailable;
  const IisResult *r = pModel->pIisResult;
  if (!r) return kNotAvailable;
  // The counts are checked against the capacities of the arrays they index, and only for lists the
  // caller wants. A count beyond its capacity means the stored result is inconsistent, hence the
  // internal error. This precedes all writes, so no output is partly filled.
  if ((paiCons && r->nIisRows > r->nRowsCap) ||
      ((paiVars || panBnds) && r->nIisBnds > r->nColsCap))
    return KXERR_INTERNAL_ERROR;
  if (pnSuf_r) *pnSuf_r = r->nSufRows;
  if (pnIIS_r) *pnIIS_r = r->nIisRows;
  if (paiCons) copy_n(paiCons, r->paiRows, r->nIisRows);
  if (pnSuf_c) *pnSuf_c = r->nSufBnds;
  if (pnIIS_c) *pnIIS_c = r->nIisBnds;
  // The column list and the bound types run in parallel: entry k of both describes the same bound,
  // so both have nIisBnds entries. A caller can first fetch the counts with null arrays, then size
  // its buffers.
  if (paiVars) copy_n(paiVars, r->paiCols, r->nIisBnds);
  if (panBnds) copy_n(panBnds, r->panBndTypes, r->nIisBnds);
  return 0;
}

KXAPI int KXgetIUS(KXmodel pModel, int *pnSuf, int *pnIUS, int *paiVars) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || pModel->nCbLocation < 0) return kNotAvailable;
  const IusResult *r = pModel->pIusResult;
  if (!r) return kNotAvailable;
  // Works like the IIS getter: the counts can be had without the list, and the capacity matters
  // only when the list is copied.
  if (paiVars && r->nIusCols > r->nColsCap) return KXERR_INTERNAL_ERROR;
  if (pnSuf) *pnSuf = r->nSufCols;
  if (pnIUS) *pnIUS = r->nIusCols;
  if (paiVars) copy_n(paiVars, r->paiCols, r->nIusCols);
  return 0;
}

KXAPI int KXgetModelEnv(KXmodel pModel, KXenv *pEnv) {
  // A null model is answered with the not-available code, not the null-pointer one; the two
  // environment getters below do the same for a null environment.
  if (!pModel) return kNotAvailable;
  if (pEnv) *pEnv = pModel->pEnv;
  return 0;
}

// No buffer length is passed, so paModels must have room for every model in the list.
// KXgetEnvModelCount walks the same list and gives that number, provided no model is added or
// removed between the two calls.
KXAPI int KXgetEnvModelList(KXenv pEnv, KXmodel *paModels) {
  if (!pEnv) return kNotAvailable;
  if (!paModels) return KXERR_ILLEGAL_NULL_POINTER;
  int k = 0;
  for (const ModelListNode *node = pEnv->models; node; node = node->pNext)
    paModels[k++] = node->pModel;
  return 0;
}

KXAPI int KXgetEnvModelCount(KXenv pEnv, int *pnCount) {
  if (!pEnv) return kNotAvailable;
  if (!pnCount) return KXERR_ILLEGAL_NULL_POINTER;
  int k = 0;
  for (const ModelListNode *node = pEnv->models; node; node = node->pNext) ++k;
  *pnCount = k;
  return 0;
}

// Answers 1 or 0, never an error code. The external engine is asked only if the option selects it
// and it offers both sparse solves; otherwise the status of the built-in simplex work decides.
int mdl_simplex_basis_available(KXmodel m) {
  if (!m) return 0;
  const ExtSolverRecord *ext = m->pEnv ? m->pEnv->extSolver : nullptr;
  if (m->pLpOptions && m->pLpOptions->nUseExternal && ext && ext->btranSparse &&
      ext->ftranSparse) {
    // Without engine data or a recorded basis there is nothing to ask, so the engine is not
    // called.
    if (!m->pExtSolverData || !m->pSolution || m->pSolution->nBasisStatus == KX_STATUS_UNLOADED)
      return 0;
    // An empty right-hand side: the solve only tells whether the engine holds a basis.
    try {
      int inCount = 0;
      int outCount = 0;
      int inIndex = 0;
      double inValue = 0.0;
      // Sized for one entry per LP row, which is the most a sparse result can hold, and at least 1
      // so that data() points to real storage even for a model without rows.
      const std::size_t room = static_cast<std::size_t>(std::max(1, mdl_lp_row_count(m)));
      std::vector<int> outIndex(room);
      std::vector<double> outValue(room);
      return ext->btranSparse(m, m->pExtSolverData, &inCount, &inIndex, &inValue, &outCount,
                              outIndex.data(), outValue.data()) == 0
                 ? 1
                 : 0;
    } catch (const std::bad_alloc &) {
      // Running out of memory counts as no basis, so the exception does not leave this function.
      return 0;
    }
  }
  // Work statuses 2 to 5 count as holding a basis; 1 and 6, for example, give 0.
  const int status = spx_work_status(m->pSimplexWork);
  return (status >= 2 && status <= 5) ? 1 : 0;
}
