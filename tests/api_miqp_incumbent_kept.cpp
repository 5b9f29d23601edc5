// KXoptimizeQP on a convex MIQCP whose barrier MIP search finds an incumbent and then
// fails on a later node (the dual tolerance asked for is out of the barrier's reach).
// The search reports the model as feasible; the incumbent it speaks of has to reach the
// model, so that KXgetMIPSolution returns that point and not an empty record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

constexpr int kN = 6, kRows = 3, kIntCol = 3;

const double kLo[kN] = {0, -1, 1535, -3, -1, 0}, kUp[kN] = {4, 1, 1540, 2, 4, 5};

kxtest::DenseLp linear_part() {
  kxtest::DenseLp lp;
  lp.c = {6000, -5000, -6000, -3000, 0, -1000};
  lp.l.assign(kLo, kLo + kN);
  lp.u.assign(kUp, kUp + kN);
  lp.types = "LLG";
  lp.b = {-114125188.03187955916, -11445791254.461706161, 162924396685.827453613};
  lp.a = {{118741.676288892296725, 148485.036972837348003, -148465.72310226334957,
           -148388.46761996738496, -59332.210403298173333, -59370.838144446148362},
          {4149.85879712993846624, -2126110.9903962383978, -14888310.077836509794,
           -6378332.9711887156591, 6378332.97118871565908, -4257755.1258553173393},
          {-106105110.18288990855, -26526277.545722477138, 106105110.182889908552, 0, 0,
           79578832.6371674388647}};
  return lp;
}

// Convex quadratic parts of rows 0 and 1 (upper triangle).
const std::vector<kxtest::QuadTerm> kTerms = {
    {0, 0, 0, 77.2554822959611584565},   {0, 0, 1, 77.2554822959611584565},
    {0, 0, 2, -77.255482295961158457},   {0, 0, 3, -77.255482295961158457},
    {0, 0, 5, -77.255482295961158457},   {0, 1, 1, 96.5693528699514445179},
    {0, 1, 2, -96.569352869951444518},   {0, 1, 3, -96.569352869951444518},
    {0, 1, 4, -38.627741147980579228},   {0, 1, 5, -38.627741147980579228},
    {0, 2, 2, 96.5693528699514445179},   {0, 2, 3, 96.5693528699514445179},
    {0, 2, 4, 38.6277411479805792283},   {0, 2, 5, 38.6277411479805792283},
    {0, 3, 3, 96.5693528699514445179},   {0, 3, 4, 38.6277411479805792283},
    {0, 3, 5, 38.6277411479805792283},   {0, 4, 4, 77.2554822959611584565},
    {0, 4, 5, -77.255482295961158457},   {0, 5, 5, 154.510964591922316913},
    {1, 0, 0, 27665.7253141995934129},   {1, 0, 1, 13832.8626570997967065},
    {1, 0, 3, -5533.145062839917955},    {1, 0, 4, 11066.29012567983591},
    {1, 0, 5, 8299.71759425987693248},   {1, 1, 1, 20749.2939856496923312},
    {1, 1, 2, 1383.28626570997948875},   {1, 1, 3, -2766.5725314199589775},
    {1, 1, 4, 12449.5763913898172177},   {1, 1, 5, -5533.145062839917955},
    {1, 2, 2, 9683.00385996985642123},   {1, 2, 3, 4149.85879712993846624},
    {1, 2, 4, -4149.8587971299384662},   {1, 2, 5, 2766.57253141995897749},
    {1, 3, 3, 24899.1527827796344354},   {1, 3, 4, -9683.0038599698564212},
    {1, 3, 5, -6916.4313285498983532},   {1, 4, 4, 13832.8626570997967065},
    {1, 4, 5, -2766.5725314199589775},   {1, 5, 5, 23515.8665170696513087}};

void load_model(KXmodel m) {
  ASSERT_EQ(kxtest::load(m, linear_part()), 0);
  ASSERT_EQ(kxtest::load_quad_terms(m, kTerms), 0);
  ASSERT_EQ(KXloadVarType(m, "CCCICC"), 0);
}

TEST(MiqpIncumbentKept, FailedNodeAfterAnIncumbentStillReturnsThePoint) {
  EnvModel em;
  load_model(em.model);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_IPM_TOL_DFEAS, 1e-12), 0);
  int status = -1;
  const int rc = KXoptimizeQP(em.model, &status);
  // The failed node's error may stand; a status that claims a point must come with it.
  if (rc) {
    EXPECT_EQ(rc, KXERR_NUMERICAL_INSTABILITY);
  }
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_FEASIBLE) << "rc " << rc << " status " << status;
  int mipStatus = -1;
  ASSERT_EQ(KXgetMIPSolutionStatus(em.model, &mipStatus), 0);
  EXPECT_EQ(mipStatus, status);
  double reported = 0.0;
  std::vector<double> x(kN, 0.0);
  ASSERT_EQ(KXgetMIPSolution(em.model, &reported, x.data()), 0);
  for (int j = 0; j < kN; ++j) {
    EXPECT_GE(x[j], kLo[j] - 1e-7) << "column " << j;
    EXPECT_LE(x[j], kUp[j] + 1e-7) << "column " << j;
  }
  EXPECT_NEAR(x[kIntCol], std::round(x[kIntCol]), 1e-6);
  // b - (row value): at least 0 for the two "<=" rows, at most 0 for the ">=" row, each
  // within a relative 1e-9 of the row's right-hand side.
  std::vector<double> slack(kRows, 0.0);
  ASSERT_EQ(KXcalcConFunc(em.model, -1, x.data(), slack.data()), 0);
  const kxtest::DenseLp lp = linear_part();
  EXPECT_GE(slack[0], -1e-9 * std::fabs(lp.b[0]));
  EXPECT_GE(slack[1], -1e-9 * std::fabs(lp.b[1]));
  EXPECT_LE(slack[2], 1e-9 * std::fabs(lp.b[2]));
  // The objective reported is the one of the point, and the point is a good one: the
  // third column at its upper bound carries almost all of it.
  double f = 0.0;
  ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &f), 0);
  EXPECT_NEAR(reported, f, 1e-9 * std::fabs(f));
  EXPECT_LT(f, -9.2e6);
}

}  // namespace
