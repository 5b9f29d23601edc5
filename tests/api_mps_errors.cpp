// Malformed MPS files: each gives its error code with the line number and text of the
// offending line, leaves the model without data, and the next read into the same
// model works.  Inputs that once broke the reader (tests/data/fuzz) are read again.
#include <dirent.h>

#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

// One row of the table: the text is read in the given form, and the return code, then the recorded
// line number and line text, are compared. A line of 0 is checked too and goes with an empty
// recorded text; only -1 skips that comparison.
struct BadFile {
  const char *name;
  int format;  // 0 free, 1 fixed
  std::string text;
  int code;
  int line;  // expected file-error line; -1 when the code records none
};

// The expected lines in the table count on the lengths of these three prefixes. A line added to
// one of them shifts the expected number of each case built on it.
const std::string kFreeHead = "NAME t\nROWS\n N obj\n L r\n";       // lines 1-4
// Each prefix is built from the one above it, so the definitions must keep this order: globals of
// one file are initialised from top to bottom.
const std::string kFreeCols = kFreeHead + "COLUMNS\n x obj 1 r 1\n";  // lines 5-6
const std::string kFreeRhs = kFreeCols + "RHS\n";                    // line 7

// Its single column y, with cost 2, differs from the x with cost 1 of the prefixes, so data left
// over from a failed read would show in the column count or the costs.
const std::string kValid = "NAME ok\nROWS\n N obj\n G c\nCOLUMNS\n y obj 2 c 1\nRHS\n rhs c 1\nENDATA\n";

std::vector<BadFile> cases() {
  // The line is 309 characters long, so only its first 255 take part in the text comparison, as
  // line_text cuts there.
  const std::string longTokens = " x r 1 " + std::string(300, 'y') + " 2\n";
  std::string withNul = kFreeHead + "COLUMNS\n x obj 1 r 1\n";
  // The zero byte is appended as a char, because a string literal holding it would end there when
  // converted to std::string. The line is number 7: four of the head, COLUMNS, the x line, then
  // this one.
  withNul += std::string(" y r") + '\0' + " 1\nRHS\nENDATA\n";
  return {
      {"empty file", 0, "", KXERR_ERROR_IN_MPS_FILE, 0},
      {"no ENDATA", 0, kFreeRhs, KXERR_ERROR_IN_MPS_FILE, 7},
      {"first line not NAME", 0, "* c\nROWS\n", KXERR_ERROR_IN_MPS_FILE, 2},
      {"data before ROWS", 0, "NAME t\n x\nROWS\n", KXERR_ERROR_IN_MPS_FILE, 2},
      {"OBJSENSE on its header line", 0, "NAME t\nOBJSENSE MAX\nROWS\n", KXERR_ERROR_IN_MPS_FILE, 3},
      {"bad OBJSENSE word", 0, "NAME t\nOBJSENSE\n UP\nROWS\n", KXERR_ERROR_IN_MPS_FILE, 3},
      {"unknown row type", 0, "NAME t\nROWS\n X r\n", KXERR_ERROR_IN_MPS_FILE, 3},
      {"row line with 3 fields", 0, "NAME t\nROWS\n L r s\n", KXERR_ERROR_IN_MPS_FILE, 3},
      {"duplicate row", 0, kFreeHead + " G r\n", KXERR_ERROR_IN_MPS_FILE, 5},
      {"row named like the objective", 0, kFreeHead + " E obj\n", KXERR_ERROR_IN_MPS_FILE, 5},
      {"COLUMNS then ENDATA", 0, kFreeCols + "ENDATA\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"COLUMNS then BOUNDS", 0, kFreeCols + "BOUNDS\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"six tokens in COLUMNS", 0, kFreeHead + "COLUMNS\n x obj 1 r 1 2\n", KXERR_ERROR_IN_MPS_FILE, 6},
      {"column comes back", 0, kFreeCols + " y r 1\n x r 2\n", KXERR_ERROR_IN_MPS_FILE, 8},
      {"unknown row in COLUMNS", 0, kFreeCols + " y q 1\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"number with letters", 0, kFreeCols + " y r 1x\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"two decimal points", 0, kFreeCols + " y r 1.2.3\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"number too large", 0, kFreeCols + " y r 1e999\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"bare exponent", 0, kFreeCols + " y r E5\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"S1 marker without MARKER", 0, kFreeCols + " S1 s x 'SOSORG'\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"SOSEND with no open set", 0, kFreeCols + " s 'MARKER' 'SOSEND'\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"RHS line without value", 0, kFreeRhs + " rhs r\n", KXERR_ERROR_IN_MPS_FILE, 8},
      {"RHS on unknown row", 0, kFreeRhs + " rhs q 1\n", KXERR_ERROR_IN_MPS_FILE, 8},
      {"range on the objective", 0, kFreeRhs + "RANGES\n rng obj 1\n", KXERR_ERROR_IN_MPS_FILE, 9},
      {"bound without column", 0, kFreeRhs + "BOUNDS\n UP\n", KXERR_ERROR_IN_MPS_FILE, 9},
      {"five tokens in BOUNDS", 0, kFreeRhs + "BOUNDS\n UP bnd x 1 2\n", KXERR_ERROR_IN_MPS_FILE, 9},
      {"negative SC bound", 0, kFreeRhs + "BOUNDS\n SC bnd x -1\n", KXERR_ERROR_IN_MPS_FILE, 9},
      {"UP on a semicontinuous column", 0, kFreeRhs + "BOUNDS\n SC bnd x 4\n UP bnd x 1\n",
       KXERR_ERROR_IN_MPS_FILE, 10},
      {"negative LO on a semicontinuous column", 0, kFreeRhs + "BOUNDS\n SC bnd x 4\n LO bnd x -1\n",
       KXERR_ERROR_IN_MPS_FILE, 10},
      {"QSECTION, RHS, QMATRIX", 0, kFreeCols + "QSECTION r\n x x 1\nRHS\nQMATRIX\n",
       KXERR_ERROR_IN_MPS_FILE, 10},
      {"QSECTION without row", 0, kFreeCols + "QSECTION\n", KXERR_ERROR_IN_MPS_FILE, 7},
      // Inside a block only QSECTION switches the row; the objective's terms after a
      // bare QUADOBJ would otherwise land in the row of the block before.
      {"QUADOBJ inside a row's block", 0, kFreeCols + "QSECTION r\n x x 1\nQUADOBJ\n x x 2\nENDATA\n",
       KXERR_ERROR_IN_MPS_FILE, 9},
      {"QUADS inside a row's block", 0, kFreeCols + "QSECTION r\n x x 1\nQUADS\n x x 2\nENDATA\n",
       KXERR_ERROR_IN_MPS_FILE, 9},
      {"QMATRIX without row inside a block", 0, kFreeCols + "QUADOBJ\n x x 1\nQMATRIX\nENDATA\n",
       KXERR_ERROR_IN_MPS_FILE, 9},
      {"term without value", 0, kFreeCols + "QUADOBJ\n x x\n", KXERR_ERROR_IN_MPS_FILE, 8},
      {"CSECTION in the fixed form", 1,
       "NAME\nROWS\n N  obj\nCOLUMNS\n    x         obj                  1\nCSECTION      k1\n",
       KXERR_ERROR_IN_MPS_FILE, 6},
      {"unknown cone type", 0, kFreeCols + "CSECTION k 0 CUBE\n", KXERR_ERROR_IN_MPS_FILE, 7},
      {"duplicate cone name", 0, kFreeCols + "CSECTION k 0 QUAD\n x\nCSECTION k 0 QUAD\n",
       KXERR_ERROR_IN_MPS_FILE, 9},
      {"rotated cone with one member", 0, kFreeCols + "CSECTION k 0 RQUAD\n x\nENDATA\n",
       KXERR_ERROR_IN_MPS_FILE, 9},
      {"column in two cones", 0, kFreeCols + "CSECTION k 0 QUAD\n x\nCSECTION l 0 QUAD\n x\nENDATA\n",
       KXERR_ERROR_IN_MPS_FILE, 11},
      {"quadratic terms and cones", 0, kFreeCols + "QUADOBJ\n x x 1\nCSECTION k 0 QUAD\n x\n",
       KXERR_ERROR_IN_MPS_FILE, 9},
      {"quadratic terms with cones after RHS", 0,
       kFreeCols + "QUADOBJ\n x x 1\nRHS\nCSECTION k 0 QUAD\n x\nENDATA\n",
       KXERR_MODEL_ALREADY_LOADED, -1},
      {"free-form line longer than the record", 0, kFreeCols + longTokens, KXERR_ERROR_IN_MPS_FILE, 7},
      {"zero byte in a line", 0, withNul, KXERR_ERROR_IN_MPS_FILE, 7},
      {"fixed value with trailing blanks", 1,
       "NAME\nROWS\n N  obj\nCOLUMNS\n    x         obj         5          \n",
       KXERR_ERROR_IN_MPS_FILE, 5},
      {"fixed entry without its value", 1,
       "NAME\nROWS\n N  obj\n L  r\nCOLUMNS\n    x         obj                  1   r\n",
       KXERR_ERROR_IN_MPS_FILE, 6},
  };
}

std::string line_text(const std::string &file, int line) {
  if (line <= 0) return "";
  size_t start = 0;
  for (int k = 1; k < line; ++k) start = file.find('\n', start) + 1;
  // With no newline left, the count is larger than the rest of the text and substr stops at the
  // end.
  std::string text = file.substr(start, file.find('\n', start) - start);
  for (char &c : text)
    if (c == '\r' || c == '\0') c = ' ';
  return text.substr(0, 255);
}

TEST(MpsErrors, EachFaultGivesItsCodeAndLine) {
  EnvModel em;
  // The table returned by cases() lives until the loop ends, so the reference stays valid
  // throughout.
  for (const BadFile &c : cases()) {
    KXmodel m = em.fresh();
    EXPECT_EQ(c.code, read_text(m, c.text, c.format)) << c.name;
    // The one case with -1 returns KXERR_MODEL_ALREADY_LOADED, for which only the code is
    // compared.
    if (c.line >= 0) {
      const auto err = file_error(m);
      EXPECT_EQ(c.line, err.first) << c.name;
      EXPECT_EQ(line_text(c.text, c.line), err.second) << c.name;
    }
    // Nothing of the file stays in the model, and the next read works.
    int n = -1;
    EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE,
              KXgetDimensions(m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr))
        << c.name;
    // This read goes into the model that has just failed, not a fresh one. It is an ASSERT because
    // the snapshot below means nothing without a loaded model, so a failure here ends the whole
    // table.
    ASSERT_EQ(0, read_text(m, kValid, 0)) << c.name;
    Snapshot s = take(m);
    EXPECT_EQ(1, s.n) << c.name;
    EXPECT_EQ(std::vector<double>{2.0}, s.c) << c.name;
    EXPECT_EQ(std::make_pair(0, std::string()), file_error(m)) << c.name;
  }
}

TEST(MpsErrors, FixedFormSeesNamesAtTheirColumns) {
  // The same name one column to the right is another name.
  const std::string file =
      "NAME\nROWS\n N  obj\n L  X1\nCOLUMNS\n    c          X1                  1\n";
  EnvModel em;
  EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, read_text(em.model, file, 1));
  EXPECT_EQ(6, file_error(em.model).first);
}

TEST(MpsErrors, ReadsKeptFuzzInputs) {
  // Regression inputs: each must end with a code, and a failure leaves no data.
  const std::string dir = data_path("fuzz");
  DIR *d = opendir(dir.c_str());
  ASSERT_NE(nullptr, d);
  int files = 0;
  EnvModel em;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == "README.md") continue;
    ++files;
    // Any return code is accepted for each of the four format values; what is checked is the state
    // that the read leaves behind.
    for (int format = 0; format < 4; ++format) {
      KXmodel m = em.fresh();
      const int rc = KXreadMPSFile(m, (dir + "/" + name).c_str(), format);
      // A file that reads must also be writable in both the free and the fixed form.
      if (rc == 0) {
        TempFile out("fuzz_out.mps");
        EXPECT_EQ(0, KXwriteMPSFile(m, out.c_str(), 0)) << name;
        EXPECT_EQ(0, KXwriteMPSFile(m, out.c_str(), 1)) << name;
      } else {
        int n = -1;
        EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE,
                  KXgetDimensions(m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr))
            << name;
      }
      // The model is deleted in each round, so its entry at the end of em.extra has to go with it.
      KXdeleteModel(&m);
      em.extra.pop_back();
    }
  }
  closedir(d);
  // Without this count an empty folder would let the test pass with nothing read.
  EXPECT_GT(files, 0);
}

}  // namespace
