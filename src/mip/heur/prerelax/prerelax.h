// The pre-relaxation heuristic: a search over the binaries of a model whose integer
// columns are all binary, before any relaxation is solved.  Continuous columns follow
// the binaries by fixed per-row rules; the binaries move by one- and two-change local
// search with a dual price adjustment (levels 1 and 2) or by a depth-first enumeration
// with propagation (level 3).
//
// The heuristic works on its own copies of the model's data (costs in the minimising
// sense, right-hand sides less the lower-bound activity of the continuous columns,
// both matrix orientations), so the model itself is never written except for its MIP
// solution and the cutoff options of a stored point.
#pragma once

#include <vector>

#include "kavor.h"

// One continuous column, or the slack, of a free row.
struct PreRelaxRowEntry {
  double range;  // how far the value may rise above 0
  double cost;
  double coef;
  int col;       // column; slacks are numbered n, n+1, ...
  int nlinked;   // rows of class -2 of the column
};

struct PreRelaxBinRecord {
  double cost;
  int col;
  std::vector<int> nbr;      // level 2, n <= 14000: later related binaries (by column)
  std::vector<int> nbr_rel;  // their relations: 1 equal signs, -1 opposite, 0 both
  double key;
};

// Compressed vectors with ascending indices.
struct PreRelaxMatrix {
  std::vector<int> begin;
  std::vector<int> index;
  std::vector<double> value;
};

struct PreRelaxData {
  int nrows = 0, ncols = 0, nbin = 0, ncont = 0, ngroups = 0;
  std::vector<int> entry_start, entry_split;
  std::vector<PreRelaxRowEntry> entries;
  std::vector<PreRelaxBinRecord> bin;
  std::vector<int> col_flag;
  std::vector<int> unit_row;
  std::vector<double> cont_max, cont_min;
  std::vector<int> group_col;
  std::vector<int> row_changed;
  std::vector<std::vector<int>> group_rows;
  std::vector<std::vector<int>> group_changed;
  std::vector<int> group_nchanged;
  std::vector<int> group_bind_changed;
  std::vector<int> groups_touched;  // groups with a change in the current move
  std::vector<int> row_class;       // -1 free, g >= 0 group row, -2 linked row, n marked (level 3)
  std::vector<int> col_class;       // continuous: 0 none, 1 group column, 2 equality-owned
  std::vector<int> col_group;       // group of a group column, -1 otherwise
  std::vector<int> group_up;        // 1: rows ask the group column up (raised from 0); 0: rows limit it
  std::vector<int> row_mark;        // rows touched by the current move (scratch, left zero)
  std::vector<int> touched_rows;    // their list
  std::vector<int> moved_cols;      // binaries of the current move
  std::vector<int> dfe_rows;        // level 3: free rows with a real continuous part
  int n_simple_cont = 0;
  int n_linked_rows = 0;
  PreRelaxMatrix rows, cols;
  std::vector<double> lb_activity;
  double lb_obj = 0.0;
  // The model's data as the heuristic reads it.
  double sense = 1.0;               // +1 minimise, -1 maximise; cost holds sense * c
  double obj_const = 0.0;
  std::vector<double> cost, lb, ub, rhs;  // rhs: less lb_activity after the set-up
  std::vector<char> row_type, col_type;
  double bnd_inf = 1e30;
};

struct PreRelaxPoint {
  std::vector<double> x;  // n + m
  double obj = 0.0;
  int ninf = 0;
  std::vector<double> row_inf, act, row_cost, weight, group_act;
  double tot_inf = 0.0;
  double w_inf = 0.0;
  std::vector<int> bind_row;
};

// Working data (set-up and model check).
int prerelax_alloc_data(PreRelaxData *d, int level);
// 0, 2001, an error of the model interface, or -1 when the model does not suit.
int prerelax_setup(KXmodel model, PreRelaxData *d, int level, int printLevel);
int prerelax_check_model(KXmodel model, PreRelaxData *d, int printLevel);
void prerelax_free_data(PreRelaxData *d, int level);

// Points and incremental evaluation.
void prerelax_alloc_point(const PreRelaxData *d, PreRelaxPoint *p);
void prerelax_initial_point(KXmodel model, PreRelaxData *d, PreRelaxPoint *p);
void prerelax_eval_free_row(KXmodel model, int r, PreRelaxData *d, PreRelaxPoint *p);
void prerelax_update_groups(KXmodel model, PreRelaxData *d, int j, const PreRelaxPoint *ref,
                            PreRelaxPoint *trial);
void prerelax_update_groups_pair(KXmodel model, PreRelaxData *d, int j, int k,
                                 const PreRelaxPoint *ref, PreRelaxPoint *trial);
// Linked-row test of row q at its activity: replaces the row's infeasibility by the
// 1e-11 rule and keeps ninf and tot_inf; returns the change of tot_inf.
double prerelax_linked_test(const PreRelaxData *d, int q, PreRelaxPoint *p);
// The value of group g's column over all its rows at p (offset from its lower bound).
double prerelax_group_value(const PreRelaxData *d, int g, const PreRelaxPoint *p, int *bind);
// Offers x (n model columns) with objective (constant included) as the model's MIP
// solution; *status 1 when stored.  0.
int prerelax_store_solution(KXmodel model, const double *x, double objective, int *status);
// Largest violation of model's rows and bounds at x and whether its binaries are 0/1;
// used before a point is stored.
bool prerelax_point_valid(KXmodel model, const PreRelaxData *d, const double *x);

// Moves of the local searches.
// Flips binary column j in the trial point; withWeights keeps w_inf current.
void prerelax_flip(KXmodel model, PreRelaxData *d, int j, const PreRelaxPoint *ref,
                   PreRelaxPoint *trial, bool withWeights);
// Flips two binary columns together (shared rows updated once).
void prerelax_flip_pair(KXmodel model, PreRelaxData *d, int j, int k, const PreRelaxPoint *ref,
                        PreRelaxPoint *trial);
// Copies the parts a move of the listed columns changed from one point to the other and
// clears the change lists.
void prerelax_copy_move(PreRelaxData *d, const int *cols, int ncols, const PreRelaxPoint *from,
                        PreRelaxPoint *to, bool withWeights);
void prerelax_copy_point(const PreRelaxPoint *from, PreRelaxPoint *to);
void prerelax_clear_changes(PreRelaxData *d);
void prerelax_table_row(KXmodel model, int *counter, const PreRelaxPoint *p, bool dot);
void prerelax_log(KXmodel model, const char *text);

int prerelax_one_change(KXmodel model, PreRelaxData *d, int varSeq, int printLevel,
                        PreRelaxPoint *trial, PreRelaxPoint *b, PreRelaxPoint *q, int *counter);
void prerelax_dual_price_adjust(KXmodel model, PreRelaxData *d, int printLevel,
                                PreRelaxPoint *trial, PreRelaxPoint *b, PreRelaxPoint *q);
int prerelax_two_change(KXmodel model, PreRelaxData *d, int printLevel, PreRelaxPoint *trial,
                        PreRelaxPoint *cur, int *counter);
int prerelax_dfe(KXmodel model, PreRelaxData *d, int printLevel, int *status);
