// The explicit dual of a linear model (KXgetDualModel, declared in kavor.h), the dual
// basis made from a primal basis, and the solve road that goes through the dual
// (KX_IPARAM_PROB_TO_SOLVE 2).
#pragma once

#include <vector>

#include "kavor.h"

// Bound columns of the dual that primal column j brings: a lower-bound column when
// its lower bound is finite and nonzero or both bounds are 0, an upper-bound column
// likewise for its upper bound; and the type of dual row j.
struct DualColumnPlan {
  bool lower;
  bool upper;
  char rowType;
};
DualColumnPlan opt_dual_column_plan(double l, double u);

// Dual columns of primal column j's lower- and upper-bound columns (-1: none).  The
// dual lays them out after its m row columns, column by column, lower before upper.
struct DualBoundColumns {
  int lower;
  int upper;
};
std::vector<DualBoundColumns> opt_dual_bound_columns(KXmodel primal);

// Starting basis of the dual model from the primal's basis (a solution record whose
// basis status is 2, 3, 4, 5 or 14).  0, 2009 (no usable primal basis) or 2001.
int opt_dual_basis_from_primal(KXmodel primal, KXmodel dual);

// Solves a linear model through its explicit dual and finishes with a primal solve
// from the basis the dual yields.  *status (may be null) receives the model status.
int opt_solve_explicit_dual(KXmodel model, int method, int *status);
