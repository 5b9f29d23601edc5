// Room for the rows and columns that a rebuild of a loaded model's form added: an empty
// name each where the model keeps names, priority 0 for each new column where it keeps
// priorities.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "model/queries.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"

namespace {

int extend_names(int **ofs, char **text, int *alloc, int nOld, int nNew) {
  if (!*ofs || !*text || nNew <= nOld) return 0;
  const int used = nOld > 0 ? mdl_name_text_size(*ofs, *text, nOld) : 0;
  const long long need = static_cast<long long>(used) + (nNew - nOld);
  if (need >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  char *t = nullptr;
  int *o = nullptr;
  if (mem_calloc_chars(&t, static_cast<mem_count_t>(need) + 1, MEM_HERE) ||
      mem_calloc_ints(&o, static_cast<mem_count_t>(nNew) + 1, MEM_HERE)) {
    mem_free(&t);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (used > 0) std::memcpy(t, *text, static_cast<size_t>(used));
  if (nOld > 0) std::memcpy(o, *ofs, sizeof(int) * static_cast<size_t>(nOld));
  for (int k = nOld; k < nNew; ++k) o[k] = used + (k - nOld);
  mem_free(text);
  mem_free(ofs);
  *text = t;
  *ofs = o;
  *alloc = static_cast<int>(need);
  return 0;
}

}  // namespace

int inl_extend_model_arrays(KXmodel m, int nConsOld, int nVarsOld) {
  int rc = extend_names(&m->paiConNameOfs, &m->pachConNames, &m->nConNamesAlloc, nConsOld, m->nCons);
  rc = rc ? rc
          : extend_names(&m->paiVarNameOfs, &m->pachVarNames, &m->nVarNamesAlloc, nVarsOld, m->nVars);
  if (!rc && m->panPriority && m->nVars > nVarsOld) {
    int *p = nullptr;
    if (mem_calloc_ints(&p, static_cast<mem_count_t>(std::max(m->nVarsAlloc, m->nVars)), MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    std::memcpy(p, m->panPriority, sizeof(int) * static_cast<size_t>(nVarsOld));
    mem_free(&m->panPriority);
    m->panPriority = p;
  }
  return rc;
}

