// Solution reports and short solution files of a solved LP.
#include <string>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

// An empty part is found in any text, so pass a non-empty fragment or the check proves nothing.
bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Each test builds its own solved model, so a report style set in one test does not reach another.
// The checks are EXPECT because a gtest ASSERT cannot be used in a constructor; after a failed
// read or solve the test body still runs.
struct SolvedAfiro : EnvModel {
  SolvedAfiro() {
    EXPECT_EQ(0, KXreadMPSFile(model, data_path("afiro.mps").c_str(), 1));
    int status = 0;
    EXPECT_EQ(0, KXoptimize(model, KX_METHOD_AUTO, &status));
  }
};

TEST(TextSolution, ReportOfASolvedLp) {
  SolvedAfiro a;
  TempFile f("afiro.rep");
  ASSERT_EQ(0, KXwriteSolutionOfType(a.model, f.c_str(), 0));
  const std::string t = f.read();
  // Position 0, not just a match, pins the banner to the very start of the file.
  EXPECT_EQ(0u, t.find("* " + std::string(65, '-') +
                       "\n*                    SOLUTION REPORT                               \n* "));
  EXPECT_TRUE(has(t, "* PROBLEM NAME     AFIRO"));
  EXPECT_TRUE(has(t, "*   LP GLOBAL OPTIMUM FOUND\n* \n*   ITERATIONS BY SIMPLEX METHOD = "));
  // The fragment stops before the number, since the elapsed time differs from run to run; the
  // iteration count above is left open in the same way.
  EXPECT_TRUE(has(t, "*   TIME ELAPSED (s)             = "));
  EXPECT_TRUE(has(t, "*   OBJECTIVE FUNCTION VALUE\n* \n*    1)              -464.753142857\n* \n"));
  // Names of up to 8 characters: W = 13.
  EXPECT_TRUE(has(t, "* VARIABLES                      VALUE             REDUCED COST            BASIS STATUS\n\n"));
  EXPECT_TRUE(has(t, "\n  X01      "));
  EXPECT_TRUE(has(t, "KX_BASTYPE_BAS \n"));
  EXPECT_TRUE(has(t, "* CONSTRAINTS        SLACK OR SURPLUS              DUAL PRICES             BASIS STATUS\n\n"));
  EXPECT_TRUE(has(t, "\n  R09      "));
  EXPECT_FALSE(has(t, "RANGES"));
  // The closing line with both its line feeds is 17 characters, so a last match at size - 17 means
  // that nothing follows it.
  EXPECT_EQ(t.size() - 17, t.rfind("\n* END OF REPORT\n"));

  // Report style 2 adds the ranges sections.
  ASSERT_EQ(0, KXsetModelIntParameter(a.model, KX_IPARAM_SOL_REPORT_STYLE, 2));
  TempFile g("afiro2.rep");
  // This call takes no type argument: the style parameter set on the model decides what is
  // written.
  ASSERT_EQ(0, KXwriteSolution(a.model, g.c_str()));
  const std::string u = g.read();
  EXPECT_TRUE(has(u, "\n*\n* OBJECTIVE COEFFICIENT RANGES ("));
  EXPECT_TRUE(has(u, "\n*\n* RIGHTHAND SIDE RANGES ("));
  // One line per column and per row: X01 (cost 0) and the first row R09 (rhs 0).
  EXPECT_TRUE(has(u, "\n  X01      "));
  EXPECT_TRUE(has(u, "\n  R09      "));
  EXPECT_TRUE(has(u, "\n* END OF REPORT\n"));
}

TEST(TextSolution, ShortFileOfASolvedLp) {
  SolvedAfiro a;
  TempFile f("afiro.sol");
  ASSERT_EQ(0, KXwriteSolutionOfType(a.model, f.c_str(), 3));
  const std::string t = f.read();
  // The same optimum as in the report, here in exponent form: -464.7531428571 is written with ten
  // decimals as -4.6475314286e+02.
  EXPECT_EQ(0u, t.find("SOLUTION LP (OPTIMAL)\nPROBLEM NAME        AFIRO   \nOBJECTIVE VALUE     "
                       "-4.6475314286e+02\n\n\nNUMBER  ......COLUMNS...... AT ...ACTIVITY...\n"));
  // 27 rows: the first column is number 27; X01 is at 80, X02 at 25.5.
  EXPECT_TRUE(has(t, "\n    27  X01                 BS   8.0000000000e+01\n"));
  // Style 1 writes the same file through KXwriteSolution.
  ASSERT_EQ(0, KXsetModelIntParameter(a.model, KX_IPARAM_SOL_REPORT_STYLE, 1));
  TempFile g("afiro1.sol");
  ASSERT_EQ(0, KXwriteSolution(a.model, g.c_str()));
  EXPECT_EQ(t, g.read());
}

TEST(TextSolution, EntryPointChecks) {
  SolvedAfiro a;
  TempFile f("none.sol");
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXwriteSolution(nullptr, f.c_str()));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXwriteSolutionOfType(a.model, nullptr, 0));
  // Types outside the known range, 5 and -1, return 0 yet leave the file empty, so a zero code
  // alone does not mean that a solution was written.
  EXPECT_EQ(0, KXwriteSolutionOfType(a.model, f.c_str(), 5));
  EXPECT_EQ(0, KXwriteSolutionOfType(a.model, f.c_str(), -1));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteSolutionOfType(a.model, f.c_str(), 4));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteSolutionOfType(a.model, f.c_str(), 1));
  EXPECT_EQ("", f.read());  // nothing was written
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXwriteSolutionOfType(a.model, "/nonexistent/d/x", 3));
  // On Linux this device opens but refuses the data, so a failed write gives the same code as a
  // failed open.
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXwriteSolutionOfType(a.model, "/dev/full", 0));
  // The model is loaded but never optimized; type 3 succeeds on the solved one.
  EnvModel unsolved;
  ASSERT_EQ(0, KXreadMPSFile(unsolved.model, data_path("afiro.mps").c_str(), 1));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteSolutionOfType(unsolved.model, f.c_str(), 3));
}

}  // namespace
