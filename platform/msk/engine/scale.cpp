// Equilibration of the conic data: a few Ruiz passes over [P G'; G 0] (column and row
// infinity norms driven towards 1), row factors kept uniform inside every second-order
// cone block so the cones are unchanged, then a scaling of the objective.
#include <algorithm>
#include <cmath>

#include "platform/msk/engine/conic.h"

namespace ipm {

// Overwrites cf with G~ = E G D, P~ = c D P D, q~ = c D q and h~ = E h; sc keeps the factors
// needed to undo this, all 1 when disabled.
void scale_conic(ConicForm &cf, Scaling &sc, bool enabled) {
  const int n = cf.n, rows = cf.rows;
  sc.D.assign(n, 1.0);
  sc.E.assign(rows, 1.0);
  sc.cscale = 1.0;
  if (!enabled) return;
  // Limits one pass's factor, not the product over passes: a norm of 1e-12 asks for 1e6, gets 1e4
  // and leaves the rest to later passes.
  auto clip = [](double v) { return std::min(1e4, std::max(1e-4, v)); };
  std::vector<double> cn(n), rn(rows);
  for (int pass = 0; pass < 12; ++pass) {
    std::fill(cn.begin(), cn.end(), 0.0);
    std::fill(rn.begin(), rn.end(), 0.0);
    for (int j = 0; j < n; ++j) {
      for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k) {
        const double v = std::fabs(cf.G.value[k]);
        cn[j] = std::max(cn[j], v);
        rn[cf.G.rowIndex[k]] = std::max(rn[cf.G.rowIndex[k]], v);
      }
      for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) {
        const double v = std::fabs(cf.P.value[k]);
        cn[j] = std::max(cn[j], v);
        // P holds one triangle, so an entry counts towards the norm of its row's column as well.
        cn[cf.P.rowIndex[k]] = std::max(cn[cf.P.rowIndex[k]], v);
      }
    }
    double worst = 0.0;
    std::vector<double> dj(n), ei(rows);
    for (int j = 0; j < n; ++j) {
      // The square root shares the correction between the two factors that meet in an entry: a
      // lone 100 gets 0.1 from its column and 0.1 from its row. Empty columns keep 1.
      dj[j] = cn[j] > 0.0 ? clip(1.0 / std::sqrt(cn[j])) : 1.0;
      worst = std::max(worst, std::fabs(1.0 - cn[j]) * (cn[j] > 0.0));
    }
    for (int i = 0; i < rows; ++i) {
      ei[i] = rn[i] > 0.0 ? clip(1.0 / std::sqrt(rn[i])) : 1.0;
      worst = std::max(worst, std::fabs(1.0 - rn[i]) * (rn[i] > 0.0));
    }
    for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
      double g = 0.0;
      const int a = cf.socStart[b], e = cf.socStart[b + 1];
      for (int i = a; i < e; ++i) g += std::log(ei[i]);
      // Geometric mean of the block's factors: 1 and 4 both become 2.
      g = std::exp(g / std::max(1, e - a));
      for (int i = a; i < e; ++i) ei[i] = g;
    }
    // Tested before this pass's factors are applied, so on a break cf and sc still agree.
    if (worst < 0.1) break;
    for (int j = 0; j < n; ++j) {
      for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
        cf.G.value[k] *= dj[j] * ei[cf.G.rowIndex[k]];
      for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k)
        cf.P.value[k] *= dj[j] * dj[cf.P.rowIndex[k]];
      cf.q[j] *= dj[j];
      sc.D[j] *= dj[j];
    }
    for (int i = 0; i < rows; ++i) {
      cf.h[i] *= ei[i];
      sc.E[i] *= ei[i];
    }
  }
  // Objective scaling.
  double qn = 0.0, pn = 0.0;
  for (double v : cf.q) qn = std::max(qn, std::fabs(v));
  if (n > 0) {
    std::vector<double> col(n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) {
        col[j] = std::max(col[j], std::fabs(cf.P.value[k]));
        col[cf.P.rowIndex[k]] = std::max(col[cf.P.rowIndex[k]], std::fabs(cf.P.value[k]));
      }
    for (double v : col) pn += v;
    pn /= n;
  }
  const double ref = std::max(qn, pn);
  // With max |q| = 50 and a mean P column norm of 200 the factor is 1/200. One factor for q and P
  // leaves the minimiser where it was.
  sc.cscale = ref > 0.0 ? clip(1.0 / ref) : 1.0;
  for (double &v : cf.q) v *= sc.cscale;
  for (double &v : cf.P.value) v *= sc.cscale;
}

}  // namespace ipm
