// Installation and deletion of the environment's external LP solver, and the
// creation and release of its per-model data.
#include <type_traits>

#include "driver/ext_solver.h"
#include "driver/ext_solver_task.h"
#include "env/env.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "runtime/guard.h"

namespace {

// The public operation types and the record's fields must agree.
template <typename A, typename B>
constexpr bool same_v = std::is_same<A, B>::value;
// Each assertion compares the exact function-pointer type of a field with its public typedef, so a
// parameter changed on one side alone stops the compile instead of corrupting a call at run time.
// A new operation needs its own line here.
static_assert(same_v<decltype(ExtSolverRecord::releaseSolver), KXextReleaseSolverFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::createTask), KXextCreateTaskFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::releaseTask), KXextReleaseTaskFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::loadData), KXextLoadDataFunc_t>);
// Both bound operations share one typedef, as the row and column deletions and the two directions
// of the basis solves do. The assertions therefore cannot notice two such fields being swapped;
// only the assignments in the installation decide which function lands where.
static_assert(same_v<decltype(ExtSolverRecord::setLowerBounds), KXextSetBoundsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setUpperBounds), KXextSetBoundsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setRhs), KXextSetRhsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setColumnCoefs), KXextSetColumnCoefsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::deleteColumnCoefs), KXextDeleteColumnCoefsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setCosts), KXextSetCostsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setObjConst), KXextSetObjConstFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setRowTypes), KXextSetRowTypesFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::addRows), KXextAddRowsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::addColumns), KXextAddColumnsFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::deleteRows), KXextDeleteFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::deleteColumns), KXextDeleteFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::loadBasis), KXextLoadBasisFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setIntParam), KXextSetIntParamFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setDouParam), KXextSetDouParamFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::optimize), KXextOptimizeFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::btranSparse), KXextSparseSolveFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::btranDense), KXextDenseSolveFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::ftranSparse), KXextSparseSolveFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::ftranDense), KXextDenseSolveFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setExitFunc), KXextSetExitFuncFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setCallback), KXextSetCallbackFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::setLogFunc), KXextSetLogFuncFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::getSolution), KXextGetSolutionFunc_t>);
static_assert(same_v<decltype(ExtSolverRecord::getInfo), KXextGetInfoFunc_t>);

// Releases every model's per-model data of the installed record (switching the
// model's use of the external solver off), then the solver's own data and the record.
void remove_record(KXenv env) {
  // With no record installed nothing is done, which makes a first installation and a repeated
  // deletion plain no-ops here.
  ExtSolverRecord *old = env->extSolver;
  if (!old) return;
  // The models' tasks must go before the solver's own data: releaseTask receives the record and
  // may still read solverData through it, which releaseSolver is about to dispose of.
  for (ModelListNode *node = env->models; node; node = node->pNext) {
    KXmodel m = node->pModel;
    if (!m || !m->pExtSolverData) continue;
    // Called without a null test because the installation refuses a record that has no
    // releaseTask.
    old->releaseTask(&m->pExtSolverData, old);
    // Cleared here as well, so that opt_ext_task cannot hand out a released task even if the
    // solver's function left the pointer in place.
    m->pExtSolverData = nullptr;
    // Without this the model would go on asking for an external solver after its record is gone.
    // Models that hold no task were skipped above and keep their setting.
    if (m->pLpOptions) m->pLpOptions->nUseExternal = 0;
  }
  // Optional: a host that manages the lifetime of its solver data itself installs a null function,
  // and the data is then left alone.
  if (old->releaseSolver) old->releaseSolver(&old->solverData);
  mem_free(&env->extSolver);
}

}  // namespace

// Checks the arguments, drops any earlier record and fills a new one. On either error return the
// new pvSolverData has not been taken over, since pfReleaseSolver is not called for it, so the
// caller still has to dispose of it.
static int instal_external_solver(KXenv pEnv, void *pvSolverData,
                                  KXextReleaseSolverFunc_t pfReleaseSolver,
                                  KXextCreateTaskFunc_t pfCreateTask,
                                  KXextReleaseTaskFunc_t pfReleaseTask,
                                  KXextLoadDataFunc_t pfLoadData,
                                  KXextSetBoundsFunc_t pfSetLowerBounds,
                                  KXextSetBoundsFunc_t pfSetUpperBounds, KXextSetRhsFunc_t pfSetRhs,
                                  KXextSetColumnCoefsFunc_t pfSetColumnCoefs,
                                  KXextDeleteColumnCoefsFunc_t pfDeleteColumnCoefs,
                                  KXextSetCostsFunc_t pfSetCosts,
                                  KXextSetObjConstFunc_t pfSetObjConst,
                                  KXextSetRowTypesFunc_t pfSetRowTypes, KXextAddRowsFunc_t pfAddRows,
                                  KXextAddColumnsFunc_t pfAddColumns, KXextDeleteFunc_t pfDeleteRows,
                                  KXextDeleteFunc_t pfDeleteColumns,
                                  KXextLoadBasisFunc_t pfLoadBasis,
                                  KXextSetIntParamFunc_t pfSetIntParam,
                                  KXextSetDouParamFunc_t pfSetDouParam,
                                  KXextOptimizeFunc_t pfOptimize, KXextGetInfoFunc_t pfGetInfo,
                                  KXextGetSolutionFunc_t pfGetSolution,
                                  KXextSparseSolveFunc_t pfBtranSparse,
                                  KXextDenseSolveFunc_t pfBtranDense,
                                  KXextSparseSolveFunc_t pfFtranSparse,
                                  KXextDenseSolveFunc_t pfFtranDense, void *pvSpare5, void *pvSpare6,
                                  KXextSetExitFuncFunc_t pfSetExitFunc,
                                  KXextSetCallbackFunc_t pfSetCallback,
                                  KXextSetLogFuncFunc_t pfSetLogFunc) {
  // Only the operations named here are mandatory. Those that modify a loaded problem, the basis
  // solves, the exit hook and both release-independent spares may be null, so code that calls one
  // of them through the record has to test it first. The test stands before the removal, so a
  // refused call leaves the installed solver working.
  if (!pEnv || !pvSolverData || !pfCreateTask || !pfReleaseTask || !pfLoadData ||
      !pfLoadBasis || !pfSetIntParam || !pfSetDouParam || !pfOptimize || !pfGetInfo ||
      !pfGetSolution || !pfSetCallback || !pfSetLogFunc)
    return KXERR_ILLEGAL_NULL_POINTER;

  // From here on the old solver is gone, even if the allocation below fails; the environment then
  // has no external solver. The old record's solverData may be released here, so pvSolverData must
  // not be that same data when a release function was installed with it.
  remove_record(pEnv);

  char *raw = nullptr;
  // The record holds nothing but pointers, so raw character storage can serve as one without a
  // constructor; remove_record gives it back with mem_free.
  if (mem_calloc_chars(&raw, sizeof(ExtSolverRecord), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  ExtSolverRecord *rec = reinterpret_cast<ExtSolverRecord *>(raw);
  // Fields are set by name because the parameter order differs from the record's: pfGetInfo and
  // pfGetSolution follow pfOptimize in the call, while the record keeps them near its end in the
  // opposite order.
  rec->releaseSolver = pfReleaseSolver;
  rec->createTask = pfCreateTask;
  rec->releaseTask = pfReleaseTask;
  rec->loadData = pfLoadData;
  rec->setLowerBounds = pfSetLowerBounds;
  rec->setUpperBounds = pfSetUpperBounds;
  rec->setRhs = pfSetRhs;
  rec->setColumnCoefs = pfSetColumnCoefs;
  rec->deleteColumnCoefs = pfDeleteColumnCoefs;
  rec->setCosts = pfSetCosts;
  rec->setObjConst = pfSetObjConst;
  rec->setRowTypes = pfSetRowTypes;
  rec->addRows = pfAddRows;
  rec->addColumns = pfAddColumns;
  rec->deleteRows = pfDeleteRows;
  rec->deleteColumns = pfDeleteColumns;
  rec->loadBasis = pfLoadBasis;
  rec->setIntParam = pfSetIntParam;
  rec->setDouParam = pfSetDouParam;
  rec->optimize = pfOptimize;
  rec->btranSparse = pfBtranSparse;
  rec->btranDense = pfBtranDense;
  rec->ftranSparse = pfFtranSparse;
  rec->ftranDense = pfFtranDense;
  rec->spare5 = pvSpare5;
  rec->spare6 = pvSpare6;
  rec->setExitFunc = pfSetExitFunc;
  rec->setCallback = pfSetCallback;
  rec->setLogFunc = pfSetLogFunc;
  rec->getSolution = pfGetSolution;
  rec->getInfo = pfGetInfo;
  // The record now owns the solver data, and remove_record passes it to releaseSolver.
  rec->solverData = pvSolverData;
  // Stored only once all fields are set, so a lookup through the environment finds a complete
  // record.
  pEnv->extSolver = rec;

  // An exit function registered before the solver was installed would otherwise remain unknown to
  // it. The result is dropped on purpose: a solver that declines the hook is still installed.
  if (pEnv->exitFunc && rec->setExitFunc)
    (void)rec->setExitFunc(pEnv, rec->solverData, pEnv->exitFunc, pEnv->exitData);
  return 0;
}

// The long argument list is forwarded by position. Neighbours of the same type, such as the lower
// and upper bound functions, can be exchanged without a compile error, so both lists have to be
// changed together.
KXAPI int KXinstalExternalSolver(
    KXenv pEnv, void *pvSolverData, KXextReleaseSolverFunc_t pfReleaseSolver,
    KXextCreateTaskFunc_t pfCreateTask, KXextReleaseTaskFunc_t pfReleaseTask,
    KXextLoadDataFunc_t pfLoadData, KXextSetBoundsFunc_t pfSetLowerBounds,
    KXextSetBoundsFunc_t pfSetUpperBounds, KXextSetRhsFunc_t pfSetRhs,
    KXextSetColumnCoefsFunc_t pfSetColumnCoefs,
    KXextDeleteColumnCoefsFunc_t pfDeleteColumnCoefs, KXextSetCostsFunc_t pfSetCosts,
    KXextSetObjConstFunc_t pfSetObjConst, KXextSetRowTypesFunc_t pfSetRowTypes,
    KXextAddRowsFunc_t pfAddRows, KXextAddColumnsFunc_t pfAddColumns,
    KXextDeleteFunc_t pfDeleteRows, KXextDeleteFunc_t pfDeleteColumns,
    KXextLoadBasisFunc_t pfLoadBasis, KXextSetIntParamFunc_t pfSetIntParam,
    KXextSetDouParamFunc_t pfSetDouParam, KXextOptimizeFunc_t pfOptimize,
    KXextGetInfoFunc_t pfGetInfo, KXextGetSolutionFunc_t pfGetSolution,
    KXextSparseSolveFunc_t pfBtranSparse, KXextDenseSolveFunc_t pfBtranDense,
    KXextSparseSolveFunc_t pfFtranSparse, KXextDenseSolveFunc_t pfFtranDense, void *pvSpare5,
    void *pvSpare6, KXextSetExitFuncFunc_t pfSetExitFunc, KXextSetCallbackFunc_t pfSetCallback,
    KXextSetLogFuncFunc_t pfSetLogFunc) {
  // The wrapper receives pEnv before the worker's null test has run. The captures by reference
  // refer to this call's own parameters.
  return run_env_change(pEnv, [&] {
    return instal_external_solver(pEnv, pvSolverData, pfReleaseSolver, pfCreateTask, pfReleaseTask,
                                  pfLoadData, pfSetLowerBounds, pfSetUpperBounds, pfSetRhs,
                                  pfSetColumnCoefs, pfDeleteColumnCoefs, pfSetCosts, pfSetObjConst,
                                  pfSetRowTypes, pfAddRows, pfAddColumns, pfDeleteRows,
                                  pfDeleteColumns, pfLoadBasis, pfSetIntParam, pfSetDouParam,
                                  pfOptimize, pfGetInfo, pfGetSolution, pfBtranSparse, pfBtranDense,
                                  pfFtranSparse, pfFtranDense, pvSpare5, pvSpare6, pfSetExitFunc,
                                  pfSetCallback, pfSetLogFunc);
  });
}

// Returns 0 also when no solver is installed, so deleting twice is not an error.
static int delete_external_solver(KXenv pEnv) {
  if (!pEnv) return KXERR_ILLEGAL_NULL_POINTER;
  remove_record(pEnv);
  return 0;
}

KXAPI int KXdeleteExternalSolver(KXenv pEnv) {
  return run_env_change(pEnv, [&] { return delete_external_solver(pEnv); });
}

// Returns the model's task, creating it on first use; later calls get the same pointer. A null
// result comes with a nonzero code in *error, which may itself be null when the caller needs only
// the pointer.
void *opt_ext_task(KXmodel model, int *error) {
  int dummy = 0;
  int *err = error ? error : &dummy;
  *err = 0;
  if (!model) {
    *err = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  // An existing task is returned before the record is looked up, which relies on remove_record
  // having cleared the pointers of a deleted solver.
  if (model->pExtSolverData) return model->pExtSolverData;
  ExtSolverRecord *rec = model->pEnv ? model->pEnv->extSolver : nullptr;
  if (!rec) {
    *err = KXERR_INFORMATION_NOT_AVAILABLE;
    return nullptr;
  }
  int code = 0;
  void *task = rec->createTask(model, rec->solverData, &code);
  // Either sign of failure counts. A task delivered with code 5 is released and 5 is returned; a
  // null task with code 0 becomes KXERR_NOT_ENOUGH_MEMORY, so the caller never sees null together
  // with success.
  if (code != 0 || !task) {
    // A solver that reports a failure keeps nothing in the model.
    if (task) rec->releaseTask(&task, rec);
    *err = code ? code : KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // Stored only after success; from now on the model owns the task, and it ends in
  // opt_ext_release_task or remove_record.
  model->pExtSolverData = task;
  return task;
}

// Releases one model's task and can be called repeatedly. It reads the record through model->pEnv,
// so it has to run while the environment still exists. Unlike remove_record it leaves the model's
// nUseExternal option alone, and the next opt_ext_task creates a fresh task.
void opt_ext_release_task(KXmodel model) {
  if (!model || !model->pExtSolverData) return;
  ExtSolverRecord *rec = model->pEnv ? model->pEnv->extSolver : nullptr;
  // Without a record there is no function to call, and only the pointer is cleared.
  if (rec && rec->releaseTask) rec->releaseTask(&model->pExtSolverData, rec);
  model->pExtSolverData = nullptr;
}
