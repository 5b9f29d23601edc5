// Integrality tests shared by the two phases of the integer-row pass.
#pragma once

#include <cmath>

// x is within tol of its nearest integer.
inline bool integral(double x, double tol) { return std::fabs(x - std::floor(x + 0.5)) <= tol; }
// The relative test of rescaled coefficients: |x - k| <= (|k| + 1) tol, k = trunc(x + tol).
inline bool integral_rel(double x, double tol) {
  const double k = std::trunc(x + tol);
  return std::fabs(x - k) <= (std::fabs(k) + 1.0) * tol;
}

struct MipPresolveCtx;
// Divides row r by sf in both matrices and the right-hand side, and marks it inexact.
void pre_divide_row(MipPresolveCtx *ctx, int r, double sf);
