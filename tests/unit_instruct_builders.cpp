// Records, builders, the number table, compaction and the transposes of the
// instruction-list code.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/transpose.h"

namespace {

// Each test gets its own model with a new instruction-list record, made in SetUp because the
// constructor cannot stop a test, while a failed ASSERT in SetUp keeps the body from running. The
// tests fill the record's parts directly through il and the low-level builders; no model is
// loaded, so a test that needs the loaded state sets the flag itself.
class InstructRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(env, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(inl_create_nlp_record(model), 0);
    il = model->pInstructList;
  }
  // Must stay before env and model: members are initialised in declaration order, and those two
  // are references into this object.
  EnvModel em;
  KXenv &env = em.env;
  KXmodel &model = em.model;
  // A second pointer to the record the model holds. Releasing the record clears
  // model->pInstructList but not this one, so il must not be used after that.
  InstructionList *il = nullptr;
};

TEST_F(InstructRecords, CreationIsOnceAndReleaseClearsThePointer) {
  // SetUp has already created the record; a repeated call succeeds and keeps it, as the unchanged
  // pointer shows.
  EXPECT_EQ(inl_create_nlp_record(model), 0);
  EXPECT_EQ(model->pInstructList, il);
  EXPECT_EQ(il->nFreeHead, -1);
  EXPECT_EQ(il->nLinearMarker, -1);
  EXPECT_EQ(il->nEvalState, -2);
  EXPECT_EQ(il->pRows->nAuxFirst, -1);
  // A record with parts missing releases what it has.
  mem_free(&il->pStrings);
  EXPECT_EQ(inl_free_nlp_record(&model->pInstructList), 0);
  EXPECT_EQ(model->pInstructList, nullptr);
  // The pointer is null by now, and releasing it again still succeeds.
  EXPECT_EQ(inl_free_nlp_record(&model->pInstructList), 0);
}

TEST_F(InstructRecords, StandAloneCodeBlock) {
  CodeBlock *b = nullptr;
  ASSERT_EQ(inl_alloc_code_block(&b, 3), 0);
  EXPECT_EQ(b->nCap, 3);
  // Ten words of code for each function asked for: 3 gives 30.
  EXPECT_EQ(b->nCodeCap, 30);
  EXPECT_EQ(b->padConstant, nullptr);
  // Closing a function that received no words gives an empty one.
  ASSERT_EQ(lin_add_function(b, 'E'), 0);
  EXPECT_EQ(b->panLength[0], 0);
  ASSERT_EQ(lin_emit(b, EP_PUSH_VAR, 7), 0);
  EXPECT_EQ(b->nCodeUsed, 2);
  // PLUS takes no operand, so the 7 is dropped and one word is added; PUSH_VAR above stored two.
  ASSERT_EQ(lin_emit(b, EP_PLUS, 7), 0);
  EXPECT_EQ(b->nCodeUsed, 3);
  // An operator with two operand words is refused before anything of it is stored.
  EXPECT_EQ(lin_emit(b, EP_SUMPROD, 1), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  EXPECT_EQ(b->nCodeUsed, 3);
  // A function owns the words emitted since the previous one was closed, so code is emitted first
  // and closed after. The first of these five takes the three waiting words and the other four are
  // empty; with the 'E' function that makes six.
  for (int k = 0; k < 5; ++k) ASSERT_EQ(lin_add_function(b, 'L'), 0);
  EXPECT_EQ(b->nFuncs, 6);
  EXPECT_GT(b->nCap, 8);
  EXPECT_EQ(b->panLength[1], 3);
  EXPECT_EQ(inl_free_code_block(&b), 0);
  EXPECT_EQ(b, nullptr);
}

TEST_F(InstructRecords, RawWordsGrowByATenthFromAHundredThousand) {
  CodeBlock *b = nullptr;
  ASSERT_EQ(inl_alloc_code_block(&b, 10000), 0);
  // Moves the count by hand to three words short of the capacity. One more word already makes the
  // block grow, so growth starts before the block is full.
  b->nCodeUsed = b->nCodeCap - 3;
  ASSERT_EQ(lin_emit_word(b, 1), 0);
  // 10000 functions give 100000 words, and a tenth more is 110000. Below that size the capacity
  // doubles, as in the second half: 100 becomes 200.
  EXPECT_EQ(b->nCodeCap, 110000);
  inl_free_code_block(&b);
  ASSERT_EQ(inl_alloc_code_block(&b, 10), 0);
  b->nCodeUsed = b->nCodeCap - 3;
  ASSERT_EQ(lin_emit_word(b, 1), 0);
  EXPECT_EQ(b->nCodeCap, 200);
  inl_free_code_block(&b);
}

TEST_F(InstructRecords, OccurrenceTableGrowth) {
  VarOccurrenceTable *t = il->pOccurrences;
  ASSERT_EQ(inl_grow_var_occurrence_table(t, 0, 5), 0);
  ASSERT_EQ(t->nCap, 10);
  EXPECT_EQ(t->paEntries[9].nVar, -1);
  EXPECT_EQ(t->paEntries[9].nObjCap, 2);
  t->nCount = 8;
  // With -1 the table grows only when the count reaches the capacity less one: 8 of 10 leaves it
  // alone, 9 of 10 doubles it to 20.
  ASSERT_EQ(inl_grow_var_occurrence_table(t, 0, -1), 0);
  EXPECT_EQ(t->nCap, 10);
  t->nCount = 9;
  ASSERT_EQ(inl_grow_var_occurrence_table(t, 0, -1), 0);
  EXPECT_EQ(t->nCap, 20);
  EXPECT_EQ(t->paEntries[19].nVar, -1);
  EXPECT_EQ(t->paEntries[19].nRowCap, 2);
  t->paEntries[3].nRowOcc = 1;
  t->paEntries[3].paiRowList[0] = 42;
  // Mode 1 grows the row list of one entry, here entry 3 from 2 to 4, and keeps what the list
  // held; mode 0 grows the table of entries.
  ASSERT_EQ(inl_grow_var_occurrence_table(t, 1, 3), 0);
  EXPECT_EQ(t->paEntries[3].nRowCap, 4);
  EXPECT_EQ(t->paEntries[3].paiRowList[0], 42);
}

TEST_F(InstructRecords, Variables) {
  NlpVarData *v = il->pVars;
  v->nCap = 4;
  int j = -1;
  ASSERT_EQ(lin_add_variable(v, -1e30, 1e30, 'C', &j), 0);
  EXPECT_EQ(v->padStart[0], 0.0);
  ASSERT_EQ(lin_add_variable(v, 2.0, 2.0, 'I', &j), 0);
  EXPECT_EQ(v->padStart[1], 2.0);
  EXPECT_EQ(v->nCap, 4);
  // The third variable doubles the capacity although only two of the four places are taken.
  ASSERT_EQ(lin_add_variable(v, 0.0, 1.0, 'B', &j), 0);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(v->nCap, 8);
  // Both 'I' and 'B' count as integer.
  EXPECT_EQ(v->nIntCount, 2);
  // Variable j gets the map value -(j + 1), which keeps variable 0 distinct from a zero.
  EXPECT_EQ(std::vector<int>(v->paiMap, v->paiMap + 3), (std::vector<int>{-1, -2, -3}));
}

TEST_F(InstructRecords, NumberTable) {
  NumberTable *t = il->pNumbers;
  int k = 0;
  // These three values have fixed negative indices and take no place in the table; k ends with the
  // one for 0.0.
  for (const double special : {1.0, -1.0, 0.0}) ASSERT_EQ(lin_add_number(t, special, &k), 0);
  EXPECT_EQ(k, -8);
  EXPECT_EQ(t->nCount, 0);
  ASSERT_EQ(lin_add_number(t, 2.5, &k), 0);  // an empty table grows
  EXPECT_EQ(k, 0);
  ASSERT_EQ(lin_add_number(t, 1.0, nullptr), 0);  // without an index every value is kept
  // The table does not look for duplicates: 2.5 is already at 0 but is stored again at 2, after
  // the 1.0 at 1.
  ASSERT_EQ(lin_add_number(t, 2.5, &k), 0);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(t->nCount, 3);
  EXPECT_EQ(t->nAdded, 3);
  EXPECT_GT(t->nCap, t->nCount);
  EXPECT_EQ(t->padValues[1], 1.0);
}

TEST_F(InstructRecords, CompactionDropsBlankWords) {
  EXPECT_EQ(lin_compact_code_blocks(model, 0), KXERR_INSTRUCTION_LIST_NOT_LOADED);
  CodeBlock *rows = il->pRows;
  ASSERT_EQ(lin_emit_word(rows, EP_NO_OP), 0);
  ASSERT_EQ(lin_emit(rows, EP_PUSH_NUM, 0), 0);  // an operand 0 is not a blank word
  ASSERT_EQ(lin_emit(rows, EP_USRCOD, 5), 0);
  ASSERT_EQ(lin_add_function(rows, 'L'), 0);
  ASSERT_EQ(lin_emit_word(rows, EP_NO_OP), 0);
  ASSERT_EQ(lin_add_function(rows, 'G'), 0);
  ASSERT_EQ(lin_emit(rows, EP_PUSH_VAR, 1), 0);
  ASSERT_EQ(lin_add_function(rows, 'E'), 0);
  // Compaction refuses a model that is not marked as loaded, and no load has run here, so the flag
  // is set by hand and put back at the end.
  model->nInstructLoaded = 1;
  // Flag 2 keeps functions that become empty. The second function held just a blank word; it stays
  // with length 0, so the 'E' function keeps index 2.
  ASSERT_EQ(lin_compact_code_blocks(model, 2), 0);
  EXPECT_EQ(rows->nFuncs, 3);
  EXPECT_EQ(std::vector<int>(rows->paiCode, rows->paiCode + rows->nCodeUsed),
            (std::vector<int>{EP_PUSH_NUM, 0, EP_PUSH_VAR, 1}));
  EXPECT_EQ(rows->panLength[1], 0);
  EXPECT_EQ(rows->pachType[2], 'E');
  EXPECT_EQ(rows->nCodeCap, rows->nCodeUsed);
  // The objective block, empty, receives the constant 0.
  EXPECT_EQ(il->pObjectives->nFuncs, 1);
  // The number table's fixed index for 0.0, so the constant needs no stored number.
  EXPECT_EQ(il->pObjectives->paiCode[1], -8);
  // Flag 1 drops the empty function.
  ASSERT_EQ(lin_compact_code_blocks(model, 1), 0);
  EXPECT_EQ(rows->nFuncs, 2);
  EXPECT_EQ(rows->pachType[1], 'E');
  model->nInstructLoaded = 0;
}

TEST_F(InstructRecords, StringKindsAndCopiedValues) {
  EXPECT_EQ(inl_string_operands_ok(1, 1, EP_PLUS), -1);
  EXPECT_EQ(inl_string_operands_ok(1, 1, EP_LTOREQ), 0);
  // Mixed kinds fail even for a comparison, which two operands of kind 1 pass. A kind of -1 gives
  // -1 again.
  EXPECT_EQ(inl_string_operands_ok(0, 1, EP_EQUAL), -1);
  EXPECT_EQ(inl_string_operands_ok(0, 0, EP_MULTIPLY), 0);
  EXPECT_EQ(inl_string_operands_ok(-1, 0, EP_PLUS), -1);
  // A derived model takes its parent's values, in the parent's load order.
  const double parent[] = {2.0, 1.0, 2.0};
  EXPECT_EQ(inl_copy_string_values(model, 3, nullptr), 0);
  ASSERT_EQ(inl_copy_string_values(model, 3, parent), 0);
  double v = 0.0;
  ASSERT_EQ(KXgetStringValue(model, 2, &v), 0);
  EXPECT_EQ(v, 2.0);
  // Deleting the string data leaves the copied values readable.
  EXPECT_EQ(KXdeleteStringData(model), 0);
  ASSERT_EQ(KXgetStringValue(model, 1, &v), 0);
  EXPECT_EQ(v, 1.0);
}

TEST(InstructTranspose, RowsBecomeColumnsInOrder) {
  // Rows: 0 = {c2: 1, c0: 2}, 1 = {}, 2 = {c0: 3}.
  const int starts[] = {0, 2, 2, 3}, idx[] = {2, 0, 0};
  const double vals[] = {1.0, 2.0, 3.0};
  int outStarts[4], outIdx[3];
  double outVals[3];
  ASSERT_EQ(lin_sparse_transpose(3, 3, starts, idx, vals, outStarts, outIdx, outVals), 0);
  // Column 0 has two entries, column 1 none and column 2 one. Within a column the rows ascend, so
  // column 0 lists row 0 (2.0) before row 2 (3.0), although row 0 names c2 first.
  EXPECT_EQ(std::vector<int>(outStarts, outStarts + 4), (std::vector<int>{0, 2, 2, 3}));
  EXPECT_EQ(std::vector<int>(outIdx, outIdx + 3), (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(std::vector<double>(outVals, outVals + 3), (std::vector<double>{2.0, 3.0, 1.0}));
  const int none[] = {0, 0, 0};
  // Without entries the index and value arrays may be null; the starts may not.
  EXPECT_EQ(lin_sparse_transpose(2, 2, none, nullptr, nullptr, outStarts, nullptr, nullptr), 0);
  EXPECT_EQ(lin_sparse_transpose(2, 2, nullptr, nullptr, nullptr, outStarts, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);

  // Columns with gaps: column 0 = rows {1, 0}, column 1 = row {1}.
  const int cs[] = {0, 5}, cl[] = {2, 1}, ri[] = {1, 0, -7, -7, -7, 1};
  const double cv[] = {4.0, 5.0, 0.0, 0.0, 0.0, 6.0};
  int rs[3], ci[3], pos[3];
  double rv[3];
  ASSERT_EQ(lin_sparse_transpose_beglen(2, 2, cs, cl, ri, cv, rs, ci, rv), 0);
  EXPECT_EQ(std::vector<int>(rs, rs + 3), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(std::vector<int>(ci, ci + 3), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(std::vector<double>(rv, rv + 3), (std::vector<double>{5.0, 4.0, 6.0}));
  ASSERT_EQ(lin_row_index_of_columns(2, 2, cs, cl, ri, rs, ci, pos), 0);
  // Gives positions in the column arrays instead of values: cv at 1, 0 and 5 is 5.0, 4.0 and 6.0,
  // the same order as rv above.
  EXPECT_EQ(std::vector<int>(pos, pos + 3), (std::vector<int>{1, 0, 5}));
  EXPECT_EQ(lin_row_index_of_columns(2, 2, cs, nullptr, ri, rs, ci, pos),
            KXERR_ILLEGAL_NULL_POINTER);
}

TEST(InstructNumbers, OperandWordsAndInstructionLengths) {
  EXPECT_TRUE(lin_has_operand_word(EP_PUSH_VAR));
  // True for two operand words as well, so it does not tell how long an instruction is.
  EXPECT_TRUE(lin_has_operand_word(EP_SUMPROD));
  EXPECT_FALSE(lin_has_operand_word(EP_PLUS));
  const int code[] = {EP_PUSH_VAR, 1, EP_SUMPROD, 2, 2, EP_VPUSH_NUM, 3, 0, 1, 2, EP_PLUS, 0,
                      EP_LSQ, 1, 2, 0, 0, 0, 0, 0};
  // The second argument is a word position, and each length leads to the next instruction: 0, 2,
  // 5, 10, 11, 12, then 20, the end of the array. VPUSH_NUM has a variable length: its count 3
  // gives 2 + 3 = 5 words.
  EXPECT_EQ(lin_instruction_length(code, 0), 2);
  EXPECT_EQ(lin_instruction_length(code, 2), 3);
  EXPECT_EQ(lin_instruction_length(code, 5), 5);
  EXPECT_EQ(lin_instruction_length(code, 10), 1);
  EXPECT_EQ(lin_instruction_length(code, 11), 1);
  EXPECT_EQ(lin_instruction_length(code, 12), 8);
}

}  // namespace
