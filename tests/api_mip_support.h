// Helpers of the KXsolveMIP tests: a model loaded with its column types, one solve with
// everything it reports, a small model whose root is fractional, and the model's data
// in a form that a solve may not change.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace mipapi {

// What one KXsolveMIP reports: its return code, status, objective, best bound and point.
struct Result {
  int rc = -1;
  int status = -1;
  double obj = 0.0, bound = 0.0;
  std::vector<double> x;
};

// The MIP solution the model holds, as solve() reports it, without solving (rc is that
// of the status query).
inline Result held(KXmodel m) {
  Result r;
  r.rc = KXgetMIPSolutionStatus(m, &r.status);
  int n = 0;
  KXgetDimensions(m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  r.x.assign(n, 0.0);
  KXgetMIPSolution(m, &r.obj, r.x.data());
  KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &r.bound);
  return r;
}

inline Result solve(KXmodel m) {
  int status = -1;
  const int rc = KXsolveMIP(m, &status);
  Result r = held(m);
  r.rc = rc;
  r.status = status;
  return r;
}

// Reads the MPI file `file` of the test data folder into m and fixes each listed
// column at its value (both bounds).
inline void read_mpi_fixed(KXmodel m, const std::string &file,
                           const std::vector<std::pair<int, double>> &fixed) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  ASSERT_EQ(KXreadMPIFile(m, path.c_str()), 0) << file;
  for (const auto &f : fixed) {
    int j = f.first;
    double v = f.second;
    ASSERT_EQ(KXmodifyLowerBounds(m, 1, &j, &v), 0);
    ASSERT_EQ(KXmodifyUpperBounds(m, 1, &j, &v), 0);
  }
}

// Expects the point x to meet every bounded row of lp to 1e-6 (absolute).
inline void expect_rows_met(const kxtest::DenseLp &lp, const std::vector<double> &x,
                            const std::string &where) {
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    const char t = lp.types[i];
    if (t == 'N') continue;  // a free row holds no bound
    EXPECT_TRUE(t == 'L' ? act <= lp.b[i] + 1e-6 : t == 'G' ? act >= lp.b[i] - 1e-6
                                                          : std::fabs(act - lp.b[i]) <= 1e-6)
        << where << " row " << i;
  }
}

// max 3x1 + 2x2, x1 + x2 <= 1, x binary: optimum 3, then 2, then 0.
inline kxtest::DenseLp pick_one() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, 2};
  lp.a = {{1, 1}};
  lp.b = {1};
  lp.types = "L";
  lp.l = {0, 0};
  lp.u = {1, 1};
  return lp;
}

inline int load_mip(KXmodel m, const kxtest::DenseLp &lp, const std::string &types) {
  const int rc = kxtest::load(m, lp);
  if (rc) return rc;
  return KXloadVarType(m, types.c_str());
}

// A setting of the MIP solve under which a test runs: the presolve level (-1 keeps the
// default) and whether the heuristics and the cuts run.
struct Setting {
  const char *name;
  int prelevel;
  bool heuristics = true, cuts = true;
};

// Puts the setting on the model; the first failing setter's code, or 0.
inline int apply(KXmodel m, const Setting &s) {
  int rc = 0;
  if (s.prelevel >= 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, s.prelevel);
  if (!rc && !s.heuristics) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0);
  if (!rc && !s.heuristics) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0);
  if (!rc && !s.cuts) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, 0);
  if (!rc && !s.cuts) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, 0);
  return rc;
}

// One solve with the heuristics off (their points would hide a wrong verdict of presolve
// or of the root), at MIP presolve level `level` (-1 keeps the default); rc -1 when the
// model does not load.
inline Result solve_without_heuristics(const kxtest::DenseLp &lp, const std::string &types,
                                       int level) {
  ::EnvModel em;
  if (load_mip(em.model, lp, types) != 0 ||
      KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0) != 0 ||
      KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0) != 0 ||
      (level >= 0 && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level) != 0))
    return Result();
  return solve(em.model);
}

// max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6, x, y >= 0 (sense KX_MAX), or the same as
// min -5x - 4y (KX_MIN): the relaxation's optimum 21 lies at (3, 1.5), the integer
// optimum 20 at (4, 0).
inline kxtest::DenseLp two_items(int sense) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = sense == KX_MAX ? std::vector<double>{5, 4} : std::vector<double>{-5, -4};
  lp.a = {{6, 4}, {1, 2}};
  lp.b = {24, 6};
  lp.types = "LL";
  lp.l = {0, 0};
  lp.u = {1e30, 1e30};
  return lp;
}

// A model's data as loaded, for checking points against it.
struct Original {
  int n = 0, m = 0, sense = 1;
  double c0 = 0.0;
  std::vector<double> c, b, l, u, a;
  std::vector<char> types, vtypes;
  std::vector<int> starts, lens, rows;

  void read(KXmodel model) {
    int nz = 0;
    ASSERT_EQ(KXgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    c.resize(n);
    b.resize(m);
    l.resize(n);
    u.resize(n);
    a.resize(nz);
    rows.resize(nz);
    types.resize(m + 1);
    vtypes.resize(n + 1);
    starts.resize(n + 1);
    lens.resize(n);
    ASSERT_EQ(KXgetLPData(model, &sense, &c0, c.data(), b.data(), types.data(), starts.data(),
                          lens.data(), a.data(), rows.data(), l.data(), u.data()),
              0);
    ASSERT_EQ(KXgetVarType(model, vtypes.data()), 0);
  }

  double objective(const std::vector<double> &x) const { return objective(x.data()); }
  double objective(const double *x) const {
    double v = c0;
    for (int j = 0; j < n; ++j) v += c[j] * x[j];
    return v;
  }

  // Largest violation of a row (relative to 1 + |rhs|), a bound or integrality.
  double violation(const std::vector<double> &x) const { return violation(x.data()); }
  double violation(const double *x) const {
    std::vector<double> act(m, 0.0);
    double v = 0.0;
    for (int j = 0; j < n; ++j) {
      v = std::max({v, l[j] - x[j], x[j] - u[j]});
      if (vtypes[j] == 'I' || vtypes[j] == 'B') v = std::max(v, std::fabs(x[j] - std::round(x[j])));
      for (int k = starts[j]; k < starts[j] + lens[j]; ++k) act[rows[k]] += a[k] * x[j];
    }
    for (int i = 0; i < m; ++i) {
      double d = 0.0;
      if (types[i] == 'L') d = act[i] - b[i];
      else if (types[i] == 'G') d = b[i] - act[i];
      else if (types[i] == 'E') d = std::fabs(act[i] - b[i]);
      v = std::max(v, d / (1.0 + std::fabs(b[i])));
    }
    return v;
  }
};

// The model's data with every column's entries in row order (the solve may sort the
// entries of a column; their order is no part of the model).
struct ModelData {
  mpstest::Snapshot s;
  std::vector<std::vector<std::pair<int, double>>> cols;
};

inline ModelData data_of(KXmodel m) {
  ModelData d;
  d.s = mpstest::take(m);
  for (int j = 0; j < d.s.n; ++j) {
    auto c = mpstest::column(d.s, j);
    std::sort(c.begin(), c.end());
    d.cols.push_back(c);
  }
  return d;
}

inline void expect_same(const ModelData &a, const ModelData &b, const std::string &what) {
  EXPECT_EQ(a.s.n, b.s.n) << what;
  EXPECT_EQ(a.s.m, b.s.m) << what;
  EXPECT_EQ(a.s.sense, b.s.sense) << what;
  EXPECT_EQ(a.s.objConst, b.s.objConst) << what;
  EXPECT_EQ(a.s.c, b.s.c) << what;
  EXPECT_EQ(a.s.b, b.s.b) << what;
  EXPECT_EQ(a.s.rowTypes, b.s.rowTypes) << what;
  EXPECT_EQ(a.s.colTypes, b.s.colTypes) << what;
  EXPECT_EQ(a.s.l, b.s.l) << what;
  EXPECT_EQ(a.s.u, b.s.u) << what;
  EXPECT_EQ(a.s.rowNames, b.s.rowNames) << what;
  EXPECT_EQ(a.s.colNames, b.s.colNames) << what;
  EXPECT_EQ(a.cols, b.cols) << what;
}

// A MIP given by its dense data and column types, with its known optimum.
struct MipOptimumCase {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  double optimum;
};

// A MIP with a known optimum and an optimal point, and the integer parameters of the
// solve that must reach it.
struct KnownOptimumCase {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;  // empty: every column binary
  std::vector<double> xOpt;
  double optimum;
  std::vector<std::pair<int, int>> params;
};

// Checks that the case's point is optimal as stated (its value, the rows), then solves
// the model under the case's parameters and expects the optimum, status optimal and a
// best bound that does not pass it.
inline void expect_known_optimum(KnownOptimumCase c) {
  if (c.types.empty()) c.types.assign(c.lp.c.size(), 'B');
  double value = 0.0;
  for (size_t j = 0; j < c.xOpt.size(); ++j) value += c.lp.c[j] * c.xOpt[j];
  ASSERT_NEAR(value, c.optimum, 1e-9) << c.name;
  expect_rows_met(c.lp, c.xOpt, c.name);

  mpstest::EnvModel em;
  ASSERT_EQ(load_mip(em.model, c.lp, c.types), 0) << c.name;
  for (const auto &p : c.params) ASSERT_EQ(KXsetModelIntParameter(em.model, p.first, p.second), 0) << c.name;
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0) << c.name;
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name;
  EXPECT_NEAR(r.obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum))) << c.name;
  const double s = c.lp.sense == KX_MAX ? 1.0 : -1.0;
  EXPECT_GE(s * r.bound, s * c.optimum - 1e-6 * (1.0 + std::fabs(c.optimum))) << c.name;
}

}  // namespace mipapi
