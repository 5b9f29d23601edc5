// The node LP solution record: branch and bound keeps one copy of the latest
// relaxation solution of its working model (objective, point, slacks, cleaned reduced
// costs and duals) and, for linear models solved by the interior-point method, the
// interior-point solution beside it.  Routines that need the current LP point refresh
// it right after a relaxation solve and then read the arrays directly.
#pragma once

#include "kavor.h"

struct BnbContext;

struct NodeLpSolution {
  double objective;
  double *x;               // owns one block of 2(n+m) doubles: x, slacks, reduced costs, duals
  double *slacks;
  double *reduced_costs;
  double *duals;
  double primal_infeasibility;
  double dual_infeasibility;
  int n;
  int m;
  int ipm_pool_count;      // pool cuts when the interior-point arrays were allocated
  double dual_bound;       // the relaxation's row dual bound when duals were fetched
  int dual_bound_flag;
  int ipm_wanted;          // 1 for a linear model
  int ipm_valid;
  int ipm_status;
  double ipm_distance;     // Euclidean distance of ipm_x from x
  double ipm_primal_objective;
  double ipm_dual_objective;
  double *ipm_x;           // owns 2n+m doubles: ipm_x, ipm_slacks, ipm_reduced_costs
  double *ipm_slacks;
  double *ipm_reduced_costs;
  double *ipm_duals;       // owns m + ipm_pool_count + 1 doubles
  double ipm_primal_infeasibility;
  double ipm_dual_infeasibility;
};

// Sizes the record for n columns and m rows and allocates its zeroed block.  0 or 2001.
int cut_alloc_node_lp_solution(NodeLpSolution *sol, int n, int m, int ipmWanted);
// Frees the three blocks and clears their pointers.
void cut_free_node_lp_solution(NodeLpSolution *sol);
// Refreshes the record from the working model of ctx; wantDuals asks for reduced costs
// and duals (cleaned of noise with the column basis read into colBasis, n ints, when it
// is given).  0; 2015 when the objective, the point or the reduced costs cannot be
// read; or the error of the basis read (the record is then cleaned without a basis).
int cut_fetch_lp_solution(NodeLpSolution *sol, BnbContext *ctx, int wantDuals, int *colBasis);
