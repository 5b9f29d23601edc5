// After KXfindIIS or KXfindIUS on a model with integer columns the model answers with
// the result of its own MIP solve: status, objective and bound, point or no point, as
// before the run.  The runs' sub-solves (and the edits of the working model) must not
// leave the result of the last sub-problem, or no result at all, in its place.
//
// IUS model: max x2 with x0 + 3 x1 = 5, x0 in [0, 10], x1 integer in [0, 10], x2 >= 0
// and in no row.  Its relaxation's set {x1, x2} leaves no integer point once x0 is
// fixed, so the columns of the model itself are tested: fixing x0 leaves 3 x1 = 5
// without integer solution, fixing x2 bounds the model, fixing x1 leaves x0 = 5 and
// the ray; the IUS is {x0, x2}.
// Model without rows: max x0 + x1, x0 integer >= 0, x1 in [0, 3]; its relaxation's
// simplex ray gives the IUS {x0}.
// IIS model: min x0 + x1 with r0: 2 x0 + 2 x1 = 3, r1: x0 - x1 <= 4, x0, x1 integer
// in [0, 5].  r0 alone has no integer point (its left side is even); the IIS is {r0}
// and no bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

kxtest::DenseLp unbounded_mip() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {0, 0, 1};
  lp.l = {0, 0, 0};
  lp.u = {10, 10, kInf};
  lp.b = {5};
  lp.types = "E";
  lp.a = {{1, 3, 0}};
  return lp;
}

kxtest::DenseLp rowless_mip() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {kInf, 3};
  return lp;
}

kxtest::DenseLp infeasible_mip() {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {5, 5};
  lp.b = {3, 4};
  lp.types = "EL";
  lp.a = {{2, 2}, {1, -1}};
  return lp;
}

// What the model reports of its MIP solve.
struct MipAnswer {
  int statusRc = -1, status = -1, pointRc = -1;
  double obj = 0.0, bound = 0.0;
  bool operator==(const MipAnswer &o) const {
    return statusRc == o.statusRc && status == o.status && pointRc == o.pointRc && obj == o.obj &&
           bound == o.bound;
  }
};

MipAnswer read_answer(KXmodel m, int n) {
  MipAnswer a;
  a.statusRc = KXgetInfo(m, KX_IINFO_MIP_STATUS, &a.status);
  (void)KXgetInfo(m, KX_DINFO_MIP_OBJ, &a.obj);
  (void)KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &a.bound);
  std::vector<double> x(n + 1, 0.0);
  a.pointRc = KXgetMIPPrimalSolution(m, x.data());
  return a;
}

enum class Kind { Unbounded, Rowless, Infeasible };

struct Case {
  const char *name;
  Kind kind;     // KXfindIUS on the two unbounded models, KXfindIIS on the infeasible one
  int method;    // KX_IPARAM_IIS_METHOD
  int level;
  int expectedStatus;  // MIP status of the model's own solve
};

class CallerMipResult : public ::testing::TestWithParam<Case> {};

TEST_P(CallerMipResult, ReadsAsBeforeTheRun) {
  const Case &c = GetParam();
  EnvModel em;
  const bool ius = c.kind != Kind::Infeasible;
  const kxtest::DenseLp lp = c.kind == Kind::Unbounded ? unbounded_mip()
                             : c.kind == Kind::Rowless ? rowless_mip()
                                                       : infeasible_mip();
  const std::string types = c.kind == Kind::Unbounded ? "CIC" : c.kind == Kind::Rowless ? "IC" : "II";
  const int n = lp.cols();
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  ASSERT_EQ(KXloadVarType(em.model, types.c_str()), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
  ASSERT_EQ(status, c.expectedStatus);
  const MipAnswer before = read_answer(em.model, n);
  ASSERT_EQ(before.statusRc, 0);
  ASSERT_EQ(before.status, c.expectedStatus);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, c.method), 0);

  if (ius) {
    ASSERT_EQ(KXfindIUS(em.model, c.level), 0);
    int suf = -1, count = -1;
    std::vector<int> cols(n + 1, -1);
    ASSERT_EQ(KXgetIUS(em.model, &suf, &count, cols.data()), 0);
    cols.resize(count);
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, c.kind == Kind::Unbounded ? std::vector<int>({0, 2}) : std::vector<int>({0}));
  } else {
    ASSERT_EQ(KXfindIIS(em.model, c.level), 0);
    const Iis s = get_iis(em.model);
    EXPECT_EQ(s.sorted_rows(), std::vector<int>({0}));
    EXPECT_EQ(s.bndsN, 0);
  }
  const MipAnswer after = read_answer(em.model, n);
  EXPECT_EQ(after.statusRc, 0);
  EXPECT_EQ(after.status, c.expectedStatus);
  EXPECT_TRUE(after == before) << "status " << after.status << " (rc " << after.statusRc
                               << "), point rc " << after.pointRc;
  const kxtest::DenseLp back = read_lp(em.model);
  EXPECT_TRUE(back.c == lp.c && back.l == lp.l && back.u == lp.u && back.b == lp.b &&
              back.types == lp.types && back.a == lp.a);
  char typesAfter[4] = {0, 0, 0, 0};
  ASSERT_EQ(KXgetVarType(em.model, typesAfter), 0);
  EXPECT_EQ(std::string(typesAfter), types);
  // The model solves to its own verdict again.
  ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
  EXPECT_EQ(status, c.expectedStatus);
}

INSTANTIATE_TEST_SUITE_P(
    IisIus, CallerMipResult,
    ::testing::Values(Case{"ius_deletion", Kind::Unbounded, 1, 2, KX_STATUS_UNBOUNDED},
                      Case{"ius_deletion_level8", Kind::Unbounded, 1, 8, KX_STATUS_UNBOUNDED},
                      Case{"ius_method3", Kind::Unbounded, 3, 15, KX_STATUS_UNBOUNDED},
                      Case{"ius_method4", Kind::Unbounded, 4, 1, KX_STATUS_UNBOUNDED},
                      Case{"ius_method6", Kind::Unbounded, 6, 2, KX_STATUS_UNBOUNDED},
                      Case{"ius_rowless_ray", Kind::Rowless, 0, 2, KX_STATUS_UNBOUNDED},
                      Case{"ius_rowless_ray_level8", Kind::Rowless, 5, 8, KX_STATUS_UNBOUNDED},
                      Case{"iis_deletion", Kind::Infeasible, 1, 1, KX_STATUS_INFEASIBLE},
                      Case{"iis_method3", Kind::Infeasible, 3, 1, KX_STATUS_INFEASIBLE},
                      Case{"iis_method4", Kind::Infeasible, 4, 1, KX_STATUS_INFEASIBLE},
                      Case{"iis_method6", Kind::Infeasible, 6, 1, KX_STATUS_INFEASIBLE}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
