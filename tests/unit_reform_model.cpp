// KXReformModel: with the algebraic reformulation on, a product of sums is multiplied
// out into its four products with the same values; with it off every function is only
// copied back; both blocks end compacted.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "unit_reform_support.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

void load(EnvModel &e, int ref) {
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_CR_ALG_REFORM, ref), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel im;
  im.nVars = 2;
  im.numbers = {4.0};
  im.objective.var(0).var(1).op(EP_PLUS);
  // (x - y)(x + y) - 4 <= 0 and a linear row.
  im.rows.push_back(
      Code().var(0).var(1).op(EP_MINUS).var(0).var(1).op(EP_PLUS).op(EP_MULTIPLY).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_MINUS));
  im.rowTypes = "LL";
  im.lower = {-3, -3};
  im.upper = {3, 3};
  ASSERT_EQ(im.load(e.model), 0);
}

int count_of(const std::vector<int> &w, int code) {
  int n = 0;
  for (size_t p = 0; p < w.size(); ++p) {
    if (w[p] == code) ++n;
    if (w[p] == EP_PUSH_VAR || w[p] == EP_PUSH_NUM) ++p;
  }
  return n;
}

}  // namespace

TEST(ReformModel, ProductsOfSumsAreMultipliedOut) {
  EnvModel e;
  load(e, 1);
  const std::vector<int> before = reformtest::stored(e.model, 1, 0);
  std::vector<std::vector<double>> points;
  std::vector<double> values;
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int k = 0; k < 100; ++k) {
    points.push_back({u(rng), u(rng)});
    values.push_back(reformtest::eval(e.model, 1, 0, points.back()));
  }
  ASSERT_EQ(KXReformModel(e.model), 0);
  const std::vector<int> after = reformtest::stored(e.model, 1, 0);
  EXPECT_NE(after, before);
  // x·x, x·y, -x·y, -y·y: two squares and two products.
  EXPECT_EQ(count_of(after, EP_SQR) + count_of(after, EP_MULTIPLY), 4) << after.size();
  for (size_t k = 0; k < points.size(); ++k)
    EXPECT_TRUE(reformtest::close_rel(reformtest::eval(e.model, 1, 0, points[k]), values[k], 1e-12));
  // The linear row and the objective are as they were; nothing blanked is left.
  EXPECT_EQ(reformtest::stored(e.model, 1, 1),
            (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MINUS}));
  EXPECT_EQ(reformtest::block(e.model, 1)->nBlanked, 0);
}

TEST(ReformModel, WithoutReformulationFunctionsAreOnlyCopied) {
  EnvModel e;
  load(e, 0);
  const std::vector<int> before = reformtest::stored(e.model, 1, 0);
  ASSERT_EQ(KXReformModel(e.model), 0);
  EXPECT_EQ(reformtest::stored(e.model, 1, 0), before);
  EXPECT_EQ(reformtest::block(e.model, 1)->nBlanked, 0);
  EXPECT_EQ(KXReformModel(nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel empty;
  EXPECT_EQ(KXReformModel(empty.model), KXERR_INSTRUCTION_LIST_NOT_LOADED);
}

// Rows that the relaxation builder appended to a derived model go through the factoring
// reformulation, unless marked for the product expansion; the model's own rows are
// multiplied out.
TEST(ReformModel, AppendedRowsAreFactored) {
  for (int expandMark : {0, 0x40}) {
    SCOPED_TRACE(expandMark);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_CR_ALG_REFORM, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    InstModel im;
    im.nVars = 3;
    im.objective.var(0);
    // Own row (x - y)(x + y); appended rows x y + x z and x y + z (nothing to factor).
    im.rows.push_back(Code().var(0).var(1).op(EP_MINUS).var(0).var(1).op(EP_PLUS).op(EP_MULTIPLY));
    im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).var(0).var(2).op(EP_MULTIPLY).op(EP_PLUS));
    im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).var(2).op(EP_PLUS));
    im.rowTypes = "LLL";
    im.lower = {-3, -3, -3};
    im.upper = {3, 3, 3};
    ASSERT_EQ(im.load(e.model), 0);
    KXmodel m = e.model;
    EXPECT_EQ(m->nAppendedRowBoundary, 1);  // a model's own rows only
    m->nAppendedRowBoundary = -1;
    CodeBlock *rows = reformtest::block(m, 1);
    for (int i = 1; i < 3; ++i) rows->panMark[i] |= 8 | expandMark;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<std::vector<double>> points;
    std::vector<std::vector<double>> values(3);
    for (int k = 0; k < 100; ++k) {
      points.push_back({u(rng), u(rng), u(rng)});
      for (int i = 0; i < 3; ++i) values[i].push_back(reformtest::eval(m, 1, i, points.back()));
    }
    const std::vector<int> own = reformtest::stored(m, 1, 0);
    ASSERT_EQ(KXReformModel(m), 0);
    EXPECT_NE(reformtest::stored(m, 1, 0), own);
    const std::vector<int> factored = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_PLUS, EP_MULTIPLY};
    if (expandMark == 0) {
      EXPECT_EQ(reformtest::stored(m, 1, 1), factored);
      EXPECT_FALSE(rows->panMark[1] & 8);
      EXPECT_EQ(reformtest::stored(m, 1, 2),
                (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_PLUS}));
    } else {
      EXPECT_NE(reformtest::stored(m, 1, 1), factored);
      EXPECT_TRUE(rows->panMark[1] & 8);
    }
    EXPECT_EQ(rows->nBlanked, 0);
    for (size_t k = 0; k < points.size(); ++k)
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(reformtest::close_rel(reformtest::eval(m, 1, i, points[k]), values[i][k], 1e-12));
  }
}
