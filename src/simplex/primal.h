// The parts of the composite (big-M) primal simplex method.
//
// Conventions of the primal run:
// - padXB[p] holds the value of the basic variable at position p measured from its
//   lower bound when that bound is finite (nXBRelative = 1), else its value; a basic
//   variable is feasible when its value lies in [0, padRange[p]].
// - pachCode[p]: 'F' no finite lower bound, 'B' below the lower bound by more than
//   Reps, 'X' at the lower bound with zero range, 'L' at the lower bound, 'N' inside,
//   'U' at the upper bound, 'A' above the upper bound by Reps or more.
// - The composite cost of a basic variable is its cost, minus M when coded 'B' and
//   plus M when coded 'A'; padY holds the duals of these costs and padDj the reduced
//   costs c_j - y^T a_j of the nonbasic variables.
// - vecPivCol holds B^-1 a_q of the entering variable, negated when the entering
//   variable decreases (nEnterDir = 1), so that a step theta >= 0 changes basic value
//   i by -theta alpha_i.
#pragma once

#include <vector>

#include "simplex/simplex.h"

// Method arrays of one run (plpini allocates them).
void spx_primal_free_arrays(SimplexWork *work);

// Devex weights 1.0 for nonbasic and 0.0 for basic variables.
void spx_devex_reset_weights(SimplexWork *work);

// Full pricing: duals, reduced costs, candidates, or the verdict.  1 when a verdict was
// reached (the status says which), 0 to go on.
int spx_primal_price(SimplexWork *work);
// Whether the current basis proves the primal infeasibility left: with the duals of
// the infeasibility alone, moving the nonbasic variables within their bounds can lower
// the sum of infeasibilities by less than that sum.  Reduced costs inside the
// optimality tolerance make no candidates, yet with a wide or missing bound such a
// column can still remove the whole infeasibility; then an infeasibility verdict is
// not proven.  Needs a current factor.
bool spx_primal_infeasibility_proven(SimplexWork *work);
// Whether one basic column off its bound by more than tol (and its rounding) stays off
// it whatever the nonbasic columns do within their bounds, by its own row of the basis
// inverse: a proof of infeasibility that one removable infeasibility beside it cannot
// spoil.  Needs a current factor.
bool spx_primal_row_infeasibility_proven(SimplexWork *work, double tol);
// How far the sum of infeasibilities can fall while nonbasic column j moves in direction
// dir (+1 up, -1 down) with the other nonbasic columns held and the basic ones
// following from their values xb (m, by position); infinity when it falls without end.
// Needs a current factor.
double spx_primal_edge_reach(SimplexWork *work, const std::vector<double> &xb, int j, int dir);
// Whether the direction alpha = B^-1 a_q of entering column q (signed for its way) lost
// the move of a basic column that meets a bound: the solve drops values below its zero
// tolerance, and the rows are then left with more than rounding.
bool spx_primal_ray_lost_move(SimplexWork *work, int q, const SpxVector *alpha);
// Whether the entering column q's ray descends past tiny beyond the rounding of its
// recomputed cost.
bool spx_primal_ray_descends(const SimplexWork *w, int q, const SpxVector *alpha, double tiny);
// Whether a basic column met through an entry of alpha below tau blocks q's direction;
// *first and *step receive the row of such a column met first and its step (-1 and
// the infinity when there is none).
bool spx_primal_ray_blocked(SimplexWork *w, int q, const SpxVector *alpha, double tau, int *first,
                            double *step);
// With the point feasible and no candidate left: whether a nonbasic column whose reduced
// cost lies inside the optimality tolerance, with the improving sign and above the
// rounding of its terms, may still move so far before a basic column meets a bound that
// the objective gains more than the tolerance allows.  The run's tolerance then drops
// below the largest such reduced cost; true when it did.  Needs current duals and a
// factor.
bool spx_primal_admit_far_gain(SimplexWork *work);
// With the point feasible, no candidate left and costs edited since set-up: whether a
// nonbasic column whose scaled reduced cost lies inside the optimality tolerance, with
// the improving sign and above the rounding of its terms, misses that tolerance in the
// model's units.  The run's tolerance then drops below the largest such reduced cost;
// true when it did.  Needs current duals.
bool spx_primal_admit_edited_costs(SimplexWork *work);
// The basis and tolerance of a primal run before such an admission.
struct SpxPrimalFarGainState {
  std::vector<int> status, head;
  double tol = 0.0;
  bool saved = false;
  bool spent = false;  // the basis came back once: no more admissions, no more saves
};
// Keeps the basis the admission was priced on; false without memory.
bool spx_primal_far_gain_save(SimplexWork *work, SpxPrimalFarGainState *state);
// When the run, after an admission, loses primal feasibility or reaches a verdict other
// than an optimum (a ray, an infeasibility, a hand-over), the saved basis and tolerance
// come back and the run goes on from them with no more admissions.  0, or 1 when memory
// runs out.
int spx_primal_far_gain_undo(SimplexWork *work, SpxPrimalFarGainState *state);
// Duals of the composite costs, brought up to date (recomputed or updated).
void spx_primal_duals(SimplexWork *work, bool devex);
// Reduced cost c_j - y^T a_j of one column.
double spx_primal_reduced_cost(const SimplexWork *work, int j);

// Partial-pricing choosers; they set pivj (or leave it at -1) and return the entering
// variable's reduced cost in the attractive sense (negative).
double spx_partial_choose_window(SimplexWork *work, int *fullPass);
double spx_partial_choose_list(SimplexWork *work, int *fullPass);
double spx_partial_choose_buckets(SimplexWork *work);
// Files a nonbasic variable in the bucket of a value (mode 3).
void spx_partial_file(SimplexWork *work, int j, int bucket);
int spx_bucket_of_rc(double d);

// Devex pricing.
void spx_devex_choose(SimplexWork *work);
void spx_devex_update_choose(SimplexWork *work);
void spx_devex_update_weights(SimplexWork *work);
// Product v^T A over all n + m columns through the row-wise copy, into vecPivRow (held
// dense when v is dense or the product is expected to be dense).
void spx_row_product(SimplexWork *work, const LuVector *v);

// Ratio tests; the result is the chosen entry of alpha (position in the packed list,
// or the row of a dense column), or -1 (phase 2) / -2 (phase 1) when nothing blocks.
int spx_primal_ratio_phase2(int m, const LuVector *alpha, const double *x, const double *range,
                            const char *code, double delta, double tau, double inf,
                            int *indexBuf, double *ratioBuf, double *theta, int randomTie);
int spx_primal_ratio_phase1(int m, const LuVector *alpha, const double *x, const double *range,
                            const char *code, double delta, double tau, double inf,
                            int *indexBuf, double *ratioBuf, double *theta, int randomTie);

// One iteration: 0 normal (outcome in pivi, pivj, wfact), 1 or 5 a verdict in nStat,
// 3 numerical failure.
int spx_primal_iterate(SimplexWork *work);
int spx_primal_no_candidate(SimplexWork *work);
void spx_ftran_entering(SimplexWork *work, int q);

// Value update (recomputation after a factorisation, else incremental); the result
// is 1 normally and 3 when a verification factorisation still leaves primal
// infeasibilities without a perturbation.
void spx_primal_value_update(SimplexWork *work, int *result);
void spx_primal_value_update_devex(SimplexWork *work, int *result);
void spx_primal_perturb(SimplexWork *work);
int spx_primal_stall_control(SimplexWork *work);
// The least feasibility tolerance the basic values can honour: a few units of rounding
// of the largest right-hand side, below which a recomputed value of a tight row stays
// "infeasible" by one unit of rounding however often it is refactored.
double spx_primal_feas_floor(const SimplexWork *work);
// Whether some basic value misses its bound by more than reps and more than the
// rounding of its own row terms: a point the raised tolerance of the run passed as
// feasible that is none (checked before an unbounded verdict stands).
bool spx_primal_point_misses_rows(SimplexWork *work, double reps);
// Sends the run on under its own tolerance reps, from a fresh factor, after such a
// point: the first phase resumes and may prove the infeasibility.
void spx_primal_resume_at_own_tolerance(SimplexWork *work, double reps);

// Structural objective of the current point in the model's terms.
double spx_primal_objective(const SimplexWork *work);

// Factorisation or update of the last pivot: 0, 2 memory, 3 numerical failure.
// *reason receives the refactorisation code that was carried out (0: an update).
int spx_primal_refactor(SimplexWork *work, int *reason);
// Switches to partial pricing with a fresh candidate list.
void spx_primal_use_partial(SimplexWork *work);
// Automatic switch between partial and devex pricing after a factorisation made for
// the given reason.
void spx_primal_pricing_switch(SimplexWork *work, int reason, double entryPivots);

// Position code of a basic value x with range r, for a variable with a finite lower
// bound.
inline char spx_primal_code(double x, double range, double reps) {
  if (x < -reps) return 'B';
  if (x < reps) return range == 0.0 ? 'X' : 'L';
  if (x - range >= reps) return 'A';
  if (x - range >= -reps) return 'U';
  return 'N';
}
