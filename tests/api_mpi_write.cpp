// Writing MPI files: models loaded as instruction lists written and read back into the
// same lists, generated names, titles, and the operands that cannot be written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mpi_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;
using kxmpi::ScratchFile;

struct RoundTrip {
  const char *name;
  std::function<InstModel()> make;
  std::vector<const char *> strings;
};

InstModel base(int nVars) {
  InstModel im;
  im.nVars = nVars;
  im.lower.assign(nVars, 0.0);
  im.upper.assign(nVars, 10.0);
  im.start.assign(nVars, 0.0);
  for (int j = 0; j < nVars; ++j) im.start[j] = 0.25 * (j + 1);
  return im;
}

std::vector<RoundTrip> cases() {
  std::vector<RoundTrip> t;
  t.push_back({"linear", [] {
                 InstModel im = kxinst::small_lp();
                 im.start = {1.0, 0.5};
                 return im;
               }, {}});
  t.push_back({"product", [] {
                 InstModel im = base(2);
                 im.sense = KX_MAX;
                 im.numbers = {4.0};
                 im.objective.var(0).var(1).op(EP_MULTIPLY);
                 im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
                 im.rowTypes = "L";
                 return im;
               }, {}});
  t.push_back({"exp and reserved numbers", [] {
                 InstModel im = base(2);
                 im.numbers = {1.5, -2.25};
                 im.objective.var(0).op(EP_EXP).var(1).num(0).op(EP_MULTIPLY).op(EP_PLUS);
                 im.rows.push_back(Code().var(1).op(EP_EXP).num(-6).op(EP_MINUS).num(-8).op(EP_PLUS));
                 im.rows.push_back(Code().var(0).num(1).op(EP_MULTIPLY).num(-7).op(EP_MINUS));
                 im.rowTypes = "LG";
                 return im;
               }, {}});
  t.push_back({"string comparison", [] {
                 InstModel im = base(2);
                 im.numbers = {1.0};
                 im.objective.var(0).var(1).op(EP_MULTIPLY);
                 im.rows.push_back(Code().var(0).op(EP_PUSH_STR, 0).op(EP_PUSH_STR, 1)
                                       .op(EP_LTHAN).op(EP_MULTIPLY).var(1).op(EP_PLUS).num(0)
                                       .op(EP_MINUS));
                 im.rowTypes = "E";
                 return im;
               }, {"alpha", "beta"}});
  t.push_back({"vector pushes and sums", [] {
                 InstModel im = base(3);
                 im.numbers = {2.0, 3.0};
                 im.objective.op(EP_VPUSH_VAR, 3).op(1).op(2).op(0).op(EP_SUM, 3).var(0)
                     .op(EP_MULTIPLY);
                 Code r;
                 r.op(EP_VPUSH_VAR, 2).op(0).op(1).op(EP_VPUSH_NUM, 2).op(0).op(1)
                     .op(EP_SUMPROD).op(2).op(2).var(2).op(EP_SQR).op(EP_PLUS);
                 im.rows.push_back(r);
                 im.rowTypes = "G";
                 return im;
               }, {}});
  t.push_back({"least squares", [] {
                 InstModel im = base(2);
                 im.numbers = {0.5, 4.0, -1.0};
                 im.objective.var(0).op(EP_LSQ).op(1).op(1).op(1).op(0).op(2);
                 im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).num(1).op(EP_MINUS));
                 im.rowTypes = "N";
                 return im;
               }, {}});
  t.push_back({"every row type and integer columns", [] {
                 InstModel im = base(3);
                 im.varTypes = "CBI";
                 im.upper = {10.0, 1.0, 5.0};
                 im.numbers = {3.0};
                 im.objective.var(0).var(2).op(EP_MULTIPLY).var(1).op(EP_PLUS);
                 for (int k = 0; k < 4; ++k)
                   im.rows.push_back(Code().var(k % 3).var((k + 1) % 3).op(EP_MULTIPLY).num(0)
                                         .op(EP_MINUS));
                 im.rowTypes = "ELGN";
                 return im;
               }, {}});
  t.push_back({"no constraints", [] {
                 InstModel im = base(2);
                 im.objective.var(0).op(EP_SIN).var(1).op(EP_COS).op(EP_PLUS);
                 return im;
               }, {}});
  return t;
}

int load(KXmodel m, InstModel &im, const std::vector<const char *> &strings) {
  if (KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1)) return -1;
  // The lists are written as loaded: no linearisation adds rows or columns.
  if (KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1)) return -1;
  if (!strings.empty() &&
      KXloadStringData(m, static_cast<int>(strings.size()), strings.data()) != 0)
    return -2;
  return im.load(m);
}

// Writes a's lists to an MPI file of that name and reads the file back into b, as
// loaded; a failed read shows the file's text.
::testing::AssertionResult write_and_read_back(KXmodel a, KXmodel b, const char *name) {
  ScratchFile f(name);
  if (KXwriteMPIFile(a, f.c_str()) != 0)
    return ::testing::AssertionFailure() << "write of " << name;
  if (KXsetModelIntParameter(b, KX_IPARAM_INSTRUCT_LOADTYPE, 1) != 0 ||
      KXsetModelIntParameter(b, KX_IPARAM_NLP_LINEARZ, 1) != 0)
    return ::testing::AssertionFailure() << "load settings";
  testing::internal::CaptureStdout();
  const int rc = KXreadMPIFile(b, f.c_str());
  testing::internal::GetCapturedStdout();
  if (rc != 0) return ::testing::AssertionFailure() << "read " << rc << ":\n" << f.read();
  return ::testing::AssertionSuccess();
}

TEST(MpiWrite, ModelsReadBackIntoTheSameLists) {
  for (const RoundTrip &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel a, b;
    InstModel im = c.make();
    ASSERT_EQ(load(a.model, im, c.strings), 0);
    ASSERT_TRUE(write_and_read_back(a.model, b.model, "round.mpi"));
    const kxmpi::Lists la = kxmpi::lists(a.model, 256, 64), lb = kxmpi::lists(b.model, 256, 64);
    kxmpi::expect_same_lists(la, lb);
  }
}

TEST(MpiWrite, GeneratedNamesWithoutNameData) {
  EnvModel e;
  InstModel im = base(4);
  im.objective.var(3).var(0).op(EP_MULTIPLY);
  im.rows.push_back(Code().var(1).var(2).op(EP_MULTIPLY));
  im.rowTypes = "L";
  ASSERT_EQ(load(e.model, im, {}), 0);
  char c0[] = "alpha", c1[] = "b", c2[] = "c", c3[] = "delta", r0[] = "row";
  char *cols[] = {c0, c1, c2, c3}, *rows[] = {r0};
  ASSERT_EQ(KXloadNameData(e.model, "named", nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
  ScratchFile f("names.mpi");
  ASSERT_EQ(KXwriteMPIFile(e.model, f.c_str()), 0);
  std::string text = f.read();
  EXPECT_NE(text.find("    EP_PUSH_VAR  delta\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  row    L"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("BEGINMODEL   named", 0), 0u);

  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_USE_NAMEDATA, 0), 0);
  ASSERT_EQ(KXwriteMPIFile(e.model, f.c_str()), 0);
  text = f.read();
  EXPECT_EQ(text.find("delta"), std::string::npos) << text;
  EXPECT_NE(text.find("    EP_PUSH_VAR  C0000003    \n"), std::string::npos) << text;
  EXPECT_NE(text.find("   C0000003     "), std::string::npos) << text;
  EXPECT_NE(text.find("  R0000000      L"), std::string::npos) << text;
  EXPECT_NE(text.find("  OBJ00000    MINIMIZE    \n"), std::string::npos) << text;
}

TEST(MpiWrite, TitleFromTheFileName) {
  EnvModel e;
  InstModel im = base(1);
  im.objective.var(0).op(EP_EXP);
  ASSERT_EQ(load(e.model, im, {}), 0);
  ScratchFile f("core.mpi");
  ASSERT_EQ(KXwriteMPIFile(e.model, f.c_str()), 0);
  const std::string stem = f.path.substr(f.path.rfind('/') + 1, f.path.rfind(".mpi") - f.path.rfind('/') - 1);
  EXPECT_EQ(f.read().rfind("BEGINMODEL   " + stem, 0), 0u) << f.read();
  ScratchFile g("nodot");
  ASSERT_EQ(KXwriteMPIFile(e.model, g.c_str()), 0);
  EXPECT_EQ(g.read().rfind("BEGINMODEL   " + g.path.substr(g.path.rfind('/') + 1), 0), 0u);
  EXPECT_NE(g.read().find("CONSTRAINTS\nENDMODEL\n"), std::string::npos);
}

TEST(MpiWrite, NumbersAndRefusals) {
  EnvModel e;
  InstModel im = base(1);
  im.numbers = {0.1};
  im.objective.var(0).op(EP_EXP).num(0).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_EXP).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  ASSERT_EQ(load(e.model, im, {}), 0);
  ScratchFile f("nums.mpi");
  ASSERT_EQ(KXwriteMPIFile(e.model, f.c_str()), 0);
  const std::string text = f.read();
  // 16 significant digits in the objective, 20 in the constraints.
  EXPECT_NE(text.find("    EP_PUSH_NUM       0.1 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("    EP_PUSH_NUM       0.10000000000000000555 \n"), std::string::npos) << text;

  EXPECT_EQ(KXwriteMPIFile(nullptr, f.c_str()), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel empty;
  EXPECT_EQ(KXwriteMPIFile(empty.model, f.c_str()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXwriteMPIFile(e.model, "/nonexistent/dir/x.mpi"), KXERR_COULD_NOT_OPEN_FILE);

  // The fourth built-in constant has no value that a file can carry.
  EnvModel c;
  InstModel fourth = base(1);
  fourth.objective.var(0).op(EP_EXP).num(-4).op(EP_PLUS);
  ASSERT_EQ(load(c.model, fourth, {}), 0);
  EXPECT_EQ(KXwriteMPIFile(c.model, f.c_str()), KXERR_ERROR_IN_MPI_FILE);
}

}  // namespace

namespace {

// Names as long as a variable line of the reader's 256 characters allows are written
// and read back; a longer one stops the writer with 2057 rather than leaving a file
// whose variable line the reader cuts.
TEST(MpiWrite, LongNamesReadBackOrAreRefused) {
  for (size_t len : {size_t{181}, size_t{182}, size_t{256}}) {
    SCOPED_TRACE(len);
    EnvModel a, b;
    InstModel im = base(2);
    im.objective.var(0).var(1).op(EP_PLUS);
    im.rows.push_back(Code().var(0).var(1).op(EP_MINUS));
    im.rowTypes = "L";
    ASSERT_EQ(load(a.model, im, {}), 0);
    std::string c0(len, 'x'), c1 = "y", r0 = "r";
    char *cols[] = {&c0[0], &c1[0]}, *rows[] = {&r0[0]};
    ASSERT_EQ(KXloadNameData(a.model, "long", nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
    ScratchFile f("long.mpi");
    const int rc = KXwriteMPIFile(a.model, f.c_str());
    if (len > 181) {
      EXPECT_EQ(rc, 2057);
      continue;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(KXsetModelIntParameter(b.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(b.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    testing::internal::CaptureStdout();
    const int back = KXreadMPIFile(b.model, f.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(back, 0) << f.read();
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 64, 8), kxmpi::lists(b.model, 64, 8));
    char name[300] = {0};
    ASSERT_EQ(KXgetVariableNamej(b.model, 0, name), 0);
    EXPECT_EQ(name, c0);
  }
}

}  // namespace

namespace {

// Bounds, start values and numbers pushed in an objective that sixteen significant
// digits do not carry are written with seventeen and read back as the same doubles;
// values that sixteen digits carry keep their short text.  A long name whose variable
// line the longer numbers widen is written without alignment blanks.  Before, such
// values came back one unit in the last place apart (0.1 + 0.2 read back as 0.3).
TEST(MpiWrite, NumbersReadBackAsTheSameDoubles) {
  struct Case {
    const char *what;
    double lower, start, upper, pushed;
    size_t nameLength;
  };
  const double third = 1.0 / 3, sum = 0.1 + 0.2;
  const Case cases[] = {
      {"sums and thirds", -sum, third, 123456.78901234567, sum, 1},
      {"tiny and large", -1.2345678901234567e-300, 2.0 / 3, 9.8765432109876543e29, -third, 1},
      {"values sixteen digits carry", -2.5, 0.1, 10.0, 0.1, 1},
      {"a long name beside long numbers", -1.2345678901234567e-300, -third,
       -1.2345678901234566e-300, sum, 178},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    EnvModel a, b;
    InstModel im = base(2);
    im.lower = {k.lower, 0.0};
    im.upper = {k.upper, 10.0};
    im.start = {k.start, 1.0};
    im.numbers = {k.pushed};
    im.objective.var(0).op(EP_EXP).num(0).op(EP_MULTIPLY).var(1).op(EP_PLUS);
    im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).num(0).op(EP_MINUS));
    im.rowTypes = "L";
    ASSERT_EQ(load(a.model, im, {}), 0);
    std::string c0(k.nameLength, 'x'), c1 = "y", r0 = "r";
    char *cols[] = {&c0[0], &c1[0]}, *rows[] = {&r0[0]};
    ASSERT_EQ(KXloadNameData(a.model, "nums", nullptr, nullptr, nullptr, nullptr, rows, cols,
                             nullptr), 0);
    ScratchFile f("exact.mpi");
    ASSERT_EQ(KXwriteMPIFile(a.model, f.c_str()), 0);
    ASSERT_EQ(KXsetModelIntParameter(b.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(b.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    testing::internal::CaptureStdout();
    const int rc = KXreadMPIFile(b.model, f.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0) << f.read();
    const kxmpi::Lists la = kxmpi::lists(a.model, 64, 8), lb = kxmpi::lists(b.model, 64, 8);
    kxmpi::expect_same_lists(la, lb);
    EXPECT_EQ(lb.lower[0], k.lower);
    EXPECT_EQ(lb.start[0], k.start);
    EXPECT_EQ(lb.upper[0], k.upper);
    if (k.pushed == 0.1) {
      const std::string text = f.read();
      EXPECT_NE(text.find("    EP_PUSH_NUM       0.1 \n"), std::string::npos) << text;
      EXPECT_NE(text.find("                 -2.5                  0.1                   10 "),
                std::string::npos) << text;
    }
  }
}

}  // namespace

namespace {

// Operators that the format has no name for (EP_LNPSNX, EP_LNCPSN, EP_XEXPNAX) stop
// the writer with 2008, in the objective and in a constraint.  Before, the objective
// got a line of blanks and a constraint nothing, the writer returned 0, and the file
// read back without the operator: ln(cdf(x)) became x.
TEST(MpiWrite, OperatorsWithoutANameAreRefused) {
  for (int code : {EP_LNPSNX, EP_LNCPSN, EP_XEXPNAX}) {
    for (bool inRow : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (inRow ? " in a constraint" : " in the objective"));
      EnvModel e;
      InstModel im = base(2);
      im.numbers = {1.0};
      Code fn;
      fn.var(0);
      if (code == EP_XEXPNAX) fn.var(1);  // two operands
      fn.op(code);
      if (inRow) {
        im.objective.var(0).op(EP_EXP);
        im.rows.push_back(fn.num(0).op(EP_MINUS));
        im.rowTypes = "L";
      } else {
        im.objective = fn;
      }
      ASSERT_EQ(load(e.model, im, {}), 0);
      ScratchFile f("unnamed.mpi");
      EXPECT_EQ(KXwriteMPIFile(e.model, f.c_str()), KXERR_ERROR_IN_MPI_FILE) << f.read();
    }
  }
}

}  // namespace

namespace {

// The title is written as the one word the reader takes after BEGINMODEL.  Before, a
// title holding a line feed was written whole: the rest of it stood on a line of its
// own, which the reader refused with 2008, while the writer had returned 0.
TEST(MpiWrite, TitleReadsBackAsItsFirstWord) {
  const struct {
    const char *title, *readBack;
  } cases[] = {{"two\nlines", "two"}, {"two words", "two"}, {" \tlead", "lead"}, {"plain", "plain"}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.title);
    EnvModel a, b;
    InstModel im = base(1);
    im.objective.var(0).op(EP_EXP);
    ASSERT_EQ(load(a.model, im, {}), 0);
    char c0[] = "x";
    char *cols[] = {c0};
    ASSERT_EQ(KXloadNameData(a.model, k.title, nullptr, nullptr, nullptr, nullptr, nullptr, cols,
                             nullptr), 0);
    ASSERT_TRUE(write_and_read_back(a.model, b.model, "title.mpi"));
    char title[300] = {0};
    ASSERT_EQ(KXgetNameData(b.model, title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr), 0);
    EXPECT_EQ(std::string(title), k.readBack);
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 16, 4), kxmpi::lists(b.model, 16, 4));
  }
}

}  // namespace
