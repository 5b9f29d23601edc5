// The root set-up seen through kavor.h: row-class counts and their report, tight rows
// turned into equalities during the solve and back afterwards, and known optima kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using mipapi::load_mip;

namespace {

std::string g_log;
void collect(KXmodel, const char *line, void *) { g_log += line; }

// Binaries x1..x3, continuous y1, y2 in [0, 10]: x1 + x2 + x3 <= 1,
// 3 x1 + 5 x2 + 2 x3 <= 6, y1 + y2 <= 4; max x1 + 2 x2 + x3 + y1 + y2.
kxtest::DenseLp hand_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 2, 1, 1, 1};
  lp.a = {{1, 1, 1, 0, 0}, {3, 5, 2, 0, 0}, {0, 0, 0, 1, 1}};
  lp.b = {1, 6, 4};
  lp.types = "LLL";
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {1, 1, 1, 10, 10};
  return lp;
}

}  // namespace

TEST(ApiMipRoot, RowClassesAreCountedAndReported) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, hand_model(), "BBBCC"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  // The pre-relaxation heuristic and the presolve rounding at the root find the
  // optimum, which the root relaxation then settles before its row statistics: both
  // are off here.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // So is the root decomposition (solver type 1, plain branch and bound): it solves the
  // binaries' component exactly and drops its rows before they are classed.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 3), 0);
  g_log.clear();
  ASSERT_EQ(KXsetModelLogfunc(em.model, collect, nullptr), 0);
  int st = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  double obj = 0;
  std::vector<double> x(5);
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
  EXPECT_NEAR(obj, 6.0, 1e-6);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
  EXPECT_NEAR(x[3] + x[4], 4.0, 1e-6);
  int gub = -1, knap = -1, cont = -1;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_GUB_CONS, &gub), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_KNAP_CONS, &knap), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_CONT_CONS, &cont), 0);
  EXPECT_EQ(gub, 1);
  EXPECT_EQ(knap, 1);
  EXPECT_EQ(cont, 1);
  EXPECT_NE(g_log.find("\nConstraints stat:"), std::string::npos);
  EXPECT_NE(g_log.find("\n Num constraints           :3\n --------------------------:---"),
            std::string::npos);
  EXPECT_NE(g_log.find("\n GUB constraints           :1"), std::string::npos);
  // The zero-fixing heuristic solved an LP with the binaries at 0 on the model itself:
  // bounds and row types are as loaded afterwards.
  char types[4] = {0, 0, 0, 0};
  std::vector<double> l(5), u(5);
  ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, types, nullptr, nullptr,
                        nullptr, nullptr, l.data(), u.data()),
            0);
  EXPECT_STREQ(types, "LLL");
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(l[j], 0.0);
    EXPECT_EQ(u[j], j < 3 ? 1.0 : 10.0);
  }
}

TEST(ApiMipRoot, TightRowsAreTurnedBackAfterTheSolve) {
  // x0 + x1 <= 1 over zero-cost binaries that appear nowhere else is met with equality
  // by some optimal solution; it becomes 'E' for the search and 'L' again afterwards.
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {0, 0, 1, 1};
  lp.a = {{1, 1, 0, 0}, {0, 0, 2, 3}};
  lp.b = {1, 7.5};
  lp.types = "LL";
  lp.l = {0, 0, 0, 0};
  lp.u = {1, 1, 10, 10};
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, lp, "IIII"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  int st = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3.0, 1e-6);  // 2 x2 + 3 x3 <= 7.5 over integers: x2 + x3 at most 3
  char types[3] = {0, 0, 0};
  std::vector<double> l(4), u(4), b(2);
  ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, b.data(), types, nullptr, nullptr,
                        nullptr, nullptr, l.data(), u.data()),
            0);
  EXPECT_EQ(types[0], 'L');
  EXPECT_EQ(types[1], 'L');
  EXPECT_EQ(b[1], 7.5);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(l[j], 0.0);
    EXPECT_EQ(u[j], j < 2 ? 1.0 : 10.0);
  }
}
