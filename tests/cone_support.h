// Support for the mixed-integer cone tests: loading a small model given by dense rows
// and measuring how far a point lies outside its cones.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"

namespace kxtest {

// Loads min/max c x over the dense rows (rowTypes and rhs one entry per row), the
// column bounds and types, and the cones.
inline int load_dense_cone_model(KXmodel m, int sense, const std::vector<double> &c, const std::vector<double> &l,
                                 const std::vector<double> &u, const char *colTypes,
                                 const std::vector<std::vector<double>> &rows, const std::string &rowTypes,
                                 const std::vector<double> &rhs, const std::string &coneTypes,
                                 const std::vector<int> &coneBeg, const std::vector<int> &members) {
  const int n = static_cast<int>(c.size()), nr = static_cast<int>(rows.size());
  std::vector<int> beg(1, 0), idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < nr; ++i)
      if (rows[i][j] != 0.0) {
        idx.push_back(i);
        val.push_back(rows[i][j]);
      }
    beg.push_back(static_cast<int>(idx.size()));
  }
  const int noIndex[1] = {0};
  const double noValue[1] = {0.0};
  int rc = KXloadLPData(m, nr, n, sense, 0.0, c.data(), nr ? rhs.data() : noValue, rowTypes.c_str(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.empty() ? noValue : val.data(),
                        idx.empty() ? noIndex : idx.data(), l.data(), u.data());
  if (rc == 0)
    rc = KXloadConeData(m, static_cast<int>(coneTypes.size()), coneTypes.c_str(), coneBeg.data(), members.data());
  if (rc == 0) rc = KXloadVarType(m, colTypes);
  return rc;
}

// Largest violation of the cones at x: the tail's norm over the heads' geometric mean
// (sqrt(2 h0 h1)) for a rotated cone, over the head for a plain one.
inline double cone_excess(const std::string &coneTypes, const std::vector<int> &coneBeg,
                          const std::vector<int> &members, const std::vector<double> &x) {
  double worst = 0.0;
  for (size_t k = 0; k < coneTypes.size(); ++k) {
    const int b = coneBeg[k], e = coneBeg[k + 1];
    const bool rot = coneTypes[k] == 'R';
    double sq = 0.0;
    for (int p = b + (rot ? 2 : 1); p < e; ++p) sq += x[members[p]] * x[members[p]];
    const double h0 = x[members[b]];
    const double v = rot ? std::sqrt(sq) - std::sqrt(2.0 * std::max(0.0, h0) * std::max(0.0, x[members[b + 1]]))
                         : std::sqrt(sq) - h0;
    worst = std::max(worst, v);
  }
  return worst;
}

}  // namespace kxtest
