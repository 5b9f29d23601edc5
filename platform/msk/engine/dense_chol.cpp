// Cholesky factor and solves of a small dense symmetric matrix.
#include "platform/msk/engine/dense_chol.h"

#include <cmath>
#include <cstddef>

namespace ipm {

// Only the lower triangle is read or written, so {4, 2, 2, 5} with k = 2 ends as {2, 2, 1, 2}.
bool dense_cholesky(std::vector<double> &a, int k, double minPivot) {
  for (int j = 0; j < k; ++j) {
    double d = a[(size_t)j * k + j];
    for (int p = 0; p < j; ++p) d -= a[(size_t)j * k + p] * a[(size_t)j * k + p];
    // The negated test also fails a NaN pivot; columns before j are overwritten by then.
    if (!(d > minPivot)) return false;
    d = std::sqrt(d);
    a[(size_t)j * k + j] = d;
    for (int i = j + 1; i < k; ++i) {
      double v = a[(size_t)i * k + j];
      for (int p = 0; p < j; ++p) v -= a[(size_t)i * k + p] * a[(size_t)j * k + p];
      a[(size_t)i * k + j] = v / d;
    }
  }
  return true;
}

void dense_cholesky_solve(const std::vector<double> &l, int k, std::vector<double> &b) {
  // Solves L y = b; b[p] already holds y for p < i.
  for (int i = 0; i < k; ++i) {
    double v = b[i];
    for (int p = 0; p < i; ++p) v -= l[(size_t)i * k + p] * b[p];
    b[i] = v / l[(size_t)i * k + i];
  }
  // Solves L' x = y, reading row i of L' down column i of l.
  for (int i = k - 1; i >= 0; --i) {
    double v = b[i];
    for (int p = i + 1; p < k; ++p) v -= l[(size_t)p * k + i] * b[p];
    b[i] = v / l[(size_t)i * k + i];
  }
}

}  // namespace ipm
