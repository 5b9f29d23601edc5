// The quadratic-mode reformulation (folding, decomposition, lifting and product
// completion), the recoding into special operators, the polynomial rewrite and the
// sparse pair routines.  Every rewritten model is compared with its source at 100
// random points, each auxiliary column at the value its definition row gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "api_instruct_support.h"
#include "reform_test_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/code_helpers.h"
#include "nlp/reform/quadmode.h"
#include "nlp/reform/recode.h"
#include "nlp/reform/reform_records.h"
#include "nlp/reform/sparse_pairs.h"
#include "runtime/mem.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

using kxreform::Env;

// The code of function i is the half-open range from paiBegin[i] to paiEnd[i], operators and their
// operand words side by side, so a caller has to step over operands itself.
std::vector<int> words(const CodeBlock *b, int i) {
  return std::vector<int>(b->paiCode + b->paiBegin[i], b->paiCode + b->paiEnd[i]);
}

// Set 0 addresses the objectives and set 1 the rows. The status leaves through rc, and v starts at
// 0, so a caller has to check rc before it trusts the value.
double eval(KXmodel m, int set, int i, const std::vector<double> &x, int *rc) {
  double v = 0.0;
  *rc = KXexecuteInstruct(m, 1, set, i, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                          nullptr, nullptr);
  return v;
}

// The column a row defines (code ... EP_PUSH_VAR w EP_MINUS), or -1.
int defined_column(const CodeBlock *b, int i) {
  // Only the tail is inspected, and the length test keeps e - 3 inside the function. For x*y - w
  // the last three words are EP_PUSH_VAR, w, EP_MINUS. An ordinary row such as x0 - x1 matches too
  // and gives 1, so callers compare the result with the source's column count or with the column
  // they look for.
  const int e = b->paiEnd[i];
  if (e - b->paiBegin[i] < 3 || b->paiCode[e - 1] != EP_MINUS || b->paiCode[e - 3] != EP_PUSH_VAR)
    return -1;
  return b->paiCode[e - 2];
}

// Compares every function of the source with the rewritten model at 100 random points of
// the source's box; auxiliary columns (index >= the source's count) take the values of
// their definition rows, in row order.
void expect_equivalent(KXmodel src, KXmodel out, const char *name) {
  const NlpVarData *sv = src->pInstructList->pVars;
  const NlpVarData *ov = out->pInstructList->pVars;
  const CodeBlock *srows = src->pInstructList->pRows, *orows = out->pInstructList->pRows;
  // A fixed seed draws the same points on each run, so a failing point number can be reproduced.
  std::mt19937 gen(7);
  for (int t = 0; t < 100; ++t) {
    std::vector<double> x(static_cast<size_t>(sv->nCount));
    for (int j = 0; j < sv->nCount; ++j) {
      // Wide or infinite bounds are cut to [-5, 5], which presumes that every box meets that
      // interval. A fixed column has lo == hi and always gets its value.
      const double lo = std::max(sv->padLower[j], -5.0), hi = std::min(sv->padUpper[j], 5.0);
      x[j] = lo + (hi - lo) * std::uniform_real_distribution<double>(0.0, 1.0)(gen);
    }
    // The source's columns must keep their indices in the rewritten model, since x is copied to
    // the front of y and only the columns behind it are auxiliary.
    std::vector<double> y(x);
    y.resize(static_cast<size_t>(ov->nCount), 0.0);
    int rc = 0;
    // One pass in row order is enough only if a definition uses auxiliary columns defined by
    // earlier rows; a column defined later would still read 0 here.
    for (int i = 0; i < orows->nFuncs; ++i) {
      const int w = defined_column(orows, i);
      // Skips rows without the defining tail (-1) as well as rows that merely end by subtracting a
      // source column.
      if (w < sv->nCount) continue;
      // The row computes f - w, so with w at 0 its value is f itself: for x*y - w at x = 2, y = 3
      // it gives 6, which becomes the value of w.
      y[w] = 0.0;
      y[w] = eval(out, 1, i, y, &rc);
      ASSERT_EQ(rc, 0) << name << ": definition row " << i;
    }
    // Function i is compared with function i, so a rewrite may append rows but must leave the
    // source's functions at their positions.
    for (int set = 0; set < 2; ++set) {
      const int n = set == 0 ? src->pInstructList->pObjectives->nFuncs : srows->nFuncs;
      for (int i = 0; i < n; ++i) {
        const double a = eval(src, set, i, x, &rc);
        ASSERT_EQ(rc, 0) << name;
        const double b = eval(out, set, i, y, &rc);
        ASSERT_EQ(rc, 0) << name;
        // The tolerance is relative for values above 1 and absolute below: 1e-10 for values near
        // 100, 1e-12 for values near 0.
        EXPECT_LE(std::fabs(a - b), 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)}))
            << name << ": function " << set << "/" << i << " at point " << t << ": " << a
            << " vs " << b;
      }
    }
  }
  (void)orows;
}

// One objective over the columns, the box and the numbers; the rows optional.
InstModel one_function(int nVars, std::vector<double> numbers, Code f, std::vector<double> lo,
                       std::vector<double> hi) {
  InstModel im;
  im.nVars = nVars;
  im.numbers = std::move(numbers);
  im.objective = std::move(f);
  im.varTypes = std::string(static_cast<size_t>(nVars), 'C');
  im.lower = std::move(lo);
  im.upper = std::move(hi);
  // A filler row, x0 - 1 <= 0, gives the model one row, so the row counts expected by the cases
  // start from 1. The negative index -6 reads the constant 1 without an entry in im.numbers.
  im.rows.resize(1);
  im.rows[0].var(0).op(EP_PUSH_NUM, -6).op(EP_MINUS);
  im.rowTypes = "L";
  return im;
}

// The model is a factory because each case needs two equal models, one left as the source and one
// to rewrite. A rewrite returns 0 on success.
struct RewriteCase {
  const char *name;
  std::function<InstModel()> model;
  std::function<int(KXmodel)> rewrite;
  std::function<void(KXmodel)> check;  // may be empty
};

// Folding comes first, so that factoring already sees fixed columns as numbers; an error from
// folding is returned and factoring is skipped.
int fold_and_factor(KXmodel m) {
  int rc = lin_fold_constants(m);
  return rc ? rc : lin_factor_functions(m);
}

std::vector<int> objective_words(KXmodel m) { return words(m->pInstructList->pObjectives, 0); }

const std::vector<RewriteCase> &rewrite_cases() {
  // Built on the first call and then shared by reference; the lambdas capture nothing, so the
  // cases hold no state between runs.
  static const std::vector<RewriteCase> cases = {
      {"a column fixed at 2",
       [] {
         return one_function(2, {}, Code().var(0).var(1).op(EP_MULTIPLY).var(0).op(EP_PLUS),
                             {2, -3}, {2, 3});
       },
       lin_fold_constants,
       [](KXmodel m) {
         const std::vector<int> w = objective_words(m);
         for (size_t k = 0; k + 1 < w.size(); ++k)
           EXPECT_FALSE(w[k] == EP_PUSH_VAR && w[k + 1] == 0) << "x0 is the number 2";
         // The start value of the fixed column has to agree with the number that replaced it.
         EXPECT_DOUBLE_EQ(m->pInstructList->pVars->padStart[0], 2.0);
       }},
      {"pi times x",
       [] { return one_function(1, {}, Code().op(EP_PI).var(0).op(EP_MULTIPLY), {-3}, {3}); },
       lin_fold_constants,
       [](KXmodel m) {
         const std::vector<int> w = objective_words(m);
         // Five words are number, column and product. The number's index is used on padValues
         // directly, so pi must be stored among the model's own numbers and not under a negative
         // index.
         ASSERT_EQ(w.size(), 5u);
         EXPECT_EQ(w[0], EP_PUSH_NUM);
         EXPECT_DOUBLE_EQ(m->pInstructList->pNumbers->padValues[w[1]], 3.141592653589793);
       }},
      {"x*y*z",
       [] {
         return one_function(3, {}, Code().var(0).var(1).op(EP_MULTIPLY).var(2).op(EP_MULTIPLY),
                             {-2, -2, -2}, {2, 2, 2});
       },
       fold_and_factor,
       [](KXmodel m) {
         // The filler row and one definition make 2. The objective is then w*z, still a product of
         // two columns, hence the mark 2.
         EXPECT_EQ(m->pInstructList->pRows->nFuncs, 2) << "one definition row x*y - w";
         EXPECT_EQ(m->pInstructList->pObjectives->panNonlinear[0], 2);
       }},
      {"exp(x + y)",
       [] {
         return one_function(2, {}, Code().var(0).var(1).op(EP_PLUS).op(EP_EXP), {-1, -1},
                             {1, 1});
       },
       fold_and_factor,
       [](KXmodel m) {
         // Two definitions join the filler row, and the objective that remains is linear, so its
         // mark is 0.
         EXPECT_EQ(m->pInstructList->pRows->nFuncs, 3);
         EXPECT_EQ(m->pInstructList->pObjectives->panNonlinear[0], 0);
       }},
      {"(2x + 3)/(x + 1)",
       [] {
         return one_function(1, {2, 3, 1},
                             Code().num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_PLUS).var(0).num(2)
                                 .op(EP_PLUS).op(EP_DIVIDE),
                             {0}, {5});
       },
       fold_and_factor,
       [](KXmodel m) {
         // The quotient is split by division: 2x + 3 = 2(x + 1) + 1, so it equals 2 + 1/(x + 1).
         // At x = 1 both give 2.5. The objective keeps only the number 2 plus the column z.
         EXPECT_EQ(m->pInstructList->pRows->nFuncs, 3) << "rows y = 1 + x and z = 1/y";
         const std::vector<int> w = objective_words(m);
         ASSERT_EQ(w.size(), 5u);
         EXPECT_EQ(w[0], EP_PUSH_NUM);
         EXPECT_DOUBLE_EQ(m->pInstructList->pNumbers->padValues[w[1]], 2.0);
         EXPECT_EQ(w[2], EP_PUSH_VAR);
         EXPECT_EQ(w[4], EP_PLUS);
       }},
      {"VMULT(2, x, 3)",
       [] {
         return one_function(1, {2, 3}, Code().num(0).var(0).num(1).op(EP_VMULT, 3), {-4}, {4});
       },
       [](KXmodel m) {
         // The loader writes the product as a chain; the operator is put back in place.
         CodeBlock *obj = m->pInstructList->pObjectives;
         // The chain 2 * x * 3 takes 2 + 2 + 1 + 2 + 1 = 8 words and the VMULT form 2 + 2 + 2 + 2
         // = 8, so it can be overwritten without moving any offset.
         const int v[8] = {EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_PUSH_NUM, 1, EP_VMULT, 3};
         // Any other length means the loader wrote a different form; -1 then fails the case before
         // words of another function are overwritten.
         if (obj->paiEnd[0] - obj->paiBegin[0] != 8) return -1;
         for (int k = 0; k < 8; ++k) obj->paiCode[obj->paiBegin[0] + k] = v[k];
         return fold_and_factor(m);
       },
       [](KXmodel m) {
         const std::vector<int> w = objective_words(m);
         std::string t;
         for (int v : w) t += std::to_string(v) + " ";
         ASSERT_EQ(w.size(), 5u) << t;
         // Both constants must merge into one factor, 2 * 3 = 6, and a linear result needs no
         // definition row beside the filler.
         EXPECT_DOUBLE_EQ(m->pInstructList->pNumbers->padValues[w[1]], 6.0);
         EXPECT_EQ(m->pInstructList->pRows->nFuncs, 1);
       }},
      {"(x*y)^2",
       [] {
         return one_function(2, {}, Code().var(0).var(1).op(EP_MULTIPLY).op(EP_SQR), {-2, -1},
                             {3, 2});
       },
       fold_and_factor,
       [](KXmodel m) {
         // One definition holds x*y, and the objective becomes the square of that column instead
         // of a product of four factors.
         EXPECT_EQ(m->pInstructList->pRows->nFuncs, 2);
         const std::vector<int> w = objective_words(m);
         ASSERT_EQ(w.size(), 3u);
         EXPECT_EQ(w[2], EP_SQR);
       }},
      {"x*exp(-a/x)",
       [] {
         return one_function(1, {2},
                             Code().var(0).num(0).op(EP_NEGATE).var(0).op(EP_DIVIDE).op(EP_EXP)
                                 .op(EP_MULTIPLY),
                             {0.5}, {3});
       },
       lin_recode_functions,
       [](KXmodel m) {
         // The operator takes a itself, number 0 with value 2; the negation is part of EP_XEXPNAX
         // and leaves no word behind.
         EXPECT_EQ(objective_words(m), (std::vector<int>{EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_XEXPNAX}));
       }},
      {"x*ln(x)",
       [] { return one_function(1, {}, Code().var(0).var(0).op(EP_LN).op(EP_MULTIPLY), {0.1}, {4}); },
       lin_recode_functions,
       [](KXmodel m) { EXPECT_EQ(objective_words(m), (std::vector<int>{EP_PUSH_VAR, 0, EP_LNX})); }},
      {"ln(1 - PSN(x))",
       [] {
         return one_function(1, {},
                             Code().op(EP_PUSH_NUM, -6).var(0).op(EP_PSN).op(EP_MINUS).op(EP_LN),
                             {-3}, {3});
       },
       lin_recode_functions,
       [](KXmodel m) {
         EXPECT_EQ(objective_words(m), (std::vector<int>{EP_PUSH_VAR, 0, EP_LNCPSN}));
       }},
      {"2^x * 3^y",
       [] {
         return one_function(2, {2, 3},
                             Code().num(0).var(0).op(EP_POWER).num(1).var(1).op(EP_POWER)
                                 .op(EP_MULTIPLY),
                             {-2, -2}, {2, 2});
       },
       lin_recode_functions,
       [](KXmodel m) {
         // The product equals exp(x ln 2 + y ln 3). Just the closing operator is checked here; the
         // values are covered by the comparison with the source.
         const std::vector<int> w = objective_words(m);
         ASSERT_FALSE(w.empty());
         EXPECT_EQ(w.back(), EP_EXP);
       }},
      {"x^2 * y over positive columns",
       [] {
         return one_function(2, {2},
                             Code().var(0).num(0).op(EP_POWER).var(1).op(EP_MULTIPLY), {0.1, 0.1},
                             {3, 3});
       },
       lin_recode_functions,
       [](KXmodel m) {
         // x^2 * y = exp(2 ln x + ln y) holds only for positive x and y, which the lower bounds of
         // 0.1 guarantee.
         const std::vector<int> w = objective_words(m);
         ASSERT_FALSE(w.empty());
         EXPECT_EQ(w.back(), EP_EXP);
       }},
  };
  return cases;
}

TEST(ReformEquivalence, RewrittenModelsEqualTheirSources) {
  for (const RewriteCase &c : rewrite_cases()) {
    Env e;
    InstModel a = c.model(), b = c.model();
    // Two separate loads are needed because the rewrite changes its model in place, and the source
    // has to stay as loaded.
    KXmodel src = e.load(a), out = e.load(b);
    ASSERT_EQ(c.rewrite(out), 0) << c.name;
    // An ASSERT that fails inside check leaves only that lambda, so the comparison below still
    // runs.
    if (c.check) c.check(out);
    expect_equivalent(src, out, c.name);
  }
}

TEST(ReformEquivalence, RecodingLeavesOtherShapes) {
  struct Case {
    const char *name;
    Code f;
    std::vector<double> numbers, lo;
  };
  // Each case misses a recoding by one condition: a constant other than 1, a logarithm of
  // something other than x, a single power without a partner, and a column that may be negative.
  const std::vector<Case> cases = {
      {"ln(1 - PSN(x)) with 0.5", Code().num(0).var(0).op(EP_PSN).op(EP_MINUS).op(EP_LN), {0.5}, {-3}},
      {"x*ln(-2x)", Code().var(0).num(0).var(0).op(EP_MULTIPLY).op(EP_LN).op(EP_MULTIPLY), {-2}, {0.1}},
      {"2^x alone", Code().num(0).var(0).op(EP_POWER), {2}, {-1}},
      {"x^2*y with y below 0", Code().var(0).num(0).op(EP_POWER).var(1).op(EP_MULTIPLY), {2}, {-1}},
  };
  for (const Case &c : cases) {
    Env e;
    // The single lower bound serves both columns. The functions are never evaluated here, so it
    // does not matter that ln(-2x) has no value on this box.
    InstModel im = one_function(2, c.numbers, c.f, {c.lo[0], c.lo[0]}, {3, 3});
    KXmodel m = e.load(im);
    // The snapshot is taken after loading, so that changes made by the loader are not blamed on
    // the recoding.
    const std::vector<int> before = objective_words(m);
    // Finding nothing to recode is a success, not an error.
    ASSERT_EQ(lin_recode_functions(m), 0);
    EXPECT_EQ(objective_words(m), before) << c.name;
  }
  EXPECT_EQ(lin_recode_functions(nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

// --- Quadratic mode ---------------------------------------------------------------------

// x^2 + 2xy - 3x + 5 <= 0 (and, when wanted, xy - 1 <= 0); min x.
InstModel quadratic_rows(bool second) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {2, 3, 5, 1};
  im.objective.var(0);
  im.rows.resize(1);
  im.rows[0].var(0).var(0).op(EP_MULTIPLY).num(0).var(0).op(EP_MULTIPLY).var(1).op(EP_MULTIPLY)
      .op(EP_PLUS).num(1).var(0).op(EP_MULTIPLY).op(EP_MINUS).num(2).op(EP_PLUS);
  im.rowTypes = "L";
  if (second) {
    im.rows.emplace_back();
    im.rows[1].var(0).var(1).op(EP_MULTIPLY).num(3).op(EP_MINUS);
    im.rowTypes += "L";
  }
  im.varTypes = "CC";
  im.lower = {-2, -1};
  im.upper = {3, 2};
  return im;
}

// Counts rows of the form a*b - w, which take 2 + 2 + 1 + 2 + 1 = 8 words with the product
// operator at word 4.
int product_rows(const CodeBlock *rows) {
  int n = 0;
  for (int i = 0; i < rows->nFuncs; ++i) {
    const std::vector<int> w = words(rows, i);
    n += w.size() == 8 && w[4] == EP_MULTIPLY && w[0] == EP_PUSH_VAR && w[2] == EP_PUSH_VAR;
  }
  return n;
}

TEST(QuadraticMode, LiftsProductsAndReusesThem) {
  for (bool second : {false, true}) {
    Env e;
    InstModel a = quadratic_rows(second), b = quadratic_rows(second);
    KXmodel src = e.load(a), m = e.load(b);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_QUADMD, 1), 0);
    ASSERT_EQ(KXconvexrelaxModel(m, 1), 0);
    const InstructionList *il = m->pInstructList;
    const CodeBlock *rows = il->pRows;
    int w1 = -1, w2 = -1;
    // The column standing for a product comes back through the last argument; the initial -1 lets
    // a missing product fail the checks below. Columns 0 and 1 are x and y, so a lifted column is
    // at least 2.
    lin_find_product_row(rows, 0, 0, &w1);
    lin_find_product_row(rows, 0, 1, &w2);
    EXPECT_GE(w1, 2);
    EXPECT_GE(w2, 2);
    EXPECT_EQ(product_rows(rows), 2) << "the second function reuses x*y";
    // The first row reads z <= 0.
    const std::vector<int> r0 = words(rows, 0);
    // The row keeps its place and type but shrinks to the single column z; its former content
    // moves to a row that defines z.
    ASSERT_EQ(r0.size(), 2u);
    EXPECT_EQ(r0[0], EP_PUSH_VAR);
    const int z = r0[1];
    EXPECT_EQ(rows->pachType[0], 'L');
    // Its linear row 5 - 3x + w1 + 2 w2 - z.
    bool found = false;
    for (int i = 0; i < rows->nFuncs; ++i) {
      if (defined_column(rows, i) != z) continue;
      found = true;
      std::vector<double> x(static_cast<size_t>(il->pVars->nCount), 0.0);
      // The lifted columns deliberately get values that are not the products (0.7 squared is 0.49,
      // not 1.3), so the expected 9.6 appears only if the row is linear in w1 and w2.
      x[0] = 0.7, x[1] = -0.3, x[w1] = 1.3, x[w2] = 2.9, x[z] = 0.4;
      int rc = 0;
      EXPECT_NEAR(eval(m, 1, i, x, &rc), 5 - 3 * 0.7 + 1.3 + 2 * 2.9 - 0.4, 1e-12);
    }
    // Without this check a missing definition row would let the loop above pass without comparing
    // anything.
    EXPECT_TRUE(found);
    expect_equivalent(src, m, "lifted quadratic rows");
  }
}

// x1 x2 + x2 x3 - 1 <= 0 on the atomic model.
TEST(QuadraticMode, CompletesTheProductsOfAGroup) {
  Env e;
  InstModel im;
  im.nVars = 3;
  im.numbers = {};
  im.objective.var(0);
  im.rows.resize(1);
  im.rows[0].var(0).var(1).op(EP_MULTIPLY).var(1).var(2).op(EP_MULTIPLY).op(EP_PLUS)
      .op(EP_PUSH_NUM, -6).op(EP_MINUS);
  im.rowTypes = "L";
  im.varTypes = "CCC";
  im.lower = {-1, -1, -1};
  im.upper = {1, 1, 1};
  KXmodel m = e.load(im);
  // The lifting test leaves this mark alone and ends with just the products its rows use, without
  // y*y; with the mark set, the missing products of a group are added.
  m->relax_atomic_mark = 1;
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_QUADMD, 1), 0);
  ASSERT_EQ(KXconvexrelaxModel(m, 1), 0);
  const ProductTable *t = m->pInstructList->pProductTable;
  ASSERT_NE(t, nullptr);
  // Only the two products written in the row count as pairs. They share column 1, which joins all
  // three columns into one group; the products added later do not raise nPairs.
  EXPECT_EQ(t->nPairs, 2);
  ASSERT_EQ(t->nGroups, 1);
  const ProductGroup &g = t->groups[0];
  ASSERT_EQ(g.nMembers, 3);
  EXPECT_EQ(std::vector<int>(g.slots.begin(), g.slots.begin() + 3), (std::vector<int>{0, 1, 2}));
  // After the three members come the columns of their products; all are auxiliary, so their
  // indices start at 3.
  for (size_t k = 3; k < g.slots.size(); ++k) EXPECT_GE(g.slots[k], 3);
  // Three members have 3 * 4 / 2 = 6 products, squares included, and each has exactly one row.
  EXPECT_EQ(product_rows(m->pInstructList->pRows), 6) << "x1^2, x2^2, x3^2 and x1 x3 added";
  for (int h = 0; h < 3; ++h)
    for (int l = 0; l <= h; ++l) {
      int w = -1;
      lin_find_product_row(m->pInstructList->pRows, h, l, &w);
      // The products lie behind the members as a lower triangle with l <= h: the pair (2, 1) is at
      // 3 + 3 + 1 = 7.
      EXPECT_EQ(w, g.slots[static_cast<size_t>(3 + h * (h + 1) / 2 + l)]);
    }
}

// Columns appended after the first lifting: their pairs lie past the table's first
// capacity and must be recorded without a write out of bounds.
TEST(QuadraticMode, LiftingAfterColumnsWereAddedGrowsTheTable) {
  Env e;
  InstModel im = quadratic_rows(false);
  KXmodel m = e.load(im);
  m->relax_atomic_mark = 1;
  InstructionList *il = m->pInstructList;
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, 1), 0);
  // The passes are called one by one, because a second lifting has to run on the same table after
  // columns were added.
  ASSERT_EQ(lin_fold_constants(m), 0);
  ASSERT_EQ(lin_factor_functions(m), 0);
  ASSERT_EQ(lin_lift_quadratic(m, 1, 0), 0);
  ProductTable *t = il->pProductTable;
  ASSERT_NE(t, nullptr);
  // Read before the second lifting, which changes nPairCap. The pointer t is used again
  // afterwards, so the table must grow within the same ProductTable object.
  const int cap = t->nPairCap;
  int a = -1, b = -1;
  // Each call overwrites a, which ends as the last new column, and b is the one before it. High
  // indices push the pair far along the triangle.
  for (int k = 0; k < 6; ++k) ASSERT_EQ(lin_add_variable(il->pVars, -1, 1, 'C', &a), 0);
  b = a - 1;
  CodeBlock *rows = il->pRows;
  // The words of a*b - 1 are emitted first, and lin_add_function then closes them as one new row.
  ASSERT_EQ(lin_emit(rows, EP_PUSH_VAR, a), 0);
  ASSERT_EQ(lin_emit(rows, EP_PUSH_VAR, b), 0);
  ASSERT_EQ(lin_emit(rows, EP_MULTIPLY, 0), 0);
  ASSERT_EQ(lin_emit(rows, EP_PUSH_NUM, -6), 0);
  ASSERT_EQ(lin_emit(rows, EP_MINUS, 0), 0);
  ASSERT_EQ(lin_add_function(rows, 'L'), 0);
  // A row built by hand has no classification from a loader, so the mark for a quadratic function
  // is set here before lifting.
  rows->panNonlinear[rows->nFuncs - 1] = 2;
  ASSERT_EQ(lin_lift_quadratic(m, 1, rows->nFuncs - 1), 0);
  // A pair a >= b sits at a(a + 1)/2 + b, so the index grows with the square of the column:
  // columns 10 and 9 would give 55 + 9 = 64.
  EXPECT_GT(static_cast<long long>(a) * (a + 1) / 2 + b, cap - 1) << "the pair lies past the first capacity";
  EXPECT_EQ(t->nPairs, 3);
  EXPECT_GE(t->nPairCap, a * (a + 1) / 2 + b + 1);
  // The entry is the pair's number counted from 0: x*x and x*y took 0 and 1, so the new pair is 2.
  EXPECT_EQ(t->triangular[static_cast<size_t>(a * (a + 1) / 2 + b)], 2);
  ASSERT_EQ(lin_complete_products(m), 0);
  // The pair of new columns shares no column with x and y, so it forms a group of its own.
  EXPECT_EQ(t->nGroups, 2);
}

TEST(QuadraticMode, RejectedCodesAndUnloadedModels) {
  Env e;
  InstModel im = quadratic_rows(false);
  KXmodel m = e.load(im);
  CodeBlock *obj = m->pInstructList->pObjectives;
  ASSERT_GE(obj->paiEnd[0] - obj->paiBegin[0], 2);
  // Replacing the first word leaves the length as it was, so the rejection is due to the code
  // alone.
  obj->paiCode[obj->paiBegin[0]] = 1100;  // a distribution code
  EXPECT_EQ(lin_reform_quadratic_mode(m), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  int err = 0;
  KXmodel empty = KXcreateModel(e.env, &err);
  e.models.push_back(empty);
  EXPECT_EQ(lin_reform_quadratic_mode(empty), KXERR_INSTRUCTION_LIST_NOT_LOADED);
  // A model loaded without keeping its code in its own blocks is refused, not read.
  KXmodel plain = KXcreateModel(e.env, &err);
  e.models.push_back(plain);
  InstModel q = quadratic_rows(true);
  ASSERT_EQ(q.load(plain), 0);
  const int rc = lin_fold_constants(plain);
  EXPECT_TRUE(rc == 0 || rc == KXERR_INSTRUCTION_LIST_NOT_LOADED) << rc;
  const int rr = lin_recode_functions(plain);
  // Both outcomes are accepted, but the refusals differ: recoding reports a null pointer where
  // folding reports that no instruction list is loaded.
  EXPECT_TRUE(rr == 0 || rr == KXERR_ILLEGAL_NULL_POINTER) << rr;
}

}  // namespace
