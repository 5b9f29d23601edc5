// The factoring reformulation: common variable factors come out of sums and
// differences, the rewritten function equals the source at random points, number
// factors are never common, and the check marks functions with something to factor.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/factor.h"
#include "nlp/reform/terms.h"
#include "unit_reform_support.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Case {
  const char *name;
  Code code;
  bool factored;       // the applying run takes a factor out
  std::vector<int> expect;  // the words written, when given
};

void load_rows(EnvModel &e, const std::vector<Code> &rows) {
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  // Linear models keep their code too.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel im;
  im.nVars = 4;
  im.numbers = {2.0, 3.0, 2.0};
  im.objective.var(0);
  im.rows = rows;
  im.rowTypes = std::string(rows.size(), 'L');
  im.lower.assign(4, -3);
  im.upper.assign(4, 3);
  ASSERT_EQ(im.load(e.model), 0);
}

TEST(ReformFactor, CommonFactorsComeOutOfSums) {
  const int X = 0, Y = 1, Z = 2, U = 3;
  std::vector<Case> cases = {
      {"x y + x z", Code().var(X).var(Y).op(EP_MULTIPLY).var(X).var(Z).op(EP_MULTIPLY).op(EP_PLUS), true,
       {EP_PUSH_VAR, X, EP_PUSH_VAR, Y, EP_PUSH_VAR, Z, EP_PLUS, EP_MULTIPLY}},
      {"-x + x y", Code().var(X).op(EP_NEGATE).var(X).var(Y).op(EP_MULTIPLY).op(EP_PLUS), true,
       {EP_PUSH_VAR, X, EP_PUSH_NUM, -7, EP_PUSH_VAR, Y, EP_PLUS, EP_MULTIPLY}},
      {"x y + x z + u y", Code().var(X).var(Y).op(EP_MULTIPLY).var(X).var(Z).op(EP_MULTIPLY).op(EP_PLUS)
                              .var(U).var(Y).op(EP_MULTIPLY).op(EP_PLUS), true, {}},
      {"x y - x z", Code().var(X).var(Y).op(EP_MULTIPLY).var(X).var(Z).op(EP_MULTIPLY).op(EP_MINUS), true, {}},
      {"2 x - 3 y", Code().num(0).var(X).op(EP_MULTIPLY).num(1).var(Y).op(EP_MULTIPLY).op(EP_MINUS), false, {}},
      // Repeated common factors are folded: x x y + x x z becomes sqr(x) (y + z).
      {"x x y + x x z", Code().var(X).var(X).op(EP_MULTIPLY).var(Y).op(EP_MULTIPLY).var(X).var(X).op(EP_MULTIPLY)
                            .var(Z).op(EP_MULTIPLY).op(EP_PLUS), true,
       {EP_PUSH_VAR, X, EP_SQR, EP_PUSH_VAR, Y, EP_PUSH_VAR, Z, EP_PLUS, EP_MULTIPLY}},
      {"x x x y - x x x", Code().var(X).var(X).op(EP_MULTIPLY).var(X).op(EP_MULTIPLY).var(Y).op(EP_MULTIPLY)
                              .var(X).var(X).op(EP_MULTIPLY).var(X).op(EP_MULTIPLY).op(EP_MINUS), true, {}},
      {"exp(x) y + exp(x) z", Code().var(X).op(EP_EXP).var(Y).op(EP_MULTIPLY).var(X).op(EP_EXP).var(Z)
                                  .op(EP_MULTIPLY).op(EP_PLUS), true,
       {EP_PUSH_VAR, X, EP_EXP, EP_PUSH_VAR, Y, EP_PUSH_VAR, Z, EP_PLUS, EP_MULTIPLY}},
      {"exp(x) y + exp(z) y", Code().var(X).op(EP_EXP).var(Y).op(EP_MULTIPLY).var(Z).op(EP_EXP).var(Y)
                                  .op(EP_MULTIPLY).op(EP_PLUS), true,
       {EP_PUSH_VAR, Y, EP_PUSH_VAR, X, EP_EXP, EP_PUSH_VAR, Z, EP_EXP, EP_PLUS, EP_MULTIPLY}},
      {"exp(2) x + exp(2) y", Code().num(0).op(EP_EXP).var(X).op(EP_MULTIPLY).num(2).op(EP_EXP).var(Y)
                                  .op(EP_MULTIPLY).op(EP_PLUS), false, {}},
      {"exp(x y + x z)", Code().var(X).var(Y).op(EP_MULTIPLY).var(X).var(Z).op(EP_MULTIPLY).op(EP_PLUS).op(EP_EXP),
       true, {}},
      // A whole power of an expression with a variable is that many factors.
      {"x^2 y + x z", Code().var(X).num(0).op(EP_POWER).var(Y).op(EP_MULTIPLY).var(X).var(Z).op(EP_MULTIPLY)
                          .op(EP_PLUS), true,
       {EP_PUSH_VAR, X, EP_PUSH_VAR, X, EP_PUSH_VAR, Y, EP_MULTIPLY, EP_PUSH_VAR, Z, EP_PLUS, EP_MULTIPLY}},
      {"x^3 - x^2", Code().var(X).num(1).op(EP_POWER).var(X).num(0).op(EP_POWER).op(EP_MINUS), true,
       {EP_PUSH_VAR, X, EP_SQR, EP_PUSH_VAR, X, EP_PUSH_NUM, -6, EP_MINUS, EP_MULTIPLY}},
      {"exp(x)^2 y + exp(x) z", Code().var(X).op(EP_EXP).num(0).op(EP_POWER).var(Y).op(EP_MULTIPLY).var(X)
                                    .op(EP_EXP).var(Z).op(EP_MULTIPLY).op(EP_PLUS), true, {}},
      {"2^3 x + 2^3 y", Code().num(0).num(1).op(EP_POWER).var(X).op(EP_MULTIPLY).num(0).num(1).op(EP_POWER)
                            .var(Y).op(EP_MULTIPLY).op(EP_PLUS), false, {}},
      // An exponent without variables is evaluated: 2 + 2 is whole, 3/2 is not.
      {"x^(2+2) y + x z", Code().var(X).num(0).num(2).op(EP_PLUS).op(EP_POWER).var(Y).op(EP_MULTIPLY).var(X)
                              .var(Z).op(EP_MULTIPLY).op(EP_PLUS), true, {}},
      {"exp(x)^(3/2) y + exp(x) z", Code().var(X).op(EP_EXP).num(1).num(0).op(EP_DIVIDE).op(EP_POWER).var(Y)
                                        .op(EP_MULTIPLY).var(X).op(EP_EXP).var(Z).op(EP_MULTIPLY).op(EP_PLUS),
       false, {}},
      // The terms sharing the most frequent lone variable are grouped first and then
      // factored: x y + u z + x z becomes x (y + z) + u z.
      {"x y + u z + x z", Code().var(X).var(Y).op(EP_MULTIPLY).var(U).var(Z).op(EP_MULTIPLY).op(EP_PLUS)
                              .var(X).var(Z).op(EP_MULTIPLY).op(EP_PLUS), true,
       {EP_PUSH_VAR, X, EP_PUSH_VAR, Y, EP_PUSH_VAR, Z, EP_PLUS, EP_MULTIPLY, EP_PUSH_VAR, U, EP_PUSH_VAR, Z,
        EP_MULTIPLY, EP_PLUS}},
      {"u z - x y - x z", Code().var(U).var(Z).op(EP_MULTIPLY).var(X).var(Y).op(EP_MULTIPLY).op(EP_MINUS)
                              .var(X).var(Z).op(EP_MULTIPLY).op(EP_MINUS), true, {}},
      {"u - (x y - u x)", Code().var(U).var(X).var(Y).op(EP_MULTIPLY).var(U).var(X).op(EP_MULTIPLY)
                              .op(EP_MINUS).op(EP_MINUS), true, {}},
      {"x y + u + z x + y z", Code().var(X).var(Y).op(EP_MULTIPLY).var(U).op(EP_PLUS).var(Z).var(X).op(EP_MULTIPLY)
                                  .op(EP_PLUS).var(Y).var(Z).op(EP_MULTIPLY).op(EP_PLUS), true, {}},
      // Nothing common after the regrouping: the code stays.
      {"x y + u z + exp(x)", Code().var(X).var(Y).op(EP_MULTIPLY).var(U).var(Z).op(EP_MULTIPLY).op(EP_PLUS)
                            .var(X).op(EP_EXP).op(EP_PLUS), false, {}},
  };
  std::vector<Code> rows;
  for (const Case &c : cases) rows.push_back(c.code);
  EnvModel e;
  load_rows(e, rows);
  KXmodel m = e.model;
  // The values before.
  std::mt19937 gen(123);
  std::uniform_real_distribution<double> u(-3, 3);
  std::vector<std::vector<double>> points;
  for (int s = 0; s < 100; ++s) points.push_back({u(gen), u(gen), u(gen), u(gen)});
  std::vector<std::vector<double>> before(cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    for (const auto &x : points) before[i].push_back(reformtest::eval(m, 1, static_cast<int>(i), x));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::vector<int> source = reformtest::stored(m, 1, static_cast<int>(i));
    int changed = -1;
    // Checking leaves the code as it was.
    ASSERT_EQ(lin_reform_function(m, 1, static_cast<int>(i), 1, &changed), 0);
    EXPECT_EQ(reformtest::stored(m, 1, static_cast<int>(i)), source);
    ASSERT_EQ(lin_reform_function(m, 1, static_cast<int>(i), 0, &changed), 0);
    EXPECT_EQ(changed, cases[i].factored ? 1 : 0);
    if (!cases[i].expect.empty()) {
      EXPECT_EQ(reformtest::stored(m, 1, static_cast<int>(i)), cases[i].expect);
    }
    if (!cases[i].factored) {
      EXPECT_EQ(reformtest::stored(m, 1, static_cast<int>(i)), source);
    }
    for (size_t s = 0; s < points.size(); ++s)
      EXPECT_TRUE(reformtest::close_rel(reformtest::eval(m, 1, static_cast<int>(i), points[s]), before[i][s], 1e-12));
  }
  // The blanked source words go with the compaction; the values stay.
  ASSERT_EQ(lin_compact_code_blocks(m, 0), 0);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(reformtest::close_rel(reformtest::eval(m, 1, static_cast<int>(i), points[7]), before[i][7], 1e-12));
}

TEST(ReformFactor, CheckMarksFunctionsAndRefusesWhatItCannotWalk) {
  const int X = 0, Y = 1;
  EnvModel e;
  // Row 0: x y + x (factors); row 1: x^2 + x y (x a lone factor of both terms); row 2:
  // x + y (linear).
  load_rows(e, {Code().var(X).var(Y).op(EP_MULTIPLY).var(X).op(EP_PLUS),
                Code().var(X).num(2).op(EP_POWER).var(X).var(Y).op(EP_MULTIPLY).op(EP_PLUS),
                Code().var(X).var(Y).op(EP_PLUS)});
  KXmodel m = e.model;
  const CodeBlock *rows = m->pInstructList->pRows;
  const std::vector<int> code0 = reformtest::stored(m, 1, 0);
  int changed = -1;
  ASSERT_EQ(lin_reform_model_internal(m, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(rows->panMark[0] & 4);
  EXPECT_TRUE(rows->panMark[1] & 4);
  EXPECT_FALSE(rows->panMark[2] & 4);
  EXPECT_EQ(reformtest::stored(m, 1, 0), code0);
  EXPECT_EQ(lin_reform_model_internal(nullptr, &changed), KXERR_ILLEGAL_NULL_POINTER);

  EnvModel lin;
  load_rows(lin, {Code().var(X).var(Y).op(EP_PLUS)});
  changed = -1;
  ASSERT_EQ(lin_reform_model_internal(lin.model, &changed), 0);
  EXPECT_EQ(changed, 0);

  // Two values left on the stack: 2067.
  EnvModel bad;
  load_rows(bad, {Code().var(X).var(Y).op(EP_MULTIPLY)});
  CodeBlock *b = bad.model->pInstructList->pRows;
  b->paiCode[b->paiEnd[0] - 1] = EP_NO_OP;
  EXPECT_EQ(lin_reform_function(bad.model, 1, 0, 0, &changed), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
}

// A long function polls the model's callback as it is walked: a callback that asks to
// stop ends both modes with 2023 and leaves the code as it was.
TEST(ReformFactor, CallbackStopEndsTheWalk) {
  const int X = 0, Y = 1;
  Code sum;
  sum.var(X).var(Y).op(EP_MULTIPLY);
  for (int k = 0; k < 30; ++k) sum.var(X).var(Y).op(EP_MULTIPLY).op(EP_PLUS);
  EnvModel e;
  load_rows(e, {sum});
  KXmodel m = e.model;
  const std::vector<int> source = reformtest::stored(m, 1, 0);
  ASSERT_GT(source.size(), 100u);
  int calls = 0;
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(m, [](KXmodel, int, void *data) { return ++*static_cast<int *>(data), 1; },
                          &calls), 0);
  int changed = -1;
  EXPECT_EQ(lin_reform_function(m, 1, 0, 1, &changed), KXERR_USER_INTERRUPT);
  EXPECT_EQ(lin_reform_function(m, 1, 0, 0, &changed), KXERR_USER_INTERRUPT);
  EXPECT_GE(calls, 2);
  EXPECT_EQ(reformtest::stored(m, 1, 0), source);
  // Without the stop the sum of equal terms is factored.
  ASSERT_EQ(KXsetCallback(m, nullptr, nullptr), 0);
  ASSERT_EQ(lin_reform_function(m, 1, 0, 0, &changed), 0);
  EXPECT_EQ(changed, 1);
  const std::vector<double> x = {1.5, -2.0, 0.0, 0.0};
  EXPECT_TRUE(reformtest::close_rel(reformtest::eval(m, 1, 0, x), 31 * 1.5 * -2.0, 1e-12));
}

// x y + 2 + u y + 2 ... 2 + x z + u z: the first regrouping brings x y and x z together
// and x comes out.  With a short sum a second round also takes u out of u y + u z; a
// sum of more than 200 terms whose variables are lone factors of at most two terms
// each ends after the first round, keeping u y + u z.  Either way the function keeps
// its value.
TEST(ReformFactor, LongSumEndsTheRegroupingEarly) {
  const int X = 0, Y = 1, Z = 2, U = 3;
  struct LongCase {
    int fillers;
    int uPushes;  // pushes of u left in the written code
  };
  const std::vector<LongCase> cases = {{20, 1}, {200, 2}};
  for (const LongCase &c : cases) {
    SCOPED_TRACE(c.fillers);
    Code sum;
    sum.var(X).var(Y).op(EP_MULTIPLY).num(0).op(EP_PLUS).var(U).var(Y).op(EP_MULTIPLY).op(EP_PLUS);
    for (int k = 0; k < c.fillers; ++k) sum.num(k % 2).op(EP_PLUS);
    sum.var(X).var(Z).op(EP_MULTIPLY).op(EP_PLUS).var(U).var(Z).op(EP_MULTIPLY).op(EP_PLUS);
    EnvModel e;
    load_rows(e, {sum});
    KXmodel m = e.model;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<std::vector<double>> points;
    std::vector<double> before;
    for (int s = 0; s < 50; ++s) {
      points.push_back({u(gen), u(gen), u(gen), u(gen)});
      before.push_back(reformtest::eval(m, 1, 0, points.back()));
    }
    int changed = -1;
    ASSERT_EQ(lin_reform_function(m, 1, 0, 0, &changed), 0);
    EXPECT_EQ(changed, 1);
    const std::vector<int> code = reformtest::stored(m, 1, 0);
    int pushes = 0;
    for (size_t k = 0; k < code.size(); ++k) {
      if (code[k] == EP_PUSH_VAR && k + 1 < code.size() && code[k + 1] == U) ++pushes;
      if (code[k] == EP_PUSH_VAR || code[k] == EP_PUSH_NUM) ++k;
    }
    EXPECT_EQ(pushes, c.uPushes);
    for (size_t s = 0; s < points.size(); ++s)
      EXPECT_TRUE(reformtest::close_rel(reformtest::eval(m, 1, 0, points[s]), before[s], 1e-12));
    ASSERT_EQ(lin_compact_code_blocks(m, 0), 0);
    EXPECT_TRUE(reformtest::close_rel(reformtest::eval(m, 1, 0, points[3]), before[3], 1e-12));
  }
}

// The end of an applying run that factored nothing but had terms taken by the
// polynomial rewrite moves bit 2 of the function's mark word to the function its link
// names (link c: function c - 2).  The polynomial rewrite itself takes no run yet.
TEST(ReformFactor, PolynomialRunMovesTheMarkBit) {
  struct MarkCase {
    int factored, polynomial, link;
    std::vector<int> marks;
  };
  const std::vector<MarkCase> cases = {
      {0, 1, 4, {4, 4, 6}}, {0, 1, 2, {6, 4, 4}}, {0, 1, 0, {4, 4, 4}}, {0, 1, 1, {4, 4, 4}},
      {0, 1, 9, {4, 4, 4}}, {1, 1, 4, {6, 4, 4}}, {0, 0, 4, {6, 4, 4}},
  };
  for (const MarkCase &c : cases) {
    SCOPED_TRACE(c.link + 10 * c.factored + 100 * c.polynomial);
    std::vector<int> marks = {6, 4, 4}, links = {c.link, 0, 0};
    CodeBlock b{};
    b.nFuncs = 3;
    b.panMark = marks.data();
    b.panLink = links.data();
    lin_reform_finish_marks(&b, 0, c.factored, c.polynomial);
    EXPECT_EQ(marks, c.marks);
  }
  int found = -1, next = -1;
  EXPECT_EQ(lin_rewrite_polynomial_run(0, nullptr, nullptr, 3, 7, nullptr, nullptr, &found, &next), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(lin_rewrite_polynomial_run(1, nullptr, nullptr, 3, 7, nullptr, nullptr, &found, &next),
            KXERR_INTERNAL_ERROR);
}

}  // namespace
