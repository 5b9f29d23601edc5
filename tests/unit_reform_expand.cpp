// Product expansion of loaded functions and the emission of term sums: the scan finds
// products of sums, the expander writes sums of products that evaluate as their
// sources, and the builders' appends and compaction.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "api_instruct_support.h"
#include "global/relax/relax.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/terms.h"
#include "unit_reform_support.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

// A small four-row model is loaded for each test and taken through the stages of product
// expansion. The scan says whether a row holds a product worth multiplying out, the expander
// writes the multiplied form as the row's new code, and the term lists and builders emit and copy
// the words. Code is postfix: a push takes two words, opcode then operand, and an operator such as
// EP_PLUS takes one. The 6 that the scan returns is also the mode the expanding tests pass on.
// Word lists pin the written form, random points the value.
constexpr int kB = 0, kX = 1, kY = 2, kZ = 3;

// The model belongs to em; m and rows only point into it. Expansion changes the loaded rows, which
// is harmless across tests because gtest builds a new fixture for each one.
class ReformExpand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    InstModel im;
    im.nVars = 4;
    im.varTypes = "BCCC";
    im.numbers = {2.0};
    im.objective.var(kX);
    // With b, x, y, z as columns 0 to 3, the rows are b·(x + y - 2), (x - y)·(x + y), sin(b·(x +
    // y)) and x·(y + z). Only column 0 is binary, so only the last row has a product without a
    // binary factor or a sum on both sides.
    im.rows.push_back(Code().var(kB).var(kX).var(kY).op(EP_PLUS).num(0).op(EP_MINUS).op(EP_MULTIPLY));
    im.rows.push_back(Code().var(kX).var(kY).op(EP_MINUS).var(kX).var(kY).op(EP_PLUS).op(EP_MULTIPLY));
    im.rows.push_back(Code().var(kB).var(kX).var(kY).op(EP_PLUS).op(EP_MULTIPLY).op(EP_SIN));
    im.rows.push_back(Code().var(kX).var(kY).var(kZ).op(EP_PLUS).op(EP_MULTIPLY));
    im.rowTypes = "LLLL";
    im.lower = {0.0, -3.0, -3.0, -3.0};
    im.upper = {1.0, 3.0, 3.0, 3.0};
    ASSERT_EQ(im.load(em.model), 0);
    m = em.model;
    rows = m->pInstructList->pRows;
    ASSERT_EQ(lin_stack_create(&stack, 100), 0);
  }
  void TearDown() override { lin_stack_free(&stack); }

  int scan(int i, int mode) {
    // Starts at -1 because 0 is a real answer (nothing to expand), so an output left unwritten
    // still shows.
    int out = -1;
    EXPECT_EQ(lin_scan_function_stack(i, mode, rows->paiCode, rows, m->pInstructList->pVars, &stack, &out), 0);
    return out;
  }
  // Expands row i and checks that the new code evaluates as the old at random points.
  std::vector<int> expand(int i, int mode) {
    // The old span is noted before the call, as the row's begin and end lead to the new code
    // afterwards.
    const int b0 = rows->paiBegin[i], e0 = rows->paiEnd[i];
    LinWordBuffer source{};
    EXPECT_EQ(lin_buffer_create(&source, rows->nCodeUsed + 4), 0);
    // The expander reads from this copy while it writes to rows. The whole code area is copied,
    // not just row i, so that the row's offsets mean the same in both.
    std::copy(rows->paiCode, rows->paiCode + rows->nCodeUsed, source.paiWords);
    source.nUsed = rows->nCodeUsed;
    LinTermLists lists;
    InstructionList *il = m->pInstructList;
    EXPECT_EQ(lin_expand_products(i, mode, &source, rows, il->pNumbers, il->padConstants,
                                  il->pStrings, &stack, &lists),
              0);
    lin_buffer_free(&source);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-3.0, 3.0);
    for (int k = 0; k < 50; ++k) {
      // Column 0 is binary and alternates between 0 and 1; the others are drawn from their bounds
      // [-3, 3].
      std::vector<double> x = {static_cast<double>(k % 2), d(gen), d(gen), d(gen)};
      // Function index -1 with an explicit span evaluates the old words, which must still stand in
      // the block after the expansion.
      const double before = reformtest::eval(m, 1, -1, x, nullptr, b0, e0);
      const double after = reformtest::eval(m, 1, i, x);
      EXPECT_TRUE(reformtest::close_rel(before, after, 1e-12)) << before << " vs " << after;
    }
    return reformtest::stored(m, 1, i);
  }

  EnvModel em;
  KXmodel m = nullptr;
  CodeBlock *rows = nullptr;
  // Zeroed here because gtest runs TearDown even when an assertion ends SetUp before the stack is
  // created.
  LinOperandStack stack{};
};

constexpr int V = EP_PUSH_VAR, MUL = EP_MULTIPLY;

TEST_F(ReformExpand, ScanFindsProductsOfSums) {
  EXPECT_EQ(scan(0, 1), 6);  // a binary times a sum
  EXPECT_EQ(scan(3, 1), 0);  // continuous factors only
  EXPECT_EQ(scan(3, 0), 6);
  // The product is the operand of a sine, so the scan has to look below the outermost operator.
  EXPECT_EQ(scan(2, 1), 6);
}

TEST_F(ReformExpand, BinaryTimesASumBecomesASumOfProducts) {
  // b·(x + y - 2) becomes b·x + b·y - b·2. The 0 after EP_PUSH_NUM is an index into the number
  // table, where entry 0 holds 2.0.
  EXPECT_EQ(expand(0, 6), (std::vector<int>{V, kB, V, kX, MUL, V, kB, V, kY, MUL, EP_PLUS, V, kB,
                                            EP_PUSH_NUM, 0, MUL, EP_MINUS}));
}

TEST_F(ReformExpand, ProductOfTwoSumsFoldsItsSquares) {
  // (x - y)·(x + y) gives x² + x·y - x·y - y². The two cross terms are both written with x first
  // and both stay: expansion does not cancel opposite terms.
  EXPECT_EQ(expand(1, 6), (std::vector<int>{V, kX, EP_SQR, V, kX, V, kY, MUL, EP_PLUS, V, kX, V,
                                            kY, MUL, EP_MINUS, V, kY, EP_SQR, EP_MINUS}));
}

TEST_F(ReformExpand, OperatorsAreRebuiltAroundExpandedOperands) {
  const std::vector<int> w = expand(2, 6);
  // The sine stays the last word and its operand alone is rewritten, to b·x + b·y.
  EXPECT_EQ(w.back(), EP_SIN);
  EXPECT_EQ(std::vector<int>(w.begin(), w.end() - 1),
            (std::vector<int>{V, kB, V, kX, MUL, V, kB, V, kY, MUL, EP_PLUS}));
  // Kept verbatim with bit 8: the source words as they stand.
  const std::vector<int> source = reformtest::stored(m, 1, 3);
  EXPECT_EQ(expand(3, 8), source);
}

TEST_F(ReformExpand, TermSumsAreWrittenWithTheirSigns) {
  LinWordBuffer src{};
  ASSERT_EQ(lin_buffer_create(&src, 8), 0);
  // These six words are the operands that the terms below name by offset: 0 is x, 2 is y and 4 is
  // z.
  for (int w : {V, kX, V, kY, V, kZ}) ASSERT_EQ(lin_buf_emit_word(&src, w), 0);
  // One level: x·y (plus) and z (minus); then -x·x·x alone, folded in mode 0.
  for (const int mode : {0, 1}) {
    LinTermLists L;
    L.levelTerm = {0};
    L.levelStart = {0};
    L.levelClass = {1};
    // The second argument is the sign, 0 for plus and 1 for minus. LIN_FW_END closes each factor
    // of a product, while a lone operand such as {4} is given without it.
    L.add_term({0, LIN_FW_END, 2, LIN_FW_END}, 0);
    L.add_term({4}, 1);
    // Kept as an index, not a pointer: the sum is appended to the buffer that holds its operands,
    // and this outgrows the 8 words it was created with.
    const int start = src.nUsed;
    int level = -1, term = -1, flag = 0;
    ASSERT_EQ(lin_emit_term_sum(&L, &src, m->pInstructList->pNumbers, nullptr, nullptr, &level,
                                &term, 0, 1, mode, nullptr, &flag),
              0);
    EXPECT_EQ(std::vector<int>(src.paiWords + start, src.paiWords + src.nUsed),
              (std::vector<int>{V, kX, V, kY, MUL, V, kZ, EP_MINUS}));
    // The level's two terms have been replaced by one, the sum just written.
    EXPECT_EQ(L.terms(), 1);
    L.cut_terms(0);
    L.add_term({0, LIN_FW_END, 0, LIN_FW_END, 0, LIN_FW_END}, 1);
    const int cube = src.nUsed;
    ASSERT_EQ(lin_emit_term_sum(&L, &src, m->pInstructList->pNumbers, nullptr, nullptr, &level,
                                &term, 0, 1, mode, nullptr, &flag),
              0);
    std::vector<int> got(src.paiWords + cube, src.paiWords + src.nUsed);
    // A lone negative term has nothing to be subtracted from, so it is multiplied by operand -7,
    // the built-in -1. Mode 0 writes x, 3, EP_POWER, -1, EP_MULTIPLY, which is 2 + 2 + 1 + 2 + 1 =
    // 8 words; mode 1 spells out the two multiplications.
    if (mode == 0) {
      ASSERT_EQ(got.size(), 8u);
      EXPECT_EQ(got[4], EP_POWER);
      EXPECT_EQ(reformtest::number(m, got[3]), 3.0);
    } else {
      EXPECT_EQ(got, (std::vector<int>{V, kX, V, kX, MUL, V, kX, MUL, EP_PUSH_NUM, -7, MUL}));
    }
  }
  lin_buffer_free(&src);
}

TEST_F(ReformExpand, BuildersAppendCopyBlankAndCompact) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives;
  // A blanked objective compacts to the constant 0 of type 'L'.
  lin_blank_code_range(obj, obj->paiBegin[0], obj->paiEnd[0]);
  EXPECT_EQ(obj->nBlanked, 2);
  ASSERT_EQ(lin_compact_code_blocks(m, 1), 0);
  ASSERT_EQ(obj->nFuncs, 1);
  // Operand -8 is the built-in 0, so the constant needs no entry in the number table.
  EXPECT_EQ(reformtest::stored(m, 0, 0), (std::vector<int>{EP_PUSH_NUM, -8}));
  EXPECT_EQ(obj->pachType[0], 'L');
  // A number push always stores its value; a copy refuses two-operand-word operators
  // before writing them.
  const int count = il->pNumbers->nCount, used = rows->nCodeUsed;
  ASSERT_EQ(lin_emit_push_number(rows, il->pNumbers, 1.0), 0);
  // 1.0 has the built-in operand -6, yet the push adds an entry and uses its index, the old count.
  EXPECT_EQ(il->pNumbers->nCount, count + 1);
  EXPECT_EQ(rows->paiCode[used + 1], count);
  CodeBlock *b = nullptr;
  ASSERT_EQ(inl_alloc_code_block(&b, 2), 0);
  ASSERT_EQ(lin_copy_instructions(rows, b, rows->paiBegin[0], rows->paiEnd[0]), 0);
  EXPECT_EQ(b->nCodeUsed, rows->panLength[0]);
  // Turns the push just emitted into a two-word span with a refused operator. These words lie past
  // the last function, so no row is damaged.
  rows->paiCode[used] = EP_SUMPROD;
  EXPECT_EQ(lin_copy_instructions(rows, b, used, used + 2), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  EXPECT_EQ(b->nCodeUsed, rows->panLength[0]);
  inl_free_code_block(&b);
}

TEST_F(ReformExpand, SpansMatchByValueAndDefiningRowsAreFound) {
  InstructionList *il = m->pInstructList;
  ASSERT_EQ(lin_add_number(il->pNumbers, 2.0, nullptr), 0);
  const int two = il->pNumbers->nCount - 1;  // a second 2.0
  const int a[] = {V, kX, EP_PUSH_NUM, 0, MUL};
  const int b[] = {EP_NO_OP, V, kX, EP_NO_OP, EP_PUSH_NUM, two, MUL};
  const int c[] = {V, kY, EP_PUSH_NUM, 0, MUL};
  // The spans come in the opposite order to the code arrays: 0 to 5 belongs to a, 0 to 7 to b.
  // Without its EP_NO_OP words b differs from a only in the number index, and both indices hold
  // 2.0.
  EXPECT_TRUE(rlx_match_subexpr(il->pNumbers, il->padConstants, nullptr, b, a, 0, 5, 0, 7));
  EXPECT_FALSE(rlx_match_subexpr(il->pNumbers, il->padConstants, nullptr, c, a, 0, 5, 0, 5));
  // Ending b at 6 drops its EP_MULTIPLY, so the operands agree but the expression does not.
  EXPECT_FALSE(rlx_match_subexpr(il->pNumbers, il->padConstants, nullptr, b, a, 0, 5, 0, 6));
  // A block whose second row defines w = 7 as x·2.
  CodeBlock *t = nullptr;
  ASSERT_EQ(inl_alloc_code_block(&t, 2), 0);
  // Row 0 is y - w6, so it defines column 6 as y alone; neither x·2 nor y·2 may match it.
  for (int w : {V, kY, V, 6, EP_MINUS}) ASSERT_EQ(lin_emit_word(t, w), 0);
  ASSERT_EQ(lin_add_function(t, 'E'), 0);
  for (int w : {V, kX, EP_PUSH_NUM, 0, MUL, V, 7, EP_MINUS}) ASSERT_EQ(lin_emit_word(t, w), 0);
  ASSERT_EQ(lin_add_function(t, 'E'), 0);
  int index = 0;
  ASSERT_EQ(rlx2_match_subexpr_rows(il->pNumbers, il->padConstants, nullptr, t, b, 0, 7, &index), 0);
  EXPECT_EQ(index, 7);
  // Finding no defining row is not an error: the status stays 0 and the index becomes -1.
  ASSERT_EQ(rlx2_match_subexpr_rows(il->pNumbers, il->padConstants, nullptr, t, c, 0, 5, &index), 0);
  EXPECT_EQ(index, -1);
  inl_free_code_block(&t);
}

}  // namespace
