// The summary of an integer solve, written from a MIP record filled the way the MIP
// driver fills it, and the silence of both post-solve reports on nested solves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "driver/info/solution_report.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/timestamp.h"
#include "env/options/lp_options.h"

namespace {

// Stores every log call as one string. The text is copied, so the caller may reuse its buffer, and
// the tests can compare the output call by call.
void collect(KXmodel, const char *line, void *data) {
  static_cast<std::vector<std::string> *>(data)->push_back(line);
}

// Points the log of the base fixture's model at a vector. Tests fill the MIP record by hand, run a
// report and compare the collected lines, clearing the vector first when an earlier solve or
// report has written to it.
class SolveSummary : public OneRowLpFixture {
 protected:
  void SetUp() override {
    OneRowLpFixture::SetUp();
    // A fatal failure in the base setup only leaves that function, so without this check the next
    // line could run with no usable model.
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KXsetModelLogfunc(model, collect, &lines));
  }
  MipSolution *mip() {
    if (!model->pMipSolution) {
      // The fatal assertions cannot be used in a function that returns a value, hence the
      // non-fatal check here and the null check in the first test.
      EXPECT_EQ(0, mdl_init_mip_solution(model));
    }
    return model->pMipSolution;
  }
  std::vector<std::string> lines;
};

TEST_F(SolveSummary, OptimumWithEveryFigure) {
  MipSolution *s = mip();
  ASSERT_NE(s, nullptr);
  // With the flag at 0 the report takes the live status and objective; the verdict test sets it to
  // 1 and fills the saved fields instead.
  s->nSavedFlag = 0;
  s->nMipStatus = KX_STATUS_OPTIMAL;
  s->dMipObj = 12.5;
  s->dBestBound = 12.25;
  s->dPfeas = 1e-9;
  s->dIntPfeas = 2e-7;
  s->dSimIter = 345.0;
  s->dBarIter = 0.0;
  s->dNlpIter = 7.0;
  s->nLpCount = 21;
  s->nBranchCount = 10;
  s->tsTotTime = tim_from_ticks(2500);
  double tot = 0.0;
  // The time is read back through the public call, so the expected text does not depend on how
  // long a tick is.
  ASSERT_EQ(0, KXgetInfo(model, KX_DINFO_MIP_TOT_TIME, &tot));

  ASSERT_EQ(0, opt_report_solve_summary(model));
  char timeLine[96];
  // The line has a 29-character label, a colon and a space, a 22-wide figure and a newline: 54
  // characters, well inside the buffer.
  std::snprintf(timeLine, sizeof timeLine, "Total time (sec.)            : %22g\n", tot);
  const std::vector<std::string> expected = {
      "\n",
      "\nOptimum found\n",
      "\nObjective value              :                   12.5\n",
      "Best Bound                   :                  12.25\n",
      "Primal Infeasibility         :           1.000000e-09\n",
      "Integer Infeasibility        :           2.000000e-07\n",
      "Simplex iterations           :                    345\n",
      "Barrier iterations           :                      0\n",
      "Nonlinear iterations         :                      7\n",
      "Total LPs solved             :                     21\n",
      "Total branches               :                     10\n",
      timeLine,
      " \n\n",
  };
  EXPECT_EQ(expected, lines);
}

TEST_F(SolveSummary, VerdictLines) {
  struct Row {
    // The last error separates the two unknown rows: the same status gives "numerically unstable"
    // or "not solved to completion".
    int status, lastError;
    const char *line;
  };
  const Row rows[] = {
      {KX_STATUS_BASIC_OPTIMAL, 0, "\nOptimum found\n"},
      {KX_STATUS_INFEASIBLE, 0, "\nProblem is infeasible\n"},
      {KX_STATUS_LOCAL_INFEASIBLE, 0, "\nProblem is infeasible\n"},
      {KX_STATUS_UNBOUNDED, 0, "\nProblem is unbounded\n"},
      {KX_STATUS_FEASIBLE, 0, "\nFeasible solution found\n"},
      {KX_STATUS_LOCAL_OPTIMAL, 0, "\nLocal optimum found\n"},
      {KX_STATUS_UNKNOWN, KXERR_NUMERICAL_INSTABILITY, "\nProblem is numerically unstable\n"},
      {KX_STATUS_UNKNOWN, 0, " Problem is not solved to completion\n"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.line);
    MipSolution *s = mip();
    s->nSavedFlag = 1;
    s->nSavedStatus = r.status;
    s->dMipObjSaved = 3.0;
    // The error is written for every row, since the model is shared and the instability code would
    // otherwise carry over into the last row.
    model->nLastError = r.lastError;
    lines.clear();
    // The code is kept rather than checked at once, because the expected value depends on the row.
    const int rc = opt_report_solve_summary(model);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("\n", lines[0]);
    EXPECT_EQ(r.line, lines[1]);
    // The objective is not asked for an infeasible or unbounded model; without a
    // solution it cannot be read, and the block ends with the error line.
    const bool hasSolution = r.status == KX_STATUS_BASIC_OPTIMAL ||
                             r.status == KX_STATUS_FEASIBLE ||
                             r.status == KX_STATUS_LOCAL_OPTIMAL;
    const bool objAsked = r.status != KX_STATUS_INFEASIBLE &&
                          r.status != KX_STATUS_LOCAL_INFEASIBLE &&
                          r.status != KX_STATUS_UNBOUNDED;
    // Only the two unknown rows get here: the objective is asked for, no solution backs it, and
    // the report stops with an error.
    if (objAsked && !hasSolution) {
      EXPECT_EQ(KXERR_INTERNAL_ERROR, rc);
      EXPECT_EQ("\nError in retrieving solution stats.\n", lines.back());
    } else {
      EXPECT_EQ(0, rc);
      EXPECT_EQ(" \n\n", lines.back());
      if (!objAsked) {
        // This guards the reads of elements 2 and 4. Element 3, between them, is the best bound
        // line.
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ("\nObjective value              :                  1e+30\n", lines[2]);
        EXPECT_EQ("Primal Infeasibility         :           1.000000e+30\n", lines[4]);
      }
    }
  }
}

TEST_F(SolveSummary, WithoutRecordOnlyTheErrorLine) {
  // No record has been made, because this test never calls mip(). The opening blank line is
  // written before the failure is found.
  ASSERT_EQ(KXERR_INTERNAL_ERROR, opt_report_solve_summary(model));
  const std::vector<std::string> expected = {"\n", "\nError in retrieving solution stats.\n"};
  EXPECT_EQ(expected, lines);
}

TEST_F(SolveSummary, NestedSolvesAndMissingLogWriteNothing) {
  MipSolution *s = mip();
  s->nMipStatus = KX_STATUS_OPTIMAL;
  ASSERT_EQ(0, KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1));
  // A real solve gives the statistics report something to print, so its silence below comes from
  // the nested mode and not from a missing solution.
  ASSERT_EQ(0, KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr));
  lines.clear();
  model->pLpOptions->nBnbMode = 1;
  EXPECT_EQ(0, opt_report_solve_summary(model));
  EXPECT_EQ(0, opt_report_solution_stats(model));
  EXPECT_TRUE(lines.empty());
  // Leaving nested mode first makes the missing log function the sole reason for silence in the
  // second half.
  model->pLpOptions->nBnbMode = 0;
  ASSERT_EQ(0, KXsetModelLogfunc(model, nullptr, nullptr));
  EXPECT_EQ(0, opt_report_solve_summary(model));
  EXPECT_EQ(0, opt_report_solution_stats(model));
  EXPECT_TRUE(lines.empty());
}

TEST_F(SolveSummary, UnknownModelStatusInTheSolutionStatistics) {
  ASSERT_EQ(0, KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1));
  ASSERT_EQ(0, KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr));
  // The status is overwritten after a successful solve, so the other statistics are still there
  // and only the closing verdict changes.
  model->pSolution->nModelStatus = KX_STATUS_UNKNOWN;
  lines.clear();
  EXPECT_EQ(0, opt_report_solution_stats(model));
  // The fatal check on the count also makes sure that lines.back() has an element to return.
  ASSERT_EQ(17u, lines.size());
  EXPECT_EQ("\nModel status is unknown (12).\n", lines.back());
}

}  // namespace
