// KXloadQCData: replaces the quadratic terms of a model.
//
// Terms come as (row, column i, column j, value), row -1 being the objective.  A term
// (i, j, q) with i != j stands for the symmetric pair, so (i, j) and (j, i) given for
// one row are one term: repeated pairs are stored once with the mean of their values.
// Every term is checked before anything changes, and the new storage is built aside,
// so a rejected load leaves the model's quadratic data as it was.
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "model/load_common.h"
#include "model/qc_build.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"

namespace {

int load_qc(KXmodel m, int n, const int *rows, const int *cols1, const int *cols2,
            const double *coef) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nNLPnnz > 0 || m->nNLPobj > 0 || m->nConennz > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!rows || !cols1 || !cols2 || !coef) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_ERROR_IN_INPUT;

  bool equalityRow = false;
  int rc = qc_check_terms(m, n, rows, cols1, cols2, coef, false, &equalityRow);
  if (rc) return rc;
  std::vector<QcBlock> blocks;
  std::vector<QcTerm> terms;
  qc_group_terms(m, n, rows, cols1, cols2, coef, false, blocks, terms);

  const bool hadTerms = m->nQCRows > 0 || m->nQCnnz > 0;
  rc = qc_store(m, blocks, terms, 0, 0, true);
  if (rc) return rc;
  opt_free_matrix_copies(m);
  m->nQCCompactPending = 0;
  m->nQCConeRows = 0;
  m->nQCRowCursor = 0;
  mdl_set_nlp_convex(m, equalityRow ? 0 : 1);
  m->nNLPVars = qc_distinct_columns(m);
  // All values zero: the model is left without quadratic data.  When it had some,
  // its solution and derived data no longer match and are treated as after a load.
  if (blocks.empty() && !hadTerms) return 0;
  rc = mdl_load_closing(m);
  const int report = opt_report_qc_stats(m);
  return rc ? rc : report;
}

}  // namespace

static int load_qc_data(KXmodel pModel, int nQCnnz, const int *paiQCrows, const int *paiQCcols1,
                        const int *paiQCcols2, const double *padQCcoef) {
  try {
    return load_qc(pModel, nQCnnz, paiQCrows, paiQCcols1, paiQCcols2, padQCcoef);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadQCData(KXmodel pModel, int nQCnnz, const int *paiQCrows, const int *paiQCcols1,
                       const int *paiQCcols2, const double *padQCcoef) {
  return run_model_change(pModel, [&] {
    return load_qc_data(pModel, nQCnnz, paiQCrows, paiQCcols1, paiQCcols2, padQCcoef);
  });
}
