// Getters of names: the model's single names and name texts, one name by index, and
// the index of a name.
//
// Index lookups fill the kind's name table (varHash, conHash, coneHash) on first use
// and keep it until an edit of that kind drops it.  The table stores its copies of the
// names in its own names/text arrays, which the model owns: releasing a built table
// frees those two arrays, then the table (io_hash_free), then clears the record and
// the built flag.
#include <cstring>

#include "io/name_hash.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solver_memory.h"

namespace {

void copy_or_empty(char *dst, const char *src) {
  if (!dst) return;
  if (src)
    std::strcpy(dst, src);
  else
    dst[0] = '\0';
}

// Copies one kind's name text (and pointers into the copy) for KXgetNameData.
int copy_name_block(char **ptrs, char *text, const int *offsets, const char *names, int count) {
  if (!text) return 0;  // pointers alone are not filled: they would have nothing to point at
  if (!names || !offsets) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (count <= 0) return 0;
  const int size = mdl_name_text_size(offsets, names, count);
  std::memcpy(text, names, size);
  if (ptrs)
    for (int i = 0; i < count; ++i) ptrs[i] = text + offsets[i];
  return 0;
}

// Fills a kind's name table with the non-empty names in index order.  A name given
// twice keeps its first index.  On failure the table is released and stays unbuilt.
int build_table(NameHash *table, int *built, const int *offsets, const char *names, int count) {
  opt_release_name_table(table, built);
  int rc = io_hash_create(table, &table->names, &table->text,
                          static_cast<std::uint32_t>(count > 0 ? count : 0));
  if (rc) {
    opt_release_name_table(table, built);
    return rc;
  }
  for (int i = 0; i < count; ++i) {
    const char *name = names + offsets[i];
    if (name[0] == '\0') continue;
    rc = io_hash_insert(table, name, i, &table->names, &table->text);
    if (rc == IO_HASH_PRESENT) continue;
    if (rc < 0) {
      opt_release_name_table(table, built);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  *built = 1;
  return 0;
}

int name_by_index(KXmodel m, int index, char *out, const int *offsets, const char *names,
                  int count) {
  if (!out) return KXERR_ILLEGAL_NULL_POINTER;
  out[0] = '\0';
  if (!m || !offsets || !names || m->nCbLocation < 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (index < 0 || index >= count) return KXERR_INDEX_OUT_OF_RANGE;
  std::strcpy(out, names + offsets[index]);
  return 0;
}

int index_by_name(KXmodel m, const char *name, int *index, NameHash *table, int *built,
                  const int *offsets, const char *names, int count, int notFound) {
  *index = -1;
  if (!offsets || !names || m->nCbLocation < 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!*built) {
    int rc = build_table(table, built, offsets, names, count);
    if (rc) return rc;
  }
  int value = -1;
  if (io_hash_lookup(table, name, &value) < 0) return notFound;
  *index = value;
  return 0;
}

}  // namespace

KXAPI int KXgetNameData(KXmodel pModel, char *pszTitle, char *pszObjName, char *pszRhsName,
                        char *pszRngName, char *pszBndName, char **paszConNames, char *pachConNames,
                        char **paszVarNames, char *pachVarNames) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  const KXmodel m = pModel;
  copy_or_empty(pszTitle, m->pszTitle);
  copy_or_empty(pszObjName, m->pszObjName);
  copy_or_empty(pszRhsName, m->pszRhsName);
  copy_or_empty(pszRngName, m->pszRngName);
  copy_or_empty(pszBndName, m->pszBndName);
  rc = copy_name_block(paszConNames, pachConNames, m->paiConNameOfs, m->pachConNames, m->nCons);
  if (rc) return rc;
  return copy_name_block(paszVarNames, pachVarNames, m->paiVarNameOfs, m->pachVarNames, m->nVars);
}

KXAPI int KXgetVariableNamej(KXmodel pModel, int iVar, char *pachVarName) {
  if (!pachVarName) return KXERR_ILLEGAL_NULL_POINTER;
  pachVarName[0] = '\0';
  if (!pModel) return KXERR_INFORMATION_NOT_AVAILABLE;
  return name_by_index(pModel, iVar, pachVarName, pModel->paiVarNameOfs, pModel->pachVarNames,
                       pModel->nVars);
}

KXAPI int KXgetConstraintNamei(KXmodel pModel, int iCon, char *pachConName) {
  if (!pachConName) return KXERR_ILLEGAL_NULL_POINTER;
  pachConName[0] = '\0';
  if (!pModel) return KXERR_INFORMATION_NOT_AVAILABLE;
  return name_by_index(pModel, iCon, pachConName, pModel->paiConNameOfs, pModel->pachConNames,
                       pModel->nCons);
}

KXAPI int KXgetConeNamei(KXmodel pModel, int iCone, char *pachConeName) {
  if (!pachConeName) return KXERR_ILLEGAL_NULL_POINTER;
  pachConeName[0] = '\0';
  if (!pModel) return KXERR_INFORMATION_NOT_AVAILABLE;
  return name_by_index(pModel, iCone, pachConeName, pModel->paiConeNameOfs, pModel->pachConeNames,
                       pModel->nCones);
}

KXAPI int KXgetVariableIndex(KXmodel pModel, const char *pszVarName, int *piVar) {
  if (!piVar) return KXERR_ILLEGAL_NULL_POINTER;
  *piVar = -1;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return index_by_name(pModel, pszVarName, piVar, &pModel->varHash, &pModel->nVarHashBuilt,
                       pModel->paiVarNameOfs, pModel->pachVarNames, pModel->nVars,
                       KXERR_COLUMN_TOKEN_NOT_FOUND);
}

KXAPI int KXgetConstraintIndex(KXmodel pModel, const char *pszConName, int *piCon) {
  if (!piCon) return KXERR_ILLEGAL_NULL_POINTER;
  *piCon = -1;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return index_by_name(pModel, pszConName, piCon, &pModel->conHash, &pModel->nConHashBuilt,
                       pModel->paiConNameOfs, pModel->pachConNames, pModel->nCons,
                       KXERR_ROW_TOKEN_NOT_FOUND);
}

KXAPI int KXgetConeIndex(KXmodel pModel, const char *pszConeName, int *piCone) {
  if (!piCone) return KXERR_ILLEGAL_NULL_POINTER;
  *piCone = -1;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return index_by_name(pModel, pszConeName, piCone, &pModel->coneHash, &pModel->nConeHashBuilt,
                       pModel->paiConeNameOfs, pModel->pachConeNames, pModel->nCones,
                       KXERR_INDEX_OUT_OF_RANGE);
}
