// A small model of switched columns for the MIP presolve tests: eleven columns z_t
// (cost 10 + t, [0, ub[t]]) meeting sum z >= 3, each switched by its own binary x_t
// (cost ind[t]) through z_t - 5 x_t <= 0; with plain, a column w of cost 30 without
// bounds joins the demand row.  Columns: the z's, the x's, then w.
#pragma once

#include <string>
#include <vector>

#include "api_support.h"

namespace kxtest {

inline DenseLp switched_demand_model(const std::vector<double> &ind, const std::vector<double> &ub, bool plain,
                                     std::string *types) {
  const int s = 11, n = 2 * s + (plain ? 1 : 0);
  DenseLp lp;
  lp.c.assign(n, 0.0);
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1.0);
  for (int t = 0; t < s; ++t) {
    lp.c[t] = 10.0 + t, lp.c[s + t] = ind[t], lp.u[t] = ub[t];
    std::vector<double> row(n, 0.0);
    row[t] = 1, row[s + t] = -5;
    lp.a.push_back(row), lp.b.push_back(0), lp.types += 'L';
  }
  std::vector<double> demand(n, 0.0);
  for (int t = 0; t < s; ++t) demand[t] = 1;
  if (plain) demand[n - 1] = 1, lp.c[n - 1] = 30, lp.l[n - 1] = -1e30, lp.u[n - 1] = 1e30;
  lp.a.push_back(demand), lp.b.push_back(3), lp.types += 'G';
  *types = std::string(s, 'C') + std::string(s, 'I') + (plain ? "C" : "");
  return lp;
}

}  // namespace kxtest
