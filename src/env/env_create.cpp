// Temporary minimal environment; replaced by the full lifetime code.
#include <cstdlib>
#include "env/env.h"
#include "runtime/mem.h"

KXAPI KXenv KXcreateEnv(int *pnErrorcode) {
  KXenv env = static_cast<KXenv>(std::calloc(1, sizeof(KXenvRec)));
  if (pnErrorcode) *pnErrorcode = env ? 0 : KXERR_NOT_ENOUGH_MEMORY;
  if (env) env->infinity = 1e30;
  return env;
}

KXAPI int KXdeleteEnv(KXenv *pEnv) {
  if (!pEnv || !*pEnv) return KXERR_ILLEGAL_NULL_POINTER;
  std::free(*pEnv);
  *pEnv = nullptr;
  return 0;
}
