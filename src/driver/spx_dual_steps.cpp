// Optima whose tolerated primal infeasibilities still cost objective, and the dual
// steps that remove them.  A basic value short of its bound by less than the
// feasibility tolerance ends a run as "optimal", and no run of either method moves it
// again: the primal method sees a feasible point, the dual one no infeasible row.  The
// dual step that lifts it ends at a dual feasible point whose objective bounds the
// optimum from below, so where that step costs more than the share of the objective
// the end is no optimum (23.97 where the optimum is 27.36, a shortfall of 3.3e-10 with
// a dual ratio of 1e10).  The step is made on the kept basis and the dual method
// re-optimises from the basis it gives, as the primal method does after a gaining step.
#include <cmath>

#include "driver/lp_driver.h"
#include "driver/spx_checks.h"
#include "driver/spx_kept_optimum.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

namespace {

// Dual steps taken from one optimum at most.
constexpr int kMaxDualSteps = 8;

// The cost above which a tolerated shortfall disproves the optimum of objective obj:
// the allowance of a gaining step, or ten times the feasibility tolerance's share when
// that is looser.  A shortfall the tolerance accepts costs its own size times an
// ordinary dual (5e-6 under a tolerance of 1e-5 beside a dual of 1), which a host that
// loosened the tolerance asked for; only duals far beyond that make the cost count.
double shortfall_allowed(KXmodel m, double obj) {
  return std::fmax(opt_lp_gain_allowed(m, obj),
                   10.0 * m->pLpOptions->dFeasTol * (1.0 + std::fabs(obj)));
}

// The last run's verdict is "infeasible".
bool ended_infeasible(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  return s && s->nPrimalStatus == KX_STATUS_INFEASIBLE;
}

// The kept optimum's descaled point met every row and bound within the feasibility
// tolerance, and no later run reached a higher optimum.
bool kept_point_stands(KXmodel m, const SpxKeptOptimum &k) {
  return k.held && !k.disproved && k.pinf <= m->pLpOptions->dFeasTol;
}

}  // namespace

bool opt_lp_costly_shortfall(KXmodel m, double *cost) {
  *cost = 0.0;
  const LpNlpSolution *s = m ? m->pSolution : nullptr;
  if (!s || !m->pSimplexWork || s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL) return false;
  *cost = spx_shortfall_cost(m->pSimplexWork);
  return *cost > shortfall_allowed(m, s->dPobj);
}

int opt_lp_take_dual_steps(KXmodel m, int r, bool *refuted, SpxKeptOptimum *kept) {
  *refuted = false;
  if (r == 0 && m->pSolution)
    opt_lp_keep_optimum(m, kept, shortfall_allowed(m, m->pSolution->dPobj));
  for (int k = 0; k < kMaxDualSteps; ++k) {
    SimplexWork *w = m->pSimplexWork;
    const LpNlpSolution *s = m->pSolution;
    if (r != 0 || !w || !s || s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL) return r;
    SpxGainStep step;
    const double cost = spx_shortfall_cost(w, &step);
    const double allowed = shortfall_allowed(m, s->dPobj);
    if (step.j < 0 || !(cost > allowed)) return r;
    // The objective as minimised: the dual step raises it.
    const double sense = m->nObjSense == KX_MAX ? -1.0 : 1.0, before = sense * s->dPobj;
    if (!spx_take_gain_step(w, step)) return r;
    opt_lp_carry_work_counts(m);
    r = opt_spx_run(m, KX_METHOD_DUAL_SIMPLEX);
    opt_lp_watch_optimum(m, r, kept);
    // A step's run that ends infeasible has found a dual ray from the stepped basis, but
    // the first optimum met every row and bound within the feasibility tolerance, and
    // such a point refutes the verdict: the ray proves no more than the shortfall the
    // tolerance accepted.  Beside a row of 1e7 tightened to entries of 1 and 0.996 a
    // column fixed at 1 sat 6.5e-10 short of its bound; the step's run called the
    // relaxation infeasible from a basic value weighed by 1e9, and a branch and bound
    // pruned its optimum.  The optimum stands as found.
    if (r == 0 && ended_infeasible(m) && kept_point_stands(m, *kept) &&
        opt_lp_put_back_optimum(m, *kept)) {
      *refuted = true;
      return r;
    }
    // A dual method that comes back to an optimum no higher than the one it left
    // refutes the cost: the basic value it lifted was held by rows whose figures the
    // factor gets wrong (the ratio of 1e11 of a shortfall of 1e-13 beside an optimum of
    // -58063.7 that every pass reaches again), and the optimum stands as found.
    s = m->pSolution;
    if (r == 0 && s && s->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL &&
        !(sense * s->dPobj - before > allowed)) {
      *refuted = true;
      return r;
    }
  }
  return r;
}
