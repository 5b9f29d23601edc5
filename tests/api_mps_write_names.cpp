// MPS files written for models whose names the form cannot carry: names from the LP
// and KAVOR formats, fixed-form names with blanks inside, names set by the host.  The
// file written must read back into the same model in the same form; names the form
// cannot hold are replaced by generated ones, the others are kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

namespace {

using mpstest::EnvModel;
using mpstest::Snapshot;
using mpstest::TempFile;

enum Source { kLp, kKavor, kFixedMps };

struct Case {
  const char *name;
  Source source;
  std::string text;
  int format;  // 0 free, 1 fixed
  bool keepsColumnNames;
};

int read_source(KXmodel m, Source s, const std::string &text) {
  testing::internal::CaptureStdout();
  int rc;
  if (s == kLp) {
    rc = KXreadLPStream(m, text.data(), static_cast<int>(text.size()));
  } else if (s == kKavor) {
    rc = KXreadKAVORStream(m, text.data(), static_cast<int>(text.size()));
  } else {
    TempFile f("src.mps", text);
    rc = KXreadMPSFile(m, f.c_str(), 1);
  }
  testing::internal::GetCapturedStdout();
  return rc;
}

// The data that must survive, whatever the names.
void expect_same_data(const Snapshot &a, const Snapshot &b) {
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.m, b.m);
  EXPECT_EQ(a.objConst * a.sense, b.objConst * b.sense);
  std::vector<double> ca = a.c, cb = b.c;
  for (double &v : ca) v *= a.sense;
  for (double &v : cb) v *= b.sense;
  EXPECT_EQ(ca, cb);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.rowTypes, b.rowTypes);
  EXPECT_EQ(a.l, b.l);
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.colTypes, b.colTypes);
  EXPECT_EQ(a.starts, b.starts);
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.coef, b.coef);
}

// One fixed-form data line from its six fields.
std::string fixed_line(const char *f1, const char *f2, const char *f3, const char *f4,
                       const char *f5 = "", const char *f6 = "") {
  char buf[128];
  std::snprintf(buf, sizeof buf, " %-2s %-8s  %-8s  %12s   %-8s  %12s\n", f1, f2, f3, f4, f5, f6);
  return buf;
}

const std::string kFixedBlankNames =
    "NAME          BLANKS\n"
    "ROWS\n"
    " N  COST\n"
    " L  MY ROW\n"
    "COLUMNS\n" +
    fixed_line("", "X 1", "COST", "1", "MY ROW", "1") +
    fixed_line("", "Y", "COST", "2", "MY ROW", "1") +
    "RHS\n" + fixed_line("", "RHS", "MY ROW", "4") +
    "BOUNDS\n" + fixed_line("UP", "BND", "X 1", "3") +
    "ENDATA\n";

std::vector<Case> cases() {
  const std::string longName(120, 'z');
  return {
      {"LP name starting with '!' (free)", kLp,
       "max 3 !x + 2 y\nst\nc1: !x + y <= 4\nbounds\n!x <= 3\nend\n", 0, false},
      {"KAVOR name starting with '$' (free)", kKavor,
       "max 3 $x + 2 y\nst\n$x + y < 4\nend\nSUB $x 3\n", 0, false},
      {"LP name of 14 characters (fixed)", kLp,
       "max 3 longcolumnname + 2 y\nst\nc1: longcolumnname + y <= 4\nbounds\n"
       "longcolumnname <= 3\nend\n",
       1, false},
      {"LP name of 120 characters (free)", kLp,
       "max 3 " + longName + " + 2 y\nst\nc1: " + longName + " + y <= 4\nend\n", 0, false},
      {"LP row label with 260 tabs (free)", kLp,
       "min x + y\nst\nc1" + std::string(260, '\t') + ": x + y >= 2\nend\n", 0, true},
      {"fixed-form names with inner blanks (free)", kFixedMps, kFixedBlankNames, 0, false},
      {"fixed-form names with inner blanks (fixed)", kFixedMps, kFixedBlankNames, 1, true},
      {"KAVOR title of 280 characters (free)", kKavor,
       "title " + std::string(280, 't') + "\nmax 3 x + 2 y\nst\nx + y < 4\nend\n", 0, true},
      {"short LP names (free)", kLp, "max 3 x + 2 y\nst\nc1: x + y <= 4\nend\n", 0, true},
  };
}

TEST(MpsWriteNames, FilesReadBackInTheirForm) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    ASSERT_EQ(read_source(e.model, c.source, c.text), 0);
    const Snapshot before = mpstest::take(e.model);
    TempFile out("names.mps");
    ASSERT_EQ(KXwriteMPSFile(e.model, out.c_str(), c.format), 0);
    KXmodel back = e.fresh();
    testing::internal::CaptureStdout();
    const int rc = KXreadMPSFile(back, out.c_str(), c.format);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0) << mpstest::file_error(back).second << "\n" << out.read();
    Snapshot after = mpstest::take(back);
    expect_same_data(before, after);
    Snapshot trimmed = before;
    trimmed.trim_names();
    after.trim_names();
    if (c.keepsColumnNames) {
      for (std::string &s : trimmed.colNames) s.erase(0, s.find_first_not_of(' '));
      for (std::string &s : after.colNames) s.erase(0, s.find_first_not_of(' '));
      EXPECT_EQ(trimmed.colNames, after.colNames);
    } else {
      EXPECT_EQ(after.colNames[0], "C0000000");
    }
  }
}

TEST(MpsWriteNames, HostNamesThatRepeatAreNotWritten) {
  // Two columns and two rows named alike by the host: the reader refuses a column that
  // comes back after another and a row named twice.
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    EnvModel e;
    const std::string lp = "max 3 x + 2 y\nst\nc1: x + y <= 4\nc2: x - y >= -1\nend\n";
    ASSERT_EQ(read_source(e.model, kLp, lp), 0);
    char x[] = "x", r[] = "r";
    char *cols[] = {x, x}, *rows[] = {r, r};
    ASSERT_EQ(KXloadNameData(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols,
                             nullptr),
              0);
    const Snapshot before = mpstest::take(e.model);
    TempFile out("dup.mps");
    ASSERT_EQ(KXwriteMPSFile(e.model, out.c_str(), format), 0);
    KXmodel back = e.fresh();
    testing::internal::CaptureStdout();
    const int rc = KXreadMPSFile(back, out.c_str(), format);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0) << out.read();
    expect_same_data(before, mpstest::take(back));
  }
}

TEST(MpsWriteNames, RowNamedLikeTheMarkerWordKeepsItsEntries) {
  // A data line whose row field reads 'MARKER' is a marker line to the reader: the
  // entries of such a row were dropped without a word.
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    EnvModel e;
    const std::string lp = "max 3 x + 2 y\nst\nc1: x + y <= 4\nc2: x - y >= -1\nend\n";
    ASSERT_EQ(read_source(e.model, kLp, lp), 0);
    char marker[] = "'MARKER'", r[] = "r";
    char *rows[] = {marker, r};
    ASSERT_EQ(KXloadNameData(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, nullptr,
                             nullptr),
              0);
    const Snapshot before = mpstest::take(e.model);
    TempFile out("marker.mps");
    ASSERT_EQ(KXwriteMPSFile(e.model, out.c_str(), format), 0);
    KXmodel back = e.fresh();
    ASSERT_EQ(KXreadMPSFile(back, out.c_str(), format), 0) << out.read();
    const Snapshot after = mpstest::take(back);
    expect_same_data(before, after);
    EXPECT_EQ(4, after.nnz);
  }
}

// The objective's cost entries are data lines with the objective's name in the row
// field: under the name 'MARKER' they read as marker lines and every cost was lost (an
// integer marker line even turned the columns after it integer).  Such an objective
// is written under the generated name OBJ.
TEST(MpsWriteNames, ObjectiveNamedLikeTheMarkerWordKeepsItsCosts) {
  for (int format : {0, 1, 2, 3}) [&] {
    SCOPED_TRACE(format);
    EnvModel e;
    const std::string lp = "max 3 x + 2 y - z\nst\nc1: x + y + z <= 4\nc2: x - y >= -1\nend\n";
    ASSERT_EQ(read_source(e.model, kLp, lp), 0);
    ASSERT_EQ(KXloadNameData(e.model, nullptr, "'MARKER'", nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
              0);
    const Snapshot before = mpstest::take(e.model);
    TempFile out("marker_objective.mps");
    ASSERT_EQ(KXwriteMPSFile(e.model, out.c_str(), format), 0);
    KXmodel back = e.fresh();
    ASSERT_EQ(KXreadMPSFile(back, out.c_str(), format), 0) << out.read();
    const Snapshot after = mpstest::take(back);
    expect_same_data(before, after);
    EXPECT_EQ("OBJ", mpstest::rtrim(after.obj.substr(after.obj.find_first_not_of(' '))));
  }();
}

}  // namespace
