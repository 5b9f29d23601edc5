// The check of instruction-list functions: the operator table, the linearity classes,
// operand checks, counts and their 64-bit arithmetic, the append marker and the growth
// of the check's stack.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "nlp/loader/loader.h"

namespace {

// The status and the linearity class of one check. cls keeps the start value -1 when the check
// does not set a class.
struct Checked {
  int rc;
  int cls;
};

// Runs the check on a stack of its own that is allocated and freed here, so cases cannot affect
// each other. The code comes in by value: the caller's list stays as it was, and a changed list is
// seen only through rewritten.
Checked check(std::vector<int> code, int nVars = 5, int nNumbers = 3, int offset = 0,
              std::vector<int> *rewritten = nullptr) {
  InlCheckStack st{};
  EXPECT_EQ(inl_alloc_check_stack(&st, 100), 0);
  int cls = -1;
  // The rewrite target is the same buffer that is read, so the check edits in place; null asks for
  // a check that writes nothing.
  int *rewrite = rewritten ? code.data() : nullptr;
  const int rc = inl_check_function(code.data(), rewrite, 0, static_cast<int>(code.size()), nVars,
                                    nNumbers, &st, offset, &cls);
  inl_free_check_stack(&st);
  if (rewritten) *rewritten = code;
  return {rc, cls};
}

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

TEST(InstructValidate, EveryOperatorCodeIsKnownOnce) {
  int count = 0;
  for (int c = -5; c <= 1200; ++c) {
    // A pop count of 0 or more marks a known operator, and a negative one an unknown code. Of 1001
    // to 1166 there are 166 codes; without 1099 and with code 0 the total is 166 again.
    const bool op = inl_operator_pops(c) >= 0;
    const bool expected = c == 0 || (c >= 1001 && c <= 1166 && c != 1099);
    EXPECT_EQ(op, expected) << c;
    count += op ? 1 : 0;
  }
  EXPECT_EQ(count, 166);
  EXPECT_EQ(check({EP_PUSH_VAR, 0, 1099}).rc, kBad);
  EXPECT_EQ(check({EP_PUSH_VAR, 0, 500}).rc, kBad);
}

TEST(InstructValidate, LinearityClasses) {
  // Class 0 is linear, 1 is nonlinear, and 2 comes from EP_PUSH_SPAR. The order of operands
  // counts: x / number is 0, but number / x is 1. EP_IF stays at 0 as long as its condition is a
  // number.
  const struct {
    std::vector<int> code;
    int cls;
  } cases[] = {
      {{EP_PUSH_VAR, 3, EP_PUSH_NUM, 0, EP_MULTIPLY}, 0},
      {{EP_PUSH_VAR, 3, EP_PUSH_VAR, 4, EP_MULTIPLY}, 1},
      {{EP_PUSH_VAR, 3, EP_SQR}, 1},
      {{EP_PUSH_NUM, 0, EP_PUSH_VAR, 3, EP_DIVIDE}, 1},
      {{EP_PUSH_VAR, 3, EP_PUSH_NUM, 0, EP_DIVIDE}, 0},
      {{EP_PUSH_VAR, 0, EP_NEGATE}, 0},
      {{EP_PUSH_SPAR, 4}, 2},
      {{EP_PUSH_NUM, 1, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_IF}, 0},
      {{EP_PUSH_VAR, 2, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_IF}, 1},
      {{EP_VPUSH_VAR, 3, 0, 1, 2, EP_SUM, 3}, 0},
      {{EP_VPUSH_VAR, 2, 0, 1, EP_MAX, 2}, 1},
      {{EP_VPUSH_VAR, 2, 0, 1, EP_VPUSH_NUM, 2, 0, 1, EP_SUMPROD, 2, 2}, 0},
      {{EP_VPUSH_VAR, 2, 0, 1, EP_VPUSH_VAR, 2, 2, 3, EP_SUMPROD, 2, 2}, 1},
  };
  for (const auto &c : cases) {
    const Checked r = check(c.code);
    EXPECT_EQ(r.rc, 0) << testing::PrintToString(c.code);
    EXPECT_EQ(r.cls, c.cls) << testing::PrintToString(c.code);
  }
}

TEST(InstructValidate, FaultsOfTheCode) {
  // With the defaults of check, variables 0 to 4 and numbers 0 to 2 exist. Number operands from -1
  // down are built-in constants, of which -8 is still accepted and -9 is not.
  const std::vector<int> bad[] = {
      {},                                   // an empty range
      {EP_NO_OP, EP_NO_OP},                 // nothing pushed
      {EP_NEGATE},                          // nothing left on the stack
      {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1},     // two entries left
      {EP_PUSH_VAR, 5},                     // variable index equal to the count
      {EP_PUSH_VAR, -1},
      {EP_PUSH_NUM, 3},                     // past the number table
      {EP_PUSH_NUM, -9},                    // no such constant
      {EP_VPUSH_NUM, 2, 0, 3},
      {EP_PUSH_VAR},                        // operand cut off
      {EP_VPUSH_VAR, 3, 0, 1},              // vector cut off
      {EP_PUSH_VAR, 0, EP_PLUS},            // too few operands
      {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_VLOOKUP, 1, 2},
  };
  for (const auto &code : bad) EXPECT_EQ(check(code).rc, kBad) << testing::PrintToString(code);
  EXPECT_EQ(check({EP_PUSH_NUM, -8}).rc, 0);
  EXPECT_EQ(check({EP_PUSH_NUM, 2}).rc, 0);
  EXPECT_EQ(check({EP_PUSH_STR, 77}).rc, 0);  // strings are checked by the evaluator
}

TEST(InstructValidate, CountsBelowOneAndCountsThatOverflow) {
  for (const int op : {EP_SUM, EP_AVG, EP_MIN, EP_MAX, EP_USER, EP_NPV, EP_VAND, EP_VOR,
                       EP_MULTINV, EP_MLTNMINV, EP_VMULT, EP_SUMIF})
    for (const int n : {0, -1, -5}) {
      EXPECT_EQ(check({EP_PUSH_VAR, 0, op, n}).rc, kBad) << op << " " << n;
    }
  // The push after the zero count would by itself leave one entry, a valid end state, so the zero
  // count has to be what fails.
  for (const int op : {EP_VPUSH_NUM, EP_VPUSH_VAR, EP_VPUSH_STR})
    EXPECT_EQ(check({op, 0, EP_PUSH_VAR, 0}).rc, kBad) << op;
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_SUMPROD, 0, 1}).rc, kBad);
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_SUMPROD, 1, -1}).rc, kBad);
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_VLOOKUP, 0, 0}).rc, kBad);
  // 65536 * 65536 is 0 in 32 bits.
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_SUMPROD, 65536, 65536}).rc, kBad);
  // The smallest valid counts pass, which shows that the failures above come from the counts and
  // not from the operator.
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_SUMPROD, 1, 1}).rc, 0);
  // EP_LSQ skips 3 + a + (a + 1) * b words: past the function, overflowing, negative.
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_LSQ, 1, 1, 7, 8, 9}).rc, 0);
  // For a = b = 1 the length is 3 + 1 + 2 * 1 = 6 words: the operator, both counts and 7, 8, 9.
  // Here one word is missing.
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_LSQ, 1, 1, 7, 8}).rc, kBad);
  // (65535 + 1) * 65536 is 2^32, which becomes 0 in 32 bits, so the length needs 64-bit
  // arithmetic.
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_LSQ, 65535, 65536, 1}).rc, kBad);
  // The length would be 3 - 1 + 0 = 2 words and end inside the list, so the negative count must be
  // refused for its own sake.
  EXPECT_EQ(check({EP_PUSH_VAR, 0, EP_LSQ, -1, 0}).rc, kBad);
}

TEST(InstructValidate, AppendMarkerMovesNumberOperands) {
  const std::vector<int> code{EP_USRCOD, 49152, EP_PUSH_NUM, 2, EP_PUSH_NUM, -6, EP_PLUS};
  std::vector<int> out;
  Checked r = check(code, 5, 13, 10, &out);
  EXPECT_EQ(r.rc, 0);
  // The marker pair becomes two no-ops, so the length and all positions stay. Index 2 moves by the
  // offset to 12; the constant -6 is no table index and stays.
  EXPECT_EQ(out, (std::vector<int>{EP_NO_OP, EP_NO_OP, EP_PUSH_NUM, 12, EP_PUSH_NUM, -6, EP_PLUS}));
  // Read only: nothing is written, the offset still counts.
  EXPECT_EQ(check(code, 5, 13, 10).rc, 0);
  // The moved index 12 needs 13 numbers, so a table of 12 is one too short.
  EXPECT_EQ(check(code, 5, 12, 10).rc, kBad);
  // Numbers before the marker stay.
  r = check({EP_PUSH_NUM, 2, EP_USRCOD, 49152, EP_PUSH_NUM, 0, EP_PLUS}, 5, 11, 10, &out);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[5], 10);
}

TEST(InstructValidate, TheStackGrowsToWhatAPushNeeds) {
  InlCheckStack st{};
  ASSERT_EQ(inl_alloc_check_stack(&st, 100), 0);
  // One push takes the depth from 0 to 500 at once. Doubling the first 100 a single time would not
  // be enough.
  std::vector<int> code{EP_VPUSH_VAR, 500};
  for (int j = 0; j < 500; ++j) code.push_back(j);
  code.insert(code.end(), {EP_SUM, 500});
  int cls = -1;
  EXPECT_EQ(inl_check_function(code.data(), nullptr, 0, static_cast<int>(code.size()), 500, 0, &st,
                               0, &cls),
            0);
  EXPECT_GE(st.nCap, 504);
  inl_free_check_stack(&st);

  ASSERT_EQ(inl_alloc_check_stack(&st, 100), 0);
  std::vector<int> deep;
  // Single pushes reach depth 150, and 149 additions bring it back to the one entry a function
  // must leave.
  for (int k = 0; k < 150; ++k) deep.insert(deep.end(), {EP_PUSH_VAR, 0});
  for (int k = 0; k < 149; ++k) deep.push_back(EP_PLUS);
  EXPECT_EQ(inl_check_function(deep.data(), nullptr, 0, static_cast<int>(deep.size()), 1, 0, &st, 0,
                               &cls),
            0);
  // Growth from 100 for a depth of 150 ends at exactly 200.
  EXPECT_EQ(st.nCap, 200);
  inl_free_check_stack(&st);
}

}  // namespace
