// Small quadratically constrained models given as lists of terms, for the tests of the
// global solver: c * x_i * x_j (j < 0: a linear term c * x_i) in the objective (row -1)
// or a row, loaded as linear data plus quadratic terms.
#pragma once

#include <string>
#include <vector>

#include "kavor.h"

namespace kxqcqp {

struct Term {
  int row, i, j;
  double c;
};

// Loads the terms into m with the given sense, row types, right-hand sides and column
// bounds (one per column); 0 or the first loader's error.
inline int load_terms(KXmodel m, int sense, const std::vector<Term> &terms, const std::string &rowTypes,
                      const std::vector<double> &rhs, const std::vector<double> &lower,
                      const std::vector<double> &upper) {
  const int n = static_cast<int>(lower.size()), rows = static_cast<int>(rhs.size());
  std::vector<double> c(static_cast<size_t>(n), 0.0);
  std::vector<std::vector<double>> a(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n), 0.0));
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (const Term &t : terms) {
    if (t.j < 0) {
      (t.row < 0 ? c[t.i] : a[t.row][t.i]) += t.c;
      continue;
    }
    qr.push_back(t.row);
    q1.push_back(t.i);
    q2.push_back(t.j);
    qv.push_back(t.i == t.j ? 2 * t.c : t.c);
  }
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < rows; ++i)
      if (a[i][j] != 0.0) {
        idx.push_back(i);
        val.push_back(a[i][j]);
      }
    beg.push_back(static_cast<int>(idx.size()));
  }
  int rc = KXloadLPData(m, rows, n, sense, 0.0, c.data(), rhs.data(), rowTypes.c_str(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(),
                        lower.data(), upper.data());
  if (rc || qr.empty()) return rc;
  return KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data());
}

}  // namespace kxqcqp
