// Homogeneous self-dual interior-point iterations on the conic form:
//
//   Px + G'z + q tau = 0,  Gx + s - h tau = 0,  kappa + q'x + h'z + x'Px / tau = 0,
//   (s, z) in K x K, tau, kappa >= 0,
//
// Nesterov-Todd scaled Newton steps with Mehrotra's predictor-corrector.  The solution
// is (x, s, z) / tau when tau stays positive; as tau -> 0 the iterates turn into a
// certificate: h'z < 0 with G'z = 0 (primal infeasible) or q'x < 0 with Px = 0,
// Gx + s = 0 (dual infeasible).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/msk/engine/cones.h"
#include "platform/msk/engine/kkt.h"
#include "platform/msk/engine/qrow_miss.h"
#include "platform/msk/engine/ray_trim.h"
#include "platform/msk/engine/term_sizes.h"

namespace ipm {

namespace {

double inf_norm(const std::vector<double> &v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}
double dot(const std::vector<double> &a, const std::vector<double> &b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

struct Ops {
  const ConicForm &cf;
  void gx(const std::vector<double> &x, std::vector<double> &y) const {
    std::fill(y.begin(), y.end(), 0.0);
    for (int j = 0; j < cf.n; ++j)
      for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
        y[cf.G.rowIndex[k]] += cf.G.value[k] * x[j];
  }
  void gtz(const std::vector<double> &z, std::vector<double> &y) const {
    for (int j = 0; j < cf.n; ++j) {
      double s = 0.0;
      for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
        s += cf.G.value[k] * z[cf.G.rowIndex[k]];
      y[j] = s;
    }
  }
  void px(const std::vector<double> &x, std::vector<double> &y) const {
    std::fill(y.begin(), y.end(), 0.0);
    for (int j = 0; j < cf.n; ++j)
      for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) {
        const int i = cf.P.rowIndex[k];
        y[i] += cf.P.value[k] * x[j];
        if (i != j) y[j] += cf.P.value[k] * x[i];
      }
  }
};

// Refinement tolerance of the directions: this share of the relative complementarity,
// at most kRefineLoose.
constexpr double kRefineShare = 1e-5;
constexpr double kRefineLoose = 1e-7;

// Share of the starting complementarity below which a falling mu alone no longer counts
// as progress of the iterations.
constexpr double kCollapsedMu = 1e-30;

// Near rays are trimmed (ray_trim.h) once tau < kTrimTau kappa, misses < kTrimShare gain.
constexpr double kTrimTau = 1e-6, kTrimShare = 1e-3;

// A conic start estimate whose smallest eigenvalue is below this share of its size is
// moved into the cone as if it lay outside.
constexpr double kStartMargin = 1e-8;

// Centrality correctors per iteration: more when a factorization costs many solves
// (each corrector is one more solve with the factor); r is that ratio of work.
int correctors(double r) { return r < 2.0 ? 2 : r < 4.0 ? 3 : r < 8.0 ? 4 : 6; }

void emit(const Options &opt, int level, const char *line) {
  if (opt.log && opt.verbosity >= level) opt.log(line, opt.logUser);
}

}  // namespace

int hsd_solve(const ConicForm &cf, const Scaling &sc, const Options &opt, double t0,
              ConicResult &out, Result &res, double reg0) {
  const int n = cf.n, rows = cf.rows, N = n + rows;
  Ops op{cf};
  Cones K(cf);
  Kkt kkt;
  kkt.set_reg(reg0);
  if (int rc = kkt.init(cf)) {
    out.status = kNumericalFailure;
    return rc == 2001 ? 2001 : 0;
  }
  char line[256];
  if (kkt.normal())
    std::snprintf(line, sizeof line,
                  "Barrier: normal equations (%s Cholesky), %d dense columns, factor "
                  "%.0f entries, %.3g flops.",
                  kkt.normal_eq()->supernodal() ? "supernodal" : "simplicial",
                  kkt.dense_columns(), kkt.normal_eq()->factor_entries(),
                  kkt.normal_eq()->factor_flops());
  else
    std::snprintf(line, sizeof line, "Barrier: augmented system (LDL').");
  emit(opt, 1, line);
  NtScaling nt;
  std::vector<double> x(n, 0.0), s(rows, 0.0), z(rows, 0.0);
  double tau = 1.0, kappa = 1.0;

  // Starting point: least-squares primal and dual estimates with H = I, moved into the cone.
  {
    std::vector<double> hd(cf.nlin, 1.0);
    std::vector<std::vector<double>> hs;
    for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
      const int d = cf.socStart[b + 1] - cf.socStart[b];
      std::vector<double> I((size_t)d * d, 0.0);
      for (int i = 0; i < d; ++i) I[(size_t)i * d + i] = 1.0;
      hs.push_back(I);
    }
    kkt.set_scaling(hd, hs);
    if (kkt.factor()) {
      out.status = kNumericalFailure;
      return 0;
    }
    std::vector<double> r(N, 0.0);
    for (int i = 0; i < rows; ++i) r[n + i] = cf.h[i];
    kkt.solve(r);
    for (int j = 0; j < n; ++j) x[j] = r[j];
    for (int i = cf.nzero; i < rows; ++i) s[i] = -r[n + i];
    std::fill(r.begin(), r.end(), 0.0);
    for (int j = 0; j < n; ++j) r[j] = -cf.q[j];
    kkt.solve(r);
    for (int i = 0; i < rows; ++i) z[i] = r[n + i];
    // Into the interior (Mehrotra's shifts): first by one and a half times the most
    // negative entry, then by half the average complementarity over the other vector's
    // mass, so that no product starts far from the others.  Rows the least-squares
    // estimate makes large do not pull the rest: the second shift weighs each vector by
    // the other's total.
    // Forms with second-order cones take the plain first shift into the cone.  An
    // estimate inside only by rounding counts as on the boundary: fixed cone members put
    // the least-squares slack on the cone's edge (eigenvalue 1e-16 beside entries of
    // one), and iterations started there leave the cone at their first steps.  The
    // second shift is the same for both: without it a cone form starts with products
    // hundreds of times apart (the slack of a column's far bound beside that of its near
    // one, duals of one on both), and the predictor-corrector steps then swing the
    // column from one bound to the other and back; a quadratic objective raises the
    // complementarity at each swing, and the iterations cycle short of the optimum.
    const bool orthant = cf.socStart.size() <= 1;
    double es = 0.0, ez = 0.0, sz = 0.0;
    for (std::vector<double> *v : {&s, &z}) {
      const double a = -K.min_eig(*v);
      if (!orthant) {
        if (a >= -kStartMargin * (1.0 + inf_norm(*v))) K.add_identity(*v, 1.0 + std::max(a, 0.0));
        continue;
      }
      K.add_identity(*v, std::max(0.0, 1.5 * a) + (a >= 0.0 ? 1e-2 : 0.0));
    }
    std::vector<double> e(rows, 0.0);
    K.add_identity(e, 1.0);
    es = dot(e, s);
    ez = dot(e, z);
    sz = dot(s, z);
    if (es > 0.0 && ez > 0.0 && sz > 0.0) {
      K.add_identity(s, 0.5 * sz / ez);
      K.add_identity(z, 0.5 * sz / es);
    } else {
      K.add_identity(s, 1.0);
      K.add_identity(z, 1.0);
    }
  }

  // Norms of the unscaled data for the relative residuals.
  std::vector<double> hu(rows), qu(n);
  for (int i = 0; i < rows; ++i) hu[i] = cf.h[i] / sc.E[i];
  for (int j = 0; j < n; ++j) qu[j] = cf.q[j] / (sc.D[j] * sc.cscale);
  const double hnorm = inf_norm(hu), qnorm = inf_norm(qu);

  // Linear forms going on to the crossover keep the norms: the simplex moves their point
  // to a vertex and restores feasibility anyway.  Every other answer is the point the
  // iterations end at, and measures its residuals term by term.
  const bool toVertex = opt.crossover && cf.P.rowIndex.empty() && cf.socStart.size() <= 1;
  std::vector<double> Gxa(toVertex ? 0 : rows), Gtza(toVertex ? 0 : n), Pxa(toVertex ? 0 : n);
  std::vector<double> Px(n), Gtz(n), Gx(rows), rx(n), rz(rows);
  // Scratch of the iterations, kept across them (no allocation per iteration).
  std::vector<double> xi, target, corr, tgt, bx, bs, bz, t2;
  std::vector<double> x2(n), z2(rows), sol(N), dx(n), dz(rows), ds(rows), dsp(rows), tmp(rows),
      tmp2(rows), lamds(rows), Hdz(rows);
  double atau = 0.0;  // tau of the kept point
  const int nu = K.degree();
  double bestScore = INFINITY;
  double meritRef = INFINITY;  // merit when the iterations last made progress
  double muRef = INFINITY;
  double mu0 = 0.0;
  int stall = 0;
  bool bestMeets = false, bestNear = false;
  double bkappa = 1.0;  // kappa of the kept point
  // Trouble (a stall, a failed factorization or solve, a vanishing step) short of the
  // tolerances restarts from the kept point with a hundredfold regularisation, twice at
  // most (once when the kept point is near optimal already): the weakly regularised system is accurate until the scaling gets extreme,
  // and then a stronger one still gives usable directions.
  int retries = 0;
  auto retry = [&]() {
    if (bestMeets || retries >= (bestNear ? 1 : 2) || out.x.empty() || kkt.reg() >= 1e-4)
      return false;
    ++retries;
    x = out.x; s = out.s; z = out.z;
    tau = atau;
    kappa = bkappa;
    kkt.raise_reg(100.0);
    stall = 0;
    meritRef = INFINITY;
    muRef = INFINITY;
    return true;
  };
  out.status = kIterationLimit;
  emit(opt, 2, "ITE  PFEAS     DFEAS     GFEAS     PRSTATUS  POBJ              DOBJ              MU        TIME");

  for (int it = 0;; ++it) {
    // Residuals.
    op.px(x, Px);
    op.gtz(z, Gtz);
    op.gx(x, Gx);
    const double xPx = dot(x, Px);
    for (int j = 0; j < n; ++j) rx[j] = Px[j] + Gtz[j] + cf.q[j] * tau;
    for (int i = 0; i < rows; ++i) rz[i] = Gx[i] + s[i] - cf.h[i] * tau;
    const double qx = dot(cf.q, x), hz = dot(cf.h, z);
    const double rtau = kappa + qx + hz + xPx / tau;
    const double mu = (dot(s, z) + tau * kappa) / (nu + 1);

    // Unscaled measures of the current point.
    double pres = 0.0, dres = 0.0, gxn = 0.0, pxn = 0.0, gzn = 0.0, sn = 0.0;
    for (int i = 0; i < rows; ++i) {
      pres = std::max(pres, std::fabs(rz[i] / sc.E[i]));
      gxn = std::max(gxn, std::fabs(Gx[i] / sc.E[i]));
      sn = std::max(sn, std::fabs(s[i] / sc.E[i]));
    }
    for (int j = 0; j < n; ++j) {
      const double f = 1.0 / (sc.D[j] * sc.cscale);
      dres = std::max(dres, std::fabs(rx[j] * f));
      pxn = std::max(pxn, std::fabs(Px[j] * f));
      gzn = std::max(gzn, std::fabs(Gtz[j] * f));
    }
    pres /= tau;
    dres /= tau;
    double relP = pres / (1.0 + std::max({hnorm, gxn / tau, sn / tau}));
    double relD = dres / (1.0 + std::max({qnorm, pxn / tau, gzn / tau}));
    if (!toVertex) {
      // Each row against the size of its own terms: a norm over all rows lets the data
      // of a far column (a bound of 1e19, say) hide the residual of a row of size one.
      // Each column likewise: at such a point P x cancels along a null direction of P,
      // and what is left of it is rounding of terms of 1e20, not a residual.
      gx_abs(cf, x, Gxa);
      gtz_abs(cf, z, Gtza);
      px_abs(cf, x, Pxa);
      const double relDn = relD;
      relP = relD = 0.0;
      // Scaled quantities: row i carries the factor E_i, column j the factor 1 / (D_j c).
      auto rowSize = [&](int i) {
        return tau * (sc.E[i] + std::fabs(cf.h[i])) + Gxa[i] + std::fabs(s[i]);
      };
      const int firstCone = cf.socStart.size() > 1 ? cf.socStart[0] : rows;
      for (int i = 0; i < firstCone; ++i) relP = std::max(relP, std::fabs(rz[i]) / rowSize(i));
      // The rows of a cone hold one condition together: a residual moves the point off
      // the cone by its size relative to the cone's largest entry, not to its own (a
      // quadratic row far from active has a huge leading entry and small others).
      for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
        double size = 0.0, res = 0.0;
        for (int i = cf.socStart[b]; i < cf.socStart[b + 1]; ++i) {
          size = std::max(size, rowSize(i));
          res = std::max(res, std::fabs(rz[i]));
        }
        relP = std::max(relP, res / size);
      }
      relP = std::max(relP, qrow_relative_miss(cf, sc, Gx, Gxa, tau));
      for (int j = 0; j < n; ++j) {
        const double size = tau * (sc.D[j] * sc.cscale + std::fabs(cf.q[j])) + Pxa[j] + Gtza[j];
        relD = std::max(relD, std::fabs(rx[j]) / size);
      }
      // A dual residual within the norms stays acceptable as before.
      relD = std::min(relD, relDn);
    }
    const double pobj = (0.5 * xPx / (tau * tau) + qx / tau) / sc.cscale + cf.cfix;
    const double dobj = (-0.5 * xPx / (tau * tau) - hz / tau) / sc.cscale + cf.cfix;
    const double objSize = std::max(1.0, std::min(std::fabs(pobj), std::fabs(dobj)));
    double gap = std::fabs(pobj - dobj) / objSize;
    if (!toVertex) {
      // The dual objective bounds the primal one only up to the dual residual times the
      // point: a residual of a few units, small beside duals of 1e9, moves it by 1e10
      // where columns reach 1e9 and more.  That share counts as gap; the rounding of a
      // column's terms (some fifty units in their last place) does not.
      double rxx = 0.0;
      for (int j = 0; j < n; ++j) {
        const double size = tau * (sc.D[j] * sc.cscale + std::fabs(cf.q[j])) + Pxa[j] + Gtza[j];
        rxx += std::max(0.0, std::fabs(rx[j]) - 1e-14 * size) * std::fabs(x[j]);
      }
      gap = std::max(gap, rxx / (tau * tau * sc.cscale) / objSize);
    }
    const double elapsed = now_seconds() - t0;
    std::snprintf(line, sizeof line, "%-4d %-9.1e %-9.1e %-9.1e %-9.1e %-17.10e %-17.10e %-9.1e %.2f",
                  it, relP, relD, gap, tau / std::max(kappa, 1e-300), pobj, dobj, mu, elapsed);
    emit(opt, 2, line);
    res.iterations = it;
    res.primalObj = pobj;
    res.dualObj = dobj;
    res.primalInf = relP;
    res.dualInf = relD;
    if (opt.progress) {
      Progress pg;
      pg.iteration = it;
      pg.primalObj = pobj;
      pg.dualObj = dobj;
      pg.primalInf = relP;
      pg.dualInf = relD;
      pg.mu = mu;
      pg.tau = tau;
      pg.kappa = kappa;
      pg.elapsed = elapsed;
      if (opt.progress(pg, opt.progressUser)) {
        out.status = kStopped;
        break;
      }
    }

    // Termination.  The iterations aim at a tenth of the tolerances, since residuals
    // within the tolerances can still move the objective by more than they allow on
    // badly scaled models; a stall keeps the best point, optimal when it met the
    // tolerances themselves.  Quadratic rows read their duals off the cone's, which match
    // the row gradients only as complementarity vanishes: they aim at a smaller gap.  An
    // LP going on to the crossover stops at the tolerances: the simplex moves the point
    // to an exact vertex anyway, so the further digits would be thrown away.
    const bool meets = relP <= opt.tolPfeas && relD <= opt.tolDfeas && gap <= opt.tolRelGap;
    const double gapAim = cf.qrowBlock.empty() ? opt.tolRelGap * 0.1 : opt.tolRelGap * 1e-3;
    if (meets && (toVertex || (gap <= gapAim && relP <= opt.tolPfeas * 0.1 &&
                               relD <= opt.tolDfeas * 0.1))) {
      out.status = kOptimal;
      break;
    }
    {
      // Primal infeasibility: G'z = 0, h'z < 0 (unscaled G'z = D^-1 G~'z~ / c).
      double gz = 0.0;
      for (int j = 0; j < n; ++j) gz = std::max(gz, std::fabs(Gtz[j] / sc.D[j]));
      double zu = 0.0;
      for (int i = 0; i < rows; ++i) zu = std::max(zu, std::fabs(z[i] * sc.E[i]));
      if (hz < 0.0 && -hz > 1e-12 * zu && gz <= opt.tolInfeas * -hz) {
        out.status = kPrimalInfeasible;
        break;
      }
      // Rays of quadratic or conic problems keep remnants that hold them off the tolerance
      // long after tau has collapsed: trimmed, they are judged on their own (ray_trim.h).
      const bool curved = !cf.P.rowIndex.empty() || cf.socStart.size() > 1;
      if (curved && hz < 0.0 && -hz > 1e-12 * zu && tau <= kTrimTau * kappa &&
          gz <= kTrimShare * -hz && trim_primal_ray(cf, sc, z)) {
        out.status = kPrimalInfeasible;
        break;
      }
      // Dual infeasibility: q'x < 0, Px = 0, Gx + s = 0.
      double px = 0.0, gs = 0.0, xu = 0.0;
      for (int j = 0; j < n; ++j) {
        px = std::max(px, std::fabs(Px[j] / sc.D[j]));
        xu = std::max(xu, std::fabs(x[j] * sc.D[j]));
      }
      for (int i = 0; i < rows; ++i) gs = std::max(gs, std::fabs((Gx[i] + s[i]) / sc.E[i]));
      if (qx < 0.0 && -qx > 1e-12 * xu && px <= opt.tolInfeas * -qx &&
          gs <= opt.tolInfeas * -qx / std::max(sc.cscale, 1e-300)) {
        out.status = kDualInfeasible;
        break;
      }
      if (curved && qx < 0.0 && -qx > 1e-12 * xu && tau <= kTrimTau * kappa &&
          px <= kTrimShare * -qx && gs <= kTrimShare * -qx / std::max(sc.cscale, 1e-300) &&
          trim_dual_ray(cf, sc, x)) {
        op.gx(x, Gx);
        for (int i = 0; i < rows; ++i) s[i] = -Gx[i];
        out.status = kDualInfeasible;
        break;
      }
    }
    // The kept point is the one of the best score.  Progress is a better score, a halved
    // merit max(relP, relD, mu / mu0), or, while far from optimal, a halved mu: there
    // the relative gap and residuals need not fall for many iterations (the gap often
    // grows while the objectives move towards each other from far apart), while the
    // complementarity falls steadily as long as the steps are sound.  Close to optimal a
    // falling mu alone is no progress: the residuals have reached their floor.  Nor is it
    // once mu has fallen by kCollapsedMu while the residuals stayed far off: tau and kappa
    // then shrink together towards the zero solution of the homogeneous model (a system of
    // equalities without a solution, such as x = 3 fixed and x = -3, halves mu at every
    // step for ever), which is neither an answer nor a certificate.
    const double score = std::max({relP, relD, gap});
    if (it == 0 || !(mu0 > 0.0)) mu0 = mu;
    const double merit = std::max({relP, relD, mu0 > 0.0 ? mu / mu0 : 0.0});
    bool progress = false;
    if (score < bestScore * 0.999) {
      bestScore = score;
      progress = true;
      out.x = x; out.s = s; out.z = z;
      atau = tau;
      bkappa = kappa;
      bestMeets = meets;
      bestNear = relP <= opt.tolPfeas * opt.tolNearRel && relD <= opt.tolDfeas * opt.tolNearRel &&
                 gap <= opt.tolRelGap * opt.tolNearRel;
    }
    if (merit < 0.5 * meritRef) {
      meritRef = merit;
      progress = true;
    }
    if (mu < 0.5 * muRef) {
      muRef = mu;
      progress = progress || (bestScore > 1e-4 && mu >= kCollapsedMu * mu0);
    }
    if (progress) {
      stall = 0;
    } else if (++stall >= (bestMeets ? 3 : 8)) {
      if (retry()) continue;
      out.status = kNearOptimal;
      break;
    }
    if (it >= opt.maxIterations) {
      out.status = kIterationLimit;
      break;
    }
    if (opt.maxTime >= 0.0 && elapsed > opt.maxTime) {
      out.status = kTimeLimit;
      break;
    }

    // Scaling and factorization.
    if (!K.scaling(s, z, nt)) {
      if (retry()) continue;
      out.status = kNearOptimal;
      break;
    }
    kkt.set_scaling(nt.hdiag, nt.hsoc);
    if (kkt.factor()) {
      if (retry()) continue;
      out.status = kNearOptimal;
      break;
    }
    // Constant system: K [x2; z2] = [-q; h].
    for (int j = 0; j < n; ++j) sol[j] = -cf.q[j];
    for (int i = 0; i < rows; ++i) sol[n + i] = cf.h[i];
    // Directions need the accuracy of the point they improve: far from optimal the
    // refinement may stop early, close to it it runs to the floor.
    const double refTol = std::min(kRefineLoose, kRefineShare * (mu0 > 0.0 ? mu / mu0 : 0.0));
    bool solveFailed = !std::isfinite(kkt.solve(sol, refTol));
    const int maxCorr = correctors(kkt.factor_solve_ratio());
    for (int j = 0; j < n; ++j) x2[j] = sol[j];
    for (int i = 0; i < rows; ++i) z2[i] = sol[n + i];
    xi.resize(n);
    for (int j = 0; j < n; ++j) xi[j] = cf.q[j] + 2.0 * Px[j] / tau;
    const double den = -kappa / tau + dot(xi, x2) + dot(cf.h, z2) - xPx / (tau * tau);

    // One Newton direction for residual factors (d1 = f rx, ...) and the
    // complementarity target ds (in lambda space), dk.
    auto direction = [&](double f, const std::vector<double> &dsl, double dk, double &dtau,
                         double &dkap) {
      K.divide(nt.lambda, dsl, lamds);
      K.apply_w(nt, lamds, dsp);  // ds' = W (lambda \ ds)
      for (int j = 0; j < n; ++j) sol[j] = -f * rx[j];
      for (int i = 0; i < rows; ++i) sol[n + i] = -f * rz[i] + dsp[i];
      if (!std::isfinite(kkt.solve(sol, refTol))) solveFailed = true;
      double num = -f * rtau + dk / tau;
      for (int j = 0; j < n; ++j) num -= xi[j] * sol[j];
      for (int i = 0; i < rows; ++i) num -= cf.h[i] * sol[n + i];
      dtau = num / den;
      for (int j = 0; j < n; ++j) dx[j] = sol[j] + dtau * x2[j];
      for (int i = 0; i < rows; ++i) dz[i] = sol[n + i] + dtau * z2[i];
      K.apply_w(nt, dz, tmp);
      K.apply_w(nt, tmp, Hdz);
      for (int i = 0; i < rows; ++i) ds[i] = i < cf.nzero ? 0.0 : -dsp[i] - Hdz[i];
      dkap = -(dk + kappa * dtau) / tau;
    };
    auto step = [&](double dtau, double dkap) {
      double a = std::min(K.max_step(s, ds, 1.0), K.max_step(z, dz, 1.0));
      if (dtau < 0.0) a = std::min(a, -tau / dtau);
      if (dkap < 0.0) a = std::min(a, -kappa / dkap);
      return a;
    };
    // Predictor.
    target.resize(rows);
    K.product(nt.lambda, nt.lambda, target);
    double dtauA, dkapA;
    direction(1.0, target, tau * kappa, dtauA, dkapA);
    const double aAff = step(dtauA, dkapA);
    const double sigma = std::pow(1.0 - aAff, 3.0);
    // Corrector: lambda o lambda + (W^-1 ds_a) o (W dz_a) - sigma mu e.
    K.apply_winv(nt, ds, tmp);
    K.apply_w(nt, dz, tmp2);
    corr.resize(rows);
    K.product(tmp, tmp2, corr);
    for (int i = 0; i < rows; ++i) target[i] += corr[i];
    K.add_identity(target, -sigma * mu);
    double dtau, dkap;
    const double dkT = tau * kappa + dtauA * dkapA - sigma * mu;
    direction(1.0 - sigma, target, dkT, dtau, dkap);
    double alpha = step(dtau, dkap);
    // Gondzio's centrality correctors (orthant only): products of the trial point a bit
    // beyond the step that fall outside [0.1, 10] sigma mu are pushed back into that
    // band by a corrector added to the target; kept while it lengthens the step.
    if (cf.socStart.size() <= 1 && std::isfinite(alpha) && alpha < 0.999) {
      const double muT = sigma * mu, lo = 0.1 * muT, hi = 10.0 * muT;
      tgt = target;
      bx = dx;
      bs = ds;
      bz = dz;
      double btau = dtau, bkap = dkap;
      for (int k = 0; k < maxCorr && alpha < 0.999; ++k) {
        const double at = std::min(1.0, 1.5 * alpha + 0.1);
        t2 = tgt;
        for (int i = cf.nzero; i < cf.nzero + cf.nlin; ++i) {
          const double v = (s[i] + at * ds[i]) * (z[i] + at * dz[i]);
          double t = 0.0;
          if (v < lo) t = lo - v;
          else if (v > hi) t = std::max(hi - v, -hi);
          t2[i] -= t;
        }
        const double vt = (tau + at * dtau) * (kappa + at * dkap);
        double tt = 0.0;
        if (vt < lo) tt = lo - vt;
        else if (vt > hi) tt = std::max(hi - vt, -hi);
        double ntau, nkap;
        direction(1.0 - sigma, t2, dkT - tt, ntau, nkap);
        const double a2 = step(ntau, nkap);
        if (!(a2 >= 1.01 * alpha)) break;
        alpha = a2;
        tgt.swap(t2);
        bx = dx; bs = ds; bz = dz;
        btau = dtau = ntau;
        bkap = dkap = nkap;
      }
      dx.swap(bx);
      ds.swap(bs);
      dz.swap(bz);
      dtau = btau;
      dkap = bkap;
    }
    alpha = std::min(1.0, 0.99 * alpha);
    if (solveFailed || !std::isfinite(alpha) || alpha < 1e-10) {
      if (retry()) continue;
      out.status = kNearOptimal;
      break;
    }
    for (int j = 0; j < n; ++j) x[j] += alpha * dx[j];
    for (int i = 0; i < rows; ++i) {
      s[i] += alpha * ds[i];
      z[i] += alpha * dz[i];
    }
    tau += alpha * dtau;
    kappa += alpha * dkap;
    // Keep the iterates strictly interior.
    if (!(K.min_eig(s) > 0.0) || !(K.min_eig(z) > 0.0) || !(tau > 0.0) || !(kappa > 0.0)) {
      if (retry()) continue;
      out.status = kNearOptimal;
      break;
    }
  }
  // A stall keeps the best point: optimal when it met the tolerances, near optimal
  // within tolNearRel times them, a numerical failure otherwise.
  const bool stalled = out.status == kNearOptimal;
  if (stalled)
    out.status = bestMeets ? kOptimal : bestNear ? kNearOptimal : kNumericalFailure;
  // Solutions are divided by tau; certificates are returned as rays.  A stall returns
  // the kept point, whatever status it earned.
  const bool cert = out.status == kPrimalInfeasible || out.status == kDualInfeasible;
  if (!stalled && (out.status == kOptimal || cert || out.status == kStopped)) {
    out.x = x; out.s = s; out.z = z;
    atau = tau;
  }
  if (out.x.empty()) { out.x = x; out.s = s; out.z = z; atau = tau; }
  res.factorTime = kkt.factor_time();
  if (kkt.normal()) {
    std::snprintf(line, sizeof line, "Barrier: %d factorizations, %d solves (%d with the factor).",
                  kkt.normal_eq()->factorizations(), kkt.solves(), kkt.factor_solves());
    emit(opt, 1, line);
  }
  const double div = cert ? 1.0 : atau;
  // Unscale: x = D x~, s = s~ / E, z = E z~ / c.
  for (int j = 0; j < n; ++j) out.x[j] *= sc.D[j] / div;
  for (int i = 0; i < rows; ++i) {
    out.s[i] /= sc.E[i] * div;
    out.z[i] *= sc.E[i] / (sc.cscale * div);
  }
  if (cert) {
    // Normalise the ray.
    std::vector<double> &v = out.status == kPrimalInfeasible ? out.z : out.x;
    const double m = inf_norm(v);
    if (m > 0.0) {
      for (double &e : out.x) e /= m;
      for (double &e : out.s) e /= m;
      for (double &e : out.z) e /= m;
    }
  }
  return 0;
}

}  // namespace ipm
