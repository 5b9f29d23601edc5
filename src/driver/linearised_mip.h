// Continuous solves of instruction-list models whose linearisation added integer
// columns.  The linearisation writes MIN, MAX, ABS, IF, the comparisons and the logical
// operators as rows over binary (and integer) columns of its own; the model the host
// loaded is continuous, and its points are the points of the linearised model with those
// columns at integer values.  Relaxing them, as a continuous solve relaxes integer
// columns, leaves a model the host never wrote (min x0 s.t. max(x0,x1) >= 3, x1 <= 2
// ended "optimal" at x0 = -5).  Such a solve therefore first finds the columns' values by
// a MIP solve and then solves the model with them fixed, which gives the host's optimum
// with the values, duals and basis of a continuous solve.
#pragma once

#include <vector>

#include "kavor.h"

// The fixing of the linearisation's integer columns for the length of one solve.
struct LinearisedFixing {
  KXmodel model = nullptr;
  std::vector<int> cols;             // the fixed columns
  std::vector<double> lower, upper;  // their own bounds
  int mipStatus = 0;                 // status of the MIP solve that gave their values
};

// True when a host-level solve of the model has to fix the linearisation's integer
// columns first: the model is a host's instruction-list model without integer columns,
// sets or semicontinuous columns of its own, its every integer column was added by the
// linearisation (not by a convex relaxation), and one of them is not fixed yet.
bool opt_linearised_integers_open(KXmodel model);

// Solves the model by KXsolveMIP (the model's MIP solution record is left as it was) and
// fixes the integer columns at the MIP point, recording their bounds in *fix.  Returns 0
// or the MIP solve's error.  *done is set when no continuous solve is to follow: the MIP
// solve proved the model infeasible or unbounded (the model status says which), found no
// point or was asked to stop (status KX_STATUS_UNKNOWN).  The MIP solve's time limit is
// at most this solve's KX_DPARAM_SOLVER_TIMLMT.
int opt_fix_linearised_integers(KXmodel model, LinearisedFixing *fix, bool *done);

// Puts the fixed columns' bounds back, keeping the statuses of the continuous solve run
// meanwhile; an optimal status is lowered to the MIP status when that was not optimal.
void opt_release_linearised_integers(LinearisedFixing *fix);
