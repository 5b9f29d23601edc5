// A column bound at or beyond the model's numeric infinity (KX_DPARAM_LP_INFINITY, here
// 1e20) bounds nothing, as the simplex reads it.  The layers that take 1e30 for the
// infinity read such a bound (1e25 here) as a limit: the ray checks of the simplex ended
// an unbounded model with 2019, presolve, the barrier and the external simplex engine
// reported it "optimal" at the bound, a column with a lower bound at 1e25 was placed
// there instead of leaving the model infeasible, presolve put an idle column with
// bounds at +-1e25 on its lower bound, and the barrier's free column came back with a
// status the basis check refused (2042).  Each model below has, under the default
// infinity with the bound at 1e30, the verdict and optimum listed; moved to 1e25 under
// the infinity 1e20 it must keep them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double B = 1e25;      // a bound beyond the infinity below
constexpr double kInfSetting = 1e20;

// A small model with a dense matrix (row-major), its verdict and optimum.
struct ColCase {
  const char *name;
  int n, m;
  std::vector<double> c;
  std::string rowTypes;
  std::vector<double> b, a, lo, up;
  const char *types;  // column types for the MIP cases, else null
  bool quadratic;     // objective plus x0^2 + x1^2
  int status;
  double objective;   // when the status is an optimum
  std::vector<double> x;  // the optimal point when it is unique
};

const std::vector<ColCase> &lp_cases() {
  static const std::vector<ColCase> cases = {
      // min -x0 + x1, x0 + x1 >= 1, 0 <= x0 <= B: x0 grows without limit.
      {"upper", 2, 1, {-1, 1}, "G", {1}, {1, 1}, {0, 0}, {B, 1e30}, nullptr, false,
       KX_STATUS_UNBOUNDED, 0, {}},
      // min x0, x0 - x1 <= 1, x0 >= -B, x1 <= 3.
      {"lower", 2, 1, {1, 0}, "L", {1}, {1, -1}, {-B, 0}, {1e30, 3}, nullptr, false,
       KX_STATUS_UNBOUNDED, 0, {}},
      // min -x0 - x1, x0 - x1 <= 1, both columns in [-B, B].
      {"both", 2, 1, {-1, -1}, "L", {1}, {1, -1}, {-B, -B}, {B, B}, nullptr, false,
       KX_STATUS_UNBOUNDED, 0, {}},
      // min x0 + 2 x1, x0 + x1 >= 2, x0 - x1 <= 1: finite at (1.5, 0.5).
      {"finite both", 2, 2, {1, 2}, "GL", {2, 1}, {1, 1, 1, -1}, {-B, 0}, {B, B}, nullptr, false,
       KX_STATUS_BASIC_OPTIMAL, 2.5, {1.5, 0.5}},
      // min -x0 + x1, x0 + x1 >= 1, -B <= x0 <= 3: at (3, 0).
      {"finite upper only", 2, 1, {-1, 1}, "G", {1}, {1, 1}, {-B, 0}, {3, B}, nullptr, false,
       KX_STATUS_BASIC_OPTIMAL, -3.0, {3, 0}},
      // min x1, x1 >= 1, x0 in [-B, B] in no row at no cost: x0 stays at zero.
      {"idle free", 2, 1, {0, 1}, "G", {1}, {0, 1}, {-B, 0}, {B, B}, nullptr, false,
       KX_STATUS_BASIC_OPTIMAL, 1.0, {0, 1}},
      // x0 >= B (x0 >= +infinity) or x0 <= -B: no value.
      {"lower at +B", 2, 1, {1, 1}, "G", {1}, {1, 1}, {B, 0}, {1e30, 1e30}, nullptr, false,
       KX_STATUS_INFEASIBLE, 0, {}},
      {"upper at -B", 2, 1, {1, 1}, "G", {1}, {1, 1}, {-1e30, 0}, {-B, 1e30}, nullptr, false,
       KX_STATUS_INFEASIBLE, 0, {}},
  };
  return cases;
}

const std::vector<ColCase> &qp_cases() {
  static const std::vector<ColCase> cases = {
      // min x0^2 + x1^2, x0 + x1 >= 2: at (1, 1).
      {"qp finite", 2, 1, {0, 0}, "G", {2}, {1, 1}, {-B, -B}, {B, B}, nullptr, true,
       KX_STATUS_OPTIMAL, 2.0, {1, 1}},
      // min x0^2 + x1^2 - x2, x0 + x1 + x2 >= 1, x2 <= B.
      {"qp unbounded", 3, 1, {0, 0, -1}, "G", {1}, {1, 1, 1}, {-B, -B, 0}, {B, B, B}, nullptr,
       true, KX_STATUS_UNBOUNDED, 0, {}},
  };
  return cases;
}

const std::vector<ColCase> &mip_cases() {
  static const std::vector<ColCase> cases = {
      {"int upper", 2, 1, {-1, 1}, "G", {1}, {1, 1}, {0, 0}, {B, 1e30}, "IC", false,
       KX_STATUS_UNBOUNDED, 0, {}},
      // The relaxation's (1.5, 0.5) is cut off: (1, 1) at 3.
      {"int finite both", 2, 2, {1, 2}, "GL", {2, 1}, {1, 1, 1, -1}, {-B, 0}, {B, B}, "IC", false,
       KX_STATUS_OPTIMAL, 3.0, {1, 1}},
      {"int finite upper only", 2, 1, {-1, 1}, "G", {1}, {1, 1}, {-B, 0}, {3.5, B}, "IC", false,
       KX_STATUS_OPTIMAL, -3.0, {3, 0}},
      // min -5x0 - 4x1 - 3x2 + x3 over three rows, every bound at B: (2, 0, 0, 0) at -10.
      {"int branching", 4, 3, {-5, -4, -3, 1}, "LLL", {5, 11, 8},
       {2, 3, 1, -1, 4, 1, 2, 0, 3, 4, 5, 0}, {0, 0, 0, 0}, {B, B, B, B}, "IIIC", false,
       KX_STATUS_OPTIMAL, -10.0, {2, 0, 0, 0}},
      {"int lower at +B", 2, 1, {1, 1}, "G", {1}, {1, 1}, {B, 0}, {1e30, 1e30}, "IC", false,
       KX_STATUS_INFEASIBLE, 0, {}},
  };
  return cases;
}

bool load(KXmodel model, const ColCase &c) {
  std::vector<int> beg, idx;
  std::vector<double> val;
  for (int j = 0; j < c.n; ++j) {
    beg.push_back(static_cast<int>(idx.size()));
    for (int i = 0; i < c.m; ++i)
      if (c.a[static_cast<size_t>(i * c.n + j)] != 0.0) {
        idx.push_back(i);
        val.push_back(c.a[static_cast<size_t>(i * c.n + j)]);
      }
  }
  beg.push_back(static_cast<int>(idx.size()));
  if (KXloadLPData(model, c.m, c.n, KX_MIN, 0.0, c.c.data(), c.b.data(), c.rowTypes.c_str(),
                   static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(),
                   c.lo.data(), c.up.data()))
    return false;
  if (c.quadratic) {
    const int rows[2] = {-1, -1}, cols[2] = {0, 1};
    const double q[2] = {2.0, 2.0};
    if (KXloadQCData(model, 2, rows, cols, cols, q)) return false;
  }
  if (c.types && KXloadVarType(model, c.types)) return false;
  return KXsetModelDouParameter(model, KX_DPARAM_LP_INFINITY, kInfSetting) == 0;
}

bool optimum(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
}

void expect_point(const ColCase &c, const std::vector<double> &x) {
  for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(c.x[j], x[j], 1e-6) << "x" << j;
}

void run_lp(const ColCase &c, int method, int external, int level) {
  SCOPED_TRACE(std::string(c.name) + " method " + std::to_string(method) + " external " +
               std::to_string(external) + " presolve " + std::to_string(level));
  EnvModel s;
  ASSERT_TRUE(s.model && load(s.model, c));
  ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, external));
  if (level >= 0) {
    ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
  }
  int status = -1;
  ASSERT_EQ(0, KXoptimize(s.model, method, &status));
  const bool either = c.status == KX_STATUS_INFEASIBLE && status == KX_STATUS_INFORUNB;
  EXPECT_TRUE(either || lp_status_matches(c.status, status)) << "status " << status;
  if (!optimum(c.status) || !optimum(status)) return;
  double obj = 0.0;
  ASSERT_EQ(0, KXgetObjective(s.model, &obj));
  EXPECT_NEAR(c.objective, obj, 1e-6);
  std::vector<double> x(static_cast<size_t>(c.n));
  ASSERT_EQ(0, KXgetPrimalSolution(s.model, x.data()));
  expect_point(c, x);
  if (c.quadratic) return;
  // A column whose bounds are both beyond the infinity is free: nonbasic only at zero.
  std::vector<int> cs(static_cast<size_t>(c.n)), rs(static_cast<size_t>(c.m));
  ASSERT_EQ(0, KXgetBasis(s.model, cs.data(), rs.data()));
  for (int j = 0; j < c.n; ++j) {
    if (c.lo[j] <= -B && c.up[j] >= B && cs[j] < 0) {
      EXPECT_EQ(KX_BASTYPE_FNUL, cs[j]) << "x" << j;
    }
  }
}

// Every LP method, with the library's simplex and with the external engine, with and
// without presolve (-1: the default level).
TEST(LpColumnsBeyondModelInfinity, LpVerdicts) {
  for (const ColCase &c : lp_cases())
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER,
                       KX_METHOD_AUTO})
      for (int external : {0, 1})
        for (int level : {0, -1}) {
          if (external && method == KX_METHOD_BARRIER) continue;
          run_lp(c, method, external, level);
        }
}

// The quadratic path (barrier, and the automatic choice that takes it).
TEST(LpColumnsBeyondModelInfinity, QpVerdicts) {
  for (const ColCase &c : qp_cases())
    for (int method : {KX_METHOD_BARRIER, KX_METHOD_AUTO})
      for (int level : {0, -1}) run_lp(c, method, 0, level);
}

TEST(LpColumnsBeyondModelInfinity, MipVerdicts) {
  for (const ColCase &c : mip_cases())
    for (int external : {0, 1})
      for (int level : {0, -1}) {
        SCOPED_TRACE(std::string(c.name) + " external " + std::to_string(external) +
                     " presolve " + std::to_string(level));
        EnvModel s;
        ASSERT_TRUE(s.model && load(s.model, c));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, external));
        if (level >= 0) {
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_MIP_PRELEVEL, level));
        }
        int status = -1;
        ASSERT_EQ(0, KXsolveMIP(s.model, &status));
        EXPECT_TRUE(lp_status_matches(c.status, status)) << "status " << status;
        if (!optimum(c.status) || status != c.status) continue;
        double obj = 0.0;
        ASSERT_EQ(0, KXgetInfo(s.model, KX_DINFO_MIP_OBJ, &obj));
        EXPECT_NEAR(c.objective, obj, 1e-6);
        std::vector<double> x(static_cast<size_t>(c.n));
        ASSERT_EQ(0, KXgetMIPPrimalSolution(s.model, x.data()));
        expect_point(c, x);
      }
}

// Upper bounds moved from 5 to 1e25 after an optimal solve (one column, and several at
// once) leave the model unbounded on the warm-started solve as well: min -x0 + x1,
// x0 + x1 + x2 + x3 >= 1.
TEST(LpColumnsBeyondModelInfinity, BoundsMovedBeyondAfterASolve) {
  const double c[4] = {-1, 1, 0, 0}, b[1] = {1}, lo[4] = {0, 0, 0, 0}, up[4] = {5, 5, 5, 5};
  const double a[4] = {1, 1, 1, 1};
  const int beg[5] = {0, 1, 2, 3, 4}, idx[4] = {0, 0, 0, 0}, cols[4] = {0, 1, 2, 3};
  const double moved[4] = {B, B, B, B};
  for (int external : {0, 1})
    for (int count : {1, 4})
      for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
        SCOPED_TRACE("external " + std::to_string(external) + " columns " +
                     std::to_string(count) + " method " + std::to_string(method));
        EnvModel s;
        ASSERT_TRUE(s.model);
        ASSERT_EQ(0, KXloadLPData(s.model, 1, 4, KX_MIN, 0.0, c, b, "G", 4, beg, nullptr, a, idx,
                                  lo, up));
        ASSERT_EQ(0, KXsetModelDouParameter(s.model, KX_DPARAM_LP_INFINITY, kInfSetting));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, external));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, 0));
        int status = -1;
        ASSERT_EQ(0, KXoptimize(s.model, method, &status));
        ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
        double obj = 0.0;
        ASSERT_EQ(0, KXgetObjective(s.model, &obj));
        EXPECT_NEAR(-5.0, obj, 1e-9);
        ASSERT_EQ(0, KXmodifyUpperBounds(s.model, count, cols, moved));
        ASSERT_EQ(0, KXoptimize(s.model, method, &status));
        EXPECT_TRUE(lp_status_matches(KX_STATUS_UNBOUNDED, status)) << "status " << status;
      }
}

// The infeasibility analysis names the column's bound beyond the infinity alone, as
// it does for a bound at 1e30.
TEST(LpColumnsBeyondModelInfinity, IisIsTheBoundAlone) {
  for (const ColCase &c : lp_cases()) {
    if (c.status != KX_STATUS_INFEASIBLE) continue;
    SCOPED_TRACE(c.name);
    EnvModel s;
    ASSERT_TRUE(s.model && load(s.model, c));
    ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_IIS_PRINT_LEVEL, 0));
    int status = -1;
    ASSERT_EQ(0, KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status));
    ASSERT_EQ(KX_STATUS_INFEASIBLE, status);
    ASSERT_EQ(0, KXfindIIS(s.model, 3));  // rows and bounds
    int suf = -1, nRows = -1, sufB = -1, nB = -1;
    std::vector<int> rows(4), cols(4), types(4);
    ASSERT_EQ(0, KXgetIIS(s.model, &suf, &nRows, rows.data(), &sufB, &nB, cols.data(), types.data()));
    EXPECT_EQ(0, nRows);
    ASSERT_EQ(1, nB);
    EXPECT_EQ(0, cols[0]);
    EXPECT_EQ(c.lo[0] >= B ? -1 : 1, types[0]);
  }
}

// A host basis: a column with both bounds beyond the infinity may be free nonbasic and
// may not sit on a bound; the bounds read back as the host set them after solves.
TEST(LpColumnsBeyondModelInfinity, BasisStatusesAndBoundsReadBack) {
  const ColCase &c = lp_cases()[5];  // idle free
  EnvModel s;
  ASSERT_TRUE(s.model && load(s.model, c));
  const int rs[1] = {0};
  const int freeCol[2] = {KX_BASTYPE_FNUL, KX_BASTYPE_ATLO};
  EXPECT_EQ(0, KXloadBasis(s.model, freeCol, rs));
  const int atLower[2] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO};
  EXPECT_EQ(KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND, KXloadBasis(s.model, atLower, rs));
  for (int method : {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
    int status = -1;
    ASSERT_EQ(0, KXoptimize(s.model, method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
  }
  std::vector<double> lo(2), up(2);
  ASSERT_EQ(0, KXgetLPData(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, lo.data(), up.data()));
  EXPECT_EQ(c.lo, lo);
  EXPECT_EQ(c.up, up);
}

}  // namespace
