#include "env/options/iis_options.h"

#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"

static_assert(sizeof(IisOptions) == 7 * 8, "IisOptions is seven 8-byte words");

void iis_fill_default_options(IisOptions *o) {
  std::memset(o, 0, sizeof(*o));
  o->nTopOpt = 0;
  o->nReOpt = 0;
  o->nPrintLevel = 2;
  o->nUseSFilter = 1;
  o->nUseEFilter = 0;
  o->nInfeasNorm = 0;
  o->dIterLimit = -1.0;
  o->nTimeLimit = -1;
  o->nIisAnalyzeLevel = 1;
  o->nIusAnalyzeLevel = 2;
  o->nMethod = 0;
  o->nUseGop = 0;
}

int iis_options_create(IisOptions **pOptions) {
  if (!pOptions) return KXERR_NOT_ENOUGH_MEMORY;
  *pOptions = nullptr;
  char *block = nullptr;
  if (mem_calloc_chars(&block, sizeof(IisOptions), MEM_HERE) != 0 || !block)
    return KXERR_NOT_ENOUGH_MEMORY;
  IisOptions *opts = reinterpret_cast<IisOptions *>(block);
  iis_fill_default_options(opts);
  *pOptions = opts;
  return 0;
}
