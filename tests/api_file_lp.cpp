// The file-based LP method: KXsolveFileLP on netlib models and small handmade files,
// the files it refuses with their error lines, the binary solution file that
// KXreadSolutionFileLP reads, and the ends of a run (feasible start, infeasible
// model).  The models of tests/data always run; etamacro, perold and pilot4 of
// $KAVOR_DATA_DIR/lp (BOUNDS lines out of column order) run when that setting is given.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "api_file_lp_support.h"

using namespace filelptest;

namespace {

TEST(FileLp, NetlibModelsReachTheirOptima) {
  TempDir dir;
  const struct {
    const char *file;
    double optimum;
  } models[] = {{"afiro.mps", -4.6475314286e+02},
                {"sc50a.mps", -6.4575077059e+01},
                {"sc50b.mps", -7.0e+01},
                {"sc105.mps", -5.2202061212e+01},
                {"file_lp_unordered_bounds.mps", -13.0}};
  for (const auto &m : models) expect_solved(data_path(m.file), m.optimum, dir);
  EXPECT_EQ(std::vector<std::string>{"x.sol"}, dir.files());
}

TEST(FileLp, UnorderedBoundsOfNetlibModels) {
  if (!std::getenv("KAVOR_DATA_DIR") || !*std::getenv("KAVOR_DATA_DIR"))
    GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string lp;
  const std::map<std::string, double> optima = data_optima("lp", &lp);
  TempDir dir;
  for (const char *name : {"etamacro", "perold", "pilot4"}) {
    const auto it = optima.find(name);
    ASSERT_NE(optima.end(), it) << name;
    expect_solved(lp + "/" + name + ".mps", it->second, dir);
  }
}

TEST(FileLp, ExplicitBasketSizesReachTheSameOptimum) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  // One column per basket of five: the same optimum, with at most 7 columns (one per
  // basket) entering per pass, and one last pass that finds none.
  const FileRun r = solve_file(data_path("afiro.mps"), sol, 5, 1);
  ASSERT_EQ(0, r.rc) << r.log;
  double obj = NAN;
  int passes = 0, structural = 0;
  ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, 0, nullptr, &obj, nullptr, nullptr,
                                    &structural, &passes, nullptr, nullptr, nullptr));
  EXPECT_LT(rel_error(obj, -4.6475314286e+02), 1e-6);
  EXPECT_GE(passes, (structural + 6) / 7 + 1);
  EXPECT_NE(std::string::npos,
            r.log.find("\nSelecting a set of 1 columns from each basket of 5 columns\n"));
}

TEST(FileLp, ProgressGoesToTheLogAndNoFileToTheWorkingFolder) {
  TempDir work, out;
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(work.path.c_str()));
  const FileRun r = solve_file(data_path("afiro.mps"), out.file("afiro.sol"));
  ASSERT_EQ(0, chdir(cwd));
  ASSERT_EQ(0, r.rc);
  EXPECT_TRUE(work.files().empty());
  for (const char *text :
       {"Checking for ROWS tag\n", "Successfully read the constraint info.\n",
        "\nNo of nonzeros: 83\n", "\nNo of columns: 32\n", "\nStarting Phase I\n",
        "\nMaking pass 1 through the mps file\n", "Reviewed 8 out of 8 baskets\n",
        "\nStarting Phase II\n\n\n", "Could not find any more promising columns\n\n",
        "\nTotal elapsed time : "})
    EXPECT_NE(std::string::npos, r.log.find(text)) << text;
}

// Columns that their bounds force in come on top of the selection count, also of the
// largest one: the basket limit overflowed, the forced columns were dropped, and the
// run ended "optimal" at 0 with X at 0 below its lower bound -5.
TEST(FileLp, ForcedColumnsEnterAtEveryBasketSize) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  const std::string mps = dir.write(
      "forced.mps", small_file(" G R1\n L R2\n", " X OBJ 1 R1 1\n Y OBJ 1 R1 1\n Z OBJ -1 R2 1\n",
                               " RHS R1 -3 R2 2\n", " LO BND X -5\n FR BND Y\n"));
  // min x + y - z with x + y >= -3, z <= 2, x >= -5, y free: -3 - 2.
  const double optimum = -5.0;
  const int sizes[][2] = {{1, 1}, {2, 1}, {5, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MAX, 1}};
  for (const auto &bs : sizes) {
    SCOPED_TRACE(std::to_string(bs[0]) + " / " + std::to_string(bs[1]));
    const FileRun r = solve_file(mps, sol, bs[0], bs[1]);
    ASSERT_EQ(0, r.rc) << r.log;
    double obj = NAN;
    std::vector<double> x(3, NAN);
    ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, 2, nullptr, &obj, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, x.data(), nullptr));
    EXPECT_NEAR(optimum, obj, 1e-7);
    EXPECT_NEAR(optimum, x[0] + x[1] - x[2], 1e-7);
    EXPECT_GE(x[0], -5.0 - 1e-9);
    EXPECT_GE(x[0] + x[1], -3.0 - 1e-7);
    EXPECT_NEAR(2.0, x[2], 1e-7);
    std::remove(sol.c_str());
  }
}

TEST(FileLp, FeasibleStartAndInfeasibleModels) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  // Right-hand sides 0 and costs >= 0: the artificial-only start is feasible and
  // nothing prices out, so the run ends optimal with objective 0 and all columns 0.
  const std::string zero = dir.write(
      "zero.mps", small_file(" L R1\n G R2\n", " X OBJ 1 R1 1\n X R2 1\n Y OBJ 2 R1 1\n", " RHS R1 0\n"));
  FileRun r = solve_file(zero, sol);
  ASSERT_EQ(0, r.rc) << r.log;
  EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, r.status);
  double obj = NAN;
  std::vector<double> x(2, NAN);
  ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, 1, nullptr, &obj, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, x.data(), nullptr));
  EXPECT_EQ(0.0, obj);
  EXPECT_EQ((std::vector<double>{0, 0}), x);
  EXPECT_EQ(std::string::npos, r.log.find("Model infeasible"));
  EXPECT_NE(std::string::npos, r.log.find("\nMaking pass 1 through the mps file\nReviewed 1 out of 1 baskets\n"));
  EXPECT_NE(std::string::npos, r.log.find("Phase I over\n\n\n"));
  std::remove(sol.c_str());
  // x + y <= 1 and x + y >= 3 cannot both hold: status 3 and no solution file.
  const std::string infeasible = dir.write(
      "inf.mps", small_file(" L R1\n G R2\n", " X OBJ 1 R1 1\n X R2 1\n Y OBJ 1 R1 1\n Y R2 1\n",
                            " RHS R1 1 R2 3\n"));
  r = solve_file(infeasible, sol);
  ASSERT_EQ(0, r.rc) << r.log;
  EXPECT_EQ(KX_STATUS_INFEASIBLE, r.status);
  EXPECT_EQ(2, r.rows);
  EXPECT_EQ(2, r.cols);
  EXPECT_NE(std::string::npos, r.log.find("Model infeasible\n"));
  EXPECT_EQ(-1, file_size(sol));
}

// A run that writes no solution file leaves none under its name: the file of an
// earlier, optimal run to the same path read back as optimal after an infeasible run,
// and it stayed after a run that ended on an error (an unbounded model, a file that
// cannot be read), so the host found the old point under the new run's name.
TEST(FileLp, RunWithoutSolutionLeavesNoOlderFile) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  // min x + y with x + y >= 2: optimum 2.
  const std::string feasible = dir.write(
      "ok.mps", small_file(" G R1\n", " X OBJ 1 R1 1\n Y OBJ 1 R1 1\n", " RHS R1 2\n"));
  const struct {
    const char *what, *rows, *cols, *rhs, *bounds;
    int rc;  // 0: the run ends infeasible
  } cases[] = {
      {"rows that contradict", " L R1\n G R2\n", " X OBJ 1 R1 1\n X R2 1\n Y OBJ 1 R1 1\n Y R2 1\n",
       " RHS R1 1 R2 3\n", "", 0},
      {"crossed bounds", " L R1\n", " X OBJ -1 R1 1\n Y OBJ 1 R1 1\n", " RHS R1 4\n",
       " LO BND X 5\n UP BND X 3\n", 0},
      {"a row no column reaches", " G R1\n L R2\n", " X OBJ 1 R2 1\n", " RHS R1 1 R2 4\n", "", 0},
      {"unbounded: min -x, x >= 1", " G R1\n", " X OBJ -1 R1 1\n", " RHS R1 1\n", "",
       KXERR_COULD_NOT_SOLVE_SUBPROBLEM},
      {"no such file", nullptr, nullptr, nullptr, nullptr, KXERR_COULD_NOT_OPEN_FILE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FileRun r = solve_file(feasible, sol);
    ASSERT_EQ(0, r.rc) << r.log;
    double obj = NAN;
    ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, 1, nullptr, &obj, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, std::vector<double>(2).data(),
                                      std::vector<double>(1).data()));
    EXPECT_NEAR(2.0, obj, 1e-9);
    const std::string mps = c.rows ? dir.write("inf.mps", small_file(c.rows, c.cols, c.rhs, c.bounds))
                                   : dir.file("none.mps");
    r = solve_file(mps, sol);
    ASSERT_EQ(c.rc, r.rc) << r.log;
    if (!c.rc) {
      EXPECT_EQ(KX_STATUS_INFEASIBLE, r.status);
    }
    EXPECT_EQ(-1, file_size(sol));
    int status = -7;
    EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE,
              KXreadSolutionFileLP(sol.c_str(), 0, 0, 0, &status, &obj, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, std::vector<double>(2).data(),
                                   std::vector<double>(2).data()));
    EXPECT_EQ(-7, status);
  }
  // A solution path that names the model file itself: the failed run keeps the model.
  const std::string mps = dir.write("u.mps", small_file(" G R1\n", " X OBJ -1 R1 1\n", " RHS R1 1\n"));
  const long size = file_size(mps);
  EXPECT_EQ(KXERR_COULD_NOT_SOLVE_SUBPROBLEM, solve_file(mps, mps).rc);
  EXPECT_EQ(size, file_size(mps));
}

// Rows of size 1e4 with upper bounds on the columns: the Phase I solves end optimal with
// artificial values of rounding size (about 2e-13), which must count as zero; a zero test
// tighter than the solver's feasibility tolerance called the model infeasible.
TEST(FileLp, ArtificialsOfRoundingSizeEndPhaseOne) {
  TempDir dir;
  expect_solved(data_path("file_lp_rounding_artificials.mps"), 1.94502763e+07, dir);
}

TEST(FileLp, RefusedFilesGiveTheirCodeAndLine) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  // The netlib files outside the format: a RANGES section, RHS lines without a set name.
  FileRun r = solve_file(data_path("boeing2.mps"), sol);
  EXPECT_EQ(KXERR_MPS_MISSING_VALUE_RHS_SECTION, r.rc);
  EXPECT_EQ(899, r.line);
  r = solve_file(data_path("blend.mps"), sol);
  EXPECT_EQ(KXERR_MPS_MISSING_VALUE_RHS_SECTION, r.rc);
  EXPECT_EQ(354, r.line);
  EXPECT_EQ(-7, r.status);  // outputs kept on an error
  EXPECT_NE(std::string::npos,
            r.log.find("Errorcode = 2585:  Missing value in the RHS section of the MPS file.\n"));

  const std::string rows = " L R1\n G R2\n";
  const std::string cols = " X OBJ 1 R1 1\n X R2 1\n Y OBJ -1 R1 1\n";
  const std::string rhs = " RHS R1 4 R2 1\n";
  const std::string longName(30, 'A');
  const struct {
    const char *what;
    std::string text;
    int rc;
    std::int64_t line;  // zero-based, counting every line of the file
  } cases[] = {
      {"tab in a ROWS line", small_file(" L\tR1\n", cols, rhs), 2581, 3},
      {"ROWS line with a third field", small_file(" L R1 R2\n", cols, rhs), 2582, 3},
      {"two objective rows", small_file(" N OBJ2\n", cols, rhs), 2593, 3},
      // A repeated row name left one of the two rows without entries and right-hand
      // side, and the run solved that other model.
      {"row name given twice", small_file(" L R1\n G R1\n", cols, rhs), 2582, 4},
      {"constraint row with the objective's name", small_file(" L R1\n G OBJ\n", cols, rhs), 2582, 4},
      {"COLUMNS line with four fields", small_file(rows, " X OBJ 1 R1\n", rhs), 2583, 6},
      {"COLUMNS line with six fields", small_file(rows, " X OBJ 1 R1 1 R2\n", rhs), 2584, 6},
      {"row that ROWS does not define", small_file(rows, cols + " Y R3 1\n", rhs), 2583, 9},
      {"value that is no number", small_file(rows, " X OBJ 1 R1 1x\n", rhs), 2583, 6},
      // Numbers that a solve of the model refuses, also in a column that prices to NaN
      // and so would never have entered (the run ended "optimal" without it).
      {"infinite entry", small_file(rows, cols + " Y R2 inf\n", rhs), 2047, 9},
      {"entry beyond the infinity", small_file(rows, " X OBJ 1 R1 -1e31\n", rhs), 2047, 6},
      {"infinite cost", small_file(rows, " X OBJ -inf R1 1\n", rhs), 2047, 6},
      {"name of 30 characters", small_file(rows, " " + longName + " R1 1\n", rhs), 2583, 6},
      {"line of 100 characters",
       small_file(rows, " X" + std::string(95, ' ') + "R1 1234\n", rhs), 2583, 6},
      {"RHS of an unknown row", small_file(rows, cols, " RHS R9 1\n"), 2585, 10},
      {"RHS line with six fields", small_file(rows, cols, " RHS R1 1 R2 1 R1\n"), 2586, 10},
      {"RANGES section", small_file(rows, cols, rhs + "RANGES\n RNG R1 2\n"), 2585, 11},
      {"integer bound", small_file(rows, cols, rhs, " UI BND X 4\n"), 2589, 12},
      {"binary bound", small_file(rows, cols, rhs, " BV BND X\n"), 2590, 12},
      {"semicontinuous bound", small_file(rows, cols, rhs, " SC BND X 4\n"), 2591, 12},
      {"unknown bound type", small_file(rows, cols, rhs, " XX BND X 4\n"), 2592, 12},
      {"UP bound without value", small_file(rows, cols, rhs, " UP BND X\n"), 2587, 12},
      {"FR bound with a value", small_file(rows, cols, rhs, " LO BND Y 1\n FR BND X 4\n"), 2588, 13},
      {"BOUNDS line with five fields", small_file(rows, cols, rhs, " UP BND X 4 5\n"), 2588, 12},
      // The method minimises; a file that asks for the maximum was solved for the
      // minimum and reported optimal.
      {"OBJSENSE section asking for the maximum",
       "NAME X\nOBJSENSE\n    MAX\n" + small_file(rows, cols, rhs).substr(11), 2029, 2},
      // Every sense word that begins with MAX asks for the maximum, as the library's
      // MPS reader reads it; MAXIMISE was solved for the minimum and reported optimal.
      {"OBJSENSE MAXIMISE", "NAME X\nOBJSENSE\n    MAXIMISE\n" + small_file(rows, cols, rhs).substr(11),
       2029, 2},
      {"OBJSENSE MAXIMUM after a comment",
       "NAME X\nOBJSENSE\n* sense\n    MAXIMUM\n" + small_file(rows, cols, rhs).substr(11), 2029, 3},
      {"OBJSENSE MAX on one line", "NAME X\nOBJSENSE MAXIMIZE\n" + small_file(rows, cols, rhs).substr(11),
       2029, 1},
      // The MPS reader splits at tabs too and reads this sense as the maximum.
      {"OBJSENSE MAX after a tab", "NAME X\nOBJSENSE\n\tMAX\n" + small_file(rows, cols, rhs).substr(11),
       2029, 2},
      {"OBJSENSE MAXIMIZE after blanks and a tab",
       "NAME X\nOBJSENSE\n  \t MAXIMIZE\n" + small_file(rows, cols, rhs).substr(11), 2029, 2},
      {"OBJSENSE MAX after a line of tabs",
       "NAME X\nOBJSENSE\n\t \t\n    MAX\n" + small_file(rows, cols, rhs).substr(11), 2029, 3},
      {"no ROWS tag", "NAME X\nCOLUMNS\nRHS\nENDATA\n", 2577, -1},
      {"no COLUMNS tag", "ROWS\n N OBJ\nRHS\nENDATA\n", 2578, -1},
      {"no RHS tag", "ROWS\n N OBJ\nCOLUMNS\n X OBJ 1\nENDATA\n", 2579, -1},
      {"no ENDATA tag", "ROWS\n N OBJ\nCOLUMNS\n X OBJ 1\nRHS\n", 2580, -1},
      // The tag check takes RHS1 for the RHS tag; the COLUMNS scan does not.
      {"RHS tag with more letters", "ROWS\n N OBJ\n L R1\nCOLUMNS\n X OBJ 1 R1 1\nRHS1\n RHS R1 4\nENDATA\n",
       2583, 5},
      {"COLUMNS section that runs to the end of the file",
       "ROWS\n N OBJ\n L R1\nCOLUMNS\n X OBJ 1 R1 1\n RHSX R1 4\n ENDATA R1 5\n", 2597, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    r = solve_file(dir.write("bad.mps", c.text), sol);
    EXPECT_EQ(c.rc, r.rc) << r.log;
    EXPECT_EQ(c.line, r.line);
    EXPECT_EQ(-1, file_size(sol));
  }
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, solve_file(dir.file("none.mps"), sol).rc);
  // An OBJSENSE section that asks for the minimum changes nothing.
  r = solve_file(dir.write("min.mps", "NAME X\nOBJSENSE\n    MIN\n" + small_file(rows, cols, rhs).substr(11)), sol);
  ASSERT_EQ(0, r.rc) << r.log;
  double obj = NAN;
  ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, 0, nullptr, &obj, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr));
  EXPECT_NEAR(-2.0, obj, 1e-9);  // min x - y with x + y <= 4, x >= 1
}

// Files without a constraint row, without any entry, or without a column have an
// answer like any other: each column sits at the bound its cost prefers, and a row
// without entries holds or not by its right-hand side alone.  The automatic basket
// sizing divides by the rows and the entries, and the runs ended with 2025.
TEST(FileLp, ModelsWithoutEntriesOrRows) {
  TempDir dir;
  const std::vector<FileCase> cases = {
      {"no constraint row",
       "NAME S\nROWS\n N OBJ\nCOLUMNS\n X OBJ 1\n Y OBJ -1\nRHS\n RHS OBJ 4\nBOUNDS\n UP BND Y 3\n"
       " LO BND X -2\nENDATA\n",
       -9.0},
      {"rows without entries",
       small_file(" L R1\n E R2\n", " X OBJ 1\n Y OBJ -1\n", " RHS R1 5\n", " UP BND Y 3\n"), -3.0},
      {"bounds that force columns in",
       small_file(" G R1\n", " X OBJ 1\n Y OBJ -1\n Z OBJ 2\n", " RHS R1 -1\n",
                  " UP BND Y 3\n LO BND X 2\n FX BND Z 1.5\n"),
       2.0},
      {"a row without entries that cannot hold",
       small_file(" L R1\n", " X OBJ 1\n", " RHS R1 -5\n"), NAN},
  };
  // The plain simplex method on the whole file agrees.
  expect_file_cases(cases, "empty.mps", 1e-12, dir);
  // No column at all: the objective is the constant.
  const std::string sol = dir.file("x.sol");
  const std::string nocols = dir.write("nocols.mps", small_file(" L R1\n", "", " RHS R1 5 OBJ -2\n"));
  const FileRun r = solve_file(nocols, sol);
  ASSERT_EQ(0, r.rc) << r.log;
  EXPECT_TRUE(r.status == KX_STATUS_OPTIMAL || r.status == KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(0, r.cols);
  EXPECT_EQ(44 + 8, file_size(sol));
  double obj = NAN;
  ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, -1, nullptr, &obj, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(2.0, obj);
}

// The first Phase I passes weight the structural costs against the artificial ones,
// and what they find proves nothing about feasibility.  Where only large column values
// satisfy a row, the artificial columns cost less than the columns that would replace
// them: a weighted pass finds no column on a feasible model, and the runs ended
// "infeasible" in pass 1 (one row) or pass 2 (after X entered).  Where a row bounds a
// column through a small coefficient, the weighted working model is unbounded along
// that column and its artificial column; so it is beside a column of negative cost
// without entries.  Those runs ended with 2594 on a bounded or an infeasible model.
TEST(FileLp, WeightedPhaseOnePassesProveNothing) {
  TempDir dir;
  const std::vector<FileCase> cases = {
      {"one row, found nothing in pass 1",
       small_file(" G R1\n", " X OBJ 1 R1 0.001\n", " RHS R1 1\n"), 1000.0},
      {"a second row, found nothing in pass 2",
       small_file(" G R1\n G R2\n", " X OBJ 1 R1 1\n Y OBJ 2 R1 1\n Z OBJ 1 R2 0.0001\n",
                  " RHS R1 1 R2 1\n"),
       10001.0},
      {"a row that bounds a column through a small coefficient",
       small_file(" L R1\n", " Y OBJ -1 R1 0.001\n", " RHS R1 5\n"), -5000.0},
      {"rows that cannot both hold, beside a column of negative cost",
       small_file(" G R1\n L R2\n", " X OBJ 1 R1 1\n X R2 1\n Y OBJ -1\n", " RHS R1 1\n"), NAN},
      {"the same row with a bound that makes it infeasible",
       small_file(" G R1\n", " X OBJ 1 R1 0.001\n", " RHS R1 1\n", " UP BND X 999\n"), NAN},
  };
  expect_file_cases(cases, "large.mps", 1e-9, dir);
}

// Badly scaled rows on which a barrier solve of the working set ends "optimal" short of
// its optimum: no column of the file then prices out against its duals.  The runs ended
// "optimal" at -232.5 and -364.5 (optimum -584.5), and called the models with a row of
// coefficient 1.1e-10 infeasible.  A pass that finds no column now checks the working
// set by the primal simplex method before it ends a phase (in Phase I first whether it
// meets every row with the artificial columns closed).
TEST(FileLp, PassesWithoutColumnsCheckTheWorkingSetBySimplex) {
  TempDir dir;
  const struct {
    const char *file;
    double optimum;
  } models[] = {{"lp_agreed_small_dj_2.mps", -584.5},
                {"lp_agreed_small_dj_3.mps", -584.5},
                {"file_lp_tiny_row.mps", 1428284828736.91},
                {"file_lp_tiny_row_2.mps", 1063248348359.68}};
  for (const auto &m : models)
    expect_file_case(data_path(m.file), m.optimum, 1e-6 * std::fabs(m.optimum), dir);
}

// A column whose lower bound lies above its upper bound has no value: the model is
// infeasible, as the simplex method on the whole file says, and no solution file is
// written.  The runs ended with 2594 (a working model that no solve could start).
TEST(FileLp, CrossedBoundsMakeTheModelInfeasible) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  const std::string rows = " L R1\n";
  const std::string cols = " X OBJ -1 R1 1\n Y OBJ 1 R1 1\n";
  for (const char *bounds : {" UP BND Y -2\n", " LO BND X 5\n UP BND X 3\n",
                             " LO BND Y -1\n UP BND Y -3\n"}) {
    SCOPED_TRACE(bounds);
    const std::string mps = dir.write("crossed.mps", small_file(rows, cols, " RHS R1 4\n", bounds));
    EnvModel em;
    ASSERT_EQ(0, KXreadMPSFile(em.model, mps.c_str(), 0));
    int status = -1;
    ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status));
    EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
    const FileRun r = solve_file(mps, sol);
    ASSERT_EQ(0, r.rc) << r.log;
    EXPECT_EQ(KX_STATUS_INFEASIBLE, r.status);
    EXPECT_EQ(1, r.rows);
    EXPECT_EQ(2, r.cols);
    EXPECT_NE(std::string::npos, r.log.find("Model infeasible\n"));
    EXPECT_EQ(-1, file_size(sol));
  }
}

TEST(FileLp, ArgumentChecks) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  const std::string mps = data_path("afiro.mps");
  std::int64_t line = 5;
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER,
            KXsolveFileLP(nullptr, mps.c_str(), sol.c_str(), 0, 0, 0, nullptr, nullptr, nullptr, &line));
  EXPECT_EQ(-1, line);
  EnvModel em;
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER,
            KXsolveFileLP(em.model, nullptr, sol.c_str(), 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE,
            KXsolveFileLP(em.model, mps.c_str(), sol.c_str(), -1, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE,
            KXsolveFileLP(em.model, mps.c_str(), sol.c_str(), 4, -1, 0, nullptr, nullptr, nullptr, nullptr));
  // With a basket size, a selection count of 0 leaves a pass no column to take: it is
  // refused, not run into an infeasibility verdict on a feasible model.
  int status = -7;
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE,
            KXsolveFileLP(em.model, mps.c_str(), sol.c_str(), 4, 0, 0, &status, nullptr, nullptr, nullptr));
  EXPECT_EQ(-7, status);
  // Every output may be null; the model keeps its rows and artificial columns.
  ASSERT_EQ(0, KXsolveFileLP(em.model, mps.c_str(), sol.c_str(), 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
  int rows = 0;
  ASSERT_EQ(0, KXgetInfo(em.model, KX_IINFO_NUM_CONS, &rows));
  EXPECT_EQ(27, rows);
  // The method needs an empty model.
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED,
            KXsolveFileLP(em.model, mps.c_str(), sol.c_str(), 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
}

TEST(FileLp, SolutionFileReaderRefusesWhatItCannotTrust) {
  TempDir dir;
  const std::string sol = dir.file("x.sol");
  ASSERT_EQ(0, solve_file(data_path("afiro.mps"), sol).rc);
  std::string bytes;
  {
    std::ifstream in(sol, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(44u + 8u * (32 + 27), bytes.size());
  std::vector<double> x(32), y(27);
  auto read = [&](const std::string &path, std::int64_t first, std::int64_t last) {
    return KXreadSolutionFileLP(path.c_str(), 0, first, last, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, x.data(), y.data());
  };
  EXPECT_EQ(0, read(sol, 0, 31));
  // Column ranges outside the file.
  EXPECT_EQ(2596, read(sol, -1, 3));
  EXPECT_EQ(2596, read(sol, 5, 4));
  EXPECT_EQ(2596, read(sol, 0, 32));
  // Files cut anywhere after the status, and a nonzero leading field.
  for (std::size_t cut : {std::size_t{6}, std::size_t{30}, std::size_t{44}, bytes.size() - 1}) {
    const std::string path = dir.write("cut.sol", bytes.substr(0, cut));
    EXPECT_EQ(2596, read(path, 0, 0)) << cut;
  }
  std::string lead = bytes;
  lead[0] = 1;
  EXPECT_EQ(2596, read(dir.write("lead.sol", lead), 0, 0));
  // A status-3 file is 8 bytes and gives its status alone.
  std::string inf(8, '\0');
  inf[4] = KX_STATUS_INFEASIBLE;
  int status = 0;
  double obj = 123.0;
  EXPECT_EQ(0, KXreadSolutionFileLP(dir.write("inf.sol", inf).c_str(), 0, 0, 0, &status, &obj,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, x.data(), y.data()));
  EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
  EXPECT_EQ(123.0, obj);
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, read(dir.file("none.sol"), 0, 0));
}

}  // namespace
