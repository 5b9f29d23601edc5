// A model's data as the public queries report it, to compare a model before and after
// calls that must leave it as it was.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kavor.h"

namespace kxtest {

struct ModelSnapshot {
  int dimsRc = -1, lpRc = -1, typeRc = -1, solRc = -1;
  int dims[11] = {};
  int sense = 0;
  double objConst = 0.0;
  std::vector<double> c, b, coef, l, u;
  std::vector<int> starts, lengths, rows;
  std::vector<char> conTypes, varTypes;
  double obj = 0.0;
  std::vector<double> x;

  bool operator==(const ModelSnapshot &o) const {
    return dimsRc == o.dimsRc && lpRc == o.lpRc && typeRc == o.typeRc && solRc == o.solRc &&
           std::equal(dims, dims + 11, o.dims) && sense == o.sense && objConst == o.objConst &&
           c == o.c && b == o.b && coef == o.coef && l == o.l && u == o.u &&
           starts == o.starts && lengths == o.lengths && rows == o.rows &&
           conTypes == o.conTypes && varTypes == o.varTypes && obj == o.obj && x == o.x;
  }
};

// Sizes, linear data, column types and the primal solution (when there is one).
inline ModelSnapshot snapshot(KXmodel m) {
  ModelSnapshot s;
  int *d = s.dims;
  s.dimsRc = KXgetDimensions(m, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8],
                             &d[9], &d[10]);
  if (s.dimsRc != 0) return s;
  const int n = d[0], rows = d[1], nz = d[3];
  s.c.resize(n);
  s.l.resize(n);
  s.u.resize(n);
  s.starts.resize(n + 1);
  s.lengths.resize(n);
  s.varTypes.resize(n + 1);
  s.b.resize(rows);
  s.conTypes.resize(rows + 1);
  s.coef.resize(nz);
  s.rows.resize(nz);
  s.lpRc = KXgetLPData(m, &s.sense, &s.objConst, s.c.data(), s.b.data(), s.conTypes.data(),
                       s.starts.data(), s.lengths.data(), s.coef.data(), s.rows.data(),
                       s.l.data(), s.u.data());
  // A column's entries compare in row order (edits may sort a column in place).
  if (s.lpRc == 0) {
    for (int j = 0; j < n; ++j) {
      std::vector<std::pair<int, double>> col;
      for (int k = s.starts[j]; k < s.starts[j] + s.lengths[j]; ++k)
        col.emplace_back(s.rows[k], s.coef[k]);
      std::sort(col.begin(), col.end());
      for (size_t k = 0; k < col.size(); ++k) {
        s.rows[s.starts[j] + k] = col[k].first;
        s.coef[s.starts[j] + k] = col[k].second;
      }
    }
  }
  s.typeRc = KXgetVarType(m, s.varTypes.data());
  s.x.resize(n);
  s.solRc = KXgetPrimalSolution(m, s.x.data());
  if (s.solRc == 0) (void)KXgetObjective(m, &s.obj);
  return s;
}

}  // namespace kxtest
