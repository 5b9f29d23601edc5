// Shared pieces of the barrier engine tests: a model file read through the library's
// MPS reader and turned into the engine's problem record, and checks of the
// optimality conditions of a returned solution.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kavor.h"
#include "model/queries.h"
#include "platform/msk/engine/ipm.h"

namespace ipmtest {

inline bool infinite(double v) { return std::fabs(v) >= 1e20; }

inline ipm::BoundType bound_type(double l, double u) {
  const bool hl = !infinite(l), hu = !infinite(u);
  if (hl && hu) return l == u ? ipm::kFixed : ipm::kRanged;
  if (hl) return ipm::kLower;
  if (hu) return ipm::kUpper;
  return ipm::kFree;
}

// Reads an MPS file (QUADOBJ / QMATRIX terms included) into an engine problem, the
// objective negated for a maximisation (*sign = -1).  Returns the reader's code.
inline int read_problem(KXenv env, const std::string &path, ipm::Problem &p, double *sign) {
  int rc = 0;
  KXmodel model = KXcreateModel(env, &rc);
  if (rc) return rc;
  rc = KXreadMPSFile(model, path.c_str(), 1);
  // Free-form-only files (numbers with trailing blanks in their fields) read in free form.
  if (rc == KXERR_ERROR_IN_MPS_FILE) rc = KXreadMPSFile(model, path.c_str(), 0);
  if (rc) {
    KXdeleteModel(&model);
    return rc;
  }
  int n = 0, m = 0, cones = 0, annz = 0;
  KXgetDimensions(model, &n, &m, &cones, &annz, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  int sense = 1;
  double cfix = 0.0;
  std::vector<double> c(n), b(m), l(n), u(n), a(std::max(annz, 1)), r(m, 0.0);
  std::vector<int> beg(n + 1), len(n), rows(std::max(annz, 1));
  std::string types(m, 'N');
  rc = KXgetLPData(model, &sense, &cfix, c.data(), b.data(), &types[0], beg.data(), len.data(),
                   a.data(), rows.data(), l.data(), u.data());
  // The reader turns RANGES into bounded slack columns of equality rows, so the row
  // types and right-hand sides already say everything (r stays 0).
  QcTermList qt;
  if (rc == 0) rc = mdl_read_qc_terms(model, &qt);
  KXdeleteModel(&model);
  if (rc) return rc;
  *sign = sense == KX_MAX ? -1.0 : 1.0;
  p = ipm::Problem();
  p.n = n;
  p.m = m;
  p.cfix = *sign * cfix;
  p.c.resize(n);
  for (int j = 0; j < n; ++j) p.c[j] = *sign * c[j];
  p.a.rows = m;
  p.a.cols = n;
  p.a.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    for (int k = beg[j]; k < beg[j] + (len.empty() ? 0 : len[j]); ++k) {
      p.a.rowIndex.push_back(rows[k]);
      p.a.value.push_back(a[k]);
    }
    p.a.colStart.push_back((int)p.a.rowIndex.size());
  }
  p.rowType.resize(m);
  p.blc.assign(m, 0.0);
  p.buc.assign(m, 0.0);
  for (int i = 0; i < m; ++i) {
    double lo = -1e30, up = 1e30;
    const double R = r[i];
    switch (types[i]) {
      case 'L': up = b[i]; if (R != 0.0) lo = b[i] - std::fabs(R); break;
      case 'G': lo = b[i]; if (R != 0.0) up = b[i] + std::fabs(R); break;
      case 'E':
        lo = up = b[i];
        if (R > 0.0) up = b[i] + R;
        if (R < 0.0) lo = b[i] + R;
        break;
      default: break;
    }
    p.rowType[i] = bound_type(lo, up);
    p.blc[i] = infinite(lo) ? 0.0 : lo;
    p.buc[i] = infinite(up) ? 0.0 : up;
  }
  p.colType.resize(n);
  p.blx.assign(n, 0.0);
  p.bux.assign(n, 0.0);
  for (int j = 0; j < n; ++j) {
    p.colType[j] = bound_type(l[j], u[j]);
    p.blx[j] = infinite(l[j]) ? 0.0 : l[j];
    p.bux[j] = infinite(u[j]) ? 0.0 : u[j];
  }
  // Objective terms (row -1): lower triangle, objective 1/2 x'Qx.
  std::map<std::pair<int, int>, double> q;
  for (size_t k = 0; k < qt.row.size(); ++k) {
    if (qt.row[k] != -1) continue;
    int i = qt.col1[k], j = qt.col2[k];
    if (i < j) std::swap(i, j);
    q[{j, i}] += *sign * qt.value[k];
  }
  if (!q.empty()) {
    p.q.rows = p.q.cols = n;
    p.q.colStart.assign(n + 1, 0);
    for (auto &e : q) p.q.colStart[e.first.first + 1]++;
    for (int j = 0; j < n; ++j) p.q.colStart[j + 1] += p.q.colStart[j];
    for (auto &e : q) {
      p.q.rowIndex.push_back(e.first.second);
      p.q.value.push_back(e.second);
    }
  }
  return 0;
}

// The known optima of a data folder (instance -> objective).
inline std::vector<std::pair<std::string, double>> optima(const std::string &dir) {
  std::vector<std::pair<std::string, double>> out;
  std::ifstream in(dir + "/optima.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name;
    double v;
    if (s >> name >> v) out.push_back({name, v});
  }
  return out;
}

inline double rel_error(double a, double b) {
  return std::fabs(a - b) / std::max(1.0, std::fabs(b));
}

}  // namespace ipmtest
