// Numbers of MPI files that are not finite decimal numbers: "nan", "inf", hexadecimal
// text and values beyond the double range are refused by the reader wherever a number
// stands (bounds, start values, number operands), and a model holding such values is
// not written as text that the reader would refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mpi_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;
using kxmpi::ScratchFile;

const char *const kModel =
    "BEGINMODEL NUMS\n"
    "VARIABLES\n"
    "X0 -1e30 0 1e30 C\n"
    "X1 0 0 10 C\n"
    "OBJECTIVES\n"
    "OBJ MINIMIZE\n"
    "EP_PUSH_VAR X0\n"
    "EP_PUSH_NUM 2\n"
    "EP_POWER\n"
    "CONSTRAINTS\n"
    "R1 G\n"
    "EP_PUSH_VAR X0\n"
    "EP_VPUSH_NUM 1\n"
    "4\n"
    "EP_MINUS\n"
    "ENDMODEL\n";

std::string with(const std::string &from, const std::string &to) {
  std::string t(kModel);
  t.replace(t.find(from), from.size(), to);
  return t;
}

TEST(MpiNumbers, NonFiniteOrHexNumbersAreRefusedWithTheirLine) {
  struct Place {
    const char *name, *from, *to;  // the line, and the same line with "%" for the number
    int line;
  };
  const std::vector<Place> places = {
      {"lower bound", "X1 0 0 10 C", "X1 % 0 10 C", 4},
      {"start value", "X1 0 0 10 C", "X1 0 % 10 C", 4},
      {"upper bound", "X1 0 0 10 C", "X1 0 0 % C", 4},
      {"pushed number", "EP_PUSH_NUM 2", "EP_PUSH_NUM %", 8},
      {"vector number", "\n4\n", "\n%\n", 14},
  };
  for (const char *word : {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999",
                           "-1e400", "0x10", "-0x1p3"}) {
    for (const Place &p : places) {
      SCOPED_TRACE(std::string(p.name) + " " + word);
      std::string line(p.to);
      line.replace(line.find('%'), 1, word);
      EnvModel e;
      ScratchFile f("nums.mpi", with(p.from, line));
      testing::internal::CaptureStdout();
      EXPECT_EQ(KXreadMPIFile(e.model, f.c_str()), KXERR_ERROR_IN_MPI_FILE);
      testing::internal::GetCapturedStdout();
      int at = -1;
      const std::string text = kxmpi::file_error(e.model, &at);
      EXPECT_EQ(at, p.line);
      EXPECT_NE(text.find(word), std::string::npos) << text;
    }
  }
}

TEST(MpiNumbers, DecimalNumbersStillRead) {
  // Large, small and signed decimal numbers and a word that is no number (read as 0).
  EnvModel e;
  ScratchFile f("nums.mpi", with("X1 0 0 10 C", "X1 -1.5e+3 +.25 1E300 C"));
  testing::internal::CaptureStdout();
  ASSERT_EQ(KXreadMPIFile(e.model, f.c_str()), 0);
  testing::internal::GetCapturedStdout();
  const kxmpi::Lists l = kxmpi::lists(e.model, 64, 8);
  ASSERT_EQ(l.rc, 0);
  EXPECT_EQ(l.lower, (std::vector<double>{-1e30, -1500.0}));
  EXPECT_EQ(l.start, (std::vector<double>{0.0, 0.25}));
  EXPECT_EQ(l.upper, (std::vector<double>{1e30, 1e300}));
}

int load(KXmodel m, InstModel &im) {
  if (KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1)) return -1;
  if (KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1)) return -1;
  return im.load(m);
}

InstModel small(double lower0, double number) {
  InstModel im;
  im.nVars = 2;
  im.lower = {lower0, 0.0};
  im.upper = {10.0, 10.0};
  im.start = {0.5, 0.5};
  im.numbers = {number};
  im.objective.var(0).var(1).op(EP_MULTIPLY);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  return im;
}

TEST(MpiNumbers, NonFiniteNumbersAreNotWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *name;
    InstModel im;
  };
  std::vector<Case> cases = {{"NaN number", small(0.0, nan)},
                             {"infinite number", small(0.0, -inf)},
                             {"NaN lower bound", small(nan, 1.0)}};
  cases.push_back({"NaN start value", small(0.0, 1.0)});
  cases.back().im.start[1] = nan;
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    const int loaded = load(e.model, c.im);
    ASSERT_EQ(loaded, 0);
    ScratchFile f("bad.mpi");
    EXPECT_EQ(KXwriteMPIFile(e.model, f.c_str()), KXERR_ERROR_IN_MPI_FILE);
  }
}

}  // namespace
