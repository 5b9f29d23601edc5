// String operands: loading, numbering, reading and releasing the string table, and
// string operands in loaded functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

// Reads the values of strings 0 to n - 1 by load position. The -1.0 filler can't pass for a number
// from the table, since these start at 1, so a failed read also shows up in the caller's
// comparison.
std::vector<double> values(KXmodel m, int n) {
  std::vector<double> v(n, -1.0);
  for (int k = 0; k < n; ++k) EXPECT_EQ(KXgetStringValue(m, k, &v[k]), 0) << k;
  return v;
}

TEST(InstructStrings, LoadedAtOnceAreNumberedInByteOrder) {
  EnvModel e;
  const char *s[] = {"b", "a", "b", "c"};
  ASSERT_EQ(KXloadStringData(e.model, 4, s), 0);
  // Equal strings share one number and leave no gap: the distinct texts a, b, c get 1, 2, 3, so
  // the load order b, a, b, c reads 2, 1, 2, 3.
  EXPECT_EQ(values(e.model, 4), (std::vector<double>{2.0, 1.0, 2.0, 3.0}));
  double v = 0.0;
  EXPECT_EQ(KXgetStringValue(e.model, 4, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXloadString(e.model, "d"), KXERR_STRING_LIST_ALREADY_LOADED);
  EXPECT_EQ(KXloadStringData(e.model, 4, s), KXERR_STRING_LIST_ALREADY_LOADED);

  // An empty list is built too.
  EnvModel g;
  ASSERT_EQ(KXloadStringData(g.model, 0, s), 0);
  // The error differs from that of a missing list: the table exists but has no entry 0, and it
  // blocks further loading like a filled one.
  EXPECT_EQ(KXgetStringValue(g.model, 0, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXloadString(g.model, "a"), KXERR_STRING_LIST_ALREADY_LOADED);

  // Byte order: "B" before "a", a proper prefix first.
  EnvModel f;
  const char *t[] = {"abc", "a", "B", "ab"};
  ASSERT_EQ(KXloadStringData(f.model, 4, t), 0);
  // Sorted, the texts are B, a, ab, abc with numbers 1 to 4; read back in load order that gives 4,
  // 2, 1, 3.
  EXPECT_EQ(values(f.model, 4), (std::vector<double>{4.0, 2.0, 1.0, 3.0}));
}

TEST(InstructStrings, LengthLimit) {
  EnvModel e;
  const std::string twenty(20, 'x'), longer(21, 'x');
  const char *ok[] = {twenty.c_str()};
  const char *bad[] = {"a", longer.c_str()};
  // One overlong string refuses the whole call, including the valid "a" before it. No table is
  // left behind, so the load of the 20-character string below still succeeds.
  EXPECT_EQ(KXloadStringData(e.model, 2, bad), 2061);
  EXPECT_EQ(KXloadString(e.model, longer.c_str()), 2061);
  double v = 0.0;
  EXPECT_EQ(KXgetStringValue(e.model, 0, &v), KXERR_STRING_LIST_NOT_LOADED);
  ASSERT_EQ(KXloadStringData(e.model, 1, ok), 0);

  EnvModel f;
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_STRING_LENLMT, 256), 0);
  const std::string big(256, 'y');
  // The limit is inclusive: a text of exactly 256 characters passes, as one of 20 does under the
  // default.
  EXPECT_EQ(KXloadString(f.model, big.c_str()), 0);
}

TEST(InstructStrings, LoadedOneByOneArePendingUntilNumbered) {
  EnvModel e;
  // Building with nothing pending succeeds without creating a table, otherwise the single loads
  // that follow would be refused.
  EXPECT_EQ(KXbuildStringData(e.model), 0);  // nothing to number
  for (const char *s : {"z", "y", "x"}) ASSERT_EQ(KXloadString(e.model, s), 0);
  double v = 0.0;
  EXPECT_EQ(KXgetStringValue(e.model, 0, &v), KXERR_STRING_LIST_NOT_LOADED);
  // Pending strings already count as a list here, so a bulk load can't be mixed with single ones.
  const char *more[] = {"w"};
  EXPECT_EQ(KXloadStringData(e.model, 1, more), KXERR_STRING_LIST_ALREADY_LOADED);
  ASSERT_EQ(KXbuildStringData(e.model), 0);
  EXPECT_EQ(values(e.model, 3), (std::vector<double>{3.0, 2.0, 1.0}));
  EXPECT_EQ(KXbuildStringData(e.model), KXERR_STRING_LIST_ALREADY_LOADED);
}

TEST(InstructStrings, ReleasingTextsKeepsValuesReleasingTheTableEndsThem) {
  EnvModel e;
  const char *s[] = {"q", "p"};
  ASSERT_EQ(KXloadStringData(e.model, 2, s), 0);
  EXPECT_EQ(KXdeleteStringData(e.model), 0);
  // Releasing the texts may be repeated, while a second release of the whole table below is an
  // error.
  EXPECT_EQ(KXdeleteStringData(e.model), 0);
  EXPECT_EQ(values(e.model, 2), (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(KXdeleteString(e.model), 0);
  double v = 0.0;
  EXPECT_EQ(KXgetStringValue(e.model, 0, &v), KXERR_STRING_LIST_NOT_LOADED);
  EXPECT_EQ(KXdeleteString(e.model), KXERR_STRING_LIST_NOT_LOADED);
  // A new table can be loaded afterwards.
  ASSERT_EQ(KXloadStringData(e.model, 2, s), 0);
  EXPECT_EQ(values(e.model, 2), (std::vector<double>{2.0, 1.0}));
}

TEST(InstructStrings, LoadersRefuseAModelWithData) {
  EnvModel e;
  ASSERT_EQ(kxtest::load(e.model, kxinst::small_lp_data()), 0);
  const char *s[] = {"a"};
  EXPECT_EQ(KXloadStringData(e.model, 1, s), KXERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(KXloadString(e.model, "a"), KXERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(KXbuildStringData(e.model), KXERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(KXloadStringData(nullptr, 1, s), KXERR_ILLEGAL_NULL_POINTER);
  // The model already holds data, yet the null text is what gets reported: that check comes first.
  EXPECT_EQ(KXloadString(e.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

// min x s.t. IF(s0 == s1, x, y) <= 0, or s0 + s1 + x <= 0.
InstModel string_model(bool add) {
  InstModel im;
  im.nVars = 2;
  im.objective.var(0);
  Code row;
  // The operands 0 and 1 are positions in the string table, so a model built here needs at least
  // two strings loaded.
  row.op(EP_PUSH_STR, 0).op(EP_PUSH_STR, 1);
  if (add)
    row.op(EP_PLUS).var(0).op(EP_PLUS);
  else
    row.op(EP_EQUAL).var(0).var(1).op(EP_IF);
  im.rows = {row};
  im.rowTypes = "L";
  im.lower = {0.0, 0.0};
  im.upper = {1.0, 1.0};
  return im;
}

TEST(InstructStrings, StringOperandsInLoadedFunctions) {
  {
    // Pending strings are numbered by the load; a comparison of strings is legal.
    EnvModel e;
    ASSERT_EQ(KXloadString(e.model, "u"), 0);
    ASSERT_EQ(KXloadString(e.model, "v"), 0);
    InstModel im = string_model(false);
    ASSERT_EQ(im.load(e.model), 0);
    // No explicit build call was made, so these numbers can only come from the model load.
    EXPECT_EQ(values(e.model, 2), (std::vector<double>{1.0, 2.0}));
  }
  {
    // Adding two strings is not; the failed load takes the strings with it.
    EnvModel e;
    const char *s[] = {"u", "v"};
    ASSERT_EQ(KXloadStringData(e.model, 2, s), 0);
    InstModel im = string_model(true);
    EXPECT_EQ(im.load(e.model), KXERR_ILLEGAL_STRING_OPERATION);
    int row = -9;
    EXPECT_EQ(KXgetErrorRowIndex(e.model, &row), 0);
    EXPECT_EQ(row, 0);
    double v = 0.0;
    EXPECT_EQ(KXgetStringValue(e.model, 0, &v), KXERR_STRING_LIST_NOT_LOADED);
  }
  {
    // A string operand needs a loaded list, and an index inside it.
    EnvModel e;
    InstModel im = string_model(false);
    EXPECT_EQ(im.load(e.model), KXERR_STRING_LIST_NOT_LOADED);
    const char *s[] = {"u"};
    ASSERT_EQ(KXloadStringData(e.model, 1, s), 0);
    // The same model fails differently now: a table of one string has only index 0, and the row
    // also pushes index 1.
    EXPECT_EQ(im.load(e.model), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  }
}

}  // namespace
