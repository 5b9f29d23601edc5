// Evaluation callbacks of the reduced model of a nonlinear MIP: the reduced point is
// carried through the MIP undo stack into the loaded model's columns, where the loaded
// model's own callbacks evaluate it.  Their user data is the presolve record, which
// names the loaded model; the loaded model's own presolve fields are left to its LP
// solves.
#include "model/model.h"
#include "presolve/mip/nonlinear_data.h"
#include "presolve/presolve_nl_forward.h"

int mpre_fde_forward(KXmodel R, void *data, int base, int row, int mode, double *x, int newPoint,
                     int *cols, int count, double *value, double *jac, int *errors) {
  PresolveRecord *rec = static_cast<PresolveRecord *>(data);
  KXmodel F = rec ? rec->model : nullptr;
  if (!F) return KXERR_ILLEGAL_NULL_POINTER;
  return pre_fde_forward_record(R, F, rec, F->pvFuncEvalData, base, row, mode, x, newPoint, cols, count, value, jac,
                                errors, 1);
}

int mpre_hess_forward(KXmodel R, void *data, int row, double *x, double *dir, double *arg1,
                      double *arg2, int newPoint, int count, int *cols, double *out) {
  PresolveRecord *rec = static_cast<PresolveRecord *>(data);
  KXmodel F = rec ? rec->model : nullptr;
  if (!F) return KXERR_ILLEGAL_NULL_POINTER;
  return pre_hess_forward_record(R, F, rec, F->pvHessData, row, x, dir, arg1, arg2, newPoint, count, cols, out, 1);
}

int mpre_nl_forward_install(PresolveRecord *rec, KXmodel model, KXmodel R, const int *colMap, int newCols,
                            const int *rowMap, int nRows) {
  const int s = pre_nl_forward_setup(rec, model, R, colMap, newCols, rowMap, nRows);
  if (s != 1) return s;
  (void)KXsetFDECallback(R, mpre_fde_forward, rec);
  if (model->pfHessdc) (void)KXsetHessdccalc(R, mpre_hess_forward, rec);
  return 0;
}
