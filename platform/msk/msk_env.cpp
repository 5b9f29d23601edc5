// Environment, task shell, parameters by name and version of our interior-point layer.
#include <cstring>
#include <new>

#include "platform/msk/msk.h"
#include "platform/msk/msk_internal.h"

namespace {

// Creates and destroys the environment and task records behind the handles, seeds each new task
// with the default tolerances, and routes fatal errors to the installed exit functions. A task is
// made from an environment and keeps a plain pointer to it, which the fatal-error path follows
// when the task has no exit function of its own. Calls report failure by a response code, checking
// handles before they touch them.
struct DouParamDefault {
  const char *name;
  double value;
};

// The engine's own default tolerances, read by name.
const DouParamDefault kDouParams[] = {
    {"MSK_DPAR_INTPNT_TOL_INFEAS", 1e-8},    {"MSK_DPAR_INTPNT_CO_TOL_INFEAS", 1e-8},
    {"MSK_DPAR_INTPNT_TOL_PATH", 1e-8},      {"MSK_DPAR_INTPNT_TOL_PFEAS", 1e-8},
    {"MSK_DPAR_INTPNT_CO_TOL_PFEAS", 1e-8},  {"MSK_DPAR_INTPNT_TOL_REL_STEP", 0.9999},
    {"MSK_DPAR_INTPNT_TOL_PSAFE", 1.0},      {"MSK_DPAR_INTPNT_TOL_DFEAS", 1e-8},
    {"MSK_DPAR_INTPNT_CO_TOL_DFEAS", 1e-8},  {"MSK_DPAR_INTPNT_TOL_DSAFE", 1.0},
    {"MSK_DPAR_INTPNT_TOL_MU_RED", 1e-16},   {"MSK_DPAR_INTPNT_CO_TOL_MU_RED", 1e-8},
    {"MSK_DPAR_BASIS_REL_TOL_S", 1e-12},     {"MSK_DPAR_BASIS_TOL_S", 1e-6},
    {"MSK_DPAR_BASIS_TOL_X", 1e-6},          {"MSK_DPAR_SIM_LU_TOL_REL_PIV", 0.01},
};

}  // namespace

// The two allocator arguments and the debug file are ignored. Allocation is nothrow, so running
// out of memory leaves *env null and comes back as a code.
MSKrescodee MSK_makeenv(MSKenv_t *env, void *usrptr, void *, void *, const char *) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  *env = new (std::nothrow) MskEnv();
  if (!*env) return MSK_RES_ERR_SPACE;
  (*env)->userHandle = usrptr;
  return MSK_RES_OK;
}

MSKrescodee MSK_initenv(MSKenv_t env) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  env->initialised = true;
  return MSK_RES_OK;
}

MSKrescodee MSK_deleteenv(MSKenv_t *env) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  // Tasks made from this environment are not deleted with it and still hold its address, so delete
  // them first.
  delete *env;
  *env = nullptr;
  return MSK_RES_OK;
}

MSKrescodee MSK_putexitfunc(MSKenv_t env, MSKexitfunc exitfunc, void *handle) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  env->exitFunc = exitfunc;
  env->exitHandle = handle;
  return MSK_RES_OK;
}

MSKrescodee MSK_linkfunctoenvstream(MSKenv_t env, MSKstreamtypee whichstream, void *handle,
                                    MSKstreamfunc func) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  // With kStreams = 4, streams 0 to 3 pass; -1 or 4 is refused before it can index the arrays.
  if (whichstream < 0 || whichstream >= MskEnv::kStreams) return MSK_RES_ERR_PARAM_NAME;
  env->streamFunc[whichstream] = func;
  env->streamHandle[whichstream] = handle;
  return MSK_RES_OK;
}

MSKrescodee MSK_maketask(MSKenv_t env, int maxnumcon, int maxnumvar, MSKtask_t *task) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  *task = nullptr;
  if (!env) return MSK_RES_ERR_NULL_ENV;
  MskTask *t = new (std::nothrow) MskTask();
  if (!t) return MSK_RES_ERR_SPACE;
  // Borrowed, not owned: the environment must outlive the task.
  t->env = env;
  t->maxCons = maxnumcon;
  t->maxVars = maxnumvar;
  // The parameter list is the task's first allocation past the task itself: a failed one
  // drops the task, and the caller gets a status instead of an exception.
  try {
    for (const auto &p : kDouParams) t->douParams.emplace_back(p.name, p.value);
  } catch (...) {
    delete t;
    return MSK_RES_ERR_SPACE;
  }
  *task = t;
  return MSK_RES_OK;
}

MSKrescodee MSK_deletetask(MSKtask_t *task) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  // Deleting null does nothing, and the handle is cleared afterwards, so a second call through the
  // same handle is harmless.
  delete *task;
  *task = nullptr;
  return MSK_RES_OK;
}

MSKrescodee MSK_getnadouparam(MSKtask_t task, const char *paramname, double *parvalue) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  if (!paramname || !parvalue) return MSK_RES_ERR_PARAM_NAME;
  for (const auto &p : task->douParams) {
    // Compares text exactly, case included. An unknown name leaves *parvalue untouched.
    if (p.first == paramname) {
      *parvalue = p.second;
      return MSK_RES_OK;
    }
  }
  return MSK_RES_ERR_PARAM_NAME;
}

MSKrescodee MSK_getversion(int *major, int *minor, int *build, int *revision) {
  if (major) *major = 1;
  if (minor) *minor = 0;
  if (build) *build = 0;
  if (revision) *revision = 0;
  return MSK_RES_OK;
}

void msk_raise_fatal(MSKenv_t env, const char *file, int line, const char *msg) {
  // Without an exit function the error is dropped silently. When the handler returns, so does this
  // call, and the caller must still unwind by itself.
  if (env && env->exitFunc) env->exitFunc(env->exitHandle, file, line, msg);
}

MSKrescodee MSK_puttaskexitfunc(MSKtask_t task, MSKexitfunc exitfunc, void *handle) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  // A null exitfunc puts the task back on the environment's handler.
  task->exitFunc = exitfunc;
  task->exitHandle = handle;
  return MSK_RES_OK;
}

void msk_raise_task_fatal(MSKtask_t task, const char *file, int line, const char *msg) {
  if (!task) return;
  // Just one of the two handlers runs, never both.
  if (task->exitFunc) task->exitFunc(task->exitHandle, file, line, msg);
  else msk_raise_fatal(task->env, file, line, msg);
}
