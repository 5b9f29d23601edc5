// Product rows from second-derivative patterns: a column whose second-order partners
// meet twice in a linear row with a nonzero right-hand side is multiplied with it, the
// product's type follows the column's sign, and the product equals row times column.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "global/relax/relax.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/hessian_products.h"
#include "unit_reform_support.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

// Objective x0·x1 + x0·x2 (x0's partners are x1 and x2), rows x1 + x2 - 4 (type t),
// x1 - x2 - 1 and x1 + x2 (right-hand side 0) and a nonlinear row x1·x2.
struct ProductCase {
  double lower, upper;
  char rowType;
  int added;        // product rows expected
  char productType;
};

void run(const ProductCase &pc) {
  SCOPED_TRACE(testing::Message() << "x0 in [" << pc.lower << ", " << pc.upper << "], " << pc.rowType);
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  InstModel im;
  im.nVars = 3;
  im.numbers = {4.0, 1.0};
  im.objective.var(0).var(1).op(EP_MULTIPLY).var(0).var(2).op(EP_MULTIPLY).op(EP_PLUS);
  im.rows.push_back(Code().var(1).var(2).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(1).var(2).op(EP_MINUS).num(1).op(EP_MINUS));
  im.rows.push_back(Code().var(1).var(2).op(EP_PLUS));
  im.rows.push_back(Code().var(1).var(2).op(EP_MULTIPLY).num(1).op(EP_MINUS));
  im.rowTypes = std::string(1, pc.rowType) + "EGL";
  im.lower = {pc.lower, -3, -3};
  im.upper = {pc.upper, 3, 3};
  im.start = {0.5 * (pc.lower + pc.upper) + 0.25, 1.5, -0.5};
  ASSERT_EQ(im.load(e.model), 0);
  KXmodel derived = nullptr;
  ASSERT_EQ(rlx_create_derived_model(&derived, e.model, 0), 0);
  const CodeBlock *rows = derived->pInstructList->pRows;
  const int before = rows->nFuncs;
  ASSERT_EQ(lin_parent_hessian_patterns(derived), 0);
  // Row 1 holds both partners too (x1 - x2 - 1, right-hand side 1): one pair each for
  // rows 0 and 1; row 2 has a zero right-hand side and row 3 is nonlinear.
  ASSERT_EQ(rows->nFuncs - before, pc.added);
  for (int k = 0; k < pc.added; ++k) {
    const int n = before + k;
    const int origin = rows->panLink[n] - 2;
    ASSERT_TRUE(origin == 0 || origin == 1);
    EXPECT_EQ(rows->pachType[n], origin == 0 ? pc.productType : 'E');
    EXPECT_EQ(rows->panNonlinear[n], 1);
    ASSERT_NE(rows->panProperty, nullptr);
    EXPECT_EQ(rows->panProperty[n], 64 + rows->panProperty[origin]);
    // The product equals the parent row's function times x0.
    std::mt19937 gen(131);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int s = 0; s < 20; ++s) {
      const std::vector<double> x{u(gen), u(gen), u(gen)};
      EXPECT_NEAR(reformtest::eval(derived, 1, n, x), reformtest::eval(e.model, 1, origin, x) * x[0], 1e-12);
    }
  }
  KXdeleteModel(&derived);
}

TEST(ReformHessianProducts, RowsFollowTheColumnSign) {
  const ProductCase cases[] = {
      {0, 5, 'L', 2, 'L'},
      {-5, 0, 'L', 2, 'G'},
      {-1, 1, 'L', 1, ' '},  // only the 'E' row is multiplied
      {0, 5, 'G', 2, 'G'},
      {-5, 0, 'G', 2, 'L'},
      {-1, 1, 'E', 2, 'E'},
  };
  for (const ProductCase &pc : cases) run(pc);
}

TEST(ReformHessianProducts, NothingWithoutSecondOrderTermsOrParent) {
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  InstModel im;
  im.nVars = 2;
  im.numbers = {4.0};
  im.objective.var(0).op(EP_EXP).var(1).op(EP_PLUS);  // only a diagonal term of x0
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0, 0};
  im.upper = {5, 5};
  ASSERT_EQ(im.load(e.model), 0);
  KXmodel derived = nullptr;
  ASSERT_EQ(rlx_create_derived_model(&derived, e.model, 0), 0);
  const int before = derived->pInstructList->pRows->nFuncs;
  // x0 is its own only partner: no row holds two partners.
  ASSERT_EQ(lin_parent_hessian_patterns(derived), 0);
  EXPECT_EQ(derived->pInstructList->pRows->nFuncs, before);
  KXdeleteModel(&derived);
  // A model without a parent is left alone.
  const int own = e.model->pInstructList->pRows->nFuncs;
  EXPECT_EQ(lin_parent_hessian_patterns(e.model), 0);
  EXPECT_EQ(e.model->pInstructList->pRows->nFuncs, own);
  EXPECT_EQ(lin_parent_hessian_patterns(nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

}  // namespace
