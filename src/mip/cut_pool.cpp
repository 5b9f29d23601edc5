// Creation and release of a model's cut pool.  The pool holds no arrays until cut
// generation fills it.
#include "mip/cut_pool.h"

#include "model/model.h"
#include "runtime/mem.h"

CutPool *pool_create() {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(CutPool), MEM_HERE) != 0) return nullptr;
  return reinterpret_cast<CutPool *>(raw);
}

void KXfreeCutpool(KXmodel model) {
  if (!model) return;
  mem_free(&model->pCutPool);
}
