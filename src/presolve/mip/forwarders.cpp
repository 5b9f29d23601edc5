// Evaluation callbacks of the reduced model of a nonlinear MIP: the reduced point is
// carried through the MIP undo stack into the loaded model's columns, where the loaded
// model's own callbacks evaluate it.
#include "presolve/mip/mip_presolve.h"
#include "presolve/presolve_nl_forward.h"

int mpre_fde_forward(KXmodel R, void *data, int base, int row, int mode, double *x, int newPoint,
                     int *cols, int count, double *value, double *jac, int *errors) {
  return pre_fde_forward_through(R, data, base, row, mode, x, newPoint, cols, count, value, jac,
                                 errors, 1);
}

int mpre_hess_forward(KXmodel R, void *data, int row, double *x, double *dir, double *arg1,
                      double *arg2, int newPoint, int count, int *cols, double *out) {
  return pre_hess_forward_through(R, data, row, x, dir, arg1, arg2, newPoint, count, cols, out, 1);
}
