// Entry point of the barrier engine: conversion, scaling, the homogeneous iterations,
// the map back to the user's variables and duals, and the crossover for LPs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/msk/crossover.h"
#include "platform/msk/engine/cone_lift.h"
#include "platform/msk/engine/cone_miss.h"
#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/empty_rows.h"
#include "platform/msk/engine/face_pullback.h"
#include "platform/msk/engine/qp_recession.h"
#include "platform/msk/engine/qrow_dual.h"
#include "platform/msk/engine/qrow_lift.h"
#include "platform/msk/engine/residual.h"
#include "platform/msk/ray_complete.h"
#include "platform/msk/ray_resolve.h"

namespace ipm {

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Largest bound violation of the rows and columns and largest stationarity residual of
// the point and duals held in res (objectives aside).
void measure_residuals(const Problem &p, Result &res) {
  const int n = p.n, m = p.m;
  double pinf = 0.0;
  for (int i = 0; i < m; ++i) {
    const BoundType t = p.rowType[i];
    if (t == kLower || t == kRanged || t == kFixed) pinf = std::max(pinf, p.blc[i] - res.xc[i]);
    if (t == kUpper || t == kRanged) pinf = std::max(pinf, res.xc[i] - p.buc[i]);
    if (t == kFixed) pinf = std::max(pinf, res.xc[i] - p.blc[i]);
  }
  for (int j = 0; j < n; ++j) {
    const BoundType t = p.colType[j];
    if (t == kLower || t == kRanged || t == kFixed) pinf = std::max(pinf, p.blx[j] - res.x[j]);
    if (t == kUpper || t == kRanged) pinf = std::max(pinf, res.x[j] - p.bux[j]);
    if (t == kFixed) pinf = std::max(pinf, res.x[j] - p.blx[j]);
  }
  res.primalInf = pinf;
  double dinf = 0.0;
  for (double v : stationarity_residual(p, res)) dinf = std::max(dinf, std::fabs(v));
  res.dualInf = dinf;
}

namespace {

void map_back(const Problem &p, const ConicForm &cf, const std::vector<double> &hu,
              const ConicResult &cr, Result &res) {
  const int n = p.n, m = p.m;
  res.x = cr.x;
  res.xc.assign(m, 0.0);
  res.y.assign(m, 0.0);
  res.slc.assign(m, 0.0);
  res.suc.assign(m, 0.0);
  res.slx.assign(n, 0.0);
  res.sux.assign(n, 0.0);
  res.snx.assign(n, 0.0);
  add_a_times(p, res.x, res.xc);
  const bool ray = res.status == kDualInfeasible;
  if (!ray)
    for (const QuadRow &r : p.qrows) {
      std::vector<double> qx(n, 0.0);
      add_q_times(r.q, n, res.x, qx);
      double v = 0.0;
      for (int j = 0; j < n; ++j) v += res.x[j] * qx[j];
      res.xc[r.row] += 0.5 * v;
    }
  const double r2 = std::sqrt(0.5);
  for (int i = 0; i < cf.rows; ++i) {
    const ConicRow &o = cf.origin[i];
    const double zi = cr.z[i];
    if (add_bound_multiplier(o, zi, res)) continue;
    switch (o.origin) {
      case kConeMember: {
        const Cone &c = p.cones[o.index];
        double v = zi;
        if (c.type == kRotatedCone && o.aux < 2) {
          const int a = cf.socStart[cf.coneBlock[o.index]];
          const double lift = cf.coneLift[o.index];
          v = o.aux == 0 ? r2 * lift * (cr.z[a] + cr.z[a + 1])
                         : r2 / lift * (cr.z[a] - cr.z[a + 1]);
        }
        res.snx[c.members[o.aux]] = v;
        break;
      }
      case kQRowPart:
        if (o.aux == 0) {
          const int a = cf.socStart[cf.qrowBlock[o.index]];
          res.suc[p.qrows[o.index].row] +=
              r2 * (cr.z[a] + cr.z[a + 1]) / cf.qrowLift[o.index];
        }
        break;
      default: break;
    }
  }
  if (!ray && !res.certificate && !p.qrows.empty()) {
    // A quadratic row whose quadratic part lies on fixed columns only is a linear row of
    // the conic form, those columns substituted at their values, so the duals of their
    // bounds still lack that row's gradient there: net = z - sum over such rows of
  // suc_i (Q_i x)_j.
    std::vector<double> net(n, 0.0);
    std::vector<char> fixedCol(n, 0);
    for (int i = 0; i < cf.rows; ++i)
      if (cf.origin[i].origin == kColFix) {
        fixedCol[cf.origin[i].index] = 1;
        net[cf.origin[i].index] = cr.z[i];
      }
    bool any = false;
    for (size_t k = 0; k < p.qrows.size(); ++k) {
      if (cf.qrowBlock[k] >= 0) continue;  // a cone of the conic form: its terms are there
      const QuadRow &r = p.qrows[k];
      std::vector<double> g(n, 0.0);
      add_q_times(r.q, n, res.x, g);
      for (int j = 0; j < n; ++j)
        if (fixedCol[j] && g[j] != 0.0) {
          net[j] -= res.suc[r.row] * g[j];
          any = true;
        }
    }
    if (any)
      for (int j = 0; j < n; ++j)
        if (fixedCol[j]) {
          res.sux[j] = std::max(net[j], 0.0);
          res.slx[j] = std::max(-net[j], 0.0);
        }
  }
  for (int i = 0; i < m; ++i) res.y[i] = res.slc[i] - res.suc[i];
  if (res.certificate) return;
  // Objectives and residuals of the returned point.
  std::vector<double> qx(n, 0.0);
  add_q_times(p.q, n, res.x, qx);
  double po = p.cfix, xqx = 0.0;
  for (int j = 0; j < n; ++j) {
    po += p.c[j] * res.x[j];
    xqx += res.x[j] * qx[j];
  }
  res.primalObj = po + 0.5 * xqx;
  double dob = p.cfix - 0.5 * xqx;
  for (int i = 0; i < cf.rows; ++i) dob -= hu[i] * cr.z[i];
  res.dualObj = dob;
  measure_residuals(p, res);
  refit_qrow_duals(p, cf, res);
}

bool no_objective(const Problem &p) {
  if (!p.q.rowIndex.empty()) return false;
  for (double v : p.c)
    if (v != 0.0) return false;
  return true;
}

// The same constraints solved with a zero objective, which has no ray; *infeasible is
// set only for a verified certificate of primal infeasibility, which r then holds.
int conic_infeasible(const Problem &prob, const Options &opt, double t0, bool *infeasible,
                     Result &r) {
  *infeasible = false;
  Problem feas = prob;
  feas.c.assign(static_cast<size_t>(prob.n), 0.0);
  feas.cfix = 0.0;
  feas.q = CscMatrix();
  Options o = opt;
  o.log = nullptr;
  o.verbosity = 0;
  o.crossover = false;
  if (opt.maxTime >= 0.0) o.maxTime = std::max(0.0, opt.maxTime - (now_seconds() - t0));
  if (int rc = solve(feas, o, r)) return rc;
  *infeasible = r.status == kPrimalInfeasible && r.certificate;
  return 0;
}

// Solves a rebuilt conic form once more, scaled as the first solve was; the
// iterations of the earlier solves stay counted in res.
int solve_again(const ConicForm &form, const Options &opt, double t0, ConicResult &again, Result &res) {
  ConicForm cf = form;
  Scaling sc;
  scale_conic(cf, sc, opt.scale);
  const int iters = res.iterations;
  const int rc = hsd_solve(cf, sc, opt, t0, again, res);
  if (rc == 0) res.iterations += iters;
  return rc;
}

// Termwise measure of a primal ray above which its verdict is checked by the simplex:
// rays that cancel a column's terms to 2.7e-4 of them still passed on models with
// points, while the barrier's rays of truly infeasible ones mostly cancel far better.
constexpr double kWeakTermwise = 1e-4;

}  // namespace

int conclude(const Problem &prob, const ConicForm &cf, const Options &opt, ConicResult &cr,
             Result &res, double t0) {
  char line[300];
  auto log = [&](const char *text) {
    if (opt.log && opt.verbosity >= 1) opt.log(text, opt.logUser);
  };
  // Whether the LP's rows and bounds have a point.  The simplex's "infeasible" end
  // without a Farkas ray that verifies may yet be true: the barrier on the constraints
  // alone may prove it where the simplex's rays and the elastic form's duals do not.
  // With kNone, *proof (when given) holds the certificate.
  auto lp_feasibility = [&](Feasibility *f, Result *proof = nullptr) -> int {
    if (int rc = lp_feasible(prob, f, proof)) return rc;
    if (*f != Feasibility::kUnknown || no_objective(prob)) return 0;
    bool infeasible = false;
    Result feas;
    if (int rc = conic_infeasible(prob, opt, t0, &infeasible, feas)) return rc;
    if (infeasible) *f = Feasibility::kNone;
    if (infeasible && proof) *proof = std::move(feas);
    return 0;
  };
  // The simplex's ray of unboundedness in res.x, checked like the barrier's (same
  // columns as the conic form).  One that misses a row in full at the level of rounding
  // is completed first (ray_complete.cpp); one whose columns break a row no completion
  // mends gives way to a ray found without those columns (ray_resolve.cpp).  Each kept
  // only when it verifies.
  auto settle_ray = [&]() -> int {
    res.certificate = verify_certificate(cf, kDualInfeasible, res.x, {}, nullptr);
    std::vector<double> done(res.x);
    if (!res.certificate && complete_recession_ray(prob, done) &&
        verify_certificate(cf, kDualInfeasible, done, {}, nullptr)) {
      res.x = std::move(done);
      res.certificate = true;
    }
    if (res.certificate) return 0;
    std::vector<double> again(res.x);
    bool found = false;
    if (int rc = recession_ray_without_breaks(prob, again, &found)) return rc;
    if (found && verify_certificate(cf, kDualInfeasible, again, {}, nullptr)) {
      res.x = std::move(again);
      res.certificate = true;
    }
    return 0;
  };
  res.status = cr.status;
  bool cert = cr.status == kPrimalInfeasible || cr.status == kDualInfeasible;
  bool point = true;  // cr holds a point (not a ray) to start a simplex from
  bool weakRay = false;  // a ray of unboundedness that cancels rows only in part
  bool refusedRay = false;  // a ray of unboundedness that does not verify
  if (cert) {
    CertificateCheck chk;
    const bool holds = verify_certificate(cf, cr.status, cr.x, cr.z, &chk);
    std::snprintf(line, sizeof line,
                  "Barrier: %s certificate %s on the unscaled model (residual %.2e, gain %.2e, "
                  "weighed %.2e, termwise %.2e).",
                  cr.status == kPrimalInfeasible ? "primal infeasibility" : "dual infeasibility",
                  holds ? "verifies" : "does not verify", chk.residual, chk.gain, chk.weighed,
                  chk.termwise);
    log(line);
    // Multipliers that cancel a column's terms only in part (to 0.36 of them) rule out
    // points only up to a few times the size those terms give the column: a model
    // whose rows need a free column at 8.6e10 has such a ray and a point.  A verdict
    // on such a ray stands only when the simplex finds no point either.  A direction
    // that meets rows only in part likewise stops after a long step on some models:
    // there the simplex's optimum, when it has one, is the answer (below).
    const bool weak = holds && prob.linear() && chk.termwise > kWeakTermwise;
    bool refused = !holds;
    if (weak && cr.status == kPrimalInfeasible) {
      // The verdict stands when the simplex proves it too; a point, or an "infeasible"
      // end without a ray of its own that verifies, leaves no verdict.
      Feasibility feasible = Feasibility::kUnknown;
      if (int rc = lp_feasibility(&feasible)) return rc;
      refused = feasible != Feasibility::kNone;
      if (feasible == Feasibility::kPoint)
        log("Barrier: the simplex finds a point the certificate does not rule out.");
      else if (refused)
        log("Barrier: the simplex proves no infeasibility the certificate claims.");
    }
    weakRay = weak && cr.status == kDualInfeasible;
    refusedRay = refused && cr.status == kDualInfeasible;
    if (refused) {
      res.status = kNumericalFailure;
      cert = false;
      point = false;
    }
  }
  res.certificate = cert;
  if (cr.x.size() == (size_t)cf.n) map_back(prob, cf, cf.h, cr, res);
  if (!prob.linear() && pull_back_along_face(prob, opt, res))
    log("Barrier: the point ran out along an optimal face without end; moved back along it.");
  if ((res.status == kOptimal || res.status == kNearOptimal) && !res.certificate &&
      quadratic_objective_only(prob) &&
      !objectives_agree(res)) {
    // The iterations ended on their own measures, but the point and duals they leave
    // disagree on the optimum (a point run out so far that its objective is rounding):
    // no optimum is claimed.
    std::snprintf(line, sizeof line,
                  "Barrier: primal %.10e and dual %.10e objectives of the answer disagree; "
                  "not optimal.", res.primalObj, res.dualObj);
    log(line);
    res.status = kNumericalFailure;
  }
  if (prob.linear() && res.status == kNearOptimal && !lp_dual_residual_fits(prob, opt, res)) {
    log("Barrier: the near optimal point's duals miss the costs; not optimal.");
    res.status = kNumericalFailure;
  }
  res.time = now_seconds() - t0;
  const bool lp = prob.linear();
  const char *road = "barrier";
  if (opt.crossover && lp && (res.status == kOptimal || res.status == kNearOptimal)) {
    if (int rc = crossover(prob, opt, res, true)) return rc;
    road = "barrier and crossover";
    if (res.status == kDualInfeasible && res.certificate) {
      if (int rc = settle_ray()) return rc;
    }
  }
  // A near optimal end without crossover gives way to a vertex that beats it.
  if (lp && !opt.crossover && res.status == kNearOptimal) {
    if (int rc = near_optimum_vertex(prob, opt, res, &road)) return rc;
  }
  if (lp && weakRay && res.status == kDualInfeasible) {
    // The simplex from the slack basis; its optimum, verified on the model as given,
    // replaces the ray.  Without one the ray stands.
    Result trial(res);
    trial.status = kNumericalFailure;
    if (int rc = crossover(prob, opt, trial, false)) return rc;
    if (trial.status == kOptimal && trial.hasBasis) {
      log("Barrier: the simplex finds an optimum the ray does not rule out.");
      res = std::move(trial);
      road = "simplex after the barrier";
    }
  }
  if (lp && res.status == kNumericalFailure) {
    // No verified answer: the simplex finishes, from the interior point when there is one.
    log("Barrier: no verified answer; the simplex takes over.");
    if (int rc = crossover(prob, opt, res, point)) return rc;
    road = "simplex after the barrier";
    if (res.status == kDualInfeasible && res.certificate) {
      if (int rc = settle_ray()) return rc;
    }
  }
  if (lp && refusedRay && res.status == kNumericalFailure) {
    // A refused ray of unboundedness, and no answer of the simplex either, leave the
    // rows' feasibility open: a verified certificate that they have no point is the
    // verdict.  (A ray that a row of noise-level terms stops came with such a model.)
    Feasibility feasible = Feasibility::kUnknown;
    Result proof;
    if (int rc = lp_feasibility(&feasible, &proof)) return rc;
    if (feasible == Feasibility::kNone && proof.certificate) {
      log("Barrier: the model has no feasible point.");
      res.status = kPrimalInfeasible;
      res.certificate = true;
      res.hasBasis = false;
      res.x = std::move(proof.x), res.xc = std::move(proof.xc), res.y = std::move(proof.y);
      res.slc = std::move(proof.slc), res.suc = std::move(proof.suc);
      res.slx = std::move(proof.slx), res.sux = std::move(proof.sux);
      res.snx = std::move(proof.snx);
    }
  }
  if (lp && res.hasBasis && res.status == kOptimal) {
    // The simplex's vertex replaced the interior point: its residuals are the answer's,
    // not those the interior point left (rows of 1e10 missed by several units there).
    res.xc.assign(static_cast<size_t>(prob.m), 0.0);
    add_a_times(prob, res.x, res.xc);
    measure_residuals(prob, res);
  }
  if (lp && res.status == kDualInfeasible && !res.certificate) {
    // The simplex's "unbounded" end whose ray does not verify on the model (or that left
    // none) is no verdict: the simplex after the barrier ended so on models whose
    // optimum is -6.9e12, its ray stopped by a row the check finds missed in full.
    log("Barrier: the simplex's ray of unboundedness does not verify; no verdict.");
    res.status = kNumericalFailure;
  }
  if (lp && res.status == kDualInfeasible) {
    // A ray of unboundedness says nothing of feasibility: with a verified certificate
    // of no feasible point the model is primal and dual infeasible.  Where neither a
    // point nor such a certificate is found there is no verdict: models that end so
    // have points far out along a column through a tiny entry (an optimum at -1.3e11
    // through an entry of 6e-8, points from 1.9e17 on), which the simplex misses and
    // the barrier's ray passes by.
    Feasibility feasible = Feasibility::kPoint;
    if (int rc = lp_feasibility(&feasible)) return rc;
    res.primalInfeasibleToo = feasible == Feasibility::kNone;
    if (feasible == Feasibility::kNone) log("Barrier: the model has no feasible point either.");
    if (feasible == Feasibility::kUnknown) {
      log("Barrier: neither a feasible point nor a certificate of none; no verdict.");
      res.status = kNumericalFailure;
      res.certificate = false;
    }
  }
  // A ray of unboundedness of a conic or quadratic problem says nothing of its
  // feasibility: the model is unbounded only when the constraints alone have a point.
  // Cones that the rows and bounds approach without meeting (t >= |(w, 1)| with t = w)
  // have rays and no point, and no certificate of that either; the solve of the
  // constraints then ends without an answer, or near optimal at a point run far out
  // along t = w, and so does this one.
  bool feasTried = false;
  if (!lp && res.status == kDualInfeasible && res.certificate) {
    bool infeasible = false;
    Result feas;
    if (int rc = conic_infeasible(prob, opt, t0, &infeasible, feas)) return rc;
    feasTried = true;
    res.primalInfeasibleToo = infeasible;
    if (infeasible) log("Barrier: the model has no feasible point either.");
    const bool found = feas.status == kOptimal && !feas.certificate;
    if (!infeasible && !found) {
      log("Barrier: a ray, but neither a feasible point nor a certificate of none; no verdict.");
      res.status = kNumericalFailure;
      res.certificate = false;
    }
  }
  // Rows without a common point beside an objective that falls along a direction they
  // allow: the iterations follow that direction, with tau and kappa collapsing together,
  // and stall before either certificate forms.  Without the objective nothing draws them
  // away from the rows' certificate.  (A problem without objective is that solve itself.)
  if (!lp && res.status == kNumericalFailure && !no_objective(prob) && !feasTried) {
    bool infeasible = false;
    Result feas;
    if (int rc = conic_infeasible(prob, opt, t0, &infeasible, feas)) return rc;
    if (infeasible) {
      log("Barrier: no answer; the constraints alone have no feasible point.");
      feas.iterations += res.iterations;
      feas.factorTime += res.factorTime;
      feas.time = now_seconds() - t0;
      res = std::move(feas);
      road = "barrier on the constraints alone";
    } else if (feas.status == kOptimal && !feas.certificate) {
      // The constraints have a point.  A convex quadratic objective that falls without
      // limit along a direction Q does not curve, or an objective that falls along
      // columns outside the cones which no cone or bound holds, leaves the iterations
      // stalled short of the ray (qp_recession.h): a verified one is the answer.
      std::vector<double> d;
      bool found = false;
      if (int rc = qp_recession_ray(prob, opt, t0, d, &found)) return rc;
      if (found && verify_certificate(cf, kDualInfeasible, d, {}, nullptr)) {
        log("Barrier: no answer; the objective falls without limit along a verified ray.");
        set_recession_answer(prob, std::move(d), res);
        road = "recession program of the constraints";
      }
    }
  }
  std::snprintf(line, sizeof line, "Barrier: answer (status %d) given by the %s.", (int)res.status,
                road);
  log(line);
  return 0;
}

int solve_as_given(const Problem &prob, const Options &opt, Result &res) {
  try {
    const double t0 = now_seconds();
    res = Result();
    ConicForm cfu;
    const char *why = nullptr;
    int rc = build_conic(prob, cfu, &why);
    if (rc == 2001) return 2001;
    if (rc) {
      res.status = kInvalidInput;
      if (opt.log && why) {
        char line[160];
        std::snprintf(line, sizeof line, "Invalid problem: %s.", why);
        opt.log(line, opt.logUser);
      }
      return 0;
    }
    if (opt.log && opt.verbosity >= 1) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "Barrier: %d columns, %d rows; conic form %d x %d (%d equalities, %d "
                    "inequalities, %d cones).",
                    prob.n, prob.m, cfu.rows, cfu.n, cfu.nzero, cfu.nlin,
                    (int)(cfu.socStart.empty() ? 0 : cfu.socStart.size() - 1));
      opt.log(line, opt.logUser);
    }
    // A linear problem's primal ray is judged with its column-bound multipliers set
    // from its row part: the bounds carry what they can, at the cost their values put
    // on the ray's gain.
    const bool lp = prob.linear();
    auto settle_ray = [&](ConicResult &r) {
      if (lp && r.status == kPrimalInfeasible && r.z.size() == (size_t)cfu.rows)
        carry_column_misses(cfu, r.z, HUGE_VAL);
    };
    ConicResult cr;
    const int emptyRow = empty_row_certificate(cfu, opt.tolPfeas, cr);
    if (emptyRow >= 0 && opt.log && opt.verbosity >= 1) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "Barrier: row %d has no entries and a right-hand side it cannot meet.",
                    cfu.origin[emptyRow].index);
      opt.log(line, opt.logUser);
    }
    if (emptyRow < 0) {
      ConicForm cf = cfu;
      Scaling sc;
      scale_conic(cf, sc, opt.scale);
      rc = hsd_solve(cf, sc, opt, t0, cr, res);
      if (rc) return rc;
    }
    settle_ray(cr);
    // Once more with a hundredfold regularisation from the other scaling of the data,
    // which moves the iterates off the path that collapsed.
    auto restart = [&](ConicResult &again) {
      ConicForm cf = cfu;
      Scaling sc;
      scale_conic(cf, sc, !opt.scale);
      const int iters = res.iterations;
      if (int r = hsd_solve(cf, sc, opt, t0, again, res, 1e-6)) return r;
      settle_ray(again);
      res.iterations += iters;
      return 0;
    };
    const bool cert = cr.status == kPrimalInfeasible || cr.status == kDualInfeasible;
    const bool restarted = cert && !verify_certificate(cfu, cr.status, cr.x, cr.z, nullptr);
    if (restarted) {
      // Not a verdict.
      if (opt.log && opt.verbosity >= 1)
        opt.log("Barrier: the certificate does not verify; restarting with stronger "
                "regularisation.", opt.logUser);
      ConicResult again;
      if ((rc = restart(again)) != 0) return rc;
      cr = std::move(again);
    }
    if (!lp && cr.status == kNumericalFailure && !restarted) {
      // A quadratic or conic problem that stalled, such as one with a quadratic row of
      // a wide bowl whose recession the iterates follow beside a row no point meets,
      // gets the same restart.  Its end is kept when it is an answer within the
      // tolerances or a verified certificate; a point only near them is none (the
      // nonlinear solver may still do better where one follows).
      if (opt.log && opt.verbosity >= 1)
        opt.log("Barrier: no answer; restarting with stronger regularisation.", opt.logUser);
      ConicResult again;
      if ((rc = restart(again)) != 0) return rc;
      const bool ray = again.status == kPrimalInfeasible || again.status == kDualInfeasible;
      if (again.status == kOptimal ||
          (ray && verify_certificate(cfu, again.status, again.x, again.z, nullptr)))
        cr = std::move(again);
    }
    if (!lp && cr.status == kNumericalFailure) {
      // No answer, and rotated cones whose leading members ended far apart in size:
      // once more with those cones lifted to balance them at the stalled point.
      std::vector<double> lifts;
      ConicForm cfl;
      if (rotated_cone_lifts(prob, cr.x, lifts) && (rc = build_conic(prob, cfl, nullptr, &lifts)) == 0) {
        if (opt.log && opt.verbosity >= 1)
          opt.log("Barrier: no answer; solving again with the rotated cones balanced.", opt.logUser);
        ConicResult again;
        if ((rc = solve_again(cfl, opt, t0, again, res)) != 0) return rc;
        const bool cert = again.status == kPrimalInfeasible || again.status == kDualInfeasible;
        // Its point is kept only when it holds the cones as given (cone_miss.h).
        if (again.status != kNumericalFailure &&
            (cert ? verify_certificate(cfl, again.status, again.x, again.z, nullptr)
                  : cones_hold_as_claimed(prob, opt, again.status, again.x))) {
          cr = std::move(again);
          cfu = std::move(cfl);
        }
      }
      if (rc == 2001) return 2001;
      rc = 0;
    }
    if (!prob.qrows.empty() && (cr.status == kNumericalFailure || cr.status == kNearOptimal)) {
      // No answer within the tolerances, and quadratic rows whose cones ended with their
      // leading members far apart in size: once more with those rows lifted to balance
      // them at the point reached.  The new answer is kept when it is a better one.
      std::vector<double> lifts;
      ConicForm cfq;
      if (qrow_balanced_lifts(cfu, cr.x, lifts) &&
          (rc = build_conic(prob, cfq, nullptr, &cfu.coneLift, &lifts)) == 0) {
        if (opt.log && opt.verbosity >= 1)
          opt.log("Barrier: no answer within the tolerances; solving again with the quadratic "
                  "rows balanced.", opt.logUser);
        ConicResult again;
        if ((rc = solve_again(cfq, opt, t0, again, res)) != 0) return rc;
        const bool cert = again.status == kPrimalInfeasible || again.status == kDualInfeasible;
        const bool sound = again.status == kOptimal ||
                           (cert && verify_certificate(cfq, again.status, again.x, again.z, nullptr));
        if (sound || (again.status == kNearOptimal && cr.status == kNumericalFailure)) {
          cr = std::move(again);
          cfu = std::move(cfq);
        }
      }
      if (rc == 2001) return 2001;
      rc = 0;
    }
    rc = conclude(prob, cfu, opt, cr, res, t0);
    if (rc) return rc;
    if (opt.log && opt.verbosity >= 1) {
      char line[300];
      std::snprintf(line, sizeof line,
                    "Barrier status %d after %d iterations, %.2f s; primal %.10e dual %.10e.",
                    (int)res.status, res.iterations, res.time, res.primalObj, res.dualObj);
      opt.log(line, opt.logUser);
      std::snprintf(line, sizeof line,
                    "Barrier summary: iterations %d, barrier %.4f s, factor %.4f s, crossover "
                    "%.4f s (primal push %.4f s, dual push %.4f s), total %.4f s.",
                    res.iterations, res.time, res.factorTime, res.crossoverTime,
                    res.primalPushTime, res.dualPushTime, now_seconds() - t0);
      opt.log(line, opt.logUser);
    }
    return 0;
  } catch (const std::bad_alloc &) {
    res.status = kNumericalFailure;
    return 2001;
  }
}

}  // namespace ipm
