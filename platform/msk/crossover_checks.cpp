// Checks of an end of the crossover's simplex on the model as given (see
// crossover_checks.h).
#include "platform/msk/crossover_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <CoinFinite.hpp>

#include "platform/msk/clp_hold.h"

namespace ipm {

bool ray_meets_bounds(ClpSimplex &model, const double *ray, const std::vector<double> &cl,
                      const std::vector<double> &cu, const std::vector<double> &rl,
                      const std::vector<double> &ru) {
  const int n = model.numberColumns(), m = model.numberRows();
  double norm = 0.0;
  for (int j = 0; j < n; ++j) norm = std::max(norm, std::fabs(ray[j]));
  if (!(norm > 0.0) || !std::isfinite(norm)) return false;
  constexpr double kTol = 1e-9;
  auto meets = [&](double d, double l, double u, double size) {
    const double t = kTol * (norm + size);
    return !(l > -COIN_DBL_MAX && d < -t) && !(u < COIN_DBL_MAX && d > t);
  };
  std::vector<double> act(static_cast<size_t>(m), 0.0), size(static_cast<size_t>(m), 0.0);
  const CoinPackedMatrix *a = model.matrix();
  const int *start = a->getVectorStarts(), *len = a->getVectorLengths(), *row = a->getIndices();
  const double *val = a->getElements();
  for (int j = 0; j < n; ++j) {
    if (!meets(ray[j], cl[j], cu[j], 0.0)) return false;
    for (int k = start[j]; k < start[j] + len[j]; ++k) {
      act[row[k]] += val[k] * ray[j];
      size[row[k]] += std::fabs(val[k] * ray[j]);
    }
  }
  for (int i = 0; i < m; ++i)
    if (!meets(act[i], rl[i], ru[i], size[i])) return false;
  return true;
}

bool recession_ray(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                   const std::vector<double> &cu, const std::vector<double> &rl,
                   const std::vector<double> &ru, std::vector<double> &ray) {
  const int n = model.numberColumns(), m = model.numberRows();
  std::vector<double> dl(static_cast<size_t>(n)), du(static_cast<size_t>(n));
  std::vector<double> el(static_cast<size_t>(m)), eu(static_cast<size_t>(m));
  double scale = 0.0;
  for (int j = 0; j < n; ++j) {
    dl[j] = cl[j] > -COIN_DBL_MAX ? 0.0 : -1.0;
    du[j] = cu[j] < COIN_DBL_MAX ? 0.0 : 1.0;
    scale += std::fabs(costs[j]) * (du[j] - dl[j]);
  }
  for (int i = 0; i < m; ++i) {
    el[i] = rl[i] > -COIN_DBL_MAX ? 0.0 : -COIN_DBL_MAX;
    eu[i] = ru[i] < COIN_DBL_MAX ? 0.0 : COIN_DBL_MAX;
  }
  if (!(scale > 0.0)) return false;
  ClpHold held;
  held.reset(new ClpSimplex);
  ClpSimplex &dir = *held;
  dir.setLogLevel(0);
  dir.loadProblem(*model.matrix(), dl.data(), du.data(), costs, el.data(), eu.data());
  dir.setPrimalTolerance(kCrossoverTol);
  dir.setDualTolerance(kCrossoverTol);
  dir.dual();
  if (dir.status() != 0) dir.primal(0);
  if (dir.status() != 0) return false;
  // The simplex leaves components past a bound by its tolerance (1.2e-11 up along a
  // column with an upper bound), and a ray moves no column against a bound at all: the
  // direction must meet the rows both as it is and in its box.
  const double *d = dir.primalColumnSolution();
  ray.assign(d, d + n);
  if (!ray_meets_bounds(model, ray.data(), cl, cu, rl, ru)) return false;
  for (int j = 0; j < n; ++j) ray[j] = std::min(du[j], std::max(dl[j], ray[j]));
  double cost = 0.0, terms = 0.0;
  for (int j = 0; j < n; ++j) cost += costs[j] * ray[j], terms += std::fabs(costs[j] * ray[j]);
  if (!(cost < -kRayGain * terms)) return false;
  return ray_meets_bounds(model, ray.data(), cl, cu, rl, ru);
}

namespace {

// The objective's fall per unit that reduced cost d brings a variable of value v in
// [l, u] (bounds of COIN_DBL_MAX for none): -d with room above v, d with room below it.
double improving(double d, double v, double l, double u) {
  const bool up = !(u < COIN_DBL_MAX) || v < u - kUnscaledTol * (1.0 + std::fabs(u));
  const bool down = !(l > -COIN_DBL_MAX) || v > l + kUnscaledTol * (1.0 + std::fabs(l));
  if (d < 0.0 && up) return -d;
  if (d > 0.0 && down) return d;
  return 0.0;
}

}  // namespace

double reduced_cost_miss(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                         const std::vector<double> &cu, const std::vector<double> &rl,
                         const std::vector<double> &ru) {
  const int n = model.numberColumns();
  const double *xs = model.primalColumnSolution();
  const double *dj = model.dualColumnSolution();
  const double *y = model.dualRowSolution();
  const CoinPackedMatrix *a = model.matrix();
  const int *start = a->getVectorStarts(), *len = a->getVectorLengths(), *row = a->getIndices();
  const double *val = a->getElements();
  double worst = 0.0;
  for (int j = 0; j < n; ++j) {
    double size = std::fabs(costs[j]);
    for (int k = start[j]; k < start[j] + len[j]; ++k) size += std::fabs(val[k] * y[row[k]]);
    worst = std::max(worst, improving(dj[j], xs[j], cl[j], cu[j]) / (1.0 + size));
  }
  // A row's dual is the reduced cost of its activity: positive with room below the
  // activity, negative with room above it, the objective falls as it moves.
  const int m = model.numberRows();
  const double *rs = model.primalRowSolution();
  for (int i = 0; i < m; ++i)
    worst = std::max(worst, improving(y[i], rs[i], rl[i], ru[i]) / (1.0 + std::fabs(y[i])));
  return worst;
}

}  // namespace ipm
