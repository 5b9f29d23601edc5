// KXfindIIS on models with quadratic terms: a quadratic objective takes no part in the
// search (the working model measures violation only, and the objective comes back
// intact), an infeasible end of a quadratic sub-solve is an infeasible verdict,
// whatever point the solver leaves, and an "optimal" end at a point outside the
// bounds is no verdict.  Each model's IIS is derived by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct QuadCase {
  const char *name;
  kxtest::DenseLp lp;
  std::vector<kxtest::QuadTerm> quad;
  std::vector<int> rows;                   // sorted
  std::vector<std::pair<int, int>> bounds;  // (column, bound type), sorted; level 3
};

// max -2 x0 - 3/2 (x0^2 + x1^2); r0: -2 x1 >= 2, r1: -x0 + 3 x1 >= 2, r2: -x1 <= 3,
// r3: -x0 + x1^2 <= 2; x in [-5, 5].  r3 and r1 give x1^2 <= 3 x1, so x1 >= 0, which
// r0 (x1 <= -1) rules out; the bounds take no part.  With the quadratic objective in
// the working model the sensitivity filter dropped r3 (and r1), leaving {r0}.
QuadCase quadratic_row_case() {
  QuadCase c;
  c.name = "quadratic row";
  c.lp.sense = KX_MAX;
  c.lp.c = {-2, 0};
  c.lp.l = {-5, -5};
  c.lp.u = {5, 5};
  c.lp.b = {2, 2, 3, 2};
  c.lp.types = "GGLL";
  c.lp.a = {{0, -2}, {-1, 3}, {0, -1}, {-1, 0}};
  c.quad = {{-1, 0, 0, -3}, {-1, 1, 1, -3}, {3, 1, 1, 2}};
  c.rows = {0, 1, 3};
  return c;
}

// min x0^2/2 + x1^2 + 3/2 x2^2 + 2 x1 - 2 x2; r0: x0 - 2 x2 = -2, r1: x0 - 3 x1 + 2 x2
// <= 3, r2: -3 x1 - 2 x2 >= 2; x0, x2 in [0, 5], x1 in [-5, 5].  r1 and r2 give x0 +
// 4 x2 <= 1, so x2 <= 1/2, while r0 with x0 >= 0 asks for x2 >= 1.  The IIS: all three
// rows and the lower bound of x0.
QuadCase quadratic_objective_case() {
  QuadCase c;
  c.name = "quadratic objective";
  c.lp.c = {0, 2, -2};
  c.lp.l = {0, -5, 0};
  c.lp.u = {5, 5, 5};
  c.lp.b = {-2, 3, 2};
  c.lp.types = "ELG";
  c.lp.a = {{1, 0, -2}, {1, -3, 2}, {0, -3, -2}};
  c.quad = {{-1, 0, 0, 1}, {-1, 1, 1, 2}, {-1, 2, 2, 3}};
  c.rows = {0, 1, 2};
  c.bounds = {{0, -1}};
  return c;
}

// min x0^2/2 + x1^2 + x2^2 - 2 x0 + x1 + 2 x2; r0: 2 x2 <= -4 with x2 in [0, 5]; the
// other rows are satisfiable.  The IIS: r0 and the lower bound of x2.  The elastic
// method makes r0 hard, and the infeasible ends of the bound tests left points
// without elastic violation, which were taken for feasible: every upper bound was
// reported instead.
QuadCase hard_row_case() {
  QuadCase c;
  c.name = "hard row";
  c.lp.c = {-2, 1, 2};
  c.lp.l = {-5, -5, 0};
  c.lp.u = {5, 5, 5};
  c.lp.b = {-4, 1, 4, 3};
  c.lp.types = "LGLG";
  c.lp.a = {{0, 0, 2}, {2, -3, -2}, {3, -2, 3}, {3, 3, 2}};
  c.quad = {{-1, 0, 0, 1}, {-1, 1, 1, 2}, {-1, 2, 2, 2}};
  c.rows = {0};
  c.bounds = {{2, -1}};
  return c;
}

// min x0^2 + 3/2 x1^2; r0: -x1 + x1^2 <= 4, r1: 0 >= 2, r2: 0 = 4 (rows without
// coefficients); x in [0, 5].  The deletion filter drops r0 and r1 and keeps r2; no
// bound takes part.  With the objective set to 0, x0 is held by no row and no cost,
// and a barrier solve of the bound search ended "optimal" with x0 far outside its
// bounds, so the upper bound of x0 was taken for needed.
QuadCase unheld_column_case() {
  QuadCase c;
  c.name = "unheld column";
  c.lp.c = {0, 0};
  c.lp.l = {0, 0};
  c.lp.u = {5, 5};
  c.lp.b = {4, 2, 4};
  c.lp.types = "LGE";
  c.lp.a = {{0, -1}, {0, 0}, {0, 0}};
  c.quad = {{-1, 0, 0, 2}, {-1, 1, 1, 3}, {0, 1, 1, 2}};
  c.rows = {2};
  return c;
}

std::vector<double> quad_coefs(KXmodel m) {
  int nq = 0;
  EXPECT_EQ(KXgetDimensions(m, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> rows(nq + 1), c1(nq + 1), c2(nq + 1);
  std::vector<double> v(nq + 1);
  EXPECT_EQ(KXgetQCData(m, rows.data(), c1.data(), c2.data(), v.data()), 0);
  v.resize(nq);
  return v;
}

// The norms each method accepts.
std::vector<int> norms_of(int method) {
  switch (method) {
    case 3: return {0, 1, 4};
    case 4: return {0, 1, 3, 4};
    case 6: return {0, 1};
    default: return {0, 1, 2, 3, 4};
  }
}

void run_case(const QuadCase &c, const std::vector<int> &methods) {
  for (int method : methods)
    for (int norm : norms_of(method))
      for (int level : {1, 3}) {
        SCOPED_TRACE(testing::Message() << c.name << ", method " << method << ", norm " << norm
                                        << ", level " << level);
        EnvModel em;
        KXmodel m = em.model;
        ASSERT_EQ(kxtest::load(m, c.lp), 0);
        ASSERT_EQ(kxtest::load_quad_terms(m, c.quad), 0);
        const std::vector<double> qBefore = quad_coefs(m);
        int status = -1;
        ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
        ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
        ASSERT_EQ(KXfindIIS(m, level), 0);
        const Iis iis = get_iis(m);
        // The elastic method's rows contain an IIS; the hand models have one only.
        EXPECT_EQ(iis.sorted_rows(), c.rows);
        std::vector<std::pair<int, int>> got;
        for (size_t k = 0; k < iis.cols.size(); ++k) got.push_back({iis.cols[k], iis.types[k]});
        std::sort(got.begin(), got.end());
        if (level == 3) {
          EXPECT_EQ(got, c.bounds);
        } else {
          EXPECT_TRUE(got.empty());
        }
        EXPECT_EQ(quad_coefs(m), qBefore);
        const kxtest::DenseLp after = read_lp(m);
        EXPECT_EQ(after.c, c.lp.c);
        EXPECT_EQ(after.sense, c.lp.sense);
        ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      }
}

TEST(IisQuadratic, ObjectiveTermsTakeNoPartWithAQuadraticRow) {
  run_case(quadratic_row_case(), {1, 3, 4});
}

TEST(IisQuadratic, ObjectiveTermsTakeNoPartWithLinearRows) {
  run_case(quadratic_objective_case(), {1, 3, 4});
}

TEST(IisQuadratic, InfeasibleEndOfAQuadraticSubSolveIsAVerdict) {
  run_case(hard_row_case(), {6});
}

TEST(IisQuadratic, PointOutsideTheBoundsIsNoVerdict) { run_case(unheld_column_case(), {1}); }

}  // namespace
