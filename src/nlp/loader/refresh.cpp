// Rebuild of a loaded model's form after its instruction lists were rewritten in place
// outside a load (a host's own KXlinearizeModel or KXconvexrelaxModel call): the linear data, types, pattern
// and quadratic form are derived again from the lists, the way a load derives them, so
// that the rows and columns the rewrite added are part of the model that is solved.
// The linearisation report, the operator-code list, the derivation depth and the count
// of functions a relaxation pass marked as the original ones survive.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"

namespace {

// The fields of the model that the release of its form clears but a rebuild keeps.
struct Kept {
  int rowsBefore, varsBefore, intsBefore, rowsAdded, varsAdded, intsAdded, intsAfter;
  int objCount, objCap, rowCount, rowCap;
  int *objList, *rowList;
  int opCount, opCap;
  int *opCodes;
  int depth, gopFuncs;
  bool start;
};

Kept detach(KXmodel m) {
  Kept k{m->nLnzRowsBefore, m->nLnzVarsBefore, m->nLnzIntsBefore, m->nLnzRowsAdded,
         m->nLnzVarsAdded,  m->nLnzIntsAdded,  m->nLnzIntsAfter,  m->nLnzObjCount,
         m->nLnzObjCap,     m->nLnzRowCount,   m->nLnzRowCap,     m->paiLnzObjList,
         m->paiLnzRowList,  m->nOpCodeCount,   m->nOpCodeCap,     m->paiOpCodes,
         m->nDeriveDepth,   m->nGopFuncCount,   m->padVarStartPoint != nullptr};
  m->paiLnzObjList = m->paiLnzRowList = nullptr;
  m->paiOpCodes = nullptr;
  return k;
}

void attach(KXmodel m, const Kept &k) {
  mem_free(&m->paiLnzObjList);
  mem_free(&m->paiLnzRowList);
  mem_free(&m->paiOpCodes);
  m->nLnzRowsBefore = k.rowsBefore;
  m->nLnzVarsBefore = k.varsBefore;
  m->nLnzIntsBefore = k.intsBefore;
  m->nLnzRowsAdded = k.rowsAdded;
  m->nLnzVarsAdded = k.varsAdded;
  m->nLnzIntsAdded = k.intsAdded;
  m->nLnzIntsAfter = k.intsAfter;
  m->nLnzObjCount = k.objCount;
  m->nLnzObjCap = k.objCap;
  m->paiLnzObjList = k.objList;
  m->nLnzRowCount = k.rowCount;
  m->nLnzRowCap = k.rowCap;
  m->paiLnzRowList = k.rowList;
  m->nOpCodeCount = k.opCount;
  m->nOpCodeCap = k.opCap;
  m->paiOpCodes = k.opCodes;
  m->nDeriveDepth = k.depth;
  m->nGopFuncCount = k.gopFuncs;
}

int rebuild(KXmodel m, const Kept &k, int *callbacks) {
  InstructionList *il = m->pInstructList;
  m->nInstructLoaded = 1;
  il->nFailingFunc = -2;
  int cls = 0;
  const int rc = inl_validate_functions(m, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &cls);
  return rc ? rc : inl_derive_model_form(m, false, k.start, callbacks);
}

}  // namespace

int inl_derive_model_form(KXmodel m, bool added, bool start, int *callbacks) {
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  mem_free(&vars->padWork);
  if (mem_calloc_doubles(&vars->padWork, std::max(vars->nCount, 1), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  int quadCheck = 0;
  int rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, &quadCheck);
  if (rc) return rc;
  il->nQuadForm = quadCheck ? 1 : 0;
  il->nLinearMarker = quadCheck ? vars->nCount : -1;
  if (inl_alloc_lp_part_work(il, vars->nCount)) return KXERR_NOT_ENOUGH_MEMORY;
  rc = inl_analyse_functions(m);
  rc = rc ? rc : inl_load_model_form(m, InlLoadKind{added});
  return rc ? rc : inl_finish_load(m, start, callbacks);
}

int inl_refresh_model_form(KXmodel m) {
  if (!m || !m->pInstructList || !m->nInstructLoaded) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  const int nConsOld = m->nCons, nVarsOld = m->nVars;
  const Kept kept = detach(m);
  inl_release_model_form(m);
  m->nDeriveDepth = kept.depth;
  m->nGopFuncCount = kept.gopFuncs;
  m->nInstructLoading = 1;
  int callbacks = 0;
  int rc = rebuild(m, kept, &callbacks);
  if (!rc) rc = inl_extend_model_arrays(m, nConsOld, nVarsOld);
  attach(m, kept);
  if (rc) {
    if (rc == EV_DOMAIN_FAULT) rc = KXERR_NUMERICAL_INSTABILITY;
    inl_undo_load(m, callbacks, true);
    m->nLoadState = KX_STATUS_UNLOADED;
    return rc;
  }
  m->nLoadState = KX_STATUS_LOADED;
  m->nInstructAnalysed = 1;
  m->nInstructLoading = 0;
  return 0;
}
