// CoiNlp: the described model seen by Ipopt as a TNLP.  It hands Ipopt the bounds,
// start, values and derivatives, watches the run (restoration stalls, a point that stands
// still, line-search stalls, the host's stop request) and keeps the final point.
#ifndef KAVOR_PLATFORM_COI_COI_TNLP_H
#define KAVOR_PLATFORM_COI_COI_TNLP_H

#include <IpIpoptCalculatedQuantities.hpp>
#include <IpTNLP.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/coi/coi_internal.h"
#include "platform/coi/coi_push.h"

namespace coi_tnlp {

using Ipopt::Index;
using Ipopt::Number;

constexpr double kInf = 1e20;
// Magnitude from which a column of a point that stood still (CoiStandstill) has run off
// towards an infinite bound: no finite bound of a model lies out there, and the steps
// the solver takes at it no longer register in its objective.
constexpr double kRunawayValue = 1e10;
// Share of a row's right-hand side (at least 1) within which a row value counts as meeting
// the row exactly, up to rounding (see CoiNlp::rowsMet).
constexpr double kRoundingShare = 1e-9;

class CoiNlp : public Ipopt::TNLP {
 public:
  explicit CoiNlp(CoiModel &model) : M(model) {}

  // Rows that Ipopt sees and the Jacobian entries of those rows and of the objective.
  // A row whose every column is fixed is a constant: Ipopt takes fixed columns out of
  // its problem, so the row would reach it as a row of zeros.  Such rows must stay out:
  // a zero equality row counts against the degrees of freedom, and when the equality
  // rows then number the free columns Ipopt takes the model for a square system, drops
  // the objective and reports the start point as optimal.  Their values are checked
  // at the final point instead (`constantRows`).
  void build() {
    const int m = M.m(), n = M.n();
    const std::vector<int> &cs = M.colStart(), &rows = M.rowOf();
    std::vector<char> moving(m, 0);
    for (int j = 0; j < n; ++j)
      if (M.lower(j) != M.upper(j))
        for (int e = cs[j]; e < cs[j + 1]; ++e) moving[rows[e]] = 1;
    ipRow.assign(m, -1);
    for (int i = 0; i < m; ++i) {
      if (i == M.objRow() || M.type(i) == 3) continue;
      if (!moving[i]) {
        constantRows.push_back(i);
        continue;
      }
      ipRow[i] = static_cast<int>(coiRow.size());
      coiRow.push_back(i);
    }
    // Ipopt also takes a model with as many equality rows as free columns for a square
    // system, solves the rows alone and ignores the objective.  That is right only when
    // the rows fix the point; equality rows that depend on one another (two rows in one
    // column) leave it free, and the start point came back as optimal.  Columns between
    // 0 and 1 that occur in no row and not in the objective keep the count of columns
    // above that of the equality rows, so Ipopt always minimises the objective; they
    // change neither the optimum nor the multipliers, and are not handed back.
    int freeCols = 0, equalities = 0;
    for (int j = 0; j < n; ++j) freeCols += M.lower(j) != M.upper(j);
    for (int i : coiRow) equalities += M.type(i) == 0;
    // Without equality rows there is no such system (a model of fixed columns only is
    // left to Ipopt as before).
    extraCols = equalities > 0 && equalities >= freeCols ? equalities - freeCols + 1 : 0;
    for (int j = 0; j < n; ++j)
      for (int e = cs[j]; e < cs[j + 1]; ++e) {
        const int r = rows[e];
        if (r == M.objRow()) {
          objEntry.push_back(e);
          objCol.push_back(j);
        } else if (ipRow[r] >= 0) {
          jacEntry.push_back(e);
          jacRow.push_back(ipRow[r]);
          jacCol.push_back(j);
        }
      }
    g.assign(coiRow.size(), 0.0);
    lastG.assign(coiRow.size(), 0.0);
    u.assign(m, 0.0);
    fx.assign(n, 0.0);
    fzl.assign(n, 0.0);
    fzu.assign(n, 0.0);
    flambda.assign(coiRow.size(), 0.0);
    fg.assign(coiRow.size(), 0.0);
    lineSearch.sameObjective = M.settings().objChangeTol;
  }

  bool get_nlp_info(Index &n, Index &m, Index &nnz_jac, Index &nnz_h,
                    IndexStyleEnum &style) override {
    n = M.n() + extraCols;
    m = static_cast<Index>(coiRow.size());
    nnz_jac = static_cast<Index>(jacEntry.size());
    nnz_h = M.hessianMode() ? static_cast<Index>(M.hessRows().size()) : 0;
    style = C_STYLE;
    return true;
  }

  bool get_bounds_info(Index n, Number *xl, Number *xu, Index m, Number *gl,
                       Number *gu) override {
    for (Index j = 0; j < M.n(); ++j) {
      xl[j] = M.lower(j) <= -M.settings().infBound ? -kInf : M.lower(j);
      xu[j] = M.upper(j) >= M.settings().infBound ? kInf : M.upper(j);
    }
    for (Index j = M.n(); j < n; ++j) {
      xl[j] = 0.0;
      xu[j] = 1.0;
    }
    for (Index k = 0; k < m; ++k) {
      const int i = coiRow[k];
      const double b = M.rhs(i);
      const double lo = b <= -M.settings().infBound ? -kInf : b;
      const double hi = b >= M.settings().infBound ? kInf : b;
      gl[k] = M.type(i) == 2 ? -kInf : lo;
      gu[k] = M.type(i) == 1 ? kInf : hi;
    }
    return true;
  }

  bool get_starting_point(Index n, bool initX, Number *x, bool, Number *, Number *, Index, bool,
                          Number *) override {
    if (!initX) return true;
    // Clamped into the bounds, then moved inside them as the solver would (coi_push.cpp):
    // the solver scales the objective and rows by their gradients at this point.
    for (Index j = 0; j < M.n(); ++j) {
      const double v =
          std::min(std::max(startAt.empty() ? M.start(j) : startAt[j], M.lower(j)), M.upper(j));
      x[j] = coi_pushed_start(v, M.lower(j), M.upper(j), M.settings().infBound);
    }
    for (Index j = M.n(); j < n; ++j) x[j] = 0.5;
    startPoint.assign(x, x + n);
    return true;
  }

  bool eval_f(Index, const Number *x, bool, Number &f) override {
    if (farOut(x)) wentFar = true;
    if (M.tooManyErrors()) return failed();
    if (withoutObjective) {
      f = 0.0;
      return true;
    }
    M.setPoint(x);
    double v = 0.0;
    if (!M.rowValue(M.objRow(), &v)) {
      f = 0.0;
      return failed();
    }
    f = M.sense() * (v - M.rhs(M.objRow()));
    return true;
  }

  bool eval_grad_f(Index n, const Number *x, bool, Number *grad) override {
    std::fill(grad, grad + n, 0.0);
    if (M.tooManyErrors()) return failed();
    if (withoutObjective) return true;
    M.setPoint(x);
    const double *d = nullptr;
    if (!M.rowDerivatives(M.objRow(), &d)) return failed();
    const double s = M.sense();
    const int base = M.nlBegin(M.objRow());
    for (size_t k = 0; k < objEntry.size(); ++k) {
      const int e = objEntry[k], p = M.nlPosOfEntry(e);
      grad[objCol[k]] = s * (p < 0 ? M.linearValue(e) : d[p - base]);
    }
    return true;
  }

  bool eval_g(Index, const Number *x, bool, Index m, Number *gv) override {
    if (farOut(x)) wentFar = true;
    if (M.tooManyErrors()) {
      std::fill(gv, gv + m, 0.0);
      return failed();
    }
    M.setPoint(x);
    bool ok = true;
    for (Index k = 0; k < m; ++k) {
      double v = 0.0;
      if (!M.rowValue(coiRow[k], &v)) ok = false;
      gv[k] = v;
      lastG[k] = v;
    }
    haveLastG = ok;
    return ok || failed();
  }

  bool eval_jac_g(Index, const Number *x, bool, Index, Index, Index *iRow, Index *jCol,
                  Number *values) override {
    if (!values) {
      for (size_t k = 0; k < jacEntry.size(); ++k) {
        iRow[k] = jacRow[k];
        jCol[k] = jacCol[k];
      }
      return true;
    }
    if (M.tooManyErrors()) {
      std::fill(values, values + jacEntry.size(), 0.0);
      return failed();
    }
    M.setPoint(x);
    bool ok = true;
    const double *d = nullptr;
    for (int i : coiRow)
      if (M.rowNonlinear(i) && !M.rowDerivatives(i, &d)) ok = false;
    if (!ok) {
      std::fill(values, values + jacEntry.size(), 0.0);
      return failed();
    }
    const std::vector<int> &rows = M.rowOf();
    for (size_t k = 0; k < jacEntry.size(); ++k) {
      const int e = jacEntry[k], p = M.nlPosOfEntry(e);
      if (p < 0) {
        values[k] = M.linearValue(e);
      } else {
        const int r = rows[e];
        M.rowDerivatives(r, &d);
        values[k] = d[p - M.nlBegin(r)];
      }
    }
    return true;
  }

  bool eval_h(Index, const Number *x, bool, Number objFactor, Index m, const Number *lambda,
              bool, Index, Index *iRow, Index *jCol, Number *values) override {
    if (!values) {
      const std::vector<int> &r = M.hessRows(), &c = M.hessCols();
      for (size_t k = 0; k < r.size(); ++k) {
        iRow[k] = r[k];
        jCol[k] = c[k];
      }
      return true;
    }
    if (M.tooManyErrors()) {
      std::fill(values, values + M.hessRows().size(), 0.0);
      return failed();
    }
    M.setPoint(x);
    std::fill(u.begin(), u.end(), 0.0);
    u[M.objRow()] = withoutObjective ? 0.0 : M.sense() * objFactor;
    for (Index k = 0; k < m; ++k) u[coiRow[k]] = lambda[k];
    if (M.hessianValues(u.data(), values)) return true;
    std::fill(values, values + M.hessRows().size(), 0.0);
    return failed();
  }

  void finalize_solution(Ipopt::SolverReturn how, Index, const Number *x, const Number *zL,
                         const Number *zU, Index m, const Number *gv, const Number *lambda,
                         Number obj, const Ipopt::IpoptData *,
                         Ipopt::IpoptCalculatedQuantities *cq) override {
    if (!x || startFailed) return;
    const int n = M.n();
    std::copy(x, x + n, fx.begin());
    if (zL) std::copy(zL, zL + n, fzl.begin());
    if (zU) std::copy(zU, zU + n, fzu.begin());
    if (lambda) std::copy(lambda, lambda + m, flambda.begin());
    if (gv) std::copy(gv, gv + m, fg.begin());
    fobj = obj;
    haveFinal = gv != nullptr;
    // The optimality errors of the final point in the model's own units (the solver's
    // stopping test measures them scaled by the size of the multipliers).  They may need
    // an evaluation the model refuses (a failing function, a stop asked for), which the
    // solver raises as an exception: it must not leave this call, or the point above and
    // the solver's own buffers for this call are lost; the errors then stay unknown.
    // A run that ran out of memory may end with its quantities only partly built (the
    // failed allocation was one of theirs): they are not asked then.
    if (how == Ipopt::OUT_OF_MEMORY) {
      finalDualInf = finalCompl = HUGE_VAL;
    } else if (cq) {
      try {
        finalDualInf = cq->unscaled_curr_dual_infeasibility(Ipopt::NORM_MAX);
        finalCompl = cq->unscaled_curr_complementarity(0.0, Ipopt::NORM_MAX);
      } catch (...) {
        finalDualInf = finalCompl = HUGE_VAL;
      }
    }
  }

  // Whether a column of the point x (null: no point evaluated yet) lies beyond the
  // runaway magnitude.
  bool farOut(const double *x) const {
    return x && std::any_of(x, x + M.n(), [](double v) { return std::fabs(v) >= kRunawayValue; });
  }

  bool intermediate_callback(Ipopt::AlgorithmMode mode, Index iter, Number obj, Number infPr,
                             Number infDu, Number, Number dNorm, Number, Number,
                             Number alphaPr, Index, const Ipopt::IpoptData *,
                             Ipopt::IpoptCalculatedQuantities *) override {
    lastIter = std::max(lastIter, static_cast<int>(iter));
    started = true;
    if (startFailed || M.tooManyErrors()) return false;
    if (stall.step(mode == Ipopt::RestorationPhaseMode, obj, infPr, M.settings().feasTol))
      return false;
    if (standstill.step(mode == Ipopt::RestorationPhaseMode, obj, infPr, infDu,
                        M.settings().feasTol, farOut(M.lastPoint())))
      return false;
    if (lineSearch.step(mode == Ipopt::RestorationPhaseMode, obj, infPr, M.settings().feasTol,
                        alphaPr, dNorm, M.lastPoint(), M.n()))
      return false;
    if (!M.hessianMode() &&
        crawl.step(mode == Ipopt::RestorationPhaseMode, obj, infPr, infDu, M.settings().feasTol,
                   alphaPr, dNorm))
      return false;
    const CoiControl &c = M.control();
    if (!c.progress) return true;
    int count = 0;
    double sum = 0.0;
    if (haveLastG) violations(lastG.data(), &count, &sum);
    const int ints[3] = {static_cast<int>(iter), mode == Ipopt::RestorationPhaseMode ? 1 : 0,
                         count};
    const double reals[3] = {sum, M.sense() * obj, infDu};
    const double *x = M.lastPoint();
    if (c.progress(3, ints, 3, reals, x ? x : fx.data(), c.usrmem) != 0) {
      stopAsked = true;
      return false;
    }
    return true;
  }

  Index get_number_of_nonlinear_variables() override {
    const size_t k = M.nonlinearColumns().size();
    return k == 0 || (static_cast<int>(k) == M.n() && extraCols == 0) ? -1
                                                                        : static_cast<Index>(k);
  }

  bool get_list_of_nonlinear_variables(Index count, Index *pos) override {
    const std::vector<int> &cols = M.nonlinearColumns();
    if (static_cast<size_t>(count) != cols.size()) return false;
    std::copy(cols.begin(), cols.end(), pos);
    return true;
  }

  // How far the value of row i lies outside its right-hand side.
  double violation(int i, double value) const {
    const double r = value - M.rhs(i);
    if (M.type(i) == 0) return std::fabs(r);
    if (M.type(i) == 1) return std::max(0.0, -r);
    if (M.type(i) == 2) return std::max(0.0, r);
    return 0.0;
  }

  // Violations of Ipopt's rows at row values gv beyond the feasibility tolerance.
  void violations(const double *gv, int *count, double *sum) const {
    *count = 0;
    *sum = 0.0;
    const double tol = M.settings().feasTol;
    for (size_t k = 0; k < coiRow.size(); ++k) {
      const double v = violation(coiRow[k], gv[k]);
      if (v > tol) {
        ++*count;
        *sum += v;
      }
    }
  }

  double largestViolation(const double *gv) const {
    double worst = 0.0;
    for (size_t k = 0; k < coiRow.size(); ++k) worst = std::max(worst, violation(coiRow[k], gv[k]));
    return worst;
  }

  // Whether the row values gv meet every one of Ipopt's rows up to rounding: a violation
  // of at most kRoundingShare of the row's right-hand side (at least 1).
  bool rowsMet(const double *gv) const {
    for (size_t k = 0; k < coiRow.size(); ++k) {
      const int i = coiRow[k];
      if (violation(i, gv[k]) > kRoundingShare * std::max(1.0, std::fabs(M.rhs(i)))) return false;
    }
    return true;
  }

  // Whether the row values gv at the point x meet every one of Ipopt's rows up to the
  // feasibility tolerance or up to rounding in the row's terms there, whichever is
  // larger.  The terms' size is the sum over the row's entries of |x_j| times the
  // row's derivative in x_j (for a linear row the sum of |a_ij x_j|, for a quadratic
  // form twice its value): at a point that ran off to 1e20 a row through the columns
  // that ran off carries terms of 1e20 or 1e40, whose rounding alone exceeds any
  // tolerance, while a row away from them is measured as anywhere else.
  bool rowsMetAtTermSize(const double *x, const double *gv) {
    M.setPoint(x);
    std::vector<double> size(coiRow.size(), 0.0);
    const double *d = nullptr;
    const std::vector<int> &rows = M.rowOf();
    for (size_t k = 0; k < jacEntry.size(); ++k) {
      const int e = jacEntry[k], p = M.nlPosOfEntry(e);
      double slope = 0.0;
      if (p < 0) {
        slope = M.linearValue(e);
      } else {
        const int r = rows[e];
        if (!M.rowDerivatives(r, &d)) return false;
        slope = d[p - M.nlBegin(r)];
      }
      size[jacRow[k]] += std::fabs(slope * x[jacCol[k]]);
    }
    const double tol = M.settings().feasTol;
    for (size_t k = 0; k < coiRow.size(); ++k) {
      const int i = coiRow[k];
      const double scale = std::max(std::fabs(M.rhs(i)), size[k]);
      if (!(violation(i, gv[k]) <= std::max(tol, kRoundingShare * scale))) return false;
    }
    return true;
  }

  // The slope of the objective (as the solver minimises it) along d at the point p, and
  // the size of the terms it is made of: sum_j |d_j| (|g_j| + sum_i |h_ij p_i|), with
  // g the gradient and h the second derivatives at p.  False when an evaluation fails.
  bool slopeAt(const double *p, const std::vector<double> &d, double *slope, double *size) {
    const int n = M.n();
    std::vector<double> g(static_cast<size_t>(n + extraCols), 0.0);
    std::vector<double> spread(static_cast<size_t>(n), 0.0);
    if (!eval_grad_f(n + extraCols, p, true, g.data()) || M.tooManyErrors()) return false;
    for (int j = 0; j < n; ++j) spread[j] = std::fabs(g[j]);
    if (M.hessianMode()) {
      std::vector<double> w(u.size(), 0.0), h(M.hessRows().size(), 0.0);
      w[M.objRow()] = M.sense();
      if (!M.hessianValues(w.data(), h.data())) return false;
      const std::vector<int> &r = M.hessRows(), &c = M.hessCols();
      for (size_t k = 0; k < h.size(); ++k) {
        if (r[k] >= n || c[k] >= n) continue;
        spread[r[k]] += std::fabs(h[k] * p[c[k]]);
        if (r[k] != c[k]) spread[c[k]] += std::fabs(h[k] * p[r[k]]);
      }
    }
    *slope = *size = 0.0;
    for (int j = 0; j < n; ++j) {
      *slope += g[j] * d[j];
      *size += spread[j] * std::fabs(d[j]);
    }
    return true;
  }

  // Whether the objective falls along the direction of the point x that ran off, by
  // more than rounding in the slope's terms accounts for: at x itself, or at the run's
  // start.  Iterates can run off along a direction on which the objective is flat (an
  // optimal face without end); at 1e27 the slope of a quadratic objective there is
  // lost in rounding, and its value rounds to figures like -5e39 that no ray of
  // decrease explains.  A convex quadratic falls along a ray only where its curvature
  // along it is 0, so its slope there is the same everywhere, and the start (a point
  // of moderate size) shows it.
  bool objectiveFalls(const double *x) {
    const int n = M.n();
    double norm = 0.0;
    for (int j = 0; j < n; ++j) norm = std::max(norm, std::fabs(x[j]));
    if (!(norm > 0.0) || startPoint.size() < static_cast<size_t>(n)) return true;
    std::vector<double> d(x, x + n);
    double dd = 0.0;
    for (double &v : d) {
      v /= norm;
      dd += v * v;
    }
    for (double &v : d) v /= std::sqrt(dd);
    double slope = 0.0, size = 0.0;
    if (slopeAt(x, d, &slope, &size) && slope < -kRoundingShare * std::max(1.0, size)) return true;
    // A start handed on from an earlier run's point may have run off itself: those
    // columns are taken at 0.
    std::vector<double> p(startPoint);
    for (double &v : p)
      if (std::fabs(v) >= kRunawayValue) v = 0.0;
    return slopeAt(p.data(), d, &slope, &size) && slope < -kRoundingShare * std::max(1.0, size);
  }

  CoiModel &M;
  // The run looks for a point of the rows and bounds alone: the objective counts as 0.
  bool withoutObjective = false;
  // The point the run starts from when not empty (else the model's start).
  std::vector<double> startAt;
  std::vector<int> ipRow, coiRow;
  std::vector<int> constantRows;  // rows of fixed columns only, kept from Ipopt
  int extraCols = 0;              // columns of no row after the model's (see build)
  std::vector<int> objEntry, objCol, jacEntry, jacRow, jacCol;
  std::vector<double> g, lastG, u;
  bool haveLastG = false;
  // What finalize_solution handed back.
  std::vector<double> fx, fzl, fzu, flambda, fg;
  double fobj = 0.0;
  bool haveFinal = false;
  // The final point's largest dual infeasibility and complementarity product, unscaled
  // (infinite while unknown).
  double finalDualInf = HUGE_VAL, finalCompl = HUGE_VAL;
  // The run is the unscaled run-on from an optimal stop with a slope left, and reached a
  // feasible point with a clearly lower objective than the stop without ending optimal
  // (see run() in coi_solve.cpp): its point is handed back as a feasible point.
  bool slopeLeft = false;
  // The point the run started from (n + extra columns values).
  std::vector<double> startPoint;
  int lastIter = 0;
  bool stopAsked = false;
  // The solver evaluated the model at a point (an iterate or a trial point) beyond the
  // runaway magnitude.
  bool wentFar = false;
  // Until the solver reports its first iteration it is setting up at the start point,
  // where it does not survive a failed evaluation (it ends inside without a point).  A
  // failure there is answered with zeros and noted, and the first iteration report ends
  // the run as an evaluation error.
  bool started = false, startFailed = false;
  bool failed() {
    if (started) return false;
    startFailed = true;
    return true;
  }
  CoiRestorationStall stall;
  CoiStandstill standstill;
  CoiLineSearchStall lineSearch;
  CoiCrawl crawl;
};

}  // namespace coi_tnlp

#endif  // KAVOR_PLATFORM_COI_COI_TNLP_H
