// The solvers of a deterministic equivalent: the mixed-integer solve (directly, or for
// a chance-constrained equivalent under a decomposition method as a one-scenario
// two-stage program), the continuous solve and the global solve, each after the model
// reduction when fixed columns are to be eliminated.
#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "model/model_life.h"

namespace {

// Solves the reduced model when the reduction found something to reduce (and carries
// its solution back), else the model itself.  A reduced model that cannot be solved
// or whose solution cannot be carried back leaves the model to be solved as it is:
// the reduction only saves work.
template <typename Solve>
int reduce_and_solve(StocData *s, KXmodel model, bool reduce, Solve solve) {
  if (!reduce) return solve(model);
  KXmodel reduced = nullptr;
  int state = KX_STATUS_UNKNOWN;
  int rc = KXmodelReduction(&reduced, model, &state);
  if (rc) {
    if (reduced) mdl_delete_kept(&reduced);
    return rc;
  }
  if (!reduced) return solve(model);
  rc = solve(reduced);
  if (!rc) rc = KXrestoreSolution(reduced, model);
  mdl_delete_kept(&reduced);
  if (rc) {
    if (s) sp_log(s, 4, "\n***Warning: reduced equivalent not solved (error %d), solving it unreduced ...\n", rc);
    rc = solve(model);
  }
  return rc;
}

// The staged path: the chance-constrained equivalent as a two-stage program of one
// scenario (indicators and probability rows in stage 0), solved by the decomposition.
int solve_staged(StocData *s, KXmodel m, int *status) {
  const ChanceSet &c = s->chance;
  if (!c.deteqc_row_stage || !c.deteqc_col_stage || c.deteqc_nrows != m->nCons || c.deteqc_ncols != m->nVars)
    return KXERR_INTERNAL_ERROR;
  return spc_solve_staged(s, m, 2, c.deteqc_row_stage, c.deteqc_col_stage, status);
}

}  // namespace

int spc_solve_deteq_model(StocData *s, KXmodel model, int *status) {
  if (!s || !model) return KXERR_ILLEGAL_NULL_POINTER;
  const bool staged = s->opt.deteq_method == 1 || s->opt.deteq_method == 3;
  return reduce_and_solve(s, model, s->opt.elim_fxvar != 0, [&](KXmodel m) {
    s->results.clock_mark = sp_clock_seconds();
    if (s->chance.count > 0) s->flags |= 0x02;
    if (s->chance.count == 0 || !staged) return KXsolveMIP(m, status);
    // The stage marks describe the equivalent itself, not a reduced copy of it.
    return solve_staged(s, m, status);
  });
}

int spc_deteq_optimize(StocData *s, KXmodel model, int method, int *status) {
  if (!s || !model) return KXERR_ILLEGAL_NULL_POINTER;
  return reduce_and_solve(s, model, s->opt.elim_fxvar != 0, [&](KXmodel m) { return KXoptimize(m, method, status); });
}

int spc_deteq_solve_gop(StocData *s, KXmodel model, int *status, int elim) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (s) s->results.clock_mark = sp_clock_seconds();
  return reduce_and_solve(s, model, elim != 0, [&](KXmodel m) { return KXsolveGOP(m, status); });
}
