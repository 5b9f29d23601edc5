// Checks of a finished simplex run and the recovery passes that the LP driver runs on
// their verdicts (another run with changed scaling, start and method).
#pragma once

#include "kavor.h"

// Recovery actions of opt_check_lp_result.
enum {
  SPX_ACT_NONE = 0,
  SPX_ACT_UNSTABLE_SCALED = 1,    // numerical instability in a scaled run
  SPX_ACT_UNSTABLE_UNSCALED = 2,  // numerical instability in an unscaled run
  SPX_ACT_NOT_PRIMAL_FEAS = 3,    // descaled solution not primal feasible
  SPX_ACT_NOT_DUAL_FEAS = 4,      // descaled solution not dual feasible
  SPX_ACT_FEAS_BUT_INFEAS = 5,    // (nearly) primal feasible although reported infeasible
  SPX_ACT_SINGULAR_START = 6,     // 2019 before the first iteration
  SPX_ACT_CUTOFF_NOT_DUAL = 7,    // cutoff solution not dual feasible after descaling
  SPX_ACT_IMPROVING_STEP = 8,     // optimum from which one step still gains objective
  SPX_ACT_COSTLY_SHORTFALL = 9    // optimum whose tolerated shortfall still costs objective
};

// Size of the warning buffer of opt_check_lp_result.
enum { SPX_CHECK_TEXT_LEN = 512 };

// Verdict on the last simplex run with result code r; the buffer (SPX_CHECK_TEXT_LEN
// bytes) receives the warning when KX_IPARAM_LP_PRINTLEVEL > 0, else the empty text.
int opt_check_lp_result(KXmodel model, int r, char *text);

// 1 when a right-hand side or a finite bound of the model lies at or beyond the bound
// truncation (KX_DPARAM_LP_BNDINF): the data on which a reduced cost inside the
// tolerance can still leave a visible share of the objective; else 0.
int opt_lp_far_data(KXmodel model);

// 1 when the solution record's basis matches the kept simplex work's basis header (or
// the model keeps no work), else 0.
int opt_basis_agrees(KXmodel model);

// Runs the recovery passes after a first simplex run that returned r; returns the
// result of the last run (2001 at once when a run runs out of memory), or 2019 with
// unknown statuses when the passes are spent on an optimum that still fails the check
// and whose point misses the model's rows or bounds, or from which one step still gains
// objective, or whose tolerated shortfall costs objective, or on a ray verdict for a
// model whose columns all have two finite bounds.  Passes that end 2019 after dual
// steps from an optimal end return that end instead, where another run came back to it
// and none reached a higher optimum.
// The passes
// change KX_IPARAM_LP_SCALE (the caller restores it) and leave
// KX_IPARAM_SOLVER_RESTART at 0.
int opt_spx_recovery_passes(KXmodel model, int r);

// The gain above which one more step from an optimum of objective obj disproves it.
double opt_lp_gain_allowed(KXmodel model, double obj);

// Adds the kept work's last-run iteration and refactorisation counts to the solution
// record's totals, once.
void opt_lp_carry_work_counts(KXmodel model);

// An optimal end whose tolerated primal infeasibilities cost more than the allowed
// gain to remove; *cost receives the largest such cost in the model's objective units.
bool opt_lp_costly_shortfall(KXmodel model, double *cost);

// From such an end, takes the dual step of the largest cost on the kept basis and lets
// the dual method re-optimise from the basis it gives, while such a step is left (a
// few times at most); returns the last run's result.  *refuted is set when a step's
// run came back to an optimum no higher than the one it left: the cost was no cost,
// and that optimum stands; or when a step's run ended infeasible while the first
// optimum, met within the feasibility tolerance, stood: that optimum is put back.  The
// first optimum they start from is kept in *kept (see spx_kept_optimum.h) and each
// step's run is weighed against it.
struct SpxKeptOptimum;
int opt_lp_take_dual_steps(KXmodel model, int r, bool *refuted, SpxKeptOptimum *kept);
