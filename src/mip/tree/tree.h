// The tree-search routines that the MIP driver and the rest of branch and bound share:
// candidate solutions and incumbents, the relaxation solve with its optimiser call and
// checks, the gap and stop test, the point violation, the best-bound pair, the tree
// bound update and the bound publishing.
#pragma once

#include "kavor.h"
#include "mip/bb_context.h"
#include "mip/tree/node.h"

// Relaxation results of bnb_solve_relaxation.
enum {
  RELAX_OPTIMAL = 1,
  RELAX_BASIC_OPTIMAL = 2,
  RELAX_INFEASIBLE = 3,
  RELAX_UNBOUNDED = 4,
  RELAX_CUTOFF = 10,
  RELAX_NO_ANSWER = 20,
  RELAX_SOLVER_FAILED = 25,
  RELAX_NOT_CONVEX = 40,
  RELAX_UNTRUSTED = 50,
  RELAX_METHOD_UNUSABLE = 60
};

// Keeps a stop (2017 or 2023) that the dispatcher answered until a stop test acts on
// it; the first one kept stays.
void bnb_keep_stop(BnbContext *ctx, int code);
// The kept stop, cleared, or 0.
int bnb_take_stop(BnbContext *ctx);

// Candidate solutions.  The point must be integral and feasible; the routine decides
// by objective (user sense) alone and records an improving point as the incumbent.
// *status receives 0, 2017, 2023 or a postsolve error.  node is the node at which the
// point was found, or -1.  Returns the node propagation's result after an acceptance
// (negative: the search must stop), else 0.
int bnb_new_solution(BnbContext *ctx, const double *x, double obj, int node, int logFlag,
                     int propagate, int propArg, double timeLimit, int *status, int code);
// Decomposition mode: splits a point by tree.  0 without trees.
int bnb_store_incumbent(BnbContext *ctx, const double *x, double unused, int code,
                        int storeFlag, int *status, double timeLimit, int logFlag);
// Largest bound and row violation and largest integrality violation of x; 1 when
// measured, 0 when the rows cannot be evaluated (the primal measure is then 1e30: the
// point counts as violated), -1 when the scratch cannot be allocated.
int bnb_solution_violations(BnbContext *ctx, const double *x, double *primal, double *integer,
                            int *nErrors);
int bnb_solution_store_add(BnbContext *ctx, const double *x, double obj);
// 1 when the point with its integers at their nearest integers keeps the working
// model's cones as well as the point itself does (always without cones), 0 when not, -1
// when there was no memory for the rounded point: an integral point is reported
// rounded, and a rounded head can leave a tail outside its cone.
int bnb_rounded_point_keeps_cones(const BnbContext *ctx, const double *x);
// True when the point itself lies outside one of the working model's cones by more than
// the feasibility tolerance, and at least 1e-6 (never without cones).  Such a relaxation
// point is no answer: it is neither a solution nor a sound verdict on its node.
bool bnb_point_outside_cones(const BnbContext *ctx, const double *x);
// Whether an integral point is a solution as far as the working model's cones go: 1
// when the point lies inside them and its rounded integers keep them (always without
// cones), 0 when the point lies outside a cone or its rounding leaves one, -1 when it
// lies inside but there was no memory for the rounded point.
int bnb_integral_point_keeps_cones(const BnbContext *ctx, const double *x);
// The integer column whose value lies strictly inside its integer range and furthest
// from its nearest integer (a nonzero distance), or -1 when there is none.
int bnb_furthest_from_integer(const BnbContext *ctx, const double *x);

// Best bound (internal) and the objective a node must beat (user sense).
void bnb_best_pair(const BnbContext *ctx, double *bound, double *objective);
double bnb_block_objective(const BnbContext *ctx, int block, const double *x);
double bnb_block_objective_current(const BnbContext *ctx, const double *x);

// The relaxation solve of the current node on the working model; the result code
// (RELAX_*, or 2001, 2016, 2017, 2023) goes to *status.
void bnb_solve_relaxation(BnbContext *ctx, int *status, double timeLimit, int lpIterLimit,
                          int mode, double *work, int inexactLevel, int *boundViolated,
                          int checkBound, double refBound, int useCutoff, int siteCode);
// One optimiser call with the MIP's limits; the optimiser's code, or 2017 when the
// deadline has passed before the call.
int bnb_optimize(BnbContext *ctx, int method, double timeLimit, int useTime, int useIterLimits,
                 int setOrientation);
int bnb_check_relaxation_accuracy(BnbContext *ctx, int *result, int *rc, int *boundViolated,
                                  int method, int st, int inexactLevel, int *dualFixed,
                                  double timeLimit, TimeStamp loopStart);
double bnb_dual_infeas_recheck(BnbContext *ctx);
int bnb_dual_bound_check(BnbContext *ctx, double *dualObj, double *dualViol, int cutoffSet,
                         double cutoff);
double bnb_row_dual_bound(BnbContext *ctx, int *local, int result);
// 1 when a MIP iteration limit is used up.
int bnb_iteration_limit_reached(const BnbContext *ctx);

// Gap and stop test: 0 go on, 1 a tolerance is met or the approximate-optimality time
// is used up, 2 a sub-MIP stop or the objective threshold, 3 the time since the last
// incumbent.  *gap is the relative gap (1e30 none), *timeToStop the seconds left before
// the approximate-optimality stop (-1 none).
int bnb_current_gap(BnbContext *ctx, double *gap, double *timeToStop);
// Largest violation of the column bounds and the model's rows at x; 1 when measured,
// 0 when the rows cannot be evaluated (*viol is then 1e30: the point counts as
// violated), -1 when the scratch cannot be allocated.
int bnb_point_violation(BnbContext *ctx, const double *x, double *viol, int unused);

void bnb_update_tree_bound(BnbContext *ctx);
int bnb_gap_satisfied(BnbContext *ctx);
// Notes a node closed by the gap test with the relaxation bound b (internal sense).
void bnb_note_gap_drop(BnbContext *ctx, double b);
// The relative gap tolerance rel as the stop tests use it.  Without an incumbent the
// cutoff stands in for one, and a met test ends the run infeasible, a verdict a coarse
// tolerance must not give while points beating the cutoff may exist: the cutoff is then
// held to the default tolerance 1e-6 (a smaller one of the host's stays).
double bnb_stop_rel_tolerance(const BnbContext *ctx, double rel);
// Writes bound (user sense) into the working model's and, where allowed, the caller's
// MIP record.
void bnb_publish_bound(BnbContext *ctx, double bound);
// The best bound (minimisation form) as the MIP records show it: never beyond the
// known-point cap nor beyond the incumbent.
double bnb_reported_bound(const BnbContext *ctx, double bound);
