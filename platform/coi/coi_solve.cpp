// COI_SOLVE: the described model handed to Ipopt as a TNLP (coi_tnlp.h), run under one process-wide
// lock (MUMPS keeps state that two runs must not share), and the outcome handed back
// through STATUS and SOLUTION.
//
// Ipopt minimises f = s * objective (s = 1 to minimise, -1 to maximise) subject to the
// rows other than the objective and the free rows.  Its multipliers satisfy
// grad f + J' lambda - zL + zU = 0, so the duals in the model's sense are -s * lambda
// and the reduced costs s * (zL - zU).
#include <IpIpoptApplication.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>
#include <vector>

#include "platform/coi/coi_internal.h"
#include "platform/coi/coi_journal.h"
#include "platform/coi/coi_options.h"
#include "platform/coi/coi_tnlp.h"

namespace {

using coi_tnlp::CoiNlp;
using coi_tnlp::kInf;
using coi_tnlp::kRunawayValue;

// The iteration limit of a run on the rows alone (see run()).
constexpr int kRowsOnlyIterations = 1000;
// The factor by which each restart after a crawl cuts the starting multiple of the
// quasi-Newton matrix (1 at first), and the multiple below which no restart follows:
// steps of 1e24 reach any bound a model can have, or run off as diverging iterates.
constexpr double kCrawlScaleCut = 1e-4;
constexpr double kLeastCrawlScale = 1e-24;
// An optimal stop of a limited-memory run whose unscaled dual infeasibility exceeds this
// multiple of the tolerance goes on from its point with the objective unscaled, for at
// most this many iterations (the run-ons that gained needed 42 and 103; a slope of 8e-5,
// 800 times the tolerance, had left a stop 6e-4 of the objective short).  A slope that
// changes the objective over a unit step by no more than kUnscaledRunOnSlope times the
// relative objective tolerance is left as it is.
constexpr double kUnscaledRunOnDualInf = 10.0;
constexpr double kUnscaledRunOnSlope = 10.0;
constexpr int kUnscaledRunOnIterations = 300;
// A run-on that ends neither optimal nor acceptable but at a feasible point whose
// objective lies below the stop's by more than this share of it (at least 1) shows
// that the stop was no local optimum.  Run-ons from stops at the optimum that ended in
// a failed restoration had come down by 1.5e-5 of the objective and less, those from a
// stop at -71.34 of a maximisation whose optimum is -56.54 by a fifth of it.
constexpr double kUnscaledRunOnFall = 1e-3;

std::recursive_mutex &solver_lock() {
  static std::recursive_mutex lock;
  return lock;
}

// The run's outcome as a pair (solver status, model status); `feasible` tells whether the
// final point meets the rows and bounds within the feasibility tolerance, `met` whether
// it meets them up to rounding, `farMet` whether a point that ran off meets them up to
// the rounding in each row's terms there (CoiNlp::rowsMetAtTermSize) or the model was
// shown to have a feasible point, and the objective falls along the point's direction
// by more than its rounding (CoiNlp::objectiveFalls).
void outcome(Ipopt::ApplicationReturnStatus r, const CoiModel &M, const CoiNlp &nlp,
             bool feasible, bool met, bool farMet, int *solsta, int *modsta) {
  const int k = feasible ? 7 : 6;
  if (M.tooManyErrors() || nlp.startFailed) {
    *solsta = 5;
    *modsta = 6;
    return;
  }
  switch (r) {
    case Ipopt::Solve_Succeeded:
      *solsta = 1;
      *modsta = nlp.slopeLeft ? 7 : M.control().numnlnz == 0 ? 1 : 2;
      break;
    case Ipopt::Solved_To_Acceptable_Level:
      // The solver stops at its acceptable level when its scaled error stalls above its
      // tolerance, a hundredth of the layer's on exact-Hessian runs.  A point whose
      // unscaled dual infeasibility and complementarity both meet the layer's own
      // tolerance satisfies the optimality conditions as an optimal stop would.
      *solsta = 1;
      *modsta = feasible && nlp.haveFinal && nlp.finalDualInf <= M.settings().optTol &&
                        nlp.finalCompl <= M.settings().optTol
                    ? (M.control().numnlnz == 0 ? 1 : 2)
                    : 7;
      break;
    case Ipopt::Feasible_Point_Found:
      *solsta = 1;
      *modsta = 7;
      break;
    case Ipopt::Infeasible_Problem_Detected:
      // The solver can declare local infeasibility from its restoration phase at a point
      // that meets every row and bound: at a row whose gradient vanishes there (the apex
      // of a cone x'Qx <= 0) its infeasibility measure is stationary although it is zero.
      // Such a point is handed back as a feasible point, not as proof of none.  A point
      // that is only within the feasibility tolerance keeps the verdict: the solver
      // measures its rows scaled and may rightly find it short.
      *solsta = 1;
      *modsta = feasible && met && nlp.haveFinal ? 7 : 5;
      break;
    case Ipopt::Diverging_Iterates:
      // Iterates that run off make the model unbounded only from a point that meets
      // the rows: on a model without a feasible point the solver can follow a ray of
      // decrease of the objective just as well, with a row the ray never reaches still
      // violated, and on a model with an optimal face without end the objective's
      // rounding can draw them along it.  Such a run ends without an answer.
      *solsta = farMet ? 1 : 4;
      *modsta = farMet ? 3 : k;
      break;
    case Ipopt::Maximum_Iterations_Exceeded:
    case Ipopt::Maximum_CpuTime_Exceeded:
      // A limit met past the runaway magnitude, from a point that meets the rows, with
      // the objective falling along the point's direction, ends on the model's ray of
      // decrease: the iterations were only following it out.
      *solsta = farMet ? 1 : 2;
      *modsta = farMet ? 3 : k;
      break;
    case Ipopt::User_Requested_Stop:
      if (nlp.stall.infeasible) {
        // The restoration phase stopped lowering the infeasibility of its point.  That is
        // no proof of a local minimum of the infeasibility (a restoration that crawls
        // through a badly scaled start does the same): the run failed in restoration.
        // Out past the runaway magnitude, where the rows are met up to the rounding in
        // their terms and the objective falls (farMet), that point is on the model's
        // ray of decrease.
        *solsta = farMet ? 1 : 4;
        *modsta = farMet ? 3 : k;
        break;
      }
      if (nlp.standstill.stopped && !nlp.stopAsked) {
        // A point that stood still after running off towards an infinite bound is the
        // diverging iterate the solver would report at its own divergence bound.
        const bool runaway = std::any_of(nlp.fx.begin(), nlp.fx.end(),
                                         [](double v) { return std::fabs(v) >= kRunawayValue; });
        *solsta = runaway && farMet ? 1 : runaway ? 4 : 2;
        *modsta = runaway && farMet ? 3 : k;
        break;
      }
      if ((nlp.lineSearch.stopped || nlp.crawl.stopped) && !nlp.stopAsked) {
        // No step along the solver's directions lowers the objective any more, or the
        // steps kept crawling after the last restart: the point is the best it reached,
        // feasible and not proven optimal; out past the runaway magnitude on a ray of
        // decrease (farMet), the steps were only following the ray.
        *solsta = farMet ? 1 : 2;
        *modsta = farMet ? 3 : k;
        break;
      }
      // A restoration with nothing left to give: out past the runaway magnitude on a
      // ray of decrease, the model's unboundedness.
      *solsta = nlp.stopAsked ? 8 : farMet ? 1 : 4;
      *modsta = farMet ? 3 : k;
      break;
    case Ipopt::Restoration_Failed:
      // The same for a restoration that failed out there.
      *solsta = farMet ? 1 : 4;
      *modsta = farMet ? 3 : k;
      break;
    case Ipopt::Invalid_Number_Detected:
      *solsta = 5;
      *modsta = 6;
      break;
    case Ipopt::Insufficient_Memory:
      *solsta = 3;
      *modsta = 6;
      break;
    default:
      *solsta = 4;
      *modsta = k;
      break;
  }
}

// Basis codes of the final point: rows at their bound are nonbasic (0 for G and E rows,
// 1 for L rows); the objective, free rows and rows off their bounds are basic; columns
// at a bound are nonbasic; of the columns strictly between their bounds the farthest
// from them are basic until m basics are reached, the rest superbasic.
void basis_codes(const CoiModel &M, const CoiNlp &nlp, const std::vector<double> &x,
                 const std::vector<double> &rowValue, std::vector<int> *xbas,
                 std::vector<int> *ybas) {
  const int n = M.n(), m = M.m();
  const double tol = M.settings().feasTol;
  int basics = 0;
  for (int i = 0; i < m; ++i) {
    int code = 2;
    if (nlp.ipRow[i] >= 0) {
      const double b = M.rhs(i), slack = rowValue[i] - b;
      const double t = tol * std::max(1.0, std::fabs(b));
      if (M.type(i) == 0) code = 0;
      else if (M.type(i) == 1 && slack <= t) code = 0;
      else if (M.type(i) == 2 && -slack <= t) code = 1;
    }
    (*ybas)[i] = code;
    if (code == 2) ++basics;
  }
  std::vector<std::pair<double, int>> interior;
  for (int j = 0; j < n; ++j) {
    const double l = M.lower(j), u = M.upper(j);
    const bool hasL = l > -M.settings().infBound, hasU = u < M.settings().infBound;
    const double dl = hasL ? x[j] - l : 1e300, du = hasU ? u - x[j] : 1e300;
    if (hasL && dl <= tol * std::max(1.0, std::fabs(l))) {
      (*xbas)[j] = 0;
    } else if (hasU && du <= tol * std::max(1.0, std::fabs(u))) {
      (*xbas)[j] = 1;
    } else {
      (*xbas)[j] = 3;
      interior.emplace_back(std::min(dl, du), j);
    }
  }
  std::stable_sort(interior.begin(), interior.end(),
                   [](const std::pair<double, int> &a, const std::pair<double, int> &b) {
                     return a.first > b.first;
                   });
  for (const auto &c : interior) {
    if (basics >= m) break;
    (*xbas)[c.second] = 2;
    ++basics;
  }
}

// Whether the run ended at a point that ran off towards an infinite bound: the solver's
// own divergence, a point that stood still, whose steps or restoration gave out there,
// or a limit or failed restoration met out there (see outcome()).
bool ran_off(Ipopt::ApplicationReturnStatus r, const CoiNlp &nlp) {
  if (r == Ipopt::Diverging_Iterates) return true;
  const bool limit = r == Ipopt::Maximum_Iterations_Exceeded ||
                     r == Ipopt::Maximum_CpuTime_Exceeded || r == Ipopt::Restoration_Failed;
  const bool gaveUp = r == Ipopt::User_Requested_Stop && !nlp.stopAsked &&
                      (nlp.stall.infeasible || nlp.stall.count >= nlp.stall.limit ||
                       nlp.standstill.stopped || nlp.lineSearch.stopped || nlp.crawl.stopped);
  if (!limit && !gaveUp) return false;
  return std::any_of(nlp.fx.begin(), nlp.fx.end(),
                     [](double v) { return std::fabs(v) >= kRunawayValue; });
}

// Whether the final point of a run meets the bounds and the rows of fixed columns within
// the feasibility tolerance.
bool meets_bounds_and_constant_rows(CoiModel &M, const CoiNlp &nlp) {
  const double tol = M.settings().feasTol;
  for (int j = 0; j < M.n(); ++j)
    if (nlp.fx[j] < M.lower(j) - tol || nlp.fx[j] > M.upper(j) + tol) return false;
  M.setPoint(nlp.fx.data());
  for (int i : nlp.constantRows) {
    double v = 0.0;
    if (!M.rowValue(i, &v) || nlp.violation(i, v) > tol) return false;
  }
  return true;
}

// Whether a run with exact second derivatives ran off without an answer and deserves a
// second run with the constraint block of its systems perturbed from the start.  A
// convex QP whose Hessian is singular on the null space of its rows (free columns along
// which the objective and every row are flat) gives a singular system at any point.
// The solver meets a system it finds singular first with a perturbation of the
// constraint block alone, which leaves that singularity in place: the step came out at
// 1e21, the trial points went off to 1e17 and beyond, and the run ended in a failed
// restoration or diverging iterates.  With the constraint block perturbed from the
// start (the perturbation fades with the barrier parameter) its answer to a singular
// system is a perturbation of the Hessian, and the steps stay of the size of the point.
// That form is not the default: on models whose iterates rightly run off along a ray
// (unbounded models) or whose rows are degenerate at the optimum (the apex of a cone)
// it changes the path and loses answers the default form finds.  So only a run that
// went past the runaway magnitude and ended with none gets it: not an optimal or
// acceptable stop, a proof of infeasibility, a limit, the host's stop, or iterates that
// ran off from a point that meets the rows with the objective falling (the model's
// ray of decrease).
bool run_off_needs_second_run(Ipopt::ApplicationReturnStatus r, CoiModel &M, CoiNlp &nlp) {
  if (!M.hessianMode() || !nlp.wentFar || nlp.stopAsked || nlp.startFailed ||
      M.tooManyErrors())
    return false;
  switch (r) {
    case Ipopt::Solve_Succeeded:
    case Ipopt::Solved_To_Acceptable_Level:
    case Ipopt::Infeasible_Problem_Detected:
    case Ipopt::Maximum_Iterations_Exceeded:
    case Ipopt::Maximum_CpuTime_Exceeded:
    case Ipopt::Insufficient_Memory:
      return false;
    default:
      break;
  }
  if (ran_off(r, nlp) && nlp.haveFinal && meets_bounds_and_constant_rows(M, nlp) &&
      nlp.rowsMetAtTermSize(nlp.fx.data(), nlp.fg.data()) && nlp.objectiveFalls(nlp.fx.data()))
    return false;
  return true;
}

// STATUS and SOLUTION for the run's final point (the start point when the solver
// handed none back).  `feasibleElsewhere`: a run on the rows alone found a point that
// meets them, so a point that ran off is the model's ray of decrease even where it
// still misses a row.
void report(Ipopt::ApplicationReturnStatus r, CoiModel &M, CoiNlp &nlp, bool feasibleElsewhere) {
  const CoiControl &c = M.control();
  const int n = M.n(), m = M.m();
  const double s = M.sense();
  std::vector<double> x(n), xmar(n, 0.0), yval(m, 0.0), ymar(m, 0.0);
  std::vector<int> xbas(n, 3), ybas(m, 2), xsta(n, 0), ysta(m, 0);
  std::vector<double> gv(nlp.coiRow.size(), 0.0);
  if (nlp.haveFinal) {
    x = nlp.fx;
    gv = nlp.fg;
    for (int j = 0; j < n; ++j) xmar[j] = s * (nlp.fzl[j] - nlp.fzu[j]);
    for (size_t k = 0; k < nlp.coiRow.size(); ++k) ymar[nlp.coiRow[k]] = -s * nlp.flambda[k];
  } else {
    for (int j = 0; j < n; ++j) x[j] = std::min(std::max(M.start(j), M.lower(j)), M.upper(j));
  }
  // Row values: Ipopt's for its rows; the objective and free rows evaluated here (as
  // are Ipopt's rows when it handed no point back).
  M.setPoint(x.data());
  for (int i = 0; i < m; ++i) {
    const int k = nlp.ipRow[i];
    if (k >= 0 && nlp.haveFinal) {
      yval[i] = gv[k];
      continue;
    }
    double v = 0.0;
    (void)M.rowValue(i, &v);
    yval[i] = v;
    if (k >= 0) gv[k] = v;
  }
  ymar[M.objRow()] = 1.0;
  bool feasible = nlp.largestViolation(gv.data()) <= M.settings().feasTol;
  bool constantViolated = false;
  for (int i : nlp.constantRows)
    if (nlp.violation(i, yval[i]) > M.settings().feasTol) constantViolated = true;
  if (constantViolated) feasible = false;
  for (int j = 0; j < n && feasible; ++j)
    if (x[j] < M.lower(j) - M.settings().feasTol || x[j] > M.upper(j) + M.settings().feasTol)
      feasible = false;
  int solsta = 4, modsta = 6;
  const bool met = feasible && nlp.rowsMet(gv.data());
  const bool farMet = ran_off(r, nlp) && nlp.haveFinal && !constantViolated &&
                      (feasibleElsewhere || (meets_bounds_and_constant_rows(M, nlp) &&
                                             nlp.rowsMetAtTermSize(x.data(), gv.data()))) &&
                      nlp.objectiveFalls(x.data());
  outcome(r, M, nlp, feasible, met, farMet, &solsta, &modsta);
  // A row of fixed columns that its values violate is met by no point at all: whatever
  // Ipopt found for the other rows, the model is infeasible.
  if (constantViolated && solsta == 1 && (modsta == 1 || modsta == 2 || modsta == 7)) modsta = 5;
  basis_codes(M, nlp, x, yval, &xbas, &ybas);
  if (nlp.haveFinal) coi_fixed_column_marginals(M, x, ymar, &xmar);
  const double objval = nlp.haveFinal && !nlp.withoutObjective ? s * nlp.fobj
                                                                : yval[M.objRow()] - M.rhs(M.objRow());
  if (c.status) c.status(modsta, solsta, nlp.lastIter, objval, c.usrmem);
  if (c.solution)
    c.solution(x.data(), xmar.data(), xbas.data(), xsta.data(), yval.data(), ymar.data(),
               ybas.data(), ysta.data(), n, m, c.usrmem);
}

void banner(const CoiControl &c) {
  const char *lines[3] = {"    " COI_BANNER_TITLE "   version 3.14K",
                          "    " COI_BANNER_MAKER, "    " COI_BANNER_PLACE};
  for (const char *l : lines) coi_message_line(c, l, static_cast<int>(std::strlen(l)), true);
}

// The solver's application object.  Its constructor only makes the journalist and
// registers the options, so the one way it fails at run time is a failed allocation,
// which it hands on as an application error rather than as std::bad_alloc: null then.
Ipopt::SmartPtr<Ipopt::IpoptApplication> new_application() {
  try {
    return new Ipopt::IpoptApplication(false, false);
  } catch (const Ipopt::IpoptException &) {
    return nullptr;
  }
}

int run(const CoiControl &c) {
  CoiSettings settings;
  coi_read_options(c, &settings);
  CoiModel model(c, settings);
  const int rc = model.read();
  if (rc) return rc;
  banner(c);

  Ipopt::SmartPtr<CoiNlp> nlp = new CoiNlp(model);
  nlp->build();
  std::vector<double> x0(model.n());
  for (int j = 0; j < model.n(); ++j)
    x0[j] = std::min(std::max(model.start(j), model.lower(j)), model.upper(j));
  model.setPoint(x0.data());
  model.prepareHessian();

  std::lock_guard<std::recursive_mutex> hold(solver_lock());
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = new_application();
  if (!Ipopt::IsValid(app)) return COI_ERR_MEMORY_SOLVER;
  coi_attach_journal(*app, c);
  coi_set_options(*app, model, c, kInf);
  std::istringstream noFile;
  const Ipopt::ApplicationReturnStatus ready = app->Initialize(noFile);
  if (ready == Ipopt::Insufficient_Memory) return COI_ERR_MEMORY_SOLVER;
  if (ready != Ipopt::Solve_Succeeded) return COI_ERR_SOLVER;
  Ipopt::ApplicationReturnStatus r = app->OptimizeTNLP(Ipopt::SmartPtr<Ipopt::TNLP>(
      Ipopt::GetRawPtr(nlp)));
  if (r == Ipopt::Invalid_Problem_Definition || r == Ipopt::Invalid_Option ||
      r == Ipopt::Internal_Error)
    return COI_ERR_SOLVER;
  // A run that crawled along a direction without curvature (CoiCrawl) goes on from its
  // last point with the starting multiple of the quasi-Newton matrix cut down, so that
  // its steps grow by that factor; the solver's own curvature estimates take over again
  // as soon as the gradient changes.
  for (double scale = 1.0; r == Ipopt::User_Requested_Stop && nlp->crawl.stopped &&
                           !nlp->stopAsked && nlp->haveFinal && scale > kLeastCrawlScale &&
                           nlp->lastIter < c.itlim;) {
    scale *= kCrawlScaleCut;
    Ipopt::SmartPtr<CoiNlp> next = new CoiNlp(model);
    next->build();
    next->startAt = nlp->fx;
    model.setPoint(next->startAt.data());
    app->Options()->SetNumericValue("limited_memory_init_val", scale);
    app->Options()->SetNumericValue("limited_memory_init_val_min", std::min(1e-8, scale));
    app->Options()->SetIntegerValue("max_iter", c.itlim - nlp->lastIter);
    r = app->OptimizeTNLP(Ipopt::SmartPtr<Ipopt::TNLP>(Ipopt::GetRawPtr(next)));
    if (r == Ipopt::Invalid_Problem_Definition || r == Ipopt::Invalid_Option ||
        r == Ipopt::Internal_Error)
      return COI_ERR_SOLVER;
    next->lastIter += nlp->lastIter;
    nlp = next;
  }
  // The solver scales the objective by its gradient at the start, where a start moved
  // inside a bound by many units of a finely scaled column (0.01 inside a bound of a
  // column that enters its terms as x / 1e-4) can meet slopes of 1e10: the objective is
  // then scaled by 1e-8 for the whole run, and a limited-memory run stopped as optimal
  // with a slope of 0.36 left in the objective, at twice its optimum (with a slope of
  // 3.5e-4 and the objective scaled by 5e-5, 1.6e-2 of it short; with 8e-5, 6e-4 short).
  // Such a stop, whose unscaled dual infeasibility is known and above ten times the
  // tolerance, goes on from its point with the objective unscaled for a bounded number
  // of iterations; an optimal or acceptable end of that run that does not raise the
  // objective replaces it.  Without such an end, a run-on that reached a feasible point
  // with a clearly lower objective shows that the stop was no local optimum: that
  // point, not the stop's, is reported as a feasible one (a concave maximisation
  // stopped at -71.34, optimum -56.54, with a slope of 13.7 left at a column strictly
  // inside its bounds, ran on to -56.98 in 300 iterations; the next pass of the local
  // solve goes on from there to the optimum).  A slope small beside
  // the objective is left alone: in the global solver's local searches on
  // min (x - 5e9)^2 + 1 over a free x, stops at x = 4999998750 with a slope of 0.009 at
  // an objective of 1.56e6 could not move, and their run-ons spent the whole iteration
  // limit (20000 iterations) standing still.
  if (r == Ipopt::Solve_Succeeded && !model.hessianMode() && nlp->haveFinal &&
      !nlp->stopAsked && !nlp->startFailed && !model.tooManyErrors() &&
      std::isfinite(nlp->finalDualInf) &&
      nlp->finalDualInf > kUnscaledRunOnDualInf * settings.optTol &&
      nlp->finalDualInf >
          kUnscaledRunOnSlope * settings.objChangeTol * std::max(1.0, std::fabs(nlp->fobj)) &&
      nlp->lastIter < c.itlim) {
    Ipopt::SmartPtr<CoiNlp> next = new CoiNlp(model);
    next->build();
    next->startAt = nlp->fx;
    model.setPoint(next->startAt.data());
    app->Options()->SetStringValue("nlp_scaling_method", "none");
    app->Options()->SetIntegerValue("max_iter",
                                    std::min(kUnscaledRunOnIterations, c.itlim - nlp->lastIter));
    const Ipopt::ApplicationReturnStatus q = app->OptimizeTNLP(Ipopt::SmartPtr<Ipopt::TNLP>(
        Ipopt::GetRawPtr(next)));
    if (q == Ipopt::Invalid_Problem_Definition || q == Ipopt::Invalid_Option ||
        q == Ipopt::Internal_Error)
      return COI_ERR_SOLVER;
    app->Options()->SetStringValue("nlp_scaling_method",
                                   settings.scaling ? "gradient-based" : "none");
    app->Options()->SetIntegerValue("max_iter", c.itlim);
    next->lastIter += nlp->lastIter;
    const bool notHigher =
        next->fobj <= nlp->fobj + settings.objChangeTol * std::max(1.0, std::fabs(nlp->fobj));
    // The run-on ended with a point of its own, evaluated without errors.
    const bool hasPoint = next->haveFinal && !next->startFailed && !model.tooManyErrors();
    if ((q == Ipopt::Solve_Succeeded || q == Ipopt::Solved_To_Acceptable_Level) && hasPoint &&
        notHigher) {
      r = q;
      nlp = next;
    } else if (hasPoint &&
               next->largestViolation(next->fg.data()) <= settings.feasTol &&
               meets_bounds_and_constant_rows(model, *next) &&
               next->fobj < nlp->fobj - kUnscaledRunOnFall * std::max(1.0, std::fabs(nlp->fobj))) {
      // Without an optimal end the run-on still tells whether the stop was short: a
      // feasible point it reached with a clearly lower objective (kUnscaledRunOnFall).
      // That point, the better of the two, is handed back as a feasible point.
      next->slopeLeft = true;
      nlp = next;
    } else {
      // A run-on that came down by a few digits only leaves the stop as it was.
      nlp->lastIter = next->lastIter;
      model.setPoint(nlp->fx.data());
    }
  }
  // A run with exact second derivatives that went out past the runaway magnitude and
  // ended without an answer is run once more from its start with the constraint block
  // of the solver's systems perturbed from the first iteration on (see
  // run_off_needs_second_run); its answer, if it finds one, replaces the first run's.
  if (run_off_needs_second_run(r, model, *nlp)) {
    Ipopt::SmartPtr<CoiNlp> again = new CoiNlp(model);
    again->build();
    again->startAt = nlp->startAt;
    model.setPoint(x0.data());
    app->Options()->SetStringValue("perturb_always_cd", "yes");
    app->Options()->SetIntegerValue("max_iter", std::max(1, c.itlim - nlp->lastIter));
    const Ipopt::ApplicationReturnStatus q = app->OptimizeTNLP(Ipopt::SmartPtr<Ipopt::TNLP>(
        Ipopt::GetRawPtr(again)));
    if (q == Ipopt::Invalid_Problem_Definition || q == Ipopt::Invalid_Option ||
        q == Ipopt::Internal_Error)
      return COI_ERR_SOLVER;
    app->Options()->SetStringValue("perturb_always_cd", "no");
    app->Options()->SetIntegerValue("max_iter", c.itlim);
    again->lastIter += nlp->lastIter;
    if ((q == Ipopt::Solve_Succeeded || q == Ipopt::Solved_To_Acceptable_Level) &&
        again->haveFinal && !again->startFailed && !model.tooManyErrors()) {
      r = q;
      nlp = again;
    } else {
      nlp->lastIter = again->lastIter;
      model.setPoint(nlp->haveFinal ? nlp->fx.data() : x0.data());
    }
  }
  // Iterates that ran off from a point that still misses a row may follow a ray of
  // decrease of a model that has no feasible point at all.  A run on the rows alone
  // tells: a point it finds makes the ray the model's, its proof of local
  // infeasibility is the answer, and anything else leaves the run without one.
  bool feasibleElsewhere = false;
  if (ran_off(r, *nlp) &&
      !(nlp->haveFinal && meets_bounds_and_constant_rows(model, *nlp) &&
        nlp->rowsMetAtTermSize(nlp->fx.data(), nlp->fg.data()))) {
    Ipopt::SmartPtr<CoiNlp> rows = new CoiNlp(model);
    rows->build();
    rows->withoutObjective = true;
    // A start that ran off itself (an earlier run's point handed on as the start) is
    // no place to look for a point of the rows: those columns start at 0 instead.
    rows->startAt = x0;
    for (double &v : rows->startAt)
      if (std::fabs(v) >= kRunawayValue) v = 0.0;
    model.setPoint(rows->startAt.data());
    // On a model that has a point the rows alone reach it within a few dozen
    // iterations; on one without, the iterations can wander through the free columns
    // of the ray for the whole limit (20000 iterations, seconds) and end without an
    // answer all the same.
    app->Options()->SetIntegerValue("max_iter", std::min(c.itlim, kRowsOnlyIterations));
    const Ipopt::ApplicationReturnStatus q = app->OptimizeTNLP(Ipopt::SmartPtr<Ipopt::TNLP>(
        Ipopt::GetRawPtr(rows)));
    if (q == Ipopt::Invalid_Problem_Definition || q == Ipopt::Invalid_Option ||
        q == Ipopt::Internal_Error)
      return COI_ERR_SOLVER;
    rows->lastIter += nlp->lastIter;
    feasibleElsewhere = rows->haveFinal && !rows->startFailed &&
                        rows->largestViolation(rows->fg.data()) <= settings.feasTol &&
                        meets_bounds_and_constant_rows(model, *rows);
    if (!feasibleElsewhere && q == Ipopt::Infeasible_Problem_Detected) {
      report(q, model, *rows, false);
      app->Jnlst()->FlushBuffer();
      return 0;
    }
    nlp->lastIter = rows->lastIter;
  }
  report(r, model, *nlp, feasibleElsewhere);
  app->Jnlst()->FlushBuffer();
  return 0;
}

}  // namespace

int COI_SOLVE(int *cntvect) {
  CoiControl c;
  if (!coi_load_control(cntvect, &c)) return COI_ERR_NOT_INITIALISED;
  try {
    return run(c);
  } catch (const std::bad_alloc &) {
    return COI_ERR_MEMORY_SOLVER;
  } catch (...) {
    return COI_ERR_SOLVER;
  }
}
