// The MIP solve driver: the pipeline every top-level MIP solve goes through, the
// branch-and-bound set-up, main driver, root status, working-model restore and release,
// the best-bound routines and the node-solver choice.
#pragma once

#include "kavor.h"
#include "mip/bb_context.h"
#include "runtime/timestamp.h"

struct MipOptions;
struct MipSolution;

// The MIP solve of model: option snapshot, start points, presolve, branch and bound,
// results, and every temporary change undone.  Stores the final MIP status through
// pnStatus (may be null).  Returns an error code.
int mip_solve_driver(KXmodel model, int *pnStatus, TimeStamp callerStart, int checkStartPoints);
// The values at the incumbent (duals, reduced costs, bases) that the result getters
// make on demand, and the per-solve scratch array every solve entry discards.
void mip_free_result_arrays(MipSolution *s);
void mip_free_scratch(KXmodel model);
// Removes what the set and semicontinuous reformulation appended to model.
#include "mip/mip_reform.h"
// First incumbents: the solution a previous solve left, and a host's start point (one
// value per column); each accepted point becomes the model's MIP solution with status
// 5 and the solve's cutoff, and sets *known to 1.  Both return KXERR_USER_INTERRUPT
// when the host's incumbent callback asks to stop at the accepted point, and the second
// an error code of its repair; either ends the solve.
int mip_check_current_solution(KXmodel model, char *logBuffer, int *known, int printLevel);
int mip_check_start_point(KXmodel model, char *logBuffer, int *known, int printLevel,
                          const double *point);
// Block-decomposed solve when KX_IPARAM_DECOMPOSITION_TYPE asks for one; *solved is 1
// when it left a MIP result.
int mip_solve_decomposed(KXmodel model, int *solved);

// Fills a zeroed context for a run on work (full: the caller's model when work is a
// reduced model, else null).  0 or an error; the caller releases the context always.
int mip_bnb_setup(BnbContext *ctx, KXmodel work, KXmodel full, const MipOptions *workOptions,
                  const MipOptions *options, TimeStamp start, int printLevel, int isSubmip,
                  TimeStamp parentStamp, ConflictGraph *graph, char *logBuffer);
int mip_estimate_extra_nonzeros(BnbContext *ctx, KXmodel model);
void mip_mark_implied_inequalities(BnbContext *ctx);

// One branch-and-bound search on a set-up context; 0 or an error code.
int mip_bnb_driver(BnbContext *ctx, int topLevel);

// Acts on the status of a root relaxation solve: 1 go on, -1 stop (*err set), -2 stop
// with the working model already restored.
int mip_root_status(BnbContext *ctx, int status, int firstCall, int *err, char *logBuffer);
// Puts the working model back the way the set-up found it.  0, 2001 when one of its
// edits ran out of memory, or 2015 when one was refused otherwise (the restore still
// runs to the end).
int mip_restore_working_model(BnbContext *ctx);
// Rebuilds the row-wise matrix of the context's record from its working model.  0 or
// 2001.
int mip_rebuild_row_matrix(BnbContext *ctx);

// The only way to move the best bound; 0, 2017 or 2023.
int mip_set_best_bound(BnbContext *ctx, double bound, const double *point, int unused,
                       double timeLimit, int objCut, int finalCall, int reason);
double mip_best_bound(const BnbContext *ctx);
// Deadline (seconds since start_stamp) of a sub-step with time limit limit and cap.
double mip_time_budget(const BnbContext *ctx, double limit, double cap);
double mip_objective_box_bound(const BnbContext *ctx, const double *a, const double *b);
int mip_cmp_trunc_abs_desc(const void *p, const void *q);

// Node-solver choice before every relaxation solve.
void mip_choose_node_method(BnbContext *ctx, int switchFlag, int, int, int *dualFlag,
                            int *barrierFlag, int *barrierCopy, int *, int *method,
                            int *nlpFlag);
void mip_choose_node_solver(BnbContext *ctx, int dualFlag, int barrierFlag, int dualPricing,
                            int *method, int *restart, int coldStart);
void bnb_init_pseudocosts(BnbContext *ctx);

// Releases everything the context owns and puts the working model's column bounds
// back to the initial ones.  Safe to call twice.
void bnb_context_free(BnbContext *ctx);
