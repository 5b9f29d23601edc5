// KXfreeNameData and the column-type counts used by the statistics reports.
#include "model/name_release.h"

#include "model/model.h"
#include "model/solver_memory.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// The values are separate bits, so that one flag byte per row can collect several classes.
enum ColumnClass { kCont = 1, kBin = 2, kGen = 4, kNone = 0 };

bool zero_one_bounds(KXmodel m, int j) { return m->padL[j] == 0.0 && m->padU[j] == 1.0; }

// Class of column j for the column count; kNone for a type that is neither 'C' nor
// integer-like and not bounded by exactly 0 and 1.
ColumnClass column_class(KXmodel m, int j) {
  const char t = m->pachVarTypes[j];
  // The type is tested before the bounds, so a 'C' column bounded by 0 and 1 stays continuous.
  if (t == 'C') return kCont;
  if (t == 'B' || zero_one_bounds(m, j)) return kBin;
  if (t == 'I') return kGen;
  return kNone;
}

int check_counting(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nLoadState == KX_STATUS_UNLOADED || m->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  return 0;
}

}  // namespace

// A null model is accepted and gives 0.
static int free_name_data(KXmodel pModel) {
  if (!pModel) return 0;
  mem_free(&pModel->pszTitle);
  mem_free(&pModel->pszObjName);
  mem_free(&pModel->pszRhsName);
  mem_free(&pModel->pszRngName);
  mem_free(&pModel->pszBndName);
  mem_free(&pModel->paiConNameOfs);
  mem_free(&pModel->pachConNames);
  mem_free(&pModel->paiVarNameOfs);
  mem_free(&pModel->pachVarNames);
  mem_free(&pModel->paiConeNameOfs);
  mem_free(&pModel->pachConeNames);
  mem_free(&pModel->pachStageNames);
  mem_free(&pModel->paiStageNameOfs);
  mem_free(&pModel->paiStageNameCode);
  // The stage name table is released together with the stage names, and its built marker is handed
  // over with it.
  opt_release_name_table(&pModel->stageHash, &pModel->nStageHashBuilt);
  return 0;
}

KXAPI int KXfreeNameData(KXmodel pModel) {
  return run_model_change(pModel, [&] { return free_name_data(pModel); });
}

int util_count_column_types(KXmodel model, int *nCont, int *nBin, int *nGen) {
  int rc = check_counting(model);
  if (rc) return rc;
  int cont = 0, bin = 0, gen = 0;
  // Without a type array every column is continuous.
  if (!model->pachVarTypes) {
    cont = model->nVars;
  } else {
    for (int j = 0; j < model->nVars; ++j) {
      switch (column_class(model, j)) {
        case kCont: ++cont; break;
        case kBin: ++bin; break;
        case kGen: ++gen; break;
        case kNone: break;
      }
    }
  }
  if (nCont) *nCont = cont;
  // This is a sum, not a count of distinct columns: 3 binary columns, 4 set members and 2
  // semicontinuous columns give 9, even if some of them are the same column.
  if (nBin) *nBin = bin + model->nSETnnz + model->nSCVars;
  if (nGen) *nGen = gen;
  return 0;
}

int util_count_row_column_types(KXmodel model, int *nContRows, int *nBinRows, int *nGenRows) {
  int rc = check_counting(model);
  if (rc) return rc;
  const int nCons = model->nCons;
  // Here every row counts as continuous, even an empty one; with a type array an empty row counts
  // in no class.
  if (!model->pachVarTypes) {
    if (nContRows) *nContRows = nCons;
    if (nBinRows) *nBinRows = 0;
    if (nGenRows) *nGenRows = 0;
    return 0;
  }
  char *flags = nullptr;
  if (nCons > 0 && mem_calloc_chars(&flags, nCons, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  // Only the first panAcols[j] positions of a column hold entries; the rest of its
  // span up to the next start is free room with stale contents.
  for (int j = 0; j < model->nVars; ++j) {
    ColumnClass c = column_class(model, j);
    // kNone has no bit and would leave no mark on the row, so such a column is taken as general.
    if (c == kNone) c = kGen;
    const int *rows = model->paiArows + model->paiAcols[j];
    for (int k = 0; k < model->panAcols[j]; ++k) {
      const int r = rows[k];
      // A row with a 'C' and a 'B' column collects 1 | 2 = 3 and is counted in both classes below.
      if (r >= 0 && r < nCons) flags[r] |= static_cast<char>(c);
    }
  }
  int cont = 0, bin = 0, gen = 0;
  for (int i = 0; i < nCons; ++i) {
    if (flags[i] & kCont) ++cont;
    if (flags[i] & kBin) ++bin;
    if (flags[i] & kGen) ++gen;
  }
  // The outputs are written last, so a failed allocation leaves them unset.
  mem_free(&flags);
  if (nContRows) *nContRows = cont;
  if (nBinRows) *nBinRows = bin;
  if (nGenRows) *nGenRows = gen;
  return 0;
}
