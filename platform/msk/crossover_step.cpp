// One gaining simplex step from the crossover's end, taken on the simplex's own model
// (see crossover_checks.h): the primal simplex then goes on from the vertex it reaches.
// Its optimality test passed a row dual of the wrong sign of 5e-11 whose step of 3.6e19
// gains 1.8e9; from the next vertex it has a basis to go on with.
#include <cmath>
#include <vector>

#include <CoinFinite.hpp>

#include "platform/msk/clp_hold.h"
#include "platform/msk/crossover_checks.h"

namespace ipm {

namespace {

// Smallest pivot, relative to the largest entry of the entering column in the basis,
// that is more than the rounding of the solve that gave it.  Small pivots are what such
// steps have (an entry of 2.6e-11 beside 0.64 stops a step of 2.6e19); the vertex they
// reach is checked on the model as given before it counts.
constexpr double kPivotShare = 1e-12;

}  // namespace

bool take_gaining_step(ClpSimplex &model, const GainStep &step, const std::vector<double> &cl,
                       const std::vector<double> &cu, const std::vector<double> &rl,
                       const std::vector<double> &ru) {
  const int n = model.numberColumns(), m = model.numberRows();
  const int k = step.entering;
  if (k < 0 || k >= n + m || !std::isfinite(step.theta)) return false;
  if (step.leave >= 0 && !(step.pivot >= kPivotShare * step.largest)) return false;
  double *xs = model.primalColumnSolution();
  double *rs = model.primalRowSolution();
  auto value = [&](int e) -> double & { return e < n ? xs[e] : rs[e - n]; };
  auto lower = [&](int e) { return e < n ? cl[e] : rl[e - n]; };
  auto upper = [&](int e) { return e < n ? cu[e] : ru[e - n]; };
  auto set_status = [&](int e, ClpSimplex::Status st) {
    if (e < n)
      model.setColumnStatus(e, st);
    else
      model.setRowStatus(e - n, st);
  };
  // A nonbasic entry at the bound it meets: fixed when both are one.
  auto put_at = [&](int e, bool up) {
    const double b = up ? upper(e) : lower(e);
    value(e) = b;
    set_status(e, lower(e) == upper(e) ? ClpSimplex::isFixed
                  : up                 ? ClpSimplex::atUpperBound
                                       : ClpSimplex::atLowerBound);
  };
  if (step.leave < 0) {
    // The entering entry meets its other bound first: it stays nonbasic there.
    const bool up = step.dir > 0.0;
    if (!(std::fabs(up ? upper(k) : lower(k)) < COIN_DBL_MAX)) return false;
    put_at(k, up);
    return true;
  }
  const int b = step.leave;
  if (b < 0 || b >= n + m || !(std::fabs(step.leaveUp ? upper(b) : lower(b)) < COIN_DBL_MAX))
    return false;
  value(k) += step.dir * step.theta;
  set_status(k, ClpSimplex::basic);
  put_at(b, step.leaveUp);
  return true;
}

bool price_free_entries(ClpSimplex &end, const double *costs, const std::vector<double> &cl,
                        const std::vector<double> &cu, const std::vector<double> &rl,
                        const std::vector<double> &ru, ClpHold &priced, int *iterations) {
  constexpr int kMaxRounds = 5;
  auto unbounded = [](double l, double u) { return !(l > -COIN_DBL_MAX) && !(u < COIN_DBL_MAX); };
  bool any = false;
  for (int j = 0; j < end.numberColumns() && !any; ++j)
    any = end.getColumnStatus(j) != ClpSimplex::basic && unbounded(cl[j], cu[j]);
  for (int i = 0; i < end.numberRows() && !any; ++i)
    any = end.getRowStatus(i) != ClpSimplex::basic && unbounded(rl[i], ru[i]);
  GainStep step;
  if (!any || !(gaining_step(end, costs, cl, cu, rl, ru, &step, true) > 0.0)) return false;
  priced.reset(new ClpSimplex(end));
  ClpSimplex &model = *priced;
  model.scaling(0);
  for (int round = 0; round < kMaxRounds; ++round) {
    if (round > 0 && !(gaining_step(model, costs, cl, cu, rl, ru, &step, true) > 0.0)) break;
    if (!take_gaining_step(model, step, cl, cu, rl, ru)) return false;
    model.primal(0);
    *iterations += model.numberIterations();
    if (model.status() != 0) return false;
  }
  return reduced_cost_miss(model, costs, cl, cu, rl, ru) <= kUnscaledTol;
}

}  // namespace ipm
