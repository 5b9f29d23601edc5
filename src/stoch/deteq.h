// The deterministic equivalents of a stochastic program: the implicit one (one copy of
// each stage block per event-tree node), the explicit one (one copy of the core per
// scenario, tied together by non-anticipativity rows) and the chance-constrained one,
// their builders, the build dispatch and the solve.
#pragma once

#include <string>
#include <vector>

#include "kavor.h"

struct StocData;
struct DeteqIlist;

// Kinds of equivalent.
constexpr int SP_DETEQ_IMPLICIT = 0;
constexpr int SP_DETEQ_EXPLICIT = 1;
constexpr int SP_DETEQ_CHANCE = 2;

// Names of the rows and columns of an equivalent while it is built; both lists stay
// empty when no names are built.  An empty entry is a name not set yet.
struct DeteqNames {
  std::vector<std::string> rows, cols;
  bool active() const { return !rows.empty() || !cols.empty(); }
  void size_to(int nrows, int ncols);
  // Pointer arrays over the lists for the loaders; a null entry for an empty name.
  std::vector<char *> row_ptrs();
  std::vector<char *> col_ptrs();
};

// The model built for one kind, or null with *error set.  A failed build deletes what
// it had built, so that the next request builds anew.
KXmodel spc_build_deteq(StocData *s, int kind, int *error);

// Implicit equivalent: the rows of node path[0] (stage s) over the columns of its
// path; the first call (the root) creates the model with all of its columns.
int spc_build_deteqi(StocData *s, int stage, const int *path, int len, DeteqNames *names);
// Starting basis of the implicit equivalent from the wait-and-see bases.
int spc_deteq_basis(StocData *s);

// Explicit equivalent, scenario j's copy of the core.
int spc_build_deteqe_lp(StocData *s, int j, DeteqNames *names);
int spc_build_deteqe_ilist(StocData *s, int j, DeteqNames *names);
int spc_build_deteqe_master(StocData *s, int j, DeteqIlist *d, DeteqNames *names);
int spc_ilist_append_copy(StocData *s, DeteqIlist *d);
// Steps the explicit builders share: scenario j made current with its probability and
// the name lists sized; the model created and adopted; the log line, the copy's names
// (after nameSource's) and the poll.
int spc_deteqe_prepare(StocData *s, int j, DeteqNames *names, double *p);
int spc_deteqe_create(StocData *s, KXmodel base);
int spc_deteqe_finish(StocData *s, int j, KXmodel nameSource, int coreNnz, DeteqNames *names);
// Non-anticipativity rows of the explicit equivalent.
int spc_add_nac_rows(StocData *s);
int spc_add_nac_instr_by_range(StocData *s);
int spc_add_nac_instr_by_stage(StocData *s);
int spc_add_nac_instr_pairwise_by_range(StocData *s);
int spc_add_nac_instr_pairwise_by_stage(StocData *s);

// Chance-constrained equivalent.
KXmodel spc_build_deteqc(StocData *s, int *error);
int spc_build_deteqc_lp(StocData *s, int j, DeteqNames *names, std::vector<int> *marks);
int spc_build_deteqc_ilist(StocData *s, int j, DeteqIlist *d, DeteqNames *names, std::vector<int> *marks);
// Collects the key of chance constraint k: the current values of the stochastic
// parameters of its rows, row by row, each parameter once.  marks (one entry per
// parameter, all 0) is left as it was found.
int spc_collect_cc_key(StocData *s, int k, std::vector<int> *marks, std::vector<double> *key);
// Forgets what a chance-constrained build left in the chance constraints.
void spc_reset_chance_work(StocData *s);
// Stage-ordered position of a core row as the chance constraints name it.
int spc_cc_row(const StocData *s, int r);

// The solve of the equivalent, its status through *status.
int spc_solve_deteq(StocData *s, int *status);
int spc_solve_deteq_model(StocData *s, KXmodel model, int *status);
int spc_deteq_optimize(StocData *s, KXmodel model, int method, int *status);
int spc_deteq_solve_gop(StocData *s, KXmodel model, int *status, int elim);

// Forgets the cached slacks of the scenario getters (flags 0x04 and 0x08).
void spc_forget_cached_slacks(StocData *s);
// The common logging and polling of the builders.
int spc_build_poll(StocData *s, KXmodel model, int location);
// Marks a model the record made for itself and gives it the host model's option
// blocks and callbacks.
void spc_adopt_submodel(StocData *s, KXmodel model);
// Name of a column or row of a model, or the generated "C%07d" / "R%07d".
std::string spc_col_name(KXmodel model, int j);
std::string spc_row_name(KXmodel model, int i);
