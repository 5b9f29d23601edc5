// The root set-up of branch and bound and the routines it runs: row-class statistics
// and their report, the objective step, priorities, slack bounds, the structure
// detectors, the root zero-fixing heuristic and the knapsack-row root bound.
#pragma once

struct BnbContext;

int bnb_root_setup(BnbContext *ctx);
void bnb_print_row_stats(BnbContext *ctx);
void bnb_tighten_slack_bounds(BnbContext *ctx, const double *lower, const double *upper,
                              int refresh);
// The objective step of step 24 (called when the objective is integral).
void bnb_objective_step(BnbContext *ctx, double sign);
// Priorities of step 27 on the working array prio (one per column, owned by the caller
// until the context takes it).  0, or 2001.
int bnb_root_priorities(BnbContext *ctx, int *prio);

// Structure detectors (no model change; findings go to flags and context arrays).
void bnb_find_single_cont_rows(BnbContext *ctx);
void bnb_mark_eq_singleton_rows(BnbContext *ctx);
void bnb_mark_cone_heads(BnbContext *ctx);
void bnb_mark_single_row_cols(BnbContext *ctx);
int bnb_detect_network_sb(BnbContext *ctx);
void bnb_find_vub_links(BnbContext *ctx, int *priority);
// The binary literal column c's link code names (codes as bnb_find_vub_links writes
// them, value + 1: binary j is j, its complement n + j, "column k is positive" 2n + k,
// which names k): its column and whether it is the complement.  False when the column has
// no code or the context no link array.
bool bnb_link_literal(const BnbContext *ctx, int c, int *column, bool *complement);
int bnb_find_gub_rows(BnbContext *ctx);
int bnb_find_fixed_charge(BnbContext *ctx);
int bnb_mark_gub_dominated_rows(BnbContext *ctx);
void bnb_collect_lock_rows(BnbContext *ctx);
int bnb_model_structure_code(BnbContext *ctx);
// The single binary y and the other non-fixed column x of row i, with their
// coefficients and the right-hand side less fixed contributions, all times the row
// sign (-1 for 'G').  false when the row does not have that shape.
bool bnb_row_single_binary(const BnbContext *ctx, int i, int *y, int *x, double *ay, double *ax,
                           double *r);

int bnb_root_zero_heuristic(BnbContext *ctx);
int bnb_knapsack_row_bound(BnbContext *ctx, int *found);
