// The IIS of a quadratic, conic or integer model written as a whole MPS file in which
// every row outside the IIS is a free row; the model's own row types are put back
// afterwards.
#include <cstring>

#include "io/mps_format.h"
#include "iis/iis_report.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

constexpr int kNameBuffer = 256;

}  // namespace

int iis_write_mps(KXmodel model, const char *pszFname) {
  if (!model || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  const IisResult *r = model->pIisResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  char name[kNameBuffer];
  int rc = iis_model_file_name(pszFname, ".mps", name, kNameBuffer);
  if (rc) return rc;
  const int m = model->nCons;
  char *types = nullptr;
  if (mem_malloc_chars(&types, static_cast<mem_count_t>(m) + 1, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memset(types, 'N', static_cast<size_t>(m));
  types[m] = '\0';
  for (int k = 0; k < r->nIisRows; ++k) {
    const int i = r->paiRows[k];
    if (i >= 0 && i < m) types[i] = model->pachConTypes[i];
  }
  char *own = model->pachConTypes;
  model->pachConTypes = types;
  rc = mps_write_file(model, name, 0, false);
  model->pachConTypes = own;
  mem_free(&types);
  return rc;
}
