// The point is measured on the model's unscaled data: a solution reported after
// postsolve without a basis has no other check that its rows hold, and a slack that
// postsolve restored need not agree with the row activity of its columns.
#include "driver/point_check.h"

#include <cmath>
#include <limits>
#include <vector>

#include "model/model.h"

namespace {

constexpr double kInf = 1e30;

double miss_over(double value, double lower, double upper, double size) {
  double miss = 0.0;
  if (lower > -kInf && value < lower) miss = lower - value;
  if (upper < kInf && value > upper) miss = value - upper;
  return miss / (1.0 + size);
}

// The largest miss of a row or a bound, each divided by 1 + its right-hand side or bound
// and, when termSize holds, also by the size of the row's terms.
double point_miss(KXmodel m, const double *x, bool termSize) {
  const double inf = std::numeric_limits<double>::infinity();
  if (!m || !x) return inf;
  const int n = m->nVars, rows = m->nCons;
  std::vector<double> act(static_cast<size_t>(rows), 0.0), size(static_cast<size_t>(rows), 0.0);
  double worst = 0.0;
  for (int j = 0; j < n; ++j) {
    const double xj = x[j];
    if (!std::isfinite(xj)) return inf;
    const double l = m->padL ? m->padL[j] : 0.0, u = m->padU ? m->padU[j] : kInf;
    worst = std::fmax(worst, miss_over(xj, l, u, std::fabs(xj < l ? l : u)));
    if (!m->paiAcols || !m->panAcols) continue;
    for (int k = m->paiAcols[j]; k < m->paiAcols[j] + m->panAcols[j]; ++k) {
      const int i = m->paiArows[k];
      if (i < 0 || i >= rows) continue;
      const double t = m->padAcoef[k] * xj;
      act[i] += t;
      size[i] += std::fabs(t);
    }
  }
  for (int i = 0; i < rows && m->pachConTypes && m->padB; ++i) {
    // A range read from a file is carried by the row's slack column (the row itself is
    // an equality row); the range kept beside the row only hands the file's value back,
    // so it widens nothing here.
    const double b = m->padB[i];
    double lower = -kInf, upper = kInf;
    switch (m->pachConTypes[i]) {
      case 'L': upper = b; break;
      case 'G': lower = b; break;
      case 'E': lower = upper = b; break;
      default: continue;  // a free row limits nothing
    }
    worst = std::fmax(worst, miss_over(act[i], lower, upper, (termSize ? size[i] : 0.0) + std::fabs(b)));
  }
  return worst;
}

}  // namespace

double opt_point_relative_miss(KXmodel m, const double *x) { return point_miss(m, x, true); }

double opt_point_rhs_miss(KXmodel m, const double *x) { return point_miss(m, x, false); }
