// Steps that the edit, addition and deletion functions of the model share: dropping
// presolve results, releasing solver memory with or without the external solver's
// task, resetting solution statuses, and marking derived data stale.
#pragma once

#include "driver/ext_solver.h"
#include "model/model.h"

constexpr double MDL_INF = 1e30;

// The environment's external-solver record, or null.
ExtSolverRecord *mdl_ext_record(KXmodel m);

// Presolved model and presolve record dropped.
void mdl_drop_presolve(KXmodel m);
// Solver memory released, external task included.
void mdl_release_solver(KXmodel m);
// Solver memory released while the external task survives; the task is handed to op
// first when op is given (its result is returned), else it is released too.
template <typename Op>
int mdl_release_keep_task(KXmodel m, bool hasOp, Op op) {
  int rc = 0;
  if (m->pExtSolverData && hasOp) {
    rc = op(mdl_ext_record(m));
    void *task = m->pExtSolverData;
    m->pExtSolverData = nullptr;
    mdl_release_solver(m);
    m->pExtSolverData = task;
    if (rc) mdl_release_solver(m);  // a task that refused the edit no longer matches
  } else {
    mdl_release_solver(m);
  }
  return rc;
}
// The external task gets op when present, else it is released; solver memory stays.
template <typename Op>
int mdl_ext_op(KXmodel m, bool hasOp, Op op) {
  if (!m->pExtSolverData) return 0;
  ExtSolverRecord *ext = mdl_ext_record(m);
  if (hasOp) {
    const int rc = op(ext);
    if (rc) mdl_release_solver(m);  // a task that refused the edit no longer matches
    return rc;
  }
  if (ext && ext->releaseTask) ext->releaseTask(&m->pExtSolverData, ext);
  m->pExtSolverData = nullptr;
  return 0;
}

// Block structure, IIS and IUS results released; a result whose search is running
// stays (its own sub-solves edit the model).
void mdl_release_analyses(KXmodel m);
// Cut pool rows no longer merged into the model's LP.
void mdl_cut_pool_stale(KXmodel m);
// Statistics no longer valid (host-level models only).
void mdl_stats_stale(KXmodel m);
// Model status 14; basis status 14 unless 13; primal status 12 unless 13; method 0.
void mdl_reset_solution(KXmodel m);
// As mdl_reset_solution without the basis status.
void mdl_reset_solution_partial(KXmodel m);
// MIP status 12 (not on a working copy).
void mdl_mip_status_unknown(KXmodel m);
// MIP solution released (not on a working copy).
void mdl_drop_mip_solution(KXmodel m);
// The steps after the set of nonlinear objective columns changed: cut pool stale,
// model loaded, solution reset, presolve and solver released, matrix copies freed,
// MIP status unknown, analyses released.
void mdl_nlp_objective_changed(KXmodel m);

// The column's simplex-context arrays when a context is kept and can be patched.
struct SimplexWork;
SimplexWork *mdl_patchable_work(KXmodel m);

// Row capacity of at least rows for every per-row array of the model: 0 or 2001.
int mdl_grow_row_capacity(KXmodel m, int rows);
// Patches the slack of row r in a kept simplex context for its type change from old
// to nw (b the row's right-hand side): bounds, the slack's coefficient in both copies
// and a nonbasic slack's status.
void mdl_patch_row_type(SimplexWork *w, int r, char old, char nw, double b);
// Patches the bounds of row r's slack for row type t and right-hand side b, and the
// status of a nonbasic slack.
void mdl_patch_logical_bounds(SimplexWork *w, int r, char t, double b);
