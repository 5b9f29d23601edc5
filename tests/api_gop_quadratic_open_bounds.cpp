// The global solve with the quadratic search switched on, on nonconvex quadratic models
// whose columns have no upper bound: an unbounded model is reported unbounded (not
// "optimal" at a point near the infinite bound), and a bounded one meets its optimum,
// known from the vertices of its polytope.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::dinfo;
using kxinst::gop_point;
using kxinst::iinfo;
using kxinst::InstModel;

namespace {

struct OpenCase {
  const char *name;
  InstModel model;
  int status;
  double optimum;              // for status 1
  std::vector<double> point;   // for status 1
};

std::vector<OpenCase> open_cases() {
  std::vector<OpenCase> cases;
  {  // min -x^2 + y, x >= 0 without upper bound, y in [0, 1]: unbounded below.
    InstModel im;
    im.nVars = 2;
    im.varTypes = "CC";
    im.objective.var(0).op(EP_SQR).op(EP_NEGATE).var(1).op(EP_PLUS);
    im.lower = {0.0, 0.0};
    im.upper = {1e30, 1.0};
    im.start = {1.0, 0.5};
    cases.push_back({"concave, one open column", im, KX_STATUS_UNBOUNDED, 0.0, {}});
  }
  {  // max x*y, x, y >= 1 without upper bounds: unbounded above.
    InstModel im;
    im.sense = KX_MAX;
    im.nVars = 2;
    im.varTypes = "CC";
    im.objective.var(0).var(1).op(EP_MULTIPLY);
    im.lower = {1.0, 1.0};
    im.upper = {1e30, 1e30};
    cases.push_back({"product maximised, open columns", im, KX_STATUS_UNBOUNDED, 0.0, {}});
  }
  {  // min -(x-1)^2 - 2(y-1)^2  s.t.  x + y <= 4,  x - y <= 2,  x, y >= 0 (no upper
     // bounds): the vertices (0,0), (2,0), (3,1), (0,4) give -3, -3, -4, -19.
    InstModel im;
    im.nVars = 2;
    im.varTypes = "CC";
    im.numbers = {1.0, 2.0, 4.0};
    im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).num(1).var(1).num(0).op(EP_MINUS).op(EP_SQR)
        .op(EP_MULTIPLY).op(EP_PLUS).op(EP_NEGATE);
    im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
    im.rows.push_back(Code().var(0).var(1).op(EP_MINUS).num(1).op(EP_MINUS));
    im.rowTypes = "LL";
    im.lower = {0.0, 0.0};
    im.upper = {1e30, 1e30};
    im.start = {2.5, 1.0};
    cases.push_back({"concave over a polytope, open columns", im, KX_STATUS_OPTIMAL, -19.0, {0.0, 4.0}});
  }
  return cases;
}

}  // namespace

TEST(GopQuadraticOpenBounds, StatusAndOptimum) {
  for (OpenCase &t : open_cases()) {
    SCOPED_TRACE(t.name);
    EnvModel em;
    ASSERT_EQ(t.model.load(em.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_QUADMD, 1), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, t.status);
    EXPECT_EQ(iinfo(em.model, KX_IINFO_GOP_STATUS), t.status);
    if (t.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), t.optimum, 1e-6);
    EXPECT_LE(dinfo(em.model, KX_DINFO_GOP_BESTBOUND), t.optimum + 1e-6);
    const std::vector<double> x = gop_point(em.model, 2);
    EXPECT_NEAR(x[0], t.point[0], 1e-5);
    EXPECT_NEAR(x[1], t.point[1], 1e-5);
  }
}
