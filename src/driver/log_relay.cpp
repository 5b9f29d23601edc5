// Log routing of models and environments.
#include "driver/log_relay.h"

#include <cstdio>
#include <initializer_list>

#include "env/env.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "runtime/guard.h"

void opt_log_relay(KXmodel model, const char *text, void *userData) {
  if (!model) return;
  // A derived model writes through the log function that the model it forwards from
  // holds now, with that function's user data.
  const KXmodel owner = mdl_hook_owner(model, HOOK_LOG);
  const KXmdlLogFn fn = owner->pfLogFunc;
  if (!fn) return;
  if (owner != model) userData = owner->pvLogData;
  HostCallScope host(model);
  fn(model, text, userData);
}

KXAPI int KXsetModelLogfunc(KXmodel pModel, KXlogFunc_t pfLogfunc, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  // As the progress callback: on a derived model, from inside a host callback, the
  // host's log function of the model it solves is set (and this model's copy).
  // A solver that is running, whose callback the host is in, may write its next line
  // without testing for a relay: the relay stays, and finds no function to call.
  KXmodel target = mdl_hook_target(pModel, HOOK_LOG);
  const bool solving = guard_host_call_running(pModel);
  for (KXmodel m : {target, pModel}) {
    m->pfLogRelay = pfLogfunc || solving ? opt_log_relay : nullptr;
    m->pfLogFunc = pfLogfunc;
    m->pvLogData = pvUserData;
  }
  return 0;
}

KXAPI int KXsetEnvLogfunc(KXenv pEnv, KXenvLogFunc_t pfLogfunc, void *pvUserData) {
  if (!pEnv) return KXERR_ILLEGAL_NULL_POINTER;
  pEnv->logFunc = pfLogfunc;
  pEnv->logData = pvUserData;
  return 0;
}

void opt_log_vformat(KXmodel m, const char *fmt, va_list ap) {
  char buf[512];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

void opt_log_format(KXmodel m, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  opt_log_vformat(m, fmt, ap);
  va_end(ap);
}
