// KXloadNameData: the model's title, vector names and the names of its rows, columns
// and cones.
//
// Each kind of name is kept as one text block of zero-terminated names laid end to
// end with an array of start offsets.  A kind that is given replaces the stored one;
// the new block is built before the old one is released, so a failed allocation
// leaves that kind as it was.  A name table built from the old names is dropped with
// them, so that later index lookups see the new names.
#include <cstring>
#include <new>

#include "model/load_common.h"
#include "model/solver_memory.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

const char *name_at(char **names, int i) { return names[i] ? names[i] : ""; }

// Builds a name block for count names: the text gets room for max(total, textCap)
// bytes plus extra, the offsets offsCount entries.  *newCap receives max(total,
// textCap).  0 or 2001 (nothing is returned then).
int build_block(char **names, int count, int textCap, int extra, int offsCount, char **text,
                int **offsets, int *newCap) {
  long long total = 0;
  for (int i = 0; i < count; ++i) total += static_cast<long long>(std::strlen(name_at(names, i))) + 1;
  const long long cap = total > textCap ? total : textCap;
  if (cap + extra >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  char *t = nullptr;
  int *o = nullptr;
  if (mem_calloc_chars(&t, static_cast<mem_count_t>(cap + extra), MEM_HERE) ||
      mem_calloc_ints(&o, offsCount, MEM_HERE)) {
    mem_free(&t);
    mem_free(&o);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    const char *name = name_at(names, i);
    const size_t len = std::strlen(name);
    o[i] = pos;
    std::memcpy(t + pos, name, len + 1);
    pos += static_cast<int>(len) + 1;
  }
  *text = t;
  *offsets = o;
  *newCap = static_cast<int>(cap);
  return 0;
}

int replace_string(char **field, const char *value) {
  if (!value) return 0;
  const size_t len = std::strlen(value);
  char *s = nullptr;
  if (mem_malloc_chars(&s, len + 1, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(s, value, len + 1);
  mem_free(field);
  *field = s;
  return 0;
}

int load_names(KXmodel m, const char *title, const char *objName, const char *rhsName,
               const char *rngName, const char *bndName, char **rowNames, char **colNames,
               char **coneNames) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = 0;
  if ((rc = replace_string(&m->pszTitle, title)) || (rc = replace_string(&m->pszObjName, objName)) ||
      (rc = replace_string(&m->pszRhsName, rhsName)) ||
      (rc = replace_string(&m->pszRngName, rngName)) ||
      (rc = replace_string(&m->pszBndName, bndName)))
    return rc;

  char *text = nullptr;
  int *offsets = nullptr;
  int cap = 0;
  if (rowNames && m->nCons > 0) {
    rc = build_block(rowNames, m->nCons, m->nConNamesAlloc, 1, mdl_cap(m->nConsAlloc, m->nCons) + 1,
                     &text, &offsets, &cap);
    if (rc) return rc;
    opt_free_row_name_hash(m);
    mem_free(&m->pachConNames);
    mem_free(&m->paiConNameOfs);
    m->pachConNames = text;
    m->paiConNameOfs = offsets;
    m->nConNamesAlloc = cap;
  }
  if (colNames && m->nVars > 0) {
    // One byte beyond the capacity, as for the row names, so that the text always
    // has room for its last zero byte.
    rc = build_block(colNames, m->nVars, m->nVarNamesAlloc, 1, mdl_cap(m->nVarsAlloc, m->nVars),
                     &text, &offsets, &cap);
    if (rc) return rc;
    opt_free_col_name_hash(m);
    mem_free(&m->pachVarNames);
    mem_free(&m->paiVarNameOfs);
    m->pachVarNames = text;
    m->paiVarNameOfs = offsets;
    m->nVarNamesAlloc = cap;
  }
  if (coneNames && m->nCones > 0) {
    rc = build_block(coneNames, m->nCones, 0, 1, m->nCones + 1, &text, &offsets, &cap);
    if (rc) return rc;
    opt_free_cone_name_hash(m);
    mem_free(&m->pachConeNames);
    mem_free(&m->paiConeNameOfs);
    m->pachConeNames = text;
    m->paiConeNameOfs = offsets;
  }
  return 0;
}

}  // namespace

static int load_name_data(KXmodel pModel, const char *pszTitle, const char *pszObjName,
                          const char *pszRhsName, const char *pszRngName, const char *pszBndName,
                          char **paszConNames, char **paszVarNames, char **paszConeNames) {
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  try {
    return load_names(pModel, pszTitle, pszObjName, pszRhsName, pszRngName, pszBndName,
                      paszConNames, paszVarNames, paszConeNames);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadNameData(KXmodel pModel, const char *pszTitle, const char *pszObjName,
                         const char *pszRhsName, const char *pszRngName, const char *pszBndName,
                         char **paszConNames, char **paszVarNames, char **paszConeNames) {
  return run_model_change(pModel, [&] {
    return load_name_data(pModel, pszTitle, pszObjName, pszRhsName, pszRngName, pszBndName,
                          paszConNames, paszVarNames, paszConeNames);
  });
}
