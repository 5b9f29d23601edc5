// A nonlinear model loaded as instruction lists is solved locally through the
// evaluator's own function, gradient and Hessian callbacks, for every automatic
// derivative method.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

TEST(InstructEval, LocalSolveThroughTheEvaluatorCallbacks) {
  // min (x0 - 1)^2 + (x1 - 2)^2 + x0 x1  s.t.  x0 + x1 >= 1,  x in [-5, 5]:
  // the unconstrained stationary point (0, 2) meets the row.
  for (const int method : {1, 2, 3}) {
    SCOPED_TRACE(method);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_AUTODERIV, method), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_AUTOHESS, 1), 0);
    InstModel im;
    im.nVars = 2;
    im.numbers = {1.0, 2.0};
    im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).var(1).num(1).op(EP_MINUS).op(EP_SQR)
        .op(EP_PLUS).var(0).var(1).op(EP_MULTIPLY).op(EP_PLUS);
    im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
    im.rowTypes = "G";
    im.lower = {-5.0, -5.0};
    im.upper = {5.0, 5.0};
    im.start = {0.5, 0.5};
    ASSERT_EQ(im.load(e.model), 0);
    std::vector<double> x;
    const double obj = kxinst::solve(e.model, &x);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 0.0, 1e-5);
    EXPECT_NEAR(x[1], 2.0, 1e-5);
    EXPECT_NEAR(obj, 1.0, 1e-6);
  }
}
