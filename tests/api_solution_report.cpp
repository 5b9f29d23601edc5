// The solution statistics that KXoptimize writes through the log of a host-level solve:
// the lines of the block, the figures they carry and the model-status line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

// `data` must be the address of the std::vector<std::string> given to KXsetModelLogfunc, and that
// vector has to exist for as long as a solve can log. Each call adds one entry, so the tests can
// check how the report is split into calls as well as its text.
void collect(KXmodel, const char *line, void *data) {
  static_cast<std::vector<std::string> *>(data)->push_back(line);
}

// The log lines from the blank line that opens the statistics block to the end.
std::vector<std::string> stats_block(const std::vector<std::string> &lines) {
  // rfind with position 0 tests for a prefix. The block starts one entry before the match, so k >=
  // 1 keeps the start inside the vector: a match at entry 5 returns entries 4 to the end. The
  // first match wins, and whatever was logged after the block is returned with it.
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind("\nUsed Method        = ", 0) == 0 && k >= 1)
      return std::vector<std::string>(lines.begin() + static_cast<long>(k) - 1, lines.end());
  // An empty result means that no statistics were logged; the quiet solve below relies on this.
  return {};
}

// `f` must hold exactly one conversion for a double; text beyond 127 characters would be cut.
std::string fmt(const char *f, double v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// Kept apart from fmt because a variadic %d needs an int argument, not a double.
std::string fmti(const char *f, int v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

TEST(SolutionReport, BlockAfterAHostLevelSolve) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
  std::vector<std::string> lines;
  ASSERT_EQ(0, KXsetModelLogfunc(em.model, collect, &lines));
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 1));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status));
  ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);

  int iters = 0, elapsed = 0, refac = 0;
  double pobj = 0, dobj = 0, pinf = 0, dinf = 0;
  ASSERT_EQ(0, KXgetInfo(em.model, KX_IINFO_SIM_ITER, &iters));
  ASSERT_EQ(0, KXgetInfo(em.model, KX_IINFO_ELAPSED_TIME, &elapsed));
  ASSERT_EQ(0, KXgetInfo(em.model, 21502, &refac));
  ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_POBJ, &pobj));
  ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_DOBJ, &dobj));
  ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_PINFEAS, &pinf));
  ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_DINFEAS, &dinf));
  EXPECT_NEAR(-464.7531428571, pobj, 1e-6);
  // The count divides the percentages of the refactor line below, so the test stops here on zero.
  ASSERT_GT(refac, 0);

  const std::vector<std::string> block = stats_block(lines);
  // Because the block runs to the end of the log, the exact size also shows that nothing follows
  // the model-status line. It makes block[k] valid for all 17 expected entries too.
  ASSERT_EQ(17u, block.size());
  // KXoptimize's own blank line comes before the block's.
  ASSERT_GE(lines.size(), 18u);
  // The block fills the last 17 entries, so the entry just before it is at size - 18.
  EXPECT_EQ("\n", lines[lines.size() - 18]);
  int ok = 0, stb = 0, dual = 0;
  ASSERT_EQ(0, KXgetInfo(em.model, KX_IINFO_DUAL_STATUS, &dual));
  ASSERT_EQ(0, KXgetInfo(em.model, 21500, &ok));
  ASSERT_EQ(0, KXgetInfo(em.model, 21501, &stb));
  char refacLine[128];
  // The factor 100.0 comes first so that the division is done in double: 1 of 4 gives 25.00, where
  // integer division would give 0.
  std::snprintf(refacLine, sizeof refacLine, "\nRefactors (ok,stb) = %u (%.2f,%.2f) ",
                static_cast<unsigned>(refac), 100.0 * ok / refac, 100.0 * stb / refac);
  // The strings are compared exactly, trailing spaces included. Figures that may vary come from
  // KXgetInfo after the solve, and the gap is the absolute difference of the two objectives.
  const std::vector<std::string> expected = {
      "\n",
      "\nUsed Method        = 1 ",
      fmti("\nUsed Time          = %d ", elapsed),
      refacLine,
      fmti("\nSimplex   Iters    = %d ", iters),
      "\nBarrier   Iters    = 0 ",
      "\nNonlinear Iters    = 0 ",
      "\nPrimal Status      = 2 ",
      fmti("\nDual   Status      = %d ", dual),
      "\nBasis  Status      = 2 ",
      fmt("\nPrimal Objective   = %.22g ", pobj),
      fmt("\nDual   Objective   = %.22g ", dobj),
      fmt("\nDuality Gap        = %e ", pobj > dobj ? pobj - dobj : dobj - pobj),
      fmt("\nPrimal Infeas      = %e ", pinf),
      fmt("\nDual   Infeas      = %e ", dinf),
      "\n\n",
      "\nBasic solution is optimal.\n",
  };
  // The first entry of the block is the blank line that the report sends itself.
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(expected[k], block[k]) << k;
}

TEST(SolutionReport, QuietWithoutPrintLevelOrLogAndStatusLines) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
  std::vector<std::string> lines;
  ASSERT_EQ(0, KXsetModelLogfunc(em.model, collect, &lines));
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0));
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRINTLEVEL, 0));
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, nullptr));
  // Other log lines may still have arrived; only the block must be absent.
  EXPECT_TRUE(stats_block(lines).empty());
  // Either print level is enough.
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRINTLEVEL, 1));
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_RESTART, 1));
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, nullptr));
  // `lines` still holds the output of the first solve, which had no block, so a block found now
  // comes from the second solve.
  EXPECT_FALSE(stats_block(lines).empty());

  // An infeasible model: the status line says so.
  EnvModel inf;
  // One column x with the rows x <= 1 and x >= 3, which no value can satisfy.
  const double c[] = {1.0};
  const double b[] = {1.0, 3.0};
  const int starts[] = {0, 2};
  const int rows[] = {0, 1};
  const double a[] = {1.0, 1.0};
  const double u[] = {2.0};
  ASSERT_EQ(0, KXloadLPData(inf.model, 2, 1, KX_MIN, 0.0, c, b, "LG", 2, starts, nullptr, a,
                            rows, nullptr, u));
  std::vector<std::string> infLines;
  ASSERT_EQ(0, KXsetModelLogfunc(inf.model, collect, &infLines));
  ASSERT_EQ(0, KXsetModelIntParameter(inf.model, KX_IPARAM_LP_PRINTLEVEL, 1));
  int status = 0;
  (void)KXoptimize(inf.model, KX_METHOD_DUAL_SIMPLEX, &status);
  // The return code is ignored above; the status alone decides whether the model was found
  // infeasible.
  ASSERT_EQ(KX_STATUS_INFEASIBLE, status);
  const std::vector<std::string> block = stats_block(infLines);
  // Index 16 is the last entry of the 17-entry layout; unlike the first test, this one allows
  // further lines after it.
  ASSERT_GE(block.size(), 17u);
  EXPECT_EQ("\nModel is infeasible.\n", block[16]);
}

}  // namespace
