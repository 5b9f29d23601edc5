// Helpers of the MIP presolve tests on models with quadratic terms: the terms, one
// solve at a presolve level, the quadratic part of a row at a point, feasibility with
// the quadratic parts, and the walk over the integer points of a box.
#pragma once

#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

namespace mipquad {

// Terms (row, first column, second column, value) as KXloadQCData takes them; row -1 is
// the objective, a diagonal value d stands for d x^2 / 2.
struct Quad {
  std::vector<int> row, c1, c2;
  std::vector<double> q;
};

// Solves the model with its terms at a presolve level (-1: the default), with the
// presolve log kept in mipfam::log_text() when log is set.
inline mipapi::Result solve_quad(const kxtest::DenseLp &lp, const std::string &types, const Quad &quad, int level,
                                 bool log = false) {
  ::EnvModel em;
  mipapi::Result r;
  if (mipapi::load_mip(em.model, lp, types) != 0) return r;
  if (!quad.row.empty() && KXloadQCData(em.model, static_cast<int>(quad.row.size()), quad.row.data(),
                                        quad.c1.data(), quad.c2.data(), quad.q.data()) != 0)
    return r;
  if (level >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level);
  if (log) {
    mipfam::log_text().clear();
    KXsetModelLogfunc(em.model, mipfam::keep_log, nullptr);
    KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
  }
  return mipapi::solve(em.model);
}

// The quadratic part of row (-1 the objective) at x.
inline double quad_part(const Quad &quad, int row, const std::vector<double> &x) {
  double v = 0.0;
  for (size_t t = 0; t < quad.row.size(); ++t)
    if (quad.row[t] == row) v += (quad.c1[t] == quad.c2[t] ? 0.5 : 1.0) * quad.q[t] * x[quad.c1[t]] * x[quad.c2[t]];
  return v;
}

// The point meets the linear rows with their quadratic parts, bounds and integrality.
inline ::testing::AssertionResult qc_feasible(const kxtest::DenseLp &lp, const std::string &types, const Quad &quad,
                                              const std::vector<double> &x, double tol) {
  kxtest::DenseLp shifted = lp;
  for (int i = 0; i < lp.rows(); ++i) shifted.b[i] -= quad_part(quad, i, x);
  return mipfam::feasible(shifted, types, x, tol);
}

// The next integer point of the box of the first n columns (the first one varying
// fastest); false after the last.
inline bool next_point(const kxtest::DenseLp &lp, int n, std::vector<double> &x) {
  int k = 0;
  while (k < n && x[k] >= lp.u[k]) x[k] = lp.l[k], ++k;
  if (k == n) return false;
  x[k] += 1;
  return true;
}

}  // namespace mipquad
