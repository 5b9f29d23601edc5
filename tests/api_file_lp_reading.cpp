// The file-based LP method reads a file as the library's MPS reader does, so that a
// run and a solve of the whole file see one model: the first entry of a row named twice
// in a column, the first RHS and bound sets, upper bounds above 1e28 as none, and costs
// up to the infinity.
#include <string>

#include "api_file_lp_support.h"

using namespace filelptest;

namespace {

// A row named twice in one column keeps its first entry, as the library's MPS reader
// reads the file; the two values were added, and the run solved another model than a
// solve of the whole file does (4/3, -1.5 and 1 in these cases).
TEST(FileLp, RowNamedTwiceInAColumnKeepsItsFirstEntry) {
  TempDir dir;
  const std::vector<FileCase> cases = {
      // min x with 2x >= 4.
      {"on two lines", small_file(" G R1\n", " X OBJ 1 R1 2\n X R1 1\n", " RHS R1 4\n"), 2.0},
      // min -y with y <= 6.
      {"on one line", small_file(" L R1\n", " Y OBJ -1\n Y R1 1 R1 3\n", " RHS R1 6\n"), -6.0},
      // min x + y with x = 3 and x + y >= 1.
      {"with another row between",
       small_file(" E R1\n G R2\n", " X OBJ 1 R1 1\n X R2 1 R1 5\n Y OBJ 1 R2 1\n",
                  " RHS R1 3 R2 1\n"),
       3.0},
  };
  expect_file_cases(cases, "twice.mps", 1e-9, dir);
}

// A file may hold several right-hand-side and bound sets; only the first of each counts,
// as the library's MPS reader reads the file.  Every line counted, a later set's values
// replaced the first's: the runs solved models that neither set describes (8 and -8)
// and called the last file, feasible with its first sets, infeasible.
TEST(FileLp, OnlyTheFirstRhsAndBoundSetsCount) {
  TempDir dir;
  const std::string rows = " G R1\n G R2\n";
  const std::string cols = " X OBJ 1 R1 1\n Y OBJ 1 R2 1\n";
  const std::vector<FileCase> cases = {
      // min x + y - 2 with x >= 4, y >= 1.
      {"two RHS sets",
       small_file(rows, cols, " RHS1 R1 4 OBJ 2\n RHS2 R1 7 R2 5\n RHS2 OBJ 9\n RHS1 R2 1\n"), 3.0},
      // min -x with x <= 3.
      {"two bound sets",
       small_file(" L R1\n", " X OBJ -1 R1 1\n", " RHS R1 10\n", " UP B1 X 3\n UP B2 X 8\n"), -3.0},
      // min x + y with x >= 4, y >= 1 and x <= 10; the second sets ask x >= 7, x <= 2.
      {"two sets of both",
       small_file(rows, cols, " RHS1 R1 4\n RHS2 R1 7 R2 5\n RHS1 R2 1\n",
                  " UP B1 X 10\n UP B2 X 2\n UP B1 Y 10\n"),
       5.0},
  };
  expect_file_cases(cases, "sets.mps", 1e-9, dir);
}

// An upper bound above 1e28 is no bound, as the library's MPS reader reads it: taken as
// the number, the run reported the optimum -1e29 of a model that is unbounded.  Below
// that value the bound holds.
TEST(FileLp, UpperBoundsAbove1e28AreInfinite) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  const std::string mps = dir.write(
      "up.mps", small_file(" G R1\n", " X OBJ -1 R1 1\n", " RHS R1 1\n", " UP BND X 1e29\n"));
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, mps.c_str(), 0));
  int status = -1;
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status));
  EXPECT_EQ(KX_STATUS_UNBOUNDED, status);
  // The method ends an unbounded solve with its sub-problem error and writes no file.
  const FileRun r = solve_file(mps, sol);
  EXPECT_EQ(KXERR_COULD_NOT_SOLVE_SUBPROBLEM, r.rc) << r.log;
  EXPECT_EQ(-1, file_size(sol));
  // min -x with x >= 1, x <= 1e27.
  expect_file_case(
      dir.write("up27.mps", small_file(" G R1\n", " X OBJ -1 R1 1\n", " RHS R1 1\n", " UP BND X 1e27\n")),
      -1e27, 1e15, dir);
}

// Costs up to the infinity 1e30 are data like any other: the artificial columns'
// cost, 100 times the largest cost, went beyond it from costs above 1e28 on, and the
// load refused the file with 2047.
TEST(FileLp, CostsNearTheInfinityLoad) {
  TempDir dir;
  for (const char *cost : {"1e29", "1e30"}) {
    SCOPED_TRACE(cost);
    // min c x + y with x + y >= 2, x <= 1: y = 2, x = 0.
    const std::string mps = dir.write(
        "costly.mps", small_file(" G R1\n L R2\n",
                                 std::string(" X OBJ ") + cost + " R1 1\n X R2 1\n Y OBJ 1 R1 1\n",
                                 " RHS R1 2 R2 1\n"));
    expect_file_case(mps, 2.0, 1e-9, dir);
  }
}

}  // namespace
