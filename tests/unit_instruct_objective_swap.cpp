// The objective of an instruction-list model replaced by zero for the analysis of
// infeasible models and put back, with the linear objective reloaded each time.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/loader/records.h"

namespace {

using kxinst::Code;

// load() has to run before objective_code(), which reads through the model's instruction list;
// costs() and constant() show the LP side of the same objective, so a test can compare both.
class ObjectiveSwap : public ::testing::Test {
 protected:
  // min 3 x0 + 2 x1 + 5 over three variables (numbers 3, 2, 5), one row x2 <= 1.
  void load(bool nonlinear) {
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    im.nVars = 3;
    im.numbers = {3.0, 2.0, 5.0};
    // The code is postfix and names numbers by index: 3 x0, then 2 x1, then their sum. The
    // constant 5 is added last, after the optional nonlinear term.
    im.objective.num(0).var(0).op(EP_MULTIPLY).num(1).var(1).op(EP_MULTIPLY).op(EP_PLUS);
    // exp(x2) makes column 2 the one nonlinear column of the objective; x2 has no linear cost of
    // its own.
    if (nonlinear) im.objective.var(2).op(EP_EXP).op(EP_PLUS);
    im.objective.num(2).op(EP_PLUS);
    im.rows.push_back(Code().var(2).num(-6).op(EP_MINUS));
    im.rowTypes = "L";
    im.lower = {0.0, 0.0, 0.0};
    im.upper = {1.0, 1.0, 1.0};
    ASSERT_EQ(im.load(e.model), 0);
  }
  std::vector<double> costs() {
    // The -1 start value makes a query that writes nothing fail a comparison with 0.
    std::vector<double> c(3, -1.0);
    EXPECT_EQ(KXgetLPData(e.model, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              0);
    return c;
  }
  double constant() {
    double d = -1.0;
    EXPECT_EQ(KXgetLPData(e.model, nullptr, &d, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              0);
    return d;
  }
  // Copies the live range from paiBegin to paiEnd, so code kept outside that range does not show
  // here.
  std::vector<int> objective_code() {
    const CodeBlock *b = e.model->pInstructList->pObjectives;
    return std::vector<int>(b->paiCode + b->paiBegin[0], b->paiCode + b->paiEnd[0]);
  }
  EnvModel e;
  kxinst::InstModel im;
};

TEST_F(ObjectiveSwap, ReplaceAndResetTheLinearObjective) {
  load(false);
  // b is the length of the original objective code, and thus the offset at which a kept
  // objective's replacement begins.
  const int b = static_cast<int>(im.objective.w.size());
  ASSERT_EQ(inl_objective_to_lp(e.model, 1), 0);
  EXPECT_EQ(costs(), (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(constant(), 0.0);
  EXPECT_EQ(objective_code(), (std::vector<int>{EP_PUSH_NUM, -8}));
  const CodeBlock *obj = e.model->pInstructList->pObjectives;
  // With keep 1 the two-word zero objective goes behind the original, whose words 0 to b - 1 stay
  // in place for the reset.
  EXPECT_EQ(obj->paiBegin[0], b);
  EXPECT_EQ(obj->nCodeUsed, b + 2);

  ASSERT_EQ(inl_objective_to_lp_reset(e.model), 0);
  EXPECT_EQ(costs(), (std::vector<double>{3.0, 2.0, 0.0}));
  EXPECT_EQ(constant(), 5.0);
  EXPECT_EQ(objective_code(), im.objective.w);
  EXPECT_EQ(obj->paiBegin[0], 0);
  // The reset also gives back the two appended words, so repeated swaps do not grow the code.
  EXPECT_EQ(obj->nCodeUsed, b);
  // Nothing kept any more: a second reset changes nothing.
  EXPECT_EQ(inl_objective_to_lp_reset(e.model), 0);
  EXPECT_EQ(objective_code(), im.objective.w);
  // The model solves to its objective again: 5 at x = 0.
  EXPECT_NEAR(kxinst::solve(e.model, nullptr), 5.0, 1e-9);
}

TEST_F(ObjectiveSwap, NonlinearObjectiveColumnsFollowTheCode) {
  load(true);
  EXPECT_EQ(e.model->nNLPobj, 1);
  ASSERT_EQ(inl_objective_to_lp(e.model, 1), 0);
  EXPECT_EQ(e.model->nNLPobj, 0);
  EXPECT_EQ(costs(), (std::vector<double>{0.0, 0.0, 0.0}));
  ASSERT_EQ(inl_objective_to_lp_reset(e.model), 0);
  EXPECT_EQ(costs(), (std::vector<double>{3.0, 2.0, 0.0}));
  ASSERT_EQ(e.model->nNLPobj, 1);
  // Column 2 is x2, the argument of the exponential.
  EXPECT_EQ(e.model->paiNLPobj[0], 2);
  EXPECT_EQ(e.model->nNLPVars, 1);
}

TEST_F(ObjectiveSwap, WithoutKeepingAndWithTheQuadraticCheck) {
  load(false);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_QUADCHK, 1), 0);
  // With the quadratic check on, the swap is refused before the objective code changes, and the
  // reset that follows has nothing to restore but still succeeds.
  EXPECT_EQ(inl_objective_to_lp(e.model, 1), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(objective_code(), im.objective.w);
  EXPECT_EQ(inl_objective_to_lp_reset(e.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_QUADCHK, 0), 0);
  // keep 0 overwrites the objective; a reset then has nothing to put back.
  ASSERT_EQ(inl_objective_to_lp(e.model, 0), 0);
  // The zero objective starts at offset 0 here instead of behind the original, which is therefore
  // lost.
  EXPECT_EQ(e.model->pInstructList->pObjectives->paiBegin[0], 0);
  EXPECT_EQ(inl_objective_to_lp_reset(e.model), 0);
  EXPECT_EQ(objective_code(), (std::vector<int>{EP_PUSH_NUM, -8}));
  EXPECT_EQ(costs(), (std::vector<double>{0.0, 0.0, 0.0}));
  // No instruction list was loaded into this model, which gives the same error as a null model.
  EnvModel plain;
  EXPECT_EQ(inl_objective_to_lp(plain.model, 1), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(inl_objective_to_lp(nullptr, 1), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(inl_objective_to_lp_reset(nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

}  // namespace
