// Lists that a load builds once for the derivative work: the variables that occur
// nonlinearly in each function (the functions' patterns of second-order work) and the
// linear coefficients each function keeps in the model's LP data (which complete the
// gradient of Taylor work); and the growth of the per-level Taylor vectors.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "runtime/mem.h"

namespace {

// Sizes an int array to n entries (at least 1), keeping its contents.
int size_ints(WorkArray<int> *w, long long n) {
  // At least one entry is requested, so success always leaves a non-null array, even for an empty
  // list. The upper limit below keeps the cast to int in range.
  n = std::max<long long>(n, 1);
  if (n <= w->nCap && w->pData) return 0;
  if (n > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  return inl_grow_work(w, static_cast<int>(n));
}

int row_functions(const InstructionList *il) { return il->pRows ? il->pRows->nFuncs : 0; }

}  // namespace

// Only provides room; der_size_hessian_arrays fills the lists. The starts need one entry more than
// there are row functions, and the variable array holds the objective's and the rows' nonlinear
// occurrences together.
int der_size_variable_lists(KXmodel m) {
  InstructionList *il = m->pInstructList;
  EvalWorkspace *ws = ev_workspace(il);
  if (!ws) return KXERR_NOT_ENOUGH_MEMORY;
  const int rows = row_functions(il);
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  const long long total = static_cast<long long>(il->nObjNlOcc) + il->nRowNlOcc;
  if (ws->derNlVarStart.nCap <= rows || !ws->derNlVarStart.pData)
    if (size_ints(&ws->derNlVarStart, rows + 1LL)) return KXERR_NOT_ENOUGH_MEMORY;
  if (size_ints(&ws->derNlVars, total)) return KXERR_NOT_ENOUGH_MEMORY;
  if (ws->evPatternMap.nCap < nVars || !ws->evPatternMap.pData) {
    if (size_ints(&ws->evPatternMap, nVars)) return KXERR_NOT_ENOUGH_MEMORY;
    // Fills the whole capacity, not just nVars entries: a later call with more variables that
    // still fit skips this branch and relies on the spare entries being -1 already.
    std::fill(ws->evPatternMap.pData, ws->evPatternMap.pData + ws->evPatternMap.nCap, -1);
    ws->nPatternOwner = -2;  // the cached pattern's map is gone
    ws->nPatternCount = 0;
  }
  if (size_ints(&ws->evPatternVars, nVars)) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Builds one array of nonlinear variables for all functions. The objective's come first, in [0,
// start[0]), and row r's follow in [start[r], start[r+1]). With 2 for the objective and rows of 1
// and 3, the starts are 2, 3, 6.
int der_size_hessian_arrays(KXmodel m) {
  InstructionList *il = m->pInstructList;
  if (!il) return 0;
  EvalWorkspace *ws = ev_workspace(il);
  if (!ws) return KXERR_NOT_ENOUGH_MEMORY;
  // Whatever the evaluator cached belongs to the code as it was.
  ws->nPatternOwner = -2;
  // Set back to 1 only once every check has passed, so a failed build leaves the lists marked as
  // not built.
  ws->nNlVarsBuilt = 0;
  if (ws->derQuadCache.ppSlots)
    for (int s = 0; s < ws->derQuadCache.nSlots; ++s) mem_free(&ws->derQuadCache.ppSlots[s]);
  if (ws->derNlVarStart.pData)
    std::fill(ws->derNlVarStart.pData, ws->derNlVarStart.pData + ws->derNlVarStart.nCap, 0);
  const int nObj = il->nObjNlOcc, nRow = il->nRowNlOcc;
  if (nObj + nRow < 1) return 0;
  if (int rc = der_size_variable_lists(m)) return rc;
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  const int rows = row_functions(il);
  int *start = ws->derNlVarStart.pData, *vars = ws->derNlVars.pData;
  int k = 0;
  const int *objStart = il->objVarStarts.pData, *objMark = il->objPartMark.pData;
  if (nObj > 0 && (!objStart || !objMark)) return KXERR_INTERNAL_ERROR;
  for (int v = 0; objStart && v < nVars; ++v) {
    const int s = objStart[v];
    // A variable is listed for the objective when it has exactly one entry and that entry is
    // marked 1. With starts 0, 1, 3, 4 and all marks 1, variables 0 and 2 are listed and variable
    // 1, with two entries, is not.
    if (objStart[v + 1] - s == 1 && objMark[s] == 1) {
      // Tested before the write, because the array is sized from the recorded counts; a mismatch
      // ends the build instead of overrunning it.
      if (k >= nObj) return KXERR_INTERNAL_ERROR;
      vars[k++] = v;
    }
  }
  if (k != nObj) return KXERR_INTERNAL_ERROR;
  if (rows == 0) {
    // Without row functions, the single start still marks the end of the objective's part.
    start[0] = k;
    if (il->nRowEntries != 0 || k != nObj + nRow) return KXERR_INTERNAL_ERROR;
    ws->nNlVarsBuilt = 1;
    return 0;
  }
  const int *count = il->rowEntryCount.pData, *var = il->rowPartVar.pData,
            *mark = il->rowPartMark.pData;
  if (!count || (il->nRowEntries > 0 && (!var || !mark))) return KXERR_INTERNAL_ERROR;
  long long walked = 0;
  for (int r = 0; r < rows; ++r) {
    start[r] = k;
    const long long first = walked, n = count[r];
    if (n < 0 || first + n > il->nRowEntries) return KXERR_INTERNAL_ERROR;
    // Walks the row's entries backwards, so its variables are stored in reverse of their recorded
    // order.
    for (long long e = first + n - 1; e >= first; --e) {
      if (mark[e] != 1) continue;
      if (k >= nObj + nRow || var[e] < 0 || var[e] >= nVars) return KXERR_INTERNAL_ERROR;
      vars[k++] = var[e];
    }
    walked += n;
  }
  start[rows] = k;
  // Every recorded entry must have been walked and the number of variables found must equal the
  // recorded total.
  if (walked != il->nRowEntries || k != nObj + nRow) return KXERR_INTERNAL_ERROR;
  ws->nNlVarsBuilt = 1;
  return 0;
}

// Threads the nonzero linear coefficients into one linked list per function: head[0] for the
// objective, head[i + 1] for row i. Links are one-based, so 0 ends a list. nLinCols stays 0 unless
// the lists were built.
int der_size_jacobian_arrays(KXmodel m) {
  InstructionList *il = m->pInstructList;
  if (!il) return 0;
  EvalWorkspace *ws = ev_workspace(il);
  if (!ws) return KXERR_NOT_ENOUGH_MEMORY;
  ws->nLinCols = 0;
  if (ws->derLinHead.pData)
    std::fill(ws->derLinHead.pData, ws->derLinHead.pData + ws->derLinHead.nCap, 0);
  if (il->nObjNlOcc + il->nRowNlOcc < 1) return 0;
  const int rows = m->nCons, cols = m->nVars;
  long long elements = m->nNonz;
  // Columns may have gaps between them, so the highest entry position can exceed the nonzero
  // count: a column starting at 10 with 3 entries needs 13 slots.
  for (int j = 0; j < cols && m->paiAcols && m->panAcols; ++j)
    elements = std::max<long long>(elements, static_cast<long long>(m->paiAcols[j]) + m->panAcols[j]);
  if (size_ints(&ws->derLinHead, rows + 1LL) || size_ints(&ws->derLinNext, cols + elements) ||
      size_ints(&ws->derLinCol, cols + elements))
    return KXERR_NOT_ENOUGH_MEMORY;
  int *head = ws->derLinHead.pData, *next = ws->derLinNext.pData, *col = ws->derLinCol.pData;
  std::fill(head, head + rows + 1, 0);
  for (int j = 0; j < cols && m->padC; ++j) {
    if (m->padC[j] == 0.0) continue;  // a NaN cost counts as nonzero
    col[j] = j;
    next[j] = head[0];
    head[0] = j + 1;
  }
  for (int j = 0; j < cols && m->paiAcols && m->panAcols && m->paiArows && m->padAcoef; ++j) {
    for (int e = m->paiAcols[j]; e < m->paiAcols[j] + m->panAcols[j]; ++e) {
      const int i = m->paiArows[e];
      if (m->padAcoef[e] == 0.0 || i < 0 || i >= rows) continue;
      // Nodes below cols belong to costs, and matrix entry e uses node cols + e, while the stored
      // link is e + 1 without that offset. With 4 columns, entry 2 sits in node 6 and is linked as
      // 3, so a reader of a row list must add cols - 1.
      col[cols + e] = j;
      next[cols + e] = head[i + 1];
      // Each node is put in front, so with columns visited in ascending order a list runs from the
      // highest column down.
      head[i + 1] = e + 1;
    }
  }
  ws->nLinCols = cols;
  return 0;
}

// Provides at least rows vectors, all of one width of at least 10, and an output vector as wide.
// Neither dimension ever shrinks.
int der_grow_taylor_work(EvalWorkspace *ws, int rows, int cols) {
  TaylorWork *t = &ws->evTaylorWork;
  const int k = std::max(cols, 10);
  if (rows <= t->nRows && t->ppRows && k <= t->nCols && ws->evTaylorOut.nLen >= t->nCols &&
      ws->evTaylorOut.padData) {
    // The row count is raised before the new vectors are allocated, so after a failed call some
    // pointers may be null; the shortcut is taken only when none of the needed ones are.
    bool whole = true;
    for (int r = 0; r < rows && whole; ++r) whole = t->ppRows[r] != nullptr;
    if (whole) return 0;
  }
  if (rows > t->nRows || !t->ppRows) {
    const int n = std::max(rows, t->nRows);
    double **fresh = nullptr;
    if (mem_malloc_double_arrays(&fresh, static_cast<mem_count_t>(n), MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    // Existing vectors move over by pointer; only the old pointer array is freed.
    for (int r = 0; r < n; ++r) fresh[r] = r < t->nRows && t->ppRows ? t->ppRows[r] : nullptr;
    mem_free(&t->ppRows);
    t->ppRows = fresh;
    t->nRows = n;
  }
  const int width = std::max(t->nCols, k);
  // Covers all rows, not just the requested ones, because nCols is the one width recorded for
  // every vector.
  for (int r = 0; r < t->nRows; ++r) {
    if (!t->ppRows[r]) {
      if (mem_calloc_doubles(&t->ppRows[r], static_cast<mem_count_t>(width), MEM_HERE))
        return KXERR_NOT_ENOUGH_MEMORY;
    } else if (t->nCols < width) {
      if (mem_realloc_doubles(&t->ppRows[r], static_cast<mem_count_t>(width), MEM_HERE))
        return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // Raised only after every vector has the new width. If an allocation fails midway, the old
  // figure still holds for all existing vectors and the next call resumes the growth.
  t->nCols = width;
  TaylorOut *o = &ws->evTaylorOut;
  if (o->nLen < width || !o->padData) {
    if (mem_realloc_doubles(&o->padData, static_cast<mem_count_t>(width), MEM_HERE)) {
      // A length of 0 makes the next call try again, since it fails the test for the early return.
      o->nLen = 0;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    o->nLen = width;
  }
  return 0;
}
