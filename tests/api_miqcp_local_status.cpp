// Integer models with quadratic parts that are not convex: the barrier method refuses
// their relaxations and the local nonlinear solver answers them, so a tree that closes
// on those answers proves nothing beyond local optimality.  KXsolveMIP must report such
// a result as locally optimal, never as optimal, at a point that meets the model; a
// convex model of the same shape keeps its proven optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "kavor.h"

namespace {

// Largest violation of the rows and bounds of the model as loaded at x, and the
// objective there, both from the model's own evaluation.
struct Check {
  double violation = 1e30, objective = 0.0;
};

Check check_point(KXmodel m, const std::vector<double> &x) {
  Check c;
  int n = 0, rows = 0;
  if (KXgetInfo(m, KX_IINFO_NUM_VARS, &n) || KXgetInfo(m, KX_IINFO_NUM_CONS, &rows) ||
      static_cast<int>(x.size()) != n)
    return c;
  std::vector<double> act(rows + 1, 0.0), lo(n), up(n);
  if (KXcalcConFunc(m, -1, x.data(), act.data()) || KXcalcObjFunc(m, x.data(), &c.objective) ||
      KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, lo.data(),
                  up.data()))
    return c;
  double v = 0.0;
  for (int i = 0; i < rows; ++i) {
    char type = 0, nl = 0;
    double rhs = 0.0;
    if (KXgetConstraintDatai(m, i, &type, &nl, &rhs)) return c;
    // The evaluation gives the right-hand side minus the row's value.
    v = std::max(v, type == 'L' ? -act[i] : type == 'G' ? act[i] : type == 'E' ? std::fabs(act[i]) : 0.0);
  }
  for (int j = 0; j < n; ++j) v = std::max({v, lo[j] - x[j], x[j] - up[j]});
  c.violation = v;
  return c;
}

// min 2 x + s (y^2 + z^2) + p y + q z  s.t. y + z <= 3, x integer in [0, 2], y, z in
// [0, 3].  With s = -1 (concave) the local solver stops at the stationary point
// y = z = 1.5 (-4.5), while the vertex y = 3, z = 0 gives the optimum -9; with s = 1,
// p = -2, q = -4 the model is convex with the optimum -5 at x = 0, y = 1, z = 2.
void load_square_model(KXmodel m, double s, double p, double q) {
  const std::vector<double> c = {2, p, q}, b = {3}, l = {0, 0, 0}, u = {2, 3, 3}, val = {1, 1};
  const std::vector<int> beg = {0, 0, 1, 2}, idx = {0, 0};
  ASSERT_EQ(KXloadLPData(m, 1, 3, KX_MIN, 0.0, c.data(), b.data(), "L", 2, beg.data(), nullptr, val.data(),
                         idx.data(), l.data(), u.data()),
            0);
  const std::vector<int> rows = {-1, -1}, c1 = {1, 2}, c2 = {1, 2};
  const std::vector<double> qv = {2 * s, 2 * s};
  ASSERT_EQ(KXloadQCData(m, 2, rows.data(), c1.data(), c2.data(), qv.data()), 0);
  ASSERT_EQ(KXloadVarType(m, "ICC"), 0);
}

// A six-column MIQCP with a nonconvex objective and two nonconvex quadratic rows;
// local node solves end at -38936.01, while points near -39000 exist.
const char *const kNonconvexMiqcp = R"(NAME          NCMIQCP
ROWS
 N  OBJ
 L  R0
 G  R1
 L  R2
COLUMNS
    M1        'MARKER'                 'INTORG'
    C0        OBJ       -4000
    M2        'MARKER'                 'INTEND'
    C1        OBJ       6000
    C1        R0        1000
    C1        R1        -4000
    C2        OBJ       1000
    C2        R1        -1000
    C3        OBJ       -1000
    C3        R0        -1000
    C3        R1        2000
    C4        OBJ       -5000
    C4        R1        4000
    C5        OBJ       1000
RHS
    RHS       R0        299000
    RHS       R1        15000
BOUNDS
 UP BND       C0        5
 LO BND       C1        -6
 UP BND       C1        -5
 UP BND       C3        2
 LO BND       C4        -6
 UP BND       C4        0
 LO BND       C5        -1
 UP BND       C5        3
QSECTION      OBJ
    C0        C0        1000
    C0        C3        1000
    C0        C5        -1000
    C3        C3        1000
    C3        C5        -1000
    C5        C5        1000
QSECTION      R0
    C0        C0        8000
    C0        C1        -6000
    C0        C3        -2000
    C0        C5        -6000
    C1        C1        13000
    C1        C2        -2000
    C1        C3        2000
    C1        C4        -3000
    C1        C5        4000
    C2        C2        12000
    C2        C3        -10000
    C2        C4        -4000
    C2        C5        -4000
    C3        C3        10000
    C3        C4        4000
    C3        C5        6000
    C4        C4        3000
    C4        C5        2000
    C5        C5        7000
QSECTION      R2
    C0        C0        4000
    C0        C3        -4000
    C0        C5        4000
    C2        C2        -1000
    C3        C3        4000
    C3        C5        -4000
    C5        C5        4000
ENDATA
)";

}  // namespace

// The concave model and the six-column MIQCP, with and without presolve, through
// KXsolveMIP and through KXoptimizeQP (which hands models it cannot classify as convex
// or conic to KXsolveMIP): the result is a local one (status 8) at a point that meets
// the model, with the reported objective that point's, never below the known optimum;
// the convex model keeps status 1 at its optimum.
TEST(ApiMiqcpLocalStatus, NonconvexQuadraticModelsReportLocalOptimality) {
  struct Case {
    const char *name;
    int kind;  // 0 concave square model, 1 convex square model, 2 six-column MIQCP
    int status;
    double optimum;  // the model's optimum (a lower limit of a local result)
  };
  const Case cases[] = {{"concave", 0, KX_STATUS_LOCAL_OPTIMAL, -9.0},
                        {"convex", 1, KX_STATUS_OPTIMAL, -5.0},
                        {"six-column MIQCP", 2, KX_STATUS_LOCAL_OPTIMAL, -39000.1}};
  for (const Case &k : cases)
    for (int prelevel : {-1, 0})
      for (bool viaQp : {false, true}) {
        SCOPED_TRACE(std::string(k.name) + " presolve " + std::to_string(prelevel) +
                     (viaQp ? " KXoptimizeQP" : " KXsolveMIP"));
        mpstest::EnvModel em;
        if (k.kind == 2) {
          const mpstest::TempFile file("ncmiqcp.mps", kNonconvexMiqcp);
          ASSERT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
        } else if (k.kind == 0) {
          load_square_model(em.model, -1.0, 0.0, 0.0);
        } else {
          load_square_model(em.model, 1.0, -2.0, -4.0);
        }
        if (::testing::Test::HasFatalFailure()) return;
        if (prelevel >= 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, prelevel), 0);
        }
        mipapi::Result r;
        if (viaQp) {
          r.rc = KXoptimizeQP(em.model, &r.status);
          r.x.assign(k.kind == 2 ? 6 : 3, 0.0);
          ASSERT_EQ(KXgetMIPSolution(em.model, &r.obj, r.x.data()), 0);
        } else {
          r = mipapi::solve(em.model);
        }
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, k.status);
        const Check c = check_point(em.model, r.x);
        EXPECT_LE(c.violation, 1e-6 * (1.0 + std::fabs(k.optimum)));
        EXPECT_NEAR(c.objective, r.obj, 1e-7 * (1.0 + std::fabs(r.obj)));
        EXPECT_NEAR(r.x[0], std::round(r.x[0]), 1e-6);
        if (k.status == KX_STATUS_OPTIMAL)
          EXPECT_NEAR(r.obj, k.optimum, 1e-6);
        else
          EXPECT_GE(r.obj, k.optimum - 1e-6 * (1.0 + std::fabs(k.optimum)));
      }
}

// The result report of a local run names it as such; the concave model's relaxations
// are all answered by the nonlinear solver, which leaves no primal-dual gap to quote,
// so no relaxation figure is printed.
TEST(ApiMiqcpLocalStatus, LocalRunReportsLocalOptimalityWithoutAMadeUpBound) {
  mpstest::EnvModel em;
  load_square_model(em.model, -1.0, 0.0, 0.0);
  if (::testing::Test::HasFatalFailure()) return;
  std::string log;
  ASSERT_EQ(KXsetModelLogfunc(
                em.model, [](KXmodel, const char *text, void *u) { *static_cast<std::string *>(u) += text; }, &log),
            0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 1), 0);
  // Without presolve the integer column stays and the tree search prints its result.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  int st = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_NE(log.find("Solved the MIP to local optimality.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("relax bound="), std::string::npos) << log;
  EXPECT_EQ(log.find("Solved the MIP to optimality"), std::string::npos) << log;
}
