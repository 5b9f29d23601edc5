// Getters of the instruction lists: the whole loaded program set and the property
// code of one row or of the objective.
#include <cstring>

#include "model/model.h"
#include "nlp/loader/records.h"

// Collects the program set into packed arrays. Each output pointer may be null and is then
// skipped. The caller's panCode must hold the first objective's length plus the sum of all row
// lengths, since nothing here checks its size.
KXAPI int KXgetInstruct(KXmodel pModel, int *pnObjSense, char *pachConType, char *pachVarType,
                        int *panCode, double *padNumVal, double *padVarVal, int *panObjBeg,
                        int *panObjLen, int *paiConBeg, int *panConLen, double *padLB,
                        double *padUB) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const InstructionList *il = pModel->pInstructList;
  // Refused before any output is written, so a failed call leaves the caller's arrays as they
  // were.
  if (!pModel->nInstructLoaded || !il || !il->pObjectives || !il->pRows || !il->pVars)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  const CodeBlock &obj = *il->pObjectives;
  const CodeBlock &rows = *il->pRows;
  const NlpVarData &vars = *il->pVars;

  const bool haveObj = obj.nFuncs > 0;
  const int objLen = haveObj ? obj.panLength[0] : 0;
  // Only a type of 'G' on the first objective gives KX_MAX; any other type, a missing type array
  // or no objective at all gives KX_MIN.
  if (pnObjSense)
    *pnObjSense = (haveObj && obj.pachType && obj.pachType[0] == 'G') ? KX_MAX : KX_MIN;
  if (pachConType && rows.nFuncs > 0) std::memcpy(pachConType, rows.pachType, rows.nFuncs);
  if (pachVarType && vars.nCount > 0 && vars.pachType)
    std::memcpy(pachVarType, vars.pachType, vars.nCount);

  // Code: the first objective's function, then the rows' functions one after another,
  // so that the row begins below address them.
  if (panCode) {
    if (objLen > 0) std::memcpy(panCode, obj.paiCode + obj.paiBegin[0], sizeof(int) * objLen);
    // Rows follow the objective directly. With an objective of 5 codes and rows of 3 and 4, the
    // rows land at 5 and 8 and 12 ints are written.
    int out = objLen;
    for (int i = 0; i < rows.nFuncs; ++i) {
      const int len = rows.panLength[i];
      if (len > 0) std::memcpy(panCode + out, rows.paiCode + rows.paiBegin[i], sizeof(int) * len);
      out += len;
    }
  }
  const NumberTable *numbers = il->pNumbers;
  if (padNumVal && numbers && numbers->nCount > 0)
    std::memcpy(padNumVal, numbers->padValues, sizeof(double) * numbers->nCount);
  if (vars.nCount > 0) {
    if (padVarVal) std::memcpy(padVarVal, vars.padStart, sizeof(double) * vars.nCount);
    if (padLB) std::memcpy(padLB, vars.padLower, sizeof(double) * vars.nCount);
    if (padUB) std::memcpy(padUB, vars.padUpper, sizeof(double) * vars.nCount);
  }
  if (panObjBeg) *panObjBeg = 0;
  if (panObjLen) *panObjLen = objLen;
  // Advances by the same lengths as the copy above, so the begins also hold when panCode is null.
  int beg = objLen;
  for (int i = 0; i < rows.nFuncs; ++i) {
    if (paiConBeg) paiConBeg[i] = beg;
    if (panConLen) panConLen[i] = rows.panLength[i];
    beg += rows.panLength[i];
  }
  return 0;
}

KXAPI int KXgetConstraintProperty(KXmodel pModel, int iCon, int *pnProperty) {
  if (!pModel || !pnProperty) return KXERR_ILLEGAL_NULL_POINTER;
  const InstructionList *il = pModel->pInstructList;
  if (!il) return KXERR_ILLEGAL_NULL_POINTER;
  if (iCon < -1 || iCon >= pModel->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  const CodeBlock *block = iCon == -1 ? il->pObjectives : il->pRows;
  const int k = iCon == -1 ? 0 : iCon;
  // The index was checked against nCons, but panProperty is sized by the block's functions, so k
  // needs its own bound.
  if (!block || !block->panProperty || k >= block->nFuncs) return KXERR_ILLEGAL_NULL_POINTER;
  *pnProperty = block->panProperty[k];
  return 0;
}
