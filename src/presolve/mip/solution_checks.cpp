// Measures of how well a point satisfies a model: rows by sense, bounds, cones and
// integrality.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/mip_pending.h"
#include "env/options/mip_options.h"
#include "mip/prop/bb_lpdata.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/solution_checks.h"

namespace {

// Violation of row i by its residual r (right-hand side minus activity); negative for a
// free row, which nothing violates.
double residual_violation(const BbLpData *lp, const double *r, int i) {
  switch (lp->rowSense[i]) {
    case BB_SENSE_E: return std::fabs(r[i]);
    case BB_SENSE_L: return -r[i];
    case BB_SENSE_G: return r[i];
    default: return -1.0;
  }
}

}  // namespace

double mpre_max_row_violation(const double *r, const BbLpData *lp, int) {
  double worst = 0.0;
  for (int i = 0; i < lp->nRows; ++i) worst = std::max(worst, residual_violation(lp, r, i));
  return worst;
}

double mpre_row_violation_norms(KXmodel model, const double *r, const BbLpData *lp, double *rel,
                                int) {
  double worst = 0.0, sq = 0.0, rhs = 0.0;
  for (int i = 0; i < lp->nRows; ++i) {
    const double v = residual_violation(lp, r, i);
    if (v > 0.0) {
      worst = std::max(worst, v);
      sq += v * v;
    }
  }
  if (model && model->padB)
    for (int i = 0; i < lp->nRows && i < model->nCons; ++i) rhs += model->padB[i] * model->padB[i];
  if (rel) *rel = std::sqrt(sq) / (1.0 + std::sqrt(rhs));
  return worst;
}

namespace {

// Largest of measure(rotated, x0, x1, ||tail||^2) over the model's cones, where x0 is
// the head of a 'Q' cone and x0, x1 are the two heads of an 'R' cone.  With nanIsWorst
// a measure that is not a number ends the walk at 1e30; else it is passed over.
template <class Measure>
double worst_cone(KXmodel m, const double *x, bool nanIsWorst, Measure measure) {
  double worst = 0.0;
  if (!m->paiConebegcone || !m->paiConecols || !m->pachConeTypes) return 0.0;
  for (int k = 0; k < m->nCones; ++k) {
    const int b = m->paiConebegcone[k];
    const int len = m->panConeLen ? m->panConeLen[k] : m->paiConebegcone[k + 1] - b;
    const int *c = m->paiConecols + b;
    const bool rot = m->pachConeTypes[k] == 'R';
    if (len < 1 || (rot && len < 2)) continue;
    double sq = 0.0;
    for (int p = rot ? 2 : 1; p < len; ++p) sq += x[c[p]] * x[c[p]];
    const double v = measure(rot, x[c[0]], rot ? x[c[1]] : 0.0, sq);
    if (nanIsWorst && std::isnan(v)) return 1e30;
    worst = std::max(worst, v);
  }
  return worst;
}

}  // namespace

double mpre_cone_violation(KXmodel m, const double *x) {
  return worst_cone(m, x, false, [](bool rot, double x0, double x1, double sq) {
    // x0 >= ||tail||: a negative head is as far off as the whole tail norm.
    if (!rot) return std::max(0.0, std::sqrt(sq) - x0);
    // 2 x0 x1 >= ||tail||^2 with x0, x1 >= 0.
    double v = std::max({0.0, -x0, -x1});
    const double head = 2.0 * std::max(0.0, x0) * std::max(0.0, x1);
    if (sq > head) v = std::max(v, std::sqrt(sq - head));
    return v;
  });
}

double mpre_round_cone_violation(KXmodel m, const double *x) {
  return worst_cone(m, x, false, [](bool rot, double x0, double x1, double sq) {
    double v = std::max({0.0, -x0, rot ? -x1 : 0.0});
    const double h0 = std::max(0.0, x0);
    const double head = rot ? 2.0 * h0 * std::max(0.0, x1) : h0 * h0;
    if (sq > head) v = std::max(v, std::sqrt(sq - head));
    return v;
  });
}

double mpre_cone_distance_violation(KXmodel m, const double *x) {
  return worst_cone(m, x, true, [](bool rot, double x0, double x1, double sq) {
    if (!rot) return std::sqrt(sq) - x0;
    const double d = x0 - x1;
    const double dist = std::sqrt(0.5 * d * d + sq) - (x0 + x1) * std::sqrt(0.5);
    // The tail's excess over the heads' geometric mean.  With one head huge and the
    // other at or near 0 the distance above is lost against the huge head (a point
    // (7.5e13, 0, 3) measures 0), while no point with that head at 0 has a tail.
    const double tail = std::sqrt(sq) - std::sqrt(2.0 * std::max(0.0, x0)) * std::sqrt(std::max(0.0, x1));
    return std::isnan(dist) || std::isnan(tail) ? dist + tail : std::max(dist, tail);
  });
}

double mpre_nearest_integer(double x) {
  const double k = std::trunc(x), f = x - k;
  return f >= 0.5 ? k + 1.0 : f < -0.5 ? k - 1.0 : k;
}

namespace {

// The integral range of bounds [l, u] as the integer data takes it: a bound within the
// integrality tolerance of an integer counts as that integer.
double int_lower(double l, double intTol) {
  double t = std::trunc(l < 0.0 ? l - intTol : l + intTol);
  if (l - 10.0 * intTol > t) t += 1.0;
  return t;
}
double int_upper(double u, double intTol) {
  double t = std::trunc(u < 0.0 ? u - intTol : u + intTol);
  if (t > u + 10.0 * intTol) t -= 1.0;
  return t;
}

bool integer_type(char t) { return t == 'I' || t == 'B'; }

// Largest violation of the rows by their residuals (right-hand side minus activity);
// with rel, also the largest violation relative to the row's size, v / (1 + |rhs|),
// which is NaN when a residual is.
double worst_row(KXmodel m, const std::vector<double> &slack, double *rel = nullptr) {
  double worst = 0.0, relWorst = 0.0;
  bool nan = false;
  for (int i = 0; i < m->nCons; ++i) {
    const char t = m->pachConTypes ? m->pachConTypes[i] : 'E';
    const double v = t == 'E' ? std::fabs(slack[i]) : t == 'L' ? -slack[i] : t == 'G' ? slack[i] : 0.0;
    worst = std::max(worst, v);
    if (!rel) continue;
    nan = nan || std::isnan(v);
    const double b = m->padB ? std::fabs(m->padB[i]) : 0.0;
    relWorst = std::max(relWorst, v / (1.0 + b));
  }
  if (rel) *rel = nan ? std::nan("") : relWorst;
  return worst;
}

// Evaluates the rows and the objective at x; false when the evaluation failed or gave
// a NaN (a point of NaN would count as feasible in the maxima).
bool evaluate(KXmodel m, const double *x, std::vector<double> &slack, double &obj, int &failures) {
  failures = 0;
  if (nlp_constraint_values(m, x, slack.data(), &failures, 0, 0) != 0 || failures > 0 ||
      KXcalcObjFunc(m, x, &obj) != 0) {
    if (failures <= 0) failures = 1;
    return false;
  }
  bool nan = std::isnan(obj);
  for (int i = 0; i < m->nCons && !nan; ++i) nan = std::isnan(slack[i]);
  for (int j = 0; j < m->nVars && !nan; ++j) nan = std::isnan(x[j]);
  if (nan) failures = 1;
  return !nan;
}

}  // namespace

int mpre_relative_row_violation(KXmodel m, const double *x, double *relative) {
  *relative = 0.0;
  if (m->nCons <= 0) return 1;
  std::vector<double> slack(static_cast<size_t>(m->nCons) + 1, 0.0);
  int failures = 0;
  if (nlp_constraint_values(m, x, slack.data(), &failures, 0, 0) != 0 || failures != 0) return 0;
  (void)worst_row(m, slack, relative);
  return 1;
}

int mpre_solution_violations(KXmodel m, double *pfeas, double *intfeas, int *nerr, int repair,
                             int store) {
  *pfeas = 1e30;
  *intfeas = 0.0;
  if (nerr) *nerr = 0;
  MipSolution *s = m->pMipSolution;
  if (!s || !s->padX || s->nXLen < m->nVars) return 0;
  double *x = s->padX;
  const int n = m->nVars, nr = m->nCons;
  std::vector<double> slack, copy;
  try {
    slack.assign(static_cast<size_t>(nr) + 1, 0.0);
    copy.assign(x, x + n);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int failures = 0;
  double obj = 0.0;
  if (!evaluate(m, x, slack, obj, failures)) {
    if (nerr) *nerr = failures;
    return 0;
  }
  double worst = worst_row(m, slack);
  // The clamped and rounded copy of the point: bounds first, then every integer column
  // of moderate size to its nearest integer inside its integral range.
  const double intTol = m->pMipOptions ? m->pMipOptions->dIntTol : 1e-6;
  bool changed = false;
  for (int j = 0; j < n; ++j) {
    worst = std::max({worst, m->padL[j] - x[j], x[j] - m->padU[j]});
    double v = std::min(std::max(x[j], m->padL[j]), m->padU[j]);
    if (m->pachVarTypes && integer_type(m->pachVarTypes[j]) && std::fabs(x[j]) < 1e8) {
      v = mpre_nearest_integer(x[j]);
      if (m->padL[j] > -2147483647.0) v = std::max(v, int_lower(m->padL[j], intTol));
      if (m->padU[j] < 2147483646.0) v = std::min(v, int_upper(m->padU[j], intTol));
    }
    copy[static_cast<size_t>(j)] = v;
    changed = changed || v != x[j];
  }
  s->dMipObj = obj;
  // A point that only needed clamping and rounding is replaced by the copy when the copy
  // meets the rows no worse and its objective is no worse: the host then reads integral
  // integer columns.  A copy that breaks a row (an integer column held a little off its
  // integer by a large coefficient) leaves the point as it is.
  if (changed && repair && store) {
    std::vector<double> copySlack;
    try {
      copySlack.assign(static_cast<size_t>(nr) + 1, 0.0);
    } catch (const std::bad_alloc &) {
      return 0;
    }
    double copyObj = 0.0;
    if (!evaluate(m, copy.data(), copySlack, copyObj, failures)) {
      if (nerr) *nerr = failures;
      return 0;
    }
    const double sense = m->nObjSense == KX_MAX ? -1.0 : 1.0;
    const double zeroTol = m->pMipOptions ? m->pMipOptions->dZeroTol : 1e-10;
    // The copy's own bound misses count too: clamping into crossed bounds (a lower
    // bound edited above the upper) leaves the copy at the upper bound, below the lower.
    double copyWorst = worst_row(m, copySlack);
    for (int j = 0; j < n; ++j)
      copyWorst = std::max({copyWorst, m->padL[j] - copy[static_cast<size_t>(j)],
                            copy[static_cast<size_t>(j)] - m->padU[j]});
    if (copyWorst <= worst && sense * copyObj < sense * obj + zeroTol * std::fabs(obj)) {
      std::copy(copy.begin(), copy.end(), x);
      s->dMipObj = copyObj;
      worst = copyWorst;
    }
  }
  double frac = 0.0;
  for (int j = 0; j < n; ++j) {
    const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
    if (t != 'C' && std::fabs(x[j]) < 1e8) frac = std::max(frac, std::fabs(x[j] - std::round(x[j])));
  }
  worst = std::max(worst, mpre_cone_violation(m, x));
  *pfeas = worst;
  *intfeas = frac;
  return 1;
}
