// Branching on integer columns that have no bound on one side in the model, with presolve
// and node tightening off so that the rows bounding them stay rows.
//
// Strong branching keeps a candidate's value truncated toward zero as its floor; below
// zero (a negative fraction) the children are x <= floor - 1 and x >= floor.  A candidate
// at -0.97 in [-2, 0] has the floor 0, its upper bound: reading the children as
// x <= floor and x >= floor + 1 took it for settled, dropped it, and asked for the node to
// be solved again, which gave the same point and the same drop until the time limit.
//
// The tableau row of a candidate also bounds it globally through the slacks of its rows.
// A slack without a global bound was summed as 1e30 times its multiplier, which stays
// below the 1e29 taken as infinite when the multiplier is small; the implied bound of
// about 1e29 was then cast to an int, and the column's upper bound became -2147483648
// (the model came out infeasible).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kInf = 1e30;

// A model whose integer columns lie in the box [lo, hi] through its rows, with at most
// one continuous column (the last one, in [l, u] of the model).
struct BoxedModel {
  kxtest::DenseLp lp;
  std::string vtypes;
  std::vector<int> lo, hi;  // the box of each integer column
};

// The best objective over the integer points of the box; the continuous column takes its
// best value in the interval that the rows leave it.  -kInf * sense when nothing is
// feasible.
double enumerated_optimum(const BoxedModel &m, std::vector<double> *best_x) {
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

// min x0 + 8 x2 - x4 - 7 x5 + 9.5 y; x0 <= 0, x3 <= 0 and x5 <= 3 have no lower bound
// and x1 >= -1 no upper bound in the model; the rows 2 x5 >= -2, 2 x0 >= -6, x1 <= 1 and
// x3 >= -1 box them.  The first branching leaves x0 in [-2, 0] at -0.97.
BoxedModel negative_candidate_at_its_upper_bound() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MIN;
  lp.c = {1, 0, 8, 0, -1, -7, 9.5};
  lp.l = {-kInf, -1, -3, -kInf, -3, -kInf, -1};
  lp.u = {0, kInf, -1, 0, -2, 3, 3};
  lp.a = {{0, 0, 0, 0, 0, 2, 0},      {2, 0, 0, 0, 0, 0, 0},
          {0, 1, 0, 0, 0, 0, 0},      {-6, 3, 9, 0, -9, 1.5, -1.5},
          {0, 0, 0, 1, 0, 0, 0},      {0, 1.5, 0, -4.5, 1.5, 4.5, -6}};
  lp.b = {-2, -6, 1, 3, -1, -4};
  lp.types = "GGLEGL";
  m.vtypes = "IIIIIIC";
  m.lo = {-3, -1, -3, -1, -3, -1};
  m.hi = {0, 1, -1, 0, -2, 3};
  return m;
}

// The model the one above was cut down from: nine columns, ten rows, the cuts on.
BoxedModel negative_candidate_with_cuts() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MIN;
  lp.c = {1, 0, 9, 8, 2, -1, -7, 1.5, 9.5};
  lp.l = {-kInf, -kInf, -1, -3, -kInf, -3, -kInf, -2, -1};
  lp.u = {0, 1, kInf, -1, 0, -2, 3, kInf, 3};
  lp.a = {{0, 1, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 1, 0},
          {3, 7.5, -7.5, -4.5, -6, 0, -9, 0, 0}, {0, 0, 0, 0, 0, 0, 2, 0, 0},
          {2, 0, 0, 0, 0, 0, 0, 0, 0},          {4.5, 0, 0, 0, 4.5, 9, 9, 0, 0},
          {0, 0, 1, 0, 0, 0, 0, 0, 0},          {-6, 0, 3, 9, 0, -9, 1.5, 0, -1.5},
          {0, 0, 0, 0, 1, 0, 0, 0, 0},          {0, 0, 1.5, 0, -4.5, 1.5, 4.5, 0, -6}};
  lp.b = {-2, 1, 8, -2, -6, -4, 1, 3, -1, -4};
  lp.types = "GLLGGLLEGL";
  m.vtypes = "IIIIIIICC";
  return m;
}

// max 2 x0; x2 and x3 are free in the model, the rows -x2 >= -1, x2 >= -3, x3 >= -2,
// -6 x3 >= 9 and -x3 >= 1 box them to [-3, 1] and {-2}.
BoxedModel free_columns_boxed_by_rows() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {2, 0, 0, 0};
  lp.l = {-3, -2, -kInf, -kInf};
  lp.u = {0, 2, kInf, kInf};
  lp.a = {{-6, 6, 7.5, 6}, {0, 0, -1, 0}, {0, 0, 0, 1}, {4.5, 6, 10.5, 0},
          {0, 0, 0, -6},   {0, 0, 1, 0},  {0, 0, 0, -1}};
  lp.b = {4.5, -1, -2, 3, 9, -3, 1};
  lp.types = "GGGLGGG";
  m.vtypes = "IIII";
  m.lo = {-3, -2, -3, -2};
  m.hi = {0, 2, 1, -2};
  return m;
}

struct Setting {
  const char *what;
  bool heuristics, cuts;
};

// Solves with presolve and node tightening off and checks the optimum `expected`, the
// point's rows, bounds and integrality and its objective.
void expect_optimum(const BoxedModel &m, double expected, const Setting &s) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, m.lp, m.vtypes), 0) << s.what;
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, 0), 0);
  if (!s.heuristics) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  }
  if (!s.cuts) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, 0), 0);
  }
  // The limit only ends the endless re-solve of a faulty build; the solves take
  // milliseconds.
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 10.0), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0) << s.what;
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << s.what;
  EXPECT_NEAR(r.obj, expected, 1e-6) << s.what;
  ASSERT_EQ(r.x.size(), m.lp.c.size());
  expect_rows_met(m.lp, r.x, s.what);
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

}  // namespace

TEST(MipUnboundedIntegerBranching, NegativeCandidateAtItsUpperBoundIsBranchedOn) {
  const BoxedModel m = negative_candidate_at_its_upper_bound();
  std::vector<double> xBest;
  const double best = enumerated_optimum(m, &xBest);
  ASSERT_DOUBLE_EQ(best, -24.5);
  expect_optimum(m, best, {"heuristics and cuts off", false, false});
  expect_optimum(m, best, {"heuristics off", false, true});
  expect_optimum(m, best, {"heuristics and cuts on", true, true});
  // The nine-column model (optimum from Clp over each integer point): its rows box x0 to [-3, 0], x1 to [-2, 1], x2 to [-1, 1],
  // x4 to [-1, 0] and x6 to [-1, 3]; the optimum -34 is at
  // (-1, -2, -1, -3, 0, -3, 0, -2, 0).
  BoxedModel nine = negative_candidate_with_cuts();
  const std::vector<double> point = {-1, -2, -1, -3, 0, -3, 0, -2, 0};
  expect_rows_met(nine.lp, point, "the nine-column optimum");
  expect_optimum(nine, -34.0, {"nine columns, heuristics and cuts on", true, true});
  expect_optimum(nine, -34.0, {"nine columns, heuristics off", false, true});
}

TEST(MipUnboundedIntegerBranching, FreeColumnsBoxedByRowsKeepTheirPoints) {
  const BoxedModel m = free_columns_boxed_by_rows();
  std::vector<double> xBest;
  const double best = enumerated_optimum(m, &xBest);
  ASSERT_DOUBLE_EQ(best, -4.0);
  ASSERT_EQ(xBest, (std::vector<double>{-2, 2, -1, -2}));
  expect_optimum(m, best, {"heuristics and cuts off", false, false});
  expect_optimum(m, best, {"heuristics off", false, true});
  expect_optimum(m, best, {"heuristics and cuts on", true, true});
}
