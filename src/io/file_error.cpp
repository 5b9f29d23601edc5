// The file-error record of a model and KXgetFileError.
#include "io/file_error.h"

#include <cstring>

#include "model/model.h"
#include "runtime/mem.h"

void io_clear_file_error(KXmodel model) {
  if (!model) return;
  model->nFileErrLine = 0;
  mem_free(&model->pszFileErrText);
}

int io_record_file_error(KXmodel model, int line, const char *text) {
  if (!model) return 0;
  mem_free(&model->pszFileErrText);
  model->nFileErrLine = line;
  const std::size_t len = text ? std::strlen(text) : 0;
  if (mem_malloc_chars(&model->pszFileErrText, len + 1, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (len) std::memcpy(model->pszFileErrText, text, len);
  model->pszFileErrText[len] = '\0';
  return 0;
}

KXAPI int KXgetFileError(KXmodel pModel, int *pnLinenum, char *pachLinetxt) {
  const bool recorded = pModel && pModel->pszFileErrText;
  if (pnLinenum) *pnLinenum = recorded ? pModel->nFileErrLine : 0;
  if (pachLinetxt) {
    if (recorded)
      std::strcpy(pachLinetxt, pModel->pszFileErrText);
    else
      pachLinetxt[0] = '\0';
  }
  return 0;
}
