// Cholesky factor and solves of a small dense symmetric matrix (row major).
#pragma once

#include <vector>

namespace ipm {

// In place: the lower triangle of a becomes L with a = L L'.  False unless every pivot
// before its square root exceeds minPivot.
bool dense_cholesky(std::vector<double> &a, int k, double minPivot = 0.0);

// b := (L L')^-1 b for the factor l of dense_cholesky.
void dense_cholesky_solve(const std::vector<double> &l, int k, std::vector<double> &b);

}  // namespace ipm
