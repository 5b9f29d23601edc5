// Environment creation and deletion, the host's exit function and the handler that
// the interior-point layer calls on a fatal error.
#include <cstdio>
#include <cstring>

#include "driver/ext_solver.h"
#include "env/env.h"
#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "env/options/nlp_options.h"
#include "platform/msk/msk.h"
#include "runtime/errors.h"
#include "runtime/lock.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "runtime/guard.h"
#include "model/model_life.h"

namespace {

// Frees what creation built, in the order of deletion; no model exists yet or any more.
void env_release_parts(KXenv env) {
  if (env->ipmEnv) {
    MSKenv_t e = env->ipmEnv;
    MSK_deleteenv(&e);
    env->ipmEnv = nullptr;
  }
  if (env->extSolver) {
    if (env->extSolver->releaseSolver) env->extSolver->releaseSolver(&env->extSolver->solverData);
    mem_free(&env->extSolver);
  }
  if (env->modelLockReady) thr_lock_destroy(env->modelLock);
  env->modelLockReady = 0;
  mem_free(&env->modelLock);
  mem_free(&env->bindingHandles);
  mem_free(&env->messages.text);
  mem_free(&env->messages.index);
  mem_free(&env->lpOptions);
  mem_free(&env->mipOptions);
  mem_free(&env->nlpOptions);
  mem_free(&env->gopOptions);
  mem_free(&env->iisOptions);
  mem_free(&env->timeLimit);
  mem_free(&env->corrOptions);
}

struct IpmDefault {
  const char *name;
  double LpOptions::*field;
};

// Interior-point tolerances read from the layer by name.
const IpmDefault kIpmDefaults[] = {
    {"MSK_DPAR_INTPNT_TOL_INFEAS", &LpOptions::dIpmTolInfeas},
    {"MSK_DPAR_INTPNT_CO_TOL_INFEAS", &LpOptions::dIpmCoTolInfeas},
    {"MSK_DPAR_INTPNT_TOL_PATH", &LpOptions::dIpmTolPath},
    {"MSK_DPAR_INTPNT_TOL_PFEAS", &LpOptions::dIpmTolPfeas},
    {"MSK_DPAR_INTPNT_CO_TOL_PFEAS", &LpOptions::dIpmCoTolPfeas},
    {"MSK_DPAR_INTPNT_TOL_REL_STEP", &LpOptions::dIpmTolRelStep},
    {"MSK_DPAR_INTPNT_TOL_PSAFE", &LpOptions::dIpmTolPsafe},
    {"MSK_DPAR_INTPNT_TOL_DFEAS", &LpOptions::dIpmTolDfeas},
    {"MSK_DPAR_INTPNT_CO_TOL_DFEAS", &LpOptions::dIpmCoTolDfeas},
    {"MSK_DPAR_INTPNT_TOL_DSAFE", &LpOptions::dIpmTolDsafe},
    {"MSK_DPAR_INTPNT_TOL_MU_RED", &LpOptions::dIpmTolMuRed},
    {"MSK_DPAR_INTPNT_CO_TOL_MU_RED", &LpOptions::dIpmCoTolMuRed},
    {"MSK_DPAR_BASIS_REL_TOL_S", &LpOptions::dIpmBasisRelTolS},
    {"MSK_DPAR_BASIS_TOL_S", &LpOptions::dIpmBasisTolS},
    {"MSK_DPAR_BASIS_TOL_X", &LpOptions::dIpmBasisTolX},
    {"MSK_DPAR_SIM_LU_TOL_REL_PIV", &LpOptions::dIpmBiLuTolRelPiv},
};

// Fixed tolerances used when the interior-point layer has no environment or task; the
// two "CO" infeasibility and step-reduction tolerances keep their block defaults.
const struct {
  double LpOptions::*field;
  double value;
} kIpmFallback[] = {
    {&LpOptions::dIpmTolInfeas, 1e-8},      {&LpOptions::dIpmTolPath, 1e-8},
    {&LpOptions::dIpmTolPfeas, 1e-10},      {&LpOptions::dIpmCoTolPfeas, 1e-8},
    {&LpOptions::dIpmTolRelStep, 0.995},    {&LpOptions::dIpmTolPsafe, 1.0},
    {&LpOptions::dIpmTolDfeas, 1e-10},      {&LpOptions::dIpmCoTolDfeas, 1e-10},
    {&LpOptions::dIpmTolDsafe, 1.0},        {&LpOptions::dIpmTolMuRed, 1e-8},
    {&LpOptions::dIpmBasisRelTolS, 1e-12},  {&LpOptions::dIpmBasisTolS, 1e-6},
    {&LpOptions::dIpmBasisTolX, 1e-6},      {&LpOptions::dIpmBiLuTolRelPiv, 0.9999},
};

}  // namespace

int env_create_time_limit(KXenv env) {
  if (mem_malloc_doubles(&env->timeLimit, 1, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  *env->timeLimit = -1.0;
  return 0;
}

int env_create_corr_options(KXenv env) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(CorrInductionOptions), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  CorrInductionOptions *c = reinterpret_cast<CorrInductionOptions *>(raw);
  c->corrInd701 = 5;
  c->corrInd703 = -1;
  c->corrInd702 = -1e30;
  c->corrInd704 = 1e-6;
  c->corrInd705 = 0;
  c->corrInd706 = 100;
  c->corrInd707 = 1e-7;
  env->corrOptions = c;
  return 0;
}

int env_read_ipm_defaults(KXenv env, LpOptions *opts) {
  MSKtask_t task = nullptr;
  if (env->ipmEnv) MSK_maketask(env->ipmEnv, 1, 1, &task);
  if (task) {
    for (const IpmDefault &d : kIpmDefaults) {
      double v = 0.0;
      if (MSK_getnadouparam(task, d.name, &v) == MSK_RES_OK) opts->*d.field = v;
    }
    MSK_deletetask(&task);
  } else {
    for (const auto &f : kIpmFallback) opts->*f.field = f.value;
  }
  opts->nIpmMaxIterations = 1000;
  opts->dIpmBasisTolS = 1e-7;
  opts->dIpmBasisTolX = 1e-7;
  opts->nIpmOffColTrh = 40;
  opts->nIpmCheckConvexity = 1;
  return 0;
}

int env_copy_infinity(KXenv from, KXenv to) {
  if (!from || !to) return KXERR_ILLEGAL_NULL_POINTER;
  to->infinity = from->infinity;
  return 0;
}

// The interior-point layer reports a fatal error here.  The host's exit function is
// told, or standard error when there is none; the process is never ended: the layer
// returns an error code to the call that failed.
void env_barrier_fatal_exit(void *handle, const char *file, int line, const char *message) {
  KXenv env = static_cast<KXenv>(handle);
  if (env && env->exitFunc) {
    env->exitFunc(env->exitData, file, line, message);
  } else {
    std::fputs("\nFatal error in BARRIER method ", stderr);
    std::fputs("\nContact your system provider ", stderr);
  }
}

KXAPI KXenv KXcreateEnv(int *pnErrorcode) {
  int dummy = 0;
  int *err = pnErrorcode ? pnErrorcode : &dummy;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(KXenvRec), MEM_HERE) != 0) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  KXenv env = reinterpret_cast<KXenv>(raw);
  env->modelLockReady = 0;
  env->models = nullptr;
  env->infinity = 1e30;

  int rc = 0;
  char *lockRaw = nullptr;
  if (mem_calloc_chars(&lockRaw, sizeof(Lock), MEM_HERE) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc) {
    env->modelLock = reinterpret_cast<Lock *>(lockRaw);
    if (thr_lock_init(env->modelLock) == 0) env->modelLockReady = 1;
    rc = err_create_pool(&env->messages.text, &env->messages.index, &env->messages.used,
                         &env->messages.capacity);
  }
  if (!rc && env_create_time_limit(env) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc && spx_default_options(nullptr, &env->lpOptions) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc && mip_options_create(&env->mipOptions) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc && nlp_options_create(nullptr, &env->nlpOptions) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc && gop_options_create(&env->gopOptions) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc && iis_options_create(&env->iisOptions) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc && env_create_corr_options(env) != 0) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (rc) {
    env_release_parts(env);
    mem_free(&env);
    *err = rc;
    return nullptr;
  }

  // The interior-point layer: none of these calls can fail creation.
  MSKenv_t ipm = nullptr;
  MSK_makeenv(&ipm, nullptr, nullptr, nullptr, nullptr);
  env->ipmEnv = ipm;
  if (ipm) {
    MSK_initenv(ipm);
    MSK_putexitfunc(ipm, env_barrier_fatal_exit, env);
    MSK_linkfunctoenvstream(ipm, 1, nullptr, nullptr);
    MSK_linkfunctoenvstream(ipm, 2, nullptr, nullptr);
  }
  env_read_ipm_defaults(env, env->lpOptions);
  if (env->ipmEnv) opt_install_mosek_simplex(env);

  *err = 0;
  return env;
}

static int delete_env(KXenv *pEnv) {
  if (!pEnv || !*pEnv) return KXERR_ILLEGAL_NULL_POINTER;
  KXenv env = *pEnv;
  for (ModelListNode *n = env->models; n; n = n->pNext) KXfreeSolverMemory(n->pModel);
  // The working models that the library keeps in a model's records (stochastic
  // sub-models, deterministic equivalents, decomposition blocks, reduced models) are
  // listed here too, and always after the model that owns them, that is nearer the
  // head of the newest-first list. Deleting the oldest model first lets each owner
  // release its working models through its records, which unlink them; deleting from
  // the head would free them under their owner's records, which then release them a
  // second time.
  while (env->models) {
    ModelListNode *oldest = env->models;
    while (oldest->pNext) oldest = oldest->pNext;
    KXmodel m = oldest->pModel;
    int rc = mdl_delete_kept(&m);
    if (rc) return rc;
  }
  env_release_parts(env);
  mem_free(&env);
  *pEnv = nullptr;
  return 0;
}

KXAPI int KXdeleteEnv(KXenv *pEnv) {
  return run_env_change(pEnv ? *pEnv : nullptr, [&] { return delete_env(pEnv); });
}

KXAPI int KXsetEnvExitFunc(KXenv env, KXexitFunc func, void *userData) {
  if (!env) return KXERR_ILLEGAL_NULL_POINTER;
  env->exitFunc = func;
  env->exitData = userData;
  if (env->extSolver && env->extSolver->setExitFunc)
    env->extSolver->setExitFunc(env, env->extSolver->solverData, func, userData);
  return 0;
}
