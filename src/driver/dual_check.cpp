// Dual signs measured on the model as given: an end that the simplex calls optimal on
// its scaled copy can leave a row's dual of the wrong sign beyond the tolerance once
// descaled, and with it a direction that lowers the objective without end.
#include "driver/dual_check.h"

#include <cmath>
#include <limits>

#include "model/model.h"

namespace {

constexpr double kInf = 1e30;

}  // namespace

double opt_dual_sign_miss(KXmodel m, const double *y, const double *dj) {
  const double inf = std::numeric_limits<double>::infinity();
  if (!m || !y || !dj) return inf;
  const double sense = m->nObjSense == -1 ? -1.0 : 1.0;
  const int n = m->nVars, rows = m->nCons;
  double ymax = 0.0;
  for (int i = 0; i < rows; ++i) {
    if (!std::isfinite(y[i])) return inf;
    ymax = std::fmax(ymax, std::fabs(y[i]));
  }
  double worst = 0.0;
  for (int i = 0; i < rows && m->pachConTypes; ++i) {
    const double v = sense * y[i];
    double miss = 0.0;
    if (m->pachConTypes[i] == 'L') miss = std::fmax(0.0, v);
    else if (m->pachConTypes[i] == 'G') miss = std::fmax(0.0, -v);
    worst = std::fmax(worst, miss / (1.0 + ymax));
  }
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(dj[j])) return inf;
    const double d = sense * dj[j];
    const double l = m->padL ? m->padL[j] : 0.0, u = m->padU ? m->padU[j] : kInf;
    double miss = 0.0;
    if (u >= kInf) miss = std::fmax(miss, -d);
    if (l <= -kInf) miss = std::fmax(miss, d);
    // A reduced cost is the cancellation of its column's terms: with entries of 1e10
    // against duals of 1e-4 its rounding alone reaches whole units.
    double size = m->padC ? std::fabs(m->padC[j]) : 0.0;
    if (m->paiAcols && m->panAcols)
      for (int k = m->paiAcols[j]; k < m->paiAcols[j] + m->panAcols[j]; ++k) {
        const int i = m->paiArows[k];
        if (i >= 0 && i < rows) size += std::fabs(m->padAcoef[k] * y[i]);
      }
    worst = std::fmax(worst, miss / (1.0 + size));
  }
  return worst;
}
