// Model creation, clearing and deletion, and the environment's model list.
#include <cstring>

#include "nlp/reform/reform_records.h"
#include "mip/cut_pool.h"
#include "model/hook_forward.h"
#include "model/model_life.h"
#include "model/model_list_guard.h"
#include "model/reduced_chain.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "runtime/lock.h"
#include "runtime/mem.h"
#include "stoch/stoc_free.h"
#include "driver/ext_solver.h"
#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "env/options/lp_options.h"
#include "driver/info/model_stats.h"
#include "runtime/lmatrix.h"
#include "runtime/guard.h"

namespace {

// Removes the model's node from its environment's list; returns the node or null when
// the list does not hold the model.  The caller holds the list's guard.
ModelListNode *unlink_model(KXmodel model) {
  KXenv env = model->pEnv;
  // The walk holds the address of the pointer that leads to each node, not the node itself, so the
  // head needs no special case. With A, B, C listed and B removed, link ends as the address of A's
  // pNext, which then receives C.
  ModelListNode **link = &env->models;
  while (*link) {
    if ((*link)->pModel == model) {
      ModelListNode *node = *link;
      *link = node->pNext;
      // The node is detached but not freed, and its pNext still holds the old successor. The
      // caller now owns it.
      return node;
    }
    link = &(*link)->pNext;
  }
  return nullptr;
}

// Gives the model its own copy of an environment block, so later changes to one do not show in the
// other. The copy is bytewise: a pointer inside T would be shared, not duplicated.
template <typename T> int copy_block(T **dst, const T *src) {
  *dst = nullptr;
  // A missing source block counts as success and leaves the copy null, so an option pointer of a
  // model can be null without any allocation having failed.
  if (!src) return 0;
  char *raw = nullptr;
  if (mem_malloc_chars(&raw, sizeof(T), MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(raw, src, sizeof(T));
  *dst = reinterpret_cast<T *>(raw);
  return 0;
}

}  // namespace

// The copies go first because their pointers live in the record, which the last call frees.
void mdl_free_record(KXmodel *pModel) {
  KXmodel model = *pModel;
  mem_free(&model->pdTimeLimit);
  mem_free(&model->pLpOptions);
  mem_free(&model->pMipOptions);
  mem_free(&model->pNlpOptions);
  mem_free(&model->pGopOptions);
  mem_free(&model->pIisOptions);
  mem_free(pModel);
}

// Sets just the defaults that differ from zero, so it relies on a zero-filled record. It also
// overwrites pCutPool with a new pool; a pool already held there must be freed beforehand.
void mdl_reset_fields(KXmodel model) {
  model->nLoadState = KX_STATUS_UNLOADED;
  model->nStringLenLimit = 20;
  model->nUseNameData = 1;
  model->nObjSense = KX_MIN;
  model->dObjPrintMul = 1.0;
  for (double &r : model->adDispatchRatio) r = 1.0;
  model->dInstMinCoef = 1e30;
  model->dInstMaxCoef = 0.0;
  model->nInstMinCoefVar = model->nInstMinCoefCon = -2;
  model->nInstMaxCoefVar = model->nInstMaxCoefCon = -2;
  model->nGopInfoCache = -1;
  model->nAppendedRowBoundary = 1;
  model->branchHintCol = -1;
  model->branchHintKind = 0;
  model->branchHintPoint = 0.0;
  model->nSetWorkStart = -1;
  model->nInstructWorkStart = -1;
  model->tsStart = tim_now();
  model->tsLastCallback = tim_clock_now();
  // A failed allocation is not reported from here, since the function returns nothing.
  // KXcreateModel tests the pointer once the model can be deleted normally.
  model->pCutPool = pool_alloc();
  model->nCutPoolMergeCurrent = 1;
  io_hash_clear(&model->varHash);
  io_hash_clear(&model->conHash);
  io_hash_clear(&model->coneHash);
  io_hash_clear(&model->stageHash);
}

// Empties the model but keeps the record usable: it stays in the environment's list, with its
// options and time limit. A null model is accepted and returns 0.
int mdl_free_contents(KXmodel m) {
  if (!m) return 0;
  m->nLoadState = KX_STATUS_UNLOADED;
  m->pfCallback = nullptr;
  m->pvCbData = nullptr;
  mdl_link_store(&m->pProgressFrom, nullptr);
  mdl_link_store(&m->pLogFrom, nullptr);
  mdl_link_store(&m->pIncumbentFrom, nullptr);
  mdl_link_store(&m->pGopFrom, nullptr);

  mdl_free_lp_solution(&m->pSolution);
  mdl_free_mip_solution(&m->pMipSolution);
  mdl_free_gop_solution(&m->pGopSolution);
  mdl_free_block_structure(&m->pBlockStructure);
  mdl_free_iis_record(&m->pIisResult);
  mdl_free_ius_record(&m->pIusResult);
  mem_free(&m->pBindingHandles);
  mem_free(&m->pBindingTable);
  mem_free(&m->panPriority);

  // These calls take the whole model and find what they release through its fields, so they must
  // come before the memset below.
  KXfreeSolverMemory(m);
  KXfreeHashMemory(m);
  KXfreeCutpool(m);
  sp_free_model_record(m);

  mem_free(&m->pszTitle);
  mem_free(&m->pszObjName);
  mem_free(&m->pszRhsName);
  mem_free(&m->pszRngName);
  mem_free(&m->pszBndName);
  mem_free(&m->paiConNameOfs);
  mem_free(&m->pachConNames);
  mem_free(&m->paiVarNameOfs);
  mem_free(&m->pachVarNames);
  mem_free(&m->pachStageNames);
  mem_free(&m->paiStageNameOfs);
  mem_free(&m->paiStageNameCode);
  mem_free(&m->paiConeNameOfs);
  mem_free(&m->pachConeNames);

  mem_free(&m->padAcoef);
  mem_free(&m->paiAcols);
  mem_free(&m->panAcols);
  mem_free(&m->paiArows);
  mem_free(&m->paiColScanPos);
  // This pointer is just cleared, as it is not released here as a block of its own.
  m->panRowNnz = nullptr;
  mem_free(&m->padB);
  mem_free(&m->padR);
  mem_free(&m->padC);
  mem_free(&m->padL);
  mem_free(&m->padU);
  mem_free(&m->pachConTypes);
  mem_free(&m->pachVarTypes);
  mem_free(&m->paiWork3);
  mem_free(&m->pszFileErrText);

  mem_free(&m->panQCBlockLen);
  mem_free(&m->paiQCBlockRow);
  mem_free(&m->paiQCRowBlock);
  mem_free(&m->paiQCBlockBeg);
  mem_free(&m->panQCConeClass);
  mem_free(&m->paiQCrows);
  mem_free(&m->paiQsubElimRow);
  mem_free(&m->paiQsubElimCol);
  mem_free(&m->paiQsubHeadCol);
  mem_free(&m->paiQsubHeadCone);
  m->nQsubElim = m->nQsubFreeHeads = 0;
  mem_free(&m->paiQCcols1);
  mem_free(&m->paiQCcols2);
  mem_free(&m->padQCcoef);
  mem_free(&m->padQCdiag);
  mem_free(&m->pachSETtype);
  mem_free(&m->paiCardnum);
  mem_free(&m->paiSETbegcol);
  mem_free(&m->paiSETvarndx);
  mem_free(&m->panSETlen);
  mem_free(&m->pachConeTypes);
  mem_free(&m->paiConebegcone);
  mem_free(&m->paiConecols);
  mem_free(&m->panConeLen);
  mem_free(&m->pachVarConeCount);
  mem_free(&m->paiSCvarndx);
  mem_free(&m->paiSCpos);
  mem_free(&m->padSClower);

  inl_free_nlp_record(&m->pInstructList);
  lin_free_reduction_record(&m->pReductionRecord);
  mem_free(&m->paiOpCodes);
  mem_free(&m->paiLnzObjList);
  mem_free(&m->paiLnzRowList);
  mem_free(&m->paiRelaxedOps);
  m->nRelaxedOpCount = m->nRelaxedOpCap = 0;
  mem_free(&m->paiInstRowBeg);
  mem_free(&m->paiInstRowCols);
  mem_free(&m->padInstRowCoef);
  mem_free(&m->panInstRowLen);
  mem_free(&m->paiNLPobj);
  mem_free(&m->paiNLPobjPos);
  mem_free(&m->paiNLPcols);
  mem_free(&m->panNLPcols);
  mem_free(&m->paiNLPpos);
  mem_free(&m->panNLPRowLen);
  mem_free(&m->pachGradRows);
  mem_free(&m->paiGradWork);
  mem_free(&m->padGradWork);
  mem_free(&m->padVarStartPoint);
  mem_free(&m->padMIPStartPoint);
  mem_free(&m->padReformKeptStart);
  mem_free(&m->padReformKeptMIPStart);
  mem_free(&m->pIterCounters);
  mem_free(&m->pModelStats);
  util_lmat_free(&m->pNlpMat1);
  util_lmat_free(&m->pNlpMat2);
  util_lmat_free(&m->pNlpMat3);

  // The task is released through the function table the environment holds, so the environment must
  // still exist when a model with such a task is cleared.
  if (m->pExtSolverData) {
    ExtSolverRecord *ext = m->pEnv ? m->pEnv->extSolver : nullptr;
    if (ext && ext->releaseTask) ext->releaseTask(&m->pExtSolverData, ext);
    m->pExtSolverData = nullptr;
  }

  // Every field back to zero except the environment link, the option copies and
  // the time-limit copy.
  KXenv env = m->pEnv;
  // The record owns these copies and mdl_free_record releases them later. Without the saved
  // pointers the memset would lose them.
  double *timeLimit = m->pdTimeLimit;
  LpOptions *lp = m->pLpOptions;
  MipOptions *mip = m->pMipOptions;
  NlpOptions *nlp = m->pNlpOptions;
  GopOptions *gop = m->pGopOptions;
  IisOptions *iis = m->pIisOptions;
  // The memset also wipes chOrigin, so a model marked with mdl_mark_kept loses its mark when its
  // contents are cleared.
  std::memset(static_cast<void *>(m), 0, sizeof(*m));
  m->pEnv = env;
  m->pdTimeLimit = timeLimit;
  m->pLpOptions = lp;
  m->pMipOptions = mip;
  m->pNlpOptions = nlp;
  m->pGopOptions = gop;
  m->pIisOptions = iis;
  // Zero is not the resting value of the fields from here on, so they are set again. No new cut
  // pool is made: pCutPool stays null after a clear.
  m->nObjSense = KX_MIN;
  m->nLoadState = KX_STATUS_UNLOADED;
  m->dObjPrintMul = 1.0;
  m->dInstMinCoef = 1e30;
  m->dInstMaxCoef = -1e30;
  m->nInstMinCoefVar = m->nInstMinCoefCon = -1;
  m->nInstMaxCoefVar = m->nInstMaxCoefCon = -1;
  m->nGopInfoCache = -1;
  m->nAppendedRowBoundary = 1;
  return 0;
}

KXAPI KXmodel KXcreateModel(KXenv env, int *pnErrorcode) {
  int dummy = 0;
  // The error pointer is optional; a local stands in for it so that the code below can store
  // without testing.
  int *err = pnErrorcode ? pnErrorcode : &dummy;
  if (!env) {
    *err = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  *err = 0;
  char *raw = nullptr;
  // Zero filling matters twice: mdl_reset_fields leaves many fields alone, and the clean-up of a
  // half-built model must find null in the pointers not yet set.
  if (mem_calloc_chars(&raw, sizeof(KXmodelRec), MEM_HERE) != 0) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  KXmodel model = reinterpret_cast<KXmodel>(raw);
  mdl_reset_fields(model);

  ModelListNode *node = nullptr;
  if (mem_calloc_chars(reinterpret_cast<char **>(&node), sizeof(ModelListNode), MEM_HERE) != 0) {
    // The model is neither listed nor tied to an environment yet, and KXdeleteModel would refuse
    // it, so the pool and the record are released by hand.
    KXfreeCutpool(model);
    mem_free(&model);
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  node->pModel = model;
  {
    // The guard covers just the two pointer writes that put the node at the head; the node was
    // allocated beforehand, so no failure can occur while the lock is held.
    ModelListGuard guard(env);
    node->pNext = env->models;
    env->models = node;
  }
  // From here on the model has both a list node and an environment, which is what KXdeleteModel
  // needs to undo a later failure.
  model->pEnv = env;

  // The first failure sets rc and skips the remaining steps, whose pointers then stay null.
  int rc = 0;
  if (mem_malloc_doubles(&model->pdTimeLimit, 1, MEM_HERE) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  // The model holds its own value: an environment limit of 60.0 is copied as 60.0, and an
  // environment without one gives -1.0.
  if (!rc) *model->pdTimeLimit = env->timeLimit ? *env->timeLimit : -1.0;
  if (!rc) rc = copy_block(&model->pLpOptions, env->lpOptions);
  if (!rc) rc = copy_block(&model->pMipOptions, env->mipOptions);
  if (!rc) rc = copy_block(&model->pNlpOptions, env->nlpOptions);
  if (!rc) rc = copy_block(&model->pGopOptions, env->gopOptions);
  if (!rc) rc = copy_block(&model->pIisOptions, env->iisOptions);
  if (!rc) rc = mem_calloc_doubles(&model->pIterCounters, 7, MEM_HERE);
  if (!rc) {
    char *stats = nullptr;
    rc = mem_calloc_chars(&stats, sizeof(ModelStats), MEM_HERE);
    model->pModelStats = reinterpret_cast<ModelStats *>(stats);
  }
  if (!rc && !model->pCutPool) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (rc) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    // Unlinks the model and frees whatever was allocated so far. The error code is stored
    // separately, so the result of the deletion does not replace it.
    KXdeleteModel(&model);
    return nullptr;
  }
  return model;
}

// A source and its reduced models may be deleted on different threads at once, and each
// deletion writes the other's chain links: both take the guard of the environment's
// model list for that.  A source whose reduced models are being solved or queried on
// other threads leaves the list now and is freed when the last of those calls ends.
static int delete_model(KXmodel *pModel) {
  // A null handle or an already cleared one is a successful no-op.
  if (!pModel || !*pModel) return 0;
  KXmodel model = *pModel;
  if (!model->pEnv) return KXERR_INTERNAL_ERROR;
  ModelListNode *node = nullptr;
  {
    ModelListGuard guard(model->pEnv);
    node = unlink_model(model);
    // A model absent from the list is refused before anything is released, and the caller's handle
    // stays as it was.
    if (!node) return KXERR_INTERNAL_ERROR;
    // On deferral the unlinked node goes along with the model. The caller's handle is cleared
    // although the memory lives on, so the host must treat the model as gone.
    if (mdl_defer_deletion(model, node)) {
      *pModel = nullptr;
      return 0;
    }
    mdl_release_reduced_chain(model);
    mdl_drop_hook_links(model);
  }
  // Runs after the guard's scope has closed, so the list is not locked while the contents are
  // freed. The node is passed on because it no longer hangs in the list.
  mdl_free_unlinked(model, node);
  *pModel = nullptr;
  return 0;
}

KXAPI int KXdeleteModel(KXmodel *pModel) {
  // A working model that a record of the library keeps (listed by KXgetEnvModelList)
  // is released by that record; freeing it here would leave the record pointing at it.
  if (pModel && *pModel && (*pModel)->chOrigin == 'K') return KXERR_INTERNAL_ERROR;
  return run_model_delete(pModel ? *pModel : nullptr, [&] { return delete_model(pModel); });
}

void mdl_mark_kept(KXmodel model) {
  if (model) model->chOrigin = 'K';
}

int mdl_delete_kept(KXmodel *pModel) {
  // The origin is read before the deletion, because a successful one leaves no record to read it
  // from.
  const char origin = pModel && *pModel ? (*pModel)->chOrigin : 0;
  // KXdeleteModel refuses origin 'K', so the mark is lifted for the call.
  if (origin == 'K') (*pModel)->chOrigin = 'C';
  const int rc = KXdeleteModel(pModel);
  // A refused deletion leaves the handle set, and the old origin is put back so that the host
  // still cannot delete the model. After success the handle is null and nothing is written.
  if (rc && pModel && *pModel) (*pModel)->chOrigin = origin;
  return rc;
}
