/*
 * Solves y'B = rhs' through spx_btran in arrays the object owns; allocate must succeed first, and
 * out is meaningful only after solve returns 0.
 */
#include "simplex/scratch_btran.h"

bool SpxScratchBtran::allocate(int m) {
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

int SpxScratchBtran::solve(SimplexWork *w) {
  LuVector in{-1, rhsIdx_.data(), rhs.data()};
  SpxVector res;
  res.count = -1;
  res.indices = outIdx_.data();
  res.values = out.data();
  res.nDenseSolves = res.nSparseSolves = 0;
  res.capacity = m_ + 1;
  if (const int rc = spx_btran(w, &in, &res)) return rc;
  // A nonnegative count marks a packed result, values[k] belonging to indices[k], so it is
  // scattered over zeros.
  if (res.count >= 0) {
    std::vector<double> dense(static_cast<size_t>(m_) + 1, 0.0);
    for (int k = 0; k < res.count; ++k) dense[res.indices[k]] = res.values[k];
    out.swap(dense);
  }
  return 0;
}
