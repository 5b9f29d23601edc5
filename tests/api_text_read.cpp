// Reading KAVOR-format and LP-format texts: the worked example, keywords, tokens,
// sections, bounds, and faults reported with their line; LP files of another producer
// against their MPS twins.
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

constexpr double kInf = 1e30;

int read_kavor(KXmodel m, const std::string &text) {
  return KXreadKAVORStream(m, text.data(), static_cast<int>(text.size()));
}
int read_lp(KXmodel m, const std::string &text) {
  return KXreadLPStream(m, text.data(), static_cast<int>(text.size()));
}

Snapshot kavor(const std::string &text, int *rc = nullptr) {
  EnvModel e;
  const int r = read_kavor(e.model, text);
  if (rc) *rc = r;
  return take(e.model);
}
Snapshot lp(const std::string &text) {
  EnvModel e;
  EXPECT_EQ(0, read_lp(e.model, text)) << text;
  return take(e.model);
}

const char *kExample =
    "MAXIMIZE\n"
    "   +2. x\n"
    "   +3. y\n"
    "\n"
    "SUBJECT TO\n"
    "CAP)   +1. x\n"
    "   +1. y\n"
    "   < +4. \n"
    "R0000001)\n"
    "   +1. x\n"
    "   > +1. \n"
    "\n"
    "END\n"
    "SUB   x +1.\n"
    "SLB          y -5.\n"
    "SUB   y +10.\n"
    "INT         x\n";

TEST(TextRead, KavorWorkedExample) {
  EnvModel e;
  ASSERT_EQ(0, read_kavor(e.model, kExample));
  const Snapshot s = take(e.model);
  ASSERT_EQ(0, s.rc);
  EXPECT_EQ(KX_MAX, s.sense);
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), s.colNames);
  EXPECT_EQ((std::vector<std::string>{"CAP", "R0000001"}), s.rowNames);
  EXPECT_EQ((std::vector<double>{2, 3}), s.c);
  EXPECT_EQ((std::vector<double>{4, 1}), s.b);
  EXPECT_EQ("LG", std::string(s.rowTypes.begin(), s.rowTypes.end()));
  EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 1}, {1, 1}}), column(s, 0));
  EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 1}}), column(s, 1));
  EXPECT_EQ((std::vector<double>{0, -5}), s.l);
  EXPECT_EQ((std::vector<double>{1, 10}), s.u);
  EXPECT_EQ("BC", std::string(s.colTypes.begin(), s.colTypes.end()));
  const auto fe = file_error(e.model);
  EXPECT_EQ(0, fe.first);
  EXPECT_EQ("", fe.second);
  // Named after the stream when it has no title; a title line names it.
  EXPECT_EQ(0u, s.title.rfind("stream_", 0));
  EXPECT_EQ("my+model2", kavor("title my--model 2\nmin x\nst\nx>1\n").title);
}

TEST(TextRead, KavorKeywords) {
  for (const char *sense : {"MAXIMIZE", "Max", "max", "MAXI", "maximize"})
    EXPECT_EQ(KX_MAX, kavor(std::string(sense) + " x\nst\nx<1\n").sense) << sense;
  for (const char *st : {"subject to", "SUBJECT   TO", "st", "s.t.", "s. t.", "such that"}) {
    int rc = -1;
    const Snapshot s = kavor(std::string("min x\n") + st + "\nx < 1\nend\n", &rc);
    EXPECT_EQ(0, rc) << st;
    EXPECT_EQ(1, s.m) << st;
  }
  int rc = 0;
  EnvModel e;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, read_kavor(e.model, "maxx 3x\nst\nx<1\n"));
  EXPECT_EQ(1, file_error(e.model).first);
  EXPECT_EQ("Error at line 1.", file_error(e.model).second);
  // Four spaces are more than the keyword allows: the line is objective text.
  kavor("min x\nsubject    to\nx < 1\n", &rc);
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, rc);
}

TEST(TextRead, KavorTokens) {
  // 2x1 is 2 times x1; x1 2 is the name x12; comments are cut.
  Snapshot s = kavor("min 2x1 + x1 2\nst\nc1) x1 + x12 >= 2 ! comment\n");
  EXPECT_EQ((std::vector<std::string>{"x1", "x12"}), s.colNames);
  EXPECT_EQ((std::vector<double>{2, 1}), s.c);
  EXPECT_EQ((std::vector<double>{2}), s.b);
  // x - x + 3 y: x keeps an entry 0; x, -x, x is one entry 1; - - folds to +.
  s = kavor("min x + y\nst\nx - x + 3 y > 1\nx - x + x - - y = 2\n");
  EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 0}, {1, 1}}), column(s, 0));
  EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 3}, {1, 1}}), column(s, 1));
  // A coefficient written as 0 creates the column without an entry; rows may run over
  // lines and take their label on any of them; an empty row is allowed.
  s = kavor("min y\nst\nc1) 0 x + y > 1\nx + y\nc2) + z\n<= 4\nR9) > 0\nend\nFREE z\n");
  EXPECT_EQ((std::vector<std::string>{"c1", "c2", "R9"}), s.rowNames);
  EXPECT_EQ((std::vector<std::string>{"y", "x", "z"}), s.colNames);
  EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 1}, {1, 1}}), column(s, 0));
  EXPECT_EQ((std::vector<std::pair<int, double>>{{1, 1}}), column(s, 1));
  EXPECT_EQ((std::vector<std::pair<int, double>>{{1, 1}}), column(s, 2));
  EXPECT_EQ(-kInf, s.l[2]);
  EXPECT_EQ(kInf, s.u[2]);
  // A number left at the end of the objective is its constant.
  s = kavor("max 2x + 5\nst\nx < 1\n");
  EXPECT_EQ(5.0, s.objConst);
  // Unknown names in statements are skipped; a following line continues SLB.
  s = kavor("min x + y\nst\nx + y > 1\nend\n3 x\nSLB q 4\ny 2\nGIN x\nINT nope\n");
  EXPECT_EQ(2.0, s.l[1]);
  EXPECT_EQ('I', s.colTypes[0]);
  // Names longer than any buffer are read whole.
  const std::string longName(280, 'a');  // beyond 255; the snapshot reads names into 300 bytes
  s = kavor("min " + longName + "\nst\n" + longName + " >= 1\n");
  ASSERT_EQ(1, s.n);
  EXPECT_EQ(longName, s.colNames[0]);
}

struct Fault {
  const char *text;
  int code;
  int line;
};

TEST(TextRead, KavorFaultsAtTheirLine) {
  const std::string longLine = "min x\nst\n" + std::string(1030, ' ') + "x > 1\n";
  const Fault faults[] = {
      {"min x\nst\nx + 2 <= 10\n", KXERR_ERROR_IN_INPUT, 3},           // constant on the left
      {"min x\nst\nc1) x >= 1\nc1) x <= 4\n", KXERR_ERROR_IN_MPS_FILE, 4},  // duplicate rows
      {"min x\nst\nx >= y\n", KXERR_ERROR_IN_INPUT, 3},                // name on the right
      {"min x\nst\nx > 1\nend\nINT x\n3 x\n", KXERR_ERROR_IN_INPUT, 6},  // after a statement
      {"min x\nst\nx > 1e999\n", KXERR_ERROR_IN_INPUT, 3},             // out of range
      {"min x + y\n", KXERR_ERROR_IN_INPUT, 1},                        // ends in the objective
      {"title only\n", KXERR_ERROR_IN_INPUT, 1},                       // ends before it
      {"\n\n", KXERR_ERROR_IN_INPUT, 2},
      {longLine.c_str(), KXERR_ERROR_IN_MPS_FILE, 3},                  // line too long
  };
  for (const Fault &f : faults) {
    EnvModel e;
    EXPECT_EQ(f.code, read_kavor(e.model, f.text)) << f.text;
    const auto fe = file_error(e.model);
    EXPECT_EQ(f.line, fe.first) << f.text;
    EXPECT_EQ("Error at line " + std::to_string(f.line) + ".", fe.second);
    // The model stays empty and takes a valid text afterwards.
    EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, take(e.model).rc) << f.text;
    EXPECT_EQ(0, read_kavor(e.model, kExample)) << f.text;
  }
}

// Row lines that both formats read in one way only: a row ends at its right-hand side
// (the rest of the line is not read), blanks between digits join them into one number,
// and a pending +1 before the relation is dropped.
TEST(TextRead, RowLinesReadInBothFormats) {
  struct Case {
    const char *row;     // one row line after "min x + y" and the subject-to line
    double rhs;
    char type;
    double cx, cy;       // the row's coefficients of x and y
    int columns;         // columns of the model read
  };
  const Case cases[] = {
      {"x + y >= 2 z", 2, 'G', 1, 1, 2},      // z is not read: no column z
      {"x + y >= 2 3", 23, 'G', 1, 1, 2},
      {"x + y >= 2 3 z", 23, 'G', 1, 1, 2},
      {"x + 1 <= 10", 10, 'L', 1, 0, 2},
      {"x + 1.0 y + 1 <= 10", 10, 'L', 1, 1, 2},
      {"x + y = 1 2 .5 w", 12.5, 'E', 1, 1, 2},
      {"2 x - - y <= 4 <= 7", 4, 'L', 2, 1, 2},
      {"x + y >= 1e 1", 10, 'G', 1, 1, 2},  // the blank goes first: 1e1
  };
  for (const Case &k : cases) {
    for (int f = 0; f < 2; ++f) {
      const std::string text = std::string(f ? "min x + y\nst\nc1: " : "min x + y\nst\nc1) ") +
                               k.row + "\n" + (f ? "bounds\n x <= 1 0\n" : "end\nSUB x 10\n");
      EnvModel e;
      ASSERT_EQ(0, f ? read_lp(e.model, text) : read_kavor(e.model, text)) << text;
      const Snapshot s = take(e.model);
      ASSERT_EQ(1, s.m) << text;
      ASSERT_EQ(k.columns, s.n) << text;
      EXPECT_EQ(k.rhs, s.b[0]) << text;
      EXPECT_EQ(k.type, s.rowTypes[0]) << text;
      EXPECT_EQ((std::vector<std::string>{"c1"}), s.rowNames) << text;
      double cx = 0, cy = 0;
      for (const auto &t : column(s, 0)) cx += t.second;
      for (const auto &t : column(s, 1)) cy += t.second;
      EXPECT_EQ(k.cx, cx) << text;
      EXPECT_EQ(k.cy, cy) << text;
      EXPECT_EQ(10.0, s.u[0]) << text;  // "1 0" in a bound reads as 10 too
    }
  }
  // The objective 3 x + y over this row reaches its minimum 30 at x = 10.
  EnvModel e;
  ASSERT_EQ(0, read_lp(e.model, "min 3 x + y\nst\nx + 1 >= 1 0 trailing words\nend\n"));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(e.model, KX_METHOD_AUTO, &status));
  double obj = 0;
  ASSERT_EQ(0, KXgetInfo(e.model, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(30.0, obj, 1e-9);
}

// A number among the terms that no name follows is a constant the formats cannot hold
// there: it is refused, instead of giving its sign to the next term (x - 1 - y read as
// x + y).  A lone sign at the end of a line still signs the number on the next line,
// and a number at the end of the objective is still its constant.
TEST(TextRead, ConstantsAmongTheTermsAreRefused) {
  const struct {
    const char *objective, *row;
    int line;  // line of the fault
  } refused[] = {
      {"x - 1 - y", "x + y >= 1", 1},  {"x - 1 + y", "x + y >= 1", 1},
      {"x + 1 + y", "x + y >= 1", 1},  {"x + y", "x + 1 - y >= 0", 3},
      {"x + y", "x - 1 - y >= 0", 3},  {"x + y", "x + 1 + y <= 4", 3},
  };
  for (const auto &k : refused) {
    for (int f = 0; f < 2; ++f) {
      const std::string text = std::string("min ") + k.objective + "\nst\n" +
                               (f ? "c1: " : "c1) ") + k.row + "\nend\n";
      EnvModel e;
      EXPECT_EQ(KXERR_ERROR_IN_INPUT, f ? read_lp(e.model, text) : read_kavor(e.model, text))
          << text;
      EXPECT_EQ(k.line, file_error(e.model).first) << text;
    }
  }
  for (int f = 0; f < 2; ++f) {
    const std::string text = std::string("min x -\n 3 y - 1\nst\n") +
                             (f ? "c1: x +\n 2 y >= 1\n" : "c1) x +\n 2 y >= 1\n");
    EnvModel e;
    ASSERT_EQ(0, f ? read_lp(e.model, text) : read_kavor(e.model, text)) << text;
    const Snapshot s = take(e.model);
    EXPECT_EQ((std::vector<double>{1, -3}), s.c) << text;
    EXPECT_EQ(-1.0, s.objConst) << text;
    EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 2}}), column(s, 1)) << text;
  }
}

// A right-hand side is a number written with digits.  The LP format's infinity words
// give the format's infinity there as in its bounds section (they read as 1 and -1,
// which made free rows binding); a lone sign, or a word in the KAVOR format, is refused.
TEST(TextRead, RightHandSidesAreNumbersOrInfinityWords) {
  const struct {
    const char *rhs;
    double lp;     // right-hand side read in the LP format (0: refused)
    bool kavor;    // read in the KAVOR format
  } cases[] = {
      {"+inf", kInf, false}, {"-infinity", -kInf, false}, {"-INF", -kInf, false},
      {"+", 0, false},       {"-", 0, false},             {"-1e30", -kInf, true},
      {"+7", 7, true},       {"-0", 0, true},
  };
  for (const auto &k : cases) {
    for (int f = 0; f < 2; ++f) {
      const std::string text = std::string("min x + y\nst\n") + (f ? "c1: " : "c1) ") +
                               "x + y >= 1\n" + (f ? "c2: " : "c2) ") + "x - y <= " + k.rhs +
                               "\nend\n";
      const bool read = f ? (k.lp != 0 || std::string(k.rhs) == "-0") : k.kavor;
      EnvModel e;
      const int rc = f ? read_lp(e.model, text) : read_kavor(e.model, text);
      if (!read) {
        EXPECT_EQ(KXERR_ERROR_IN_INPUT, rc) << text;
        EXPECT_EQ(4, file_error(e.model).first) << text;
        continue;
      }
      ASSERT_EQ(0, rc) << text;
      const Snapshot s = take(e.model);
      ASSERT_EQ(2, s.m) << text;
      EXPECT_EQ(f ? k.lp : std::strtod(k.rhs, nullptr), s.b[1]) << text;
    }
  }
  // max x over x - y <= +inf and x + y <= 4 is 4 at x = 4 (read as x - y <= 1 it was
  // 2.5).
  EnvModel e;
  ASSERT_EQ(0, read_lp(e.model, "max x\nst\nc1: x - y <= +inf\nc2: x + y <= 4\nend\n"));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(e.model, KX_METHOD_AUTO, &status));
  double obj = 0;
  ASSERT_EQ(0, KXgetInfo(e.model, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(4.0, obj, 1e-9);
}

// Bound values are numbers written with digits (or, in the LP format, infinity words).
// A lone sign or period is refused at its line; before, it read as 1 with its sign, so
// x >= - gave x the lower bound -1.
TEST(TextRead, BoundValuesAreWrittenWithDigits) {
  const struct {
    bool lpFormat;
    const char *statement;
    double lower, upper;  // bounds of x read (NaN: refused at line 5)
  } cases[] = {
      {true, "x >= -", NAN, NAN},      {true, "x <= +", NAN, NAN},
      {true, "x = .", NAN, NAN},       {true, "- <= x", NAN, NAN},
      {true, ". >= x <= 3", NAN, NAN}, {true, "-1 <= x <= -", NAN, NAN},
      {false, "SLB x -", NAN, NAN},    {false, "SUB x +", NAN, NAN},
      {false, "SUB x .", NAN, NAN},
      {true, "x >= -.5", -0.5, kInf},  {true, "-2 <= x <= 3e0", -2, 3},
      {true, "x <= -inf", 0, -kInf},   {false, "SLB x -5.", -5, kInf},
      {false, "SUB x .5", 0, 0.5},
  };
  for (const auto &k : cases) {
    const std::string text = std::string("min x\nst\nx >= 1\n") +
                             (k.lpFormat ? "bounds\n" : "END\n") + k.statement + "\n";
    EnvModel e;
    const int rc = k.lpFormat ? read_lp(e.model, text) : read_kavor(e.model, text);
    if (std::isnan(k.lower)) {
      EXPECT_EQ(KXERR_ERROR_IN_INPUT, rc) << text;
      EXPECT_EQ(5, file_error(e.model).first) << text;
      continue;
    }
    ASSERT_EQ(0, rc) << text;
    const Snapshot s = take(e.model);
    EXPECT_EQ(k.lower, s.l[0]) << text;
    EXPECT_EQ(k.upper, s.u[0]) << text;
  }
}

// A row whose right-hand side was never read when the rows end (at END, a statement or
// section keyword, or the end of the text) is dropped; the columns it named stay.
TEST(TextRead, RowWithoutRightHandSideIsDropped) {
  const struct {
    bool lpFormat;
    const char *text;
  } cases[] = {
      {false, "min x\nst\nc1) x >= 1\nc2) x + y\nend\n"},
      {false, "min x\nst\nc1) x >= 1\nx + y <\nFREE y\n"},
      {false, "min x\nst\nc1) x >= 1\nc2) x + y\n"},
      {false, "min x\nst\nc1) x >= 1\ny\nc2)\nSLB y 2\n"},
      {true, "min x\nst\nc1: x >= 1\nc2: x + y\nend\n"},
      {true, "min x\nst\nc1: x >= 1\nx + y <=\nbounds\ny >= 2\n"},
      {true, "min x\nst\nc1: x >= 1\nc2: x + y\n"},
  };
  for (const auto &k : cases) {
    EnvModel e;
    ASSERT_EQ(0, k.lpFormat ? read_lp(e.model, k.text) : read_kavor(e.model, k.text)) << k.text;
    const Snapshot s = take(e.model);
    ASSERT_EQ(1, s.m) << k.text;
    EXPECT_EQ((std::vector<std::string>{"c1"}), s.rowNames) << k.text;
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), s.colNames) << k.text;
    EXPECT_EQ(1, s.nnz) << k.text;
    EXPECT_EQ((std::vector<std::pair<int, double>>{{0, 1}}), column(s, 0)) << k.text;
    EXPECT_TRUE(column(s, 1).empty()) << k.text;
    int status = 0;
    ASSERT_EQ(0, KXoptimize(e.model, KX_METHOD_AUTO, &status)) << k.text;
    double obj = 0;
    ASSERT_EQ(0, KXgetInfo(e.model, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(1.0, obj, 1e-9) << k.text;  // min x with x >= 1
  }
}

// A label is the last word before the first delimiter of its line: what stands before it
// on that line is not read, and a later label of the same row replaces an earlier one.
TEST(TextRead, LabelsTakeTheLastWordBeforeTheDelimiter) {
  const struct {
    bool lpFormat;
    const char *text;
    const char *rowName;
    double cx, cy, rhs;
  } cases[] = {
      {false, "min x + y\nst\n2 x + c1) x > 1\n", "c1", 1, 0, 1},
      {false, "min x + y\nst\nc0)\nc1) y > 1\n", "c1", 0, 1, 1},
      {false, "min x + y\nst\nc0) x + y\nwhat c1) >= 2\n", "c1", 1, 1, 2},
      {false, "max x + y obj) - x - y\nst\nc1) x + 2 y > 1\n", "c1", 1, 2, 1},
      {true, "min x + y\nst\n2 x + c1: x >= 1\n", "c1", 1, 0, 1},
      {true, "min x + y\nst\nc0:\nc1: y >= 1\n", "c1", 0, 1, 1},
      {true, "min x + y\nst\nc0: x + y\nwhat c1: >= 2\n", "c1", 1, 1, 2},
      {true, "max x + y obj: - x - y\nst\nc1: x + 2 y >= 1\n", "c1", 1, 2, 1},
  };
  for (const auto &k : cases) {
    EnvModel e;
    ASSERT_EQ(0, k.lpFormat ? read_lp(e.model, k.text) : read_kavor(e.model, k.text)) << k.text;
    const Snapshot s = take(e.model);
    ASSERT_EQ(1, s.m) << k.text;
    ASSERT_EQ(2, s.n) << k.text;
    EXPECT_EQ((std::vector<std::string>{k.rowName}), s.rowNames) << k.text;
    double cx = 0, cy = 0;
    for (const auto &t : column(s, 0)) cx += t.second;
    for (const auto &t : column(s, 1)) cy += t.second;
    EXPECT_EQ(k.cx, cx) << k.text;
    EXPECT_EQ(k.cy, cy) << k.text;
    EXPECT_EQ(k.rhs, s.b[0]) << k.text;
  }
  // The objective line's label drops the terms before it: the objective is -x - y, whose
  // maximum over x + 2y >= 1 is -1/2 at y = 1/2.
  EnvModel e;
  ASSERT_EQ(0, read_lp(e.model, "max x + y obj: - x - y\nst\nc1: x + 2 y >= 1\nend\n"));
  EXPECT_EQ((std::vector<double>{-1, -1}), take(e.model).c);
  int status = 0;
  ASSERT_EQ(0, KXoptimize(e.model, KX_METHOD_AUTO, &status));
  double obj = 0;
  ASSERT_EQ(0, KXgetInfo(e.model, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(-0.5, obj, 1e-9);
}

TEST(TextRead, KavorEntryFaults) {
  EnvModel e;
  EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, KXreadKAVORStream(e.model, "", 0));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXreadKAVORStream(nullptr, kExample, 10));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXreadKAVORFile(e.model, "/nonexistent/x.kmf"));
  EXPECT_EQ(std::make_pair(0, std::string("Error at line 0.")), file_error(e.model));
  // An LP file that cannot be opened reads as an empty text: too short.
  EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, KXreadLPFile(e.model, "/nonexistent/x.lp"));
  // A file; then a second read into the loaded model is refused and changes nothing.
  TempFile f("ex.kmf", std::string(kExample) + "SUB y 7");  // last line without line feed
  ASSERT_EQ(0, KXreadKAVORFile(e.model, f.c_str()));
  EXPECT_EQ(7.0, take(e.model).u[1]);
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, read_kavor(e.model, "min z\nst\nz>1\n"));
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), take(e.model).colNames);
}

TEST(TextRead, LpFormatSections) {
  Snapshot s = lp(
      "\\ a comment line\n"
      "min obj: 3x + 2y + z + w \\ trailing comment\n"
      "subject to\n"
      "c1: x + y >= 2\n"
      "x + z <= 8\n"
      "bounds\n"
      "-5 <= x <= 10\n"
      "y >= -inf\n"
      "z free\n"
      "w = 3\n"
      "x <= 9 y <= 4\n"
      "binary\n"
      "u1 w\n"
      "general\n"
      "z\n"
      "sos\n"
      "s1: x:1 y:2\n"
      "end\n"
      "bounds\n"
      "y >= -6\n");
  ASSERT_EQ(0, s.rc);
  EXPECT_EQ(KX_MIN, s.sense);
  EXPECT_EQ((std::vector<std::string>{"c1", "R0000001"}), s.rowNames);
  EXPECT_EQ((std::vector<double>{3, 2, 1, 1}), s.c);
  EXPECT_EQ((std::vector<double>{-5, -6, -kInf, 0}), s.l);
  EXPECT_EQ((std::vector<double>{9, 4, kInf, 1}), s.u);
  EXPECT_EQ("CCIB", std::string(s.colTypes.begin(), s.colTypes.end()));
  // Names may hold characters of the LP set; integers and generals take type I.
  s = lp("max\n ~r_1 + J&,1 + a.b\ns.t.\n r: ~r_1 + J&,1 + a.b <= 4\nint\n a.b\nend\n");
  EXPECT_EQ((std::vector<std::string>{"~r_1", "J&,1", "a.b"}), s.colNames);
  EXPECT_EQ('I', s.colTypes[2]);
  // A blank before a name that begins with "!" separates two names.
  s = lp("min x1 + !x2\nst\nx1 + !x2 >= 1\nbinary\nx1 !x2\n");
  EXPECT_EQ((std::vector<std::string>{"x1", "!x2"}), s.colNames);
  EXPECT_EQ("BB", std::string(s.colTypes.begin(), s.colTypes.end()));
}

TEST(TextRead, LpFormatFaults) {
  const Fault faults[] = {
      {"min: 3x + 2y\nst\nx>1\n", KXERR_ERROR_IN_INPUT, 1},  // a colon does not end a keyword
      {"min x\nst\nx>1\nbounds\nx <= inf\n", KXERR_ERROR_IN_INPUT, 5},
      {"min x\nst\nx>1\nbounds\nx\n", KXERR_ERROR_IN_INPUT, 5},  // a bare name
      {"min x + y\nst\nx+y>1\nbounds\nx <= +inf y >= 1\n", KXERR_ERROR_IN_INPUT, 5},
      {"min x\n", KXERR_ERROR_IN_INPUT, 1},
  };
  for (const Fault &f : faults) {
    EnvModel e;
    EXPECT_EQ(f.code, read_lp(e.model, f.text)) << f.text;
    EXPECT_EQ(f.line, file_error(e.model).first) << f.text;
    EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, take(e.model).rc);
  }
  // Unknown names in the bounds and binary sections are skipped.
  const Snapshot s = lp("min x\nst\nx>1\nbounds\nq <= 4\n-1 <= x <= 2\nbinary\nq\nend\n");
  EXPECT_EQ(-1.0, s.l[0]);
  EXPECT_EQ(2.0, s.u[0]);
  EnvModel e;
  EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, KXreadLPStream(e.model, "", 0));
  TempFile empty("empty.lp", "");
  EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, KXreadLPFile(e.model, empty.c_str()));
}

double solve(KXmodel m) {
  int status = 0;
  EXPECT_EQ(0, KXoptimize(m, KX_METHOD_AUTO, &status));
  double obj = 0;
  EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
  return obj;
}

// LP files written by another LP-format producer give the optimum of their MPS twin.
TEST(TextRead, LpFilesMatchTheirMpsTwins) {
  for (const char *name : {"afiro", "kb2", "recipe", "boeing2", "adlittle", "sc50a"}) {
    EnvModel a, b;
    ASSERT_EQ(0, KXreadLPFile(a.model, data_path(std::string("lp/") + name + ".lp").c_str())) << name;
    ASSERT_EQ(0, KXreadMPSFile(b.model, data_path(std::string("lp/") + name + ".mps").c_str(), 1));
    const double x = solve(a.model), y = solve(b.model);
    EXPECT_NEAR(x, y, 1e-7 * (1 + std::fabs(y))) << name;
  }
}

// Every *.lp file of the data folder (when it holds any) beside its MPS twin.
TEST(TextRead, LpFolderWhenPresent) {
  const char *dir = std::getenv("KAVOR_DATA_DIR");
  if (!dir) GTEST_SKIP() << "KAVOR_DATA_DIR not set";
  const std::string folder = std::string(dir) + "/lp";
  DIR *d = opendir(folder.c_str());
  ASSERT_NE(nullptr, d) << folder;
  int seen = 0;
  while (dirent *ent = readdir(d)) {
    std::string f = ent->d_name;
    if (f.size() < 4 || f.substr(f.size() - 3) != ".lp") continue;
    const std::string base = folder + "/" + f.substr(0, f.size() - 3);
    std::ifstream twin(base + ".mps");
    if (!twin) continue;
    EnvModel a, b;
    ASSERT_EQ(0, KXreadLPFile(a.model, (base + ".lp").c_str())) << f;
    ASSERT_EQ(0, KXreadMPSFile(b.model, (base + ".mps").c_str(), 1)) << f;
    const double x = solve(a.model), y = solve(b.model);
    EXPECT_NEAR(x, y, 1e-6 * (1 + std::fabs(y))) << f;
    ++seen;
  }
  closedir(d);
  if (!seen) GTEST_SKIP() << "no LP-format files in " << folder;
}

}  // namespace
