// The first-order terms of a nonlinear model at a point, put into its linear data for
// the linearised model of the nonlinear ranges, and the coefficients they replaced.
#pragma once

#include <vector>

#include "kavor.h"

struct TangentSave {
  std::vector<int> costCols;   // nonlinear objective columns whose costs were replaced
  std::vector<double> costs;   // their costs before
  std::vector<int> positions;  // matrix entries of nonlinear positions that were replaced
  std::vector<double> coefs;   // their coefficients before
};

// Writes the gradient of the objective at x into the costs of its nonlinear columns and
// the gradient of every nonlinear row at x into its nonlinear matrix entries, through
// the model's function-evaluation routine.  A function whose gradient cannot be
// evaluated keeps its coefficients.  Throws std::bad_alloc.
void ranges_install_tangent(KXmodel m, const double *x, TangentSave *save);
// Puts back the coefficients that ranges_install_tangent replaced.
void ranges_restore_tangent(KXmodel m, const TangentSave &save);
