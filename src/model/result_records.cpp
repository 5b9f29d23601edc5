// Block structure, IIS and IUS result records, the binding-handle block, and the
// plain free-and-clear helper.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

// Counts bytes, the ending zero included, so a text has at most 254 characters.
constexpr int kBlockTextLen = 255;
constexpr int kBindingHandleCount = 12;
constexpr int kIusRecordCode = 551;

// The zeroed bytes serve as the record and no constructor runs, so T must be a plain struct.
// Zeroed pointers are what let the free routines run on a half-built record. On failure *p is not
// written.
template <typename T> int alloc_record(T **p) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(T), MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  *p = reinterpret_cast<T *>(raw);
  return 0;
}

}  // namespace

int mdl_free_block_structure(BlockStructure **pRecord) {
  if (!pRecord || !*pRecord) return 0;
  BlockStructure *b = *pRecord;
  mem_free(&b->pszPath);
  mem_free(&b->pszFileName);
  mem_free(&b->pszTitle);
  mem_free(&b->panColBlock);
  mem_free(&b->panRowBlock);
  mem_free(&b->panRowColBlock);
  mem_free(&b->panColMap);
  mem_free(&b->panRowMap);
  mem_free(&b->paiBlockFirstRow);
  mem_free(&b->paiBlockFirstCol);
  mem_free(&b->panBlockRows);
  mem_free(&b->panBlockCols);
  mem_free(&b->panBlockNnz);
  // The inner lists have to go before the arrays that hold their pointers, and nBlocks must still
  // match the length of those arrays. A freshly made record has nBlocks 0 and no lists, so the
  // loop does nothing.
  for (int k = 0; k < b->nBlocks; ++k) {
    if (b->ppaiBlockRows) mem_free(&b->ppaiBlockRows[k]);
    if (b->ppaiBlockCols) mem_free(&b->ppaiBlockCols[k]);
  }
  mem_free(&b->ppaiBlockRows);
  mem_free(&b->ppaiBlockCols);
  mem_free(pRecord);
  return 0;
}

// The new record is built aside and stored in *pRecord only when complete. The old one is released
// beforehand, so after a failed allocation *pRecord is null rather than the previous structure.
// Negative counts are taken as 0.
int mdl_alloc_block_structure(BlockStructure **pRecord, int nRows, int nCols) {
  if (!pRecord) return KXERR_ILLEGAL_NULL_POINTER;
  mdl_free_block_structure(pRecord);
  const int m = std::max(0, nRows);
  const int n = std::max(0, nCols);
  BlockStructure *b = nullptr;
  if (alloc_record(&b) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  b->nRows = m;
  b->nCols = n;
  b->nBlocks = 0;
  b->nLinkType = 1;
  int rc = 0;
  // Once one allocation fails, rc makes the remaining steps fall through to the single cleanup
  // below.
  if (!rc) rc = mem_calloc_ints(&b->panColBlock, n, MEM_HERE);
  if (!rc) rc = mem_calloc_ints(&b->panRowBlock, m, MEM_HERE);
  // Widening one operand first forms the sum in mem_count_t instead of int.
  if (!rc) rc = mem_calloc_ints(&b->panRowColBlock, static_cast<mem_count_t>(m) + n, MEM_HERE);
  if (!rc) rc = mem_calloc_chars(&b->pszPath, kBlockTextLen, MEM_HERE);
  if (!rc) rc = mem_calloc_chars(&b->pszFileName, kBlockTextLen, MEM_HERE);
  if (!rc) rc = mem_calloc_chars(&b->pszTitle, kBlockTextLen, MEM_HERE);
  // The copy writes 9 bytes, the ending zero included, and must wait for the allocation above to
  // succeed.
  if (!rc) std::strcpy(b->pszTitle, "NO_TITLE");
  if (!rc) rc = mem_calloc_ints(&b->panColMap, n, MEM_HERE);
  if (!rc) rc = mem_calloc_ints(&b->panRowMap, m, MEM_HERE);
  if (rc) {
    mdl_free_block_structure(&b);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  *pRecord = b;
  return 0;
}

int mdl_free_iis_record(IisResult **pRecord) {
  if (!pRecord || !*pRecord) return 0;
  // The arrays are reached through the record, so they are freed before it.
  mem_free(&(*pRecord)->paiRows);
  mem_free(&(*pRecord)->paiCols);
  mem_free(&(*pRecord)->panBndTypes);
  mem_free(pRecord);
  return 0;
}

// Any earlier result is dropped first, even if the new record cannot be made; the model then holds
// no IIS record.
int mdl_alloc_iis_record(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  mdl_free_iis_record(&model->pIisResult);
  const int m = std::max(0, model->nCons);
  const int n = std::max(0, model->nVars);
  IisResult *r = nullptr;
  if (alloc_record(&r) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // One spare entry each: a model without rows (only crossed bounds make it
  // infeasible) or without columns still hands the searches an array, since a null
  // array is what they refuse as a caller's error.  The room reported stays m and n.
  int rc = mem_calloc_ints(&r->paiRows, static_cast<mem_count_t>(m) + 1, MEM_HERE);
  if (!rc) rc = mem_calloc_ints(&r->paiCols, static_cast<mem_count_t>(n) + 1, MEM_HERE);
  if (!rc) rc = mem_calloc_ints(&r->panBndTypes, static_cast<mem_count_t>(n) + 1, MEM_HERE);
  if (rc) {
    mdl_free_iis_record(&r);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The spare entries do not show in the capacities: a model with 0 rows and 3 columns gets arrays
  // of 1 and 4 entries but reports 0 and 3.
  r->nRowsCap = m;
  r->nColsCap = n;
  model->pIisResult = r;
  return 0;
}

int mdl_free_ius_record(IusResult **pRecord) {
  if (!pRecord || !*pRecord) return 0;
  mem_free(&(*pRecord)->paiCols);
  mem_free(pRecord);
  return 0;
}

// Follows the same order as the IIS record: release the old one, build aside, attach last. The
// column array has exactly nColsCap entries here, without a spare one.
int mdl_alloc_ius_record(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  mdl_free_ius_record(&model->pIusResult);
  const int n = std::max(0, model->nVars);
  IusResult *r = nullptr;
  if (alloc_record(&r) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (mem_calloc_ints(&r->paiCols, n, MEM_HERE) != 0) {
    mdl_free_ius_record(&r);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  r->nColsCap = n;
  r->nAnalysisLevel = kIusRecordCode;
  model->pIusResult = r;
  return 0;
}

int mdl_alloc_java_handles(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  // Only the block itself is released; the handles stored in it are not looked at. If the
  // allocation below fails, the model is left without a block.
  mem_free(&model->pBindingHandles);
  void *block = nullptr;
  if (mem_calloc_words(&block, kBindingHandleCount) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  model->pBindingHandles = static_cast<void **>(block);
  return 0;
}

int mdl_free_and_null(void **pBlock) {
  if (pBlock) mem_free(pBlock);
  return 0;
}
