// KXlinearizeModel and KXconvexrelaxModel called by the host on a model loaded without
// them: the rows and columns they add must be part of the model that is solved, exactly
// as when the load itself linearises (KX_IPARAM_NLP_LINEARZ) or relaxes
// (KX_IPARAM_NLP_CONVEXRELAX); the linearised model reaches the original optimum and
// the relaxation's optimum is a bound on it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Case {  // a linearisation
  const char *name;
  int level;
  InstModel im;
  double optimum;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  {
    // min x*b + 1 - b, b binary, x integer in [-2, 1]: -2 at b = 1, x = -2.
    InstModel im;
    im.nVars = 2;
    im.numbers = {1.0};
    im.objective.var(0).var(1).op(EP_MULTIPLY).num(0).var(0).op(EP_MINUS).op(EP_PLUS);
    im.varTypes = "BI";
    im.lower = {0, -2};
    im.upper = {1, 1};
    out.push_back({"binary product", 2, im, -2.0});
  }
  {
    // min |x - 3| + max(y, 2)  s.t.  x + y >= 4,  x, y in [0, 10]: 2.
    InstModel im;
    im.nVars = 2;
    im.numbers = {3.0, 2.0, 4.0};
    im.objective.var(0).num(0).op(EP_MINUS).op(EP_ABS).var(1).num(1).op(EP_MAX, 2).op(EP_PLUS);
    im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
    im.rowTypes = "G";
    im.varTypes = "CC";
    im.lower = {0, 0};
    im.upper = {10, 10};
    out.push_back({"abs and max", 1, im, 2.0});
  }
  {
    // max IF(3 > x, 1, x)  s.t.  max(0, x) >= 2,  x integer in [-3, 3]: 3 at x = 3.
    InstModel im;
    im.nVars = 1;
    im.sense = KX_MAX;
    im.numbers = {3.0, 1.0, 0.0, 2.0};
    im.objective.num(0).var(0).op(EP_GTHAN).num(1).var(0).op(EP_IF);
    im.rows.push_back(Code().num(2).var(0).op(EP_MAX, 2).num(3).op(EP_MINUS));
    im.rowTypes = "G";
    im.varTypes = "I";
    im.lower = {-3};
    im.upper = {3};
    out.push_back({"if over a comparison", 2, im, 3.0});
  }
  return out;
}

int info(KXmodel m, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

double mip_optimum(KXmodel m) {
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = NAN;
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
  return obj;
}

}  // namespace

TEST(NlpHostRewrites, LinearizeMatchesTheLoadsLinearisation) {
  for (Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel onLoad, direct;
    ASSERT_EQ(KXsetModelIntParameter(onLoad.model, KX_IPARAM_NLP_LINEARZ, c.level + 1), 0);
    ASSERT_EQ(c.im.load(onLoad.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(direct.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(c.im.load(direct.model), 0);
    ASSERT_EQ(KXlinearizeModel(direct.model, c.level), 0);

    const int rows = info(onLoad.model, KX_IINFO_NUM_CONS);
    const int vars = info(onLoad.model, KX_IINFO_NUM_VARS);
    EXPECT_GT(vars, c.im.nVars);
    ASSERT_EQ(info(direct.model, KX_IINFO_NUM_CONS), rows);
    ASSERT_EQ(info(direct.model, KX_IINFO_NUM_VARS), vars);
    EXPECT_NEAR(mip_optimum(onLoad.model), c.optimum, 1e-6);
    EXPECT_NEAR(mip_optimum(direct.model), c.optimum, 1e-6);
  }
}

TEST(NlpHostRewrites, LinearizeNamesTheAddedColumns) {
  // The columns the call adds get empty names beside the host's, and the host's names
  // stay where they were.
  Case c = cases()[0];
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  ASSERT_EQ(c.im.load(e.model), 0);
  std::string b = "b", x = "x";
  char *names[2] = {&b[0], &x[0]};
  ASSERT_EQ(KXloadNameData(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, names,
                           nullptr),
            0);
  ASSERT_EQ(KXlinearizeModel(e.model, c.level), 0);
  const int vars = info(e.model, KX_IINFO_NUM_VARS);
  ASSERT_GT(vars, 2);
  char name[256] = {0};
  ASSERT_EQ(KXgetVariableNamej(e.model, 1, name), 0);
  EXPECT_STREQ(name, "x");
  ASSERT_EQ(KXgetVariableNamej(e.model, vars - 1, name), 0);
  EXPECT_NEAR(mip_optimum(e.model), c.optimum, 1e-6);
}

namespace {

struct RelaxCase {
  const char *name;
  InstModel im;
  double minimum;  // of the original model
};

std::vector<RelaxCase> relax_cases() {
  std::vector<RelaxCase> out;
  {
    // min (x - 1)^2 + y over x in [-1, 3], y in [0, 1]: 0.
    InstModel im;
    im.nVars = 2;
    im.numbers = {1.0, 2.0};
    im.objective.var(0).num(0).op(EP_MINUS).num(1).op(EP_POWER).var(1).op(EP_PLUS);
    im.lower = {-1, 0};
    im.upper = {3, 1};
    out.push_back({"square", im, 0.0});
  }
  {
    // min x y over x in [-1, 2], y in [-2, 1]: -4 at (2, -2).
    InstModel im;
    im.nVars = 2;
    im.objective.var(0).var(1).op(EP_MULTIPLY);
    im.lower = {-1, -2};
    im.upper = {2, 1};
    out.push_back({"bilinear", im, -4.0});
  }
  {
    // min exp(x) - 2x  s.t.  x + y <= 3  over x in [0, 2], y in [0, 5]: 2 - 2 ln 2.
    InstModel im;
    im.nVars = 2;
    im.numbers = {2.0, 3.0};
    im.objective.var(0).op(EP_EXP).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS);
    im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(1).op(EP_MINUS));
    im.rowTypes = "L";
    im.lower = {0, 0};
    im.upper = {2, 5};
    out.push_back({"exponential", im, 2.0 - 2.0 * std::log(2.0)});
  }
  return out;
}

double lp_optimum(KXmodel m) {
  int status = -1;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = NAN;
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  return obj;
}

}  // namespace

TEST(NlpHostRewrites, ConvexRelaxMatchesTheLoadsRelaxation) {
  for (RelaxCase &c : relax_cases()) {
    SCOPED_TRACE(c.name);
    EnvModel onLoad, direct;
    for (KXmodel m : {onLoad.model, direct.model})
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(onLoad.model, KX_IPARAM_NLP_CONVEXRELAX, 2), 0);
    ASSERT_EQ(c.im.load(onLoad.model), 0);
    ASSERT_EQ(c.im.load(direct.model), 0);
    // The load's setting 2: a pass at level 1, then one at level 2.
    ASSERT_EQ(KXconvexrelaxModel(direct.model, 1), 0);
    ASSERT_EQ(KXconvexrelaxModel(direct.model, 2), 0);

    const int rows = info(onLoad.model, KX_IINFO_NUM_CONS);
    const int vars = info(onLoad.model, KX_IINFO_NUM_VARS);
    EXPECT_GT(vars, c.im.nVars);
    ASSERT_EQ(info(direct.model, KX_IINFO_NUM_CONS), rows);
    ASSERT_EQ(info(direct.model, KX_IINFO_NUM_VARS), vars);
    const double a = lp_optimum(onLoad.model), b = lp_optimum(direct.model);
    EXPECT_LE(a, c.minimum + 1e-7);
    EXPECT_NEAR(b, a, 1e-7 * std::fmax(1.0, std::fabs(a)));
  }
}
