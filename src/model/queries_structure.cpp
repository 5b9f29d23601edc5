// Getters of the structured data kinds: sets, semicontinuous columns, quadratic terms
// and cones.
#include <cstring>

#include "model/model.h"
#include "model/queries.h"

namespace {

// Cardinality reported for a set: 1 for a type-1 set, the stored cardinality for a
// cardinality set (type 4), 0 otherwise.
int set_cardinality(KXmodel m, int k) {
  // The type is held as a number in a char, not as a digit character. Going through unsigned char
  // keeps codes above 127 from turning negative where char is signed.
  const int type = static_cast<unsigned char>(m->pachSETtype[k]);
  if (type == 1) return 1;
  // A model without a cardinality array reports 0 here instead of reading through a null pointer.
  if (type == 4) return m->paiCardnum ? m->paiCardnum[k] : 0;
  return 0;
}

// True when every quadratic block lies inside the term arrays and the block lengths
// add up to the term count.
bool qc_blocks_consistent(KXmodel m) {
  long long sum = 0;
  // The larger of the term count and the allocated room is the limit, so a block is refused only
  // when it ends past both.
  const int cap = m->nQCnnz > m->nQCnnzAlloc ? m->nQCnnz : m->nQCnnzAlloc;
  for (int c = 0; c < m->nQCRows; ++c) {
    const int beg = m->paiQCBlockBeg[c], len = m->panQCBlockLen[c];
    // The sum is widened before the addition: a start of 2147483647 with length 1 would overflow
    // an int and could slip under the limit.
    if (len < 0 || beg < 0 || static_cast<long long>(beg) + len > cap) return false;
    sum += len;
  }
  // KXgetQCData packs the blocks one after another, so this total is also the number of entries it
  // writes to each output array. Blocks of 3 and 2 terms pass with a term count of 5 and fail with
  // 6.
  return sum == m->nQCnnz;
}

}  // namespace

// Null outputs are skipped one by one, so a caller can ask for the two counts first, size its
// arrays and call again.
KXAPI int KXgetSETSData(KXmodel pModel, int *piNsets, int *piNtnz, char *pachSETtype,
                        int *piCardnum, int *piNnz, int *piBegset, int *piVarndx) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const KXmodel m = pModel;
  if (piNsets) *piNsets = m->nSets;
  if (piNtnz) *piNtnz = m->nSETnnz;
  int running = 0;
  for (int k = 0; k < m->nSets; ++k) {
    const int len = m->panSETlen[k];
    if (pachSETtype) pachSETtype[k] = m->pachSETtype[k];
    if (piCardnum) piCardnum[k] = set_cardinality(m, k);
    if (piNnz) piNnz[k] = len;
    // Starts refer to the packed output, not to the model's own storage: lengths 3, 0 and 2 give
    // starts 0, 3 and 3. No closing start is written, so the last set ends at its start plus its
    // length.
    if (piBegset) piBegset[k] = running;
    if (piVarndx && len > 0)
      std::memcpy(piVarndx + running, m->paiSETvarndx + m->paiSETbegcol[k], sizeof(int) * len);
    running += len;
  }
  return 0;
}

KXAPI int KXgetSETSDatai(KXmodel pModel, int iSet, char *pachSETType, int *piCardnum, int *piNnz,
                         int *piVarndx) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const KXmodel m = pModel;
  // The index is checked before anything is written, so a refused call leaves the outputs as they
  // were.
  if (iSet < 0 || iSet >= m->nSets) return KXERR_INDEX_OUT_OF_RANGE;
  const int len = m->panSETlen[iSet];
  if (pachSETType) pachSETType[0] = m->pachSETtype[iSet];
  if (piCardnum) piCardnum[0] = set_cardinality(m, iSet);
  if (piNnz) piNnz[0] = len;
  if (piVarndx && len > 0)
    std::memcpy(piVarndx, m->paiSETvarndx + m->paiSETbegcol[iSet], sizeof(int) * len);
  return 0;
}

KXAPI int KXgetSemiContData(KXmodel pModel, int *piNvars, int *piVarndx, double *padC1,
                            double *padC2) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const KXmodel m = pModel;
  if (piNvars) *piNvars = m->nSCVars;
  for (int k = 0; k < m->nSCVars; ++k) {
    const int j = m->paiSCvarndx[k];
    if (piVarndx) piVarndx[k] = j;
    if (padC1) padC1[k] = m->padSClower[k];
    // The lower value is stored by position in the semicontinuous list, the upper one by column.
    // If entry 0 names column 7, the pair comes from padSClower[0] and padU[7].
    if (padC2) padC2[k] = m->padU[j];
  }
  return 0;
}

KXAPI int KXgetQCData(KXmodel pModel, int *paiQCrows, int *paiQCcols1, int *paiQCcols2,
                      double *padQCcoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  // With no terms the call succeeds without touching the outputs or reading the block arrays.
  if (m->nQCnnz < 1) return 0;
  // Blocks that do not cover the terms exactly are a broken invariant of the model.
  if (!qc_blocks_consistent(m)) return KXERR_INTERNAL_ERROR;
  // The output position advances by block length alone, so gaps between blocks in the model's
  // arrays are closed in the copy.
  int out = 0;
  for (int c = 0; c < m->nQCRows; ++c) {
    const int beg = m->paiQCBlockBeg[c], len = m->panQCBlockLen[c];
    if (paiQCrows) std::memcpy(paiQCrows + out, m->paiQCrows + beg, sizeof(int) * len);
    if (paiQCcols1) std::memcpy(paiQCcols1 + out, m->paiQCcols1 + beg, sizeof(int) * len);
    if (paiQCcols2) std::memcpy(paiQCcols2 + out, m->paiQCcols2 + beg, sizeof(int) * len);
    if (padQCcoef) std::memcpy(padQCcoef + out, m->padQCcoef + beg, sizeof(double) * len);
    out += len;
  }
  return 0;
}

// Finds the block of row iCon by a forward walk from a cursor kept in the model, so a caller that
// asks for rows in ascending order does not search from the start each time. The walk relies on
// paiQCBlockRow being ascending. A row without a block yields count 0 and return code 0.
KXAPI int KXgetQCDatai(KXmodel pModel, int iCon, int *pnQCnnz, int *paiQCcols1, int *paiQCcols2,
                       double *padQCcoef) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  int c = m->nQCRowCursor;
  // The range tests must come first, since the cursor may be stale and the last test indexes with
  // it. A row before the cursor's block restarts the walk at 0.
  if (c < 0 || c >= m->nQCRows || iCon < m->paiQCBlockRow[c]) c = 0;
  m->nQCRowCursor = c;
  while (c < m->nQCRows && m->paiQCBlockRow[c] < iCon) m->nQCRowCursor = ++c;
  int count = 0;
  if (c < m->nQCRows && m->paiQCBlockRow[c] == iCon) {
    count = m->panQCBlockLen[c];
    const int beg = m->paiQCBlockBeg[c];
    if (paiQCcols1) std::memcpy(paiQCcols1, m->paiQCcols1 + beg, sizeof(int) * count);
    if (paiQCcols2) std::memcpy(paiQCcols2, m->paiQCcols2 + beg, sizeof(int) * count);
    if (padQCcoef) std::memcpy(padQCcoef, m->padQCcoef + beg, sizeof(double) * count);
  } else if (c > 0) {
    // On a miss the cursor goes back to the last block before iCon. With block rows 2, 5 and 9,
    // asking for 7 walks to index 2, finds 9 and stores 1; a following request for 5 then matches
    // at once. After a walk past the end this also keeps the cursor in range.
    m->nQCRowCursor = c - 1;
  }
  if (pnQCnnz) *pnQCnnz = count;
  return 0;
}

KXAPI int KXgetConeDatai(KXmodel pModel, int iCone, char *pachConeType, int *piNnz, int *piCols) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  if (iCone < 0 || iCone >= m->nCones) return KXERR_INDEX_OUT_OF_RANGE;
  const int len = m->panConeLen[iCone];
  if (pachConeType) *pachConeType = m->pachConeTypes[iCone];
  if (piNnz) *piNnz = len;
  // A cone's columns are one contiguous slice of paiConecols, so a single copy delivers them in
  // stored order.
  if (piCols && len > 0)
    std::memcpy(piCols, m->paiConecols + m->paiConebegcone[iCone], sizeof(int) * len);
  return 0;
}
