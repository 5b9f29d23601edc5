// Small MIPs whose integer columns are boxed by rows rather than by their bounds (the
// model may leave a side unbounded), with at most one continuous column: the optimum by
// enumeration of the box, and one solve with presolve and node tightening off, so that
// the rows bounding the columns stay rows, checked against it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace boxedmip {

constexpr double kInf = 1e30;

// A model whose integer columns lie in the box [lo, hi] through its rows, with at most
// one continuous column (the last one, in [l, u] of the model).
struct BoxedModel {
  kxtest::DenseLp lp;
  std::string vtypes;
  std::vector<int> lo, hi;  // the box of each integer column
};

// The best objective over the integer points of the box; the continuous column takes its
// best value in the interval that the rows leave it.  With nothing feasible: kInf for a
// minimisation, -kInf for a maximisation.
inline double enumerated_optimum(const BoxedModel &m, std::vector<double> *best_x) {
  const kxtest::DenseLp &lp = m.lp;
  const int n = lp.cols(), ni = static_cast<int>(m.lo.size());
  const double s = lp.sense == KX_MAX ? -1.0 : 1.0;
  double best = kInf;
  std::vector<int> x(m.lo);
  while (true) {
    double ylo = -kInf, yhi = kInf;
    if (ni < n) {
      ylo = lp.l[n - 1];
      yhi = lp.u[n - 1];
    }
    bool ok = true;
    for (int i = 0; i < lp.rows() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < ni; ++j) act += lp.a[i][j] * x[j];
      const double a = ni < n ? lp.a[i][n - 1] : 0.0, r = lp.b[i] - act;
      const char t = lp.types[i];
      if (a == 0.0) {
        ok = t == 'L' ? r >= -1e-9 : t == 'G' ? r <= 1e-9 : std::fabs(r) <= 1e-9;
        continue;
      }
      const double q = r / a;
      if (t == 'E' || (t == 'L') == (a > 0.0)) yhi = std::fmin(yhi, q);
      if (t == 'E' || (t == 'L') != (a > 0.0)) ylo = std::fmax(ylo, q);
    }
    if (ok && ylo <= yhi + 1e-9) {
      double obj = 0.0;
      for (int j = 0; j < ni; ++j) obj += lp.c[j] * x[j];
      double y = 0.0;
      if (ni < n) {
        y = s * lp.c[n - 1] > 0.0 ? ylo : yhi;
        obj += lp.c[n - 1] * y;
      }
      if (s * obj < best) {
        best = s * obj;
        if (best_x) {
          best_x->assign(x.begin(), x.end());
          if (ni < n) best_x->push_back(y);
        }
      }
    }
    int j = 0;
    while (j < ni && x[j] == m.hi[j]) x[j] = m.lo[j], ++j;
    if (j == ni) break;
    ++x[j];
  }
  return s * best;
}

// A setting of the solve: whether the heuristics and the cuts run, and the root cut
// classes when they do (-1: the default mask).
struct Setting {
  const char *what;
  bool heuristics, cuts;
  int cutLevelTop = -1;
};

// Solves with presolve and node tightening off and checks the optimum `expected`, the
// point's rows, bounds and integrality and its objective.
inline void expect_optimum(const BoxedModel &m, double expected, const Setting &s) {
  ::EnvModel em;
  ASSERT_EQ(mipapi::load_mip(em.model, m.lp, m.vtypes), 0) << s.what;
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, 0), 0);
  if (!s.heuristics) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  }
  if (!s.cuts) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, 0), 0);
  } else if (s.cutLevelTop >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, s.cutLevelTop), 0);
  }
  // The limit only guards against an endless search; the solves take milliseconds.
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 10.0), 0);
  const mipapi::Result r = mipapi::solve(em.model);
  ASSERT_EQ(r.rc, 0) << s.what;
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << s.what;
  EXPECT_NEAR(r.obj, expected, 1e-6) << s.what;
  ASSERT_EQ(r.x.size(), m.lp.c.size());
  mipapi::expect_rows_met(m.lp, r.x, s.what);
  double obj = 0.0;
  for (size_t j = 0; j < r.x.size(); ++j) {
    obj += m.lp.c[j] * r.x[j];
    EXPECT_GE(r.x[j], m.lp.l[j] - 1e-9) << s.what << " column " << j;
    EXPECT_LE(r.x[j], m.lp.u[j] + 1e-9) << s.what << " column " << j;
    if (m.vtypes[j] == 'I') {
      EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << s.what << " column " << j;
    }
  }
  EXPECT_NEAR(obj, r.obj, 1e-6) << s.what;
}

}  // namespace boxedmip
