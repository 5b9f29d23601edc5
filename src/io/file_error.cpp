// The file-error record of a model and KXgetFileError, and the path of the file read.
#include "io/file_error.h"

#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "runtime/mem.h"
#include "runtime/util.h"

// Keeps one file-error record per model, a line number with an owned copy of the line's text, and
// also stores the split path of the file read. A non-null text pointer marks a record as present,
// and KXgetFileError reports 0 and an empty text without one.
void io_clear_file_error(KXmodel model) {
  if (!model) return;
  model->nFileErrLine = 0;
  mem_free(&model->pszFileErrText);
}

int io_record_file_error(KXmodel model, int line, const char *text) {
  if (!model) return 0;
  // The old copy goes first, so text must not point into it.
  mem_free(&model->pszFileErrText);
  model->nFileErrLine = line;
  // A line of any length (an MPI line may fill a whole block) must not overrun the
  // host's buffer.
  const void *end = text ? std::memchr(text, '\0', IO_FILE_ERROR_TEXT_MAX) : nullptr;
  // The search stops after 255 characters: a line of 40 gives 40, a line of 300 gives 255.
  const std::size_t len = !text  ? 0
                          : end  ? static_cast<std::size_t>(static_cast<const char *>(end) - text)
                                 : IO_FILE_ERROR_TEXT_MAX;
  // A null text still gets one byte for the terminator, so its line number counts as recorded.
  if (mem_malloc_chars(&model->pszFileErrText, len + 1, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (len) std::memcpy(model->pszFileErrText, text, len);
  model->pszFileErrText[len] = '\0';
  return 0;
}

KXAPI int KXgetFileError(KXmodel pModel, int *pnLinenum, char *pachLinetxt) {
  const bool recorded = pModel && pModel->pszFileErrText;
  // Either output pointer may be null, and a null model reads as no record.
  if (pnLinenum) *pnLinenum = recorded ? pModel->nFileErrLine : 0;
  if (pachLinetxt) {
    if (recorded)
      std::strcpy(pachLinetxt, pModel->pszFileErrText);
    else
      pachLinetxt[0] = '\0';
  }
  return 0;
}

void io_record_model_path(KXmodel model, const char *fileName) {
  char dir[UTIL_PATH_MAX + 2] = {0}, base[UTIL_PATH_MAX + 2] = {0};
  KXbreakPathName(fileName, dir, base);
  std::snprintf(model->szModelPath, sizeof model->szModelPath, "%.*s",
                static_cast<int>(sizeof model->szModelPath - 1), dir);
  std::snprintf(model->szModelFileName, sizeof model->szModelFileName, "%.*s",
                static_cast<int>(sizeof model->szModelFileName - 1), base);
}
