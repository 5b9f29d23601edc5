// The reformulation code helpers (the polynomial rewrite of one-column monomials, the
// word-buffer append, the definition expansion and the instruction append) and the
// sparse pair routines (compression, transposes and connected components).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "reform_test_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/code_helpers.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/sparse_pairs.h"
#include "runtime/mem.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

using kxreform::Env;

// Both bound vectors must hold nVars entries, since they are moved in unchecked. The single row is
// only a placeholder that gives the model a constraint; a caller may replace rows[0] together with
// rowTypes before loading.
InstModel one_function(int nVars, Code f, std::vector<double> lo, std::vector<double> hi) {
  InstModel im;
  im.nVars = nVars;
  im.objective = std::move(f);
  im.varTypes = std::string(static_cast<size_t>(nVars), 'C');
  im.lower = std::move(lo);
  im.upper = std::move(hi);
  im.rows.resize(1);
  im.rows[0].var(0).op(EP_PUSH_NUM, -6).op(EP_MINUS);
  im.rowTypes = "L";
  return im;
}

// --- Polynomials and code helpers --------------------------------------------------------

// Value of postfix words over one column x (the operators the rewrite writes).
double run_words(const std::vector<int> &w, const NumberTable *nums, double x) {
  std::vector<double> st;
  for (size_t p = 0; p < w.size();) {
    const int c = w[p];
    if (c == EP_PUSH_NUM) {
      st.push_back(lin_constant_value(nums, nullptr, w[p + 1]));
      p += 2;
      continue;
    }
    // The column operand is skipped and every push yields the same x, so the result has meaning
    // only for code over a single column.
    if (c == EP_PUSH_VAR) {
      st.push_back(x);
      p += 2;
      continue;
    }
    // The unary operator has to be handled before the shared pop below, which would otherwise take
    // away a second operand.
    if (c == EP_SQR) {
      st.back() *= st.back();
      ++p;
      continue;
    }
    // The top of the stack is the right operand: pushing 5 and then 3 before EP_MINUS gives 2. The
    // reference to the left one is taken after the pop, so it names the new top.
    const double b = st.back();
    st.pop_back();
    double &a = st.back();
    if (c == EP_PLUS) a += b;
    if (c == EP_MINUS) a -= b;
    if (c == EP_MULTIPLY) a *= b;
    if (c == EP_POWER) a = std::pow(a, b);
    ++p;
  }
  // Well-formed code leaves exactly one value. An empty stack returns NAN, which also fails the
  // caller's tolerance comparison.
  EXPECT_EQ(st.size(), 1u);
  return st.empty() ? NAN : st.back();
}

// Each factor takes two entries in items, its word position and -1. Term t owns items[first[t]] up
// to items[first[t + 1]]. For x^2 + 2x the factors start at words 0, 2, 4 and 6, 8, so first is
// {0, 6, 10}.
struct Poly {
  std::vector<int> words, items, first, sign;
};

// Terms c * x^k given as (c, k), written as factors PUSH_NUM c, then k pushes of x.
Poly make_terms(NumberTable *nums, const std::vector<std::pair<double, int>> &terms) {
  Poly p;
  for (const auto &t : terms) {
    p.first.push_back(static_cast<int>(p.items.size()));
    // The sign is kept apart from the code because the number table receives the absolute value:
    // -x^2 stores 1 with sign 1.
    p.sign.push_back(t.first < 0 ? 1 : 0);
    int k = -1;
    // The ASSERT macros return void and cannot be used in a function that returns a value.
    EXPECT_EQ(lin_add_number(nums, std::fabs(t.first), &k), 0);
    p.items.push_back(static_cast<int>(p.words.size()));
    p.items.push_back(-1);
    p.words.insert(p.words.end(), {EP_PUSH_NUM, k});
    for (int d = 0; d < t.second; ++d) {
      p.items.push_back(static_cast<int>(p.words.size()));
      p.items.push_back(-1);
      p.words.insert(p.words.end(), {EP_PUSH_VAR, 4});
    }
  }
  // The closing entry gives the last term an end.
  p.first.push_back(static_cast<int>(p.items.size()));
  return p;
}

TEST(PolynomialRewrite, ShiftedPowersEqualTheSum) {
  NumberTable nums{};
  const std::vector<std::vector<std::pair<double, int>>> cases = {
      {{1, 2}, {2, 1}},           // x^2 + 2x = (x + 1)^2 - 1
      {{1, 3}, {1, 2}, {1, 1}},   // x^3 + x^2 + x
      {{1, 4}, {-1, 2}},          // x^4 - x^2
      {{1, 4}, {4, 3}, {6, 2}, {1, 1}},  // needs the completed squares
      {{2, 5}, {-3, 1}},          // shifted powers with zero shifts
      {{1, 3}, {3, 2}, {3, 1}},   // completed squares leave the degree 1 without a partner
  };
  for (const auto &c : cases) {
    Poly p = make_terms(&nums, c);
    LinWordBuffer buf{};
    ASSERT_EQ(lin_buffer_create(&buf, 4), 0);
    for (int w : p.words) ASSERT_EQ(lin_buf_emit_word(&buf, w), 0);
    // The rewrite appends behind the source terms, so only the words from here on are its result.
    // The positions in items hold because the terms were copied into an empty buffer.
    const int from = buf.nUsed;
    int done = 0, next = 0;
    ASSERT_EQ(lin_rewrite_univariate_polynomial(&buf, p.items.data(), p.first.data(),
                                                p.sign.data(), 0, static_cast<int>(c.size()),
                                                &nums, nullptr, &done, &next),
              0);
    ASSERT_EQ(done, 1);
    EXPECT_EQ(next, static_cast<int>(c.size()));
    const std::vector<int> out(buf.paiWords + from, buf.paiWords + buf.nUsed);
    for (int t = 0; t < 100; ++t) {
      const double x = -3.0 + 6.0 * t / 99.0;
      double want = 0.0;
      for (const auto &term : c) want += term.first * std::pow(x, term.second);
      const double got = run_words(out, &nums, x);
      // The tolerance is relative above magnitude 1 and absolute below it, so points near a root
      // do not demand an impossible precision.
      EXPECT_LE(std::fabs(got - want), 1e-12 * std::max({1.0, std::fabs(want)})) << x;
    }
    // Only the first case matches. Its exact words are checked because the value comparison would
    // also accept the sum written out unchanged.
    if (c.size() == 2 && c[0].second == 2) {
      ASSERT_EQ(out.size(), 14u);
      EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 7),
                (std::vector<int>{EP_PUSH_NUM, -6, EP_PUSH_VAR, 4, EP_PUSH_NUM, -6, EP_PLUS}));
      EXPECT_EQ(std::vector<int>(out.end() - 3, out.end()),
                (std::vector<int>{EP_PUSH_NUM, -6, EP_MINUS}));
    }
    lin_buffer_free(&buf);
  }
  // A single term and terms in two columns are left alone.
  Poly single = make_terms(&nums, {{3, 2}});
  LinWordBuffer buf{};
  ASSERT_EQ(lin_buffer_create(&buf, 4), 0);
  for (int w : single.words) ASSERT_EQ(lin_buf_emit_word(&buf, w), 0);
  // Both outputs start at values the call must change, so the checks below prove that they are
  // written even when nothing is rewritten.
  int done = 1, next = -1;
  ASSERT_EQ(lin_rewrite_univariate_polynomial(&buf, single.items.data(), single.first.data(),
                                              single.sign.data(), 0, 1, &nums, nullptr, &done,
                                              &next),
            0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(next, 0);
  lin_buffer_free(&buf);
  mem_free(&nums.padValues);
}

TEST(CodeHelpers, BufferEmitAppendAndDefinitionExpansion) {
  LinWordBuffer buf{};
  ASSERT_EQ(lin_buffer_create(&buf, 1), 0);
  EXPECT_EQ(lin_buffer_emit(&buf, EP_PUSH_VAR, 7), 0);
  EXPECT_EQ(buf.nUsed, 2);
  // The refused instruction still leaves its opcode word in the buffer, so the length goes from 2
  // to 3 despite the error.
  EXPECT_EQ(lin_buffer_emit(&buf, EP_SUMPROD, 2), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  EXPECT_EQ(buf.nUsed, 3);
  lin_buffer_free(&buf);

  Env e;
  // Row 0 defines column 2: x0 * x0 * x0 + x1 - x2.
  InstModel im = one_function(3, Code().var(0), {-1, -1, -10}, {1, 1, 10});
  im.rows[0] = Code().var(0).var(0).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).var(1).op(EP_PLUS)
                   .var(2).op(EP_MINUS);
  im.rowTypes = "E";
  KXmodel m = e.load(im);
  InstructionList *il = m->pInstructList;
  CodeBlock *rows = il->pRows;
  // The expansion is appended to the same block it reads from, so the old length marks where its
  // output begins.
  const int at = rows->nCodeUsed;
  ASSERT_EQ(lin_expand_definition(rows, rows, il->pNumbers, 2, 0), 0);
  const std::vector<int> got(rows->paiCode + at, rows->paiCode + rows->nCodeUsed);
  // The result is x0 ^ 3 + x1 in 2 + 2 + 1 + 2 + 1 words: the repeated product becomes a power,
  // and the closing subtraction of x2 is dropped.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0], EP_PUSH_VAR);
  EXPECT_EQ(got[2], EP_PUSH_NUM);
  EXPECT_DOUBLE_EQ(il->pNumbers->padValues[got[3]], 3.0);
  EXPECT_EQ(got[4], EP_POWER);
  EXPECT_EQ(got[5], EP_PUSH_VAR);
  EXPECT_EQ(got[7], EP_PLUS);
  // Row 0 subtracts column 2 at its end, so it does not define column 1. The next call names row 3
  // of a model with one row.
  EXPECT_EQ(lin_expand_definition(rows, rows, il->pNumbers, 1, 0), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(lin_expand_definition(rows, rows, il->pNumbers, 2, 3), KXERR_INTERNAL_ERROR);
  // Resetting the length discards the expansion, so the next append starts at the same place.
  rows->nCodeUsed = at;
  // The instruction's length depends on its count word: opcode, count 3 and three operands make
  // five words.
  const int vpush[5] = {EP_VPUSH_NUM, 3, 0, 0, 0};
  ASSERT_EQ(lin_append_instruction(rows, vpush), 0);
  EXPECT_EQ(rows->nCodeUsed, at + 5);
  rows->nCodeUsed = at;
}

// --- Sparse pairs ---------------------------------------------------------------------------

TEST(SparsePairs, CompressionTransposeAndComponents) {
  // Each pair is filed under its smaller index and stores the larger one: (3, 1) and (1, 2) both
  // land in group 1 as 3 and 2, in input order, and (0, 0) lands in group 0.
  const int f[3] = {3, 1, 0}, s[3] = {1, 2, 0};
  int starts[5], idx[3];
  lin_triplets_to_compressed(4, 3, f, s, nullptr, starts, idx, nullptr);
  EXPECT_EQ(std::vector<int>(starts, starts + 5), (std::vector<int>{0, 1, 3, 3, 3}));
  EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{0, 3, 2}));

  // With no entries the index array may be null, but all row starts must still be written, which
  // the nines make visible.
  int empty[3] = {0, 0, 0}, out[4] = {9, 9, 9, 9};
  EXPECT_EQ(lin_sparse_transpose_pattern(3, 2, empty, nullptr, out, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 0, 0}));
  // Column 0 holds rows 1 and 0, column 1 holds row 1. Transposed, row 0 has column 0 and row 1
  // has columns 0 and 1; pos gives each entry's place in the source, here 1, 0, 2.
  const int cs[2] = {0, 2}, cl[2] = {2, 1}, ri[3] = {1, 0, 1};
  int rs[3], rc[3], pos[3];
  ASSERT_EQ(lin_sparse_transpose_beglen_pos(2, 2, cs, cl, ri, rs, rc, pos), 0);
  EXPECT_EQ(std::vector<int>(rs, rs + 3), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(std::vector<int>(rc, rc + 3), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(std::vector<int>(pos, pos + 3), (std::vector<int>{1, 0, 2}));

  // The pairs 0-1, 2-3 and 1-4 join {0, 1, 4} and {2, 3}. Node 5 occurs in no pair and gets -1
  // instead of a group of its own.
  const int a[3] = {0, 2, 1}, b[3] = {1, 3, 4};
  int groups = -1, g[6], copy[6];
  ASSERT_EQ(lin_pair_components(6, 3, a, b, &groups, g, copy), 0);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(std::vector<int>(g, g + 6), (std::vector<int>{0, 0, 1, 1, 0, -1}));
  EXPECT_EQ(std::vector<int>(copy, copy + 6), std::vector<int>(g, g + 6));
  // A node paired with itself does form a group, unlike a node without any pair.
  const int v[1] = {2};
  ASSERT_EQ(lin_pair_components(4, 1, v, v, &groups, g, copy), 0);
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(std::vector<int>(g, g + 4), (std::vector<int>{-1, -1, 0, -1}));
}

}  // namespace
