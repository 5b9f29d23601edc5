// Mixed-integer models with general nonlinear functions (instruction lists), whose
// relaxations go to the local nonlinear solver.  Nothing declares such a model convex, so
// a relaxation that the local solver ends "locally infeasible" proves nothing: KXsolveMIP
// must not report the model infeasible then, but locally infeasible, no answer or a
// point.  A linear instruction-list model without integer points keeps the proven verdict.
#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mip_support.h"

namespace {

using kxinst::Code;

// min 2 x1 - 6 x2 + 3 x3 - 2 x4 + exp(x0 / 2)
//   s.t. 2 x0 + x4 >= -2,  -2 x2 - x4 >= 2,  3 x3 - x4 >= -3,  -3 x1 - x2 + x3 + x4 >= 3,
//        x4 - sqrt(x0^2 + x1^2) >= 0,
//   x0 in [-1, 1], x1 in [-3, 5], x2 = -1, x3 in [0, 4], x4 in [0, 20].
// The second row gives x4 <= 0, so x4 = 0 and the cone row forces x0 = x1 = 0; the
// fourth row then reads 1 + x3 >= 3 and the cost 3 x3 takes x3 = 2: the only optimum is
// 13 at (0, 0, -1, 2, 0), with or without x0 .. x3 integer.  The square root has no
// derivative there, and the local solver stops short of a feasible point.
kxinst::InstModel kinked_cone(bool integers) {
  kxinst::InstModel im;
  im.nVars = 5;
  im.numbers = {2, -6, 3, -2, 0.5, -2, 2, -3, 3, -3};
  im.objective.num(0).var(1).op(EP_MULTIPLY).num(1).var(2).op(EP_MULTIPLY).op(EP_PLUS);
  im.objective.num(2).var(3).op(EP_MULTIPLY).op(EP_PLUS).num(3).var(4).op(EP_MULTIPLY).op(EP_PLUS);
  im.objective.num(4).var(0).op(EP_MULTIPLY).op(EP_EXP).op(EP_PLUS);
  im.rows.push_back(Code().num(0).var(0).op(EP_MULTIPLY).var(4).op(EP_PLUS).num(5).op(EP_MINUS));
  im.rows.push_back(Code().num(5).var(2).op(EP_MULTIPLY).var(4).op(EP_MINUS).num(6).op(EP_MINUS));
  im.rows.push_back(Code().num(8).var(3).op(EP_MULTIPLY).var(4).op(EP_MINUS).num(7).op(EP_MINUS));
  im.rows.push_back(Code().num(9).var(1).op(EP_MULTIPLY).var(2).op(EP_MINUS).var(3).op(EP_PLUS)
                        .var(4).op(EP_PLUS).num(8).op(EP_MINUS));
  im.rows.push_back(Code().var(4).var(0).var(0).op(EP_MULTIPLY).var(1).var(1).op(EP_MULTIPLY)
                        .op(EP_PLUS).op(EP_SQRT).op(EP_MINUS));
  im.rowTypes = "GGGGG";
  im.varTypes = integers ? "IIIIC" : "CCCCC";
  im.lower = {-1, -3, -1, 0, 0};
  im.upper = {1, 5, -1, 4, 20};
  im.start = {0, 0, -1, 0, 0};
  return im;
}

// Largest violation of the model's bounds and rows at x, as written above.
double kinked_cone_violation(const std::vector<double> &x) {
  const double lo[] = {-1, -3, -1, 0, 0}, hi[] = {1, 5, -1, 4, 20};
  double v = 0.0;
  for (int j = 0; j < 5; ++j) v = std::max({v, lo[j] - x[j], x[j] - hi[j]});
  const double g[] = {2 * x[0] + x[4] + 2, -2 * x[2] - x[4] - 2, 3 * x[3] - x[4] + 3,
                      -3 * x[1] - x[2] + x[3] + x[4] - 3,
                      x[4] - std::sqrt(x[0] * x[0] + x[1] * x[1])};
  for (double r : g) v = std::max(v, -r);
  return v;
}

// x0 + x1 = 0.5 over integers in [0, 3], minimising x0 + x1: no integer point.
kxinst::InstModel linear_without_integer_points() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {0.5};
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "E";
  im.varTypes = "II";
  im.lower = {0, 0};
  im.upper = {3, 3};
  return im;
}

// x0^2 + x1^2 <= 1 and x0 + x1 >= 1.2 over integers in [-2, 2], minimising x0 + x1: the
// relaxation has points such as (0.7, 0.7), no integer point meets both rows.
kxinst::InstModel disc_without_integer_points() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {1, 1.2};
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(0).op(EP_MULTIPLY).var(1).var(1).op(EP_MULTIPLY).op(EP_PLUS)
                        .num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rowTypes = "LG";
  im.varTypes = "II";
  im.lower = {-2, -2};
  im.upper = {2, 2};
  return im;
}

mipapi::Result solve(kxinst::InstModel im, int prelevel, int heuristics, bool declareConvex = false) {
  ::EnvModel em;
  mipapi::Result r;
  int rc = im.load(em.model);
  if (!rc && declareConvex) rc = KXsetModelIntParameter(em.model, KX_IPARAM_NLP_CONVEX, 1);
  if (!rc && prelevel >= 0) rc = KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, prelevel);
  if (!rc && heuristics == 0) rc = KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0);
  if (!rc && heuristics == 0) rc = KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0);
  if (rc) r.rc = -100 - rc;
  else r = mipapi::solve(em.model);
  return r;
}

TEST(ApiMinlpLocalVerdicts, LocallyInfeasibleNonlinearRelaxationIsNoProofOfInfeasibility) {
  for (bool integers : {true, false}) {
    for (int prelevel : {0, -1}) {
      for (int heuristics : {0, 1}) {
        SCOPED_TRACE(std::string(integers ? "integer" : "continuous") + " presolve " +
                     std::to_string(prelevel) + " heuristics " + std::to_string(heuristics));
        const mipapi::Result r = solve(kinked_cone(integers), prelevel, heuristics);
        // A root relaxation whose local solve stalls short of the kink has no answer:
        // the run ends without a verdict (error 2019, status unknown).
        if (r.rc == KXERR_NUMERICAL_INSTABILITY) {
          EXPECT_EQ(r.status, KX_STATUS_UNKNOWN);
          continue;
        }
        ASSERT_EQ(r.rc, 0);
        EXPECT_NE(r.status, KX_STATUS_INFEASIBLE);
        if (r.status == KX_STATUS_LOCAL_INFEASIBLE) continue;
        if (r.status != KX_STATUS_OPTIMAL && r.status != KX_STATUS_LOCAL_OPTIMAL &&
            r.status != KX_STATUS_FEASIBLE) {
          ADD_FAILURE() << "status " << r.status;
          continue;
        }
        ASSERT_EQ(r.x.size(), 5u);
        EXPECT_LE(kinked_cone_violation(r.x), 1e-6);
        EXPECT_GE(r.obj, 13.0 - 1e-6);
        if (r.status != KX_STATUS_FEASIBLE) {
          EXPECT_NEAR(r.obj, 13.0, 1e-6);
        }
      }
    }
  }
}

TEST(ApiMinlpLocalVerdicts, LinearInstructionModelWithoutIntegerPointsStaysInfeasible) {
  for (int prelevel : {0, -1}) {
    SCOPED_TRACE("presolve " + std::to_string(prelevel));
    const mipapi::Result r = solve(linear_without_integer_points(), prelevel, 1);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  }
}

// A model declared convex (KX_IPARAM_NLP_CONVEX) keeps its proven verdict, with or
// without a reduced model; undeclared, the verdict is a local one.
TEST(ApiMinlpLocalVerdicts, DeclaredConvexModelWithoutIntegerPointsStaysInfeasible) {
  for (bool declared : {true, false}) {
    for (int prelevel : {0, -1}) {
      SCOPED_TRACE(std::string(declared ? "declared convex" : "undeclared") + " presolve " +
                   std::to_string(prelevel));
      const mipapi::Result r = solve(disc_without_integer_points(), prelevel, 1, declared);
      ASSERT_EQ(r.rc, 0);
      if (declared) {
        EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
      } else {
        EXPECT_TRUE(r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_LOCAL_INFEASIBLE) << r.status;
      }
    }
  }
}

}  // namespace
