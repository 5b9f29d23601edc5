// Crossover of the barrier engine through Clp (see crossover.h).
#include "platform/msk/crossover.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include <ClpSimplex.hpp>
#include <CoinFinite.hpp>

#include "platform/msk/clp_hold.h"
#include "platform/msk/crossover_checks.h"
#include "platform/msk/engine/conic.h"

namespace ipm {

namespace {

// Largest move of a superbasic entry to its bound (relative to 1 + |bound|) that is
// taken without solving again: rounding level, so that even rows with coefficients of a
// million change by no more than 1e-8.
constexpr double kSettleMove = 1e-14;

void bounds_of(BoundType t, double lo, double up, double &l, double &u) {
  l = -COIN_DBL_MAX;
  u = COIN_DBL_MAX;
  switch (t) {
    case kFree: break;
    case kLower: l = lo; break;
    case kUpper: u = up; break;
    case kRanged: l = lo; u = up; break;
    case kFixed: l = u = lo; break;
  }
}

// The status of a nonbasic entry at value v within [l, u]: at the nearer bound when it
// lies there (for two bounds, to the tolerance past which the simplex's end is taken
// again), superbasic otherwise.  Bounds of 1e20 and more the simplex takes for infinite
// ones and leaves such a column nonbasic free at 0; at its bound of -1e20 the point
// would miss its rows by the column's terms.
BasisStatus nonbasic_status(double v, double l, double u) {
  if (l == u) return kFixedAt;
  const bool hasL = l > -COIN_DBL_MAX, hasU = u < COIN_DBL_MAX;
  if (hasL && hasU) {
    const BasisStatus near = std::fabs(v - l) <= std::fabs(v - u) ? kAtLower : kAtUpper;
    const double b = near == kAtLower ? l : u;
    return std::fabs(v - b) <= kUnscaledTol * (1.0 + std::fabs(b)) ? near : kSuperbasic;
  }
  if (hasL && std::fabs(v - l) <= 1e-7 * (1.0 + std::fabs(l))) return kAtLower;
  if (hasU && std::fabs(v - u) <= 1e-7 * (1.0 + std::fabs(u))) return kAtUpper;
  return kSuperbasic;
}

// The values pass may end optimal with columns or rows still nonbasic between their
// bounds (superbasic): on a degenerate objective no pivot is needed to prove
// optimality.  A basis reports such an entry at a bound (or a free one at zero), so the
// point the basis gives differs from the one returned and may violate rows.  Each such
// entry is put at a bound (the nearer one of two, the finite one of one; a free entry
// at zero); returns the largest move, relative to 1 + |value|.
double settle_superbasics(ClpSimplex &model, const std::vector<double> &cl,
                          const std::vector<double> &cu, const std::vector<double> &rl,
                          const std::vector<double> &ru) {
  double largest = 0.0;
  auto settle = [&](double &v, double l, double u, ClpSimplex::Status &st) {
    if (st == ClpSimplex::basic) return false;
    const bool hasL = l > -COIN_DBL_MAX, hasU = u < COIN_DBL_MAX;
    double at = 0.0;
    ClpSimplex::Status want = ClpSimplex::isFree;
    if (hasL && hasU && l == u)
      at = l, want = ClpSimplex::isFixed;
    else if (hasL && (!hasU || std::fabs(v - l) <= std::fabs(v - u)))
      at = l, want = ClpSimplex::atLowerBound;
    else if (hasU)
      at = u, want = ClpSimplex::atUpperBound;
    if (v == at && st == want) return false;
    largest = std::max(largest, std::fabs(v - at) / (1.0 + std::fabs(at)));
    v = at;
    st = want;
    return true;
  };
  double *xs = model.primalColumnSolution();
  for (int j = 0; j < model.numberColumns(); ++j) {
    ClpSimplex::Status st = model.getColumnStatus(j);
    if (settle(xs[j], cl[j], cu[j], st)) model.setColumnStatus(j, st);
  }
  double *rs = model.primalRowSolution();
  for (int i = 0; i < model.numberRows(); ++i) {
    ClpSimplex::Status st = model.getRowStatus(i);
    if (settle(rs[i], rl[i], ru[i], st)) model.setRowStatus(i, st);
  }
  return largest;
}

// Largest violation of a column or row bound by the simplex's point on the unscaled
// model, relative to 1 + |bound| plus, for a row, the size of its terms (rounding in
// sums of large terms is no violation).
double violation_at(ClpSimplex &model, const double *xs, const std::vector<double> &cl,
                    const std::vector<double> &cu, const std::vector<double> &rl,
                    const std::vector<double> &ru) {
  double worst = 0.0;
  auto check = [&](double v, double l, double u, double size) {
    if (l > -COIN_DBL_MAX) worst = std::max(worst, (l - v) / (1.0 + std::fabs(l) + size));
    if (u < COIN_DBL_MAX) worst = std::max(worst, (v - u) / (1.0 + std::fabs(u) + size));
  };
  const int n = model.numberColumns(), m = model.numberRows();
  std::vector<double> act(static_cast<size_t>(m), 0.0), size(static_cast<size_t>(m), 0.0);
  const CoinPackedMatrix *a = model.matrix();
  const int *start = a->getVectorStarts(), *len = a->getVectorLengths(), *row = a->getIndices();
  const double *val = a->getElements();
  for (int j = 0; j < n; ++j) {
    check(xs[j], cl[j], cu[j], 0.0);
    for (int k = start[j]; k < start[j] + len[j]; ++k) {
      act[row[k]] += val[k] * xs[j];
      size[row[k]] += std::fabs(val[k] * xs[j]);
    }
  }
  for (int i = 0; i < m; ++i) check(act[i], rl[i], ru[i], size[i]);
  return worst;
}

// The same for the simplex's own point.
double unscaled_violation(ClpSimplex &model, const std::vector<double> &cl,
                          const std::vector<double> &cu, const std::vector<double> &rl,
                          const std::vector<double> &ru) {
  return violation_at(model, model.primalColumnSolution(), cl, cu, rl, ru);
}

// Whether every entry the simplex's end holds nonbasic at a bound has the value of that
// bound.  Bounds of 1e20 and more the simplex takes for infinite ones, and ends there
// "optimal" with a column at its upper bound of 1e20 holding 3.5e19: the basis then
// gives a point (the column at its bound) other than the one returned, which misses
// the rows by the column's terms, and the end is no optimum of the model.
bool nonbasic_at_bounds(ClpSimplex &model, const std::vector<double> &cl,
                        const std::vector<double> &cu, const std::vector<double> &rl,
                        const std::vector<double> &ru) {
  auto at = [](double v, double b) {
    return std::fabs(b) < COIN_DBL_MAX && std::fabs(v - b) <= kUnscaledTol * (1.0 + std::fabs(b));
  };
  auto holds = [&](ClpSimplex::Status st, double v, double l, double u) {
    switch (st) {
      case ClpSimplex::atLowerBound: return at(v, l);
      case ClpSimplex::atUpperBound: return at(v, u);
      case ClpSimplex::isFixed: return at(v, l) || at(v, u);
      default: return true;
    }
  };
  const double *xs = model.primalColumnSolution();
  for (int j = 0; j < model.numberColumns(); ++j)
    if (!holds(model.getColumnStatus(j), xs[j], cl[j], cu[j])) return false;
  const double *rs = model.primalRowSolution();
  for (int i = 0; i < model.numberRows(); ++i)
    if (!holds(model.getRowStatus(i), rs[i], rl[i], ru[i])) return false;
  return true;
}

// Largest gain in the objective that a column off its bound brings on the unscaled
// model, relative to the size of the objective's terms.  Off by little, a column can be
// worth much: with a cost of 2e9, x = -6.5e-9 on x >= 0 lowers the objective by 13,
// the optimum of a model other than the one given that no tolerance on x sees.
double bound_gain(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                  const std::vector<double> &cu) {
  const double *xs = model.primalColumnSolution();
  double gain = 0.0, terms = 0.0;
  for (int j = 0; j < model.numberColumns(); ++j) {
    terms += std::fabs(costs[j] * xs[j]);
    double off = 0.0;
    if (cl[j] > -COIN_DBL_MAX) off = std::max(off, cl[j] - xs[j]);
    if (cu[j] < COIN_DBL_MAX) off = std::max(off, xs[j] - cu[j]);
    gain = std::max(gain, off * std::fabs(costs[j]));
  }
  return gain / (1.0 + terms);
}

// Whether one simplex step from the simplex's end gains more than a millionth of its
// objective on the model as given (see gaining_step): such an end is no optimum.  The
// objective that step reaches goes into *reach when it is lower.
bool gains_by_step(ClpSimplex &model, const Problem &p, const std::vector<double> &cl,
                   const std::vector<double> &cu, const std::vector<double> &rl,
                   const std::vector<double> &ru, double *reach, GainStep *step = nullptr) {
  const double *xs = model.primalColumnSolution();
  double obj = p.cfix;
  for (int j = 0; j < p.n; ++j) obj += p.c[j] * xs[j];
  const double gain = gaining_step(model, p.c.data(), cl, cu, rl, ru, step);
  if (!(gain > kUnscaledTol * (1.0 + std::fabs(obj)))) return false;
  *reach = std::min(*reach, obj - gain);
  return true;
}

// From an optimal end that one step gains on, that step itself, as the primal simplex
// would take it, and the primal simplex without scaling from the vertex it reaches;
// again while a step still gains.  True when the simplex ends optimal there, meets the
// model, and neither its reduced costs nor a step lower the objective any more.  The
// simplex's own test, run again from there, may pass the next such vertex as well.
bool step_to_optimum(ClpSimplex &model, const Problem &p, const std::vector<double> &cl,
                     const std::vector<double> &cu, const std::vector<double> &rl,
                     const std::vector<double> &ru, double *reach, int *iterations) {
  constexpr int kMaxSteps = 10;
  model.scaling(0);
  for (int s = 0; s <= kMaxSteps; ++s) {
    GainStep step;
    if (!gains_by_step(model, p, cl, cu, rl, ru, reach, &step))
      return s > 0 && unscaled_violation(model, cl, cu, rl, ru) <= kUnscaledTol &&
             reduced_cost_miss(model, p.c.data(), cl, cu, rl, ru) <= kUnscaledTol;
    if (s == kMaxSteps || !take_gaining_step(model, step, cl, cu, rl, ru)) return false;
    model.primal(0);
    *iterations += model.numberIterations();
    if (model.status() != 0) return false;
  }
  return false;
}

// The problem in a Clp model with the given costs, its column and row bounds in cl, cu,
// rl, ru, and the simplex's usual tolerances: tighter ones double the iterations of
// the values pass on some models (pilot, d2q06c) and gain no objective digit at 1e-6.
void load_clp(const Problem &p, const double *costs, ClpSimplex &model, std::vector<double> &cl,
              std::vector<double> &cu, std::vector<double> &rl, std::vector<double> &ru) {
  const int n = p.n, m = p.m;
  cl.assign(n, 0.0), cu.assign(n, 0.0), rl.assign(m, 0.0), ru.assign(m, 0.0);
  for (int j = 0; j < n; ++j) bounds_of(p.colType[j], p.blx[j], p.bux[j], cl[j], cu[j]);
  for (int i = 0; i < m; ++i) bounds_of(p.rowType[i], p.blc[i], p.buc[i], rl[i], ru[i]);
  std::vector<int> start(n + 1, 0);
  if (!p.a.colStart.empty()) start = p.a.colStart;
  std::vector<int> dummyI(1, 0);
  std::vector<double> dummyV(1, 0.0);
  model.setLogLevel(0);  // Clp would print to stdout, past the log function
  model.loadProblem(n, m, start.data(), p.a.rowIndex.empty() ? dummyI.data() : p.a.rowIndex.data(),
                    p.a.value.empty() ? dummyV.data() : p.a.value.data(), cl.data(), cu.data(),
                    costs, rl.data(), ru.data());
  model.setPrimalTolerance(kCrossoverTol);
  model.setDualTolerance(kCrossoverTol);
}

// The simplex can end "primal infeasible" on a feasible model without an optimum (a
// free column along which the costs fall without end defeats its phases).  The verdict
// is checked by a solve with zero costs: when that one finds a feasible point, the
// costs come back and the primal simplex goes on from that feasible basis, where it
// ends optimal or unbounded.  Returns the simplex iterations it made.
int confirm_infeasible(ClpSimplex &model, const std::vector<double> &c) {
  if (model.status() != 1) return 0;
  const int n = model.numberColumns();
  for (int j = 0; j < n; ++j) model.setObjectiveCoefficient(j, 0.0);
  model.primal(0);
  int iterations = model.numberIterations();
  const bool feasible = model.status() == 0;
  for (int j = 0; j < n; ++j) model.setObjectiveCoefficient(j, c[j]);
  if (!feasible) {
    model.setProblemStatus(1);
    return iterations;
  }
  model.primal(0);
  return iterations + model.numberIterations();
}

// The dual simplex from the model's basis, the primal one when the dual ends without a
// verdict, and the check of an infeasibility verdict; returns the iterations made.
int finish_by_dual(ClpSimplex &model, const std::vector<double> &c) {
  model.dual();
  int iterations = model.numberIterations();
  if (model.status() != 0 && model.status() != 1) {
    model.primal(0);
    iterations += model.numberIterations();
  }
  return iterations + confirm_infeasible(model, c);
}

}  // namespace

int crossover_as_given(const Problem &p, Result &res, bool fromPoint) {
  try {
    const double t0 = now_seconds();
    const int n = p.n, m = p.m;
    // Without a whole point (the iterations ended before they had one) the simplex
    // starts from the slack basis.
    const size_t un = (size_t)n, um = (size_t)m;
    if (res.x.size() != un || res.slx.size() != un || res.sux.size() != un || res.y.size() != um)
      fromPoint = false;
    // Without an answer of the barrier the simplex's end is the only one.
    const bool takingOver = res.status == kNumericalFailure && fromPoint;
    std::vector<double> cl, cu, rl, ru;
    ClpHold held;
    held.reset(new ClpSimplex);
    ClpSimplex &model = *held;
    load_clp(p, p.c.data(), model, cl, cu, rl, ru);
    model.setObjectiveOffset(-p.cfix);
    double t1 = t0;
    int iterations = 0;  // each simplex call counts its own; the runs below add them up
    auto primal = [&](int valuesPass) {
      model.primal(valuesPass);
      iterations += model.numberIterations();
    };
    if (fromPoint) {
      // Interior point as the start of the values pass; the primal values are moved
      // inside their bounds first.
      std::vector<double> x = res.x;
      // A column closer to a bound than that bound's dual is nonbasic there at the
      // optimum (the complementarity indicator): it starts at the bound, so the values
      // pass need not pivot it out of the interior.
      for (int j = 0; j < n; ++j) {
        x[j] = std::min(cu[j], std::max(cl[j], x[j]));
        if (cl[j] > -COIN_DBL_MAX && x[j] - cl[j] < res.slx[j])
          x[j] = cl[j];
        else if (cu[j] < COIN_DBL_MAX && cu[j] - x[j] < res.sux[j])
          x[j] = cu[j];
      }
      std::copy(x.begin(), x.end(), model.primalColumnSolution());
      std::copy(res.y.begin(), res.y.end(), model.dualRowSolution());
      // Primal push: the values pass moves the interior point to a vertex, pushing the
      // superbasic columns to bounds.  Dual push and clean-up: the dual simplex, and the
      // primal one again, finish from the basis it leaves.
      primal(1);
      t1 = now_seconds();
      res.primalPushTime = t1 - t0;
    }
    // Finish from whatever basis is left.
    if (!fromPoint || model.status() != 0) iterations += finish_by_dual(model, p.c);
    // Superbasic entries left by an optimal values pass go to their bounds.  Moves at
    // rounding level change no row; after larger ones the simplex restores feasibility
    // and optimality from that basis (a few rounds at most: the primal simplex leaves
    // none on its own).
    for (int round = 0; round < 3 && model.status() == 0; ++round) {
      if (settle_superbasics(model, cl, cu, rl, ru) <= kSettleMove) break;
      primal(0);
    }
    if (fromPoint && (model.status() == 1 || model.status() == 2)) {
      // The simplex from the interior point found no optimum: the point the barrier
      // stalled at belongs to a model without one, and is no answer.  The verdict is
      // taken from a solve from the slack basis, as without a point.
      model.allSlackBasis(true);
      iterations += finish_by_dual(model, p.c);
      fromPoint = false;
    }
    // The simplex works on its scaled copy of the model: with coefficients of 1e8 and
    // more, a row met there to the tolerance can miss its right-hand side by all of it
    // (3e9 x = 5 ended optimal at x = 0).  Such an end is taken again unscaled, from the
    // basis it left.  An end that still misses the model, or no longer is optimal (the
    // simplex takes finite bounds from 1e20 on for infinite ones, and may then find a
    // ray), is no answer of the simplex: the barrier's stands, or none when the simplex
    // was taking over.  An unscaled end "infeasible" is a verdict, checked as any other:
    // taking those bounds for infinite only relaxes the model, so it holds for the model.
    bool unanswered = false;
    if (model.status() == 0 && unscaled_violation(model, cl, cu, rl, ru) > kUnscaledTol) {
      model.scaling(0);
      primal(0);
      if (model.status() == 1) {
        iterations += confirm_infeasible(model, p.c);
        if (model.status() == 1) fromPoint = false;
      }
      unanswered = model.status() == 0
                       ? unscaled_violation(model, cl, cu, rl, ru) > kUnscaledTol
                       : model.status() != 1;
    }
    // Taking over, an optimal end that a column's bound violation pays for (one the
    // simplex's tolerances accept) is checked by a solve from the slack basis, and that
    // solve's end is the answer when it meets the model and pays for nothing.  When it
    // does not, the first end stands: a violation the model's rows need (3e9 x <= -3
    // with x >= 0) is met in the same way from any start.
    ClpHold fresh;
    if (takingOver && fromPoint && !unanswered && model.status() == 0 &&
        bound_gain(model, p.c.data(), cl, cu) > kUnscaledTol) {
      fresh.reset(new ClpSimplex(model));
      fresh->scaling(3);
      fresh->allSlackBasis(true);
      const int more = finish_by_dual(*fresh, p.c);
      if (fresh->status() == 0 && unscaled_violation(*fresh, cl, cu, rl, ru) <= kUnscaledTol &&
          bound_gain(*fresh, p.c.data(), cl, cu) <= kUnscaledTol)
        iterations += more;
      else
        fresh.reset();
    }
    // An optimal end whose reduced costs or row duals, on the model as given, still let
    // a column or row lower the objective, without a ray of the model to show for it,
    // is taken again from the slack basis without scaling; that end is the answer when
    // it meets the model and has no such miss.  (Clp ended "optimal" at -1.59e19 on a
    // model whose optimum is -5.42e21, a row's dual of 711 of the wrong sign.)  So is an
    // end from which one step gains more than a millionth of the objective, however
    // small the reduced cost that allows it.
    // When the model's bounds alone give a ray along such a miss, that ray is the
    // verdict (below) and the end is not taken again.
    ClpHold again;
    // The lowest objective a gaining step from a refused end reaches.
    double reach = COIN_DBL_MAX;
    std::vector<double> missRay;
    bool missHasRay = false;
    {
      ClpSimplex &last = fresh ? *fresh : model;
      // A gaining step has an end: it is no sign of a ray, and the search for one
      // within the tolerances would take rounding of a row for one.
      const bool optimal = !unanswered && last.status() == 0;
      const bool miss =
          optimal && reduced_cost_miss(last, p.c.data(), cl, cu, rl, ru) > kUnscaledTol;
      if (miss ? !(missHasRay = recession_ray(last, p.c.data(), cl, cu, rl, ru, missRay))
               : optimal && gains_by_step(last, p, cl, cu, rl, ru, &reach)) {
        again.reset(new ClpSimplex(last));
        again->scaling(0);
        again->allSlackBasis(true);
        const int more = finish_by_dual(*again, p.c);
        if (again->status() == 0 &&
            unscaled_violation(*again, cl, cu, rl, ru) <= kUnscaledTol &&
            reduced_cost_miss(*again, p.c.data(), cl, cu, rl, ru) <= kUnscaledTol &&
            !gains_by_step(*again, p, cl, cu, rl, ru, &reach)) {
          iterations += more;
        } else {
          // Nor is the first end an answer: Clp's scaled dual ended "optimal" at -3.7e15
          // with a reduced cost of -5.4e4 at a column's only bound, on a model whose
          // optimum is -3.2e21, and the solve from the slack basis ran off along a ray
          // the model's bounds stop.  The first end goes on by the step that gains (a
          // basic entry stops it; the solve from the slack basis ended on the same kind
          // of vertex), and the end that reaches is the answer when it passes the checks.
          int more = 0;
          again.reset(new ClpSimplex(last));
          if (step_to_optimum(*again, p, cl, cu, rl, ru, &reach, &more))
            iterations += more;
          else
            again.reset();
          unanswered = !again;
        }
      }
    }
    ClpSimplex *endModel = again ? &*again : fresh ? &*fresh : &model;
    // Free columns left nonbasic with a reduced cost go into the basis: that end is the
    // answer when it meets the model at no higher objective; otherwise the end stays.
    ClpHold priced;
    int more = 0;
    if (!unanswered && endModel->status() == 0 &&
        price_free_entries(*endModel, p.c.data(), cl, cu, rl, ru, priced, &more) &&
        unscaled_violation(*priced, cl, cu, rl, ru) <= kUnscaledTol &&
        priced->objectiveValue() <= endModel->objectiveValue()) {
      iterations += more;
      endModel = &*priced;
    }
    ClpSimplex &end = *endModel;
    // An optimal end whose basis puts its entries elsewhere than its point has them, or
    // a ray the model's bounds stop, is no answer of the simplex.
    std::vector<double> ray;
    if (!unanswered && end.status() == 0 && !nonbasic_at_bounds(end, cl, cu, rl, ru))
      unanswered = true;
    // Nor is an optimal end whose reduced costs, on the model as given, still let a
    // column lower the objective without end: when the model's bounds alone give a ray,
    // that is the verdict.  (Reduced costs off by little, where a basic entry soon stops
    // the column, leave the objective within its digits: such an end stands.)
    // (The end taken again has no such miss: only the first end can have the ray.)
    bool rayEnd = end.status() == 2;
    if (!unanswered && missHasRay) {
      ray = std::move(missRay);
      rayEnd = true, fromPoint = false;
    }
    if (!unanswered && !fromPoint && end.status() == 2) {
      std::unique_ptr<double[]> own(end.unboundedRay());
      if (own) ray.assign(own.get(), own.get() + n);
      if (own && !ray_meets_bounds(end, ray.data(), cl, cu, rl, ru) &&
          !recession_ray(end, p.c.data(), cl, cu, rl, ru, ray)) {
        ray.clear();
        unanswered = true;
      }
    }
    // An end "infeasible" is a verdict only with a Farkas ray that verifies on the model
    // as given: Clp's own ray, or the duals of the model's elastic form (res then holds
    // the ray).
    if (!unanswered && !fromPoint && end.status() == 1) {
      std::unique_ptr<double[]> own(end.infeasibilityRay());
      std::vector<double> y;
      if (own) y.assign(own.get(), own.get() + m);
      if (!farkas_certificate(p, y, res)) unanswered = true;
    }
    res.dualPushTime = now_seconds() - t1;
    res.crossoverIterations = iterations;
    res.crossoverTime = now_seconds() - t0;
    // Without the simplex's vertex the barrier's point is the answer, and only when it
    // meets the model as given: its own measures are relative to the largest entries,
    // and beside a bound of 1e20 they let a column miss a bound of 0 by 15.  A point
    // that misses is no answer, and the simplex takes over as without one.  Nor is a
    // point whose objective a gaining step from a vertex of the simplex beats: the
    // barrier's measures accepted -1.3e7 on a model whose optimum is -3e9.
    bool pointMisses = !takingOver && res.x.size() == un &&
                       violation_at(model, res.x.data(), cl, cu, rl, ru) > kUnscaledTol;
    if (!takingOver && res.x.size() == un && reach < COIN_DBL_MAX) {
      double obj = p.cfix;
      for (int j = 0; j < n; ++j) obj += p.c[j] * res.x[j];
      if (reach < obj - kUnscaledTol * (1.0 + std::fabs(obj))) pointMisses = true;
    }
    if (unanswered) {
      if (pointMisses) res.status = kNumericalFailure;
      return 0;
    }
    if (!fromPoint && (end.status() == 1 || rayEnd)) {
      if (end.status() == 1) {
        res.status = kPrimalInfeasible;  // res holds the verified ray
        return 0;
      }
      res.status = kDualInfeasible;
      res.certificate = false;
      if (!ray.empty()) {
        res.x = ray;
        res.certificate = true;
      }
      return 0;
    }
    if (end.status() != 0) {
      if (pointMisses) res.status = kNumericalFailure;
      return 0;
    }
    const double *xs = end.primalColumnSolution();
    const double *rs = end.primalRowSolution();
    const double *ys = end.dualRowSolution();
    const double *dj = end.dualColumnSolution();
    res.x.assign(xs, xs + n);
    res.xc.assign(rs, rs + m);
    res.y.assign(ys, ys + m);
    res.colStatus.assign(n, kBasic);
    res.rowStatus.assign(m, kBasic);
    res.slx.resize(un);
    res.sux.resize(un);
    res.slc.resize(um);
    res.suc.resize(um);
    for (int j = 0; j < n; ++j) {
      res.slx[j] = std::max(dj[j], 0.0);
      res.sux[j] = std::max(-dj[j], 0.0);
      if (end.getColumnStatus(j) != ClpSimplex::basic)
        res.colStatus[j] = nonbasic_status(xs[j], cl[j], cu[j]);
    }
    for (int i = 0; i < m; ++i) {
      res.slc[i] = std::max(ys[i], 0.0);
      res.suc[i] = std::max(-ys[i], 0.0);
      if (end.getRowStatus(i) != ClpSimplex::basic)
        res.rowStatus[i] = nonbasic_status(rs[i], rl[i], ru[i]);
    }
    res.snx.assign(un, 0.0);
    double po = p.cfix, dob = p.cfix;
    for (int j = 0; j < n; ++j) {
      po += p.c[j] * xs[j];
      if (cl[j] > -COIN_DBL_MAX) dob += cl[j] * res.slx[j];
      if (cu[j] < COIN_DBL_MAX) dob -= cu[j] * res.sux[j];
    }
    for (int i = 0; i < m; ++i) {
      if (rl[i] > -COIN_DBL_MAX) dob += rl[i] * res.slc[i];
      if (ru[i] < COIN_DBL_MAX) dob -= ru[i] * res.suc[i];
    }
    res.primalObj = po;
    res.dualObj = dob;
    res.hasBasis = true;
    res.status = kOptimal;
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

int lp_feasible(const Problem &given, Feasibility *verdict, Result *proof) {
  try {
    std::vector<double> scale;
    Problem scaled;
    const Problem &p = clp_scaled(given, scaled, scale) ? scaled : given;
    const std::vector<double> zero(static_cast<size_t>(p.n), 0.0);
    std::vector<double> cl, cu, rl, ru;
    ClpHold held;
    held.reset(new ClpSimplex);
    ClpSimplex &model = *held;
    load_clp(p, zero.data(), model, cl, cu, rl, ru);
    // Either method alone may end "infeasible" on a feasible model with free columns:
    // infeasibility needs the verdict of both, each from the slack basis.
    model.primal(0);
    if (model.status() == 0) {
      *verdict = Feasibility::kPoint;
      return 0;
    }
    model.allSlackBasis(true);
    model.dual();
    if (model.status() != 0 && model.status() != 1) model.primal(0);
    if (model.status() != 1) {
      *verdict = Feasibility::kPoint;
      return 0;
    }
    // Both ended "infeasible", which on a free column through an entry of 6e-8 that
    // must reach -1.3e11 they do on a model with points: no point counts only with a
    // Farkas ray that verifies on the model as given.  Row multipliers stay the same
    // under the column scaling above.
    std::unique_ptr<double[]> own(model.infeasibilityRay());
    std::vector<double> y;
    if (own) y.assign(own.get(), own.get() + p.m);
    Result ray;
    *verdict = farkas_certificate(given, y, proof ? *proof : ray) ? Feasibility::kNone
                                                                 : Feasibility::kUnknown;
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
