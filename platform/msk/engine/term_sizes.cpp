// Sizes of the terms summed in G x, G'z and P x.
#include "platform/msk/engine/term_sizes.h"

#include <algorithm>
#include <cmath>

namespace ipm {

// Scatters column by column into y, which must already have cf.rows entries and be a different
// vector from x, since the fill clears it first.
void gx_abs(const ConicForm &cf, const std::vector<double> &x, std::vector<double> &y) {
  std::fill(y.begin(), y.end(), 0.0);
  for (int j = 0; j < cf.n; ++j)
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
      y[cf.G.rowIndex[k]] += std::fabs(cf.G.value[k] * x[j]);
}

void gtz_abs(const ConicForm &cf, const std::vector<double> &z, std::vector<double> &y) {
  for (int j = 0; j < cf.n; ++j) {
    double s = 0.0;
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
      s += std::fabs(cf.G.value[k] * z[cf.G.rowIndex[k]]);
    // Each column's sum is complete here, so y needs no clearing beforehand.
    y[j] = s;
  }
}

void px_abs(const ConicForm &cf, const std::vector<double> &x, std::vector<double> &y) {
  std::fill(y.begin(), y.end(), 0.0);
  for (int j = 0; j < cf.n; ++j)
    for (int k = cf.P.colStart[j]; k < cf.P.colStart[j + 1]; ++k) {
      const int i = cf.P.rowIndex[k];
      const double v = std::fabs(cf.P.value[k]);
      y[i] += v * std::fabs(x[j]);
      // An off-diagonal entry also stands for its mirror; the diagonal counts once. Stored 2, -1,
      // 2 with x = (1, 3) gives y = (5, 7).
      if (i != j) y[j] += v * std::fabs(x[i]);
    }
}

}  // namespace ipm
