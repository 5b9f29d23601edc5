// Objectives that fall without limit over free columns, where the unbounded term is
// scaled by less than one (so that bound arithmetic that takes the column infinity 1e30
// as a number ends at an objective such as -0.5e30, which looks finite): the global
// solve reports them unbounded, with no finite bound, and still solves the bounded
// models of the same shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::dinfo;
using kxinst::iinfo;
using kxinst::InstModel;

namespace {

constexpr double kInf = 1e30;

struct Shape {
  const char *name;
  int sense;
  Code objective;
  std::vector<Code> rows;
  std::string rowTypes;
  std::vector<double> numbers, lower, upper;
};

InstModel model_of(const Shape &s) {
  InstModel im;
  im.sense = s.sense;
  im.nVars = static_cast<int>(s.lower.size());
  im.objective = s.objective;
  im.rows = s.rows;
  im.rowTypes = s.rowTypes;
  im.numbers = s.numbers;
  im.lower = s.lower;
  im.upper = s.upper;
  im.start.assign(s.lower.size(), 0.0);
  return im;
}

}  // namespace

TEST(GopUnbounded, ScaledUnboundedTermsAreReportedUnbounded) {
  const std::vector<Shape> shapes = {
      // min -0.5 x^2 + y, x free, y in [-2, 2]
      {"half square", KX_MIN, Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(1).op(EP_PLUS), {}, "",
       {-0.5}, {-kInf, -2}, {kInf, 2}},
      // min -0.942766 x^2 + y
      {"square below one", KX_MIN, Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(1).op(EP_PLUS), {}, "",
       {-0.942766}, {-kInf, -2}, {kInf, 2}},
      // min -0.25 x^4, x free
      {"quarter fourth power", KX_MIN, Code().num(0).var(0).num(1).op(EP_POWER).op(EP_MULTIPLY), {}, "",
       {-0.25, 4}, {-kInf}, {kInf}},
      // min -0.5 x^3, x free
      {"half cube", KX_MIN, Code().num(0).var(0).num(1).op(EP_POWER).op(EP_MULTIPLY), {}, "", {-0.5, 3},
       {-kInf}, {kInf}},
      // max 0.5 x^2 + y
      {"maximised square", KX_MAX, Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(1).op(EP_PLUS), {}, "",
       {0.5}, {-kInf, -2}, {kInf, 2}},
      // min -0.716148 x + y^3: the objective's interval over the free x ends at -7.16e29, which
      // kept the unboundedness check from running; the search ran to its limit
      {"linear term below one", KX_MIN,
       Code().num(0).var(0).op(EP_MULTIPLY).var(1).num(1).op(EP_POWER).op(EP_PLUS), {}, "",
       {-0.71614751929810549, 3}, {-kInf, -2}, {kInf, 2}},
      // min -1.5 x^2 + y: detected before as well, but with the bound of its first point
      {"square above one", KX_MIN, Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(1).op(EP_PLUS), {}, "",
       {-1.5}, {-kInf, -2}, {kInf, 2}},
  };
  for (const Shape &s : shapes) {
    SCOPED_TRACE(s.name);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0), 0);
    // A guard only: every shape is decided well within it.
    ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 10), 0);
    ASSERT_EQ(model_of(s).load(e.model), 0);
    int status = -1;
    EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_UNBOUNDED);
    // No finite bound on an objective without one.
    const double bound = dinfo(e.model, KX_DINFO_GOP_BESTBOUND);
    if (s.sense == KX_MIN)
      EXPECT_LE(bound, -kInf);
    else
      EXPECT_GE(bound, kInf);
  }
}

TEST(GopUnbounded, BoundedModelsOfTheSameShapeKeepTheirOptimum) {
  const std::vector<std::pair<Shape, double>> cases = {
      // min -0.5 x^2 over [-3, 2]: -4.5 at x = -3
      {{"box", KX_MIN, Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY), {}, "", {-0.5}, {-3}, {2}}, -4.5},
      // min x^2 - 0.5 x over a free x: -1/16 at x = 1/4
      {{"free convex", KX_MIN, Code().var(0).op(EP_SQR).num(0).var(0).op(EP_MULTIPLY).op(EP_PLUS), {}, "",
        {-0.5}, {-kInf}, {kInf}},
       -0.0625},
      // min -0.5 w s.t. x^2 - w >= 0, x in [-3, 1], w free: -4.5 at x = -3, w = 9
      {{"free defined column", KX_MIN, Code().num(0).var(1).op(EP_MULTIPLY),
        {Code().var(0).op(EP_SQR).var(1).op(EP_MINUS)}, "G", {-0.5}, {-3, -kInf}, {1, kInf}},
       -4.5},
      // min -0.716148 x + y^3 over x in [-3, 2], y in [-2, 2]: -9.432296 at x = 2, y = -2
      {{"linear term below one, boxed", KX_MIN,
        Code().num(0).var(0).op(EP_MULTIPLY).var(1).num(1).op(EP_POWER).op(EP_PLUS), {}, "",
        {-0.71614751929810549, 3}, {-3, -2}, {2, 2}},
       -2 * 0.71614751929810549 - 8},
  };
  for (const auto &[s, optimum] : cases) {
    SCOPED_TRACE(s.name);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0), 0);
    ASSERT_EQ(model_of(s).load(e.model), 0);
    int status = -1;
    EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), optimum, 1e-6);
    const double bound = dinfo(e.model, KX_DINFO_GOP_BESTBOUND);
    EXPECT_LE(bound, optimum + 1e-6);
    EXPECT_GE(bound, optimum - 1e-5);
  }
}
