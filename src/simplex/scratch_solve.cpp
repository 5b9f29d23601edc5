#include "simplex/scratch_solve.h"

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

int SpxScratchSolve::solve(SimplexWork *w, bool transposed) {
  LuVector in{-1, rhsIdx_.data(), rhs.data()};
  SpxVector res;
  res.count = -1;
  res.indices = outIdx_.data();
  res.values = out.data();
  res.nDenseSolves = res.nSparseSolves = 0;
  res.capacity = m_ + 1;
  if (const int rc = transposed ? spx_btran(w, &in, &res) : spx_ftran(w, &in, &res, 0)) return rc;
  if (res.count >= 0) {
    std::vector<double> dense(static_cast<size_t>(m_) + 1, 0.0);
    for (int k = 0; k < res.count; ++k) dense[res.indices[k]] = res.values[k];
    out.swap(dense);
  }
  return 0;
}
