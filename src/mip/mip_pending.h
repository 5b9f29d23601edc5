// Routines of the MIP solver that the library does not provide yet, and the least
// records they need: node management, the node loop, propagation beyond the activity
// record, probing, cut rounds and the cut pool's cuts, heuristics, decomposition, MIP
// presolve and postsolve, the set and semicontinuous reformulation, start points.
// Each has the smallest body its contract allows (mip_pending.cpp); the real
// subsystems replace them.
#pragma once

#include "kavor.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cgraph.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/prop/vub_records.h"
#include "mip/tree/basis_store.h"
#include "runtime/timestamp.h"

struct BnbContext;
struct BbLpData;
struct PresolveRecord;


// Tree search.
// The restart test: 1 when restarting the branch and bound is advised (the second
// argument is not read).
int bnb_stall_check(BnbContext *ctx, int unused);
// The integer columns of the search's integer list whose integer bounds still differ.
long long bnb_open_int_count(const BnbContext *ctx);
// The enumeration attempt of a small problem without an incumbent: 1 when it decided
// the search (*code 0, or the enumeration's error), else 0.
int bnb_try_enumeration(BnbContext *ctx, int *code);
// Node strengthening of the node cut loop: rows turned into equalities (*count of them;
// 0, or 2015 when the working model refuses a row type), bounds from row duals (an
// error code) and variable-bound rows tightened (a count, negative when a node cannot
// be allocated).
int bnb_rows_to_equalities(BnbContext *ctx, const double *slacks, int *count);
int bnb_dual_bound_tightening(BnbContext *ctx, const double *duals, double gap, int node);
int bnb_tighten_vub_rows(BnbContext *ctx, const double *x, double threshold, int node);
// Probing at a node whose relaxation was just solved: 0 nothing changed, 1 bounds or
// rows changed, 2 coefficients were strengthened (0 whenever *error is set: 2023 or
// 2017 from the dispatcher, 2015 on a refused working-model edit).  *result: the
// permanent bound changes of the engine, -1 when the node is infeasible.  *lpStatus
// (may be null without resolve): -1, or the status of the re-solve made.
int prop_probe_binaries(BnbContext *ctx, int doProbe, int repeat, int resolve, int flags, int *result,
                        int *error, int *lpStatus);
// The cut drivers of the tree search and the root (cut_rounds.h).
#include "mip/heur/enum_heur.h"
// Marks (row flag 0x20000) the rows whose open columns move the activity one way only.
void bnb_mark_one_sided_rows(BnbContext *ctx);
// The cutoff of every decomposition tree with a solution.
void bnb_tree_cutoffs(BnbContext *ctx);
int bnb_check_tree_solution(BnbContext *ctx, const double *x);

// Propagation and probing.
// Row activities for the root bounds, bound propagation and the classification of rows
// and columns before the first relaxation; 0, or 2015 when one of them fails.
int mip_root_propagate(BnbContext *ctx);
int mip_relax_vub_bounds(BnbContext *ctx, int mode);
// Spreads one-sided column classes, flags trivially satisfied rows and ranks the
// columns by the implications of set rows (prio_list, prio_rank, prio_count); 0.
int mip_build_implication_priority(BnbContext *ctx);
// Reclassifies the one-sided columns that rows made redundant by column j at its
// preferred bound leave with one lock; appends them to list (*count); their number.
int mip_propagate_column_class(BnbContext *ctx, int j, int *list, int *count, double t, double zeroTol);
// The root probing loop: up to rounds + 1 rounds of probing, node tightening and
// re-solves (force: re-solve even when nothing changed).  1 when the root phase must
// end (*error set, possibly 0), else 0.
int mip_root_probe_loop(BnbContext *ctx, int rounds, int scoring, int force, int *error, char *logBuffer,
                        int unused);
// One probing round of the root improvement loop (*round counts the rounds); 1 when the
// root phase must end (*error set, possibly 0), else 0.
int mip_root_probe_round(BnbContext *ctx, int *round, int flag, int *error, char *logBuffer);
int prop_propagate_all(BbLpData *lp);

// Root set-up of branch and bound.
#include "mip/root_setup.h"
// Classifies the rows at the root set-up (the node bounds are tightened by the node
// tightening pass of the tree search); changes no bound; 0 or 2015.
int prop_classify_root_rows(BnbContext *ctx, int *priority);

// Heuristics.
// 1 when the rounding and diving heuristics can find incumbents; 0 while they are
// stand-ins.
int heu_primal_available(const BnbContext *ctx);
// code: the source code of an offer, -1 for the rounding heuristic's own.
int rnd_round_heuristic(BnbContext *ctx, const double *x, double objective, int nFrac,
                        int effort, int *found, int code = -1);
int rnd_fix_and_round(BnbContext *ctx, double *point);
int heu_restart_bnb(BnbContext *ctx, int *found);

// Decomposition.
int dec_root_components(BnbContext *ctx, int *finished, double timeLimit);
void dec_find_small_subproblem(BnbContext *ctx);
int dec_solve_small_subproblem(BnbContext *ctx, double timeLimit, int *finished);
int dec_enumerate_ints(BnbContext *ctx, int *found);
int dec_enum_collect_free(BnbContext *ctx);
// The knapsack solver (see decomp/knapsack.h): minimises the costs over one row.
int dec_solve_knapsack(KXmodel model, int sense, int n, const double *a, double b,
                       const double *c, const int *u, double *x, double *realWork,
                       int *intWork, int realCapacity, int intCapacity, double *objective,
                       int *status, double timeLimit, double zeroTol, double relTol,
                       double roundOff, TimeStamp start, int boundTest, double threshold);

// MIP presolve and postsolve.
// withRounding: run the presolve rounding on the working copy before the passes
// (the MIP solve and the sub-MIP solve ask for it, the pre-relaxation pass does not).
int mpre_presolve_mip(KXmodel model, KXmodel *reduced, PresolveRecord *record, int level,
                      int fillLimit, int prePrintLevel, double timeLimit, int *status,
                      int useCutoff, double cutoff, ConflictGraph *callerGraph,
                      ConflictGraph **graph, int topLevel, int printLevel, const TimeStamp *start,
                      int withRounding);
void mpre_postsolve_mip(PresolveRecord *record, KXmodel model, double *out, const double *reduced,
                        int *error);

// The pre-relaxation heuristic.
// The pre-relaxation local-search heuristic on model: *status (may be null) 2 first;
// level -1 means 1, a level outside 1 to 3 gives 2024; a solution it finds is left in
// the model's MIP solution with status 1 or 5.
int rnd_prerelax_main(KXmodel model, int level, int printLevel, int *status);

// Solution checks of MIP presolve.  The largest violation of the residuals r (right-hand
// side minus activity, one per model row) by the record's sense codes; free rows are
// skipped; 0 when no row is violated.
double mpre_max_row_violation(const double *r, const BbLpData *lp, int);
// Evaluates the point held in model's MIP record: its objective (stored there), the
// largest row, bound and cone violation (*pfeas), the largest distance of an integer
// column below 1e8 in magnitude from an integer (*intfeas) and the evaluation errors
// (*nerr).  1, or 0 when the point cannot be evaluated (then *pfeas is 1e30).
int mpre_solution_violations(KXmodel model, double *pfeas, double *intfeas, int *nerr, int polish,
                             int store);

// Component priority proposal of the decomposition code: writes a branching priority
// per column into the first n entries of intWork (intTail is intWork + n; the sizes
// are those of the room beyond n and of dblWork); nonzero when it wrote some.
int dec_priority_proposal(BnbContext *ctx, int *intWork, int *intTail, double *dblWork,
                          int intTailSize, int dblWorkSize);

// Rounding heuristic: the largest row violation of the residuals r (as
// mpre_max_row_violation measures it), with the 2-norm of the violations divided by
// 1 plus the 2-norm of model's right-hand sides in *rel.
double mpre_row_violation_norms(KXmodel model, const double *r, const BbLpData *lp, double *rel,
                                int);
// Cut rounds: the enumeration heuristic of a tree node as the tree cut driver calls it
// (the working model moved to its tree's root and back, the node re-solved when the
// heuristic acted).  Nonzero when it acted; *infeasible 1 when the re-solve settled the
// node, -1 for a node beyond its bound; *error 0 or the re-solve's error; *cuts the
// cuts it added.
int bnb_node_enum_heuristic(BnbContext *ctx, int *error, int *infeasible, int cutLimit, int *cuts);
