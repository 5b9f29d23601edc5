// LP presolve that never reduces: every model is reported as "nothing removed", so
// the solve roads take their direct route.  The real reductions replace this file.
#include "presolve/presolve_lp.h"
#include "presolve/presolve_record.h"
#include "runtime/mem.h"

struct PresolveRecord {
  int nLevel;       // presolve level the record was made with
  int nPathMarker;  // 0 LP road, 1 quadratic and nonlinear path
  int nBasisFlag;   // nonzero when postsolve restores a basis
};

int pre_presolve_lp(KXmodel model, KXmodel *pReduced, PresolveRecord *record, int level,
                    int, int, double, int *pStatus, int, int, int, int, int) {
  if (!model || !pReduced || !record || !pStatus) return KXERR_ILLEGAL_NULL_POINTER;
  *pReduced = nullptr;
  record->nLevel = level;
  *pStatus = PRE_STATUS_NO_REDUCTION;
  return 0;
}

int pre_postsolve_lp(KXmodel, KXmodel model, PresolveRecord *record, int reducedResult) {
  if (!model || !record) return KXERR_ILLEGAL_NULL_POINTER;
  // No record of this presolve holds reductions to undo, so there is nothing that
  // could map a solution back.
  return reducedResult ? reducedResult : KXERR_INTERNAL_ERROR;
}

int pre_record_alloc(PresolveRecord **pRecord) {
  if (!pRecord) return KXERR_ILLEGAL_NULL_POINTER;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(PresolveRecord), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *pRecord = reinterpret_cast<PresolveRecord *>(raw);
  return 0;
}

int pre_record_level(const PresolveRecord *record) { return record ? record->nLevel : -1; }
int pre_record_path(const PresolveRecord *record) { return record ? record->nPathMarker : -1; }
void pre_record_set_path(PresolveRecord *record, int path) {
  if (record) record->nPathMarker = path;
}
int pre_record_basis_flag(const PresolveRecord *record) {
  return record ? record->nBasisFlag : 0;
}
