// Storing solutions, statuses and block structures that were computed elsewhere, so
// that the getters and reports treat them like results of the library's own solves.
//
// Every loader checks its input before it writes: a refused call leaves the stored
// solution or block structure as it was.  A new solution record or block structure is
// built aside and replaces the old one only once it is complete.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "driver/log_relay.h"
#include "model/load_common.h"
#include "model/queries.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "env/options/nlp_options.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Linear search through a short list; an empty list accepts nothing.
bool status_in(int s, std::initializer_list<int> accepted) {
  for (int a : accepted)
    if (s == a) return true;
  return false;
}

// The three lists differ on purpose of use and must be kept apart: 7 passes for the model and the
// primal status but not for the dual, 13 passes for primal and dual but not for the model, and 14
// passes for the model alone. The codes 8 and 9 are refused by all three.
bool model_status_ok(int s) { return status_in(s, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14}); }
bool primal_status_ok(int s) { return status_in(s, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13}); }
bool dual_status_ok(int s) { return status_in(s, {1, 2, 3, 4, 5, 6, 10, 11, 12, 13}); }

// Keeps an existing record, so the loaders that call this add to what is already stored; only a
// model without a record gets a new one.
int ensure_solution(KXmodel m) { return m->pSolution ? 0 : mdl_init_lp_solution(m); }

// Sum of the row violations beyond tol at the given slacks (right-hand side minus
// activity); free rows and column bounds do not count.
double primal_infeasibility(KXmodel m, const double *slack, double tol) {
  // A violation counts in full once it exceeds tol, not just the part beyond it. With tol 1e-6, an
  // 'L' row at slack -0.5 adds 0.5, an 'E' row at slack 0.25 adds 0.25, and a 'G' row at slack -3
  // adds nothing, because its activity lies above the right-hand side.
  double sum = 0.0;
  for (int i = 0; i < m->nCons; ++i) {
    const double s = slack[i];
    switch (m->pachConTypes[i]) {
      case 'G':
        if (s > tol) sum += s;
        break;
      case 'L':
        if (s < -tol) sum -= s;
        break;
      case 'E':
        if (std::fabs(s) > tol) sum += std::fabs(s);
        break;
      default:
        break;
    }
  }
  return sum;
}

// Replaces the whole solution record, unlike load_dual, which fills the record in place. Dual
// values, model status or counts loaded earlier go with the old record, so a caller that loads
// several parts has to load the primal one first. Slacks, objective and infeasibility are
// optional; whichever is null is computed from x.
int load_primal(KXmodel m, const int *pStatus, const double *pObj, const double *x,
                const double *slack, const double *pInf) {
  if (!m || !pStatus || !x) return KXERR_ILLEGAL_NULL_POINTER;
  const int status = *pStatus;
  if (!primal_status_ok(status)) return KXERR_ERROR_IN_INPUT;

  // A fresh record; the old one stays until the new one exists.
  LpNlpSolution *old = m->pSolution;
  // The old record is only detached here, so that it can be put back if the new one cannot be
  // made. It is freed after that point has passed.
  m->pSolution = nullptr;
  int rc = mdl_init_lp_solution(m);
  if (rc) {
    m->pSolution = old;
    return rc;
  }
  mdl_free_lp_solution(&old);
  LpNlpSolution *s = m->pSolution;
  s->nPrimalStatus = status;
  // With this status the fresh record carries the status alone; x must still be non-null but is
  // not read.
  if (status == KX_STATUS_UNLOADED) return 0;

  // The copy of x comes first because the slack and objective computations below read padX, not
  // the caller's array.
  if (m->nVars > 0) std::memcpy(s->padX, x, sizeof(double) * m->nVars);
  if (m->nCons > 0) {
    if (slack) {
      std::memcpy(s->padS, slack, sizeof(double) * m->nCons);
    } else {
      int failures = 0;
      // Fills padS from the stored x. The slacks have to be in place before the infeasibility is
      // summed further down.
      rc = nlp_constraint_values(m, s->padX, s->padS, &failures, 0, 0);
      if (rc) return rc;
    }
  }
  if (pObj) {
    s->dPobj = *pObj;
  } else {
    rc = KXcalcObjFunc(m, s->padX, &s->dPobj);
    if (rc) return rc;
  }
  if (pInf) {
    s->dPinfeas = *pInf;
  } else {
    // The model's own feasibility tolerance decides what counts as violated; 1e-6 serves a model
    // that has no nonlinear option block.
    const double tol = m->pNlpOptions ? m->pNlpOptions->dFeasTol : 1e-6;
    // The sum covers rows only, so an x outside its column bounds does not show in it. A model
    // without rows gets 0.
    s->dPinfeas = m->nCons > 0 ? primal_infeasibility(m, s->padS, tol) : 0.0;
  }
  return 0;
}

// Writes the dual part into the current record and leaves the primal part alone. Nothing is
// computed here: reduced costs, infeasibility or objective that the caller leaves null keep the
// value the record already holds.
int load_dual(KXmodel m, const int *pStatus, const double *pObj, const double *y,
              const double *dj, const double *pInf) {
  if (!m || !pStatus || !y) return KXERR_ILLEGAL_NULL_POINTER;
  // Refused while nCbLocation is nonzero, before the record is touched; load_solution_info has the
  // same guard.
  if (m->nCbLocation != 0) return KXERR_INTERNAL_ERROR;
  const int status = *pStatus;
  if (!dual_status_ok(status)) return KXERR_ERROR_IN_INPUT;
  int rc = ensure_solution(m);
  if (rc) return rc;
  LpNlpSolution *s = m->pSolution;
  s->nDualStatus = status;
  if (status == KX_STATUS_UNLOADED) return 0;
  if (m->nCons > 0) std::memcpy(s->padY, y, sizeof(double) * m->nCons);
  if (dj && m->nVars > 0) std::memcpy(s->padDj, dj, sizeof(double) * m->nVars);
  if (pInf) s->dDinfeas = *pInf;
  if (pObj) s->dDobj = *pObj;
  return 0;
}

// ---- Block structures ----------------------------------------------------------

void block_message(KXmodel m, const char *text) {
  // Without a relay function the text is dropped, and the loader's return code is the only report.
  if (m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}

// The fixed text and the longest int together need fewer than 96 bytes, so the message is not cut.
void block_failure(KXmodel m, int code) {
  char text[96];
  std::snprintf(text, sizeof text, "\nFailed to load block stage structure (error: %d)...", code);
  block_message(m, text);
}

// Builds a complete block structure for the given row and column blocks (checked by
// the caller) in *out.  0 or 2001 (*out is then null).
int build_blocks(KXmodel m, int nBlocks, const int *rowBlock, const int *colBlock, int linkType,
                 BlockStructure **out) {
  *out = nullptr;
  // The fill cursors first: made once the structure exists, their failure lost it.
  std::vector<int> fill(static_cast<size_t>(nBlocks), 0);
  BlockStructure *b = nullptr;
  if (mdl_alloc_block_structure(&b, m->nCons, m->nVars)) return KXERR_NOT_ENOUGH_MEMORY;
  const int nc = m->nCons, nv = m->nVars;
  if (nc > 0) {
    // Both row arrays start out as the same copy of the caller's blocks; the column arrays below
    // are treated alike.
    std::memcpy(b->panRowBlock, rowBlock, sizeof(int) * nc);
    std::memcpy(b->panRowMap, rowBlock, sizeof(int) * nc);
  }
  if (nv > 0) {
    std::memcpy(b->panColBlock, colBlock, sizeof(int) * nv);
    std::memcpy(b->panColMap, colBlock, sizeof(int) * nv);
  }
  b->nLinkType = linkType;
  int rc = 0;
  // Each step runs only while rc is still 0, so the first failure skips the remaining allocations
  // and reaches the single cleanup below.
  rc = rc ? rc : mem_calloc_ints(&b->panBlockRows, nBlocks, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panBlockCols, nBlocks, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panBlockNnz, nBlocks, MEM_HERE);
  if (!rc) {
    rc = mem_malloc_int_arrays(&b->ppaiBlockRows, nBlocks, MEM_HERE);
    // The entries are null until their lists are allocated, so a cleanup after a partial build
    // does not meet uninitialised pointers.
    if (!rc) std::memset(b->ppaiBlockRows, 0, sizeof(int *) * nBlocks);
  }
  if (!rc) {
    rc = mem_malloc_int_arrays(&b->ppaiBlockCols, nBlocks, MEM_HERE);
    if (!rc) std::memset(b->ppaiBlockCols, 0, sizeof(int *) * nBlocks);
  }
  if (rc) {
    mdl_free_block_structure(&b);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  b->nBlocks = nBlocks;
  // The block numbers index the count arrays directly, which is why check_blocks must have passed
  // before this function is called.
  for (int j = 0; j < nv; ++j) {
    const int k = colBlock[j];
    ++b->panBlockCols[k];
    // Adds the full length of the column, whatever blocks its rows belong to. A column of block 2
    // with five entries, two of them in rows of block 0, adds 5 to block 2 and nothing to block 0.
    b->panBlockNnz[k] +=
        mdl_col_length(m, j);
  }
  for (int i = 0; i < nc; ++i) ++b->panBlockRows[rowBlock[i]];
  // The counts just made are the exact list sizes, so the sweeps below fill each list to its end.
  // A block without rows or columns asks for a list of length 0.
  for (int k = 0; !rc && k < nBlocks; ++k) {
    rc = mem_malloc_ints(&b->ppaiBlockRows[k], b->panBlockRows[k], MEM_HERE);
    if (!rc) rc = mem_malloc_ints(&b->ppaiBlockCols[k], b->panBlockCols[k], MEM_HERE);
  }
  if (rc) {
    mdl_free_block_structure(&b);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Lists in ascending index order, filled by one sweep each.
  for (int i = 0; i < nc; ++i) b->ppaiBlockRows[rowBlock[i]][fill[rowBlock[i]]++] = i;
  // After the row sweep each cursor stands at its block's row count; the column lists have to
  // start from 0 again.
  std::fill(fill.begin(), fill.end(), 0);
  // With colBlock {1, 0, 1}, column 0 goes to block 1, column 1 to block 0 and column 2 to block
  // 1, which gives the lists {1} and {0, 2}.
  for (int j = 0; j < nv; ++j) b->ppaiBlockCols[colBlock[j]][fill[colBlock[j]]++] = j;
  *out = b;
  return 0;
}

// Checks the blocks of every column, then of every row, against [0, nBlocks).
int check_blocks(KXmodel m, int nBlocks, const int *rowBlock, const int *colBlock) {
  // Columns come first, but both kinds of failure return the same code. Negative blocks are caught
  // too, among them the -1 that derive_blocks leaves on an index no range holds.
  for (int j = 0; j < m->nVars; ++j)
    if (colBlock[j] < 0 || colBlock[j] >= nBlocks) return KXERR_INDEX_OUT_OF_RANGE;
  for (int i = 0; i < m->nCons; ++i)
    if (rowBlock[i] < 0 || rowBlock[i] >= nBlocks) return KXERR_INDEX_OUT_OF_RANGE;
  return 0;
}

// The model takes ownership of b and the previous structure is freed. Callers reach this only with
// a complete structure, since nothing can be undone afterwards.
void install_blocks(KXmodel m, BlockStructure *b) {
  mdl_free_block_structure(&m->pBlockStructure);
  m->pBlockStructure = b;
}

// Takes one block number per row and per column. Null arguments return at once without a message;
// failures found in the checks and the build are also logged through block_failure.
int load_blocks(KXmodel m, int nBlocks, const int *rowBlock, const int *colBlock, int linkType) {
  if (!m || !rowBlock || !colBlock) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = 0;
  // The order matters: check_blocks needs a sensible nBlocks, and build_blocks needs blocks that
  // check_blocks has accepted.
  if (nBlocks < 1 || linkType < 0 || linkType > 6) rc = KXERR_ERROR_IN_INPUT;
  if (!rc) rc = check_blocks(m, nBlocks, rowBlock, colBlock);
  BlockStructure *b = nullptr;
  if (!rc) rc = build_blocks(m, nBlocks, rowBlock, colBlock, linkType, &b);
  if (rc) {
    block_failure(m, rc);
    return rc;
  }
  install_blocks(m, b);
  block_message(m, "\nLoaded block stage structure...");
  return 0;
}

// Block of index r under the starts first[0..nBlocks]: the first block whose range
// holds r, or -1.
void derive_blocks(int count, int nBlocks, const int *first, int *block) {
  // An index that no range covers keeps -1, which check_blocks later refuses.
  for (int r = 0; r < count; ++r) block[r] = -1;
  for (int b = 0; b < nBlocks; ++b) {
    // The ranges are clipped to [0, count) because this runs before check_starts, so a wild start
    // must not lead to a write outside block. For count 5 and starts {0, 2, 2, 5} the result is
    // {0, 0, 2, 2, 2}, with block 1 empty.
    const int lo = first[b] > 0 ? first[b] : 0;
    const int hi = first[b + 1] < count ? first[b + 1] : count;
    for (int r = lo; r < hi; ++r)
      if (block[r] < 0) block[r] = b;
  }
}

// Block starts must ascend within [0, count]: the stored starts are read as indices.
int check_starts(int nBlocks, const int *first, int count) {
  // Equal neighbours are accepted and mean an empty block.
  for (int k = 0; k <= nBlocks; ++k)
    if (first[k] < 0 || first[k] > count || (k > 0 && first[k] < first[k - 1]))
      return KXERR_INDEX_OUT_OF_RANGE;
  return 0;
}

// Takes nBlocks + 1 starts for rows and for columns, the last one being the end of the last block,
// and turns them into the per-index form that build_blocks expects. The starts themselves are then
// stored with the structure.
int load_temporal_blocks(KXmodel m, int nBlocks, const int *firstRow, const int *firstCol,
                         int linkType) {
  if (!m || !firstRow || !firstCol) return KXERR_ILLEGAL_NULL_POINTER;
  // A negative count leaves before the log message is possible; 0 goes on, derives no blocks and
  // is refused with a message below.
  if (nBlocks < 0) return KXERR_ERROR_IN_INPUT;
  // One buffer holds the row blocks followed by the column blocks.
  std::vector<int> work(static_cast<size_t>(m->nCons) + m->nVars);
  int *rowBlock = work.data(), *colBlock = work.data() + m->nCons;
  derive_blocks(m->nCons, nBlocks, firstRow, rowBlock);
  derive_blocks(m->nVars, nBlocks, firstCol, colBlock);

  int rc = 0;
  if (nBlocks < 1 || linkType < 0 || linkType > 6) rc = KXERR_ERROR_IN_INPUT;
  if (!rc) rc = check_starts(nBlocks, firstRow, m->nCons);
  if (!rc) rc = check_starts(nBlocks, firstCol, m->nVars);
  // Ascending starts may still leave a gap at either end. Starts {1, 3} over 3 rows pass
  // check_starts, but row 0 has no block and the load is refused here.
  if (!rc) rc = check_blocks(m, nBlocks, rowBlock, colBlock);
  BlockStructure *b = nullptr;
  if (!rc) rc = build_blocks(m, nBlocks, rowBlock, colBlock, linkType, &b);
  if (!rc) {
    // The structure is not yet installed, so if either array of starts cannot be allocated it is
    // freed as a whole and the model keeps its previous one.
    rc = mem_malloc_ints(&b->paiBlockFirstRow, static_cast<mem_count_t>(nBlocks) + 1, MEM_HERE);
    if (!rc) rc = mem_malloc_ints(&b->paiBlockFirstCol, static_cast<mem_count_t>(nBlocks) + 1, MEM_HERE);
    if (rc) {
      mdl_free_block_structure(&b);
    } else {
      std::memcpy(b->paiBlockFirstRow, firstRow, sizeof(int) * (static_cast<size_t>(nBlocks) + 1));
      std::memcpy(b->paiBlockFirstCol, firstCol, sizeof(int) * (static_cast<size_t>(nBlocks) + 1));
    }
  }
  if (rc) {
    block_failure(m, rc);
    return rc;
  }
  install_blocks(m, b);
  block_message(m, "\nLoaded block stage structure...");
  return 0;
}

}  // namespace

static int load_model_status(KXmodel pModel, int *pnStatus, int *pnErrorCode) {
  if (!pModel || !pnStatus || !pnErrorCode) return KXERR_ILLEGAL_NULL_POINTER;
  const int code = *pnErrorCode;
  // Accepts 0 for no error, or a code from 2001 to 2597.
  if (code != 0 && (code < 2001 || code >= 2598)) return KXERR_ERROR_IN_INPUT;
  pModel->nLastError = code;
  if (!model_status_ok(*pnStatus)) return KXERR_ERROR_IN_INPUT;
  const int rc = ensure_solution(pModel);
  if (rc) return rc;
  pModel->pSolution->nModelStatus = *pnStatus;
  return 0;
}

KXAPI int KXloadModelStatus(KXmodel pModel, int *pnStatus, int *pnErrorCode) {
  return run_model_change(pModel, [&] { return load_model_status(pModel, pnStatus, pnErrorCode); });
}

static int load_primal_solution(KXmodel pModel, int *pnPrimalStatus, double *pdObjval,
                                const double *padPrimal, const double *padSlack, double *pdPinfeas) {
  // Turns an exception from the code below into a return code, so that bad_alloc does not travel
  // on to the caller.
  try {
    return load_primal(pModel, pnPrimalStatus, pdObjval, padPrimal, padSlack, pdPinfeas);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadPrimalSolution(KXmodel pModel, int *pnPrimalStatus, double *pdObjval,
                               const double *padPrimal, const double *padSlack,
                               double *pdPinfeas) {
  return run_model_change(pModel, [&] {
    return load_primal_solution(pModel, pnPrimalStatus, pdObjval, padPrimal, padSlack, pdPinfeas);
  });
}

static int load_dual_solution(KXmodel pModel, int *pnDualStatus, double *pdDobjval,
                              const double *padDual, const double *padRedcosts, double *pdDinfeas) {
  return load_dual(pModel, pnDualStatus, pdDobjval, padDual, padRedcosts, pdDinfeas);
}

KXAPI int KXloadDualSolution(KXmodel pModel, int *pnDualStatus, double *pdDobjval,
                             const double *padDual, const double *padRedcosts,
                             double *pdDinfeas) {
  return run_model_change(pModel, [&] {
    return load_dual_solution(pModel, pnDualStatus, pdDobjval, padDual, padRedcosts, pdDinfeas);
  });
}

// Updates single fields of the current record: a null pointer leaves its field unchanged, so a
// caller can set just one value.
static int load_solution_info(KXmodel pModel, int *pnMethod, int *pnUnused, int *pnSimIter,
                              int *pnBarIter, int *pnNlpIter, int *pnPrimalStatus, int *pnDualStatus,
                              int *pnBasisStatus, double *pdPobj, double *pdDobj, double *pdPinfeas,
                              double *pdDinfeas) {
  (void)pnUnused;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nCbLocation != 0) return KXERR_INTERNAL_ERROR;
  const int rc = ensure_solution(pModel);
  if (rc) return rc;
  LpNlpSolution *s = pModel->pSolution;
  // The method field holds the method code plus one, as after the library's solves.
  if (pnMethod) s->nMethodPlus1 = *pnMethod + 1;
  // The iteration counts arrive as int and are held in double fields.
  if (pnSimIter) s->dSimIter = *pnSimIter;
  if (pnBarIter) s->dBarIter = *pnBarIter;
  if (pnNlpIter) s->dNlpIter = *pnNlpIter;
  if (pnPrimalStatus) s->nPrimalStatus = *pnPrimalStatus;
  if (pnDualStatus) s->nDualStatus = *pnDualStatus;
  if (pnBasisStatus) s->nBasisStatus = *pnBasisStatus;
  if (pdPobj) s->dPobj = *pdPobj;
  if (pdDobj) s->dDobj = *pdDobj;
  if (pdPinfeas) s->dPinfeas = *pdPinfeas;
  if (pdDinfeas) s->dDinfeas = *pdDinfeas;
  return 0;
}

KXAPI int KXloadSolutionInfo(KXmodel pModel, int *pnMethod, int *pnUnused, int *pnSimIter,
                             int *pnBarIter, int *pnNlpIter, int *pnPrimalStatus,
                             int *pnDualStatus, int *pnBasisStatus, double *pdPobj,
                             double *pdDobj, double *pdPinfeas, double *pdDinfeas) {
  return run_model_change(pModel, [&] {
    return load_solution_info(pModel, pnMethod, pnUnused, pnSimIter, pnBarIter, pnNlpIter,
                              pnPrimalStatus, pnDualStatus, pnBasisStatus, pdPobj, pdDobj,
                              pdPinfeas, pdDinfeas);
  });
}

static int load_block_structure(KXmodel pModel, int nBlock, const int *panRblock,
                                const int *panCblock, int nType) {
  // A model without data is refused before load_blocks runs, and so without a log message.
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  try {
    return load_blocks(pModel, nBlock, panRblock, panCblock, nType);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadBlockStructure(KXmodel pModel, int nBlock, const int *panRblock,
                               const int *panCblock, int nType) {
  return run_model_change(pModel, [&] {
    return load_block_structure(pModel, nBlock, panRblock, panCblock, nType);
  });
}

static int load_temporal_block_structure(KXmodel pModel, int nBlock, const int *paiRowBegin,
                                         const int *paiColBegin, int nType) {
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  try {
    return load_temporal_blocks(pModel, nBlock, paiRowBegin, paiColBegin, nType);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadTemporalBlockStructure(KXmodel pModel, int nBlock, const int *paiRowBegin,
                                       const int *paiColBegin, int nType) {
  return run_model_change(pModel, [&] {
    return load_temporal_block_structure(pModel, nBlock, paiRowBegin, paiColBegin, nType);
  });
}
