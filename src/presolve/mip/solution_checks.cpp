// Measures of how well a point satisfies a model: rows by sense, bounds, cones and
// integrality.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/mip_pending.h"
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

double mpre_cone_violation(KXmodel m, const double *x) {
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
    double v;
    if (!rot) {
      // x0 >= ||tail||: a negative head is as far off as the whole tail norm.
      v = std::max(0.0, std::sqrt(sq) - x[c[0]]);
    } else {
      // 2 x0 x1 >= ||tail||^2 with x0, x1 >= 0.
      const double x0 = x[c[0]], x1 = x[c[1]];
      v = std::max({0.0, -x0, -x1});
      const double head = 2.0 * std::max(0.0, x0) * std::max(0.0, x1);
      if (sq > head) v = std::max(v, std::sqrt(sq - head));
    }
    worst = std::max(worst, v);
  }
  return worst;
}

int mpre_solution_violations(KXmodel m, double *pfeas, double *intfeas, int *nerr, int, int) {
  *pfeas = 1e30;
  *intfeas = 0.0;
  if (nerr) *nerr = 0;
  MipSolution *s = m->pMipSolution;
  if (!s || !s->padX || s->nXLen < m->nVars) return 0;
  const double *x = s->padX;
  const int n = m->nVars, nr = m->nCons;
  std::vector<double> slack;
  try {
    slack.assign(static_cast<size_t>(nr) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int failures = 0;
  double obj = 0.0;
  if (nlp_constraint_values(m, x, slack.data(), &failures, 0, 0) != 0 || failures > 0 ||
      KXcalcObjFunc(m, x, &obj) != 0) {
    if (nerr) *nerr = failures > 0 ? failures : 1;
    return 0;
  }
  // A NaN in the point, a row value or the objective is a failed evaluation: the
  // maxima below would pass over it, and a point of NaN would count as feasible.
  bool nan = std::isnan(obj);
  for (int i = 0; i < nr && !nan; ++i) nan = std::isnan(slack[i]);
  for (int j = 0; j < n && !nan; ++j) nan = std::isnan(x[j]);
  if (nan) {
    if (nerr) *nerr = 1;
    return 0;
  }
  double worst = 0.0;
  for (int i = 0; i < nr; ++i) {
    const char t = m->pachConTypes[i];
    const double v = t == 'E' ? std::fabs(slack[i]) : t == 'L' ? -slack[i] : t == 'G' ? slack[i] : 0.0;
    worst = std::max(worst, v);
  }
  double frac = 0.0;
  for (int j = 0; j < n; ++j) {
    worst = std::max({worst, m->padL[j] - x[j], x[j] - m->padU[j]});
    const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
    if (t != 'C' && std::fabs(x[j]) < 1e8) frac = std::max(frac, std::fabs(x[j] - std::round(x[j])));
  }
  worst = std::max(worst, mpre_cone_violation(m, x));
  s->dMipObj = obj;
  *pfeas = worst;
  *intfeas = frac;
  return 1;
}
