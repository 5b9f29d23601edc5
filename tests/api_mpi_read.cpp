// Reading MPI files: the worked example of the format, line handling (comments, blank
// lines, carriage returns, lines that cross a block), stochastic parameter names, and
// faults reported with their line number and text.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_mpi_support.h"
#include "api_support.h"
#include "kavor.h"

#ifndef KAVOR_TEST_DATA
#define KAVOR_TEST_DATA "tests/data"
#endif

namespace {

using kxmpi::ScratchFile;

const char *const kDemo =
    "BEGINMODEL DEMO\n"
    "NUMVARS 2\n"
    "VARIABLES\n"
    "X0 -1e30 0 1e30 C\n"
    "X1 0 0 10 I\n"
    "OBJECTIVES\n"
    "OBJ MINIMIZE CONVEX\n"
    "EP_PUSH_VAR X0\n"
    "EP_PUSH_NUM 2\n"
    "EP_POWER\n"
    "EP_PUSH_VAR X1\n"
    "EP_PLUS\n"
    "CONSTRAINTS\n"
    "R1 G\n"
    "EP_PUSH_VAR X0\n"
    "EP_PUSH_VAR X1\n"
    "EP_PLUS\n"
    "EP_PUSH_NUM 1\n"
    "EP_MINUS\n"
    "ENDMODEL\n";

const std::vector<int> kDemoWords = {1063, 0, 1062, 1, 1005, 1063, 1, 1001,
                                     1063, 0, 1063, 1, 1001, 1062, 0, 1002};

std::string name_of(KXmodel m, bool column, int i) {
  char buf[256] = {0};
  EXPECT_EQ(column ? KXgetVariableNamej(m, i, buf) : KXgetConstraintNamei(m, i, buf), 0);
  return buf;
}

void expect_demo(KXmodel m) {
  const kxmpi::Lists l = kxmpi::lists(m, 16, 2);
  ASSERT_EQ(l.rc, 0);
  EXPECT_EQ(l.code, kDemoWords);
  EXPECT_EQ(l.objBeg, 0);
  EXPECT_EQ(l.objLen, 8);
  EXPECT_EQ(l.conBeg, std::vector<int>{8});
  EXPECT_EQ(l.conLen, std::vector<int>{8});
  EXPECT_EQ(l.numbers, (std::vector<double>{1.0, 2.0, 0.0}));
  EXPECT_EQ(l.sense, KX_MIN);
  EXPECT_EQ(l.conTypes, "G");
  EXPECT_EQ(l.varTypes, "CI");
  EXPECT_EQ(l.lower, (std::vector<double>{-1e30, 0.0}));
  EXPECT_EQ(l.upper, (std::vector<double>{1e30, 10.0}));
  int property = -1;
  EXPECT_EQ(KXgetConstraintProperty(m, -1, &property), 0);
  EXPECT_EQ(property, 2);
  EXPECT_EQ(KXgetConstraintProperty(m, 0, &property), 0);
  EXPECT_EQ(property, 0);
  EXPECT_EQ(name_of(m, true, 0), "X0");
  EXPECT_EQ(name_of(m, true, 1), "X1");
  EXPECT_EQ(name_of(m, false, 0), "R1");
}

TEST(MpiRead, WorkedExampleReadsIntoItsSixteenWords) {
  EnvModel e;
  ScratchFile f("demo.mpi", kDemo);
  testing::internal::CaptureStdout();
  const int rc = KXreadMPIFile(e.model, f.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(out, "\nProcessed 16 instructions in MPI format.\n");
  expect_demo(e.model);
  // A second read into the loaded model is refused before the file is looked at.
  EXPECT_EQ(KXreadMPIFile(e.model, "/nonexistent/x.mpi"), KXERR_MODEL_ALREADY_LOADED);
}

TEST(MpiRead, WorkedExampleWrittenAndReadBack) {
  EnvModel a, b;
  ScratchFile f("demo.mpi", kDemo), g("demo_out.mpi");
  testing::internal::CaptureStdout();
  ASSERT_EQ(KXreadMPIFile(a.model, f.c_str()), 0);
  ASSERT_EQ(KXwriteMPIFile(a.model, g.c_str()), 0);
  ASSERT_EQ(KXreadMPIFile(b.model, g.c_str()), 0);
  testing::internal::GetCapturedStdout();
  expect_demo(b.model);
  const std::string text = g.read();
  EXPECT_EQ(text.rfind("BEGINMODEL   DEMO", 0), 0u) << text;
  EXPECT_NE(text.find("  OBJ00000    MINIMIZE    CONVEX\n"), std::string::npos) << text;
}

// Comments, blank lines, carriage returns, keyword prefixes and a last line without a
// line feed read as the plain file does.
TEST(MpiRead, LineFormsReadAsThePlainFile) {
  std::string text;
  text += "* a comment\n\n   \t\n";
  for (const char *p = kDemo; *p; ++p) {
    if (*p == '\n') text += "\r";
    text += *p;
  }
  text.replace(text.find("VARIABLES"), 9, "VARIABLESX");
  text.replace(text.find("OBJ MINIMIZE"), 12, "OBJ MINIMIZER");
  text.insert(text.find("EP_POWER"), "! between\n% and\n");
  text.pop_back();  // no line feed after ENDMODEL
  text.pop_back();
  EnvModel e;
  ScratchFile f("forms.mpi", text);
  testing::internal::CaptureStdout();
  ASSERT_EQ(KXreadMPIFile(e.model, f.c_str()), 0);
  testing::internal::GetCapturedStdout();
  expect_demo(e.model);
}

// A file larger than one block: lines that cross the block's end are read whole, and a
// fault after it reports the file's own line number and text.
TEST(MpiRead, LinesAcrossTheBlockEnd) {
  std::string pad;
  int lines = 0;
  while (pad.size() < 262144 + 4000) {
    pad += "* " + std::string(97, 'x') + "\n";
    ++lines;
  }
  // Start the model so that its lines straddle the end of the first block.
  const std::string demo(kDemo);
  std::string text = pad.substr(0, 262144 - 20 - (262144 - 20) % 100);
  lines = static_cast<int>(text.size() / 100);
  text += demo;
  EnvModel e;
  ScratchFile f("big.mpi", text);
  testing::internal::CaptureStdout();
  ASSERT_EQ(KXreadMPIFile(e.model, f.c_str()), 0);
  testing::internal::GetCapturedStdout();
  expect_demo(e.model);

  std::string bad = text;
  bad.replace(bad.find("EP_PUSH_VAR X1\nEP_PLUS\nEP_PUSH_NUM 1"), 14, "EP_PUSH_VAR Q7");
  EnvModel g;
  ScratchFile h("bigbad.mpi", bad);
  testing::internal::CaptureStdout();
  EXPECT_EQ(KXreadMPIFile(g.model, h.c_str()), KXERR_ERROR_IN_MPI_FILE);
  testing::internal::GetCapturedStdout();
  int line = 0;
  EXPECT_EQ(kxmpi::file_error(g.model, &line), "EP_PUSH_VAR Q7");
  EXPECT_EQ(line, lines + 16);
}

struct Fault {
  const char *name;
  std::string text;
  int line;
  std::string lineText;
};

std::string demo_with(const std::string &from, const std::string &to) {
  std::string t(kDemo);
  t.replace(t.find(from), from.size(), to);
  return t;
}

TEST(MpiRead, FaultsGiveTheLineAndItsText) {
  const std::vector<Fault> faults = {
      {"undeclared variable", demo_with("EP_PUSH_VAR X1\nEP_PLUS\nEP_PUSH_NUM", "EP_PUSH_VAR Y9\nEP_PLUS\nEP_PUSH_NUM"),
       16, "EP_PUSH_VAR Y9"},
      {"declared count", demo_with("NUMVARS 2", "NUMVARS 3").insert(std::string(kDemo).find("OBJECTIVES"), "X2 0 0 1 C\nX3 0 0 1 C\n"),
       22, "ENDMODEL"},
      {"four-word variable", demo_with("X1 0 0 10 I", "X1 0 0 10"), 5, "X1 0 0 10"},
      {"type word", demo_with("X1 0 0 10 I", "X1 0 0 10 K"), 5, "X1 0 0 10 K"},
      {"no ENDMODEL", demo_with("ENDMODEL\n", ""), 19, "EP_MINUS"},
      {"huge vector count", demo_with("EP_PUSH_NUM 2\n", "EP_VPUSH_NUM 2000000000\n"), 20, "ENDMODEL"},
      {"integer operand", demo_with("EP_PUSH_NUM 2\n", "EP_SUMPROD 1e3 1\n"), 9, "EP_SUMPROD 1e3 1"},
      {"operand after a plain operator", demo_with("EP_POWER", "EP_POWER 3"), 10, "EP_POWER 3"},
      {"bad sense", demo_with("OBJ MINIMIZE CONVEX", "OBJ LOWEST"), 7, "OBJ LOWEST"},
      {"bad tag", demo_with("OBJ MINIMIZE CONVEX", "OBJ MINIMIZE ROUND"), 7, "OBJ MINIMIZE ROUND"},
      {"no BEGINMODEL", demo_with("BEGINMODEL DEMO", "MODEL DEMO"), 1, "MODEL DEMO"},
      {"four words in code", demo_with("EP_PLUS\nCONSTRAINTS", "EP_PLUS a b c\nCONSTRAINTS"), 12, "EP_PLUS a b c"},
      {"negative least-squares count", demo_with("EP_PUSH_NUM 2\n", "EP_LSQ -2 1\n"), 9, "EP_LSQ -2 1"},
  };
  for (const Fault &f : faults) {
    EnvModel e;
    ScratchFile file("fault.mpi", f.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(KXreadMPIFile(e.model, file.c_str()), KXERR_ERROR_IN_MPI_FILE) << f.name;
    const std::string out = testing::internal::GetCapturedStdout();
    int line = -1;
    EXPECT_EQ(kxmpi::file_error(e.model, &line), f.lineText) << f.name;
    EXPECT_EQ(line, f.line) << f.name;
    EXPECT_EQ(out, "\n\nError in line " + std::to_string(f.line) + ": " + f.lineText + "\n") << f.name;
    // The model is left without data and reads a good file afterwards.
    ScratchFile good("good.mpi", kDemo);
    testing::internal::CaptureStdout();
    EXPECT_EQ(KXreadMPIFile(e.model, good.c_str()), 0) << f.name;
    testing::internal::GetCapturedStdout();
  }
}

TEST(MpiRead, FilesWithoutAModel) {
  for (const char *text : {"", "* only a comment\n\n"}) {
    EnvModel e;
    ScratchFile f("empty.mpi", text);
    EXPECT_EQ(KXreadMPIFile(e.model, f.c_str()), KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
    int line = -1;
    EXPECT_EQ(kxmpi::file_error(e.model, &line), "");
    EXPECT_EQ(line, 0);
  }
  EnvModel e;
  EXPECT_EQ(KXreadMPIFile(e.model, "/nonexistent/dir/x.mpi"), KXERR_COULD_NOT_OPEN_FILE);
  EXPECT_EQ(KXreadMPIFile(e.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXreadMPIFile(nullptr, "x.mpi"), KXERR_ILLEGAL_NULL_POINTER);
}

// Models without constraints read with CONSTRAINTS before ENDMODEL and without it;
// equal numbers share one entry; variable names match without regard to case.
TEST(MpiRead, NoConstraintsSharedNumbersAndNameCase) {
  const std::string head =
      "BEGINMODEL T\nVARIABLES\nx 0 1 5 C\ny 0 2 5 C\nOBJECTIVES\nOBJ MAXIMUM\n"
      "EP_PUSH_VAR X\nEP_PUSH_NUM 2\nEP_MULTIPLY\nEP_PUSH_VAR Y\nEP_PUSH_NUM 2.0\nEP_MULTIPLY\n"
      "EP_PLUS\nEP_PUSH_NUM 2e0\nEP_PLUS\n";
  for (const std::string &tail : {std::string("CONSTRAINTS\nENDMODEL\n"), std::string("ENDMODEL\n")}) {
    EnvModel e;
    // The model is linear: its code is kept only with load type 1.
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ScratchFile f("nocons.mpi", head + tail);
    testing::internal::CaptureStdout();
    ASSERT_EQ(KXreadMPIFile(e.model, f.c_str()), 0);
    testing::internal::GetCapturedStdout();
    const kxmpi::Lists l = kxmpi::lists(e.model, 15, 1);
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(l.sense, KX_MAX);
    EXPECT_EQ(l.code, (std::vector<int>{1063, 0, 1062, 0, 1003, 1063, 1, 1062, 0, 1003, 1001,
                                        1062, 0, 1001, -99}));
    EXPECT_EQ(l.numbers, (std::vector<double>{2.0, 0.0}));
    EXPECT_EQ(l.start, (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE(l.conBeg.empty());
  }
}

// Stochastic parameter names get indices in the order first named; both spellings of
// the push read alike, and the writer spells it EP_PUSH_SPAR.
TEST(MpiRead, StochasticParameterNames) {
  const std::string text =
      "BEGINMODEL S\nVARIABLES\nx 0 0 5 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR x\n"
      "EP_PUSH_SVAR p\nEP_MULTIPLY\nEP_PUSH_SPAR q\nEP_PLUS\nEP_PUSH_SVAR p\nEP_PLUS\n"
      "CONSTRAINTS\nR L\nEP_PUSH_VAR x\nEP_PUSH_SPAR q\nEP_MULTIPLY\nEP_PUSH_NUM 1\nEP_MINUS\n"
      "ENDMODEL\n";
  EnvModel e;
  ScratchFile f("stoc.mpi", text), g("stoc_out.mpi");
  testing::internal::CaptureStdout();
  ASSERT_EQ(KXreadMPIFile(e.model, f.c_str()), 0);
  testing::internal::GetCapturedStdout();
  const kxmpi::Lists l = kxmpi::lists(e.model, 32, 4);
  ASSERT_EQ(l.rc, 0);
  EXPECT_EQ(std::vector<int>(l.code.begin(), l.code.begin() + 11),
            (std::vector<int>{1063, 0, 1092, 0, 1003, 1092, 1, 1001, 1092, 0, 1001}));
  ASSERT_EQ(KXwriteMPIFile(e.model, g.c_str()), 0);
  const std::string out = g.read();
  EXPECT_EQ(out.find("EP_PUSH_SVAR"), std::string::npos);
  EXPECT_NE(out.find("    EP_PUSH_SPAR p\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    EP_PUSH_SPAR q\n"), std::string::npos) << out;
  EnvModel b;
  testing::internal::CaptureStdout();
  ASSERT_EQ(KXreadMPIFile(b.model, g.c_str()), 0);
  testing::internal::GetCapturedStdout();
  kxmpi::expect_same_lists(l, kxmpi::lists(b.model, 32, 4));
}

// A pushed parameter or string whose name is a row type letter or begins with a sense
// word stays the operand of its push (it was taken for the header of a new function:
// two objectives, and the loader refused the file); written and read back the same.
TEST(MpiRead, PushedNamesShapedLikeHeaderWords) {
  const std::string text =
      "BEGINMODEL S\nVARIABLES\nx 0 0 5 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR x\n"
      "EP_PUSH_SPAR MAXD\nEP_MULTIPLY\nEP_PUSH_STR MINE\nEP_PUSH_STR L\nEP_LTHAN\nEP_PLUS\n"
      "CONSTRAINTS\nR G\nEP_PUSH_VAR x\nEP_PUSH_SPAR L\nEP_MINUS\nR2 N\nEP_PUSH_VAR x\n"
      "ENDMODEL\n";
  EnvModel e;
  ScratchFile f("shapes.mpi", text), g("shapes_out.mpi");
  testing::internal::CaptureStdout();
  const int rc = KXreadMPIFile(e.model, f.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  const kxmpi::Lists l = kxmpi::lists(e.model, 32, 4);
  ASSERT_EQ(l.rc, 0);
  EXPECT_EQ(l.objLen, 11);
  EXPECT_EQ(l.conTypes, "GN");
  // Strings are numbered in byte order: L is 0, MINE 1.
  EXPECT_EQ(std::vector<int>(l.code.begin(), l.code.begin() + 17),
            (std::vector<int>{1063, 0, 1092, 0, 1003, 1090, 1, 1090, 0, 1010, 1001, 1063, 0,
                              1092, 1, 1002, 1063}));
  EXPECT_EQ(name_of(e.model, false, 0), "R");
  EXPECT_EQ(name_of(e.model, false, 1), "R2");
  ASSERT_EQ(KXwriteMPIFile(e.model, g.c_str()), 0);
  EnvModel b;
  testing::internal::CaptureStdout();
  const int back = KXreadMPIFile(b.model, g.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(back, 0) << g.read();
  kxmpi::expect_same_lists(l, kxmpi::lists(b.model, 32, 4));
}

}  // namespace

namespace {

std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> out;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.' && e->d_type == DT_REG) out.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The sample files of the data folder read, write and read back into the same lists;
// the inputs that once broke the reader under the fuzz target end with a code.
TEST(MpiRead, DataFolderFiles) {
  const std::string dir = std::string(KAVOR_TEST_DATA) + "/mpi";
  const std::vector<std::string> samples = files_in(dir);
  ASSERT_GE(samples.size(), 2u);
  for (const std::string &path : samples) {
    SCOPED_TRACE(path);
    EnvModel a, b;
    ScratchFile out("sample.mpi");
    testing::internal::CaptureStdout();
    ASSERT_EQ(KXreadMPIFile(a.model, path.c_str()), 0);
    ASSERT_EQ(KXwriteMPIFile(a.model, out.c_str()), 0);
    ASSERT_EQ(KXreadMPIFile(b.model, out.c_str()), 0);
    testing::internal::GetCapturedStdout();
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 256, 64), kxmpi::lists(b.model, 256, 64));
  }
  for (const std::string &path : files_in(dir + "/fuzz")) {
    SCOPED_TRACE(path);
    EnvModel e;
    testing::internal::CaptureStdout();
    const int rc = KXreadMPIFile(e.model, path.c_str());
    testing::internal::GetCapturedStdout();
    if (rc == 0) {
      ScratchFile out("fuzzed.mpi");
      const int wrc = KXwriteMPIFile(e.model, out.c_str());
      EXPECT_TRUE(wrc == 0 || wrc == KXERR_ERROR_IN_MPI_FILE || wrc == KXERR_INFORMATION_NOT_AVAILABLE) << wrc;
    } else {
      int n = -1;
      EXPECT_NE(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
    }
  }
}

}  // namespace

namespace {

// The text KXgetFileError hands out fits the 256-byte buffer that the interface names,
// whatever the length of the line at which the read stopped: a longer line is given
// as its first 255 characters.  Before, the whole line of up to a block's length was
// copied into the host's buffer.
TEST(MpiRead, FileErrorTextFitsItsBuffer) {
  const std::string longName(1000, 'q');
  const struct {
    const char *what;
    std::string line;  // the faulty line, the sixth of the file
  } cases[] = {
      {"unknown variable", "EP_PUSH_VAR " + longName},
      {"operand after an operator that takes none", "EP_PLUS " + longName},
      {"a short line", "EP_PUSH_VAR nosuch"},
      {"a line of 255 characters", "EP_PUSH_VAR " + std::string(243, 'r')},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    EnvModel e;
    ScratchFile f("long_fault.mpi", "BEGINMODEL L\nVARIABLES\nx 0 0 5 C\nOBJECTIVES\nOBJ MIN\n" +
                                        k.line + "\nENDMODEL\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(KXreadMPIFile(e.model, f.c_str()), KXERR_ERROR_IN_MPI_FILE);
    testing::internal::GetCapturedStdout();
    std::vector<char> buf(4096, 'Z');
    int line = -1;
    ASSERT_EQ(KXgetFileError(e.model, &line, buf.data()), 0);
    EXPECT_EQ(line, 6);
    const std::string text(buf.data());
    EXPECT_EQ(text, k.line.substr(0, 255));
    EXPECT_TRUE(std::all_of(buf.begin() + 256, buf.end(), [](char c) { return c == 'Z'; }));
  }
}

}  // namespace

namespace {

// A path that opens but cannot be read (a directory) gives 2002, as for a file that
// cannot be opened, and leaves the model without data and without a file-error line.
// Before, the failed reads looked like an empty file and the read gave 2064.
TEST(MpiRead, UnreadablePathGivesCouldNotOpen) {
  EnvModel e;
  testing::internal::CaptureStdout();
  EXPECT_EQ(KXreadMPIFile(e.model, "/tmp"), KXERR_COULD_NOT_OPEN_FILE);
  testing::internal::GetCapturedStdout();
  int line = -1;
  EXPECT_EQ(kxmpi::file_error(e.model, &line), "");
  EXPECT_EQ(line, 0);
  // The model was left without data: it still takes a file.
  ScratchFile f("after_dir.mpi", kDemo);
  testing::internal::CaptureStdout();
  EXPECT_EQ(KXreadMPIFile(e.model, f.c_str()), 0);
  testing::internal::GetCapturedStdout();
}

}  // namespace
