// Entry of the pre-relaxation heuristic: level check, working data, the search of the
// level, and the store of a point that satisfies every row.
#include <chrono>
#include <cstdio>
#include <new>

#include "env/options/mip_options.h"
#include "mip/heur/prerelax/prerelax.h"
#include "mip/mip_pending.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Level 3 hands everything to the depth-first enumeration, which gets the status pointer itself
// and leaves q unallocated, so the caller must not read q at that level. Levels 1 and 2 start from
// the initial point and improve q in place; t is the trial point of the moves and b is the second
// point that the dual price adjustment works on.
int search(KXmodel model, PreRelaxData &d, int level, int printLevel, int *status, PreRelaxPoint &q) {
  if (level == 3) return prerelax_dfe(model, &d, printLevel, status);
  PreRelaxPoint t, b;
  prerelax_alloc_point(&d, &t);
  prerelax_alloc_point(&d, &b);
  prerelax_alloc_point(&d, &q);
  prerelax_initial_point(model, &d, &q);
  if (printLevel > 0) prerelax_log(model, "\nBegin One-Change Heuristic...\n");
  int counter = 0;
  const int seq = model->pMipOptions ? model->pMipOptions->nPreHeuVarSeq : -1;
  int rc = prerelax_one_change(model, &d, seq, printLevel, &t, &b, &q, &counter);
  // Level 1 ends with the one-change result in q. An error or an interrupt also stops here, and
  // the nonzero code keeps the caller from storing q.
  if (rc || level == 1) return rc;
  if (printLevel > 0) prerelax_log(model, "\n\nBegin Two-Change Heuristic...\n");
  return prerelax_two_change(model, &d, printLevel, &t, &q, &counter);
}

}  // namespace

int rnd_prerelax_main(KXmodel model, int level, int printLevel, int *status) {
  if (level == -1) level = 1;
  // A refused level writes no status: a failed call leaves its outputs alone.
  if (level < 1 || level > 3) {
    prerelax_log(model, "\nHeuristic level must be from 1 to 3\n");
    return KXERR_PARAMETER_OUT_OF_RANGE;
  }
  // Set before the model is checked, so a null model also reports 2; later steps overwrite it only
  // when they have another outcome.
  if (status) *status = 2;
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  char buf[128];
  if (printLevel > 0) {
    std::snprintf(buf, sizeof buf, "\nMIP pre_relax heuristic of level %d begins...\n\n", level);
    prerelax_log(model, buf);
  }
  const auto start = std::chrono::steady_clock::now();
  if (!model->pMipSolution) {
    const int e = mdl_init_mip_solution(model);
    if (e) return e;
  }
  const int n = model->nVars, m = model->nCons;
  if (n < 0 || m < 0) return KXERR_NOT_ENOUGH_MEMORY;
  int rc = 0;
  try {
    PreRelaxData d;
    d.nrows = m;
    d.ncols = n;
    int nbin = 0;
    // Without a type array no column counts as binary and all n become continuous.
    for (int j = 0; j < n; ++j) nbin += model->pachVarTypes && model->pachVarTypes[j] != 'C';
    d.nbin = nbin;
    d.ncont = n - nbin;
    rc = prerelax_alloc_data(&d, level);
    if (rc) return rc;
    rc = prerelax_setup(model, &d, level, printLevel);
    // An unsuitable model is an ordinary outcome, not an error: status 3 with return code 0.
    if (rc == -1) {
      if (status) *status = 3;
      return 0;
    }
    if (rc) return rc;
    PreRelaxPoint q;
    rc = search(model, d, level, printLevel, status, q);
    // q.x also holds slacks behind the n columns, so only the first n values are taken.
    if (!rc && level != 3 && q.ninf == 0) {
      std::vector<double> x(q.x.begin(), q.x.begin() + n);
      double obj = d.obj_const;
      for (int j = 0; j < n; ++j) {
        // The search keeps continuous columns as offsets from their lower bounds: an offset of 2
        // over a bound of 3 becomes 5 here. Binaries are not shifted.
        if (d.col_type[j] == 'C' && (d.lb[j] > 1e-11 || d.lb[j] < -1e-11)) x[j] += d.lb[j];
        // cost already carries the sense, so multiplying by it again restores the model's own
        // coefficient: a maximised 5 is held as -5, and -1 * -5 gives 5.
        obj += d.sense * d.cost[j] * x[j];
      }
      // The point is checked again from the matrix, because ninf comes from totals updated move by
      // move.
      if (prerelax_point_valid(model, &d, x.data())) rc = prerelax_store_solution(model, x.data(), obj, status);
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (printLevel > 0) {
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::snprintf(buf, sizeof buf, "\nTotal elapsed time for Pre_Relax heuristic: %.2lf seconds\n\n", secs);
    prerelax_log(model, buf);
  }
  return rc;
}
