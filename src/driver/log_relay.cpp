// Log routing of models and environments.
#include "driver/log_relay.h"

#include <cstdio>

#include "env/env.h"
#include "model/model.h"
#include "runtime/guard.h"

void opt_log_relay(KXmodel model, const char *text, void *userData) {
  if (!model || !model->pfLogFunc) return;
  HostCallScope host(model);
  model->pfLogFunc(model, text, userData);
}

KXAPI int KXsetModelLogfunc(KXmodel pModel, KXlogFunc_t pfLogfunc, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  pModel->pfLogRelay = pfLogfunc ? opt_log_relay : nullptr;
  pModel->pfLogFunc = pfLogfunc;
  pModel->pvLogData = pvUserData;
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
