/*
 * Classifies rows whose right-hand side reaches infinity. The row query gathers type, value and
 * the model's own infinity, and leaves the decision to a single test that needs no model.
 */
#include "model/row_infinity.h"

#include "env/options/lp_options.h"
#include "model/edit_steps.h"

int mdl_rhs_at_infinity(char t, double b, double inf) {
  const bool up = b >= inf, down = b <= -inf;
  if (!up && !down) return 0;
  switch (t) {
    // With inf 1e30, an 'L' row at 1e30 gives 1 and at -1e30 gives -1; 'G' mirrors this.
    case 'L': return up ? 1 : -1;
    case 'G': return down ? 1 : -1;
    case 'E': return -1;
    default: return 0;
  }
}

double mdl_numeric_infinity(KXmodel model) {
  return model && model->pLpOptions ? model->pLpOptions->dInfinity : MDL_INF;
}

int mdl_row_at_infinity(KXmodel model, int i) {
  if (!model || !model->pachConTypes || !model->padB) return 0;
  return mdl_rhs_at_infinity(model->pachConTypes[i], model->padB[i], mdl_numeric_infinity(model));
}
