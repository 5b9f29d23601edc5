/*
 * Runs basis solves in arrays the object owns and leaves a dense result in out. The basic-value
 * and price routines overwrite rhs, then share one private solve with btran and ftran. allocate
 * must come first, sized for the context's rows.
 */
#include "simplex/scratch_solve.h"

#include <algorithm>

bool SpxScratchSolve::allocate(int m) {
  try {
    const size_t size = static_cast<size_t>(m) + 1;
    rhs.assign(size, 0.0);
    out.assign(size, 0.0);
    rhsIdx_.assign(size, 0);
    outIdx_.assign(size, 0);
  } catch (...) {
    return false;
  }
  m_ = m;
  return true;
}

int SpxScratchSolve::btran(SimplexWork *w) { return solve(w, true); }

int SpxScratchSolve::ftran(SimplexWork *w) { return solve(w, false); }

int SpxScratchSolve::basic_values(SimplexWork *w, const double *shift) {
  std::fill(rhs.begin(), rhs.end(), 0.0);
  for (int i = 0; i < w->m; ++i) rhs[i] = w->padRhs[i] + (shift ? shift[i] : 0.0);
  // Moves the nonbasic columns to the right-hand side: with b = 10, entry 2 and x = 3, the row
  // keeps 4 for the basic columns.
  spx_for_each_nonbasic_at_bound(w, [&](int j, double x) {
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      rhs[w->paiColIndex[q]] -= w->padColValue[q] * x;
  });
  return ftran(w);
}

int SpxScratchSolve::basic_prices(SimplexWork *w) {
  const int nm = w->n + w->m;
  std::fill(rhs.begin(), rhs.end(), 0.0);
  for (int p = 0; p < w->m; ++p) {
    const int j = w->paiHead[p];
    // Checked before j indexes padCost; out is still unchanged on this return.
    if (j < 0 || j >= nm) return -1;
    rhs[p] = w->padCost[j];
  }
  return btran(w);
}

int SpxScratchSolve::solve(SimplexWork *w, bool transposed) {
  LuVector in{-1, rhsIdx_.data(), rhs.data()};
  SpxVector res;
  res.count = -1;
  res.indices = outIdx_.data();
  res.values = out.data();
  res.nDenseSolves = res.nSparseSolves = 0;
  res.capacity = m_ + 1;
  if (const int rc = transposed ? spx_btran(w, &in, &res) : spx_ftran(w, &in, &res, 0)) return rc;
  // With count below zero, out is already dense by position.
  if (res.count >= 0) {
    std::vector<double> dense(static_cast<size_t>(m_) + 1, 0.0);
    for (int k = 0; k < res.count; ++k) dense[res.indices[k]] = res.values[k];
    out.swap(dense);
  }
  return 0;
}
