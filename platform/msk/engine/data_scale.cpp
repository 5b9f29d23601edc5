// Problems whose right-hand sides and bounds are all far below one, solved in units of
// the largest size of x their bounds imply (see data_scale.h).
#include "platform/msk/engine/data_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ipm {

double small_data_factor(const Problem &prob) {
  // The size of x that each bound implies: a column's bound itself, a row's bound over
  // its largest coefficient (a row scaled down as a whole, coefficients and bound, is
  // the equilibration's business, not a small x), or the root of its bound over its
  // largest quadratic term.
  std::vector<double> amax(static_cast<size_t>(prob.m), 0.0), qmax(static_cast<size_t>(prob.m), 0.0);
  for (size_t k = 0; k < prob.a.value.size(); ++k)
    amax[prob.a.rowIndex[k]] = std::max(amax[prob.a.rowIndex[k]], std::fabs(prob.a.value[k]));
  for (const QuadRow &qr : prob.qrows)
    for (double v : qr.q.value) qmax[qr.row] = std::max(qmax[qr.row], std::fabs(v));
  double beta = 0.0;
  auto largest = [](BoundType t, double lo, double up) {
    double v = 0.0;
    if (finite_lower(t)) v = std::fabs(lo);
    if (finite_upper(t)) v = std::max(v, std::fabs(t == kFixed ? lo : up));
    return v;
  };
  for (int i = 0; i < prob.m; ++i) {
    const double b = largest(prob.rowType[i], prob.blc[i], prob.buc[i]);
    if (amax[i] > 0.0) beta = std::max(beta, b / amax[i]);
    if (qmax[i] > 0.0) beta = std::max(beta, std::sqrt(b / qmax[i]));
  }
  for (int j = 0; j < prob.n; ++j) beta = std::max(beta, largest(prob.colType[j], prob.blx[j], prob.bux[j]));
  return beta > 0.0 && beta < kSmallData ? beta : 1.0;
}

Problem scale_to_unit(const Problem &prob, double beta) {
  Problem p = prob;
  for (double &v : p.blc) v /= beta;
  for (double &v : p.buc) v /= beta;
  for (double &v : p.blx) v /= beta;
  for (double &v : p.bux) v /= beta;
  for (double &v : p.q.value) v *= beta;
  for (QuadRow &qr : p.qrows)
    for (double &v : qr.q.value) v *= beta;
  p.cfix /= beta;
  return p;
}

void unscale_from_unit(double beta, Result &res) {
  // Duals, and the multipliers of a certificate of infeasibility, stay as they are; a
  // ray of unboundedness may be scaled like a point.
  for (double &v : res.x) v *= beta;
  for (double &v : res.xc) v *= beta;
  res.primalObj *= beta;
  res.dualObj *= beta;
  res.primalInf *= beta;
}

}  // namespace ipm
