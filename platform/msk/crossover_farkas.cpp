// Certificates of the crossover's "infeasible" ends.  Clp's verdict alone is no proof:
// on the model as given and on its far columns scaled it ended "primal infeasible" on
// random LPs that the primal simplex finds unbounded, so they have points.  An end
// "infeasible" counts only with a ray that proves it on the model as given: row
// multipliers y whose combination y'A the columns' bounds can carry and whose bound
// y'b lies beyond what those bounds allow.  The ray is checked as the barrier's own
// ones are, on the conic form of the model.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include <ClpSimplex.hpp>

#include "platform/msk/clp_hold.h"
#include "platform/msk/crossover.h"
#include "platform/msk/engine/conic.h"
#include "platform/msk/farkas_complete.h"

namespace ipm {

namespace {

constexpr double kClpInfinite = 1e20;  // Clp's bounds from here on count as infinite

// The conic form's multipliers z of row multipliers y: a row's lower-bound row takes
// y_i's positive part, its upper-bound row the negative one (a one-sided row clips the
// other sign away), an equality -y_i.  The column bounds then carry what of (A'y)_j
// they can, those of magnitude `far` and more excepted (carry_column_misses); whatever
// they do not carry stays in G'z, for the check to weigh.  A ray of Clp, which takes
// bounds of 1e20 and more for infinite, leaves rounding noise of 1e-16 on such columns:
// carried by a bound of 1e20, it would cost the ray's gain 1e4.
std::vector<double> conic_multipliers(const ConicForm &cf, const std::vector<double> &y,
                                      double far) {
  std::vector<double> z(static_cast<size_t>(cf.rows), 0.0);
  for (int i = 0; i < cf.rows; ++i) {
    const ConicRow &o = cf.origin[i];
    if (o.origin == kRowLower) z[i] = std::max(y[o.index], 0.0);
    else if (o.origin == kRowUpper) z[i] = std::max(-y[o.index], 0.0);
    else if (o.origin == kRowFix) z[i] = -y[o.index];
  }
  carry_column_misses(cf, z, far);
  return z;
}

// The elastic form is solved in up to three ways (`form`): as the simplex is set by
// default; with tolerances of 1e-12; and so without its scaling.  Its default
// tolerances take a free column's reduced cost of 1.2e-9, that of an entry of 2e-9, for
// zero: the duals then lean on that entry, which leaves the column unbalanced, where a
// ray without that row exists.
constexpr int kElasticForms = 3;

// The row duals of the model's elastic form: every row may miss its bounds by p_i - n_i
// at a cost of p_i + n_i.  At a positive optimum they are a Farkas ray of the model.
bool elastic_ray(const Problem &p, int form, std::vector<double> &y) {
  const int n = p.n, m = p.m;
  auto bounds = [](BoundType t, double lo, double up, double &l, double &u) {
    l = (t == kLower || t == kRanged || t == kFixed) ? lo : -DBL_MAX;
    u = (t == kUpper || t == kRanged) ? up : t == kFixed ? lo : DBL_MAX;
  };
  std::vector<int> start(static_cast<size_t>(n + 2 * m + 1), 0), index;
  std::vector<double> value, cl, cu, cost(static_cast<size_t>(n), 0.0), rl(m), ru(m);
  for (int j = 0; j < n; ++j) {
    double l, u;
    bounds(p.colType[j], p.blx[j], p.bux[j], l, u);
    cl.push_back(l), cu.push_back(u);
    if (!p.a.colStart.empty())
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
        index.push_back(p.a.rowIndex[k]), value.push_back(p.a.value[k]);
    start[j + 1] = static_cast<int>(index.size());
  }
  for (int i = 0; i < m; ++i) {
    bounds(p.rowType[i], p.blc[i], p.buc[i], rl[i], ru[i]);
    for (double sign : {1.0, -1.0}) {
      index.push_back(i), value.push_back(sign);
      cl.push_back(0.0), cu.push_back(DBL_MAX), cost.push_back(1.0);
      start[cl.size()] = static_cast<int>(index.size());
    }
  }
  if (index.empty()) return false;
  ClpHold held;
  held.reset(new ClpSimplex);
  ClpSimplex &model = *held;
  model.setLogLevel(0);
  if (form > 0) {
    model.setPrimalTolerance(1e-12);
    model.setDualTolerance(1e-12);
  }
  if (form > 1) model.scaling(0);
  model.loadProblem(n + 2 * m, m, start.data(), index.data(), value.data(), cl.data(), cu.data(),
                    cost.data(), rl.data(), ru.data());
  model.dual();
  if (model.status() != 0) model.primal(0);
  if (model.status() != 0 || !(model.objectiveValue() > 0.0)) return false;
  y.assign(model.dualRowSolution(), model.dualRowSolution() + m);
  return true;
}

// Row multipliers y completed on the free columns they leave unbalanced.  The simplex's
// ray of a model whose free column has entries -4.3e-8 and 258 (the second in an
// equality row the ray does not use) leaves that column's -4.3e-8 share unbalanced; a
// multiplier of 1.4e-10 on the equality row balances it and changes y'b by 1e-10.  For
// each free column whose combination (A'y)_j is more than rounding of its terms, the
// equality row of its largest entry not yet in y takes the multiplier that cancels it.
// False when no column needed it or none could be balanced.
bool complete_on_free_columns(const Problem &p, std::vector<double> &y) {
  if (p.a.colStart.empty()) return false;
  const std::vector<double> given(y);
  bool changed = false;
  for (int j = 0; j < p.n; ++j) {
    if (p.colType[j] != kFree) continue;
    double g = 0.0, terms = 0.0, best = 0.0;
    int row = -1;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const int i = p.a.rowIndex[k];
      const double v = p.a.value[k];
      g += v * y[i];
      terms += std::fabs(v * y[i]);
      if (given[i] == 0.0 && y[i] == 0.0 && p.rowType[i] == kFixed && std::fabs(v) > best)
        best = std::fabs(v), row = i;
    }
    if (row < 0 || !(std::fabs(g) > 1e-9 * terms)) continue;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      if (p.a.rowIndex[k] == row) y[row] = -g / p.a.value[k];
    changed = true;
  }
  return changed;
}

}  // namespace

bool farkas_certificate(const Problem &p, const std::vector<double> &ray, Result &res) {
  const size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
  std::vector<std::vector<double>> candidates;
  if (m > 0 && ray.size() == m) {
    candidates.push_back(ray);  // Clp's sign convention varies: both signs are tried
    candidates.push_back(ray);
    for (double &v : candidates.back()) v = -v;
  }
  std::vector<bool> completion(candidates.size(), false);  // whether a completion (below)
  int elasticForms = 0;  // ways of solving the elastic form tried
  ConicForm cf;
  const char *why = nullptr;
  if (build_conic(p, cf, &why) != 0) return false;
  for (size_t k = 0;; ++k) {
    const size_t c = k / 2;
    if (c == candidates.size()) {
      // Clp's own ray, when it left one, does not verify: the elastic form's duals, of
      // each way of solving it in turn.
      std::vector<double> elastic;
      bool found = false;
      while (!found && elasticForms < kElasticForms)
        found = elastic_ray(p, elasticForms++, elastic);
      if (!found) return false;
      candidates.push_back(std::move(elastic));
      completion.push_back(false);
    }
    // A candidate that leaves free columns unbalanced is followed by its completion.
    if (k % 2 == 0 && !completion[c]) {
      std::vector<double> done(candidates[c]);
      if (complete_on_free_columns(p, done)) {
        candidates.insert(candidates.begin() + static_cast<long>(c) + 1, std::move(done));
        completion.insert(completion.begin() + static_cast<long>(c) + 1, true);
      }
    }
    // Each candidate twice: bounds of 1e20 and more left out, then all bounds carrying.
    const double far = k % 2 == 0 ? kClpInfinite : HUGE_VAL;
    std::vector<double> z = conic_multipliers(cf, candidates[c], far);
    if (!verify_certificate(cf, kPrimalInfeasible, {}, z, nullptr)) {
      // The simplex's multipliers of a row no point meets keep up to 4e-5 of their
      // largest on rows where a free column has nothing to balance them, which no
      // verdict needs: the candidate with its smallest multipliers left out, each time
      // more, must verify on its own.
      double big = 0.0;
      for (double v : candidates[c]) big = std::max(big, std::fabs(v));
      bool holds = false;
      for (double share : {1e-8, 1e-6, 1e-4}) {
        std::vector<double> y(candidates[c]);
        for (double &v : y)
          if (std::fabs(v) <= share * big) v = 0.0;
        z = conic_multipliers(cf, y, far);
        if ((holds = verify_certificate(cf, kPrimalInfeasible, {}, z, nullptr))) break;
      }
      if (!holds) {
        // The candidate, and its trims, with its columns' remainders cancelled
        // (farkas_complete.cpp): taken when it proves infeasibility on the model's rows
        // and bounds, summed in long double, and verifies as the others do.
        for (double share : {0.0, 1e-8, 1e-6, 1e-4}) {
          std::vector<double> done(candidates[c]);
          for (double &v : done)
            if (std::fabs(v) <= share * big) v = 0.0;
          if (!complete_farkas(p, done) || !farkas_measure(p, done).proves()) continue;
          z = conic_multipliers(cf, done, far);
          if ((holds = verify_certificate(cf, kPrimalInfeasible, {}, z, nullptr))) break;
        }
        if (!holds) continue;
      }
    }
    // The ray as the barrier reports its own: bound duals and y = slc - suc, no point.
    res.x.assign(n, 0.0);
    res.xc.assign(m, 0.0);
    res.slc.assign(m, 0.0), res.suc.assign(m, 0.0);
    res.slx.assign(n, 0.0), res.sux.assign(n, 0.0), res.snx.assign(n, 0.0);
    for (int i = 0; i < cf.rows; ++i) (void)add_bound_multiplier(cf.origin[i], z[i], res);
    res.y.assign(m, 0.0);
    for (size_t i = 0; i < m; ++i) res.y[i] = res.slc[i] - res.suc[i];
    res.certificate = true;
    return true;
  }
}

}  // namespace ipm
