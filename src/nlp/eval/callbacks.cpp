// The evaluation callbacks that a load installs in the model's function, gradient and
// Hessian slots.
#include "model/model.h"
#include "nlp/eval/evaluator.h"

namespace {
void count_call(KXmodel m, int InstructionList::*counter) {
  if (m && m->pInstructList) ++(m->pInstructList->*counter);
}
}  // namespace

int ev_funcalc_callback(KXmodel model, void *, int, double *, int, double, double *, void *) {
  count_call(model, &InstructionList::nFunEvals);
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

int ev_gradcalc_callback(KXmodel model, void *, int, double *, double *, double *, int, int, int *,
                         double *) {
  count_call(model, &InstructionList::nDevEvals);
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

int ev_hessian_callback(KXmodel model, void *, int, double *, double *, double *, double *, int,
                        int, int *, double *) {
  count_call(model, &InstructionList::nHesEvals);
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}
