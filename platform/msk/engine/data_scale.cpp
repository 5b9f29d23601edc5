// Problems whose right-hand sides and bounds are all far below one, solved in units of
// their largest bound (see data_scale.h).
#include "platform/msk/engine/data_scale.h"

#include <algorithm>
#include <cmath>

namespace ipm {

double small_data_factor(const Problem &prob) {
  double beta = 0.0;
  auto take = [&](BoundType t, double lo, double up) {
    if (finite_lower(t)) beta = std::max(beta, std::fabs(lo));
    if (finite_upper(t)) beta = std::max(beta, std::fabs(t == kFixed ? lo : up));
  };
  for (int i = 0; i < prob.m; ++i) take(prob.rowType[i], prob.blc[i], prob.buc[i]);
  for (int j = 0; j < prob.n; ++j) take(prob.colType[j], prob.blx[j], prob.bux[j]);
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
